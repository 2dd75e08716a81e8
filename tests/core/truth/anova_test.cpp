#include "truth/anova.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/factorial_design.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

using vorn::testing::FactorialDesign;
using vorn::testing::SetCases;

// A 2 x 3 design with cells of 3, 2, 4, 3, 1 and 2 cases and three variables (y, x1,
// x2), in cell order. The same data in R:
//   d <- data.frame(A = factor(c(1,1,1, 1,1, 1,1,1,1, 2,2,2, 2, 2,2)),
//                   B = factor(c(1,1,1, 2,2, 3,3,3,3, 1,1,1, 2, 3,3)),
//                   y = c(4.1, 5.3, 3.8, 6.2, 7.0, 5.5, 4.9, 6.1, 5.0, 7.7, 8.1, 6.9, 3.2, 6.6, 7.4),
//                   x1 = c(10, 12, 9, 14, 15, 11, 10, 13, 12, 16, 17, 15, 8, 13, 14),
//                   x2 = c(2.2, 1.9, 2.5, 3.1, 2.8, 2.0, 2.4, 2.6, 2.2, 3.3, 3.0, 3.6, 1.5, 2.9, 2.7))
const std::vector<std::vector<double>> kCases = {
    {4.1, 10, 2.2}, {5.3, 12, 1.9}, {3.8, 9, 2.5},  {6.2, 14, 3.1}, {7.0, 15, 2.8},
    {5.5, 11, 2.0}, {4.9, 10, 2.4}, {6.1, 13, 2.6}, {5.0, 12, 2.2}, {7.7, 16, 3.3},
    {8.1, 17, 3.0}, {6.9, 15, 3.6}, {3.2, 8, 1.5},  {6.6, 13, 2.9}, {7.4, 14, 2.7},
};
const std::vector<int> kSizes = {3, 2, 4, 3, 1, 2};

std::unique_ptr<DesignState> UnequalDesign() {
    auto design = FactorialDesign({2, 3}, kSizes, 3);
    SetCases(*design, kCases);
    return design;
}

void ExpectRelative(double computed, double expected, const char* what) {
    EXPECT_NEAR(computed, expected, 1e-9 * std::fabs(expected)) << what;
}

// The answer key's sums (from its achieved figures) and the sums of the cases given as
// columns in another order must both give R's tables.
std::vector<ObservedTests> TestsBothWays(const DesignState& design, const std::vector<std::vector<double>>& cases,
                                         int criterion) {
    const AnswerKey key = ComputeAnswerKey(design);
    std::vector<std::vector<double>> factors(static_cast<std::size_t>(design.NumFactors));
    std::vector<std::vector<double>> scores(static_cast<std::size_t>(design.NumVars));
    std::vector<int> order(cases.size());
    std::iota(order.begin(), order.end(), 0);
    std::reverse(order.begin(), order.end());
    for (const int i : order) {
        for (int f = 1; f <= design.NumFactors; ++f)
            factors[static_cast<std::size_t>(f - 1)].push_back(design.GeneratedData(i + 1, f));
        for (int v = 1; v <= design.NumVars; ++v)
            scores[static_cast<std::size_t>(v - 1)].push_back(
                cases[static_cast<std::size_t>(i)][static_cast<std::size_t>(v - 1)]);
    }
    return {ComputeObservedTests(design, TestSums(key), criterion),
            ComputeObservedTests(design, SumsOfCases(design, factors, scores), criterion)};
}

TEST(AnovaTest, TypeThreeTableMatchesR) {
    const auto design = UnequalDesign();
    // R: a <- drop1(lm(y ~ A * B, data = d, contrasts = list(A = contr.sum, B = contr.sum)), . ~ ., test = "F")
    //    a[["Sum of Sq"]], a[["F value"]], a[["Pr(>F)"]]; deviance of the model for the residual
    const double ss[] = {0.66402380952380824, 3.12051587301586597, 20.09130952380952806};
    const double f[] = {1.6814670909395368, 3.9509462401607656, 25.4380003349522603};
    const double p[] = {0.22698722249209790647, 0.05866543381594788165, 0.00019790363076279034};
    const int df[] = {1, 2, 2};
    const char* const names[] = {"F1", "F2", "F1:F2"};
    const double residual = 3.5541666666666689;
    for (const ObservedTests& tests : TestsBothWays(*design, kCases, 0)) {
        ASSERT_EQ(tests.anova.size(), 3u);
        const VariableAnova& y = tests.anova[0];
        EXPECT_TRUE(y.left_out.empty());
        ASSERT_EQ(y.rows.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            const AnovaRow& row = y.rows[static_cast<std::size_t>(i)];
            SCOPED_TRACE(row.effect);
            EXPECT_EQ(row.effect, names[i]);
            EXPECT_EQ(row.df, df[i]);
            ExpectRelative(row.ss, ss[i], "ss");
            ExpectRelative(*row.f, f[i], "F");
            ExpectRelative(*row.p, p[i], "p");
            ExpectRelative(*row.partial_eta_sq, ss[i] / (ss[i] + residual), "partial eta squared");
        }
        EXPECT_EQ(y.rows[3].effect, "Residual");
        EXPECT_EQ(y.rows[3].df, 9);
        ExpectRelative(y.rows[3].ss, residual, "residual");
        EXPECT_FALSE(y.rows[3].f);
    }
}

// Three factors (3 x 2 x 2, unequal cells), so that every contrast of an interaction
// is laid out over the cells. R:
//   n <- c(2, 3, 2, 4, 3, 2, 2, 3, 4, 2, 3, 2)
//   A <- factor(rep(rep(1:3, each = 4), n)); B <- factor(rep(rep(rep(1:2, each = 2), 3), n))
//   C <- factor(rep(rep(1:2, 6), n)); i <- seq_len(sum(n)); y <- ((i * 37) %% 23) / 4 + as.numeric(A)
//   a <- drop1(lm(y ~ A * B * C, contrasts = list(A = contr.sum, B = contr.sum, C = contr.sum)), . ~ ., test = "F")
TEST(AnovaTest, ThreeFactorTableMatchesR) {
    const std::vector<int> sizes = {2, 3, 2, 4, 3, 2, 2, 3, 4, 2, 3, 2};
    const auto design = FactorialDesign({3, 2, 2}, sizes, 1);
    std::vector<std::vector<double>> cases;
    int i = 1;
    for (int c = 1; c <= 12; ++c)
        for (int k = 0; k < sizes[static_cast<std::size_t>(c - 1)]; ++k, ++i)
            cases.push_back({((i * 37) % 23) / 4.0 + design->CellTable[c][1]});
    SetCases(*design, cases);
    const double ss[] = {24.071880575379154266, 0.810434626436787653, 1.636584051724128130, 0.100091993755555109,
                         9.759733682723748416,  0.047503591954026092, 0.030065231935765269};
    const double p[] = {0.05071317443353681, 0.63389823245568355, 0.49980546457904240, 0.98567014475581471,
                        0.26776554839638556, 0.90795626091972603, 0.99567172206632615};
    const char* const names[] = {"F1", "F2", "F3", "F1:F2", "F1:F3", "F2:F3", "F1:F2:F3"};
    const ObservedTests tests = ComputeObservedTests(*design, TestSums(ComputeAnswerKey(*design)));
    const std::vector<AnovaRow>& rows = tests.anova[0].rows;
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t e = 0; e < 7; ++e) {
        SCOPED_TRACE(names[e]);
        EXPECT_EQ(rows[e].effect, names[e]);
        ExpectRelative(rows[e].ss, ss[e], "ss");
        ExpectRelative(*rows[e].p, p[e], "p");
    }
    ExpectRelative(rows[7].ss, 69.296874999999986, "residual");
}

// The keys carry the tests: the CSV's rows in long form (R's figures above, %.10g),
// the text's tables.
TEST(AnovaTest, KeysCarryTheTests) {
    const auto design = UnequalDesign();
    const AnswerKey key = ComputeAnswerKey(*design);
    std::ostringstream csv;
    WriteAnswerKeyCsv(csv, *design, key);
    const char* const rows[] = {
        "\neffect_df1,,,,,score1,F1:F2,,2,2\n", "\neffect_df2,,,,,score1,F1:F2,,9,9\n",
        "\nF,,,,,score1,F1:F2,,,25.43800033\n", "\np,,,,,score1,F1:F2,,,0.0001979036308\n",
        "\nss,,,,,score1,F1,,,0.6640238095\n",  "\nss,,,,,score1,Residual,,,3.554166667\n",
        "\npartial_eta_sq,,,,,score1,F2,,",     "\npower_05,,,,,score3,F1,,",
        "\nbeta,,,,,score3,score1,,",           "\nr_squared,,,,,score3,,,",
    };
    for (const char* row : rows)
        EXPECT_NE(csv.str().find(row), std::string::npos) << row;

    std::ostringstream text;
    WriteAnswerKey(text, *design, key);
    const char* const lines[] = {
        "\r\nPopulation Effects and Power\r\n",
        "\r\n  Var01    F1:F2         20.09130952     2      10.04565476      25.4380   0.0002   0.8497\r\n",
        "\r\n  Var01    Residual        3.55416667     9       0.39490741\r\n",
        "\r\nRegression of Var03 on the Other Variables, Within Cells\r\n",
    };
    for (const char* line : lines)
        EXPECT_NE(text.str().find(line), std::string::npos) << line;
}

TEST(AnovaTest, PooledWithinCellRegressionMatchesR) {
    const auto design = UnequalDesign();
    // R: d$cell <- interaction(d$A, d$B); r <- lm(y ~ cell + x1 + x2, data = d)
    //    summary(r)$coefficients[c("x1", "x2"), ]; 1 - deviance(r) / deviance(lm(y ~ cell, data = d))
    // The criterion is variable 1 (y) here; the last variable is the default.
    for (const ObservedTests& tests : TestsBothWays(*design, kCases, 1)) {
        ASSERT_TRUE(tests.regression);
        const ObservedRegression& r = *tests.regression;
        EXPECT_EQ(r.criterion, 1);
        EXPECT_EQ(r.df_residual, 7);
        ASSERT_EQ(r.coefficients.size(), 2u);
        EXPECT_EQ(r.coefficients[0].predictor, 2);
        ExpectRelative(r.coefficients[0].b, 0.42413510187337566, "b1");
        ExpectRelative(r.coefficients[0].se, 0.099161883529658171, "se1");
        ExpectRelative(r.coefficients[0].t, 4.27719892741369456, "t1");
        ExpectRelative(r.coefficients[0].p, 0.003668005327987678, "p1");
        ExpectRelative(r.coefficients[1].b, -0.42786817995350873, "b2");
        ExpectRelative(r.coefficients[1].se, 0.446412071232058283, "se2");
        ExpectRelative(r.coefficients[1].p, 0.369756324831138738, "p2");
        ExpectRelative(r.r_squared, 0.81116430311114707, "R squared");
        // adjusted with N - cells = 9 and 7 residual df
        ExpectRelative(r.adjusted_r_squared, 1 - (1 - 0.81116430311114707) * 9 / 7, "adjusted");
    }
}

TEST(AnovaTest, OneCellRegressionMatchesR) {
    // The first 8 cases in one cell. R: o <- lm(y ~ x1 + x2, data = d[1:8, ]); summary(o)
    // and, with x1 as the criterion, lm(x1 ~ y + x2, data = d[1:8, ]).
    const auto design = FactorialDesign({1}, {8}, 3);
    const std::vector<std::vector<double>> cases(kCases.begin(), kCases.begin() + 8);
    std::vector<std::vector<double>> reordered;  // y, x1, x2 -> x1, x2, y: the last is the default criterion
    for (const auto& c : cases)
        reordered.push_back({c[1], c[2], c[0]});
    SetCases(*design, reordered);
    for (const ObservedTests& tests : TestsBothWays(*design, reordered, 0)) {
        EXPECT_TRUE(tests.anova.empty());
        ASSERT_TRUE(tests.regression);
        const ObservedRegression& r = *tests.regression;
        EXPECT_EQ(r.criterion, 3);
        ExpectRelative(r.coefficients[0].b, 0.511422589869281241, "b x1");
        ExpectRelative(r.coefficients[0].se, 0.080757036880898053, "se x1");
        ExpectRelative(r.coefficients[0].p, 0.0014479684932473583, "p x1");
        ExpectRelative(r.coefficients[1].b, -0.232536764705881360, "b x2");
        ExpectRelative(r.coefficients[1].t, -0.547482407532839499, "t x2");
        ExpectRelative(r.r_squared, 0.91449999601405796, "R squared");
        ExpectRelative(r.adjusted_r_squared, 0.88029999441968121, "adjusted");
    }
    for (const ObservedTests& tests : TestsBothWays(*design, reordered, 1)) {
        ASSERT_TRUE(tests.regression);
        ASSERT_EQ(tests.regression->coefficients[1].predictor, 3);
        ExpectRelative(tests.regression->coefficients[1].b, 1.73857722631690303, "b y");
        ExpectRelative(tests.regression->coefficients[0].se, 0.73663793776210484, "se x2");
    }
    EXPECT_THROW((void)ComputeObservedTests(*design, TestSums(ComputeAnswerKey(*design)), 4), InputError);
}

// Designs whose tests cannot all be made: each states why, and neither key holds a NaN.
TEST(AnovaTest, UntestableDesignsStateWhy) {
    struct Case {
        const char* what;
        std::vector<int> levels;
        std::vector<int> sizes;
        bool constant;  // every score 5
        std::vector<std::string> tested;
        std::string reason;
        std::string regression_reason;
    };
    const Case cases[] = {
        {"empty cell", {2, 2}, {3, 0, 2, 4}, false, {}, "Cell 2 has no cases.", ""},
        {"one case per cell", {2, 2}, {1, 1, 1, 1}, false, {}, "No cell has more than one case", "It needs more cases"},
        {"one-level factor", {3, 1}, {3, 4, 3}, false, {"F1"}, "A factor of it has one level.", ""},
        {"no variation",
         {2},
         {3, 3},
         true,
         {},
         "The scores do not vary within the cells.",
         "The criterion does not vary within the cells."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int total = 0;
        for (const int n : c.sizes)
            total += n;
        const auto design = FactorialDesign(c.levels, c.sizes, 2);
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < total; ++i)
            rows.push_back(c.constant ? std::vector<double>{5, 5}
                                      : std::vector<double>{i * 0.7 + (i % 3), (i * i) % 5 + 0.5});
        SetCases(*design, rows);
        const AnswerKey key = ComputeAnswerKey(*design);
        ASSERT_TRUE(key.tests);
        const VariableAnova& table = key.tests->anova[0];
        std::vector<std::string> tested;
        for (const AnovaRow& row : table.rows)
            if (row.effect != "Residual")
                tested.push_back(row.effect);
        EXPECT_EQ(tested, c.tested);
        ASSERT_FALSE(table.left_out.empty());
        EXPECT_NE(table.left_out.back().reason.find(c.reason), std::string::npos) << table.left_out.back().reason;
        for (const VariableEffects& effects : key.effects->variables)
            for (const LeftOutTest& left : effects.left_out)
                EXPECT_FALSE(left.reason.empty());
        if (!c.regression_reason.empty()) {
            ASSERT_TRUE(key.tests->regression_left_out);
            EXPECT_NE(key.tests->regression_left_out->reason.find(c.regression_reason), std::string::npos);
        }
        std::ostringstream text;
        std::ostringstream csv;
        WriteAnswerKey(text, *design, key);
        WriteAnswerKeyCsv(csv, *design, key);
        EXPECT_EQ(text.str().find("nan"), std::string::npos);
        EXPECT_EQ(csv.str().find("nan"), std::string::npos);
        EXPECT_EQ(csv.str().find("inf"), std::string::npos);
        EXPECT_NE(text.str().find("left out: " + table.left_out.back().reason), std::string::npos);
    }
}

TEST(AnovaTest, CasesOutsideTheDesignAreRefused) {
    const auto design = FactorialDesign({2}, {2, 2}, 1);
    EXPECT_THROW((void)SumsOfCases(*design, {{1, 3}}, {{0.5, 0.7}}), InputError);
    EXPECT_THROW((void)SumsOfCases(*design, {{1, 2}}, {{0.5}}), InputError);
    EXPECT_THROW((void)SumsOfCases(*design, {}, {{0.5}}), InputError);
}

}  // namespace
}  // namespace vorn
