/*
 * Converts between the stored within factors and the editor's rows of text. One direction fills
 * the boxes from a design; the other trims and parses the rows into a fresh WithinDesign held by
 * the result, then hands it to CheckWithin. The first fault ends the reading, and a refusal
 * carries a row and a box but none of the factors parsed so far. The design passed in is const, so
 * storing an accepted result is left to the caller.
 */
#include "wizard/within_editor_logic.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "design/within_factors.h"

namespace vorn {

namespace {

// Only spaces and tabs count as blanks, and inner ones stay: " a b\t" has first = 1 and its last
// kept character at 3, so 3 characters, "a b", are returned.
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Empty entries are kept because a label's position is its level: "a,,c" gives "a", "", "c". A
// blank text gives no labels at all, not one empty label.
std::vector<std::string> Labels(const std::string& text) {
    std::vector<std::string> labels;
    if (Trimmed(text).empty())
        return labels;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        labels.push_back(Trimmed(std::string_view(text).substr(start, comma - start)));
    // The piece after the last comma has no comma to end it, so the loop leaves it for here. For
    // "a," start equals the text's length, which substr allows, and a second, empty label is
    // added.
    labels.push_back(Trimmed(std::string_view(text).substr(start)));
    return labels;
}

// Works from the wording of the field alone; a field with neither word, such as "within factors",
// lands on the levels box.
WithinBox BoxOfField(const std::string& field) {
    if (field.find(" label") != std::string::npos)
        return WithinBox::Labels;
    if (field.find(" name") != std::string::npos)
        return WithinBox::Name;
    return WithinBox::Levels;
}

// Callers pass the message without a capital or a full stop, since both are added here. The cast
// to unsigned char is needed because toupper is undefined for negative char values.
WithinEditorResult Refused(int row, WithinBox box, std::string message) {
    WithinEditorResult result;
    message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    result.refusal = message + ".";
    result.row = row;
    result.box = box;
    return result;
}

}  // namespace

WithinEditorTexts WithinTextsOf(const WithinDesign& within) {
    WithinEditorTexts texts;
    for (std::size_t at = 0; at < within.factors.size() && at < texts.size(); ++at) {
        const WithinFactor& factor = within.factors[at];
        texts[at].name = factor.name;
        texts[at].levels = std::to_string(factor.levels);
        // Only trailing empty labels are cut, as an earlier gap must keep its place: "a", "", "c",
        // "" is shown as "a, , c". WithinEditorOk pads the list to the number of levels again when
        // it reads the text back.
        std::size_t shown = factor.labels.size();  // up to the last label given
        while (shown > 0 && factor.labels[shown - 1].empty())
            --shown;
        for (std::size_t l = 0; l < shown; ++l)
            texts[at].labels += (l > 0 ? ", " : "") + factor.labels[l];
    }
    return texts;
}

WithinEditorResult WithinEditorOk(const WithinEditorTexts& texts, const DesignState& design) {
    WithinEditorResult result;
    // A first pass finds the last row with any text, so that empty rows after it are ignored while
    // an empty row before it can be refused. With only row 2 filled, last_used is 2 and row 1 is
    // refused.
    int last_used = 0;
    for (int row = 1; row <= kMaxWithinFactors; ++row) {
        const WithinRowTexts& boxes = texts[static_cast<std::size_t>(row - 1)];
        if (!Trimmed(boxes.name).empty() || !Trimmed(boxes.levels).empty() || !Trimmed(boxes.labels).empty())
            last_used = row;
    }
    for (int row = 1; row <= last_used; ++row) {
        const WithinRowTexts& boxes = texts[static_cast<std::size_t>(row - 1)];
        WithinFactor factor;
        factor.name = Trimmed(boxes.name);
        const std::string levels = Trimmed(boxes.levels);
        if (levels.empty() && factor.name.empty() && Trimmed(boxes.labels).empty())
            return Refused(row, WithinBox::Levels,
                           WithinLevelsField(row) + " is empty; within factor " + std::to_string(last_used) +
                               " needs the factors before it");
        // Limiting the text to two digits keeps stoi from throwing or overflowing. Texts such as
        // "+3", "2.5" or "003" become 0, which the range check below refuses, while "03" is read
        // as 3.
        const bool digits =
            !levels.empty() && levels.size() <= 2 && levels.find_first_not_of("0123456789") == std::string::npos;
        factor.levels = digits ? std::stoi(levels) : 0;
        if (factor.levels < 2 || factor.levels > kMaxWithinLevels)
            return Refused(row, WithinBox::Levels,
                           WithinLevelsField(row) + " must be a whole number from 2 to " +
                               std::to_string(kMaxWithinLevels) + ", not \"" + VisibleText(levels) + "\"");
        factor.labels = Labels(boxes.labels);
        // Empty entries count too, so "a,b," is three labels and is refused for a factor of two
        // levels.
        if (static_cast<int>(factor.labels.size()) > factor.levels)
            return Refused(row, WithinBox::Labels,
                           "within factor " + std::to_string(row) + " has " + std::to_string(factor.levels) +
                               " levels but " + std::to_string(factor.labels.size()) + " labels");
        // A partly labelled factor gets one entry per level: "a,b" with 4 levels ends in two empty
        // labels. A factor without labels keeps an empty list.
        if (!factor.labels.empty())
            factor.labels.resize(static_cast<std::size_t>(factor.levels));
        result.within.factors.push_back(std::move(factor));
    }
    if (const std::optional<NameRefusal> refusal =
            CheckWithin(result.within, design.NumVars, design.Extensions.names, design.NumFactors)) {
        // A between factor's name refused is no box of this editor: the within name it
        // meets is the one to change here.
        const bool between = refusal->field.rfind("within", 0) != 0;
        // Row 1 stands for a refusal about the within factors as a whole, and for a between
        // factor's name that matches no row below.
        int row = 1;
        // The factor's number is read as the one character after the prefix: in "within factor 2
        // name" that is index 14, '2', giving row 2. This holds only while factor numbers have a
        // single digit.
        if (!between && refusal->field != "within factors")
            row = refusal->field[std::string_view("within factor ").size()] - '0';
        if (between)
            for (std::size_t at = 0; at < result.within.factors.size(); ++at)
                if (WithinFactorName(result.within, static_cast<int>(at + 1)) ==
                    FactorName(design.Extensions.names, refusal->field[std::string_view("factor ").size()] - '0'))
                    row = static_cast<int>(at + 1);
        return Refused(row, between ? WithinBox::Name : BoxOfField(refusal->field), refusal->message);
    }
    return result;
}

}  // namespace vorn
