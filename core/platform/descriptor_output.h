#pragma once

// Internal to core/platform: the stream buffer under WholeFileWriter.

#include <cstddef>
#include <memory>
#include <streambuf>

namespace vorn::detail {

// An output buffer over a file descriptor that keeps the errno of the first failed
// write, so the message can name the system's reason, and checks for a stop request
// (ThrowIfWriteStopped) at every block. It neither owns nor closes the descriptor.
class DescriptorOutputBuffer final : public std::streambuf {
public:
    // The buffer is left uninitialised: its pages are touched only as far as a file
    // fills it, and not at all by pieces that go out directly (xsputn).
    explicit DescriptorOutputBuffer(int descriptor);

    // errno of the first failed write, 0 when none failed.
    [[nodiscard]] int Error() const { return error_; }

    // Writes out what is buffered; false when a write failed. Throws WritesStopped once
    // a stop has been requested.
    bool Drain();

protected:
    // A piece as large as the buffer goes out directly after what is buffered: through
    // the buffer it would cost a copy of every byte of a large file.
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int_type overflow(int_type ch) override;
    int sync() override { return Drain() ? 0 : -1; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Writes first..last; false, with the error kept, when a write fails.
    bool WriteAll(const char* first, const char* last);

    int descriptor_;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
};

}  // namespace vorn::detail
