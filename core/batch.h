#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace vorn {

// vorn-batch: runs a setup file without windows, as a user would who opens it, presses
// OK in the variable editor, the cell setup button and OK in the cell editor without
// changing anything, and starts the run, once or for a range of seeds.

// The program's exit statuses.
enum class BatchStatus : int {
    Success = 0,
    FileFailure = 1,    // a file could not be read or written
    InvalidDesign = 2,  // bad usage, a rejected setup file or a design the editors refuse
    // Stopped by SIGINT or SIGTERM (128 + the signal), after removing the file in progress.
    Interrupted = 130,
    Terminated = 143,
};

// The seeds a batch takes. The random source starts from |seed|, and from 1 for 0, so
// only positive seeds give each data set data of its own.
inline constexpr long long kMinBatchSeed = 1;
inline constexpr long long kMaxBatchSeed = 2147483647LL;

// The most data sets one call writes: each seed once.
inline constexpr long long kMaxBatchCount = kMaxBatchSeed;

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
    // A folder for the answer keys and information reports instead of the data file's,
    // so that students can be given the data files alone. The folder must exist.
    std::optional<std::string> key_dir;
    // Generate even when the correlation matrix is not positive definite and the
    // generator cannot reproduce some correlations; they are then a warning.
    bool allow_inexact_correlations = false;
    bool quiet = false;    // no seed line and no progress
    // The separator with which the windows read the boxes and grids in the user's
    // locale; the setup file's numbers are handed to the editors in this form.
    char decimal_separator = '.';
};

// Where vorn-batch's messages go.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    // An ordinary result line (the seed used).
    virtual void Report(const std::string& line) = 0;
    // Why the program stops. May hold several lines parted by '\n'.
    virtual void Error(const std::string& message) = 0;
    // Something the user should know while the program goes on; several lines as Error.
    virtual void Warning(const std::string& message) { Error(message); }
    // `done` of `total` numbered data sets are written.
    virtual void Progress(long long done, long long total) = 0;
    // Why a Report, Error or Progress could not be written (standard output on a full
    // disk); empty while every one was.
    [[nodiscard]] virtual std::string OutputFailure() const { return {}; }
};

// Reports to `out`, errors to `err` behind the program's name, and a progress bar
// redrawn in place on `err` when `progress_bar` is set (the caller sets it when err is
// a terminal).
class StreamBatchSink final : public BatchSink {
public:
    StreamBatchSink(std::ostream& out, std::ostream& err, bool progress_bar)
        : out_(out), err_(err), progress_bar_(progress_bar) {}

    void Report(const std::string& line) override;
    void Error(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Progress(long long done, long long total) override;
    [[nodiscard]] std::string OutputFailure() const override { return failure_; }

private:
    void Check(std::ostream& stream, const char* name);

    std::ostream& out_;
    std::ostream& err_;
    bool progress_bar_;
    bool bar_shown_ = false;
    std::string failure_;
};

// The four files of one data set.
struct BatchFileNames {
    std::string data;
    std::string info;
    std::string setup;
    std::string summary;
    std::string summary_csv;
};

// The report, setup file and answer keys of the data file at `data_path`, in its
// folder: its file name without the extension, then "_INFO.TXT", "_SETUP.TXT",
// "_SUMMARY.TXT" and "_SUMMARY.csv". With `key_dir`, the report and the answer keys go
// into that folder instead.
[[nodiscard]] BatchFileNames FilesBeside(const std::string& data_path,
                                         const std::optional<std::string>& key_dir = std::nullopt);

// Data set `index` (1..count) of `count`: its number in at least four digits, more
// when count has more, before the extension of `output_path` (the part from the last
// "." of the file name on): "study.TXT", 1, 3 -> "study_0001.TXT".
[[nodiscard]] std::string NumberedDataPath(const std::string& output_path, long long index, long long count);

// The whole program after its options were parsed. Reads and checks the setup file
// and the editors' OKs before anything is written; a refusal writes nothing, as does an
// output name that is the setup file itself (however named; exit 2), another run holding
// the same data file name (exit 1) or a failed write of the seed line (exit 1). Every
// file is written whole or not at all (WriteTextFile). A file error stops at the file
// concerned: data sets finished before it keep their files. A stop request
// (InstallGracefulStopSignals) ends the run after the file in progress is dropped, with
// a message counting the finished data sets, as Interrupted or Terminated.
[[nodiscard]] BatchStatus RunBatch(const BatchOptions& options, BatchSink& sink);

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), '.' when it
// is not one ASCII character. The process's own locale is left as it was.
[[nodiscard]] char LocaleDecimalSeparator();

}  // namespace vorn
