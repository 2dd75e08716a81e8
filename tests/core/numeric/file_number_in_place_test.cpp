// TryWriteFileNumber formats the data file's numbers in place; FileNumber, whose texts
// number_text_test pins, is the reference it must agree with character for character.

#include "numeric/file_number_in_place.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "formats/data_file.h"
#include "numeric/clock_random.h"
#include "numeric/number_text.h"

namespace vorn {
namespace {

// A value in [low, high) from two steps of `random`, whose 64 bits reach every double
// of the ranges used here; the standard library's distributions differ between
// implementations, so the inputs come from our own generator.
double Between(ClockRandom& random, double low, double high) {
    const double unit = random.NextReal() + random.NextReal() * 0x1p-32;
    return std::min(low + (high - low) * unit, std::nextafter(high, low));
}

bool InPlaceRange(double x, int decimals) {
    const double magnitude = std::fabs(x);
    return decimals <= 40 && (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e15));
}

// Compares every value with every number of decimals in [first, last]: inside the
// documented range the text written in place, within kFileNumberRoom characters and
// touching nothing beyond, must be FileNumber's; outside it nothing may be written.
// Reports the first few disagreements with the value in hexadecimal.
void ExpectSameAsFileNumber(const std::vector<double>& values, int first, int last) {
    constexpr char kUntouched = '#';
    int failures = 0;
    for (const double x : values) {
        for (int decimals = first; decimals <= last; ++decimals) {
            char buffer[kFileNumberRoom + 8];
            std::fill(std::begin(buffer), std::end(buffer), kUntouched);
            const char* const end = TryWriteFileNumber(buffer, x, decimals);
            std::string actual;
            if (end == nullptr) {
                actual = buffer[0] == kUntouched ? "(nothing)" : "(nothing, but wrote)";
            } else {
                actual.assign(buffer, static_cast<std::size_t>(end - buffer));
                if (std::any_of(buffer + kFileNumberRoom, std::end(buffer), [](char c) { return c != kUntouched; }))
                    actual += "(beyond the room)";
            }
            const std::string expected = InPlaceRange(x, decimals) ? FileNumber(x, decimals) : "(nothing)";
            if (actual != expected && ++failures <= 10) {
                char value[64];
                std::snprintf(value, sizeof value, "%a", x);
                ADD_FAILURE() << value << " with " << decimals << " decimals: " << actual << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(TryWriteFileNumber, SameAsFileNumberOnRandomValues) {
    ClockRandom random(8);
    std::vector<double> values;
    for (int n = 0; n < 100000; ++n) {
        const double magnitude = std::pow(10.0, Between(random, -6.0, 17.0));
        values.push_back(random.NextInt(2) == 0 ? magnitude : -magnitude);
    }
    ExpectSameAsFileNumber(values, 0, 20);
}

// Decimal ties and their neighbours: n / 10^d and the doubles on either side, where
// rounding half away from zero has to see the digits beyond the tie.
TEST(TryWriteFileNumber, SameAsFileNumberNearDecimalTies) {
    ClockRandom random(9);
    std::vector<double> values;
    for (int n = 0; n < 20000; ++n) {
        const int d = static_cast<int>(random.NextInt(12)) + 1;
        const auto digits = static_cast<double>(random.NextInt(100000000));
        const double tie = (digits + 0.5) / std::pow(10.0, d);
        for (const double x : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)})
            values.push_back(random.NextInt(2) == 0 ? x : -x);
    }
    ExpectSameAsFileNumber(values, 0, 14);
}

// Doubles whose exact expansion has 19 significant digits ending in 5: j * 2^-s with j
// odd has exactly s decimals, so for a magnitude in [10^E, 10^(E+1)) and s = 18 - E the
// 19th digit is a tie at the 18-digit expansion.
TEST(TryWriteFileNumber, SameAsFileNumberOnTiesOfTheEighteenDigitExpansion) {
    ClockRandom random(10);
    std::vector<double> values;
    for (int e = -4; e <= 14; ++e) {
        const int s = 18 - e;
        const double low = std::ldexp(std::pow(10.0, e), s);
        const double high = std::min(std::ldexp(std::pow(10.0, e + 1), s), 0x1p53);
        for (int n = 0; n < 500; ++n) {
            const auto j = static_cast<std::int64_t>(Between(random, low, high)) | 1;
            values.push_back(std::ldexp(static_cast<double>(j), -s));
        }
    }
    ExpectSameAsFileNumber(values, 0, 20);
}

// The ends of the range formatted in place, values that round up to a new power of
// ten, zeros, the longest decimals and the values left to FileNumber.
TEST(TryWriteFileNumber, SameAsFileNumberAtTheEdges) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e-4,
                                  1e15,
                                  1e-5,
                                  1e17,
                                  0.5,
                                  2.5,
                                  0.125,
                                  1.005,
                                  1000.005,
                                  9.5,
                                  99.995,
                                  999999999999999.9,
                                  0.99999999999999999,
                                  0.00049999999,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  kInf,
                                  -kInf};
    for (double p = 1e-6; p < 1e18; p *= 10) {
        for (const double x : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf)}) {
            values.push_back(x);
            values.push_back(-x);
        }
    }
    ExpectSameAsFileNumber(values, -2, 45);
}

// The data file gathers its fields in blocks of 64 KiB: fields formatted in place and
// by FileNumber, lines across block ends and a field longer than a block all come out
// as FileNumber writes them.
TEST(TryWriteFileNumber, DataFileFieldsAcrossBlocks) {
    const struct {
        int cases;
        std::array<Int32, 5> decimals;
    } layouts[] = {
        {1500, {0, 2, 0, 45, 3}},  // some 150 KB
        {3, {0, 1, 70000, 2, 0}},  // a field longer than a block
    };
    const double odd_values[] = {1e300, -1e-9, std::numeric_limits<double>::quiet_NaN(), 0.0, -0.004};
    ClockRandom random(11);
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 2;
    d.NumVars = 4;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.cases);
        d.TotalCases = layout.cases;
        std::copy(layout.decimals.begin(), layout.decimals.end(), d.VarParams.Decimals.begin());
        std::string expected = "factor1,factor2,score1,score2,score3,score4\r\n";
        for (int i = 1; i <= d.TotalCases; ++i) {
            d.GeneratedData(i, 1) = 1 + i % 8;
            d.GeneratedData(i, 2) = 1 + i % 4;
            for (int v = 1; v <= d.NumVars; ++v)
                d.GeneratedData(i, 2 + v) = i % 7 == v ? odd_values[i % 5] : Between(random, -200.0, 200.0);
            for (int k = 1; k <= 6; ++k) {
                const int decimals = k <= 2 ? 0 : d.VarParams.Decimals[k - 2];
                if (k > 1)
                    expected += ',';
                expected += FileNumber(d.GeneratedData(i, k), decimals);
            }
            expected += "\r\n";
        }
        std::ostringstream out;
        WriteDataFile(out, d);
        EXPECT_EQ(out.str(), expected);
    }
}

}  // namespace
}  // namespace vorn
