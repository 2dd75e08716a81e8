#pragma once

namespace vorn {

// The file number form (FileNumber, number_text.h) written in place, for the data
// file's inner loop: zero, and magnitudes from 1E-4 to below 1E15 with 0 to 40 decimals
// (a negative count as 0), are written at `out` as FileNumber writes them, in at most
// kFileNumberRoom characters, and the end of the text is returned. Any other value or
// count writes nothing and returns nullptr: FileNumber gives its text.
inline constexpr int kFileNumberRoom = 58;
[[nodiscard]] char* TryWriteFileNumber(char* out, double x, int decimals);

}  // namespace vorn
