/*
 * Checks both directions between the text rows of the within-factor editor and the factors they
 * describe. WithinEditorOk takes the rows and a design and gives either the parsed factors or a
 * refusal with the row and box it belongs to; WithinTextsOf writes factors back as rows. The cases
 * share a design of six variables, because the levels of the filled rows must multiply to the
 * number of variables.
 */
#include "wizard/within_editor_logic.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// A design of 6 variables and one between factor named "group".
DesignState SixVariables() {
    DesignState design;
    design.NumVars = 6;
    design.NumFactors = 1;
    design.Extensions.names.SetFactor(1, "group");
    return design;
}

TEST(WithinEditorLogicTest, RowsReadAsTheFactorsAndBack) {
    WithinEditorTexts texts;
    texts[0] = {" condition ", "2", ""};
    // Blanks around a field or label are dropped, but an empty label between commas keeps its
    // place, since labels belong to levels by position: here level 2 has none and follow-up stays
    // with level 3.
    texts[1] = {"time", " 3 ", "pre , ,follow-up"};
    const WithinEditorResult result = WithinEditorOk(texts, SixVariables());
    ASSERT_FALSE(result.refusal) << *result.refusal;
    const std::vector<WithinFactor> expected{{"condition", 2, {}}, {"time", 3, {"pre", "", "follow-up"}}};
    EXPECT_EQ(result.within.factors, expected);
    const WithinEditorTexts shown = WithinTextsOf(result.within);
    EXPECT_EQ(shown[0], (WithinRowTexts{"condition", "2", ""}));
    EXPECT_EQ(shown[1], (WithinRowTexts{"time", "3", "pre, , follow-up"}));
    EXPECT_EQ(shown[2], WithinRowTexts{});
    // The shown texts differ from the typed ones in spacing only, so reading them again must give
    // the same 2 x 3 design.
    EXPECT_EQ(WithinEditorOk(shown, SixVariables()).within, result.within);

    // Every row empty: no within factors; a trailing label left out is no label.
    EXPECT_FALSE(WithinEditorOk(WithinEditorTexts{}, SixVariables()).within.Declared());
    EXPECT_EQ(WithinTextsOf(WithinDesign{{{"", 6, {"a", "", ""}}}})[0].labels, "a");
}

TEST(WithinEditorLogicTest, RefusalsNameTheFieldAndItsBox) {
    struct Case {
        const char* what;
        WithinEditorTexts texts;
        std::string message;
        int row;
        WithinBox box;
    };
    // Rows count from 1 in the result. In the gap case 2 x 3 would fit the six variables, so only
    // the empty row 2 can cause the refusal, and that row is reported, not row 3.
    const Case cases[] = {
        {"a gap",
         {WithinRowTexts{"", "2", ""}, WithinRowTexts{}, WithinRowTexts{"", "3", ""}},
         "Within factor 2 levels is empty; within factor 3 needs the factors before it.",
         2,
         WithinBox::Levels},
        {"levels no number",
         {WithinRowTexts{"time", "two", ""}},
         "Within factor 1 levels must be a whole number from 2 to 36, not \"two\".",
         1,
         WithinBox::Levels},
        {"levels missing",
         {WithinRowTexts{"time", "", ""}},
         "Within factor 1 levels must be a whole number from 2 to 36, not \"\".",
         1,
         WithinBox::Levels},
        {"too many labels",
         {WithinRowTexts{"", "6", "a,b,c,d,e,f,g"}},
         "Within factor 1 has 6 levels but 7 labels.",
         1,
         WithinBox::Labels},
        {"the product",
         {WithinRowTexts{"", "2", ""}, WithinRowTexts{"", "2", ""}},
         "The within factors' 2 x 2 levels need 4 variables; the design has 6.",
         2,
         WithinBox::Levels},
        {"a name's rule",
         {WithinRowTexts{"", "2", ""}, WithinRowTexts{"t\"1", "3", ""}},
         "Within factor 2 name \"t\"1\" must not hold a double quote.",
         2,
         WithinBox::Name},
        {"a between factor's name",
         {WithinRowTexts{"", "2", ""}, WithinRowTexts{"group", "3", ""}},
         "Within factor 2 name \"group\" must differ from the other factor names; factor 1 name is named so too.",
         2,
         WithinBox::Name},
        {"two labels",
         {WithinRowTexts{"", "6", "a, b, a"}},
         "Within factor 1 level 3 label \"a\" must differ from the other labels of within factor 1; level 1 has it "
         "too.",
         1,
         WithinBox::Labels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WithinEditorResult result = WithinEditorOk(c.texts, SixVariables());
        ASSERT_TRUE(result.refusal);
        EXPECT_EQ(*result.refusal, c.message);
        EXPECT_EQ(result.row, c.row);
        EXPECT_EQ(result.box, c.box);
    }

    // A between factor named as a within factor's default: the within row's name box.
    DesignState design = SixVariables();
    // Six levels fit the design and the row's name is empty, so the clash comes from the default
    // name within1 alone. The message speaks of factor 1, yet the result points at the within row.
    design.Extensions.names.SetFactor(1, "within1");
    const WithinEditorResult clash = WithinEditorOk({WithinRowTexts{"", "6", ""}}, design);
    ASSERT_TRUE(clash.refusal);
    EXPECT_EQ(*clash.refusal,
              "Factor 1 name \"within1\" must differ from the other factor names; column within1 is named so too.");
    EXPECT_EQ(clash.row, 1);
    EXPECT_EQ(clash.box, WithinBox::Name);
}

}  // namespace
}  // namespace vorn
