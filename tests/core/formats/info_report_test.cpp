#include "formats/info_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/writers_fixture.h"

namespace vorn {
namespace {

std::string ReportText(const DesignState& design) {
    std::ostringstream out;
    WriteInfoReport(out, design);
    return out.str();
}

// The report split at CR LF; fails the test on a line end of another kind.
std::vector<std::string> ReportLines(const DesignState& design) {
    const std::string text = ReportText(design);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line end in " << line;
    return lines;
}

std::unique_ptr<DesignState> WorkedExample() {
    auto design = testing::WorkedExampleDesign();
    testing::FillWorkedExampleScores(*design);
    design->Title = "Worked example";
    design->ProductLine = testing::kProduct;
    design->NoticeLine = testing::kNotice;
    design->ContactLine = testing::kContact;
    return design;
}

// The line that follows `heading` in the report.
std::string LineAfter(const std::vector<std::string>& lines, const std::string& heading, int offset = 1) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == heading && i + offset < lines.size())
            return lines[i + offset];
    ADD_FAILURE() << "no line " << heading;
    return {};
}

TEST(InfoReportTest, WorkedExampleByteForByte) {
    const std::string blanks20(20, ' ');
    const std::string expected =
        "Worked example\r\n"
        "\r\n"
        "*********************************************************\r\n"
        "\r\n"
        "The Generator Seed: 1\r\n"
        "\r\n"
        "Number of Variables: 2\r\n"
        "\r\n"
        "Number of Factors: 1\r\n"
        "\r\n"
        "Number of Levels for Factor 1: 1\r\n"
        "\r\n"
        "The Total Number of Cells in the Design: 1\r\n"
        "\r\n"
        "Total Number of Cases: 3\r\n"
        "\r\n"
        "Variable Information: \r\n"
        "(Note that Cell Means below override these Population Mean values)\r\n"
        "\r\n"
        "       Pop Mean Std Dev Reliability # Decimals Min Score Max Score\r\n"
        "       -------- ------- ----------- ---------- --------- ---------\r\n"
        "Var01     50.00   10.00        1.00          2" +
        blanks20 +
        "\r\n"
        "Var02    100.00   15.00        0.80          1" +
        blanks20 +
        "\r\n"
        "\r\n"
        "Lower Triangular Correlation Matrix: \r\n"
        "\r\n"
        "        Var01  Var02\r\n"
        "       ------ ------\r\n"
        "Var01   1.000\r\n"
        "Var02   0.500  1.000\r\n"
        "\r\n"
        "Cell Sizes and Cell Means: \r\n"
        "(F#=Factor # Level #, N=Cell Sample Size, Var#=Cell Mean for Var #)\r\n"
        "\r\n"
        " F1    N  Var01  Var02\r\n"
        " -- ---- ------ ------\r\n"
        "  1    3  50.00 100.00\r\n"
        "\r\n"
        "Generated Data: \r\n"
        "(In Order: F1, Var01, Var02)\r\n"
        "\r\n"
        "   1  40.17  74.6\r\n"
        "   1  41.44 103.4\r\n"
        "   1  52.14  92.4\r\n"
        "\r\n"
        "*********************************************************\r\n"
        "Product (Version 9.9)\r\n"
        "\u00a9 2001-2002 Someone\r\n"
        "Contact: someone@example.org\r\n";
    EXPECT_EQ(ReportText(*WorkedExample()), expected);
}

// Names come after everything a design without names writes, which stays as it is;
// a factor without a name but with a level label shows its default name.
TEST(InfoReportTest, NamesFollowTheAboutLines) {
    const auto design = WorkedExample();
    const std::string plain = ReportText(*design);
    design->Extensions.names.SetLevel(1, 1, "all");
    design->Extensions.names.SetLevel(1, 2, "beyond the levels");
    design->Extensions.names.SetVariable(2, "iq");
    design->Extensions.names.SetVariable(3, "beyond the variables");
    EXPECT_EQ(ReportText(*design), plain +
                                       "\r\n"
                                       "Names: \r\n"
                                       "\r\n"
                                       "F1: factor1\r\n"
                                       "    Level 1: all\r\n"
                                       "Var02: iq\r\n");
}

// Declared within factors follow the names: each factor, its labelled levels, and the
// within cell of every variable.
TEST(InfoReportTest, WithinFactorsFollowTheNames) {
    const auto design = WorkedExample();
    const std::string plain = ReportText(*design);
    ASSERT_EQ(design->NumVars, 2);
    design->Extensions.within.factors = {{"time", 2, {"", "post"}}};
    EXPECT_EQ(ReportText(*design), plain +
                                       "\r\n"
                                       "Within Factors: \r\n"
                                       "\r\n"
                                       "W1: time, 2 levels\r\n"
                                       "    Level 2: post\r\n"
                                       "Var01: time = 1\r\n"
                                       "Var02: time = post\r\n");
}

// The first 100 cases are printed; past 100 a NOTE block names the data file.
TEST(InfoReportTest, NoteBlockOnlyPastHundredCases) {
    for (const int cases : {100, 101}) {
        SCOPED_TRACE(cases);
        auto design = WorkedExample();
        design->CellN[1] = cases;
        design->CellTable[1][2] = cases;
        design->TotalCases = cases;
        design->DataFileName = "/data/my file.csv";
        for (int i = 1; i <= cases; ++i) {
            design->GeneratedData(i, 1) = 1;
            design->GeneratedData(i, 2) = i;
            design->GeneratedData(i, 3) = -i;
        }
        const std::vector<std::string> lines = ReportLines(*design);
        const std::size_t first = 41;  // index of the first data line (line 42)
        ASSERT_EQ(lines[first - 2], "(In Order: F1, Var01, Var02)");
        EXPECT_EQ(lines[first], "   1   1.00  -1.0");
        EXPECT_EQ(lines[first + 99], "   1 100.00-100.0");
        std::vector<std::string> tail(lines.begin() + first + 100, lines.end());
        std::vector<std::string> expected;
        if (cases > 100)
            expected = {"",
                        "NOTE: ",
                        "      Generated Data is only printed here for first 100 cases.",
                        "      For the full generated dataset, see the file named: ",
                        "          /data/my file.csv",
                        ""};
        expected.insert(expected.end(), {"", "*********************************************************",
                                         testing::kProduct, testing::kNotice, testing::kContact});
        EXPECT_EQ(tail, expected);
    }
}

TEST(InfoReportTest, LabelsKeepFiveCharactersFromVar09ToVar10) {
    auto design = std::make_unique<DesignState>();
    design->NumFactors = 1;
    design->NumVars = 10;
    design->Levels = {0, 1, 1, 1};
    design->TotalRows = 1;
    for (int k = 1; k <= 10; ++k)
        design->CorrMatrix[k][k] = 1;
    const std::vector<std::string> lines = ReportLines(*design);
    const std::string heading = LineAfter(lines, "Lower Triangular Correlation Matrix: ", 2);
    EXPECT_EQ(heading.substr(heading.size() - 14), "  Var09  Var10");
    EXPECT_EQ(heading.size(), 6u + 10 * 7);
    std::string var09_row = "Var09 ";
    for (int j = 1; j <= 8; ++j)
        var09_row += "  0.000";
    EXPECT_EQ(LineAfter(lines, heading, 1 + 9), var09_row + "  1.000");
    EXPECT_EQ(LineAfter(lines, heading, 1 + 10).substr(0, 13), "Var10   0.000");
    EXPECT_EQ(LineAfter(lines, "(F#=Factor # Level #, N=Cell Sample Size, Var#=Cell Mean for Var #)", 2)
                  .substr(3 + 5 + 8 * 7),
              "  Var09  Var10");
    EXPECT_EQ(LineAfter(lines, "Generated Data: ").substr(13 + 8 * 7), ", Var09, Var10)");
}

// The limit columns are blank exactly when the limit test finds no limit.
TEST(InfoReportTest, AbsentLimitsAreTenBlanks) {
    struct Case {
        double limit;
        const char* field;
    };
    const Case cases[] = {
        {NoLimit, "          "}, {-5.1612, "          "}, {-5.162, "          "}, {-5.161, "     -5.16"},
        {-5.16, "     -5.16"},   {-5.17, "     -5.17"},   {0, "      0.00"},      {123456789.5, "123456789.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        auto design = WorkedExample();
        design->VarParams.MinScore[1] = c.limit;
        design->VarParams.MaxScore[2] = c.limit;
        const std::vector<std::string> lines = ReportLines(*design);
        EXPECT_EQ(lines[21],
                  "Var01     50.00   10.00        1.00          2" + std::string(c.field) + std::string(10, ' '));
        EXPECT_EQ(lines[22],
                  "Var02    100.00   15.00        0.80          1" + std::string(10, ' ') + std::string(c.field));
    }
}

TEST(InfoReportTest, ThreeFactorsCellBlockAndOverflowingScore) {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 3;
    d.NumVars = 1;
    d.Levels = {0, 2, 1, 2};
    d.TotalRows = 5;
    d.TotalColumns = 5;
    d.FirstScoreColumn = 4;
    d.VarParams.Decimals[1] = 2;
    d.CorrMatrix[1][1] = 1;
    const double cells[4][5] = {{1, 1, 1, 2, 0.125}, {1, 1, 2, 0, -0.001}, {2, 1, 1, 10.7, 5}, {2, 1, 2, 1, 6}};
    for (int c = 1; c <= 4; ++c)
        for (int k = 1; k <= 5; ++k)
            d.CellTable[c][k] = cells[c - 1][k - 1];
    // The size column shows the cases generated: CellN, not the typed 10.7.
    d.CellN = {0, 2, 0, 10, 1};
    d.TotalCases = 2;
    d.GeneratedData(1, 1) = 1;
    d.GeneratedData(1, 2) = 1;
    d.GeneratedData(1, 3) = 1;
    d.GeneratedData(1, 4) = 123456.78;
    d.GeneratedData(2, 1) = 2;
    d.GeneratedData(2, 2) = 1;
    d.GeneratedData(2, 3) = 2;
    d.GeneratedData(2, 4) = -3.14159;
    d.Seed = -42;
    const std::vector<std::string> lines = ReportLines(d);

    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[4], "The Generator Seed: -42");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.begin() + 16),
              (std::vector<std::string>{"Number of Levels for Factor 1: 2", "Number of Levels for Factor 2: 1",
                                        "Number of Levels for Factor 3: 2", "",
                                        "The Total Number of Cells in the Design: 4", ""}));
    const std::string note = "(F#=Factor # Level #, N=Cell Sample Size, Var#=Cell Mean for Var #)";
    EXPECT_EQ(LineAfter(lines, note, 2), " F1 F2 F3    N  Var01");
    EXPECT_EQ(LineAfter(lines, note, 3), " -- -- -- ---- ------");
    EXPECT_EQ(LineAfter(lines, note, 4), "  1  1  1    2   0.13");
    EXPECT_EQ(LineAfter(lines, note, 5), "  1  1  2    0  -0.00");
    EXPECT_EQ(LineAfter(lines, note, 6), "  2  1  1   10   5.00");
    EXPECT_EQ(LineAfter(lines, note, 7), "  2  1  2    1   6.00");
    EXPECT_EQ(LineAfter(lines, "Generated Data: "), "(In Order: F1, F2, F3, Var01)");
    EXPECT_EQ(LineAfter(lines, "Generated Data: ", 3), "   1   1   1123456.78");
    EXPECT_EQ(LineAfter(lines, "Generated Data: ", 4), "   2   1   2  -3.14");
}

TEST(InfoReportTest, OneVariableCorrelationSection) {
    auto design = WorkedExample();
    design->NumVars = 1;
    const std::vector<std::string> lines = ReportLines(*design);
    EXPECT_EQ(LineAfter(lines, "Lower Triangular Correlation Matrix: ", 2), "        Var01");
    EXPECT_EQ(LineAfter(lines, "Lower Triangular Correlation Matrix: ", 3), "       ------");
    EXPECT_EQ(LineAfter(lines, "Lower Triangular Correlation Matrix: ", 4), "Var01   1.000");
    EXPECT_EQ(LineAfter(lines, "Lower Triangular Correlation Matrix: ", 5), "");
}

}  // namespace
}  // namespace vorn
