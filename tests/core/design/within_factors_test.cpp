/*
 * Checks the within-subject factors that are laid over a design's variables: the names and labels
 * shown for them, and the refusals of CheckWithin. That function holds a WithinDesign against the
 * number of variables, whose count the levels must multiply to, and against the names of the
 * between factors. It also looks for names that would make two effects in the answer keys alike.
 * As in the checks of plain names, a refusal carries a field and a full message, and both are
 * compared exactly.
 */
#include "design/within_factors.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Shortens the tables below. The braces fill the members by position: name, levels, labels. An
// empty name asks for the default, and no labels means that the levels show their numbers.
WithinFactor Factor(std::string name, int levels, std::vector<std::string> labels = {}) {
    return {std::move(name), levels, std::move(labels)};
}

TEST(WithinFactorsTest, DefaultsAreNumbered) {
    WithinDesign within;
    // The label list may be shorter than the number of levels: level 2 of the first factor lies
    // past its end and shows as "2".
    within.factors = {Factor("", 2, {"pre"}), Factor("time", 3)};
    EXPECT_EQ(WithinFactorName(within, 1), "within1");
    EXPECT_EQ(WithinFactorName(within, 2), "time");
    EXPECT_EQ(WithinLevelText(within, 1, 1), "pre");
    EXPECT_EQ(WithinLevelText(within, 1, 2), "2");
    EXPECT_EQ(WithinLevelText(within, 2, 3), "3");
}

// Refusals of a design of 6 variables and 2 between factors, factor 1 named "group".
TEST(WithinFactorsTest, CheckWithinRefusesNamingTheFieldAndTheRule) {
    struct Case {
        const char* what;
        // In the order of the design: the first entry is within factor 1 in the messages.
        std::vector<WithinFactor> factors;
        std::optional<std::string> field;
        std::string message;
    };
    // The cases about names and labels all have levels that multiply to 6, so that the product
    // rule cannot refuse them first. The case with levels 6 and 1 also multiplies to 6, which
    // leaves the range from 2 to 36 as the rule that refuses it. A wrong product is charged to the
    // last factor's levels: 2 x 2 = 4 names within factor 2. In the last case, the between factor
    // group and the within factor time form the effect group:time, whose column groupxtime equals
    // the other factor's name.
    const Case cases[] = {
        {"none declared", {}, std::nullopt, ""},
        {"2 x 3, named and labelled",
         {Factor("condition", 2, {"a", "b"}), Factor("time", 3, {"pre", "", "follow"})},
         std::nullopt,
         ""},
        {"one factor over all", {Factor("", 6)}, std::nullopt, ""},
        {"labels beyond the levels are not looked at",
         {Factor("", 6, {"a", "b", "c", "d", "e", "f", "a,b"})},
         std::nullopt,
         ""},
        {"four factors",
         {Factor("", 2), Factor("", 2), Factor("", 2), Factor("", 2)},
         "within factors",
         "The design declares 4 within factors; at most 3 are allowed"},
        {"one level",
         {Factor("", 6), Factor("", 1)},
         "within factor 2 levels",
         "within factor 2 levels must be a whole number from 2 to 36, not 1"},
        {"too many levels",
         {Factor("", 37)},
         "within factor 1 levels",
         "within factor 1 levels must be a whole number from 2 to 36, not 37"},
        {"product too small",
         {Factor("", 2), Factor("", 2)},
         "within factor 2 levels",
         "The within factors' 2 x 2 levels need 4 variables; the design has 6"},
        {"one factor's count",
         {Factor("", 5)},
         "within factor 1 levels",
         "The within factor's 5 levels need 5 variables; the design has 6"},
        {"a name's rule",
         {Factor("a,b", 6)},
         "within factor 1 name",
         "within factor 1 name \"a,b\" must not hold a comma"},
        {"a label's rule",
         {Factor("", 2), Factor("", 3, {"", " x"})},
         "within factor 2 level 2 label",
         "within factor 2 level 2 label \" x\" must not begin or end with a blank"},
        {"a between factor's given name",
         {Factor("group", 6)},
         "within factor 1 name",
         "within factor 1 name \"group\" must differ from the other factor names; factor 1 name is named so too"},
        {"a between factor's default name",
         {Factor("", 2), Factor("factor2", 3)},
         "within factor 2 name",
         "within factor 2 name \"factor2\" must differ from the other factor names; column factor2 is named so "
         "too"},
        {"two within factors",
         {Factor("time", 2), Factor("time", 3)},
         "within factor 2 name",
         "within factor 2 name \"time\" must differ from the other factor names; within factor 1 name is named so "
         "too"},
        {"a name and a later default",
         {Factor("within2", 2), Factor("", 3)},
         "within factor 1 name",
         "within factor 1 name \"within2\" must differ from the other factor names; column within2 is named so too"},
        {"two labels of one factor",
         {Factor("", 3, {"pre", "post", "pre"}), Factor("", 2)},
         "within factor 1 level 3 label",
         "within factor 1 level 3 label \"pre\" must differ from the other labels of within factor 1; level 1 has "
         "it too"},
        {"two factors may share a label", {Factor("", 2, {"yes"}), Factor("", 3, {"yes"})}, std::nullopt, ""},
        // The keys name the effects "F2", "Var03", "group:time"; the grading sheet's
        // columns write "group:time" as "groupxtime".
        {"a between effect's key name",
         {Factor("F2", 6)},
         "within factor 1 name",
         "within factor 1 name makes the answer keys' effect \"F2\" alike to the effect F2"},
        {"a variable's key name",
         {Factor("Var03", 6)},
         "within factor 1 name",
         "within factor 1 name makes the answer keys' effect \"Var03\" alike to variable 3 in the keys"},
        {"the residual row",
         {Factor("", 2), Factor("Residual", 3)},
         "within factor 2 name",
         "within factor 2 name makes the answer keys' effect \"Residual\" alike to the keys' residual row"},
        {"a mixed effect's column",
         {Factor("time", 2), Factor("groupxtime", 3)},
         "within factor 2 name",
         "within factor 2 name makes the answer keys' effect \"groupxtime\" alike to the effect group:time"},
    };
    DesignNames names;
    // Factor 2 stays unnamed on purpose: the cases "factor2" and "F2" clash with its default
    // column name and its default name in the keys.
    names.SetFactor(1, "group");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithinDesign within;
        within.factors = c.factors;
        // The number of variables comes second and the number of between factors last; both are
        // fixed for the whole table, so each case has to fit 6 variables.
        const std::optional<NameRefusal> refusal = CheckWithin(within, 6, names, 2);
        // Stops this test on a mismatch, since the lines below read c.field without asking whether
        // it is set. An unexpected refusal prints its message.
        ASSERT_EQ(refusal.has_value(), c.field.has_value()) << (refusal ? refusal->message : "");
        if (refusal) {
            EXPECT_EQ(refusal->field, *c.field);
            EXPECT_EQ(refusal->message, c.message);
        }
    }
}

// A between factor named as a within factor's default: the given name is the one refused.
TEST(WithinFactorsTest, AClashWithADefaultRefusesTheGivenName) {
    DesignNames names;
    names.SetFactor(1, "within1");
    WithinDesign within;
    // Unnamed, so it goes by its default, within1, which is the name given to the between factor
    // above.
    within.factors = {Factor("", 6)};
    const std::optional<NameRefusal> refusal = CheckWithin(within, 6, names, 1);
    ASSERT_TRUE(refusal);
    // CheckWithin can thus answer with the field of a between factor; a caller must not take it
    // that the field belongs to a within factor.
    EXPECT_EQ(refusal->field, "factor 1 name");
    EXPECT_EQ(refusal->message,
              "factor 1 name \"within1\" must differ from the other factor names; column within1 is named so too");
}

}  // namespace
}  // namespace vorn
