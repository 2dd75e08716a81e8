#include "numeric/bivariate_normal.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Against base R 4's integrate of the conditional form, the density of X times
// P(Y <= k | X), split where the integrand turns sharply:
//   bvn <- function(h, k, r) { f <- function(x) dnorm(x) * pnorm((k - r * x) / sqrt(1 - r^2))
//     s <- sort(unique(c(-Inf, min(h, k / r), h))); s <- s[s <= h]
//     sum(sapply(seq_len(length(s) - 1), function(i) integrate(f, s[i], s[i + 1],
//         rel.tol = 2e-14, abs.tol = 0, subdivisions = 1000L)$value)) }
// The cases reach each of the method's three rules and the branch near |rho| = 1.
TEST(BivariateNormalTest, MatchesRIntegrate) {
    struct Case {
        double h, k, rho, expected;
    };
    const Case cases[] = {
        {0.3, -0.7, 0.2, 0.17289130039851158},   {1.2, 0.4, -0.6, 0.54553161893623259},
        {0.1, 0.2, 0.9, 0.48686932367461677},    {-1, -2, 0.95, 0.022741532912507394},
        {0.5, 1.5, -0.97, 0.62465526000515503},  {-0.5, 0.5, -0.999, 0.0062816750409154147},
        {2, -1, 0.999999, 0.15865525393145707},  {-3, -2.5, 0.8, 0.00077682807244603314},
        {-0.2, 1.1, -0.93, 0.28540043696364298},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << " " << c.k << " " << c.rho);
        EXPECT_NEAR(BivariateNormalCdf(c.h, c.k, c.rho), c.expected, 2e-15);
        // P(X > -h, Y > -k) is the same probability by symmetry.
        EXPECT_NEAR(BivariateNormalUpper(-c.h, -c.k, c.rho), c.expected, 2e-15);
    }
}

TEST(BivariateNormalTest, ClosedFormsAndLimits) {
    const double pi = 3.14159265358979323846;
    // At the origin: 1/4 + asin(rho) / (2 pi).
    for (const double rho : {-0.99, -0.5, 0.1, 0.6, 0.93})
        EXPECT_NEAR(BivariateNormalCdf(0, 0, rho), 0.25 + std::asin(rho) / (2 * pi), 1e-15) << rho;
    EXPECT_NEAR(BivariateNormalCdf(0.4, -1.3, 0), NormalCdf(0.4) * NormalCdf(-1.3), 1e-16);
    // rho = 1: P(X <= min(h, k)); rho = -1: P(-k <= X <= h).
    EXPECT_NEAR(BivariateNormalCdf(0.4, -0.2, 1), NormalCdf(-0.2), 1e-16);
    EXPECT_NEAR(BivariateNormalCdf(0.4, -0.2, -1), NormalCdf(0.4) - NormalCdf(0.2), 1e-16);
    EXPECT_EQ(BivariateNormalCdf(0.4, -0.2, -1 + 1e-17), BivariateNormalCdf(0.4, -0.2, -1));
    EXPECT_EQ(BivariateNormalCdf(0.7, HUGE_VAL, 0.5), NormalCdf(0.7));
    EXPECT_EQ(BivariateNormalCdf(-HUGE_VAL, 0.3, 0.5), 0);
    EXPECT_EQ(BivariateNormalUpper(-HUGE_VAL, -HUGE_VAL, -0.2), 1);
    EXPECT_TRUE(std::isnan(BivariateNormalCdf(0, 0, 1.5)));
}

}  // namespace
}  // namespace vorn
