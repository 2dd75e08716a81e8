#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// The main window's edit boxes that hold part of the design as text.
enum class Box { Title, Factors, Variables, Level1, Level2, Level3, Seed };

// The three editors' string grids.
enum class Grid { VarInfo, Correlations, CellSetup };

// The texts that the user typed: the main window's boxes and the editors' grids.
// The windows implement this over their real controls; MemoryDesignTexts holds them
// in memory for tests and for running without windows.
//
// Grid cells are addressed (column, row) from 0, as the grids number them. A cell
// keeps its text by position: shrinking a grid and growing it again shows the old
// texts in the returning rows and columns. Reading a cell outside the grid's current
// size gives the text stored at that position (empty if none).
class DesignTexts {
public:
    virtual ~DesignTexts() = default;

    [[nodiscard]] virtual std::string BoxText(Box box) const = 0;
    // Setting a box to a different text fires its text-changed handler in the windows;
    // setting the text it already shows fires nothing.
    virtual void SetBoxText(Box box, const std::string& text) = 0;

    [[nodiscard]] virtual std::string CellText(Grid grid, int column, int row) const = 0;
    virtual void SetCellText(Grid grid, int column, int row, const std::string& text) = 0;

    // Row and column counts of a grid, fixed row and columns included.
    virtual void SetGridSize(Grid grid, int columns, int rows) = 0;
    [[nodiscard]] virtual std::pair<int, int> GridSize(Grid grid) const = 0;  // columns, rows

    // The user's locale decimal separator, used by every number text of the editors
    // and the seed box. The files always use a point.
    [[nodiscard]] virtual char DecimalSeparator() const = 0;
};

// Plain in-memory texts.
class MemoryDesignTexts final : public DesignTexts {
public:
    explicit MemoryDesignTexts(char decimal_separator = '.') : separator_(decimal_separator) {}

    [[nodiscard]] std::string BoxText(Box box) const override;
    void SetBoxText(Box box, const std::string& text) override;
    [[nodiscard]] std::string CellText(Grid grid, int column, int row) const override;
    void SetCellText(Grid grid, int column, int row, const std::string& text) override;
    void SetGridSize(Grid grid, int columns, int rows) override;
    [[nodiscard]] std::pair<int, int> GridSize(Grid grid) const override;
    [[nodiscard]] char DecimalSeparator() const override { return separator_; }
    void SetDecimalSeparator(char separator) { separator_ = separator; }

private:
    static constexpr int kBoxes = 7;
    static constexpr int kGrids = 3;

    // A grid's texts by position: row by row for the positions a design uses (up to a
    // few thousand cells in some 40 columns), in a map for any other, a negative one say.
    class GridCells {
    public:
        [[nodiscard]] const std::string* Find(int column, int row) const;
        void Set(int column, int row, const std::string& text);
        // Makes room for columns x rows cells, as the grid is about to show them.
        void Reserve(int columns, int rows);

    private:
        static constexpr int kMaxRowColumns = 256;
        static constexpr int kMaxRows = 4096;
        [[nodiscard]] static bool InRows(int column, int row);

        std::vector<std::vector<std::string>> rows_;
        std::map<std::pair<int, int>, std::string> outside_;
    };

    std::array<std::string, kBoxes> boxes_;
    std::array<GridCells, kGrids> cells_;
    std::array<std::pair<int, int>, kGrids> sizes_{};
    char separator_;
};

}  // namespace vorn
