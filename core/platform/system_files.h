#pragma once

// Internal to core/platform: the few file system calls that differ on Windows, and the
// FileError texts the file operations share. Code outside this folder uses the public
// headers (whole_file_writer.h, bounded_read.h, file_identity.h, file_lock.h).
//
// Paths are UTF-8 everywhere; Windows gets them as UTF-16 through the wide calls, so a
// name outside the local code page still works. Files are opened in binary mode there:
// the C runtime's text mode would turn every "\n" into "\r\n" and change the bytes.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn::detail {

#ifdef _WIN32
using FileStatus = struct _stat64;
// `path` as UTF-16, for the wide calls.
std::wstring Wide(const std::string& path);
#else
using FileStatus = struct stat;
#endif

// The status of the file `path` names, symbolic links followed; 0 or -1 with errno.
int StatusOf(const std::string& path, FileStatus& status);
// The status of the name itself: a symbolic link is not followed (Windows has no such
// check here and takes the name as it stands).
int LinkStatusOf(const std::string& path, FileStatus& status);
int StatusOfOpen(int descriptor, FileStatus& status);
[[nodiscard]] bool IsLink(const FileStatus& status);

// Creates `path` for writing, exclusively: fails on any existing name, a symbolic link
// included. A descriptor, or -1 with errno.
int CreateNewFile(const std::string& path);
// Opens `path` for reading without waiting for a FIFO's writer and without making a
// terminal the controlling one. A descriptor, or -1 with errno.
int OpenForReading(const std::string& path);
void RemoveFile(const std::string& path) noexcept;
// For a signal handler: removes `path` without allocating.
void RemoveFileWithoutAllocating(const char* path) noexcept;
// One write or read of up to `count` bytes: the bytes moved, or -1 with errno.
std::ptrdiff_t WriteSome(int descriptor, const char* bytes, std::size_t count);
std::ptrdiff_t ReadSome(int descriptor, char* bytes, std::size_t count);
int CloseFile(int descriptor);
[[nodiscard]] std::uint64_t ProcessNumber();
// Puts the file `from` under the name `to` in one step, replacing what stood there.
// The system's reason when it fails, empty on success. (Not ReplaceFile: windows.h
// makes that name a macro.)
[[nodiscard]] std::string RenameOver(const std::string& from, const std::string& to);

// The system's text for errno `error`, e.g. "No such file or directory".
[[nodiscard]] std::string SystemReason(int error);
// Why a file of this mode is no regular file; empty for a regular file.
[[nodiscard]] std::string NotRegularReason(unsigned mode);

// Throws FileError `Cannot <action> file "<path>": <reason>`, the path shown with its
// control characters escaped.
[[noreturn]] void ThrowFileError(const char* action, const std::string& path, const std::string& reason);
[[noreturn]] void ThrowFileError(const char* action, const std::string& path, int error);

}  // namespace vorn::detail
