/*
 * Computes SHA-256 by folding blocks of 64 bytes into eight state words, with the SHA instructions
 * where the object may use them and with plain arithmetic otherwise. Update sends whole blocks
 * straight from the caller's memory to Blocks and keeps the remainder, less than 64 bytes, in
 * buffer_ for the next call. Hex pads the message through the same Update, folds the last block
 * and prints the state, so it must come last and only once.
 */
#include "platform/sha256.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The vector code needs the GCC or Clang target attribute and cpuid.h besides x86-64; elsewhere
// PortableBlock does all the work.
#define VORN_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vorn {

namespace {

// One is added in each round. InstructionBlocks loads four at a time from this array, so they must
// stay in round order.
constexpr std::array<std::uint32_t, 64> kRound{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be from 1 to 31, since a shift of a 32-bit value by 32 is undefined. Rotate(1, 2) gives
// 0x40000000.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void PortableBlock(std::array<std::uint32_t, 8>& state, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    // Words are big-endian whatever the machine's order: bytes 61 62 63 80 give 0x61626380.
    // Widening each byte first keeps the shift by 24 out of the sign bit of an int.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // A copy, not a reference: the rounds change these eight variables while state keeps the
    // values that the sum at the end needs.
    auto [a, b, c, d, e, f, g, h] = state;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 =
            h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // Shifted from the last variable backwards, so that each is read before it is overwritten;
        // t1 and t2 were taken first because they need the old values.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> add{a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i)
        state[i] += add[i];
}

#if defined(VORN_SHA_INSTRUCTIONS)

// The SHA extensions keep the state as two vectors, ABEF and CDGH, and do two rounds
// per instruction; the message schedule takes two more per four words.
[[gnu::target("sha,sse4.1,ssse3")]] void InstructionBlocks(std::array<std::uint32_t, 8>& state,
                                                           const unsigned char* data, std::size_t count) {
    // Reverses the bytes within each 32-bit word, as the message is big-endian and the vectors are
    // little-endian.
    const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data()));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4));
    // The names list the words from the highest lane to the lowest. The two shuffles and the two
    // merges below regroup DCBA and HGFE into the ABEF and CDGH that the round instruction
    // expects.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, data += 64) {
        const __m128i abef_before = abef;
        const __m128i cdgh_before = cdgh;
        __m128i words[16];
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                words[i] =
                    _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byte_order);
            } else {
                // Vector i holds words 4i to 4i+3. msg1 adds the terms 16 and 15 words back, the
                // byte shift picks out those 7 back, and msg2 adds the term 2 back, which for the
                // upper two words is a result of this same step.
                const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(words[i - 4], words[i - 3]),
                                                      _mm_alignr_epi8(words[i - 1], words[i - 2], 4));
                words[i] = _mm_sha256msg2_epu32(partial, words[i - 1]);
            }
            __m128i message =
                _mm_add_epi32(words[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * i)));
            // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed,
            // and it lands in cdgh. The second call swaps the roles again, and after four rounds
            // both names are right.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // The round instruction reads only the two low words of message, so the upper two are
            // moved down for the second call.
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }
    // Undoes the regrouping, so that state has the same layout as after PortableBlock.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), hgfe);
}

bool DetectInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return false;
    // Read before the next query, which overwrites c. The SHA flag alone would not do, because
    // InstructionBlocks also uses SSSE3 and SSE4.1 instructions.
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    const bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

#endif

}  // namespace

bool Sha256::ProcessorHasInstructions() {
#if defined(VORN_SHA_INSTRUCTIONS)
    // The processor is asked once, at the first call; later calls reuse the answer.
    static const bool has = DetectInstructions();
    return has;
#else
    return false;
#endif
}

Sha256::Sha256(bool processor_instructions)
    : instructions_(processor_instructions && ProcessorHasInstructions()), state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372,
                                                                                  0xa54ff53a, 0x510e527f, 0x9b05688c,
                                                                                  0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Blocks(const unsigned char* data, std::size_t count) {
#if defined(VORN_SHA_INSTRUCTIONS)
    if (instructions_) {
        InstructionBlocks(state_, data, count);
        return;
    }
#endif
    for (; count > 0; --count, data += 64)
        PortableBlock(state_, data);
}

void Sha256::Update(std::string_view bytes) {
    length_ += bytes.size();
    const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    // A begun block is completed first, to keep the bytes in order. With 60 bytes held and 100
    // arriving, 4 complete the block, 64 are folded directly and 32 are kept.
    if (buffered_ > 0) {
        while (left > 0 && buffered_ < 64) {
            buffer_[buffered_++] = *next++;
            --left;
        }
        if (buffered_ < 64)
            return;
        Blocks(buffer_.data(), 1);
        buffered_ = 0;
    }
    // buffer_ is empty here, so whole blocks need no copy; with less than 64 bytes left the count
    // is 0 and nothing is folded.
    Blocks(next, left / 64);
    next += left / 64 * 64;
    left %= 64;
    for (; left > 0; --left)
        buffer_[buffered_++] = *next++;
}

std::string Sha256::Hex() {
    // Taken before the padding, because Update counts the padding bytes in length_ too.
    const std::uint64_t bits = length_ * 8;
    Update(std::string_view("\x80", 1));
    // Leaves 8 bytes of the block for the length. A 3-byte message gets 52 zeros; one of 60 bytes
    // has no room left, so 3 zeros finish its block and 56 begin another. The explicit size 1
    // matters: read as a C string, "\0" would be empty and the loop would not end.
    while (buffered_ != 56)
        Update(std::string_view("\0", 1));
    // The bit count goes in with its highest byte first and fills places 56 to 63, which completes
    // the block.
    for (int shift = 56; shift >= 0; shift -= 8)
        buffer_[buffered_++] = static_cast<unsigned char>(bits >> shift);
    Blocks(buffer_.data(), 1);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint32_t word : state_)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += kHex[(word >> shift) & 0xf];
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Hex();
}

}  // namespace vorn
