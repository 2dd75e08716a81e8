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
constexpr double kLn2High = 0.693147180559890330187045037746429443359375;
constexpr double kLn2Low = 5.4979230187083711552420206887059e-14;

constexpr int kHalfRange = 10;
constexpr double kBracketWidth = 1e-13;
constexpr double kExpLimit = 1000;

// The arithmetic below is written once for both extended types, so that a test can
// compare the hardware's bits with the portable ones.

// 2^k, in two double factors so that |k| up to about 2000 stays exact.
template <typename Real>
Real PowerOfTwo(int k) {
    const int half = k / 2;
    return Real(std::ldexp(1.0, half)) * Real(std::ldexp(1.0, k - half));
}

template <typename Real>
Real ScoreOf(MissingType type, Real z) {
    const Real magnitude = z < Real(0.0) ? -z : z;
    switch (type) {
        case MissingType::Right: return z;
        case MissingType::Left: return -z;
        case MissingType::Mid: return Real(0.75) - magnitude;
        case MissingType::Tail: return magnitude - Real(0.75);
    }
    return z;
}

template <typename Real>
Real ExpOf(Real x) {
    // k is x / ln 2 rounded to an integer; rounding a double to an integer is exact IEEE
    // arithmetic, the same everywhere.
    const double k = std::nearbyint(static_cast<double>(x / (Real(kLn2High) + Real(kLn2Low))));
    const Real r = (x - Real(k) * Real(kLn2High)) - Real(k) * Real(kLn2Low);
    Real sum(1.0);
    for (int n = 24; n >= 1; --n)
        sum = Real(1.0) + sum * r / Real(static_cast<double>(n));
    return sum * PowerOfTwo<Real>(static_cast<int>(k));
}

template <typename Real>
Real LogisticOf(Real t) {
    if (t > Real(kExpLimit))
        t = Real(kExpLimit);
    if (t < Real(-kExpLimit))
        t = Real(-kExpLimit);
    // exp of the negative magnitude only, so that nothing overflows.
    if (t < Real(0.0)) {
        const Real e = ExpOf(t);
        return e / (Real(1.0) + e);
    }
    return Real(1.0) / (Real(1.0) + ExpOf(-t));
}

template <typename Real>
Real ShareOf(MissingType type, Real shift) {
    // 1 / sqrt(2 pi), rounded by the division and the root.
    const Real inverse_root_two_pi = Real(1.0) / Sqrt(Real(2.0) * Real(std::numbers::pi));
    Real total(0.0);
    for (int panel = -kHalfRange; panel < kHalfRange; ++panel) {
        const Real centre(panel + 0.5);
        Real part(0.0);
        for (std::size_t i = 0; i < kLegendre20Nodes.size(); ++i) {
            for (const double sign : {-1.0, 1.0}) {
                const Real z = centre + Real(0.5 * sign * kLegendre20Nodes[i]);
                const Real density = ExpOf(-(z * z) / Real(2.0));
                part = part + Real(kLegendre20Weights[i]) * density * LogisticOf(ScoreOf(type, z) + shift);
            }
        }
        total = total + part;
    }
    return total * Real(0.5) * inverse_root_two_pi;
}

template <typename Real>
Real ShiftOf(MissingType type, double share) {
    const Real target(share);
    Real low(-1.0);
    Real high(1.0);
    while (low > Real(-2 * kExpLimit) && !(ShareOf(type, low) < target))
        low = low * Real(2.0);
    while (high < Real(2 * kExpLimit) && ShareOf(type, high) < target)
        high = high * Real(2.0);
    while (high - low > Real(kBracketWidth)) {
        const Real middle = (low + high) / Real(2.0);
        if (ShareOf(type, middle) < target)
            low = middle;
        else
            high = middle;
    }
    return (low + high) / Real(2.0);
}

}  // namespace

Extended MissingScore(MissingType type, Extended z) { return ScoreOf(type, z); }
Extended PortableExp(Extended x) { return ExpOf(x); }
Extended PortableLogistic(Extended t) { return LogisticOf(t); }
Extended ExpectedMissingShare(MissingType type, Extended shift) { return ShareOf(type, shift); }
Extended SolveMissingShift(MissingType type, double share) { return ShiftOf<Extended>(type, share); }
PortableExtended SolveMissingShiftPortable(MissingType type, double share) {
    return ShiftOf<PortableExtended>(type, share);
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
