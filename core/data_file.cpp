#include "data_file.h"

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "number_text.h"

namespace vorn {

namespace {

// Gathers the file's text in a block of memory and hands it to the stream a block at a
// time: a full-capacity file is some 0.7 MB of short fields, and a stream call per
// field would cost more than formatting it. Numbers are formatted straight into the
// block where TryWriteFileNumber can, so that no field allocates.
class BlockWriter {
public:
    explicit BlockWriter(std::ostream& out) : out_(out), block_(kBlockSize) {}

    void Put(char c) {
        MakeRoom(1);
        block_[used_++] = c;
    }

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

    void PutNumber(double x, int decimals) {
        MakeRoom(kFileNumberRoom);
        if (const char* end = TryWriteFileNumber(block_.data() + used_, x, decimals)) {
            used_ = static_cast<std::size_t>(end - block_.data());
            return;
        }
        Put(FileNumber(x, decimals));
    }

    void Flush() {
        out_.write(block_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    void MakeRoom(std::size_t size) {
        if (block_.size() - used_ < size)
            Flush();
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

    for (int i = 1; i <= design.TotalCases; ++i) {
        for (int k = 1; k <= factors + vars; ++k) {
            if (k > 1)
                writer.Put(',');
            const int decimals = k <= factors ? 0 : design.VarParams.Decimals[k - factors];
            writer.PutNumber(design.GeneratedData(i, k), decimals);
        }
        writer.Put('\r');
        writer.Put('\n');
    }
    writer.Flush();
}

}  // namespace vorn
