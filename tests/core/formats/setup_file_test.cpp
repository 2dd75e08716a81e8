/*
 * Pins the text that WriteSetupFile produces, byte for byte, in its save and run forms. SetupText
 * renders a design and its window texts to a string, and TwoLevelDesign supplies a small filled-in
 * design whose expected body, kTwoLevelBody, both form tests share. Two sources meet in the
 * output: boxes and grid cells are copied as texts, while correlations, table counts and the
 * number of blocks come from the DesignState numbers. A test that changes one source and not the
 * other shows which of them a line follows.
 */
#include "formats/setup_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "support/writers_fixture.h"

namespace vorn {
namespace {

std::string SetupText(const DesignState& design, const DesignTexts& texts, SetupForm form) {
    std::ostringstream out;
    WriteSetupFile(out, design, texts, form);
    return out.str();
}

// One factor with two levels and two variables, as the windows show it after the
// editors' OK; the second variable has no minimum.
struct TwoLevelDesign {
    std::unique_ptr<DesignState> design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;

    TwoLevelDesign() {
        DesignState& d = *design;
        d.NumFactors = 1;
        d.NumVars = 2;
        // Index 0 is unused. Factors 2 and 3 are absent and count as one level each, so the
        // product of the levels gives the 2 cells.
        d.Levels = {0, 2, 1, 1};
        // Three rows are 2 cells plus row 0. Four columns are one factor, the cell size and two
        // means, so the means start at column 2, counted from 0.
        d.TotalRows = 3;
        d.TotalColumns = 4;
        d.FirstScoreColumn = 2;
        d.CorrMatrix[1][1] = d.CorrMatrix[2][2] = 1;
        d.CorrMatrix[1][2] = d.CorrMatrix[2][1] = 0.3;
        d.ProductLine = testing::kProduct;
        d.NoticeLine = testing::kNotice;
        d.ContactLine = testing::kContact;

        texts.SetBoxText(Box::Title, "Demo: two groups");
        texts.SetBoxText(Box::Factors, "1");
        texts.SetBoxText(Box::Variables, "2");
        texts.SetBoxText(Box::Level1, "2");
        texts.SetBoxText(Box::Seed, "1234");
        // The empty fifth text is the missing minimum. It must come out as an empty line and not
        // be left out, since a value in the file is known by its place in the block.
        const char* var_rows[2][6] = {{"50", "10", "1", "2", "0", "100"}, {"100", "15", "0.8", "1", "", "200"}};
        for (int v = 1; v <= 2; ++v)
            for (int column = 1; column <= 6; ++column)
                texts.SetCellText(Grid::VarInfo, column, v, var_rows[v - 1][column - 1]);
        // Column 0 holds the level of factor 1 and does not appear in the expected cell blocks.
        // The size "12.5" is not a whole number and is still copied as it stands.
        const char* cell_rows[2][4] = {{"1", "10", "50", "100"}, {"2", "12.5", "55", "105"}};
        for (int c = 1; c <= 2; ++c)
            for (int column = 0; column <= 3; ++column)
                texts.SetCellText(Grid::CellSetup, column, c, cell_rows[c - 1][column]);
    }
};

// Starts at the title itself because the label line above it differs between the two forms; each
// test adds its own first two lines. The boxes for levels 2 and 3 are never filled, so their lines
// are empty.
const std::string kTwoLevelBody =
    "Demo: two groups\r\n"
    "===================Number of Factors\r\n"
    "1\r\n"
    "===================Number of Variables\r\n"
    "2\r\n"
    "====================VAR 1\r\n"
    "50\r\n"
    "10\r\n"
    "1\r\n"
    "2\r\n"
    "0\r\n"
    "100\r\n"
    "====================VAR 2\r\n"
    "100\r\n"
    "15\r\n"
    "0.8\r\n"
    "1\r\n"
    "\r\n"
    "200\r\n"
    "====================CORRELATIONS\r\n"
    "  1.0000  0.3000\r\n"
    "  0.3000  1.0000\r\n"
    "===================Number of Levels 1\r\n"
    "2\r\n"
    "===================Number of Levels 2\r\n"
    "\r\n"
    "===================Number of Levels 3\r\n"
    "\r\n"
    "===================Total Rows\r\n"
    "3\r\n"
    "===================Total Columns\r\n"
    "4\r\n"
    "====================CELL 1\r\n"
    "10\r\n"
    "50\r\n"
    "100\r\n"
    "====================CELL 2\r\n"
    "12.5\r\n"
    "55\r\n"
    "105\r\n"
    "===================Seed\r\n"
    "1234\r\n";

TEST(SetupFileTest, SaveFormIsFortyFourLines) {
    const TwoLevelDesign fixture;
    const std::string text = SetupText(*fixture.design, fixture.texts, SetupForm::Save);
    EXPECT_EQ(text, "VORN Input File\r\n===================Title for Output\r\n" + kTwoLevelBody);
    // The body has 42 lines, and the signature and the title label make 44.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 44);
}

TEST(SetupFileTest, RunFormAddsTheTrailer) {
    const TwoLevelDesign fixture;
    const std::string text = SetupText(*fixture.design, fixture.texts, SetupForm::Run);
    EXPECT_EQ(text, "VORN Input File\r\n===================Title for Setupput\r\n" + kTwoLevelBody +
                        "\r\n"
                        "*********************************************************\r\n"
                        "Product (Version 9.9)\r\n"
                        "\u00a9 2001-2002 Someone\r\n"
                        "Contact: someone@example.org\r\n");
    // The trailer adds five lines to the 44: a blank one, the row of stars, and the product,
    // notice and contact lines of the design.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 49);
}

// Boxes and grid cells are written as the windows show them, even when the numbers
// were stored from other texts; the block counts follow the numbers.
TEST(SetupFileTest, TextsComeFromTheWindowsNotTheNumbers) {
    TwoLevelDesign fixture;
    // The box now says 3 while NumVars stays 2. The file must show "3" under the label but still
    // hold two VAR blocks, so the text put in row 3 of the grid below must not appear.
    fixture.texts.SetBoxText(Box::Variables, "3");
    fixture.texts.SetBoxText(Box::Level2, "4");
    fixture.texts.SetBoxText(Box::Seed, "");
    fixture.texts.SetCellText(Grid::VarInfo, 1, 1, "abc");
    fixture.texts.SetCellText(Grid::VarInfo, 1, 3, "never written");
    // The stored mean disagrees with the grid text "abc"; the file must show the text.
    fixture.design->VarParams.PopMean[1] = 99;
    std::string expected = kTwoLevelBody;
    // Each count is the length of the text searched for, with CR and LF as one character each:
    // "Variables" is 9, and CR LF, "2" and CR LF bring it to 14. A wrong count would eat into the
    // next label or leave part of the old value.
    expected.replace(expected.find("Variables\r\n2\r\n"), 14, "Variables\r\n3\r\n");
    expected.replace(expected.find("VAR 1\r\n50\r\n"), 11, "VAR 1\r\nabc\r\n");
    expected.replace(expected.find("Levels 2\r\n\r\n"), 12, "Levels 2\r\n4\r\n");
    expected.replace(expected.find("Seed\r\n1234\r\n"), 12, "Seed\r\n\r\n");
    EXPECT_EQ(SetupText(*fixture.design, fixture.texts, SetupForm::Save),
              "VORN Input File\r\n===================Title for Output\r\n" + expected);
}

// The section between the CORRELATIONS label and the first levels label.
std::string CorrelationSection(const std::string& text) {
    const std::string label = "====================CORRELATIONS\r\n";
    const std::size_t start = text.find(label) + label.size();
    return text.substr(start, text.find("===================Number of Levels 1") - start);
}

TEST(SetupFileTest, CorrelationFieldsAreEightCharactersWithFourDecimals) {
    TwoLevelDesign fixture;
    DesignState& d = *fixture.design;
    d.NumVars = 3;
    // 0.123456 has to be rounded to 0.1235, not cut to 0.1234, and -0.25 shows that the sign takes
    // one of the eight places.
    const double rows[3][3] = {{1, 0.3, -0.25}, {0.3, 1, 0.123456}, {-0.25, 0.123456, 1}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            d.CorrMatrix[i][j] = rows[i - 1][j - 1];
    EXPECT_EQ(CorrelationSection(SetupText(d, fixture.texts, SetupForm::Save)),
              "  1.0000  0.3000 -0.2500\r\n"
              "  0.3000  1.0000  0.1235\r\n"
              " -0.2500  0.1235  1.0000\r\n");

    // The matrix still holds the 3 x 3 values; only NumVars decides how much of it is written.
    d.NumVars = 1;
    EXPECT_EQ(CorrelationSection(SetupText(d, fixture.texts, SetupForm::Save)), "  1.0000\r\n");

    // Out-of-range values, kept after a refused OK, grow their field rather than being
    // cut, and a field that would touch the one before it gets a blank so the file
    // reads back.
    d.NumVars = 3;
    // With four decimals -123.5 takes 9 characters and -10 exactly 8, so neither leaves a blank of
    // its own and each gets one in front. 1000 also takes 9 but starts its row, where no field
    // stands before it.
    d.CorrMatrix[1][2] = -123.5;
    d.CorrMatrix[1][3] = -10;
    d.CorrMatrix[2][1] = 1000;
    EXPECT_EQ(CorrelationSection(SetupText(d, fixture.texts, SetupForm::Save)),
              "  1.0000 -123.5000 -10.0000\r\n"
              "1000.0000  1.0000  0.1235\r\n"
              " -0.2500  0.1235  1.0000\r\n");
}

// With three factors a cell block holds the levels of factors 2 and 3, the size and
// the means; the level of factor 1 (grid column 0) is never written.
TEST(SetupFileTest, ThreeFactorCellBlocksLeaveOutFactorOne) {
    auto design = std::make_unique<DesignState>();
    design->NumFactors = 3;
    design->NumVars = 1;
    // Five rows give four cell blocks. Five columns are three factors, the size and one mean.
    design->TotalRows = 5;
    design->TotalColumns = 5;
    design->CorrMatrix[1][1] = 1;
    MemoryDesignTexts texts;
    // Each text names its column and its cell, so a value written in the wrong place or block
    // shows at once.
    for (int c = 1; c <= 4; ++c) {
        texts.SetCellText(Grid::CellSetup, 0, c, "F1-" + std::to_string(c));
        texts.SetCellText(Grid::CellSetup, 1, c, "F2-" + std::to_string(c));
        texts.SetCellText(Grid::CellSetup, 2, c, "F3-" + std::to_string(c));
        texts.SetCellText(Grid::CellSetup, 3, c, "N-" + std::to_string(c));
        texts.SetCellText(Grid::CellSetup, 4, c, "M-" + std::to_string(c));
    }
    const std::string text = SetupText(*design, texts, SetupForm::Save);
    const std::string label = "===================Total Rows\r\n";
    EXPECT_EQ(text.substr(text.find(label)),
              "===================Total Rows\r\n5\r\n"
              "===================Total Columns\r\n5\r\n"
              "====================CELL 1\r\nF2-1\r\nF3-1\r\nN-1\r\nM-1\r\n"
              "====================CELL 2\r\nF2-2\r\nF3-2\r\nN-2\r\nM-2\r\n"
              "====================CELL 3\r\nF2-3\r\nF3-3\r\nN-3\r\nM-3\r\n"
              "====================CELL 4\r\nF2-4\r\nF3-4\r\nN-4\r\nM-4\r\n"
              "===================Seed\r\n\r\n");
}

}  // namespace
}  // namespace vorn
