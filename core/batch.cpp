/*
 * Runs a setup file as a batch of one or more data sets. RunBatch checks the options,
 * PrepareDesign carries the file through the editors' steps into a shared design and its texts,
 * and only then are the output names compared with the input, the lock taken and the seeds
 * settled. The loop puts the names and seed of each data set into that same design and texts
 * before RunGeneration, and writes the answer keys after it. Problems come back as a Refusal, an
 * exception or the run host's status, and end as a message to the sink and a BatchStatus.
 */
#include "batch.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "about_texts.h"
#include "answer_key.h"
#include "batch_outputs.h"
#include "population_model.h"
#include "cell_setup_logic.h"
#include "core_setup_host.h"
#include "corr_logic.h"
#include "design_state.h"
#include "design_texts.h"
#include "errors.h"
#include "file_io.h"
#include "run.h"
#include "setup_locations.h"
#include "setup_reader.h"
#include "var_info_logic.h"
#include "wizard_logic.h"

namespace vorn {

namespace {

constexpr std::string_view kInfoSuffix = "_INFO.TXT";

struct Refusal {
    BatchStatus status = BatchStatus::InvalidDesign;
    std::string message;
};

// The separator depends on the text so far being non-empty, so empty lines at the front vanish
// while later ones stay: "", "a", "", "b" gives "a", a blank line and "b".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

// The status of a run stopped by the signal given to RequestWriteStop.
BatchStatus StoppedStatus() {
    // Every signal other than SIGTERM counts as an interruption.
    return WriteStopSignal() == SIGTERM ? BatchStatus::Terminated : BatchStatus::Interrupted;
}

// The exit status of an error of `kind`.
BatchStatus StatusOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::File: return BatchStatus::FileFailure;
        case ErrorKind::Stopped: return StoppedStatus();
        case ErrorKind::Input:
        case ErrorKind::Floating: break;
    }
    return BatchStatus::InvalidDesign;
}

// The run's host for a program without windows: there is no end-of-run message to
// show, and an error is kept with the status its kind gives; an error of no known kind
// counts as an invalid design.
class BatchRunHost final : public RunHost {
public:
    void ShowRunMessage(const std::string& /*text*/) override {}

    void ShowError(const std::string& text) override {
        message_ = text;
        status_ = BatchStatus::InvalidDesign;
    }

    void ReportError(ErrorKind kind, const std::string& text) override {
        message_ = text;
        status_ = StatusOf(kind);
    }

    [[nodiscard]] BatchStatus Status() const { return status_; }
    [[nodiscard]] const std::string& Message() const { return message_; }

private:
    // RunBatch makes a new host for each data set and reads these two only after RunGeneration has
    // returned false.
    BatchStatus status_ = BatchStatus::Success;
    std::string message_;
};

// The Open command, then OK in the variable editor, the cell setup button and OK in
// the cell editor, each on the texts as the file left them, with `contents` the file as
// read. Returns what the windows would have shown instead of going on, and a line that
// points at the field concerned. Throws FileError when the file cannot be read.
std::optional<Refusal> PrepareDesign(const std::string& path, DesignState& design, DesignTexts& texts,
                                     SetupFileContents& contents) {
    // The path is escaped before the line break is added, so a break inside the path cannot split
    // the message. The sink escapes the text once more, which changes nothing because an escaped
    // text holds no control characters.
    const auto refuse = [&path](const std::string& message, const std::string& location = {}) {
        return Refusal{BatchStatus::InvalidDesign, VisibleText(path) + ": " + message + (location.empty() ? "" : "\n" + location)};
    };

    std::optional<SetupFileContents> read;
    try {
        read = OpenSetupFile(path);
    } catch (const SetupFileError& error) {
        // This text is passed on as it stands, without the path that refuse puts in front.
        return Refusal{BatchStatus::InvalidDesign, error.what()};
    }
    if (!read)
        return refuse(kNotSetupFileMessage);
    // Moved to the caller's object because the location lines below need it, and RunBatch later
    // takes the seed's line number from it.
    contents = std::move(*read);
    design.OpenFileName = path;
    CoreSetupHost host(design, texts);
    ApplySetupFile(contents, design, texts, host);
    if (!host.LastStep1().Passed())
        return refuse(host.LastStep1().message);

    // The correlations are numbers already; the windows check their range only when the
    // correlation editor is accepted, which a batch never does, so check them here.
    for (int i = 1; i <= design.NumVars; ++i)
        for (int j = 1; j <= design.NumVars; ++j)
            if (!(design.CorrMatrix[i][j] >= -1.0 && design.CorrMatrix[i][j] <= 1.0))
                return refuse(kCorrInvalidMessage, CorrelationLocation(contents, path, design, texts));

    // From here each step works on the design and texts as the step before left them, so the order
    // must stay that of the windows: variables first, then cells.
    PrepareVarInfoGrid(design, texts);
    const VarInfoOkResult variables = VarInfoOk(design, texts);
    // A lambda, so that the location is worked out only when there is a refusal to report.
    const auto variables_location = [&] { return VarInfoLocation(contents, path, design, texts, variables); };
    if (!variables.conversion_error.empty())
        return refuse(variables.conversion_error, variables_location());
    // When the editor would show again without giving lines of its own, the reason is taken from
    // the design's InputMessage.
    if (variables.show_again || !variables.info_lines.empty())
        return refuse(variables.info_lines.empty() ? design.InputMessage : JoinLines(variables.info_lines),
                      variables_location());

    // Opening can stop in three ways, tested from the most to the least specific: lines to show, a
    // level message that has a location, and a plain refusal to open, for which a general sentence
    // stands in.
    const CellSetupOpenResult opening = CellSetupOpen(design, texts);
    if (!opening.info_lines.empty())
        return refuse(JoinLines(opening.info_lines));
    if (!opening.level_message.empty())
        return refuse(opening.level_message, LevelLocation(contents, path, opening));
    if (!opening.open)
        return refuse("The cell settings could not be set up.");

    const CellSetupOkResult cells = CellSetupOk(design, texts);
    const auto cells_location = [&] { return CellSetupLocation(contents, path, design, texts, cells); };
    if (!cells.conversion_error.empty())
        return refuse(cells.conversion_error, cells_location());
    if (!cells.info_lines.empty())
        return refuse(JoinLines(cells.info_lines), cells_location());
    // Accepted cells can still add up to too many cases, so the total is tested separately after
    // the editor's own checks.
    if (CellSetupShowAgain(design))
        return refuse("The total sample size is above " + std::to_string(kMaxCases) + ".");

    if (const std::string problem = RunLayoutProblem(design); !problem.empty())
        return refuse(problem);
    return std::nullopt;
}

std::string SeedRangeText() {
    return std::to_string(kMinBatchSeed) + " to " + std::to_string(kMaxBatchSeed);
}

// The -s text: decimal digits only, in kMinBatchSeed..kMaxBatchSeed. A sign, a fraction
// or a word would otherwise be read as the seed box reads it (-5 and 5 giving the same
// data, 12.7 becoming 12, a word a clock seed).
std::optional<Int32> SeedOption(const std::string& text) {
    // Ten characters is the length of 2147483647, and a number that short cannot overflow stoll.
    // Leading zeros count towards the length: "0000000005" is read as 5, but one more zero in
    // front makes it refused.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // The range is tested in 64 bits before narrowing. "9999999999" passes the length test but is
    // refused here instead of wrapping to some other seed, and "0" is refused as below the
    // minimum.
    const long long value = std::stoll(text);
    if (value < kMinBatchSeed || value > kMaxBatchSeed)
        return std::nullopt;
    return static_cast<Int32>(value);
}

std::string SeedOptionMessage(const std::string& text) {
    return "The seed must be a whole number from " + SeedRangeText() + ", not \"" + text + "\".";
}

// The first seed of the batch, or the refusal: -s as SeedOption reads it, else the
// setup file's seed as the run reads the seed box, then the range a count needs.
std::variant<Int32, std::string> FirstSeed(const BatchOptions& options, const std::string& file_seed,
                                           int file_seed_line) {
    // Held in 64 bits so that the last seed, first + count - 1, can be computed and compared even
    // when it exceeds 32 bits.
    long long first = 0;
    if (options.seed_text) {
        const std::optional<Int32> seed = SeedOption(*options.seed_text);
        if (!seed)
            return SeedOptionMessage(*options.seed_text);
        first = *seed;
    } else {
        const std::optional<Int32> seed = SeedFromText(file_seed, options.decimal_separator);
        if (!seed)
            return SetupLinePrefix(options.setup_path, file_seed_line) + "the seed \"" + file_seed +
                   "\" is not a number; give --seed.";
        first = *seed;
    }
    const long long count = options.count.value_or(1);
    // Starting at 2147483646, a count of 2 just fits, while a count of 3 would end at 2147483648
    // and is refused. A single data set skips this test, so the file's own seed may then lie
    // outside the range.
    if (count > 1 && (first < kMinBatchSeed || first + count - 1 > kMaxBatchSeed))
        return "The seeds " + std::to_string(first) + " to " + std::to_string(first + count - 1) + " of " +
               std::to_string(count) + " data sets must lie from " + SeedRangeText() +
               (options.seed_text ? "." : "; give --seed.");
    return static_cast<Int32>(first);
}

// `finished` leaves out the data set in progress, which is why callers pass index - 1. The wording
// follows `total`, as in "1 of 3 data sets were finished".
BatchStatus ReportStop(BatchSink& sink, long long finished, long long total) {
    sink.Error("Stopped by " + SignalName(WriteStopSignal()) + ": " + std::to_string(finished) + " of " +
               std::to_string(total) + (total == 1 ? " data set was" : " data sets were") + " finished.");
    return StoppedStatus();
}

// Every file the run writes; extend it with each new kind of output.
OutputPlan PlanOutputs(const BatchOptions& options, long long total) {
    OutputPlan plan(total);
    // These names must be formed exactly as in RunBatch's loop, or the comparison with the setup
    // file would look at other files than those written. The lambda keeps a reference to
    // `options`, and the functions added below hold copies of it, so the plan must not outlive the
    // options.
    const auto names = [&options, total](long long index) {
        return FilesBeside(options.count ? NumberedDataPath(options.output_path, index, total) : options.output_path,
                           options.key_dir);
    };
    plan.AddPerDataSet([names](long long index) { return names(index).data; });
    plan.AddPerDataSet([names](long long index) { return names(index).info; });
    plan.AddPerDataSet([names](long long index) { return names(index).setup; });
    if (options.summary) {
        plan.AddPerDataSet([names](long long index) { return names(index).summary; });
        plan.AddPerDataSet([names](long long index) { return names(index).summary_csv; });
    }
    // Created and removed again, so it must not be the input either.
    plan.AddOnce(OutputLockPath(options.output_path));
    return plan;
}

// Data set 1 takes the first seed itself: from 5, data set 3 gets 7. The narrowing loses nothing
// because FirstSeed has already checked the last seed of a batch.
Int32 SeedOfDataSet(Int32 first_seed, long long index) {
    return static_cast<Int32>(first_seed + index - 1);
}

}  // namespace

// Only the first failure is kept, so later ones do not hide the original reason.
void StreamBatchSink::Check(std::ostream& stream, const char* name) {
    if (stream || !failure_.empty())
        return;
    // Copied at once, since building the message could change errno. Zero means that no system
    // reason was left, and a general text is used.
    const int error = errno;
    failure_ = std::string("Cannot write ") + name + ": " +
               (error != 0 ? std::generic_category().message(error) : std::string("Input/output error"));
}

void StreamBatchSink::Report(const std::string& line) {
    // An errno left by some earlier call would otherwise be given as the reason. The flush makes a
    // full disk show here rather than after the run has gone on.
    errno = 0;
    out_ << VisibleText(line) << '\n' << std::flush;
    Check(out_, "standard output");
}

void StreamBatchSink::Error(const std::string& message) {
    // An unfinished bar leaves the cursor at its end, so the message first needs a line of its
    // own.
    if (bar_shown_) {
        err_ << '\n';
        bar_shown_ = false;
    }
    // The message is split before it is escaped, because VisibleText would turn the line breaks
    // into visible "\n" texts. Each piece gets the program's name, and an empty message still
    // prints one line.
    std::string_view rest(message);
    for (;;) {
        const std::size_t end = rest.find('\n');
        err_ << "vorn-batch: " << VisibleText(rest.substr(0, end)) << '\n';
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    errno = 0;
    err_.flush();
    Check(err_, "standard error");
}

void StreamBatchSink::Warning(const std::string& message) {
    // Each line is marked here and Error then splits the text again, so "a" and "b" on two lines
    // come out as "vorn-batch: warning: a" and "vorn-batch: warning: b".
    std::string prefixed;
    std::string_view rest(message);
    for (;;) {
        const std::size_t end = rest.find('\n');
        prefixed += (prefixed.empty() ? "" : "\n") + std::string("warning: ") + std::string(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    Error(prefixed);
}

void StreamBatchSink::Progress(long long done, long long total) {
    if (!progress_bar_)
        return;
    constexpr long long kWidth = 40;
    // The division rounds down: 3 of 7 gives 120 / 7 = 17 marks and 23 dots, so the bar is full
    // only at the end. A total of 0 shows a full bar instead of dividing by zero.
    const long long filled = total > 0 ? std::clamp(done * kWidth / total, 0LL, kWidth) : kWidth;
    // The carriage return redraws over the old bar. No old characters remain as long as `done`
    // only grows and `total` stays the same, as in RunBatch.
    err_ << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << '/' << total;
    // The last step ends the line itself; before that the flag tells Error to do so.
    bar_shown_ = done < total;
    if (!bar_shown_)
        err_ << '\n';
    errno = 0;
    err_.flush();
    Check(err_, "standard error");
}

BatchFileNames FilesBeside(const std::string& data_path, const std::optional<std::string>& key_dir) {
    const OutputFileNames names = DeriveOutputFileNames(data_path);
    // The info name must end with kInfoSuffix, as only its length is cut off: "study_INFO.TXT"
    // leaves "study", from which the answer keys are named.
    const std::string stem = names.info.substr(0, names.info.size() - kInfoSuffix.size());
    const std::filesystem::path folder = std::filesystem::path(data_path).parent_path();
    const auto in = [](const std::filesystem::path& where, const std::string& name) {
        return where.empty() ? name : (where / name).string();
    };
    // The key folder takes the report and the answer keys, while the setup file stays beside the
    // data. For "out/study.TXT" and the key folder "keys", that is "keys/study_INFO.TXT" but
    // "out/study_SETUP.TXT".
    const std::filesystem::path keys = key_dir ? std::filesystem::path(*key_dir) : folder;
    return {data_path, in(keys, names.info), in(folder, names.setup), in(keys, stem + "_SUMMARY.TXT"),
            in(keys, stem + "_SUMMARY.csv")};
}

std::string NumberedDataPath(const std::string& output_path, long long index, long long count) {
    const std::size_t folder_end = output_path.find_last_of('/');
    const std::size_t name_start = folder_end == std::string::npos ? 0 : folder_end + 1;
    const std::size_t dot = output_path.find_last_of('.');
    // A dot counts only inside the file name. In "v1.2/study" the last dot lies before the name,
    // so the number goes at the end: "v1.2/study_0001".
    const std::size_t split = dot != std::string::npos && dot >= name_start ? dot : output_path.size();

    // The width comes from the count, not the index, so that the names of one batch sort in order:
    // with 12000 data sets the seventh is "_00007".
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(count).size());
    std::string number = std::to_string(index);
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return output_path.substr(0, split) + "_" + number + output_path.substr(split);
}

BatchStatus RunBatch(const BatchOptions& options, BatchSink& sink) {
    if (options.count && (*options.count < 1 || *options.count > kMaxBatchCount)) {
        sink.Error("The count must be from 1 to " + std::to_string(kMaxBatchCount) + ".");
        return BatchStatus::InvalidDesign;
    }

    // FirstSeed reads this text again for its value; testing it here refuses bad usage before the
    // setup file is opened.
    if (options.seed_text && !SeedOption(*options.seed_text)) {
        sink.Error(SeedOptionMessage(*options.seed_text));
        return BatchStatus::InvalidDesign;
    }

    const auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts(options.decimal_separator);
    SetupFileContents contents;
    try {
        if (const std::optional<Refusal> refusal = PrepareDesign(options.setup_path, *design, texts, contents)) {
            sink.Error(refusal->message);
            return refusal->status;
        }
    } catch (const FileError& error) {
        // This handler must stand before the general one, which would also catch a FileError and
        // give the wrong status. Its text already names the file, so no path is added.
        sink.Error(error.what());
        return BatchStatus::FileFailure;
    } catch (const std::exception& error) {
        sink.Error(VisibleText(options.setup_path) + ": " + error.what());
        return BatchStatus::InvalidDesign;
    }

    // No count and a count of 1 both give a total of 1, but only the latter numbers the file, so
    // the code below tests options.count and not the total.
    const long long total = options.count.value_or(1);
    const OutputPlan outputs = PlanOutputs(options, total);
    // Files are compared by identity rather than by path text, so another spelling of the setup
    // file's path is noticed too. This must come before the lock, because the lock file is itself
    // among the planned outputs.
    if (const std::optional<FileIdentity> input = IdentityOf(options.setup_path)) {
        if (const std::optional<std::string> clash = outputs.FindFile(*input)) {
            sink.Error("The output file \"" + VisibleText(*clash) + "\" is the setup file \"" +
                       VisibleText(options.setup_path) +
                       "\" itself, which is never written over; choose another output name.");
            return BatchStatus::InvalidDesign;
        }
    }
    // Declared outside the try block so that the lock is held until RunBatch returns, through the
    // whole loop. A file problem throws, while an empty result means that another run holds the
    // lock.
    std::optional<FileLock> lock;
    try {
        lock = FileLock::TryLock(OutputLockPath(options.output_path), options.output_path);
    } catch (const FileError& error) {
        sink.Error(error.what());
        return BatchStatus::FileFailure;
    }
    if (!lock) {
        sink.Error("Another vorn-batch run is writing \"" + VisibleText(options.output_path) +
                   "\"; nothing was written. Run again when it has ended.");
        return BatchStatus::FileFailure;
    }

    // A matrix the factor cannot reproduce would give data whose correlations are not
    // the ones asked for, and variances other than the PopSDs give.
    std::optional<PopulationModel> model;
    try {
        if (std::vector<std::string> inexact = InexactCorrelationLines(*design); !inexact.empty()) {
            char eigenvalue[32];
            // to_chars writes a "." in any locale and no closing NUL, hence the end pointer below.
            // Four significant digits turn -0.0213472 into "-0.02135".
            const auto written = std::to_chars(eigenvalue, eigenvalue + sizeof eigenvalue,
                                               SmallestEigenvalue(*design), std::chars_format::general, 4);
            inexact.insert(inexact.begin(),
                           "The correlation matrix is not positive definite (smallest eigenvalue " +
                               std::string(eigenvalue, written.ptr) +
                               "), so the generator cannot reproduce these correlations:");
            // The same lines serve as the refusal, with advice added at the end, or as the warning
            // of a run that goes on.
            if (!options.allow_inexact_correlations) {
                inexact.push_back("Correct the correlations, or give --allow-inexact-correlations to generate "
                                  "the data anyway.");
                sink.Error(VisibleText(options.setup_path) + ": " + JoinLines(inexact));
                return BatchStatus::InvalidDesign;
            }
            sink.Warning(JoinLines(inexact));
        }
        // Computed once for the whole batch, as only names and seed change between data sets. The
        // loop reads the model under the same option, so it is never empty there.
        if (options.summary)
            model = ComputePopulationModel(*design);
    } catch (const std::exception& error) {
        sink.Error(VisibleText(options.setup_path) + ": " + error.what());
        return BatchStatus::InvalidDesign;
    }

    // The seed box holds the file's seed only after PrepareDesign, so this cannot move above it.
    const std::variant<Int32, std::string> seed = FirstSeed(options, texts.BoxText(Box::Seed), contents.seed_line);
    if (const auto* refusal = std::get_if<std::string>(&seed)) {
        sink.Error(*refusal);
        return BatchStatus::InvalidDesign;
    }
    const Int32 first_seed = std::get<Int32>(seed);
    if (!options.quiet) {
        if (options.count)
            sink.Report("Seeds: " + std::to_string(first_seed) + " to " +
                        std::to_string(SeedOfDataSet(first_seed, total)));
        else
            sink.Report("Seed: " + std::to_string(first_seed));
        // The seed line is the first output, and its failure ends the batch while no data set has
        // been started.
        if (const std::string failure = sink.OutputFailure(); !failure.empty()) {
            sink.Error(failure + "; nothing was written.");
            return BatchStatus::FileFailure;
        }
    }

    const AboutCaptions about{kAboutProductLine, kAboutNoticeLine, kAboutContactLine};
    for (long long index = 1; index <= total; ++index) {
        // Tested before each data set, so a signal that arrives between two of them does not start
        // another.
        if (WriteStopSignal() != 0)
            return ReportStop(sink, index - 1, total);
        const BatchFileNames names = FilesBeside(
            options.count ? NumberedDataPath(options.output_path, index, total) : options.output_path, options.key_dir);
        design->DataFileName = names.data;
        design->InfoFileName = names.info;
        design->SetupFileName = names.setup;
        // The run reads the seed from the seed box and writes the box into the setup file;
        // a single data set from the file's own seed keeps the box as the file had it.
        if (options.seed_text || options.count)
            texts.SetBoxText(Box::Seed, std::to_string(SeedOfDataSet(first_seed, index)));

        BatchRunHost host;
        // A stop during generation also comes back as false. The host's status tells it from a
        // real error, and it is reported with the count of finished data sets instead of the
        // host's message.
        if (!RunGeneration(*design, texts, about, host)) {
            if (host.Status() == BatchStatus::Interrupted || host.Status() == BatchStatus::Terminated)
                return ReportStop(sink, index - 1, total);
            sink.Error(host.Message());
            return host.Status();
        }
        if (options.summary) {
            // A data set counts as finished only when both answer keys are written too, so a stop
            // here still reports index - 1.
            try {
                const AnswerKey key = ComputeAnswerKey(*design, *model);
                WriteTextFile(names.summary, [&](std::ostream& out) { WriteAnswerKey(out, *design, key); });
                WriteTextFile(names.summary_csv, [&](std::ostream& out) { WriteAnswerKeyCsv(out, *design, key); });
            } catch (const FileError& error) {
                sink.Error(error.what());
                return BatchStatus::FileFailure;
            } catch (const WritesStopped&) {
                return ReportStop(sink, index - 1, total);
            }
        }
        if (options.count && !options.quiet)
            sink.Progress(index, total);
    }
    return BatchStatus::Success;
}

char LocaleDecimalSeparator() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the pointer refers to.
    const std::string saved = current != nullptr ? current : "C";
    char separator = '.';
    // The empty name selects the locale of the user's environment. If the system does not have it,
    // the call fails, the locale stays as it was and "." is returned.
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        // Exactly one byte below 0x80 is accepted: "," passes, while a separator of several UTF-8
        // bytes leaves ".".
        if (point != nullptr && point[0] != '\0' && point[1] == '\0' &&
            static_cast<unsigned char>(point[0]) < 0x80)
            separator = point[0];
    }
    // The locale belongs to the whole process, so it is put back before returning, and no other
    // thread should depend on it during this call.
    std::setlocale(LC_NUMERIC, saved.c_str());
    return separator;
}

}  // namespace vorn
