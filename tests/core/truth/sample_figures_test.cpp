#include "truth/sample_figures.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// c4 from its closed forms, sqrt(2 / pi) and sqrt(pi) / 2, the tables' 0.9400 and
// 0.9869 for 5 and 20, and at the largest cell; in R:
//   c4 <- function(n) sqrt(2 / (n - 1)) * exp(lgamma(n / 2) - lgamma((n - 1) / 2))
//   c4(c(2, 3, 5, 20))
// and for 3001, where the difference of two log-gammas near 9475 loses 13 digits, by
// the product r <- sqrt(pi) / 2; for (m in seq(3, 2999, by = 2)) r <- r * m / (m - 1);
// sqrt(2 / 3000) * r (the series 1 - 1 / (4n) - 7 / (32n^2) - 19 / (128n^3) agrees to 2e-15).
TEST(SampleFiguresTest, C4AgainstPublishedValues) {
    const struct {
        int n;
        double c4;
    } cases[] = {{2, 0.79788456080286541},
                 {3, 0.88622692545275805},
                 {5, 0.93998560298662526},
                 {20, 0.98693426752465474},
                 {3001, 0.99991667014033925}};
    for (const auto& c : cases) {
        EXPECT_NEAR(C4(c.n), c.c4, 1e-14) << c.n;
        const std::optional<SampleMoments> sd = SampleSd(10, c.n);
        ASSERT_TRUE(sd);
        EXPECT_NEAR(sd->mean, 10 * c.c4, 1e-13);
        EXPECT_NEAR(sd->se, 10 * std::sqrt(1 - c.c4 * c.c4), 1e-10);
    }
    EXPECT_FALSE(SampleSd(10, 1));
}

// The mean and SD of r over samples, against numerical integration in R of the exact
// density of r (Hotelling's form with its own hypergeometric series):
//   h2f1 <- function(a, b, c, z) {s <- 1; t <- 1; k <- 0; repeat {t <- t * (a + k) *
//     (b + k) / ((c + k) * (k + 1)) * z; s <- s + t; k <- k + 1; if (abs(t) < 1e-18 *
//     abs(s) && k > 5) break}; s}
//   dens <- function(r, rho, n) sapply(r, function(x) (n - 2) * exp(lgamma(n - 1) -
//     lgamma(n - 0.5)) * (1 - rho^2)^((n - 1) / 2) * (1 - x^2)^((n - 4) / 2) /
//     (sqrt(2 * pi) * (1 - rho * x)^(n - 1.5)) * h2f1(0.5, 0.5, n - 0.5, (1 + rho * x) / 2))
//   m1 <- integrate(function(r) r * dens(r, rho, n), -1, 1, rel.tol = 1e-13)$value, m2 likewise
//   c(m1, sqrt(m2 - m1^2))
TEST(SampleFiguresTest, CorrelationAgainstTheExactDensity) {
    const struct {
        double rho;
        int n;
        double mean, se;
    } cases[] = {
        {0.3, 20, 0.29284354004135033, 0.21125741605604320},   {-0.5, 10, -0.47865877883674651, 0.26705866955502988},
        {0.9, 50, 0.898197823495975767, 0.028434356786676326}, {0, 5, 0, 0.5},
        {0.95, 4, 0.92088887799503394, 0.15779423624196381},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rho << " " << c.n);
        const std::optional<SampleMoments> r = SampleCorrelation(c.rho, c.n);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->mean, c.mean, 1e-11);
        EXPECT_NEAR(r->se, c.se, 1e-11);
    }
    // Exactly correlated pairs always give r = rho; fewer than three pairs have no
    // defined spread.
    EXPECT_EQ(SampleCorrelation(-1, 10)->mean, -1);
    EXPECT_EQ(SampleCorrelation(-1, 10)->se, 0);
    EXPECT_FALSE(SampleCorrelation(0.5, 2));
    // Near 1 the series is long but still sums: r from 3000 pairs at .9999.
    const std::optional<SampleMoments> high = SampleCorrelation(0.9999, 3000);
    ASSERT_TRUE(high);
    EXPECT_NEAR(high->mean, 0.9999 * (1 - (1 - 0.9999 * 0.9999) / (2 * 3000.0)), 1e-9);
}

}  // namespace
}  // namespace vorn
