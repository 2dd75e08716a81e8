#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"

namespace vorn {

// The figures the results window shows, computed from the design, its generated data
// and its answer key, so that the window only draws them.

// One line of the key table: a statistic of one variable in one cell (n has variable 0).
struct KeyRow {
    std::string statistic;  // n, mean, sd, share_at_min, share_at_max
    int cell = 0;
    int variable = 0;
    std::optional<double> requested;
    std::optional<double> expected;
    std::optional<double> observed;
    // The observed figure misses what the statistic averages over data sets of the
    // cell's size by more than two of its standard errors there. The average is the
    // expected figure, or the key's sample figure where it has one (an uncensored SD:
    // c4(n) times the expected SD); the standard error the key's (SD / sqrt(n) for a
    // mean, SD sqrt(1 - c4(n)^2) for an SD, sqrt(p (1 - p) / n) for a share), or for a
    // censored SD the large-sample SD / sqrt(2 (n - 1)).
    bool beyond_two_se = false;
    // What the statistic averages over data sets (nothing for a censored SD, whose
    // shading takes the expected figure) and the standard error the shading uses.
    std::optional<double> sample_mean;
    std::optional<double> se;
};
[[nodiscard]] std::vector<KeyRow> KeyRows(const AnswerKey& key);

// Whether an observed correlation misses what r averages over data sets of the design
// by more than two of its standard errors: the key's Olkin-Pratt figures where it has
// them, else the expected r and (1 - r^2) / sqrt(n - 1) with n the cases in all cells.
[[nodiscard]] bool CorrelationBeyondTwoSe(const CorrelationKey& pair, int total_cases);

// The scores of `variable` in cell `cell`, or in every cell for 0, as generated (before
// rounding to Decimals).
[[nodiscard]] std::vector<double> CellScores(const DesignState& design, int variable, int cell);

// The expected density of the scores strictly between the limits at x, per case of the
// cell (or of all cells, each weighted by its size): the normal density of the
// uncensored score, which the censored score keeps inside the limits. The expected
// shares at the limits are the answer key's.
[[nodiscard]] double ExpectedDensity(const DesignState& design, const PopulationModel& model, int variable, int cell,
                                     double x);
struct ExpectedMasses {
    double at_min = 0;
    double at_max = 0;
};
[[nodiscard]] ExpectedMasses ExpectedLimitShares(const DesignState& design, const PopulationModel& model, int variable,
                                                 int cell);

// Least-squares line of y on x within one cell, over the cell's x range; nothing when
// the cell has fewer than two cases or x does not vary in it.
struct RegressionLine {
    int cell = 0;
    double intercept = 0;
    double slope = 0;
    double x_from = 0;
    double x_to = 0;
};
[[nodiscard]] std::optional<RegressionLine> CellRegression(const DesignState& design, int x_variable, int y_variable,
                                                           int cell);

// The correlation of a pair from the answer key, for any order of v and w (1 on the
// diagonal); `observed` picks the achieved figure, else the expected one.
[[nodiscard]] std::optional<double> KeyCorrelation(const AnswerKey& key, int v, int w, bool observed);

}  // namespace vorn
