#pragma once

#include <optional>
#include <vector>

#include "numeric/fleishman.h"

namespace vorn {

// A shaped score as the data file would write it: the observed score
//   mean + true_sd * Y(Z) + error_sd * E,
// Y the Fleishman polynomial `shape` of a standard normal Z (mean 0, variance 1), E an
// independent standard normal, censored as the generator censors (MinScore first, then
// MaxScore) and rounded to `decimals` as WrittenScore rounds.
struct ShapedScore {
    double mean = 0;
    double true_sd = 1;
    double error_sd = 0;
    FleishmanCoefficients shape;
    std::optional<double> min_score;
    std::optional<double> max_score;
    int decimals = 0;
};

// The written score's distribution: each written value with its share, and its mean,
// SD, skewness and excess kurtosis (0 and 0 for a written score that cannot vary).
struct WrittenShapeMoments {
    std::vector<double> values;  // rising
    std::vector<double> shares;  // of each value; they sum to 1
    double mean = 0;
    double sd = 0;
    double skewness = 0;
    double kurtosis = 0;  // excess
};

// The most written values a score may have here; a finer one (a wide scale written with
// several decimals) is left to a treatment of the rounding as a smooth correction.
inline constexpr std::size_t kMaxShapeSteps = 20000;

// The distribution over the observed scores from Z and E within 10 SDs each (beyond, the
// normal tail is below 1e-23, and a monotone cubic's fourth power no more than about 4e9
// times the SD^4), a written value's share the observed score's probability between its
// steps (StepsOfWrittenScore). That probability at a step b is
//   P(observed <= b) = integral of phi(z) Phi((b - mean - true_sd Y(z)) / error_sd) dz,
// the lower or the upper tail, whichever is smaller, by adaptive 20-point Gauss-Legendre
// quadrature split where the integrand turns, at Y(z) = (b - mean) / true_sd; without
// error (error_sd = 0) it is Phi of that z, the polynomial inverted by bisection.
// Shares to about 1e-15 absolute, the moments to 1e-9 relative. Nothing when the
// written score has more than kMaxShapeSteps values, or a negative or non-finite SD.
[[nodiscard]] std::optional<WrittenShapeMoments> WrittenShapedMoments(const ShapedScore& score);

}  // namespace vorn
