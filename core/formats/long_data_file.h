#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"

namespace vorn {

// The data file in long form (DataFormat::Long): one line per case and variable, for
// analysis software that wants repeated measures stacked. The header names
//   case, the between factors (FactorName), the within columns, score
// and each line holds the case's number (1..TotalCases, the wide file's row order), its
// factor levels as the wide file writes them (LevelText with LevelLabelsInData), the
// within columns of the variable, and the variable's score with Decimals[v] decimals in
// the file number form, the very text of its field in the wide file. A case's lines
// come in the order of its variables. The within columns are the declared within
// factors (WithinFactorName, their levels WithinLevelText, labels with
// LevelLabelsInData), or without them one column "variable" holding the variable's
// name (VariableName). Lines end with CR LF; the header is written even with no cases.
// A score the run left missing (DesignState::MissingValues) is written as an empty score
// or its line left out, as LongMissingRows says; with `complete`, every score is written.
void WriteLongDataFile(std::ostream& out, const DesignState& design, bool complete = false);

// Its header line, CR LF included.
[[nodiscard]] std::string LongDataHeader(const DesignState& design);

// The long file's column names, in order.
[[nodiscard]] std::vector<std::string> LongDataColumns(const DesignState& design);

// Whether the long file's within columns are the declared within factors: they are
// declared and their levels make the design's number of variables.
[[nodiscard]] bool LongDataUsesWithinFactors(const DesignState& design);

// What keeps the design from a long data file, or nothing: two of its columns would
// share a name, as a factor named "case" or "score" does ("The long data file would have
// two columns named \"case\": give the factor or within factor another name."), or a
// within factor named "variable", the name of the column of variable names.
[[nodiscard]] std::optional<std::string> LongDataRefusal(const DesignState& design);

}  // namespace vorn
