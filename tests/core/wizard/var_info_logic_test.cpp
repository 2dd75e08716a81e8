/*
 * Tests the logic behind a grid in which each variable has a row of mean, standard deviation,
 * reliability, decimals and score limits. Each test types text into an in-memory grid, calls one
 * action (prepare, OK, cancel, a default button or a copy button), then checks both the cells and
 * the numbers in the design. OK carries data both ways: it parses a row's text into the design,
 * then writes the accepted numbers back as text. The two sides can differ, since a refused value
 * is still stored and copied text is not parsed until OK. Rows and design arrays count variables
 * from 1.
 */
#include "wizard/var_info_logic.h"

#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {
namespace {

// Grid columns of the data cells; column 0 holds the row label. The numbers must equal the values
// of VarColumn, because the tests cast that enum to int and compare it with these.
constexpr int kPopMean = 1, kPopSD = 2, kReliability = 3, kDecimals = 4, kMinScore = 5, kMaxScore = 6;

// The design and the grid texts are shared by the helpers below. Tests that loop over cases
// replace both objects for each case, so that nothing stored or typed by one case reaches the
// next.
class VarInfoTest : public ::testing::Test {
protected:
    // Must run again after the design or the texts are replaced, since the counts, separator and
    // grid size go with the old objects. The grid gets one row more than there are variables
    // because row 0 holds the headers.
    void SetUpDesign(int num_factors, int num_vars, char separator = '.') {
        texts.SetDecimalSeparator(separator);
        design->NumFactors = num_factors;
        design->NumVars = num_vars;
        texts.SetGridSize(Grid::VarInfo, kVarInfoColumns, num_vars + 1);
    }
    std::string Cell(int column, int row) const { return texts.CellText(Grid::VarInfo, column, row); }
    void Type(int column, int row, const std::string& text) { texts.SetCellText(Grid::VarInfo, column, row, text); }
    // Returns the six data cells without the label, so array index 0 is column 1.
    std::array<std::string, 6> Row(int row) const {
        return {Cell(1, row), Cell(2, row), Cell(3, row), Cell(4, row), Cell(5, row), Cell(6, row)};
    }

    std::unique_ptr<DesignState> design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;
};

using DefaultRow = std::array<std::string, 6>;
// What OK writes into a row left empty. The two score limits stay blank because a limit of NoLimit
// is shown as empty text, not as its number.
const DefaultRow kDefaultTexts{"0", "1", "1", "2", "", ""};

// Preparing may rewrite row 0 and column 0 only. The 7.5 typed beforehand must survive, and 12
// variables give 13 rows and 7 columns, the extra ones being for headers and labels.
TEST_F(VarInfoTest, PrepareWritesHeadersAndLabelsAndKeepsDataCells) {
    SetUpDesign(1, 12);
    Type(kPopMean, 3, "7.5");
    PrepareVarInfoGrid(*design, texts);
    EXPECT_EQ(texts.GridSize(Grid::VarInfo), std::make_pair(7, 13));
    const std::array<const char*, 6> headers{"POP MEAN",   "STD DEV",   "RELIABILITY",
                                             "# DECIMALS", "MIN SCORE", "MAX SCORE"};
    // Grid columns start at 1 but the array at 0, hence c - 1.
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(Cell(c, 0), headers[c - 1]);
    }
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_EQ(Cell(0, 1), "Variable 1");
    EXPECT_EQ(Cell(0, 9), "Variable 9");
    EXPECT_EQ(Cell(0, 12), "Variable 12");
    EXPECT_EQ(Cell(kPopMean, 3), "7.5");
}

// An empty cell counts as its column's default and is not a conversion error, so a grid nobody has
// filled in is accepted.
TEST_F(VarInfoTest, OkOnEmptyGridStoresDefaultsAndWritesThemBack) {
    SetUpDesign(1, 3);
    const VarInfoOkResult result = VarInfoOk(*design, texts);
    for (int v = 1; v <= 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Row(v), kDefaultTexts);
        EXPECT_EQ(design->VarParams.PopMean[v], 0.0);
        EXPECT_EQ(design->VarParams.PopSD[v], 1.0);
        EXPECT_EQ(design->VarParams.Reliability[v], 1.0);
        EXPECT_EQ(design->VarParams.Decimals[v], 2);
        EXPECT_EQ(design->VarParams.MinScore[v], NoLimit);
        EXPECT_EQ(design->VarParams.MaxScore[v], NoLimit);
    }
    EXPECT_TRUE(design->VarParamsAccepted);
    EXPECT_FALSE(design->InputInvalid);
    EXPECT_FALSE(result.show_again);
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_TRUE(result.conversion.Ok());
}

// One cell of row 1 typed, the rest empty: what is stored, what the cell reads
// afterwards, and the message (empty when the row passes).
struct CellCase {
    // Column to type into, as one of the constants at the top; the other cells of the row take
    // their defaults, so score limits are checked against a mean of 0.
    int column;
    const char* typed;
    double stored;
    const char* written;
    const char* message;
};

// Reads the stored number that belongs to a grid column. Decimals is widened to double so that one
// comparison serves all columns, and any column not listed falls through to MaxScore.
double Stored(const DesignState& d, int column, int v) {
    switch (column) {
        case kPopMean: return d.VarParams.PopMean[v];
        case kPopSD: return d.VarParams.PopSD[v];
        case kReliability: return d.VarParams.Reliability[v];
        case kDecimals: return d.VarParams.Decimals[v];
        case kMinScore: return d.VarParams.MinScore[v];
        default: return d.VarParams.MaxScore[v];
    }
}

TEST_F(VarInfoTest, OneCellParsedWrittenBackAndChecked) {
    const CellCase cases[] = {
        {kPopMean, "1E20", 1e20, "1E20", ""},
        {kPopMean, "0.1", 0.1, "0.1", ""},
        {kPopMean, "3.0", 3.0, "3", ""},
        {kPopMean, " -2.5 ", -2.5, "-2.5", ""},
        {kPopMean, "0.00001", 0.00001, "1E-5", ""},
        {kPopSD, "0", 0.0, "0", ""},
        {kPopSD, "-0.1", -0.1, "-0.1", kSDInvalidMessage},
        {kReliability, "0.0001", 0.0001, "0.0001", ""},
        {kReliability, "1", 1.0, "1", ""},
        {kReliability, "0", 0.0, "0", kReliabilityInvalidMessage},
        {kReliability, "0.00009", 0.00009, "9E-5", kReliabilityInvalidMessage},
        {kReliability, "1.5", 1.5, "1.5", kReliabilityInvalidMessage},
        {kDecimals, "2.7", 2, "2", ""},
        {kDecimals, "-0.5", 0, "0", ""},
        {kDecimals, "0", 0, "0", ""},
        {kDecimals, "-1", -1, "-1", kDecimalsInvalidMessage},
        {kMinScore, "5", 5.0, "5", kMinScoreInvalidMessage},  // above the mean 0
        {kMinScore, "0", 0.0, "0", kMinScoreInvalidMessage},  // equal to the mean
        {kMinScore, "-3", -3.0, "-3", ""},
        {kMinScore, "-5.1612", -5.1612, "", ""},      // inside the no-limit band
        {kMinScore, "-5.162", -5.162, "", ""},        // the band's lower edge
        {kMinScore, "-5.161", -5.161, "-5.161", ""},  // a real limit, below 0
        {kMinScore, "-5.1620001", -5.1620001, "-5.1620001", ""},
        {kMaxScore, "0", 0.0, "0", kMaxScoreInvalidMessage},
        {kMaxScore, "-1", -1.0, "-1", kMaxScoreInvalidMessage},
        {kMaxScore, "-5.1615", NoLimit, "", ""},
        {kMaxScore, "10", 10.0, "10", ""},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::string("column ") + std::to_string(c.column) + " typed '" + c.typed + "'");
        design = std::make_unique<DesignState>();
        texts = MemoryDesignTexts();
        SetUpDesign(1, 2);
        Type(c.column, 1, c.typed);
        const VarInfoOkResult result = VarInfoOk(*design, texts);
        EXPECT_EQ(Stored(*design, c.column, 1), c.stored);
        EXPECT_EQ(Cell(c.column, 1), c.written);
        const std::string message = c.message;
        // One message text drives three expectations: the flag in the design, the request to show
        // the grid again and the info line must agree.
        EXPECT_EQ(design->InputInvalid, !message.empty());
        EXPECT_EQ(result.show_again, !message.empty());
        if (message.empty()) {
            EXPECT_TRUE(result.info_lines.empty());
        } else {
            EXPECT_EQ(design->InputMessage, message);
            EXPECT_EQ(result.info_lines, std::vector<std::string>{message});
        }
        // Row 2 must be filled with defaults even when row 1 is refused: a failed range check does
        // not stop the pass over the rows.
        EXPECT_EQ(Row(2), kDefaultTexts);
    }
}

// Each failed check replaces the message before it, so one line remains however many cells are
// wrong. With reliability 2 in row 1 and a deviation of -1 in row 3, the deviation is reported
// because row 3 is read later. The reported row and column must move along with the message.
TEST_F(VarInfoTest, OnlyTheLastFailedCheckIsReported) {
    struct Failure {
        int column;
        int row;
        const char* text;
    };
    struct Case {
        std::vector<Failure> failures;
        const char* message;
        // Only its column and row are compared; the text is left empty.
        Failure reported;  // the field whose message stands
    };
    const Case cases[] = {
        // Rows ascending: a later row's earlier-ordered check still wins.
        {{{kReliability, 1, "2"}, {kPopSD, 3, "-1"}}, kSDInvalidMessage, {kPopSD, 3, ""}},
        // Within a row the checks run in their fixed order.
        {{{kPopSD, 2, "-1"}, {kMaxScore, 2, "0"}}, kMaxScoreInvalidMessage, {kMaxScore, 2, ""}},
        {{{kDecimals, 1, "-3"}, {kReliability, 1, "7"}}, kDecimalsInvalidMessage, {kDecimals, 1, ""}},
        {{{kMinScore, 3, "1"}, {kPopSD, 1, "-2"}}, kMinScoreInvalidMessage, {kMinScore, 3, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        design = std::make_unique<DesignState>();
        texts = MemoryDesignTexts();
        SetUpDesign(2, 3);
        for (const Failure& f : c.failures) {
            Type(f.column, f.row, f.text);
        }
        const VarInfoOkResult result = VarInfoOk(*design, texts);
        EXPECT_EQ(result.info_lines, std::vector<std::string>{c.message});
        EXPECT_EQ(design->InputMessage, c.message);
        EXPECT_TRUE(result.show_again);
        EXPECT_EQ(result.invalid_variable, c.reported.row);
        EXPECT_EQ(static_cast<int>(result.invalid_column), c.reported.column);
        // Invalid values stay stored and in the cells.
        for (const Failure& f : c.failures) {
            EXPECT_EQ(Cell(f.column, f.row), f.text);
        }
    }
}

// A flag left from an earlier OK would otherwise make a valid grid come up again.
TEST_F(VarInfoTest, OkStartsByClearingTheInvalidFlag) {
    SetUpDesign(1, 2);
    design->InputInvalid = true;
    design->InputMessage = "old";
    const VarInfoOkResult result = VarInfoOk(*design, texts);
    EXPECT_FALSE(design->InputInvalid);
    EXPECT_FALSE(result.show_again);
    EXPECT_TRUE(result.info_lines.empty());
}

// One variable with one factor needs no accepted correlations, two variables do, and no factors
// keeps the step disabled even with correlations accepted. Each case runs with and without a bad
// deviation to show that range errors change neither this result nor the accepted mark.
TEST_F(VarInfoTest, StepTwoRuleIsDecidedBeforeAnyCheck) {
    struct Case {
        int factors;
        int vars;
        bool corr_accepted;
        bool enable;
    };
    const Case cases[] = {
        {1, 1, false, true},
        {1, 2, false, false},
        {1, 2, true, true},
        {0, 1, true, false},
    };
    for (const Case& c : cases) {
        for (const bool invalid : {false, true}) {
            SCOPED_TRACE(std::to_string(c.factors) + " factors, " + std::to_string(c.vars) + " vars, corr " +
                         std::to_string(c.corr_accepted) + ", invalid " + std::to_string(invalid));
            design = std::make_unique<DesignState>();
            texts = MemoryDesignTexts();
            SetUpDesign(c.factors, c.vars);
            design->CorrAccepted = c.corr_accepted;
            if (invalid) {
                Type(kPopSD, 1, "-1");
            }
            EXPECT_EQ(VarInfoOk(*design, texts).enable_step2, c.enable);
            EXPECT_TRUE(design->VarParamsAccepted);
        }
    }
}

TEST_F(VarInfoTest, TextThatIsNoNumberKeepsWhatWasReadBefore) {
    SetUpDesign(1, 3);
    // Values unlike the defaults 1 and 1, so that a default written by mistake would show.
    design->VarParams.PopSD[2] = 42.0;
    design->VarParams.Reliability[2] = 0.25;
    Type(kPopMean, 1, "5.0");
    Type(kPopMean, 2, "7.0");
    Type(kPopSD, 2, "abc");
    Type(kPopMean, 3, "9.0");
    const VarInfoOkResult result = VarInfoOk(*design, texts);
    EXPECT_EQ(result.conversion.Message(), "'abc' is not a valid floating point value");
    EXPECT_TRUE(result.info_lines.empty());
    EXPECT_FALSE(result.show_again);
    EXPECT_TRUE(design->VarParamsAccepted);
    // Row 1 stored and written back, row 2 up to the bad cell, row 3 untouched.
    EXPECT_EQ(Row(1), (DefaultRow{"5", "1", "1", "2", "", ""}));
    EXPECT_EQ(design->VarParams.PopMean[2], 7.0);
    EXPECT_EQ(design->VarParams.PopSD[2], 42.0);
    EXPECT_EQ(design->VarParams.Reliability[2], 0.25);
    // Still 7.0 and not 7, although the mean was already stored: a row is written back only after
    // all its cells have been parsed.
    EXPECT_EQ(Cell(kPopMean, 2), "7.0");
    EXPECT_EQ(Cell(kPopSD, 2), "abc");
    EXPECT_EQ(Cell(kPopMean, 3), "9.0");
    EXPECT_EQ(design->VarParams.PopMean[3], 0.0);
}

// A conversion error ends the pass at row 2, but the flag that reliability 3 set in row 1 stays
// and still asks for the grid again.
TEST_F(VarInfoTest, InvalidFlagOfEarlierRowsSurvivesAConversionError) {
    SetUpDesign(1, 2);
    Type(kReliability, 1, "3");
    Type(kMaxScore, 2, "x1");
    const VarInfoOkResult result = VarInfoOk(*design, texts);
    EXPECT_EQ(result.conversion.Message(), "'x1' is not a valid floating point value");
    EXPECT_TRUE(design->InputInvalid);
    EXPECT_TRUE(result.show_again);
    EXPECT_TRUE(result.info_lines.empty());  // no range message after a conversion error
}

TEST_F(VarInfoTest, CommaLocaleReadsAndWritesCommas) {
    SetUpDesign(1, 2, ',');
    Type(kPopMean, 1, "2,5");
    Type(kMinScore, 1, "-1,25");
    EXPECT_TRUE(VarInfoOk(*design, texts).conversion.Ok());
    EXPECT_EQ(design->VarParams.PopMean[1], 2.5);
    EXPECT_EQ(Cell(kPopMean, 1), "2,5");
    EXPECT_EQ(Cell(kMinScore, 1), "-1,25");

    // The second OK reads row 1 again from the text the first one wrote, so the error naming row 2
    // also shows that written commas can be read back. A point is refused in this locale.
    Type(kPopMean, 2, "2.5");
    EXPECT_EQ(VarInfoOk(*design, texts).conversion.Message(), "'2.5' is not a valid floating point value");
}

TEST_F(VarInfoTest, CancelRestoresDefaultsEmptiesCellsAndEndsReshowing) {
    SetUpDesign(1, 3);
    PrepareVarInfoGrid(*design, texts);
    Type(kPopMean, 1, "50");
    Type(kPopSD, 2, "-4");
    // Makes sure the invalid flag is set before Cancel; otherwise the check that Cancel clears it
    // would prove nothing.
    ASSERT_TRUE(VarInfoOk(*design, texts).show_again);

    const VarInfoCancelResult result = VarInfoCancel(*design, texts);
    EXPECT_TRUE(result.disable_cell_means);
    EXPECT_FALSE(design->VarParamsAccepted);
    EXPECT_FALSE(design->InputInvalid);
    for (int v = 1; v <= 3; ++v) {
        SCOPED_TRACE(v);
        // Cancel leaves the data cells blank instead of writing default texts; the numbers in the
        // design do return to the defaults, and labels and headers stay.
        EXPECT_EQ(Row(v), (DefaultRow{"", "", "", "", "", ""}));
        EXPECT_EQ(design->VarParams.PopMean[v], 0.0);
        EXPECT_EQ(design->VarParams.PopSD[v], 1.0);
        EXPECT_EQ(design->VarParams.Reliability[v], 1.0);
        EXPECT_EQ(design->VarParams.Decimals[v], 2);
        EXPECT_EQ(design->VarParams.MinScore[v], NoLimit);
        EXPECT_EQ(design->VarParams.MaxScore[v], NoLimit);
        EXPECT_EQ(Cell(0, v), "Variable " + std::to_string(v));
    }
    EXPECT_EQ(Cell(kPopMean, 0), "POP MEAN");
}

TEST_F(VarInfoTest, DefaultButtonsStoreAndWriteOneColumn) {
    struct Case {
        VarColumn column;
        const char* text;
    };
    const Case cases[] = {
        {VarColumn::PopMean, "0"},  {VarColumn::PopSD, "1"},   {VarColumn::Reliability, "1"},
        {VarColumn::Decimals, "2"}, {VarColumn::MinScore, ""}, {VarColumn::MaxScore, ""},
    };
    for (const Case& c : cases) {
        const int column = static_cast<int>(c.column);
        SCOPED_TRACE(column);
        design = std::make_unique<DesignState>();
        texts = MemoryDesignTexts();
        SetUpDesign(1, 2);
        // Filling both rows with 7 makes a write to any column other than the chosen one visible.
        for (int col = 1; col <= 6; ++col) {
            Type(col, 1, "7");
            Type(col, 2, "7");
        }
        Type(column, 3, "7");  // beyond NumVars: untouched
        VarInfoSetColumnDefault(*design, texts, c.column);
        for (int v = 1; v <= 2; ++v) {
            for (int col = 1; col <= 6; ++col) {
                EXPECT_EQ(Cell(col, v), col == column ? c.text : "7");
            }
        }
        EXPECT_EQ(Cell(column, 3), "7");
    }

    design = std::make_unique<DesignState>();
    texts = MemoryDesignTexts();
    SetUpDesign(1, 2);
    // Stored directly, with no text typed, to show that the button itself resets the numbers
    // without an OK.
    design->VarParams.PopMean[2] = 9.0;
    design->VarParams.MinScore[2] = 3.0;
    VarInfoSetAllDefaults(*design, texts);
    EXPECT_EQ(Row(2), kDefaultTexts);
    EXPECT_EQ(design->VarParams.PopMean[2], 0.0);
    EXPECT_EQ(design->VarParams.PopSD[2], 1.0);
    EXPECT_EQ(design->VarParams.Reliability[2], 1.0);
    EXPECT_EQ(design->VarParams.Decimals[2], 2);
    EXPECT_EQ(design->VarParams.MinScore[2], NoLimit);
    EXPECT_EQ(design->VarParams.MaxScore[2], NoLimit);
}

// Copying moves text without parsing it, so abc spreads without an error and the stored mean stays
// 0.
TEST_F(VarInfoTest, RowOneButtonsCopyTextOnly) {
    SetUpDesign(1, 3);
    Type(kPopMean, 1, "abc");
    Type(kDecimals, 1, "4.5");
    Type(kPopSD, 2, "3");
    VarInfoCopyColumnRow1(*design, texts, VarColumn::PopMean);
    EXPECT_EQ(Cell(kPopMean, 2), "abc");
    EXPECT_EQ(Cell(kPopMean, 3), "abc");
    EXPECT_EQ(Cell(kDecimals, 2), "");
    EXPECT_EQ(design->VarParams.PopMean[2], 0.0);

    VarInfoCopyAllRow1(*design, texts);
    // Blank cells are copied too: the 3 typed as row 2's deviation is replaced by row 1's empty
    // text.
    EXPECT_EQ(Row(2), (DefaultRow{"abc", "", "", "4.5", "", ""}));
    EXPECT_EQ(Row(3), (DefaultRow{"abc", "", "", "4.5", "", ""}));
    // Still the 0 of a new design, neither 4 from the copied text nor the default 2.
    EXPECT_EQ(design->VarParams.Decimals[3], 0);
}

// With one variable there is no row to copy into, and the copy must stop at NumVars.
TEST_F(VarInfoTest, RowOneButtonsDoNothingWithOneVariable) {
    SetUpDesign(1, 1);
    Type(kPopMean, 1, "5");
    Type(kPopMean, 2, "old");  // a hidden row's text from a larger design
    VarInfoCopyAllRow1(*design, texts);
    EXPECT_EQ(Cell(kPopMean, 2), "old");
}

}  // namespace
}  // namespace vorn
