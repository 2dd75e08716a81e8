#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <system_error>

#include "platform/system_files.h"

namespace vorn {

using detail::ThrowFileError;

#ifdef _WIN32

std::optional<FileLock> FileLock::TryLock(const std::string& lock_path, const std::string& shown_path) {
    const std::string& shown = shown_path.empty() ? lock_path : shown_path;
    // The C runtime opens without delete sharing, so while any process has the lock file
    // open nobody can remove it: the file locked here is the one under the name, and no
    // check of its identity is needed as on POSIX.
    const int descriptor = ::_wopen(detail::Wide(lock_path).c_str(), _O_RDONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                                    _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        ThrowFileError("create", shown, errno);
    FileLock lock(lock_path, descriptor);
    OVERLAPPED whole{};
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
        const DWORD error = ::GetLastError();
        lock.path_.clear();  // it is the holder's file: leave it
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return std::nullopt;
        ThrowFileError("create", shown, std::system_category().message(static_cast<int>(error)));
    }
    return lock;
}

#else

std::optional<FileLock> FileLock::TryLock(const std::string& lock_path, const std::string& shown_path) {
    const std::string& shown = shown_path.empty() ? lock_path : shown_path;
    // The holder removes the lock file on release, so a process that opened it just
    // before may lock a file no longer under that name: it checks and tries again.
    for (int attempt = 0;; ++attempt) {
        const int descriptor = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
            ThrowFileError("create", shown, errno);
        FileLock lock(lock_path, descriptor);
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            lock.path_.clear();  // it is the holder's file: leave it
            if (error == EWOULDBLOCK)
                return std::nullopt;
            ThrowFileError("create", shown, error);
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(descriptor, &held) == 0 && ::lstat(lock_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return lock;
        lock.path_.clear();
        if (attempt >= 100)
            ThrowFileError("create", shown, EAGAIN);
    }
}

#endif

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() noexcept {
    if (descriptor_ < 0)
        return;
#ifdef _WIN32
    // Windows refuses to remove a file that is open, here or in a process that is about
    // to lock it; closing first and then removing leaves such a file to that process.
    detail::CloseFile(descriptor_);
    if (!path_.empty())
        detail::RemoveFile(path_);
#else
    // Removed while still locked, so no other process can lock the old file and believe
    // it holds the name.
    if (!path_.empty())
        ::unlink(path_.c_str());
    ::close(descriptor_);
#endif
    descriptor_ = -1;
}

}  // namespace vorn
