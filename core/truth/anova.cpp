/*
 * Tests the effects of a factorial design by type III sums of squares and regresses one variable
 * on the others within the cells. SumsOfCases reduces the cases to cell counts, cell means and
 * pooled cross products, and ComputeObservedTests works from these alone. For each effect a
 * contrast matrix C is built and C D C' (D holding 1 / cell size) is factored once, then reused
 * for the cell means of each variable. The same Cholesky routines solve the regression's normal
 * equations. A test that cannot be made yields a reason instead of figures, while InputError is
 * for data or a criterion that do not fit the design.
 */
#include "truth/anova.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "base/errors.h"
#include "design/design_names.h"
#include "numeric/distributions.h"

namespace vorn {

namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// a = L L' for a symmetric positive definite a (n x n, row by row), L left in the lower
// triangle of a. False when a pivot falls below 1e-12 of its diagonal entry.
bool CholeskyInPlace(std::vector<double>& a, int n) {
    // Works column by column, each using the finished columns to its left. For the matrix 4, 2 /
    // 2, 5: the first root is 2, the entry below it 2 / 2 = 1, the next pivot 5 - 1 = 4 and its
    // root 2.
    for (int j = 0; j < n; ++j) {
        const double diagonal = a[At(j * n + j)];
        double pivot = diagonal;
        for (int k = 0; k < j; ++k)
            pivot -= a[At(j * n + k)] * a[At(j * n + k)];
        // The limit is relative to the diagonal, so the units of the data do not matter. The
        // negated comparisons also reject NaN. For 1, 1 / 1, 1 the second pivot is 1 - 1 = 0 and
        // the matrix is refused, with `a` already partly overwritten.
        if (!(pivot > 1e-12 * diagonal) || !(diagonal > 0))
            return false;
        const double root = std::sqrt(pivot);
        a[At(j * n + j)] = root;
        for (int i = j + 1; i < n; ++i) {
            double sum = a[At(i * n + j)];
            for (int k = 0; k < j; ++k)
                sum -= a[At(i * n + k)] * a[At(j * n + k)];
            a[At(i * n + j)] = sum / root;
        }
    }
    return true;
}

// x := (L L')^-1 x for the factor L that CholeskyInPlace left in `l`.
void SolveWithFactor(const std::vector<double>& l, std::vector<double>& x, int n) {
    // Forward substitution with L: each x[i] needs the finished values before it.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < i; ++k)
            x[At(i)] -= l[At(i * n + k)] * x[At(k)];
        x[At(i)] /= l[At(i * n + i)];
    }
    // Back substitution with L', from the last entry up. The entry (i, k) of L' is read as (k, i)
    // of L, because the upper triangle of `l` does not hold the factor.
    for (int i = n - 1; i >= 0; --i) {
        for (int k = i + 1; k < n; ++k)
            x[At(i)] -= l[At(k * n + i)] * x[At(k)];
        x[At(i)] /= l[At(i * n + i)];
    }
}

// The rows of C for `effect` (df of them), cell c at [row * cells + c - 1]. Factor f in
// the effect contributes the contrast e_r - e_k of its levels (r = 1..k - 1, k its
// levels), a factor outside it the average of its levels; a cell's entry is their
// product. Any basis of the same contrasts gives the same sum of squares.
std::vector<double> ContrastRows(const DesignState& design, const FactorialEffect& effect) {
    const int cells = design.NumCells();
    std::vector<double> rows(At(effect.df * cells), 0.0);
    // An effect with a one-level factor has df 0, so this loop does not run and the remainder by k
    // - 1 below never divides by zero.
    for (int row = 0; row < effect.df; ++row) {
        // The row's contrast r_f (1..k_f - 1) of each factor of the effect, the first
        // factor varying fastest.
        std::array<int, kMaxFactors + 1> contrast{};
        // Reads the row number as digits, one per factor, in base k - 1. With two factors of 3
        // levels, rows 0 to 3 give the contrasts (1,1), (2,1), (1,2), (2,2).
        int rest = row;
        for (const int f : effect.factors) {
            const int k = design.Levels[At(f)];
            contrast[At(f)] = rest % (k - 1) + 1;
            rest /= k - 1;
        }
        for (int c = 1; c <= cells; ++c) {
            double entry = 1.0;
            for (int f = 1; f <= design.NumFactors; ++f) {
                const int k = design.Levels[At(f)];
                const int level = static_cast<int>(design.CellTable[At(c)][At(f)]);
                // A contrast of 0 marks a factor outside the effect. With 2 and 3 levels and the
                // effect F1, cells at level 1 of F1 get 1/3 and those at level 2 get -1/3: the
                // difference of unweighted marginal means, whatever the cell sizes.
                if (contrast[At(f)] == 0)
                    entry /= k;
                else if (level == contrast[At(f)])
                    entry *= 1.0;
                else if (level == k)
                    entry *= -1.0;
                else
                    entry = 0.0;
            }
            rows[At(row * cells + c - 1)] = entry;
        }
    }
    return rows;
}

}  // namespace

std::vector<FactorialEffect> FactorialEffects(const DesignState& design) {
    const int nf = design.NumFactors;
    std::vector<FactorialEffect> effects;
    // Subsets of the factors by size, then in order: F1, F2, F3, F1:F2, F1:F3, F2:F3, F1:F2:F3.
    for (int size = 1; size <= nf; ++size) {
        // Bit f - 1 of the mask stands for factor f, so mask 5 (binary 101) is F1:F3. Going
        // through all masks once per size puts main effects before interactions.
        for (int mask = 1; mask < (1 << nf); ++mask) {
            if (std::popcount(static_cast<unsigned>(mask)) != size)
                continue;
            FactorialEffect effect;
            effect.df = 1;
            for (int f = 1; f <= nf; ++f) {
                if ((mask & (1 << (f - 1))) == 0)
                    continue;
                effect.factors.push_back(f);
                // Levels 3 and 4 give 2 x 3 = 6. A one-level factor makes the product 0; the
                // effect stays in the list, and EffectUntestable gives the reason.
                effect.df *= design.Levels[At(f)] - 1;
            }
            effect.name = KeyEffectName(design.Extensions.names, effect.factors);
            effects.push_back(effect);
        }
    }
    return effects;
}

// Each entry of `cell_sizes` must be above 0, as the sums divide by it; ComputeObservedTests makes
// sure of that with DesignUntestable first. The result depends on the design and the cell sizes,
// not on a variable's scores, so one object serves all variables.
TypeThreeHypothesis::TypeThreeHypothesis(const DesignState& design, const FactorialEffect& effect,
                                         const std::vector<double>& cell_sizes)
    : df_(effect.df), cells_(design.NumCells()), contrasts_(ContrastRows(design, effect)), factor_(At(df_ * df_), 0.0) {
    for (int i = 0; i < df_; ++i)
        for (int j = 0; j <= i; ++j) {
            double sum = 0;
            for (int k = 0; k < cells_; ++k)
                sum += contrasts_[At(i * cells_ + k)] * contrasts_[At(j * cells_ + k)] / cell_sizes[At(k)];
            factor_[At(i * df_ + j)] = sum;
            factor_[At(j * df_ + i)] = sum;
        }
    // From here factor_ holds L in its lower triangle, no longer C D C' itself.
    full_rank_ = CholeskyInPlace(factor_, df_);
}

double TypeThreeHypothesis::SumOfSquares(const std::vector<double>& cell_means) const {
    if (!full_rank_)
        return 0.0;  // C has full rank and D is positive, so this does not happen
    // The sum of squares is (C m)' (C D C')^-1 (C m) for the cell means m. With two cells of 10
    // and 5 cases and means 4 and 1, C m = 3, C D C' = 1/10 + 1/5 = 0.3 and the result is 9 / 0.3
    // = 30.
    std::vector<double> estimate(At(df_), 0.0);
    for (int i = 0; i < df_; ++i)
        for (int k = 0; k < cells_; ++k)
            estimate[At(i)] += contrasts_[At(i * cells_ + k)] * cell_means[At(k)];
    // The solve overwrites its argument, and the product below needs the original estimate as
    // well.
    std::vector<double> solved = estimate;
    SolveWithFactor(factor_, solved, df_);
    double ss = 0;
    for (int i = 0; i < df_; ++i)
        ss += estimate[At(i)] * solved[At(i)];
    // A quadratic form of a positive definite matrix: rounding may leave it just below
    // 0 where the means have no such effect, which would give a negative F or lambda.
    return std::max(ss, 0.0);
}

std::optional<std::string> DesignUntestable(const std::vector<double>& cell_sizes, double error_df) {
    // The first empty cell is the one named, counted from 1. This check must precede the next,
    // whose wording holds only when each cell has a case.
    for (std::size_t c = 0; c < cell_sizes.size(); ++c)
        if (!(cell_sizes[c] > 0))
            return "Cell " + std::to_string(c + 1) + " has no cases.";
    if (!(error_df > 0))
        return "No cell has more than one case, so no degrees of freedom are left for the error.";
    return std::nullopt;
}

std::optional<std::string> EffectUntestable(const FactorialEffect& effect,
                                            const std::optional<std::string>& design_reason, double within_variance) {
    // The order decides which reason is shown: the effect's own first, then the design's, then the
    // variable's. Only the sign of `within_variance` matters, so ComputeObservedTests can pass a
    // sum of squares.
    if (effect.df == 0)
        return "A factor of it has one level.";
    if (design_reason)
        return design_reason;
    if (!(within_variance > 0))
        return "The scores do not vary within the cells.";
    return std::nullopt;
}

double WithinCellSums::TotalN() const {
    double total = 0;
    for (const double n : cell_n)
        total += n;
    return total;
}

WithinCellSums SumsOfCases(const DesignState& design, const std::vector<std::vector<double>>& factor_columns,
                           const std::vector<std::vector<double>>& score_columns) {
    const int nf = design.NumFactors;
    const int nv = design.NumVars;
    const int cells = design.NumCells();
    if (static_cast<int>(factor_columns.size()) != nf || static_cast<int>(score_columns.size()) != nv)
        throw InputError("The data must have a column for each of the design's " + std::to_string(nf) +
                         " factors and " + std::to_string(nv) + " variables.");
    const std::size_t rows = score_columns.empty() ? 0 : score_columns.front().size();
    for (const auto* columns : {&factor_columns, &score_columns})
        for (const std::vector<double>& column : *columns)
            if (column.size() != rows)
                throw InputError("The data's columns must all have the same length.");

    // Each case's cell, from its levels.
    std::vector<int> cell_of(rows, 0);
    // Takes the first cell whose levels all equal the row's. The comparison is exact, so a level
    // must be given as exactly the number in CellTable; 0 means not found yet, as cells count from
    // 1.
    for (std::size_t i = 0; i < rows; ++i) {
        for (int c = 1; c <= cells && cell_of[i] == 0; ++c) {
            bool match = true;
            for (int f = 1; f <= nf; ++f)
                match = match && factor_columns[At(f - 1)][i] == design.CellTable[At(c)][At(f)];
            if (match)
                cell_of[i] = c;
        }
        if (cell_of[i] == 0)
            throw InputError("The factor levels of row " + std::to_string(i + 1) + " name no cell of the design.");
    }

    WithinCellSums sums;
    sums.num_vars = nv;
    sums.cell_n.assign(At(cells), 0.0);
    sums.cell_means.assign(At(cells), std::vector<double>(At(nv), 0.0));
    sums.cross_products.assign(At(nv * nv), 0.0);
    // The first of two passes: cell_means holds plain sums until the division below. Deviations
    // need the finished means, so they wait for the second pass.
    for (std::size_t i = 0; i < rows; ++i) {
        const int c = cell_of[i] - 1;
        sums.cell_n[At(c)] += 1;
        for (int v = 0; v < nv; ++v)
            sums.cell_means[At(c)][At(v)] += score_columns[At(v)][i];
    }
    // An empty cell is skipped to avoid 0 / 0; its means stay 0 and its count of 0 lets
    // DesignUntestable report it.
    for (int c = 0; c < cells; ++c)
        for (int v = 0; v < nv && sums.cell_n[At(c)] > 0; ++v)
            sums.cell_means[At(c)][At(v)] /= sums.cell_n[At(c)];
    std::vector<double> deviation(At(nv));
    for (std::size_t i = 0; i < rows; ++i) {
        const std::vector<double>& means = sums.cell_means[At(cell_of[i] - 1)];
        for (int v = 0; v < nv; ++v)
            deviation[At(v)] = score_columns[At(v)][i] - means[At(v)];
        // Sums over all cells, each case measured from its own cell's mean. Scores 1, 3 in one
        // cell and 5, 9 in another have means 2 and 7 and give 1 + 1 + 4 + 4 = 10. Only the lower
        // triangle is summed; the loop after this one mirrors it.
        for (int v = 0; v < nv; ++v)
            for (int w = 0; w <= v; ++w)
                sums.cross_products[At(v * nv + w)] += deviation[At(v)] * deviation[At(w)];
    }
    for (int v = 0; v < nv; ++v)
        for (int w = 0; w < v; ++w)
            sums.cross_products[At(w * nv + v)] = sums.cross_products[At(v * nv + w)];
    return sums;
}

int CriterionOf(const DesignState& design, int criterion) {
    // 0 asks for the last variable: with 4 variables 0 gives 4, while -1 and 5 are refused.
    if (criterion == 0)
        return design.NumVars;
    if (criterion < 1 || criterion > design.NumVars)
        throw InputError("The criterion must be a variable from 1 to " + std::to_string(design.NumVars) + ".");
    return criterion;
}

// `a` and `b` are taken by value because the solve overwrites them; ComputeObservedTests still
// needs its own matrix afterwards. When the matrix is not positive definite the result is empty
// and `inverse_diagonal` is left as it was.
std::optional<std::vector<double>> SolveSymmetric(std::vector<double> a, std::vector<double> b, int n,
                                                  std::vector<double>* inverse_diagonal) {
    if (!CholeskyInPlace(a, n))
        return std::nullopt;
    SolveWithFactor(a, b, n);
    if (inverse_diagonal != nullptr) {
        inverse_diagonal->assign(At(n), 0.0);
        // Solving for unit vector j gives column j of the inverse, of which only the diagonal
        // entry is kept.
        for (int j = 0; j < n; ++j) {
            std::vector<double> unit(At(n), 0.0);
            unit[At(j)] = 1.0;
            SolveWithFactor(a, unit, n);
            (*inverse_diagonal)[At(j)] = unit[At(j)];
        }
    }
    return b;
}

ObservedTests ComputeObservedTests(const DesignState& design, const WithinCellSums& sums, int criterion) {
    const int nv = design.NumVars;
    const int cells = design.NumCells();
    const double total_n = sums.TotalN();
    const double error_df = total_n - cells;
    ObservedTests tests;

    const std::vector<FactorialEffect> effects = FactorialEffects(design);
    const std::optional<std::string> untestable = DesignUntestable(sums.cell_n, error_df);
    // Shares its index with `effects`. A slot stays empty when the design is untestable or the
    // effect has df 0, the same cases in which EffectUntestable returns a reason, so the loop
    // below never dereferences an empty slot.
    std::vector<std::optional<TypeThreeHypothesis>> hypotheses(effects.size());
    for (std::size_t e = 0; e < effects.size() && !untestable && cells > 1; ++e)
        if (effects[e].df > 0)
            hypotheses[e].emplace(design, effects[e], sums.cell_n);
    for (int v = 1; v <= nv && cells > 1; ++v) {
        VariableAnova table;
        table.variable = v;
        const double residual_ss = sums.CrossProduct(v, v);
        std::vector<double> means(At(cells));
        for (int c = 0; c < cells; ++c)
            means[At(c)] = sums.cell_means[At(c)][At(v - 1)];
        for (std::size_t e = 0; e < effects.size(); ++e) {
            const FactorialEffect& effect = effects[e];
            if (const std::optional<std::string> why = EffectUntestable(effect, untestable, residual_ss)) {
                table.left_out.push_back({effect.name, *why});
                continue;
            }
            AnovaRow row;
            row.effect = effect.name;
            row.ss = hypotheses[e]->SumOfSquares(means);
            row.df = effect.df;
            row.ms = row.ss / effect.df;
            // The error term is pooled over the cells. With ss 30 on 1 df, 15 cases in 2 cells and
            // a residual of 26, the mean square error is 26 / 13 = 2, F is 15 and partial eta
            // squared 30 / 56, about 0.54.
            row.f = row.ms / (residual_ss / error_df);
            row.p = FUpperTail(*row.f, effect.df, error_df);
            row.partial_eta_sq = row.ss / (row.ss + residual_ss);
            table.rows.push_back(row);
        }
        // The residual row is added only beside a tested effect; a variable with none has just its
        // reasons.
        if (!table.rows.empty())
            table.rows.push_back({"Residual", residual_ss, static_cast<int>(error_df), residual_ss / error_df,
                                  std::nullopt, std::nullopt, std::nullopt});
        tests.anova.push_back(std::move(table));
    }

    if (nv < 2)
        return tests;
    const int y = CriterionOf(design, criterion);
    const int p = nv - 1;
    // One degree of freedom goes to each cell mean and each predictor: 20 cases, 4 cells and 3
    // variables leave 20 - 4 - 2 = 14.
    const double df_residual = error_df - p;
    // Returns the whole result, so the ANOVA tables made above survive when the regression is left
    // out.
    const auto left_out = [&tests, &design, y](const std::string& reason) {
        tests.regression_left_out = LeftOutTest{KeyVariableName(design, y), reason};
        return tests;
    };
    if (!(df_residual > 0))
        return left_out("It needs more cases than cells plus predictors.");
    const double syy = sums.CrossProduct(y, y);
    if (!(syy > 0))
        return left_out("The criterion does not vary within the cells.");
    std::vector<int> predictors;
    for (int v = 1; v <= nv; ++v)
        if (v != y)
            predictors.push_back(v);
    // The normal equations use cross products within the cells, which amounts to giving each cell
    // its own intercept: differences between cell means do not enter the slopes.
    std::vector<double> sxx(At(p * p));
    std::vector<double> sxy(At(p));
    for (int i = 0; i < p; ++i) {
        sxy[At(i)] = sums.CrossProduct(predictors[At(i)], y);
        for (int j = 0; j < p; ++j)
            sxx[At(i * p + j)] = sums.CrossProduct(predictors[At(i)], predictors[At(j)]);
    }
    std::vector<double> inverse_diagonal;
    const std::optional<std::vector<double>> b = SolveSymmetric(sxx, sxy, p, &inverse_diagonal);
    if (!b)
        return left_out("The predictors are linearly dependent within the cells.");
    double explained = 0;
    for (int i = 0; i < p; ++i)
        explained += (*b)[At(i)] * sxy[At(i)];
    const double residual_ss = syy - explained;
    // Must precede the coefficients: a residual of 0 would make each standard error 0 and t a
    // division by it. Rounding can also bring an exact fit slightly below 0.
    if (!(residual_ss > 0))
        return left_out("The criterion is an exact linear function of the predictors within the cells.");
    const double mse = residual_ss / df_residual;
    ObservedRegression regression;
    regression.criterion = y;
    regression.df_residual = static_cast<int>(df_residual);
    regression.r_squared = 1.0 - residual_ss / syy;
    // Both variances are taken within the cells, hence error_df and not cases minus 1. An
    // r_squared of 0.5 with error_df 16 and df_residual 14 gives 1 - 0.5 x 16 / 14, about 0.43.
    regression.adjusted_r_squared = 1.0 - (1.0 - regression.r_squared) * error_df / df_residual;
    for (int i = 0; i < p; ++i) {
        RegressionCoefficient coefficient;
        coefficient.predictor = predictors[At(i)];
        coefficient.b = (*b)[At(i)];
        coefficient.se = std::sqrt(mse * inverse_diagonal[At(i)]);
        coefficient.t = coefficient.b / coefficient.se;
        coefficient.p = TTwoSided(coefficient.t, df_residual);
        // Rescales the slope by the ratio of the within-cell standard deviations; their common
        // divisor cancels, so sums of squares suffice. A b of 2 with 10 for the predictor and 160
        // for the criterion gives 2 x sqrt(1/16) = 0.5.
        coefficient.beta = coefficient.b * std::sqrt(sxx[At(i * p + i)] / syy);
        regression.coefficients.push_back(coefficient);
    }
    tests.regression = std::move(regression);
    return tests;
}

}  // namespace vorn
