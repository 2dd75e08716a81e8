#pragma once

#include <optional>

#include "base/expected.h"

namespace vorn {

// Fleishman's power method (Fleishman 1978): Y = a + b Z + c Z^2 + d Z^3 with Z standard
// normal and a = -c, so that E[Y] = 0, Var[Y] = 1 and Y has a chosen skewness g1 and
// excess kurtosis g2. The three moment equations are
//   b^2 + 6bd + 2c^2 + 15d^2 = 1
//   2c (b^2 + 24bd + 105d^2 + 2) = g1
//   24 (bd + c^2 (1 + b^2 + 28bd) + d^2 (12 + 48bd + 141c^2 + 225d^2)) = g2.
//
// Only polynomials that rise monotonically are used, so that the order of the normal
// scores (and so the correlations built on them) is kept: b > 0 and a derivative
// b + 2cz + 3dz^2 without a sign change, that is c^2 <= 3bd (equality is a stationary
// inflection, still rising). That region of (g1, g2) is narrower than the bound
// g2 >= g1^2 - 2 of every distribution: |g1| is at most MaxMonotoneSkewness(), and at a
// given g1 the excess kurtosis lies in a closed interval (MonotoneKurtosisRange), 0 to
// 43.2 at g1 = 0 (so a symmetric shape is never flatter than the normal).
//
// How it is solved (deterministic: bisections to the last bit, from fixed brackets, with
// + - * / and square roots only, so every IEEE machine that does not fuse multiply-adds
// gives the same bits). For g1 >= 0 (a negative g1 mirrors c and a), fix d. The variance
// equation gives b(c) = sqrt(1 - 6d^2 - 2c^2) - 3d; the monotone part of that curve runs
// from c = 0 to the c where c^2 = 3bd, b = b_m(d) = sqrt(21d^2 + 1) - 6d, and the
// skewness equation is bisected there for c. On that edge c^2 = 3bd the skewness is a
// function of d alone, rising from 0 at d = 0 to MaxMonotoneSkewness() and falling back
// to 0 at d = 1 / sqrt(15); its two crossings of g1, d_low and d_high, end the monotone
// solutions at that skewness, and between them the kurtosis rises with d (a scan of the
// family shows it at every skewness). The kurtosis equation is bisected in d on
// [d_low, d_high]. The monotone solution is therefore unique: there is no choice among
// several (the non-monotone solutions, at d outside [d_low, d_high], are never looked at).

struct FleishmanCoefficients {
    double a = 0;
    double b = 1;
    double c = 0;
    double d = 0;
    [[nodiscard]] double Value(double z) const { return a + z * (b + z * (c + z * d)); }
};

// The moments the coefficients give (from the three equations above).
struct FleishmanMoments {
    double variance = 1;
    double skewness = 0;
    double kurtosis = 0;  // excess
};
[[nodiscard]] FleishmanMoments MomentsOf(const FleishmanCoefficients& k);

// The largest |g1| of a monotone polynomial, about 4.2946; computed once.
[[nodiscard]] double MaxMonotoneSkewness();

// The excess kurtosis reachable at skewness g1 by a monotone polynomial, both ends
// included; nothing when |g1| exceeds MaxMonotoneSkewness().
struct KurtosisRange {
    double least = 0;
    double most = 0;
};
[[nodiscard]] std::optional<KurtosisRange> MonotoneKurtosisRange(double g1);

// The least excess kurtosis of a monotone polynomial with skewness g1 (|g1| at most
// MaxMonotoneSkewness(); NaN beyond).
[[nodiscard]] double MinimumKurtosis(double g1);

// The monotone coefficients with skewness g1 and excess kurtosis g2; nothing when the
// pair lies outside the monotone region.
[[nodiscard]] std::optional<FleishmanCoefficients> SolveFleishman(double g1, double g2);

// The coefficients of a true score whose observed score (the true score plus independent
// normal error, reliability = true variance / observed variance, 0 < reliability <= 1)
// has skewness observed_g1 and excess kurtosis observed_g2. Skewness scales with the
// true share of the variance to the power 1.5 and excess kurtosis to the power 2, so the
// true score's targets are observed_g1 / reliability^1.5 and observed_g2 / reliability^2.
// A pair out of reach is refused with a message stating the observed excess kurtosis
// (or skewness) that can be reached, rounded inwards to three decimals, for example
// "excess kurtosis 30 is out of reach at skewness 2 and reliability 0.8: it can be from
// 8.017 to 27.648"; the caller puts the variable's name before it. A target within
// 1e-10 (relative) of a range's end counts as that end.
[[nodiscard]] Expected<FleishmanCoefficients> TrueScoreShape(double observed_g1, double observed_g2,
                                                             double reliability);

// Vale and Maurelli (1983): two Fleishman variables made from standard normals with
// correlation rho correlate
//   rho (b1 b2 + 3 b1 d2 + 3 d1 b2 + 9 d1 d2) + rho^2 (2 c1 c2) + rho^3 (6 d1 d2).
[[nodiscard]] double FleishmanCorrelation(const FleishmanCoefficients& x, const FleishmanCoefficients& y, double rho);

// The rho in [-1, 1] at which FleishmanCorrelation gives r. For rising polynomials that
// cubic rises on [-1, 1] (its derivative in rho is E[Y1'(Z1) Y2'(Z2)] > 0), so the root
// is unique there; it is bisected to the last bit. Nothing when r lies outside
// [FleishmanCorrelation(-1), FleishmanCorrelation(1)], the correlations the pair can have.
[[nodiscard]] std::optional<double> IntermediateCorrelation(const FleishmanCoefficients& x,
                                                            const FleishmanCoefficients& y, double r);

}  // namespace vorn
