/*
 * Finds the cell that made an editor's OK fail by reading the grid again in OK's own order, and
 * words its position for the user. The scans work on texts alone, so they must run before anything
 * rewrites the grid, and their loops must change together with those of OK.
 */
#include "wizard/conversion_cell.h"

#include "numeric/number_text.h"
#include "wizard/var_info_logic.h"

namespace vorn {

namespace {

bool IsNoNumber(const DesignTexts& texts, Grid grid, int column, int row) {
    const std::string text = texts.CellText(grid, column, row);
    // An empty cell does not count as an error, since the correlation and cell editors' OK gives
    // it a default instead of parsing it.
    return !text.empty() && !ParseReal(text, texts.DecimalSeparator());
}

}  // namespace

std::optional<GridCell> VarInfoConversionCell(const DesignState& design, const DesignTexts& texts) {
    for (int v = 1; v <= design.NumVars; ++v)
        for (int c = 1; c < kVarInfoColumns; ++c)
            if (IsNoNumber(texts, Grid::VarInfo, c, v))
                return GridCell{c, v};
    return std::nullopt;
}

std::optional<GridCell> CorrConversionCell(const DesignState& design, const DesignTexts& texts) {
    const int n = design.NumVars;
    for (int c = 1; c < n; ++c)
        for (int r = c + 1; r <= n; ++r)
            if (IsNoNumber(texts, Grid::Correlations, c, r))
                return GridCell{c, r};
    return std::nullopt;
}

std::optional<GridCell> CellSetupConversionCell(const DesignState& design, const DesignTexts& texts) {
    const int cells = design.NumCells();
    for (int column = 0; column <= design.NumFactors + design.NumVars; ++column)
        for (int r = 1; r <= cells; ++r)
            if (IsNoNumber(texts, Grid::CellSetup, column, r))
                return GridCell{column, r};
    return std::nullopt;
}

std::string ConversionCellLine(const DesignTexts& texts, Grid grid, GridCell cell) {
    std::string line = "Row " + std::to_string(cell.row);
    // Column 0 of the cell editor holds levels of factor 1, not row headings, so only the row
    // number is given there.
    if (grid != Grid::CellSetup)
        line += " (" + texts.CellText(grid, 0, cell.row) + ")";
    return line + ", column " + texts.CellText(grid, cell.column, 0) + ".";
}

}  // namespace vorn
