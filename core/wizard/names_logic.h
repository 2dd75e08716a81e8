#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/int32.h"
#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {

// The names editor, reachable from step 2: a box for each factor's name and its levels'
// labels, and for each variable's name (design/design_names.h). Its OK takes the boxes
// only when every name follows the rules (CheckNames); Cancel leaves the design's names
// as they were, so the next opening shows them again.

// One box of the editor.
struct NameBox {
    enum class Kind { Factor, Level, Variable };
    Kind kind = Kind::Factor;
    int index = 0;  // the factor or the variable, from 1
    int level = 0;  // the level, from 1, of a Kind::Level box
    // The field as the setup file's block and the messages name it ("factor 1 level 2
    // label"), and the caption beside the box ("Factor 1", "Level 2", "Variable 3").
    std::string field;
    std::string caption;
};

// The boxes for the design's NumFactors and NumVars, in order: each factor, then its
// levels' labels, then the variables. A factor offers as many labels as its level box
// in step 3 holds, and its most levels (kMaxLevels) while that box holds no count, so
// that labels can be given before step 3.
[[nodiscard]] std::vector<NameBox> NameBoxes(const DesignState& design, const DesignTexts& texts);

// What each box shows when the editor opens: the design's name for its field, empty
// where it has none.
[[nodiscard]] std::vector<std::string> NameBoxTexts(const DesignState& design, const std::vector<NameBox>& boxes);

struct NamesOkResult {
    // Taken: the design now holds the boxes' names (an empty box is no name).
    bool accepted = false;
    // Refused: the box at fault, and the message naming its field and the rule
    // ("Factor 2 name \"a,b\" must not hold a comma.").
    std::size_t focus = 0;
    std::string message;
};

// The editor's OK on `texts`, one a box of `boxes`. Refused, the design is unchanged.
// Names the boxes do not show (levels beyond a factor's boxes, variables and factors
// beyond the counts) are kept as they were.
[[nodiscard]] NamesOkResult NamesOk(DesignState& design, const std::vector<NameBox>& boxes,
                                    const std::vector<std::string>& texts);

}  // namespace vorn
