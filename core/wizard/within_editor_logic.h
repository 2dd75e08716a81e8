#pragma once

#include <array>
#include <optional>
#include <string>

#include "design/design_extensions.h"
#include "design/design_state.h"

namespace vorn {

// The within factors editor: a row of three boxes for each of kMaxWithinFactors
// factors, the name, the number of levels and the levels' labels separated by commas
// (a name holds no comma, so the comma is free to part them). A row whose boxes are
// all empty declares no factor.
struct WithinRowTexts {
    std::string name;
    std::string levels;
    std::string labels;

    friend bool operator==(const WithinRowTexts&, const WithinRowTexts&) = default;
};
using WithinEditorTexts = std::array<WithinRowTexts, kMaxWithinFactors>;

// Which box of a row a refusal is about, for the editor to put the focus there.
enum class WithinBox { Name, Levels, Labels };

struct WithinEditorResult {
    WithinDesign within;                 // what OK stores, when nothing is refused
    std::optional<std::string> refusal;  // the message, beginning with the field, ending with "."
    int row = 0;                         // the row refused, from 1
    WithinBox box = WithinBox::Levels;
};

// The boxes of the design's within factors as the editor opens: a row per declared
// factor (its name, its levels in decimal, its labels joined by ", ", a level without
// a label an empty entry), the other rows empty.
[[nodiscard]] WithinEditorTexts WithinTextsOf(const WithinDesign& within);

// OK: reads the rows and checks them as the setup file's block does (CheckWithin)
// against the design's counts and between factors' names. Refused besides: a row used
// after an empty one, levels that are no whole number, more labels than levels. Blanks
// around each box's text and each label are dropped.
[[nodiscard]] WithinEditorResult WithinEditorOk(const WithinEditorTexts& texts, const DesignState& design);

}  // namespace vorn
