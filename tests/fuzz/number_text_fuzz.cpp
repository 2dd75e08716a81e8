// The real and integer parsers and the number texts.
//
// Input: byte 0 picks the separator (bit 0: comma) and a number of decimals (the other
// bits, 0..127). The rest is a text for the parsers; its first eight bytes are also
// taken as the bits of a double for the writers. Parsed numbers go through the writers
// too. The parsers are compared with the C library's strtod and strtoll wherever the
// text keeps to the characters both grammars share.

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "fuzz_support.h"
#include "numeric/number_text.h"
#include "wizard/run.h"

namespace {

using namespace vorn;

constexpr double kSmallestSubnormal = 4.9406564584124654e-324;

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool OnlyCharacters(std::string_view text, std::string_view allowed, char separator) {
    for (const char c : text)
        if (allowed.find(c) == std::string_view::npos && c != separator)
            return false;
    return true;
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string WithSeparator(std::string text, char separator) {
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text;
}

// ParseReal against strtod, on texts of digits, signs, exponent letters, blanks and the
// separator: the same texts are numbers, with the same value; a value too large for a
// double is no number.
void CompareWithStrtod(std::string_view text, char separator, const std::optional<double>& parsed) {
    if (!OnlyCharacters(text, "0123456789+-eE ", separator))
        return;
    std::string c_text(TrimSpaces(text));
    for (char& c : c_text)
        if (c == separator)
            c = '.';
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(c_text.c_str(), &end);
    const bool whole = !c_text.empty() && end == c_text.c_str() + c_text.size();
    const bool expected = whole && std::isfinite(value);
    VORN_FUZZ_CHECK(parsed.has_value() == expected,
                    "ParseReal(\"" << text << "\") " << (parsed ? "accepts" : "refuses") << ", strtod does not");
    if (expected)
        VORN_FUZZ_CHECK(SameDouble(*parsed, value),
                        "ParseReal(\"" << text << "\") = " << *parsed << ", strtod gives " << value);
}

// ParseInteger against strtoll on texts of digits, signs and blanks.
void CompareWithStrtoll(std::string_view text, const std::optional<Int32>& parsed) {
    if (!OnlyCharacters(text, "0123456789+- ", '0'))
        return;
    const std::string c_text(TrimSpaces(text));
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(c_text.c_str(), &end, 10);
    const bool whole = !c_text.empty() && end == c_text.c_str() + c_text.size() && errno != ERANGE;
    const bool expected = whole && value >= INT32_MIN && value <= INT32_MAX;
    VORN_FUZZ_CHECK(parsed.has_value() == expected, "ParseInteger(\"" << text << "\")");
    if (expected)
        VORN_FUZZ_CHECK(*parsed == value, "ParseInteger(\"" << text << "\") = " << *parsed);
}

// Significant digits of a number text: the digits from the first non-zero one on,
// exponent left out.
std::string SignificantDigits(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c == 'E')
            break;
        if (c >= '0' && c <= '9' && (!digits.empty() || c != '0'))
            digits += c;
    }
    return digits;
}

// General number text: at most 15 significant digits, no trailing zeros, exponent form
// exactly for magnitudes below 0.0001 or from 1E15 up, and it reads back to the value
// to 15 digits; writing what it reads back gives the same text.
void CheckGeneral(double x, char separator) {
    const std::string text = GeneralNumberText(x, separator);
    if (std::isnan(x)) {
        VORN_FUZZ_CHECK(text == "NAN", text);
        return;
    }
    if (std::isinf(x)) {
        VORN_FUZZ_CHECK(text == (x < 0 ? "-INF" : "INF"), text);
        return;
    }
    if (x == 0) {
        VORN_FUZZ_CHECK(text == "0", "zero as " << text);
        return;
    }
    VORN_FUZZ_CHECK((text.front() == '-') == (x < 0), "sign of " << text);
    const std::size_t e = text.find('E');
    const std::string_view mantissa = std::string_view(text).substr(x < 0 ? 1 : 0, e - (x < 0 ? 1 : 0));
    VORN_FUZZ_CHECK(OnlyCharacters(mantissa, "0123456789", separator) && !mantissa.empty(), text);
    const std::size_t point = mantissa.find(separator);
    if (point != std::string_view::npos)
        VORN_FUZZ_CHECK(mantissa.back() != '0' && point > 0 && point + 1 < mantissa.size(),
                        "trailing zero or bare separator in " << text);
    VORN_FUZZ_CHECK(SignificantDigits(text).size() <= 15, "more than 15 digits in " << text);

    const std::optional<double> read = ParseReal(text, separator);
    VORN_FUZZ_CHECK(read.has_value(), text << " does not read back");
    // Half a unit of the 15th digit, plus the 18-digit expansion that is rounded and
    // half a unit of the double that the text reads as.
    VORN_FUZZ_CHECK(std::fabs(*read - x) <= 5.2e-15 * std::fabs(x) + kSmallestSubnormal,
                    text << " reads back as " << *read << ", too far from " << x);
    const double magnitude = std::fabs(*read);
    if (e != std::string::npos) {
        VORN_FUZZ_CHECK(mantissa.front() != '0' && (point == std::string_view::npos || point == 1),
                        "exponent mantissa of " << text);
        const std::string_view exponent = std::string_view(text).substr(e + 1);
        const std::string_view digits = exponent.substr(!exponent.empty() && exponent.front() == '-' ? 1 : 0);
        VORN_FUZZ_CHECK(!digits.empty() && digits.front() != '0' &&
                            digits.find_first_not_of("0123456789") == std::string_view::npos,
                        "exponent of " << text);
        VORN_FUZZ_CHECK(magnitude < 0.0001 || magnitude >= 1e15, "exponent form for " << text);
    } else {
        VORN_FUZZ_CHECK(magnitude >= 0.0001 && magnitude < 1e15, "fixed form for " << text);
        VORN_FUZZ_CHECK(mantissa.size() == 1 || mantissa.front() != '0' || point == 1, "leading zero in " << text);
    }

    const std::string again = GeneralNumberText(*read, separator);
    if (std::fabs(x) >= DBL_MIN) {
        VORN_FUZZ_CHECK(again == text, text << " is written back as " << again);
    } else {
        const std::optional<double> second = ParseReal(again, separator);
        VORN_FUZZ_CHECK(second && GeneralNumberText(*second, separator) == again, "subnormal " << again);
    }
}

// The file number form and the texts built on it.
void CheckFixed(double x, int decimals, char separator) {
    const std::string file = FileNumber(x, decimals);
    const std::string four = FourDecimalText(x, separator);
    if (!std::isfinite(x)) {
        const std::string expected = std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF");
        VORN_FUZZ_CHECK(file == expected && four == expected, file << " " << four);
        return;
    }
    fuzz::CheckFileNumber(file, x, decimals);
    const std::string digits = SignificantDigits(file);
    if (digits.size() > 18)
        VORN_FUZZ_CHECK(digits.find_first_not_of('0', 18) == std::string::npos,
                        "digits beyond the 18th significant one in " << file);
    VORN_FUZZ_CHECK(four == WithSeparator(FileNumber(x, 4), separator), "four decimals " << four);

    const int width = decimals % 23;
    const std::string field = FileField(x, width, decimals);
    VORN_FUZZ_CHECK(field.size() == std::max<std::size_t>(file.size(), static_cast<std::size_t>(width)) &&
                        field.compare(field.size() - file.size(), file.size(), file) == 0 &&
                        field.find_first_not_of(' ') == field.size() - file.size(),
                    "field \"" << field << "\" of " << file);

    // Random cell means: up to 18 decimals and 9 significant digits, the general form
    // with 9 digits once the rounded value reaches 1E9.
    const std::string mean = RandomMeanText(x, decimals, separator);
    const int mean_decimals = std::min(decimals, 18);
    const std::optional<double> read = ParseReal(mean, separator);
    VORN_FUZZ_CHECK(read.has_value(), "random mean " << mean << " does not read back");
    VORN_FUZZ_CHECK(std::fabs(*read - x) <=
                        0.5 * std::pow(10.0, -mean_decimals) * (1 + 1e-9) + 5.01e-9 * std::fabs(x) + kSmallestSubnormal,
                    "random mean " << mean << " for " << x);
    VORN_FUZZ_CHECK(
        SignificantDigits(mean).size() <= 9 || SignificantDigits(mean).find_first_not_of('0', 9) == std::string::npos,
        "random mean " << mean << " has more than 9 digits");
    VORN_FUZZ_CHECK((mean.front() == '-') == (x < 0), "sign of random mean " << mean);
    if (mean.find('E') == std::string::npos) {
        const std::size_t point = mean.find(separator);
        const std::size_t whole = (point == std::string::npos ? mean.size() : point) - (x < 0 ? 1 : 0);
        VORN_FUZZ_CHECK(whole <= 9, "random mean " << mean << " in fixed form from 1E9 up");
        VORN_FUZZ_CHECK(point == std::string::npos ? mean_decimals == 0
                                                   : mean.size() - point - 1 == static_cast<std::size_t>(mean_decimals),
                        "random mean " << mean << " with " << mean_decimals << " decimals");
    } else {
        VORN_FUZZ_CHECK(std::fabs(*read) >= 1e9, "random mean " << mean << " in exponent form");
    }
}

void CheckNumber(double x, int decimals, char separator) {
    CheckGeneral(x, separator);
    CheckFixed(x, decimals, separator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    const int decimals = data[0] >> 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<double> real = ParseReal(text, separator);
    CompareWithStrtod(text, separator, real);
    if (real) {
        VORN_FUZZ_CHECK(std::isfinite(*real), "ParseReal gave " << *real);
        VORN_FUZZ_CHECK(SameDouble(ParseRealOrThrow(text, separator), *real), "ParseRealOrThrow");
        CheckNumber(*real, decimals, separator);
    } else {
        try {
            static_cast<void>(ParseRealOrThrow(text, separator));
            VORN_FUZZ_CHECK(false, "ParseRealOrThrow took what ParseReal refused");
        } catch (const ConversionError& error) {
            const std::string message = InvalidFloatMessage(std::string(text));
            VORN_FUZZ_CHECK(error.Message() == message, error.what());
            VORN_FUZZ_CHECK(std::strcmp(error.what(), message.c_str()) == 0, error.what());
        }
    }

    const std::optional<Int32> integer = ParseInteger(text);
    CompareWithStrtoll(text, integer);
    if (integer) {
        VORN_FUZZ_CHECK(real && *real == *integer, "an integer text that is no real");
        VORN_FUZZ_CHECK(ParseInteger(std::to_string(*integer)) == integer, "integer round trip");
    }

    // The seed: no number, no seed; a number below 2^53 in magnitude gives the low 32
    // bits of its whole part. The seed reads the text in extended precision, so a text
    // with more digits than a double holds may truncate to a neighbour of the double's
    // whole part.
    const std::optional<Int32> seed = SeedFromText(std::string(text), separator);
    VORN_FUZZ_CHECK(seed.has_value() <= real.has_value(), "a seed from a text that is no number");
    if (real && std::fabs(*real) < 9007199254740992.0) {
        const auto whole = static_cast<std::int64_t>(*real);
        const auto low_bits = [](std::int64_t n) { return static_cast<Int32>(static_cast<std::uint32_t>(n)); };
        VORN_FUZZ_CHECK(
            seed && (*seed == low_bits(whole) || *seed == low_bits(whole - 1) || *seed == low_bits(whole + 1)),
            "seed " << seed.value_or(0) << " for " << *real);
    }

    if (text.size() >= sizeof(double)) {
        double x = 0;
        std::memcpy(&x, text.data(), sizeof x);
        CheckNumber(x, decimals, separator);
    }
    return 0;
}
