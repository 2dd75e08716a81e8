#pragma once

#include <vector>

#include "numeric/extended.h"

namespace vorn {

// A dense square matrix of Extended, row by row, indices from 0.
struct ExtendedMatrix {
    ExtendedMatrix() = default;
    explicit ExtendedMatrix(int size) : n(size), values(static_cast<std::size_t>(size) * size) {}
    [[nodiscard]] Extended& operator()(int r, int c) { return values[static_cast<std::size_t>(r) * n + c]; }
    [[nodiscard]] const Extended& operator()(int r, int c) const { return values[static_cast<std::size_t>(r) * n + c]; }

    int n = 0;
    std::vector<Extended> values;
};

// The eigen decomposition of a symmetric matrix: a = vectors diag(values) vectors',
// eigenvector k in column k. Values are in no particular order.
struct SymmetricEigen {
    std::vector<Extended> values;
    ExtendedMatrix vectors;
};

// The cyclic Jacobi method on the lower triangle of `a` (the upper one is not read):
// rotations over the pairs (p, q) in a fixed order, sweep after sweep, until a sweep
// finds every off-diagonal entry negligible beside its diagonal pair (then set to 0), or
// after 64 sweeps. Every step is an operation of Extended, so the result is the same
// bits on every machine; a matrix function built from it as vectors f(values) vectors'
// does not depend on the eigenvectors' signs.
[[nodiscard]] SymmetricEigen DecomposeSymmetric(const ExtendedMatrix& a);

}  // namespace vorn
