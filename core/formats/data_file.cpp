#include "formats/data_file.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_names.h"
#include "formats/long_data_file.h"
#include "numeric/file_number_in_place.h"
#include "numeric/number_text.h"
#include "platform/two_threads.h"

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

    [[nodiscard]] std::size_t Capacity() const { return block_.size(); }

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
    // characters formatted are touched. From the allocator, not a mapping of its own:
    // a run after the first reuses the block's pages instead of faulting in fresh ones.
    struct Block {
        explicit Block(std::size_t size) : size_(size), memory_(std::make_unique_for_overwrite<char[]>(size)) {}
        [[nodiscard]] char* data() const { return memory_.get(); }
        [[nodiscard]] std::size_t size() const { return size_; }
        void resize(std::size_t size) {
            auto memory = std::make_unique_for_overwrite<char[]>(size);
            std::memcpy(memory.get(), data(), std::min(size, size_));
            memory_ = std::move(memory);
            size_ = size;
        }

    private:
        std::size_t size_;
        std::unique_ptr<char[]> memory_;
    };
    Block block_;
    std::size_t used_ = 0;
};

// The lines of cases first..last; with `blanks`, a score the run left missing is an
// empty field.
void WriteRows(BlockWriter& writer, const DesignState& design, int first, int last, bool blanks = true) {
    const int factors = design.NumFactors;
    const int vars = design.NumVars;
    const unsigned char* missing = blanks && !design.MissingValues.empty() ? design.MissingValues.data() : nullptr;
    // A line whose fields are all formatted in place fits in this room; a field that
    // FileNumber formats goes through Put, and the rest of the line gets the room anew.
    const int fields = factors + vars;
    const std::size_t line_room = static_cast<std::size_t>(fields) * (kFileNumberRoom + 1) + 2;
    for (int i = first; i <= last; ++i) {
        char* p = writer.Reserve(line_room);
        for (int k = 1; k <= fields; ++k) {
            if (k > 1)
                *p++ = ',';
            if (missing != nullptr && k > factors &&
                missing[static_cast<std::ptrdiff_t>(i - 1) * vars + (k - factors - 1)] != 0)
                continue;
            const double x = design.GeneratedData(i, k);
            const int decimals = k <= factors ? 0 : design.VarParams.Decimals[k - factors];
            if (k <= factors && design.LevelLabelsInData) {
                writer.Commit(p);
                writer.Put(LevelText(design, k, static_cast<int>(x)));
                p = writer.Reserve(line_room);
            } else if (char* end = TryWriteFileNumber(p, x, decimals)) {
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

// From this many fields on, formatting part of the lines on a second thread pays for
// starting it.
constexpr long long kParallelMinFields = 16384;

// Groups of this many cases are what the two threads take in turn: some 15 kB of text
// for the full design, small enough for the threads to end close together.
constexpr int kGroupCases = 64;

// The header line.
void WriteHeader(BlockWriter& writer, const DesignState& design) {
    for (int k = 1; k <= design.NumFactors; ++k) {
        if (k > 1)
            writer.Put(",");
        writer.Put(FactorName(design, k));
    }
    for (int v = 1; v <= design.NumVars; ++v) {
        writer.Put(",");
        writer.Put(VariableName(design, v));
    }
    writer.Put("\r\n");
}

}  // namespace

struct SharedDataFile::Shared {
    explicit Shared(const DesignState& d)
        : design(d),
          groups((d.TotalCases + kGroupCases - 1) / kGroupCases),
          bounds(static_cast<std::uint64_t>(groups) << 32),
          helper_text(nullptr, static_cast<std::size_t>(d.TotalCases / 2 + 1) * (d.NumFactors + d.NumVars) * 8) {
        helper_groups.reserve(static_cast<std::size_t>(groups));
    }

    // The next group from the front or from the back, -1 when none is left. The front
    // (next group for the writer) is the low half of one word, the back (one past the
    // helper's next group) the high half, so that a claim sees both.
    int Claim(bool from_front) {
        std::uint64_t now = bounds.load(std::memory_order_relaxed);
        for (;;) {
            const auto front = static_cast<std::uint32_t>(now);
            const auto back = static_cast<std::uint32_t>(now >> 32);
            if (front >= back)
                return -1;
            const std::uint64_t next = from_front ? now + 1 : now - (std::uint64_t{1} << 32);
            if (bounds.compare_exchange_weak(now, next, std::memory_order_relaxed))
                return static_cast<int>(from_front ? front : back - 1);
        }
    }

    [[nodiscard]] int FirstCase(int group) const { return group * kGroupCases + 1; }
    [[nodiscard]] int LastCase(int group) const { return std::min((group + 1) * kGroupCases, design.TotalCases); }

    const DesignState& design;
    const int groups;
    std::atomic<std::uint64_t> bounds;
    // The helper's groups, in the order it took them (the file's order reversed), and
    // where each one's text lies in helper_text.
    BlockWriter helper_text;
    std::vector<std::pair<std::size_t, std::size_t>> helper_groups;
    std::exception_ptr failure;
    // The helper's finished groups; past any count once its formatting has failed.
    std::atomic<long long> helper_done{0};
};

SharedDataFile::SharedDataFile(const DesignState& design) : shared_(std::make_unique<Shared>(design)) {}

SharedDataFile::~SharedDataFile() = default;

void SharedDataFile::Help() noexcept {
    Shared& s = *shared_;
    try {
        for (int group = s.Claim(false); group >= 0; group = s.Claim(false)) {
            const std::size_t start = s.helper_text.Text().size();
            WriteRows(s.helper_text, s.design, s.FirstCase(group), s.LastCase(group));
            s.helper_groups.emplace_back(start, s.helper_text.Text().size() - start);
            s.helper_done.fetch_add(1, std::memory_order_release);
            s.helper_done.notify_all();
        }
    } catch (...) {
        s.failure = std::current_exception();
        s.helper_done.store(std::numeric_limits<long long>::max(), std::memory_order_release);
        s.helper_done.notify_all();
    }
}

void SharedDataFile::Write(std::ostream& out) {
    Shared& s = *shared_;
    BlockWriter writer(&out);
    WriteHeader(writer, s.design);
    for (int group = s.Claim(true); group >= 0; group = s.Claim(true))
        WriteRows(writer, s.design, s.FirstCase(group), s.LastCase(group));
    // Nothing is left to take, so the back no longer moves: the helper took the groups
    // from there on.
    const auto back = static_cast<std::uint32_t>(s.bounds.load(std::memory_order_relaxed) >> 32);
    AwaitCount(s.helper_done, s.groups - static_cast<long long>(back));
    if (s.failure)
        std::rethrow_exception(s.failure);
    const std::string_view text = s.helper_text.Text();
    for (auto group = s.helper_groups.rbegin(); group != s.helper_groups.rend(); ++group)
        writer.Put(text.substr(group->first, group->second));
    writer.Flush();
}

std::string DataFileHeader(const DesignState& design) {
    if (design.DataFileFormat == DataFormat::Long)
        return LongDataHeader(design);
    BlockWriter writer(nullptr, 0);
    WriteHeader(writer, design);
    return std::string(writer.Text());
}

bool SplitDataFilePays(const DesignState& design, int threads) {
    const long long fields = static_cast<long long>(design.TotalCases) * (design.NumFactors + design.NumVars);
    return threads >= 2 && fields >= kParallelMinFields && design.DataFileFormat == DataFormat::Wide;
}

void WriteDataFile(std::ostream& out, const DesignState& design, int threads) {
    if (design.DataFileFormat == DataFormat::Long) {
        WriteLongDataFile(out, design);
        return;
    }
    if (!SplitDataFilePays(design, threads)) {
        BlockWriter writer(&out);
        WriteHeader(writer, design);
        WriteRows(writer, design, 1, design.TotalCases);
        writer.Flush();
        return;
    }

    SharedDataFile shared(design);
    RunOnTwoThreads([&] { shared.Write(out); }, [&] { shared.Help(); });
}

void WriteCompleteDataFile(std::ostream& out, const DesignState& design) {
    if (design.DataFileFormat == DataFormat::Long) {
        WriteLongDataFile(out, design, true);
        return;
    }
    BlockWriter writer(&out);
    WriteHeader(writer, design);
    WriteRows(writer, design, 1, design.TotalCases, false);
    writer.Flush();
}

}  // namespace vorn
