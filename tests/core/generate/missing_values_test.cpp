#include "generate/missing_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "formats/data_file.h"
#include "generate/generator.h"
#include "support/factorial_design.h"

namespace vorn {
namespace {

constexpr int kCellN = 1500;
constexpr int kVars = 5;  // enough fields for the data file's second thread

// Two cells whose means differ, variables 1 and 2 correlated, variable 1 censored from
// below at 0.2 in cell 1 (some 40% of its scores): MAR driven by it must see its score
// before censoring, standardized in its own cell. With `rules`, one of each mechanism:
// variable 1 MCAR 0.2, variable 2 MAR on variable 1 LEFT with 0.1 and 0.4 in the two
// cells, variable 3 MNAR TAIL 0.3.
std::unique_ptr<DesignState> Design(bool rules) {
    auto design = testing::FactorialDesign({2}, {kCellN, kCellN}, kVars);
    testing::SetCellMean(*design, 2, 1, 5);
    testing::SetCellMean(*design, 2, 3, -2);
    design->VarParams.PopSD[3] = 3;
    design->VarParams.MinScore[1] = 0.2;
    design->GenCorrMatrix[2][1] = 0.5;
    design->Seed = 4711;
    design->GeneratorState = -4711;
    if (rules)
        design->Extensions.missing.variables = {
            {1, MissingMechanism::Mcar, MissingType::Right, 0, 0.2, {}},
            {2, MissingMechanism::Mar, MissingType::Left, 1, std::nullopt, {0.1, 0.4}},
            {3, MissingMechanism::Mnar, MissingType::Tail, 0, 0.3, {}},
        };
    GenerateData(*design, 1);
    return design;
}

std::string DataFile(const DesignState& design, int threads = 1) {
    std::ostringstream out;
    WriteDataFile(out, design, threads);
    return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

// The scores come from their own stream whatever the rules: the file with blanks is the
// file without rules but for its empty fields, which are the marked scores; the complete
// file is that file exactly, and a second thread writes the same blanks.
TEST(MissingValuesTest, BlanksAreTheOnlyDifferenceFromTheDataWithoutRules) {
    const auto plain = Design(false);
    const auto missing = Design(true);
    EXPECT_TRUE(plain->MissingValues.empty());
    const std::string without = DataFile(*plain);
    const std::string with = DataFile(*missing);
    std::ostringstream complete;
    WriteCompleteDataFile(complete, *missing);
    EXPECT_EQ(complete.str(), without);
    EXPECT_EQ(DataFile(*missing, 2), with);

    const std::vector<std::string> lines_without = Lines(without);
    const std::vector<std::string> lines_with = Lines(with);
    ASSERT_EQ(lines_with.size(), lines_without.size());
    EXPECT_EQ(lines_with[0], lines_without[0]);
    int blanks = 0;
    for (std::size_t i = 1; i < lines_with.size(); ++i) {
        const std::vector<std::string> a = Fields(lines_without[i]);
        const std::vector<std::string> b = Fields(lines_with[i]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            const bool marked = k >= 1 && missing->IsMissing(static_cast<int>(i), static_cast<int>(k));
            EXPECT_EQ(b[k], marked ? "" : a[k]) << "case " << i << " field " << k;
            blanks += marked ? 1 : 0;
        }
    }
    EXPECT_GT(blanks, 0);
}

// Each cell's share missing within 4 standard errors of its target, for each mechanism;
// and the blanks fall where the type puts them: variable 2's at low scores of variable
// 1, variable 3's at its own extremes. Variable 2's share in cell 1 holds only if its
// driver is standardized before censoring and within the cell.
TEST(MissingValuesTest, SharesMeetTheirTargetsWhereTheTypesPutThem) {
    const auto design = Design(true);
    const double targets[3][2] = {{0.2, 0.2}, {0.1, 0.4}, {0.3, 0.3}};
    for (int v = 1; v <= 3; ++v)
        for (int c = 1; c <= 2; ++c) {
            SCOPED_TRACE("variable " + std::to_string(v) + ", cell " + std::to_string(c));
            int count = 0;
            for (int i = (c - 1) * kCellN + 1; i <= c * kCellN; ++i)
                count += design->IsMissing(i, v) ? 1 : 0;
            const double p = targets[v - 1][c - 1];
            EXPECT_NEAR(static_cast<double>(count) / kCellN, p, 4 * std::sqrt(p * (1 - p) / kCellN));
        }
    for (int v = 4; v <= kVars; ++v)
        for (int i = 1; i <= 2 * kCellN; ++i)
            ASSERT_FALSE(design->IsMissing(i, v));

    // Missing rates in cell 2 (uncensored): variable 2 above and below its driver's mean,
    // variable 3 beyond and within one SD of its own.
    int high[2] = {}, low[2] = {}, tails[2] = {}, centre[2] = {};
    for (int i = kCellN + 1; i <= 2 * kCellN; ++i) {
        int* side = design->GeneratedData(i, 2) > 5 ? high : low;
        side[0] += 1;
        side[1] += design->IsMissing(i, 2) ? 1 : 0;
        const double z3 = (design->GeneratedData(i, 4) + 2) / 3;
        int* part = std::abs(z3) > 1 ? tails : centre;
        part[0] += 1;
        part[1] += design->IsMissing(i, 3) ? 1 : 0;
    }
    EXPECT_GT(static_cast<double>(low[1]) / low[0], static_cast<double>(high[1]) / high[0] + 0.2);
    EXPECT_GT(static_cast<double>(tails[1]) / tails[0], static_cast<double>(centre[1]) / centre[0] + 0.1);
}

// A rule of a variable the design no longer has is kept but not used; shares per cell
// fall back on the variable's share.
TEST(MissingValuesTest, RulesTakeTheDesignsVariablesAndCells) {
    MissingSettings settings;
    settings.variables = {{1, MissingMechanism::Mcar, MissingType::Right, 0, 0.2, {std::nullopt, 0.5}},
                          {4, MissingMechanism::Mnar, MissingType::Mid, 0, 0.1, {}}};
    const std::vector<MissingRule> rules = MissingRules(settings, 3, 3);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].shares, (std::vector<double>{0.2, 0.5, 0.2}));
}

// The long file keeps a missing score's line with an empty score, or drops it.
TEST(MissingValuesTest, LongFileKeepsOrDropsTheLinesOfMissingScores) {
    auto design = Design(true);
    design->DataFileFormat = DataFormat::Long;
    const std::vector<std::string> kept = Lines(DataFile(*design));
    design->LongMissingRows = MissingRows::Drop;
    const std::vector<std::string> dropped = Lines(DataFile(*design));
    ASSERT_EQ(kept.size(), 1u + 2u * kCellN * kVars);
    std::vector<std::string> expected;
    std::size_t line = 1;
    for (int i = 1; i <= 2 * kCellN; ++i)
        for (int v = 1; v <= kVars; ++v, ++line) {
            EXPECT_EQ(kept[line].back() == ',', design->IsMissing(i, v)) << kept[line];
            if (!design->IsMissing(i, v))
                expected.push_back(kept[line]);
        }
    expected.insert(expected.begin(), kept[0]);
    EXPECT_EQ(dropped, expected);
}

// The shifts are solved for a normal driver: a skewed one, its own under MNAR or
// another's under MAR, is refused before anything is drawn; MCAR needs no driver.
TEST(MissingValuesTest, SkewedDriversAreRefused) {
    struct Case {
        MissingMechanism mechanism;
        int driver;
        bool refused;
    };
    for (const Case& c : {Case{MissingMechanism::Mar, 1, true}, Case{MissingMechanism::Mnar, 0, true},
                          Case{MissingMechanism::Mcar, 0, false}, Case{MissingMechanism::Mar, 3, false}}) {
        auto design = testing::FactorialDesign({2}, {kCellN, kCellN}, kVars);
        design->Extensions.shapes.At(1) = {true, 1, 2};
        design->Extensions.shapes.At(2) = {true, 0.5, 1};
        design->Extensions.missing.variables = {{2, c.mechanism, MissingType::Right, c.driver, 0.2, {}}};
        if (!c.refused) {
            EXPECT_NO_THROW(CheckMissingDrivers(*design));
            continue;
        }
        try {
            CheckMissingDrivers(*design);
            ADD_FAILURE() << "taken";
        } catch (const InputError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("Cannot generate data: the missing values of score2 are driven by ") +
                          (c.mechanism == MissingMechanism::Mar ? "score1" : "score2") +
                          ", whose score is skewed; a mechanism needs a normal driver.");
        }
    }
}

}  // namespace
}  // namespace vorn
