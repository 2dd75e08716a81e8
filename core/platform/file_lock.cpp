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

namespace {

// Refuses a lock file name that is no regular file, as an output is refused: a symbolic
// link is never followed, and a folder, FIFO or device is never taken as the lock.
void RefuseUnfitLockFile(const std::string& lock_path) {
    detail::FileStatus existing{};
    if (detail::LinkStatusOf(lock_path, existing) != 0)
        return;
    if (detail::IsLink(existing))
        ThrowFileError("create", lock_path, "Is a symbolic link, not a regular file");
    if (const std::string reason = detail::NotRegularReason(existing.st_mode); !reason.empty())
        ThrowFileError("create", lock_path, reason);
}

// The same for the file opened, which another process may have put under the name
// after the check.
void RefuseUnfitOpenLockFile(int descriptor, const std::string& lock_path) {
    detail::FileStatus opened{};
    if (detail::StatusOfOpen(descriptor, opened) != 0)
        ThrowFileError("create", lock_path, errno);
    if (const std::string reason = detail::NotRegularReason(opened.st_mode); !reason.empty())
        ThrowFileError("create", lock_path, reason);
}

}  // namespace

#ifdef _WIN32

std::optional<FileLock> FileLock::TryLock(const std::string& lock_path, const std::string& shown_path) {
    const std::string& shown = shown_path.empty() ? lock_path : shown_path;
    RefuseUnfitLockFile(lock_path);
    // The C runtime opens without delete sharing, so while any process has the lock file
    // open nobody can remove it: the file locked here is the one under the name, and no
    // check of its identity is needed as on POSIX.
    const int descriptor = ::_wopen(detail::Wide(lock_path).c_str(), _O_RDONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                                    _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        ThrowFileError("create", shown, errno);
    FileLock lock(lock_path, descriptor);
    lock.path_.clear();  // not ours to remove until it is locked
    RefuseUnfitOpenLockFile(descriptor, lock_path);
    OVERLAPPED whole{};
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) == 0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return std::nullopt;
        ThrowFileError("create", shown, std::system_category().message(static_cast<int>(error)));
    }
    lock.path_ = lock_path;
    return lock;
}

#else

std::optional<FileLock> FileLock::TryLock(const std::string& lock_path, const std::string& shown_path) {
    const std::string& shown = shown_path.empty() ? lock_path : shown_path;
    RefuseUnfitLockFile(lock_path);
    // The holder removes the lock file on release, so a process that opened it just
    // before may lock a file no longer under that name: it checks and tries again.
    // O_NONBLOCK, so that a FIFO put under the name after the check never waits for a
    // writer (and so never keeps a signal from ending the run).
    for (int attempt = 0;; ++attempt) {
        const int descriptor =
            ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            const int error = errno;
            RefuseUnfitLockFile(lock_path);  // names a link or folder put there meanwhile as such
            ThrowFileError("create", shown, error);
        }
        FileLock lock(lock_path, descriptor);
        lock.path_.clear();  // not ours to remove until it is locked
        RefuseUnfitOpenLockFile(descriptor, lock_path);
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                return std::nullopt;
            ThrowFileError("create", shown, error);
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(descriptor, &held) == 0 && ::lstat(lock_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lock.path_ = lock_path;
            return lock;
        }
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
