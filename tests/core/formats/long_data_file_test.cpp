/*
 * Checks the long data file against the wide one by turning the wide text into the expected long
 * text and demanding the same bytes. Written renders a design to a string, Split cuts it at line
 * ends and commas, and Reshaped rebuilds it with one line per case and score column. Both texts
 * come from one design whose scores are generated once, so the wide text has to be taken before
 * DataFileFormat becomes Long. The other two tests pin literal lines of a small mixed design and
 * the messages that refuse clashing column names.
 */
#include "formats/long_data_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/data_file.h"
#include "generate/generator.h"
#include "support/factorial_design.h"

namespace vorn {
namespace {

using testing::FactorialDesign;

std::string Written(const DesignState& design, int threads = 1) {
    std::ostringstream out;
    WriteDataFile(out, design, threads);
    return out.str();
}

// Cuts at every separator and keeps empty parts, so n separators give n + 1 parts: "a,,b" gives
// "a", "" and "b", and a text that ends with the separator gives a last part of "". An empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + separator.size())
        parts.push_back(text.substr(at, next - at));
    parts.push_back(text.substr(at));
    return parts;
}

// A within factor as the test states it: its column name and its levels' texts.
struct WithinColumn {
    std::string name;
    std::vector<std::string> levels;
};

// The wide file `wide` reshaped: "case", the between columns, `within` (crossed, the
// last fastest, one combination per score column in order) or "variable" holding the
// score column's name, then "score", a line per case and score column.
std::string Reshaped(const std::string& wide, int factors, const std::vector<WithinColumn>& within) {
    // The wide file ends its last line with CR LF, so the last part must be empty. It is dropped
    // so that the remaining parts are the header and one line per case.
    std::vector<std::string> lines = Split(wide, "\r\n");
    EXPECT_EQ(lines.back(), "");
    lines.pop_back();
    const std::vector<std::string> header = Split(lines[0], ",");
    // The factor columns come first and the rest of the header is score columns: with 2 factors, a
    // header of 4 fields leaves 2.
    const std::size_t vars = header.size() - static_cast<std::size_t>(factors);

    std::vector<std::string> within_fields;  // by score column
    if (within.empty()) {
        for (std::size_t v = 0; v < vars; ++v)
            within_fields.push_back(header[static_cast<std::size_t>(factors) + v] + ",");
    } else {
        // One empty prefix starts the crossing; with an empty list nothing would be crossed.
        // Levels {1, 2} and then {1, 2, 3} grow it to "1," and "2,", then to "1,1,", "1,2,",
        // "1,3,", "2,1,", "2,2,", "2,3,", so the last factor runs fastest.
        within_fields.emplace_back();
        for (const WithinColumn& column : within) {
            std::vector<std::string> crossed;
            for (const std::string& before : within_fields)
                for (const std::string& level : column.levels)
                    crossed.push_back(before + level + ",");
            within_fields = crossed;
        }
        // The product of the level counts has to equal the number of score columns, because the
        // loop at the end picks within_fields by score column.
        EXPECT_EQ(within_fields.size(), vars);
    }

    std::string text = "case";
    for (int f = 0; f < factors; ++f)
        text += "," + header[static_cast<std::size_t>(f)];
    if (within.empty())
        text += ",variable";
    for (const WithinColumn& column : within)
        text += "," + column.name;
    text += ",score\r\n";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], ",");
        // The case number is the line's place in the wide file. It runs on across the between
        // cells and is the same on each of the case's lines.
        std::string lead = std::to_string(i) + ",";
        for (int f = 0; f < factors; ++f)
            lead += fields[static_cast<std::size_t>(f)] + ",";
        for (std::size_t v = 0; v < vars; ++v)
            text += lead + within_fields[v] + fields[static_cast<std::size_t>(factors) + v] + "\r\n";
    }
    return text;
}

// One design and the form it is written in. sizes has one entry per between cell, so levels {2, 3}
// need six of them, and zeros make empty cells. With within factors, vars is the product of their
// level counts, as in 2 x 3 = 6.
struct LongCase {
    const char* what;
    std::vector<int> levels;
    std::vector<int> sizes;
    int vars;
    std::vector<int> decimals;  // by variable, cycled
    bool names;                 // between factors, their levels and the variables named
    std::vector<WithinFactor> within;
    bool labels;
    bool limits;  // scores censored at 0 and 1
    // The within columns the long file must show, as the test reads them.
    std::vector<WithinColumn> expected_within;
};

// The long file holds the wide file's fields, reshaped: the same texts for the factors,
// the same score texts for every variable's own decimals, cases numbered in the wide
// file's order, with two threads as with one.
TEST(LongDataFileTest, IsTheWideFileReshaped) {
    // The second factor has no name and only its middle level is named. The expected columns
    // therefore show what stands in for a missing name: "within2" from the factor's place, and the
    // level's number in "1", "mid", "3".
    const WithinFactor condition{"condition", 2, {"easy", "hard"}};
    const WithinFactor unnamed{"", 3, {"", "mid"}};
    const std::vector<LongCase> cases{
        {"one cell, one variable", {1}, {5}, 1, {0}, false, {}, false, false, {}},
        {"2x3 between, names, codes", {2, 3}, {4, 1, 0, 3, 2, 5}, 2, {3}, true, {}, false, false, {}},
        {"2x3 between, names, labels", {2, 3}, {4, 1, 0, 3, 2, 5}, 2, {3, 0}, true, {}, true, false, {}},
        {"within 2x3, codes",
         {2},
         {3, 4},
         6,
         {0, 3},
         true,
         {condition, unnamed},
         false,
         false,
         {{"condition", {"1", "2"}}, {"within2", {"1", "2", "3"}}}},
        {"within 2x3, labels",
         {2},
         {3, 4},
         6,
         {0, 3},
         true,
         {condition, unnamed},
         true,
         false,
         {{"condition", {"easy", "hard"}}, {"within2", {"1", "mid", "3"}}}},
        {"within 2x3 and 3000 cases",
         {2, 3},
         {500, 500, 500, 500, 500, 500},
         6,
         {3},
         false,
         {condition, unnamed},
         true,
         false,
         {{"condition", {"easy", "hard"}}, {"within2", {"1", "mid", "3"}}}},
        {"limits", {3}, {4, 4, 4}, 3, {0, 3, 1}, false, {}, false, true, {}},
        {"no cases", {2}, {0, 0}, 2, {3}, true, {}, false, false, {}},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto design = FactorialDesign(c.levels, c.sizes, c.vars);
        for (int v = 1; v <= c.vars; ++v) {
            // VarParams counts variables from 1 and the list from 0. With {0, 3}, variable 3 takes
            // entry 2 % 2 = 0 and so 0 decimals, and variable 4 takes 3.
            design->VarParams.Decimals[v] = c.decimals[static_cast<std::size_t>(v - 1) % c.decimals.size()];
            if (c.limits) {
                design->VarParams.MinScore[v] = 0;
                design->VarParams.MaxScore[v] = 1;
            }
        }
        if (c.names) {
            DesignNames& names = design->Extensions.names;
            // Only some names are set. Level 1 of the first factor and the variables after the
            // first stay unnamed, so one file shows both given names and their substitutes.
            names.SetFactor(1, "group");
            names.SetLevel(1, 2, "treated");
            names.SetVariable(1, "pre");
            if (c.levels.size() > 1)
                names.SetLevel(2, 1, "small");
        }
        design->Extensions.within.factors = c.within;
        design->LevelLabelsInData = c.labels;
        design->GeneratorState = -17;
        GenerateData(*design, 1);

        const std::string expected = Reshaped(Written(*design), design->NumFactors, c.expected_within);
        design->DataFileFormat = DataFormat::Long;
        EXPECT_EQ(Written(*design, 1), expected);
        // EXPECT_TRUE keeps a failure from printing both texts; the case with 3000 cases and 6
        // scores has 18001 lines.
        EXPECT_TRUE(Written(*design, 2) == expected);
        if (c.limits) {
            // At least one score must be written as a bare 0, or the comparison would pass without
            // having met a score at the lower limit.
            EXPECT_NE(expected.find(",0\r\n"), std::string::npos);
        }
    }
}

// The first lines of a named mixed design, as a reader of the file sees them.
TEST(LongDataFileTest, MixedDesignLines) {
    auto design = FactorialDesign({2}, {1, 1}, 4);
    design->Extensions.names.SetFactor(1, "group");
    design->Extensions.names.SetLevel(1, 1, "control");
    design->Extensions.within.factors = {{"time", 2, {"pre", "post"}}, {"", 2, {}}};
    // Entry 0 is unused; variables 1 to 4 get 0, 1, 2 and 3 decimals. So 1.1, 2.2, 3.3 and 4.4 are
    // expected as "1", "2.2", "3.30" and "4.400".
    design->VarParams.Decimals = {0, 0, 1, 2, 3};
    testing::SetCases(*design, {{1.1, 2.2, 3.3, 4.4}, {-1, 0, 0, 0}});
    design->LevelLabelsInData = true;
    design->DataFileFormat = DataFormat::Long;
    const std::vector<std::string> lines = Split(Written(*design), "\r\n");
    // Six lines are the header, the four scores of case 1 and the first score of case 2. Level 2
    // of "group" has no name, so case 2 shows the number 2 there even with labels on.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"case,group,time,within2,score", "1,control,pre,1,1", "1,control,pre,2,2.2",
                                        "1,control,post,1,3.30", "1,control,post,2,4.400", "2,2,pre,1,-1"}));
}

// "case" and "score" are taken by the file's own columns, and "variable" too when there are no
// within factors. An unnamed first factor already occupies "factor1", so a within factor of that
// name is refused as well.
TEST(LongDataFileTest, RefusesColumnsOfOneName) {
    struct Clash {
        const char* factor;
        const char* within;
        const char* column;
    };
    for (const Clash& c :
         {Clash{"case", nullptr, "case"}, Clash{"score", nullptr, "score"}, Clash{"variable", nullptr, "variable"},
          Clash{"time", "time", "time"}, Clash{nullptr, "case", "case"}, Clash{nullptr, "factor1", "factor1"}}) {
        SCOPED_TRACE(c.column);
        auto design = FactorialDesign({2}, {1, 1}, 2);
        if (c.factor != nullptr)
            design->Extensions.names.SetFactor(1, c.factor);
        if (c.within != nullptr)
            design->Extensions.within.factors = {{c.within, 2, {}}};
        EXPECT_EQ(LongDataRefusal(*design), std::string("The long data file would have two columns named \"") +
                                                c.column + "\": give the factor or within factor another name.");
    }
    auto within = FactorialDesign({2}, {1, 1}, 2);
    // With a within factor the file has no "variable" column to collide with, yet the name stays
    // reserved and has its own message. Changing only the name to "time" below must clear the
    // refusal.
    within->Extensions.within.factors = {{"variable", 2, {}}};
    EXPECT_EQ(LongDataRefusal(*within),
              "The long data file keeps the name \"variable\" for its column of variable "
              "names: give the within factor another name.");
    within->Extensions.within.factors[0].name = "time";
    EXPECT_EQ(LongDataRefusal(*within), std::nullopt);
}

}  // namespace
}  // namespace vorn
