#include "truth/effects.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generate/generator.h"
#include "support/factorial_design.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"

namespace vorn {
namespace {

using vorn::testing::FactorialDesign;
using vorn::testing::SetCellMean;

PopulationEffects EffectsOf(const DesignState& design, int criterion = 0) {
    return ComputePopulationEffects(design, ComputePopulationModel(design), criterion);
}

TEST(EffectsTest, EqualCellSizesGiveNTimesFSquared) {
    // 2 x 2, 10 cases a cell, SD 2; factor 1's levels differ by 1: f^2 = 0.5^2 / 2^2.
    auto design = FactorialDesign({2, 2}, {10, 10, 10, 10}, 1);
    design->VarParams.PopSD[1] = 2;
    SetCellMean(*design, 3, 1, 1);
    SetCellMean(*design, 4, 1, 1);
    const PopulationEffects effects = EffectsOf(*design);
    ASSERT_EQ(effects.variables.size(), 1u);
    const std::vector<PopulationEffect>& e = effects.variables[0].effects;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].effect, "F1");
    EXPECT_EQ(e[0].df1, 1);
    EXPECT_EQ(e[0].df2, 36);
    EXPECT_NEAR(e[0].lambda, 40 * 0.0625, 1e-12);
    EXPECT_NEAR(e[0].f, 0.25, 1e-12);
    EXPECT_NEAR(e[0].partial_eta_sq, 2.5 / 42.5, 1e-12);
    // R: pf(qf(.95, 1, 36), 1, 36, ncp = 2.5, lower.tail = FALSE), and with .99
    EXPECT_NEAR(e[0].power_05, 0.33713292618559826, 1e-8);
    EXPECT_NEAR(e[0].power_01, 0.14311168683585154, 1e-8);
    // No effect: the power is the level.
    EXPECT_EQ(e[2].effect, "F1:F2");
    EXPECT_NEAR(e[1].lambda, 0, 1e-12);
    EXPECT_NEAR(e[2].power_05, 0.05, 1e-12);
    EXPECT_NEAR(e[2].power_01, 0.01, 1e-12);
    EXPECT_FALSE(effects.variables[0].approximate);
}

TEST(EffectsTest, UnequalCellSizesMatchRTypeThree) {
    // R: mu <- c(10, 11, 12, 10.5, 13, 11); n <- c(3, 2, 4, 3, 1, 2) * 4
    //    A <- factor(rep(c(1,1,1,2,2,2), n)); B <- factor(rep(c(1,2,3,1,2,3), n))
    //    y <- unlist(mapply(function(m, k) m + c(-1, 1, rep(0, k - 2)), mu, n))  # cell means mu
    //    a <- drop1(lm(y ~ A * B, contrasts = list(A = contr.sum, B = contr.sum)), . ~ ., test = "F")
    //    lambda <- a[["Sum of Sq"]][-1] / 1.5^2
    //    pf(qf(.95, d1, 54), d1, 54, ncp = lambda, lower.tail = FALSE) for d1 = 1, 2, 2 (and .99)
    const double mu[] = {10, 11, 12, 10.5, 13, 11};
    auto design = FactorialDesign({2, 3}, {12, 8, 16, 12, 4, 8}, 1);
    design->VarParams.PopSD[1] = 1.5;
    for (int c = 1; c <= 6; ++c)
        SetCellMean(*design, c, 1, mu[c - 1]);
    const std::vector<PopulationEffect> e = EffectsOf(*design).variables[0].effects;
    ASSERT_EQ(e.size(), 3u);
    const double lambda[] = {1.3714285714285706, 13.0229276895943595, 7.4920634920634894};
    const double power_05[] = {0.21000686264328877, 0.89146955644997083, 0.66109347938840823};
    const double power_01[] = {0.07499575476854789, 0.71841168739740535, 0.40842169548638452};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(e[i].effect);
        EXPECT_EQ(e[i].df2, 54);
        EXPECT_NEAR(e[i].lambda, lambda[i], 1e-10 * lambda[i]);
        EXPECT_NEAR(e[i].f, std::sqrt(lambda[i] / 60), 1e-10);
        EXPECT_NEAR(e[i].power_05, power_05[i], 1e-8);
        EXPECT_NEAR(e[i].power_01, power_01[i], 1e-8);
    }
}

TEST(EffectsTest, CensoredVariablesAreApproximate) {
    auto design = FactorialDesign({2}, {20, 20}, 2);
    design->VarParams.MinScore[2] = -0.5;
    SetCellMean(*design, 2, 2, 1);
    const PopulationModel model = ComputePopulationModel(*design);
    const PopulationEffects effects = ComputePopulationEffects(*design, model);
    EXPECT_FALSE(effects.variables[0].approximate);
    EXPECT_TRUE(effects.variables[1].approximate);
    // The censored cell means and SDs are the model's: with two cells of 20 the effect's
    // SS is (m2 - m1)^2 / (1/20 + 1/20), over the cells' variances pooled with weights n - 1.
    const CensoredMoments& a = model.cells[0][1];
    const CensoredMoments& b = model.cells[1][1];
    const double variance = (a.sd * a.sd + b.sd * b.sd) / 2;
    EXPECT_NEAR(effects.variables[1].effects[0].lambda, 10 * (b.mean - a.mean) * (b.mean - a.mean) / variance, 1e-10);
}

TEST(EffectsTest, PopulationRegressionFromTheCorrelations) {
    // R: R <- matrix(c(1, .3, .3, 1), 2); beta <- solve(R, c(.5, .4)); sum(beta * c(.5, .4))
    auto design = FactorialDesign({1}, {50}, 3);
    const double sd[] = {2, 3, 5};
    for (int v = 1; v <= 3; ++v)
        design->VarParams.PopSD[v] = sd[v - 1];
    design->GenCorrMatrix[2][1] = 0.3;
    design->GenCorrMatrix[3][1] = 0.5;
    design->GenCorrMatrix[3][2] = 0.4;
    const PopulationEffects effects = EffectsOf(*design);
    EXPECT_TRUE(effects.variables.empty());
    ASSERT_TRUE(effects.regression);
    const PopulationRegression& r = *effects.regression;
    EXPECT_EQ(r.criterion, 3);
    EXPECT_NEAR(r.coefficients[0].beta, 0.41758241758241760, 1e-12);
    EXPECT_NEAR(r.coefficients[1].beta, 0.27472527472527469, 1e-12);
    EXPECT_NEAR(r.coefficients[0].b, 0.41758241758241760 * 5 / 2, 1e-12);
    EXPECT_NEAR(r.coefficients[1].b, 0.27472527472527469 * 5 / 3, 1e-12);
    EXPECT_NEAR(r.r_squared, 0.31868131868131866, 1e-12);
    // Another criterion: variable 1 on 2 and 3, beta = solve(matrix(c(1, .4, .4, 1), 2), c(.3, .5))
    //   = 0.11904761904761904 0.45238095238095238
    const PopulationEffects other = EffectsOf(*design, 1);
    EXPECT_NEAR(other.regression->coefficients[0].beta, 0.11904761904761904, 1e-12);
    EXPECT_NEAR(other.regression->coefficients[1].beta, 0.45238095238095238, 1e-12);
}

// The generator against the computed power: 10000 data sets of a 2 x 2 design with
// cells of 6, 10, 8 and 12 cases, made from seeds 1..10000. Variable 1 has a main effect
// of factor 1 and an interaction, variable 2 no effect at all (its rejection rate is
// the type I error). Each rate lies within 3.5 binomial standard errors of the
// computed power (about 0.005 at a power of .45, so a lambda that misses by a tenth
// fails). The seeds are fixed, so the outcome is too.
TEST(EffectsTest, MonteCarloPowerAndTypeOneError) {
    auto design = FactorialDesign({2, 2}, {6, 10, 8, 12}, 2);
    const double means[] = {0, 0.5, 1.2, 0.6};
    for (int c = 1; c <= 4; ++c)
        SetCellMean(*design, c, 1, means[c - 1]);
    const PopulationModel model = ComputePopulationModel(*design);
    const PopulationEffects effects = ComputePopulationEffects(*design, model);
    constexpr int kReplications = 10000;
    // [variable][effect][alpha]
    int rejected[2][3][2] = {};
    for (int seed = 1; seed <= kReplications; ++seed) {
        design->GeneratorState = -seed;
        GenerateData(*design, 1);
        const AnswerKey key = ComputeAnswerKey(*design, model, effects);
        for (int v = 0; v < 2; ++v)
            for (int e = 0; e < 3; ++e) {
                const double p = *key.tests->anova[static_cast<std::size_t>(v)].rows[static_cast<std::size_t>(e)].p;
                rejected[v][e][0] += p < 0.05;
                rejected[v][e][1] += p < 0.01;
            }
    }
    for (int v = 0; v < 2; ++v)
        for (int e = 0; e < 3; ++e) {
            const PopulationEffect& expected =
                effects.variables[static_cast<std::size_t>(v)].effects[static_cast<std::size_t>(e)];
            const double power[] = {expected.power_05, expected.power_01};
            for (int a = 0; a < 2; ++a) {
                const double rate = static_cast<double>(rejected[v][e][a]) / kReplications;
                const double se = std::sqrt(power[a] * (1 - power[a]) / kReplications);
                SCOPED_TRACE(::testing::Message()
                             << "variable " << v + 1 << " " << expected.effect << " alpha " << (a == 0 ? ".05" : ".01")
                             << ": rate " << rate << ", power " << power[a]);
                EXPECT_LT(std::fabs(rate - power[a]) / se, 3.5);
            }
        }
    // Variable 1's effects are real ones, not the level.
    EXPECT_GT(effects.variables[0].effects[0].power_05, 0.3);
    EXPECT_NEAR(effects.variables[1].effects[0].power_05, 0.05, 1e-12);
}

}  // namespace
}  // namespace vorn
