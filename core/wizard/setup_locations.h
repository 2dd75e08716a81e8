#pragma once

#include <string>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_reader.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/var_info_logic.h"

namespace vorn {

// Lines that point the user of a program without windows at the field of a setup file
// that an editor refused, beside the editor's own message: the file and line, the
// variable or cell, the field as the editor heads it, the text the file holds there and
// what would be valid, as
//   Setup file "study.TXT", line 11: Var01 RELIABILITY is "1.5"; it must be a number
//   from 0.0001 to 1.
// Each takes `contents` as ReadSetupFile read the file at `path`, and the design and
// texts as the refusing editor left them; numbers in the valid ranges are written with
// texts.DecimalSeparator(). Each returns an empty text when it finds no such field.

// The first correlation outside -1..1, in the file's order.
[[nodiscard]] std::string CorrelationLocation(const SetupFileContents& contents, const std::string& path,
                                              const DesignState& design, const DesignTexts& texts);

// The variable editor's OK: the cell that is no number (a refused conversion), else the
// field of the check whose message stands.
[[nodiscard]] std::string VarInfoLocation(const SetupFileContents& contents, const std::string& path,
                                          const DesignState& design, const DesignTexts& texts,
                                          const VarInfoOkResult& result);

// The cell setup button: the level line of the level box it refused.
[[nodiscard]] std::string LevelLocation(const SetupFileContents& contents, const std::string& path,
                                        const CellSetupOpenResult& result);

// The cell editor's OK: the cell that is no number, the refused size, or the size lines
// of a total above 3000.
[[nodiscard]] std::string CellSetupLocation(const SetupFileContents& contents, const std::string& path,
                                            const DesignState& design, const DesignTexts& texts,
                                            const CellSetupOkResult& result);

// "Setup file "<path>", line <line>: ", the beginning of each line above.
[[nodiscard]] std::string SetupLinePrefix(const std::string& path, int line);

}  // namespace vorn
