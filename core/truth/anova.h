#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"

namespace vorn {

// The observed tests of one data set: the type III ANOVA of each variable over the
// between-subjects factors, and the regression of a criterion variable on the others.
// Plain numbers, for the answer key's writers, the Results window and the packages.
//
// The ANOVA is the one with sum-to-zero coding of every factor, R's
//   drop1(lm(y ~ F1 * F2 * F3, contrasts = list(F1 = contr.sum, F2 = contr.sum, F3 = contr.sum)),
//         . ~ ., test = "F")
// (which car::Anova(..., type = 3) also gives): the sum of squares of an effect is that
// of the hypothesis that its contrasts of the cell means are zero, each cell weighted by
// its cases, so that unequal cell sizes are taken as they are. A factor with one level
// takes no part in the model.

// One main effect or interaction of the design, named by its factors' key names
// (KeyEffectName: "F1", "F1:F2", "method:time"),
// in R's order: main effects, then two-way, then the three-way interaction.
struct FactorialEffect {
    std::string name;
    std::vector<int> factors;  // 1..NumFactors, ascending
    int df = 0;                // product of (levels - 1); 0 when a factor has one level
};
[[nodiscard]] std::vector<FactorialEffect> FactorialEffects(const DesignState& design);

// The type III hypothesis of `effect` with these cell sizes (cell c at [c - 1]): its
// sum of squares of cell means m is (C m)' (C D^-1 C')^-1 (C m), D the diagonal of the
// cell sizes and C a basis of the effect's sum-to-zero contrasts. C and C D^-1 C' depend
// on the sizes only, so one hypothesis serves every variable of a data set. Every cell
// must have a positive size and the effect a positive df.
class TypeThreeHypothesis {
public:
    TypeThreeHypothesis(const DesignState& design, const FactorialEffect& effect,
                        const std::vector<double>& cell_sizes);
    [[nodiscard]] double SumOfSquares(const std::vector<double>& cell_means) const;

private:
    int df_;
    int cells_;
    std::vector<double> contrasts_;  // C, row by row
    // The Cholesky factor of C D^-1 C', made once for the variables' sums of squares.
    std::vector<double> factor_;
    bool full_rank_ = false;
};

// A test that cannot be made, and why, as the key prints it.
struct LeftOutTest {
    std::string effect;  // the effect's name, or the criterion's label for the regression
    std::string reason;  // a sentence: "Cell 3 has no cases."
};

// Why no effect of the design can be tested with these cell sizes and this error df,
// or nothing: a cell without cases, or no cases beyond one per cell.
[[nodiscard]] std::optional<std::string> DesignUntestable(const std::vector<double>& cell_sizes, double error_df);

// Why `effect` of a variable cannot be tested, or nothing: a factor of it with one
// level; else `design_reason` (DesignUntestable's); else scores that do not vary within
// the cells (`within_variance` not positive).
[[nodiscard]] std::optional<std::string> EffectUntestable(const FactorialEffect& effect,
                                                          const std::optional<std::string>& design_reason,
                                                          double within_variance);

// What the tests read of a data set: each cell's size and means, and the cross-products
// of the deviations from the cell means, summed over the cells.
struct WithinCellSums {
    int num_vars = 0;
    std::vector<double> cell_n;                   // cell c at [c - 1]
    std::vector<std::vector<double>> cell_means;  // [c - 1][v - 1]; 0 in an empty cell
    std::vector<double> cross_products;           // [(v - 1) * num_vars + (w - 1)], symmetric
    [[nodiscard]] double CrossProduct(int v, int w) const {
        return cross_products[static_cast<std::size_t>((v - 1) * num_vars + (w - 1))];
    }
    [[nodiscard]] double TotalN() const;
};

// The sums of a data set given as columns, one entry per case: the factor levels
// (factor f at [f - 1], NumFactors columns) and the scores (variable v at [v - 1],
// NumVars columns). Throws InputError when the columns differ in length or count, or a
// case's levels name no cell of the design.
[[nodiscard]] WithinCellSums SumsOfCases(const DesignState& design,
                                         const std::vector<std::vector<double>>& factor_columns,
                                         const std::vector<std::vector<double>>& score_columns);

struct AnovaRow {
    std::string effect;  // "F1", "F1:F2", ...; "Residual" for the error
    double ss = 0;
    int df = 0;
    double ms = 0;
    // Nothing on the residual row.
    std::optional<double> f;
    std::optional<double> p;
    std::optional<double> partial_eta_sq;  // ss / (ss + residual ss)
};

struct VariableAnova {
    int variable = 0;            // 1..NumVars
    std::vector<AnovaRow> rows;  // the testable effects in FactorialEffects' order, then the residual
    std::vector<LeftOutTest> left_out;
};

struct RegressionCoefficient {
    int predictor = 0;  // 1..NumVars, never the criterion
    double b = 0;       // raw slope
    double se = 0;
    double t = 0;
    double p = 0;     // two-sided
    double beta = 0;  // standardized: b times the predictor's SD over the criterion's, within cells
};

// The regression of the criterion on every other variable, within cells: with one cell
// R's summary(lm(y ~ x1 + x2 + ...)); with several, lm(y ~ cell + x1 + x2 + ...) with the
// cell as a factor, whose slopes are those of the pooled within-cell regression. R
// squared is 1 - the residual SS over the criterion's within-cell SS (with one cell
// lm's R squared); adjusted with N - cells and N - cells - predictors degrees of freedom.
struct ObservedRegression {
    int criterion = 0;
    std::vector<RegressionCoefficient> coefficients;  // the other variables in order
    double r_squared = 0;
    double adjusted_r_squared = 0;
    int df_residual = 0;
};

struct ObservedTests {
    std::vector<VariableAnova> anova;  // empty with one cell; variable v at [v - 1]
    // Nothing with one variable; otherwise the regression or why it is left out.
    std::optional<ObservedRegression> regression;
    std::optional<LeftOutTest> regression_left_out;
};

// The criterion of a design's regression: `criterion` (1..NumVars) or, when it is 0, the
// last variable. Throws InputError "The criterion must be a variable from 1 to N." for
// any other value.
[[nodiscard]] int CriterionOf(const DesignState& design, int criterion);

[[nodiscard]] ObservedTests ComputeObservedTests(const DesignState& design, const WithinCellSums& sums,
                                                 int criterion = 0);

// Solves the symmetric positive definite system a x = b (a n x n, row by row) by its
// Cholesky factor; `inverse_diagonal`, when given, receives the diagonal of a^-1.
// Nothing when a pivot falls below 1e-12 of its diagonal entry (the columns are
// linearly dependent, as far as doubles tell).
[[nodiscard]] std::optional<std::vector<double>> SolveSymmetric(std::vector<double> a, std::vector<double> b, int n,
                                                                std::vector<double>* inverse_diagonal = nullptr);

}  // namespace vorn
