/*
 * Checks the logic behind the correlation editor, with a DesignState for the stored matrices and a
 * MemoryDesignTexts for the grid. The user types below the diagonal; PrepareCorrGrid fills in the
 * headers, the diagonal and the marked cells above it. CorrOk reads the lower cells into
 * CorrMatrix and, when all could be read, copies them to GenCorrMatrix, the matrix the generator
 * factors. The fill buttons and Cancel change texts and matrices to differing extents, and much of
 * what follows pins down which of the two matrices each one touches.
 */
#include "wizard/corr_logic.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {
namespace {

// Tests that loop over cases call SetUpDesign in each pass, which replaces the design and the
// texts, so no matrix entry or flag carries over.
class CorrTest : public ::testing::Test {
protected:
    void SetUpDesign(int num_vars, char separator = '.') {
        design = std::make_unique<DesignState>();
        texts = MemoryDesignTexts(separator);
        design->NumFactors = 1;
        design->NumVars = num_vars;
        // One column and one row more than there are variables, for the headers. The grid is sized
        // here because several tests call CorrOk without preparing the grid first.
        texts.SetGridSize(Grid::Correlations, num_vars + 1, num_vars + 1);
    }
    // The column comes first, and the matrices are indexed in the same order: the lower cell of
    // variables 1 and 3 is Cell(1, 3) and CorrMatrix[1][3].
    std::string Cell(int column, int row) const { return texts.CellText(Grid::Correlations, column, row); }
    void Type(int column, int row, const std::string& text) {
        texts.SetCellText(Grid::Correlations, column, row, text);
    }
    // Fills the lower triangle from a list in lower-cell order: (1,2), (1,3), ..., (2,3), ...
    void TypeLower(const std::vector<std::string>& values) {
        std::size_t i = 0;
        for (int c = 1; c < design->NumVars; ++c) {
            for (int r = c + 1; r <= design->NumVars; ++r) {
                // The list needs n (n - 1) / 2 texts, 3 for three variables and 6 for four; at()
                // throws if there are too few.
                Type(c, r, values.at(i++));
            }
        }
    }

    std::unique_ptr<DesignState> design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;
};

// Twelve variables cover both the padded numbers ("09") and the two-digit ones. Preparing the grid
// keeps what stands in the lower cells, typed or empty, but replaces the text above the diagonal.
TEST_F(CorrTest, PrepareWritesHeadersDiagonalAndUpperCells) {
    SetUpDesign(12);
    Type(1, 2, "0.3");
    Type(3, 1, "typed above");
    PrepareCorrGrid(*design, texts);
    EXPECT_EQ(texts.GridSize(Grid::Correlations), std::make_pair(13, 13));
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_EQ(Cell(0, 1), "Variable 01");
    EXPECT_EQ(Cell(0, 9), "Variable 09");
    EXPECT_EQ(Cell(0, 10), "Variable 10");
    EXPECT_EQ(Cell(1, 0), "VAR_01");
    EXPECT_EQ(Cell(12, 0), "VAR_12");
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(Cell(k, k), "1.0000");
    }
    EXPECT_EQ(Cell(3, 1), "XXXXXX");
    EXPECT_EQ(Cell(12, 11), "XXXXXX");
    EXPECT_EQ(Cell(1, 2), "0.3");
    EXPECT_EQ(Cell(2, 12), "");
}

// An empty lower cell counts as a correlation of 0. The planted 0.7 shows that the generator's
// matrix is replaced on both sides of the diagonal, not just where the user types.
TEST_F(CorrTest, OkOnEmptyLowerTriangleGivesIdentity) {
    SetUpDesign(3);
    PrepareCorrGrid(*design, texts);
    design->GenCorrMatrix[2][1] = 0.7;
    const CorrOkResult result = CorrOk(*design, texts);
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= 3; ++r) {
            const double expected = c == r ? 1.0 : 0.0;
            EXPECT_EQ(design->CorrMatrix[c][r], expected);
            EXPECT_EQ(design->GenCorrMatrix[c][r], expected);
            // OK writes numbers in their shortest form, so the prepared "1.0000" and "XXXXXX" give
            // way to "1" and "0".
            EXPECT_EQ(Cell(c, r), c == r ? "1" : "0");
        }
    }
    EXPECT_TRUE(design->CorrAccepted);
    EXPECT_FALSE(result.show_again);
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_TRUE(result.conversion.Ok());
}

// The range from -1 to 1 includes its ends. A value outside it is flagged but still stored in both
// matrices and written back, so the user finds it in the grid when the editor returns. Written
// back, 0.0001 stays a plain decimal while 0.00005 turns into "5E-5".
TEST_F(CorrTest, OkRangeCheckAndWriteBack) {
    struct Case {
        const char* typed;
        double value;
        const char* written;
        bool valid;
    };
    const Case cases[] = {
        {"-1", -1.0, "-1", true},
        {"1", 1.0, "1", true},
        {"-1.0001", -1.0001, "-1.0001", false},
        {"1.0001", 1.0001, "1.0001", false},
        {"0.50", 0.5, "0.5", true},
        {"0.000001", 1e-6, "1E-6", true},
        {"0.00005", 5e-5, "5E-5", true},
        {"0.0001", 0.0001, "0.0001", true},
        {" 2e-1 ", 0.2, "0.2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUpDesign(2);
        Type(1, 2, c.typed);
        const CorrOkResult result = CorrOk(*design, texts);
        EXPECT_EQ(design->CorrMatrix[1][2], c.value);
        EXPECT_EQ(design->CorrMatrix[2][1], c.value);
        EXPECT_EQ(design->GenCorrMatrix[1][2], c.value);
        EXPECT_EQ(Cell(1, 2), c.written);
        // The cell above the diagonal shows the mirrored value after OK.
        EXPECT_EQ(Cell(2, 1), c.written);
        EXPECT_EQ(design->InputInvalid, !c.valid);
        EXPECT_EQ(result.show_again, !c.valid);
        if (c.valid) {
            // -1 and 1 are accepted; the generator reproduces them, so no warning either.
            EXPECT_TRUE(result.info_lines.empty());
            EXPECT_FALSE(design->InputInvalid);
        } else {
            EXPECT_EQ(result.info_lines, std::vector<std::string>{"At least one correlation is not valid"});
            EXPECT_EQ(design->InputMessage, "At least one correlation is not valid");
        }
    }
}

// Two of the three values are out of range, yet all three are stored and the message appears once.
TEST_F(CorrTest, InvalidValueDoesNotStopTheScanAndStaysStored) {
    SetUpDesign(3);
    PrepareCorrGrid(*design, texts);
    TypeLower({"2", "0.3", "-1.5"});
    const CorrOkResult result = CorrOk(*design, texts);
    EXPECT_TRUE(result.show_again);
    EXPECT_EQ(result.info_lines.size(), 1u);
    // A correlation of 2 would make the second pivot 1 - 2 * 2 = -3. The empty list shows that the
    // range message takes the place of the warning about the matrix, not that the matrix is sound.
    EXPECT_TRUE(result.not_positive_definite_vars.empty());
    EXPECT_EQ(design->CorrMatrix[3][1], 0.3);
    EXPECT_EQ(design->GenCorrMatrix[2][3], -1.5);
    EXPECT_EQ(design->GenCorrMatrix[1][2], 2.0);
    // Rewritten body: diagonal 1, mirrored values above it, no "XXXXXX".
    EXPECT_EQ(Cell(2, 2), "1");
    EXPECT_EQ(Cell(2, 1), "2");
    EXPECT_EQ(Cell(3, 1), "0.3");
    EXPECT_EQ(Cell(3, 2), "-1.5");
}

// Only the lower cells are read, so "abc" on the diagonal is no conversion error and 0.9 above it
// is replaced by the mirrored 0.25.
TEST_F(CorrTest, TextOnOrAboveTheDiagonalIsIgnored) {
    SetUpDesign(2);
    Type(1, 1, "abc");
    Type(2, 1, "0.9");
    Type(1, 2, "0.25");
    EXPECT_TRUE(CorrOk(*design, texts).conversion.Ok());
    EXPECT_EQ(design->CorrMatrix[1][1], 1.0);
    EXPECT_EQ(design->CorrMatrix[2][1], 0.25);
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(2, 1), "0.25");
}

// Step 2 depends on there being a factor and on accepted variable parameters. The typed text plays
// no part: "5" is out of range and "abc" is no number, and both still enable it.
TEST_F(CorrTest, StepTwoRuleIsDecidedBeforeAnyCheck) {
    struct Case {
        int factors;
        bool var_params_accepted;
        const char* typed;
        bool enable;
    };
    const Case cases[] = {
        {1, true, "0.5", true},  {1, true, "5", true},   {1, false, "0.5", false},
        {0, true, "0.5", false}, {1, true, "abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUpDesign(2);
        design->NumFactors = c.factors;
        design->VarParamsAccepted = c.var_params_accepted;
        Type(1, 2, c.typed);
        EXPECT_EQ(CorrOk(*design, texts).enable_step2, c.enable);
        EXPECT_TRUE(design->CorrAccepted);
    }
}

// Reading goes (1,2), (1,3), (2,3) and stops at "x". By then 0.2 is stored on both sides of the
// diagonal, while (1,3) keeps its old 0.7 and (2,3) is never reached.
TEST_F(CorrTest, TextThatIsNoNumberKeepsTheCellsReadBefore) {
    SetUpDesign(3);
    PrepareCorrGrid(*design, texts);
    design->CorrMatrix[1][3] = 0.7;
    design->GenCorrMatrix[1][2] = 0.1;
    TypeLower({"0.2", "x", "0.4"});
    const CorrOkResult result = CorrOk(*design, texts);
    EXPECT_EQ(result.conversion.Message(), "'x' is not a valid floating point value");
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_FALSE(result.show_again);
    // Acceptance is recorded before the cells are read, so it stands even though the reading broke
    // off.
    EXPECT_TRUE(design->CorrAccepted);
    EXPECT_EQ(design->CorrMatrix[1][2], 0.2);
    EXPECT_EQ(design->CorrMatrix[2][1], 0.2);
    EXPECT_EQ(design->CorrMatrix[1][3], 0.7);
    EXPECT_EQ(design->CorrMatrix[2][3], 0.0);
    // The generator's matrix is filled only after all cells have been read, so it keeps its old
    // value here although CorrMatrix already holds 0.2.
    EXPECT_EQ(design->GenCorrMatrix[1][2], 0.1);
    EXPECT_EQ(Cell(2, 2), "1.0000");  // not rewritten
    EXPECT_EQ(Cell(1, 2), "0.2");

    // An invalid value read before the bad cell keeps the editor coming back.
    SetUpDesign(3);
    TypeLower({"3", "x", "0.4"});
    // The 3 was flagged before the reading stopped, and that flag alone asks for the editor again;
    // the unreadable text did not do so above.
    EXPECT_TRUE(CorrOk(*design, texts).show_again);
    EXPECT_TRUE(design->InputInvalid);
}

// Cancel withdraws the acceptance, clears the invalid flag and sets the generator's matrix to the
// identity. CorrMatrix keeps the last values read, even the invalid 5.
TEST_F(CorrTest, CancelResetsGeneratorMatrixButKeepsAcceptedOne) {
    SetUpDesign(3);
    PrepareCorrGrid(*design, texts);
    TypeLower({"0.5", "5", "0.4"});
    ASSERT_TRUE(CorrOk(*design, texts).show_again);
    // Planted to find the edge of the reset: with three variables it covers rows and columns 1 to
    // 4, so [4][4] becomes 1 and [5][5] stays 0.
    design->GenCorrMatrix[4][4] = 0.0;
    design->GenCorrMatrix[5][5] = 0.0;

    const CorrCancelResult result = CorrCancel(*design, texts);
    EXPECT_TRUE(result.disable_cell_means);
    EXPECT_FALSE(design->CorrAccepted);
    EXPECT_FALSE(design->InputInvalid);
    for (int c = 1; c <= 4; ++c) {
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(design->GenCorrMatrix[c][r], c == r ? 1.0 : 0.0);
        }
    }
    EXPECT_EQ(design->GenCorrMatrix[5][5], 0.0);  // only the first n + 1 rows and columns
    EXPECT_EQ(design->CorrMatrix[1][2], 0.5);
    EXPECT_EQ(design->CorrMatrix[3][1], 5.0);
    // The whole body is emptied, the diagonal and the upper cells included; the headers stay.
    // Preparing the grid again, below, brings the fixed texts back.
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(Cell(c, r), "");
        }
    }
    EXPECT_EQ(Cell(0, 2), "Variable 02");
    EXPECT_EQ(Cell(3, 0), "VAR_03");

    PrepareCorrGrid(*design, texts);
    EXPECT_EQ(Cell(2, 2), "1.0000");
    EXPECT_EQ(Cell(3, 1), "XXXXXX");
}

// With 36 variables, resetting n + 1 rows and columns would reach index 37. The last variable's
// row must still come out as part of an identity matrix.
TEST_F(CorrTest, CancelWithThirtySixVariablesStaysInsideTheMatrix) {
    SetUpDesign(36);
    CorrCancel(*design, texts);
    EXPECT_EQ(design->GenCorrMatrix[36][36], 1.0);
    EXPECT_EQ(design->GenCorrMatrix[36][35], 0.0);
}

// The text of cell (1,2) is copied to the other lower cells with four decimals, an empty one as 0.
// There is no range check at this point, so 2 is copied as well.
TEST_F(CorrTest, SetAllToR12) {
    struct Case {
        const char* typed;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"", 0.0, "0.0000"}, {"0.35", 0.35, "0.3500"}, {"-0.12346", -0.12346, "-0.1235"}, {"2", 2.0, "2.0000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetUpDesign(3);
        PrepareCorrGrid(*design, texts);
        design->CorrMatrix[2][1] = 0.9;
        Type(1, 2, c.typed);
        EXPECT_TRUE(CorrSetAllR12(*design, texts).Ok());
        // The stored value keeps its full precision: -0.12346 here, though the cell shows
        // "-0.1235".
        EXPECT_EQ(design->CorrMatrix[1][2], c.value);
        // Of the matrices, just this one entry of CorrMatrix changes. Its mirror keeps the planted
        // 0.9, and the generator's matrix and the other pairs are left for OK to fill from the
        // texts.
        EXPECT_EQ(design->CorrMatrix[2][1], 0.9);
        EXPECT_EQ(design->GenCorrMatrix[1][2], 0.0);
        EXPECT_EQ(design->CorrMatrix[1][3], 0.0);
        EXPECT_EQ(Cell(1, 2), c.shown);
        EXPECT_EQ(Cell(1, 3), c.shown);
        EXPECT_EQ(Cell(2, 3), c.shown);
        EXPECT_EQ(Cell(2, 2), "1.0000");
        EXPECT_EQ(Cell(2, 1), "XXXXXX");
    }
}

// The text is read before anything is written, so a bad one leaves the stored 0.4 and the other
// cells as they were.
TEST_F(CorrTest, SetAllToR12WithBadTextChangesNothing) {
    SetUpDesign(3);
    design->CorrMatrix[1][2] = 0.4;
    Type(1, 2, "r12");
    Type(1, 3, "0.1");
    const Expected<void> refused = CorrSetAllR12(*design, texts);
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Message(), "'r12' is not a valid floating point value");
    EXPECT_EQ(design->CorrMatrix[1][2], 0.4);
    EXPECT_EQ(Cell(1, 2), "r12");
    EXPECT_EQ(Cell(1, 3), "0.1");
}

// Unlike the copy of r12, a fixed fill sets both matrices in full, with 1 on the diagonal, and
// needs no OK to take effect. The texts have four decimals and the cells above the diagonal keep
// their mark.
TEST_F(CorrTest, FixedFillsSetBothMatricesAndFourDecimalTexts) {
    for (const double x : {0.0, 0.5}) {
        SCOPED_TRACE(x);
        SetUpDesign(3);
        PrepareCorrGrid(*design, texts);
        CorrSetAll(*design, texts, x);
        const std::string shown = x == 0.0 ? "0.0000" : "0.5000";
        for (int c = 1; c <= 3; ++c) {
            for (int r = 1; r <= 3; ++r) {
                const double expected = c == r ? 1.0 : x;
                EXPECT_EQ(design->CorrMatrix[c][r], expected);
                EXPECT_EQ(design->GenCorrMatrix[c][r], expected);
            }
        }
        EXPECT_EQ(Cell(1, 2), shown);
        EXPECT_EQ(Cell(2, 3), shown);
        EXPECT_EQ(Cell(1, 1), "1.0000");
        EXPECT_EQ(Cell(3, 1), "XXXXXX");
    }
}

// The filled texts must be readable by OK under the same separator: "0,5000" is read as 0.5 and
// written back as "0,5". A point is then no separator, so "0.5" is refused as a number.
TEST_F(CorrTest, CommaLocaleFillsWithCommasAndReadsThemBack) {
    SetUpDesign(3, ',');
    CorrSetAll(*design, texts, 0.5);
    EXPECT_EQ(Cell(1, 3), "0,5000");
    const CorrOkResult ok = CorrOk(*design, texts);
    EXPECT_TRUE(ok.conversion.Ok());
    EXPECT_FALSE(ok.show_again);
    EXPECT_EQ(design->CorrMatrix[3][1], 0.5);
    EXPECT_EQ(Cell(1, 3), "0,5");

    Type(1, 2, "0.5");
    EXPECT_EQ(CorrOk(*design, texts).conversion.Message(), "'0.5' is not a valid floating point value");
}

// The same seed must give the same matrix, with one deviate for each lower cell. Seeds 0 and 1
// therefore share their expected values.
TEST_F(CorrTest, RandomFillDrawsTheReproducibleSourceInColumnOrder) {
    // The first three uniform deviates of the states -1 and -12345; seed 0 counts as 1.
    struct Case {
        Int32 seed;
        std::array<double, 3> values;
        std::array<const char*, 3> shown;
    };
    const Case cases[] = {
        {1, {0.2853808991, 0.2533581893, 0.09346853101}, {"0.2854", "0.2534", "0.0935"}},
        {0, {0.2853808991, 0.2533581893, 0.09346853101}, {"0.2854", "0.2534", "0.0935"}},
        {12345, {0.02719932390, 0.05895277625, 0.2391678683}, {"0.0272", "0.0590", "0.2392"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        SetUpDesign(3);
        CorrSetAllRandomly(*design, texts, c.seed);
        // The seed is recorded as it was given: 0 stays 0, although the draws are those of seed 1.
        EXPECT_EQ(design->CorrFillSeed, c.seed);
        // Lower-cell order: (1,2), (1,3), (2,3).
        const int cols[] = {1, 1, 2};
        const int rows[] = {2, 3, 3};
        for (int i = 0; i < 3; ++i) {
            // The expected values are listed to at least ten decimals, so half a unit of the
            // tenth, 5e-11, is the closest they can be compared.
            EXPECT_NEAR(design->CorrMatrix[cols[i]][rows[i]], c.values[i], 5e-11);
            // The mirrored entry and the generator's matrix are copies of the drawn value, hence
            // the exact comparison. They hold the full value, not the four decimals shown.
            EXPECT_EQ(design->CorrMatrix[rows[i]][cols[i]], design->CorrMatrix[cols[i]][rows[i]]);
            EXPECT_EQ(design->GenCorrMatrix[cols[i]][rows[i]], design->CorrMatrix[cols[i]][rows[i]]);
            EXPECT_EQ(Cell(cols[i], rows[i]), c.shown[i]);
        }
        EXPECT_EQ(design->CorrMatrix[2][2], 1.0);
        EXPECT_GT(design->CorrFillState, 0);  // advanced from -seed
    }
}

// Without a seed argument one is chosen from 0 to 9999999 and recorded in CorrFillSeed. The values
// differ from run to run, so only their range and the width of the texts can be tested.
TEST_F(CorrTest, ClockSeededRandomFillStaysInRange) {
    SetUpDesign(6);
    CorrSetAllRandomly(*design, texts);
    EXPECT_GE(design->CorrFillSeed, 0);
    EXPECT_LE(design->CorrFillSeed, 9999999);
    for (int c = 1; c < 6; ++c) {
        for (int r = c + 1; r <= 6; ++r) {
            EXPECT_GT(design->CorrMatrix[c][r], 0.0);
            EXPECT_LT(design->CorrMatrix[c][r], 1.0);
            // A digit, the separator and four decimals make six characters.
            EXPECT_EQ(Cell(c, r).size(), 6u);
        }
    }
}

// Blanking concerns the texts alone: both matrices keep 0.5 until another step replaces them.
TEST_F(CorrTest, ResetAllToBlankEmptiesLowerCellsAndRewritesTheRest) {
    SetUpDesign(3);
    CorrSetAll(*design, texts, 0.5);
    // This OK turns the diagonal into "1" and the upper cells into "0.5". Without it the fixed
    // texts would still be in place from the fill, and the checks below would not show that the
    // reset writes them.
    ASSERT_FALSE(CorrOk(*design, texts).show_again);
    CorrResetAllToBlank(*design, texts);
    EXPECT_EQ(Cell(1, 2), "");
    EXPECT_EQ(Cell(2, 3), "");
    EXPECT_EQ(Cell(2, 2), "1.0000");
    EXPECT_EQ(Cell(3, 2), "XXXXXX");
    EXPECT_EQ(Cell(0, 3), "Variable 03");
    EXPECT_EQ(design->CorrMatrix[1][2], 0.5);
    EXPECT_EQ(design->GenCorrMatrix[1][2], 0.5);
}

// Such a matrix is accepted with a warning: the editor does not return and the input is not
// flagged invalid. The warning names the affected variables, the pairs whose generated correlation
// differs from the requested one, and the exact combinations that result.
TEST_F(CorrTest, MatrixThatIsNotPositiveDefiniteIsAcceptedWithAWarning) {
    struct Case {
        int n;
        std::vector<std::string> lower;
        std::vector<int> affected;
        const char* names;
        // The pairs whose generated correlation differs; the figures from R, factoring
        // with the zeroed columns and scaling L L' to a unit diagonal (cov2cor).
        std::vector<std::string> pairs;
        // What the zeroed columns made of the variables: with column 3 zeroed,
        // z3 = .9 z1 + (-1.71 / .19) (z2 - .9 z1) = 9 z1 - 9 z2 and
        // z4 = .9 z1 + (-.81 / .19) (z2 - .9 z1) = 4.7368 z1 - 4.2632 z2. (The design's
        // reliabilities are 0 here, so no SD is compared.)
        std::vector<std::string> made;
    };
    // For 0.9, 0.9 and -0.9 the second pivot is 1 - 0.81 = 0.19 and the third 0.19 - 1.71 * 1.71 /
    // 0.19 = -15.2. With that column zeroed, variable 3 has variance 0.81 + 15.39 = 16.2, and its
    // correlation with variable 1 becomes 0.9 / sqrt(16.2) = 0.2236. In the four-variable case the
    // pair 2 and 4 is not listed, because its generated correlation is still the requested 0: 0.9
    // * 0.9 - 0.81.
    const Case cases[] = {
        // Correlated at exactly 1: the second pivot is exactly 0, and the zeroed column
        // still gives the data that correlation, so there is nothing to warn about.
        {2, {"1"}, {}, "", {}, {}},
        {4, {"1", "0", "0", "0", "0", "1"}, {}, "", {}, {}},
        // 0.9, 0.9 and -0.9 cannot hold together: the third pivot is negative.
        {3,
         {"0.9", "0.9", "-0.9"},
         {3},
         "Variables affected: Var03",
         {"Var01 with Var03: requested 0.9000, generated 0.2236",
          "Var02 with Var03: requested -0.9000, generated -0.2236"},
         {"Var03 is an exact combination of others: z03 = 9.0000 z01 - 9.0000 z02",
          "(z: the true scores in units of their requested SDs)"}},
        // Variable 4 follows 1 and 2 closely, so the fault in 3 reaches it too.
        {4,
         {"0.9", "0.9", "0.9", "-0.9", "0", "0"},
         {3, 4},
         "Variables affected: Var03, Var04",
         {"Var01 with Var03: requested 0.9000, generated 0.2236",
          "Var01 with Var04: requested 0.9000, generated 0.4359",
          "Var02 with Var03: requested -0.9000, generated -0.2236",
          "Var03 with Var04: requested 0.0000, generated 0.9747"},
         {"Var03 is an exact combination of others: z03 = 9.0000 z01 - 9.0000 z02",
          "Var04 is an exact combination of others: z04 = 4.7368 z01 - 4.2632 z02",
          "(z: the true scores in units of their requested SDs)"}},
        {3, {"0.5", "0.5", "0.5"}, {}, "", {}, {}},
        {3, {"", "", ""}, {}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SetUpDesign(c.n);
        TypeLower(c.lower);
        const CorrOkResult result = CorrOk(*design, texts);
        EXPECT_EQ(result.not_positive_definite_vars, c.affected);
        EXPECT_FALSE(design->InputInvalid);
        EXPECT_FALSE(result.show_again);
        EXPECT_TRUE(design->CorrAccepted);
        if (c.affected.empty()) {
            EXPECT_TRUE(result.info_lines.empty());
        } else {
            ASSERT_FALSE(result.info_lines.empty());
            EXPECT_NE(result.info_lines.front().find("not positive definite"), std::string::npos);
            // The names are the third line; the pairs and then the combinations follow. The
            // three-variable case gives 3 + 2 + 2 = 7 lines. The count is asserted first because
            // the iterators below would run past the end of a shorter list.
            ASSERT_EQ(result.info_lines.size(), 3 + c.pairs.size() + c.made.size());
            EXPECT_EQ(result.info_lines[2], c.names);
            const auto made = result.info_lines.begin() + 3 + static_cast<std::ptrdiff_t>(c.pairs.size());
            EXPECT_EQ(std::vector<std::string>(result.info_lines.begin() + 3, made), c.pairs);
            EXPECT_EQ(std::vector<std::string>(made, result.info_lines.end()), c.made);
        }
        // The matrix the generator factors is left as accepted.
        EXPECT_EQ(design->GenCorrMatrix[2][1], design->CorrMatrix[2][1]);
    }
}

}  // namespace
}  // namespace vorn
