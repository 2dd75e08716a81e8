/*
 * Checks the conversions between text and numbers in both directions against literal expectations.
 * The parsing tests expect a value or, for a refused text, an empty optional; the throwing variant
 * must raise ConversionError instead. The formatting tests fix the rounding, the switch to
 * exponent form, the sign of zero and the padding of several output styles. Two checks tie
 * functions together: general text is read back through ParseReal, and FileField is compared with
 * FileNumber passed through RightAligned. The table-driven tests label the current row with
 * SCOPED_TRACE, and no test changes shared state, so their order does not matter.
 */
#include "numeric/number_text.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"

namespace vorn {
namespace {

// Used as an input whose text is checked. It could not serve as an expected value, because a NaN
// is unequal even to itself.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- ParseReal ---------------------------------------------------------------------

struct ParseCase {
    // A std::string rather than a C string, so a row can hold a NUL character. Such rows give the
    // length explicitly, and the NUL before the digit is a literal of its own because "\01" would
    // be read as one octal escape.
    std::string text;
    // The decimal separator decides whether a text is valid: "1,5" is 1.5 with ',' and refused
    // with '.'.
    char separator;
    // Empty means the text must be refused. Underflow is not a refusal: "1e-400" expects the value
    // 0.0.
    std::optional<double> expected;
};

// Spaces may surround the number, but a tab may not. At most one sign is allowed and it must touch
// what follows. Digits may be absent on one side of the separator but not on both, and an exponent
// needs at least one digit. Hexadecimal, infinity and NaN spellings are refused, and so is a value
// too large for a double.
TEST(ParseReal, AcceptsOnlyTheLocaleNumberForm) {
    const ParseCase cases[] = {
        {"1", '.', 1.0},
        {" 2 ", '.', 2.0},
        {"   -3.5", '.', -3.5},
        {"+4", '.', 4.0},
        {".5", '.', 0.5},
        {"5.", '.', 5.0},
        {"0001.2500", '.', 1.25},
        {"1e3", '.', 1000.0},
        {"1E+3", '.', 1000.0},
        {"2.5e-3", '.', 0.0025},
        {"-0", '.', -0.0},
        {"0.1", '.', 0.1},
        {"1,5", ',', 1.5},
        {" -0,25 ", ',', -0.25},
        {",5E1", ',', 5.0},
        {"1.7976931348623157e308", '.', 1.7976931348623157e308},
        {"4.9406564584124654e-324", '.', 4.9406564584124654e-324},
        // Too small for a double: it rounds to zero and stays a number.
        {"1e-400", '.', 0.0},
        {"-1E-400", '.', -0.0},

        {"", '.', std::nullopt},
        {"   ", '.', std::nullopt},
        {"+", '.', std::nullopt},
        {"-", '.', std::nullopt},
        {".", '.', std::nullopt},
        {"-.", '.', std::nullopt},
        {"1e", '.', std::nullopt},
        {"1e+", '.', std::nullopt},
        {"e5", '.', std::nullopt},
        {"abc", '.', std::nullopt},
        {"1,5", '.', std::nullopt},
        {"1.5", ',', std::nullopt},
        {"1 000", '.', std::nullopt},
        {"1.000.000", '.', std::nullopt},
        {"1,000.5", '.', std::nullopt},
        {"--1", '.', std::nullopt},
        {"+-1", '.', std::nullopt},
        {"- 1", '.', std::nullopt},
        {"1e5.5", '.', std::nullopt},
        {"1e 5", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"INF", '.', std::nullopt},
        {"-Infinity", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"\t1", '.', std::nullopt},
        {"1d", '.', std::nullopt},
        {"1E400", '.', std::nullopt},
        {"-1E400", '.', std::nullopt},
        {"1.7976931348623159e308", '.', std::nullopt},
        {"1e99999999999999999999999", '.', std::nullopt},
        {std::string("1\0", 2), '.', std::nullopt},
        {std::string("\0"
                     "1",
                     2),
         '.', std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "' separator '" + c.separator + "'");
        const std::optional<double> value = ParseReal(c.text, c.separator);
        // This has to be an ASSERT: it leaves the test on a mismatch, so the dereferences below
        // never touch an empty optional.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*value, *c.expected);
            // The equality above holds between 0.0 and -0.0, so the sign bit is compared
            // separately. Without it "-0" and "-1E-400" could lose their minus unnoticed.
            EXPECT_EQ(std::signbit(*value), std::signbit(*c.expected));
        }
    }
}

// Length alone must neither refuse a text nor distort its value. A 1 followed by a million zeros
// and "e-1000000" is exactly 1, so a parser that overflowed on the digits before applying the
// exponent would fail here. An exponent of a million nines must likewise end in refusal, or in
// zero when negative, rather than wrap around.
TEST(ParseReal, CopesWithHugeTexts) {
    const std::string zeros(1'000'000, '0');
    const ParseCase cases[] = {
        {zeros + "1", '.', 1.0},
        {"1" + zeros + "e-1000000", '.', 1.0},
        {"0." + zeros + "1e1000001", '.', 1.0},
        {"1e" + zeros + "5", '.', 1e5},
        {std::string(1'000'000, '9'), '.', std::nullopt},
        {"0." + zeros + "1", '.', 0.0},
        {"1e" + std::string(1'000'000, '9'), '.', std::nullopt},
        {"1e-" + std::string(1'000'000, '9'), '.', 0.0},
        {std::string(1'000'000, 'a'), '.', std::nullopt},
        {std::string(1'000'000, ' '), '.', std::nullopt},
        {std::string(1'000'000, '\0'), '.', std::nullopt},
    };
    for (const ParseCase& c : cases) {
        // Shows the length and the first 12 characters, since a failure would otherwise print a
        // million of them.
        SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " characters starting '" + c.text.substr(0, 12) +
                     "'");
        const std::optional<double> value = ParseReal(c.text, c.separator);
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        // The sign bit is not compared here, as no row expects a negative zero.
        if (c.expected) {
            EXPECT_EQ(*value, *c.expected);
        }
    }
}

TEST(ParseRealOrThrow, QuotesTheOriginalText) {
    EXPECT_EQ(ParseRealOrThrow(" 0,5 ", ','), 0.5);
    // The texts are read with ',' as separator, which is why "0.5" counts as invalid. The spaced
    // and empty ones show that the message quotes the input untrimmed.
    for (const std::string text : {"abc", " 1,5x", "", "0.5"}) {
        SCOPED_TRACE(text);
        try {
            (void)ParseRealOrThrow(text, ',');
            // Reached when the call returned normally. FAIL leaves the whole test, so the
            // remaining texts are then not tried.
            FAIL() << "no ConversionError";
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid floating point value");
        }
    }
}

// ---- ParseInteger ------------------------------------------------------------------

TEST(ParseInteger, DecimalIntegersIn32Bits) {
    // The range applies to the value and not to the number of digits: a million zeros before a 3
    // still give 3. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit
    // a 32-bit int before the minus is applied.
    const struct {
        std::string text;
        std::optional<Int32> expected;
    } cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+0", 0},
        {"-0", 0},
        {"0000000000000000012", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {std::string(1'000'000, '0') + "3", 3},

        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"- 1", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {std::string("7\0", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text '" + c.text.substr(0, 20) + "'");
        // Comparing the optionals directly covers both outcomes: two empty ones are equal, and an
        // empty one never equals a value.
        EXPECT_EQ(ParseInteger(c.text), c.expected);
    }
}

// Both ends are inclusive, so "3" passes with maximum 3 while "0" and "4" do not. A leading zero
// does not mean octal: "036" is 36, not 30.
TEST(ParseCount, IntegersFromOneToTheMaximum) {
    const struct {
        const char* text;
        Int32 maximum;
        std::optional<Int32> expected;
    } cases[] = {
        {"1", 3, 1},
        {" 3 ", 3, 3},
        {"+2", 3, 2},
        {"036", 36, 36},
        {"0", 3, std::nullopt},
        {"4", 3, std::nullopt},
        {"-1", 36, std::nullopt},
        {"37", 36, std::nullopt},
        {"2.0", 3, std::nullopt},
        {"", 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "', maximum " + std::to_string(c.maximum));
        EXPECT_EQ(ParseCount(c.text, c.maximum), c.expected);
    }
}

// ---- GeneralNumberText -------------------------------------------------------------

struct TextCase {
    // The struct serves the GeneralNumberText and FourDecimalText tables. The two texts of a row
    // differ at most in the separator.
    double value;
    std::string point;  // with '.' as separator
    std::string comma;  // with ',' as separator
};

// Plain notation runs from 0.0001 to just under 1E15, judged after rounding to 15 digits, with
// exponent form on either side. For example, 0.1 + 0.2 is slightly above 0.3, and the excess
// vanishes at 15 digits, giving "0.3". Trailing zeros are dropped, the exponent has no plus sign,
// and negative zero loses its minus.
TEST(GeneralNumberText, ShortestFormWithFifteenDigits) {
    const TextCase cases[] = {
        {1.0, "1", "1"},
        {3.0, "3", "3"},
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {0.5, "0.5", "0,5"},
        {0.25, "0.25", "0,25"},
        {0.1, "0.1", "0,1"},
        {10.70, "10.7", "10,7"},
        {-12.5, "-12.5", "-12,5"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {-2.0 / 3.0, "-0.666666666666667", "-0,666666666666667"},
        {0.0001, "0.0001", "0,0001"},
        {0.00012345, "0.00012345", "0,00012345"},
        {0.00005, "5E-5", "5E-5"},
        {0.00001, "1E-5", "1E-5"},
        {0.000001, "1E-6", "1E-6"},
        {-1.5e-7, "-1.5E-7", "-1,5E-7"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {1e15, "1E15", "1E15"},
        // Rounding to 15 digits reaches 1E15, so the exponent form follows.
        {999999999999999.9, "1E15", "1E15"},
        {1e20, "1E20", "1E20"},
        {2.5e20, "2.5E20", "2,5E20"},
        {123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
        // Rounded up, the 15 digits would pass the largest double and not read back.
        {1.7976931348623157e308, "1.79769313486231E308", "1,79769313486231E308"},
        {4.9406564584124654e-324, "4.94065645841247E-324", "4,94065645841247E-324"},
        {kNan, "NAN", "NAN"},
        {kInf, "INF", "INF"},
        {-kInf, "-INF", "-INF"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(GeneralNumberText(c.value, '.'), c.point);
        EXPECT_EQ(GeneralNumberText(c.value, ','), c.comma);
    }
}

TEST(GeneralNumberText, ReadsBackToTheSameFifteenDigitValue) {
    for (const double x : {0.1, -7.25, 1.0 / 7.0, 12345.6789, 3.3e-5, 6.02214076e23, 1e-300}) {
        SCOPED_TRACE(x);
        for (const char separator : {'.', ','}) {
            const std::string text = GeneralNumberText(x, separator);
            const std::optional<double> back = ParseReal(text, separator);
            ASSERT_TRUE(back.has_value()) << text;
            // The text is compared, not the double, because 15 digits need not identify a double
            // uniquely. What must be stable is that formatting the value read back gives the same
            // text.
            EXPECT_EQ(GeneralNumberText(*back, separator), text);
            // Rounding to 15 significant digits shifts a value by at most 5e-15 of its size, so a
            // relative 1e-14 leaves room for that and for the parser's own rounding.
            EXPECT_NEAR(*back, x, std::fabs(x) * 1e-14);
        }
    }
}

// ---- FileNumber, FileField, IntField -----------------------------------------------

TEST(FileNumber, FixedFormRoundedOnEighteenDigits) {
    // Rounding happens twice: first to 18 significant digits, then half away from zero at the
    // wanted decimals. The double for 1000.005 is about 1000.00499999999999545, which becomes
    // 1000.005 at 18 digits and so "1000.01". The one for 1.005 is about 1.00499999999999989,
    // which stays below the tie. A nonzero negative keeps its minus even when it prints as zero,
    // while -0.0 does not.
    const struct {
        double value;
        // A negative count acts as zero, as the row with -3 shows.
        int decimals;
        std::string expected;
    } cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {-0.4, 0, "-0"},
        {1.0, 0, "1"},
        {0.125, 2, "0.13"},
        {-0.001, 2, "-0.00"},
        {1234567.891, 2, "1234567.89"},
        // 1.005 lies below the tie in all its digits; 1000.005 only beyond the 18th.
        {1.005, 2, "1.00"},
        {1000.005, 2, "1000.01"},
        {7.0, 3, "7.000"},
        {0.0, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {-0.0, 0, "0"},
        {0.999, 2, "1.00"},
        {-99.996, 2, "-100.00"},
        {0.3, 4, "0.3000"},
        {-0.25, 4, "-0.2500"},
        {0.0005, 3, "0.001"},
        {40.17, 2, "40.17"},
        {74.6, 1, "74.6"},
        {2.5, -3, "3"},
        // Eighteen significant digits, then zeros.
        {0.1, 20, "0.10000000000000000600"},
        {1.0 / 3.0, 40, "0.3333333333333333150000000000000000000000"},
        {1152921504606846976.0, 0, "1152921504606846980"},
        {1e-30, 2, "0.00"},
        {-1e-30, 2, "-0.00"},
        {kNan, 2, "NAN"},
        {kInf, 2, "INF"},
        {-kInf, 0, "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FileNumber(c.value, c.decimals), c.expected);
    }
}

TEST(FileNumber, HugeValuesInFull) {
    // 1E300 as a double is 1.000000000000000052504...E300.
    const std::string text = FileNumber(1e300, 2);
    // 1E300 has 301 integer digits: the 18 significant ones and 283 zeros.
    EXPECT_EQ(text, "100000000000000005" + std::string(283, '0') + ".00");
    const std::string max_text = FileNumber(-1.7976931348623157e308, 0);
    EXPECT_EQ(max_text, "-179769313486231571" + std::string(291, '0'));
}

TEST(FileField, RightAlignedNeverCut) {
    // Columns are joined without a delimiter, so the gaps come from the padding alone.
    EXPECT_EQ(FileField(1.0, 8, 4) + FileField(0.3, 8, 4) + FileField(-0.25, 8, 4), "  1.0000  0.3000 -0.2500");
    // The width is a minimum: this text has nine characters in a field of eight and is kept whole.
    EXPECT_EQ(FileField(1234.5, 8, 4), "1234.5000");
    EXPECT_EQ(FileField(-123.0, 8, 4), "-123.0000");
    EXPECT_EQ(FileField(5.0, 0, 0), "5");
    EXPECT_EQ(IntField(5, 3), "  5");
    EXPECT_EQ(IntField(-12, 2), "-12");
    EXPECT_EQ(IntField(1234, 2), "1234");
    EXPECT_EQ(IntField(0, 0), "0");
}

// Fields inside and outside the range that is formatted without digit strings, at both
// of its edges, read as the file number right-aligned.
TEST(FileField, SameAsTheFileNumberOnEitherSideOfTheFastRange) {
    struct Case {
        double x;
        int width;
        int decimals;
        std::string field;
    };
    // The rows come in pairs around 1e15 and 1e-4. At five decimals 1e-4 and 9.9e-5 must both
    // print 0.00010, and 999999999999999.9 gains a digit when rounded to an integer, which the
    // padding has to allow for.
    const Case cases[] = {
        {1e15, 20, 1, "  1000000000000000.0"},
        {999999999999999.9, 20, 0, "    1000000000000000"},
        {1e-4, 8, 5, " 0.00010"},
        {9.9e-5, 8, 5, " 0.00010"},
        {-0.0, 4, 1, " 0.0"},
        {-2.5, 3, 0, " -3"},
        {0.125, 6, 2, "  0.13"},
        {1.0, 3, 41, "1." + std::string(41, '0')},
        {123.5, 16, 2, "          123.50"},
        {-1234567890123.5, 16, 2, "-1234567890123.50"},
        {7.0, 17, 0, std::string(16, ' ') + "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FileField(c.x, c.width, c.decimals), c.field);
        // The literal above fixes the text itself; this comparison keeps the two functions in
        // step, so a change to the rounding of one must be made in the other.
        EXPECT_EQ(FileField(c.x, c.width, c.decimals), RightAligned(FileNumber(c.x, c.decimals), c.width));
    }
}

// ---- FourDecimalText ---------------------------------------------------------------

TEST(FourDecimalText, HalfAwayFromZeroAlwaysFourDigits) {
    // Values that round to 0 or 1 print as such: 1/2147483563 and 0.99999988, the lowest and
    // highest results of UniformDeviate, become "0.0000" and "1.0000". As in FileNumber, -0.00004
    // keeps its minus.
    const TextCase cases[] = {
        {0.5, "0.5000", "0,5000"},
        {0.0, "0.0000", "0,0000"},
        {1.0, "1.0000", "1,0000"},
        {-0.25, "-0.2500", "-0,2500"},
        {-1.0, "-1.0000", "-1,0000"},
        {0.12345, "0.1235", "0,1235"},
        {-0.12345, "-0.1235", "-0,1235"},
        {0.01405, "0.0141", "0,0141"},
        {0.99999988, "1.0000", "1,0000"},
        {1.0 / 2147483563.0, "0.0000", "0,0000"},
        {-0.00004, "-0.0000", "-0,0000"},
        {12.3, "12.3000", "12,3000"},
        {kNan, "NAN", "NAN"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(FourDecimalText(c.value, '.'), c.point);
        EXPECT_EQ(FourDecimalText(c.value, ','), c.comma);
    }
}

// ---- RandomMeanText ----------------------------------------------------------------

TEST(RandomMeanText, DecimalsAndNineSignificantDigits) {
    // The value keeps at most nine significant digits, and zeros fill the remaining decimals. So
    // 12345.6789012 with six decimals becomes 12345.6789 and then "12345.678900", and 123456789.96
    // with one decimal becomes "123456790.0". Negative decimals count as zero, and a request for
    // 25 is held to fewer places.
    const struct {
        double value;
        int decimals;
        std::string point;
        std::string comma;
    } cases[] = {
        {10.374, 2, "10.37", "10,37"},
        {50.0, 2, "50.00", "50,00"},
        {-3.14159, 3, "-3.142", "-3,142"},
        {2.5, 0, "3", "3"},
        {-0.4, 0, "-0", "-0"},
        {-0.001, 2, "-0.00", "-0,00"},
        {12345.6789012, 6, "12345.678900", "12345,678900"},
        {0.123456789123, 12, "0.123456789000", "0,123456789000"},
        {123456789.96, 1, "123456790.0", "123456790,0"},
        {999999999.4, 0, "999999999", "999999999"},
        {0.5, 25, "0.500000000000000000", "0,500000000000000000"},
        {2.5, -1, "3", "3"},
        // From 1E9 up in magnitude, also after rounding: general text with 9 digits.
        {999999999.6, 0, "1E9", "1E9"},
        {1234567890.5, 2, "1.23456789E9", "1,23456789E9"},
        {-2.5e12, 2, "-2.5E12", "-2,5E12"},
        {kNan, 2, "NAN", "NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(RandomMeanText(c.value, c.decimals, '.'), c.point);
        EXPECT_EQ(RandomMeanText(c.value, c.decimals, ','), c.comma);
    }
}

}  // namespace
}  // namespace vorn
