/*
 * Offers one set of file calls over two systems, Windows with UTF-8 paths turned into wide ones
 * and POSIX, together with the wording of file errors. The calls on descriptors and status return
 * the system's own result, and on failure a caller can pass errno to SystemReason or
 * ThrowFileError. RenameOver and NotRegularReason return a reason instead, where an empty text
 * means success or a regular file.
 */
#include "platform/system_files.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

#include <array>
#include <cerrno>
#include <system_error>

#include "base/errors.h"

namespace vorn::detail {

#ifdef _WIN32

std::wstring Wide(const std::string& path) {
    // The conversion fails on a length of 0, so an empty path is answered here.
    if (path.empty())
        return {};
    // The first call only measures, the second fills. As the length is passed, no terminator is
    // counted: "é.txt" has 6 bytes and gives 5 wide characters.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
    return wide;
}

int StatusOf(const std::string& path, FileStatus& status) { return ::_wstat64(Wide(path).c_str(), &status); }
// Gives the same status as StatusOf, and IsLink accordingly answers false for any status.
int LinkStatusOf(const std::string& path, FileStatus& status) { return StatusOf(path, status); }
int StatusOfOpen(int descriptor, FileStatus& status) { return ::_fstat64(descriptor, &status); }
bool IsLink(const FileStatus&) { return false; }
// Exclusive creation fails on any existing name, a link included, as O_NOFOLLOW would.
int CreateNewFile(const std::string& path) {
    // Binary mode keeps "\n" from being written as "\r\n", and child processes do not inherit the
    // descriptor.
    return ::_wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}
int OpenForReading(const std::string& path) {
    return ::_wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
void RemoveFile(const std::string& path) noexcept { ::_wunlink(Wide(path).c_str()); }
// The signal handler runs on a thread of its own on Windows, but should not allocate all
// the same.
void RemoveFileWithoutAllocating(const char* path) noexcept {
    // On the stack, to keep the conversion off the heap. The length -1 includes the terminator; a
    // path that needs more than 4096 wide characters with it fails to convert, and its file stays.
    std::array<wchar_t, 4096> wide{};
    if (::MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), static_cast<int>(wide.size())) > 0)
        ::_wunlink(wide.data());
}
std::ptrdiff_t WriteSome(int descriptor, const char* bytes, std::size_t count) {
    // _write returns an int, which could not report a larger count. Of 3 GiB at most 1 GiB is
    // written per call, so the caller must continue from the returned count.
    constexpr std::size_t kMaxChunk = 1U << 30;
    return ::_write(descriptor, bytes, static_cast<unsigned>(count < kMaxChunk ? count : kMaxChunk));
}
std::ptrdiff_t ReadSome(int descriptor, char* bytes, std::size_t count) {
    return ::_read(descriptor, bytes, static_cast<unsigned>(count));
}
int CloseFile(int descriptor) { return ::_close(descriptor); }
std::uint64_t ProcessNumber() { return ::GetCurrentProcessId(); }
// rename() on Windows refuses an existing target; MoveFileEx replaces it in one step.
std::string RenameOver(const std::string& from, const std::string& to) {
    if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    // MoveFileEx reports through GetLastError, not errno, so the number belongs to the system
    // category.
    return std::system_category().message(static_cast<int>(::GetLastError()));
}

#else

int StatusOf(const std::string& path, FileStatus& status) { return ::stat(path.c_str(), &status); }
// Describes a symbolic link itself, where StatusOf describes its target; IsLink needs a status
// from here.
int LinkStatusOf(const std::string& path, FileStatus& status) { return ::lstat(path.c_str(), &status); }
int StatusOfOpen(int descriptor, FileStatus& status) { return ::fstat(descriptor, &status); }
bool IsLink(const FileStatus& status) { return S_ISLNK(status.st_mode); }
int CreateNewFile(const std::string& path) {
    // With O_EXCL an existing name makes the call fail, so no file is ever truncated or shared.
    // The umask narrows the mode 0666.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int OpenForReading(const std::string& path) {
    // O_NONBLOCK lets the open of a FIFO return without a writer, so that its type can then be
    // checked on the descriptor. O_NOCTTY keeps a terminal from becoming the controlling one.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
void RemoveFile(const std::string& path) noexcept { ::unlink(path.c_str()); }
void RemoveFileWithoutAllocating(const char* path) noexcept { ::unlink(path); }
// May write fewer bytes than asked for, so a caller has to repeat it for the rest.
std::ptrdiff_t WriteSome(int descriptor, const char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}
std::ptrdiff_t ReadSome(int descriptor, char* bytes, std::size_t count) { return ::read(descriptor, bytes, count); }
int CloseFile(int descriptor) { return ::close(descriptor); }
std::uint64_t ProcessNumber() { return static_cast<std::uint64_t>(::getpid()); }
std::string RenameOver(const std::string& from, const std::string& to) {
    // Replaces an existing target in one step; both names must lie on the same file system.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return {};
    return SystemReason(errno);
}

#endif

// errno values belong to the generic category; on Windows the system category would read them as
// Windows error codes.
std::string SystemReason(int error) { return std::generic_category().message(error); }

// Takes the st_mode of a status. A folder gets the system's own wording for EISDIR, the other
// types a text of their own.
std::string NotRegularReason(unsigned mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return SystemReason(EISDIR);
    if (S_ISFIFO(mode))
        return "Is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Is a device, not a regular file";
#ifdef S_ISSOCK
    if (S_ISSOCK(mode))
        return "Is a socket, not a regular file";
#endif
    // Reached by any type not tested above, such as a symbolic link whose status came from
    // LinkStatusOf.
    return "Not a regular file";
}

// `action` is the bare verb of the message, as "create" in `Cannot create file "<path>":
// <reason>`.
void ThrowFileError(const char* action, const std::string& path, const std::string& reason) {
    throw FileError(std::string("Cannot ") + action + " file \"" + VisibleText(path) + "\": " + reason);
}

// errno is passed by value, so calls made while the message is built cannot change the error
// reported.
void ThrowFileError(const char* action, const std::string& path, int error) {
    ThrowFileError(action, path, SystemReason(error));
}

}  // namespace vorn::detail
