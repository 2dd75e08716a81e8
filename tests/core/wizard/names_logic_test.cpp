#include "wizard/names_logic.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_texts.h"

namespace vorn {
namespace {

// Two factors and two variables; factor 1's level box holds 3, factor 2's nothing yet.
struct NamesEditorTest : ::testing::Test {
    NamesEditorTest() {
        design.NumFactors = 2;
        design.NumVars = 2;
        texts.SetBoxText(Box::Level1, "3");
        texts.SetBoxText(Box::Level2, "");
    }
    DesignState design;
    MemoryDesignTexts texts;
};

TEST_F(NamesEditorTest, BoxesFollowTheCountsAndTheLevelBoxes) {
    const std::vector<NameBox> boxes = NameBoxes(design, texts);
    std::vector<std::string> fields;
    for (const NameBox& box : boxes)
        fields.push_back(box.field);
    // Factor 2 offers its most levels, 4, while its box holds no count.
    EXPECT_EQ(fields, (std::vector<std::string>{"factor 1 name", "factor 1 level 1 label", "factor 1 level 2 label",
                                                "factor 1 level 3 label", "factor 2 name", "factor 2 level 1 label",
                                                "factor 2 level 2 label", "factor 2 level 3 label",
                                                "factor 2 level 4 label", "variable 1 name", "variable 2 name"}));
    EXPECT_EQ(boxes[0].caption, "Factor 1");
    EXPECT_EQ(boxes[3].caption, "Level 3");
    EXPECT_EQ(boxes[10].caption, "Variable 2");
}

// OK takes the boxes, an empty one clearing its name, and keeps the names no box shows
// (a level beyond the box's count, a variable beyond the design's).
TEST_F(NamesEditorTest, OkTakesTheBoxesAndKeepsWhatTheyDoNotShow) {
    design.Extensions.names.SetVariable(1, "old");
    design.Extensions.names.SetLevel(1, 5, "kept");
    design.Extensions.names.SetVariable(3, "also kept");
    const std::vector<NameBox> boxes = NameBoxes(design, texts);
    std::vector<std::string> typed = NameBoxTexts(design, boxes);
    EXPECT_EQ(typed[9], "old");
    typed[0] = "method";
    typed[2] = "seminar";
    typed[9] = "";
    typed[10] = "iq";
    const NamesOkResult result = NamesOk(design, boxes, typed);
    ASSERT_TRUE(result.accepted) << result.message;
    const DesignNames& names = design.Extensions.names;
    EXPECT_EQ(names.Factor(1), "method");
    EXPECT_EQ(names.Level(1, 2), "seminar");
    EXPECT_EQ(names.Variable(1), "");
    EXPECT_EQ(names.Variable(2), "iq");
    EXPECT_EQ(names.Level(1, 5), "kept");
    EXPECT_EQ(names.Variable(3), "also kept");
    EXPECT_EQ(NameBoxTexts(design, boxes), typed);
}

// A refused OK names the field and the rule, points at the box at fault and changes
// nothing, so that Cancel after it leaves the names the editor opened with.
TEST_F(NamesEditorTest, ARefusedOkChangesNothingAndPointsAtTheBox) {
    struct Case {
        std::size_t box;
        std::string text;
        std::size_t focus;
        std::string message;
    };
    const Case cases[] = {
        {5, "a,b", 5, "Factor 2 level 1 label \"a,b\" must not hold a comma."},
        {10, "method", 10,
         "Variable 2 name \"method\" must differ from the other column names; factor 1 name is named so too."},
        {4, "Residual", 4,
         "Factor 2 name \"Residual\" must differ from the answer keys' other names; the keys' residual row is named so "
         "too."},
        {3, "lecture", 3,
         "Factor 1 level 3 label \"lecture\" must differ from the other labels of factor 1; level 1 "
         "has it too."},
    };
    design.Extensions.names.SetFactor(1, "method");
    design.Extensions.names.SetLevel(1, 1, "lecture");
    const DesignNames before = design.Extensions.names;
    const std::vector<NameBox> boxes = NameBoxes(design, texts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> typed = NameBoxTexts(design, boxes);
        typed[c.box] = c.text;
        const NamesOkResult result = NamesOk(design, boxes, typed);
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.focus, c.focus);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(design.Extensions.names, before);
    }
}

}  // namespace
}  // namespace vorn
