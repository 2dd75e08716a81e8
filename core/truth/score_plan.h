#pragma once

#include "base/expected.h"
#include "design/design_state.h"
#include "generate/generator.h"
#include "generate/shaped_plan.h"

namespace vorn {

// The plan by which GenerateData makes a design's score shapes (ShapedPlan), after the
// run's checks of its layout and variables. For each pair of variables the correlation
// requested (GenCorrMatrix below the diagonal) is turned into the correlation of the
// normal scores that gives it:
//  - meant as written (ScoreShapes::correlations_as_written), first into the true
//    scores' correlation: for two normal variables the correlation before censoring and
//    rounding whose written scores correlate as requested (NormalScaleCorrelation, in
//    each cell at its means), divided by the root of the product of the reliabilities;
//    for a pair with a skewed variable, whose limits are refused, the requested one so
//    divided (rounding neglected);
//  - then, for a pair with a skewed variable, the normal-scale correlation whose
//    polynomials correlate so (IntermediateCorrelation, the Vale-Maurelli cubic).
// A normal-scale correlation of a censored or rounded pair is found with the library's
// exp and erfc, whose last bits differ between machines; it is rounded to a multiple of
// 2^-32 (well above the solve's error, well below what a sample can show), so that the
// factor is the same everywhere but for a root within about 1e-13 of half a step.
// Everything else uses + - * / and square roots only.
//
// Refused, with the message the user sees: a shape the variable cannot have
// (ShapeRefusal); correlations as written of a skewed variable with a limit; a pair
// whose scores cannot correlate as requested; normal-scale correlations that do not form
// a positive definite matrix, naming the pairs the factor would change.
[[nodiscard]] Expected<ShapedPlan> PlanScoreShapes(const DesignState& design);

// GenerateData by the design's plan: a design without shapes generates as always; a
// refused plan throws InputError with its message before anything is drawn.
void GeneratePlannedData(DesignState& design, int threads = DefaultGenerationThreads());

}  // namespace vorn
