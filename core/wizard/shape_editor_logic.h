#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_extensions.h"
#include "design/design_state.h"

namespace vorn {

// The Score Shapes editor: a row for each variable, its shape (normal or skewed) and
// the boxes of its skewness and excess kurtosis, and the design's choice of what the
// correlations mean.
struct ShapeRowTexts {
    bool skewed = false;
    std::string skewness;
    std::string kurtosis;

    friend bool operator==(const ShapeRowTexts&, const ShapeRowTexts&) = default;
};

struct ShapeEditorTexts {
    std::vector<ShapeRowTexts> rows;  // variable v at [v - 1]
    bool as_written = false;
};

// The rows of variables 1..NumVars as the editor opens: a skewed variable's numbers as
// the setup file writes them, a normal one's boxes empty.
[[nodiscard]] ShapeEditorTexts ShapeTextsOf(const DesignState& design);

// What the editor shows beside a row: empty for a normal row or a shape that can be made
// at `reliability`; else why not, "Skewness \"x\" is no number." or the attainable range
// (TrueScoreShape's message, "Excess kurtosis 30 is out of reach at skewness 2 and
// reliability 0.8: it can be from 8.017 to 27.648."). A number may be written with a
// point or a comma; an empty box is 0. A reliability outside (0, 1] gives no message.
[[nodiscard]] std::string ShapeRowMessage(const ShapeRowTexts& row, double reliability);

struct ShapeEditorResult {
    ScoreShapes shapes;  // what OK stores, when nothing is refused
    // "The shape of score2: excess kurtosis 30 is ..." (the column's name, then the row's
    // message with a small first letter)
    std::optional<std::string> refusal;
    int row = 0;  // the variable refused, from 1
};

// OK: every row's message must be empty; the first that is not is refused.
[[nodiscard]] ShapeEditorResult ShapeEditorOk(const ShapeEditorTexts& texts, const DesignState& design);

}  // namespace vorn
