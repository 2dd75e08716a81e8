#include "platform/whole_file_writer.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/path_parts.h"
#include "platform/descriptor_output.h"
#include "platform/system_files.h"
#include "platform/temporary_files.h"
#include "platform/write_stop.h"

namespace vorn {

using detail::CloseFile;
using detail::CreateNewFile;
using detail::DescriptorOutputBuffer;
using detail::FileStatus;
using detail::ThrowFileError;

namespace {

constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::size_t kTagLength = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";

// A file name as it stands in the name of its temporary file: shortened so the
// temporary name stays within the usual 255-byte limit.
std::string_view NameInTemporary(std::string_view name) {
    constexpr std::size_t kNameMax = 200;
    return name.substr(0, kNameMax);
}

// ".<name>.<12 hex digits>.tmp" in the folder of `path`.
std::string TemporaryPath(const std::string& path) {
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 engine{std::random_device{}() ^ (detail::ProcessNumber() << 32) ^
                                        counter.fetch_add(1)};
    const PathParts parts = SplitPath(path);
    const std::string name(NameInTemporary(parts.stem + parts.extension));
    std::uint64_t bits = engine() ^ counter.fetch_add(1);
    std::string tag(kTagLength, '0');
    for (char& digit : tag) {
        digit = kHex[bits & 0xF];
        bits >>= 4;
    }
    return parts.folder + "." + name + "." + tag + std::string(kTemporaryEnd);
}

}  // namespace

bool IsTemporaryNameOf(std::string_view entry, std::string_view file_name) {
    const std::string_view name = NameInTemporary(file_name);
    if (name.empty() || entry.size() != 1 + name.size() + 1 + kTagLength + kTemporaryEnd.size())
        return false;
    if (entry.front() != '.' || entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.')
        return false;
    const std::string_view tag = entry.substr(2 + name.size(), kTagLength);
    return tag.find_first_not_of(kHex) == std::string_view::npos &&
           entry.substr(entry.size() - kTemporaryEnd.size()) == kTemporaryEnd;
}

struct WholeFileWriter::State {
    std::string path;
    std::string temporary;
    int slot = -1;
    int descriptor = -1;
    std::unique_ptr<DescriptorOutputBuffer> buffer;
    std::unique_ptr<std::ostream> stream;
    bool committed = false;

    void RemoveTemporary() noexcept {
        if (descriptor >= 0)
            CloseFile(descriptor);
        descriptor = -1;
        if (!temporary.empty())
            detail::RemoveFile(temporary);
        UnregisterTemporary(slot);
        slot = -1;
    }
};

void RefuseNonRegularTarget(const std::string& path) {
    FileStatus existing{};
    if (detail::LinkStatusOf(path, existing) == 0 && !detail::IsLink(existing)) {
        if (const std::string reason = detail::NotRegularReason(existing.st_mode); !reason.empty())
            ThrowFileError("create", path, reason);
    }
}

WholeFileWriter::WholeFileWriter(std::string path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.path = std::move(path);
    ThrowIfWriteStopped();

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
    s.descriptor = -1;
    if (CloseFile(descriptor) != 0 && errno != EINTR)
        ThrowFileError("write", s.path, errno);
    ThrowIfWriteStopped();
    if (const std::string reason = detail::RenameOver(s.temporary, s.path); !reason.empty())
        ThrowFileError(reason == detail::SystemReason(EISDIR) ? "create" : "write", s.path, reason);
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

}  // namespace vorn
