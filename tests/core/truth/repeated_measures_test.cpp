#include "truth/repeated_measures.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_names.h"
#include "generate/generator.h"
#include "support/factorial_design.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"

namespace vorn {
namespace {

using vorn::testing::FactorialDesign;
using vorn::testing::SetCases;
using vorn::testing::SetCellMean;

// The figures below come from base R, which has neither afex nor car. For a fit
//   fit <- lm(Y ~ A, contrasts = list(A = "contr.sum"))
// on the wide matrix Y, anova(fit, M = ~ time, X = ~ 1, idata = data.frame(time =
// factor(1:3)), test = "Spherical") gives F, p and the Greenhouse-Geisser and
// Huynh-Feldt p values with the epsilons of R's stats:::sphericity, whose
//   HF.eps <- ((n + 1) * pp * GG.eps - 2) / (pp * (n - pp * GG.eps))
// (n the residual df) is the formula afex and car use; its p values take min(1, HF).
// Those tests are sequential, which equals type III for equal cell sizes; for unequal
// ones the type III sums of squares come from each contrast column z of Y %*%
// contr.poly(3) (another basis than the code's) through
//   typeIII <- function(z, d, form) {  # intercept SS, then drop1's, then the error SS
//     full <- lm(update(form, z ~ .), data = d, contrasts = <contr.sum for each factor>)
//     X <- model.matrix(full)
//     c(sum(resid(lm(z ~ 0 + X[, -1]))^2) - sum(resid(full)^2),
//       drop1(full, . ~ ., test = "F")[["Sum of Sq"]][-1], sum(resid(full)^2))
//   }
// summed over the columns, and the epsilons from the eigenvalues l of
// t(M) %*% crossprod(resid(fit)) %*% M: sum(l)^2 / sum(l^2) / q.

void ExpectRelative(double computed, double expected, const std::string& what) {
    EXPECT_NEAR(computed, expected, 1e-9 * std::fabs(expected)) << what;
}

void SetWithin(DesignState& design, const std::vector<int>& levels) {
    design.Extensions.within.factors.clear();
    for (const int k : levels)
        design.Extensions.within.factors.push_back({"", k, {}});
}

WithinCellSums SumsOf(const DesignState& design) { return TestSums(ComputeAnswerKey(design)); }

// One row of R's figures: SS, error SS, F, p, and for a within effect the epsilons and
// corrected p values (nothing where R's table does not state one).
struct Expected {
    const char* effect;
    double ss, error_ss;
    int df, error_df;
    double f, p;
    double gg, hf, p_gg, p_hf;
};

void ExpectRows(const ObservedRepeatedTests& tests, const std::vector<Expected>& table) {
    ASSERT_EQ(tests.rows.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Expected& e = table[i];
        const RepeatedTestRow& row = tests.rows[i];
        SCOPED_TRACE(e.effect);
        EXPECT_EQ(row.effect, e.effect);
        EXPECT_EQ(row.df, e.df);
        EXPECT_EQ(row.error_df, e.error_df);
        ExpectRelative(row.ss, e.ss, "ss");
        ExpectRelative(row.error_ss, e.error_ss, "error ss");
        ExpectRelative(row.partial_eta_sq, e.ss / (e.ss + e.error_ss), "eta");
        if (!std::isnan(e.f)) {
            ExpectRelative(row.f, e.f, "F");
            ExpectRelative(row.p, e.p, "p");
        }
        EXPECT_EQ(row.within, !std::isnan(e.gg));
        if (std::isnan(e.gg))
            continue;
        ASSERT_TRUE(row.gg_epsilon && row.hf_epsilon && row.p_gg && row.p_hf);
        ExpectRelative(*row.gg_epsilon, e.gg, "GG");
        ExpectRelative(*row.hf_epsilon, e.hf, "HF");
        if (!std::isnan(e.p_gg)) {
            ExpectRelative(*row.p_gg, e.p_gg, "GG p");
            ExpectRelative(*row.p_hf, e.p_hf, "HF p");
        }
    }
}

constexpr double kNone = std::nan("");

// Two groups of 4 cases over three variables (the R lines below).
const std::vector<std::vector<double>> kMixedCases = {{5.1, 6.0, 7.2}, {4.3, 5.5, 5.9}, {6.2, 6.8, 8.1},
                                                      {5.0, 5.2, 6.6}, {4.8, 4.9, 5.3}, {6.1, 5.7, 6.4},
                                                      {5.5, 6.3, 5.8}, {4.2, 4.6, 5.1}};

TEST(RepeatedMeasuresTest, MixedDesignMatchesR) {
    // A 2 x 3 mixed design, 4 cases a group. R:
    //   Y <- rbind(c(5.1,6.0,7.2), c(4.3,5.5,5.9), c(6.2,6.8,8.1), c(5.0,5.2,6.6),
    //              c(4.8,4.9,5.3), c(6.1,5.7,6.4), c(5.5,6.3,5.8), c(4.2,4.6,5.1))
    //   A <- factor(rep(1:2, c(4, 4)))
    //   anova(fit, M = ~ time, ...) as above: GG .72649, HF .89849;
    //   summary(aov(score ~ A * time + Error(id / time), data = long)) for the SS: time
    //   5.34333, A:time 1.72, residual 1.07; A 2.16 of residual 9.705 on the cases'
    //   means, which is 6.48 of 29.115 on their sums (typeIII(rowSums(Y), d, ~ A)).
    auto design = FactorialDesign({2}, {4, 4}, 3);
    SetCases(*design, kMixedCases);
    SetWithin(*design, {3});
    ASSERT_TRUE(HasRepeatedMeasures(*design));
    const double gg = 0.72649012225559428;
    const double hf = 0.89848539823420448;
    ExpectRows(ComputeObservedRepeatedTests(*design, SumsOf(*design)),
               {
                   // summary(aov(...))$"Error: id": F 1.33539; pf(6.48 / (29.115 / 6), 1, 6, lower.tail = FALSE)
                   {"F1", 6.4799999999999898, 29.115000000000016, 1, 6, 6.48 / (29.115 / 6), 0.29178265522361291, kNone,
                    kNone, kNone, kNone},
                   {"within1", 5.3433333333333195, 1.0700000000000005, 2, 12, 29.962616821507371,
                    2.1567499085015613e-05, gg, hf, 0.00022037977980260217, 5.0934212236522191e-05},
                   {"F1:within1", 1.7199999999999995, 1.0700000000000005, 2, 12, 9.6448598130588223,
                    0.0031818334741314114, gg, hf, 0.0088387580633651468, 0.0046384610269409338},
               });
}

TEST(RepeatedMeasuresTest, TwoWithinFactorsMatchR) {
    // One group of 6 over 2 x 3 within cells, the last factor fastest. R:
    //   Y <- rbind(c(3.1,3.9,4.6,3.5,4.8,6.0), c(2.7,3.3,4.1,3.0,4.4,5.2), c(4.0,4.2,5.5,4.4,5.9,6.8),
    //              c(3.3,4.0,4.2,3.9,4.1,5.7), c(2.9,3.6,4.9,3.2,5.0,5.5), c(3.8,3.7,5.0,4.1,5.3,6.9))
    //   fit <- lm(Y ~ 1); idata <- data.frame(W1 = factor(rep(1:2, each = 3)), W2 = factor(rep(1:3, 2)))
    //   anova(fit, M = ~W1, X = ~1, idata = idata, test = "Spherical"), then M = ~W1 + W2, X = ~W1
    //   and M = ~W1 * W2, X = ~W1 + W2; the SS from
    //   summary(aov(score ~ W1 * W2 + Error(id / (W1 * W2)), data = long)).
    //   W2's HF is 1.4169 before the cap, so its HF p is the uncorrected one.
    auto design = FactorialDesign({}, {6}, 6);
    SetCases(*design, {{3.1, 3.9, 4.6, 3.5, 4.8, 6.0},
                       {2.7, 3.3, 4.1, 3.0, 4.4, 5.2},
                       {4.0, 4.2, 5.5, 4.4, 5.9, 6.8},
                       {3.3, 4.0, 4.2, 3.9, 4.1, 5.7},
                       {2.9, 3.6, 4.9, 3.2, 5.0, 5.5},
                       {3.8, 3.7, 5.0, 4.1, 5.3, 6.9}});
    SetWithin(*design, {2, 3});
    ExpectRows(
        ComputeObservedRepeatedTests(*design, SumsOf(*design)),
        {
            {"within1", 7.9336111111111096, 0.34472222222222165, 1, 5, 115.07252215954918, 0.00012197339865558366, 1, 1,
             0.00012197339865558366, 0.00012197339865558366},
            {"within2", 21.14388888888891, 0.75944444444444437, 2, 10, 139.20629115163152, 5.011052870620065e-08,
             0.9151779286404832, 1, 1.7244891649396526e-07, 5.011052870620065e-08},
            {"within1:within2", 1.4305555555555569, 1.0261111111111116, 2, 10, 6.9707634001651719, 0.012712787451853835,
             0.73569216861052167, 0.96756159863959745, 0.024883849759985397, 0.013794110650113565},
        });
}

TEST(RepeatedMeasuresTest, UnequalCellsAreTypeThree) {
    // 2 x 2 between, cells of 3, 4, 2 and 5, by 3 within. R:
    //   Y <- rbind(c(5.0,5.8,6.9), c(4.4,5.1,6.2), c(5.6,6.6,7.0),
    //              c(4.9,5.0,5.8), c(5.3,6.1,6.0), c(4.1,4.8,5.5), c(5.8,6.0,7.1),
    //              c(6.2,6.0,6.3), c(5.1,5.9,5.5),
    //              c(4.0,5.2,6.8), c(4.6,5.5,6.1), c(5.2,6.4,7.9), c(3.9,4.4,5.6), c(4.8,6.1,6.5))
    //   d <- data.frame(A = factor(rep(c(1,1,2,2), c(3,4,2,5))), B = factor(rep(c(1,2,1,2), c(3,4,2,5))))
    //   typeIII(rowSums(Y), d, ~ A * B) and typeIII(Y %*% contr.poly(3), d, ~ A * B);
    //   anova(lm(Y ~ A * B, ...), M = ~ time, X = ~ 1, ...) for the last term, A:B:time,
    //   whose sequential test is the type III one: F 11.98813, GG .89376, HF 1.07535.
    // The type I within effect (anova.mlm's F 74.89) is not the type III one (51.67).
    auto design = FactorialDesign({2, 2}, {3, 4, 2, 5}, 3);
    SetCases(*design, {{5.0, 5.8, 6.9},
                       {4.4, 5.1, 6.2},
                       {5.6, 6.6, 7.0},
                       {4.9, 5.0, 5.8},
                       {5.3, 6.1, 6.0},
                       {4.1, 4.8, 5.5},
                       {5.8, 6.0, 7.1},
                       {6.2, 6.0, 6.3},
                       {5.1, 5.9, 5.5},
                       {4.0, 5.2, 6.8},
                       {4.6, 5.5, 6.1},
                       {5.2, 6.4, 7.9},
                       {3.9, 4.4, 5.6},
                       {4.8, 6.1, 6.5}});
    SetWithin(*design, {3});
    const double between_error = 36.606666666666662;
    const double within_error = 1.9654444444444452;
    const double gg = 0.89375558263900756;
    ExpectRows(ComputeObservedRepeatedTests(*design, SumsOf(*design)),
               {
                   {"F1", 0.00086580086582443982, between_error, 1, 10, kNone, kNone, kNone, kNone, kNone, kNone},
                   {"F2", 2.6190476190476488, between_error, 1, 10, kNone, kNone, kNone, kNone, kNone, kNone},
                   {"F1:F2", 0.0008658008658173344, between_error, 1, 10, kNone, kNone, kNone, kNone, kNone, kNone},
                   {"within1", 10.15498845598843, within_error, 2, 20, kNone, kNone, gg, 1, kNone, kNone},
                   {"F1:within1", 0.11204473304473339, within_error, 2, 20, kNone, kNone, gg, 1, kNone, kNone},
                   {"F2:within1", 0.60243434343434277, within_error, 2, 20, kNone, kNone, gg, 1, kNone, kNone},
                   {"F1:F2:within1", 2.3562005772005787, within_error, 2, 20, 11.988131152021975,
                    0.00037854438859012392, gg, 1, 0.00067894564695752935, 0.00037854438859012392},
               });
}

TEST(RepeatedMeasuresTest, UntestableEffectsAreLeftOutWithTheReason) {
    // An empty cell leaves out everything; a one-level between factor its effects;
    // scores that do not vary within the cells the tests that read them.
    auto empty = FactorialDesign({2}, {3, 0}, 2);
    SetCases(*empty, {{1, 2}, {2, 3}, {3, 5}});
    SetWithin(*empty, {2});
    const ObservedRepeatedTests none = ComputeObservedRepeatedTests(*empty, SumsOf(*empty));
    EXPECT_TRUE(none.rows.empty());
    ASSERT_EQ(none.left_out.size(), 3u);
    EXPECT_EQ(none.left_out[0].reason, "Cell 2 has no cases.");

    auto one_level = FactorialDesign({1, 2}, {2, 2}, 2);
    // The differences between the two variables are the same in every case.
    SetCases(*one_level, {{1, 2}, {2, 3}, {4, 5}, {6, 7}});
    SetWithin(*one_level, {2});
    const ObservedRepeatedTests tests = ComputeObservedRepeatedTests(*one_level, SumsOf(*one_level));
    ASSERT_EQ(tests.rows.size(), 1u);
    EXPECT_EQ(tests.rows[0].effect, "F2");
    std::vector<std::string> left_out;
    for (const LeftOutTest& test : tests.left_out)
        left_out.push_back(test.effect + ": " + test.reason);
    EXPECT_EQ(
        left_out,
        (std::vector<std::string>{
            "F1: A factor of it has one level.", "F1:F2: A factor of it has one level.",
            "within1: The scores do not vary within the cells.", "F1:within1: A factor of it has one level.",
            "F2:within1: The scores do not vary within the cells.", "F1:F2:within1: A factor of it has one level."}));
}

TEST(RepeatedMeasuresTest, PopulationEffectsMatchRNoncentralF) {
    // Two groups of 5 and 7 over three variables of SD 1, 1.5 and 2 (the third of
    // reliability .8, so its error adds to its variance, not to the covariances),
    // correlated .6, .3 and .5. R:
    //   sd <- c(1, 1.5, 2); rel <- c(1, 1, 0.8); R <- matrix(c(1, .6, .3, .6, 1, .5, .3, .5, 1), 3)
    //   Sigma <- diag(sd) %*% R %*% diag(sd); diag(Sigma) <- sd^2 / rel
    //   mu <- rbind(c(10, 11, 12.5), c(10.5, 10.8, 11)); n <- c(5, 7)
    //   Y: cases with exactly these cell means; typeIII(rowSums(Y), d, ~ A), typeIII(Y %*% M, d, ~ A)
    //   M <- contr.poly(3); S <- t(M) %*% Sigma %*% M; eps <- sum(diag(S))^2 / sum(S^2) / 2
    //   lam <- c(A = hb[["A"]] / sum(Sigma), W1 = hw[["(Intercept)"]] * 2 / sum(diag(S)),
    //            AW1 = hw[["A"]] * 2 / sum(diag(S)))
    //   d1 <- c(1, 2, 2); d2 <- c(10, 20, 20)
    //   pf(qf(.95, d1, d2), e * d1, e * d2, ncp = e * lam, lower.tail = FALSE), e = c(1, eps, eps)
    //   pf(qf(.95, eps * d1, eps * d2), eps * d1, eps * d2, ncp = eps * lam, lower.tail = FALSE)
    //   (and .99)
    auto design = FactorialDesign({2}, {5, 7}, 3);
    const double sd[] = {1, 1.5, 2};
    const double mu[2][3] = {{10, 11, 12.5}, {10.5, 10.8, 11}};
    for (int v = 1; v <= 3; ++v) {
        design->VarParams.PopSD[v] = sd[v - 1];
        for (int c = 1; c <= 2; ++c)
            SetCellMean(*design, c, v, mu[c - 1][v - 1]);
    }
    design->VarParams.Reliability[3] = 0.8;
    design->VarParams.PopSD[3] = 2;
    design->GenCorrMatrix[2][1] = 0.6;
    design->GenCorrMatrix[3][1] = 0.3;
    design->GenCorrMatrix[3][2] = 0.5;
    SetWithin(*design, {3});
    const PopulationRepeatedEffects effects =
        ComputePopulationRepeatedEffects(*design, ComputePopulationModel(*design));
    ASSERT_EQ(effects.rows.size(), 3u);
    EXPECT_FALSE(effects.approximate);
    const double epsilon = 0.74003221908981065;
    const struct {
        const char* effect;
        int df1, df2;
        double lambda, power_05, power_01, gg_05, gg_01;
    } expected[] = {
        {"F1", 1, 10, 0.29473684210526907, 0.078241014698228084, 0.018415838399400097, kNone, kNone},
        {"within1", 2, 20, 7.544444444444423, 0.58695981696269361, 0.35244438837100955, 0.52410465884159074,
         0.25498486279446159},
        {"F1:within1", 2, 20, 3.4333333333333327, 0.32181944152707542, 0.15000298859133435, 0.26893856035628216,
         0.096288829276029664},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const RepeatedPopulationRow& row = effects.rows[i];
        SCOPED_TRACE(expected[i].effect);
        EXPECT_EQ(row.effect, expected[i].effect);
        EXPECT_EQ(row.df1, expected[i].df1);
        EXPECT_EQ(row.df2, expected[i].df2);
        ExpectRelative(row.lambda, expected[i].lambda, "lambda");
        const double q = row.within ? 2 : 1;
        ExpectRelative(row.partial_eta_sq, expected[i].lambda / (expected[i].lambda + q * 12), "eta");
        // R's noncentral F stops at an error of 1e-9 (pnbeta's errmax).
        EXPECT_NEAR(row.power_05, expected[i].power_05, 1e-8);
        EXPECT_NEAR(row.power_01, expected[i].power_01, 1e-8);
        EXPECT_EQ(row.epsilon.has_value(), row.within);
        if (!row.within)
            continue;
        ExpectRelative(*row.epsilon, epsilon, "epsilon");
        EXPECT_NEAR(*row.power_gg_05, expected[i].gg_05, 1e-8);
        EXPECT_NEAR(*row.power_gg_01, expected[i].gg_01, 1e-8);
    }
}

// The generator against the computed power: 4000 data sets of two groups of 6 and 9
// cases over three within cells correlated .5 with equal SDs, so that sphericity holds
// and the tests' F is exactly noncentral F. The groups differ by .6 on every variable,
// the cells rise by .3 a step alike in both groups (no interaction, whose rejection
// rate is then the type I error). Each rate lies within 3.5 binomial standard errors of
// the computed power. The seeds are fixed, so the outcome is too.
TEST(RepeatedMeasuresTest, MonteCarloPowerWithSphericity) {
    auto design = FactorialDesign({2}, {6, 9}, 3);
    for (int v = 1; v <= 3; ++v) {
        SetCellMean(*design, 1, v, 0.3 * (v - 1));
        SetCellMean(*design, 2, v, 0.3 * (v - 1) + 0.6);
        for (int w = 1; w < v; ++w)
            design->GenCorrMatrix[v][w] = 0.5;
    }
    SetWithin(*design, {3});
    const PopulationModel model = ComputePopulationModel(*design);
    const PopulationEffects effects = ComputePopulationEffects(*design, model);
    ASSERT_TRUE(effects.repeated);
    const std::vector<RepeatedPopulationRow>& rows = effects.repeated->rows;
    ASSERT_EQ(rows.size(), 3u);
    constexpr int kReplications = 4000;
    int rejected[3][2] = {};
    for (int seed = 1; seed <= kReplications; ++seed) {
        design->GeneratorState = -seed;
        GenerateData(*design, 1);
        const AnswerKey key = ComputeAnswerKey(*design, model, effects);
        for (std::size_t e = 0; e < 3; ++e) {
            rejected[e][0] += key.repeated_tests->rows[e].p < 0.05;
            rejected[e][1] += key.repeated_tests->rows[e].p < 0.01;
        }
    }
    for (std::size_t e = 0; e < 3; ++e) {
        const double power[] = {rows[e].power_05, rows[e].power_01};
        for (int a = 0; a < 2; ++a) {
            const double rate = static_cast<double>(rejected[e][a]) / kReplications;
            const double se = std::sqrt(power[a] * (1 - power[a]) / kReplications);
            SCOPED_TRACE(::testing::Message() << rows[e].effect << " alpha " << (a == 0 ? ".05" : ".01") << ": rate "
                                              << rate << ", power " << power[a]);
            EXPECT_LT(std::fabs(rate - power[a]) / se, 3.5);
        }
    }
    // The time effect is a real one, the interaction none.
    EXPECT_NEAR(*rows[1].epsilon, 1, 1e-12);
    EXPECT_GT(rows[1].power_05, 0.3);
    EXPECT_NEAR(rows[2].power_05, 0.05, 1e-12);
}

TEST(RepeatedMeasuresTest, CensoredScoresMakeThePowerApproximate) {
    auto design = FactorialDesign({2}, {20, 20}, 2);
    SetWithin(*design, {2});
    const auto approximate = [&design] {
        return ComputePopulationRepeatedEffects(*design, ComputePopulationModel(*design)).approximate;
    };
    EXPECT_FALSE(approximate());
    design->VarParams.MinScore[2] = -0.5;
    EXPECT_TRUE(approximate());
    // Factors whose cells are not the variables declare nothing the tests can read.
    SetWithin(*design, {3});
    EXPECT_FALSE(HasRepeatedMeasures(*design));
}

TEST(RepeatedMeasuresTest, KeysStateTheTests) {
    // The mixed design of MixedDesignMatchesR: the text key shows its tests beside the
    // between ones, and the CSV key has one row per figure, the variable blank.
    auto design = FactorialDesign({2}, {4, 4}, 3);
    SetCases(*design, kMixedCases);
    SetCellMean(*design, 2, 3, 1);
    SetWithin(*design, {3});
    const AnswerKey key = ComputeAnswerKey(*design);
    ASSERT_TRUE(key.repeated_tests && key.effects->repeated);
    std::ostringstream text;
    WriteAnswerKey(text, *design, key);
    const std::string written = text.str();
    for (const char* line : {"  Var02 within1 = 2\r\n",
                             "  F1               6.48000000     1      29.11500000     6       1.3354   0.2918   0.1820"
                             "        -        -        -        -\r\n",
                             "  within1          5.34333333     2       1.07000000    12      29.9626   0.0000   0.8332"
                             "   0.7265   0.0002   0.8985   0.0001\r\n",
                             // Sum 1'Sigma 1 = 3, type III SS 1 / (1/4 + 1/4): lambda 2/3.
                             "  F1             1     6       0.6667"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_LT(written.find("Regression of"), written.find("Repeated Measures: Population"));

    std::ostringstream csv;
    WriteAnswerKeyCsv(csv, *design, key);
    std::istringstream lines(csv.str());
    std::vector<std::string> repeated;
    for (std::string line; std::getline(lines, line);)
        if (line.find(",,,,,,") != std::string::npos)
            repeated.push_back(line);
    const RepeatedTestRow& w1 = key.repeated_tests->rows[1];
    const RepeatedPopulationRow& pop_w1 = key.effects->repeated->rows[1];
    // F1: 11 rows; W1 and F1:W1: 17 each, the corrections' among them.
    ASSERT_EQ(repeated.size(), 11u + 17u + 17u);
    EXPECT_EQ(repeated[0], "effect_df1,,,,,,F1,,1,1");
    EXPECT_EQ(repeated[11 + 4],
              "partial_eta_sq,,,,,,within1,," + CsvNumber(pop_w1.partial_eta_sq) + "," + CsvNumber(w1.partial_eta_sq));
    EXPECT_EQ(repeated[11 + 7], "epsilon_gg,,,,,,within1,,1," + CsvNumber(*w1.gg_epsilon));
    EXPECT_EQ(repeated[11 + 8], "epsilon_hf,,,,,,within1,,," + CsvNumber(*w1.hf_epsilon));
    EXPECT_EQ(repeated[11 + 14], "p_hf,,,,,,within1,,," + CsvNumber(*w1.p_hf));
    EXPECT_EQ(repeated[11 + 16], "error_ss,,,,,,within1,,,1.07");

    // Without within factors the key has none of it.
    design->Extensions.within.factors.clear();
    const AnswerKey plain = ComputeAnswerKey(*design);
    EXPECT_FALSE(plain.repeated_tests || plain.effects->repeated);
    std::ostringstream plain_text;
    WriteAnswerKey(plain_text, *design, plain);
    EXPECT_EQ(plain_text.str().find("Repeated"), std::string::npos);
}

// Named factors name the effects, the within levels by their labels; names with UTF-8
// sequences ("Lärm", "Gruppe:Lärm") keep the table's columns where the others have them.
TEST(RepeatedMeasuresTest, KeysNameTheEffectsAfterTheFactors) {
    auto design = FactorialDesign({2}, {4, 4}, 3);
    SetCases(*design, kMixedCases);
    design->Extensions.names.SetFactor(1, "Gruppe");
    design->Extensions.names.SetVariable(2, "mitte");
    design->Extensions.within.factors = {{"Lärm", 3, {"leise", "", "laut"}}};
    const AnswerKey key = ComputeAnswerKey(*design);
    ASSERT_TRUE(key.repeated_tests);
    std::vector<std::string> effects;
    for (const RepeatedTestRow& row : key.repeated_tests->rows)
        effects.push_back(row.effect);
    EXPECT_EQ(effects, (std::vector<std::string>{"Gruppe", "Lärm", "Gruppe:Lärm"}));

    std::ostringstream text;
    WriteAnswerKey(text, *design, key);
    const std::string written = text.str();
    for (const char* line : {"cells of the within factors Lärm (3 levels):\r\n", "  Var01 Lärm = leise\r\n",
                             "  mitte Lärm = 2\r\n", "  Var03 Lärm = laut\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    // The observed table's rows: the effect's name, then fields of fixed widths.
    const auto row_of = [&written](const std::string& effect) {
        const std::size_t from =
            written.find("  " + effect + " ", written.find("Observed Tests: Repeated-Measures ANOVA"));
        return written.substr(from, written.find("\r\n", from) - from);
    };
    const int width = CharacterCount(row_of("Gruppe"));
    EXPECT_EQ(CharacterCount(row_of("Lärm")), width);
    EXPECT_EQ(CharacterCount(row_of("Gruppe:Lärm")), width);
}

}  // namespace
}  // namespace vorn
