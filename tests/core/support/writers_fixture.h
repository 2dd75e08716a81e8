#pragma once

#include <memory>
#include <string>

#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn::testing {

// The worked example of the generator: one factor with one level, two variables, one
// cell of three cases with means 50 and 100, SDs 10 and 15, reliabilities 1 and 0.8, a
// correlation of 0.5, no limits, decimals 2 and 1, seed 1.
inline std::unique_ptr<DesignState> WorkedExampleDesign() {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 1;
    d.NumVars = 2;
    d.Levels = {0, 1, 1, 1};
    d.TotalRows = 2;
    d.TotalColumns = 4;
    d.FirstScoreColumn = 2;
    d.VarParams.PopMean[1] = 50;
    d.VarParams.PopMean[2] = 100;
    d.VarParams.PopSD[1] = 10;
    d.VarParams.PopSD[2] = 15;
    d.VarParams.Reliability[1] = 1;
    d.VarParams.Reliability[2] = 0.8;
    d.VarParams.Decimals[1] = 2;
    d.VarParams.Decimals[2] = 1;
    for (int v = 1; v <= 2; ++v) {
        d.VarParams.MinScore[v] = NoLimit;
        d.VarParams.MaxScore[v] = NoLimit;
    }
    d.CorrMatrix[1][1] = d.CorrMatrix[2][2] = 1;
    d.CorrMatrix[1][2] = d.CorrMatrix[2][1] = 0.5;
    d.GenCorrMatrix = d.CorrMatrix;
    d.CellTable[1][1] = 1;
    d.CellTable[1][2] = 3;
    d.CellTable[1][3] = 50;
    d.CellTable[1][4] = 100;
    d.CellN[1] = 3;
    d.TotalCases = 3;
    d.CellSizesRows = 2;
    d.Seed = 1;
    return design;
}

// The scores that the generator makes for the worked example, filled in by hand.
inline void FillWorkedExampleScores(DesignState& d) {
    const double scores[3][2] = {{40.16622537, 74.61118192}, {41.44299232, 103.4174741}, {52.14221269, 92.43236340}};
    for (int i = 1; i <= 3; ++i) {
        d.GeneratedData(i, 1) = 1;
        d.GeneratedData(i, 2) = scores[i - 1][0];
        d.GeneratedData(i, 3) = scores[i - 1][1];
    }
}

// The texts that the windows show for the worked example after its editors' OK.
inline MemoryDesignTexts WorkedExampleTexts() {
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Title, "Worked example");
    texts.SetBoxText(Box::Factors, "1");
    texts.SetBoxText(Box::Variables, "2");
    texts.SetBoxText(Box::Level1, "1");
    texts.SetBoxText(Box::Seed, "1");
    const char* var_rows[2][6] = {{"50", "10", "1", "2", "", ""}, {"100", "15", "0.8", "1", "", ""}};
    for (int v = 1; v <= 2; ++v)
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(Grid::VarInfo, column, v, var_rows[v - 1][column - 1]);
    texts.SetCellText(Grid::Correlations, 1, 2, "0.5");
    texts.SetCellText(Grid::CellSetup, 0, 1, "1");
    texts.SetCellText(Grid::CellSetup, 1, 1, "3");
    texts.SetCellText(Grid::CellSetup, 2, 1, "50");
    texts.SetCellText(Grid::CellSetup, 3, 1, "100");
    return texts;
}

// About copies of a test run; the notice holds a non-ASCII sign, which the files keep
// as its UTF-8 bytes.
inline constexpr const char* kProduct = "Product (Version 9.9)";
inline constexpr const char* kNotice = "\u00a9 2001-2002 Someone";
inline constexpr const char* kContact = "Contact: someone@example.org";

}  // namespace vorn::testing
