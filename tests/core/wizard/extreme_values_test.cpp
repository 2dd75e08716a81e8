// Huge and odd values taken the whole way a user takes them: typed into the editors,
// accepted, generated and written by a run. The expected file texts follow the file
// number form (18 significant digits, then zeros; very large magnitudes in full), worked
// out by hand from the values' exact binary expansions.

#include <unistd.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "generate/generator.h"
#include "numeric/number_text.h"
#include "support/run_recorder.h"
#include "support/writers_fixture.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/run.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

using testing::FileText;
using testing::RecorderHost;

using VarRow = std::array<std::string, 6>;  // mean, SD, reliability, decimals, min, max

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// One factor with one level and one cell of `cases` cases, the variables as typed into
// the variable editor, correlations left empty (0), the cell's means left empty (the
// population means): step 1, both editors' OK, the cell setup button and its OK, as a
// user clicks through them. Each step must pass.
class UserDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vorn_extreme_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        design_->DataFileName = (folder_ / "data.TXT").string();
        design_->InfoFileName = (folder_ / "data_INFO.TXT").string();
        design_->SetupFileName = (folder_ / "data_SETUP.TXT").string();
    }

    void TearDown() override { fs::remove_all(folder_); }

    void Accept(const std::vector<VarRow>& variables, int cases) {
        texts_.SetBoxText(Box::Factors, "1");
        texts_.SetBoxText(Box::Variables, std::to_string(variables.size()));
        ASSERT_TRUE(ApplyStep1(*design_, texts_).Passed());
        PrepareVarInfoGrid(*design_, texts_);
        for (std::size_t v = 0; v < variables.size(); ++v)
            for (int column = 1; column <= 6; ++column)
                texts_.SetCellText(Grid::VarInfo, column, static_cast<int>(v) + 1, variables[v][column - 1]);
        const VarInfoOkResult var_ok = VarInfoOk(*design_, texts_);
        ASSERT_TRUE(var_ok.conversion.Ok() && var_ok.info_lines.empty())
            << var_ok.conversion.Message() << (var_ok.info_lines.empty() ? "" : var_ok.info_lines[0]);
        if (variables.size() > 1) {
            PrepareCorrGrid(*design_, texts_);
            ASSERT_FALSE(CorrOk(*design_, texts_).show_again);
        }
        texts_.SetBoxText(Box::Level1, "1");
        ASSERT_TRUE(CellSetupOpen(*design_, texts_).open);
        texts_.SetCellText(Grid::CellSetup, 1, 1, std::to_string(cases));
        const CellSetupOkResult cell_ok = CellSetupOk(*design_, texts_);
        ASSERT_TRUE(cell_ok.conversion.Ok() && cell_ok.info_lines.empty());
        texts_.SetBoxText(Box::Seed, "31");
    }

    bool Run() { return RunGeneration(*design_, texts_, {"Product", "Notice", "Contact"}, host_); }

    // The data file's fields, case by case, after a run that must complete.
    std::vector<std::vector<std::string>> RunAndReadData() {
        EXPECT_TRUE(Run()) << (host_.errors.empty() ? "" : host_.errors[0]);
        std::vector<std::vector<std::string>> rows;
        const std::vector<std::string> lines = Lines(FileText(design_->DataFileName));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> fields;
            std::stringstream line(lines[i]);
            for (std::string field; std::getline(line, field, ',');)
                fields.push_back(field);
            rows.push_back(fields);
        }
        return rows;
    }

    fs::path folder_;
    std::unique_ptr<DesignState> design_ = std::make_unique<DesignState>();
    MemoryDesignTexts texts_;
    RecorderHost host_;
};

// 1E300 as a double is 1.00000000000000005250...E300: its 18 significant digits are
// 100000000000000005, and the 283 places after them are written as zeros.
const std::string kHugeDigits = "100000000000000005" + std::string(283, '0');

TEST_F(UserDesignTest, MeansOf1E300AreWrittenInFull) {
    Accept({{"1E300", "1", "1", "2", "", ""}, {"-1E300", "0", "1", "0", "", ""}}, 5);
    const auto rows = RunAndReadData();

    ASSERT_EQ(rows.size(), 5u);
    for (const auto& fields : rows) {
        // The deviates are far below the spacing of doubles near 1E300.
        EXPECT_EQ(fields, (std::vector<std::string>{"1", kHugeDigits + ".00", "-" + kHugeDigits}));
    }
    EXPECT_EQ(texts_.CellText(Grid::VarInfo, 1, 1), "1E300");
    EXPECT_EQ(texts_.CellText(Grid::CellSetup, 3, 1), "-1E300");
    const std::string report = FileText(design_->InfoFileName);
    EXPECT_NE(report.find("\r\nVar01 " + kHugeDigits + ".00    1.00        1.00          2"), std::string::npos);
    EXPECT_NE(report.find("\r\n  1    5" + kHugeDigits + ".00-" + kHugeDigits + ".00\r\n"), std::string::npos);
    EXPECT_NE(FileText(design_->SetupFileName).find("====================VAR 2\r\n-1E300\r\n0\r\n1\r\n0\r\n"),
              std::string::npos);
}

// With SD 0 every score is the mean itself; 0.1 is 0.1000000000000000055511... so its 18
// significant digits end in 6, and further decimals are zeros.
TEST_F(UserDesignTest, ZeroSDWritesTheMeanWithUpTo40Decimals) {
    Accept({{"0.1", "0", "1", "18", "", ""}, {"0.1", "0", "0.5", "40", "", ""}}, 3);
    const auto rows = RunAndReadData();

    ASSERT_EQ(rows.size(), 3u);
    for (const auto& fields : rows) {
        EXPECT_EQ(fields, (std::vector<std::string>{"1", "0.100000000000000006",
                                                    "0.1000000000000000060000000000000000000000"}));
    }
    EXPECT_EQ(design_->GeneratedData(2, 2), 0.1);
    EXPECT_EQ(design_->ErrorSD[2], 0.0);
}

TEST(ExtremeValuesEditor, ReliabilityBoundsAndEqualLimits) {
    struct Case {
        VarRow row;
        const char* message;  // "" when OK accepts the row
    };
    const Case cases[] = {
        {{"0", "1", "0.0001", "", "", ""}, ""},
        {{"0", "1", "0.00009999", "", "", ""}, kReliabilityInvalidMessage},
        {{"0", "0", "1", "", "", ""}, ""},
        {{"5", "1", "1", "", "4", "6"}, ""},
        // Limits equal to one another and to the mean: each fails its own check, the
        // maximum's message is the last.
        {{"5", "1", "1", "", "5", "5"}, kMaxScoreInvalidMessage},
        {{"5", "1", "1", "", "6", "6"}, kMinScoreInvalidMessage},
        {{"5", "1", "1", "", "4", "4"}, kMaxScoreInvalidMessage},
        {{"5", "1", "1", "", "5", ""}, kMinScoreInvalidMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row[2] + " " + c.row[4] + " " + c.row[5]);
        auto design = std::make_unique<DesignState>();
        MemoryDesignTexts texts;
        texts.SetBoxText(Box::Factors, "1");
        texts.SetBoxText(Box::Variables, "1");
        ASSERT_TRUE(ApplyStep1(*design, texts).Passed());
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(Grid::VarInfo, column, 1, c.row[column - 1]);
        const VarInfoOkResult result = VarInfoOk(*design, texts);
        EXPECT_EQ(result.show_again, *c.message != '\0');
        EXPECT_EQ(design->InputMessage, c.message);
    }
}

// The smallest reliability makes the observed SD a hundred times the true one: with SD 1
// the scores of 3000 cases spread with an SD near 100.
TEST_F(UserDesignTest, SmallestReliabilityWidensTheScoresAHundredfold) {
    Accept({{"0", "1", "0.0001", "4", "", ""}}, 3000);
    ASSERT_TRUE(Run());
    EXPECT_DOUBLE_EQ(design_->ObservedSD[1], 100.0);
    EXPECT_NEAR(design_->TrueSD[1], 1.0, 1e-12);
    EXPECT_NEAR(design_->ErrorSD[1], std::sqrt(0.9999) * 100.0, 1e-9);

    double sum = 0;
    double squares = 0;
    for (int i = 1; i <= 3000; ++i) {
        sum += design_->GeneratedData(i, 2);
        squares += design_->GeneratedData(i, 2) * design_->GeneratedData(i, 2);
    }
    const double mean = sum / 3000;
    const double sd = std::sqrt((squares - 3000 * mean * mean) / 2999);
    // The standard error of an SD from 3000 cases is about 100 / sqrt(6000), 1.3.
    EXPECT_NEAR(sd, 100.0, 6.0);
    EXPECT_NEAR(mean, 0.0, 8.0);
    EXPECT_EQ(Lines(FileText(design_->DataFileName)).size(), 3001u);
}

// Decimals up to the limit are written in full: 2/3 is 0.66666666666666662965..., so
// its 18 significant digits are 666666666666666630.
TEST_F(UserDesignTest, DecimalsUpToTheLimitAreWrittenInFull) {
    Accept({{"0.666666666666666666", "0", "1", "0", "", ""},
            {"0.666666666666666666", "0", "1", "18", "", ""},
            {"0.666666666666666666", "0", "1", "40", "", ""},
            {"0.666666666666666666", "0", "1", std::to_string(kMaxDecimals), "", ""}},
           2);
    const auto rows = RunAndReadData();

    ASSERT_EQ(rows.size(), 2u);
    const std::string digits = "0.666666666666666630";
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "1", digits, digits + std::string(22, '0'),
                                                 digits + std::string(kMaxDecimals - 18, '0')}));
    // The report gives each score Decimals + 5 characters, three more than its text.
    const std::string report = FileText(design_->InfoFileName);
    EXPECT_NE(report.find("\r\n   1    1   " + digits + "   " + digits + std::string(22, '0') + "   " + digits +
                          std::string(kMaxDecimals - 18, '0') + "\r\n"),
              std::string::npos);
}

TEST_F(UserDesignTest, TinyMagnitudesRoundToZeroWithTheirSign) {
    Accept({{"1E-300", "0", "1", "40", "", ""}, {"-1E-300", "0", "1", "40", "", ""}}, 1);
    const auto rows = RunAndReadData();
    ASSERT_EQ(rows.size(), 1u);
    const std::string zero = "0." + std::string(40, '0');
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", zero, "-" + zero}));
}

// Limits that a design can only hold through the core (the editor refuses them): equal
// limits put every score on them, and a minimum above the maximum every score on the
// maximum, as the upper limit is applied last.
TEST(ExtremeValuesGenerator, LimitsEqualToOneAnother) {
    struct Case {
        double min;
        double max;
        double expected;
    };
    const Case cases[] = {{45, 45, 45}, {60, 30, 30}, {-1e300, -1e300, -1e300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        auto design = testing::WorkedExampleDesign();
        design->VarParams.MinScore[1] = c.min;
        design->VarParams.MaxScore[1] = c.max;
        design->GeneratorState = -1;
        GenerateData(*design);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(design->GeneratedData(i, 2), c.expected) << i;
    }
}

// A score beyond the largest double stops the run before any file is created, with the
// runtime's overflow text and no end message.
TEST_F(UserDesignTest, ScoreOverflowingToInfinityStopsTheRunBeforeAnyFile) {
    Accept({{"1.7976931348623157E308", "1E308", "1", "2", "", ""}}, 50);
    EXPECT_EQ(design_->CellTable[1][3], DBL_MAX);

    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.errors, std::vector<std::string>{"Floating point overflow"});
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_TRUE(fs::is_empty(folder_));
}

// --- Regression cases of the fuzz targets' findings ---------------------------------

// The largest double once came back from the editor as 1.79769313486232E308, rounded
// past the largest double, which the next OK could not read.
TEST(FuzzFindings, LargestDoubleWrittenBackByTheEditorReadsAgain) {
    auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts(',');
    texts.SetBoxText(Box::Factors, "1");
    texts.SetBoxText(Box::Variables, "1");
    ASSERT_TRUE(ApplyStep1(*design, texts).Passed());
    texts.SetCellText(Grid::VarInfo, 1, 1, "-1,7976931348623157E308");
    texts.SetCellText(Grid::VarInfo, 2, 1, "1,7976931348623157E308");
    for (int ok = 1; ok <= 3; ++ok) {
        SCOPED_TRACE(ok);
        const VarInfoOkResult result = VarInfoOk(*design, texts);
        EXPECT_TRUE(result.conversion.Ok());
        EXPECT_EQ(texts.CellText(Grid::VarInfo, 1, 1), "-1,79769313486231E308");
        EXPECT_EQ(texts.CellText(Grid::VarInfo, 2, 1), "1,79769313486231E308");
    }
    EXPECT_EQ(design->VarParams.PopSD[1], 1.79769313486231e308);
    for (const double x : {DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0), 1.797693134862315e308}) {
        SCOPED_TRACE(x);
        const std::optional<double> read = ParseReal(GeneralNumberText(x, '.'), '.');
        ASSERT_TRUE(read.has_value()) << GeneralNumberText(x, '.');
        EXPECT_NEAR(*read, x, 1e-14 * std::fabs(x));
    }
}

// A cell text holding a NUL (a setup file can bring one) was quoted only up to the NUL.
TEST(FuzzFindings, ConversionMessagesQuoteTextsWithANulWhole) {
    const std::string text("1\0x", 3);
    // The NUL is shown as \0, so no display of the message can end at it.
    const std::string expected = "'1\\0x' is not a valid floating point value";
    auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Factors, "1");
    texts.SetBoxText(Box::Variables, "2");
    texts.SetBoxText(Box::Level1, "1");
    ASSERT_TRUE(ApplyStep1(*design, texts).Passed());

    texts.SetCellText(Grid::VarInfo, 2, 1, text);
    EXPECT_EQ(VarInfoOk(*design, texts).conversion.Message(), expected);
    texts.SetCellText(Grid::VarInfo, 2, 1, "");
    ASSERT_TRUE(VarInfoOk(*design, texts).conversion.Ok());

    texts.SetCellText(Grid::Correlations, 1, 2, text);
    EXPECT_EQ(CorrOk(*design, texts).conversion.Message(), expected);
    EXPECT_EQ(CorrSetAllR12(*design, texts).Message(), expected);

    ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    texts.SetCellText(Grid::CellSetup, 2, 1, text);
    EXPECT_EQ(CellSetupOk(*design, texts).conversion.Message(), expected);
    texts.SetCellText(Grid::CellSetup, 1, 1, text);
    EXPECT_EQ(CellSetupSetSizesFromRow1(*design, texts).Message(), expected);
}

// A number of decimals typed as 1E9 made every score of the files a gigabyte long. The
// editor refuses more than kMaxDecimals, and the run refuses a number that stayed in
// the design after an OK that stopped at a cell that is no number.
TEST_F(UserDesignTest, DecimalsAboveTheLimitAreRefusedByTheEditorAndTheRun) {
    Accept({{"0", "1", "1", "2", "", ""}, {"0", "1", "1", "2", "", ""}}, 4);
    for (const char* decimals : {"342", "1E9", "2147483647"}) {
        SCOPED_TRACE(decimals);
        texts_.SetCellText(Grid::VarInfo, 4, 2, decimals);
        const VarInfoOkResult refused = VarInfoOk(*design_, texts_);
        EXPECT_TRUE(refused.show_again);
        EXPECT_EQ(refused.info_lines, std::vector<std::string>{kDecimalsInvalidMessage});
    }
    // The editor is shown again; this OK stops at row 1, so row 2 keeps 2147483647.
    texts_.SetCellText(Grid::VarInfo, 1, 1, "abc");
    const VarInfoOkResult stopped = VarInfoOk(*design_, texts_);
    EXPECT_EQ(stopped.conversion.Message(), "'abc' is not a valid floating point value");
    EXPECT_FALSE(stopped.show_again);
    ASSERT_EQ(design_->VarParams.Decimals[2], 2147483647);

    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.errors, std::vector<std::string>{CheckRunDecimals(*design_).Message()});
    EXPECT_NE(host_.errors[0].find("Variable 2 asks for 2147483647 decimals; at most 341"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(folder_));

    texts_.SetCellText(Grid::VarInfo, 1, 1, "0");
    texts_.SetCellText(Grid::VarInfo, 4, 2, std::to_string(kMaxDecimals));
    EXPECT_FALSE(VarInfoOk(*design_, texts_).show_again);
    EXPECT_TRUE(CheckRunDecimals(*design_).Ok());
    EXPECT_TRUE(Run());
}

}  // namespace
}  // namespace vorn
