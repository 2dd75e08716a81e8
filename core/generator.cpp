#include "generator.h"

#include <array>
#include <cmath>
#include <string>

#include "errors.h"
#include "extended.h"
#include "random_source.h"

namespace vorn {

namespace {

// The runtime's texts for the floating-point faults a run can meet.
constexpr const char* kDivisionByZero = "Floating point division by zero";
constexpr const char* kInvalidOperation = "Invalid floating point operation";
constexpr const char* kOverflow = "Floating point overflow";

[[noreturn]] void Fault(const char* message) { throw FloatingFault(message); }

// Rounds an extended-precision result to the double it is stored as. A NaN is an
// invalid operation; a result that is (or rounds to) infinity is an overflow.
double Store(Extended value) {
    if (IsNaN(value))
        Fault(kInvalidOperation);
    const double stored = static_cast<double>(value);
    if (std::isinf(stored))
        Fault(kOverflow);
    return stored;
}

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

}  // namespace

void CholeskyFactor(int n, double* packed) {
    double* const p = packed;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) {
            for (int r = i; r <= n; ++r) {
                double s = p[PackedIndex(r, i)];
                for (int k = 1; k <= i - 1; ++k) {
                    s = Store(s - Extended(p[PackedIndex(r, i - k)]) * p[PackedIndex(i, i - k)]);
                }
                p[PackedIndex(r, i)] = s;
            }
        }
        if (p[PackedIndex(i, i)] <= 0.0)
            p[PackedIndex(i, i)] = 0.0;
        const double d = Store(Sqrt(Extended(p[PackedIndex(i, i)])));
        for (int r = i; r <= n; ++r) {
            p[PackedIndex(r, i)] = d == 0.0 ? 0.0 : Store(p[PackedIndex(r, i)] / Extended(d));
        }
    }
}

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

void GenerateData(DesignState& design) {
    CheckLayout(design);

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
    RandomModuleState& random = design.Random;
    random.SpareReady = 0;
    Int32& state = design.GeneratorState;

    // Independent deviates, variable by variable.
    CaseTable& deviates = design.Deviates;
    for (int v = 1; v <= num_vars; ++v) {
        for (int i = 1; i <= total_cases; ++i)
            deviates(i, v) = NormalDeviate(random, state);
    }

    // Cases are numbered cell by cell; a cell of size 0 or less contributes none.
    CaseTable& data = design.GeneratedData;
    int counter = 0;
    for (int c = 1; c <= num_cells; ++c) {
        for (int n = 0; n < design.CellN[c]; ++n) {
            ++counter;
            for (int f = 1; f <= num_factors; ++f)
                data(counter, f) = design.CellTable[c][f];
        }
    }

    // Correlate: y = L d per case, each partial sum rounded to a double, every y[v]
    // summed over k in increasing order. The sums run column by column so that the
    // variables' sums proceed side by side. Terms above the diagonal of L are products
    // with +0 or -0; adding them to a partial sum that is never -0 leaves it unchanged,
    // so the sums stop at the diagonal.
    std::array<double, kMaxVars + 1> y{};
    for (int i = 1; i <= total_cases; ++i) {
        y.fill(0.0);
        for (int k = 1; k <= num_vars; ++k) {
            const Extended d = deviates(i, k);
            for (int v = k; v <= num_vars; ++v)
                y[v] = static_cast<double>(y[v] + design.LowerFactor[v][k] * d);
        }
        for (int v = 1; v <= num_vars; ++v) {
            if (std::isinf(y[v]))
                Fault(kOverflow);
            deviates(i, v) = y[v];
        }
    }

    // Scores, one error deviate per score even when ErrorSD is 0, censored lower limit
    // first. The case's cell is followed along as the cases were laid out above.
    std::array<bool, kMaxVars + 1> has_min{};
    std::array<bool, kMaxVars + 1> has_max{};
    for (int v = 1; v <= num_vars; ++v) {
        has_min[v] = !IsNoLimit(design.VarParams.MinScore[v]);
        has_max[v] = !IsNoLimit(design.VarParams.MaxScore[v]);
    }
    int cell = 0;
    int left_in_cell = 0;
    for (int i = 1; i <= total_cases; ++i) {
        while (left_in_cell <= 0) {
            ++cell;
            left_in_cell = design.CellN[cell];
        }
        --left_in_cell;
        const auto& cell_row = design.CellTable[cell];
        for (int v = 1; v <= num_vars; ++v) {
            const double e = Store(Extended(NormalDeviate(random, state)) * design.ErrorSD[v]);
            double x = Store(Extended(deviates(i, v)) * design.TrueSD[v] + cell_row[num_factors + 1 + v] + e);
            if (has_min[v] && x < design.VarParams.MinScore[v])
                x = design.VarParams.MinScore[v];
            if (has_max[v] && x > design.VarParams.MaxScore[v])
                x = design.VarParams.MaxScore[v];
            data(i, num_factors + v) = x;
        }
    }
}

}  // namespace vorn
