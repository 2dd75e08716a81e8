/*
 * Turns a setup file into a design that can be run, by driving the editors' logic without their
 * windows. PrepareDesign reads the file, applies it to the design and texts, then takes the
 * variable editor, the cell setup and the cell editor in that order, each working on what the step
 * before left in the same two objects. A small function turns each step's result into success or a
 * failure, and the first failure ends the preparation. CheckCorrelations then judges the finished
 * design without changing it.
 */
#include "batch/batch_design.h"

#include <charconv>
#include <optional>

#include "base/errors.h"
#include "design/score_shapes.h"
#include "truth/inexact_matrix.h"
#include "truth/population_model.h"
#include "truth/score_plan.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/core_setup_host.h"
#include "wizard/corr_logic.h"
#include "wizard/run.h"
#include "wizard/setup_locations.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace vorn {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Empty lines at the front leave no newline behind: "" and "a" give "a", while "a", "" and
        // "b" keep both newlines.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

Expected<void> VarInfoRefusal(const VarInfoOkResult& result, const DesignState& design) {
    if (!result.conversion.Ok())
        return result.conversion;
    // Either sign alone refuses. The lines win when there are any; with show_again and no lines,
    // the text is the one left in the design's InputMessage.
    if (result.show_again || !result.info_lines.empty())
        return Refused(result.info_lines.empty() ? design.InputMessage : JoinLines(result.info_lines));
    return {};
}

Expected<void> CorrRefusal(const CorrOkResult& result, const DesignState& design) {
    if (!result.conversion.Ok())
        return result.conversion;
    // Tested before the lines, so a matrix that the editor rejects is reported by InputMessage
    // even when there are lines too. Lines without show_again still come back as a failure, so a
    // caller that accepts the warning has to look at show_again itself.
    if (result.show_again)
        return Refused(design.InputMessage);
    if (!result.info_lines.empty())
        return Refused(JoinLines(result.info_lines));
    return {};
}

Expected<void> CellSetupOpenRefusal(const CellSetupOpenResult& result) {
    if (!result.info_lines.empty())
        return Refused(JoinLines(result.info_lines));
    if (!result.levels.Ok())
        return result.levels;
    // Last, as the fallback for a step that did not open and gave neither lines nor a failed level
    // to explain it.
    if (!result.open)
        return Refused("The cell settings could not be set up.");
    return {};
}

Expected<void> CellSetupRefusal(const CellSetupOkResult& result, const DesignState& design) {
    if (!result.conversion.Ok())
        return result.conversion;
    if (!result.info_lines.empty())
        return Refused(JoinLines(result.info_lines));
    // The total is judged from the design, not from the result, so this has to run after
    // CellSetupOk has worked on that design.
    if (CellSetupShowAgain(design))
        return Refused("The total sample size is above " + std::to_string(kMaxCases) + ".");
    return {};
}

Expected<void> PrepareDesign(const std::string& path, DesignState& design, DesignTexts& texts,
                             SetupFileContents& contents) {
    const auto refuse = [&path](const std::string& message, const std::string& location = {}) {
        return Refused(VisibleText(path) + ": " + message + (location.empty() ? "" : "\n" + location));
    };

    // Empty after the read means that the file is no setup file, which is refused below; a
    // SetupFileError is refused with its own text, without the path put before it.
    std::optional<SetupFileContents> read;
    try {
        read = OpenSetupFile(path);
    } catch (const SetupFileError& error) {
        return Refused(error.what());
    }
    if (!read)
        return refuse(kNotSetupFileMessage);
    // Handed over before the first check on the design, because the location helpers below read
    // `contents` and the caller takes the seed line from it.
    contents = std::move(*read);
    design.OpenFileName = path;
    CoreSetupHost host(design, texts);
    ApplySetupFile(contents, design, texts, host);
    if (!host.LastStep1().Passed())
        return refuse(host.LastStep1().message);

    // The correlations are numbers already; the windows check their range only when the
    // correlation editor is accepted, which a batch never does, so check them here.
    for (int i = 1; i <= design.NumVars; ++i)
        for (int j = 1; j <= design.NumVars; ++j)
            if (!(design.CorrMatrix[i][j] >= -1.0 && design.CorrMatrix[i][j] <= 1.0))
                return refuse(kCorrInvalidMessage, CorrelationLocation(contents, path, design, texts));

    // Reached only with every correlation in -1..1; the negated range test above also stops a NaN,
    // for which both comparisons are false.
    PrepareVarInfoGrid(design, texts);
    const VarInfoOkResult variables = VarInfoOk(design, texts);
    if (const Expected<void> refusal = VarInfoRefusal(variables, design); !refusal.Ok())
        return refuse(refusal.Message(), VarInfoLocation(contents, path, design, texts, variables));

    const CellSetupOpenResult opening = CellSetupOpen(design, texts);
    if (const Expected<void> refusal = CellSetupOpenRefusal(opening); !refusal.Ok())
        return refuse(refusal.Message(), LevelLocation(contents, path, opening));

    const CellSetupOkResult cells = CellSetupOk(design, texts);
    if (const Expected<void> refusal = CellSetupRefusal(cells, design); !refusal.Ok())
        return refuse(refusal.Message(), CellSetupLocation(contents, path, design, texts, cells));

    // These last two checks need the design as the cell editor left it, and refuse without a
    // location line.
    if (const Expected<void> layout = CheckRunLayout(design); !layout)
        return refuse(layout.Message());
    if (const std::optional<std::string> shape = ShapeRefusal(design))
        return refuse(*shape);
    return {};
}

Expected<CorrelationCheck> CheckCorrelations(const BatchOptions& options, const DesignState& design) {
    // Only whether a plan can be made matters here; the plan itself is dropped.
    if (const Expected<ShapedPlan> plan = PlanScoreShapes(design); !plan)
        return Refused(VisibleText(options.setup_path) + ": " + plan.Message());
    // A matrix the factor cannot reproduce would give data whose correlations are not
    // the ones asked for, and variances other than the PopSDs give.
    std::vector<std::string> inexact = InexactCorrelationLines(design);
    if (inexact.empty())
        return CorrelationCheck{};
    char eigenvalue[32];
    // Four significant digits, with '.' in any locale: -0.0123456 becomes "-0.01235". to_chars
    // writes no terminating zero, so the string below is cut at written.ptr.
    const auto written = std::to_chars(eigenvalue, eigenvalue + sizeof eigenvalue, SmallestEigenvalue(design),
                                       std::chars_format::general, 4);
    inexact.insert(inexact.begin(), "The correlation matrix is not positive definite (smallest eigenvalue " +
                                        std::string(eigenvalue, written.ptr) +
                                        "), so the generator cannot reproduce these correlations:");
    const std::vector<std::string> made = InexactMatrixLines(design);
    inexact.insert(inexact.end(), made.begin(), made.end());
    // The hint is added only to a refusal; the warning returned below has the same heading,
    // correlation lines and matrix lines without it.
    if (!options.allow_inexact_correlations) {
        inexact.push_back(
            "Correct the correlations, or give --allow-inexact-correlations to generate the data anyway.");
        return Refused(VisibleText(options.setup_path) + ": " + JoinLines(inexact));
    }
    return CorrelationCheck{JoinLines(inexact)};
}

}  // namespace vorn
