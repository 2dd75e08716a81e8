#pragma once

#include <string>
#include <vector>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "wizard/step2_ok.h"

namespace vorn {

// The variable information editor's logic, on DesignState and the grid
// Grid::VarInfo. Cells are addressed (column, row) from 0: row v is variable v,
// columns 1..6 hold its mean, SD, reliability, decimals, minimum and maximum score.
// Every number text is read and written with texts.DecimalSeparator().

// The data columns of the grid.
enum class VarColumn : int {
    PopMean = 1,
    PopSD = 2,
    Reliability = 3,
    Decimals = 4,
    MinScore = 5,
    MaxScore = 6,
};

inline constexpr int kVarInfoColumns = 7;  // the label column and six data columns

// The most decimals a variable may ask for. The files write exactly that many digits
// after the point, and no double has a significant digit (of the 18 that the files
// write) beyond the 341st decimal, so more would only add zeros, without end: a number
// of decimals typed as 1E9 would make every score a gigabyte long.
inline constexpr Int32 kMaxDecimals = 341;

// The five range messages, in the order the checks run within a row.
inline constexpr const char* kSDInvalidMessage = "At least one of the Standard deviations is not valid";
inline constexpr const char* kReliabilityInvalidMessage = "At least one of the Reliability values is not valid";
inline constexpr const char* kDecimalsInvalidMessage = "At least one of the # Decimal values is not valid";
inline constexpr const char* kMinScoreInvalidMessage = "At least one of the Min Score values is not valid";
inline constexpr const char* kMaxScoreInvalidMessage = "At least one of the Max Score values is not valid";

// The share of "Change Variable Parameters" before the editor is shown: sizes the grid
// to 7 columns and NumVars + 1 rows, writes the headers "POP MEAN", "STD DEV",
// "RELIABILITY", "# DECIMALS", "MIN SCORE", "MAX SCORE" into row 0 and "Variable v"
// into column 0 of rows 1..NumVars. The data cells keep their texts. (The window sends
// the wizard back to step 2 and sets the column widths itself.)
void PrepareVarInfoGrid(const DesignState& design, DesignTexts& texts);

// The variable editor's OK. enable_step2: NumFactors > 0 and (NumVars == 1 or
// CorrAccepted). info_lines: after a failed range check, one line, the last failed
// check's message (the same text as design.InputMessage). A refused conversion leaves
// the earlier rows stored and written back and the earlier fields of its row stored;
// no range check ran for its row or later rows.
struct VarInfoOkResult : Step2OkResult {
    // The variable and field of the failed check whose message stands (the last one);
    // 0 when no check failed.
    int invalid_variable = 0;
    VarColumn invalid_column = VarColumn::PopMean;
};

// OK. InputInvalid := false; the step-2 rule; VarParamsAccepted := true; then for each
// row in turn: read the six cells (empty cell -> default 0, 1, 1, 2, NoLimit, NoLimit;
// decimals truncated toward zero), write the row back (general number text, decimals
// as an integer, an empty cell for a limit that is NoLimit by the limit test), and run
// the five checks, each failure setting InputInvalid and replacing InputMessage. The
// decimals check refuses a number below 0 or above kMaxDecimals.
// Never throws for a bad cell text: see conversion.
[[nodiscard]] VarInfoOkResult VarInfoOk(DesignState& design, DesignTexts& texts);

using VarInfoCancelResult = Step2CancelResult;

// Cancel. VarParamsAccepted := false; empties columns 1..6 of every row of the grid's
// current size (headers and labels stay); variables 1..NumVars get the defaults;
// InputInvalid := false. The window then closes the editor.
VarInfoCancelResult VarInfoCancel(DesignState& design, DesignTexts& texts);

// "Set ALL Columns to Defaults": VarInfoSetColumnDefault for columns 1..6 in turn.
void VarInfoSetAllDefaults(DesignState& design, DesignTexts& texts);

// One default button: for v = 1..NumVars the field of `column` := its default (0, 1,
// 1, 2, NoLimit, NoLimit) and the cell := its text ("0", "1", "1", "2", empty, empty).
void VarInfoSetColumnDefault(DesignState& design, DesignTexts& texts, VarColumn column);

// "Set ALL Columns to the Values in ROW 1": VarInfoCopyColumnRow1 for columns 1..6.
void VarInfoCopyAllRow1(const DesignState& design, DesignTexts& texts);

// One row-1 button: rows 2..NumVars of `column` := the text of row 1. Text only;
// VarParams does not change.
void VarInfoCopyColumnRow1(const DesignState& design, DesignTexts& texts, VarColumn column);

}  // namespace vorn
