#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "design/design_state.h"

namespace vorn {

// What a vorn-batch run is asked to do, and the names of the files it writes.

// The seeds a batch takes. The random source starts from |seed|, and from 1 for 0, so
// only positive seeds give each data set data of its own.
inline constexpr long long kMinBatchSeed = 1;
inline constexpr long long kMaxBatchSeed = 2147483647LL;

// The most data sets one call writes: each seed once.
inline constexpr long long kMaxBatchCount = kMaxBatchSeed;

// The most data sets made at once.
inline constexpr int kMaxBatchJobs = 256;

// Options a data-only study has no file for.
inline constexpr const char* kSummaryNeedsCombinedMessage =
    "--summary with --data-only writes the answer keys only into the combined file's FILE_SUMMARY: add "
    "--combined FILE, or leave out --data-only.";
inline constexpr const char* kKeyDirWithDataOnlyMessage =
    "--key-dir with --data-only has nothing to take: a data-only study writes no information report or answer key "
    "per data set.";
inline constexpr const char* kSetsPerFolderNeedsCountMessage =
    "--sets-per-folder spreads the data sets of a study over folders: give --count too.";
inline constexpr const char* kSetsPerFolderWithoutFilesMessage =
    "--sets-per-folder with --data-only and --combined has nothing to spread: such a study writes no file per "
    "data set.";

struct BatchOptions {
    std::string setup_path;
    // The data file; the report and setup file go beside it, named as "Change File
    // Name" names them.
    std::string output_path = "VORN.TXT";
    // -s: decimal digits only, kMinBatchSeed..kMaxBatchSeed; anything else is bad usage.
    // Without it the setup file's seed is read as the run reads the seed box, and left
    // in the box as the file has it, so that one data set's files are the windows'
    // files byte for byte; a seed that the run would replace by a clock seed is refused
    // instead, and with a count above 1 it must lie in kMinBatchSeed..kMaxBatchSeed.
    std::optional<std::string> seed_text;
    // Data sets with seeds N..N+count-1, each numbered before the extension
    // (study_0001.TXT); nothing makes one unnumbered data set. 1..kMaxBatchCount, and
    // N+count-1 at most kMaxBatchSeed.
    std::optional<long long> count;
    // Answer keys NAME_SUMMARY.TXT (for reading) and NAME_SUMMARY.csv (long form, for
    // analysis) beside each data set.
    bool summary = false;
    // --criterion: the variable (1..NumVars) that the answer keys' regression takes as
    // its criterion, regressed on all the others; 0 takes the last variable.
    int criterion = 0;
    // A folder for the answer keys, information reports and setup files (and the
    // manifest) instead of the data file's, so that students can be given the data files
    // alone: every other file names the design's parameters or the seed. The folder must
    // exist.
    std::optional<std::string> key_dir;
    // Generate even when the correlation matrix is not positive definite and the
    // generator cannot reproduce some correlations; they are then a warning.
    bool allow_inexact_correlations = false;
    // The data files write the factors' level labels that the setup file's block gives
    // instead of the level numbers (a level without a label keeps its number).
    bool level_labels = false;
    // --format: the data files wide (a line per case, the default) or long (a line per
    // case and variable, formats/long_data_file.h); the combined file takes their lines.
    DataFormat format = DataFormat::Wide;
    // --complete: beside each data file with missing values' blanks the same data with
    // every score, NAME_COMPLETE.TXT, where the answer keys go (it holds what the
    // students are to recover). --drop-missing-rows: the long file leaves out the line of
    // a missing score instead of writing an empty score.
    bool complete = false;
    MissingRows missing_rows = MissingRows::Keep;
    bool quiet = false;  // no seed line and no progress
    // The separator of the number texts that the setup file's numbers are handed to the
    // editors in, and so of the setup file written. The windows give their locale's
    // (the boxes and grids as typed); vorn-batch leaves '.', so that its files are the
    // same bytes in every locale.
    char decimal_separator = '.';

    // Data sets made at once, 1..kMaxBatchJobs; the files are the same whatever it is.
    int jobs = 1;
    // Take `jobs` as the most, and start only the workers that the study's data sets pay
    // for (StudyWorkers): vorn-batch's default, where jobs is the processors it may use.
    bool jobs_by_work = false;
    // With a count: the data sets' files go into sub-folders of the output's folder (and
    // of the key folder), at most K data sets in each, taken in turn (DataSetSubFolder).
    // 1..kMaxBatchCount.
    std::optional<long long> sets_per_folder;
    // One CSV for the whole study: "replication,seed," then the data file's columns, the
    // rows of every data set in replication order. With `summary`, also the long answer
    // keys of every data set in one file, named by StudyFiles.
    std::optional<std::string> combined_path;
    // Only the data files of the data sets (or none, with combined_path), and once for the
    // study its setup file and the manifest.
    bool data_only = false;
    // Leave the data sets that the manifest lists whole (each of their files present with
    // the size and SHA-256 listed, made from the same design) and make the rest. The
    // manifest is written whenever data_only, combined_path or resume is given.
    bool resume = false;
    // Set from another thread to end the run after the data sets in progress, as a stop
    // request does (BatchStatus::Interrupted); the caller keeps it alive during the run.
    const std::atomic<bool>* cancel = nullptr;
};

// The files of one data set.
struct BatchFileNames {
    std::string data;
    std::string info;
    std::string setup;
    std::string summary;
    std::string summary_csv;
    std::string complete;  // with --complete: the data without blanks, where the keys go
};

// The files written once for a study.
struct StudyFileNames {
    std::string setup;             // the study's setup file, with --data-only
    std::string manifest;          // "<stem>_MANIFEST.csv" beside the output name, or in the key folder
    std::string combined;          // as given
    std::string combined_summary;  // the combined name with "_SUMMARY" before its extension
    // With --summary and a count: "<stem>_GRADES.csv" of the output name, where the
    // answer keys go (the key folder, else beside the output name); empty otherwise.
    std::string grades;
};

// The report, setup file and answer keys of the data file at `data_path`, in its
// folder: its file name without the extension, then "_INFO.TXT", "_SETUP.TXT",
// "_SUMMARY.TXT", "_SUMMARY.csv" and "_COMPLETE.TXT". With `key_dir`, all but the data file go into that
// folder instead.
[[nodiscard]] BatchFileNames FilesBeside(const std::string& data_path,
                                         const std::optional<std::string>& key_dir = std::nullopt);

// Data set `index` (1..count) of `count`: its number in at least four digits, more
// when count has more, before the extension of `output_path` (the part from the last
// "." of the file name on): "study.TXT", 1, 3 -> "study_0001.TXT".
[[nodiscard]] std::string NumberedDataPath(const std::string& output_path, long long index, long long count);

// The sub-folders of a study of `count` data sets with at most `per_folder` in each:
// F = ceil(count / per_folder), numbered 1..F. Data set `index` (1..count) goes into
// folder (index - 1) mod F + 1, so that the data sets made at the same time, which are
// neighbours, lie in different folders: a folder takes one new name at a time.
// DataSetSubFolder names it by its number, in at least two digits, more when F has more:
// 1, 10000, 1000 -> "01"; 4711, 10000, 1000 -> "01"; 4712, 10000, 100 -> "012".
[[nodiscard]] long long SubFolderCount(long long count, long long per_folder);
[[nodiscard]] std::string DataSetSubFolder(long long index, long long count, long long per_folder);

// `path` with `insert` before the extension of its file name (the part from the last
// "." on), or at its end when it has none.
[[nodiscard]] std::string BeforeExtension(const std::string& path, const std::string& insert);

[[nodiscard]] StudyFileNames StudyFiles(const BatchOptions& options);

// The files of data set `index` of a run with `options`.
[[nodiscard]] BatchFileNames DataSetFiles(const BatchOptions& options, long long index);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), '.' when it
// is not one ASCII character. The process's own locale is left as it was.
[[nodiscard]] char LocaleDecimalSeparator();

}  // namespace vorn
