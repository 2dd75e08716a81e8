#pragma once

#include <string>

#include "design/design_extensions.h"

namespace vorn {

// The columns' names and values of the within factors where a file or a package shows
// them, as design_names.h gives the between factors'.

// Within factor w's (from 1) name: the one given, or "within<w>".
[[nodiscard]] std::string WithinFactorName(const WithinDesign& within, int w);

// What is written for level `level` of within factor w: its label when `labels` and it
// has one, else the level's number.
[[nodiscard]] std::string WithinLevelText(const WithinDesign& within, int w, int level, bool labels);

}  // namespace vorn
