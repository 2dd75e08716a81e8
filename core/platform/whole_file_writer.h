#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

// A file written whole or not at all. The constructor creates a new temporary file in
// the folder of `path` (".<name>.<random>.tmp"), exclusively and never through a
// symbolic link; Stream() writes into it; Commit() flushes and closes it and renames it
// over `path`, atomically replacing whatever name stood there (a symbolic link planted
// under that name is replaced, never followed). Until Commit() has succeeded nothing
// exists under `path` that this writer made, and the destructor removes the temporary
// file. The temporary file is registered for RemovePendingTemporaryFiles
// (platform/temporary_files.h), so a signal handler can remove it too. Safe to use from
// several threads, one writer per thread.
//
// Errors throw FileError naming `path` (never the temporary name):
//   `Cannot create file "<path>": <reason>` when the temporary cannot be created (a
//   missing or read-only folder) or `path` is a folder or another non-regular file, which
//   a rename would replace or which cannot be written whole (a device, a FIFO);
//   `Cannot write file "<path>": <reason>` when a write, the close or the rename fails.
// Once RequestWriteStop (platform/write_stop.h) has been called, writes and Commit()
// throw WritesStopped.
class WholeFileWriter {
public:
    explicit WholeFileWriter(std::string path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // The stream over the temporary file; it throws at the first failed write. Bytes go
    // out as they stand: writers end their lines with "\r\n" themselves.
    [[nodiscard]] std::ostream& Stream();
    // Flushes, closes and puts the temporary file under the final name in one step (a
    // rename, which frees a file it replaces). Call once.
    void Commit();
    [[nodiscard]] const std::string& Path() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Throws the FileError a WholeFileWriter over `path` would throw at once because a
// folder, a device or another file that is not a regular one lies under the name: for a
// file written only at the end of a long run, checked before the run.
void RefuseNonRegularTarget(const std::string& path);

// Whether `entry`, a name in a folder, is one that a WholeFileWriter gives the temporary
// file of the file named `file_name` in that folder (".<name>.<12 hex digits>.tmp"), so
// that a temporary file a killed process left can be told from every other file.
[[nodiscard]] bool IsTemporaryNameOf(std::string_view entry, std::string_view file_name);

// A WholeFileWriter over `path` whose stream is handed to `write`, then committed. An
// exception that `write` throws itself passes through unchanged; on every failure the
// temporary file is removed and `path` is left as it was.
void WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// WriteTextFile without the commit: `file`'s stream handed to `write`, a failed write
// thrown as a FileError naming the file. The caller commits.
void WriteInto(WholeFileWriter& file, const std::function<void(std::ostream&)>& write);

}  // namespace vorn
