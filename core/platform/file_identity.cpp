/*
 * Looks up the pair of numbers that identifies the file behind a path, through a file handle on
 * Windows and through stat elsewhere.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/system_files.h"
#endif

namespace vorn {

#ifdef _WIN32

// FILE_READ_ATTRIBUTES asks for no access to the data, and FILE_FLAG_BACKUP_SEMANTICS is what lets
// CreateFileW open a folder.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // The C runtime gives no inode on Windows; the volume serial number and the file
    // index are the same pair.
    const HANDLE handle = ::CreateFileW(detail::Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    // The outcome is kept so that the handle is closed on success and failure alike.
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    ::CloseHandle(handle);
    if (!known)
        return std::nullopt;
    // The high half is widened before the shift, which would overflow 32 bits: high 1 and low 2
    // give 4294967298.
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<std::uintmax_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

#else

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uintmax_t>(status.st_dev), static_cast<std::uintmax_t>(status.st_ino)};
}

#endif

}  // namespace vorn
