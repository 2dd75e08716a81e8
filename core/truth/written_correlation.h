#pragma once

#include <optional>
#include <vector>

#include "truth/population_model.h"

namespace vorn {

// The written score as a step function of the score before censoring: censored as the
// generator censors (MinScore first, then MaxScore), then WrittenScore at `decimals`.
// Between consecutive boundaries (in score units, rising) the written value is
// constant: values[0] below boundaries[0], values[i] between boundaries[i - 1] and
// boundaries[i], values.back() above the last. The boundaries are the rounding edges
// (k + 1/2) 10^-decimals strictly between the limits and the limits themselves where the
// written value steps there, looked for only inside [lo, hi]: below lo (above hi) the
// written value is taken as constant. Each value differs from its neighbours.
struct WrittenSteps {
    std::vector<double> boundaries;
    std::vector<double> values;
};
// Nothing when the steps inside [lo, hi] would number more than max_steps.
[[nodiscard]] std::optional<WrittenSteps> StepsOfWrittenScore(std::optional<double> min_score,
                                                              std::optional<double> max_score, int decimals, double lo,
                                                              double hi, std::size_t max_steps);

// A normal score N(mean, sd^2) written as above, its steps within 12 SDs of the mean
// (outside, the probability is below 2e-33), with the standardised boundaries and the
// written score's mean and SD.
struct WrittenNormal {
    WrittenSteps steps;
    std::vector<double> z;  // (boundaries[i] - mean) / sd
    double mean = 0;
    double sd = 0;
};

// The most steps a variable may have for the rectangle sums below; finer variables
// (a few decimals on a wide scale) lose little correlation to rounding, and
// CensoredCovariance and the population model's series handle them.
inline constexpr std::size_t kMaxRectangleSteps = 400;

// Nothing when the written score is constant (no spread, MinScore at or above MaxScore,
// a single written value) or has more than kMaxRectangleSteps steps.
[[nodiscard]] std::optional<WrittenNormal> MakeWrittenNormal(const CensoredVariable& x, int decimals);

// The correlation of two written normal scores whose scores before censoring are
// bivariate normal with correlation rho (-1..1), by Hoeffding's identity over the steps:
//   Cov = sum_i sum_j g_i g'_j (P(Z1 > z_i, Z2 > z'_j; rho) - P(Z1 > z_i) P(Z2 > z'_j)),
// g_i the written value's rise at boundary i; each term is a bivariate normal rectangle
// (BivariateNormalUpper). Rising in rho; absolute error about 1e-14.
[[nodiscard]] double WrittenCorrelation(const WrittenNormal& x, const WrittenNormal& y, double rho);

// The rho in [-1, 1] at which WrittenCorrelation gives r, bisected to within 1e-13;
// nothing when r lies outside [WrittenCorrelation(-1), WrittenCorrelation(1)], the
// correlations such written scores can have.
[[nodiscard]] std::optional<double> NormalScaleCorrelation(const WrittenNormal& x, const WrittenNormal& y, double r);

}  // namespace vorn
