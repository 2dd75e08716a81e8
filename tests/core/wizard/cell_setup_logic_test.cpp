/*
 * Checks the logic behind the cell setup editor without a window: a DesignState holds the stored
 * design, and a MemoryDesignTexts holds the boxes and grid cells a user would type in. Opening
 * reads the level boxes and sets Levels, TotalRows and the grid's layout, on which the later steps
 * rely. OK turns the size and mean texts into CellN, CellTable and TotalCases, while the size and
 * mean buttons and Cancel store their values at once. CellTable counts columns from 1 and the grid
 * from 0, so grid column c of row r belongs to CellTable[r][c + 1].
 */
#include "wizard/cell_setup_logic.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "numeric/clock_random.h"

namespace vorn {
namespace {

// GoogleTest builds a new fixture for each test, but not for each pass of a loop inside one. Loops
// over cases therefore go through SetUpDesign or Open, which replace both the design and the
// texts.
class CellSetupTest : public ::testing::Test {
protected:
    // A design that has passed step 1, with the level boxes filled in.
    void SetUpDesign(int num_factors, int num_vars, std::vector<std::string> levels, char separator = '.') {
        // Replacing both objects drops the stored sizes, the layout and the typed cells of an
        // earlier case; Reopen is the helper that keeps them.
        design = std::make_unique<DesignState>();
        texts = MemoryDesignTexts(separator);
        design->NumFactors = num_factors;
        design->NumVars = num_vars;
        // With 2 factors and 2 variables these are 3 and 5. The 5 is also the width of the grid:
        // two level columns, the cell size and two means.
        design->FirstScoreColumn = num_factors + 1;
        design->TotalColumns = num_factors + num_vars + 1;
        const Box boxes[] = {Box::Level1, Box::Level2, Box::Level3};
        // Boxes without an entry in levels are left untouched. There are three boxes, so levels
        // may hold at most three texts.
        for (std::size_t f = 0; f < levels.size(); ++f) {
            texts.SetBoxText(boxes[f], levels[f]);
        }
        for (int v = 1; v <= num_vars; ++v) {
            // Variables count from 1 in these arrays, as factors do in Levels; index 0 is not
            // filled.
            design->VarParams.PopSD[v] = 1.0;
            design->VarParams.Reliability[v] = 1.0;
            design->VarParams.Decimals[v] = 2;
        }
    }
    // SetUpDesign, then the cell setup button, which must open the editor.
    void Open(int num_factors, int num_vars, std::vector<std::string> levels, char separator = '.') {
        SetUpDesign(num_factors, num_vars, std::move(levels), separator);
        // An ASSERT leaves only the function it stands in, so a failure here is recorded but the
        // calling test runs on.
        ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    }
    // The cell setup button again, on the same design, with new levels for factor 1.
    void Reopen(const std::string& level1) {
        texts.SetBoxText(Box::Level1, level1);
        ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    }
    // Row 0 holds the headers and cells start at row 1. Levels take columns 0 to NumFactors - 1,
    // then comes the cell size, then variable v's mean in column NumFactors + v.
    std::string Cell(int column, int row) const { return texts.CellText(Grid::CellSetup, column, row); }
    void Type(int column, int row, const std::string& text) { texts.SetCellText(Grid::CellSetup, column, row, text); }
    int SizeColumn() const { return design->NumFactors; }

    std::unique_ptr<DesignState> design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;
};

// The level text "3" is valid, so the refusal can come only from the missing variables. Nothing is
// laid out: TotalRows keeps its initial 0.
TEST_F(CellSetupTest, ButtonWithoutVariablesShowsTheInformationBox) {
    SetUpDesign(1, 0, {"3"});
    const CellSetupOpenResult result = CellSetupOpen(*design, texts);
    EXPECT_FALSE(result.open);
    EXPECT_EQ(result.info_lines,
              std::vector<std::string>{"You must select a Number of Variables before making changes"});
    EXPECT_EQ(design->TotalRows, 0);
}

// The limits are 8, 4 and 2 levels, so a full design has at most 64 cells. The boxes are checked
// in factor order and the first bad one decides the message and the focus: "9", "5", "3" breaks
// all three limits and reports factor 1.
TEST_F(CellSetupTest, LevelBoxesAreCheckedInFactorOrder) {
    struct Case {
        int factors;
        std::vector<std::string> levels;
        int failing;  // 0: all pass
    };
    // Blanks around a number and a plus sign are accepted, a fraction or an empty text is not.
    // With one factor the texts "x" in boxes 2 and 3 do no harm, because boxes beyond the number
    // of factors are not checked.
    const Case cases[] = {
        {1, {"9"}, 1},
        {1, {"0"}, 1},
        {1, {"-1"}, 1},
        {1, {"x"}, 1},
        {1, {""}, 1},
        {1, {"2.5"}, 1},
        {2, {"8", "5"}, 2},
        {3, {"8", "4", "3"}, 3},
        {3, {"9", "5", "3"}, 1},
        {3, {"2", "0", "x"}, 2},
        {1, {"8", "x", "x"}, 0},
        {3, {"1", "1", "1"}, 0},
        {3, {" 8", "4 ", "+2"}, 0},
    };
    const char* const messages[] = {
        "",
        "You must enter an appropriate integer value for the NUMBER OF LEVELS; that is, the number of LEVELS "
        "for Factor 1 must be 1-8.",
        "You must enter an appropriate integer value for the NUMBER OF LEVELS; that is, the number of LEVELS "
        "for Factor 2 must be 1-4.",
        "You must enter an appropriate integer value for the NUMBER OF LEVELS; that is, the number of LEVELS "
        "for Factor 3 must be 1-2.",
    };
    // Indexed by the failing factor; entry 0 only fills the place and is not read, since the focus
    // is compared for failing cases alone.
    const Box boxes[] = {Box::Level1, Box::Level1, Box::Level2, Box::Level3};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.levels));
        SetUpDesign(c.factors, 2, c.levels);
        // Values that no case would produce, planted to show whether a refused opening writes
        // anything. For "8", "5" the first box passes, yet Levels[1] must still be 5 afterwards:
        // levels are stored only once the needed boxes have passed.
        design->Levels = {0, 5, 6, 7};
        design->TotalRows = 11;
        const CellSetupOpenResult result = CellSetupOpen(*design, texts);
        EXPECT_EQ(result.open, c.failing == 0);
        EXPECT_EQ(result.levels.Ok(), c.failing == 0);
        EXPECT_EQ(result.levels.Message(), messages[c.failing]);
        if (c.failing != 0) {
            EXPECT_EQ(result.focus, boxes[c.failing]);
            EXPECT_EQ(design->Levels, (std::array<Int32, 4>{0, 5, 6, 7}));
            EXPECT_EQ(design->TotalRows, 11);
        }
    }
}

// Factors 2 and 3 are not in this design, so their texts "4" and "2" are ignored and their planted
// levels become 1. That keeps the product of the three levels right: 3 * 1 * 1 cells and a header
// row make 4 rows.
TEST_F(CellSetupTest, OneFactorLayout) {
    SetUpDesign(1, 2, {"3", "4", "2"});
    design->Levels = {0, 8, 4, 2};
    ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    EXPECT_EQ(design->Levels, (std::array<Int32, 4>{0, 3, 1, 1}));
    EXPECT_EQ(design->TotalRows, 4);
    EXPECT_EQ(texts.GridSize(Grid::CellSetup), std::make_pair(4, 4));
    EXPECT_EQ(Cell(0, 0), "FACTOR 1");
    EXPECT_EQ(Cell(1, 0), "CELL SIZE");
    EXPECT_EQ(Cell(2, 0), "VAR 1 MEAN");
    EXPECT_EQ(Cell(3, 0), "VAR 2 MEAN");
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_EQ(Cell(0, 2), "2");
    EXPECT_EQ(Cell(0, 3), "3");
}

// The last factor changes fastest. With 2 by 3 levels, row 4 is the first row of level 2 of factor
// 1, hence "21". A factor with a single level still gets its own column, as in the 3 by 1 by 2
// case.
TEST_F(CellSetupTest, CellsRunWithFactorOneSlowest) {
    struct Case {
        int factors;
        std::vector<std::string> levels;
        std::vector<std::string> rows;  // the level columns of each row, concatenated
    };
    const Case cases[] = {
        {2, {"2", "3"}, {"11", "12", "13", "21", "22", "23"}},
        {3, {"2", "2", "2"}, {"111", "112", "121", "122", "211", "212", "221", "222"}},
        {3, {"3", "1", "2"}, {"111", "112", "211", "212", "311", "312"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factors);
        Open(c.factors, 3, c.levels);
        EXPECT_EQ(design->TotalRows, static_cast<int>(c.rows.size()) + 1);
        // GridSize gives columns first, then rows. The 4 stands for the cell size and the three
        // means.
        EXPECT_EQ(texts.GridSize(Grid::CellSetup), std::make_pair(c.factors + 4, design->TotalRows));
        for (int f = 1; f <= c.factors; ++f) {
            EXPECT_EQ(Cell(f - 1, 0), "FACTOR " + std::to_string(f));
        }
        EXPECT_EQ(Cell(c.factors, 0), "CELL SIZE");
        EXPECT_EQ(Cell(c.factors + 3, 0), "VAR 3 MEAN");
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            std::string levels;
            for (int f = 0; f < c.factors; ++f) {
                levels += Cell(f, static_cast<int>(r) + 1);
            }
            EXPECT_EQ(levels, c.rows[r]) << "row " << r + 1;
        }
    }
}

// Opening again rewrites the layout but neither clears nor checks what was typed, so even "abc"
// survives until OK reads it.
TEST_F(CellSetupTest, OpeningKeepsSizeAndMeanTexts) {
    Open(1, 1, {"2"});
    Type(1, 2, "17");
    Type(2, 1, "abc");
    ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    EXPECT_EQ(Cell(1, 2), "17");
    EXPECT_EQ(Cell(2, 1), "abc");
}

// An empty size counts as 1 and an empty mean as the variable's population mean. The means are set
// after opening, so they must be looked up when OK runs. The defaults are also written into the
// grid, where -100.0 appears as "-100".
TEST_F(CellSetupTest, OkOnEmptyCellsGivesSizeOneAndPopulationMeans) {
    Open(1, 2, {"3"});
    design->VarParams.PopMean[1] = 2.5;
    design->VarParams.PopMean[2] = -100.0;
    const CellSetupOkResult result = CellSetupOk(*design, texts);
    EXPECT_TRUE(result.enable_step3);
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_TRUE(result.conversion.Ok());
    EXPECT_FALSE(result.keep_open);
    EXPECT_EQ(design->TotalCases, 3);
    // The stored sizes are tagged with the row count they were made for: three cells and the
    // header.
    EXPECT_EQ(design->CellSizesRows, 4);
    EXPECT_FALSE(CellSetupShowAgain(*design));
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(design->CellN[r], 1);
        EXPECT_EQ(design->CellTable[r][1], r);
        EXPECT_EQ(design->CellTable[r][2], 1.0);
        EXPECT_EQ(design->CellTable[r][3], 2.5);
        EXPECT_EQ(design->CellTable[r][4], -100.0);
        EXPECT_EQ(Cell(0, r), std::to_string(r));
        EXPECT_EQ(Cell(1, r), "1");
        EXPECT_EQ(Cell(2, r), "2.5");
        EXPECT_EQ(Cell(3, r), "-100");
    }
}

// What counts is the value, not the spelling: "1E1" is 10 and "25.00" is 25, and each is written
// back in its shortest form. Zero is a valid size, and "-0" loses its sign. The total is 10 + 0 +
// 0 + 25 = 35.
TEST_F(CellSetupTest, WholeSizesAreStoredAndWrittenBack) {
    Open(2, 1, {"2", "2"});
    const char* const typed[] = {"1E1", "0", "-0", "25.00"};
    const Int32 counts[] = {10, 0, 0, 25};
    const char* const written[] = {"10", "0", "0", "25"};
    for (int r = 1; r <= 4; ++r) {
        Type(SizeColumn(), r, typed[r - 1]);
    }
    Type(3, 2, "3.250");
    const CellSetupOkResult result = CellSetupOk(*design, texts);
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_EQ(result.invalid_row, 0);
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(design->CellTable[r][3], counts[r - 1]);
        EXPECT_EQ(design->CellN[r], counts[r - 1]);
        EXPECT_EQ(Cell(SizeColumn(), r), written[r - 1]);
    }
    EXPECT_EQ(design->TotalCases, 35);
    EXPECT_EQ(design->CellTable[2][4], 3.25);
    EXPECT_EQ(Cell(3, 2), "3.25");
}

// A negative or fractional size would lose cases (the generator lays out whole cases
// only) while the report listed the typed size, so OK refuses it like a bad text:
// nothing stored, nothing written back, step 3 not enabled, the editor kept open.
TEST_F(CellSetupTest, NegativeOrFractionalSizeIsRefusedAndChangesNothing) {
    // The row is the first bad one, so -1 in row 2 is reported before 0.5 in row 3. The message
    // shows the number read rather than the typed text: "1E-3" comes out as 0.001. An empty size
    // still passes as 1.
    struct Case {
        std::vector<std::string> sizes;  // rows 1..4
        char separator;
        int row;
        const char* shown;
    };
    const Case cases[] = {
        {{"5", "-5", "10", "1"}, '.', 2, "-5"},     {{"2.9", "1", "1", "1"}, '.', 1, "2.9"},
        {{"1", "1", "1", "10.7"}, '.', 4, "10.7"},  {{"1", "1", "-0.5", "1"}, '.', 3, "-0.5"},
        {{"1", "1E-3", "1", "1"}, '.', 2, "0.001"}, {{"1", "-1", "0.5", "1"}, '.', 2, "-1"},
        {{"1", "", "2,5", "1"}, ',', 3, "2,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Open(1, 1, {"4"}, c.separator);
        // This accepted OK stores four cells of size 1. Without it the refused OK below would have
        // no earlier values to leave alone.
        ASSERT_TRUE(CellSetupOk(*design, texts).info_lines.empty());  // every size 1
        const auto table_before = design->CellTable;
        const auto counts_before = design->CellN;
        for (int r = 1; r <= 4; ++r) {
            Type(SizeColumn(), r, c.sizes[r - 1]);
        }
        // A valid mean whose text OK would normally shorten to "7.5". Finding "7.50" afterwards
        // shows that the refusal came before any cell was written back.
        const std::string mean = std::string("7") + c.separator + "50";
        Type(2, 1, mean);
        const CellSetupOkResult result = CellSetupOk(*design, texts);
        EXPECT_EQ(result.info_lines,
                  (std::vector<std::string>{"CELL SIZE in row " + std::to_string(c.row) + " (" + c.shown +
                                                ") is not valid.  Enter a whole number of cases",
                                            " ", "Cell sizes must be whole numbers from 0 up"}));
        EXPECT_EQ(result.invalid_row, c.row);
        EXPECT_TRUE(result.keep_open);
        EXPECT_FALSE(result.enable_step3);
        // The text is a number, so the conversion itself succeeds; the refusal is told through
        // info_lines and invalid_row instead.
        EXPECT_TRUE(result.conversion.Ok());
        EXPECT_EQ(design->CellTable, table_before);
        EXPECT_EQ(design->CellN, counts_before);
        EXPECT_EQ(design->TotalCases, 4);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(Cell(SizeColumn(), r), c.sizes[r - 1]);
        }
        EXPECT_EQ(Cell(2, 1), mean);
    }
}

// The limit itself is allowed: 8 cells of 375 make exactly 3000. The second design has 8 * 4 * 2 =
// 64 cells of 50, which makes 3200.
TEST_F(CellSetupTest, TotalOfThreeThousandIsTheLimit) {
    Open(1, 1, {"8"});
    CellSetupSetAllSizes(*design, texts, 375);
    CellSetupOkResult result = CellSetupOk(*design, texts);
    EXPECT_EQ(design->TotalCases, 3000);
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_FALSE(CellSetupShowAgain(*design));

    Open(3, 2, {"8", "4", "2"});
    CellSetupSetAllSizes(*design, texts, 50);
    result = CellSetupOk(*design, texts);
    EXPECT_EQ(design->TotalCases, 3200);
    EXPECT_EQ(result.info_lines,
              (std::vector<std::string>{"TOTAL SAMPLE SIZE (3200) is too large.  Reduce some of the cell sizes", " ",
                                        "Maximum total sample size is 3000"}));
    // Unlike an invalid size, a total that is too large does not undo the OK: the sizes are stored
    // and step 3 is enabled. CellSetupShowAgain is what brings the editor back.
    EXPECT_TRUE(result.enable_step3);
    EXPECT_FALSE(result.keep_open);
    EXPECT_TRUE(CellSetupShowAgain(*design));
    EXPECT_EQ(Cell(SizeColumn(), 64), "50");
    EXPECT_EQ(design->CellN[64], 50);
}

// OK has to read every cell before it stores one. A number that cannot be read then leaves the
// earlier design whole instead of half replaced.
TEST_F(CellSetupTest, InterruptedOkStoresNothingAndKeepsTheEditorOpen) {
    Open(1, 2, {"3"});
    ASSERT_TRUE(CellSetupOk(*design, texts).conversion.Ok());  // all 1, means 0
    const auto table_before = design->CellTable;
    const auto counts_before = design->CellN;

    Reopen("4");  // a new layout: the old sizes no longer fit
    Type(1, 1, "10.70");
    Type(1, 4, "20");
    Type(2, 2, "5");
    // With a point as the separator, "1,5" is no number. The sizes and the first mean column have
    // been read by the time it is met, so storing while reading would show in the comparisons
    // below.
    Type(3, 3, "1,5");  // the bad cell comes last in column order
    const CellSetupOkResult result = CellSetupOk(*design, texts);
    EXPECT_EQ(result.conversion.Message(), "'1,5' is not a valid floating point value");
    EXPECT_TRUE(result.keep_open);
    EXPECT_FALSE(result.enable_step3);
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_EQ(design->CellTable, table_before);
    EXPECT_EQ(design->CellN, counts_before);
    EXPECT_EQ(design->TotalCases, 3);
    EXPECT_EQ(design->CellSizesRows, 4);
    // CellSizesRows is still 4 while the new layout has 5 rows; this difference marks the stored
    // sizes as belonging to another layout.
    EXPECT_NE(design->CellSizesRows, design->TotalRows);
    EXPECT_EQ(Cell(1, 1), "10.70");
    EXPECT_EQ(Cell(1, 4), "20");
    EXPECT_EQ(Cell(3, 3), "1,5");
}

// The separator applies both to reading and to writing back: "-0,25" is stored as -0.25 and shown
// with its comma again, while "2,0" becomes "2".
TEST_F(CellSetupTest, CommaLocale) {
    Open(1, 1, {"2"}, ',');
    Type(1, 1, "2,0");
    Type(2, 2, "-0,25");
    ASSERT_TRUE(CellSetupOk(*design, texts).conversion.Ok());
    EXPECT_EQ(design->CellTable[2][3], -0.25);
    EXPECT_EQ(Cell(2, 2), "-0,25");
    EXPECT_EQ(Cell(1, 1), "2");
}

// Cancel does not bring back earlier entries. It stores size 1 and the population means for every
// cell, so the sizes of 50 and the typed 99 are gone, and the total is 2 * 3 * 1 = 6.
TEST_F(CellSetupTest, CancelPresetsOneAndEmptiesTheCells) {
    Open(2, 2, {"2", "3"});
    design->VarParams.PopMean[1] = 10.0;
    design->VarParams.PopMean[2] = 20.0;
    CellSetupSetAllSizes(*design, texts, 50);
    Type(2, 1, "99");
    CellSetupCancel(*design, texts);
    EXPECT_EQ(design->CellSizePreset, 1);
    EXPECT_EQ(design->TotalCases, 6);
    EXPECT_EQ(design->CellSizesRows, 7);
    for (int r = 1; r <= 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(design->CellN[r], 1);
        // The expected levels follow from the row number: row 5 has 4 / 3 + 1 = 2 for factor 1 and
        // 4 % 3 + 1 = 2 for factor 2.
        EXPECT_EQ(design->CellTable[r][1], (r - 1) / 3 + 1);
        EXPECT_EQ(design->CellTable[r][2], (r - 1) % 3 + 1);
        EXPECT_EQ(design->CellTable[r][3], 1.0);
        EXPECT_EQ(design->CellTable[r][4], 10.0);
        EXPECT_EQ(design->CellTable[r][5], 20.0);
        EXPECT_EQ(Cell(0, r), std::to_string((r - 1) / 3 + 1));
        // Starting at column 1 includes the factor 2 levels: only the first column and the headers
        // keep their texts.
        for (int column = 1; column <= 4; ++column) {
            EXPECT_EQ(Cell(column, r), "");
        }
    }
    EXPECT_EQ(Cell(1, 0), "FACTOR 2");
    EXPECT_EQ(Cell(4, 0), "VAR 2 MEAN");

    // Cancel again through the menu, with the factor-2 cells now empty, then OK: the
    // levels still come out right.
    CellSetupCancel(*design, texts);
    // The grid text for this level is empty now, so the 2 must be worked out from the layout and
    // not read from the cell.
    EXPECT_EQ(design->CellTable[5][2], 2.0);
    ASSERT_TRUE(CellSetupOk(*design, texts).conversion.Ok());
    EXPECT_EQ(design->CellTable[6][2], 3.0);

    ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    EXPECT_EQ(Cell(1, 5), "2");
}

// A size button needs no OK: the preset, the counts, the table, the total and the texts change
// together. The 3 by 2 layout has 6 cells, so a size of 25 gives a total of 150.
TEST_F(CellSetupTest, SizeButtons) {
    for (const Int32 n : {1, 5, 10, 20, 25, 50}) {
        SCOPED_TRACE(n);
        Open(2, 1, {"3", "2"});
        CellSetupSetAllSizes(*design, texts, n);
        EXPECT_EQ(design->CellSizePreset, n);
        EXPECT_EQ(design->TotalCases, 6 * n);
        EXPECT_EQ(design->CellSizesRows, 7);
        for (int r = 1; r <= 6; ++r) {
            EXPECT_EQ(design->CellN[r], n);
            EXPECT_EQ(design->CellTable[r][3], n);
            EXPECT_EQ(Cell(2, r), std::to_string(n));
        }
    }
}

TEST_F(CellSetupTest, SizeFromRowOne) {
    struct Case {
        const char* row1;
        Int32 size;
    };
    const Case cases[] = {{"", 1}, {" ", 1}, {"12.9", 12}, {"7.9", 7}, {" 40 ", 40}, {"-2.5", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row1);
        Open(1, 1, {"4"});
        Type(1, 1, c.row1);
        EXPECT_TRUE(CellSetupSetSizesFromRow1(*design, texts).Ok());
        EXPECT_EQ(design->CellSizePreset, c.size);
        EXPECT_EQ(design->TotalCases, 4 * c.size);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(design->CellN[r], c.size);
            EXPECT_EQ(Cell(1, r), std::to_string(c.size));
        }
    }

    Open(1, 1, {"4"});
    CellSetupSetAllSizes(*design, texts, 5);
    Type(1, 1, "two");
    // The number is read before anything changes: the bad text stays in row 1, the other rows keep
    // 5, and the total stays 4 * 5 = 20.
    const Expected<void> refused = CellSetupSetSizesFromRow1(*design, texts);
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Message(), "'two' is not a valid floating point value");
    EXPECT_EQ(design->TotalCases, 20);
    EXPECT_EQ(Cell(1, 1), "two");
    EXPECT_EQ(Cell(1, 2), "5");
}

// Typed means are overwritten, the 7 included, and the table is filled without an OK. Very large
// values are shown with an exponent.
TEST_F(CellSetupTest, DefaultMeans) {
    Open(1, 2, {"2"});
    design->VarParams.PopMean[1] = 0.5;
    design->VarParams.PopMean[2] = 1e20;
    Type(2, 2, "7");
    CellSetupSetDefaultMeans(*design, texts);
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(design->CellTable[r][3], 0.5);
        EXPECT_EQ(design->CellTable[r][4], 1e20);
        EXPECT_EQ(Cell(2, r), "0.5");
        EXPECT_EQ(Cell(3, r), "1E20");
    }
    EXPECT_EQ(Cell(1, 1), "");  // sizes untouched
}

// The clock generator's recurrence, written out: state := state * 134775813 + 1 mod 2^32.
double NextLcgReal(std::uint32_t& state) {
    // Unsigned 32-bit arithmetic wraps around, which supplies the reduction mod 2^32.
    state = state * 134775813u + 1u;
    // Dividing by 2^32 gives a value from 0 up to but not including 1.
    return state / 4294967296.0;
}

TEST_F(CellSetupTest, RandomMeansDrawUThenTPerCellVariableByVariable) {
    Open(1, 2, {"3"});
    design->VarParams.PopMean[1] = 50.0;
    design->VarParams.PopSD[1] = 10.0;
    design->VarParams.PopMean[2] = -1000.0;
    design->VarParams.PopSD[2] = 0.5;
    design->VarParams.Decimals[2] = 3;
    const std::uint32_t seed = 987654321u;
    ClockRandom random(seed);
    CellSetupSetRandomMeans(*design, texts, random);

    std::uint32_t state = seed;
    int negatives = 0;
    for (int v = 1; v <= 2; ++v) {
        for (int r = 1; r <= 3; ++r) {
            SCOPED_TRACE(std::to_string(v) + "/" + std::to_string(r));
            long double u = NextLcgReal(state);
            const double t = NextLcgReal(state);
            if (t < 0.5) {
                u = -u;
                ++negatives;
            }
            const double mean = static_cast<double>(design->VarParams.PopMean[v] + u * design->VarParams.PopSD[v]);
            EXPECT_DOUBLE_EQ(design->CellTable[r][2 + v], mean);
            const std::string text = Cell(1 + v, r);
            const int decimals = v == 1 ? 2 : 3;
            ASSERT_NE(text.find('.'), std::string::npos);
            EXPECT_EQ(text.size() - text.find('.') - 1, static_cast<std::size_t>(decimals)) << text;
            // Rounding to d decimals moves a value by at most half a unit of the last place, 0.005
            // for variable 1 and 0.0005 for variable 2; the 1e-9 allows for floating-point error.
            EXPECT_NEAR(std::strtod(text.c_str(), nullptr), mean, 0.5 * std::pow(10.0, -decimals) + 1e-9) << text;
        }
    }
    // Equal states mean that the generator was advanced by the same 2 * 3 * 2 = 12 draws, with
    // none left over.
    EXPECT_EQ(random.State(), state);
    // Makes sure that this seed exercises both signs among the six cells.
    EXPECT_GT(negatives, 0);
    EXPECT_LT(negatives, 6);
}

TEST_F(CellSetupTest, RandomMeansStayWithinOneSDAndShowTwoDecimals) {
    Open(3, 1, {"8", "4", "2"}, ',');
    design->VarParams.PopMean[1] = 50.0;
    design->VarParams.PopSD[1] = 10.0;
    ClockRandom random(12345u);
    CellSetupSetRandomMeans(*design, texts, random);
    // The leading 6 is needed because a mean just below 60 can be rounded to "60,00". The pattern
    // alone would let 69,99 through, so the stored values are compared with 40 and 60 as well.
    const std::regex two_decimals(R"([4-6][0-9],[0-9][0-9])");
    for (int r = 1; r <= 64; ++r) {
        const std::string text = Cell(4, r);
        EXPECT_TRUE(std::regex_match(text, two_decimals)) << text;
        EXPECT_GE(design->CellTable[r][5], 40.0);
        EXPECT_LE(design->CellTable[r][5], 60.0);
    }

    CellSetupSetRandomMeans(*design, texts);  // clock-seeded
    for (int r = 1; r <= 64; ++r) {
        EXPECT_TRUE(std::regex_match(Cell(4, r), two_decimals)) << Cell(4, r);
    }
}

// CellSizesRows is 0 until sizes are stored, then 3 for two levels. Opening with five levels
// raises TotalRows to 6 but leaves the tag at 3; Cancel stores sizes for the new layout and brings
// the two together again.
TEST_F(CellSetupTest, CellSizesRowsFollowsTheLayoutTheSizesWereStoredFor) {
    Open(1, 1, {"2"});
    EXPECT_EQ(design->CellSizesRows, 0);
    ASSERT_TRUE(CellSetupOk(*design, texts).conversion.Ok());
    EXPECT_EQ(design->CellSizesRows, design->TotalRows);
    Reopen("5");
    EXPECT_NE(design->CellSizesRows, design->TotalRows);
    CellSetupCancel(*design, texts);
    EXPECT_EQ(design->CellSizesRows, 6);
}

}  // namespace
}  // namespace vorn
