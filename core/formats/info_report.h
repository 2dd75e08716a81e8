#pragma once

#include <iosfwd>
#include <string>

#include "design/design_state.h"

namespace vorn {

// The information report: title, seed, design size, variable table, lower-triangular
// correlations, cells, the first 100 generated cases (with a NOTE naming DataFileName
// when there are more) and the three About copies. Every line ends with CR LF. Number
// fields are right-aligned and grow when their text is longer; nothing is cut.
void WriteInfoReport(std::ostream& out, const DesignState& design);

}  // namespace vorn
