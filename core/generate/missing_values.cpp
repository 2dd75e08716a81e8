/*
 * Connects the missing-value settings of a design to the plan that draws them. MissingRules turns
 * the settings into rules, and MarkMissingValues plans these, walks the cases cell by cell,
 * standardizes their scores and stores the drawn flags in the design. It reads Deviates,
 * ObservedSD and the cell means, so those must be final before it runs. CheckMissingDrivers is a
 * separate check on the settings that draws nothing.
 */
#include "generate/missing_values.h"

#include <array>
#include <string>

#include "base/errors.h"
#include "design/design_names.h"
#include "numeric/extended.h"
#include "numeric/missing_mechanism.h"
#include "numeric/random_source.h"

namespace vorn {

std::vector<MissingRule> MissingRules(const MissingSettings& settings, int num_vars, int num_cells) {
    std::vector<MissingRule> rules;
    for (const VariableMissing& variable : settings.variables) {
        if (variable.variable > num_vars)
            continue;
        MissingRule rule{variable.variable, variable.mechanism, variable.type, variable.driver, {}};
        for (int c = 1; c <= num_cells; ++c)
            rule.shares.push_back(variable.ShareOf(c));
        // With no cells the loop above adds nothing; the variable's general share, or 0 where
        // unset, goes in so that its range is still checked.
        if (num_cells == 0)
            rule.shares.push_back(variable.share.value_or(0));
        rules.push_back(std::move(rule));
    }
    return rules;
}

void MarkMissingValues(DesignState& design, Int32 seed_state) {
    const int num_vars = design.NumVars;
    const int num_factors = design.NumFactors;
    const int num_cells = design.NumCells();
    Expected<MissingPlan> planned =
        PlanMissingValues(MissingRules(design.Extensions.missing, num_vars, num_cells), num_vars, num_cells);
    const MissingPlan& plan = planned.ValueOrThrow();
    // Comes after the plan is accepted, so refused rules leave the old flags in place.
    design.MissingValues.assign(static_cast<std::size_t>(design.TotalCases) * static_cast<std::size_t>(num_vars), 0);
    RandomModuleState module{};
    Int32 state = MissingStreamState(seed_state);
    std::array<Extended, kMaxVars> z{};
    std::array<bool, kMaxVars> missing{};
    int i = 0;
    // Follows the cells' layout and stops at TotalCases. With cell sizes 3 and 4 and 5 cases in
    // total, cases 1 to 3 use cell 1 and cases 4 and 5 use cell 2.
    for (int c = 1; c <= num_cells && i < design.TotalCases; ++c) {
        const auto& cell_row = design.CellTable[c];
        for (int n = 0; n < design.CellN[c] && i < design.TotalCases; ++n) {
            ++i;
            for (int v = 1; v <= num_vars; ++v) {
                const double sd = design.ObservedSD[v];
                // The cell's mean for v sits at column num_factors + 1 + v. A score of 12 with
                // mean 10 and SD 4 gives z = 0.5.
                z[static_cast<std::size_t>(v - 1)] =
                    sd == 0 ? Extended(0.0)
                            : (Extended(design.Deviates(v, i)) - cell_row[num_factors + 1 + v]) / Extended(sd);
            }
            DrawMissingOfCase(plan, c, z.data(), module, state, missing.data());
            // Flags lie case after case, from index 0: with 3 variables, case 2 of variable 1 is
            // at (2 - 1) * 3 + 0 = 3.
            for (int v = 1; v <= num_vars; ++v)
                design.MissingValues[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(num_vars) +
                                     static_cast<std::size_t>(v - 1)] = missing[static_cast<std::size_t>(v - 1)];
        }
    }
}

void CheckMissingDrivers(const DesignState& design) {
    for (const VariableMissing& rule : design.Extensions.missing.variables) {
        if (rule.variable < 1 || rule.variable > design.NumVars || rule.mechanism == MissingMechanism::Mcar)
            continue;
        // MNAR makes the variable its own driver, so a skewed variable cannot have an MNAR rule,
        // though it can have an MCAR one.
        const int driver = rule.mechanism == MissingMechanism::Mar ? rule.driver : rule.variable;
        if (design.Extensions.shapes.Of(driver).skewed)
            throw InputError("Cannot generate data: the missing values of " + VariableName(design, rule.variable) +
                             " are driven by " + VariableName(design, driver) +
                             ", whose score is skewed; a mechanism needs a normal driver.");
    }
}

}  // namespace vorn
