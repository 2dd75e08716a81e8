#pragma once

#include <array>
#include <optional>
#include <vector>

#include "design/design_state.h"
#include "numeric/fleishman.h"

namespace vorn {

// How GenerateData makes a design with score shapes or correlations meant as written
// (DesignExtensions::shapes): the polynomial of each skewed variable's true score, and
// the factors of the normal-scale correlations that the scores' requested correlations
// need, one per distinct set of cell means (the correlation of scores with limits as
// written depends on where the mean lies between them). Made by PlanScoreShapes
// (truth/score_plan.h), which refuses what cannot be made.
struct ShapedPlan {
    // Variable v's true score is shapes[v]'s polynomial of its normal-scale true score;
    // normal where empty.
    std::array<std::optional<FleishmanCoefficients>, kMaxVars + 1> shapes;
    // Lower-triangular factors packed as CholeskyFactor leaves them
    // (PackedIndex(r, c), r >= c), each of NumVars(NumVars + 1)/2 + 1 entries.
    std::vector<std::vector<double>> factors;
    // The factor of cell c (1..NumCells) at factor_of_cell[c].
    std::array<int, kMaxCells + 1> factor_of_cell{};
};

}  // namespace vorn
