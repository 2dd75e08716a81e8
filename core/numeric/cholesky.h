#pragma once

namespace vorn {

// Left-looking Cholesky factorisation of the n x n matrix (n in 1..36) held packed
// lower-triangular row by row in packed[1..n(n+1)/2]; element (r, c), c <= r, at
// r(r-1)/2 + c. Factors in place with extended-precision intermediates, each partial
// sum rounded to a double. A non-positive pivot zeroes its column; no error is given
// for a matrix that is not positive definite. Throws FloatingFault with
// "Invalid floating point operation" on a NaN and "Floating point overflow" on a
// value that becomes infinite (only possible for entries far outside -1..1).
void CholeskyFactor(int n, double* packed);

// The position of element (r, c), c <= r, counting from 1, in that packed storage.
[[nodiscard]] constexpr int PackedIndex(int r, int c) { return r * (r - 1) / 2 + c; }

}  // namespace vorn
