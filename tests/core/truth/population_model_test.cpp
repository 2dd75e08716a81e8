#include "truth/population_model.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "generate/generator.h"
#include "support/writers_fixture.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

constexpr std::optional<double> kNone = std::nullopt;

// Reference figures come from R 4 by numerical integration of the censored normal,
// independent of the closed forms under test:
//   cm <- function(mu, s, lo = -Inf, hi = Inf) {
//     e1 <- lo * pnorm(lo, mu, s) + hi * pnorm(hi, mu, s, lower.tail = FALSE) +
//           integrate(function(x) x * dnorm(x, mu, s), lo, hi)$value      # (finite terms only)
//     v  <- (lo - e1)^2 * pnorm(lo, mu, s) + (hi - e1)^2 * pnorm(hi, mu, s, lower.tail = FALSE) +
//           integrate(function(x) (x - e1)^2 * dnorm(x, mu, s), lo, hi)$value
//     c(e1, sqrt(v), pnorm(lo, mu, s), pnorm(hi, mu, s, lower.tail = FALSE)) }
// with rel.tol = 1e-12.
TEST(PopulationModelTest, CensoredNormalMoments) {
    struct Case {
        const char* name;
        double mean, sd;
        std::optional<double> min, max;
        double expected_mean, expected_sd, at_min, at_max;
    };
    const Case cases[] = {
        // cm(50, 10, 40, 65)
        {"both limits", 50, 10, 40, 65, 50.540086768250816, 8.0271099805328170, 0.15865525393145705,
         0.066807201268858071},
        // cm(4.1, 1.2, hi = 5): the capped variable, 3.94 and not 4.10
        {"upper only", 4.1, 1.2, kNone, 5, 3.9425996985534155, 0.97325304334479679, 0, 0.22662735237686804},
        // cm(-3, 2, lo = -2)
        {"lower only", -3, 2, -2, kNone, -1.6044068851973878, 0.82587113257584133, 0.69146246127401301, 0},
        // cm(95, 12, 25, 85): the mean far above the upper limit
        {"mostly at max", 95, 12, 25, 85, 83.640341310012644, 3.7000037157359356, 2.7165437370881227e-09,
         0.79767161903635697},
        {"no limits", 7, 3, kNone, kNone, 7, 3, 0, 0},
        // Below MinScore a score becomes MinScore and then MaxScore; above, MaxScore.
        {"min above max", 50, 10, 60, 40, 40, 0, 0, 1},
        {"min equals max", 50, 10, 45, 45, 45, 0, 1, 1},
        {"no spread, below min", 3, 0, 5, 9, 5, 0, 1, 0},
        {"no spread, inside", 7, 0, 5, 9, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CensoredMoments m = CensoredNormalMoments(c.mean, c.sd, c.min, c.max);
        EXPECT_NEAR(m.mean, c.expected_mean, 1e-10 * std::max(1.0, std::fabs(c.expected_mean)));
        EXPECT_NEAR(m.sd, c.expected_sd, 1e-10 * std::max(1.0, c.expected_sd));
        EXPECT_NEAR(m.share_at_min, c.at_min, 1e-12);
        EXPECT_NEAR(m.share_at_max, c.at_max, 1e-12);
    }
}

// Covariances of censored pairs against R's nested integration over (X, Y), both
// split at the limits:
//   cc <- function(mu1, s1, lo1, hi1, mu2, s2, lo2, hi2, rho)
//     integral of (clamp(x, lo1, hi1) - m1) * dnorm(x, mu1, s1) *
//       integral of (clamp(y, lo2, hi2) - m2) * dnorm(y, mu2 + rho*s2*(x-mu1)/s1, s2*sqrt(1-rho^2))
// with m1, m2 from cm() above and rel.tol = 1e-12.
TEST(PopulationModelTest, CensoredCovariance) {
    struct Case {
        const char* name;
        CensoredVariable x, y;
        double rho, expected;
    };
    const Case cases[] = {
        // cc(50, 10, 40, 65, 5, 3, -Inf, 7, 0.5)
        {"series", {50, 10, 40, 65}, {5, 3, kNone, 7}, 0.5, 8.6084429099068611},
        // cc(50, 10, 40, 65, 60, 12, 45, 70, 0.95)
        {"quadrature", {50, 10, 40, 65}, {60, 12, 45, 70}, 0.95, 64.27395530126023},
        // cc(4.1, 1.2, -Inf, 5, 0, 1, -0.5, 0.8, -0.7)
        {"negative", {4.1, 1.2, kNone, 5}, {0, 1, -0.5, 0.8}, -0.7, -0.32482675341092249},
        {"uncensored", {1, 2, kNone, kNone}, {3, 5, kNone, kNone}, 0.3, 3.0},
        {"constant", {50, 10, 60, 40}, {5, 3, kNone, 7}, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CensoredCovariance(c.x, c.y, c.rho), c.expected, 1e-9 * c.x.sd * c.y.sd);
        EXPECT_NEAR(CensoredCovarianceByQuadrature(c.x, c.y, c.rho), c.expected, 1e-9 * c.x.sd * c.y.sd);
    }
}

// The series and the quadrature are two ways to the same integral: they must agree
// across correlations and censoring from light to heavy.
TEST(PopulationModelTest, SeriesAgreesWithQuadrature) {
    const CensoredVariable shapes[] = {
        {0, 1, -1, 1}, {0, 1, -3, kNone}, {2, 1, kNone, 0.5}, {0, 1, -0.2, 0.3}, {0, 4, -20, 1}};
    for (const CensoredVariable& x : shapes) {
        for (const CensoredVariable& y : shapes) {
            for (const double rho : {-0.9, -0.4, 0.1, 0.6, 0.85}) {
                SCOPED_TRACE(::testing::Message() << x.mean << " " << x.min_score.value_or(-99) << " / " << y.mean
                                                  << " " << y.min_score.value_or(-99) << " rho " << rho);
                const double sds = CensoredNormalMoments(x.mean, x.sd, x.min_score, x.max_score).sd *
                                   CensoredNormalMoments(y.mean, y.sd, y.min_score, y.max_score).sd;
                EXPECT_NEAR(CensoredCovariance(x, y, rho), CensoredCovarianceByQuadrature(x, y, rho), 1e-9 * sds);
            }
        }
    }
}

// Three variables, r12 = .9, r13 = .9, r23 = -.9: not positive definite. Variable 1 is
// capped at 5, variable 2 lies between 40 and 65, variable 3 has a floor at -2.
// One factor with two cells of 1500 cases.
std::unique_ptr<DesignState> CensoredImpossibleDesign() {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 1;
    d.NumVars = 3;
    d.Levels = {0, 2, 1, 1};
    d.TotalRows = 3;
    d.TotalColumns = 5;
    d.FirstScoreColumn = 2;
    const double pop_sd[] = {1.2, 10, 2};
    const double reliability[] = {0.8, 0.9, 1};
    const double min[] = {NoLimit, 40, -2};
    const double max[] = {5, 65, NoLimit};
    for (int v = 1; v <= 3; ++v) {
        d.VarParams.PopSD[v] = pop_sd[v - 1];
        d.VarParams.Reliability[v] = reliability[v - 1];
        d.VarParams.Decimals[v] = 2;
        d.VarParams.MinScore[v] = min[v - 1];
        d.VarParams.MaxScore[v] = max[v - 1];
        d.GenCorrMatrix[v][v] = 1;
    }
    d.GenCorrMatrix[2][1] = d.GenCorrMatrix[3][1] = 0.9;
    d.GenCorrMatrix[3][2] = -0.9;
    const double means[2][3] = {{4.1, 50, -3}, {4.8, 60, -1}};
    for (int c = 1; c <= 2; ++c) {
        d.CellTable[c][1] = c;
        d.CellTable[c][2] = 1500;
        d.CellN[c] = 1500;
        for (int v = 1; v <= 3; ++v)
            d.CellTable[c][2 + v] = means[c - 1][v - 1];
    }
    d.TotalCases = 3000;
    d.Seed = 20261216;
    return design;
}

TEST(PopulationModelTest, GeneratedMatrixOfAnImpossibleDesign) {
    const auto design = CensoredImpossibleDesign();
    const PopulationModel model = ComputePopulationModel(*design);
    // The factor's third pivot is negative and zeroed: row 3 of L is (.9, -1.71 / sqrt(.19), 0).
    // R: L3 <- c(.9, -(.9 + .81) / sqrt(.19)); sum(L3^2) = 16.2; .9 / sqrt(16.2) = 0.22360679774997899
    EXPECT_NEAR(model.factor_product[8], 16.2, 1e-12);
    EXPECT_NEAR(model.GeneratedCorrelation(1, 3), 0.22360679774997899, 1e-12);
    EXPECT_NEAR(model.GeneratedCorrelation(2, 3), -0.22360679774997899, 1e-12);
    EXPECT_NEAR(model.GeneratedCorrelation(1, 2), 0.9, 1e-12);
    // True score covariance of variable 3: TrueSD^2 * 16.2 = 4 * 16.2 (reliability 1).
    EXPECT_NEAR(model.true_covariance[8], 64.8, 1e-10);
    // R: eigen(matrix(c(1, .9, .9, .9, 1, -.9, .9, -.9, 1), 3))$values -> 1.9 1.9 -0.8
    EXPECT_NEAR(SmallestEigenvalue(*design), -0.8, 1e-12);

    const std::vector<std::string> expected{"Var01 with Var03: requested 0.9000, generated 0.2236",
                                            "Var02 with Var03: requested -0.9000, generated -0.2236"};
    EXPECT_EQ(InexactCorrelationLines(*design), expected);

    // A correlation of exactly 1 is semi-definite: the factor reproduces it.
    design->GenCorrMatrix[2][1] = 1;
    design->GenCorrMatrix[3][1] = design->GenCorrMatrix[3][2] = 0.5;
    EXPECT_TRUE(InexactCorrelationLines(*design).empty());
    EXPECT_NEAR(SmallestEigenvalue(*design), 0.0, 1e-12);
}

// A cell whose mean lies so far below the floor that every score sits on it: at
// extended precision its censored scores have no spread left, so they covary with
// nothing. (The quadrature's tolerance, scaled by that spread, was 0 and never met.)
TEST(PopulationModelTest, ScoresPinnedAtALimitCovaryWithNothing) {
    const auto design = CensoredImpossibleDesign();
    DesignState& d = *design;
    d.NumVars = 2;
    d.TotalColumns = 4;
    d.GenCorrMatrix[2][1] = 0.95;  // both censored and |r| > .9: the quadrature's pair
    d.CellTable[1][4] = -500;      // variable 2 in cell 1: 54 SDs below its floor of 40

    const PopulationModel model = ComputePopulationModel(d);

    EXPECT_EQ(model.cells[0][1].sd, 0.0);
    EXPECT_EQ(model.cells[0][1].share_at_min, 1.0);
    ASSERT_TRUE(model.pooled_correlations[0]);
    EXPECT_GT(*model.pooled_correlations[0], 0.0);
    EXPECT_LT(*model.pooled_correlations[0], 1.0);
}

// One large run of the generator against the model: every observed mean, SD, share at
// a limit and pooled correlation within 4 standard errors. The seed is fixed, so the
// outcome is too.
TEST(PopulationModelTest, GeneratorAgreesWithTheModel) {
    const auto design = CensoredImpossibleDesign();
    const PopulationModel model = ComputePopulationModel(*design);
    design->GeneratorState = -design->Seed;
    GenerateData(*design);
    const DesignState& d = *design;

    std::vector<std::vector<double>> deviations(4, std::vector<double>(3001));
    int row = 0;
    for (int c = 1; c <= 2; ++c) {
        const int first = row + 1;
        const int n = d.CellN[c];
        row += n;
        for (int v = 1; v <= 3; ++v) {
            SCOPED_TRACE(::testing::Message() << "cell " << c << " variable " << v);
            const CensoredMoments& expected = model.cells[c - 1][v - 1];
            double sum = 0;
            int low = 0;
            int high = 0;
            // The scores as the data file writes them (2 decimals), as the model states them.
            const auto written = [&d, v](int i) { return WrittenScore(d.GeneratedData(i, 1 + v), 2); };
            for (int i = first; i <= row; ++i) {
                const double x = written(i);
                sum += x;
                low += x == d.VarParams.MinScore[v];
                high += x == d.VarParams.MaxScore[v];
            }
            const double mean = sum / n;
            double m2 = 0;
            double m4 = 0;
            for (int i = first; i <= row; ++i) {
                const double e = written(i) - mean;
                deviations[v][i] = e;
                m2 += e * e;
                m4 += e * e * e * e;
            }
            m2 /= n;
            m4 /= n;
            const double sd = std::sqrt(m2 * n / (n - 1));
            EXPECT_NEAR(mean, expected.mean, 4 * sd / std::sqrt(n));
            // Standard error of the SD by the delta method on the sample fourth moment.
            EXPECT_NEAR(sd, expected.sd, 4 * std::sqrt((m4 - m2 * m2) / n) / (2 * sd));
            const double p_low = static_cast<double>(low) / n;
            const double p_high = static_cast<double>(high) / n;
            EXPECT_NEAR(p_low, expected.share_at_min,
                        4 * std::sqrt(expected.share_at_min * (1 - expected.share_at_min) / n) + 1e-12);
            EXPECT_NEAR(p_high, expected.share_at_max,
                        4 * std::sqrt(expected.share_at_max * (1 - expected.share_at_max) / n) + 1e-12);
        }
    }
    std::size_t pair = 0;
    for (int v = 1; v <= 3; ++v) {
        for (int w = v + 1; w <= 3; ++w, ++pair) {
            SCOPED_TRACE(::testing::Message() << "pair " << v << " " << w);
            double vw = 0, vv = 0, ww = 0;
            for (int i = 1; i <= 3000; ++i) {
                vw += deviations[v][i] * deviations[w][i];
                vv += deviations[v][i] * deviations[v][i];
                ww += deviations[w][i] * deviations[w][i];
            }
            const double r = vw / std::sqrt(vv * ww);
            ASSERT_TRUE(model.pooled_correlations[pair]);
            const double expected = *model.pooled_correlations[pair];
            EXPECT_NEAR(r, expected, 4 * (1 - expected * expected) / std::sqrt(2998.0));
        }
    }
}

// Whole numbers against the model: 3000 cases of X1 ~ N(1, 1) floored at 0 and
// X2 ~ N(10, 0.8^2), correlated .6, both written with 0 decimals. The written figures
// agree with the data within 4 standard errors, where those before rounding do not: the
// floor then holds every score below 0.5 (Phi(-0.5) = .31, not Phi(-1) = .16), and X2's
// variance grows by 1/12 (SD 0.8505).
TEST(PopulationModelTest, WholeNumbersAgreeWithTheWrittenModel) {
    auto design = testing::WorkedExampleDesign();
    DesignState& d = *design;
    const double pop_sd[] = {1, 0.8};
    for (int v = 1; v <= 2; ++v) {
        d.VarParams.PopSD[v] = pop_sd[v - 1];
        d.VarParams.Reliability[v] = 1;
        d.VarParams.Decimals[v] = 0;
    }
    d.VarParams.MinScore[1] = 0;
    d.GenCorrMatrix[2][1] = 0.6;
    d.CellTable[1][2] = 3000;
    d.CellN[1] = 3000;
    d.CellTable[1][3] = 1;
    d.CellTable[1][4] = 10;
    d.TotalCases = 3000;
    d.GeneratorState = -20261231;
    const PopulationModel model = ComputePopulationModel(d);
    GenerateData(d);

    const int n = 3000;
    std::vector<std::vector<double>> x(2, std::vector<double>(n));
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < n; ++i)
            x[v][i] = WrittenScore(d.GeneratedData(i + 1, 2 + v), 0);
    const auto mean_of = [n](const std::vector<double>& y) {
        double sum = 0;
        for (const double e : y)
            sum += e;
        return sum / n;
    };
    const double m1 = mean_of(x[0]);
    const double m2 = mean_of(x[1]);
    double s11 = 0, s22 = 0, s12 = 0;
    int zeros = 0;
    for (int i = 0; i < n; ++i) {
        s11 += (x[0][i] - m1) * (x[0][i] - m1);
        s22 += (x[1][i] - m2) * (x[1][i] - m2);
        s12 += (x[0][i] - m1) * (x[1][i] - m2);
        zeros += x[0][i] == 0 ? 1 : 0;
    }
    const double sd2 = std::sqrt(s22 / (n - 1));
    const double r = s12 / std::sqrt(s11 * s22);
    const double share = static_cast<double>(zeros) / n;

    const CensoredMoments& w1 = model.cells[0][0];
    const CensoredMoments& w2 = model.cells[0][1];
    const double share_se = std::sqrt(w1.share_at_min * (1 - w1.share_at_min) / n);
    EXPECT_NEAR(share, w1.share_at_min, 4 * share_se);
    EXPECT_NEAR(m1, w1.mean, 4 * w1.sd / std::sqrt(n));
    EXPECT_NEAR(m2, w2.mean, 4 * w2.sd / std::sqrt(n));
    EXPECT_NEAR(sd2, w2.sd, 4 * w2.sd / std::sqrt(2.0 * (n - 1)));
    ASSERT_TRUE(model.pooled_correlations[0]);
    const double rho = *model.pooled_correlations[0];
    EXPECT_NEAR(r, rho, 4 * (1 - rho * rho) / std::sqrt(n - 1.0));

    // Before rounding the figures miss the data.
    const CensoredMoments before = CensoredNormalMoments(1, 1, 0.0, kNone);
    EXPECT_GT(std::fabs(share - before.share_at_min), 10 * share_se);
    EXPECT_GT(std::fabs(sd2 - 0.8), 4 * 0.8 / std::sqrt(2.0 * (n - 1)));
}

// Written correlations, mostly of pairs correlated beyond .9 within the cell, where the
// Hermite series is too slow and the covariance is integrated over X: whole numbers
// with a floor (the coarse step, panels at X's rounding edges) and one decimal of an SD
// of 10 (the fine step, the Euler-Maclaurin terms). Against R, integrating over X's rounding cells
// the conditional written mean of Y as a sum over its written values with pnorm
// (rw and wm from written_scores_test.cpp):
//   wr <- function(mu1, s1, lo1, hi1, d1, mu2, s2, lo2, hi2, d2, rho) {
//     h <- 10^-d1; w1 <- function(x) rw(pmin(pmax(x, lo1), hi1), d1)
//     e1 <- wm(mu1, s1, lo1, hi1, d1); e2 <- wm(mu2, s2, lo2, hi2, d2)
//     g2 <- function(x) sapply(x, function(t)
//       wm(mu2 + rho * s2 * (t - mu1) / s1, s2 * sqrt(1 - rho^2), lo2, hi2, d2)[1])
//     f <- function(x) (w1(x) - e1[1]) * (g2(x) - e2[1]) * dnorm(x, mu1, s1)
//     a <- max(lo1, mu1 - 12 * s1); b <- min(hi1, mu1 + 12 * s1)
//     br <- sort(unique(c(a, b, seq(round(a / h) - 0.5, round(b / h) + 0.5) * h)))
//     br <- br[br >= a & br <= b]
//     cv <- sum(sapply(seq_len(length(br) - 1), function(i)
//       integrate(f, br[i], br[i + 1], rel.tol = 1e-12, abs.tol = 1e-15)$value))
//     # plus the atoms: integrate (w1(lo1) - e1[1]) * (g2(x) - e2[1]) * dnorm(x, mu1, s1)
//     # from mu1 - 12 s1 to lo1, and the same from hi1 to mu1 + 12 s1
//     (cv + atoms) / (e1[2] * e2[2]) }
// The censored scores' covariance over the written SDs misses the pairs beyond .9 by
// 4e-6 to 0.02.
TEST(PopulationModelTest, WrittenCorrelations) {
    struct Case {
        const char* name;
        double mean1, sd1, min1, max1;
        int decimals1;
        double mean2, sd2, min2, max2;
        int decimals2;
        double rho, expected;
    };
    const Case cases[] = {
        // wr(1, 1, 0, Inf, 0, 10, 0.8, -Inf, Inf, 0, 0.95)
        {"floor, whole numbers", 1, 1, 0, NoLimit, 0, 10, 0.8, NoLimit, NoLimit, 0, 0.95, 0.83730806576728178},
        // wr(2, 1.5, 0, 5, 0, 3, 2, 1, Inf, 0, 0.99)
        {"both censored, .99", 2, 1.5, 0, 5, 0, 3, 2, 1, NoLimit, 0, 0.99, 0.94918763804101247},
        // wr(2, 1.5, 0, 5, 0, 3, 2, 1, Inf, 0, -0.95)
        {"negative", 2, 1.5, 0, 5, 0, 3, 2, 1, NoLimit, 0, -0.95, -0.87674467603640338},
        // wr(50, 10, 40, 65, 1, 60, 12, 45, 70, 1, 0.95)
        {"fine step", 50, 10, 40, 65, 1, 60, 12, 45, 70, 1, 0.95, 0.916167209317029},
        // wr(5, 2, 3, 9, 1, 0, 2, -1, Inf, 1, 0.92): a step of 0.05 SD at the largest
        // correlation that still takes the Euler-Maclaurin terms, and at .95 the edges
        {"fine step at its coarsest", 5, 2, 3, 9, 1, 0, 2, -1, NoLimit, 1, 0.92, 0.88969058637630394},
        // wr(5, 2, 3, 9, 1, 0, 2, -1, Inf, 1, 0.95)
        {"fine step, panels at the edges", 5, 2, 3, 9, 1, 0, 2, -1, NoLimit, 1, 0.95, 0.92142643403139068},
        // The same written score twice, and a symmetric one against its negative: both
        // are step functions of one normal score.
        {"r = 1", 2, 1.5, 0, 5, 0, 2, 1.5, 0, 5, 0, 1, 1},
        {"r = -1", 0, 1.5, -2, 2, 0, 0, 1.5, -2, 2, 0, -1, -1},
        // Limits on halves, written away from the scores just inside them (-0.5 as -1, a
        // score just above it as -0; 1.5 as 2): a step at the limit. At .3 the Hermite
        // series takes it (without that step it gave 0.126).
        // wr(0.2, 0.5, -0.5, 1.5, 0, 0.7, 0.4, -0.5, 1, 0, 0.3)
        {"limits on halves", 0.2, 0.5, -0.5, 1.5, 0, 0.7, 0.4, -0.5, 1, 0, 0.3, 0.19775118795409799},
        // wr(0.2, 0.5, -0.5, 1.5, 0, 0.7, 0.4, -0.5, 1, 0, 0.95)
        {"limits on halves, .95", 0.2, 0.5, -0.5, 1.5, 0, 0.7, 0.4, -0.5, 1, 0, 0.95, 0.53684037928489114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto design = testing::WorkedExampleDesign();
        DesignState& d = *design;
        const double sds[] = {c.sd1, c.sd2};
        const double mins[] = {c.min1, c.min2};
        const double maxs[] = {c.max1, c.max2};
        const int decimals[] = {c.decimals1, c.decimals2};
        for (int v = 1; v <= 2; ++v) {
            d.VarParams.PopSD[v] = sds[v - 1];
            d.VarParams.Reliability[v] = 1;
            d.VarParams.Decimals[v] = decimals[v - 1];
            d.VarParams.MinScore[v] = mins[v - 1];
            d.VarParams.MaxScore[v] = maxs[v - 1];
        }
        d.GenCorrMatrix[2][1] = d.GenCorrMatrix[1][2] = c.rho;
        d.CellTable[1][3] = c.mean1;
        d.CellTable[1][4] = c.mean2;
        const PopulationModel model = ComputePopulationModel(d);
        ASSERT_TRUE(model.pooled_correlations[0]);
        EXPECT_NEAR(*model.pooled_correlations[0], c.expected, 1e-9);
    }
}

}  // namespace
}  // namespace vorn
