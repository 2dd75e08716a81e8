#pragma once

#include <vector>

#include "base/expected.h"
#include "base/int32.h"
#include "design/missing_settings.h"
#include "numeric/extended.h"
#include "numeric/missing_mechanism.h"
#include "numeric/random_source.h"

namespace vorn {

// One variable's missing values as the user states them.
struct MissingRule {
    int variable = 0;  // 1..NumVars
    MissingMechanism mechanism = MissingMechanism::Mcar;
    MissingType type = MissingType::Right;  // MAR and MNAR
    int driver = 0;                         // MAR: the driving variable; 0 for MCAR and MNAR
    // The expected share missing, each in [0, 1): one for every cell, or one per cell in
    // the cells' order.
    std::vector<double> shares;
};

// The rules made ready to draw: per variable 1..NumVars at [v - 1], whether it has a rule,
// its driver (itself under MNAR, 0 under MCAR), and per cell at [c - 1] its share and the
// shift that gives it (SolveMissingShift; unused under MCAR and for a share of 0).
//
// The driver's score z is standardized within the cell: z = (x - cell mean) / SD, x the
// observed score before censoring and rounding and the SD its within-cell SD
// (PopulationModel::uncensored_sd), so z is exactly N(0, 1) in every cell and a share
// means the same in each. Over the whole design, z would mix the cells' normals, the
// shift would depend on every cell's mean, and a cell of high means would lose most of
// its values under RIGHT whatever its own share said.
struct MissingPlanVariable {
    bool active = false;
    MissingMechanism mechanism = MissingMechanism::Mcar;
    MissingType type = MissingType::Right;
    int driver = 0;
    std::vector<double> shares;
    std::vector<Extended> shifts;
};
struct MissingPlan {
    std::vector<MissingPlanVariable> variables;
    [[nodiscard]] bool Any() const;
};

// Checks the rules and solves their shifts. Refuses, naming the variable and the field:
// a variable outside 1..num_vars or with two rules ("variable"); a share outside [0, 1)
// or not a number, or a count of shares neither 1 nor num_cells ("share"); a driver
// under MAR that is the variable itself, or that does not exist, or a driver given under
// MCAR or MNAR ("driver").
[[nodiscard]] Expected<MissingPlan> PlanMissingValues(const std::vector<MissingRule>& rules, int num_vars,
                                                      int num_cells);

// Which values of one case of cell `cell` (1..num_cells) are missing, into
// missing[v - 1]; z[v - 1] the case's standardized scores as above. The draws come from
// the missing values' own stream (MissingStreamState), made case by case in the data
// file's order and, within a case, one uniform deviate for each variable with a rule, in
// the variables' order, whatever its share in this cell: so a case's blanks depend only
// on the seed, the rules and the case's scores, and the scores on nothing here. MCAR is
// missing when u < share (both doubles), MAR and MNAR by MissingByLogit; a share of 0 is
// never missing.
void DrawMissingOfCase(const MissingPlan& plan, int cell, const Extended* z, RandomModuleState& module, Int32& state,
                       bool* missing);

}  // namespace vorn
