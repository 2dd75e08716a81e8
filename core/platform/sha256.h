#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// SHA-256 (FIPS 180-4), for the manifest's checksums: bytes go in by Update in any
// pieces, Hex gives the digest as 64 lowercase hexadecimal digits.
class Sha256 {
public:
    // With `processor_instructions`, the processor's SHA instructions do the work where
    // it has them (x86-64 with the SHA extensions: some ten times faster); the digest is
    // the same either way.
    explicit Sha256(bool processor_instructions = true);
    void Update(std::string_view bytes);
    // The digest of everything given so far; the object is spent afterwards.
    [[nodiscard]] std::string Hex();

    // Whether this processor has the instructions.
    [[nodiscard]] static bool ProcessorHasInstructions();

private:
    void Blocks(const unsigned char* data, std::size_t count);

    bool instructions_;
    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

[[nodiscard]] std::string Sha256Hex(std::string_view bytes);

}  // namespace vorn
