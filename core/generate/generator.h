#pragma once

#include "base/errors.h"
#include "design/design_state.h"
#include "generate/shaped_plan.h"
#include "numeric/cholesky.h"

namespace vorn {

// Step 1 of a run for variable v: the standard deviation of observed scores before
// censoring (PopSD / sqrt(Reliability)), of true scores and of errors, as GenerateData
// computes them. Throws FloatingFault as GenerateData does for a reliability
// outside (0, 1].
struct VariableScales {
    double observed_sd = 0;
    double true_sd = 0;
    double error_sd = 0;
};
[[nodiscard]] VariableScales ComputeVariableScales(const VarParamsTable& params, int v);

// The factor GenerateData correlates with: GenCorrMatrix below and on the diagonal over
// variables 1..NumVars copied into `packed` (at least NumVars(NumVars+1)/2 + 1
// entries, packed as CholeskyFactor takes them) and factored there. Throws as
// CholeskyFactor does.
void FactorGenCorrMatrix(const DesignState& design, double* packed);

// The threads GenerateData and WriteDataFile use by default: 2 where the machine has
// two processors or more, else 1.
[[nodiscard]] int DefaultGenerationThreads();

// Fills design.GeneratedData rows 1..TotalCases with censored correlated normal scores
// drawn through NormalDeviate with design.GeneratorState; the caller sets
// GeneratorState from Seed before the call. Clears the spare normal deviate first.
// Rows past TotalCases up to the cases the cell sizes lay out get their factor levels.
//
// With `threads` 2 or more and a design large enough to pay for it, up to threads - 1
// more threads do part of the arithmetic (the logarithms and square roots of the drawn
// pairs, the correlated sums and the scores of a share of the cases each; at least
// 4096 scores a thread); the random source is drawn from in the same
// order on one thread, so the data are the same bits however many there are.
//
// Throws InputError, changing nothing, unless NumFactors is 1..3, NumVars
// 1..36, NumCells 0..64, the positive CellN of cells 1..NumCells add up to at most 3000
// and TotalCases is no more than that sum.
// With Extensions.exact_samples each cell's scores are then made exact before their
// limits (generate/exact_samples.h); a design without it generates as without that code.
// That design is first refused, changing nothing, as CheckExactSamples refuses it.
//
// Throws FloatingFault with the runtime's fault text on a floating-point fault:
// "Floating point division by zero" (a reliability of 0 with PopSD not 0),
// "Invalid floating point operation" (a negative reliability or square root of a
// negative number, 0/0, a NaN), "Floating point overflow" (a value that becomes
// infinite). Faults in the per-variable scales and the factorisation are found before
// any deviate is drawn. A fault in the correlated sums or the scores is found after
// every deviate is drawn; the one reported is the first that making the cases in order
// meets, and the score columns are then left partly made.
//
// A design with score shapes or correlations meant as written (ScoreShapes::Used) is
// made by `plan` (PlanScoreShapes), and refused with InputError without one: each
// case's deviates correlated by its cell's factor of the plan, a skewed variable's true
// score the plan's polynomial of its correlated deviate. Any other design ignores it.
// With missing values' rules (DesignExtensions::missing), MissingValues is then marked
// from their own stream (MarkMissingValues), the scores unchanged; without, it is empty.
void GenerateData(DesignState& design, int threads = DefaultGenerationThreads(), const ShapedPlan* plan = nullptr);

}  // namespace vorn
