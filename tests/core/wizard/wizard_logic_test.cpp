/*
 * Checks the wizard's logic without any window: MemoryDesignTexts stands for the boxes and grids,
 * and DesignState receives what is accepted. ApplyStep1 reads the two count boxes, stores the
 * factors before it judges the variables, and sizes the grids once both pass. The other tests
 * cover the file names derived from the data file, what a reset clears and leaves, and the range
 * of a randomly drawn seed.
 */
#include "wizard/wizard_logic.h"

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct Step1Case {
    const char* factors;
    const char* variables;
    Step1Field failed;
};

TEST(WizardStep1, CountsOutsideTheirRangesGiveTheirMessage) {
    // The values sit on both sides of the limits 1-3 and 1-36. Surrounding blanks and a plus sign
    // are accepted, while fractions, words and empty text are refused like a number out of range.
    const Step1Case cases[] = {
        {"0", "2", Step1Field::Factors},      {"4", "2", Step1Field::Factors},    {"-1", "2", Step1Field::Factors},
        {"2.5", "2", Step1Field::Factors},    {"two", "2", Step1Field::Factors},  {"", "2", Step1Field::Factors},
        {"3", "0", Step1Field::Variables},    {"3", "37", Step1Field::Variables}, {"3", "40", Step1Field::Variables},
        {"3", "many", Step1Field::Variables}, {"3", "", Step1Field::Variables},   {"1", "1", Step1Field::None},
        {"3", "36", Step1Field::None},        {" 2 ", "+5", Step1Field::None},
    };
    for (const Step1Case& c : cases) {
        SCOPED_TRACE(std::string("factors '") + c.factors + "', variables '" + c.variables + "'");
        // Each case gets a new design, so a zero count afterwards shows that the refused value was
        // not stored.
        DesignState design;
        MemoryDesignTexts texts;
        texts.SetBoxText(Box::Factors, c.factors);
        texts.SetBoxText(Box::Variables, c.variables);

        const Step1Result result = ApplyStep1(design, texts);

        EXPECT_EQ(result.failed, c.failed);
        switch (c.failed) {
            case Step1Field::Factors:
                EXPECT_EQ(result.message,
                          "You must enter an appropriate integer value for the NUMBER OF FACTORS; "
                          "that is, the number of FACTORS must be 1-3.");
                EXPECT_EQ(design.NumFactors, 0);
                break;
            case Step1Field::Variables:
                EXPECT_EQ(result.message,
                          "You must enter an appropriate integer value for the NUMBER OF VARIABLES; "
                          "that is, the number of VARIABLES must be 1-36.");
                EXPECT_EQ(design.NumFactors, 3);  // the factors count passed and stays stored
                EXPECT_EQ(design.NumVars, 0);
                EXPECT_EQ(design.TotalColumns, 0);
                break;
            case Step1Field::None:
                EXPECT_TRUE(result.message.empty());
                EXPECT_GE(design.NumVars, 1);
                break;
        }
    }
}

TEST(WizardStep1, PassingStoresCountsAndSizesTheGrids) {
    DesignState design;
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Factors, "2");
    texts.SetBoxText(Box::Variables, "5");

    const Step1Result result = ApplyStep1(design, texts);

    ASSERT_TRUE(result.Passed());
    EXPECT_TRUE(result.corrs_enabled);
    EXPECT_EQ(design.NumFactors, 2);
    EXPECT_EQ(design.NumVars, 5);
    // The total is 2 factors + 5 variables + 1 = 8, and the first score column is one more than
    // the number of factors.
    EXPECT_EQ(design.TotalColumns, 8);
    EXPECT_EQ(design.FirstScoreColumn, 3);
    EXPECT_EQ(design.TotalRows, 1);  // no levels parsed yet: 0 x 0 x 0 + 1
    EXPECT_EQ(texts.GridSize(Grid::VarInfo), std::make_pair(7, 6));
    EXPECT_EQ(texts.GridSize(Grid::Correlations), std::make_pair(6, 6));
    EXPECT_EQ(design.CorrMatrix[1][1], 0.0);  // only a single variable sets the diagonal

    // Index 0 is unused, so the levels of factors 1 to 3 are 3, 2 and 1. Step 1 keeps them and
    // recomputes the rows as 3 x 2 x 1 + 1 = 7.
    design.Levels = {0, 3, 2, 1};
    ASSERT_TRUE(ApplyStep1(design, texts).Passed());
    EXPECT_EQ(design.TotalRows, 7);
}

TEST(WizardStep1, OneVariableDisablesCorrelationsAndFixesTheDiagonal) {
    DesignState design;
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Factors, "1");
    texts.SetBoxText(Box::Variables, "1");

    const Step1Result result = ApplyStep1(design, texts);

    ASSERT_TRUE(result.Passed());
    EXPECT_FALSE(result.corrs_enabled);
    // A lone variable has no correlations to enter, so step 1 itself writes the 1.0 into both
    // matrices.
    EXPECT_EQ(design.CorrMatrix[1][1], 1.0);
    EXPECT_EQ(design.GenCorrMatrix[1][1], 1.0);
}

TEST(WizardStep1, FailingVariablesKeepTheLastAcceptedCount) {
    DesignState design;
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Factors, "1");
    texts.SetBoxText(Box::Variables, "4");
    ASSERT_TRUE(ApplyStep1(design, texts).Passed());

    texts.SetBoxText(Box::Factors, "2");
    texts.SetBoxText(Box::Variables, "37");
    EXPECT_EQ(ApplyStep1(design, texts).failed, Step1Field::Variables);
    // After the refusal the design holds the new factors count beside the old variables count, so
    // a caller must look at the result before using the two together.
    EXPECT_EQ(design.NumFactors, 2);
    EXPECT_EQ(design.NumVars, 4);
}

TEST(WizardFileNames, ReportAndSetupNamesComeFromTheDataFileName) {
    struct Case {
        const char* path;
        const char* info;
        const char* setup;
    };
    // The folder is dropped and the name is cut at its last dot, so my.study.txt keeps my.study.
    // The dot must be looked for after the last slash, or v1.2 would be cut in the folder; a name
    // that begins with its only dot leaves nothing before the suffix.
    const Case cases[] = {
        {"/home/ann/data/study.txt", "study_INFO.TXT", "study_SETUP.TXT"},
        {"/home/ann/data/my.study.txt", "my.study_INFO.TXT", "my.study_SETUP.TXT"},
        {"/home/ann/data/study", "study_INFO.TXT", "study_SETUP.TXT"},
        {"/home/ann/v1.2/study", "study_INFO.TXT", "study_SETUP.TXT"},  // dot in a folder only
        {"study.TXT", "study_INFO.TXT", "study_SETUP.TXT"},
        {"/home/ann/data/.TXT", "_INFO.TXT", "_SETUP.TXT"},  // the name's only dot begins it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DesignState design;
        SetDataFileName(design, c.path);
        EXPECT_EQ(design.DataFileName, c.path);
        EXPECT_EQ(design.InfoFileName, c.info);
        EXPECT_EQ(design.SetupFileName, c.setup);
    }
}

TEST(WizardReset, ClearsCountsFlagsAndThreeBoxesOnly) {
    DesignState design;
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Title, "pilot");
    texts.SetBoxText(Box::Factors, "2");
    texts.SetBoxText(Box::Variables, "3");
    texts.SetBoxText(Box::Level1, "4");
    texts.SetBoxText(Box::Level2, "2");
    texts.SetBoxText(Box::Seed, "17");
    ASSERT_TRUE(ApplyStep1(design, texts).Passed());
    // These are set by hand so that the checks below can tell what the reset clears from what was
    // never filled.
    design.VarParamsAccepted = true;
    design.CorrAccepted = true;
    design.Levels = {0, 4, 2, 1};
    design.VarParams.PopMean[2] = 50.0;

    ResetDesign(design, texts);

    EXPECT_EQ(design.NumFactors, 0);
    EXPECT_EQ(design.NumVars, 0);
    EXPECT_FALSE(design.VarParamsAccepted);
    EXPECT_FALSE(design.CorrAccepted);
    EXPECT_EQ(texts.BoxText(Box::Factors), "");
    EXPECT_EQ(texts.BoxText(Box::Variables), "");
    EXPECT_EQ(texts.BoxText(Box::Level1), "");
    EXPECT_EQ(texts.BoxText(Box::Title), "pilot");
    EXPECT_EQ(texts.BoxText(Box::Level2), "2");
    EXPECT_EQ(texts.BoxText(Box::Seed), "17");
    EXPECT_EQ(design.Levels[1], 4);
    EXPECT_EQ(design.VarParams.PopMean[2], 50.0);
    // Still 2 + 3 + 1 from step 1: derived sizes outlive the reset, though both counts are 0
    // again.
    EXPECT_EQ(design.TotalColumns, 6);
}

TEST(WizardSeed, SetRandomlyDrawsFromTheWholeRange) {
    // Start states whose next LCG step lands on 0 and on 2^32 - 1, the two ends of
    // floor(state * 10000000 / 2^32), found through the multiplier's inverse mod 2^32.
    constexpr std::uint32_t kMultiplier = 134775813u;
    // If x is the inverse up to an error e = 1 - m * x, then x * (2 - m * x) has the error e * e,
    // so each pass doubles the number of correct low bits. The multiplier is odd, so 1 is right in
    // the lowest bit, and five passes give at least 2, 4, 8, 16 and 32 bits. Unsigned wraparound
    // does the reduction modulo 2^32.
    std::uint32_t inverse = 1;  // Newton iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - kMultiplier * inverse;
    ASSERT_EQ(kMultiplier * inverse, 1u);
    // The generator steps to state * multiplier + 1, so the start state is (wanted - 1) * inverse.
    // For the top end, (2^32 - 1) * 10000000 / 2^32 lies just below 10000000 and floors to
    // 9999999.
    const std::uint32_t before_zero = (0u - 1u) * inverse;          // next state 0
    const std::uint32_t before_top = (0xFFFFFFFFu - 1u) * inverse;  // next state 2^32 - 1

    struct Case {
        std::uint32_t state;
        Int32 seed;
    };
    for (const Case c : {Case{before_zero, 0}, Case{before_top, 9999999}}) {
        DesignState design;
        MemoryDesignTexts texts;
        ClockRandom generator(c.state);
        EXPECT_EQ(SetSeedRandomly(design, texts, generator), c.seed);
        EXPECT_EQ(design.Seed, c.seed);
        EXPECT_EQ(texts.BoxText(Box::Seed), std::to_string(c.seed));
    }

    // With no generator passed in, the start state is not under the test's control, so only the
    // range and the match between box and seed can be checked.
    for (int i = 0; i < 50; ++i) {
        DesignState design;
        MemoryDesignTexts texts;
        const Int32 seed = SetSeedRandomly(design, texts);
        ASSERT_GE(seed, 0);
        ASSERT_LE(seed, 9999999);
        ASSERT_EQ(texts.BoxText(Box::Seed), std::to_string(seed));
    }
}

}  // namespace
}  // namespace vorn
