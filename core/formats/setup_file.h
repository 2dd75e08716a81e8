#pragma once

#include <iosfwd>
#include <string>

#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {

// Run: written by every run, title label "Title for Setupput" and the five-line trailer
// with the About copies. Save: written by the Save command, title label "Title for
// Output", ending after the seed.
enum class SetupForm { Run, Save };

// The setup file. Boxes and grid cells are written from `texts` exactly as they stand
// (an empty text is an empty line); only the correlation rows (CorrMatrix, 8-character
// fields with 4 decimals), TotalRows, TotalColumns and the block counts (NumVars,
// TotalRows - 1, TotalColumns - 1) come from `design`. Column 0 of the cell grid is
// never written. Last comes the extension block of the design's Extensions, when it
// uses any (WriteExtensionBlock). Every line ends with CR LF.
void WriteSetupFile(std::ostream& out, const DesignState& design, const DesignTexts& texts, SetupForm form);

// The Save command after its dialog: SaveFileName := path; the save form of the setup
// file is written whole to `path` (WriteTextFile). Throws FileError when the file cannot
// be created or written; `path` is then left as it was.
void SaveSetupFile(const std::string& path, DesignState& design, const DesignTexts& texts);

}  // namespace vorn
