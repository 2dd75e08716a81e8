#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "truth/anova.h"
#include "truth/population_model.h"
#include "truth/repeated_measures.h"

namespace vorn {

// What the design implies for the tests of its data, in the population: per variable
// the size of every main effect and interaction and the power of its type III F test
// (the test of TypeThreeHypothesis, with the design's own cell sizes), and the
// regression of the criterion on the other variables. Computed once for a design; the
// answer key of each data set reads it.

struct PopulationEffect {
    std::string effect;  // "F1", "F1:F2", ...
    int df1 = 0;
    int df2 = 0;  // N - cells
    // The type III sum of squares of the population cell means over the within-cell
    // variance; equal cell sizes n give N f^2 with f^2 the variance of the effect's
    // part of the cell means over the within-cell variance.
    double lambda = 0;
    double f = 0;               // Cohen's f, sqrt(lambda / N)
    double partial_eta_sq = 0;  // lambda / (lambda + N)
    double power_05 = 0;        // P(F > the critical F at alpha .05) under the noncentral F
    double power_01 = 0;
};

struct VariableEffects {
    int variable = 0;  // 1..NumVars
    // The variable is censored at a limit in some cell: its cell means and within-cell
    // variance are the population model's censored ones, but censored scores are not
    // normal, so the power is an approximation.
    bool approximate = false;
    std::vector<PopulationEffect> effects;  // the testable ones, in FactorialEffects' order
    std::vector<LeftOutTest> left_out;
};

struct PopulationCoefficient {
    int predictor = 0;
    double beta = 0;  // standardized
    double b = 0;     // raw: beta times the criterion's within-cell SD over the predictor's
};

// The population regression of the criterion on the other variables within cells, from
// the population model's pooled within-cell correlations and SDs of the observed
// (censored) scores: beta = R_xx^-1 r_xy, R squared = r_xy' beta.
struct PopulationRegression {
    int criterion = 0;
    std::vector<PopulationCoefficient> coefficients;  // the other variables in order
    double r_squared = 0;
};

struct PopulationEffects {
    std::vector<VariableEffects> variables;  // variable v at [v - 1]; empty with one cell
    // Nothing with one variable; otherwise the regression or why it is left out.
    std::optional<PopulationRegression> regression;
    std::optional<LeftOutTest> regression_left_out;
    int criterion = 0;  // the regression's criterion, 1..NumVars (0 with one variable)
    // The repeated-measures ANOVA's figures, for a design with declared within factors
    // (HasRepeatedMeasures); nothing otherwise.
    std::optional<PopulationRepeatedEffects> repeated;
};

// The cell sizes are CellN, the cell means and SDs the model's. `criterion` as
// CriterionOf takes it (0: the last variable); throws its InputError.
[[nodiscard]] PopulationEffects ComputePopulationEffects(const DesignState& design, const PopulationModel& model,
                                                         int criterion = 0);

}  // namespace vorn
