#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_extensions.h"
#include "design/design_names.h"

namespace vorn {

// The most levels a within factor can have: one factor over every variable.
inline constexpr int kMaxWithinLevels = kMaxVars;

// The fields of within factor w (from 1), in messages and as the labels of the setup
// file's block: "within factor 1 name", "within factor 1 levels",
// "within factor 1 level 2 label".
[[nodiscard]] std::string WithinNameField(int w);
[[nodiscard]] std::string WithinLevelsField(int w);
[[nodiscard]] std::string WithinLabelField(int w, int level);

// The name of within factor w: the given one, or "within<w>". In the long data file it
// is a column beside the between factors'.
[[nodiscard]] std::string WithinFactorName(const WithinDesign& within, int w);

// The keys' name of the within part of an effect: the names of within factors `factors`
// (ascending, from 1) joined by ":", "time" or "within1:within2". A mixed effect puts
// the between part's KeyEffectName and ":" before it ("group:time").
[[nodiscard]] std::string WithinEffectName(const WithinDesign& within, const std::vector<int>& factors);

// What level `level` of within factor w is written as: its label, or its number when it
// has none.
[[nodiscard]] std::string WithinLevelText(const WithinDesign& within, int w, int level);

// Checks the within factors of a design of `vars` variables whose between factors
// 1..factors are named by `names` (FactorName: given or default). Nothing when none is
// declared. Otherwise, in this order, the first refusal, its field one of the fields
// above ("within factors" for their number):
//  - at most kMaxWithinFactors factors;
//  - each factor's levels from 2 to kMaxWithinLevels;
//  - the product of the levels equal to `vars` ("The within factors' 2 x 3 levels need
//    6 variables; the design has 5"), the field the last factor's levels;
//  - each given name and label by NameRuleBroken;
//  - the names (given and default) different from the between factors' names and from
//    each other, since the long data file has them all as columns;
//  - one factor's level labels different from each other;
//  - the keys' names of the effects with a within factor (WithinEffectName, and the
//    mixed ones) different from every other effect's, from the variables' key names and
//    from kResidualName, also with ":" read as "x" as the grading sheet's columns write
//    it ("a:b" and a factor "axb" would share the column rm_axb_F).
// Labels beyond a factor's levels are not looked at.
[[nodiscard]] std::optional<NameRefusal> CheckWithin(const WithinDesign& within, int vars, const DesignNames& names,
                                                     int factors);

}  // namespace vorn
