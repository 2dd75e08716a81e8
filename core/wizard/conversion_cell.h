#pragma once

#include <optional>
#include <string>

#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {

// The grid cell at which an editor's OK stopped on a text that is no number, found as
// OK reads the cells: the first non-empty cell in OK's reading order whose text does
// not read as a number. Nothing when every cell reads.

struct GridCell {
    int column = 0;  // as the grids number them, from 0
    int row = 0;
};

// The variable editor: row by row, field by field.
[[nodiscard]] std::optional<GridCell> VarInfoConversionCell(const DesignState& design, const DesignTexts& texts);

// The correlation editor: the lower triangle column by column, each from the top.
[[nodiscard]] std::optional<GridCell> CorrConversionCell(const DesignState& design, const DesignTexts& texts);

// The cell editor: column by column, the levels first, then the sizes, then the means.
[[nodiscard]] std::optional<GridCell> CellSetupConversionCell(const DesignState& design, const DesignTexts& texts);

// The line that follows the error-box text to say where the cell is, by its row number
// and the grid's headings: "Row 2 (Variable 2), column STD DEV." in the variable editor,
// "Row 3 (Variable 03), column VAR_01." in the correlation editor, "Row 2, column CELL
// SIZE." in the cell editor, whose rows have no heading.
[[nodiscard]] std::string ConversionCellLine(const DesignTexts& texts, Grid grid, GridCell cell);

}  // namespace vorn
