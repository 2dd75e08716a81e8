#include "truth/csv_number.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// printf's %.10g in the C locale the test runs in: what every CSV number must be.
std::string Printf(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

std::string Written(double x) {
    char text[kCsvNumberRoom];
    return {text, WriteCsvNumber(text, x)};
}

TEST(WriteCsvNumber, TiesTrailingZerosAndEveryDecadeAsPrintf) {
    // Per decade from 1e-6 to 1e11 (the quick path takes 1e-4 to below 1e10): the
    // decade's edges and their neighbours, a value whose tenth digit is a half (and a
    // step either side), ones with trailing zeros in the fraction or the whole part,
    // and one that rounds up into the next decade.
    for (int e = -6; e <= 11; ++e) {
        const double decade = std::pow(10.0, e);
        for (const double x :
             {decade, std::nextafter(decade, 0.0), std::nextafter(decade, 1e300), 1.2345678905 * decade,
              1.2345678915 * decade, 1.5 * decade, 1.25 * decade, 1.0000000001 * decade, 9.9999999995 * decade,
              9.99999999949 * decade, 9.999999999500001 * decade, 4.0 * decade}) {
            for (const double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) {
                ASSERT_EQ(Written(y), Printf(y)) << std::hexfloat << y;
                ASSERT_EQ(Written(-y), Printf(-y)) << std::hexfloat << -y;
            }
        }
    }
}

TEST(WriteCsvNumber, RandomValuesAsPrintf) {
    // Uniform significands over every decade the key's figures take, and values a hair
    // from a half of the tenth significant digit.
    std::mt19937_64 engine(35);
    std::uniform_real_distribution<double> significand(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-7, 12);
    std::uniform_int_distribution<long long> ten_digits(1000000000LL, 9999999999LL);
    std::uniform_real_distribution<double> hair(-1e-4, 1e-4);
    for (int i = 0; i < 300000; ++i) {
        const double scale = std::pow(10.0, exponent(engine));
        const double sign = (i & 1) != 0 ? -1.0 : 1.0;
        const double uniform = sign * significand(engine) * scale;
        const double near_half = sign * (static_cast<double>(ten_digits(engine)) + 0.5 + hair(engine)) * 1e-9 * scale;
        ASSERT_EQ(Written(uniform), Printf(uniform)) << std::hexfloat << uniform;
        ASSERT_EQ(Written(near_half), Printf(near_half)) << std::hexfloat << near_half;
    }
}

TEST(WriteCsvField, CommaThenTheNumberOrNothing) {
    char text[kCsvNumberRoom + 1];
    const auto field = [&text](const std::optional<double>& x) { return std::string(text, WriteCsvField(text, x)); };
    EXPECT_EQ(field(std::nullopt), ",");
    EXPECT_EQ(field(std::nan("")), ",");
    EXPECT_EQ(field(-HUGE_VAL), ",");
    EXPECT_EQ(field(0.0), ",0");
    EXPECT_EQ(field(-12.5), ",-12.5");
}

}  // namespace
}  // namespace vorn
