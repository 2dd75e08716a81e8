/*
 * Checks that the header line and the figures line of a grading sheet agree column by column. Both
 * are built separately from a design, so each is split at its commas and a figure is matched to
 * its name by position alone. One test runs a table of designs through scores, answer key and
 * sheet and compares the set of blank columns. The other looks only at the header, with given
 * names in it, and at the search for a name that occurs twice.
 */
#include "truth/grading_sheet.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/factorial_design.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

using vorn::testing::FactorialDesign;
using vorn::testing::SetCases;

// Splits at each comma and keeps empty fields, since an empty field is a result here. An empty
// line gives no fields; "," gives two empty ones.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    // getline reports no field after a final comma, so "a," would come out one field short and a
    // blank last figure would upset the column count.
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

// The columns follow from the design, and a figure a data set lacks is an empty field,
// never a NaN: an empty cell has no means and makes every effect untestable, a factor
// of one level has no effects, one variable has no regression. The (figure-less)
// leading comma of the header and the row gives an empty first field.
TEST(GradingSheetTest, ColumnsFollowTheDesignAndMissingFiguresAreEmpty) {
    // One design and the sheet expected of it. The member within comes last and has a default, so
    // that designs without such factors can leave it out.
    struct Case {
        const char* what;
        std::vector<int> levels;
        std::vector<int> sizes;
        int vars;
        std::vector<std::string> header;  // empty: only the count and the blanks are checked
        std::size_t columns;
        // Names of the columns whose figure must be blank; the leading empty field is not among
        // them.
        std::set<std::string> blank;
        std::vector<int> within = {};  // levels of declared within factors
    };
    // The counts add up as leading field + cell means + effects + regression. The empty cell's
    // design has 1 + 4 * 2 + 2 * 3 * 3 + 4 = 31; the mixed one has 1 + 4 + 6 + 13 + 4 = 28, the 13
    // being 3 for F1 and 5 for each effect with within1.
    const Case cases[] = {
        {"one-level factor",
         {3, 1},
         {3, 4, 3},
         2,
         {"", "cell1_score1_mean", "cell1_score2_mean", "cell2_score1_mean", "cell2_score2_mean", "cell3_score1_mean",
          "cell3_score2_mean", "score1_F1_F", "score1_F1_p", "score1_F1_partial_eta_sq", "score2_F1_F", "score2_F1_p",
          "score2_F1_partial_eta_sq", "score2_on_score1_b", "score2_on_score1_beta", "score2_on_score1_p",
          "score2_r_squared"},
         17,
         {}},
        {"one cell, one variable", {1}, {5}, 1, {"", "cell1_score1_mean"}, 2, {}},
        {"empty cell",
         {2, 2},
         {3, 0, 2, 4},
         2,
         {},
         1 + 8 + 18 + 4,
         {"cell2_score1_mean", "cell2_score2_mean",           "score1_F1_F",
          "score1_F1_p",       "score1_F1_partial_eta_sq",    "score1_F2_F",
          "score1_F2_p",       "score1_F2_partial_eta_sq",    "score1_F1xF2_F",
          "score1_F1xF2_p",    "score1_F1xF2_partial_eta_sq", "score2_F1_F",
          "score2_F1_p",       "score2_F1_partial_eta_sq",    "score2_F2_F",
          "score2_F2_p",       "score2_F2_partial_eta_sq",    "score2_F1xF2_F",
          "score2_F1xF2_p",    "score2_F1xF2_partial_eta_sq"}},
        {"mixed design",
         {2},
         {3, 3},
         2,
         {"",
          "cell1_score1_mean",
          "cell1_score2_mean",
          "cell2_score1_mean",
          "cell2_score2_mean",
          "score1_F1_F",
          "score1_F1_p",
          "score1_F1_partial_eta_sq",
          "score2_F1_F",
          "score2_F1_p",
          "score2_F1_partial_eta_sq",
          "rm_F1_F",
          "rm_F1_p",
          "rm_F1_partial_eta_sq",
          "rm_within1_F",
          "rm_within1_p",
          "rm_within1_p_gg",
          "rm_within1_p_hf",
          "rm_within1_partial_eta_sq",
          "rm_F1xwithin1_F",
          "rm_F1xwithin1_p",
          "rm_F1xwithin1_p_gg",
          "rm_F1xwithin1_p_hf",
          "rm_F1xwithin1_partial_eta_sq",
          "score2_on_score1_b",
          "score2_on_score1_beta",
          "score2_on_score1_p",
          "score2_r_squared"},
         28,
         {},
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int total = 0;
        for (const int n : c.sizes)
            total += n;
        const auto design = FactorialDesign(c.levels, c.sizes, c.vars);
        std::vector<std::vector<double>> rows;
        // Fixed scores that vary from case to case: i = 4 gives 2.8 + 1 = 3.8 and 16 % 5 + 0.5 =
        // 1.5.
        for (int i = 0; i < total; ++i)
            rows.push_back({i * 0.7 + (i % 3), (i * i) % 5 + 0.5});
        SetCases(*design, rows);
        // Declared before the key is computed, as the key is made from the design.
        for (const int k : c.within)
            design->Extensions.within.factors.push_back({"", k, {}});
        const AnswerKey key = ComputeAnswerKey(*design);
        const std::vector<std::string> header = Fields(GradingSheetHeader(*design, key.effects->criterion));
        const std::vector<std::string> figures = Fields(GradingSheetFigures(*design, key));
        if (!c.header.empty()) {
            EXPECT_EQ(header, c.header);
        }
        // The loop below indexes header by positions in figures, so unequal lengths must stop the
        // test here.
        ASSERT_EQ(header.size(), c.columns);
        ASSERT_EQ(figures.size(), c.columns);
        std::set<std::string> blank;
        // Starts at 1 because field 0 is empty in both lines and would count as a blank.
        for (std::size_t i = 1; i < figures.size(); ++i) {
            if (figures[i].empty()) {
                blank.insert(header[i]);
            } else {
                EXPECT_NO_THROW((void)std::stod(figures[i])) << header[i] << ": " << figures[i];
            }
            // stod accepts "nan" and "inf" without throwing, so the letters are looked for
            // separately.
            EXPECT_EQ(figures[i].find_first_of("ni"), std::string::npos) << header[i] << ": " << figures[i];
        }
        // Equality works both ways: a figure missing without cause fails, and so does one given
        // where none can exist.
        EXPECT_EQ(blank, c.blank);
        // The repeated-measures columns hold the key's figures.
        if (key.repeated_tests)
            for (std::size_t i = 1; i < header.size(); ++i)
                if (header[i] == "rm_F1xwithin1_p_gg") {
                    EXPECT_EQ(figures[i], CsvNumber(*key.repeated_tests->rows[2].p_gg));
                    // The order is F, p, p_gg, so F stands two columns before; row 2 is the third
                    // effect, after F1 and within1.
                    EXPECT_EQ(figures[i - 2], CsvNumber(key.repeated_tests->rows[2].f));
                }
    }
}

// Given names stand for scoreV and FV in the columns, as given; the defaults stay.
// Names can make two columns alike, which RepeatedGradingColumn finds.
TEST(GradingSheetTest, ColumnsUseTheNamesGiven) {
    const auto design = FactorialDesign({2, 2}, {2, 2, 2, 2}, 2);
    design->Extensions.names.SetFactor(2, "time");
    design->Extensions.names.SetVariable(1, "anxiety");
    EXPECT_EQ(GradingSheetHeader(*design, 2),
              ",cell1_anxiety_mean,cell1_score2_mean,cell2_anxiety_mean,cell2_score2_mean,cell3_anxiety_mean,"
              "cell3_score2_mean,cell4_anxiety_mean,cell4_score2_mean,"
              "anxiety_F1_F,anxiety_F1_p,anxiety_F1_partial_eta_sq,anxiety_time_F,anxiety_time_p,"
              "anxiety_time_partial_eta_sq,anxiety_F1xtime_F,anxiety_F1xtime_p,anxiety_F1xtime_partial_eta_sq,"
              "score2_F1_F,score2_F1_p,score2_F1_partial_eta_sq,score2_time_F,score2_time_p,"
              "score2_time_partial_eta_sq,score2_F1xtime_F,score2_F1xtime_p,score2_F1xtime_partial_eta_sq,"
              "score2_on_anxiety_b,score2_on_anxiety_beta,score2_on_anxiety_p,score2_r_squared");
    EXPECT_EQ(RepeatedGradingColumn(*design, 2), std::nullopt);

    // Variable "a" with effect "b_c" and variable "a_b" with effect "c".
    design->Extensions.names.SetFactor(1, "b_c");
    design->Extensions.names.SetFactor(2, "c");
    design->Extensions.names.SetVariable(1, "a");
    design->Extensions.names.SetVariable(2, "a_b");
    // Both pairs join to a_b_c, so their F, p and partial_eta_sq columns all collide; the F column
    // comes first and is the one returned.
    EXPECT_EQ(RepeatedGradingColumn(*design, 2), "a_b_c_F");
}

}  // namespace
}  // namespace vorn
