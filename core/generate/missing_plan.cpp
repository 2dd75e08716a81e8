/*
 * Turns the stated missing-value rules into a plan per variable, then draws from that plan which
 * values of a case are blank. PlanMissingValues checks each rule, files it in its variable's slot
 * and solves the shifts ahead of time, so DrawMissingOfCase neither checks nor solves while cases
 * are drawn. A draw leaves the plan as it is and advances the caller's random state, so the order
 * of the calls decides which deviates a case gets.
 */
#include "generate/missing_plan.h"

#include <cmath>
#include <string>

#include "design/var_label.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

Failure FieldRefusal(int variable, const char* field, const std::string& what) {
    return Refused("Missing values of " + VarLabel(variable) + ", " + field + ": " + what);
}

}  // namespace

bool MissingPlan::Any() const {
    for (const MissingPlanVariable& v : variables)
        if (v.active)
            return true;
    return false;
}

// Stops at the first refusal, so a list with several bad rules reports one of them. Rules may come
// in any order, as each is stored by its variable's number; a variable without a rule keeps an
// inactive slot.
Expected<MissingPlan> PlanMissingValues(const std::vector<MissingRule>& rules, int num_vars, int num_cells) {
    MissingPlan plan;
    plan.variables.resize(static_cast<std::size_t>(num_vars));
    for (const MissingRule& rule : rules) {
        if (rule.variable < 1 || rule.variable > num_vars)
            return Refused("Missing values, variable: " + std::to_string(rule.variable) +
                           " is not a variable of the design (1 to " + std::to_string(num_vars) + ")");
        MissingPlanVariable& target = plan.variables[static_cast<std::size_t>(rule.variable - 1)];
        // The flag is set only once a rule has passed its checks, so finding it set means an
        // earlier rule took this variable.
        if (target.active)
            return FieldRefusal(rule.variable, "variable", "a second rule for the same variable");
        if (rule.shares.size() != 1 && rule.shares.size() != static_cast<std::size_t>(num_cells))
            return FieldRefusal(rule.variable, "share",
                                std::to_string(rule.shares.size()) + " shares for " + std::to_string(num_cells) +
                                    " cells (give one, or one per cell)");
        for (const double share : rule.shares) {
            if (std::isnan(share))
                return FieldRefusal(rule.variable, "share", "not a number");
            if (!(share >= 0 && share < 1))
                return FieldRefusal(rule.variable, "share", GeneralNumberText(share, '.') + " lies outside [0, 1)");
        }
        // Stays 0 for MCAR, whose draw reads no score. For MAR and MNAR it ends within
        // 1..num_vars, which the index z[driver - 1] in DrawMissingOfCase relies on.
        int driver = 0;
        if (rule.mechanism == MissingMechanism::Mar) {
            if (rule.driver == rule.variable)
                return FieldRefusal(rule.variable, "driver",
                                    "a variable cannot drive its own missing values under MAR (that is MNAR)");
            if (rule.driver < 1 || rule.driver > num_vars)
                return FieldRefusal(rule.variable, "driver",
                                    "variable " + std::to_string(rule.driver) + " does not exist (the design has " +
                                        std::to_string(num_vars) + ")");
            driver = rule.driver;
        } else {
            if (rule.driver != 0)
                return FieldRefusal(rule.variable, "driver", "only MAR takes a driver");
            if (rule.mechanism == MissingMechanism::Mnar)
                driver = rule.variable;
        }
        target.active = true;
        target.mechanism = rule.mechanism;
        target.type = rule.type;
        target.driver = driver;
        // A single share is spread over the cells so that the draw can index by cell alone.
        if (rule.shares.size() == 1)
            target.shares.assign(static_cast<std::size_t>(num_cells), rule.shares.front());
        else
            target.shares = rule.shares;
        target.shifts.assign(target.shares.size(), Extended(0.0));
        // Cells that share a share share the shift: solve each value once.
        for (std::size_t c = 0; c < target.shares.size(); ++c) {
            if (rule.mechanism == MissingMechanism::Mcar || target.shares[c] == 0)
                continue;
            // Looks for an earlier cell with an equal share. With shares 0.1, 0.2, 0.1 the third
            // cell stops at same = 0 and copies that shift; the second reaches same == c and
            // solves its own.
            std::size_t same = 0;
            while (same < c && target.shares[same] != target.shares[c])
                ++same;
            target.shifts[c] = same < c ? target.shifts[same] : SolveMissingShift(rule.type, target.shares[c]);
        }
    }
    return plan;
}

// z must be filled for the whole case before the call, since a driver may come later in the order
// than the variable it blanks.
void DrawMissingOfCase(const MissingPlan& plan, int cell, const Extended* z, RandomModuleState& module, Int32& state,
                       bool* missing) {
    const auto at = static_cast<std::size_t>(cell - 1);
    for (std::size_t v = 0; v < plan.variables.size(); ++v) {
        const MissingPlanVariable& rule = plan.variables[v];
        missing[v] = false;
        if (!rule.active)
            continue;
        // Drawn before the share is looked at: skipping it for a share of 0 would move the later
        // draws along the stream.
        const double u = UniformDeviate(module, state);
        const double share = rule.shares[at];
        if (share == 0)
            continue;
        if (rule.mechanism == MissingMechanism::Mcar)
            missing[v] = u < share;
        else
            missing[v] = MissingByLogit(u, rule.type, rule.shifts[at], z[rule.driver - 1]);
    }
}

}  // namespace vorn
