#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace vorn::testing {

// A text that names paths, with Windows' '\' as '/': the program joins a folder and a
// name with the system's separator, where a test may have built the same path with
// '/' or been given a folder with '/'. Elsewhere the text as it is.
inline std::string OneSeparator(std::string text) {
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

inline std::vector<std::string> OneSeparator(std::vector<std::string> texts) {
    for (std::string& text : texts)
        text = OneSeparator(std::move(text));
    return texts;
}

}  // namespace vorn::testing
