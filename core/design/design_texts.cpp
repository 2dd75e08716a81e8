/*
 * Keeps the typed texts in memory, the boxes by their enum value and each grid's cells by
 * position. Cells in the usual range live in row vectors that grow on writing, and the others in a
 * map. A grid's size is recorded apart from its cells and limits neither reading nor writing them.
 */
#include "design/design_texts.h"

#include <algorithm>

namespace vorn {

std::string MemoryDesignTexts::BoxText(Box box) const { return boxes_[static_cast<std::size_t>(box)]; }

void MemoryDesignTexts::SetBoxText(Box box, const std::string& text) { boxes_[static_cast<std::size_t>(box)] = text; }

std::string MemoryDesignTexts::CellText(Grid grid, int column, int row) const {
    const std::string* text = cells_[static_cast<std::size_t>(grid)].Find(column, row);
    return text == nullptr ? std::string() : *text;
}

void MemoryDesignTexts::SetCellText(Grid grid, int column, int row, const std::string& text) {
    cells_[static_cast<std::size_t>(grid)].Set(column, row, text);
}

bool MemoryDesignTexts::GridCells::InRows(int column, int row) {
    // Column 255 still lies in the rows and column 256 goes to the map. Refusing negatives here is
    // what lets the callers cast to size_t.
    return column >= 0 && row >= 0 && column < kMaxRowColumns && row < kMaxRows;
}

const std::string* MemoryDesignTexts::GridCells::Find(int column, int row) const {
    if (!InRows(column, row)) {
        const auto found = outside_.find({column, row});
        return found == outside_.end() ? nullptr : &found->second;
    }
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    // Rows differ in length, so the column is checked against its own row, after the row is known
    // to exist.
    return r < rows_.size() && c < rows_[r].size() ? &rows_[r][c] : nullptr;
}

void MemoryDesignTexts::GridCells::Set(int column, int row, const std::string& text) {
    if (!InRows(column, row)) {
        // An absent cell reads as empty, so erasing it gives the same answer as storing an empty
        // text.
        if (text.empty())
            outside_.erase({column, row});
        else
            outside_[{column, row}] = text;
        return;
    }
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (r >= rows_.size() || c >= rows_[r].size()) {
        if (text.empty())
            return;  // nothing is stored there
        // Writing column 5, row 2 into an empty store makes three rows, of which only row 2 gets
        // cells, six of them.
        if (r >= rows_.size())
            rows_.resize(r + 1);
        if (c >= rows_[r].size())
            rows_[r].resize(c + 1);
    }
    rows_[r][c] = text;
}

// Rows are added but never removed, so texts beyond a smaller size survive. Reserving columns adds
// capacity only, and Find still reports those cells as absent.
void MemoryDesignTexts::GridCells::Reserve(int columns, int rows) {
    rows = std::clamp(rows, 0, kMaxRows);
    columns = std::clamp(columns, 0, kMaxRowColumns);
    if (static_cast<std::size_t>(rows) > rows_.size())
        rows_.resize(static_cast<std::size_t>(rows));
    for (std::vector<std::string>& cells : rows_)
        cells.reserve(static_cast<std::size_t>(columns));
}

void MemoryDesignTexts::SetGridSize(Grid grid, int columns, int rows) {
    sizes_[static_cast<std::size_t>(grid)] = {columns, rows};
    cells_[static_cast<std::size_t>(grid)].Reserve(columns, rows);
}

std::pair<int, int> MemoryDesignTexts::GridSize(Grid grid) const { return sizes_[static_cast<std::size_t>(grid)]; }

}  // namespace vorn
