/*
 * Scores are counted in whole steps of the data file's grid, so that sorting them into bins is
 * integer arithmetic. MakeWrittenHistogram first settles the decimals, then sets aside the scores
 * written equal to a limit, then groups the remaining step counts into bins whose size
 * NiceInterval picks. A score ends up in at_min, at_max or one bin, so these add up to total.
 * CountAxis spaces its ticks with the same NiceInterval.
 */
#include "truth/written_histogram.h"

#include <algorithm>
#include <cmath>

#include "truth/answer_key.h"
#include "truth/results_figures.h"

namespace vorn {
namespace {

constexpr int kMostDecimals = 12;
// Step counts stay well inside a double's whole numbers.
constexpr double kMostSteps = 1e15;

// Rounds down for negative counts too: -3 by 5 gives -1 where plain division gives 0, which would
// put -4 to -1 in the same bin as 0 to 4.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

double NiceInterval(double range, int max_ticks, double step) {
    // A range of 37 in 10 ticks needs at least 3.7, so 1 and 2 fail and 5 is returned. A positive
    // step keeps the logarithm finite when the range is 0.
    const double least = std::max(range / std::max(max_ticks, 1), step);
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (const double mantissa : {1.0, 2.0, 5.0}) {
            const double interval = mantissa * power;
            if (interval >= least * (1 - 1e-12))
                return interval;
        }
        power *= 10;
    }
}

AxisTicks CountAxis(double top, int max_ticks) {
    AxisTicks axis;
    const double high = std::max(top, 1.0);
    axis.interval = NiceInterval(high, max_ticks, 1);
    // The small allowance keeps a top that lies on a tick from being pushed one interval further
    // by rounding.
    axis.high = std::ceil(high / axis.interval - 1e-9) * axis.interval;
    return axis;
}

WrittenHistogram MakeWrittenHistogram(const DesignState& design, int variable, int cell, int max_bins) {
    WrittenHistogram h;
    max_bins = std::max(max_bins, 1);
    const double min_score = design.VarParams.MinScore[variable];
    const double max_score = design.VarParams.MaxScore[variable];
    const bool has_min = !IsNoLimit(min_score);
    const bool has_max = !IsNoLimit(max_score);
    const std::vector<double> scores = CellScores(design, variable, cell);
    h.total = static_cast<int>(scores.size());

    double largest = 0;
    for (const double x : scores)
        largest = std::max(largest, std::fabs(x));
    int decimals = std::clamp(design.VarParams.Decimals[variable], 0, kMostDecimals);
    // A score of 50000 at 12 decimals would be 5e16 steps, so the decimals fall to 10, giving
    // 5e14.
    while (decimals > 0 && largest * std::pow(10.0, decimals) > kMostSteps)
        --decimals;
    h.step = std::pow(10.0, -decimals);

    // Each score between the limits as its count of steps from 0.
    const double written_min = has_min ? WrittenScore(min_score, decimals) : 0;
    const double written_max = has_max ? WrittenScore(max_score, decimals) : 0;
    std::vector<long long> steps;
    steps.reserve(scores.size());
    for (const double x : scores) {
        const double written = WrittenScore(x, decimals);
        if (has_min && written == written_min)
            ++h.at_min;
        else if (has_max && written == written_max)
            ++h.at_max;
        else
            steps.push_back(std::llround(written / h.step));
    }
    if (steps.empty()) {
        h.low = has_min ? written_min : has_max ? written_max - h.step : 0;
        h.width = h.step;
        return h;
    }
    const auto [lowest, highest] = std::minmax_element(steps.begin(), steps.end());
    const double span = static_cast<double>(*highest - *lowest + 1);
    // Bins of `per_bin` written values, aligned on multiples of it, so that one more bin
    // than span / per_bin may be needed.
    auto per_bin = static_cast<long long>(NiceInterval(span, max_bins, 1));
    // Alignment can cost a bin: counts 9 to 28 in 10 bins start with 2 per bin, which takes 11, so
    // the size is asked for again at 21 values and becomes 5, taking 5 bins.
    while (FloorDiv(*highest, per_bin) - FloorDiv(*lowest, per_bin) + 1 > max_bins)
        per_bin = static_cast<long long>(NiceInterval(static_cast<double>(per_bin) * max_bins + 1, max_bins, 1));
    const long long first = FloorDiv(*lowest, per_bin);
    h.counts.assign(static_cast<std::size_t>(FloorDiv(*highest, per_bin) - first + 1), 0);
    for (const long long k : steps)
        ++h.counts[static_cast<std::size_t>(FloorDiv(k, per_bin) - first)];
    h.width = static_cast<double>(per_bin) * h.step;
    // For those counts and a step of 1, first is 1 and the first bin runs from 4.5 to 9.5, holding
    // 5 to 9.
    h.low = (static_cast<double>(first * per_bin) - 0.5) * h.step;
    return h;
}

}  // namespace vorn
