#pragma once

#include <optional>
#include <vector>

#include "design/design_state.h"
#include "generate/missing_plan.h"
#include "truth/population_model.h"

namespace vorn {

// What a missing-values plan does to each cell's statistics, in the population: the
// observed scores of a cell are multivariate normal (their means from the cell table, the
// covariances of PopulationModel before censoring and rounding), a value is missing with
// the logistic probability of its plan given its driver's standardized score, and the
// variables' missing values are independent given the scores. Each figure is a moment of
// the scores weighted by the probability that the values it needs are present,
//   W = product over the variables it needs of (1 - P(missing | driver)),
// and E[W X], E[W X X'] reduce to moments of the drivers' scores alone: with the
// drivers z = L u (L the Cholesky factor of their correlations, u independent standard
// normals), X = mean + A u + an independent normal residual of covariance S - A A', so
//   E_W[X] = mean + A E_W[u],  Cov_W[X] = S - A A' + A Cov_W[u] A'.
// The moments of u under W are integrals over one to three dimensions, nested, each over
// [-8, 8] (the normal mass beyond is below 1.3e-15) in panels of width 2 with 20-point
// Gauss-Legendre rules, split where |z| of a MID or TAIL factor turns: the shares,
// means, SDs and correlations to better than 1e-12 relative.

struct MissingVariableFigures {
    double expected_share = 0;  // P(the value is missing)
    double full_mean = 0;       // of the whole cell
    double full_sd = 0;
    double complete_mean = 0;  // of the cases whose value is present
    double complete_sd = 0;
};

struct MissingCellFigures {
    std::vector<MissingVariableFigures> variables;  // [v - 1]
    // Pairs in PopulationModel::pooled_correlations' order; nothing for a pair with a
    // variable that cannot vary among the cases counted.
    std::vector<std::optional<double>> full_correlations;
    // Over the cases with both values present.
    std::vector<std::optional<double>> pairwise_correlations;
    // Over the cases with every value present; nothing when the variables with rules
    // have more than three drivers between them (the integral's dimension).
    bool listwise = false;
    double complete_share = 0;           // P(a case is complete)
    double expected_complete_cases = 0;  // CellN times that
    std::vector<double> listwise_means;  // [v - 1]
    std::vector<double> listwise_sds;
    std::vector<std::optional<double>> listwise_correlations;
};

// Per cell c at [c - 1], for a plan made for this design's NumVars and NumCells
// (PlanMissingValues). A driver whose SD is 0 in the cell has z = 0.
[[nodiscard]] std::vector<MissingCellFigures> ComputeMissingFigures(const DesignState& design,
                                                                    const PopulationModel& model,
                                                                    const MissingPlan& plan);

// The weighted moments themselves, for a cell's scores of these means and covariance
// (n x n, row by row): the probability that every variable in `needed` (0-based) is
// present, and the means and covariance of the scores among such cases. `rules` are the
// plan's variables [v - 1] with shares and shifts already taken for the cell.
struct MissingRuleInCell {
    bool active = false;
    MissingMechanism mechanism = MissingMechanism::Mcar;
    MissingType type = MissingType::Right;
    int driver = 0;  // 1-based; 0 under MCAR
    double share = 0;
    double shift = 0;
};
struct PresentMoments {
    double probability = 0;
    std::vector<double> means;
    std::vector<double> covariance;  // n x n
};
[[nodiscard]] std::optional<PresentMoments> MomentsWhenPresent(const std::vector<double>& means,
                                                               const std::vector<double>& covariance,
                                                               const std::vector<MissingRuleInCell>& rules,
                                                               const std::vector<int>& needed);

}  // namespace vorn
