#include "truth/score_plan.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/cholesky.h"
#include "support/factorial_design.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

using testing::FactorialDesign;
using testing::SetCellMean;

// Skewness, excess kurtosis and correlation of the written scores of each replication,
// and their means and standard errors over the replications (the spread of the
// replications' figures, so no assumption about the shape enters the error).
struct Figure {
    double mean = 0;
    double se = 0;
};

struct Replicated {
    Figure skewness1, kurtosis1, skewness2, kurtosis2, correlation;
};

struct Moments {
    double skewness = 0;
    double kurtosis = 0;
};

Moments MomentsOf(const std::vector<double>& x) {
    double mean = 0;
    for (double value : x)
        mean += value;
    mean /= static_cast<double>(x.size());
    double m2 = 0, m3 = 0, m4 = 0;
    for (double value : x) {
        const double d = value - mean;
        m2 += d * d;
        m3 += d * d * d;
        m4 += d * d * d * d;
    }
    const auto n = static_cast<double>(x.size());
    m2 /= n;
    m3 /= n;
    m4 /= n;
    return {m3 / std::pow(m2, 1.5), m4 / (m2 * m2) - 3};
}

double CorrelationOf(const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(x.size());
    my /= static_cast<double>(y.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

Figure Summary(const std::vector<double>& values) {
    double mean = 0;
    for (double value : values)
        mean += value;
    mean /= static_cast<double>(values.size());
    double spread = 0;
    for (double value : values)
        spread += (value - mean) * (value - mean);
    const auto n = static_cast<double>(values.size());
    return {mean, std::sqrt(spread / (n - 1) / n)};
}

// 40 replications of 3000 cases (seeds 1..40) of the two-variable design.
Replicated Replicate(DesignState& design) {
    std::vector<double> s1, k1, s2, k2, r;
    for (int seed = 1; seed <= 40; ++seed) {
        design.GeneratorState = -seed;
        GeneratePlannedData(design, 1);
        std::vector<double> x, y;
        for (int i = 1; i <= design.TotalCases; ++i) {
            x.push_back(WrittenScore(design.GeneratedData(i, design.NumFactors + 1), design.VarParams.Decimals[1]));
            y.push_back(WrittenScore(design.GeneratedData(i, design.NumFactors + 2), design.VarParams.Decimals[2]));
        }
        const Moments mx = MomentsOf(x);
        const Moments my = MomentsOf(y);
        s1.push_back(mx.skewness);
        k1.push_back(mx.kurtosis);
        s2.push_back(my.skewness);
        k2.push_back(my.kurtosis);
        r.push_back(CorrelationOf(x, y));
    }
    return {Summary(s1), Summary(k1), Summary(s2), Summary(k2), Summary(r)};
}

void ExpectWithinFourSe(const Figure& figure, double target, const char* what) {
    EXPECT_LE(std::fabs(figure.mean - target), 4 * figure.se)
        << what << ": " << figure.mean << " (se " << figure.se << "), target " << target;
}

struct ShapeCase {
    const char* what;
    VariableShape shape1, shape2;
    double reliability1, reliability2;
    bool as_written;
    bool items;  // 5-point items: mean 3, SD 1, limits 1 and 5, no decimals
    double requested;
    // The targets of the written scores; NaN where the test has no figure of its own.
    double skewness1, kurtosis1, skewness2, kurtosis2, correlation;
};

// Large samples of each shape meet their targets: skewness and excess kurtosis of the
// observed scores whatever the reliability, and the correlation meant. For the true
// scores' correlation the observed scores correlate r sqrt(rel1 rel2); as written they
// correlate r themselves, the items' limits and rounding included (made at r = .5 with
// no correction, such items correlate .455).
TEST(ScorePlanTest, GeneratedScoresHaveTheirShapesAndCorrelations) {
    const double nan = std::nan("");
    const ShapeCase cases[] = {
        {"skewed and normal, true scores",
         {true, 1, 3},
         {},
         0.8,
         1.0,
         false,
         false,
         0.5,
         1,
         3,
         0,
         0,
         0.5 * std::sqrt(0.8)},
        {"both skewed, true scores", {true, 1, 2}, {true, -2, 8}, 1.0, 1.0, false, false, -0.4, 1, 2, -2, 8, -0.4},
        {"skewed as written", {true, 0.75, 2}, {true, 0, 2}, 0.8, 0.9, true, false, 0.4, 0.75, 2, 0, 2, 0.4},
        {"5-point items as written", {}, {}, 1.0, 1.0, true, true, 0.5, nan, nan, nan, nan, 0.5},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DesignState> design = FactorialDesign({1}, {3000}, 2);
        design->VarParams.Reliability[1] = c.reliability1;
        design->VarParams.Reliability[2] = c.reliability2;
        design->GenCorrMatrix[2][1] = c.requested;
        design->Extensions.shapes.At(1) = c.shape1;
        design->Extensions.shapes.At(2) = c.shape2;
        design->Extensions.shapes.correlations_as_written = c.as_written;
        if (c.items) {
            for (int v = 1; v <= 2; ++v) {
                SetCellMean(*design, 1, v, 3);
                design->VarParams.Decimals[v] = 0;
                design->VarParams.MinScore[v] = 1;
                design->VarParams.MaxScore[v] = 5;
            }
        }
        const Replicated found = Replicate(*design);
        if (!std::isnan(c.skewness1)) {
            ExpectWithinFourSe(found.skewness1, c.skewness1, "skewness 1");
            ExpectWithinFourSe(found.kurtosis1, c.kurtosis1, "kurtosis 1");
            ExpectWithinFourSe(found.skewness2, c.skewness2, "skewness 2");
            ExpectWithinFourSe(found.kurtosis2, c.kurtosis2, "kurtosis 2");
        }
        ExpectWithinFourSe(found.correlation, c.correlation, "correlation");
    }
}

// The items' normal-scale correlation is the one the written correlation's own tests
// pin (.5473 for .5), on the 2^-32 grid.
TEST(ScorePlanTest, ItemsAsWrittenTakeTheNormalScaleCorrelationOnAGrid) {
    std::unique_ptr<DesignState> design = FactorialDesign({2}, {10, 10}, 2);
    for (int v = 1; v <= 2; ++v) {
        for (int c = 1; c <= 2; ++c)
            SetCellMean(*design, c, v, 3);
        design->VarParams.Decimals[v] = 0;
        design->VarParams.MinScore[v] = 1;
        design->VarParams.MaxScore[v] = 5;
    }
    design->GenCorrMatrix[2][1] = 0.5;
    design->Extensions.shapes.correlations_as_written = true;
    Expected<ShapedPlan> plan = PlanScoreShapes(*design);
    ASSERT_TRUE(plan.Ok()) << plan.Message();
    ASSERT_EQ(plan->factors.size(), 1u);  // both cells at the same means
    const double rho = plan->factors[0][PackedIndex(2, 1)];
    EXPECT_NEAR(rho, 0.5473, 5e-5);
    EXPECT_EQ(rho * 4294967296.0, std::round(rho * 4294967296.0));

    SetCellMean(*design, 2, 1, 4);  // nearer the upper limit: another factor
    plan = PlanScoreShapes(*design);
    ASSERT_TRUE(plan.Ok()) << plan.Message();
    EXPECT_EQ(plan->factors.size(), 2u);
    EXPECT_EQ(plan->factor_of_cell[2], 1);
}

TEST(ScorePlanTest, WhatCannotBeMadeIsRefused) {
    struct Case {
        const char* what;
        VariableShape shape1, shape2;
        bool as_written;
        bool limit;
        double reliability;  // of both
        double requested;
        std::string message;
    };
    const Case cases[] = {
        {"shape out of reach",
         {},
         {true, 2, 7},
         false,
         false,
         0.8,
         0.3,
         "The shape of score2: excess kurtosis 7 is out of reach at skewness 2 and reliability 0.8: it can be from "
         "8.017 to 27.648."},
        {"skewed with a limit as written",
         {},
         {true, 1, 2},
         true,
         true,
         1,
         0.3,
         "Correlations as written of a skewed variable with limits cannot be made: score2 has a limit."},
        {"opposite skews",
         {true, 3, 15},
         {true, -3, 15},
         false,
         false,
         1,
         0.9,
         "The scores of score1 with score2 cannot correlate 0.9000 with their shapes."},
        {"beyond the reliabilities",
         {},
         {},
         true,
         false,
         0.6,
         0.9,
         "The scores of score1 with score2 cannot correlate 0.9000 at their reliabilities."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DesignState> design = FactorialDesign({1}, {10}, 2);
        design->VarParams.Reliability[1] = c.reliability;
        design->VarParams.Reliability[2] = c.reliability;
        if (c.limit)
            design->VarParams.MaxScore[2] = 3;
        design->GenCorrMatrix[2][1] = c.requested;
        design->Extensions.shapes.At(1) = c.shape1;
        design->Extensions.shapes.At(2) = c.shape2;
        design->Extensions.shapes.correlations_as_written = c.as_written;
        const Expected<ShapedPlan> plan = PlanScoreShapes(*design);
        ASSERT_FALSE(plan.Ok());
        EXPECT_EQ(plan.Message(), c.message);
        EXPECT_THROW(GeneratePlannedData(*design, 1), InputError);
    }
}

// A requested matrix that is positive definite (determinant 1 - 2 (.7)^2 = .02) whose
// skewed scores need normal-scale correlations above .7 for the first two pairs, which
// are not; the pairs the factor would change are named.
TEST(ScorePlanTest, NormalScaleCorrelationsThatAreNotPositiveDefiniteAreRefused) {
    std::unique_ptr<DesignState> design = FactorialDesign({1}, {10}, 3);
    design->GenCorrMatrix[2][1] = 0.7;
    design->GenCorrMatrix[3][1] = 0.7;
    for (int v = 1; v <= 3; ++v)
        design->Extensions.shapes.At(v) = {true, 2, 8};
    const Expected<ShapedPlan> plan = PlanScoreShapes(*design);
    ASSERT_FALSE(plan.Ok());
    const std::string& message = plan.Message();
    EXPECT_EQ(message.rfind("The correlations of the normal scores that give the requested correlations are not "
                            "positive definite, so the generator cannot reproduce them:\n",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("\nVar01 with Var03: normal-scale 0.7"), std::string::npos) << message;

    design->Extensions.shapes.At(3) = {};  // a normal third variable needs less
    design->GenCorrMatrix[3][1] = 0.5;
    EXPECT_TRUE(PlanScoreShapes(*design).Ok());
}

}  // namespace
}  // namespace vorn
