#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "base/errors.h"

namespace vorn {

// A write stopped because a stop was requested (RequestWriteStop, usually from a signal
// handler). Not a FileError: nothing is wrong with the file, and the caller reports it
// as an interruption.
class WritesStopped : public Error {
public:
    explicit WritesStopped(int signal);
    // The signal number given to RequestWriteStop.
    [[nodiscard]] int Signal() const noexcept { return signal_; }

private:
    int signal_;
};

// A file written whole or not at all. The constructor creates a new temporary file in
// the folder of `path` (".<name>.<random>.tmp"), exclusively and never through a
// symbolic link; Stream() writes into it; Commit() flushes and closes it and renames it
// over `path`, atomically replacing whatever name stood there (a symbolic link planted
// under that name is replaced, never followed). Until Commit() has succeeded nothing
// exists under `path` that this writer made, and the destructor removes the temporary
// file. The temporary file is registered for RemovePendingTemporaryFiles, so a signal
// handler can remove it too. Safe to use from several threads, one writer per thread.
//
// Errors throw FileError naming `path` (never the temporary name):
//   `Cannot create file "<path>": <reason>` when the temporary cannot be created (a
//   missing or read-only folder) or `path` is a folder or another non-regular file, which
//   a rename would replace or which cannot be written whole (a device, a FIFO);
//   `Cannot write file "<path>": <reason>` when a write, the close or the rename fails.
// Once RequestWriteStop has been called, writes and Commit() throw WritesStopped.
class WholeFileWriter {
public:
    explicit WholeFileWriter(std::string path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // The stream over the temporary file; it throws at the first failed write. Bytes go
    // out as they stand: writers end their lines with "\r\n" themselves.
    [[nodiscard]] std::ostream& Stream();
    // Flushes, closes and puts the temporary file under the final name in one step. Call
    // once. A file it replaces may lie on under the temporary name until RemoveReplaced
    // or the writer's end removes it: freeing a replaced file is most of the time a
    // replacement takes, which a caller may have done beside other work.
    void Commit();
    // Removes what Commit replaced, if anything. Never throws.
    void RemoveReplaced() noexcept;
    [[nodiscard]] const std::string& Path() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Throws the FileError a WholeFileWriter over `path` would throw at once because a
// folder, a device or another file that is not a regular one lies under the name: for a
// file written only at the end of a long run, checked before the run.
void RefuseNonRegularTarget(const std::string& path);

// A WholeFileWriter over `path` whose stream is handed to `write`, then committed. An
// exception that `write` throws itself passes through unchanged; on every failure the
// temporary file is removed and `path` is left as it was.
void WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// WriteTextFile without the commit: `file`'s stream handed to `write`, a failed write
// thrown as a FileError naming the file. The caller commits.
void WriteInto(WholeFileWriter& file, const std::function<void(std::ostream&)>& write);

// Removes every temporary file that a WholeFileWriter of this process has created and
// not yet renamed or removed. Async-signal-safe: meant for a handler of a fatal signal.
void RemovePendingTemporaryFiles() noexcept;

// Makes every WholeFileWriter of the process stop: its next write or commit throws
// WritesStopped(signal). Async-signal-safe. signal must not be 0.
void RequestWriteStop(int signal) noexcept;
// The signal given to RequestWriteStop, 0 when none was.
[[nodiscard]] int WriteStopSignal() noexcept;
// Lets writes go on again (for tests and for a program that handled the stop).
void ClearWriteStop() noexcept;

// The most bytes ReadTextFile takes unless told otherwise.
inline constexpr std::uintmax_t kMaxReadBytes = 64 * 1024 * 1024;

// Reads the file at `path` whole, closes it and hands an input stream over its bytes to
// `read`. Only a regular file of at most `max_bytes` bytes is read: anything else (a
// folder, a FIFO, a device, a larger file) is refused before a byte is read and without
// waiting for a writer. Throws FileError `Cannot open file "<path>": <reason>` when it
// cannot be opened or is refused ("Is a directory", "Is a FIFO, not a regular file",
// "Is larger than 64 MiB"), `Cannot read file "<path>": <reason>` when reading fails
// midway or the file grows past `max_bytes` while it is read.
void ReadTextFile(const std::string& path, const std::function<void(std::istream&)>& read,
                  std::uintmax_t max_bytes = kMaxReadBytes);

// What makes two names the same file: its device and inode.
struct FileIdentity {
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` names, symbolic links followed; nothing when it
// does not exist or cannot be examined.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(const std::string& path);

// An advisory lock held through a lock file: while one process holds the lock of a path,
// another's TryLock of that path fails at once. The operating system releases it when
// the holder ends in any way, a crash included. The lock file is created if missing
// (never through a symbolic link) and removed when the lock is released; one left
// behind by a crash is taken over by the next holder.
class FileLock {
public:
    // Locks `lock_path`. Nothing when another process holds it. Throws FileError
    // `Cannot create file "<named>": <reason>` when the lock file cannot be created, where
    // `named` is `shown_path` (the file the lock is for), or `lock_path` when it is empty.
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
