#include "truth/piece_writer.h"

#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Pieces of every length the short copies take apart (0 to 17), pieces longer than
// the buffer, pieces written in place, and enough of them to cross its edge many
// times: the stream gets every byte in order once flushed.
TEST(PieceWriter, HandsOnEveryPieceInOrder) {
    std::string expected;
    std::ostringstream stream;
    {
        PieceWriter out(stream);
        for (int round = 0; round < 300; ++round) {
            for (int size = 0; size <= 17; ++size) {
                std::string piece;
                for (int k = 0; k < size; ++k)
                    piece += static_cast<char>('a' + (round + 7 * size + k) % 26);
                out << piece;
                expected += piece;
            }
            out << 'X' << round;
            expected += 'X' + std::to_string(round);
            // In place: room for 100, of which the row takes a part that grows with the round.
            const std::string row(static_cast<std::size_t>(round % 90), static_cast<char>('0' + round % 10));
            char* const at = out.Room(100);
            std::memcpy(at, row.data(), row.size());
            out.End(at + row.size());
            expected += row;
            if (round % 100 == 50) {
                const std::string long_piece(40000 + round, static_cast<char>('A' + round % 26));
                out << long_piece;
                expected += long_piece;
            }
        }
        out.Flush();
    }
    EXPECT_EQ(stream.str(), expected);
}

}  // namespace
}  // namespace vorn
