/*
 * Checks how an answer key is turned into table rows, cell names, filtered views and explanatory
 * text. The tests build the same small design, compute its key with ComputeAnswerKey and pass the
 * key, or the rows made from it, to the function under test. Indexes of cells, factors and
 * variables start at 1 in the design, which leaves 0 free to mean pooled, or no variable, in rows
 * and filters. The key is a snapshot: a test that changes reliabilities or the number of variables
 * computes it again before reading the text.
 */
#include "truth/key_table.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "truth/population_model.h"

namespace vorn {
namespace {

// Two factors of 2 x 2 levels, one case a cell, three variables: PopSD 10, 4 and 2,
// reliabilities 0.8, 1 and 0.9, correlations 0.4 (1, 2), 0.2 (1, 3) and 0.1 (2, 3).
// Scores are left at 0: the rows and texts below depend on the design only.
std::unique_ptr<DesignState> TwoByTwoDesign() {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 2;
    d.NumVars = 3;
    // Indexed by factor number, so entry 0 is a filler; the third entry belongs to no factor here,
    // as NumFactors is 2.
    d.Levels = {0, 2, 2, 1};
    d.TotalRows = 5;
    d.TotalColumns = d.NumFactors + d.NumVars + 1;
    d.FirstScoreColumn = 3;
    const double sds[3] = {10, 4, 2};
    const double reliabilities[3] = {0.8, 1, 0.9};
    for (int v = 1; v <= 3; ++v) {
        d.VarParams.PopSD[v] = sds[v - 1];
        d.VarParams.Reliability[v] = reliabilities[v - 1];
        d.VarParams.Decimals[v] = 2;
        // With no limits on the scores the table gets no share rows, which the row counts below
        // and the share_at_min filter rely on.
        d.VarParams.MinScore[v] = NoLimit;
        d.VarParams.MaxScore[v] = NoLimit;
        d.GenCorrMatrix[v][v] = 1;
    }
    // Filled below the diagonal only, with the higher variable number first.
    d.GenCorrMatrix[2][1] = 0.4;
    d.GenCorrMatrix[3][1] = 0.2;
    d.GenCorrMatrix[3][2] = 0.1;
    int cell = 0;
    for (int a = 1; a <= 2; ++a) {
        for (int b = 1; b <= 2; ++b) {
            // The second factor runs fastest, so cell 2 is levels (1, 2) and cell 3 is levels (2,
            // 1); the expected level names depend on this numbering.
            ++cell;
            d.CellTable[cell][1] = a;
            d.CellTable[cell][2] = b;
            d.CellTable[cell][3] = 1;
            // The cell size stands both here and in the column after the factors; the two must
            // agree, and TotalCases must be their sum.
            d.CellN[cell] = 1;
        }
    }
    d.TotalCases = 4;
    return design;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(KeyTable, CorrelationRowsFollowTheCellRowsPairByPair) {
    const auto design = TwoByTwoDesign();
    const AnswerKey key = ComputeAnswerKey(*design);
    const std::vector<KeyTableRow> rows = KeyTableRows(key, design->TotalCases);
    // Per cell: n, then mean and sd of three variables.
    ASSERT_EQ(rows.size(), 4u * 7u + 3u);
    struct Pair {
        int first, second;
        double requested;  // r sqrt(rel1 rel2)
    };
    // The reliabilities are 0.8, 1 and 0.9, so pair (1, 3) has sqrt(0.8 * 0.9) = sqrt(0.72).
    const Pair pairs[] = {{1, 2, 0.4 * std::sqrt(0.8)}, {1, 3, 0.2 * std::sqrt(0.72)}, {2, 3, 0.1 * std::sqrt(0.9)}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Rows 0 to 27 belong to the four cells, 7 each, so the pooled correlations start at 28.
        const KeyTableRow& row = rows[28 + i];
        EXPECT_EQ(row.figures.statistic, "r");
        EXPECT_EQ(row.figures.cell, 0);
        EXPECT_EQ(row.figures.variable, pairs[i].first);
        EXPECT_EQ(row.variable2, pairs[i].second);
        ASSERT_TRUE(row.figures.requested);
        EXPECT_NEAR(*row.figures.requested, pairs[i].requested, 1e-12);
    }
    for (std::size_t i = 0; i < 28; ++i)
        EXPECT_EQ(rows[i].variable2, 0);
}

TEST(KeyTable, CellLevelsNameEachFactor) {
    const auto design = TwoByTwoDesign();
    const AnswerKey key = ComputeAnswerKey(*design);
    EXPECT_EQ(KeyCellLevels(*design, key, 1), "F1=1 F2=1");
    EXPECT_EQ(KeyCellLevels(*design, key, 3), "F1=2 F2=1");
    EXPECT_EQ(KeyCellLevels(*design, key, 0), "pooled");
    // A name and a label where given, the default and the number elsewhere.
    design->Extensions.names.SetFactor(1, "method");
    design->Extensions.names.SetLevel(1, 2, "seminar");
    design->Extensions.names.SetLevel(2, 2, "large");
    // The key predates these names, so they must be read from the design at the time of the call.
    EXPECT_EQ(KeyCellLevels(*design, key, 3), "method=seminar F2=1");
    EXPECT_EQ(KeyCellLevels(*design, key, 2), "method=1 F2=large");
}

TEST(KeyTable, FiltersCombine) {
    const auto design = TwoByTwoDesign();
    const std::vector<KeyTableRow> rows = KeyTableRows(ComputeAnswerKey(*design), design->TotalCases);
    struct Case {
        KeyFilter filter;
        std::size_t count;
    };
    // Cell -1 takes every row and cell 0 the pooled ones; variable 0 takes all variables. An n row
    // has no variable, so asking for score3 drops it.
    const Case cases[] = {
        {{}, 31},
        {{2, 0, ""}, 7},           // one cell's n, means and SDs
        {{0, 0, ""}, 3},           // the correlations
        {{-1, 3, ""}, 4 * 2 + 2},  // score3's means and SDs, and its two pairs
        {{-1, 0, "sd"}, 4 * 3},
        {{4, 2, "mean"}, 1},
        {{-1, 1, "r"}, 2},
        {{1, 0, "r"}, 0},  // a cell holds no correlations
        {{-1, 0, "share_at_min"}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<KeyTableRow> passed = FilterKeyRows(rows, c.filter);
        EXPECT_EQ(passed.size(), c.count) << c.filter.cell << " " << c.filter.variable << " " << c.filter.statistic;
        for (const KeyTableRow& row : passed) {
            EXPECT_TRUE(c.filter.cell < 0 || row.figures.cell == c.filter.cell);
            // A correlation row passes on either of its variables: score3 is always the second of
            // its pairs, and would lose both if only the first were compared.
            EXPECT_TRUE(c.filter.variable == 0 || row.figures.variable == c.filter.variable ||
                        row.variable2 == c.filter.variable);
        }
    }
}

TEST(KeyTable, ExplanationWorksThroughTheTypedValues) {
    auto design = TwoByTwoDesign();
    // 10 / sqrt(0.8) = 11.18034 and 0.4 sqrt(0.8 * 1) = 0.35777; R: 10/sqrt(.8); .4*sqrt(.8)
    std::vector<std::string> text = KeyExplanation(*design, ComputeAnswerKey(*design));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_TRUE(Contains(text[0],
                         "score1's SD was typed as 10 with reliability 0.8, so its SD requested is "
                         "10 / sqrt(0.8) = 11.1803."))
        << text[0];
    EXPECT_TRUE(Contains(text[0],
                         "The correlation of score1 and score2 was typed as 0.4; with reliabilities 0.8 and "
                         "1 its requested figure is 0.4 * sqrt(0.8 * 1) = 0.3578."))
        << text[0];
    EXPECT_TRUE(text[1].starts_with("Expected:"));
    EXPECT_TRUE(text[1].ends_with(ExpectedScopeNote()));
    EXPECT_TRUE(text[2].starts_with("Observed:"));

    // The first unreliable variable is the example; with none, variable 1 as typed.
    design->VarParams.Reliability[1] = 1;
    // Variable 2 already has reliability 1, so the example moves on to variable 3, and the pair
    // shown becomes 1 and 3.
    text = KeyExplanation(*design, ComputeAnswerKey(*design));
    EXPECT_TRUE(Contains(text[0], "score3's SD was typed as 2 with reliability 0.9")) << text[0];
    EXPECT_TRUE(Contains(text[0], "The correlation of score1 and score3 was typed as 0.2")) << text[0];
    design->VarParams.Reliability[3] = 1;
    text = KeyExplanation(*design, ComputeAnswerKey(*design));
    EXPECT_TRUE(
        Contains(text[0], "score1's SD was typed as 10 with reliability 1, so its SD requested is 10 as typed."))
        << text[0];
    // A single variable forms no pair, so the correlation sentence must disappear.
    design->NumVars = 1;
    text = KeyExplanation(*design, ComputeAnswerKey(*design));
    EXPECT_FALSE(Contains(text[0], "correlation of")) << text[0];
}

}  // namespace
}  // namespace vorn
