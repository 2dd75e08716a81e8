#include "numeric/missing_mechanism.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Against base R 4, the share by integrate split at the kink and the shift by uniroot:
//   g <- list(RIGHT = function(z) z, LEFT = function(z) -z,
//             MID = function(z) 0.75 - abs(z), TAIL = function(z) abs(z) - 0.75)
//   share <- function(b, f) { h <- function(z) dnorm(z) * plogis(f(z) + b)
//     integrate(h, -Inf, 0, rel.tol = 2e-14, abs.tol = 0)$value +
//       integrate(h, 0, Inf, rel.tol = 2e-14, abs.tol = 0)$value }
//   shift <- function(p, f) uniroot(function(b) share(b, f) - p, c(-40, 40), tol = 1e-15)$root
TEST(MissingMechanismTest, ShiftsMatchR) {
    struct Case {
        MissingType type;
        double share;
        double shift;
    };
    // LEFT mirrors RIGHT over the symmetric normal: the same shifts.
    const Case cases[] = {
        {MissingType::Right, 1e-6, -14.315507839691447}, {MissingType::Right, 0.3, -1.0184006519909761},
        {MissingType::Right, 0.95, 3.3715361873353111},  {MissingType::Left, 0.3, -1.0184006519909761},
        {MissingType::Mid, 1e-6, -13.917634865115291},   {MissingType::Mid, 0.3, -0.8740979619182474},
        {MissingType::Mid, 0.95, 3.1768718200574768},    {MissingType::Tail, 1e-6, -14.08590208311813},
        {MissingType::Tail, 0.3, -0.9529671638483076},   {MissingType::Tail, 0.95, 3.0349758490734038},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        const Extended shift = SolveMissingShift(c.type, c.share);
        EXPECT_NEAR(static_cast<double>(shift), c.shift, 1e-9);
        EXPECT_NEAR(static_cast<double>(ExpectedMissingShare(c.type, shift)), c.share, 1e-9 * c.share);
    }
    //   share(0.4, g$MID); share(-2, g$TAIL)
    EXPECT_NEAR(static_cast<double>(ExpectedMissingShare(MissingType::Mid, Extended(0.4))), 0.58377839955210831, 1e-14);
    EXPECT_NEAR(static_cast<double>(ExpectedMissingShare(MissingType::Tail, Extended(-2.0))), 0.13936862882348125,
                1e-14);
}

// The shift decides draws, so it must be the same bits wherever the program runs: the
// hardware's extended type and the portable one agree to the last bit.
TEST(MissingMechanismTest, ShiftIsTheSameBitsInBothExtendedTypes) {
    for (const MissingType type : {MissingType::Right, MissingType::Mid, MissingType::Tail})
        for (const double share : {1e-6, 0.05, 0.3, 0.5, 0.95}) {
            const PortableExtended portable = SolveMissingShiftPortable(type, share);
#if defined(VORN_HAVE_X87_EXTENDED) && !defined(VORN_PORTABLE_FLOAT)
            const PortableExtended hardware = ToPortable(SolveMissingShift(type, share));
#else
            const PortableExtended hardware = SolveMissingShift(type, share);
#endif
            EXPECT_EQ(hardware.Exponent(), portable.Exponent()) << share;
            EXPECT_EQ(hardware.Mantissa(), portable.Mantissa()) << share;
            EXPECT_EQ(hardware.Negative(), portable.Negative()) << share;
        }
}

TEST(MissingMechanismTest, PortableExpAndLogisticHoldOverTheRange) {
    for (double x = -700; x <= 700; x += 0.37) {
        const double expected = std::exp(x);
        EXPECT_NEAR(static_cast<double>(PortableExp(Extended(x))) / expected, 1.0, 4e-16) << x;
    }
    // Far arguments are clamped, not overflowed.
    EXPECT_EQ(static_cast<double>(PortableLogistic(Extended(5000.0))), 1.0);
    const Extended tiny = PortableLogistic(Extended(-5000.0));
    EXPECT_TRUE(tiny > Extended(0.0));
    EXPECT_EQ(static_cast<double>(tiny), 0.0);  // e^-1000, below the doubles
    EXPECT_NEAR(static_cast<double>(PortableLogistic(Extended(0.0))), 0.5, 0.0);
}

TEST(MissingMechanismTest, LogitComparisonIsTheProbabilityComparison) {
    // u < 1 / (1 + exp(-(g(z) + shift))), decided in long double away from the boundary.
    const Extended shift(-0.3);
    for (const MissingType type : {MissingType::Right, MissingType::Left, MissingType::Mid, MissingType::Tail}) {
        for (double z = -3; z <= 3; z += 0.25) {
            const double t = static_cast<double>(MissingScore(type, Extended(z)) + shift);
            const long double probability = 1.0L / (1.0L + std::exp(-static_cast<long double>(t)));
            for (double u = 0.005; u < 1; u += 0.01) {
                if (std::fabs(static_cast<long double>(u) - probability) < 1e-15L)
                    continue;
                EXPECT_EQ(MissingByLogit(u, type, shift, Extended(z)), u < probability) << z << " " << u;
            }
        }
    }
}

TEST(MissingMechanismTest, StreamStartsFromTheStatedFunctionOfTheSeed) {
    // -(1 + ((|seed| XOR 0x5BD1E995) mod 2147483561)), worked by hand for these seeds.
    struct Case {
        Int32 seed;
        Int32 state;
    };
    const Case cases[] = {
        {0, -(1 + 0x5BD1E995)},
        {1, -(1 + (0x5BD1E995 ^ 1))},
        {-1, -(1 + (0x5BD1E995 ^ 1))},
        {std::numeric_limits<Int32>::min(), -(1 + static_cast<Int32>((0x80000000U ^ 0x5BD1E995U) % 2147483561U))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissingStreamState(c.seed), c.state) << c.seed;
    // The two streams of a seed start apart.
    for (const Int32 seed : {1, 12345, 2147483647}) {
        RandomModuleState scores_module;
        RandomModuleState missing_module;
        Int32 scores = -seed;
        Int32 missing = MissingStreamState(seed);
        EXPECT_NE(UniformDeviate(scores_module, scores), UniformDeviate(missing_module, missing));
    }
}

}  // namespace
}  // namespace vorn
