#pragma once

#include <optional>

namespace vorn {

// The answer key's CSV numbers (CsvNumber, answer_key.h), written in place: C's %.10g
// in the C locale, at most kCsvNumberRoom characters from `out`; the end of the text
// is returned.
inline constexpr int kCsvNumberRoom = 32;
[[nodiscard]] char* WriteCsvNumber(char* out, double x);

// A CSV field after the one before: ',' and then the number, or ',' alone for nothing
// or a value that is not finite; at most kCsvNumberRoom + 1 characters.
[[nodiscard]] char* WriteCsvField(char* out, const std::optional<double>& x);

}  // namespace vorn
