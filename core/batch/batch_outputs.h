#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/file_identity.h"

namespace vorn {

// Every file a vorn-batch run will write, in one list, so that the checks made before
// anything is written (the input is never among them; no other run writes them) cover
// each kind of output, including kinds added later.
class OutputPlan {
public:
    // Data set `index` of `count` writes the file path_of(index). The data sets' files
    // of one kind differ by the data set's number, written in decimal (possibly
    // zero-padded) somewhere in the file name, and lie in the folder of the first data
    // set's, or in sub-folders (AddDataSetFolder).
    using PathOfDataSet = std::function<std::string(long long index)>;

    explicit OutputPlan(long long count) : count_(count) {}

    // A file of every data set.
    void AddPerDataSet(PathOfDataSet path_of);
    // A file written once for the whole run.
    void AddOnce(std::string path);
    // The folders of data set `index`'s files are to be looked through too: a sub-folder
    // that exists already (BatchOptions::sets_per_folder).
    void AddDataSetFolder(long long index);

    // The planned output that is the file `identity` (symbolic links followed), in the
    // first form that names it; nothing when none is. Looks through each output folder
    // once, so the cost does not grow with the count. A folder that cannot be listed is
    // checked for the planned paths of the first data set and the files written once.
    [[nodiscard]] std::optional<std::string> FindFile(const FileIdentity& identity) const;

    // A path that two planned outputs share, so that one would write over the other
    // (say a combined file named as the first data set's file), in the form the first
    // of them names it; nothing when every output has a path of its own. Folders are
    // compared once symbolic links and "." and ".." are resolved; names as they are.
    [[nodiscard]] std::optional<std::string> FindPlannedTwice() const;

    // The temporary files that a WholeFileWriter of a planned output left in the output
    // folders (IsTemporaryNameOf): regular files, never a symbolic link, whose names
    // follow the temporary files' pattern for the name of a planned output. A run killed
    // before it could remove them leaves them; only a run that holds the outputs' lock
    // may remove them, since those of a run still writing look the same.
    [[nodiscard]] std::vector<std::string> LeftTemporaries() const;

    [[nodiscard]] long long Count() const { return count_; }

private:
    // The folders the planned outputs lie in.
    [[nodiscard]] std::set<std::string> Folders() const;
    // The planned output in `folder` whose name `matches`, in the first form that names
    // it; the per-data-set outputs are tried for the numbers in `entry`, the name in the
    // folder being matched, and for 1.
    [[nodiscard]] std::optional<std::string> PlannedIn(const std::string& folder, const std::string& entry,
                                                       const std::function<bool(const std::string&)>& matches) const;

    long long count_;
    std::vector<PathOfDataSet> per_data_set_;
    std::vector<std::string> once_;
    std::vector<long long> folder_indexes_;
};

struct BatchOptions;

// Every file a run with `options` writes: each data set's (DataSetFileTable), the files
// written once for the study (StudyOnceFiles), and the lock files (OutputLocks). Extend
// it with each new kind of output.
[[nodiscard]] OutputPlan PlanOutputs(const BatchOptions& options);

// The files a run with `options` writes once for the study: with --data-only its setup
// file, the manifest when it writes one, the combined file and with --summary its
// FILE_SUMMARY, and the grading sheet of a study with answer keys.
[[nodiscard]] std::vector<std::string> StudyOnceFiles(const BatchOptions& options);

// Creates the folder `folder` and those above it when nothing stands under its name; a
// File failure naming it when that fails. An empty name is the current folder.
[[nodiscard]] Expected<void> CreateFolder(const std::string& folder);

}  // namespace vorn
