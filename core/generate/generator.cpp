#include "generate/generator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "generate/exact_samples.h"
#include "generate/missing_values.h"
#include "numeric/checked_store.h"
#include "numeric/extended.h"
#include "numeric/random_source.h"
#include "platform/two_threads.h"

namespace vorn {

namespace {

// The checks that keep GenerateData inside its tables. Throws InputError.
void CheckLayout(const DesignState& design) {
    auto refuse = [](const std::string& what) { throw InputError("Cannot generate data: " + what); };
    if (design.NumFactors < 1 || design.NumFactors > kMaxFactors)
        refuse("the number of factors is " + std::to_string(design.NumFactors) + "; it must be 1 to " +
               std::to_string(kMaxFactors) + ".");
    if (design.NumVars < 1 || design.NumVars > kMaxVars)
        refuse("the number of variables is " + std::to_string(design.NumVars) + "; it must be 1 to " +
               std::to_string(kMaxVars) + ".");
    const int cells = design.NumCells();
    if (cells < 0 || cells > kMaxCells)
        refuse("the number of cells is " + std::to_string(cells) + "; it must be 0 to " + std::to_string(kMaxCells) +
               ".");
    long long laid_out = 0;
    for (int c = 1; c <= cells; ++c) {
        if (design.CellN[c] > 0)
            laid_out += design.CellN[c];
    }
    if (laid_out > kMaxCases)
        refuse("the cells hold " + std::to_string(laid_out) + " cases; at most " + std::to_string(kMaxCases) +
               " are possible.");
    if (design.TotalCases > laid_out)
        refuse("the total number of cases is " + std::to_string(design.TotalCases) + ", more than the " +
               std::to_string(laid_out) + " cases the cell sizes give.");
}

// From this many scores on, a run with two threads splits its work: below it, starting
// a thread costs more than it saves.
constexpr long long kParallelMinScores = 4096;

// Where the normal deviates of a run go, in the order they are drawn: the first T x V
// (T cases, V variables) variable by variable into Deviates, which holds each
// variable's cases side by side so that the stream writes them one after another, the
// next T x V case by case into the score columns of GeneratedData, where each waits to
// become the error part of its score. A cursor walks these places from any deviate on.
class StreamCursor {
public:
    StreamCursor(DesignState& design, long long n)
        : deviates_(design.Deviates),
          data_(design.GeneratedData),
          cases_(design.TotalCases),
          vars_(design.NumVars),
          factors_(design.NumFactors) {
        const long long first_part = static_cast<long long>(cases_) * vars_;
        in_errors_ = n >= first_part;
        if (!in_errors_) {
            v_ = static_cast<int>(n / cases_) + 1;
            i_ = static_cast<int>(n % cases_) + 1;
        } else {
            i_ = static_cast<int>((n - first_part) / vars_) + 1;
            v_ = static_cast<int>((n - first_part) % vars_) + 1;
        }
    }

    double& Next() {
        if (!in_errors_) {
            double& place = deviates_(v_, i_);
            if (++i_ > cases_) {
                i_ = 1;
                if (++v_ > vars_) {
                    v_ = 1;
                    in_errors_ = true;
                }
            }
            return place;
        }
        double& place = data_(i_, factors_ + v_);
        if (++v_ > vars_) {
            v_ = 1;
            ++i_;
        }
        return place;
    }

private:
    CaseTable& deviates_;
    CaseTable& data_;
    int cases_;
    int vars_;
    int factors_;
    bool in_errors_ = false;
    int i_ = 1;
    int v_ = 1;
};

// The 2 T V normal deviates of a run, which NormalDeviate would hand out one by one.
// DrawAll runs the random source's shuffle in order, a block of outputs at a time, into
// a ring of blocks; TransformBlocks turns a drawn block into its accepted pairs and
// their deviates, in their places, and may run on several threads at once. The module
// state ends as after the last NormalDeviate: the spare handed out, SpareNormal the
// last pair's spare.
class DeviateStream {
public:
    explicit DeviateStream(DesignState& design)
        : design_(design),
          pairs_(static_cast<long long>(design.TotalCases) * design.NumVars),
          // The first T x V deviates are those of pairs 0 .. ceil(T V / 2) - 1.
          first_part_pairs_((pairs_ + 1) / 2),
          // About 2.55 draws a pair (the disc's share of the square is pi/4): a small
          // design's ring holds its few blocks and no more.
          ring_blocks_(static_cast<int>(std::clamp<long long>(pairs_ * 8 / 3 / kBlockDraws + 1, 1, kRingBlocks))),
          outputs_(std::make_unique_for_overwrite<Int32[]>(static_cast<std::size_t>(ring_blocks_) * kBlockDraws)) {
        for (int slot = 0; slot < ring_blocks_; ++slot)
            free_from_[static_cast<std::size_t>(slot)].store(slot, std::memory_order_relaxed);
    }

    // Draws every block. When the ring is full this thread transforms a drawn block
    // itself, or waits for one to be done.
    void DrawAll() {
        RandomModuleState& random = design_.Random;
        Int32& state = design_.GeneratorState;
        long long accepted = 0;
        for (long long block = 0; accepted < pairs_; ++block) {
            const auto slot = static_cast<std::size_t>(block % ring_blocks_);
            while (free_from_[slot].load(std::memory_order_acquire) < block) {
                if (!TransformDrawnBlock(block))
                    AwaitCount(free_from_[slot], block);
            }
            const PolarDraws drawn =
                DrawPolarOutputs(random, state, outputs_.get() + slot * kBlockDraws, kBlockDraws, pairs_ - accepted);
            blocks_[slot] = {accepted, drawn.draws};
            accepted += drawn.accepted;
            if (accepted == pairs_) {
                block_count_.store(block + 1, std::memory_order_relaxed);
                drawn_.store(kAllDrawn, std::memory_order_release);
            } else {
                drawn_.store(block + 1, std::memory_order_release);
            }
            drawn_.notify_all();
        }
    }

    // Transforms blocks as they are drawn until every one is taken. With
    // `until_first_part`, stops once the first T x V deviates are transformed instead
    // (the block in hand is finished first).
    void TransformBlocks(bool until_first_part = false) {
        for (;;) {
            if (until_first_part && first_part_done_.load(std::memory_order_acquire) >= first_part_pairs_)
                return;
            const long long block = next_block_.fetch_add(1, std::memory_order_relaxed);
            AwaitCount(drawn_, block + 1);
            if (block >= block_count_.load(std::memory_order_relaxed))
                return;
            Transform(block);
        }
    }

    // Returns when every pair is transformed.
    void WaitTransformed() { AwaitCount(transformed_, pairs_); }

    // Returns when the first T x V deviates are transformed.
    void WaitFirstPartTransformed() { AwaitCount(first_part_done_, first_part_pairs_); }

private:
    static constexpr int kBlockDraws = 2048;
    static constexpr int kRingBlocks = 32;  // at most; the drawing runs that far ahead
    static constexpr std::size_t kStepPairs = 128;
    static constexpr long long kAllDrawn = std::numeric_limits<long long>::max();

    struct DrawnBlock {
        long long first_pair;  // of the run, 0-based
        int draws;
    };

    // Takes the next block if it is drawn and the drawing thread, which calls this
    // before `waiting_for`, does not have to draw it; false when there is none.
    bool TransformDrawnBlock(long long waiting_for) {
        long long block = next_block_.load(std::memory_order_relaxed);
        do {
            if (block >= waiting_for)
                return false;
        } while (!next_block_.compare_exchange_weak(block, block + 1, std::memory_order_relaxed));
        Transform(block);
        return true;
    }

    // The accepted pairs of a drawn block, turned into deviates a step at a time and
    // written to their places; the block's ring slot is free once its pairs are found.
    void Transform(long long block) {
        const auto slot = static_cast<std::size_t>(block % ring_blocks_);
        const DrawnBlock drawn = blocks_[slot];
        std::array<PolarPair, kBlockDraws / 2> pairs;
        const int count = PolarPairsOfOutputs(outputs_.get() + slot * kBlockDraws, drawn.draws, pairs.data());
        free_from_[slot].store(block + ring_blocks_, std::memory_order_release);
        free_from_[slot].notify_all();

        StreamCursor cursor(design_, 2 * drawn.first_pair);
        NormalPair last{};
        for (std::size_t first = 0; first < static_cast<std::size_t>(count); first += kStepPairs) {
            const std::size_t n = std::min(kStepPairs, static_cast<std::size_t>(count) - first);
            std::array<NormalPair, kStepPairs> normals;
            PolarNormalsOf(pairs.data() + first, normals.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                // The deviate handed out first comes from y.
                cursor.Next() = normals[i].first;
                cursor.Next() = normals[i].spare;
            }
            last = normals[n - 1];
        }
        const long long end = drawn.first_pair + count;
        if (end == pairs_ && count > 0) {
            design_.Random.SpareNormal = last.spare;
            design_.Random.SpareReady = 0;
        }
        const long long in_first_part = std::min(end, first_part_pairs_) - drawn.first_pair;
        if (in_first_part > 0 &&
            first_part_done_.fetch_add(in_first_part, std::memory_order_acq_rel) + in_first_part == first_part_pairs_)
            first_part_done_.notify_all();
        if (transformed_.fetch_add(count, std::memory_order_acq_rel) + count == pairs_)
            transformed_.notify_all();
    }

    DesignState& design_;
    long long pairs_;
    long long first_part_pairs_;
    int ring_blocks_;
    std::unique_ptr<Int32[]> outputs_;
    std::array<DrawnBlock, kRingBlocks> blocks_{};
    // On lines of their own: the drawing thread writes the first two, the transforming
    // threads the others, and each polls what the other writes.
    alignas(64) std::atomic<long long> drawn_{0};
    std::atomic<long long> block_count_{kAllDrawn};
    alignas(64) std::atomic<long long> next_block_{0};
    alignas(64) std::atomic<long long> transformed_{0};
    alignas(64) std::atomic<long long> first_part_done_{0};
    // free_from_[slot]: the first block that may be drawn into the slot.
    alignas(64) std::array<std::atomic<long long>, kRingBlocks> free_from_{};
};

// Steps 8 and 9 for a range of cases, once every deviate is in place: each case's
// deviates correlated (y = L d), then its scores made from them and its error
// deviates. A range may run beside another on a second thread; the first fault of
// each is kept, and ThrowFirstFault throws the one a single pass over all cases
// would have met first: any correlation fault before any score fault, and within
// each kind the earliest case.
// Follows the cells along the cases as they were laid out, from case `first` on: Next()
// gives the cell of each case in turn.
class CellWalker {
public:
    CellWalker(const DesignState& design, int first) : design_(design) {
        long long through = 0;  // cases in cells 1..cell
        while (through < first) {
            ++cell_;
            if (design_.CellN[cell_] > 0)
                through += design_.CellN[cell_];
        }
        left_in_cell_ = static_cast<int>(through - first + 1);
    }

    int Next() {
        while (left_in_cell_ <= 0) {
            ++cell_;
            left_in_cell_ = design_.CellN[cell_];
        }
        --left_in_cell_;
        return cell_;
    }

private:
    const DesignState& design_;
    int cell_ = 0;
    int left_in_cell_ = 0;
};

class ScoreMaker {
public:
    ScoreMaker(DesignState& design, const ShapedPlan* plan)
        : design_(design), plan_(plan), keep_uncensored_(design.Extensions.missing.Declared()) {
        // Exact samples are limited only once they are made exact.
        for (int v = 1; v <= design.NumVars && !design.Extensions.exact_samples; ++v) {
            has_min_[v] = !IsNoLimit(design.VarParams.MinScore[v]);
            has_max_[v] = !IsNoLimit(design.VarParams.MaxScore[v]);
        }
        if (plan == nullptr) {
            factor_sets_.emplace_back(kMaxVars + 1);
            for (int k = 1; k <= design.NumVars; ++k)
                for (int v = k; v <= design.NumVars; ++v)
                    factor_sets_[0][k][v] = design.LowerFactor[v][k];
            return;
        }
        for (const std::vector<double>& packed : plan->factors) {
            factor_sets_.emplace_back(kMaxVars + 1);
            for (int k = 1; k <= design.NumVars; ++k)
                for (int v = k; v <= design.NumVars; ++v)
                    factor_sets_.back()[k][v] = packed[static_cast<std::size_t>(PackedIndex(v, k))];
        }
    }

    // Cases first..last (1-based, inclusive); nothing when last < first.
    void Make(int first, int last) {
        if (MakeCorrelated(first, last))
            MakeScores(first, last);
    }

    // Step 8 alone for cases first..last, which needs only the first T x V deviates;
    // false when it met a fault, which is kept, and the cases' scores must not be made.
    bool MakeCorrelated(int first, int last) {
        if (last < first)
            return false;
        try {
            Correlate(first, last);
            return true;
        } catch (const FloatingFault& error) {
            Keep(FoundFault{0, error.what(), first});
            return false;
        }
    }

    // Step 9 for cases first..last once MakeCorrelated has made their sums.
    void MakeScores(int first, int last) {
        try {
            Score(first, last);
        } catch (const FloatingFault& error) {
            Keep(FoundFault{1, error.what(), first});
        }
    }

    void ThrowFirstFault() const {
        if (fault_)
            throw FloatingFault(fault_->message);
    }

private:
    struct FoundFault {
        int kind;  // 0 correlation, 1 score
        std::string message;
        int first_case = 0;  // of the range that met it; ranges do not overlap
    };

    void Keep(FoundFault fault) {
        std::lock_guard lock(mutex_);
        if (!fault_ || std::pair(fault.kind, fault.first_case) < std::pair(fault_->kind, fault_->first_case))
            fault_ = std::move(fault);
    }

    // Each partial sum rounded to a double, every y[v] summed over k in increasing
    // order. The sums run column by column so that the variables' sums proceed side by
    // side. Terms above the diagonal of L are products with +0 or -0; adding them to a
    // partial sum that is never -0 leaves it unchanged, so the sums stop at the diagonal.
    // With a shaped plan each case takes its cell's factor.
    void Correlate(int first, int last) {
        const int num_vars = design_.NumVars;
        CaseTable& deviates = design_.Deviates;
        std::array<double, kMaxVars + 1> y{};
        std::optional<CellWalker> cells;
        if (plan_ != nullptr)
            cells.emplace(design_, first);
        for (int i = first; i <= last; ++i) {
            const auto& factor_columns =
                factor_sets_[cells ? static_cast<std::size_t>(plan_->factor_of_cell[cells->Next()]) : 0];
            y.fill(0.0);
            for (int k = 1; k <= num_vars; ++k) {
                const Extended d = deviates(k, i);
                const auto& column = factor_columns[k];
                for (int v = k; v <= num_vars; ++v)
                    y[v] = static_cast<double>(y[v] + Extended(column[v]) * d);
            }
            for (int v = 1; v <= num_vars; ++v) {
                if (std::isinf(y[v]))
                    Fault(kOverflow);
                deviates(v, i) = y[v];
            }
        }
    }

    // One error deviate per score even when ErrorSD is 0, censored lower limit first.
    // The case's cell is followed along as the cases were laid out. A skewed variable's
    // standard true score is its polynomial of the correlated deviate, evaluated in
    // doubles by Horner's rule (not fused, so the same on every machine). For missing
    // values' drivers each score before censoring replaces its deviate (MarkMissingValues).
    void Score(int first, int last) {
        const int num_vars = design_.NumVars;
        const int num_factors = design_.NumFactors;
        CaseTable& deviates = design_.Deviates;
        CaseTable& data = design_.GeneratedData;
        CellWalker cells(design_, first);
        for (int i = first; i <= last; ++i) {
            const auto& cell_row = design_.CellTable[cells.Next()];
            for (int v = 1; v <= num_vars; ++v) {
                double& place = data(i, num_factors + v);  // holds the error deviate
                const double e = Store(Extended(place) * design_.ErrorSD[v]);
                double z = deviates(v, i);
                if (plan_ != nullptr && plan_->shapes[v])
                    z = plan_->shapes[v]->Value(z);
                double x = Store(Extended(z) * design_.TrueSD[v] + cell_row[num_factors + 1 + v] + e);
                if (keep_uncensored_)
                    deviates(v, i) = x;
                if (has_min_[v] && x < design_.VarParams.MinScore[v])
                    x = design_.VarParams.MinScore[v];
                if (has_max_[v] && x > design_.VarParams.MaxScore[v])
                    x = design_.VarParams.MaxScore[v];
                place = x;
            }
        }
    }

    DesignState& design_;
    const ShapedPlan* plan_;
    bool keep_uncensored_;
    std::array<bool, kMaxVars + 1> has_min_{};
    std::array<bool, kMaxVars + 1> has_max_{};
    // Column k of L from the diagonal down, contiguous: the correlation step reads each
    // entry for every case. The portable build keeps them converted, a conversion not
    // being free there; the x87 keeps the doubles, which it loads and converts at once
    // several times faster than it loads its own ten-byte format.
#if defined(VORN_HAVE_X87_EXTENDED) && !defined(VORN_PORTABLE_FLOAT)
    using FactorEntry = double;
#else
    using FactorEntry = Extended;
#endif
    // One set of columns per factor: the design's, or each of the plan's.
    std::vector<std::vector<std::array<FactorEntry, kMaxVars + 1>>> factor_sets_;
    std::mutex mutex_;
    std::optional<FoundFault> fault_;
};

}  // namespace

VariableScales ComputeVariableScales(const VarParamsTable& params, int v) {
    const double pop_sd = params.PopSD[v];
    const double reliability = params.Reliability[v];
    if (std::isnan(reliability) || reliability < 0.0)
        Fault(kInvalidOperation);
    const Extended root = Sqrt(Extended(reliability));
    if (root == 0.0)
        Fault(pop_sd == 0.0 || std::isnan(pop_sd) ? kInvalidOperation : kDivisionByZero);
    const double observed = Store(pop_sd / root);
    const Extended observed_squared = Extended(observed) * observed;
    const double true_sd = Store(Sqrt(observed_squared * reliability));
    const Extended error_variance = (Extended(1.0) - reliability) * observed_squared;
    if (error_variance < 0.0)
        Fault(kInvalidOperation);
    const double error_sd = Store(Sqrt(error_variance));
    return {observed, true_sd, error_sd};
}

void FactorGenCorrMatrix(const DesignState& design, double* packed) {
    const int n = design.NumVars;
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= r; ++c)
            packed[PackedIndex(r, c)] = design.GenCorrMatrix[r][c];
    }
    CholeskyFactor(n, packed);
}

int DefaultGenerationThreads() {
    static const int threads = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    return threads;
}

void GenerateData(DesignState& design, int threads, const ShapedPlan* plan) {
    CheckLayout(design);
    if (!design.Extensions.shapes.Used(design.NumVars))
        plan = nullptr;
    else if (plan == nullptr)
        throw InputError("Cannot generate data: the score shapes have not been planned.");
    if (design.Extensions.exact_samples)
        CheckExactSamples(design);
    CheckMissingDrivers(design);

    const int num_vars = design.NumVars;
    const int num_factors = design.NumFactors;
    const int num_cells = design.NumCells();
    const int total_cases = design.TotalCases;
    design.LastScoreColumn = design.TotalColumns - 1;

    for (int v = 1; v <= num_vars; ++v) {
        const VariableScales scales = ComputeVariableScales(design.VarParams, v);
        design.ObservedSD[v] = scales.observed_sd;
        design.TrueSD[v] = scales.true_sd;
        design.ErrorSD[v] = scales.error_sd;
    }

    FactorGenCorrMatrix(design, design.PackedCorr.data());
    for (int r = 1; r <= num_vars; ++r) {
        for (int c = 1; c <= num_vars; ++c)
            design.LowerFactor[r][c] = c <= r ? design.PackedCorr[PackedIndex(r, c)] : 0.0;
    }

    // A spare left by an earlier run, or by the correlation editor's random fill, must
    // not become this run's first deviate.
    design.Random.SpareReady = 0;

    const auto prepare_tables = [&] {
        // Cases are numbered cell by cell; a cell of size 0 or less contributes none.
        int counter = 0;
        for (int c = 1; c <= num_cells; ++c) {
            for (int n = 0; n < design.CellN[c]; ++n) {
                ++counter;
                for (int f = 1; f <= num_factors; ++f)
                    design.GeneratedData(counter, f) = design.CellTable[c][f];
            }
        }
    };

    const Int32 missing_seed = design.GeneratorState;
    design.MissingValues.clear();
    const long long scores = static_cast<long long>(total_cases) * num_vars;
    const bool parallel = threads >= 2 && scores >= kParallelMinScores;
    if (!parallel)
        prepare_tables();
    if (scores == 0)
        return;
    DeviateStream stream(design);
    ScoreMaker maker(design, plan);
    if (!parallel) {
        stream.DrawAll();
        stream.TransformBlocks();
        maker.Make(1, total_cases);
    } else {
        // The other threads turn drawn pairs into deviates while this one draws the
        // rest; all then take what is left, and each makes the scores of its share of
        // the cases once every deviate is ready. With three threads or more this one
        // only draws and transforms, and the others correlate their cases as soon as the
        // first T x V deviates are ready, while the rest are drawn. The tables are
        // prepared after the threads are asked for, while they start: they touch them
        // only once pairs are drawn.
        const int parts = static_cast<int>(std::clamp<long long>(scores / kParallelMinScores, 2, threads));
        const int sharing = parts == 2 ? 2 : parts - 1;  // the threads that make cases
        const int first_sharer = parts - sharing;
        const auto first_case = [total_cases, sharing](int share) {
            return 1 + static_cast<int>(static_cast<long long>(total_cases) * share / sharing);
        };
        RunOnThreads(parts, [&](int part) {
            if (part == 0) {
                prepare_tables();
                stream.DrawAll();
            }
            const int share = part - first_sharer;
            if (share < 0) {
                stream.TransformBlocks();
                return;
            }
            const int first = first_case(share);
            const int last = first_case(share + 1) - 1;
            stream.TransformBlocks(true);
            stream.WaitFirstPartTransformed();
            const bool correlated = maker.MakeCorrelated(first, last);
            stream.TransformBlocks();
            stream.WaitTransformed();
            if (correlated)
                maker.MakeScores(first, last);
        });
    }
    maker.ThrowFirstFault();
    if (design.Extensions.exact_samples)
        MakeExactSamples(design);
    if (design.Extensions.missing.Declared())
        MarkMissingValues(design, missing_seed);
}

}  // namespace vorn
