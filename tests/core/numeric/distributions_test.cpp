#include "numeric/distributions.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Values from R 4 (base R), printed with options(digits = 17).
TEST(DistributionsTest, CentralDistributionsMatchR) {
    struct Case {
        const char* r_line;
        double computed;
        double expected;
    };
    const Case cases[] = {
        {"pbeta(0.3, 2.5, 7)", RegularizedBeta(0.3, 2.5, 7), 0.641222462971721141},
        {"pbeta(0.95, 40, 3)", RegularizedBeta(0.95, 40, 3), 0.648986390653771283},
        {"pbeta(1e-3, 0.5, 0.5)", RegularizedBeta(1e-3, 0.5, 0.5), 0.020135041633377489},
        {"pbeta(0.6, 1500, 1000)", RegularizedBeta(0.6, 1500, 1000), 0.498914151125785188},
        {"pf(2.5, 3, 20)", FDistribution(2.5, 3, 20), 9.1115624806231077e-01},
        {"pf(12, 2, 50, lower.tail = FALSE)", FUpperTail(12, 2, 50), 5.5393284254582285e-05},
        {"pf(0.2, 7, 3000)", FDistribution(0.2, 7, 3000), 1.4454462248666339e-02},
        {"pf(150, 1, 1, lower.tail = FALSE)", FUpperTail(150, 1, 1), 5.1864735965384774e-02},
        {"qf(0.95, 3, 20)", FCriticalValue(0.05, 3, 20), 3.0983912121407795},
        {"qf(0.99, 1, 2995)", FCriticalValue(0.01, 1, 2995), 6.6433612617583018},
        {"qf(0.95, 21, 6)", FCriticalValue(0.05, 21, 6), 3.8648925627750175},
        {"qf(0.99, 2, 4)", FCriticalValue(0.01, 2, 4), 18.0},
        {"2 * pt(-2.1, 17)", TTwoSided(2.1, 17), 5.0959847229134013e-02},
        {"2 * pt(-0.3, 3)", TTwoSided(-0.3, 3), 7.8376329203991901e-01},
        {"2 * pt(-8, 200)", TTwoSided(8, 200), 9.8792009093306947e-14},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.computed, c.expected, 1e-12 * c.expected) << c.r_line;
}

// R's pf(q, df1, df2, ncp = ) stops its own series at an error of 1e-9 (pnbeta's
// errmax), so it is met to 1e-8; the Poisson mixture summed in R to 3000 terms,
//   ncf <- function(q, d1, d2, ncp) { j <- 0:3000; x <- d1 * q / (d1 * q + d2)
//                                     sum(dpois(j, ncp / 2) * pbeta(x, d1 / 2 + j, d2 / 2)) }
// to 1e-12.
TEST(DistributionsTest, NoncentralFMatchesR) {
    struct Case {
        double q, df1, df2, ncp;
        double mixture;  // ncf(q, df1, df2, ncp)
        double pf;       // pf(q, df1, df2, ncp = ncp)
    };
    const Case cases[] = {
        {2.5, 3, 20, 7.5, 0.35314538808431239, 0.35314538738187673},
        {1.3, 7, 120, 0.4, 0.70814447941248859, 0.70814447938138247},
        {4, 1, 36, 12, 0.075141421201595240, 0.075141420635377501},
        {1.7, 21, 2936, 60, 0.00061675417259147167, 0.00061675391895829319},
        {3.2, 2, 57, 9.3, 0.24341400468259095, 0.24341400447744840},
        {0.5, 1, 10, 0.01, 0.50225298258485440, 0.50225298256372697},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.q << " " << c.df1 << " " << c.df2 << " " << c.ncp);
        const double computed = NoncentralFDistribution(c.q, c.df1, c.df2, c.ncp);
        EXPECT_NEAR(computed, c.mixture, 1e-12);
        EXPECT_NEAR(computed, c.pf, 1e-8);
    }
    // Power: pf(qf(.95, 1, 36), 1, 36, ncp = 2.5, lower.tail = FALSE) = 0.33713292618559826
    EXPECT_NEAR(FTestPower(0.05, 1, 36, 2.5), 0.33713292618559826, 1e-8);
    // No noncentrality is the central F; a huge one puts every case beyond any q.
    EXPECT_DOUBLE_EQ(NoncentralFDistribution(2.5, 3, 20, 0), FDistribution(2.5, 3, 20));
    EXPECT_NEAR(NoncentralFDistribution(30, 14, 2936, 75000), 0.0, 1e-14);
    EXPECT_NEAR(FTestPower(0.05, 2, 57, 0), 0.05, 1e-12);
}

TEST(DistributionsTest, OutsideTheDomainIsNaN) {
    EXPECT_TRUE(std::isnan(FDistribution(1, 0, 5)));
    EXPECT_TRUE(std::isnan(FCriticalValue(1.0, 2, 5)));
    EXPECT_TRUE(std::isnan(NoncentralFDistribution(1, 2, 5, -1)));
    EXPECT_TRUE(std::isnan(RegularizedBeta(1.5, 2, 2)));
    EXPECT_EQ(FDistribution(-1, 2, 5), 0.0);
    EXPECT_EQ(FUpperTail(0, 2, 5), 1.0);
}

}  // namespace
}  // namespace vorn
