#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "errors.h"

namespace vorn {

namespace {

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void ThrowFileError(const char* action, const std::string& path, int error) {
    throw FileError(std::string("Cannot ") + action + " file \"" + path + "\": " + SystemReason(error));
}

// Closes the C stream on every path out of the helpers below.
class FileHandle {
public:
    explicit FileHandle(std::FILE* file) : file_(file) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (file_ != nullptr)
            std::fclose(file_);
    }

    [[nodiscard]] std::FILE* Get() const { return file_; }

    // Closes now; returns the errno of a failed close, or 0.
    int Close() {
        std::FILE* file = file_;
        file_ = nullptr;
        errno = 0;
        return std::fclose(file) == 0 ? 0 : (errno != 0 ? errno : EIO);
    }

private:
    std::FILE* file_;
};

// An output buffer of its own over an unbuffered C stream, so that every failure shows
// up at the fwrite that caused it and its errno can be kept for the message.
class FileOutputBuffer final : public std::streambuf {
public:
    explicit FileOutputBuffer(std::FILE* file) : file_(file), buffer_(kBufferSize) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    // errno of the first failed write, 0 when none failed.
    [[nodiscard]] int Error() const { return error_; }

protected:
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

    bool Drain() {
        if (error_ != 0)
            return false;
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        if (pending > 0) {
            errno = 0;
            if (std::fwrite(pbase(), 1, pending, file_) != pending) {
                error_ = errno != 0 ? errno : EIO;
                return false;
            }
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    int error_ = 0;
};

}  // namespace

void WriteTextFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (file.Get() == nullptr)
        ThrowFileError("create", path, errno != 0 ? errno : EIO);
    std::setvbuf(file.Get(), nullptr, _IONBF, 0);

    FileOutputBuffer buffer(file.Get());
    std::ostream out(&buffer);
    out.exceptions(std::ios_base::badbit);
    try {
        write(out);
        out.flush();
    } catch (...) {
        // A failed write makes the stream throw; its type is not matched here because
        // older runtimes throw an ios_base::failure of another ABI. The kept errno tells
        // a write failure from an exception of the writer's own.
        if (buffer.Error() != 0)
            ThrowFileError("write", path, buffer.Error());
        throw;
    }
    if (buffer.Error() != 0)
        ThrowFileError("write", path, buffer.Error());
    if (const int error = file.Close(); error != 0)
        ThrowFileError("write", path, error);
}

void ReadTextFile(const std::string& path, const std::function<void(std::istream&)>& read) {
    // A folder opens for reading on some systems and only fails at the first read.
    std::error_code status_error;
    if (std::filesystem::is_directory(path, status_error))
        ThrowFileError("open", path, static_cast<int>(std::errc::is_a_directory));

    errno = 0;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (file.Get() == nullptr)
        ThrowFileError("open", path, errno != 0 ? errno : EIO);

    std::string contents;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.Get());
        contents.append(chunk.data(), got);
        if (got < chunk.size()) {
            if (std::ferror(file.Get()) != 0)
                ThrowFileError("read", path, errno != 0 ? errno : EIO);
            break;
        }
    }
    file.Close();

    std::istringstream in(std::move(contents));
    read(in);
}

}  // namespace vorn
