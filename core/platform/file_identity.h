#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// What makes two names the same file: its device and inode.
struct FileIdentity {
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` names, symbolic links followed; nothing when it
// does not exist or cannot be examined.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace vorn
