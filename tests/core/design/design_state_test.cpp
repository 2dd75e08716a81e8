#include "design/design_state.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "design/design_texts.h"
#include "platform/page_memory.h"
#include "platform/tricks.h"

namespace vorn {
namespace {

TEST(DesignState, StartsEmptyWithTheDefaultFileNames) {
    const DesignState design;
    EXPECT_EQ(design.NumFactors, 0);
    EXPECT_EQ(design.NumVars, 0);
    EXPECT_EQ(design.TotalRows, 0);
    EXPECT_EQ(design.TotalColumns, 0);
    EXPECT_EQ(design.DataFileName, "VORN.TXT");
    EXPECT_EQ(design.InfoFileName, "VORN_INFO.TXT");
    EXPECT_EQ(design.SetupFileName, "VORN_SETUP.TXT");
    EXPECT_FALSE(design.VarParamsAccepted || design.CorrAccepted || design.InputInvalid);
    EXPECT_EQ(design.GeneratedData(kMaxCases, kTableColumns), 0.0);
}

TEST(DesignState, LimitTestTreatsTheNarrowBandAsNoLimit) {
    struct Case {
        double value;
        bool no_limit;
    };
    const Case cases[] = {
        {NoLimit, true},     {-5.162, true}, {-5.1612, true}, {-5.16100001, true}, {-5.161, false},
        {-5.1620001, false}, {-5.16, false}, {-5.17, false},  {0.0, false},        {5.1615, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsNoLimit(c.value), c.no_limit);
    }
}

// Small blocks from calloc, large ones (with the platform tricks) mapped on their own;
// either way zeroed and writable to the last byte, and owned by one object at a time.
TEST(PageMemory, ZeroedWritableAndMovable) {
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, std::size_t{256} * 1024 - 1,
                                    std::size_t{256} * 1024, std::size_t{984} * 1024, std::size_t{5} << 20}) {
        PageMemory memory(bytes);
        auto* chars = static_cast<unsigned char*>(memory.data());
        ASSERT_NE(chars, nullptr);
        bool zero = true;
        for (std::size_t i = 0; i < bytes; i += 997)
            zero = zero && chars[i] == 0;
        EXPECT_TRUE(zero && chars[bytes - 1] == 0) << bytes;
        chars[0] = 1;
        chars[bytes - 1] = 2;
#if defined(VORN_HUGE_PAGE_MEMORY)
        if (bytes >= std::size_t{256} * 1024) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chars) % (std::size_t{2} << 20), 0u) << bytes;
        }
#endif
        PageMemory moved(std::move(memory));
        EXPECT_EQ(memory.data(), nullptr);
        EXPECT_EQ(moved.data(), chars);
        PageMemory assigned(16);
        assigned = std::move(moved);
        EXPECT_EQ(static_cast<unsigned char*>(assigned.data())[bytes - 1], 2);
    }
}

#if defined(VORN_HUGE_PAGE_MEMORY)
// The mapping of this process that holds `address`, as /proc/self/smaps lists it: its
// first line and its fields.
std::string MappingOf(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    std::string found;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            if (inside)
                break;
            inside = start <= at && at < end;
        }
        if (inside)
            found += line + "\n";
    }
    return found;
}

// Whether a mapping's flags say it was advised for huge pages ("hg").
bool AdvisedForHugePages(const std::string& mapping) {
    const std::size_t flags = mapping.find("VmFlags:");
    return flags != std::string::npos && mapping.find(" hg", flags) != std::string::npos;
}

// Whether this system's smaps shows the advice at all: an emulator (qemu running a
// cross-built test) makes its own smaps, without it.
bool AdviceShows() {
    const std::size_t huge = std::size_t{2} << 20;
    void* raw = mmap(nullptr, 2 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return false;
    auto* aligned = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(raw) + huge - 1) / huge * huge);
    const bool shows = madvise(aligned, huge, MADV_HUGEPAGE) == 0 && AdvisedForHugePages(MappingOf(aligned));
    munmap(raw, 2 * huge);
    return shows;
}

// A large block is a mapping of its own, from its first byte on, that the system may
// back with huge pages.
TEST(PageMemory, LargeBlocksAreAdvisedForHugePages) {
    if (!AdviceShows())
        GTEST_SKIP() << "the memory's advice does not show in /proc/self/smaps here";
    const PageMemory memory(std::size_t{984} * 1024);
    const std::string mapping = MappingOf(memory.data());
    std::ostringstream start;
    start << std::hex << reinterpret_cast<std::uintptr_t>(memory.data()) << '-';
    EXPECT_EQ(mapping.rfind(start.str(), 0), 0u) << mapping;
    EXPECT_TRUE(AdvisedForHugePages(mapping)) << mapping;
}
#endif

// A copied case table is a table of its own.
TEST(CaseTable, CopiesAreIndependent) {
    CaseTable table(kMaxCases, kTableColumns);
    table(kMaxCases, kTableColumns) = 7.5;
    CaseTable copy(table);
    copy(1, 1) = 3.0;
    EXPECT_EQ(copy(kMaxCases, kTableColumns), 7.5);
    EXPECT_EQ(table(1, 1), 0.0);
    CaseTable small(2, 2);
    small = copy;
    EXPECT_EQ(small(kMaxCases, kTableColumns), 7.5);
    EXPECT_EQ(small(1, 1), 3.0);
}

// A new record's two tables share one block; a copied record's tables are its own, and
// a moved one takes its tables' cells along.
TEST(CaseTable, RecordsCopiedAndMovedKeepTheirOwnCases) {
    auto first = std::make_unique<DesignState>();
    EXPECT_EQ(&first->Deviates(0, 0), &first->GeneratedData(kMaxCases, kTableColumns) + 1);
    first->GeneratedData(kMaxCases, kTableColumns) = 1.5;
    first->Deviates(1, 1) = 2.5;

    auto copy = std::make_unique<DesignState>(*first);
    copy->Deviates(1, 1) = 9.0;
    EXPECT_EQ(first->Deviates(1, 1), 2.5);
    EXPECT_EQ(copy->GeneratedData(kMaxCases, kTableColumns), 1.5);

    auto moved = std::make_unique<DesignState>(std::move(*first));
    first.reset();
    EXPECT_EQ(moved->Deviates(1, 1), 2.5);
    moved->Deviates(2, 2) = 4.0;
    EXPECT_EQ(moved->GeneratedData(kMaxCases, kTableColumns), 1.5);

    *copy = *moved;
    moved->Deviates(1, 1) = 7.0;
    EXPECT_EQ(copy->Deviates(1, 1), 2.5);
    EXPECT_EQ(copy->Deviates(2, 2), 4.0);

    *moved = std::move(*copy);
    copy.reset();
    EXPECT_EQ(moved->Deviates(1, 1), 2.5);
    EXPECT_EQ(moved->Deviates(2, 2), 4.0);
}

TEST(MemoryDesignTexts, KeepsCellTextsByPositionWhateverTheGridSize) {
    MemoryDesignTexts texts;
    texts.SetGridSize(Grid::VarInfo, 7, 4);
    texts.SetCellText(Grid::VarInfo, 2, 3, "1.5");
    texts.SetGridSize(Grid::VarInfo, 7, 2);
    texts.SetGridSize(Grid::VarInfo, 7, 4);
    EXPECT_EQ(texts.CellText(Grid::VarInfo, 2, 3), "1.5");
    EXPECT_EQ(texts.CellText(Grid::CellSetup, 2, 3), "");
    texts.SetBoxText(Box::Seed, "12");
    EXPECT_EQ(texts.BoxText(Box::Seed), "12");
    EXPECT_EQ(texts.BoxText(Box::Title), "");
}

// Cells set inside and far outside the grid's size, before any size is given, at
// negative positions and beyond the widest grid: each keeps its own text, an empty text
// removes it, a copy keeps them all and the grids do not share cells.
TEST(MemoryDesignTexts, KeepsEveryPositionApart) {
    const std::vector<std::pair<int, int>> positions = {{0, 0},   {1, 0},      {0, 1},      {40, 64},    {41, 65},
                                                        {3, 200}, {255, 4095}, {256, 0},    {0, 4096},   {-1, 0},
                                                        {0, -1},  {-7, -9},    {100000, 3}, {2, 1000000}};
    MemoryDesignTexts texts;
    for (std::size_t i = 0; i < positions.size(); ++i)
        texts.SetCellText(Grid::CellSetup, positions[i].first, positions[i].second, "t" + std::to_string(i));
    texts.SetGridSize(Grid::CellSetup, 41, 65);  // sized after some cells were set
    texts.SetCellText(Grid::Correlations, 1, 1, "0.5");

    MemoryDesignTexts copy = texts;
    texts.SetCellText(Grid::CellSetup, 40, 64, "");
    texts.SetCellText(Grid::CellSetup, -7, -9, "");
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto [column, row] = positions[i];
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        const bool removed = (column == 40 && row == 64) || (column == -7 && row == -9);
        EXPECT_EQ(texts.CellText(Grid::CellSetup, column, row), removed ? "" : "t" + std::to_string(i));
        EXPECT_EQ(copy.CellText(Grid::CellSetup, column, row), "t" + std::to_string(i));
        EXPECT_EQ(texts.CellText(Grid::VarInfo, column, row), "");
    }
    EXPECT_EQ(texts.CellText(Grid::CellSetup, 1, 1), "");
    EXPECT_EQ(texts.CellText(Grid::CellSetup, 39, 64), "");
    EXPECT_EQ(texts.CellText(Grid::Correlations, 1, 1), "0.5");
    EXPECT_EQ(texts.GridSize(Grid::CellSetup), std::make_pair(41, 65));
}

}  // namespace
}  // namespace vorn
