#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace vorn {

// The most bytes ReadTextFile takes unless told otherwise.
inline constexpr std::uintmax_t kMaxReadBytes = 64 * 1024 * 1024;

// Reads the file at `path` whole, closes it and hands an input stream over its bytes to
// `read`. Only a regular file of at most `max_bytes` bytes is read: anything else (a
// folder, a FIFO, a device, a larger file) is refused before a byte is read and without
// waiting for a writer. Throws FileError `Cannot open file "<path>": <reason>` when it
// cannot be opened or is refused ("Is a directory", "Is a FIFO, not a regular file",
// "Is larger than 64 MiB"), `Cannot read file "<path>": <reason>` when reading fails
// midway or the file grows past `max_bytes` while it is read.
void ReadTextFile(const std::string& path, const std::function<void(std::istream&)>& read,
                  std::uintmax_t max_bytes = kMaxReadBytes);

}  // namespace vorn
