#include "truth/written_scores.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace vorn {
namespace {

constexpr std::optional<double> kNone = std::nullopt;

// The written scores' mean, SD and shares at the written limits, against exact sums in
// R over every written value g = k h with its probability, the atoms at the limits
// included:
//   rw <- function(x, d) sign(x) * floor(abs(x) * 10^d + 0.5) / 10^d
//   wm <- function(mu, s, lo = -Inf, hi = Inf, d) { h <- 10^-d
//     k <- (round(max(lo, mu - 14 * s) / h) - 1):(round(min(hi, mu + 14 * s) / h) + 1); g <- k / 10^d
//     a <- pmax(g - h / 2, lo); b <- pmin(g + h / 2, hi)
//     p <- ifelse(b > a, pnorm(b, mu, s) - pnorm(a, mu, s), 0)   # (upper tails above mu)
//     w <- c(g, rw(lo, d), rw(hi, d)); p <- c(p, pnorm(lo, mu, s), pnorm(hi, mu, s, lower.tail = FALSE))
//     m <- sum(p * w); c(m, sqrt(sum(p * (w - m)^2)), sum(p[w == rw(lo, d)]), sum(p[w == rw(hi, d)])) }
// (the atoms only for finite limits). The first three rounding steps are coarse
// (h / sd > 0.05, summed exactly here too), the next two fine (the Euler-Maclaurin
// corrections), the rest take a limit that is no written value.
TEST(WrittenScoresTest, AgainstExactSumsOverTheWrittenValues) {
    struct Case {
        double mean, sd;
        std::optional<double> min, max;
        int decimals;
        double written_mean, written_sd, at_min, at_max;
    };
    const Case cases[] = {
        // The teacher's floor of 0 with whole numbers: the scores below 0.5 are zeros.
        {5, 10, 0.0, kNone, 0, 6.97649831408230447, 7.44460744392172113, 0.32635522028792008, 0},
        {3.2, 0.7, 1.0, 5.0, 0, 3.1995285136441209417, 0.7554039341559103393, 0.0075792194387197228,
         0.0316454161166726602},
        {-3, 1.5, kNone, -2.0, 1, -3.22659072878837039, 1.18518751142711642, 0, 0.26325799503947833},
        // Symmetric about 20 (R's sum gives 20.00000000000028 from rounding in 60000 terms).
        {20, 4 / std::sqrt(0.8), 0.0, 40.0, 1, 20, 4.4721959147278456, 4.0797494931244943e-06, 4.0797494931244782e-06},
        {5, 10, 0.0, kNone, 2, 6.97796542731912339, 7.43936007024726997, 0.30871359338794968, 0},
        // A floor on a half: -0.5 is written -1, the scores just above it -0.
        {0.3, 1, -0.5, kNone, 0, 0.33855859332651911, 0.96831358212603447, 0.21185539858339666, 0},
        // A floor between written values: 0.25 is written 0.3, as are scores up to 0.35.
        {0.5, 2, 0.25, kNone, 1, 1.20178795799107307, 1.23568354532292801, 0.47010735594710523, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mean << " " << c.sd << " " << c.decimals);
        const CensoredMoments m = WrittenNormalMoments(c.mean, c.sd, c.min, c.max, c.decimals);
        EXPECT_NEAR(m.mean, c.written_mean, 1e-10 * std::fabs(c.written_mean) + 1e-12);
        EXPECT_NEAR(m.sd, c.written_sd, 1e-10 * c.written_sd);
        EXPECT_NEAR(m.share_at_min, c.at_min, 1e-12);
        EXPECT_NEAR(m.share_at_max, c.at_max, 1e-12);
    }
}

// Without limits rounding adds h^2 / 12 to the variance (Sheppard), up to terms of
// order exp(-2 pi^2 sd^2 / h^2) (3e-35 for whole numbers of SD 2, 3e-9 of SD 1): whole
// numbers of SD 10 have SD sqrt(100 + 1 / 12); fine steps as well as coarse ones keep
// the mean.
TEST(WrittenScoresTest, SheppardsCorrectionWithoutLimits) {
    for (const auto& [sd, decimals] : {std::pair{10.0, 0}, std::pair{2.0, 0}, std::pair{2.0, 2}, std::pair{0.3, 0}}) {
        SCOPED_TRACE(testing::Message() << sd << " " << decimals);
        const double h = std::pow(10.0, -decimals);
        const CensoredMoments m = WrittenNormalMoments(50, sd, kNone, kNone, decimals);
        EXPECT_NEAR(m.mean, 50, 1e-12);
        // sd 0.3 with whole numbers is too coarse for the correction: there the figure
        // is the exact sum, R: wm(50, 0.3, d = 0) = 0.30916407368104898 (scores of
        // 49, 50 and 51 mostly).
        if (sd >= 1) {
            EXPECT_NEAR(m.sd, std::sqrt(sd * sd + h * h / 12), 1e-12 * sd);
        } else {
            EXPECT_NEAR(m.sd, 0.30916407368104898, 1e-12);
        }
    }
    // A constant score is written as such.
    const CensoredMoments constant = WrittenNormalMoments(3.14159, 0, 0.0, kNone, 2);
    EXPECT_DOUBLE_EQ(constant.mean, 3.14);
    EXPECT_EQ(constant.sd, 0);
    EXPECT_EQ(constant.share_at_min, 0);
}

}  // namespace
}  // namespace vorn
