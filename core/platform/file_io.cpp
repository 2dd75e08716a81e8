#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>  // renameat2 and RENAME_EXCHANGE, where the C library has them
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/path_parts.h"

namespace vorn {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

[[noreturn]] void ThrowFileError(const char* action, const std::string& path, const std::string& reason) {
    throw FileError(std::string("Cannot ") + action + " file \"" + VisibleText(path) + "\": " + reason);
}

[[noreturn]] void ThrowFileError(const char* action, const std::string& path, int error) {
    ThrowFileError(action, path, SystemReason(error));
}

// --- The few system calls that differ on Windows ----------------------------------
//
// Paths are UTF-8 everywhere; Windows gets them as UTF-16 through the wide calls, so a
// name outside the local code page still works. Files are opened in binary mode there:
// the C runtime's text mode would turn every "\n" into "\r\n" and change the bytes.

#ifdef _WIN32
using FileStatus = struct _stat64;
using ssize_t = long long;

std::wstring Wide(const std::string& path) {
    if (path.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
    return wide;
}

// Windows has no symbolic-link check here: the status of the name is taken as it stands.
int StatusOf(const std::string& path, FileStatus& status) { return ::_wstat64(Wide(path).c_str(), &status); }
int LinkStatusOf(const std::string& path, FileStatus& status) { return StatusOf(path, status); }
int StatusOfOpen(int descriptor, FileStatus& status) { return ::_fstat64(descriptor, &status); }
bool IsLink(const FileStatus&) { return false; }
// Exclusive creation fails on any existing name, a link included, as O_NOFOLLOW would.
int CreateNewFile(const std::string& path) {
    return ::_wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}
int OpenForReading(const std::string& path) {
    return ::_wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
void RemoveFile(const std::string& path) noexcept { ::_wunlink(Wide(path).c_str()); }
// For the signal handler, which runs on a thread of its own on Windows but should not
// allocate all the same.
void RemoveFileWithoutAllocating(const char* path) noexcept {
    std::array<wchar_t, 4096> wide{};
    if (::MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), static_cast<int>(wide.size())) > 0)
        ::_wunlink(wide.data());
}
ssize_t WriteSome(int descriptor, const char* bytes, std::size_t count) {
    constexpr std::size_t kMaxChunk = 1U << 30;
    return ::_write(descriptor, bytes, static_cast<unsigned>(count < kMaxChunk ? count : kMaxChunk));
}
ssize_t ReadSome(int descriptor, char* bytes, std::size_t count) {
    return ::_read(descriptor, bytes, static_cast<unsigned>(count));
}
int CloseFile(int descriptor) { return ::_close(descriptor); }
std::uint64_t ProcessNumber() { return ::GetCurrentProcessId(); }
// rename() on Windows refuses an existing target; MoveFileEx replaces it in one step.
// Returns the system's reason, empty on success.
std::string ReplaceFile(const std::string& from, const std::string& to) {
    if (::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return std::system_category().message(static_cast<int>(::GetLastError()));
}
#else
using FileStatus = struct stat;

int StatusOf(const std::string& path, FileStatus& status) { return ::stat(path.c_str(), &status); }
int LinkStatusOf(const std::string& path, FileStatus& status) { return ::lstat(path.c_str(), &status); }
int StatusOfOpen(int descriptor, FileStatus& status) { return ::fstat(descriptor, &status); }
bool IsLink(const FileStatus& status) { return S_ISLNK(status.st_mode); }
int CreateNewFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
void RemoveFile(const std::string& path) noexcept { ::unlink(path.c_str()); }
void RemoveFileWithoutAllocating(const char* path) noexcept { ::unlink(path); }
ssize_t WriteSome(int descriptor, const char* bytes, std::size_t count) { return ::write(descriptor, bytes, count); }
ssize_t ReadSome(int descriptor, char* bytes, std::size_t count) { return ::read(descriptor, bytes, count); }
int CloseFile(int descriptor) { return ::close(descriptor); }
std::uint64_t ProcessNumber() { return static_cast<std::uint64_t>(::getpid()); }
std::string ReplaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return {};
    return SystemReason(errno);
}
#endif

#if defined(__linux__) && defined(RENAME_EXCHANGE)
// A regular file (no link, no folder) lies under the name.
bool NamesRegularFile(const std::string& path) {
    FileStatus status{};
    return LinkStatusOf(path, status) == 0 && S_ISREG(status.st_mode);
}

// Starts writing the file's data out. ext4 does so by itself when a rename replaces a
// file (its auto_da_alloc safeguard against empty files after a crash), not when an
// exchange does.
void StartWriteBack(int descriptor) { ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE); }

// Swaps the files under the two names in one step; false where the system or the file
// system cannot, and when a folder has come under `to` (swapped back: the rename the
// caller falls back on refuses it, as it would have).
bool ExchangeFiles(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    FileStatus swapped{};
    if (LinkStatusOf(from, swapped) == 0 && S_ISDIR(swapped.st_mode)) {
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
        return false;
    }
    return true;
}
#define VORN_EXCHANGE_FILES 1
#endif

// Why a file of this mode is no regular file; empty for a regular file.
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
    return "Not a regular file";
}

std::string SizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// --- The stop request -------------------------------------------------------------

std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from signal handlers");

void ThrowIfStopped() {
    if (const int signal = g_stop_signal.load(); signal != 0)
        throw WritesStopped(signal);
}

// --- Temporary files a signal handler may have to remove ---------------------------

// A fixed table, since a signal handler can neither allocate nor lock. A slot is free,
// being filled, or holds the name of a temporary file that exists or is about to.
constexpr std::size_t kTemporarySlots = 256;
constexpr std::size_t kTemporaryPathMax = 4096;
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };

struct TemporarySlot {
    std::atomic<int> state{kFree};
    std::array<char, kTemporaryPathMax> path{};
};

std::array<TemporarySlot, kTemporarySlots> g_temporaries;

// Registers `path`; -1 when the table is full or the path too long, in which case only
// the writer's own cleanup removes the file.
int RegisterTemporary(const std::string& path) {
    if (path.size() >= kTemporaryPathMax)
        return -1;
    for (std::size_t i = 0; i < g_temporaries.size(); ++i) {
        int expected = kFree;
        if (g_temporaries[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(g_temporaries[i].path.data(), path.c_str(), path.size() + 1);
            g_temporaries[i].state.store(kHeld);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot >= 0)
        g_temporaries[static_cast<std::size_t>(slot)].state.store(kFree);
}

// ".<name>.<12 hex digits>.tmp" in the folder of `path`; a long name is shortened so the
// temporary name stays within the usual 255-byte limit.
std::string TemporaryPath(const std::string& path) {
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (ProcessNumber() << 32) ^ counter.fetch_add(1)};
    const PathParts parts = SplitPath(path);
    std::string name = parts.stem + parts.extension;
    constexpr std::size_t kNameMax = 200;
    if (name.size() > kNameMax)
        name.resize(kNameMax);
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t bits = engine() ^ counter.fetch_add(1);
    std::string tag(12, '0');
    for (char& digit : tag) {
        digit = kHex[bits & 0xF];
        bits >>= 4;
    }
    return parts.folder + "." + name + "." + tag + ".tmp";
}

// An output buffer over a file descriptor that keeps the errno of the first failed
// write, so the message can name the system's reason, and checks for a stop request at
// every block.
class DescriptorOutputBuffer final : public std::streambuf {
public:
    // The buffer is left uninitialised: its pages are touched only as far as a file
    // fills it, and not at all by pieces that go out directly (xsputn).
    explicit DescriptorOutputBuffer(int descriptor)
        : descriptor_(descriptor), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
        setp(buffer_.get(), buffer_.get() + kBufferSize);
    }

    // errno of the first failed write, 0 when none failed.
    [[nodiscard]] int Error() const { return error_; }

    // Writes out what is buffered; false when a write failed.
    bool Drain() {
        if (error_ != 0)
            return false;
        ThrowIfStopped();
        if (!WriteAll(pbase(), pptr()))
            return false;
        setp(buffer_.get(), buffer_.get() + kBufferSize);
        return true;
    }

protected:
    // A piece as large as the buffer goes out directly after what is buffered: through
    // the buffer it would cost a copy of every byte of a large file.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (count < static_cast<std::streamsize>(kBufferSize))
            return std::streambuf::xsputn(text, count);
        if (!Drain() || !WriteAll(text, text + count))
            return 0;
        return count;
    }

    int_type overflow(int_type ch) override {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Writes first..last; false, with the error kept, when a write fails.
    bool WriteAll(const char* first, const char* last) {
        while (first < last) {
            const ssize_t written = WriteSome(descriptor_, first, static_cast<std::size_t>(last - first));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                error_ = errno != 0 ? errno : EIO;
                return false;
            }
            first += written;
        }
        return true;
    }

    int descriptor_;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
};

}  // namespace

WritesStopped::WritesStopped(int signal)
    : Error(ErrorKind::Stopped, "Stopped by signal " + std::to_string(signal)), signal_(signal) {}

void RequestWriteStop(int signal) noexcept { g_stop_signal.store(signal); }

int WriteStopSignal() noexcept { return g_stop_signal.load(); }

void ClearWriteStop() noexcept { g_stop_signal.store(0); }

void RemovePendingTemporaryFiles() noexcept {
    for (TemporarySlot& slot : g_temporaries)
        if (slot.state.load() == kHeld)
            RemoveFileWithoutAllocating(slot.path.data());
}

// --- WholeFileWriter -------------------------------------------------------------

struct WholeFileWriter::State {
    std::string path;
    std::string temporary;
    int slot = -1;
    int descriptor = -1;
    std::unique_ptr<DescriptorOutputBuffer> buffer;
    std::unique_ptr<std::ostream> stream;
    bool committed = false;
    // After an exchange the temporary name holds the replaced file, until it is removed.
    bool holds_replaced = false;

    void RemoveTemporary() noexcept {
        if (descriptor >= 0)
            CloseFile(descriptor);
        descriptor = -1;
        if (!temporary.empty())
            RemoveFile(temporary);
        UnregisterTemporary(slot);
        slot = -1;
    }
};

void RefuseNonRegularTarget(const std::string& path) {
    FileStatus existing{};
    if (LinkStatusOf(path, existing) == 0 && !IsLink(existing)) {
        if (const std::string reason = NotRegularReason(existing.st_mode); !reason.empty())
            ThrowFileError("create", path, reason);
    }
}

WholeFileWriter::WholeFileWriter(std::string path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.path = std::move(path);
    ThrowIfStopped();

    // A folder or a device under the final name would be replaced by the rename (or the
    // rename would fail after all the work); refuse it before writing anything.
    RefuseNonRegularTarget(s.path);

    // Exclusive creation under a fresh name: nothing that already exists, a planted
    // symbolic link included, is ever opened. A taken name is tried again.
    for (int attempt = 0;; ++attempt) {
        s.temporary = TemporaryPath(s.path);
        s.slot = RegisterTemporary(s.temporary);
        s.descriptor = CreateNewFile(s.temporary);
        if (s.descriptor >= 0)
            break;
        const int error = errno;
        UnregisterTemporary(s.slot);
        s.slot = -1;
        s.temporary.clear();
        if (error != EEXIST || attempt >= 100)
            ThrowFileError("create", s.path, error);
    }
    try {
        s.buffer = std::make_unique<DescriptorOutputBuffer>(s.descriptor);
        s.stream = std::make_unique<std::ostream>(s.buffer.get());
        s.stream->exceptions(std::ios_base::badbit);
    } catch (...) {
        s.RemoveTemporary();
        throw;
    }
}

WholeFileWriter::~WholeFileWriter() {
    if (!state_->committed)
        state_->RemoveTemporary();
    else
        RemoveReplaced();
}

void WholeFileWriter::RemoveReplaced() noexcept {
    State& s = *state_;
    if (!s.holds_replaced)
        return;
    s.holds_replaced = false;
    RemoveFile(s.temporary);
    UnregisterTemporary(s.slot);
    s.slot = -1;
}

std::ostream& WholeFileWriter::Stream() { return *state_->stream; }

const std::string& WholeFileWriter::Path() const { return state_->path; }

void WholeFileWriter::Commit() {
    State& s = *state_;
    if (s.committed || s.descriptor < 0)
        throw std::logic_error("WholeFileWriter::Commit called twice");
    if (!s.buffer->Drain())
        ThrowFileError("write", s.path, s.buffer->Error());
    const int descriptor = s.descriptor;
#if defined(VORN_EXCHANGE_FILES)
    // A file under the final name is exchanged with the new one rather than renamed
    // over: the replaced file is then freed when RemoveReplaced removes it, not within
    // the rename. The temporary name stays registered while it holds the replaced file.
    const bool replacing = NamesRegularFile(s.path);
    if (replacing)
        StartWriteBack(descriptor);
#endif
    s.descriptor = -1;
    if (CloseFile(descriptor) != 0 && errno != EINTR)
        ThrowFileError("write", s.path, errno);
    ThrowIfStopped();
#if defined(VORN_EXCHANGE_FILES)
    if (replacing && ExchangeFiles(s.temporary, s.path)) {
        s.committed = true;
        s.holds_replaced = true;
        return;
    }
#endif
    if (const std::string reason = ReplaceFile(s.temporary, s.path); !reason.empty())
        ThrowFileError(reason == SystemReason(EISDIR) ? "create" : "write", s.path, reason);
    s.committed = true;
    UnregisterTemporary(s.slot);
    s.slot = -1;
}

void WriteInto(WholeFileWriter& file, const std::function<void(std::ostream&)>& write) {
    try {
        write(file.Stream());
    } catch (const WritesStopped&) {
        throw;
    } catch (...) {
        // A failed write makes the stream throw; its type is not matched here because
        // older runtimes throw an ios_base::failure of another ABI. A kept errno tells a
        // write failure from an exception of the writer's own.
        if (const int error = static_cast<DescriptorOutputBuffer*>(file.Stream().rdbuf())->Error(); error != 0)
            ThrowFileError("write", file.Path(), error);
        throw;
    }
}

void WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    WholeFileWriter file(path);
    WriteInto(file, write);
    file.Commit();
}

// --- Reading ---------------------------------------------------------------------

namespace {

// Closes a descriptor on every path out of ReadTextFile.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0)
            CloseFile(descriptor_);
    }
    [[nodiscard]] int Get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

void ReadTextFile(const std::string& path, const std::function<void(std::istream&)>& read, std::uintmax_t max_bytes) {
    const auto refuse_if_unfit = [&](const FileStatus& status) {
        if (const std::string reason = NotRegularReason(status.st_mode); !reason.empty())
            ThrowFileError("open", path, reason);
        if (static_cast<std::uintmax_t>(status.st_size) > max_bytes)
            ThrowFileError("open", path, "Is larger than " + SizeText(max_bytes));
    };

    // Looked at before opening, since opening a FIFO waits for a writer and opening some
    // devices does something; looked at again on the open file, which may have changed.
    FileStatus status{};
    if (StatusOf(path, status) != 0)
        ThrowFileError("open", path, errno);
    refuse_if_unfit(status);
    const Descriptor file(OpenForReading(path));
    if (file.Get() < 0)
        ThrowFileError("open", path, errno);
    if (StatusOfOpen(file.Get(), status) != 0)
        ThrowFileError("open", path, errno);
    refuse_if_unfit(status);

    std::string contents;
    contents.reserve(static_cast<std::size_t>(status.st_size));
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = ReadSome(file.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError("read", path, errno);
        }
        if (got == 0)
            break;
        contents.append(chunk.data(), static_cast<std::size_t>(got));
        if (contents.size() > max_bytes)
            ThrowFileError("read", path, "Grew larger than " + SizeText(max_bytes) + " while it was read");
    }

    std::istringstream in(std::move(contents));
    read(in);
}

#ifdef _WIN32

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // The C runtime gives no inode on Windows; the volume serial number and the file
    // index are the same pair.
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    ::CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<std::uintmax_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

// --- FileLock --------------------------------------------------------------------

std::optional<FileLock> FileLock::TryLock(const std::string& lock_path, const std::string& shown_path) {
    const std::string& shown = shown_path.empty() ? lock_path : shown_path;
    // The C runtime opens without delete sharing, so while any process has the lock file
    // open nobody can remove it: the file locked here is the one under the name, and no
    // check of its identity is needed as on POSIX.
    const int descriptor =
        ::_wopen(Wide(lock_path).c_str(), _O_RDONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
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

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uintmax_t>(status.st_dev), static_cast<std::uintmax_t>(status.st_ino)};
}

// --- FileLock --------------------------------------------------------------------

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
    CloseFile(descriptor_);
    if (!path_.empty())
        RemoveFile(path_);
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
