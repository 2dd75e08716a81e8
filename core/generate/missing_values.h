#pragma once

#include <vector>

#include "base/int32.h"
#include "design/design_state.h"
#include "generate/missing_plan.h"

namespace vorn {

// The rules of the setup file's settings for a design of `num_vars` variables and
// `num_cells` cells: one per variable with settings, its shares one per cell (ShareOf).
// Settings of variables beyond num_vars are kept but not used, as names are, so that
// shrinking and growing a design in step 1 does not lose them.
[[nodiscard]] std::vector<MissingRule> MissingRules(const MissingSettings& settings, int num_vars, int num_cells);

// Throws InputError, changing nothing, when a MAR or MNAR rule of variables
// 1..NumVars is driven by a skewed score: the logistic's shift is solved for a normal
// driver, so such a share would miss its target.
void CheckMissingDrivers(const DesignState& design);

// Marks design.MissingValues for cases 1..TotalCases once GenerateData has made their
// scores and left each score before censoring in Deviates(v, i). `seed_state` is the
// GeneratorState the run started from, whose magnitude is the seed (MissingStreamState).
// A driver is standardized in its case's cell by the cell's mean and ObservedSD (z = 0
// where that SD is 0). Throws PlanMissingValues's failure for rules it refuses.
void MarkMissingValues(DesignState& design, Int32 seed_state);

}  // namespace vorn
