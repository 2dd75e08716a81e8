#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "batch/batch_options.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_reader.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/var_info_logic.h"

namespace vorn {

// Turning a setup file into a design ready to run, as the windows would, for vorn-batch.

struct Refusal {
    BatchStatus status = BatchStatus::InvalidDesign;
    std::string message;
};

[[nodiscard]] std::string JoinLines(const std::vector<std::string>& lines);

// The Open command, then OK in the variable editor, the cell setup button and OK in
// the cell editor, each on the texts as the file left them, with `contents` the file as
// read. Returns what the windows would have shown instead of going on, and a line that
// points at the field concerned. Throws FileError when the file cannot be read.
[[nodiscard]] std::optional<Refusal> PrepareDesign(const std::string& path, DesignState& design, DesignTexts& texts,
                                                   SetupFileContents& contents);

// What the windows show instead of going on after the variable editor's OK, the
// correlation editor's OK, the cell setup button and the cell editor's OK, each on the
// design as it left it: the error box's text of a cell that is no number, or the
// information box's lines joined; Ok() when the editor accepted. The correlation
// editor's lines may be only the warning of a matrix the generator cannot reproduce,
// which the editor accepts (result.show_again is then false).
[[nodiscard]] CommandResult VarInfoRefusal(const VarInfoOkResult& result, const DesignState& design);
[[nodiscard]] CommandResult CorrRefusal(const CorrOkResult& result, const DesignState& design);
[[nodiscard]] CommandResult CellSetupOpenRefusal(const CellSetupOpenResult& result);
[[nodiscard]] CommandResult CellSetupRefusal(const CellSetupOkResult& result, const DesignState& design);

// The refusal of a correlation matrix the generator cannot reproduce, or with
// `allow_inexact` the warning to give (in `warning`); nothing when it can.
[[nodiscard]] std::optional<Refusal> CheckCorrelations(const BatchOptions& options, const DesignState& design,
                                                       std::string& warning);

// The -s text: decimal digits only, in kMinBatchSeed..kMaxBatchSeed. A sign, a fraction
// or a word would otherwise be read as the seed box reads it (-5 and 5 giving the same
// data, 12.7 becoming 12, a word a clock seed).
[[nodiscard]] std::optional<Int32> SeedOption(const std::string& text);
[[nodiscard]] std::string SeedOptionMessage(const std::string& text);

// The -n count's range message: "The count must be from 1 to 2147483647."
[[nodiscard]] std::string CountOptionMessage();

// The seed of data set `index` (1..count) of a batch that starts at `first_seed`.
[[nodiscard]] inline Int32 SeedOfDataSet(Int32 first_seed, long long index) {
    return static_cast<Int32>(first_seed + index - 1);
}

// The first seed of the batch, or the refusal: -s as SeedOption reads it, else the
// setup file's seed as the run reads the seed box, then the range a count needs.
[[nodiscard]] std::variant<Int32, std::string> FirstSeed(const BatchOptions& options, const std::string& file_seed,
                                                         int file_seed_line);

}  // namespace vorn
