#include "truth/written_histogram.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"

namespace vorn {
namespace {

// One cell holding `scores` of one variable with `decimals` decimals and the limits.
std::unique_ptr<DesignState> OneVariable(const std::vector<double>& scores, int decimals, double min_score,
                                         double max_score) {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 1;
    d.NumVars = 1;
    d.Levels = {0, 1, 1, 1};
    d.TotalRows = 2;
    d.FirstScoreColumn = 2;
    d.VarParams.Decimals[1] = decimals;
    d.VarParams.MinScore[1] = min_score;
    d.VarParams.MaxScore[1] = max_score;
    d.CellTable[1][1] = 1;
    d.CellN[1] = static_cast<Int32>(scores.size());
    d.TotalCases = d.CellN[1];
    for (std::size_t i = 0; i < scores.size(); ++i) {
        d.GeneratedData(static_cast<int>(i) + 1, 1) = 1;
        d.GeneratedData(static_cast<int>(i) + 1, 2) = scores[i];
    }
    return design;
}

TEST(WrittenHistogram, WholeNumbersGetABinPerWrittenValue) {
    // Written with 0 decimals: 0, 0, 0 (at the floor), 1, 1, 2, 2, 5.
    const auto design = OneVariable({0, 0.3, 0.49, 0.5, 1.2, 1.5, 2.49, 4.51}, 0, 0, NoLimit);
    const WrittenHistogram h = MakeWrittenHistogram(*design, 1, 1, 24);
    EXPECT_EQ(h.at_min, 3);
    EXPECT_EQ(h.at_max, 0);
    EXPECT_EQ(h.total, 8);
    EXPECT_EQ(h.step, 1);
    EXPECT_EQ(h.width, 1);
    EXPECT_EQ(h.low, 0.5);  // the bin of 1 runs from 0.5 to 1.5
    EXPECT_EQ(h.counts, (std::vector<int>{2, 2, 0, 0, 1}));
}

TEST(WrittenHistogram, NarrowBinsJoinWholeNumbersOfSteps) {
    // One decimal: 10.0, 10.1, 10.4, 11.0 between the limits, then 10.5 at the ceiling
    // once censored and once rounded to it; eleven values in at most four bins take
    // five values (0.5) a bin, aligned on multiples of 0.5.
    const auto design = OneVariable({10.04, 10.06, 10.44, 10.97, 10.5, 10.46, 11.02}, 1, NoLimit, 10.5);
    const WrittenHistogram h = MakeWrittenHistogram(*design, 1, 0, 4);
    EXPECT_EQ(h.at_max, 2);
    EXPECT_DOUBLE_EQ(h.step, 0.1);
    EXPECT_DOUBLE_EQ(h.width, 0.5);
    EXPECT_DOUBLE_EQ(h.low, 9.95);
    EXPECT_EQ(h.counts, (std::vector<int>{3, 0, 2}));

    // Every score at a limit: no bins.
    const auto limits = OneVariable({0, 0.2}, 0, 0, NoLimit);
    EXPECT_TRUE(MakeWrittenHistogram(*limits, 1, 1, 24).counts.empty());
}

TEST(WrittenHistogram, CountAxesTickOnWholeNiceNumbers) {
    struct Case {
        double top;
        double interval;
        double high;
    };
    const Case cases[] = {{7.4, 1, 8}, {0.55, 1, 1}, {0, 1, 1}, {55, 10, 60}, {400, 50, 400}, {401, 100, 500}};
    for (const Case& c : cases) {
        const AxisTicks axis = CountAxis(c.top, 8);
        EXPECT_EQ(axis.low, 0) << c.top;
        EXPECT_EQ(axis.interval, c.interval) << c.top;
        EXPECT_EQ(axis.high, c.high) << c.top;
    }
    // A score axis never ticks finer than the data's step.
    EXPECT_DOUBLE_EQ(NiceInterval(0.3, 10, 0.1), 0.1);
    EXPECT_DOUBLE_EQ(NiceInterval(12, 10, 1), 2);
}

}  // namespace
}  // namespace vorn
