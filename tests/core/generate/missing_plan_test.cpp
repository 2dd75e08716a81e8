/*
 * Checks how missing-value rules become a plan and how that plan blanks scores. PlanMissingValues
 * takes the rules with the number of variables and cells, and gives back either an input error or
 * one entry per variable holding its shares, shifts and driver. The first test pins the error
 * texts, the second feeds solved shifts back into ExpectedMissingShare, and the last draws
 * simulated cases through DrawMissingOfCase and compares them with MomentsWhenPresent. Rules and
 * drivers number variables from 1, while the plan's vector and the blank flags count from 0.
 */
#include "generate/missing_plan.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "truth/missing_figures.h"

namespace vorn {
namespace {

// Fills the rule by position, so the order here must follow the order of MissingRule's members.
// Tests pass driver 0 where the mechanism takes none.
MissingRule Rule(int variable, MissingMechanism mechanism, MissingType type, int driver, std::vector<double> shares) {
    return {variable, mechanism, type, driver, std::move(shares)};
}

TEST(MissingPlanTest, RefusesBadRulesNamingTheField) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto mcar = MissingMechanism::Mcar;
    const auto mar = MissingMechanism::Mar;
    const auto mnar = MissingMechanism::Mnar;
    const auto right = MissingType::Right;
    struct Case {
        std::vector<MissingRule> rules;
        std::string message;
    };
    // Each entry breaks one rule of the input, and the message is compared in full, so a change of
    // wording or number format in the planner must be repeated here.
    const Case cases[] = {
        {{Rule(4, mcar, right, 0, {0.1})}, "Missing values, variable: 4 is not a variable of the design (1 to 3)"},
        {{Rule(2, mcar, right, 0, {0.1}), Rule(2, mnar, right, 0, {0.2})},
         "Missing values of Var02, variable: a second rule for the same variable"},
        {{Rule(1, mcar, right, 0, {1.0})}, "Missing values of Var01, share: 1 lies outside [0, 1)"},
        {{Rule(1, mnar, right, 0, {0.2, -0.1})}, "Missing values of Var01, share: -0.1 lies outside [0, 1)"},
        {{Rule(3, mcar, right, 0, {nan})}, "Missing values of Var03, share: not a number"},
        {{Rule(1, mcar, right, 0, {0.1, 0.2, 0.3})},
         "Missing values of Var01, share: 3 shares for 2 cells (give one, or one per cell)"},
        {{Rule(2, mar, right, 2, {0.1})},
         "Missing values of Var02, driver: a variable cannot drive its own missing values under MAR (that is MNAR)"},
        {{Rule(2, mar, right, 7, {0.1})},
         "Missing values of Var02, driver: variable 7 does not exist (the design has 3)"},
        {{Rule(2, mar, right, 0, {0.1})},
         "Missing values of Var02, driver: variable 0 does not exist (the design has 3)"},
        {{Rule(2, mnar, right, 1, {0.1})}, "Missing values of Var02, driver: only MAR takes a driver"},
    };
    for (const Case& c : cases) {
        // The 3 variables and 2 cells given here are the figures quoted in the messages, such as
        // "(1 to 3)" and "3 shares for 2 cells".
        const Expected<MissingPlan> plan = PlanMissingValues(c.rules, 3, 2);
        // Stops the test on an accepted plan, since the next lines read its error.
        ASSERT_FALSE(plan.Ok()) << c.message;
        EXPECT_EQ(plan.Error().message, c.message);
        EXPECT_EQ(plan.Error().kind, ErrorKind::Input);
    }
}

TEST(MissingPlanTest, PerCellSharesGetTheirOwnShifts) {
    const Expected<MissingPlan> plan =
        PlanMissingValues({Rule(2, MissingMechanism::Mar, MissingType::Tail, 1, {0.3, 0.0, 0.1})}, 2, 3);
    ASSERT_TRUE(plan.Ok());
    const MissingPlanVariable& v = plan.Value().variables[1];
    EXPECT_FALSE(plan.Value().variables[0].active);
    ASSERT_TRUE(v.active);
    EXPECT_EQ(v.driver, 1);
    // Cell index 1 has a share of 0 and is skipped, so the test says nothing about its shift.
    for (const std::size_t c : {0U, 2U})
        EXPECT_NEAR(static_cast<double>(ExpectedMissingShare(MissingType::Tail, v.shifts[c])), v.shares[c], 1e-12);
    // A share for the whole design reaches every cell.
    const Expected<MissingPlan> whole =
        PlanMissingValues({Rule(1, MissingMechanism::Mnar, MissingType::Mid, 0, {0.2})}, 1, 3);
    ASSERT_TRUE(whole.Ok());
    EXPECT_EQ(whole.Value().variables[0].shares, (std::vector<double>{0.2, 0.2, 0.2}));
    // The MNAR rule was given driver 0, and the plan names the variable itself, number 1, as its
    // driver.
    EXPECT_EQ(whole.Value().variables[0].driver, 1);
}

// Scores of one cell, three variables: z1; z2 correlated .6 with z1; z3 independent.
struct Case3 {
    Extended z[3];
};
// Takes three deviates from the stream per row. The weights keep the second score at unit
// variance, 0.36 + 0.64 = 1, with covariance 0.6 to the first.
Case3 DrawScores(RandomModuleState& module, Int32& state) {
    const double a = NormalDeviate(module, state);
    const double b = NormalDeviate(module, state);
    const double c = NormalDeviate(module, state);
    return {{Extended(a), Extended(0.6 * a + 0.8 * b), Extended(c)}};
}

// Monte Carlo with fixed seeds: for every mechanism and type, the share missing and the
// complete-case mean of variable 2 within 4 standard errors of the population figures.
TEST(MissingPlanTest, DrawsMeetTheFiguresForEveryMechanismAndType) {
    constexpr int kCases = 40000;
    const std::vector<double> means{0, 0, 0};
    // Row by row, the 3 x 3 matrix that DrawScores produces; the two must change together or the
    // expected figures no longer describe the draws.
    const std::vector<double> covariance{1, 0.6, 0, 0.6, 1, 0, 0, 0, 1};
    struct Case {
        MissingMechanism mechanism;
        MissingType type;
        int driver;
    };
    const Case cases[] = {
        {MissingMechanism::Mcar, MissingType::Right, 0}, {MissingMechanism::Mar, MissingType::Right, 1},
        {MissingMechanism::Mar, MissingType::Left, 1},   {MissingMechanism::Mar, MissingType::Mid, 1},
        {MissingMechanism::Mar, MissingType::Tail, 1},   {MissingMechanism::Mnar, MissingType::Right, 0},
        {MissingMechanism::Mnar, MissingType::Left, 0},  {MissingMechanism::Mnar, MissingType::Mid, 0},
        {MissingMechanism::Mnar, MissingType::Tail, 0},
    };
    const double share = 0.35;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mechanism) * 10 + static_cast<int>(c.type));
        // Variable 3 MCAR beside it, so the draws of one case are two, in order.
        const Expected<MissingPlan> plan =
            PlanMissingValues({Rule(2, c.mechanism, c.type, c.driver, {share}),
                               Rule(3, MissingMechanism::Mcar, MissingType::Right, 0, {0.2})},
                              3, 1);
        ASSERT_TRUE(plan.Ok());
        const MissingPlanVariable& v2 = plan.Value().variables[1];
        // Entry 0 stays at its defaults because variable 1 has no rule.
        std::vector<MissingRuleInCell> rules(3);
        rules[1] = {true, v2.mechanism, v2.type, v2.driver, share, static_cast<double>(v2.shifts[0])};
        rules[2] = {true, MissingMechanism::Mcar, MissingType::Right, 0, 0.2, 0};
        const PresentMoments expected = *MomentsWhenPresent(means, covariance, rules, {1});

        // Scores and blanks each have their own generator and state, so drawing blanks cannot
        // shift the scores. Both restart for each mechanism and type, which therefore all see the
        // same 40000 rows.
        RandomModuleState scores_module;
        Int32 scores = -20261231;
        RandomModuleState missing_module;
        Int32 missing_state = MissingStreamState(20261231);
        int missing = 0;
        double sum = 0;
        for (int i = 0; i < kCases; ++i) {
            const Case3 row = DrawScores(scores_module, scores);
            bool blank[3];
            DrawMissingOfCase(plan.Value(), 1, row.z, missing_module, missing_state, blank);
            EXPECT_FALSE(blank[0]);
            if (blank[1])
                ++missing;
            else
                sum += static_cast<double>(row.z[1]);
        }
        // Binomial standard error: sqrt(0.35 * 0.65 / 40000) is about 0.0024, so the share may
        // miss by about 0.0095.
        const double error = std::sqrt(share * (1 - share) / kCases);
        EXPECT_NEAR(missing / double(kCases), share, 4 * error);
        const int present = kCases - missing;
        // Index 4 is row 1, column 1 of the 3 x 3 matrix: the variance of variable 2 among the
        // cases where it is present.
        const double sd = std::sqrt(expected.covariance[4]);
        EXPECT_NEAR(sum / present, expected.means[1], 4 * sd / std::sqrt(present));
    }
}

}  // namespace
}  // namespace vorn
