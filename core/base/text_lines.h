#pragma once

#include <ostream>
#include <string_view>

namespace vorn {

// Every line of the files VORN writes ends with CR LF, on every system.
inline constexpr std::string_view kLineEnd = "\r\n";

// The row of asterisks that frames the report's and the setup file's headings.
inline constexpr std::string_view kAsteriskLine = "*********************************************************";

// Writes `text` and the line end.
inline void WriteLine(std::ostream& out, std::string_view text = {}) { out << text << kLineEnd; }

}  // namespace vorn
