#pragma once

#include "design/design_state.h"

namespace vorn {

// Exact samples (DesignExtensions::exact_samples): every cell's sample means, standard
// deviations (n - 1 in the divisor) and correlations of the observed scores before limits
// and rounding are the design's own: the cell's means, ObservedSD, and the correlations
// the observed scores have in the population, r sqrt(rel_i rel_j) for true scores that
// correlate r. As each cell's covariance is the target, so is the pooled within-cell one.

// Throws InputError, changing nothing, when a cell that holds any of cases
// 1..TotalCases holds fewer than NumVars + 1 of them: below that the cell's sample
// covariance is singular and cannot be made any other. The message names the cell by its
// number and levels. Cells that hold none of the cases have no sample and are passed.
// Also refuses exact samples of a design whose correlations are meant as written, or
// that has missing values.
void CheckExactSamples(const DesignState& design);

// Turns each cell's scores, made as GenerateData makes them but without their limits,
// into the exact sample nearest them, and then applies the limits. For cell c with the
// centred scores Z, sample covariance S and target covariance T:
//     X = m + Z S^(-1/2) T^(1/2),
// with the symmetric roots, which depend on no eigenvector's sign; both come from
// DecomposeSymmetric, so the scores are the same bits on every machine. A singular
// target (an SD of 0, a correlation of 1 between reliable variables) is handled in the
// subspace it spans: Z is projected on T's eigenvectors of eigenvalue above 1e-12 of the
// largest, whitened there and coloured, so that a variable of SD 0 is its mean exactly
// and variables correlating 1 stay on their line; the same formula as above when T is
// regular. A target that is no covariance matrix (a correlation matrix the factor cannot
// reproduce) is replaced by the covariance the data without the option have in the
// population, made with L L' for the true scores' correlations, variances included. Expects GenerateData's per-variable scales and factor to be set.
// Throws InputError should a cell's scores span fewer dimensions than the target, and
// FloatingFault as GenerateData does for a score that overflows.
void MakeExactSamples(DesignState& design);

}  // namespace vorn
