/*
 * Checks the naming rules of a design at two depths: one text on its own through NameRuleBroken,
 * then a whole DesignNames record through CheckNames, which answers with nothing or with a refusal
 * made of a field and a message. Names that were not given fall back to numbered defaults, and
 * these take part in the clash checks as if they had been given. Messages are compared whole, so a
 * change of wording in the checks must be made here too. The last test is about WithinDesign and
 * how a variable's number turns into factor levels.
 */
#include "design/design_names.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// An empty rule means the name is accepted. Otherwise the text is the tail of a sentence, which
// CheckNames puts after the field and the quoted name, as in: factor 2 name "a,b" must not hold a
// comma.
TEST(DesignNamesTest, EachRuleOfANameNamesItself) {
    struct Case {
        std::string name;
        std::optional<std::string> rule;
    };
    // One accented letter in UTF-8, two bytes long, so that counting bytes and counting characters
    // give different answers.
    const std::string e_acute = "\xC3\xA9";
    std::string thirty_two_accents;
    for (int k = 0; k < 32; ++k)
        thirty_two_accents += e_acute;
    // The length limit is tried on both sides, 32 and 33, in plain and in accented letters. The
    // last case is 32 x 2 + 1 = 65 bytes, yet the message must say 33.
    const Case cases[] = {
        {"reading score", std::nullopt},
        {"O'Brien", std::nullopt},
        {std::string(32, 'x'), std::nullopt},
        {thirty_two_accents, std::nullopt},  // 64 bytes, 32 characters
        {"", "must not be empty"},
        {"a,b", "must not hold a comma"},
        {"say \"hi\"", "must not hold a double quote"},
        {"two\nlines", "must not hold a line break"},
        {"two\rlines", "must not hold a line break"},
        {"tab\there", "must not hold a control character"},
        {" leading", "must not begin or end with a blank"},
        {"trailing ", "must not begin or end with a blank"},
        {std::string(33, 'x'), "must have at most 32 characters, not 33"},
        {thirty_two_accents + "x", "must have at most 32 characters, not 33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals, so a rule reported for a good name fails just as a missed rule
        // does.
        EXPECT_EQ(NameRuleBroken(c.name), c.rule);
    }
}

// A default is a fixed word and the number counted from 1. Setting variable 2 must leave its
// neighbours on their defaults.
TEST(DesignNamesTest, DefaultsAreTodaysHeaderNames) {
    DesignNames names;
    names.SetVariable(2, "anxiety");
    EXPECT_EQ(FactorName(names, 1), "factor1");
    EXPECT_EQ(VariableName(names, 1), "score1");
    EXPECT_EQ(VariableName(names, 2), "anxiety");
    EXPECT_EQ(VariableName(names, 36), "score36");
}

// Refusals of whole designs: 3 variables, factor 1 of 2 levels, factor 2 of 3.
TEST(DesignNamesTest, CheckNamesRefusesNamingTheFieldAndTheRule) {
    // Indexed by factor number, so entry 0 is a filler. Entry 3 belongs to no factor here, as only
    // two are passed to CheckNames.
    const std::array<Int32, kMaxFactors + 1> levels{0, 2, 3, 1};
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and can change only the record
        // handed to them.
        void (*set)(DesignNames&);
        // Empty when the design must be accepted; the message is then not compared.
        std::optional<std::string> field;
        std::string message;
    };
    // Of two given names that clash, the later one is refused and the earlier one cited, factors
    // coming before variables. Against a default, the given name is refused whichever comes first:
    // variable 1 named "score2" is at fault, because variable 2 was given no name.
    const Case cases[] = {
        {"all given, all different",
         [](DesignNames& n) {
             n.SetFactor(1, "method");
             n.SetLevel(1, 1, "lecture");
             n.SetLevel(1, 2, "seminar");
             // Begins like the default score1 but is not equal to it, so names have to be compared
             // whole.
             n.SetVariable(3, "score1x");
         },
         std::nullopt, ""},
        {"beyond the counts nothing is looked at",
         [](DesignNames& n) {
             // Each of these would be refused within the counts: a comma, the default name of
             // variable 1, and a double quote. They stand one past the 3 variables, the 2 factors
             // and the 2 levels of factor 1.
             n.SetVariable(4, "a,b");
             n.SetFactor(3, "score1");
             n.SetLevel(1, 3, "a\"b");
         },
         std::nullopt, ""},
        {"a rule", [](DesignNames& n) { n.SetFactor(2, "a,b"); }, "factor 2 name",
         "factor 2 name \"a,b\" must not hold a comma"},
        {"a level's rule", [](DesignNames& n) { n.SetLevel(2, 3, std::string(40, 'L')); }, "factor 2 level 3 label",
         "factor 2 level 3 label \"" + std::string(40, 'L') + "\" must have at most 32 characters, not 40"},
        {"two variables",
         [](DesignNames& n) {
             n.SetVariable(1, "x");
             n.SetVariable(3, "x");
         },
         "variable 3 name",
         "variable 3 name \"x\" must differ from the other column names; variable 1 name is named so too"},
        {"a factor and a variable",
         [](DesignNames& n) {
             n.SetFactor(1, "time");
             n.SetVariable(2, "time");
         },
         "variable 2 name",
         "variable 2 name \"time\" must differ from the other column names; factor 1 name is named so too"},
        {"a name and a later default", [](DesignNames& n) { n.SetVariable(1, "score2"); }, "variable 1 name",
         "variable 1 name \"score2\" must differ from the other column names; column score2 is named so too"},
        {"a name and an earlier default", [](DesignNames& n) { n.SetVariable(3, "factor2"); }, "variable 3 name",
         "variable 3 name \"factor2\" must differ from the other column names; column factor2 is named so too"},
        {"two levels of one factor",
         [](DesignNames& n) {
             // Level 2 is left without a label, so the comparison has to reach past a neighbour.
             n.SetLevel(2, 1, "big");
             n.SetLevel(2, 3, "big");
         },
         "factor 2 level 3 label",
         "factor 2 level 3 label \"big\" must differ from the other labels of factor 2; level 1 has it too"},
        // The keys name factors F1, F2 and variables Var01.. by default, and tell the
        // effects, the predictors and the error row apart by name.
        {"a factor and a later factor's key default", [](DesignNames& n) { n.SetFactor(1, "F2"); }, "factor 1 name",
         "factor 1 name \"F2\" must differ from the answer keys' other names; factor 2 in the keys is named so too"},
        {"a variable and an earlier variable's key default", [](DesignNames& n) { n.SetVariable(3, "Var01"); },
         "variable 3 name",
         "variable 3 name \"Var01\" must differ from the answer keys' other names; variable 1 in the keys is named "
         "so too"},
        {"the residual row", [](DesignNames& n) { n.SetFactor(2, "Residual"); }, "factor 2 name",
         "factor 2 name \"Residual\" must differ from the answer keys' other names; the keys' residual row is named "
         "so too"},
        {"a factor named as a variable's key default", [](DesignNames& n) { n.SetFactor(1, "Var02"); }, "factor 1 name",
         "factor 1 name \"Var02\" must differ from the answer keys' other names; variable 2 in the keys is named so "
         "too"},
        {"levels of two factors may share a label",
         [](DesignNames& n) {
             n.SetLevel(1, 1, "yes");
             n.SetLevel(2, 1, "yes");
         },
         std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignNames names;
        c.set(names);
        const std::optional<NameRefusal> refusal = CheckNames(names, 3, 2, levels);
        // Has to be an ASSERT: if a refusal came where none is expected, the lines below would
        // read an empty c.field.
        ASSERT_EQ(refusal.has_value(), c.field.has_value()) << (refusal ? refusal->message : "");
        if (refusal) {
            EXPECT_EQ(refusal->field, *c.field);
            EXPECT_EQ(refusal->message, c.message);
        }
    }
}

// Variables read as within-subject cells in the between cells' order, the last factor
// fastest: 2 x 3 x 2 = 12 variables, written out by hand.
TEST(WithinDesign, LevelsOfEachVariableComeLastFactorFastest) {
    WithinDesign within;
    within.factors = {{"", 2, {}}, {"", 3, {}}, {"", 2, {}}};
    // The expected table has 12 rows, so a wrong product stops the test before the loop.
    ASSERT_EQ(within.Cells(), 12);
    // With v - 1 = 6a + 2b + c, the levels are a + 1, b + 1 and c + 1. Variable 8 gives 7 = 6 + 0
    // + 1, hence levels 2, 1, 2.
    const int expected[12][3] = {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 3, 1}, {1, 3, 2},
                                 {2, 1, 1}, {2, 1, 2}, {2, 2, 1}, {2, 2, 2}, {2, 3, 1}, {2, 3, 2}};
    for (int v = 1; v <= 12; ++v)
        for (int w = 1; w <= 3; ++w)
            EXPECT_EQ(within.LevelOf(v, w), expected[v - 1][w - 1]) << "variable " << v << ", factor " << w;
    EXPECT_FALSE(WithinDesign{}.Declared());
    // The product over no factors is 1, not 0, so a count of cells does not tell whether factors
    // were declared; Declared does.
    EXPECT_EQ(WithinDesign{}.Cells(), 1);
}

}  // namespace
}  // namespace vorn
