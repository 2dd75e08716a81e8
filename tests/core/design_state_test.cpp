/*
 * Checks what a fresh DesignState holds, which values IsNoLimit takes as no limit, and how
 * MemoryDesignTexts stores texts by grid and position. The three tests share no state.
 */
#include "design_state.h"

#include <gtest/gtest.h>

#include "design_texts.h"

namespace vorn {
namespace {

TEST(DesignState, StartsEmptyWithTheDefaultFileNames) {
    const DesignState design;
    EXPECT_EQ(design.NumFactors, 0);
    EXPECT_EQ(design.NumVars, 0);
    EXPECT_EQ(design.TotalRows, 0);
    EXPECT_EQ(design.TotalColumns, 0);
    EXPECT_EQ(design.DataFileName, "VORN.TXT");
    EXPECT_EQ(design.InfoFileName, "VORN_INFO.TXT");
    EXPECT_EQ(design.SetupFileName, "VORN_SETUP.TXT");
    EXPECT_FALSE(design.VarParamsAccepted || design.CorrAccepted || design.InputInvalid);
    // The last row and column are read, so the table must reach its full bounds from the start.
    EXPECT_EQ(design.GeneratedData(kMaxCases, kTableColumns), 0.0);
}

TEST(DesignState, LimitTestTreatsTheNarrowBandAsNoLimit) {
    struct Case {
        double value;
        bool no_limit;
    };
    // The band runs from -5.162, included, up to -5.161, excluded. The sign counts: 5.1615 is an
    // ordinary value.
    const Case cases[] = {
        {NoLimit, true},     {-5.162, true}, {-5.1612, true}, {-5.16100001, true}, {-5.161, false},
        {-5.1620001, false}, {-5.16, false}, {-5.17, false},  {0.0, false},        {5.1615, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsNoLimit(c.value), c.no_limit);
    }
}

TEST(MemoryDesignTexts, KeepsCellTextsByPositionWhateverTheGridSize) {
    MemoryDesignTexts texts;
    texts.SetGridSize(Grid::VarInfo, 7, 4);
    texts.SetCellText(Grid::VarInfo, 2, 3, "1.5");
    // With 2 rows, the cell in row 3 lies outside the grid; its text must still be there once the
    // grid grows back.
    texts.SetGridSize(Grid::VarInfo, 7, 2);
    texts.SetGridSize(Grid::VarInfo, 7, 4);
    EXPECT_EQ(texts.CellText(Grid::VarInfo, 2, 3), "1.5");
    EXPECT_EQ(texts.CellText(Grid::CellSetup, 2, 3), "");
    texts.SetBoxText(Box::Seed, "12");
    EXPECT_EQ(texts.BoxText(Box::Seed), "12");
    EXPECT_EQ(texts.BoxText(Box::Title), "");
}

}  // namespace
}  // namespace vorn
