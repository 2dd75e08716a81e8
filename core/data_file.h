#pragma once

#include <iosfwd>

#include "design_state.h"
#include "generator.h"

namespace vorn {

// The data file: a header line "factor1,...,score1,..." and one comma-separated line per
// case, rows 1..TotalCases of GeneratedData in order. Factor levels are written with 0
// decimals, the score of variable v with Decimals[v] decimals, in the file number form
// (FileNumber). Every line, the last included, ends with CR LF. The header is written
// even when TotalCases is 0.
//
// With `threads` 2 or more and a file large enough to pay for it, the second half of
// the lines is formatted on a second thread; the text is the same either way.
void WriteDataFile(std::ostream& out, const DesignState& design, int threads = DefaultGenerationThreads());

}  // namespace vorn
