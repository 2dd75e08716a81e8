/*
 * Gathers stream output in a 64 KiB block and writes it to a descriptor when the block is full, on
 * a flush or on a direct call of Drain. After a failed write, error_ makes each later Drain
 * refuse, so nothing more goes out. Destruction does not flush, so the last bytes need a Drain.
 */
#include "platform/descriptor_output.h"

#include <cerrno>

#include "platform/system_files.h"
#include "platform/write_stop.h"

namespace vorn::detail {

DescriptorOutputBuffer::DescriptorOutputBuffer(int descriptor)
    : descriptor_(descriptor), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
    setp(buffer_.get(), buffer_.get() + kBufferSize);
}

bool DescriptorOutputBuffer::Drain() {
    if (error_ != 0)
        return false;
    ThrowIfWriteStopped();
    if (!WriteAll(pbase(), pptr()))
        return false;
    setp(buffer_.get(), buffer_.get() + kBufferSize);
    return true;
}

std::streamsize DescriptorOutputBuffer::xsputn(const char* text, std::streamsize count) {
    if (count < static_cast<std::streamsize>(kBufferSize))
        return std::streambuf::xsputn(text, count);
    if (!Drain() || !WriteAll(text, text + count))
        return 0;
    return count;
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type ch) {
    if (!Drain())
        return traits_type::eof();
    // An eof argument asks for a flush alone; not_eof then turns it into a value that does not
    // read as failure.
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

bool DescriptorOutputBuffer::WriteAll(const char* first, const char* last) {
    while (first < last) {
        const std::ptrdiff_t written = WriteSome(descriptor_, first, static_cast<std::size_t>(last - first));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // 0 means no failure in error_, so EIO stands in when errno is unset.
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        // A write may take fewer bytes than offered; the loop goes on with the rest.
        first += written;
    }
    return true;
}

}  // namespace vorn::detail
