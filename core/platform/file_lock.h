#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vorn {

// An advisory lock held through a lock file: while one process holds the lock of a path,
// another's TryLock of that path fails at once. The operating system releases it when
// the holder ends in any way, a crash included. The lock file is created if missing
// (never through a symbolic link) and removed when the lock is released; one left
// behind by a crash is taken over by the next holder. Nothing here waits: a FIFO under
// the name is opened without waiting for a writer and then refused.
class FileLock {
public:
    // Locks `lock_path`. Nothing when another process holds it. Throws FileError
    // `Cannot create file "<lock_path>": <reason>` when the name is a symbolic link, a
    // folder or another file that is not a regular one, and `Cannot create file
    // "<named>": <reason>` when the lock file cannot be created (a missing or read-only
    // folder), where `named` is `shown_path` (the file the lock is for), or `lock_path`
    // when it is empty.
    [[nodiscard]] static std::optional<FileLock> TryLock(const std::string& lock_path,
                                                         const std::string& shown_path = {});

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    FileLock(std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}
    void Release() noexcept;

    std::string path_;
    int descriptor_ = -1;
};

}  // namespace vorn
