#include "truth/missing_figures.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/factorial_design.h"

namespace vorn {
namespace {

// One cell of three variables: means 50, 100, 10; SDs 10, 15, 2; correlations
// r12 = .5, r13 = .3, r23 = -.4.
const std::vector<double> kMeans{50, 100, 10};
const std::vector<double> kCovariance{100, 75, 6, 75, 225, -12, 6, -12, 4};

MissingRuleInCell Logistic(MissingMechanism mechanism, MissingType type, int driver, double share) {
    return {true, mechanism, type, driver, share, static_cast<double>(SolveMissingShift(type, share))};
}

// Probability, the three means, the three SDs and the correlations (1,2), (1,3), (2,3).
void ExpectFigures(const PresentMoments& m, const std::vector<double>& expected) {
    std::vector<double> got{m.probability};
    for (int v = 0; v < 3; ++v)
        got.push_back(m.means[static_cast<std::size_t>(v)]);
    for (int v = 0; v < 3; ++v)
        got.push_back(std::sqrt(m.covariance[static_cast<std::size_t>(4 * v)]));
    for (const auto& [v, w] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
        got.push_back(
            m.covariance[static_cast<std::size_t>(3 * v + w)] /
            std::sqrt(m.covariance[static_cast<std::size_t>(4 * v)] * m.covariance[static_cast<std::size_t>(4 * w)]));
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << i;
}

// Against base R 4: the moments of the drivers' scores under the weight by nested
// integrate (z1, then z2 | z1, then z3 | z1, z2, each split at 0), the scores' regression
// on the drivers by solve():
//   g <- list(RIGHT = function(z) z, LEFT = function(z) -z,
//             MID = function(z) 0.75 - abs(z), TAIL = function(z) abs(z) - 0.75)
//   tol <- 2e-14  # 1e-12 for the three drivers
//   int2 <- function(h, m, s) { f <- function(x) h(x) * dnorm(x, m, s); lo <- m - 12 * s; hi <- m + 12 * s
//     i <- function(a, b) integrate(f, a, b, rel.tol = tol, abs.tol = 0, subdivisions = 1000)$value
//     if (lo < 0 && hi > 0) i(lo, 0) + i(0, hi) else i(lo, hi) }
//   share <- function(b, f) int2(function(z) plogis(f(z) + b), 0, 1)
//   shift <- function(p, f) uniroot(function(b) share(b, f) - p, c(-40, 40), tol = 1e-15)$root
//   present <- function(fs, slot, z) { w <- rep(1, length(z))
//     for (f in fs) if (f$slot == slot) w <- w * (1 - plogis(g[[f$type]](z) + f$shift)); w }
//   expect <- function(C, fs, q) { k <- nrow(C)
//     if (k == 1) return(int2(function(z1) present(fs, 1, z1) * q(cbind(z1)), 0, 1))
//     b2 <- C[1, 2]; s2 <- sqrt(1 - b2^2)
//     if (k == 2) return(int2(function(z1) present(fs, 1, z1) * sapply(z1, function(a)
//       int2(function(z2) present(fs, 2, z2) * q(cbind(a, z2)), b2 * a, s2)), 0, 1))
//     b3 <- solve(C[1:2, 1:2], C[1:2, 3]); s3 <- sqrt(1 - sum(b3 * C[1:2, 3]))
//     int2(function(z1) present(fs, 1, z1) * sapply(z1, function(a)
//       int2(function(z2) present(fs, 2, z2) * sapply(z2, function(b)
//         int2(function(z3) present(fs, 3, z3) * q(cbind(a, b, z3)), b3[1] * a + b3[2] * b, s3)),
//         b2 * a, s2)), 0, 1) }
//   figures <- function(mu, S, drivers, fs, constant) {
//     sd <- sqrt(diag(S)); C <- cov2cor(S)[drivers, drivers, drop = FALSE]
//     B <- (S[, drivers, drop = FALSE] / rep(sd[drivers], each = nrow(S))) %*% solve(C); k <- length(drivers)
//     m0 <- expect(C, fs, function(z) 1)
//     m1 <- sapply(1:k, function(i) expect(C, fs, function(z) z[, i])) / m0
//     m2 <- matrix(0, k, k); for (i in 1:k) for (j in i:k)
//       m2[i, j] <- m2[j, i] <- expect(C, fs, function(z) z[, i] * z[, j]) / m0
//     V <- m2 - m1 %o% m1
//     list(p = constant * m0, mean = as.vector(mu + B %*% m1), cov = S - B %*% C %*% t(B) + B %*% V %*% t(B)) }
//   out <- function(r) sprintf("%.16g", c(r$p, r$mean, sqrt(diag(r$cov)), cov2cor(r$cov)[upper.tri(r$cov)]))
//   mu <- c(50, 100, 10); sds <- c(10, 15, 2)
//   S <- matrix(c(1, .5, .3, .5, 1, -.4, .3, -.4, 1), 3) * (sds %o% sds)
//   f1 <- list(slot = 1, type = "RIGHT", shift = shift(.3, g$RIGHT))
//   f2 <- list(slot = 2, type = "TAIL", shift = shift(.2, g$TAIL))
//   out(figures(mu, S, 1, list(f1), 1)); out(figures(mu, S, 3, list(modifyList(f2, list(slot = 1))), 1))
//   out(figures(mu, S, c(1, 3), list(f1, f2), 1)); out(figures(mu, S, c(1, 3), list(f1, f2), .9))
TEST(MissingFiguresTest, CompleteCaseFiguresMatchR) {
    // Var01 MNAR RIGHT .3; Var02 MAR by Var03 TAIL .2; Var03 MCAR .1.
    const std::vector<MissingRuleInCell> rules{
        Logistic(MissingMechanism::Mnar, MissingType::Right, 1, 0.3),
        Logistic(MissingMechanism::Mar, MissingType::Tail, 3, 0.2),
        {true, MissingMechanism::Mcar, MissingType::Right, 0, 0.1, 0},
    };
    struct Case {
        std::vector<int> needed;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{0},
         {0.7, 47.47186772364292, 98.10390079273219, 9.848312063418575, 9.273656659484523, 14.73517553878731,
          1.987360699072216, 0.4720162631456375, 0.2799790696418781, -0.4312908496182057}},
        {{1},
         {0.8, 50, 100, 10, 9.917122292036298, 14.77826979794364, 1.80730794955779, 0.5342691602487708,
          0.273361751978561, -0.3668848872570873}},
        {{0, 1},
         {0.5603530968939786, 47.51122785335598, 98.01852370175672, 9.876020687278166, 9.205821308430579,
          14.48354693317684, 1.797891703282497, 0.506047125643217, 0.2550729936864757, -0.3970035525753274}},
        // The MCAR factor scales the probability only.
        {{0, 1, 2},
         {0.5043177872045808, 47.51122785335598, 98.01852370175672, 9.876020687278166, 9.205821308430579,
          14.48354693317684, 1.797891703282497, 0.506047125643217, 0.2550729936864757, -0.3970035525753274}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needed.size());
        const std::optional<PresentMoments> m = MomentsWhenPresent(kMeans, kCovariance, rules, c.needed);
        ASSERT_TRUE(m.has_value());
        ExpectFigures(*m, c.expected);
    }
}

// With the R lines above and tol <- 1e-12:
//   fs <- list(list(slot = 1, type = "MID", shift = shift(.25, g$MID)),
//              list(slot = 2, type = "RIGHT", shift = shift(.4, g$RIGHT)),
//              list(slot = 3, type = "LEFT", shift = shift(.15, g$LEFT)))
//   out(figures(mu, S, c(1, 3, 2), fs, 1))
TEST(MissingFiguresTest, ThreeDriversMatchRAndAFourthIsRefused) {
    // Var01 MNAR MID .25; Var02 MAR by Var03 RIGHT .4; Var03 MAR by Var02 LEFT .15.
    const std::vector<MissingRuleInCell> rules{
        Logistic(MissingMechanism::Mnar, MissingType::Mid, 1, 0.25),
        Logistic(MissingMechanism::Mar, MissingType::Right, 3, 0.4),
        Logistic(MissingMechanism::Mar, MissingType::Left, 2, 0.15),
    };
    const std::optional<PresentMoments> m = MomentsWhenPresent(kMeans, kCovariance, rules, {0, 1, 2});
    ASSERT_TRUE(m.has_value());
    ExpectFigures(*m,
                  {0.3882786567676985, 49.57549617351137, 103.72424723503, 9.250737293333401, 10.51495240007164,
                   14.44304622224568, 1.836937860577355, 0.5389889027179203, 0.3185724675983688, -0.3265486094274683});

    std::vector<double> means(4, 0);
    std::vector<double> covariance(16, 0);
    std::vector<MissingRuleInCell> four;
    for (int v = 0; v < 4; ++v) {
        covariance[static_cast<std::size_t>(5 * v)] = 1;
        four.push_back(Logistic(MissingMechanism::Mnar, MissingType::Right, v + 1, 0.1));
    }
    EXPECT_FALSE(MomentsWhenPresent(means, covariance, four, {0, 1, 2, 3}).has_value());
    EXPECT_TRUE(MomentsWhenPresent(means, covariance, four, {0, 3}).has_value());
}

TEST(MissingFiguresTest, DesignFiguresTakeEachCellsMeansSharesAndSize) {
    auto design = testing::FactorialDesign({2}, {40, 25}, 2);
    DesignState& d = *design;
    for (int v = 1; v <= 2; ++v)
        d.VarParams.PopSD[v] = 10;
    testing::SetCellMean(d, 1, 1, 50);
    testing::SetCellMean(d, 2, 1, 60);
    const PopulationModel model = ComputePopulationModel(d);
    const Expected<MissingPlan> plan =
        PlanMissingValues({{1, MissingMechanism::Mnar, MissingType::Right, 0, {0.3, 0.2}},
                           {2, MissingMechanism::Mcar, MissingType::Right, 0, {0.1}}},
                          2, 2);
    ASSERT_TRUE(plan.Ok());
    const std::vector<MissingCellFigures> cells = ComputeMissingFigures(d, model, plan.Value());
    ASSERT_EQ(cells.size(), 2U);
    // R, as above: out(figures(50, matrix(100), 1, list(f1), 1)) and the same at mean 60
    // with shift(.2, g$RIGHT).
    const double means[] = {47.47186772364292, 58.26774404544212};
    const double sds[] = {9.273656659484523, 9.425880091684817};
    const double complete[] = {40 * 0.7 * 0.9, 25 * 0.8 * 0.9};
    for (std::size_t c = 0; c < 2; ++c) {
        const MissingCellFigures& cell = cells[c];
        EXPECT_NEAR(cell.variables[0].expected_share, c == 0 ? 0.3 : 0.2, 1e-9);
        EXPECT_NEAR(cell.variables[0].complete_mean, means[c], 1e-9);
        EXPECT_NEAR(cell.variables[0].complete_sd, sds[c], 1e-9);
        EXPECT_NEAR(cell.variables[1].expected_share, 0.1, 1e-12);
        EXPECT_DOUBLE_EQ(cell.variables[1].complete_sd, 10);
        ASSERT_TRUE(cell.listwise);
        EXPECT_NEAR(cell.expected_complete_cases, complete[c], 1e-8);
        // Uncorrelated variables stay uncorrelated among the complete cases.
        ASSERT_TRUE(cell.pairwise_correlations[0].has_value());
        EXPECT_NEAR(*cell.pairwise_correlations[0], 0, 1e-12);
    }
}

}  // namespace
}  // namespace vorn
