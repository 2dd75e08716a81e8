#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace vorn::testing {

// A Monte Carlo check's correlation: the mean of the sample correlations of `batches`
// batches of `per_batch` pairs, each pair from draw() (a std::pair of doubles), and its
// standard error from the batches' spread, which holds whatever the pairs' distribution.
struct BatchedCorrelation {
    double mean = 0;
    double standard_error = 0;
};

template <typename Draw>
BatchedCorrelation CorrelationInBatches(int batches, int per_batch, Draw draw) {
    std::vector<double> rs;
    for (int batch = 0; batch < batches; ++batch) {
        double s1 = 0, s2 = 0, s11 = 0, s22 = 0, s12 = 0;
        for (int i = 0; i < per_batch; ++i) {
            const std::pair<double, double> pair = draw();
            s1 += pair.first;
            s2 += pair.second;
            s11 += pair.first * pair.first;
            s22 += pair.second * pair.second;
            s12 += pair.first * pair.second;
        }
        const double n = per_batch;
        rs.push_back((s12 - s1 * s2 / n) / std::sqrt((s11 - s1 * s1 / n) * (s22 - s2 * s2 / n)));
    }
    BatchedCorrelation result;
    for (const double r : rs)
        result.mean += r / batches;
    double spread = 0;
    for (const double r : rs)
        spread += (r - result.mean) * (r - result.mean) / (batches - 1);
    result.standard_error = std::sqrt(spread / batches);
    return result;
}

}  // namespace vorn::testing
