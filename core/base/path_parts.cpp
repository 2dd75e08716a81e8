#include "base/path_parts.h"

#include <filesystem>
#include <utility>

namespace vorn {

PathParts SplitPath(const std::string& path) {
    const std::filesystem::path as_path(path);
    const std::string name = as_path.filename().string();
    std::string extension = as_path.extension().string();
    // std::filesystem counts a name that begins with its only "." (".TXT"), and "." and
    // "..", as all stem; the program's names take the extension from the last "."
    // wherever it stands, so ".TXT" names the files "_INFO.TXT" and "_SETUP.TXT".
    if (extension.empty() && !name.empty() && name.front() == '.')
        extension = name.substr(name.find_last_of('.'));

    PathParts parts;
    parts.folder = path.substr(0, path.size() - name.size());
    parts.stem = name.substr(0, name.size() - extension.size());
    parts.extension = std::move(extension);
    return parts;
}

}  // namespace vorn
