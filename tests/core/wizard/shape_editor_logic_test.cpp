#include "wizard/shape_editor_logic.h"

#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// The message beside a row: what the box holds, or what the shape cannot be at the
// reliability (at .8 the true score needs skewness 2 / .8^1.5 = 2.795).
TEST(ShapeEditorLogicTest, RowMessagesSayWhatCannotBeMade) {
    struct Case {
        ShapeRowTexts row;
        double reliability;
        std::string message;
    };
    const Case cases[] = {
        {{false, "x", "y"}, 0.8, ""},
        {{true, "2", "20"}, 0.8, ""},
        {{true, "2,0", "20,5"}, 0.8, ""},  // a comma as in the number boxes of a comma locale
        {{true, "", ""}, 1.0, ""},         // empty boxes: the normal's 0 and 0
        {{true, "2", "30"},
         0.8,
         "Excess kurtosis 30 is out of reach at skewness 2 and reliability 0.8: it can be from 8.017 to 27.648."},
        {{true, "two", "3"}, 0.8, "Skewness \"two\" is no number."},
        {{true, "1", "nan"}, 0.8, "Kurtosis \"nan\" is no number."},
        {{true, "9", "3"}, 0.0, ""},  // left to the variable editor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.skewness + " " + c.row.kurtosis);
        EXPECT_EQ(ShapeRowMessage(c.row, c.reliability), c.message);
    }
}

TEST(ShapeEditorLogicTest, OkStoresTheRowsOrRefusesTheFirstWithAMessage) {
    DesignState design;
    design.NumVars = 3;
    for (int v = 1; v <= 3; ++v)
        design.VarParams.Reliability[v] = 0.8;
    design.Extensions.names.SetVariable(3, "anxiety");
    design.Extensions.shapes.At(2) = {true, -0.5, 1};
    design.Extensions.shapes.correlations_as_written = true;

    ShapeEditorTexts texts = ShapeTextsOf(design);
    ASSERT_EQ(texts.rows.size(), 3u);
    EXPECT_EQ(texts.rows[0], (ShapeRowTexts{}));
    EXPECT_EQ(texts.rows[1], (ShapeRowTexts{true, "-0.5", "1"}));
    EXPECT_TRUE(texts.as_written);

    texts.rows[0] = {true, "1", "2"};
    texts.rows[2] = {true, "2", "30"};
    ShapeEditorResult result = ShapeEditorOk(texts, design);
    EXPECT_EQ(result.refusal,
              "The shape of anxiety: excess kurtosis 30 is out of reach at skewness 2 and reliability "
              "0.8: it can be from 8.017 to 27.648.");
    EXPECT_EQ(result.row, 3);

    texts.rows[2] = {false, "2", "30"};
    texts.as_written = false;
    result = ShapeEditorOk(texts, design);
    ASSERT_FALSE(result.refusal) << *result.refusal;
    EXPECT_EQ(result.shapes.Of(1), (VariableShape{true, 1, 2}));
    EXPECT_EQ(result.shapes.Of(2), (VariableShape{true, -0.5, 1}));
    EXPECT_FALSE(result.shapes.Of(3).skewed);
    EXPECT_FALSE(result.shapes.correlations_as_written);
}

}  // namespace
}  // namespace vorn
