#include "truth/inexact_matrix.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/design_state.h"
#include "generate/generator.h"
#include "truth/answer_key.h"

namespace vorn {
namespace {

// One cell of 400 cases, three variables of SDs 10, 5 and 2, reliability 1, no limits;
// r12 = .9, r13 = .9, r23 = -.9 (smallest eigenvalue -0.8). The factor's third pivot,
// 1 - .81 - (-.9 - .81)^2 / .19 = -15.2, is zeroed, so
//   z3 = .9 z1 + (-1.71 / sqrt(.19)) u2  with  u2 = (z2 - .9 z1) / sqrt(.19),
// that is z3 = (.9 + 9 * .9) z1 - 9 z2 = 9 z1 - 9 z2, of variance 81 + 81 - 2 * 81 * .9
// = 16.2: the SD is sqrt(16.2) = 4.0249223594996215 times the requested.
std::unique_ptr<DesignState> CombinationDesign() {
    auto design = std::make_unique<DesignState>();
    DesignState& d = *design;
    d.NumFactors = 1;
    d.NumVars = 3;
    d.Levels = {0, 1, 1, 1};
    d.TotalRows = 2;
    d.TotalColumns = 5;
    d.FirstScoreColumn = 2;
    const double pop_sd[] = {10, 5, 2};
    for (int v = 1; v <= 3; ++v) {
        d.VarParams.PopSD[v] = pop_sd[v - 1];
        d.VarParams.Reliability[v] = 1;
        d.VarParams.Decimals[v] = 2;
        d.VarParams.MinScore[v] = NoLimit;
        d.VarParams.MaxScore[v] = NoLimit;
        d.GenCorrMatrix[v][v] = 1;
    }
    d.GenCorrMatrix[2][1] = d.GenCorrMatrix[3][1] = 0.9;
    d.GenCorrMatrix[3][2] = -0.9;
    d.CellTable[1][1] = 1;
    d.CellTable[1][2] = 400;
    d.CellN[1] = 400;
    d.CellTable[1][3] = 50;
    d.CellTable[1][4] = 20;
    d.CellTable[1][5] = 0;
    d.TotalCases = 400;
    d.GeneratorState = -4242;
    return design;
}

TEST(InexactMatrixTest, NamesTheCombinationAndTheChangedSd) {
    const auto design = CombinationDesign();
    const InexactMatrix matrix = DescribeInexactMatrix(*design);
    ASSERT_EQ(matrix.combinations.size(), 1u);
    EXPECT_EQ(matrix.combinations[0].variable, 3);
    EXPECT_EQ(matrix.combinations[0].others, (std::vector<int>{1, 2}));
    EXPECT_NEAR(matrix.combinations[0].coefficients[0], 9, 1e-12);
    EXPECT_NEAR(matrix.combinations[0].coefficients[1], -9, 1e-12);
    ASSERT_EQ(matrix.changed_sds.size(), 1u);
    EXPECT_EQ(matrix.changed_sds[0].variable, 3);
    EXPECT_DOUBLE_EQ(matrix.changed_sds[0].requested, 2);
    EXPECT_NEAR(matrix.changed_sds[0].generated, 2 * 4.0249223594996215, 1e-12);

    const std::vector<std::string> expected{"Var03 is an exact combination of others: z03 = 9.0000 z01 - 9.0000 z02",
                                            "(z: the true scores in units of their requested SDs)",
                                            "Var03: SD 4.0249 times the requested, 8.0498 instead of 2.0000"};
    EXPECT_EQ(InexactMatrixLines(*design), expected);

    // The data bear it out: in score units Var03 - 0 = 9 (2 / 10) (Var01 - 50)
    // - 9 (2 / 5) (Var02 - 20) in every case, up to the doubles' rounding.
    GenerateData(*design);
    for (int i = 1; i <= 400; ++i) {
        const double x1 = design->GeneratedData(i, 2) - 50;
        const double x2 = design->GeneratedData(i, 3) - 20;
        EXPECT_NEAR(design->GeneratedData(i, 4), 1.8 * x1 - 3.6 * x2, 1e-9 * (1 + std::fabs(x1) + std::fabs(x2)));
    }

    // The answer key says the same below its heading.
    std::ostringstream key;
    WriteAnswerKey(key, *design);
    EXPECT_NE(key.str().find("The correlation matrix is not positive definite. The generator made of it:\r\n"
                             "  Var01 with Var03: requested 0.9000, generated 0.2236\r\n"
                             "  Var02 with Var03: requested -0.9000, generated -0.2236\r\n"
                             "  Var03 is an exact combination of others: z03 = 9.0000 z01 - 9.0000 z02\r\n"
                             "  (z: the true scores in units of their requested SDs)\r\n"
                             "  Var03: SD 4.0249 times the requested, 8.0498 instead of 2.0000\r\n"),
              std::string::npos)
        << key.str();

    // Measurement error breaks the identity of the observed scores but not of the true
    // ones; the SD then grows by sqrt(16.2 + 1 / .5 - 1) / sqrt(1 / .5) = sqrt(8.6).
    design->VarParams.Reliability[3] = 0.5;
    const InexactMatrix noisy = DescribeInexactMatrix(*design);
    ASSERT_EQ(noisy.changed_sds.size(), 1u);
    EXPECT_NEAR(noisy.changed_sds[0].generated / noisy.changed_sds[0].requested, std::sqrt(8.6), 1e-12);
}

// A matrix the factor reproduces says nothing; one whose later variable repeats an
// earlier one exactly (r = 1, semi-definite) is a combination with its SD kept.
TEST(InexactMatrixTest, ReproducedMatricesChangeNoSd) {
    const auto design = CombinationDesign();
    design->GenCorrMatrix[2][1] = design->GenCorrMatrix[3][1] = design->GenCorrMatrix[3][2] = 0.3;
    EXPECT_TRUE(InexactMatrixLines(*design).empty());

    design->GenCorrMatrix[2][1] = 1;
    design->GenCorrMatrix[3][1] = design->GenCorrMatrix[3][2] = 0.5;
    const InexactMatrix matrix = DescribeInexactMatrix(*design);
    ASSERT_EQ(matrix.combinations.size(), 1u);
    EXPECT_EQ(matrix.combinations[0].variable, 2);
    EXPECT_EQ(matrix.combinations[0].others, std::vector<int>{1});
    EXPECT_NEAR(matrix.combinations[0].coefficients[0], 1, 1e-12);
    EXPECT_TRUE(matrix.changed_sds.empty());
}

}  // namespace
}  // namespace vorn
