#include "numeric/missing_mechanism.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "numeric/gauss_legendre.h"

namespace vorn {

namespace {

// ln 2 in two parts: the high part with its last 11 bits clear, so that k * high is exact
// for |k| < 2048, and the rest.
const Extended kLn2High = Extended(0.693147180559890330187045037746429443359375);
const Extended kLn2Low = Extended(5.4979230187083711552420206887059e-14);

// 1 / sqrt(2 pi), rounded to Extended by the division and root.
const Extended kInverseRootTwoPi = Extended(1.0) / Sqrt(Extended(2.0) * Extended(std::numbers::pi));

constexpr int kHalfRange = 10;
constexpr double kBracketWidth = 1e-13;
constexpr double kExpLimit = 1000;

// 2^k as an Extended, in two double factors so that |k| up to about 2000 stays exact.
Extended PowerOfTwo(int k) {
    const int half = k / 2;
    return Extended(std::ldexp(1.0, half)) * Extended(std::ldexp(1.0, k - half));
}

}  // namespace

Extended MissingScore(MissingType type, Extended z) {
    const Extended magnitude = z < Extended(0.0) ? -z : z;
    switch (type) {
        case MissingType::Right: return z;
        case MissingType::Left: return -z;
        case MissingType::Mid: return Extended(0.75) - magnitude;
        case MissingType::Tail: return magnitude - Extended(0.75);
    }
    return z;
}

Extended PortableExp(Extended x) {
    // k is x / ln 2 rounded to an integer; rounding a double to an integer is exact IEEE
    // arithmetic, the same everywhere.
    const double k = std::nearbyint(static_cast<double>(x / (kLn2High + kLn2Low)));
    const Extended r = (x - Extended(k) * kLn2High) - Extended(k) * kLn2Low;
    Extended sum(1.0);
    for (int n = 24; n >= 1; --n)
        sum = Extended(1.0) + sum * r / Extended(static_cast<double>(n));
    return sum * PowerOfTwo(static_cast<int>(k));
}

Extended PortableLogistic(Extended t) {
    if (t > Extended(kExpLimit))
        t = Extended(kExpLimit);
    if (t < Extended(-kExpLimit))
        t = Extended(-kExpLimit);
    // exp of the negative magnitude only, so that nothing overflows.
    if (t < Extended(0.0)) {
        const Extended e = PortableExp(t);
        return e / (Extended(1.0) + e);
    }
    return Extended(1.0) / (Extended(1.0) + PortableExp(-t));
}

Extended ExpectedMissingShare(MissingType type, Extended shift) {
    Extended total(0.0);
    for (int panel = -kHalfRange; panel < kHalfRange; ++panel) {
        const Extended centre = Extended(panel + 0.5);
        Extended part(0.0);
        for (std::size_t i = 0; i < kLegendre20Nodes.size(); ++i) {
            for (const double sign : {-1.0, 1.0}) {
                const Extended z = centre + Extended(0.5 * sign * kLegendre20Nodes[i]);
                const Extended density = PortableExp(-(z * z) / Extended(2.0));
                part =
                    part + Extended(kLegendre20Weights[i]) * density * PortableLogistic(MissingScore(type, z) + shift);
            }
        }
        total = total + part;
    }
    return total * Extended(0.5) * kInverseRootTwoPi;
}

Extended SolveMissingShift(MissingType type, double share) {
    const Extended target(share);
    Extended low(-1.0);
    Extended high(1.0);
    while (low > Extended(-2 * kExpLimit) && !(ExpectedMissingShare(type, low) < target))
        low = low * Extended(2.0);
    while (high < Extended(2 * kExpLimit) && ExpectedMissingShare(type, high) < target)
        high = high * Extended(2.0);
    while (high - low > Extended(kBracketWidth)) {
        const Extended middle = (low + high) / Extended(2.0);
        if (ExpectedMissingShare(type, middle) < target)
            low = middle;
        else
            high = middle;
    }
    return (low + high) / Extended(2.0);
}

bool MissingByLogit(double u, MissingType type, Extended shift, Extended z) {
    const Extended odds = Extended(u) / (Extended(1.0) - Extended(u));
    return Log(odds) < MissingScore(type, z) + shift;
}

Int32 MissingStreamState(Int32 seed) {
    constexpr std::uint32_t kSalt = 0x5BD1E995;
    constexpr std::uint32_t kSpan = 2147483561;
    const auto magnitude = static_cast<std::uint32_t>(std::llabs(static_cast<long long>(seed)));
    // The scores' stream starts from |seed|, with 0 and 2^31 counting as 1.
    const std::uint32_t scores = (magnitude == 0 || magnitude == 2147483648U) ? 1 : magnitude;
    std::uint32_t start = (magnitude ^ kSalt) % kSpan + 1;
    if (start == scores)
        start = start % kSpan + 1;
    return -static_cast<Int32>(start);
}

}  // namespace vorn
