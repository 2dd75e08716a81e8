#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorn {

// Collects text and hands it to the stream in pieces of up to 32 kB: one insertion per
// field would cost the stream's checks each time, one string for the whole key fresh
// pages each time. Most pieces are a field of a few characters, which are copied with
// fixed-size moves rather than a call to the library's copy. The writer calls Flush at
// the end: what is left then is dropped, since a stream that throws (a full disk, a stop
// request) must not be written from a destructor.
class PieceWriter {
public:
    explicit PieceWriter(std::ostream& out) : out_(out) {}
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    PieceWriter& operator<<(std::string_view piece) {
        const std::size_t size = piece.size();
        if (size > kPiece - size_) {
            Flush();
            if (size > kPiece) {
                out_.write(piece.data(), static_cast<std::streamsize>(size));
                return *this;
            }
        }
        char* const to = text_.data() + size_;
        const char* const from = piece.data();
        // Two moves that overlap where the piece is shorter than both: every byte of
        // the piece is copied and none beyond it read.
        if (size >= 8 && size <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size > 0 && size < 4) {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        } else {
            std::memcpy(to, from, size);
        }
        size_ += size;
        return *this;
    }
    PieceWriter& operator<<(char c) { return *this << std::string_view(&c, 1); }

    // Room for up to `size` characters (at most 32 kB) written in place at the end of
    // the text, which End then takes up to `end`: a row made straight where it stays.
    [[nodiscard]] char* Room(std::size_t size) {
        if (size > kPiece - size_)
            Flush();
        return text_.data() + size_;
    }
    void End(const char* end) { size_ = static_cast<std::size_t>(end - text_.data()); }
    template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
    PieceWriter& operator<<(Integer n) {
        return *this << std::string_view(std::to_string(n));
    }

    // Hands the text collected so far to the stream.
    void Flush() {
        out_.write(text_.data(), static_cast<std::streamsize>(size_));
        size_ = 0;
    }

private:
    static constexpr std::size_t kPiece = 32768;
    std::ostream& out_;
    std::array<char, kPiece> text_;  // the first size_ bytes are the text
    std::size_t size_ = 0;
};

}  // namespace vorn
