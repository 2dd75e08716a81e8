#include "numeric/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "numeric/file_number_in_place.h"

namespace vorn {

namespace {

constexpr int kExpansionDigits = kFileNumberDigits;

// ---- Reading -----------------------------------------------------------------------

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Removes the blanks around a number text.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// ---- Decimal expansion -------------------------------------------------------------

// A finite double's magnitude as 18 correctly rounded significant digits:
// value = 0.d0 d1 ... d17 * 10^(exponent + 1), so digits[0] stands at 10^exponent.
// Zero has all digits '0' and exponent 0.
struct DecimalExpansion {
    char digits[kExpansionDigits];
    int exponent = 0;
};

DecimalExpansion Expand(double x) {
    DecimalExpansion e{};
    // Scientific form with 17 decimals, correctly rounded like printf's "%.17e" but
    // several times faster: d.ddddddddddddddddde+XX, one digit, a point, 17 digits,
    // the exponent. The data file formats every score through here.
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(x), std::chars_format::scientific, 17);
    *written.ptr = '\0';
    e.digits[0] = buffer[0];
    std::copy(buffer + 2, buffer + 2 + (kExpansionDigits - 1), e.digits + 1);
    const char* exponent_text = buffer + 2 + (kExpansionDigits - 1) + 1;  // after 'e'
    const bool negative_exponent = *exponent_text == '-';
    ++exponent_text;
    int exponent = 0;
    while (IsDigit(*exponent_text)) {
        exponent = exponent * 10 + (*exponent_text - '0');
        ++exponent_text;
    }
    e.exponent = negative_exponent ? -exponent : exponent;
    if (x == 0.0) {
        e.exponent = 0;
    }
    return e;
}

// Adds one unit in the last place of a digit string; "999" becomes "1000".
void IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The integer and fraction digits of a fixed-notation magnitude.
struct FixedDigits {
    std::string whole;     // at least one digit, no leading zeros but a lone "0"
    std::string fraction;  // exactly the requested number of decimals
};

// Rounds the expansion half away from zero at the `decimals`-th decimal, keeping at
// most `max_significant` (1..18) significant digits; the places after the last kept
// digit are written as zeros.
FixedDigits RoundFixed(const DecimalExpansion& e, int decimals, int max_significant) {
    // Digits standing at 10^-decimals or above.
    const long long in_range = static_cast<long long>(e.exponent) + decimals + 1;
    std::string scaled;  // magnitude * 10^decimals as an integer
    if (in_range >= 0) {
        const long long kept = std::min<long long>(in_range, max_significant);
        scaled.assign(e.digits, e.digits + kept);
        if (kept < kExpansionDigits && e.digits[kept] >= '5') {
            IncrementDigits(scaled);
        }
        scaled.append(static_cast<std::size_t>(in_range - kept), '0');
    }
    const std::size_t fraction_length = static_cast<std::size_t>(decimals);
    if (scaled.size() < fraction_length + 1) {
        scaled.insert(0, fraction_length + 1 - scaled.size(), '0');
    }
    FixedDigits fixed;
    fixed.whole = scaled.substr(0, scaled.size() - fraction_length);
    fixed.fraction = scaled.substr(scaled.size() - fraction_length);
    const std::size_t first_nonzero = fixed.whole.find_first_not_of('0');
    fixed.whole.erase(0, std::min(first_nonzero, fixed.whole.size() - 1));
    return fixed;
}

std::string NonFiniteText(double x) {
    if (std::isnan(x)) {
        return "NAN";
    }
    return x < 0 ? "-INF" : "INF";
}

// Writes rounded fixed digits: the minus sign on every negative value (also when only
// zeros remain), none on negative zero.
std::string JoinFixed(bool negative, const FixedDigits& fixed, char separator) {
    std::string text;
    if (negative) {
        text += '-';
    }
    text += fixed.whole;
    if (!fixed.fraction.empty()) {
        text += separator;
        text += fixed.fraction;
    }
    return text;
}

std::string FixedText(double x, int decimals, char separator) {
    if (!std::isfinite(x)) {
        return NonFiniteText(x);
    }
    return JoinFixed(x < 0, RoundFixed(Expand(x), decimals, kExpansionDigits), separator);
}

// The leading digits of the largest double, 1.7976931348623157081E308.
constexpr std::string_view kLargestDoubleDigits = "179769313486231570";
constexpr int kLargestDoubleExponent = 308;

// General text with `precision` (1..18) significant digits: rounded half away from
// zero on the 18-digit expansion, trailing zeros dropped, exponent form below 0.0001
// and from 10^precision up in magnitude after the rounding. A rounding that would pass
// the largest double is cut off instead, so that the text always reads back:
// 1.7976931348623157E308 gives 1.79769313486231E308, not 1.79769313486232E308.
std::string GeneralText(double x, int precision, char separator) {
    if (!std::isfinite(x)) {
        return NonFiniteText(x);
    }
    if (x == 0.0) {
        return "0";
    }
    const DecimalExpansion e = Expand(x);
    std::string digits(e.digits, e.digits + precision);
    int exponent = e.exponent;
    if (precision < kExpansionDigits && e.digits[precision] >= '5') {
        IncrementDigits(digits);
        if (digits.size() > static_cast<std::size_t>(precision)) {
            digits.pop_back();  // a carry out of the first digit: 9.99 -> 10.0
            ++exponent;
        }
        if (exponent == kLargestDoubleExponent &&
            digits > kLargestDoubleDigits.substr(0, static_cast<std::size_t>(precision))) {
            digits.assign(e.digits, e.digits + precision);
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text;
    if (x < 0) {
        text += '-';
    }
    if (exponent < -4 || exponent >= precision) {
        text += digits[0];
        if (digits.size() > 1) {
            text += separator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent);
    } else if (exponent < 0) {
        text += '0';
        text += separator;
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    } else {
        const std::size_t whole_length = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole_length) {
            text += digits;
            text.append(whole_length - digits.size(), '0');
        } else {
            text.append(digits, 0, whole_length);
            text += separator;
            text.append(digits, whole_length);
        }
    }
    return text;
}

}  // namespace

// ---- Reading -----------------------------------------------------------------------

std::optional<double> ParseReal(std::string_view text, char separator) {
    std::string_view rest = TrimBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }

    // Mantissa: digits with at most one separator, at least one digit.
    std::string normalised;
    normalised.reserve(rest.size() + 2);
    if (negative) {
        normalised += '-';
    }
    std::size_t i = 0;
    bool seen_separator = false;
    bool seen_digit = false;
    bool seen_nonzero = false;
    // Significant digits before the separator, or zeros after it before the first
    // significant digit: enough to tell overflow from underflow below.
    long long whole_digits = 0;
    long long leading_fraction_zeros = 0;
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (IsDigit(c)) {
            seen_digit = true;
            if (!seen_separator) {
                if (seen_nonzero || c != '0') {
                    ++whole_digits;
                }
            } else if (!seen_nonzero && c == '0') {
                ++leading_fraction_zeros;
            }
            if (c != '0') {
                seen_nonzero = true;
            }
            normalised += c;
        } else if (c == separator && !seen_separator) {
            seen_separator = true;
            normalised += '.';
        } else {
            break;
        }
    }
    if (!seen_digit) {
        return std::nullopt;
    }
    // The first significant digit stands at 10^(leading_position - 1).
    const long long leading_position = whole_digits > 0 ? whole_digits : -leading_fraction_zeros;

    // Exponent: E or e, an optional sign, at least one digit.
    long long exponent = 0;
    if (i < rest.size() && (rest[i] == 'E' || rest[i] == 'e')) {
        normalised += 'e';
        ++i;
        bool negative_exponent = false;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
            negative_exponent = rest[i] == '-';
            normalised += rest[i];
            ++i;
        }
        const std::size_t exponent_start = i;
        for (; i < rest.size() && IsDigit(rest[i]); ++i) {
            normalised += rest[i];
            // Saturates far beyond any order a double can reach.
            exponent = std::min<long long>(exponent * 10 + (rest[i] - '0'), 1'000'000'000'000LL);
        }
        if (i == exponent_start) {
            return std::nullopt;
        }
        if (negative_exponent) {
            exponent = -exponent;
        }
    }
    if (i != rest.size()) {
        return std::nullopt;
    }

    double value = 0.0;
    const char* const first = normalised.data();
    const char* const last = first + normalised.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Out of range either way: too large is no number, too small rounds to zero.
        if (seen_nonzero && leading_position + exponent > 0) {
            return std::nullopt;
        }
        return negative ? -0.0 : 0.0;
    }
    if (error != std::errc{} || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double ParseRealOrThrow(std::string_view text, char separator) {
    const std::optional<double> value = ParseReal(text, separator);
    if (!value) {
        throw ConversionError(InvalidFloatMessage(std::string(text)));
    }
    return *value;
}

std::optional<double> ParseFileReal(std::string_view text) {
    if (const std::optional<double> value = ParseReal(text, '.')) {
        return value;
    }
    return ParseReal(text, ',');
}

std::string WithDecimalSeparator(std::string_view text, char separator) {
    std::string result(text);
    if (ParseReal(text, separator)) {
        return result;
    }
    for (const char other : {'.', ','}) {
        if (other != separator && ParseReal(text, other)) {
            // A number holds at most one separator, so this is the one.
            std::replace(result.begin(), result.end(), other, separator);
            return result;
        }
    }
    return result;
}

std::optional<Int32> ParseInteger(std::string_view text) {
    std::string_view rest = TrimBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), IsDigit)) {
        return std::nullopt;
    }
    // Leading zeros carry no value; dropping them keeps the accumulation short.
    const std::size_t first_nonzero = rest.find_first_not_of('0');
    if (first_nonzero == std::string_view::npos) {
        return 0;
    }
    rest.remove_prefix(first_nonzero);
    if (rest.size() > 10) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char c : rest) {
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<Int32>(value);
}

std::optional<Int32> ParseCount(std::string_view text, Int32 maximum) {
    const std::optional<Int32> value = ParseInteger(text);
    if (!value || *value < 1 || *value > maximum) {
        return std::nullopt;
    }
    return value;
}

// ---- Writing in the user's locale --------------------------------------------------

std::string GeneralNumberText(double x, char separator) { return GeneralText(x, 15, separator); }

std::string FourDecimalText(double x, char separator) { return FixedText(x, 4, separator); }

std::string RandomMeanText(double x, int decimals, char separator) {
    constexpr int kMeanDigits = 9;
    decimals = std::clamp(decimals, 0, kExpansionDigits);
    if (!std::isfinite(x)) {
        return NonFiniteText(x);
    }
    const FixedDigits fixed = RoundFixed(Expand(x), decimals, kMeanDigits);
    if (fixed.whole.size() > static_cast<std::size_t>(kMeanDigits)) {
        return GeneralText(x, kMeanDigits, separator);
    }
    return JoinFixed(x < 0, fixed, separator);
}

// ---- Writing in the files ----------------------------------------------------------

std::string FileNumber(double x, int decimals) { return FixedText(x, std::max(decimals, 0), '.'); }

std::string RightAligned(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string FileField(double x, int width, int decimals) {
    // The in-place form where it applies (the same characters as FileNumber's), which
    // spares the report's thousands of fields FileNumber's digit strings.
    // The digits go after room for kBlanks blanks, so a field up to that wide is made
    // in place and copied into its string once.
    constexpr int kBlanks = 16;
    char room[kBlanks + kFileNumberRoom];
    char* const digits = room + kBlanks;
    const char* const end = TryWriteFileNumber(digits, x, decimals);
    if (end == nullptr)
        return RightAligned(FileNumber(x, decimals), width);
    const auto size = static_cast<int>(end - digits);
    if (width > kBlanks)
        return RightAligned(std::string(digits, static_cast<std::size_t>(size)), width);
    std::memset(room, ' ', kBlanks);
    const int blanks = std::max(width - size, 0);
    return {digits - blanks, static_cast<std::size_t>(blanks + size)};
}

std::string IntField(long long n, int width) { return RightAligned(std::to_string(n), width); }

}  // namespace vorn
