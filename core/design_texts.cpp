/*
 * Keeps a design's texts in memory, indexed by box or grid, with cells in a sparse map for each
 * grid. Sizes are stored apart from cells, so setting a size drops no text.
 */
#include "design_texts.h"

namespace vorn {

std::string MemoryDesignTexts::BoxText(Box box) const { return boxes_[static_cast<std::size_t>(box)]; }

void MemoryDesignTexts::SetBoxText(Box box, const std::string& text) { boxes_[static_cast<std::size_t>(box)] = text; }

std::string MemoryDesignTexts::CellText(Grid grid, int column, int row) const {
    const auto& cells = cells_[static_cast<std::size_t>(grid)];
    // Looking up with find adds no entry for an absent cell.
    const auto found = cells.find({column, row});
    return found == cells.end() ? std::string() : found->second;
}

void MemoryDesignTexts::SetCellText(Grid grid, int column, int row, const std::string& text) {
    auto& cells = cells_[static_cast<std::size_t>(grid)];
    // Storing no empty texts makes a cleared cell the same as one never set.
    if (text.empty())
        cells.erase({column, row});
    else
        cells[{column, row}] = text;
}

void MemoryDesignTexts::SetGridSize(Grid grid, int columns, int rows) {
    sizes_[static_cast<std::size_t>(grid)] = {columns, rows};
}

std::pair<int, int> MemoryDesignTexts::GridSize(Grid grid) const { return sizes_[static_cast<std::size_t>(grid)]; }

}  // namespace vorn
