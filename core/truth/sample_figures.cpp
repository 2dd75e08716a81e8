#include "truth/sample_figures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "numeric/extended.h"

namespace vorn {

namespace {

// An extended real from a double (an int converts to one first).
Extended Ex(double x) { return Extended(x); }

constexpr double kPi = 3.14159265358979323846;
constexpr long kMaxTerms = 1000000;

// Gamma(n / 2) / Gamma((n - 1) / 2) by its recurrence in steps of two from
// Gamma(1) / Gamma(1 / 2) = 1 / sqrt(pi) and Gamma(3 / 2) / Gamma(1) = sqrt(pi) / 2:
// each step multiplies by (n - 2) / (n - 3), so n = 3000 takes 1500 products and keeps
// about 16 digits of the 19 the extended type carries. The ratios found are kept (per
// thread), since a design asks for the same few sizes for every cell and pair.
Extended GammaHalfRatio(int n) {
    thread_local std::vector<Extended> ratios;
    if (ratios.empty()) {
        const Extended root_pi = Sqrt(Ex(kPi));
        ratios = {Ex(0), Ex(0), Ex(1) / root_pi, root_pi / Ex(2)};
    }
    for (int m = static_cast<int>(ratios.size()); m <= n; ++m)
        ratios.push_back(ratios[static_cast<std::size_t>(m - 2)] * Ex(m - 2) / Ex(m - 3));
    return ratios[static_cast<std::size_t>(n)];
}

// 2F1(a, b; c; z) for 0 <= z < 1 and c > 0, by its series. The ratio of successive
// terms, (a + k)(b + k) / ((c + k)(1 + k)) z, stays below z for these a, b <= 1 when
// c >= 1, so the terms left after one are at most term z / (1 - z); the sum stops when
// that is below 1e-19 of it. Nothing when that takes more than kMaxTerms terms.
std::optional<Extended> Hypergeometric(double a, double b, double c, double z) {
    Extended sum = Ex(1);
    Extended term = Ex(1);
    const Extended zz = z;
    const Extended tail = z < 1 ? Ex(z) / (Ex(1) - zz) : Ex(0);
    for (long k = 0; k < kMaxTerms; ++k) {
        const Extended kk = static_cast<double>(k);
        term = term * (Ex(a) + kk) * (Ex(b) + kk) / ((Ex(c) + kk) * (kk + Ex(1))) * zz;
        sum = sum + term;
        if (static_cast<double>(term * tail) <= 1e-19 * static_cast<double>(sum))
            return sum;
    }
    return std::nullopt;
}

}  // namespace

double C4(int n) {
    const Extended two_over = Ex(2) / Ex(n - 1);
    return static_cast<double>(Sqrt(two_over) * GammaHalfRatio(n));
}

std::optional<SampleMoments> SampleSd(double sigma, int n) {
    if (n < 2)
        return std::nullopt;
    const double c4 = C4(n);
    return SampleMoments{c4 * sigma, sigma * std::sqrt(std::max(0.0, (1 - c4) * (1 + c4)))};
}

std::optional<SampleMoments> SampleCorrelation(double rho, int n) {
    if (n < 3 || !(std::fabs(rho) <= 1))
        return std::nullopt;
    if (std::fabs(rho) == 1)
        return SampleMoments{rho, 0};
    const double z = rho * rho;
    const double c = (n + 1) / 2.0;
    const std::optional<Extended> first = Hypergeometric(0.5, 0.5, c, z);
    const std::optional<Extended> second = Hypergeometric(1, 1, c, z);
    if (!first || !second)
        return std::nullopt;
    const Extended c4 = Sqrt(Ex(2) / Ex(n - 1)) * GammaHalfRatio(n);
    const Extended mean = Ex(rho) * c4 * c4 * *first;
    const Extended square = Ex(1) - Ex(n - 2) / Ex(n - 1) * (Ex(1) - Ex(z)) * *second;
    const double variance = static_cast<double>(square - mean * mean);
    return SampleMoments{static_cast<double>(mean), std::sqrt(std::max(0.0, variance))};
}

}  // namespace vorn
