/*
 * Turns shape numbers into text and back, and looks for the first variable whose shape cannot be
 * made at its reliability.
 */
#include "design/score_shapes.h"

#include <charconv>
#include <cmath>

#include "design/design_names.h"
#include "numeric/fleishman.h"
#include "numeric/number_text.h"

namespace vorn {

std::string SkewnessField(int v) { return "variable " + std::to_string(v) + " skewness"; }

std::string KurtosisField(int v) { return "variable " + std::to_string(v) + " kurtosis"; }

std::string ShapeNumberText(double x) {
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, x);
    return {text, result.ptr};
}

std::optional<double> ParseShapeNumber(std::string_view text) {
    const std::optional<double> value = ParseReal(text, '.');
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<std::string> ShapeRefusal(const DesignState& design) {
    for (int v = 1; v <= design.NumVars; ++v) {
        const VariableShape& shape = design.Extensions.shapes.Of(v);
        const double reliability = design.VarParams.Reliability[v];
        // The range test is negated as a whole, so a NaN reliability is skipped too; 1 is tested
        // and 0 is not.
        if (!shape.skewed || !(reliability > 0.0 && reliability <= 1.0))
            continue;
        // The first failure ends the search, so later variables go untested until it is resolved.
        const Expected<FleishmanCoefficients> made = TrueScoreShape(shape.skewness, shape.kurtosis, reliability);
        if (!made)
            return "The shape of " + VariableName(design, v) + ": " + made.Message() + ".";
    }
    return std::nullopt;
}

}  // namespace vorn
