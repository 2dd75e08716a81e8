#include "formats/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "numeric/number_text.h"
#include "support/writers_fixture.h"

namespace vorn {
namespace {

std::string DataFileText(const DesignState& design) {
    std::ostringstream out;
    WriteDataFile(out, design);
    return out.str();
}

// A design of `factors` factors and `vars` variables with `cases` cases, all scores 0.
std::unique_ptr<DesignState> PlainDesign(int factors, int vars, int cases) {
    auto design = std::make_unique<DesignState>();
    design->NumFactors = factors;
    design->NumVars = vars;
    design->FirstScoreColumn = factors + 1;
    design->TotalColumns = factors + vars + 1;
    design->TotalCases = cases;
    for (int i = 1; i <= cases; ++i)
        for (int f = 1; f <= factors; ++f)
            design->GeneratedData(i, f) = 1;
    return design;
}

TEST(DataFileTest, WorkedExampleIsFourLines) {
    auto design = testing::WorkedExampleDesign();
    testing::FillWorkedExampleScores(*design);
    EXPECT_EQ(DataFileText(*design),
              "factor1,score1,score2\r\n"
              "1,40.17,74.6\r\n"
              "1,41.44,103.4\r\n"
              "1,52.14,92.4\r\n");
}

TEST(DataFileTest, NoCasesGivesTheHeaderOnly) {
    auto design = PlainDesign(2, 3, 0);
    EXPECT_EQ(DataFileText(*design), "factor1,factor2,score1,score2,score3\r\n");
}

TEST(DataFileTest, ThreeFactorsAndThirtySixVariables) {
    auto design = PlainDesign(3, 36, 2);
    design->GeneratedData(2, 1) = 8;
    design->GeneratedData(2, 2) = 4;
    design->GeneratedData(2, 3) = 2;
    design->GeneratedData(2, 39) = -1.5;
    design->VarParams.Decimals[36] = 1;
    std::istringstream lines(DataFileText(*design));
    std::string header;
    std::string first;
    std::string second;
    std::string rest;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, rest));
    EXPECT_EQ(header.substr(0, 22), "factor1,factor2,factor");
    EXPECT_EQ(header.substr(header.size() - 16), "score35,score36\r");
    for (const std::string& line : {header, first, second})
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 38) << line;
    EXPECT_EQ(second.substr(0, 8), "8,4,2,0,");
    EXPECT_EQ(second.substr(second.size() - 8), ",0,-1.5\r");
}

// Each score's decimals come from its own variable; levels never get a point.
TEST(DataFileTest, ScoresUseTheirVariablesDecimals) {
    struct Case {
        double score;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {-0.4, 0, "-0"},
        {0.125, 2, "0.13"},
        {-0.001, 2, "-0.00"},
        {1234567.891, 2, "1234567.89"},
        {1.005, 2, "1.00"},
        {7, 3, "7.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto design = PlainDesign(1, 2, 1);
        design->GeneratedData(1, 2) = 5;
        design->GeneratedData(1, 3) = c.score;
        design->VarParams.Decimals[1] = 1;
        design->VarParams.Decimals[2] = c.decimals;
        EXPECT_EQ(DataFileText(*design), std::string("factor1,score1,score2\r\n1,5.0,") + c.text + "\r\n");
    }
}

// Names replace the defaults of the columns they are given for, the others keep theirs;
// level labels replace the numbers only when asked for, and a level without a label
// keeps its number. Both through the two-thread writer too, which formats its own part.
TEST(DataFileTest, NamesInTheHeaderAndLevelLabelsOnRequest) {
    constexpr int kCases = 3000;
    auto design = PlainDesign(2, 6, kCases);  // enough fields for two threads
    ASSERT_TRUE(SplitDataFilePays(*design, 2));
    for (int i = 1; i <= kCases; ++i)
        design->GeneratedData(i, 2) = i % 3 + 1;
    DesignNames& names = design->Extensions.names;
    names.SetFactor(2, "size");
    names.SetVariable(1, "reading");
    names.SetLevel(2, 1, "small");
    names.SetLevel(2, 3, "large class");
    const std::string header = "factor1,size,reading,score2,score3,score4,score5,score6\r\n";
    const auto lines = [&](bool labels) {
        std::string text = header;
        for (int i = 1; i <= kCases; ++i) {
            const int level = i % 3 + 1;
            text += "1,";
            text += !labels ? std::to_string(level) : level == 1 ? "small" : level == 3 ? "large class" : "2";
            text += ",0,0,0,0,0,0\r\n";
        }
        return text;
    };
    for (const bool labels : {false, true})
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "labels " << labels << ", threads " << threads);
            design->LevelLabelsInData = labels;
            std::ostringstream out;
            WriteDataFile(out, *design, threads);
            EXPECT_TRUE(out.str() == lines(labels));  // not printed: some 50 kB
            EXPECT_EQ(out.str().substr(0, header.size() + 10), lines(labels).substr(0, header.size() + 10));
        }
}

// A file large enough to be formatted in two halves on two threads reads as the same
// lines, in order, as one formatted field by field with FileNumber; fields that the
// in-place formatter leaves to FileNumber (huge, tiny) stand in both halves.
TEST(DataFileTest, TwoThreadsWriteTheSameLinesInOrder) {
    constexpr int kCases = 3000;
    constexpr int kVars = 36;
    auto design = PlainDesign(2, kVars, kCases);
    for (int v = 1; v <= kVars; ++v)
        design->VarParams.Decimals[v] = v % 13;
    for (int i = 1; i <= kCases; ++i) {
        design->GeneratedData(i, 2) = i % 4 + 1;
        for (int v = 1; v <= kVars; ++v)
            design->GeneratedData(i, 2 + v) = (i * 37 + v * 1009) % 20011 / 7.0 - 1400.0;
    }
    for (const int i : {1, 1500, 1501, 2999, 3000}) {
        design->GeneratedData(i, 3) = 1.5e20;
        design->GeneratedData(i, 4) = -3e-7;
    }

    std::string expected = "factor1,factor2";
    for (int v = 1; v <= kVars; ++v)
        expected += ",score" + std::to_string(v);
    expected += "\r\n";
    for (int i = 1; i <= kCases; ++i) {
        for (int k = 1; k <= 2 + kVars; ++k) {
            if (k > 1)
                expected += ',';
            expected += FileNumber(design->GeneratedData(i, k), k <= 2 ? 0 : design->VarParams.Decimals[k - 2]);
        }
        expected += "\r\n";
    }
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        std::ostringstream out;
        WriteDataFile(out, *design, threads);
        EXPECT_TRUE(out.str() == expected);  // not printed: some 1.5 MB
        EXPECT_EQ(out.str().size(), expected.size());
    }
}

// Wherever the two threads meet, the file is the same: the helper taking every group
// before the writer starts, none (it starts after the writer is through), or some.
TEST(DataFileTest, SharedFileIsTheSameWhereverTheThreadsMeet) {
    constexpr int kCases = 1000;  // 15 groups of 64 and one of 40
    auto design = PlainDesign(1, 4, kCases);
    for (int i = 1; i <= kCases; ++i)
        for (int v = 1; v <= 4; ++v)
            design->GeneratedData(i, 1 + v) = i + v / 8.0;
    for (int v = 1; v <= 4; ++v)
        design->VarParams.Decimals[v] = 3;
    std::ostringstream one;
    WriteDataFile(one, *design, 1);
    const std::string expected = one.str();
    ASSERT_TRUE(expected.ends_with("\r\n1,1000.125,1000.250,1000.375,1000.500\r\n"));

    enum Meeting { HelperFirst, HelperLast, Together };
    for (const Meeting meeting : {HelperFirst, HelperLast, Together}) {
        SCOPED_TRACE(meeting);
        SharedDataFile shared(*design);
        std::ostringstream out;
        if (meeting == HelperFirst) {
            shared.Help();
            shared.Write(out);
        } else if (meeting == HelperLast) {
            shared.Write(out);
            shared.Help();
        } else {
            std::thread helper([&] { shared.Help(); });
            shared.Write(out);
            helper.join();
        }
        EXPECT_TRUE(out.str() == expected);
        EXPECT_EQ(out.str().size(), expected.size());
    }
}

}  // namespace
}  // namespace vorn
