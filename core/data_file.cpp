#include "data_file.h"

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "file_number_in_place.h"
#include "number_text.h"

namespace vorn {

namespace {

// Gathers the file's text in a block of memory and hands it to the stream a block at a
// time: a full-capacity file is some 0.7 MB of short fields, and a stream call per
// field would cost more than formatting it. Lines are formatted straight into the
// block where TryWriteFileNumber can, so that no field allocates.
class BlockWriter {
public:
    explicit BlockWriter(std::ostream& out) : out_(out), block_(kBlockSize) {}

    void Put(std::string_view text) {
        if (text.size() > block_.size()) {
            Flush();
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
        MakeRoom(text.size());
        std::memcpy(block_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }

    // Room for `size` characters written from the returned position on; Commit then
    // takes them up to its end.
    char* Reserve(std::size_t size) {
        MakeRoom(size);
        return block_.data() + used_;
    }

    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - block_.data()); }

    void Flush() {
        out_.write(block_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    // Far above the longest line formatted in place, 39 fields of kFileNumberRoom.
    static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

    void MakeRoom(std::size_t size) {
        if (block_.size() - used_ < size) {
            Flush();
            if (block_.size() < size)
                block_.resize(size);
        }
    }

    std::ostream& out_;
    std::vector<char> block_;
    std::size_t used_ = 0;
};

}  // namespace

void WriteDataFile(std::ostream& out, const DesignState& design) {
    const int factors = design.NumFactors;
    const int vars = design.NumVars;
    BlockWriter writer(out);

    for (int k = 1; k <= factors; ++k) {
        writer.Put(k == 1 ? "factor" : ",factor");
        writer.Put(std::to_string(k));
    }
    for (int v = 1; v <= vars; ++v) {
        writer.Put(",score");
        writer.Put(std::to_string(v));
    }
    writer.Put("\r\n");

    // A line whose fields are all formatted in place fits in this room; a field that
    // FileNumber formats goes through Put, and the rest of the line gets the room anew.
    const int fields = factors + vars;
    const std::size_t line_room = static_cast<std::size_t>(fields) * (kFileNumberRoom + 1) + 2;
    for (int i = 1; i <= design.TotalCases; ++i) {
        char* p = writer.Reserve(line_room);
        for (int k = 1; k <= fields; ++k) {
            if (k > 1)
                *p++ = ',';
            const double x = design.GeneratedData(i, k);
            const int decimals = k <= factors ? 0 : design.VarParams.Decimals[k - factors];
            if (char* end = TryWriteFileNumber(p, x, decimals)) {
                p = end;
            } else {
                writer.Commit(p);
                writer.Put(FileNumber(x, decimals));
                p = writer.Reserve(line_room);
            }
        }
        *p++ = '\r';
        *p++ = '\n';
        writer.Commit(p);
    }
    writer.Flush();
}

}  // namespace vorn
