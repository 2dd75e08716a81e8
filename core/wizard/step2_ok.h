#pragma once

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/expected.h"

namespace vorn {

// What the OK of a step 2 editor (the variables' or the correlations') decided, for the
// window to show. Each editor's own result adds its details and says what the fields
// hold for it.
struct Step2OkResult {
    // Enable the main window's ok_step2 and lbl_step2. Decided before any cell is read.
    bool enable_step2 = false;
    // Non-empty: clear the information box and show these lines in it, modally.
    std::vector<std::string> info_lines;
    // Refused when a cell held text that is no number, with the exact error-box text
    // "'<text>' is not a valid floating point value"; reading stopped at that cell. The
    // window stays open with the texts as typed, so that the cell can be corrected.
    Expected<void> conversion;
    // With a refused conversion, the line that names the cell's row and column
    // (ConversionCellLine), shown below the error-box text.
    std::string conversion_cell;
    // The opening button shows the editor again (design.InputInvalid after this OK).
    bool show_again = false;
};

// What the Cancel of a step 2 editor decided.
struct Step2CancelResult {
    bool disable_cell_means = true;  // the main window's btnCellMeans
};

}  // namespace vorn
