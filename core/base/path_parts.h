#pragma once

#include <string>

namespace vorn {

// A file path cut into three texts that join to it again, as the program names the
// files it writes beside another: the folder as written (up to and including the last
// folder separator; empty for a bare name), the stem and the extension. The extension
// runs from the last "." of the file name to its end, and is empty when the file name
// has no "."; a "." in a folder never counts. The folder separators are the system's:
// "/", and on Windows also "\" and the colon of a drive ("C:").
struct PathParts {
    std::string folder;
    std::string stem;
    std::string extension;
};

[[nodiscard]] PathParts SplitPath(const std::string& path);

}  // namespace vorn
