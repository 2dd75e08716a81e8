#include "truth/written_shape.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "numeric/random_source.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

// Fleishman's coefficients for skewness 2 and excess kurtosis 7 (fleishman_test.cpp).
const FleishmanCoefficients kSkewed{-0.260022598974935737, 0.761585274907520926, 0.260022598974935737,
                                    0.053072273475819186};

// A 5-point item (limits 1 and 5, no decimals) of mean 3 and SD 1 before censoring.
ShapedScore Item(double reliability) {
    return {3, std::sqrt(reliability), std::sqrt(1 - reliability), kSkewed, 1.0, 5.0, 0};
}

// Against base R 4: the observed score's distribution function at each rounding edge by
// integrate, split at the polynomial's crossing, and the moments from the shares:
//   A <- c(0.761585274907520926, 0.260022598974935737, 0.053072273475819186)
//   Y <- function(z) -A[2] + A[1] * z + A[2] * z^2 + A[3] * z^3
//   cdf <- function(b, m, t, e) { z0 <- uniroot(function(z) Y(z) - (b - m) / t, c(-20, 20), tol = 1e-15)$root
//     if (e == 0) return(pnorm(z0))
//     f <- function(z) dnorm(z) * pnorm((b - m - t * Y(z)) / e)
//     integrate(f, -Inf, z0, rel.tol = 2e-14, abs.tol = 0)$value + integrate(f, z0, Inf, rel.tol = 2e-14, abs.tol = 0)$value }
//   F <- sapply(c(1.5, 2.5, 3.5, 4.5), cdf, m = 3, t = sqrt(rel), e = sqrt(1 - rel))
//   p <- diff(c(0, F, 1)); v <- 1:5; mu <- sum(p * v); m2 <- sum(p * (v - mu)^2)
//   c(p, mu, sqrt(m2), sum(p * (v - mu)^3) / m2^1.5, sum(p * (v - mu)^4) / m2^2 - 3)
TEST(WrittenShapeTest, ItemSharesAndMomentsMatchR) {
    struct Case {
        double reliability;
        double shares[5];
        double mean, sd, skewness, kurtosis;
    };
    const Case cases[] = {
        {0.8,
         {0.021674546713760987, 0.308040651754501515, 0.430541439624410105, 0.165472171389358658, 0.074271190517968710},
         2.962624807243272596,
         0.925148024392408508,
         0.472605923355679636,
         -0.191482090127959470},
        // Without error the distribution function is Phi of the polynomial's inverse.
        {1,
         {0.0028424630925236931, 0.3584463203456464964, 0.4169264320539978197, 0.1441646201816499939,
          0.0776201643261820173},
         2.9352737023033204089,
         0.9056886642707857593,
         0.7315688842771743694,
         -0.1611801509503565377},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reliability);
        const std::optional<WrittenShapeMoments> m = WrittenShapedMoments(Item(c.reliability));
        ASSERT_TRUE(m.has_value());
        ASSERT_EQ(m->values, (std::vector<double>{1, 2, 3, 4, 5}));
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(m->shares[static_cast<std::size_t>(i)], c.shares[i], 1e-15) << i;
        EXPECT_NEAR(m->mean, c.mean, 1e-14);
        EXPECT_NEAR(m->sd, c.sd, 1e-14);
        EXPECT_NEAR(m->skewness, c.skewness, 1e-13);
        EXPECT_NEAR(m->kurtosis, c.kurtosis, 1e-13);
    }
}

// Rounded finely and without limits, the written score has the observed score's moments
// with Sheppard's corrections, exact here up to the characteristic function at 2 pi / h
// (below e^-390): variance + h^2/12, the third central moment unchanged, the fourth
// + mu2 h^2/2 + h^4/80, the observed mean + t Y + e E having mu2 = t^2 + e^2,
// mu3 = t^3 g1, mu4 = t^4 (g2 + 3) + 6 t^2 e^2 + 3 e^4.
TEST(WrittenShapeTest, FineRoundingAddsSheppardsCorrections) {
    const double t = std::sqrt(0.8);
    const double e = std::sqrt(0.2);
    const double h = 0.1;
    const std::optional<WrittenShapeMoments> m =
        WrittenShapedMoments({10, t, e, kSkewed, std::nullopt, std::nullopt, 1});
    ASSERT_TRUE(m.has_value());
    const double mu2 = t * t + e * e;
    const double mu3 = t * t * t * 2;
    const double mu4 = t * t * t * t * (7 + 3) + 6 * t * t * e * e + 3 * e * e * e * e;
    const double w2 = mu2 + h * h / 12;
    const double w4 = mu4 + mu2 * h * h / 2 + h * h * h * h / 80;
    EXPECT_NEAR(m->mean, 10, 1e-12);
    EXPECT_NEAR(m->sd, std::sqrt(w2), 1e-12);
    EXPECT_NEAR(m->skewness, mu3 / std::pow(w2, 1.5), 1e-9 * mu3);
    EXPECT_NEAR(m->kurtosis, w4 / (w2 * w2) - 3, 1e-9 * (w4 / (w2 * w2)));
}

TEST(WrittenShapeTest, ConstantScoresAndRefusals) {
    // No spread: the written mean alone; limits that cross: MaxScore alone.
    std::optional<WrittenShapeMoments> m = WrittenShapedMoments({2.26, 0, 0, kSkewed, std::nullopt, std::nullopt, 1});
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->values, std::vector<double>{2.3});
    EXPECT_EQ(m->shares, std::vector<double>{1});
    EXPECT_EQ(m->sd, 0);
    m = WrittenShapedMoments({3, 1, 0.5, kSkewed, 6.0, 4.0, 0});
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->values, std::vector<double>{4});
    // Too many written values, or an SD that is no SD.
    EXPECT_FALSE(WrittenShapedMoments({0, 100, 1, kSkewed, std::nullopt, std::nullopt, 3}));
    EXPECT_FALSE(WrittenShapedMoments({0, -1, 1, kSkewed, std::nullopt, std::nullopt, 0}));
}

// Large samples of the item (fixed seed) fall within 4 standard errors of the expected
// share of each written value, mean and SD (the standard errors of the share p are
// sqrt(p (1 - p) / n); of the mean sd / sqrt(n); of the SD about sd sqrt((kurtosis + 2) / (4 n))).
TEST(WrittenShapeTest, SamplesHaveTheExpectedDistribution) {
    const ShapedScore item = Item(0.8);
    const WrittenShapeMoments expected = WrittenShapedMoments(item).value();
    RandomModuleState module;
    Int32 state = -77;
    constexpr int kN = 200000;
    std::vector<double> counts(5, 0);
    double sum = 0;
    double squares = 0;
    for (int i = 0; i < kN; ++i) {
        const double z = NormalDeviate(module, state);
        const double observed =
            item.mean + item.true_sd * kSkewed.Value(z) + item.error_sd * NormalDeviate(module, state);
        const double written = WrittenScore(std::clamp(observed, 1.0, 5.0), 0);
        counts[static_cast<std::size_t>(written) - 1] += 1;
        sum += written;
        squares += written * written;
    }
    const double n = kN;
    for (std::size_t v = 0; v < 5; ++v) {
        const double p = expected.shares[v];
        EXPECT_NEAR(counts[v] / n, p, 4 * std::sqrt(p * (1 - p) / n)) << v + 1;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, expected.mean, 4 * expected.sd / std::sqrt(n));
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), expected.sd,
                4 * expected.sd * std::sqrt((expected.kurtosis + 2) / (4 * n)));
}

}  // namespace
}  // namespace vorn
