/*
 * A normal score that is censored and rounded on writing is treated as a staircase, and the
 * correlation of two such staircases is computed from the correlation of the normals beneath them,
 * or solved backwards. StepsOfWrittenScore finds where the staircase rises, and MakeWrittenNormal
 * adds the standardised boundaries, mean and SD for one variable. WrittenCorrelation combines two
 * of these results, and NormalScaleCorrelation bisects on it. Both divide by the SDs and pair z
 * with the values, so their arguments must come from a successful MakeWrittenNormal.
 */
#include "truth/written_correlation.h"

#include <algorithm>
#include <cmath>

#include "numeric/bivariate_normal.h"
#include "truth/answer_key.h"

namespace vorn {

namespace {

constexpr double kReach = 12;

// What the file holds for the score x before censoring.
double Written(double x, const std::optional<double>& min_score, const std::optional<double>& max_score, int decimals) {
    // MinScore is applied first, so where the limits cross, with MinScore 5 above MaxScore 3, a
    // score of 2 becomes 5 and then 3.
    if (min_score && x < *min_score)
        x = *min_score;
    if (max_score && x > *max_score)
        x = *max_score;
    return WrittenScore(x, decimals);
}

// P(z_lo < Z < z_hi) without losing a small difference of two tails.
double Between(double z_lo, double z_hi) {
    if (z_hi <= 0)
        return NormalCdf(z_hi) - NormalCdf(z_lo);
    // Above zero both CDFs are near 1, so the mirrored tails are subtracted instead. From 6 to 7
    // that is about 1e-9 less 1e-12, where the direct difference would keep only some seven
    // digits.
    if (z_lo >= 0)
        return NormalCdf(-z_lo) - NormalCdf(-z_hi);
    return 1 - NormalCdf(z_lo) - NormalCdf(-z_hi);
}

}  // namespace

std::optional<WrittenSteps> StepsOfWrittenScore(std::optional<double> min_score, std::optional<double> max_score,
                                                int decimals, double lo, double hi, std::size_t max_steps) {
    double step = 1;
    for (int d = 0; d < decimals; ++d)
        step /= 10;
    const double inner_lo = min_score ? std::max(lo, *min_score) : lo;
    const double inner_hi = max_score ? std::min(hi, *max_score) : hi;
    // The candidate boundaries: the limits within reach and the rounding edges between.
    std::vector<double> candidates;
    if (min_score && *min_score >= lo && *min_score <= hi)
        candidates.push_back(*min_score);
    if (inner_lo < inner_hi) {
        // Exactly last - first - 2 edges lie strictly inside the range. With whole numbers from 1
        // to 5, first is 0 and last is 6, leaving 1.5, 2.5, 3.5 and 4.5.
        const double first = std::floor(inner_lo / step - 0.5);
        const double last = std::ceil(inner_hi / step + 0.5);
        // Counted before the loop, so that a fine step on a wide range returns at once instead of
        // filling the vector.
        if (last - first > static_cast<double>(max_steps) + 2)
            return std::nullopt;
        for (double k = first; k <= last; ++k) {
            const double edge = (k + 0.5) * step;
            if (edge > inner_lo && edge < inner_hi)
                candidates.push_back(edge);
        }
    }
    if (max_score && *max_score >= lo && *max_score <= hi)
        candidates.push_back(*max_score);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    // The value of each piece, taken inside it (consecutive candidates lie at most a
    // rounding step apart); a boundary without a step is dropped.
    const auto at = [&](double x) { return Written(x, min_score, max_score, decimals); };
    WrittenSteps steps;
    steps.values.push_back(at(candidates.empty() ? (lo + hi) / 2 : candidates.front() - step / 2));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double inside =
            i + 1 < candidates.size() ? (candidates[i] + candidates[i + 1]) / 2 : candidates[i] + step / 2;
        const double value = at(inside);
        // With whole numbers and limits 1 and 5, both limits drop out here: 0.5 and 1.25 are both
        // written 1, and 4.75 and 5.5 both 5, which leaves the values 1 to 5 around four
        // boundaries.
        if (value != steps.values.back()) {
            steps.boundaries.push_back(candidates[i]);
            steps.values.push_back(value);
        }
    }
    if (steps.boundaries.size() > max_steps)
        return std::nullopt;
    return steps;
}

std::optional<WrittenNormal> MakeWrittenNormal(const CensoredVariable& x, int decimals) {
    if (!(x.sd > 0) || (x.min_score && x.max_score && *x.min_score >= *x.max_score))
        return std::nullopt;
    // For whole-number scores without limits and a mean of 50, an SD of 10 gives 240 boundaries
    // from -69.5 to 169.5, while an SD of 20 gives 480 and so no result.
    std::optional<WrittenSteps> steps = StepsOfWrittenScore(x.min_score, x.max_score, decimals, x.mean - kReach * x.sd,
                                                            x.mean + kReach * x.sd, kMaxRectangleSteps);
    if (!steps || steps->boundaries.empty())
        return std::nullopt;
    WrittenNormal w;
    w.steps = std::move(*steps);
    for (const double b : w.steps.boundaries)
        w.z.push_back((b - x.mean) / x.sd);
    // Two passes, the second about the mean, for the variance's digits.
    std::vector<double> shares;
    // z is one shorter than the values, so the outer pieces run to infinity and the shares cover
    // the whole line.
    for (std::size_t i = 0; i < w.steps.values.size(); ++i)
        shares.push_back(Between(i == 0 ? -HUGE_VAL : w.z[i - 1], i == w.z.size() ? HUGE_VAL : w.z[i]));
    for (std::size_t i = 0; i < shares.size(); ++i)
        w.mean += shares[i] * w.steps.values[i];
    double variance = 0;
    for (std::size_t i = 0; i < shares.size(); ++i)
        variance += shares[i] * (w.steps.values[i] - w.mean) * (w.steps.values[i] - w.mean);
    w.sd = std::sqrt(variance);
    // Steps far out in a tail can have shares too small to show in the variance; this keeps a zero
    // SD out of the later division.
    if (!(w.sd > 0))
        return std::nullopt;
    return w;
}

// Two scores written 0 or 1 and split at their means show the sum: at rho 0.5 both are above with
// probability 1/3, less 1/4 for independence leaves a covariance of 1/12, and dividing by the two
// SDs of 0.5 gives 1/3. The work grows with the product of the two step counts.
double WrittenCorrelation(const WrittenNormal& x, const WrittenNormal& y, double rho) {
    double covariance = 0;
    for (std::size_t i = 0; i < x.z.size(); ++i) {
        const double gx = x.steps.values[i + 1] - x.steps.values[i];
        const double px = NormalCdf(-x.z[i]);
        double row = 0;
        for (std::size_t j = 0; j < y.z.size(); ++j) {
            const double gy = y.steps.values[j + 1] - y.steps.values[j];
            row += gy * (BivariateNormalUpper(x.z[i], y.z[j], rho) - px * NormalCdf(-y.z[j]));
        }
        covariance += gx * row;
    }
    return covariance / (x.sd * y.sd);
}

std::optional<double> NormalScaleCorrelation(const WrittenNormal& x, const WrittenNormal& y, double r) {
    double lo = -1;
    double hi = 1;
    // The negated test also refuses an r that is not a number.
    if (!(r >= WrittenCorrelation(x, y, lo) && r <= WrittenCorrelation(x, y, hi)))
        return std::nullopt;
    // The correlation rises with rho, so a value below r moves the lower end up. The interval
    // starts 2 wide and needs at most 45 halvings, each costing a full double sum.
    while (hi - lo > 1e-13) {
        const double middle = lo + (hi - lo) / 2;
        const double value = WrittenCorrelation(x, y, middle);
        if (value == r)
            return middle;
        (value < r ? lo : hi) = middle;
    }
    return lo + (hi - lo) / 2;
}

}  // namespace vorn
