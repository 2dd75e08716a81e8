#include "generate/exact_samples.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "generate/generator.h"
#include "support/factorial_design.h"

namespace vorn {
namespace {

using testing::FactorialDesign;
using testing::SetCellMean;

struct VariableCase {
    double pop_sd;
    double reliability;
};

struct ExactCase {
    const char* name;
    std::vector<int> levels;
    std::vector<int> sizes;
    std::vector<VariableCase> variables;
    std::vector<double> lower;  // the correlations below the diagonal, row by row
};

std::unique_ptr<DesignState> Build(const ExactCase& fixture, int seed) {
    const auto vars = static_cast<int>(fixture.variables.size());
    auto design = FactorialDesign(fixture.levels, fixture.sizes, vars);
    std::size_t next = 0;
    for (int r = 1; r <= vars; ++r) {
        design->VarParams.PopSD[r] = fixture.variables[static_cast<std::size_t>(r - 1)].pop_sd;
        design->VarParams.Reliability[r] = fixture.variables[static_cast<std::size_t>(r - 1)].reliability;
        for (int c = 1; c < r; ++c) {
            design->GenCorrMatrix[r][c] = fixture.lower[next++];
            design->GenCorrMatrix[c][r] = design->GenCorrMatrix[r][c];
        }
    }
    for (int c = 1; c <= design->NumCells(); ++c)
        for (int v = 1; v <= vars; ++v)
            SetCellMean(*design, c, v, 10.0 * c - 3.5 * v + 100.0);
    design->Extensions.exact_samples = true;
    design->GeneratorState = -seed;
    return design;
}

// A cell's sample moments, summed in long double straight from the data.
struct CellMoments {
    std::vector<long double> mean;
    std::vector<std::vector<long double>> cov;
};

CellMoments Moments(const DesignState& design, int first, int count) {
    const int vars = design.NumVars;
    CellMoments m{std::vector<long double>(vars), std::vector<std::vector<long double>>(vars)};
    const auto x = [&](int i, int v) -> long double {
        return design.GeneratedData(first + i, design.NumFactors + 1 + v);
    };
    for (int v = 0; v < vars; ++v) {
        for (int i = 0; i < count; ++i)
            m.mean[v] += x(i, v);
        m.mean[v] /= count;
    }
    for (int r = 0; r < vars; ++r) {
        m.cov[r].assign(vars, 0);
        for (int c = 0; c < vars; ++c) {
            for (int i = 0; i < count; ++i)
                m.cov[r][c] += (x(i, r) - m.mean[r]) * (x(i, c) - m.mean[c]);
            m.cov[r][c] /= count - 1;
        }
    }
    return m;
}

// Each cell's sample means, SDs and correlations equal the requested ones: the cell's
// means, PopSD / sqrt(rel), and r sqrt(rel_i rel_j) for true scores that correlate r.
TEST(ExactSamplesTest, EveryCellHasTheRequestedMomentsToTheLastDigits) {
    const std::vector<ExactCase> cases = {
        {"one cell", {1}, {40}, {{2, 1}, {5, 1}, {0.5, 1}}, {0.5, 0.3, -0.2}},
        {"2x3 unequal cells", {2, 3}, {5, 9, 12, 4, 30, 7}, {{10, 1}, {15, 1}}, {0.6}},
        {"cells of exactly variables + 1", {2}, {4, 4}, {{1, 1}, {3, 1}, {2, 1}}, {0.4, 0.1, 0.7}},
        {"reliability below 1", {2}, {25, 60}, {{10, 0.7}, {15, 0.9}, {4, 0.5}}, {0.5, -0.3, 0.8}},
    };
    constexpr double kTolerance = 1e-12;
    for (const ExactCase& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        auto design = Build(fixture, 20);
        GenerateData(*design, 1);
        const int vars = design->NumVars;
        int first = 1;
        for (int c = 1; c <= design->NumCells(); ++c) {
            const CellMoments m = Moments(*design, first, design->CellN[c]);
            first += design->CellN[c];
            std::vector<long double> sd(vars);
            for (int v = 0; v < vars; ++v) {
                const VariableCase& var = fixture.variables[static_cast<std::size_t>(v)];
                const double target_sd = var.pop_sd / std::sqrt(var.reliability);
                const double target_mean = design->CellTable[c][design->NumFactors + 2 + v];
                EXPECT_NEAR(static_cast<double>(m.mean[v]), target_mean, kTolerance * std::fabs(target_mean));
                sd[v] = std::sqrt(m.cov[v][v]);
                EXPECT_NEAR(static_cast<double>(sd[v]), target_sd, kTolerance * target_sd) << "cell " << c;
            }
            for (int r = 1; r < vars; ++r)
                for (int k = 0; k < r; ++k) {
                    const double requested = design->GenCorrMatrix[r + 1][k + 1];
                    const double target =
                        requested * std::sqrt(fixture.variables[static_cast<std::size_t>(r)].reliability *
                                              fixture.variables[static_cast<std::size_t>(k)].reliability);
                    const double sample = static_cast<double>(m.cov[r][k] / (sd[r] * sd[k]));
                    EXPECT_NEAR(sample, target, kTolerance * std::fabs(target)) << "cell " << c;
                }
        }
    }
}

// A singular target is met in the space it spans: an SD of 0 leaves the variable at its
// mean, a correlation of 1 between reliable variables puts them on one line, and the
// other variables keep their exact moments.
TEST(ExactSamplesTest, SingularTargetsAreMetInTheirOwnSpace) {
    auto design = Build({"singular", {1}, {12}, {{2, 1}, {0, 1}, {3, 1}, {1, 0.8}}, {0, 1, 0, 0.2, 0, 0.2}}, 7);
    GenerateData(*design, 1);
    const CellMoments m = Moments(*design, 1, 12);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(design->GeneratedData(i, 3), design->CellTable[1][4]) << "the variable of SD 0, case " << i;
    EXPECT_NEAR(static_cast<double>(std::sqrt(m.cov[0][0])), 2, 2e-12);
    EXPECT_NEAR(static_cast<double>(std::sqrt(m.cov[2][2])), 3, 3e-12);
    EXPECT_NEAR(static_cast<double>(m.cov[2][0] / std::sqrt(m.cov[0][0] * m.cov[2][2])), 1, 1e-12);
    EXPECT_NEAR(static_cast<double>(std::sqrt(m.cov[3][3])), 1 / std::sqrt(0.8), 1e-12);
    EXPECT_NEAR(static_cast<double>(m.cov[3][0] / std::sqrt(m.cov[0][0] * m.cov[3][3])), 0.2 * std::sqrt(0.8), 1e-12);
    EXPECT_NEAR(static_cast<double>(m.cov[3][2] / std::sqrt(m.cov[2][2] * m.cov[3][3])), 0.2 * std::sqrt(0.8), 1e-12);
}

// Correlations no matrix can have (.9, -.9 and .9): the samples take the covariance the
// Cholesky factor L reproduces, L L' (reliability 1, SD 1), which the data without the
// option have in the population; its third variance is far from 1.
TEST(ExactSamplesTest, AMatrixTheFactorCannotReproduceGivesTheReproducedOne) {
    auto design = Build({"not positive definite", {1}, {30}, {{1, 1}, {1, 1}, {1, 1}}, {0.9, -0.9, 0.9}}, 11);
    GenerateData(*design, 1);
    const CellMoments m = Moments(*design, 1, 30);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c <= r; ++c) {
            long double reproduced = 0;
            for (int k = 1; k <= c + 1; ++k)
                reproduced += static_cast<long double>(design->LowerFactor[r + 1][k]) * design->LowerFactor[c + 1][k];
            EXPECT_NEAR(static_cast<double>(m.cov[r][c]), static_cast<double>(reproduced),
                        1e-12 * std::fabs(static_cast<double>(reproduced)))
                << r << ", " << c;
        }
    EXPECT_GT(m.cov[2][2], 2);
}

// The limits come after: a score inside them is the unlimited design's score, one
// beyond is the limit; and the data do not depend on the threads that made them.
TEST(ExactSamplesTest, LimitsFollowAndThreadsDoNotMatter) {
    const ExactCase fixture{"large", {2}, {1500, 1500}, {{10, 0.8}, {15, 1}, {5, 0.6}}, {0.4, 0.2, -0.3}};
    auto unlimited = Build(fixture, 3);
    GenerateData(*unlimited, 1);
    auto threaded = Build(fixture, 3);
    GenerateData(*threaded, 3);
    auto limited = Build(fixture, 3);
    limited->VarParams.MinScore[1] = 95;
    limited->VarParams.MaxScore[2] = 110;
    GenerateData(*limited, 2);
    int at_limits = 0;
    for (int i = 1; i <= 3000; ++i)
        for (int v = 1; v <= 3; ++v) {
            const double x = unlimited->GeneratedData(i, 1 + v);
            ASSERT_EQ(threaded->GeneratedData(i, 1 + v), x);
            double expected = x;
            if (v == 1 && x < 95)
                expected = 95;
            if (v == 2 && x > 110)
                expected = 110;
            at_limits += expected != x;
            ASSERT_EQ(limited->GeneratedData(i, 1 + v), expected);
        }
    EXPECT_GT(at_limits, 100);
}

TEST(ExactSamplesTest, CellsTooSmallAreRefusedBeforeAnythingIsDrawn) {
    auto design = Build({"small", {2, 2}, {5, 5, 3, 8}, {{1, 1}, {1, 1}, {1, 1}}, {0, 0, 0}}, 5);
    design->GeneratedData(1, 3) = 42;
    try {
        GenerateData(*design, 1);
        FAIL() << "a cell of 3 cases for 3 variables was taken";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot generate data: an exact sample of 3 variables needs at least 4 cases in each cell, and "
                  "cell 3 (levels 2, 1) has 3.");
    }
    EXPECT_EQ(design->GeneratorState, -5);
    EXPECT_EQ(design->GeneratedData(1, 3), 42);
    // Without the option the same design generates.
    design->Extensions.exact_samples = false;
    EXPECT_NO_THROW(GenerateData(*design, 1));
}

// Correlations meant as written and missing values need the scores before the limits
// that an exact sample replaces: either is refused with exact samples.
TEST(ExactSamplesTest, CorrelationsAsWrittenAndMissingValuesAreRefused) {
    for (const bool as_written : {true, false}) {
        auto design = Build({"fits", {2, 2}, {5, 5, 5, 8}, {{1, 1}, {1, 1}, {1, 1}}, {0, 0, 0}}, 5);
        if (as_written)
            design->Extensions.shapes.correlations_as_written = true;
        else
            design->Extensions.missing.variables = {{1, MissingMechanism::Mcar, MissingType::Right, 0, 0.2, {}}};
        try {
            CheckExactSamples(*design);
            ADD_FAILURE() << "taken";
        } catch (const InputError& error) {
            EXPECT_EQ(std::string(error.what()),
                      as_written ? "Cannot generate data: exact samples make the correlations before limits and "
                                   "rounding the requested ones, so the correlations cannot also be meant as written."
                                 : "Cannot generate data: exact samples cannot be combined with missing values.");
        }
    }
}

}  // namespace
}  // namespace vorn
