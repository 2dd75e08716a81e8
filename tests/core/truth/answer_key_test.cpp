#include "truth/answer_key.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "numeric/number_text.h"
#include "support/factorial_design.h"
#include "truth/effects.h"
#include "truth/population_model.h"
#include "truth/results_figures.h"
#include "truth/written_histogram.h"

namespace vorn {
namespace {

// One factor with four levels, two variables, cells of 3, 2, 1 and 0 cases, filled
// by hand. Variable 1: PopSD 10, reliability 0.64, 1 decimal, minimum 0. Variable 2:
// PopSD 3, reliability 1, 0 decimals, maximum 10. Correlation 0.5.
std::unique_ptr<DesignState> HandMadeDesign() {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 1;
    d.NumVars = 2;
    d.Levels = {0, 4, 1, 1};
    d.TotalRows = 5;
    d.TotalColumns = 4;
    d.FirstScoreColumn = 2;
    d.VarParams.PopSD[1] = 10;
    d.VarParams.PopSD[2] = 3;
    d.VarParams.Reliability[1] = 0.64;
    d.VarParams.Reliability[2] = 1;
    d.VarParams.Decimals[1] = 1;
    d.VarParams.Decimals[2] = 0;
    d.VarParams.MinScore[1] = 0;
    d.VarParams.MaxScore[1] = NoLimit;
    d.VarParams.MinScore[2] = NoLimit;
    d.VarParams.MaxScore[2] = 10;
    // The generator reads below the diagonal only.
    d.GenCorrMatrix[1][1] = d.GenCorrMatrix[2][2] = 1;
    d.GenCorrMatrix[2][1] = 0.5;
    d.GenCorrMatrix[1][2] = 0.9;

    const int sizes[4] = {3, 2, 1, 0};
    const double means[4][2] = {{50, 5}, {60, 6}, {70, 7}, {80, 8}};
    for (int c = 1; c <= 4; ++c) {
        d.CellTable[c][1] = c;
        d.CellTable[c][2] = sizes[c - 1];
        d.CellTable[c][3] = means[c - 1][0];
        d.CellTable[c][4] = means[c - 1][1];
        d.CellN[c] = sizes[c - 1];
    }
    d.TotalCases = 6;
    d.Seed = 42;
    d.Title = "Hand made";
    d.DataFileName = "hand.TXT";

    // Generated scores, cell by cell. 0 and 10 are censored at a limit.
    const double scores[6][2] = {{0, 10}, {2.26, 4.4}, {3.0, 7.6}, {60.04, 6.5}, {58.0, 5.2}, {71.0, 7.0}};
    const int cells[6] = {1, 1, 1, 2, 2, 3};
    for (int i = 1; i <= 6; ++i) {
        d.GeneratedData(i, 1) = cells[i - 1];
        d.GeneratedData(i, 2) = scores[i - 1][0];
        d.GeneratedData(i, 3) = scores[i - 1][1];
    }
    return design;
}

// The same scores as the data file writes them (1 and 0 decimals), by cell.
const std::vector<std::vector<std::vector<double>>> kWritten = {
    {{0.0, 10}, {2.3, 4}, {3.0, 8}},
    {{60.0, 7}, {58.0, 5}},
    {{71.0, 7}},
};

double Mean(const std::vector<std::vector<double>>& cell, int v) {
    double sum = 0;
    for (const auto& row : cell)
        sum += row[v];
    return sum / cell.size();
}

TEST(AnswerKeyTest, FiguresOfAHandMadeDataSet) {
    const auto design = HandMadeDesign();
    const AnswerKey key = ComputeAnswerKey(*design);
    ASSERT_EQ(key.cells.size(), 4u);

    // Population columns: the cell means and PopSD / sqrt(Reliability) = 12.5 and 3.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(key.cells[c].levels[1], c + 1);
        EXPECT_EQ(key.cells[c].n, std::vector<int>({3, 2, 1, 0})[c]);
        ASSERT_EQ(key.cells[c].variables.size(), 2u);
        EXPECT_DOUBLE_EQ(key.cells[c].variables[0].population_mean, 50.0 + 10 * c);
        EXPECT_DOUBLE_EQ(key.cells[c].variables[1].population_mean, 5.0 + c);
        EXPECT_DOUBLE_EQ(key.cells[c].variables[0].population_sd, 12.5);
        EXPECT_DOUBLE_EQ(key.cells[c].variables[1].population_sd, 3.0);
    }

    // Cell 1 by hand: variable 1 holds 0, 2.3, 3.0: mean 5.3 / 3, squares about it
    // 4.926667, SD sqrt(4.926667 / 2). Variable 2 holds 10, 4, 8: mean 22 / 3.
    const CellVariableKey& v1 = key.cells[0].variables[0];
    const CellVariableKey& v2 = key.cells[0].variables[1];
    EXPECT_NEAR(*v1.achieved_mean, 5.3 / 3, 1e-12);
    EXPECT_NEAR(*v1.achieved_sd, std::sqrt(4.9266666666666667 / 2), 1e-12);
    EXPECT_NEAR(*v2.achieved_mean, 22.0 / 3, 1e-12);
    EXPECT_NEAR(*v2.achieved_sd, std::sqrt(56.0 / 3 / 2), 1e-12);
    EXPECT_NEAR(*v1.censored_low, 1.0 / 3, 1e-15);
    EXPECT_FALSE(v1.censored_high);
    EXPECT_FALSE(v2.censored_low);
    EXPECT_NEAR(*v2.censored_high, 1.0 / 3, 1e-15);

    // Cell 2: 60.04 is written 60.0 and 6.5 is written 7 (half away from zero).
    EXPECT_NEAR(*key.cells[1].variables[0].achieved_mean, 59.0, 1e-12);
    EXPECT_NEAR(*key.cells[1].variables[1].achieved_mean, 6.0, 1e-12);
    EXPECT_NEAR(*key.cells[1].variables[0].achieved_sd, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(*key.cells[1].variables[0].censored_low, 0.0);

    // One case: a mean but no SD. No case: neither, nor any censoring share.
    EXPECT_NEAR(*key.cells[2].variables[0].achieved_mean, 71.0, 1e-12);
    EXPECT_FALSE(key.cells[2].variables[0].achieved_sd);
    EXPECT_FALSE(key.cells[3].variables[0].achieved_mean);
    EXPECT_FALSE(key.cells[3].variables[0].achieved_sd);
    EXPECT_FALSE(key.cells[3].variables[0].censored_low);

    // Expected figures of variable 2 (maximum 10, whole numbers) in cell 1 as the data
    // file writes it: N(5, 3^2) capped at 10 and rounded, the scores from 9.5 up written
    // 10. By exact sums over the written values in R, wm(5, 3, -Inf, 10, 0) of
    // written_scores_test.cpp: 4.941893933301228614, 2.891769939588059390 and
    // 0.066807201268858071 (before rounding 4.9405, 2.8756 and a share of 0.0478).
    EXPECT_NEAR(v2.expected_mean, 4.941893933301228614, 1e-10);
    EXPECT_NEAR(v2.expected_sd, 2.891769939588059390, 1e-10);
    EXPECT_FALSE(v2.expected_low);
    EXPECT_NEAR(*v2.expected_high, 0.066807201268858071, 1e-12);
    EXPECT_TRUE(v1.expected_low);

    // Correlation: 0.5 * sqrt(0.64 * 1) requested. Expected: the covariances of the
    // written scores of cells 1 and 2 pooled with weights 2 and 1 (cells 3 and 4 have
    // fewer than two cases). In R, independently of the Hermite series: for each rounding
    // cell of variable 1 (and its floor's atom) the 10-point Gauss-Legendre integral of
    // (w1 - m1) (E[written score2 | x] - m2) dnorm(x), the conditional mean an exact sum
    // over score2's written values (wm of the conditional normal):
    //   (2 * 14.29419613458851046 + 13.64706635924767397) / sqrt((2 v11 + v12) (2 v21 + v22))
    // = 0.39433573361166491 with v the written variances (0.39626 before rounding). The
    // data's is pooled over the cells from each cell's own means.
    ASSERT_TRUE(key.correlations[0].expected);
    EXPECT_NEAR(*key.correlations[0].expected, 0.39433573361166491, 1e-11);
    ASSERT_EQ(key.correlations.size(), 1u);
    EXPECT_EQ(key.correlations[0].first, 1);
    EXPECT_EQ(key.correlations[0].second, 2);
    EXPECT_DOUBLE_EQ(key.correlations[0].population, 0.4);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (const auto& cell : kWritten) {
        const double mx = Mean(cell, 0);
        const double my = Mean(cell, 1);
        for (const auto& row : cell) {
            sxy += (row[0] - mx) * (row[1] - my);
            sxx += (row[0] - mx) * (row[0] - mx);
            syy += (row[1] - my) * (row[1] - my);
        }
    }
    ASSERT_TRUE(key.correlations[0].achieved);
    EXPECT_NEAR(*key.correlations[0].achieved, sxy / std::sqrt(sxx * syy), 1e-12);
}

TEST(AnswerKeyTest, CorrelationIsUndefinedWithoutVariation) {
    const auto design = HandMadeDesign();
    for (int i = 1; i <= 6; ++i)
        design->GeneratedData(i, 3) = 5;
    const AnswerKey key = ComputeAnswerKey(*design);
    ASSERT_EQ(key.correlations.size(), 1u);
    EXPECT_FALSE(key.correlations[0].achieved);
    EXPECT_EQ(*key.cells[0].variables[1].achieved_sd, 0.0);
}

TEST(AnswerKeyTest, TextShowsEachCellAndPair) {
    const auto design = HandMadeDesign();
    std::ostringstream out;
    WriteAnswerKey(out, *design);
    const std::string text = out.str();

    const char* const expected_lines[] = {
        "VORN Answer Key\r\n",
        "Title: Hand made\r\nData file: hand.TXT\r\nSeed: 42\r\nCases: 6 in 4 cells\r\n",
        // Var01's floor at 0 and its rounding move its expected mean and SD by less than
        // the decimals shown; they are marked all the same. Var02's cap at 10 and whole
        // numbers show (R figures as in FiguresOfAHandMadeDataSet). SE Mean is the
        // expected SD / sqrt(3): 12.4997 / sqrt(3) = 7.217 and 2.8918 / sqrt(3) = 1.67;
        // both variables are censored, so their SDs have no sample figures.
        "Cell 1: F1 = 1, N = 3\r\n"
        "  Variable   Req Mean   Exp Mean   Data Mean    SE Mean     Req SD     Exp SD      Smp SD    Data SD"
        "      SE SD  Exp Low Data Low Exp High Data High\r\n"
        "  Var01        50.000     50.000*      1.767      7.217     12.500     12.500*          -      1.570"
        "          -     0.0%    33.3%        -         -\r\n"
        "  Var02          5.00       4.94*       7.33       1.67       3.00       2.89*          -       3.06"
        "          -        -        -     6.7%     33.3%\r\n",
        "Cell 4: F1 = 4, N = 0\r\n",
        // Cell 4 is empty: expected figures, no data. Var01 is 6.4 SDs above its floor,
        // too far for the floor to move its mean by 1e-9; rounding to 1 decimal makes its
        // SD sqrt(12.5^2 + 0.1^2 / 12) = 12.5000333 (R: wm(80, 12.5, 0, Inf, 1)).
        "  Var01        80.000     80.000           -          -     12.500     12.500*          -          -"
        "          -     0.0%        -",
        "  Variables          Req        Exp         Smp       Data         SE\r\n"
        // The data's r by hand from the written scores of cells 1 and 2: -0.3065.
        "  Var01-Var02     0.4000     0.3943*          -    -0.3065          -\r\n",
    };
    for (const char* expected : expected_lines)
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Without limits the SDs and the pair have figures over data sets of the design.
// Variable 1 (1 decimal) and variable 2 (2 decimals here) are written at fine steps, so
// their SDs are sqrt(12.5^2 + 0.1^2 / 12) and sqrt(3^2 + 0.01^2 / 12) (Sheppard), their
// covariance .4 x 12.5 x 3 and their correlation 0.39999874815303726. Cell 1 (3 cases):
// c4(3) = sqrt(pi) / 2 times the SD, of standard error SD sqrt(1 - pi / 4); the pair
// pooled over 2 + 1 degrees of freedom is r from four pairs, by integrating the exact
// density in R (sample_figures_test.cpp): mean 0.34526404570738289, SD 0.53035795042857869.
TEST(AnswerKeyTest, FiguresOverDataSetsOfTheDesign) {
    const auto design = HandMadeDesign();
    design->VarParams.MinScore[1] = NoLimit;
    design->VarParams.MaxScore[2] = NoLimit;
    design->VarParams.Decimals[2] = 2;
    const AnswerKey key = ComputeAnswerKey(*design);
    const CellVariableKey& v1 = key.cells[0].variables[0];
    const double sd = std::sqrt(12.5 * 12.5 + 0.01 / 12);
    EXPECT_NEAR(v1.expected_sd, sd, 1e-12);
    ASSERT_TRUE(v1.sample_sd);
    EXPECT_NEAR(v1.sample_sd->mean, sd * 0.88622692545275805, 1e-12);
    EXPECT_NEAR(v1.sample_sd->se, sd * std::sqrt(1 - 0.78539816339744831), 1e-12);
    EXPECT_NEAR(*v1.mean_se, sd / std::sqrt(3.0), 1e-12);
    EXPECT_FALSE(v1.low_se);
    // Cell 3 has one case: a mean's standard error but no SD's; cell 4 none at all.
    EXPECT_TRUE(key.cells[2].variables[0].mean_se);
    EXPECT_FALSE(key.cells[2].variables[0].sample_sd);
    EXPECT_FALSE(key.cells[3].variables[0].mean_se);
    ASSERT_TRUE(key.correlations[0].expected);
    EXPECT_NEAR(*key.correlations[0].expected, 0.39999874815303726, 1e-13);
    ASSERT_TRUE(key.correlations[0].sample);
    EXPECT_NEAR(key.correlations[0].sample->mean, 0.34526404570738289, 1e-11);
    EXPECT_NEAR(key.correlations[0].sample->se, 0.53035795042857869, 1e-11);
}

// Numbers as wide as their column or wider stay apart: every line of a table splits
// at blanks into as many figures as the table has columns.
TEST(AnswerKeyTest, WideNumbersNeverRunTogether) {
    struct Case {
        int decimals1;
        double mean1;  // every Var01 score and cell mean
        int decimals2;
        double mean2;
    };
    const Case cases[] = {
        {5, 100, 6, -3},            // 100.0000000 and -3.00000000 fill 11 characters
        {3, 123456.789, 0, -1e12},  // 123456.78900 and -1000000000000.00 overflow them
        {0, 3e16, 1, -5e-5},        // beyond the data file's quick formatting, both ways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mean1);
        const auto design = HandMadeDesign();
        design->VarParams.Decimals[1] = c.decimals1;
        design->VarParams.Decimals[2] = c.decimals2;
        design->VarParams.MinScore[1] = NoLimit;
        design->VarParams.MaxScore[2] = NoLimit;
        for (int cell = 1; cell <= 4; ++cell) {
            design->CellTable[cell][3] = c.mean1;
            design->CellTable[cell][4] = c.mean2;
        }
        for (int i = 1; i <= 6; ++i) {
            design->GeneratedData(i, 2) = c.mean1 + (i % 2);
            design->GeneratedData(i, 3) = c.mean2 - (i % 2);
        }
        std::ostringstream out;
        WriteAnswerKey(out, *design);
        std::istringstream in(out.str());
        int rows = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Population Effects", 0) == 0)
                break;  // the tests' tables have columns of their own
            if (line.rfind("  Var", 0) != 0 || line.size() < 6 ||
                std::isdigit(static_cast<unsigned char>(line[5])) == 0)
                continue;  // not a variable's or a pair's row
            std::istringstream fields(line);
            std::vector<std::string> words;
            for (std::string word; fields >> word;)
                words.push_back(word);
            const bool pair = words[0].find('-') != std::string::npos;
            EXPECT_EQ(words.size(), pair ? 6u : 14u) << line;
            ++rows;
        }
        EXPECT_EQ(rows, 4 * 2 + 1);
    }
}

// The names a design gives replace the defaults wherever the keys name a factor, a
// level or a variable, and the columns stay as wide as the defaults make them: a 2 x 2
// design whose factor 1 is "method" with level 1 "lecture" and whose variable 2 is
// "iq", the criterion of the regression.
TEST(AnswerKeyTest, NamesReplaceTheDefaultsInTheTextAndCsvKeys) {
    const auto design = testing::FactorialDesign({2, 2}, {3, 3, 3, 3}, 2);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({i * 0.7 + (i % 3), (i * i) % 5 + 0.5});
    testing::SetCases(*design, rows);
    design->Extensions.names.SetFactor(1, "method");
    design->Extensions.names.SetLevel(1, 1, "lecture");
    design->Extensions.names.SetVariable(2, "iq");
    const PopulationModel model = ComputePopulationModel(*design);
    const AnswerKey key = ComputeAnswerKey(*design, model, ComputePopulationEffects(*design, model, 0));

    std::ostringstream text_out;
    WriteAnswerKey(text_out, *design, key);
    const std::string text = text_out.str();
    const char* const expected_text[] = {
        "\r\nCell 1: method = lecture, F2 = 1, N = 3\r\n",
        "\r\nCell 3: method = 2, F2 = 1, N = 3\r\n",
        "\r\n  Var01    0.000",  // the variable column as wide as "Var01"
        "\r\n  iq       0.000",
        "\r\n  Var01-iq        0.0000",
        "\r\n  Var01    method        1     8 ",  // population effects: variable, effect, df1, df2
        "\r\n  Var01    method:F2     1     8 ",
        "\r\n  iq       method   ",  // the observed ANOVA
        "\r\n  iq       Residual ",
        "\r\nRegression of iq on the Other Variables, Within Cells\r\n",
    };
    for (const char* expected : expected_text)
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    for (const char* gone : {"F1 =", "F1   ", "Var02", "score2"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    std::ostringstream csv_out;
    WriteAnswerKeyCsv(csv_out, *design, key);
    const std::string csv = csv_out.str();
    for (const char* expected : {"\nmean,1,1,1,,iq,,0,", "\nF,,,,,iq,method,", "\nF,,,,,score1,method:F2,",
                                 "\nss,,,,,iq,Residual,", "\nbeta,,,,,iq,score1,"})
        EXPECT_NE(csv.find(expected), std::string::npos) << expected;
    for (const char* gone : {"F1", "score2", "Var0"})
        EXPECT_EQ(csv.find(gone), std::string::npos) << gone;
}

TEST(AnswerKeyTest, CsvHoldsOneFigurePerLine) {
    const auto design = HandMadeDesign();
    std::ostringstream out;
    WriteAnswerKeyCsv(out, *design, ComputeAnswerKey(*design));
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "statistic,cell,level1,level2,level3,variable,variable2,requested,expected,observed");
    // 4 cells x (n + 2 x (mean, mean_se, sd, sd_sample_mean, sd_se) + score1's share at
    // the floor + score2's at the cap, each with its _se), one pair with r_sample_mean
    // and r_se; then the regression of score2 on score1 (beta, b, se, t, p, r_squared,
    // adjusted_r_squared). The ANOVA has no rows: cell 4 is empty.
    EXPECT_EQ(lines.size(), 1u + 4 * 15 + 3 + 7);

    // %.10g; levels blank beyond the one factor; requested blank for shares; nothing
    // observed in the empty cell 4. Expected figures from R as in FiguresOfAHandMadeDataSet;
    // score1's in cells 1 and 4 by wm(50, 12.5, 0, Inf, 1) = 50.000089311266855,
    // 12.499656768367382, 3.2210866790657647e-05 and wm(80, 12.5, 0, Inf, 1)'s SD
    // 12.500033332338782.
    const char* const expected_rows[] = {
        "n,1,1,,,,,3,3,3",
        "mean,1,1,,,score1,,50,50.00008931,1.766666667",
        "mean,1,1,,,score2,,5,4.941893933,7.333333333",
        "sd,1,1,,,score2,,3,2.89176994,3.055050463",
        "share_at_max,1,1,,,score2,,,0.06680720127,0.3333333333",
        "share_at_min,1,1,,,score1,,,3.221086679e-05,0.3333333333",
        "n,4,4,,,,,0,0,0",
        "sd,4,4,,,score1,,12.5,12.50003333,",
        "r,,,,,score1,score2,0.4,0.3943357336,",
        // Figures over data sets in the expected column alone: 2.89176994 / sqrt(3);
        // sqrt(p (1 - p) / 3) of the share above.
        "mean_se,1,1,,,score2,,,1.669564153,",
        "share_at_max_se,1,1,,,score2,,,0.1441573205,",
    };
    for (const char* row : expected_rows) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [row](const std::string& line) { return line.rfind(row, 0) == 0; }));
    }
    // Blank where no closed form holds: the censored SD and pair.
    for (const char* row : {"sd_sample_mean,1,1,,,score2,,,,", "sd_se,1,1,,,score1,,,,", "r_se,,,,,score1,score2,,,"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 9);
        EXPECT_EQ(line.find("share_at_max,1,1,,,score1"), std::string::npos);
        EXPECT_EQ(line.find("share_at_min,1,1,,,score2"), std::string::npos);
    }
}

// The shares at a limit count the scores as the data file writes them: a drawn score
// that rounds onto the limit is at the limit for a student counting the file, one that
// rounds off it is not, and a limit between written values is taken as it is written.
TEST(AnswerKeyTest, SharesAtALimitCountTheWrittenScores) {
    struct Case {
        double min_score;  // Var01, 1 decimal; cell 1 holds 0 (the floor) and these two
        double second, third;
        double max_score;  // Var02, 0 decimals; cell 1 holds 10 and these two
        double second_y, third_y;
        double low, high;  // the shares counted by hand from the written scores
    };
    const Case cases[] = {
        {0, 0.04, 0.05, 10, 9.6, 9.4, 2.0 / 3, 2.0 / 3},  // 0.0, 0.1; 10, 9
        {0, 0.0, 0.049, 10, 9.5, 9.49, 1, 2.0 / 3},       // 0.0, 0.0; 10, 9
        // A floor of 0.25 is written 0.3, as are the censored 0.25 and 0.34; 0.36 is 0.4.
        {0.25, 0.34, 0.36, 10, 4.4, 7.6, 2.0 / 3, 1.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min_score);
        const auto design = HandMadeDesign();
        design->VarParams.MinScore[1] = c.min_score;
        design->VarParams.MaxScore[2] = c.max_score;
        design->GeneratedData(1, 2) = c.min_score;
        design->GeneratedData(2, 2) = c.second;
        design->GeneratedData(3, 2) = c.third;
        design->GeneratedData(2, 3) = c.second_y;
        design->GeneratedData(3, 3) = c.third_y;
        const AnswerKey key = ComputeAnswerKey(*design);
        EXPECT_NEAR(*key.cells[0].variables[0].censored_low, c.low, 1e-15);
        EXPECT_NEAR(*key.cells[0].variables[1].censored_high, c.high, 1e-15);
        // The histogram's marks at the limits count the same scores.
        const WrittenHistogram h = MakeWrittenHistogram(*design, 1, 1, 40);
        EXPECT_EQ(h.at_min, static_cast<int>(std::lround(c.low * 3)));
        EXPECT_EQ(h.at_max, 0);
        const WrittenHistogram h2 = MakeWrittenHistogram(*design, 2, 1, 40);
        EXPECT_EQ(h2.at_max, static_cast<int>(std::lround(c.high * 3)));
    }
}

// A cell of one case has the score as the data file writes it for its mean: the text
// read back, for scores near and on the halves that decide the rounding.
TEST(AnswerKeyTest, ObservedScoresAreTheWrittenOnes) {
    const auto design = HandMadeDesign();
    const PopulationModel model = ComputePopulationModel(*design);
    unsigned long long state = 7;
    for (const int decimals : {0, 1, 2, 4}) {
        design->VarParams.Decimals[1] = decimals;
        for (int i = 0; i < 500; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
            double score = (unit - 0.3) * std::pow(10.0, i % 9 - 2);
            if (i % 5 == 0)  // on a half at the last decimal, or one step beside it
                score = std::nextafter((std::round(score * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals),
                                       i % 3 == 0 ? 1e300 : -1e300);
            design->GeneratedData(6, 2) = score;
            const AnswerKey key = ComputeAnswerKey(*design, model);
            ASSERT_EQ(*key.cells[2].variables[0].achieved_mean, ParseReal(FileNumber(score, decimals), '.').value())
                << score << " with " << decimals;
        }
    }
}

// The CSV's numbers are C's %.10g, which snprintf gives in the C locale the test runs in.
TEST(AnswerKeyTest, CsvNumbersArePrintfTenSignificantDigits) {
    std::vector<double> values{0,
                               1,
                               -1,
                               0.1,
                               1e-4,
                               9.99999999995e-5,
                               1e-5,
                               3e-05,
                               1e10,
                               9999999999.5,
                               9999999999.4,
                               123456789.05,
                               0.30000000000000004,
                               -42.5,
                               1.0 / 3,
                               2.0 / 3 * 1e9,
                               12.5,
                               1e22,
                               -0.00012345678905,
                               -0.0,
                               5e-06,
                               -2.5e-12,
                               3.14159265358979e-7};
    // Every power of ten about the exponent notation's range, the doubles beside it, and
    // the ties and carries of the tenth digit below it.
    for (int e = -15; e <= -3; ++e) {
        const double power = std::pow(10.0, e);
        for (const double x : {power, std::nextafter(power, 0.0), std::nextafter(power, 1.0), 9.9999999995 * power / 10,
                               9.99999999949 * power / 10, 1.00000000005 * power})
            values.insert(values.end(), {x, -x});
    }
    // And a spread of magnitudes from a fixed linear congruential sequence.
    unsigned long long state = 20261216;
    for (int i = 0; i < 30000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        values.push_back((i % 2 ? -1 : 1) * unit * std::pow(10.0, i % 27 - 15));
    }
    for (const double x : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.10g", x);
        ASSERT_EQ(CsvNumber(x), expected) << x;
    }
}

}  // namespace
}  // namespace vorn
