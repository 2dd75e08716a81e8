#include "truth/written_correlation.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/random_source.h"
#include "support/batched_correlation.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

// Two 5-point items (limits 1 and 5, no decimals) and a score with a floor at 0 written
// with one decimal.
const CensoredVariable kItem{3, 1, 1.0, 5.0};
const CensoredVariable kLowItem{2.5, 1.2, 1.0, 5.0};
const CensoredVariable kFloored{1, 2, 0.0, std::nullopt};

WrittenNormal Make(const CensoredVariable& x, int decimals) {
    const std::optional<WrittenNormal> w = MakeWrittenNormal(x, decimals);
    EXPECT_TRUE(w.has_value());
    return w.value_or(WrittenNormal{});
}

TEST(WrittenCorrelationTest, StepsFollowTheLimitsAndTheRounding) {
    const WrittenNormal item = Make(kItem, 0);
    EXPECT_EQ(item.steps.boundaries, (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
    EXPECT_EQ(item.steps.values, (std::vector<double>{1, 2, 3, 4, 5}));
    // A limit off the lattice steps where rounding would not: 1.2 writes as 1, and scores
    // from 1.2 up to 1.5 too, so 1.2 is no boundary; -1.5 writes as -2 (half away from
    // zero) but scores just above it as -1, so -1.5 is one.
    const std::optional<WrittenSteps> off = StepsOfWrittenScore(1.2, 3.7, 0, -10, 10, 100);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->boundaries, (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(off->values, (std::vector<double>{1, 2, 3, 4}));
    const std::optional<WrittenSteps> half = StepsOfWrittenScore(-1.5, std::nullopt, 0, -10, 0.2, 100);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->boundaries, (std::vector<double>{-1.5, -0.5}));
    EXPECT_EQ(half->values, (std::vector<double>{-2, -1, 0}));
    // Constant written scores and lattices beyond the cap have none.
    EXPECT_FALSE(MakeWrittenNormal({3, 0, 1.0, 5.0}, 0));
    EXPECT_FALSE(MakeWrittenNormal({3, 1, 5.0, 4.0}, 0));
    EXPECT_FALSE(MakeWrittenNormal({3, 1, std::nullopt, std::nullopt}, 2));
}

// Against base R 4, the written scores' product integrated over X's standard score with
// Y's conditional written mean (a route without rectangles), and uniroot for the inverse:
//   item <- function(values, bounds, mean, sd) list(v = values, b = bounds, m = mean, s = sd)
//   cellp <- function(w, mu, s) { lower <- diff(c(0, pnorm((w$b - mu) / s), 1))  # upper tail above mu
//     upper <- -diff(c(1, pnorm((w$b - mu) / s, lower.tail = FALSE), 0)); ifelse(c(-Inf, w$b) >= mu, upper, lower) }
//   wmean <- function(w) sum(w$v * cellp(w, w$m, w$s))
//   wsd <- function(w) { p <- cellp(w, w$m, w$s); mu <- sum(w$v * p); sqrt(sum((w$v - mu)^2 * p)) }
//   wcor <- function(x, y, rho) {
//     cond <- function(z) sapply(z, function(t) sum(y$v * cellp(y, y$m + rho * y$s * t, y$s * sqrt(1 - rho^2))))
//     zb <- c(-Inf, (x$b - x$m) / x$s, Inf)
//     e <- sum(sapply(seq_along(x$v), function(i) x$v[i] * integrate(function(z) cond(z) * dnorm(z),
//            zb[i], zb[i + 1], rel.tol = 2e-14, abs.tol = 0, subdivisions = 2000L)$value))
//     (e - wmean(x) * wmean(y)) / (wsd(x) * wsd(y)) }
//   i1 <- item(1:5, c(1.5, 2.5, 3.5, 4.5), 3, 1); i2 <- item(1:5, c(1.5, 2.5, 3.5, 4.5), 2.5, 1.2)
//   v3 <- item(c(0, seq(0.1, 26, by = 0.1)), seq(0.05, 25.95, by = 0.1), 1, 2)
TEST(WrittenCorrelationTest, MatchesRAndInverts) {
    const WrittenNormal i1 = Make(kItem, 0);
    const WrittenNormal i2 = Make(kLowItem, 0);
    const WrittenNormal v3 = Make(kFloored, 1);
    EXPECT_NEAR(i1.mean, 3, 1e-15);
    EXPECT_NEAR(i1.sd, 1.0089193649965900, 1e-14);    // wsd(i1)
    EXPECT_NEAR(v3.mean, 1.3955197638478245, 1e-14);  // wmean(v3)
    EXPECT_NEAR(v3.sd, 1.4881343351409808, 1e-14);    // wsd(v3)
    struct Case {
        const char* r_line;
        const WrittenNormal& x;
        const WrittenNormal& y;
        double rho, expected;
    };
    const Case cases[] = {
        {"wcor(i1, i2, 0.5)", i1, i2, 0.5, 0.45531175631183635},
        {"wcor(i1, v3, -0.6)", i1, v3, -0.6, -0.53386293799241014},
        {"wcor(i1, i2, 0.97)", i1, i2, 0.97, 0.8847560439144081},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(WrittenCorrelation(c.x, c.y, c.rho), c.expected, 1e-13) << c.r_line;
        EXPECT_NEAR(NormalScaleCorrelation(c.x, c.y, c.expected).value_or(2), c.rho, 1e-12) << c.r_line;
    }
    // uniroot(function(r) wcor(i1, i1, r) - 0.5, c(0.3, 0.8), tol = 1e-15)$root
    EXPECT_NEAR(NormalScaleCorrelation(i1, i1, 0.5).value_or(2), 0.54734161543408055, 1e-12);
    // uniroot(function(r) wcor(i1, i2, r) + 0.3, c(-0.8, -0.1), tol = 1e-15)$root
    EXPECT_NEAR(NormalScaleCorrelation(i1, i2, -0.3).value_or(2), -0.3300466510530442, 1e-12);
    // The same item twice reaches 1; items of different means fall short of it.
    EXPECT_NEAR(WrittenCorrelation(i1, i1, 1), 1, 1e-14);
    EXPECT_LT(WrittenCorrelation(i1, i2, 1), 0.99);
    EXPECT_FALSE(NormalScaleCorrelation(i1, i2, 0.995));
    EXPECT_FALSE(NormalScaleCorrelation(i1, v3, -0.999));
    // Independent scores: zero up to the rounding of the rectangle sums (a fused
    // multiply-add leaves some 1e-17 where separate steps cancel exactly).
    EXPECT_NEAR(WrittenCorrelation(i1, v3, 0), 0, 1e-15);
}

// Two 5-point items made from normals at the intermediate correlation for a written .5
// (fixed seed) correlate .5 as written, within 4 standard errors from 50 batches'
// spread, where the normal scale's .5 itself gives about .455.
TEST(WrittenCorrelationTest, SamplesOfTheItemPairCorrelateAsRequested) {
    const WrittenNormal item = Make(kItem, 0);
    const double rho = NormalScaleCorrelation(item, item, 0.5).value_or(0);
    RandomModuleState module;
    Int32 state = -5;
    const auto written = [](double z) { return WrittenScore(std::clamp(3 + z, 1.0, 5.0), 0); };
    const testing::BatchedCorrelation sample = testing::CorrelationInBatches(50, 4000, [&] {
        const double z1 = NormalDeviate(module, state);
        return std::pair{written(z1), written(rho * z1 + std::sqrt(1 - rho * rho) * NormalDeviate(module, state))};
    });
    EXPECT_NEAR(sample.mean, 0.5, 4 * sample.standard_error);
    EXPECT_GT(0.5 - WrittenCorrelation(item, item, 0.5), 8 * sample.standard_error);
}

}  // namespace
}  // namespace vorn
