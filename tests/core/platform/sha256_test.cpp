#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

// The FIPS 180-4 example messages and the NIST long-message vector.
TEST(Sha256Test, KnownVectors) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The processor's instructions, where it has them, and the portable rounds agree on
// every length around the block and padding boundaries and on a long message.
TEST(Sha256Test, ProcessorInstructionsAndPortableRoundsAgree) {
    if (!Sha256::ProcessorHasInstructions())
        GTEST_SKIP() << "this processor has no SHA instructions";
    std::string message;
    for (int i = 0; i < 5000; ++i)
        message += static_cast<char>((i * 131 + 7) ^ (i >> 3));
    for (std::size_t length = 0; length <= 5000; length += length < 200 ? 1 : 997) {
        Sha256 hardware(true);
        Sha256 portable(false);
        hardware.Update(std::string_view(message).substr(0, length));
        portable.Update(std::string_view(message).substr(0, length));
        EXPECT_EQ(hardware.Hex(), portable.Hex()) << length << " bytes";
    }
    Sha256 portable(false);
    portable.Update("abc");
    EXPECT_EQ(portable.Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Pieces of every size across the 64-byte blocks give the digest of the whole.
TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
    std::string message;
    for (int i = 0; i < 300; ++i)
        message += static_cast<char>(i * 37 + 11);
    const std::string whole = Sha256Hex(message);
    for (const std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 128u}) {
        Sha256 hash;
        for (std::size_t at = 0; at < message.size(); at += piece)
            hash.Update(std::string_view(message).substr(at, piece));
        EXPECT_EQ(hash.Hex(), whole) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace vorn
