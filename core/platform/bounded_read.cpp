/*
 * Loads a whole regular file into memory under a size limit, and only then runs the caller's
 * function on a string stream over the bytes. The limit is applied three times: to the status of
 * the name, to the status of the open descriptor, and to the bytes as they arrive. A failure at
 * any of these steps throws before the caller's function is reached.
 */
#include "platform/bounded_read.h"

#include <cerrno>
#include <istream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/system_files.h"

namespace vorn {

using detail::FileStatus;
using detail::ThrowFileError;

namespace {

std::string SizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    // 67108864 gives "64 MiB" and 1000 gives "1000 bytes"; only exact multiples are shortened, so
    // the limit is never shown rounded.
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Closes a descriptor on every path out of ReadTextFile.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    // A copy would close the same descriptor number a second time, when it might already belong to
    // another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0)
            detail::CloseFile(descriptor_);
    }
    [[nodiscard]] int Get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

void ReadTextFile(const std::string& path, const std::function<void(std::istream&)>& read, std::uintmax_t max_bytes) {
    const auto refuse_if_unfit = [&](const FileStatus& status) {
        if (const std::string reason = detail::NotRegularReason(status.st_mode); !reason.empty())
            ThrowFileError("open", path, reason);
        if (static_cast<std::uintmax_t>(status.st_size) > max_bytes)
            ThrowFileError("open", path, "Is larger than " + SizeText(max_bytes));
    };

    // Looked at before opening, since opening a FIFO waits for a writer and opening some
    // devices does something; looked at again on the open file, which may have changed.
    FileStatus status{};
    if (detail::StatusOf(path, status) != 0)
        ThrowFileError("open", path, errno);
    refuse_if_unfit(status);
    const Descriptor file(detail::OpenForReading(path));
    if (file.Get() < 0)
        ThrowFileError("open", path, errno);
    if (detail::StatusOfOpen(file.Get(), status) != 0)
        ThrowFileError("open", path, errno);
    refuse_if_unfit(status);

    std::string contents;
    // The size only saves reallocations; the loop reads until the end of the file, whatever length
    // was reported.
    contents.reserve(static_cast<std::size_t>(status.st_size));
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const std::ptrdiff_t got = detail::ReadSome(file.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            // The signal came before any byte was transferred, so repeating the call loses
            // nothing.
            if (errno == EINTR)
                continue;
            ThrowFileError("read", path, errno);
        }
        if (got == 0)
            break;
        contents.append(chunk.data(), static_cast<std::size_t>(got));
        // Checked after each append, so contents passes the limit by at most one 64 KiB chunk;
        // exactly max_bytes is accepted.
        if (contents.size() > max_bytes)
            ThrowFileError("read", path, "Grew larger than " + SizeText(max_bytes) + " while it was read");
    }

    std::istringstream in(std::move(contents));
    read(in);
}

}  // namespace vorn
