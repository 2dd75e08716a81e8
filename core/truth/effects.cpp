/*
 * Turns the population model's cell means, SDs and pooled correlations into effect sizes, power
 * and a regression. ComputePopulationEffects settles the criterion first, then gathers the cell
 * sizes and error degrees of freedom that the factorial tests share, and loops over variables and
 * effects. PooledVariance supplies the error variance both for those tests and for scaling the
 * regression's raw coefficients. Regress either fills a regression or reports why there is none,
 * and the caller stores just one of the two.
 */
#include "truth/effects.h"

#include <cmath>
#include <map>
#include <utility>

#include "design/design_names.h"
#include "numeric/distributions.h"

namespace vorn {

namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The pooled within-cell variance of variable v: the cells' variances weighted by
// CellN - 1, as the ANOVA's error mean square estimates it; with no cell of two cases
// the cells' plain average.
double PooledVariance(const DesignState& design, const PopulationModel& model, int v) {
    double sum = 0;
    double weight = 0;
    double plain = 0;
    for (int c = 1; c <= design.NumCells(); ++c) {
        const double sd = model.cells[At(c - 1)][At(v - 1)].sd;
        // CellN - 1 is -1 for an empty cell, which would subtract from both sums; the floor of 0
        // gives such a cell no weight.
        const double w = std::max<double>(design.CellN[At(c)] - 1, 0);
        sum += w * sd * sd;
        weight += w;
        plain += sd * sd;
    }
    // Cells of 3 and 5 cases with SDs 2 and 4 give (2 * 4 + 4 * 16) / 6 = 12. The plain average
    // avoids 0 / 0 when no cell has a degree of freedom.
    return weight > 0 ? sum / weight : plain / design.NumCells();
}

// Solves R_xx beta = r_xy over the variables other than y, so it needs at least two variables.
// When left_out is set, the returned regression holds its criterion alone and is not a result.
PopulationRegression Regress(const DesignState& design, const PopulationModel& model, int y,
                             std::optional<LeftOutTest>& left_out) {
    const int nv = design.NumVars;
    // Pair (v, w), v < w, sits at the running index of model.pooled_correlations.
    const auto correlation = [&](int v, int w) -> std::optional<double> {
        if (v == w)
            return 1.0;
        if (v > w)
            std::swap(v, w);
        // With nv = 4 the pair (2, 3) lands at 1 * 4 - 1 + 0 = 3, right after (1, 2), (1, 3) and
        // (1, 4).
        const int index = (v - 1) * nv - (v - 1) * v / 2 + (w - v - 1);
        return model.pooled_correlations[At(index)];
    };
    std::vector<int> predictors;
    for (int v = 1; v <= nv; ++v)
        if (v != y)
            predictors.push_back(v);
    const int p = nv - 1;
    std::vector<double> rxx(At(p * p));
    std::vector<double> rxy(At(p));
    PopulationRegression regression;
    regression.criterion = y;
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j < p; ++j) {
            const std::optional<double> r = correlation(predictors[At(i)], predictors[At(j)]);
            // The 0 is a placeholder: a missing correlation ends the function just below, before
            // the system is solved.
            rxx[At(i * p + j)] = r.value_or(0.0);
            if (!r) {
                left_out = LeftOutTest{KeyVariableName(design, y), "A variable does not vary within the cells."};
                return regression;
            }
        }
        const std::optional<double> r = correlation(predictors[At(i)], y);
        if (!r) {
            left_out = LeftOutTest{KeyVariableName(design, y), "A variable does not vary within the cells."};
            return regression;
        }
        rxy[At(i)] = *r;
    }
    const std::optional<std::vector<double>> beta = SolveSymmetric(rxx, rxy, p);
    if (!beta) {
        left_out = LeftOutTest{KeyVariableName(design, y), "The predictors are linearly dependent within the cells."};
        return regression;
    }
    const double sd_y = std::sqrt(PooledVariance(design, model, y));
    for (int i = 0; i < p; ++i) {
        PopulationCoefficient coefficient;
        coefficient.predictor = predictors[At(i)];
        coefficient.beta = (*beta)[At(i)];
        // A beta of 0.5 with a criterion variance of 4 and a predictor variance of 1 gives b = 0.5
        // * 2 / 1 = 1.
        coefficient.b = coefficient.beta * sd_y / std::sqrt(PooledVariance(design, model, predictors[At(i)]));
        regression.r_squared += coefficient.beta * rxy[At(i)];
        regression.coefficients.push_back(coefficient);
    }
    return regression;
}

}  // namespace

PopulationEffects ComputePopulationEffects(const DesignState& design, const PopulationModel& model, int criterion) {
    const int nv = design.NumVars;
    const int cells = design.NumCells();
    PopulationEffects result;
    if (nv >= 2)
        result.criterion = CriterionOf(design, criterion);

    std::vector<double> sizes(At(cells));
    double total_n = 0;
    for (int c = 1; c <= cells; ++c) {
        sizes[At(c - 1)] = std::max<Int32>(design.CellN[At(c)], 0);
        total_n += sizes[At(c - 1)];
    }
    const double error_df = total_n - cells;
    // A reason that rules out the whole design is found once here and handed to EffectUntestable
    // for each effect.
    const std::optional<std::string> untestable = DesignUntestable(sizes, error_df);
    const std::vector<FactorialEffect> effects = FactorialEffects(design);
    // The critical values depend on the degrees of freedom only.
    std::map<int, std::pair<double, double>> critical;

    for (int v = 1; v <= nv && cells > 1; ++v) {
        VariableEffects figures;
        figures.variable = v;
        std::vector<double> means(At(cells));
        for (int c = 1; c <= cells; ++c) {
            const CensoredMoments& moments = model.cells[At(c - 1)][At(v - 1)];
            means[At(c - 1)] = moments.mean;
            // One cell with a positive share at either limit is enough to flag the variable.
            if (moments.share_at_min > 0 || moments.share_at_max > 0)
                figures.approximate = true;
        }
        const double variance = PooledVariance(design, model, v);
        for (const FactorialEffect& effect : effects) {
            // The check comes before lambda is formed, since that divides by the variance.
            if (const std::optional<std::string> why = EffectUntestable(effect, untestable, variance)) {
                figures.left_out.push_back({effect.name, *why});
                continue;
            }
            PopulationEffect e;
            e.effect = effect.name;
            e.df1 = effect.df;
            e.df2 = static_cast<int>(error_df);
            // Two cells of 10 with means 0 and 1 and variance 1 have a sum of squares of 5, so
            // lambda = 5, f = sqrt(5 / 20) = 0.5 and partial eta squared = 5 / 25 = 0.2.
            e.lambda = TypeThreeHypothesis(design, effect, sizes).SumOfSquares(means) / variance;
            e.f = std::sqrt(e.lambda / total_n);
            e.partial_eta_sq = e.lambda / (e.lambda + total_n);
            // The effect's df is key enough because error_df is the same for all variables and
            // effects here; equal dfs share one pair of critical values.
            auto found = critical.find(effect.df);
            if (found == critical.end())
                found = critical
                            .emplace(effect.df, std::pair{FCriticalValue(0.05, e.df1, error_df),
                                                          FCriticalValue(0.01, e.df1, error_df)})
                            .first;
            // With lambda 0 the noncentral F is the central one, so the power falls to alpha
            // itself, 0.05 here.
            e.power_05 = 1.0 - NoncentralFDistribution(found->second.first, e.df1, error_df, e.lambda);
            e.power_01 = 1.0 - NoncentralFDistribution(found->second.second, e.df1, error_df, e.lambda);
            figures.effects.push_back(e);
        }
        result.variables.push_back(std::move(figures));
    }

    if (nv >= 2) {
        std::optional<LeftOutTest> left_out;
        PopulationRegression regression = Regress(design, model, result.criterion, left_out);
        if (left_out)
            result.regression_left_out = std::move(left_out);
        else
            result.regression = std::move(regression);
    }
    if (HasRepeatedMeasures(design))
        result.repeated = ComputePopulationRepeatedEffects(design, model);
    return result;
}

}  // namespace vorn
