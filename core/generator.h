#pragma once

#include "design_state.h"

namespace vorn {

// Left-looking Cholesky factorisation of the n x n matrix held packed lower-triangular
// row by row in packed[1..n(n+1)/2]; element (r, c), c <= r, at r(r-1)/2 + c. A
// non-positive pivot zeroes its column.
void CholeskyFactor(int n, double* packed);

// Fills design.GeneratedData rows 1..TotalCases with censored correlated normal scores
// drawn through NormalDeviate with design.GeneratorState. The caller sets
// GeneratorState from Seed before the call. Throws std::domain_error (nothing written)
// when a reliability lies outside (0, 1] or a value overflows.
void GenerateData(DesignState& design);

}  // namespace vorn
