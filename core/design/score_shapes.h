#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "design/design_extensions.h"
#include "design/design_state.h"

namespace vorn {

// The fields of the score shapes, in messages and as the labels of the setup file's
// block: "variable 2 skewness", "variable 2 kurtosis" (the excess kurtosis), and the
// design's "correlations", whose values are kCorrelationsAsWritten and
// kCorrelationsOfTrueScores.
[[nodiscard]] std::string SkewnessField(int v);
[[nodiscard]] std::string KurtosisField(int v);
inline constexpr std::string_view kCorrelationsField = "correlations";
inline constexpr std::string_view kCorrelationsAsWritten = "as written";
inline constexpr std::string_view kCorrelationsOfTrueScores = "true scores";

// A shape's number as the block writes it: the shortest text that reads back as the same
// double, with a point whatever the locale ("1.5", "-0.25", "3").
[[nodiscard]] std::string ShapeNumberText(double x);

// A shape's number as the block reads it: a decimal number with a point (ParseReal's
// form), finite. Nothing for anything else: "1,5", "nan", "inf", an empty text.
[[nodiscard]] std::optional<double> ParseShapeNumber(std::string_view text);

// The first skewed variable among 1..NumVars whose skewness and excess kurtosis its
// observed score cannot have at its reliability (TrueScoreShape), as
// "The shape of score2: excess kurtosis 30 is out of reach at skewness 2 and reliability
// 0.8: it can be from 8.017 to 27.648." (the variable's column name); nothing when every
// shape can be made. A reliability outside (0, 1] is left to the variables' own checks.
[[nodiscard]] std::optional<std::string> ShapeRefusal(const DesignState& design);

}  // namespace vorn
