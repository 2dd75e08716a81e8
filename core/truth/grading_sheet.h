#pragma once

#include <optional>
#include <string>

#include "design/design_state.h"
#include "truth/answer_key.h"

namespace vorn {

// The grading sheet's columns of one data set, from its answer key: what a teacher
// grades an exercise by and a researcher counts rejections in, one row per data set so
// that a class set or a study reads as one table. The columns follow from the design
// alone, so that every data set's row has the same ones; a figure that a data set does
// not have (an empty cell's mean, a test left out) is an empty field.
//
// In order, named for R's read.csv and pandas to read as they are (letters, digits and
// "_" only) in a design without names; a name given to a variable (VariableName) stands
// for its scoreV, one given to a factor for its FV in the effects' names, as given:
//   cellC_scoreV_mean             each cell C and variable V, the observed cell mean
//   scoreV_EFFECT_F, _p, _partial_eta_sq
//                                 each variable and effect of the design with a positive
//                                 df, in FactorialEffects' order, the effect named with
//                                 "x" between its factors (F1xF2)
//   rm_EFFECT_F, _p, _p_gg, _p_hf, _partial_eta_sq
//                                 with declared within factors, each effect of the
//                                 repeated-measures ANOVA with a positive df, in
//                                 RepeatedEffects' order ("rm_F1xW1_p_gg"); the corrected
//                                 p values for the within effects and their interactions
//   scoreY_on_scoreX_b, _beta, _p each predictor X of the regression of the criterion Y,
//   scoreY_r_squared              and its R squared (with two variables or more)
// Numbers as CsvNumber writes them.

// The names of the columns, each after a comma: ",cell1_score1_mean,...". `criterion`
// is the regression's, as CriterionOf gives it.
[[nodiscard]] std::string GradingSheetHeader(const DesignState& design, int criterion);

// The first column name that GradingSheetHeader gives twice, or nothing. Only given
// names can make two alike: variable "a" with an effect "b_c" and variable "a_b" with
// an effect "c" both give "a_b_c_F".
[[nodiscard]] std::optional<std::string> RepeatedGradingColumn(const DesignState& design, int criterion);

// The figures of `key`, each after a comma, in the header's order. `key` must hold the
// tests (ComputeAnswerKey given the population effects).
[[nodiscard]] std::string GradingSheetFigures(const DesignState& design, const AnswerKey& key);

}  // namespace vorn
