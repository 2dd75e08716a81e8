#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/int32.h"

namespace vorn {

// --- Reading ---------------------------------------------------------------------

// A real in the user's locale: optional blanks (spaces), an optional sign, digits with
// at most one decimal separator `separator` and at least one digit, an optional
// exponent (E or e, optional sign, digits), optional blanks. No grouping, no words such
// as INF or NAN, no hexadecimal. The result is the correctly rounded double. A value too
// large for a double is not a number; one too small rounds to (signed) zero. Empty text
// is not a number. Any text is safe to pass, long or with embedded NULs.
[[nodiscard]] std::optional<double> ParseReal(std::string_view text, char separator);

// The same, throwing ConversionError("'text' is not a valid floating point value")
// with the text quoted as given, blanks included.
[[nodiscard]] double ParseRealOrThrow(std::string_view text, char separator);

// A real written in a file by a user of any locale: ParseReal with a point, else with
// a comma as the decimal separator.
[[nodiscard]] std::optional<double> ParseFileReal(std::string_view text);

// A number text taken from a file into a box or grid cell that is read with
// `separator`: when the text is a number with a point or a comma (ParseFileReal) that
// `separator` does not read, that one character becomes `separator` ("0.8" -> "0,8"
// for a comma). Any other text, numbers that `separator` reads already included, is
// returned as it is.
[[nodiscard]] std::string WithDecimalSeparator(std::string_view text, char separator);

// A decimal integer: optional blanks, an optional sign, decimal digits, optional
// blanks; it must fit in 32 bits.
//
// Every writer below prints NaN as "NAN" and the infinities as "INF" and "-INF".
[[nodiscard]] std::optional<Int32> ParseInteger(std::string_view text);

// A count as the user types it and a setup file holds it: a ParseInteger text whose
// value lies in 1..maximum. Step 1's factors and variables and the level boxes follow
// this one rule; each caller words its own refusal.
[[nodiscard]] std::optional<Int32> ParseCount(std::string_view text, Int32 maximum);

// --- Writing in the user's locale --------------------------------------------------

// General number text: the shortest form with at most 15 significant digits, no
// trailing zeros, no separator for a whole number; exponent form (1E-5, 2.5E20, -1.5E-7:
// no plus sign, no leading zeros in the exponent) for magnitudes below 0.0001 or from
// 1E15 up, judged after rounding. The 15 digits are rounded half away from zero on the
// value's 18-significant-digit expansion. Zero, also negative zero, gives "0".
[[nodiscard]] std::string GeneralNumberText(double x, char separator);

// Four-decimal text of the correlation fills: rounded half away from zero to four
// decimals on the 18-significant-digit expansion as FileNumber does, always four
// digits after the separator ("0,5000" with a comma), "-" on every negative value.
// Large magnitudes keep the same fixed form.
[[nodiscard]] std::string FourDecimalText(double x, char separator);

// Fixed text of the random cell means: rounded half away from zero to `decimals`
// (clamped to 0..18) decimals and to at most 9 significant digits, further digits
// written as 0, "-" on every negative value. When the rounded value reaches 1E9 in
// magnitude, the general form with 9 significant digits instead, whose exponent form
// then starts at 1E9 as the 15-digit form's starts at 1E15 ("1.23456789E9").
[[nodiscard]] std::string RandomMeanText(double x, int decimals, char separator);

// --- Writing in the files ----------------------------------------------------------

// The significant digits of the decimal expansion every writer rounds on.
inline constexpr int kFileNumberDigits = 18;

// The file number form: fixed notation with exactly `decimals` digits after a point
// (none and no point when 0), a leading "-" for every negative value (also -0.00),
// rounding half away from zero on the value's decimal expansion taken to 18
// significant digits; decimals beyond the 18th significant digit are zeros. Very large
// magnitudes are written in full, digits beyond the 18th significant one as zeros.
// Negative zero prints as zero without a sign; a negative `decimals` counts as 0.
// TryWriteFileNumber (file_number_in_place.h) writes the same text without allocating.
[[nodiscard]] std::string FileNumber(double x, int decimals);

// `text` right-aligned in `width` characters with blanks before it; longer text is
// not cut.
[[nodiscard]] std::string RightAligned(std::string text, int width);

// FileNumber right-aligned in `width` characters; longer text is not cut.
[[nodiscard]] std::string FileField(double x, int width, int decimals);

// An integer right-aligned in `width` characters; longer text is not cut.
[[nodiscard]] std::string IntField(long long n, int width);

}  // namespace vorn
