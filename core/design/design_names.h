#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/int32.h"
#include "design/design_extensions.h"
#include "design/design_state.h"

namespace vorn {

// The longest name, in characters (a UTF-8 sequence counts as one).
inline constexpr int kMaxNameLength = 32;

// The characters of UTF-8 `text`: its bytes but the continuation bytes. The keys pad
// names to a width by it, so that "Lärm" takes four columns as "Larm" does.
[[nodiscard]] int CharacterCount(std::string_view text);

// What is wrong with `name` as a name of any kind, or nothing. A name must not be empty,
// hold at most kMaxNameLength characters, and no comma, double quote, line break or other
// control character, nor begin or end with a blank: the data file is comma-separated,
// and the setup file's block trims the blanks around a value. The answer follows the
// field's name: "must not be empty", "must not hold a comma", ...
[[nodiscard]] std::optional<std::string> NameRuleBroken(std::string_view name);

// The fields' own names, in messages and as the labels of the setup file's block:
// "variable 2 name", "factor 1 name", "factor 1 level 3 label".
[[nodiscard]] std::string VariableNameField(int v);
[[nodiscard]] std::string FactorNameField(int f);
[[nodiscard]] std::string LevelLabelField(int f, int level);

// The data file's header names of the columns: the given name, or "factor<f>" and
// "score<v>" as every design without names has them.
[[nodiscard]] std::string FactorName(const DesignNames& names, int f);
[[nodiscard]] std::string VariableName(const DesignNames& names, int v);
[[nodiscard]] inline std::string FactorName(const DesignState& design, int f) {
    return FactorName(design.Extensions.names, f);
}
[[nodiscard]] inline std::string VariableName(const DesignState& design, int v) {
    return VariableName(design.Extensions.names, v);
}

// The answer keys' names of factor f and variable v: the given name, or "F<f>" and
// "Var01" as every key of a design without names writes them.
[[nodiscard]] std::string KeyFactorName(const DesignNames& names, int f);
[[nodiscard]] std::string KeyVariableName(const DesignNames& names, int v);
[[nodiscard]] inline std::string KeyFactorName(const DesignState& design, int f) {
    return KeyFactorName(design.Extensions.names, f);
}
[[nodiscard]] inline std::string KeyVariableName(const DesignState& design, int v) {
    return KeyVariableName(design.Extensions.names, v);
}

// An effect's name in the keys: its factors' key names (ascending factor numbers) joined
// by ":", "F1:F2" or "method:time".
[[nodiscard]] std::string KeyEffectName(const DesignNames& names, const std::vector<int>& factors);

// An effect's name as the grading sheet's column names write it: "F1:F2" as "F1xF2",
// since R would turn the colon into a dot and pandas keep it, and the two would then
// differ.
[[nodiscard]] std::string ColumnEffectName(std::string name);

// The name of the keys' error row, which no effect or variable may take.
inline constexpr std::string_view kResidualName = "Residual";

// What the data file writes for level `level` of factor f when level labels are asked
// for: the label, or the level's number when it has none.
[[nodiscard]] std::string LevelText(const DesignState& design, int f, int level);

// Whether some level of the design's factors (NumFactors, Levels) has a label: whether
// LevelLabelsInData changes the data file.
[[nodiscard]] bool UsesLevelLabels(const DesignState& design);

// A name refused by CheckNames: the field, as VariableNameField and its kin write it, and
// the message, which begins with the field and states the rule.
struct NameRefusal {
    std::string field;
    std::string message;
};

// Checks every name that `vars` variables and `factors` factors of levels[1..factors]
// use: each by NameRuleBroken; the header's column names (the given ones and the
// defaults of the others) all different; each factor's level labels all different; the
// keys' names of the factors, of every interaction and of the variables (KeyFactorName
// and its kin) all different and none kResidualName, since the keys' rows and the
// Results window's filters tell the effects and the regression's predictors apart by
// them.
// Returns the first refusal ("factor 2 name \"a,b\" must not hold a comma"), or
// nothing. Where two columns share a name, the field refused is a given name, never a
// default. Names beyond the counts are not looked at.
[[nodiscard]] std::optional<NameRefusal> CheckNames(const DesignNames& names, int vars, int factors,
                                                    const std::array<Int32, kMaxFactors + 1>& levels);

}  // namespace vorn
