#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace vorn {

// Creates the file at `path` (an existing file is emptied), hands an output stream over
// it to `write`, then flushes and closes it. The bytes are written as they stand: no
// newline translation, so writers end their lines with "\r\n" themselves.
//
// Throws FileError naming the file and the system's reason when the file cannot be
// created (`Cannot create file "<path>": No such file or directory`) or a write or the
// final flush fails (`Cannot write file "<path>": No space left on device`). The stream
// throws at the first failed write, so `write` stops there. An exception that `write`
// throws itself passes through unchanged. The file is closed on every path; whatever
// was written before a failure stays on disk.
void WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// Opens the file at `path` for reading, reads it whole, closes it and hands an input
// stream over its bytes to `read`. Throws FileError `Cannot open file "<path>": <reason>`
// when it cannot be opened or is a folder, `Cannot read file "<path>": <reason>` when
// reading fails midway. The file is already closed when `read` runs.
void ReadTextFile(const std::string& path, const std::function<void(std::istream&)>& read);

}  // namespace vorn
