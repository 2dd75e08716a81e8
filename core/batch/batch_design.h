#pragma once

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/expected.h"
#include "batch/batch_options.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_reader.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/var_info_logic.h"

namespace vorn {

// Turning a setup file into a design ready to run, as the windows would, for vorn-batch.

[[nodiscard]] std::string JoinLines(const std::vector<std::string>& lines);

// The Open command, then OK in the variable editor, the cell setup button and OK in
// the cell editor, each on the texts as the file left them, with `contents` the file as
// read. Refused with what the windows would have shown instead of going on, and a line
// that points at the field concerned. Throws FileError when the file cannot be read.
[[nodiscard]] Expected<void> PrepareDesign(const std::string& path, DesignState& design, DesignTexts& texts,
                                           SetupFileContents& contents);

// What the windows show instead of going on after the variable editor's OK, the
// correlation editor's OK, the cell setup button and the cell editor's OK, each on the
// design as it left it: the error box's text of a cell that is no number, or the
// information box's lines joined; Ok() when the editor accepted. The correlation
// editor's lines may be only the warning of a matrix the generator cannot reproduce,
// which the editor accepts (result.show_again is then false).
[[nodiscard]] Expected<void> VarInfoRefusal(const VarInfoOkResult& result, const DesignState& design);
[[nodiscard]] Expected<void> CorrRefusal(const CorrOkResult& result, const DesignState& design);
[[nodiscard]] Expected<void> CellSetupOpenRefusal(const CellSetupOpenResult& result);
[[nodiscard]] Expected<void> CellSetupRefusal(const CellSetupOkResult& result, const DesignState& design);

// What the correlation check leaves to say while the run goes on.
struct CorrelationCheck {
    // The warning of a matrix the generator cannot reproduce, given with
    // allow_inexact_correlations; empty when it can.
    std::string warning;
};

// Refuses score shapes that cannot be planned (PlanScoreShapes), and a correlation
// matrix the generator cannot reproduce, unless
// options.allow_inexact_correlations makes it a warning.
[[nodiscard]] Expected<CorrelationCheck> CheckCorrelations(const BatchOptions& options, const DesignState& design);

}  // namespace vorn
