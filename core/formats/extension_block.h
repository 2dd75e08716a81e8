#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

#include "base/int32.h"
#include "design/design_extensions.h"
#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {

// The extension block: the settings of DesignExtensions, after everything else of a
// setup file (after the seed line in the save form, after the trailer in the run form),
// so that a reader of the setup file's own lines, which stops at the seed line, never
// sees it. It is the marker line, then one setting a line, "label = value": the label
// is the field's name (VariableNameField and its kin), the value runs from after the
// first "=" to the end of the line, blanks around either trimmed. Numbers, for the
// settings that will hold them, are written with a point whatever the locale. A design
// that uses no setting writes no block.
//
// The number in the marker is the block's version. A later version that only adds
// settings keeps it; a reader refuses a block of another version, and an unknown
// setting, naming the line, rather than drop what it cannot read.
inline constexpr std::string_view kExtensionMarker = "[VORN extensions 1]";

// Writes the block of the design's extensions that the setup file's counts use: NumVars
// and NumFactors, and the levels as the level boxes hold them, which is what a reader
// counts them by (Levels may still be those of the design before a file was opened; a
// box that holds no count gives its factor no labels). Each given name, factors first
// with their levels' labels, then the variables; then each within factor declared, its
// name when given, its levels and its levels' labels; then each skewed variable's
// skewness and kurtosis, and the correlations' meaning when they are meant as written;
// then "exact samples = yes" for a design that asks for them; then the missing values'
// rules (formats/missing_block.h). Writes nothing when there is none. Lines end with
// CR LF.
void WriteExtensionBlock(std::ostream& out, const DesignState& design, const DesignTexts& texts);

// The counts the block's settings are read against.
struct ExtensionCounts {
    int vars = 0;
    int factors = 0;
    std::array<Int32, kMaxFactors + 1> levels{};  // 1..factors
};

// Reads the rest of a setup file after its seed line, `first_line` being the number of
// the next line. Lines before the marker (the run form's trailer) are skipped; a file
// without the marker has no extensions. After it, empty lines are skipped and every
// other line must be a setting. Throws SetupFileError naming `file_name` and the line
// for a marker of another version, a line that is no "label = value", an unknown label,
// a variable, factor or level the counts do not have, a setting given twice, and a value
// its setting refuses (CheckNames's rules; a clash between two names names the line of
// the name refused). Within factors are refused as CheckWithin refuses them, at the
// line of the field refused (levels that do not multiply to the variables at the last
// factor's levels), and besides: a fourth factor, levels that are no whole number from
// 2 to kMaxWithinLevels, a factor without its levels or after a gap, a label beyond its
// factor's levels; an exact samples value other than "yes" or "no"; missing values'
// lines as MissingBlockReader refuses them. A shape's number must be finite and written
// with a point (ParseShapeNumber); whether the shape can be made depends on the
// reliability and is checked with the design (ShapeRefusal). Throws
// FileError when the stream fails.
[[nodiscard]] DesignExtensions ReadExtensionBlock(std::istream& in, int first_line, const ExtensionCounts& counts,
                                                  std::string_view file_name);

}  // namespace vorn
