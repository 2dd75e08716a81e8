#pragma once

#include <array>
#include <cfloat>
#include <cmath>

namespace vorn {

// The sums the answer key's observed figures are made of, in the forms its inner loops
// call: scores as the data file holds them, and the cross-products of a cell's columns.

namespace key_sums_detail {

// Powers of ten that a double holds exactly, up to the decimals the quick path takes.
inline constexpr std::array<double, 10> kPowersOfTen{1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// WrittenScore through the data file's text and its parse.
[[nodiscard]] double WrittenScoreByText(double score, int decimals);

}  // namespace key_sums_detail

// WrittenScore (answer_key.h), inline for the key's loop over every score. The data
// file's text of a score is k / 10^decimals for its rounded magnitude k, and reading
// that text gives the correctly rounded quotient, which dividing the whole k by the
// exact power of ten also gives (k below 2^53). So where the scaled score is well
// clear of a half, k is found in doubles: below 1e9 the scaled score is off from the
// exact product by less than 1e-7, far less than the 1e-5 kept from a half, and the
// text's 18-digit expansion cannot turn the rounding there. Adding and taking away
// 2^52 rounds a magnitude below 2^52 to the nearest whole number; a half is never
// taken this way, so how ties go does not matter. Ties, large magnitudes, more than 9
// decimals, and values that are not finite go through the text.
[[nodiscard]] inline double QuickWrittenScore(double score, int decimals) {
#if FLT_EVAL_METHOD == 0
    const int places = decimals < 0 ? 0 : decimals;
    if (places < static_cast<int>(key_sums_detail::kPowersOfTen.size())) {
        const double scale = key_sums_detail::kPowersOfTen[static_cast<std::size_t>(places)];
        const double scaled = std::fabs(score) * scale;
        if (scaled < 1e9) {
            constexpr double kWhole = 0x1p52;
            const double rounded = (scaled + kWhole) - kWhole;
            if (std::fabs(rounded - scaled) < 0.5 - 1e-5) {
                const double magnitude = rounded / scale;
                return score < 0 ? -magnitude : magnitude;
            }
        }
    }
#endif
    return key_sums_detail::WrittenScoreByText(score, decimals);
}

// Each of the n scores replaced by QuickWrittenScore(score, decimals), two at a time
// where the quick path takes both.
void ToWrittenScores(double* scores, int n, int decimals);

// dots[w] = the sum of x[i] * columns[w * n + i] over i < n, for w < count, each summed
// as four partial sums of every fourth product, (s0 + s1) + (s2 + s3), whatever the
// count: four columns at a time share the loads of x and overlap their sums.
void ColumnDots(const double* x, const double* columns, int n, int count, double* dots);

}  // namespace vorn
