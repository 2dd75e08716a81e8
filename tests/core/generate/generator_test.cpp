/*
 * Checks GenerateData against scores known in advance, against a plain one-deviate-at-a-time
 * reference and against sample statistics, and checks CholeskyFactor on its own. The GenerateData
 * tests build a DesignState with MakeDesign, change the fields under test and generate. The
 * expected path is one deviate per score drawn variable by variable, correlated through the lower
 * Cholesky factor, scaled by the true SD, then joined with the cell mean and a second, error
 * deviate before limits censor the result. The random source's state lives in the design and moves
 * on with each draw, so runs that are compared start from separate designs or copies.
 */
#include "generate/generator.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/extended.h"
#include "numeric/random_source.h"

namespace vorn {
namespace {

// The vectors count from 0 while the design's tables count from 1, so MakeDesign shifts each index
// by one. A size may be 0 or negative; such a cell receives no cases.
struct Cell {
    std::vector<double> levels;  // one per factor
    Int32 size;
    std::vector<double> means;  // one per variable
};

// A design as the editors leave it: every variable PopSD 1, reliability 1, no limits,
// an identity correlation matrix, and GeneratorState -1 (seed 1).
std::unique_ptr<DesignState> MakeDesign(int num_factors, int num_vars, const std::vector<Cell>& cells) {
    auto design = std::make_unique<DesignState>();
    design->NumFactors = num_factors;
    design->NumVars = num_vars;
    // One more than the number of cells: the layout test below sets 66 to get 65 cells.
    design->TotalRows = static_cast<Int32>(cells.size()) + 1;
    design->TotalColumns = num_factors + num_vars + 1;
    // GeneratedData has no column for the cell size, so scores start right after the factors.
    // CellTable does have one, which puts the mean of variable v one column further right, at
    // num_factors + 1 + v.
    design->FirstScoreColumn = num_factors + 1;
    for (int v = 1; v <= num_vars; ++v) {
        design->VarParams.PopSD[v] = 1.0;
        design->VarParams.Reliability[v] = 1.0;
        design->VarParams.MinScore[v] = NoLimit;
        design->VarParams.MaxScore[v] = NoLimit;
        design->GenCorrMatrix[v][v] = 1.0;
    }
    Int32 total = 0;
    for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
        const Cell& cell = cells[c - 1];
        for (int f = 1; f <= num_factors; ++f)
            design->CellTable[c][f] = cell.levels[f - 1];
        // With 2 factors and 3 variables a row holds the levels in columns 1 and 2, the size in
        // column 3 and the means in columns 4 to 6.
        design->CellTable[c][num_factors + 1] = cell.size;
        for (int v = 1; v <= num_vars; ++v)
            design->CellTable[c][num_factors + 1 + v] = cell.means[v - 1];
        design->CellN[c] = cell.size;
        // Negative sizes are added as they are, so the total can be smaller than the number of
        // cases laid out. Tests that need another total overwrite TotalCases afterwards.
        total += cell.size;
    }
    design->TotalCases = total;
    design->GeneratorState = -1;
    return design;
}

// Factor levels fill the first NumFactors columns of a data row, so v counts from 1 and v = 1 is
// the column after them.
double Score(const DesignState& design, int i, int v) { return design.GeneratedData(i, design.NumFactors + v); }

// The two-variable worked example: one cell of 3 cases, means (50, 100), PopSD (10, 15),
// reliabilities (1, 0.8), correlation 0.5, seed 1.
std::unique_ptr<DesignState> WorkedExample() {
    auto design = MakeDesign(1, 2, {{{1}, 3, {50, 100}}});
    design->VarParams.PopSD[1] = 10;
    design->VarParams.PopSD[2] = 15;
    design->VarParams.Reliability[2] = 0.8;
    // Only the entry below the diagonal is set; its mirror image [1][2] stays as MakeDesign left
    // it.
    design->GenCorrMatrix[2][1] = 0.5;
    return design;
}

// Half a unit in the tenth significant digit of a score of 10 to 99 (or of 100 to 999).
constexpr double kTwoDigitScore = 5e-9;
// Ten significant digits leave eight decimals for 74.61118192 but seven for 103.4174741, so the
// tolerance is ten times wider from 100 up.
constexpr double kThreeDigitScore = 5e-8;

TEST(GenerateDataTest, WorkedExampleScores) {
    auto design = WorkedExample();
    GenerateData(*design);

    // One row per case, one column per variable. The values hold for seed 1 only, and a change in
    // the order of the draws would move them.
    const double expected[3][2] = {{40.16622537, 74.61118192}, {41.44299232, 103.4174741}, {52.14221269, 92.43236340}};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(design->GeneratedData(i, 1), 1.0);
        EXPECT_NEAR(Score(*design, i, 1), expected[i - 1][0], kTwoDigitScore);
        const double second = expected[i - 1][1];
        EXPECT_NEAR(Score(*design, i, 2), second, second >= 100 ? kThreeDigitScore : kTwoDigitScore);
    }
    EXPECT_EQ(design->ErrorSD[1], 0.0);
    // The observed variance is 15 * 15 / 0.8 = 281.25. The error part is the share 1 - 0.8 of it,
    // 56.25, whose root is 7.5; the true part, 225, gives back the PopSD of 15.
    EXPECT_NEAR(design->ErrorSD[2], 7.5, 1e-13);
    EXPECT_EQ(design->TrueSD[1], 10.0);
    EXPECT_NEAR(design->TrueSD[2], 15.0, 1e-13);
    EXPECT_EQ(design->LastScoreColumn, 3);
}

// The expected value is the worked example's first score. Both designs give the first deviate of
// seed 1 to case 1 of variable 1, with mean 50, SD 10 and no error part, so the number of cases
// and variables must not matter.
TEST(GenerateDataTest, SingleVariableSingleCase) {
    auto design = MakeDesign(1, 1, {{{1}, 1, {50}}});
    design->VarParams.PopSD[1] = 10;
    GenerateData(*design);
    EXPECT_NEAR(Score(*design, 1, 1), 40.16622537, kTwoDigitScore);
}

// Normal deviates come in pairs, and the second of a pair waits as a spare. If GenerateData did
// not drop a spare left by earlier draws, it would become the first deviate and shift the whole
// sequence.
TEST(GenerateDataTest, SameSeedSameDataWhateverWasDrawnBefore) {
    auto first = WorkedExample();
    GenerateData(*first);

    auto second = WorkedExample();
    Int32 other = -4242;
    (void)NormalDeviate(second->Random, other);  // leaves a spare waiting
    // Without a waiting spare the comparison below would prove nothing, so the test stops here if
    // there is none.
    ASSERT_EQ(second->Random.SpareReady, 1);
    GenerateData(*second);

    for (int i = 1; i <= 3; ++i) {
        for (int v = 1; v <= 2; ++v)
            EXPECT_EQ(Score(*second, i, v), Score(*first, i, v)) << i << "," << v;
    }
}

// Reliability is 1 here, so the error SD is 0, yet the error deviates must still be drawn.
// Skipping them would leave the source in another state and change later data.
TEST(GenerateDataTest, ConsumesTwoDeviatesPerScore) {
    auto design = MakeDesign(2, 3, {{{1, 1}, 4, {0, 0, 0}}, {{2, 1}, 3, {0, 0, 0}}});
    GenerateData(*design);

    RandomModuleState module;
    Int32 state = -1;
    // 2 deviates for each of 7 cases and 3 variables make 42 draws. An even number uses up whole
    // pairs.
    for (int n = 0; n < 2 * 7 * 3; ++n)
        (void)NormalDeviate(module, state);
    EXPECT_EQ(design->GeneratorState, state);
    EXPECT_EQ(design->Random.SpareReady, module.SpareReady);
    EXPECT_EQ(design->Random.ShuffleOutput, module.ShuffleOutput);
}

// Reliability changes the scales but neither the number nor the order of the draws. The second
// variable must therefore keep its scores bit for bit, while the first gains an error SD of 10:
// its observed variance is 100 / 0.5 = 200, half of it error.
TEST(GenerateDataTest, ReliabilityChangesOnlyItsOwnVariable) {
    auto reference = WorkedExample();
    GenerateData(*reference);

    auto changed = WorkedExample();
    changed->VarParams.Reliability[1] = 0.5;
    GenerateData(*changed);

    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Score(*changed, i, 2), Score(*reference, i, 2));
        EXPECT_GT(std::fabs(Score(*changed, i, 1) - Score(*reference, i, 1)), 1e-6);
    }
}

// Limits very close to NoLimit count as no limit. The pairs of cases step just inside and just
// outside that band, and the mean of -5 with an SD of 10 places scores on both sides of those
// limits, so a limit wrongly applied or wrongly ignored shows.
TEST(GenerateDataTest, LimitsCensorUnlessInTheNoLimitBand) {
    constexpr int kCases = 40;
    auto make = [](double min_score, double max_score) {
        auto design = MakeDesign(1, 1, {{{1}, kCases, {-5.0}}});
        design->VarParams.PopSD[1] = 10;
        design->VarParams.MinScore[1] = min_score;
        design->VarParams.MaxScore[1] = max_score;
        return design;
    };
    // The same seed without limits gives the uncensored scores from which each expected value is
    // derived.
    auto raw = make(NoLimit, NoLimit);
    GenerateData(*raw);

    struct Case {
        double min_score;
        double max_score;
        bool min_in_force;
        bool max_in_force;
    };
    const Case cases[] = {
        {-5.162, NoLimit, false, false}, {-5.1619999, NoLimit, false, false},
        {-5.161, NoLimit, true, false},  {-5.1620001, NoLimit, true, false},
        {NoLimit, -5.162, false, false}, {NoLimit, -5.161, false, true},
        {-8.0, 3.0, true, true},         {10.0, -10.0, true, true},  // min above max: every score ends at the max
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "min " << c.min_score << " max " << c.max_score);
        auto design = make(c.min_score, c.max_score);
        GenerateData(*design);
        int censored = 0;
        for (int i = 1; i <= kCases; ++i) {
            double expected = Score(*raw, i, 1);
            if (c.min_in_force && expected < c.min_score)
                expected = c.min_score;
            // The maximum comes after the minimum, and the order matters when they cross: with a
            // minimum of 10 and a maximum of -10, a score of 0 first rises to 10 and then drops to
            // -10.
            if (c.max_in_force && expected > c.max_score)
                expected = c.max_score;
            if (expected != Score(*raw, i, 1))
                ++censored;
            EXPECT_EQ(Score(*design, i, 1), expected) << "case " << i;
        }
        // Makes sure that a limit in force really changed some score; otherwise the equalities
        // above would hold even if limits were ignored.
        if (c.min_in_force || c.max_in_force) {
            EXPECT_GT(censored, 0);
        }
    }
}

TEST(GenerateDataTest, CasesFollowTheCellsAndSkipEmptyOnes) {
    // PopSD 0 makes every score its cell's mean.
    auto design = MakeDesign(
        3, 2,
        {{{1, 1, 1}, 2, {10, 11}}, {{1, 2, 1}, 0, {20, 21}}, {{2, 1, 2}, -4, {30, 31}}, {{2, 2, 2}, 3, {40, 41}}});
    // MakeDesign summed 2 + 0 - 4 + 3 = 1. The cells of size 0 and -4 take no rows, so the cases
    // laid out are 2 + 3 = 5.
    design->TotalCases = 5;
    for (int v = 1; v <= 2; ++v)
        design->VarParams.PopSD[v] = 0;
    GenerateData(*design);

    const double rows[5][5] = {
        {1, 1, 1, 10, 11}, {1, 1, 1, 10, 11}, {2, 2, 2, 40, 41}, {2, 2, 2, 40, 41}, {2, 2, 2, 40, 41}};
    for (int i = 1; i <= 5; ++i) {
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(design->GeneratedData(i, k), rows[i - 1][k - 1]) << "row " << i << " column " << k;
    }
}

// A negative state is a seed that the first draw turns into a running state, so a state still at
// -1 shows that nothing was drawn. The marks of 99.5 in the first score column show that no score
// was written.
TEST(GenerateDataTest, NoCasesDrawsNothing) {
    auto design = MakeDesign(1, 2, {{{1}, 0, {1, 2}}, {{2}, 0, {3, 4}}});
    for (int i = 1; i <= 3; ++i)
        design->GeneratedData(i, 2) = 99.5;
    // The waiting spare is dropped even when there are no cases, so a run always ends without a
    // leftover from earlier draws here.
    design->Random.SpareReady = 1;
    GenerateData(*design);
    EXPECT_EQ(design->GeneratorState, -1);
    EXPECT_EQ(design->Random.SpareReady, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(design->GeneratedData(i, 1), 0.0);
        EXPECT_EQ(design->GeneratedData(i, 2), 99.5);
    }
}

// With a correlation of 1 the factor's second row is 1 and sqrt(1 - 1 * 1) = 0, so the second
// variable's own deviate has no weight.
TEST(GenerateDataTest, PerfectCorrelationCopiesTheFirstDeviate) {
    auto design = MakeDesign(1, 2, {{{1}, 50, {0, 0}}});
    design->VarParams.PopSD[1] = 10;
    design->VarParams.PopSD[2] = 15;
    design->GenCorrMatrix[2][1] = 1.0;
    GenerateData(*design);

    EXPECT_EQ(design->LowerFactor[2][1], 1.0);
    EXPECT_EQ(design->LowerFactor[2][2], 0.0);
    for (int i = 1; i <= 50; ++i) {
        SCOPED_TRACE(i);
        // The second variable's correlated deviate is the first one's, so its score is
        // that deviate times its own TrueSD.
        EXPECT_EQ(design->Deviates(2, i), design->Deviates(1, i));
        // Both means are 0 and there is no error part, so the ratio of the scores is 15 / 10. The
        // two products are rounded separately, hence a relative tolerance instead of equality.
        EXPECT_NEAR(Score(*design, i, 2), 1.5 * Score(*design, i, 1), 1e-13 * std::fabs(Score(*design, i, 2)));
    }
}

TEST(GenerateDataTest, SampleMomentsApproachTheDesign) {
    // Observed correlations are the matrix entries times sqrt(rel_v * rel_w) and the
    // observed SDs PopSD / sqrt(rel).
    constexpr int kCases = 3000;
    constexpr int kVars = 3;
    auto design = MakeDesign(1, kVars, {{{1}, kCases, {5, -20, 100}}});
    const double pop_sd[kVars + 1] = {0, 2, 10, 0.5};
    const double reliability[kVars + 1] = {0, 1.0, 0.81, 0.64};
    for (int v = 1; v <= kVars; ++v) {
        design->VarParams.PopSD[v] = pop_sd[v];
        design->VarParams.Reliability[v] = reliability[v];
    }
    design->GenCorrMatrix[2][1] = 0.6;
    // The three correlations include a negative one, so that a lost sign or swapped variables
    // would show in the sample.
    design->GenCorrMatrix[3][1] = -0.4;
    design->GenCorrMatrix[3][2] = 0.3;
    design->GeneratorState = -987654;
    GenerateData(*design);

    double mean[kVars + 1] = {};
    for (int v = 1; v <= kVars; ++v) {
        for (int i = 1; i <= kCases; ++i)
            mean[v] += Score(*design, i, v);
        mean[v] /= kCases;
    }
    double cov[kVars + 1][kVars + 1] = {};
    for (int i = 1; i <= kCases; ++i) {
        for (int v = 1; v <= kVars; ++v) {
            for (int w = 1; w <= kVars; ++w)
                cov[v][w] += (Score(*design, i, v) - mean[v]) * (Score(*design, i, w) - mean[w]) / (kCases - 1);
        }
    }
    const double cell_means[kVars + 1] = {0, 5, -20, 100};
    for (int v = 1; v <= kVars; ++v) {
        SCOPED_TRACE(v);
        const double sd = pop_sd[v] / std::sqrt(reliability[v]);
        // Four standard errors of the mean. For variable 2 the SD is 10 / 0.9 = 11.1, and 4 * 11.1
        // / sqrt(3000) allows about 0.81.
        EXPECT_NEAR(mean[v], cell_means[v], 4 * sd / std::sqrt(kCases));
        EXPECT_NEAR(std::sqrt(cov[v][v]) / sd, 1.0, 0.05);  // standard error about 0.013
        for (int w = 1; w < v; ++w) {
            // Error is uncorrelated between variables and so weakens the correlation: for
            // variables 3 and 2 the target is 0.3 * sqrt(0.64 * 0.81) = 0.216.
            const double target = design->GenCorrMatrix[v][w] * std::sqrt(reliability[v] * reliability[w]);
            const double r = cov[v][w] / std::sqrt(cov[v][v] * cov[w][w]);
            EXPECT_NEAR(r, target, 0.06) << "with " << w;  // standard error at most 0.018
        }
    }
}

// Steps 6 to 9 of generation as the design describes them, one NormalDeviate at a
// time, on copies: the scores (row by row, TotalCases x NumVars) and the random
// source's state after them. The per-variable scales and the factor are the
// generator's own, tested above.
struct ReferenceRun {
    std::vector<double> scores;
    RandomModuleState random;
    Int32 state = 0;
};

// Works in plain loops and leaves the design unchanged, so the same design can afterwards be
// copied for the runs under test. The order of draws and the places where values are rounded to
// double are part of the result, because the comparison is exact.
ReferenceRun ReferenceGeneration(const DesignState& design) {
    const int cases = design.TotalCases;
    const int vars = design.NumVars;
    const int factors = design.NumFactors;
    // Positions count from 1, so element 0 is unused; 3 variables need 1 + 6 elements.
    std::vector<double> packed(1 + vars * (vars + 1) / 2);
    FactorGenCorrMatrix(design, packed.data());
    auto factor = [&](int r, int c) { return c <= r ? packed[PackedIndex(r, c)] : 0.0; };
    std::vector<VariableScales> scales(vars + 1);
    for (int v = 1; v <= vars; ++v)
        scales[v] = ComputeVariableScales(design.VarParams, v);

    ReferenceRun run;
    run.random = design.Random;
    // GenerateData drops a waiting spare before it draws, so the reference must do the same or
    // every deviate would shift by one.
    run.random.SpareReady = 0;
    run.state = design.GeneratorState;
    std::vector<double> deviates(static_cast<std::size_t>(cases + 1) * (vars + 1));
    auto deviate = [&](int i, int v) -> double& { return deviates[static_cast<std::size_t>(i) * (vars + 1) + v]; };
    // All cases of one variable are drawn before the next variable starts. Swapping the loops
    // would hand the same deviates to other scores.
    for (int v = 1; v <= vars; ++v) {
        for (int i = 1; i <= cases; ++i)
            deviate(i, v) = NormalDeviate(run.random, run.state);
    }
    // Element 0 is a filler so that cases count from 1. Empty and negative cells add nothing, and
    // the list may run past TotalCases, as with 3000 entries for 2995 cases.
    std::vector<int> cell_of_case(1);
    for (int c = 1; c <= design.NumCells(); ++c) {
        for (int n = 0; n < design.CellN[c]; ++n)
            cell_of_case.push_back(c);
    }
    for (int i = 1; i <= cases; ++i) {
        // The correlated values go to a separate row first, since each sum needs the deviates as
        // drawn. Overwriting in place would feed variable 2's correlated value into variable 3.
        std::vector<double> y(vars + 1, 0.0);
        for (int v = 1; v <= vars; ++v) {
            // Each partial sum is rounded to double after an Extended multiply and add. Keeping
            // the sum in Extended to the end could change the last bits.
            for (int k = 1; k <= vars; ++k)
                y[v] = static_cast<double>(Extended(y[v]) + Extended(factor(v, k)) * deviate(i, k));
        }
        for (int v = 1; v <= vars; ++v)
            deviate(i, v) = y[v];
    }
    for (int i = 1; i <= cases; ++i) {
        for (int v = 1; v <= vars; ++v) {
            // Error deviates are drawn case by case, only after all the deviates of the first
            // stage. The error is rounded to double by itself, before the score is summed and
            // rounded once.
            const double e = static_cast<double>(Extended(NormalDeviate(run.random, run.state)) * scales[v].error_sd);
            const double mean = design.CellTable[cell_of_case[i]][factors + 1 + v];
            double x = static_cast<double>(Extended(deviate(i, v)) * scales[v].true_sd + mean + e);
            if (!IsNoLimit(design.VarParams.MinScore[v]) && x < design.VarParams.MinScore[v])
                x = design.VarParams.MinScore[v];
            if (!IsNoLimit(design.VarParams.MaxScore[v]) && x > design.VarParams.MaxScore[v])
                x = design.VarParams.MaxScore[v];
            run.scores.push_back(x);
        }
    }
    return run;
}

// Designs large enough for the work to be split between threads give, with one thread
// or several (the drawing thread alone, or beside others that correlate while it
// draws), the bits of the one-deviate-at-a-time order, and leave the random source
// where it would be, for seeds that initialise and a state word that does not.
TEST(GenerateDataTest, SplitWorkGivesTheBitsOfOneDeviateAtATime) {
    // total_cases is separate from sizes because negative sizes make it differ from the cases laid
    // out: sizes 3000 and -5 give 2995.
    struct Case {
        const char* what;
        int vars;
        std::vector<Int32> sizes;
        Int32 total_cases;
        Int32 state = -20241216;
    };
    const Case cases[] = {
        // 8997 scores: an odd count, so one polar pair gives the last deviate of step 6
        // and the first error deviate; the halves meet inside the third cell.
        {"odd number of deviates, an empty cell", 3, {1499, 0, 1500}, 2999},
        {"cases laid out past TotalCases", 2, {3000, -5}, 2995},
        {"36 variables in 64 cells", 36, std::vector<Int32>(64, 20), 1280},
        // -m1 initialises to a first component of 0, which initialises again from 1.
        {"a seed that initialises twice", 3, {1499, 0, 1500}, 2999, -2147483563},
        {"a state word and an empty table, filled the general way", 36, std::vector<Int32>(64, 20), 1280, 1271983233},
    };
    for (const Case& c : cases) {
        std::vector<Cell> cells;
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            std::vector<double> means;
            for (int v = 1; v <= c.vars; ++v)
                means.push_back(10.0 * static_cast<double>(k) + v);
            cells.push_back({{static_cast<double>(k + 1)}, c.sizes[k], means});
        }
        auto design = MakeDesign(1, c.vars, cells);
        design->TotalCases = c.total_cases;
        for (int v = 1; v <= c.vars; ++v) {
            design->VarParams.PopSD[v] = 2.0 + v;
            // Stays usable for the largest design: variable 36 gets 1 - 0.72 = 0.28. Equal
            // correlations of 0.3 also keep the matrix positive definite.
            design->VarParams.Reliability[v] = 1.0 - 0.02 * v;
            for (int w = 1; w < v; ++w)
                design->GenCorrMatrix[v][w] = 0.3;
        }
        // One lower and one upper limit, on the first and the last variable, bring censoring into
        // the comparison as well.
        design->VarParams.MinScore[1] = 0.0;
        design->VarParams.MaxScore[c.vars] = 12.0;
        design->GeneratorState = c.state;
        const ReferenceRun expected = ReferenceGeneration(*design);

        for (const int threads : {1, 2, 3, 5, 8}) {
            SCOPED_TRACE(testing::Message() << c.what << ", threads " << threads);
            // A run moves the random state on and fills the data, so each thread count needs a
            // fresh copy of the untouched design.
            auto run = std::make_unique<DesignState>(*design);
            GenerateData(*run, threads);
            int differing = 0;
            for (int i = 1; i <= c.total_cases; ++i) {
                for (int v = 1; v <= c.vars; ++v) {
                    const double want = expected.scores[static_cast<std::size_t>(i - 1) * c.vars + (v - 1)];
                    // The count rises only on a mismatch, because the second operand is skipped
                    // when the scores agree. Only the first mismatch is printed; the total is
                    // checked after the loops.
                    if (Score(*run, i, v) != want && differing++ == 0)
                        ADD_FAILURE() << "first difference at case " << i << " variable " << v;
                }
            }
            EXPECT_EQ(differing, 0);
            // Equal scores are not enough: later draws continue from this state, so the running
            // words, the shuffle table and the spare must match the reference too.
            EXPECT_EQ(run->GeneratorState, expected.state);
            EXPECT_EQ(run->Random.SecondState, expected.random.SecondState);
            EXPECT_EQ(run->Random.ShuffleOutput, expected.random.ShuffleOutput);
            EXPECT_EQ(run->Random.ShuffleTable, expected.random.ShuffleTable);
            EXPECT_EQ(run->Random.SpareReady, expected.random.SpareReady);
            EXPECT_EQ(run->Random.SpareNormal, expected.random.SpareNormal);
        }
    }
}

// With the cases split between threads, the fault reported is the one a single pass
// meets first, whichever thread meets its own first.
TEST(GenerateDataTest, SplitWorkReportsTheFaultOfTheEarliestCase) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double first_cell_mean;
        double second_cell_mean;
        const char* message;
    };
    // A NaN mean raises the invalid operation and an infinite mean the overflow. Swapping them
    // between the cells shows that the position of the case, not the kind of fault, decides what
    // is reported.
    const Case cases[] = {
        {kNaN, kInfinity, "Invalid floating point operation"},
        {kInfinity, kNaN, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        // 2 variables split the 3000 cases in two; 8 variables (24000 scores) among up
        // to 5 threads, the first of which only draws.
        for (const auto& [vars, threads] : {std::pair{2, 1}, {2, 2}, {8, 3}, {8, 5}}) {
            SCOPED_TRACE(testing::Message() << c.message << ", " << vars << " variables, threads " << threads);
            // The halves meet at case 1500, inside the second cell.
            std::vector<double> first_means(static_cast<std::size_t>(vars), 0.0);
            std::vector<double> second_means = first_means;
            first_means[0] = c.first_cell_mean;
            second_means[0] = c.second_cell_mean;
            // Cell 1 holds cases 1 to 1000 and cell 2 cases 1001 to 3000. The second half starts
            // at case 1501 and so meets cell 2's fault at once, perhaps before another thread
            // reports case 1, whose fault must win.
            auto design = MakeDesign(1, vars, {{{1}, 1000, first_means}, {{2}, 2000, second_means}});
            try {
                GenerateData(*design, threads);
                ADD_FAILURE() << "no exception";
            } catch (const FloatingFault& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

// Each change is applied to an otherwise valid design, so a refusal can be traced to that one
// change.
struct InvalidLayout {
    const char* what;
    void (*change)(DesignState&);
};

TEST(GenerateDataTest, RefusesLayoutsOutsideTheTablesAndChangesNothing) {
    const InvalidLayout cases[] = {
        {"no factors", [](DesignState& d) { d.NumFactors = 0; }},
        {"four factors", [](DesignState& d) { d.NumFactors = 4; }},
        {"no variables", [](DesignState& d) { d.NumVars = 0; }},
        {"37 variables", [](DesignState& d) { d.NumVars = 37; }},
        {"TotalRows 0", [](DesignState& d) { d.TotalRows = 0; }},
        {"65 cells", [](DesignState& d) { d.TotalRows = 66; }},
        {"3001 cases",
         [](DesignState& d) {
             // The cell size and the total change together, so the two agree and only the capacity
             // of 3000 cases is exceeded.
             d.CellN[2] = 1501;
             d.TotalCases = 3001;
         }},
        {"a negative size does not offset",
         [](DesignState& d) {
             // The sizes sum to 3001 - 1 = 3000, which would pass a check on the plain sum, but
             // the first cell alone would lay out 3001 rows.
             d.CellN[1] = 3001;
             d.CellN[2] = -1;
             d.TotalCases = 3000;
         }},
        {"TotalCases beyond the cells", [](DesignState& d) { d.TotalCases = 3001; }},
    };
    for (const InvalidLayout& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts exactly at the capacity of 3000 cases, so one more case is already too many.
        auto design = MakeDesign(1, 2, {{{1}, 1500, {0, 0}}, {{2}, 1500, {0, 0}}});
        c.change(*design);
        // Marks that a run would disturb. Together with the seed and the zero observed SD below
        // they show that the layout is checked before the scales are computed, the spare is
        // dropped or data are written.
        design->GeneratedData(1, 1) = 7.0;
        design->Random.SpareReady = 1;
        EXPECT_THROW(GenerateData(*design), InputError);
        EXPECT_EQ(design->GeneratorState, -1);
        EXPECT_EQ(design->Random.SpareReady, 1);
        EXPECT_EQ(design->GeneratedData(1, 1), 7.0);
        EXPECT_EQ(design->ObservedSD[1], 0.0);
    }
}

TEST(GenerateDataTest, AcceptsTheFullCapacity) {
    // Only non-negative sizes count towards the rows laid out, so 3000 rows just fit although the
    // sizes sum to 2995.
    auto design = MakeDesign(1, 1, {{{1}, 3000, {0}}, {{2}, -5, {0}}});
    design->TotalCases = 2995;
    EXPECT_NO_THROW(GenerateData(*design));
    EXPECT_EQ(design->GeneratedData(3000, 1), 1.0);  // laid out although past TotalCases
}

// The numbers apply to the second variable and its correlation with the first, which keeps the
// valid settings of MakeDesign.
struct FaultCase {
    const char* what;
    double pop_sd;
    double reliability;
    double correlation;
    const char* message;  // nullptr: no fault
};

TEST(GenerateDataTest, FloatingPointFaultsBeforeAnyDraw) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const char* const kZeroDivide = "Floating point division by zero";
    const char* const kInvalid = "Invalid floating point operation";
    const char* const kOverflow = "Floating point overflow";
    // The observed SD is PopSD / sqrt(reliability): 10 / 0 divides by zero, 0 / 0 is invalid, and
    // 1e300 / 1e-10 = 1e310 is past the largest double, about 1.8e308. A reliability of 1.5 makes
    // the error variance negative, which has no real root.
    const FaultCase cases[] = {
        {"reliability 0", 10, 0.0, 0.5, kZeroDivide},
        {"reliability 0 and PopSD 0", 0, 0.0, 0.5, kInvalid},
        {"negative reliability", 10, -0.5, 0.5, kInvalid},
        {"reliability above 1", 10, 1.5, 0.5, kInvalid},
        {"reliability NaN", 10, kNaN, 0.5, kInvalid},
        {"observed SD overflows", 1e300, 1e-20, 0.5, kOverflow},
        {"correlation overflows the factor", 1, 1, 1e300, kOverflow},
        {"correlation NaN", 1, 1, kNaN, kInvalid},
        // A zero SD turns the error variance into -0, whose square root is no fault.
        {"reliability above 1 with PopSD 0", 0, 1.5, 0.5, nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto design = MakeDesign(1, 2, {{{1}, 4, {0, 0}}});
        design->VarParams.PopSD[2] = c.pop_sd;
        design->VarParams.Reliability[2] = c.reliability;
        design->GenCorrMatrix[2][1] = c.correlation;
        design->GeneratedData(1, 2) = 7.0;
        // The error variance here is 0 * (1 - 1.5) = -0, and the square root of -0 is -0, so the
        // run must finish.
        if (c.message == nullptr) {
            EXPECT_NO_THROW(GenerateData(*design));
            continue;
        }
        try {
            GenerateData(*design);
            ADD_FAILURE() << "no exception";
        } catch (const FloatingFault& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // The seed and the mark of 7.0 are still there, so the fault came before the first draw
        // and before any score was written.
        EXPECT_EQ(design->GeneratorState, -1);
        EXPECT_EQ(design->GeneratedData(1, 2), 7.0);
    }
}

TEST(GenerateDataTest, OverflowingScoreEndsTheRun) {
    // The largest double is about 1.798e308, so a deviate above roughly 0.098 already takes mean +
    // 1e308 * deviate past it.
    auto design = MakeDesign(1, 1, {{{1}, 20, {1.7e308}}});
    design->VarParams.PopSD[1] = 1e308;
    try {
        GenerateData(*design);
        FAIL() << "no exception";
    } catch (const FloatingFault& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

// Packs the lower triangle of a square matrix given row by row (n x n).
std::vector<double> Pack(int n, const std::vector<double>& square) {
    // Entry (r, c) goes to position r * (r - 1) / 2 + c, so (3, 2) is at 5 and position 0 stays
    // unused. Entries above the diagonal are never read.
    std::vector<double> packed(1 + n * (n + 1) / 2);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= r; ++c)
            packed[r * (r - 1) / 2 + c] = square[(r - 1) * n + (c - 1)];
    }
    return packed;
}

TEST(CholeskyFactorTest, SmallMatricesByHand) {
    struct Case {
        const char* what;
        int n;
        std::vector<double> matrix;
        std::vector<double> factor;  // packed, from position 1
    };
    // For the first matrix the steps are sqrt(4) = 2, then 2 / 2 = 1, then sqrt(3 - 1 * 1) =
    // sqrt(2). A first pivot of 0 or below turns its whole column into zeros, so nothing is
    // subtracted from the second pivot and it stays 1.
    const Case cases[] = {
        {"positive definite", 2, {4, 2, 2, 3}, {2, 1, std::sqrt(2.0)}},
        {"unit correlation: second pivot exactly 0", 2, {1, 1, 1, 1}, {1, 1, 0}},
        // Third pivot 1 - 0.81 - (-0.9 - 0.81)^2 / 0.19 < 0: its column becomes zeros and
        // the factor goes on.
        {"not positive definite",
         3,
         {1, 0.9, 0.9, 0.9, 1, -0.9, 0.9, -0.9, 1},
         {1, 0.9, std::sqrt(0.19), 0.9, -1.71 / std::sqrt(0.19), 0}},
        {"zero first pivot", 2, {0, 0.5, 0.5, 1}, {0, 0, 1}},
        {"negative first pivot", 2, {-1, 0.5, 0.5, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> packed = Pack(c.n, c.matrix);
        CholeskyFactor(c.n, packed.data());
        // The expected list starts at 0 and the packed factor at 1, hence the shift by one.
        for (std::size_t k = 0; k < c.factor.size(); ++k)
            EXPECT_NEAR(packed[k + 1], c.factor[k], 1e-15) << "position " << k + 1;
    }
}

TEST(CholeskyFactorTest, FactorTimesTransposeGivesTheMatrixBack) {
    // A positive definite correlation matrix of full order from B B^T + I, scaled to a
    // unit diagonal; B's entries come from the reproducible source.
    constexpr int n = kMaxVars;
    RandomModuleState module;
    Int32 state = -31415;
    std::vector<double> b(n * n);
    for (double& x : b)
        x = 2.0 * UniformDeviate(module, state) - 1.0;
    std::vector<double> m(n * n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Adding the identity to B B^T keeps every eigenvalue at 1 or more, so the matrix is
            // positive definite whatever B holds.
            double s = r == c ? 1.0 : 0.0;
            for (int k = 0; k < n; ++k)
                s += b[r * n + k] * b[c * n + k];
            m[r * n + c] = s;
        }
    }
    std::vector<double> corr(n * n);
    for (int r = 0; r < n; ++r) {
        // The diagonal is set to 1 outright, since dividing by the rounded square root could miss
        // 1 by a last bit.
        for (int c = 0; c < n; ++c)
            corr[r * n + c] = r == c ? 1.0 : m[r * n + c] / std::sqrt(m[r * n + r] * m[c * n + c]);
    }

    std::vector<double> packed = Pack(n, corr);
    CholeskyFactor(n, packed.data());
    auto l = [&](int r, int c) { return c <= r ? packed[r * (r - 1) / 2 + c] : 0.0; };
    for (int r = 1; r <= n; ++r) {
        // A pivot of 0 would mean that the factor had treated the matrix as not positive definite
        // and cleared a column.
        EXPECT_GT(l(r, r), 0.0) << "pivot " << r;
        for (int c = 1; c <= r; ++c) {
            double s = 0.0;
            // Terms past column c are zero because l returns 0 above the diagonal, so the full
            // range gives the same sum as stopping at c.
            for (int k = 1; k <= n; ++k)
                s += l(r, k) * l(c, k);
            EXPECT_NEAR(s, corr[(r - 1) * n + (c - 1)], 1e-13) << r << "," << c;
        }
    }
}

}  // namespace
}  // namespace vorn
