#include "truth/key_sums.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/number_text.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

// What the key must read back: the data file's text of the score, parsed by the C
// library (correctly rounded in glibc), independent of the project's own parser.
double ByText(double score, int decimals) { return std::strtod(FileNumber(score, decimals).c_str(), nullptr); }

// Same double, with the sign of zero, or both NaN.
void ExpectSameDouble(double expected, double actual, double score, int decimals) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << score << " with " << decimals;
        return;
    }
    EXPECT_EQ(expected, actual) << std::hexfloat << score << " with " << decimals << " decimals";
    EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << std::hexfloat << score << " with " << decimals;
}

// Through the one-score forms, and through ToWrittenScores beside a neighbour that
// takes the quick path and beside one that does not, in either lane.
void ExpectWrittenAsText(double score, int decimals) {
    const double expected = ByText(score, decimals);
    ExpectSameDouble(expected, QuickWrittenScore(score, decimals), score, decimals);
    ExpectSameDouble(expected, WrittenScore(score, decimals), score, decimals);
    for (const double neighbour : {1.25, 0.5}) {
        double pairs[5] = {neighbour, score, score, neighbour, score};
        ToWrittenScores(pairs, 5, decimals);
        for (const int at : {1, 2, 4})
            ExpectSameDouble(expected, pairs[at], score, decimals);
        for (const int at : {0, 3})
            ExpectSameDouble(ByText(neighbour, decimals), pairs[at], neighbour, decimals);
    }
}

TEST(QuickWrittenScore, HardCasesReadBackAsTheirText) {
    // Halves and their neighbours (ties go away from zero in the text), decimal
    // fractions that a double holds only near (1.005 is below the half), the edge of
    // the quick path at 1e9 scaled, signed and unsigned zeros, and values with no text
    // of fixed form.
    const std::vector<double> scores{0.0,
                                     -0.0,
                                     0.5,
                                     -0.5,
                                     1.5,
                                     2.5,
                                     0.125,
                                     -0.125,
                                     1.005,
                                     2.675,
                                     0.015,
                                     4.35,
                                     1e-3,
                                     -1e-3,
                                     0.0049999999999999,
                                     -0.0049999999999999,
                                     99.995,
                                     999999999.4999999,
                                     999999999.5,
                                     1e9,
                                     -1e9,
                                     4503599627370495.5,
                                     4503599627370497.0,
                                     9007199254740993.0,
                                     1e15,
                                     1.2345678901234567e17,
                                     DBL_MAX,
                                     -DBL_MAX,
                                     DBL_MIN,
                                     std::numeric_limits<double>::denorm_min(),
                                     1e-300,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
    for (int decimals = -2; decimals <= 12; ++decimals) {
        for (const double score : scores) {
            ExpectWrittenAsText(score, decimals);
            ExpectWrittenAsText(std::nextafter(score, 0.0), decimals);
            ExpectWrittenAsText(std::nextafter(score, 2 * score + 1), decimals);
        }
        // Exact halves at this many decimals, and a step to either side.
        const double scale = std::pow(10.0, std::max(decimals, 0));
        for (const double k : {0.0, 1.0, 7.0, 12344.0, 999999998.0}) {
            const double half = (k + 0.5) / scale;
            for (const double score : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), -half})
                ExpectWrittenAsText(score, decimals);
        }
    }
    EXPECT_TRUE(std::isnan(QuickWrittenScore(std::nan(""), 2)));
}

TEST(QuickWrittenScore, RandomScoresReadBackAsTheirText) {
    // Scores of every size a variable takes, uniform in their magnitude's decade, and
    // scores a hair from a half of the last decimal, where rounding in doubles could
    // turn the wrong way.
    std::mt19937_64 engine(20261231);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> decade(-6, 10);
    std::uniform_int_distribution<long long> whole(0, 999999999);
    std::uniform_real_distribution<double> hair(-1e-4, 1e-4);
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        for (int i = 0; i < 30000; ++i) {
            const double sign = (i & 1) != 0 ? -1.0 : 1.0;
            ExpectWrittenAsText(sign * unit(engine) * std::pow(10.0, decade(engine)), decimals);
            const double k = static_cast<double>(whole(engine) % static_cast<long long>(1e9 / scale * 10 + 1));
            ExpectWrittenAsText(sign * (k + 0.5 + hair(engine)) / scale, decimals);
            if (HasFailure())
                return;
        }
    }
}

TEST(ColumnDots, SumsEachColumnInTheOrderOfOneDot) {
    // The four partial sums of every fourth product, (s0 + s1) + (s2 + s3), the tail
    // on s0: the key's figures depend on this order to the last bit, so values of
    // mixed sizes make any other order show.
    const auto one_dot = [](const double* x, const double* y, int n) {
        double s[4] = {0, 0, 0, 0};
        const int whole = n - n % 4;
        for (int i = 0; i < whole; ++i)
            s[i % 4] += x[i] * y[i];
        for (int i = whole; i < n; ++i)
            s[0] += x[i] * y[i];
        return (s[0] + s[1]) + (s[2] + s[3]);
    };
    std::mt19937_64 engine(35);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int n = 0; n <= 13; ++n) {
        for (int count = 0; count <= 9; ++count) {
            std::vector<double> x(static_cast<std::size_t>(n));
            std::vector<double> columns(static_cast<std::size_t>(n * count));
            for (double& a : x)
                a = std::ldexp(value(engine), exponent(engine));
            for (double& a : columns)
                a = std::ldexp(value(engine), exponent(engine));
            std::vector<double> dots(static_cast<std::size_t>(count), std::nan(""));
            ColumnDots(x.data(), columns.data(), n, count, dots.data());
            for (int w = 0; w < count; ++w)
                EXPECT_EQ(one_dot(x.data(), columns.data() + w * n, n), dots[static_cast<std::size_t>(w)])
                    << "n " << n << ", column " << w << " of " << count;
        }
    }
}

}  // namespace
}  // namespace vorn
