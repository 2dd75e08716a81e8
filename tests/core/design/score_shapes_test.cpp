#include "design/score_shapes.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// The shape is made for the true score, so whether a pair can be had depends on the
// reliability: skewness 2 with excess kurtosis 30 is a monotone polynomial's at
// reliability 1 (6.331 to 43.300 at skewness 2), not at 0.8, where the true score would
// need skewness 2.795 and kurtosis 46.9.
TEST(ScoreShapesTest, ShapeRefusalNamesTheFirstVariableThatCannotHaveItsShape) {
    struct Case {
        double reliability2;
        double skewness2;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {1.0, 2, std::nullopt},
        {1.0, -2, std::nullopt},
        {0.8, 2,
         "The shape of reading: excess kurtosis 30 is out of reach at skewness 2 and reliability 0.8: it can be "
         "from 8.017 to 27.648."},
        {0.8, -2,
         "The shape of reading: excess kurtosis 30 is out of reach at skewness -2 and reliability 0.8: it can be "
         "from 8.017 to 27.648."},
        {0.0, 2, std::nullopt},  // left to the variables' own check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reliability2);
        DesignState design;
        design.NumVars = 3;
        for (int v = 1; v <= 3; ++v)
            design.VarParams.Reliability[v] = 1.0;
        design.VarParams.Reliability[2] = c.reliability2;
        design.Extensions.names.SetVariable(2, "reading");
        design.Extensions.shapes.At(2) = {true, c.skewness2, 30};
        design.Extensions.shapes.At(3) = {true, 9, 0};  // beyond the largest skewness, but after variable 2
        design.Extensions.shapes.At(4) = {true, 9, 0};  // not a variable of the design
        design.Extensions.shapes.At(3).skewed = c.refusal.has_value();
        EXPECT_EQ(ShapeRefusal(design), c.refusal);
    }
}

TEST(ScoreShapesTest, NumbersAreReadWithAPointAndWrittenShortest) {
    EXPECT_EQ(ParseShapeNumber(" 1.5 "), 1.5);
    EXPECT_EQ(ParseShapeNumber("-2e-1"), -0.2);
    for (const char* refused : {"1,5", "nan", "inf", "-inf", "", "1.5.", "0x1p3", "1e400"})
        EXPECT_EQ(ParseShapeNumber(refused), std::nullopt) << refused;
    EXPECT_EQ(ShapeNumberText(0.1), "0.1");
    EXPECT_EQ(ShapeNumberText(-3), "-3");
    EXPECT_EQ(ParseShapeNumber(ShapeNumberText(1.0 / 3.0)), 1.0 / 3.0);
}

}  // namespace
}  // namespace vorn
