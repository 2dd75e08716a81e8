#include "truth/key_sums.h"

#include <cstddef>
#include <cstring>

#include "numeric/number_text.h"

namespace vorn {

namespace key_sums_detail {

double WrittenScoreByText(double score, int decimals) {
    return ParseReal(FileNumber(score, decimals), '.').value_or(score);
}

}  // namespace key_sums_detail

namespace {

// One column's sum: partial sums s[j] of the products at i = j mod 4, the last
// (n mod 4) products added to s[0].
double Dot(const double* x, const double* y, int n) {
    double a = 0, b = 0, c = 0, d = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        a += x[i] * y[i];
        b += x[i + 1] * y[i + 1];
        c += x[i + 2] * y[i + 2];
        d += x[i + 3] * y[i + 3];
    }
    for (; i < n; ++i)
        a += x[i] * y[i];
    return (a + b) + (c + d);
}

// Dot of x with kBlock columns at once, each summed exactly as Dot sums it: the
// partial sums (s0, s1) and (s2, s3) of a column are each a pair of lanes, which
// adds and multiplies lane by lane as the four scalar sums would, with the loads of x
// shared by the columns.
constexpr int kBlock = 4;
using Lanes = double __attribute__((vector_size(16)));

Lanes LoadLanes(const double* at) {
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

void BlockDots(const double* x, const double* y, std::ptrdiff_t n, double* dots) {
    Lanes low[kBlock] = {};   // s0, s1
    Lanes high[kBlock] = {};  // s2, s3
    std::ptrdiff_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Lanes x_low = LoadLanes(x + i);
        const Lanes x_high = LoadLanes(x + i + 2);
        for (int w = 0; w < kBlock; ++w) {
            low[w] += x_low * LoadLanes(y + w * n + i);
            high[w] += x_high * LoadLanes(y + w * n + i + 2);
        }
    }
    for (int w = 0; w < kBlock; ++w) {
        double s0 = low[w][0];
        for (std::ptrdiff_t k = i; k < n; ++k)
            s0 += x[k] * y[w * n + k];
        dots[w] = (s0 + low[w][1]) + (high[w][0] + high[w][1]);
    }
}

}  // namespace

void ToWrittenScores(double* scores, int n, int decimals) {
    int i = 0;
#if FLT_EVAL_METHOD == 0
    // QuickWrittenScore's quick path lane by lane; a pair with a lane it does not take
    // goes through QuickWrittenScore whole.
    const int places = decimals < 0 ? 0 : decimals;
    if (places < static_cast<int>(key_sums_detail::kPowersOfTen.size())) {
        const double scale = key_sums_detail::kPowersOfTen[static_cast<std::size_t>(places)];
        const Lanes zero = {0.0, 0.0};
        for (; i + 2 <= n; i += 2) {
            const Lanes score = LoadLanes(scores + i);
            const Lanes magnitude = score < zero ? -score : score;
            const Lanes scaled = magnitude * scale;
            const Lanes rounded = (scaled + 0x1p52) - 0x1p52;
            const Lanes off = rounded - scaled;
            const auto quick = (scaled < 1e9) & (off < 0.5 - 1e-5) & (off > -(0.5 - 1e-5));
            if (quick[0] == 0 || quick[1] == 0) {
                scores[i] = QuickWrittenScore(scores[i], decimals);
                scores[i + 1] = QuickWrittenScore(scores[i + 1], decimals);
                continue;
            }
            const Lanes written = rounded / scale;
            const Lanes signed_written = score < zero ? -written : written;
            std::memcpy(scores + i, &signed_written, sizeof signed_written);
        }
    }
#endif
    for (; i < n; ++i)
        scores[i] = QuickWrittenScore(scores[i], decimals);
}

void ColumnDots(const double* x, const double* columns, int n, int count, double* dots) {
    const auto length = static_cast<std::ptrdiff_t>(n);
    int w = 0;
    for (; w + kBlock <= count; w += kBlock)
        BlockDots(x, columns + w * length, length, dots + w);
    for (; w < count; ++w)
        dots[w] = Dot(x, columns + w * length, n);
}

}  // namespace vorn
