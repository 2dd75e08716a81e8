/*
 * Generates data sets straight into memory the caller provides. LayOutGenerated checks the request
 * and fixes the first seed, the column names and the row count; the caller then supplies one place
 * per column, and GenerateInto fills them. GenerateInto runs the data sets either one after
 * another on the design itself or several at once on copies of it, and both ways end in
 * MakeDataSet. A data set's seed and rows follow from its index alone, so concurrent jobs write to
 * separate rows without a lock.
 */
#include "script/generate_into.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "base/errors.h"
#include "base/expected.h"
#include "batch/batch_options.h"
#include "batch/option_checks.h"
#include "design/about_texts.h"
#include "design/design_names.h"
#include "formats/long_data_file.h"
#include "generate/generator.h"
#include "platform/machine_resources.h"
#include "platform/ordered_pool.h"
#include "platform/two_threads.h"
#include "truth/answer_key.h"
#include "truth/score_plan.h"
#include "wizard/run.h"

namespace vorn {

namespace {

// Every column is counted at this width in the memory check, even one whose place holds 32-bit
// integers.
constexpr std::uint64_t kBytesPerValue = 8;
// The threads one data set is made on at most: beyond them the random stream, drawn on
// one thread, bounds the time (bench/generator_bench.cpp).
constexpr int kMaxDataSetThreads = 4;
// Below this many values a thread of its own costs more than rounding them saves.
constexpr long long kValuesPerThread = 8192;

// Makes data set `index` of `layout` on `state` and `texts` and puts its rows into
// `places`. The run reads its seed from the seed box, so the box is set to the data
// set's seed.
void MakeDataSet(DesignState& state, MemoryDesignTexts& texts, const GeneratedLayout& layout,
                 const std::vector<ColumnPlace>& places, long long index, int threads) {
    const Int32 seed = SeedOfDataSet(layout.first_seed, index);
    texts.SetBoxText(Box::Seed, std::to_string(seed));
    // StartRun must follow the seed box's change and precede the generation, or the data set would
    // be made from the previous seed.
    StartRun(state, texts, AboutCaptions{kAboutProductLine, kAboutNoticeLine, kAboutContactLine});
    GeneratePlannedData(state, threads);

    const int nf = state.NumFactors;
    const int nv = state.NumVars;
    // The replication and seed columns lead only when there are several data sets, the same
    // condition under which LayOutGenerated names them; the two must agree or every later column
    // shifts.
    const std::size_t extra = layout.replications > 1 ? 2 : 0;
    // Index counts from 1: with 100 cases, data set 3 starts at row 200, counted from 0. In the
    // long form this is still a count of cases, multiplied by the variables below.
    const auto first_row = static_cast<std::size_t>(index - 1) * static_cast<std::size_t>(state.TotalCases);
    // The stride counts bytes, so a column may be an array of its own or a field inside wider
    // rows. Copying with memcpy asks no alignment of the place.
    const auto put = [&places](std::size_t column, std::size_t row, double value) {
        const ColumnPlace& place = places[column];
        char* at = static_cast<char*>(place.base) + static_cast<std::ptrdiff_t>(row) * place.stride;
        if (place.int32) {
            const auto whole = static_cast<std::int32_t>(value);
            std::memcpy(at, &whole, sizeof whole);
        } else {
            std::memcpy(at, &value, sizeof value);
        }
    };
    const bool within = LongDataUsesWithinFactors(state);
    const auto within_count = static_cast<int>(state.Extensions.within.factors.size());
    // Case i's rows in the long form: one per variable, from the long file's columns on.
    const auto put_long = [&](int i) {
        for (int v = 1; v <= nv; ++v) {
            // With 100 cases and 3 variables, case 1 of data set 2 has variable 2 at row (100 + 0)
            // * 3 + 1 = 301.
            const std::size_t row = (first_row + static_cast<std::size_t>(i - 1)) * static_cast<std::size_t>(nv) +
                                    static_cast<std::size_t>(v - 1);
            std::size_t column = 0;
            if (extra != 0) {
                put(column++, row, static_cast<double>(index));
                put(column++, row, seed);
            }
            // The case number starts again at 1 in each data set; the columns before it tell the
            // data sets apart.
            put(column++, row, i);
            for (int f = 1; f <= nf; ++f)
                put(column++, row, state.GeneratedData(i, f));
            // A variable is identified by its level of each within factor, one column apiece, or
            // else by its number in a single column. The order here has to match LongDataColumns.
            if (within)
                for (int w = 1; w <= within_count; ++w)
                    put(column++, row, state.Extensions.within.LevelOf(v, w));
            else
                put(column++, row, v);
            put(column, row,
                WrittenScore(state.GeneratedData(i, nf + v), state.VarParams.Decimals[static_cast<std::size_t>(v)]));
        }
    };
    const auto put_cases = [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            if (layout.format == DataFormat::Long) {
                put_long(i);
                continue;
            }
            const std::size_t row = first_row + static_cast<std::size_t>(i - 1);
            if (extra != 0) {
                put(0, row, static_cast<double>(index));
                put(1, row, seed);
            }
            for (int k = 1; k <= nf + nv; ++k) {
                // Columns 1 to nf of the generated data are factors, written whole; the rest are
                // scores. With 2 factors, k = 3 is variable 1 and takes Decimals[1].
                const int decimals = k <= nf ? 0 : state.VarParams.Decimals[static_cast<std::size_t>(k - nf)];
                put(extra + static_cast<std::size_t>(k - 1), row, WrittenScore(state.GeneratedData(i, k), decimals));
            }
        }
    };
    // The rounding of a large data set's values is shared out as its generation was.
    const long long values = static_cast<long long>(state.TotalCases) * (nf + nv);
    // 3000 cases of 10 columns are 30000 values, so 3 parts if that many threads are allowed; a
    // small data set stays in one part.
    const auto parts = static_cast<int>(std::clamp<long long>(values / kValuesPerThread, 1, threads));
    const int cases = state.TotalCases;
    RunOnThreads(parts, [&put_cases, cases, parts](int part) {
        // The parts meet without gap or overlap: 10 cases in 3 parts are 1-3, 4-6 and 7-10. The
        // product is taken in 64 bits so that it cannot overflow an int.
        put_cases(1 + static_cast<int>(static_cast<long long>(cases) * part / parts),
                  static_cast<int>(static_cast<long long>(cases) * (part + 1) / parts));
    });
}

bool Interrupted(const GenerateControl& control) { return control.interrupted && control.interrupted(); }

// One data set after another on the design itself, whose seed box is given back as it was.
void MakeInTurn(Design& design, const GeneratedLayout& layout, const std::vector<ColumnPlace>& places,
                const GenerateControl& control, int threads) {
    MemoryDesignTexts& texts = design.Texts();
    const std::string seed_box = texts.BoxText(Box::Seed);
    try {
        for (long long index = 1; index <= layout.replications; ++index) {
            // Asked only between data sets, so one already started is finished first. Rows written
            // before an interrupt stay in the places.
            if (Interrupted(control))
                throw GenerationInterrupted();
            MakeDataSet(design.State(), texts, layout, places, index, threads);
        }
    } catch (...) {
        texts.SetBoxText(Box::Seed, seed_box);
        throw;
    }
    texts.SetBoxText(Box::Seed, seed_box);
}

// `jobs` threads, each on a copy of the design, each data set on one thread: the data
// sets themselves keep the processors busy. The calling thread takes them in order and
// asks for an interrupt as each arrives.
void MakeAtOnce(const Design& design, const GeneratedLayout& layout, const std::vector<ColumnPlace>& places,
                const GenerateControl& control, int jobs) {
    std::atomic<bool> stopped{false};
    const auto make_job = [&design, &layout, &places] {
        // Each job owns its state and texts because MakeDataSet changes both; the caller's design,
        // its seed box included, is not touched. Only the layout and the places are shared.
        return [&layout, &places, state = std::make_unique<DesignState>(design.State()),
                texts = design.Texts()](long long index) mutable {
            MakeDataSet(*state, texts, layout, places, index, 1);
            return true;
        };
    };
    const auto stop = [&stopped] { return stopped.load(); };
    // The rows are already in place when a data set arrives here, so its result is ignored; the
    // arrival only serves to ask for an interrupt.
    const auto take = [&control, &stopped](long long, bool) {
        if (Interrupted(control))
            stopped = true;
        return !stopped;
    };
    (void)RunInOrder(jobs, layout.replications, 4LL * jobs, make_job, stop, take);
    // Thrown only after RunInOrder has returned, on the calling thread. An interrupt seen as the
    // last data set arrives also throws.
    if (stopped)
        throw GenerationInterrupted();
}

}  // namespace

GeneratedLayout LayOutGenerated(const Design& design, long long first_seed, long long replications,
                                std::optional<std::uint64_t> available_bytes, DataFormat format) {
    if (replications < 1 || replications > kMaxBatchCount)
        throw InputError(CountOptionMessage());
    BatchOptions options;
    // The seed goes in as text so that it passes through the same check as the command line's
    // option.
    options.seed_text = std::to_string(first_seed);
    if (replications > 1)
        options.count = replications;

    GeneratedLayout layout;
    Expected<Int32> seed = FirstSeed(options, {}, 0);
    layout.first_seed = seed.ValueOrThrow();
    layout.replications = replications;
    const DesignState& state = design.State();
    layout.format = format;
    if (replications > 1)
        layout.names = {"replication", "seed"};
    layout.rows = static_cast<std::size_t>(state.TotalCases) * static_cast<std::size_t>(replications);
    if (format == DataFormat::Long) {
        if (const std::optional<std::string> refusal = LongDataRefusal(state))
            throw InputError(*refusal);
        for (const std::string& column : LongDataColumns(state))
            layout.names.push_back(column);
        // All columns but the last, the score, hold whole numbers.
        layout.whole_columns = layout.names.size() - 1;
        layout.labels = layout.names;
        // One row per case and variable: 100 cases, 3 variables and 2 data sets make 600 rows.
        layout.rows *= static_cast<std::size_t>(state.NumVars);
    } else {
        for (int f = 1; f <= state.NumFactors; ++f)
            layout.names.push_back(FactorName(state, f));
        // Taken before the scores are added, so it counts just the leading whole-number columns: 2
        // factors and several data sets give 4.
        layout.whole_columns = layout.names.size();
        layout.labels = layout.names;
        for (int v = 1; v <= state.NumVars; ++v) {
            layout.names.push_back(VariableName(state, v));
            layout.labels.push_back(design.Names()[static_cast<std::size_t>(v - 1)]);
        }
    }

    // At most 3000 cases x 2^31 data sets x 41 columns x 8 bytes: within 64 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(layout.rows) * layout.names.size() * kBytesPerValue;
    // Without a figure for the available memory nothing is refused here; a size equal to it is
    // accepted.
    if (available_bytes && bytes > *available_bytes)
        throw InputError("The data sets cannot be held: " + std::to_string(layout.rows) + " rows x " +
                         std::to_string(layout.names.size()) + " columns x 8 bytes is " + std::to_string(bytes) +
                         " bytes, more than the " + std::to_string(*available_bytes) + " bytes of memory available.");
    return layout;
}

void GenerateInto(Design& design, const GeneratedLayout& layout, const std::vector<ColumnPlace>& places,
                  const GenerateControl& control) {
    // Zero is let through and means that the number is chosen from the usable processors below.
    if (control.jobs < 0 || control.jobs > kMaxBatchJobs)
        throw InputError("The number of jobs must be from 1 to " + std::to_string(kMaxBatchJobs) + ".");
    // A mismatch is the calling code's mistake, not the user's input, hence a logic_error.
    // MakeDataSet indexes the places without checking.
    if (places.size() != layout.names.size())
        throw std::logic_error("GenerateInto: one place per column of the layout");
    const int wanted = control.jobs == 0 ? std::min(UsableProcessors(), kMaxBatchJobs) : control.jobs;
    // No more jobs than data sets: 8 wanted for 3 data sets gives 3, and a single data set is
    // always made in turn.
    const auto jobs = static_cast<int>(std::clamp<long long>(wanted, 1, layout.replications));
    // Threads not needed for separate data sets go to the one being made: 8 wanted for one data
    // set gives 4. The default is the lower bound, so even one requested job may use several
    // threads; it must not exceed kMaxDataSetThreads, as std::clamp requires.
    if (jobs == 1)
        MakeInTurn(design, layout, places, control, std::clamp(wanted, DefaultGenerationThreads(), kMaxDataSetThreads));
    else
        MakeAtOnce(design, layout, places, control, jobs);
}

}  // namespace vorn
