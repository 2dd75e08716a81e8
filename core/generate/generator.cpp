#include "generate/generator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/errors.h"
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

// The 2 T V normal deviates of a run, which NormalDeviate would hand out one by one:
// DrawAll draws the accepted pairs in order (the random source is serial) and leaves
// each pair's x and y in the places of its two deviates; TransformChunks turns pairs
// into deviates, a chunk at a time, as soon as they are drawn, and may run on two
// threads at once. The module state ends as after the last NormalDeviate: the spare
// handed out, SpareNormal the last pair's spare.
class DeviateStream {
public:
    explicit DeviateStream(DesignState& design)
        : design_(design),
          pairs_(static_cast<long long>(design.TotalCases) * design.NumVars),
          chunks_((pairs_ + kChunkPairs - 1) / kChunkPairs),
          // The first T x V deviates are those of pairs 0 .. ceil(T V / 2) - 1.
          first_part_chunks_(((pairs_ + 1) / 2 + kChunkPairs - 1) / kChunkPairs) {}

    void DrawAll() {
        RandomModuleState& random = design_.Random;
        Int32& state = design_.GeneratorState;
        StreamCursor cursor(design_, 0);
        for (long long p = 0; p < pairs_; ++p) {
            const PolarPair pair = DrawPolarPair(random, state);
            // The deviate handed out first comes from y.
            cursor.Next() = pair.y;
            cursor.Next() = pair.x;
            if ((p + 1) % kChunkPairs == 0 || p + 1 == pairs_) {
                drawn_.store(p + 1, std::memory_order_release);
                drawn_.notify_all();
            }
        }
    }

    // Transforms chunks until every chunk below `limit` (all by default) is taken.
    void TransformChunks(long long limit = -1) {
        if (limit < 0 || limit > chunks_)
            limit = chunks_;
        for (;;) {
            long long chunk = next_chunk_.load(std::memory_order_relaxed);
            do {
                if (chunk >= limit)
                    return;
            } while (!next_chunk_.compare_exchange_weak(chunk, chunk + 1, std::memory_order_relaxed));
            const long long first = chunk * kChunkPairs;
            const long long last = std::min(first + kChunkPairs, pairs_);
            AwaitCount(drawn_, last);
            StreamCursor cursor(design_, 2 * first);
            // A block of pairs at a time, gathered from their places and put back.
            for (long long block_first = first; block_first < last; block_first += kBlockPairs) {
                const auto count = static_cast<std::size_t>(std::min(kBlockPairs, last - block_first));
                std::array<double*, 2 * kBlockPairs> places;
                std::array<PolarPair, kBlockPairs> pairs;
                std::array<NormalPair, kBlockPairs> normals;
                for (std::size_t i = 0; i < count; ++i) {
                    places[2 * i] = &cursor.Next();
                    places[2 * i + 1] = &cursor.Next();
                    pairs[i] = PolarPair{*places[2 * i + 1], *places[2 * i]};
                }
                PolarNormalsOf(pairs.data(), normals.data(), count);
                for (std::size_t i = 0; i < count; ++i) {
                    *places[2 * i] = normals[i].first;
                    *places[2 * i + 1] = normals[i].spare;
                }
                if (block_first + static_cast<long long>(count) == pairs_) {
                    design_.Random.SpareNormal = normals[count - 1].spare;
                    design_.Random.SpareReady = 0;
                }
            }
            if (chunk < first_part_chunks_ &&
                first_part_transformed_.fetch_add(1, std::memory_order_acq_rel) + 1 == first_part_chunks_)
                first_part_transformed_.notify_all();
            if (transformed_.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks_)
                transformed_.notify_all();
        }
    }

    // Returns when every chunk is transformed.
    void WaitTransformed() { AwaitCount(transformed_, chunks_); }

    // The chunks that hold the first T x V deviates, those the correlated sums read.
    [[nodiscard]] long long FirstPartChunks() const { return first_part_chunks_; }

    // Returns when the first T x V deviates are transformed.
    void WaitFirstPartTransformed() { AwaitCount(first_part_transformed_, first_part_chunks_); }

private:
    static constexpr long long kChunkPairs = 2048;
    static constexpr long long kBlockPairs = 128;

    DesignState& design_;
    long long pairs_;
    long long chunks_;
    // On lines of their own: the drawing thread writes the first, the transforming
    // threads the others, and each polls what the other writes.
    alignas(64) std::atomic<long long> drawn_{0};
    alignas(64) std::atomic<long long> next_chunk_{0};
    alignas(64) std::atomic<long long> transformed_{0};
    long long first_part_chunks_;
    alignas(64) std::atomic<long long> first_part_transformed_{0};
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
    ScoreMaker(DesignState& design, const ShapedPlan* plan) : design_(design), plan_(plan) {
        for (int v = 1; v <= design.NumVars; ++v) {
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
    // doubles by Horner's rule (not fused, so the same on every machine).
    void Score(int first, int last) {
        const int num_vars = design_.NumVars;
        const int num_factors = design_.NumFactors;
        const CaseTable& deviates = design_.Deviates;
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
        stream.TransformChunks();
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
                stream.TransformChunks();
                return;
            }
            const int first = first_case(share);
            const int last = first_case(share + 1) - 1;
            stream.TransformChunks(stream.FirstPartChunks());
            stream.WaitFirstPartTransformed();
            const bool correlated = maker.MakeCorrelated(first, last);
            stream.TransformChunks();
            stream.WaitTransformed();
            if (correlated)
                maker.MakeScores(first, last);
        });
    }
    maker.ThrowFirstFault();
}

}  // namespace vorn
