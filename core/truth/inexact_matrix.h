#pragma once

#include <string>
#include <vector>

#include "design/design_state.h"

namespace vorn {

// What the generator makes of a correlation matrix it cannot factor, beyond the pairs
// whose correlations change (InexactCorrelationLines). The factorisation zeroes the
// column of a non-positive pivot, so such a variable's true score is an exact linear
// combination of the true scores of the variables before it whose pivots stayed
// positive, and its variance becomes the sum of squares of its row of the factor
// instead of 1.

// One variable that the factor turned into a combination of others. The coefficients
// are those of the true scores in standard units (each true score divided by its
// requested SD, PopSD): z[variable] = sum of coefficient * z[other].
struct ExactCombination {
    int variable = 0;
    std::vector<int> others;           // in increasing order
    std::vector<double> coefficients;  // at the same positions
};

// One variable whose observed SD within a cell, before censoring, differs from the
// requested PopSD / sqrt(Reliability) by more than 1e-9 relative.
struct ChangedSd {
    int variable = 0;
    double requested = 0;
    double generated = 0;
};

struct InexactMatrix {
    std::vector<ExactCombination> combinations;
    std::vector<ChangedSd> changed_sds;
};

// Reads GenCorrMatrix below the diagonal and PopSD and Reliability of 1..NumVars; an SD
// is compared only where PopSD >= 0 and Reliability lies in (0, 1].
[[nodiscard]] InexactMatrix DescribeInexactMatrix(const DesignState& design);

// The same as lines for a warning or the answer key, each combination as
// "Var03 is an exact combination of others: z03 = 9.0000 z01 - 9.0000 z02" (z the
// true scores in units of their requested SDs), each SD as "Var03: SD 4.0249 times
// the requested, 40.2492 instead of 10.0000"; empty for a matrix the generator
// reproduces.
[[nodiscard]] std::vector<std::string> InexactMatrixLines(const DesignState& design);

}  // namespace vorn
