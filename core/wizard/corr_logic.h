#pragma once

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/expected.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "wizard/step2_ok.h"

namespace vorn {

// The correlation editor's logic, on DesignState and the grid Grid::Correlations.
// Cells are addressed (column, row) from 0; with n = NumVars the body is columns and
// rows 1..n. Only the lower cells (c, r), r > c, are read; "every lower cell" runs
// column by column, c = 1..n-1, and top to bottom within a column, r = c+1..n. Every
// number text is read and written with texts.DecimalSeparator().

inline constexpr const char* kCorrInvalidMessage = "At least one correlation is not valid";

// The share of "Change Correlations" before the editor is shown, also used by
// "Reset all to Blank": sizes the grid to n + 1 columns and rows, writes the row
// headers "Variable 01".."Variable 36", the column headers "VAR_01".."VAR_36", "1.0000"
// on the diagonal and "XXXXXX" above it. The lower cells keep their texts. (The window
// sends the wizard back to step 2 and sets the column widths itself.)
void PrepareCorrGrid(const DesignState& design, DesignTexts& texts);

// The correlation editor's OK. enable_step2: NumFactors > 0 and VarParamsAccepted.
// info_lines: either the one line kCorrInvalidMessage (a value outside -1..1), or,
// when every value was in range but the matrix is not positive definite, a warning
// that names the variables whose correlations the generator cannot reproduce
// (Var01..Var36), then one line per pair whose generated correlation differs ("Var01
// with Var03: requested 0.9000, generated 0.2236"). A matrix that is only
// semi-definite, such as a correlation of exactly 1, is reproduced and gives no
// warning. The warning does not make the OK invalid. A refused conversion (a lower
// cell) leaves the cells before it stored in CorrMatrix with their mirrors, and
// CorrAccepted and the step-2 rule in effect; nothing else ran.
struct CorrOkResult : Step2OkResult {
    // The variables (1-based) whose correlations the factor does not reproduce; empty
    // when it reproduces them all or a value was out of range (then nothing is tried).
    std::vector<int> not_positive_definite_vars;
};

// OK. InputInvalid := false; the step-2 rule; CorrAccepted := true; each lower cell
// (empty -> 0) into CorrMatrix[c][r] and CorrMatrix[r][c], a value outside -1..1
// setting InputInvalid and InputMessage without stopping the scan; the diagonal := 1;
// GenCorrMatrix := CorrMatrix over 1..n and the whole body rewritten in general number
// text. Then, if every value was in range, a copy of GenCorrMatrix is factored by
// CholeskyFactor to detect a matrix that is not positive definite (see info_lines).
// Never throws for a bad cell text: see conversion.
[[nodiscard]] CorrOkResult CorrOk(DesignState& design, DesignTexts& texts);

using CorrCancelResult = Step2CancelResult;

// Cancel. CorrAccepted := false; empties the body cells 1..n (headers stay);
// GenCorrMatrix rows and columns 1..min(n + 1, 36) := identity (CorrMatrix kept);
// InputInvalid := false. The window then closes the editor.
CorrCancelResult CorrCancel(DesignState& design, DesignTexts& texts);

// "Set all to R12": reads cell (1, 2) (empty -> 0), stores it in CorrMatrix[1][2] only
// and writes its four-decimal text into every lower cell. No range check. Returns the
// the conversion-error text, refused, when the cell is no number; then nothing has
// changed.
Expected<void> CorrSetAllR12(DesignState& design, DesignTexts& texts);

// "Set all to 0.0" (x = 0) and "Set all to 0.5" (x = 0.5): every lower cell and both of
// its CorrMatrix entries := x, the cell showing x in four-decimal text; the diagonal of
// CorrMatrix := 1; GenCorrMatrix := CorrMatrix over 1..n. Diagonal and upper cells are
// not rewritten.
void CorrSetAll(DesignState& design, DesignTexts& texts, double x);

// "Set all Randomly" with CorrFillSeed := `seed` (0..9999999) and CorrFillState :=
// -seed: one UniformDeviate(design.Random, CorrFillState) per lower cell in order,
// stored at full precision in both CorrMatrix entries and shown in four-decimal text;
// then the diagonal and GenCorrMatrix as CorrSetAll.
void CorrSetAllRandomly(DesignState& design, DesignTexts& texts, Int32 seed);

// The same with seed := ClockSeed().
void CorrSetAllRandomly(DesignState& design, DesignTexts& texts);

// "Reset all to Blank": empties the body cells 1..n, then PrepareCorrGrid. Neither
// matrix changes.
void CorrResetAllToBlank(const DesignState& design, DesignTexts& texts);

}  // namespace vorn
