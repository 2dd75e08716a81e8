#pragma once

#include <string>
#include <vector>

#include "base/expected.h"
#include "platform/file_lock.h"

namespace vorn {

struct BatchOptions;

// The locks that keep two vorn-batch runs from writing the same file at once.
//
// A run may write millions of files, too many to hold a lock for each, so a lock stands
// for a family of names: those that differ only in the numbers after a "_" of four or
// more digits, the place where a data set's number goes (FamilyName). Every file of one
// kind across a study's data sets ("d_0001.TXT" to "d_0003.TXT") is one family, so a run
// holds a few locks whatever its count, and two runs that would write one file always
// meet on the lock of its family, whichever output of theirs the file is (a numbered
// data file, an unnumbered one, an answer key in a key folder, a combined file, the
// manifest). The price is that runs whose names differ only in such numbers
// ("-o d.TXT -n 3" and "-o d_0009.TXT") also keep each other out. A run also locks its
// data file's name as given, so that two runs on one output name keep each other out
// even where their files differ (with and without -n).

// `file_name` with each run of four or more decimal digits that follows a "_" replaced
// by "#": "d_0001_INFO.TXT" -> "d_#_INFO.TXT", "d_12.TXT" as it is.
[[nodiscard]] std::string FamilyName(const std::string& file_name);

// The lock file of the family of the file at `path`: ".<family name>.lock" in its folder.
[[nodiscard]] std::string FamilyLockPath(const std::string& path);

// Where the folder of the file at `path` is named by a number, as the sub-folders of
// --sets-per-folder are, the lock of its family in the folder above,
// ".#~<family name>.lock", on which every sub-folder of a study meets; otherwise empty.
[[nodiscard]] std::string SubFolderLockPath(const std::string& path);

// The lock file of the output name `output_path` as given: ".<data file name>.lock"
// beside it (for a name without such numbers, the lock of its family too).
[[nodiscard]] std::string OutputLockPath(const std::string& output_path);

// A lock a run takes, and the file of the run it is named by when another run holds it.
struct OutputLock {
    std::string path;
    std::string shown;
    // Taken where the lock file can be made, and passed over where it cannot (a
    // numbered folder's lock in a folder above that the run may not write).
    bool optional = false;
};

// Every lock a run with `options` takes: the output name's, the family of each kind of
// file of its data sets (DataSetFileTable, shown by the first data set's file), and of
// each file written once for the study; each lock file once, however its folder is
// spelled. They are in the order of the lock files' paths with their folders resolved,
// the order in which every run takes them: of two runs started at once the one that
// takes the first lock they share goes on, never both refused.
[[nodiscard]] std::vector<OutputLock> OutputLocks(const BatchOptions& options);

// Takes every lock of OutputLocks (an optional one where it can be made), or none: a
// FileError's failure when a lock file is no regular file (naming the lock file) or
// cannot be created (naming the file it is shown by), and when another run holds one, "Another vorn-batch run is writing "<shown>"; nothing was written. Run again when
// it has ended.". Two spellings of one lock file (a folder named in two ways) are taken
// once.
[[nodiscard]] Expected<std::vector<FileLock>> LockOutputs(const BatchOptions& options);

}  // namespace vorn
