/*
 * Turns the correlations a design asks for into the normal-scale correlations its generator needs,
 * and checks before generation that a factor reproduces them. PlanScoreShapes settles the shapes
 * first, then passes each distinct vector of cell means to CellCorrelations for a packed matrix
 * and to InexactPairs, which factors that matrix in place and checks it. The plan keeps the
 * factors and each cell's index into them. What cannot be made comes back as a refusal naming the
 * variables, which GeneratePlannedData throws before it calls GenerateData.
 */
#include "truth/score_plan.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "design/design_names.h"
#include "design/score_shapes.h"
#include "design/var_label.h"
#include "generate/generator.h"
#include "numeric/cholesky.h"
#include "numeric/number_text.h"
#include "truth/population_model.h"
#include "truth/written_correlation.h"

namespace vorn {

namespace {

constexpr double kGrid = 4294967296.0;  // 2^32

bool HasLimit(const DesignState& design, int v) {
    return !IsNoLimit(design.VarParams.MinScore[v]) || !IsNoLimit(design.VarParams.MaxScore[v]);
}

// Turns the no-limit marker into an empty optional, so that it is not taken for a real bound on
// the scores.
std::optional<double> Limit(double value) {
    if (IsNoLimit(value))
        return std::nullopt;
    return value;
}

std::string PairText(const DesignState& design, int v, int w) {
    return VariableName(design, v) + " with " + VariableName(design, w);
}

// The normal-scale correlations of the cell whose means are `means` (1..NumVars), the
// lower triangle packed; or the refusal.
Expected<std::vector<double>> CellCorrelations(const DesignState& design, const ShapedPlan& plan,
                                               const std::vector<double>& means) {
    const int n = design.NumVars;
    const bool as_written = design.Extensions.shapes.correlations_as_written;
    // Slot 0 is unused, since variables count from 1. An entry stays empty for a shaped variable,
    // or when correlations are not followed as written, and a pair with an empty entry skips the
    // NormalScaleCorrelation step.
    std::vector<std::optional<WrittenNormal>> written(static_cast<std::size_t>(n + 1));
    std::vector<double> reliability(static_cast<std::size_t>(n + 1));
    for (int v = 1; v <= n; ++v) {
        const VariableScales scales = ComputeVariableScales(design.VarParams, v);
        reliability[static_cast<std::size_t>(v)] = design.VarParams.Reliability[v];
        if (as_written && !plan.shapes[v])
            written[static_cast<std::size_t>(v)] =
                MakeWrittenNormal({means[static_cast<std::size_t>(v)], scales.observed_sd,
                                   Limit(design.VarParams.MinScore[v]), Limit(design.VarParams.MaxScore[v])},
                                  design.VarParams.Decimals[v]);
    }
    std::vector<double> packed(static_cast<std::size_t>(n * (n + 1) / 2 + 1));
    for (int v = 1; v <= n; ++v) {
        packed[static_cast<std::size_t>(PackedIndex(v, v))] = 1.0;
        for (int w = 1; w < v; ++w) {
            const double requested = design.GenCorrMatrix[v][w];
            double r = requested;
            // The steps undo what happens to a score in reverse order: first limits and rounding,
            // then error variance, then shape. Each takes the r the previous one left, so they
            // cannot be swapped. Without correlations_as_written only the shape step applies.
            if (as_written) {
                const auto& x = written[static_cast<std::size_t>(v)];
                const auto& y = written[static_cast<std::size_t>(w)];
                if (x && y) {
                    const std::optional<double> before = NormalScaleCorrelation(*x, *y, requested);
                    if (!before)
                        return Refused("The scores of " + PairText(design, w, v) + " as written cannot correlate " +
                                       FileNumber(requested, 4) + ".");
                    // Rounds to a multiple of 2^-32, which moves r by about 1.2e-10 at most, so
                    // smaller numerical noise mostly drops out before the matrix is factored.
                    r = std::round(*before * kGrid) / kGrid;
                }
                // Error variance weakens a correlation, so the true scores need a stronger one: .4
                // at reliabilities of .8 and .8 becomes .4 / .8 = .5. A request of .6 at .49 and
                // .64 would need .6 / .56 = 1.07 and is refused.
                r /= std::sqrt(reliability[static_cast<std::size_t>(v)] * reliability[static_cast<std::size_t>(w)]);
                // The negated form also refuses a NaN, such as 0 / 0 from a zero correlation at a
                // zero reliability.
                if (!(r >= -1.0 && r <= 1.0))
                    return Refused("The scores of " + PairText(design, w, v) + " cannot correlate " +
                                   FileNumber(requested, 4) + " at their reliabilities.");
            }
            // One shaped variable is enough to send the pair through this step; an unshaped
            // partner enters with the default coefficients.
            if (plan.shapes[v] || plan.shapes[w]) {
                const std::optional<double> rho =
                    IntermediateCorrelation(plan.shapes[v].value_or(FleishmanCoefficients{}),
                                            plan.shapes[w].value_or(FleishmanCoefficients{}), r);
                if (!rho)
                    return Refused("The scores of " + PairText(design, w, v) + " cannot correlate " +
                                   FileNumber(requested, 4) + " with their shapes.");
                r = *rho;
            }
            packed[static_cast<std::size_t>(PackedIndex(v, w))] = r;
        }
    }
    return packed;
}

// The pairs whose normal-scale correlation the factor of `packed` does not reproduce;
// `packed` is factored in place.
std::vector<std::string> InexactPairs(const DesignState& design, std::vector<double>& packed) {
    const int n = design.NumVars;
    // Copied before the factoring overwrites `packed`, since the requested values are needed for
    // the comparison.
    const std::vector<double> wanted = packed;
    CholeskyFactor(n, packed.data());
    const auto lower = [&packed](int r, int c) { return packed[static_cast<std::size_t>(PackedIndex(r, c))]; };
    std::vector<std::string> lines;
    for (int v = 1; v <= n; ++v) {
        for (int w = v + 1; w <= n; ++w) {
            double product = 0;
            double vv = 0;
            double ww = 0;
            // Multiplies the factor back: the generated correlation is the product of rows v and w
            // over the product of their lengths. Rows (1, 0) and (.6, .8) give .6 / 1 = .6. Row v
            // ends at column v, so later columns add only to the length of row w.
            for (int k = 1; k <= w; ++k) {
                if (k <= v) {
                    product += lower(v, k) * lower(w, k);
                    vv += lower(v, k) * lower(v, k);
                }
                ww += lower(w, k) * lower(w, k);
            }
            const double scale = std::sqrt(vv * ww);
            // A row of zeros has no length to divide by and counts as a correlation of 0.
            const double generated = scale > 0 ? product / scale : 0.0;
            const double needed = wanted[static_cast<std::size_t>(PackedIndex(w, v))];
            // The negation lists a NaN as inexact too, so a factor that broke down numerically
            // cannot pass.
            if (!(std::fabs(generated - needed) <= 1e-9))
                lines.push_back(VarLabel(v) + " with " + VarLabel(w) + ": normal-scale " + FileNumber(needed, 4) +
                                ", generated " + FileNumber(generated, 4));
        }
    }
    return lines;
}

}  // namespace

Expected<ShapedPlan> PlanScoreShapes(const DesignState& design) {
    ShapedPlan plan;
    const ScoreShapes& shapes = design.Extensions.shapes;
    // The default plan, with no shapes and no factors, is what GenerateData then receives.
    if (!shapes.Used(design.NumVars))
        return plan;
    // Has to come before the loop, which takes the value of TrueScoreShape without testing for a
    // refusal.
    if (const std::optional<std::string> refusal = ShapeRefusal(design))
        return Refused(*refusal);
    const int n = design.NumVars;
    for (int v = 1; v <= n; ++v) {
        const VariableShape& shape = shapes.Of(v);
        // Skewness and kurtosis both 0 mean a normal variable. Its shape stays empty, so limits
        // are allowed and CellCorrelations treats it as an unshaped one.
        if (!shape.skewed || (shape.skewness == 0.0 && shape.kurtosis == 0.0))
            continue;
        // CellCorrelations models limits for unshaped variables only, so this combination has to
        // be stopped here.
        if (shapes.correlations_as_written && HasLimit(design, v))
            return Refused("Correlations as written of a skewed variable with limits cannot be made: " +
                           VariableName(design, v) + " has a limit.");
        plan.shapes[v] = TrueScoreShape(shape.skewness, shape.kurtosis, design.VarParams.Reliability[v]).Value();
    }
    // The cells' means matter only where written scores are followed; cells with the same
    // means share a factor.
    std::map<std::vector<double>, int> factor_of_means;
    for (int c = 1; c <= design.NumCells(); ++c) {
        // Left at zeros when correlations are not followed as written, which gives the cells one
        // common key and so a single factor.
        std::vector<double> means(static_cast<std::size_t>(n + 1));
        if (shapes.correlations_as_written)
            for (int v = 1; v <= n; ++v)
                means[static_cast<std::size_t>(v)] = design.CellTable[c][design.NumFactors + 1 + v];
        // The index offered is the place the next factor will take. Cells with means A, B, A get
        // factors 0, 1, 0. Means are compared exactly, so the smallest difference makes a new
        // factor.
        const auto [at, added] = factor_of_means.emplace(means, static_cast<int>(plan.factors.size()));
        plan.factor_of_cell[c] = at->second;
        if (!added)
            continue;
        Expected<std::vector<double>> packed = CellCorrelations(design, plan, means);
        if (!packed)
            return packed.Error();
        // After this call `packed` holds the factor, no longer the correlations.
        const std::vector<std::string> inexact = InexactPairs(design, *packed);
        if (!inexact.empty()) {
            std::string message = "The correlations of the normal scores that give the requested correlations";
            // The cell is named only where the matrix can differ from cell to cell.
            if (shapes.correlations_as_written && design.NumCells() > 1)
                message += " in cell " + std::to_string(c);
            message += " are not positive definite, so the generator cannot reproduce them:";
            for (const std::string& line : inexact)
                message += "\n" + line;
            return Refused(message);
        }
        // Each newly added key must reach this line or leave the function; otherwise the indices
        // already handed out would point at the wrong factors.
        plan.factors.push_back(std::move(*packed));
    }
    return plan;
}

void GeneratePlannedData(DesignState& design, int threads) {
    // Planned even when no shapes are used, so a design that cannot be made fails before its data
    // are generated. The plan is lent to GenerateData by pointer and lives until that call
    // returns.
    const Expected<ShapedPlan> plan = PlanScoreShapes(design);
    if (!plan)
        ThrowFailure(plan.Error());
    GenerateData(design, threads, &*plan);
}

}  // namespace vorn
