/*
 * Converts between the shapes stored in a design and the texts of the score shape editor, and
 * judges those texts. ShapeTextsOf fills the rows, ShapeRowMessage tests one row at a given
 * reliability, and ShapeEditorOk runs that same test over the rows before it takes their numbers.
 * The design is only read; the accepted shapes go back in the result for the caller to store.
 */
#include "wizard/shape_editor_logic.h"

#include <cctype>
#include <cmath>

#include "design/design_names.h"
#include "design/score_shapes.h"
#include "numeric/fleishman.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

// A box's number, point or comma; an empty box is 0.
std::optional<double> BoxNumber(const std::string& text) {
    // Spaces and tabs alone count as empty.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return 0.0;
    const std::optional<double> value = ParseFileReal(text);
    // Infinities and NaN are refused like text that is no number.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::string Capitalised(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

ShapeEditorTexts ShapeTextsOf(const DesignState& design) {
    ShapeEditorTexts texts;
    for (int v = 1; v <= design.NumVars; ++v) {
        const VariableShape& shape = design.Extensions.shapes.Of(v);
        ShapeRowTexts row;
        if (shape.skewed)
            row = {true, ShapeNumberText(shape.skewness), ShapeNumberText(shape.kurtosis)};
        texts.rows.push_back(row);
    }
    texts.as_written = design.Extensions.shapes.correlations_as_written;
    return texts;
}

std::string ShapeRowMessage(const ShapeRowTexts& row, double reliability) {
    if (!row.skewed)
        return {};
    const std::optional<double> skewness = BoxNumber(row.skewness);
    if (!skewness)
        return "Skewness \"" + row.skewness + "\" is no number.";
    const std::optional<double> kurtosis = BoxNumber(row.kurtosis);
    if (!kurtosis)
        return "Kurtosis \"" + row.kurtosis + "\" is no number.";
    // Both boxes are parsed before this point, so a bad number is reported whatever the
    // reliability is. The negated form also catches a NaN.
    if (!(reliability > 0.0 && reliability <= 1.0))
        return {};
    const Expected<FleishmanCoefficients> made = TrueScoreShape(*skewness, *kurtosis, reliability);
    return made ? std::string() : Capitalised(made.Message()) + ".";
}

ShapeEditorResult ShapeEditorOk(const ShapeEditorTexts& texts, const DesignState& design) {
    ShapeEditorResult result;
    for (int v = 1; v <= design.NumVars && static_cast<std::size_t>(v) <= texts.rows.size(); ++v) {
        const ShapeRowTexts& row = texts.rows[static_cast<std::size_t>(v - 1)];
        const std::string message = ShapeRowMessage(row, design.VarParams.Reliability[v]);
        if (!message.empty()) {
            std::string reason = message;
            // The first letter is lowered because the message now follows a colon; the message is
            // known to be non-empty here.
            reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
            result.refusal = "The shape of " + VariableName(design, v) + ": " + reason;
            result.row = v;
            return result;
        }
        // Both boxes have a value here, since a skewed row gets an empty message only after both
        // were parsed. A normal row keeps the default shape.
        if (row.skewed)
            result.shapes.At(v) = {true, *BoxNumber(row.skewness), *BoxNumber(row.kurtosis)};
    }
    result.shapes.correlations_as_written = texts.as_written;
    return result;
}

}  // namespace vorn
