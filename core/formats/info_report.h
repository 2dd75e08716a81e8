#pragma once

#include <iosfwd>
#include <string>

#include "design/design_state.h"

namespace vorn {

// The information report: title, seed, design size, variable table, lower-triangular
// correlations, cells, the first 100 generated cases (with a NOTE naming DataFileName
// when there are more) and the three About copies. Every line ends with CR LF. Number
// fields are right-aligned and grow when their text is longer; nothing is cut. A design
// with names (DesignNames) lists them after the About copies, under "Names: ", so that
// nothing before moves: "F1: method", "    Level 2: seminar", "Var03: iq".
void WriteInfoReport(std::ostream& out, const DesignState& design);

}  // namespace vorn
