#include "truth/results_figures.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "truth/answer_key.h"

namespace vorn {
namespace {

// c4(20) and r's mean and SD over samples of 20 pairs at .3, from R as in
// sample_figures_test.cpp.
constexpr double kC4Of20 = 0.98693426752465474;
constexpr double kMeanR = 0.29284354004135033;
constexpr double kSeR = 0.21125741605604320;

// The shading compares the data with what a statistic averages over data sets of the
// design, at its standard error there: an SD of 13.15 in a cell of 20 is beyond two
// standard errors of c4(20) 10 = 9.869 (10 sqrt(1 - c4^2) = 1.613 each) although within
// 2 x 10 / sqrt(38) of 10, and 6.70 the other way round.
TEST(ResultsFiguresTest, ShadingUsesTheFiguresOverDataSets) {
    AnswerKey key;
    CellKey cell;
    cell.n = 20;
    cell.requested_n = 20;
    CellVariableKey v;
    v.population_mean = v.expected_mean = 50;
    v.population_sd = v.expected_sd = 10;
    v.mean_se = 10 / std::sqrt(20.0);
    v.sample_sd = SampleMoments{10 * kC4Of20, 10 * std::sqrt(1 - kC4Of20 * kC4Of20)};
    v.achieved_mean = 50 + 2.1 * *v.mean_se;
    for (const auto& [sd, beyond] : std::vector<std::pair<double, bool>>{{13.15, true}, {6.70, false}}) {
        v.achieved_sd = sd;
        cell.variables = {v};
        key.cells = {cell};
        const std::vector<KeyRow> rows = KeyRows(key);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_TRUE(rows[1].beyond_two_se);  // the mean, 2.1 standard errors out
        EXPECT_EQ(rows[2].statistic, "sd");
        EXPECT_EQ(rows[2].beyond_two_se, beyond) << sd;
        EXPECT_DOUBLE_EQ(*rows[2].sample_mean, 10 * kC4Of20);
    }

    // A censored SD has no sample figures: the expected SD and 10 / sqrt(2 (n - 1)).
    v.sample_sd.reset();
    v.achieved_sd = 6.70;
    cell.variables = {v};
    key.cells = {cell};
    const KeyRow censored = KeyRows(key)[2];
    EXPECT_TRUE(censored.beyond_two_se);
    EXPECT_FALSE(censored.sample_mean);
    EXPECT_DOUBLE_EQ(*censored.se, 10 / std::sqrt(38.0));

    // r: 2.05 standard errors above its mean over data sets is beyond; 1.95 below is
    // not, though beyond (1 - .3^2) / sqrt(19) twice from .3.
    CorrelationKey pair;
    pair.expected = 0.3;
    pair.sample = SampleMoments{kMeanR, kSeR};
    pair.achieved = kMeanR + 2.05 * kSeR;
    EXPECT_TRUE(CorrelationBeyondTwoSe(pair, 20));
    pair.achieved = kMeanR - 1.95 * kSeR;
    EXPECT_FALSE(CorrelationBeyondTwoSe(pair, 20));
    pair.sample.reset();
    EXPECT_TRUE(CorrelationBeyondTwoSe(pair, 20));
}

}  // namespace
}  // namespace vorn
