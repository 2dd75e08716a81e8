#include "wizard/run.h"
#include "truth/score_plan.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>

#include "design/design_names.h"
#include "design/within_factors.h"
#include "formats/data_file.h"
#include "formats/info_report.h"
#include "formats/long_data_file.h"
#include "formats/setup_file.h"
#include "generate/generator.h"
#include "numeric/clock_random.h"
#include "numeric/number_text.h"
#include "platform/two_threads.h"
#include "platform/whole_file_writer.h"
#include "wizard/var_info_logic.h"

namespace vorn {

namespace {

// A long double rounded to a 64-bit mantissa, ties to even, as the x87 reads a number;
// where long double is wider (a quad on aarch64) the text was read with more bits, and
// rounding them away once more gives the same value except for a text within 2^-113 of
// a midpoint.
long double RoundToExtended(long double value) {
    if constexpr (std::numeric_limits<long double>::digits > 64) {
        if (value == 0 || !std::isfinite(value))
            return value;
        const long double unit = std::ldexp(1.0L, std::ilogb(value) - 63);
        return std::nearbyint(value / unit) * unit;
    }
    return value;
}

// The seed text as a real at 64-bit-mantissa precision, so that every integer up to
// 2^63 - 1 converts exactly. ParseReal decides what is a number; the text is then read
// again in extended precision.
std::optional<long double> SeedReal(const std::string& text, char separator) {
    const std::optional<double> parsed = ParseReal(text, separator);
    if (!parsed)
        return std::nullopt;

    // from_chars takes neither blanks nor a leading '+'; ParseReal has already checked
    // where they stand, so dropping them leaves the same number.
    std::string plain;
    for (const char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '+')
            continue;
        plain += ch == separator ? '.' : ch;
    }
#ifdef __MINGW32__
    // MinGW's from_chars reads a long double through a double, losing the low 11 bits;
    // its strtold reads all 64. The program keeps the "C" locale, so '.' is the point.
    char* end = nullptr;
    errno = 0;
    const long double value = std::strtold(plain.c_str(), &end);
    if (errno == ERANGE || end != plain.c_str() + plain.size())
        return *parsed;
#else
    long double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size())
        return *parsed;
#endif
    return RoundToExtended(value);
}

}  // namespace

std::optional<Int32> SeedFromText(const std::string& text, char separator) {
    const std::optional<long double> value = SeedReal(text, separator);
    if (!value)
        return std::nullopt;
    // 64-bit range of the truncated value: -2^63 <= trunc(x) < 2^63.
    constexpr long double kTwoTo63 = 9223372036854775808.0L;
    if (!(*value > -kTwoTo63 - 1.0L && *value < kTwoTo63))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(*value);  // truncates toward zero
    return static_cast<Int32>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

std::string RunMessage(const DesignState& design) {
    const std::string gap = "\r\n\r\n\r\n";
    return "JUST A REMINDER..." + gap + "VORN Data was saved in file: " + design.DataFileName + gap +
           "VORN Generation Information was saved in file: " + design.InfoFileName + gap +
           "VORN Setup Information was saved in file: " + design.SetupFileName + "\r\n";
}

Expected<void> CheckRunLayout(const DesignState& design) {
    const std::string accept_again = " Set up the cell settings and sample sizes again (step 3) before generating.";
    if (design.NumFactors < 1 || design.NumFactors > kMaxFactors || design.NumVars < 1 || design.NumVars > kMaxVars)
        return Refused("The numbers of factors and variables are not set (step 1).");
    const int cells = design.NumCells();
    if (cells < 0 || cells > kMaxCells)
        return Refused("The design has " + std::to_string(cells) + " cells; at most " + std::to_string(kMaxCells) +
                       " are possible." + accept_again);

    if (design.CellSizesRows != design.TotalRows)
        return Refused("The cell sample sizes were set for another cell layout." + accept_again);

    long long total = 0;
    long long positive_total = 0;
    for (int c = 1; c <= cells; ++c) {
        total += design.CellN[c];
        if (design.CellN[c] > 0)
            positive_total += design.CellN[c];
    }
    if (total != design.TotalCases || positive_total > kMaxCases || total > kMaxCases)
        return Refused("The cell sample sizes do not match the current design." + accept_again);
    return {};
}

Expected<void> CheckRunDecimals(const DesignState& design) {
    for (int v = 1; v <= design.NumVars && v <= kMaxVars; ++v) {
        if (design.VarParams.Decimals[v] > kMaxDecimals)
            return Refused("Variable " + std::to_string(v) + " asks for " +
                           std::to_string(design.VarParams.Decimals[v]) + " decimals; at most " +
                           std::to_string(kMaxDecimals) +
                           " can be written. Change the variable parameters (step 2) before generating.");
    }
    return {};
}

Expected<void> CheckRunNames(const DesignState& design) {
    std::optional<NameRefusal> refusal =
        CheckNames(design.Extensions.names, design.NumVars, design.NumFactors, design.Levels);
    if (!refusal)
        refusal = CheckWithin(design.Extensions.within, design.NumVars, design.Extensions.names, design.NumFactors);
    if (refusal) {
        std::string message = refusal->message + ".";
        message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
        return Refused(message);
    }
    return {};
}

Expected<void> CheckRunDataFormat(const DesignState& design) {
    if (design.DataFileFormat == DataFormat::Long)
        if (const std::optional<std::string> refusal = LongDataRefusal(design))
            return Refused(*refusal);
    return {};
}

void StartRun(DesignState& design, DesignTexts& texts, const AboutCaptions& about) {
    design.Title = texts.BoxText(Box::Title);
    if (const std::optional<Int32> seed = SeedFromText(texts.BoxText(Box::Seed), texts.DecimalSeparator())) {
        design.Seed = *seed;
    } else {
        // An unreadable seed is no error: a fresh one is drawn and shown.
        design.Seed = ClockSeed();
        texts.SetBoxText(Box::Seed, std::to_string(design.Seed));
    }
    design.GeneratorState = design.Seed >= 0 ? -design.Seed : design.Seed;
    design.ProductLine = about.product;
    design.NoticeLine = about.notice;
    design.ContactLine = about.contact;
}

namespace {

// The end of one thread's part, for the other to wait on: kDone when it got through,
// kOver when it ended any other way (an exception), so that no wait outlasts it.
constexpr long long kDone = 1;
constexpr long long kOver = 2;

class EndSignal {
public:
    explicit EndSignal(std::atomic<long long>& state) : state_(state) {}
    EndSignal(const EndSignal&) = delete;
    EndSignal& operator=(const EndSignal&) = delete;
    ~EndSignal() {
        if (!done_)
            Set(kOver);
    }
    void Done() {
        done_ = true;
        Set(kDone);
    }

private:
    void Set(long long value) {
        state_.store(value, std::memory_order_release);
        state_.notify_all();
    }
    std::atomic<long long>& state_;
    bool done_ = false;
};

}  // namespace

void WriteRunFiles(const DesignState& design, const std::vector<RunFile>& after, int threads,
                   const std::function<void()>& prepare) {
    if (!SplitDataFilePays(design, threads)) {
        if (prepare)
            prepare();
        WriteTextFile(design.DataFileName, [&](std::ostream& out) { WriteDataFile(out, design, threads); });
        for (const RunFile& file : after)
            WriteTextFile(file.path, file.write);
        return;
    }

    // Every file goes into its temporary file on one of the two threads, and a failure
    // is kept for its turn: the commits go in order, so the outcome is that of writing
    // the files one after another. Within a thread a failure ends that thread's files,
    // which come later in the order anyway: the files beside are taken in their order,
    // so every one before a failure has been taken.
    std::vector<std::unique_ptr<WholeFileWriter>> written(after.size());
    std::vector<std::exception_ptr> failures(after.size());
    const auto write_file = [&](std::size_t i) {
        try {
            written[i] = std::make_unique<WholeFileWriter>(after[i].path);
            WriteInto(*written[i], after[i].write);
            return true;
        } catch (...) {
            failures[i] = std::current_exception();
            return false;
        }
    };
    // The files that may be written beside, each taken by whichever thread is free.
    std::atomic<std::size_t> next_beside{0};
    const auto write_beside = [&] {
        for (std::size_t i = next_beside.fetch_add(1); i < after.size(); i = next_beside.fetch_add(1))
            if (!after[i].on_calling_thread && !write_file(i))
                return;
    };

    // This thread writes its own files first, then the data file with the second thread
    // (SharedDataFile), which first runs `prepare` and may start late, so that this one
    // formats more of the data file. The data file is committed once `prepare` is
    // through, and the files after it here, in order, once both threads have written
    // the files beside.
    SharedDataFile data_file(design);
    std::optional<WholeFileWriter> data;
    std::atomic<long long> prepared{0};        // kDone once through, kOver when it threw
    std::atomic<long long> beside_written{0};  // kDone once written, kOver when the thread failed
    RunOnTwoThreads(
        [&] {
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i].on_calling_thread && !write_file(i))
                    break;
            data.emplace(design.DataFileName);
            WriteInto(*data, [&](std::ostream& out) { data_file.Write(out); });
            AwaitCount(prepared, kDone);
            if (prepared.load(std::memory_order_acquire) != kDone)
                return;  // the second thread's failure is thrown
            data->Commit();
            write_beside();
            AwaitCount(beside_written, kDone);
            if (beside_written.load(std::memory_order_acquire) != kDone)
                return;
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (failures[i])
                    std::rethrow_exception(failures[i]);
                written[i]->Commit();
            }
        },
        [&] {
            EndSignal beside_end(beside_written);
            {
                EndSignal prepare_end(prepared);
                if (prepare)
                    prepare();
                prepare_end.Done();
            }
            data_file.Help();
            write_beside();
            beside_end.Done();
        });
}

bool RunGeneration(DesignState& design, DesignTexts& texts, const AboutCaptions& about, RunHost& host) {
    for (const Expected<void>& check :
         {CheckRunLayout(design), CheckRunDecimals(design), CheckRunNames(design), CheckRunDataFormat(design)}) {
        if (!check) {
            host.ReportError(check.Kind(), check.Message());
            return false;
        }
    }

    StartRun(design, texts, about);

    try {
        GeneratePlannedData(design);
        WriteRunFiles(design,
                      {{design.InfoFileName, [&](std::ostream& out) { WriteInfoReport(out, design); }},
                       {design.SetupFileName,
                        [&](std::ostream& out) { WriteSetupFile(out, design, texts, SetupForm::Run); }, true}},
                      DefaultGenerationThreads());
    } catch (const Error& error) {
        host.ReportError(error.Kind(), error.what());
        return false;
    } catch (const std::exception& error) {
        host.ShowError(error.what());
        return false;
    }
    host.ShowRunMessage(RunMessage(design));
    return true;
}

}  // namespace vorn
