#include "data_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "file_number_in_place.h"
#include "number_text.h"
#include "prefault.h"
#include "two_threads.h"

namespace vorn {

namespace {

// Gathers the file's text in a block of memory and hands it to the stream a block at a
// time: a full-capacity file is some 0.7 MB of short fields, and a stream call per
// field would cost more than formatting it. Lines are formatted straight into the
// block where TryWriteFileNumber can, so that no field allocates. Without a stream the
// block grows instead and keeps the whole text, for a part formatted on another thread.
class BlockWriter {
public:
    explicit BlockWriter(std::ostream* out, std::size_t size = kBlockSize) : out_(out), block_(size) {}

    void Put(std::string_view text) {
        if (out_ != nullptr && text.size() > block_.size()) {
            Flush();
            out_->write(text.data(), static_cast<std::streamsize>(text.size()));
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
        if (out_ != nullptr) {
            out_->write(block_.data(), static_cast<std::streamsize>(used_));
            used_ = 0;
        }
    }

    // The text gathered without a stream.
    [[nodiscard]] std::string_view Text() const { return {block_.data(), used_}; }

private:
    // Far above the longest line formatted in place, 39 fields of kFileNumberRoom.
    static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

    void MakeRoom(std::size_t size) {
        if (block_.size() - used_ >= size)
            return;
        if (out_ != nullptr) {
            Flush();
            if (block_.size() < size)
                block_.resize(size);
        } else {
            block_.resize(std::max(block_.size() * 2, used_ + size));
        }
    }

    std::ostream* out_;
    // Not std::vector<char>, whose resize writes every new character: only the
    // characters formatted are touched, in pages from PageMemory.
    struct Block {
        explicit Block(std::size_t size) : size_(size), memory_(size) {}
        [[nodiscard]] char* data() const { return static_cast<char*>(memory_.data()); }
        [[nodiscard]] std::size_t size() const { return size_; }
        void resize(std::size_t size) {
            PageMemory memory(size);
            std::memcpy(memory.data(), data(), std::min(size, size_));
            memory_ = std::move(memory);
            size_ = size;
        }

    private:
        std::size_t size_;
        PageMemory memory_;
    };
    Block block_;
    std::size_t used_ = 0;
};

// The lines of cases first..last.
void WriteRows(BlockWriter& writer, const DesignState& design, int first, int last) {
    const int factors = design.NumFactors;
    const int vars = design.NumVars;
    // A line whose fields are all formatted in place fits in this room; a field that
    // FileNumber formats goes through Put, and the rest of the line gets the room anew.
    const int fields = factors + vars;
    const std::size_t line_room = static_cast<std::size_t>(fields) * (kFileNumberRoom + 1) + 2;
    for (int i = first; i <= last; ++i) {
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
}

// From this many fields on, formatting half the lines on a second thread pays for
// starting it.
constexpr long long kParallelMinFields = 16384;

}  // namespace

void WriteDataFile(std::ostream& out, const DesignState& design, int threads) {
    const int factors = design.NumFactors;
    const int vars = design.NumVars;
    BlockWriter writer(&out);

    for (int k = 1; k <= factors; ++k) {
        writer.Put(k == 1 ? "factor" : ",factor");
        writer.Put(std::to_string(k));
    }
    for (int v = 1; v <= vars; ++v) {
        writer.Put(",score");
        writer.Put(std::to_string(v));
    }
    writer.Put("\r\n");

    const int cases = design.TotalCases;
    const long long fields = static_cast<long long>(cases) * (factors + vars);
    if (threads < 2 || fields < kParallelMinFields) {
        WriteRows(writer, design, 1, cases);
        writer.Flush();
        return;
    }

    // The second half of the lines is formatted into memory on a second thread while
    // this one writes the first half to the stream.
    const int middle = cases / 2;
    const std::size_t estimate = static_cast<std::size_t>(cases - middle) * (factors + vars) * 8;
    BlockWriter second_half(nullptr, estimate);
    PrefaultForWriting(second_half.Reserve(estimate), estimate);
    RunOnTwoThreads(
        [&] {
            WriteRows(writer, design, 1, middle);
            writer.Flush();
        },
        [&] { WriteRows(second_half, design, middle + 1, cases); });
    writer.Put(second_half.Text());
    writer.Flush();
}

}  // namespace vorn
