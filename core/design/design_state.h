#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/int32.h"
#include "design/design_extensions.h"
#include "numeric/random_source.h"
#include "platform/page_memory.h"

namespace vorn {

// Capacities of the design. Every table below is sized by them and numbered from 1:
// slot 0 of each array exists but is never used, so variable v, cell c and case i
// sit at index v, c and i as the user counts them.
inline constexpr int kMaxFactors = 3;
inline constexpr int kMaxVars = 36;
inline constexpr std::array<int, 4> kMaxLevels{0, 8, 4, 2};  // by factor, 1-based
inline constexpr int kMaxCells = 64;                         // 8 x 4 x 2
inline constexpr int kCellTableRows = kMaxCells + 1;         // 65, heading row counted
inline constexpr int kTableColumns = 40;                     // 3 levels + size + 36 means
inline constexpr int kMaxCases = 3000;

// The stored form of an absent minimum or maximum score.
inline constexpr double NoLimit = -5.1615;

// The limit test: a stored limit x is absent when -5.162 < x < -5.161 with both
// bounds held in extended precision. The double nearest -5.162 lies just above the
// extended -5.162, so in doubles this reads -5.162 <= x < -5.161.
[[nodiscard]] bool IsNoLimit(double x);

// Square tables of reals indexed [1..N][1..N].
template <int N>
using SquareTable = std::array<std::array<double, N + 1>, N + 1>;

// A rows x columns table of reals indexed (row, column) from 1, kept on the heap
// because the two case tables are about a megabyte each. Allocated once, when the
// design record is made; never resized. Its zeros are fresh zero pages from the system
// (PageMemory). Where they come as one huge page, the first write of any row zeroes and
// maps the whole page, which a small design pays for too (docs/performance.md).
class CaseTable {
public:
    // The bytes of a rows x columns table.
    [[nodiscard]] static std::size_t Bytes(int rows, int columns);

    // With memory of its own.
    CaseTable(int rows, int columns);
    // In `cells`, zeroed memory of Bytes(rows, columns) that outlives the table (a copy
    // of the table has memory of its own).
    CaseTable(int rows, int columns, void* cells);
    CaseTable(const CaseTable& other);
    CaseTable& operator=(const CaseTable& other);
    CaseTable(CaseTable&& other) noexcept;
    CaseTable& operator=(CaseTable&& other) noexcept;
    ~CaseTable() = default;

    double& operator()(int row, int column) { return Cells()[Index(row, column)]; }
    double operator()(int row, int column) const { return Cells()[Index(row, column)]; }

private:
    [[nodiscard]] double* Cells() const { return cells_; }
    [[nodiscard]] std::size_t Index(int row, int column) const {
        return static_cast<std::size_t>(row) * columns_ + column;
    }
    int columns_;
    std::size_t size_;
    PageMemory memory_;  // none when the cells lie in memory owned elsewhere
    double* cells_;
};

// The memory of a new design record's two case tables, one block: together they are
// just under 2 MiB, so that one huge page holds both where two would each be zeroed
// for half their size. The tables of a copied record have memory of their own, so a
// copy of this holds none; a move carries the block with the tables that lie in it.
class CaseTablesMemory {
public:
    explicit CaseTablesMemory(std::size_t bytes) : memory_(bytes) {}
    CaseTablesMemory(const CaseTablesMemory&) {}
    CaseTablesMemory& operator=(const CaseTablesMemory&) { return *this; }
    CaseTablesMemory(CaseTablesMemory&&) noexcept = default;
    CaseTablesMemory& operator=(CaseTablesMemory&&) noexcept = default;
    ~CaseTablesMemory() = default;

    [[nodiscard]] char* data() const { return static_cast<char*>(memory_.data()); }

private:
    PageMemory memory_;
};

// Per-variable parameters, entry v for variable v.
struct VarParamsTable {
    std::array<double, kMaxVars + 1> PopMean{};
    std::array<double, kMaxVars + 1> PopSD{};
    std::array<double, kMaxVars + 1> Reliability{};
    std::array<Int32, kMaxVars + 1> Decimals{};
    std::array<double, kMaxVars + 1> MinScore{};
    std::array<double, kMaxVars + 1> MaxScore{};
};

// The shape of the data file: one line per case with every variable a column (the
// default), or one line per case and variable with the score in one column.
enum class DataFormat { Wide, Long };

// What the long data file does with the line of a missing score.
enum class MissingRows { Keep, Drop };

// The one design record of the program: the numbers that the generator and the
// writers read, the editors' flags, the run's strings and the working storage.
// The texts that the user typed live beside it, behind DesignTexts.
struct DesignState {
    DesignState();

    // Design size and derived counts.
    Int32 NumFactors = 0;
    Int32 NumVars = 0;
    std::array<Int32, kMaxFactors + 1> Levels{};  // 1..3
    Int32 TotalRows = 0;                          // NumCells + 1
    Int32 TotalColumns = 0;                       // NumFactors + NumVars + 1
    Int32 FirstScoreColumn = 0;                   // NumFactors + 1
    Int32 TotalCases = 0;

    VarParamsTable VarParams;

    SquareTable<kMaxVars> CorrMatrix{};
    SquareTable<kMaxVars> GenCorrMatrix{};

    // Row c is cell c; column k holds what column k - 1 of the cell editor's grid shows.
    std::array<std::array<double, kTableColumns + 1>, kCellTableRows + 1> CellTable{};
    std::array<Int32, kCellTableRows + 1> CellN{};
    Int32 CellSizePreset = 0;
    // The TotalRows for which the cell editor last stored CellN and TotalCases (its OK,
    // Cancel and size commands); 0 before it ever did. When it differs from TotalRows
    // (new levels, or TotalRows read from a setup file) the cell sizes belong to another
    // layout and must be accepted again before a run relies on them.
    Int32 CellSizesRows = 0;

    // Seed and run strings.
    Int32 Seed = 0;
    Int32 GeneratorState = 0;
    std::string Title;
    std::string DataFileName = "VORN.TXT";
    std::string InfoFileName = "VORN_INFO.TXT";
    std::string SetupFileName = "VORN_SETUP.TXT";
    std::string ProductLine;
    std::string NoticeLine;
    std::string ContactLine;
    std::string SaveFileName;
    std::string OpenFileName;
    // The settings beyond the setup file's own lines: the names so far.
    DesignExtensions Extensions;
    // A run choice, never stored in the setup file: the data file writes the factors'
    // level labels (LevelText) instead of their numbers.
    bool LevelLabelsInData = false;
    // A run choice, never stored in the setup file: the data file's shape
    // (formats/long_data_file.h for the long one).
    DataFormat DataFileFormat = DataFormat::Wide;
    // A run choice, never stored in the setup file: whether the long data file keeps the
    // line of a missing score, with an empty score, or drops it.
    MissingRows LongMissingRows = MissingRows::Keep;
    Int32 CorrFillSeed = 0;
    Int32 CorrFillState = 0;

    // Editor flags shared between the main window and the editors.
    bool VarParamsAccepted = false;
    bool CorrAccepted = false;
    bool InputInvalid = false;
    std::string InputMessage;

    // Run outputs and working storage. The tables' memory comes before them.
    CaseTablesMemory CaseMemory;
    CaseTable GeneratedData;
    // Variable by case, Deviates(v, i): the generation writes and reads each variable's
    // deviates case after case.
    CaseTable Deviates;
    // The scores a run left missing (generate/missing_values.h): case i's variable v at
    // (i - 1) * NumVars + v - 1, 1 when missing. Empty when the design has no rule, so
    // that every file writes every score.
    std::vector<unsigned char> MissingValues;
    [[nodiscard]] bool IsMissing(int i, int v) const {
        return !MissingValues.empty() &&
               MissingValues[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(NumVars) +
                             static_cast<std::size_t>(v - 1)] != 0;
    }
    Int32 LastScoreColumn = 0;
    std::array<double, kMaxVars + 1> ObservedSD{};
    std::array<double, kMaxVars + 1> TrueSD{};
    std::array<double, kMaxVars + 1> ErrorSD{};
    std::array<double, kMaxVars * kMaxVars + 1> PackedCorr{};  // 666 used
    SquareTable<kMaxVars> LowerFactor{};
    RandomModuleState Random;

    // NumCells is not stored: it is TotalRows - 1.
    [[nodiscard]] Int32 NumCells() const { return TotalRows - 1; }
};

}  // namespace vorn
