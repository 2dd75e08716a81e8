#pragma once

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/expected.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "numeric/clock_random.h"

namespace vorn {

// The cell setup editor's logic and the share of "Setup Cell Settings and Sample
// Sizes" (btnCellMeansClick) that needs no widget, on DesignState, the level boxes and
// the grid Grid::CellSetup. Cells are addressed (column, row) from 0: row r is cell r
// (1..NumCells, factor 1 varying slowest), columns 0..NumFactors-1 the level of each
// factor, column NumFactors the cell size, column NumFactors + v the mean of variable
// v. Every number text is read and written with texts.DecimalSeparator().
//
// Every action that stores CellN also sets CellSizesRows := TotalRows, so a caller can
// tell whether CellN and TotalCases were accepted for the cell layout now in force.

inline constexpr const char* kNoVariablesMessage = "You must select a Number of Variables before making changes";

// The level message of factor f (1..3): "You must enter an appropriate integer value
// for the NUMBER OF LEVELS; that is, the number of LEVELS for Factor f must be 1-M."
// with M = 8, 4, 2.
[[nodiscard]] std::string LevelsMessage(int factor);

struct CellSetupOpenResult {
    // Show the editor (the levels passed and the grid is laid out). While it is shown,
    // the window shows it again after each closing as long as CellSetupShowAgain holds,
    // then enables the main window's box_step4.
    bool open = false;
    // Non-empty: clear the information box and show these lines in it, modally
    // (NumVars is 0: kNoVariablesMessage). Nothing else happened.
    std::vector<std::string> info_lines;
    // Refused when a level box failed: show its message in a plain message box and put
    // the focus on `focus`. Levels, TotalRows and the grid are unchanged.
    Expected<void> levels;
    Box focus = Box::Level1;
};

// The button's work before the editor is shown. With NumVars 0 it stops with
// kNoVariablesMessage. Otherwise the level boxes of factors 1..NumFactors are read as
// decimal integers in 1..8, 1..4, 1..2 in factor order; the first failure stops with
// its message. When all pass: Levels (1 for absent factors), TotalRows := product + 1,
// the grid sized NumFactors + 1 + NumVars columns by TotalRows rows, the headers
// "FACTOR f", "CELL SIZE", "VAR v MEAN" and the level numbers of every cell written.
// Size and mean cells keep their texts. (Column widths and fixed columns are the
// window's.)
[[nodiscard]] CellSetupOpenResult CellSetupOpen(DesignState& design, DesignTexts& texts);

// The re-show rule after the editor closed: TotalCases above 3000.
[[nodiscard]] bool CellSetupShowAgain(const DesignState& design);

struct CellSetupOkResult {
    // Enable the main window's ok_step3 and lbl_step3 (also with the 3000 message).
    bool enable_step3 = false;
    // Non-empty: clear the information box, add these lines, show it modally. The
    // three lines of a total above 3000: "TOTAL SAMPLE SIZE (<total>) is too large.
    // Reduce some of the cell sizes" (two blanks after the full stop), " ",
    // "Maximum total sample size is 3000". Or, with invalid_row set, the three lines
    // of a refused size: "CELL SIZE in row <row> (<size>) is not valid.  Enter a whole
    // number of cases", " ", "Cell sizes must be whole numbers from 0 up", the size in
    // general number text.
    std::vector<std::string> info_lines;
    // The first row whose size is negative or not a whole number; 0 when none is. This
    // OK then stored nothing and wrote nothing back, and the editor stays open.
    int invalid_row = 0;
    // Refused when a size or mean cell held text that is no number, with the exact
    // error-box text. This OK then stored nothing and wrote nothing back.
    Expected<void> conversion;
    // With a refused conversion, the line that names the cell's row and column
    // (ConversionCellLine), shown below the error-box text.
    std::string conversion_cell;
    // The editor must stay open whatever command ran OK (set with a refused conversion and
    // invalid_row). The OK button normally closes the editor and the menu command does
    // not.
    bool keep_open = false;
};

// OK. Parses every cell column by column (0..NumFactors + NumVars) and row by row
// into a scratch copy: level columns as reals (an empty level cell, as Cancel leaves
// for factors 2 and 3, takes the layout's level), empty size -> 1, empty mean ->
// PopMean[v]. A size below 0 or with a fraction is refused (invalid_row): a generated
// cell has a whole number of cases, and truncating would lay out other sizes than the
// grid shows. Only when every cell parsed and every size is whole and not negative:
// CellTable, CellN (truncated toward zero),
// TotalCases and CellSizesRows are stored, the size and mean cells written back in
// general number text, the 3000 message prepared when the total is above 3000, and
// step 3 enabled. Never throws for a bad cell text: see conversion.
[[nodiscard]] CellSetupOkResult CellSetupOk(DesignState& design, DesignTexts& texts);

// Cancel. CellSizePreset := 1; CellTable from the level columns with every size 1 and
// every mean PopMean[v]; CellN := 1, TotalCases := NumCells, CellSizesRows :=
// TotalRows; every cell outside column 0 and row 0 emptied. Never fails: a level cell
// that is empty or no number takes the layout's level. The window then closes the
// editor (button) or keeps it (menu).
void CellSetupCancel(DesignState& design, DesignTexts& texts);

// The N buttons (size 1, 5, 10, 20, 25, 50): CellSizePreset := size, every cell's
// size := size in CellTable, CellN and its cell text; TotalCases := NumCells * size.
void CellSetupSetAllSizes(DesignState& design, DesignTexts& texts, Int32 size);

// "Cell Size in ROW 1": the size is 1 when the row-1 size cell is empty or one blank,
// else its text parsed and truncated toward zero; then as CellSetupSetAllSizes.
// Returns the conversion-error text, refused, when the cell is no number; then nothing
// changed.
Expected<void> CellSetupSetSizesFromRow1(DesignState& design, DesignTexts& texts);

// "Set All Cell Means to Default Population Mean": every cell's mean of variable v :=
// PopMean[v], in CellTable and as general number text.
void CellSetupSetDefaultMeans(DesignState& design, DesignTexts& texts);

// "Set Cell Means Randomly": for each variable v and each cell r in turn, u then t
// from `random` (NextReal); u := -u when t < 0.5; mean := PopMean[v] + u * PopSD[v],
// stored in full in CellTable and written with RandomMeanText and Decimals[v] (clamped
// to 0..18). `random` is used as given; the caller seeds it.
void CellSetupSetRandomMeans(DesignState& design, DesignTexts& texts, ClockRandom& random);

// The same from a ClockRandom freshly reseeded from the clock.
void CellSetupSetRandomMeans(DesignState& design, DesignTexts& texts);

}  // namespace vorn
