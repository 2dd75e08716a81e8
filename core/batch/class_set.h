#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "batch/batch_options.h"

namespace vorn {

// What a numbered study (a class set) finds of an earlier one in its folders before it
// writes: the files it would replace, and the files of the earlier set that it would
// leave behind, which a student could take for part of the new set, or which hold the
// earlier set's answers where the students look.
struct EarlierSetFiles {
    std::vector<std::string> replaced;  // this run's own files that exist already
    // Files named as a data set's files of the same output name (any number, in the data
    // or the key folder) that this run does not write: the data sets beyond its count,
    // and files an earlier run put into the other folder, as the setup files that once
    // lay beside the data files.
    std::vector<std::string> left;

    [[nodiscard]] bool Empty() const { return replaced.empty() && left.empty(); }
};

// The regular files in the data file's folder and the key folder of a run with
// `options` (count given) that are data set files (DataSetFiles) of its output name,
// each sorted by path. A data set's number counts in the width a count would give it:
// "study_0031.TXT" is data set 31 of a set of up to 9999, "study_031.TXT" none. A
// folder that cannot be listed holds nothing.
[[nodiscard]] EarlierSetFiles FindEarlierSetFiles(const BatchOptions& options);

// A class set (a count and a key folder, not resumed) refuses to start while an earlier
// set's files that it would not write lie in its folders (FindEarlierSetFiles' `left`):
// a student would take them for part of the set, or find an earlier set's answers. A
// File failure naming the first three and how many more.
[[nodiscard]] Expected<void> RefuseEarlierSetLeftovers(const BatchOptions& options);

}  // namespace vorn
