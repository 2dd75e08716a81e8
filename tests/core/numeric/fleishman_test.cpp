#include "numeric/fleishman.h"

#include <cmath>

#include <gtest/gtest.h>

#include "numeric/random_source.h"
#include "support/batched_correlation.h"

namespace vorn {
namespace {

// The R figures below come from base R 4, options(digits = 17), by Newton's method on the
// three moment equations with a central-difference Jacobian, started near the monotone
// solution (a different method from the bisections in the code):
//   eqs <- function(p, g1, g2) { b <- p[1]; c <- p[2]; d <- p[3]
//     c(b^2 + 6*b*d + 2*c^2 + 15*d^2 - 1, 2*c*(b^2 + 24*b*d + 105*d^2 + 2) - g1,
//       24*(b*d + c^2*(1 + b^2 + 28*b*d) + d^2*(12 + 48*b*d + 141*c^2 + 225*d^2)) - g2) }
//   newton <- function(f, p, ...) { for (i in 1:100) { v <- f(p, ...)
//     J <- sapply(1:3, function(j) { h <- 1e-7; e <- replace(numeric(3), j, h)
//                                    (f(p + e, ...) - f(p - e, ...)) / (2*h) })
//     p <- p - solve(J, v) }; p }
struct Coefficients {
    double b, c, d;
};
const Coefficients kSkew2Kurt7{0.761585274907520926, 0.260022598974935737, 0.053072273475819186};
const Coefficients kSkewMinus15Kurt4{0.846763399497765690, -0.211594320107567263, 0.034551282053916124};
const Coefficients kSkew05Kurt05{0.9734310691804393123, 0.0804503618571628665, 0.0066473832899745181};

FleishmanCoefficients Of(const Coefficients& k) { return {-k.c, k.b, k.c, k.d}; }

TEST(FleishmanTest, CoefficientsMatchAnIndependentSolve) {
    struct Case {
        const char* r_line;
        double g1, g2;
        Coefficients expected;
    };
    const Case cases[] = {
        // Fleishman's (1978) table gives .761585275, .260022598, .053072274 for (2, 7).
        {"newton(eqs, c(0.9, 0.3, 0.05), 2, 7)", 2, 7, kSkew2Kurt7},
        {"newton(eqs, c(0.9, -0.2, 0.03), -1.5, 4)", -1.5, 4, kSkewMinus15Kurt4},
        {"newton(eqs, c(0.9, 0.1, 0.01), 0.5, 0.5)", 0.5, 0.5, kSkew05Kurt05},
        // From c(0.9, 0.5, 0.05) the same Newton finds b = .291, c = .693, d = -.0764 for
        // (3, 16), which turns twice: the monotone solution is the one wanted.
        {"newton(eqs, c(0.55, 0.3, 0.1), 3, 16)",
         3,
         16,
         {0.55386573289550856, 0.31599612528989740, 0.10176484964325089}},
        {"newton(eqs, c(0.9, 0, 0.05), 0, 1)", 0, 1, {0.902976598299257471, 0, 0.031356452396837625}},
        {"the normal", 0, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r_line);
        const std::optional<FleishmanCoefficients> k = SolveFleishman(c.g1, c.g2);
        ASSERT_TRUE(k.has_value());
        EXPECT_NEAR(k->b, c.expected.b, 1e-13);
        EXPECT_NEAR(k->c, c.expected.c, 1e-13);
        EXPECT_NEAR(k->d, c.expected.d, 1e-13);
        EXPECT_EQ(k->a, -k->c);
    }
}

// Over the whole region: the solution has the targets and is monotone, up to the
// boundary on both sides.
TEST(FleishmanTest, SolutionsAreMonotoneWithTheTargetsAcrossTheRegion) {
    for (double g1 = -4.25; g1 <= 4.25; g1 += 0.25) {
        const std::optional<KurtosisRange> range = MonotoneKurtosisRange(g1);
        ASSERT_TRUE(range.has_value()) << g1;
        for (double t = 0; t <= 1; t += 0.125) {
            const double g2 = range->least + t * (range->most - range->least);
            SCOPED_TRACE(::testing::Message() << g1 << " " << g2);
            const std::optional<FleishmanCoefficients> k = SolveFleishman(g1, g2);
            ASSERT_TRUE(k.has_value());
            const FleishmanMoments m = MomentsOf(*k);
            EXPECT_NEAR(m.variance, 1, 1e-13);
            EXPECT_NEAR(m.skewness, g1, 1e-12);
            EXPECT_NEAR(m.kurtosis, g2, 1e-11 * (1 + g2));
            EXPECT_GE(k->b, 0);
            EXPECT_LE(k->c * k->c, 3 * k->b * k->d * (1 + 1e-9) + 1e-15);
        }
    }
}

// The region's boundary, from the same Newton on var = 1, skew = g1, c^2 = 3bd:
//   bnd <- function(p, g1) { b <- p[1]; c <- p[2]; d <- p[3]
//     c(b^2 + 6*b*d + 2*c^2 + 15*d^2 - 1, 2*c*(b^2 + 24*b*d + 105*d^2 + 2) - g1, c^2 - 3*b*d) }
//   kurt <- function(p) eqs(p, 0, 0)[3]
//   kurt(newton(bnd, c(0.9, 0.1, 0.01), g1)); kurt(newton(bnd, c(0.05, 0.2, 0.25), g1))
// and the largest skewness, where the boundary's skewness peaks:
//   bs <- function(d) { b <- sqrt(21*d^2+1) - 6*d; c <- sqrt(3*b*d); 2*c*(b^2 + 24*b*d + 105*d^2 + 2) }
//   optimize(bs, c(0, 1/sqrt(15)), maximum = TRUE, tol = 1e-12)$objective
TEST(FleishmanTest, MonotoneRegionMatchesR) {
    struct Case {
        double g1, least, most;
    };
    const Case cases[] = {
        {0, 0, 43.2},  // d Z^3 with d = 1 / sqrt(15) at the top
        {0.5, 0.38939574309114633, 43.210844203399532},
        {-1, 1.5633356797369404, 43.240070193533327},
        {2, 6.3311530875537585, 43.300120631826758},
        {3, 14.488637859658361, 43.113670289329676},
        {4, 26.883287682287218, 41.399713698162579},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g1);
        const std::optional<KurtosisRange> range = MonotoneKurtosisRange(c.g1);
        ASSERT_TRUE(range.has_value());
        EXPECT_NEAR(range->least, c.least, 1e-12 * (1 + c.least));
        EXPECT_NEAR(range->most, c.most, 1e-12 * c.most);
        EXPECT_EQ(MinimumKurtosis(c.g1), range->least);
        // Just outside the range there is no monotone solution; the bound of every
        // distribution, g1^2 - 2, lies well below.
        EXPECT_FALSE(SolveFleishman(c.g1, range->least - 1e-9 * (1 + range->least)));
        EXPECT_FALSE(SolveFleishman(c.g1, range->most * (1 + 1e-9)));
        EXPECT_LT(c.g1 * c.g1 - 2, range->least);
    }
    EXPECT_NEAR(MaxMonotoneSkewness(), 4.3632938915115416, 1e-13);
    EXPECT_FALSE(MonotoneKurtosisRange(4.3633));
    EXPECT_FALSE(SolveFleishman(-4.3633, 40));
    EXPECT_TRUE(std::isnan(MinimumKurtosis(5)));
}

TEST(FleishmanTest, TrueScoreTargetsScaleWithTheReliability) {
    // An observed score sqrt(rel) Y + sqrt(1 - rel) E has skewness rel^1.5 g1(Y) and
    // excess kurtosis rel^2 g2(Y).
    const double rel = 0.8;
    const Expected<FleishmanCoefficients> k = TrueScoreShape(1.2, 3, rel);
    ASSERT_TRUE(k.Ok()) << k.Message();
    const FleishmanMoments m = MomentsOf(*k);
    EXPECT_NEAR(m.skewness * std::pow(rel, 1.5), 1.2, 1e-12);
    EXPECT_NEAR(m.kurtosis * rel * rel, 3, 1e-11);
    const Expected<FleishmanCoefficients> exact = TrueScoreShape(2, 7, 1);
    ASSERT_TRUE(exact.Ok());
    EXPECT_NEAR(exact->b, kSkew2Kurt7.b, 1e-13);
}

// The ranges in the messages are rounded inwards; at skewness 2 / 0.8^1.5 R's boundary
// gives excess kurtosis from 8.0169674342545942 to 27.648538009341419 times 0.8^2:
//   g <- 2 / 0.8^1.5; kurt(newton(bnd, c(0.7, 0.3, 0.05), g)) * 0.64
//   kurt(newton(bnd, c(0.1, 0.25, 0.22), g)) * 0.64
TEST(FleishmanTest, RefusalsStateTheReachableRange) {
    struct Case {
        double g1, g2, rel;
        const char* message;
    };
    const Case cases[] = {
        {2, 30, 0.8,
         "excess kurtosis 30 is out of reach at skewness 2 and reliability 0.8: it can be from 8.017 to 27.648"},
        {2, 1, 0.8,
         "excess kurtosis 1 is below 2, the least of any distribution with skewness 2; here it can be from 8.017 to "
         "27.648"},
        {0, -0.5, 1, "excess kurtosis -0.5 is out of reach at skewness 0 and reliability 1: it can be from 0 to 43.2"},
        {-4, 30, 0.9, "skewness -4 is out of reach at reliability 0.9: it can be from -3.725 to 3.725"},
        {1, 2, 0, "the reliability 0 is not above 0 and at most 1"},
        {NAN, 2, 1, "the skewness and excess kurtosis must be finite numbers"},
    };
    for (const Case& c : cases) {
        const Expected<FleishmanCoefficients> k = TrueScoreShape(c.g1, c.g2, c.rel);
        ASSERT_FALSE(k.Ok()) << c.message;
        EXPECT_EQ(k.Message(), c.message);
        EXPECT_EQ(k.Kind(), ErrorKind::Input);
    }
}

// Vale-Maurelli's cubic, against the real root in [-1, 1] of R's polyroot:
//   vm <- function(x, y, r) { p <- polyroot(c(-r, x[1]*y[1] + 3*x[1]*y[3] + 3*x[3]*y[1] + 9*x[3]*y[3],
//                                               2*x[2]*y[2], 6*x[3]*y[3]))
//     re <- Re(p[abs(Im(p)) < 1e-9]); re[abs(re) <= 1] }
// with A, B, C the coefficients of (2, 7), (-1.5, 4) and (0.5, 0.5) above.
TEST(FleishmanTest, IntermediateCorrelationsMatchR) {
    struct Case {
        const char* r_line;
        Coefficients x, y;
        double r, expected;
    };
    const Case cases[] = {
        {"vm(A, A, 0.5)", kSkew2Kurt7, kSkew2Kurt7, 0.5, 0.54005390617463622},
        {"vm(A, B, -0.4)", kSkew2Kurt7, kSkewMinus15Kurt4, -0.4, -0.43252637677954031},
        {"vm(A, C, 0.7)", kSkew2Kurt7, kSkew05Kurt05, 0.7, 0.73934060062706985},
        {"vm(B, C, 0.3)", kSkewMinus15Kurt4, kSkew05Kurt05, 0.3, 0.32143385733274882},
    };
    for (const Case& c : cases) {
        const std::optional<double> rho = IntermediateCorrelation(Of(c.x), Of(c.y), c.r);
        ASSERT_TRUE(rho.has_value()) << c.r_line;
        EXPECT_NEAR(*rho, c.expected, 1e-14) << c.r_line;
    }
    // A and B, skewed the opposite ways, reach at most .7761 and at least -.9962:
    //   f(1, A, B, 0); f(-1, A, B, 0), f the cubic's value.
    const FleishmanCoefficients a = Of(kSkew2Kurt7);
    const FleishmanCoefficients b = Of(kSkewMinus15Kurt4);
    EXPECT_NEAR(FleishmanCorrelation(a, b, 1), 0.77610987170100476, 1e-15);
    EXPECT_NEAR(FleishmanCorrelation(a, b, -1), -0.99618709187182131, 1e-15);
    EXPECT_FALSE(IntermediateCorrelation(a, b, 0.78));
    EXPECT_FALSE(IntermediateCorrelation(a, b, -0.997));
    EXPECT_NEAR(IntermediateCorrelation(a, a, 1).value_or(0), 1, 1e-15);
    EXPECT_EQ(IntermediateCorrelation(a, b, 0), 0.0);
}

// Large samples of the polynomials of correlated normals (fixed seed) correlate as the
// cubic says: within 4 standard errors, taken from 50 batches' spread.
TEST(FleishmanTest, SamplesAtTheIntermediateCorrelationHaveTheTarget) {
    const FleishmanCoefficients x = Of(kSkew2Kurt7);
    const FleishmanCoefficients y = Of(kSkewMinus15Kurt4);
    const double target = -0.4;
    const double rho = *IntermediateCorrelation(x, y, target);
    RandomModuleState module;
    Int32 state = -20261231;
    const testing::BatchedCorrelation sample = testing::CorrelationInBatches(50, 8000, [&] {
        const double z1 = NormalDeviate(module, state);
        const double z2 = rho * z1 + std::sqrt(1 - rho * rho) * NormalDeviate(module, state);
        return std::pair{x.Value(z1), y.Value(z2)};
    });
    EXPECT_NEAR(sample.mean, target, 4 * sample.standard_error);
    // The normal-scale correlation itself would miss by far more.
    EXPECT_GT(std::fabs(FleishmanCorrelation(x, y, target) - target), 8 * sample.standard_error);
}

}  // namespace
}  // namespace vorn
