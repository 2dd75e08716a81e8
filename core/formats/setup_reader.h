#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "design/design_extensions.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "platform/bounded_read.h"

namespace vorn {

// The message shown, in a plain message box, for a file whose first line does not
// begin with "VORN In".
inline constexpr const char* kNotSetupFileMessage = "The file you tried to open was apparently not saved by VORN";

// The largest setup file the Open command reads. The largest design writes about 20 kB;
// the limit leaves room for long texts but keeps a device or a runaway file from
// filling the memory.
inline constexpr std::uintmax_t kMaxSetupFileBytes = kMaxReadBytes;

// A setup file whose content cannot be taken: a word where a number stands ("Invalid
// numeric input"), counts that step 1 or the cell table cannot take, or a file that
// ends before its seed line. what() names the file and, where it helps, the line.
class SetupFileError : public InputError {
public:
    using InputError::InputError;
};

// A whole setup file as read, before anything of the design is touched. The counts are
// checked: 1..3 factors, 1..36 variables, total_columns = factors + variables + 1, the
// level lines of the factors whole numbers within 1..8, 1..4 and 1..2, and total_rows - 1
// the product of those levels.
// Every vector has the length those counts give.
struct SetupFileContents {
    std::string title;      // line 3
    std::string factors;    // line 5, as written
    std::string variables;  // line 7, as written
    Int32 num_factors = 0;  // factors, parsed
    Int32 num_vars = 0;     // variables, parsed

    // Variable block v at [v - 1]: mean, SD, reliability, decimals, minimum, maximum.
    std::vector<std::array<std::string, 6>> variable_blocks;
    // Row i of the correlations at [i - 1], num_vars numbers each.
    std::vector<std::vector<double>> correlations;
    std::array<std::string, 3> levels;  // the three level lines, all of them

    Int32 total_rows = 0;
    Int32 total_columns = 0;
    // Cell block c at [c - 1]: cell grid columns 1..total_columns - 1 of row c.
    std::vector<std::vector<std::string>> cell_blocks;

    std::string seed;

    // The extension block after the seed line (formats/extension_block.h); empty when
    // the file has none.
    DesignExtensions extensions;

    // The line (from 1) that each field came from, for messages that point into the
    // file; indexed as the fields above. A correlation's line is its number's own, as
    // a row may run on over several lines.
    std::vector<std::array<int, 6>> variable_lines;
    std::vector<std::vector<int>> correlation_lines;
    std::array<int, 3> level_lines{};
    std::vector<std::vector<int>> cell_lines;
    int seed_line = 0;
};

// Reads a setup file whole. Lines end at LF, a CR before it dropped; lines may be of any
// length. The correlations and the two table counts are numbers: blanks, tabs and line
// ends are skipped, the token runs to the next blank, tab or line end and is read with a
// point or a comma as separator. Label lines are skipped unread. After the seed line only
// the extension block is read (ReadExtensionBlock); the lines before it, the run form's
// trailer, are skipped. `file_name` is used in the messages only.
// Returns nothing when line 1 does not begin with "VORN In": no setup file, which the
// Open command reports with kNotSetupFileMessage. Throws SetupFileError for content
// that cannot be taken (see SetupFileContents), FileError when the stream fails while
// reading.
[[nodiscard]] std::optional<SetupFileContents> ReadSetupFile(std::istream& in, std::string_view file_name = {});

// "Setup file \"name\"", or "Setup file" for an empty name: how the messages about a
// setup file begin.
[[nodiscard]] std::string SetupFileWhere(std::string_view file_name);

// What the Open command needs from the windows.
class SetupHost {
public:
    virtual ~SetupHost() = default;

    // Runs step 1 exactly as the user's click on its OK, its messages included.
    virtual void ClickStep1() = 0;
    // Enables "Change File Name" (btnSaveData).
    virtual void EnableSaveData() = 0;
    // The file brought a new cell layout (TotalRows, TotalColumns) while CellN and
    // TotalCases still hold the sizes accepted for the former one. The window disables
    // step 3's OK and its label and step 4 (box, OK, "Set Randomly"), so no run starts
    // until the cell editor has been accepted again for the current layout.
    virtual void RequireCellEditor() = 0;
};

// Fills the design from a file read by ReadSetupFile, in the Open command's order: the
// title, factors and variables boxes; step 1 through the host; the variable grid's
// cells (1..6, v); CorrMatrix, the correlation grid's cells below the diagonal (column
// i, row j) as general number text, GenCorrMatrix; txt_l1, txt_l2 (two or more
// factors), txt_l3 (three); TotalRows and TotalColumns, and host.RequireCellEditor();
// the cell grid's cells (1..TotalColumns - 1, c); the seed box; host.EnableSaveData().
// Last, the design's Extensions become the file's (none when it has no block).
// The variable cells, cell grid cells and the seed go through WithDecimalSeparator
// with texts.DecimalSeparator(), so a file written with either separator opens in any
// locale; every other text is set as the file holds it.
// VarParams, Levels, CellTable, CellN and TotalCases are left as they are.
// Throws SetupFileError, changing nothing, when the contents' vectors do not have
// the lengths their counts give; SetupFileError, with the texts set so far kept, when
// step 1 did not take the file's counts (a host whose step 1 differs from ApplyStep1).
void ApplySetupFile(const SetupFileContents& contents, DesignState& design, DesignTexts& texts, SetupHost& host);

// Opens the file at `path` for reading, reads it whole and closes it. Throws FileError
// when the file is missing or unreadable, or is no regular file of at most
// kMaxSetupFileBytes (a folder, a FIFO, a device; refused without waiting or reading), and
// what ReadSetupFile throws; returns nothing for a file that is no setup file. No file
// stays open on any path.
[[nodiscard]] std::optional<SetupFileContents> OpenSetupFile(const std::string& path);

// The Open command after its dialog: OpenSetupFile, then OpenFileName := path and
// ApplySetupFile. Returns false, with the design and texts untouched, when the file is
// not a setup file; the caller then shows kNotSetupFileMessage in a plain message box.
// Throws FileError and SetupFileError, with the design and texts untouched.
[[nodiscard]] bool OpenSetupFileCommand(const std::string& path, DesignState& design, DesignTexts& texts,
                                        SetupHost& host);

}  // namespace vorn
