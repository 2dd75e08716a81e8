/*
 * Builds the boxes of the names editor, fills them from the design and takes the edited texts
 * back. The box list ties the steps together: NameBoxes makes it from the counts and the level
 * boxes, NameBoxTexts gives one text per box in the same order, and NamesOk pairs texts with boxes
 * by position. The same list must therefore serve from opening to OK. Only NamesOk changes the
 * design, and only once CheckNames has passed the whole set.
 */
#include "wizard/names_logic.h"

#include <cctype>

#include "design/design_names.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

// The levels each factor's boxes offer, as NameBoxes says.
std::array<Int32, kMaxFactors + 1> OfferedLevels(const DesignState& design, const DesignTexts& texts) {
    // Slot 0 is a filler, so that factors index from 1.
    constexpr std::array<Box, kMaxFactors + 1> kLevelBoxes{Box::Level1, Box::Level1, Box::Level2, Box::Level3};
    std::array<Int32, kMaxFactors + 1> levels{};
    for (int f = 1; f <= design.NumFactors; ++f) {
        const auto at = static_cast<std::size_t>(f);
        levels[at] = ParseCount(texts.BoxText(kLevelBoxes[at]), kMaxLevels[at]).value_or(kMaxLevels[at]);
    }
    return levels;
}

}  // namespace

std::vector<NameBox> NameBoxes(const DesignState& design, const DesignTexts& texts) {
    const std::array<Int32, kMaxFactors + 1> levels = OfferedLevels(design, texts);
    std::vector<NameBox> boxes;
    for (int f = 1; f <= design.NumFactors; ++f) {
        boxes.push_back({NameBox::Kind::Factor, f, 0, FactorNameField(f), "Factor " + std::to_string(f)});
        for (int level = 1; level <= levels[static_cast<std::size_t>(f)]; ++level)
            boxes.push_back(
                {NameBox::Kind::Level, f, level, LevelLabelField(f, level), "Level " + std::to_string(level)});
    }
    for (int v = 1; v <= design.NumVars; ++v)
        boxes.push_back({NameBox::Kind::Variable, v, 0, VariableNameField(v), "Variable " + std::to_string(v)});
    return boxes;
}

std::vector<std::string> NameBoxTexts(const DesignState& design, const std::vector<NameBox>& boxes) {
    const DesignNames& names = design.Extensions.names;
    std::vector<std::string> texts;
    for (const NameBox& box : boxes)
        switch (box.kind) {
            case NameBox::Kind::Factor: texts.push_back(names.Factor(box.index)); break;
            case NameBox::Kind::Level: texts.push_back(names.Level(box.index, box.level)); break;
            case NameBox::Kind::Variable: texts.push_back(names.Variable(box.index)); break;
        }
    return texts;
}

NamesOkResult NamesOk(DesignState& design, const std::vector<NameBox>& boxes, const std::vector<std::string>& texts) {
    // Edits go into a copy: a refusal leaves the design untouched, and names without a box carry
    // over.
    DesignNames names = design.Extensions.names;
    std::array<Int32, kMaxFactors + 1> levels{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NameBox& box = boxes[i];
        const std::string text = i < texts.size() ? texts[i] : std::string();
        switch (box.kind) {
            case NameBox::Kind::Factor: names.SetFactor(box.index, text); break;
            case NameBox::Kind::Level:
                names.SetLevel(box.index, box.level, text);
                // Levels come in ascending order, so the last one stays as the factor's count:
                // boxes 1, 2, 3 leave 3.
                levels[static_cast<std::size_t>(box.index)] = box.level;
                break;
            case NameBox::Kind::Variable: names.SetVariable(box.index, text); break;
        }
    }
    NamesOkResult result;
    if (const std::optional<NameRefusal> refusal = CheckNames(names, design.NumVars, design.NumFactors, levels)) {
        // The focus stays 0 when no box carries the refused field.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].field == refusal->field)
                result.focus = i;
        result.message = refusal->message + ".";
        // The full stop added above guarantees a first character. The cast to unsigned char is
        // needed because toupper is undefined for other negative values than EOF.
        result.message.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(result.message.front())));
        return result;
    }
    design.Extensions.names = std::move(names);
    result.accepted = true;
    return result;
}

}  // namespace vorn
