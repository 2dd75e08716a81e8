/*
 * Turns an editor's refusal into one sentence that points at the place in a setup file. A locating
 * function takes the refused variable, cell or factor from the editor's result, or finds it by
 * searching the design or the grid texts, and changes its number from 1 into an index from 0. With
 * that index it looks up the line number kept when the file was read, and Located usually joins it
 * with the text found and the valid range. Nothing is changed here. A missing entry gives an empty
 * string rather than an error, so a caller must be ready for no sentence at all.
 */
#include "wizard/setup_locations.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "design/var_label.h"
#include "numeric/number_text.h"
#include "wizard/conversion_cell.h"

namespace vorn {

namespace {

// Indexed by the number of a VarColumn, which starts at 1, so entry 0 is only a filler. The order
// must follow that enum.
constexpr std::array<const char*, 7> kVarFields{"",           "POP MEAN",  "STD DEV",  "RELIABILITY",
                                                "# DECIMALS", "MIN SCORE", "MAX SCORE"};

// Entry i of a vector read from the file, or nothing when the contents do not have it
// (contents made by hand rather than by the reader).
template <typename T>
const T* Entry(const std::vector<T>& items, int i) {
    // The sign is tested before the cast, because a negative int would turn into a huge size_t.
    // The pointer refers into the vector itself and lasts only as long as that vector is left
    // unchanged.
    return i >= 0 && static_cast<std::size_t>(i) < items.size() ? &items[static_cast<std::size_t>(i)] : nullptr;
}

std::string Located(const std::string& path, int line, const std::string& what, const std::string& text,
                    const std::string& valid) {
    return SetupLinePrefix(path, line) + what + " is \"" + text + "\"; it must be " + valid + ".";
}

// What the variable editor takes in field `column` of variable v.
std::string VarFieldRange(const DesignState& design, char separator, int v, VarColumn column) {
    // The stored mean is the right one to quote for a limit: the variable editor stores a row's
    // mean before it reads either limit, so this holds even when the limit itself was no number.
    const std::string mean = GeneralNumberText(design.VarParams.PopMean[v], separator);
    switch (column) {
        case VarColumn::PopMean: return "a number";
        case VarColumn::PopSD: return "a number of 0 or more";
        // The bound goes through GeneralNumberText so that it shows the design's separator, and it
        // must agree with kMinReliability in var_info_logic.cpp.
        case VarColumn::Reliability: return "a number from " + GeneralNumberText(0.0001, separator) + " to 1";
        case VarColumn::Decimals: return "a whole number from 0 to " + std::to_string(kMaxDecimals);
        case VarColumn::MinScore: return "empty (no limit) or a number below the POP MEAN " + mean;
        case VarColumn::MaxScore: return "empty (no limit) or a number above the POP MEAN " + mean;
    }
    return {};
}

std::string VarFieldLocation(const SetupFileContents& contents, const std::string& path, const DesignState& design,
                             char separator, int v, VarColumn column) {
    const auto* lines = Entry(contents.variable_lines, v - 1);
    const auto* texts = Entry(contents.variable_blocks, v - 1);
    if (lines == nullptr || texts == nullptr)
        return {};
    // The file's lists start at the first data column, so RELIABILITY, column 3, is entry 2 there,
    // while kVarFields keeps the enum's own number 3.
    const auto k = static_cast<std::size_t>(column) - 1;
    return Located(path, (*lines)[k], VarLabel(v) + " " + kVarFields[static_cast<std::size_t>(column)], (*texts)[k],
                   VarFieldRange(design, separator, v, column));
}

std::string CellFieldLocation(const SetupFileContents& contents, const std::string& path, const DesignState& design,
                              int cell, int column) {
    const auto* lines = Entry(contents.cell_lines, cell - 1);
    const auto* texts = Entry(contents.cell_blocks, cell - 1);
    if (lines == nullptr || texts == nullptr || column < 1 || static_cast<std::size_t>(column) > lines->size())
        return {};
    const auto k = static_cast<std::size_t>(column) - 1;
    // Grid columns below NumFactors are levels, the one equal to it is the size, and those above
    // are the means. With 2 factors, column 2 is CELL SIZE (entry 1 of the lists) and column 4 is
    // VAR 2 MEAN (entry 3).
    const bool size = column == design.NumFactors;
    const std::string field = size ? "CELL SIZE" : "VAR " + std::to_string(column - design.NumFactors) + " MEAN";
    return Located(path, (*lines)[k], "cell " + std::to_string(cell) + " " + field, (*texts)[k],
                   size ? "a whole number from 0 up" : "a number");
}

}  // namespace

std::string SetupLinePrefix(const std::string& path, int line) {
    return "Setup file \"" + path + "\", line " + std::to_string(line) + ": ";
}

std::string CorrelationLocation(const SetupFileContents& contents, const std::string& path, const DesignState& design,
                                const DesignTexts& texts) {
    for (int i = 1; i <= design.NumVars; ++i) {
        for (int j = 1; j <= design.NumVars; ++j) {
            const double r = design.CorrMatrix[i][j];
            // Written as a test for being inside the range, so that a NaN, which fails both
            // comparisons, is reported too.
            if (r >= -1.0 && r <= 1.0)
                continue;
            const auto* lines = Entry(contents.correlation_lines, i - 1);
            // The search ends at the first bad value even when its line is not known; a later bad
            // value is not reported in its place.
            if (lines == nullptr || static_cast<std::size_t>(j) > lines->size())
                return {};
            // The text shown is made from the stored number, so it can be spelled differently from
            // what the file holds.
            return Located(path, (*lines)[static_cast<std::size_t>(j - 1)],
                           "the correlation of " + VarLabel(i) + " with " + VarLabel(j),
                           GeneralNumberText(r, texts.DecimalSeparator()), "a number from -1 to 1");
        }
    }
    return {};
}

std::string VarInfoLocation(const SetupFileContents& contents, const std::string& path, const DesignState& design,
                            const DesignTexts& texts, const VarInfoOkResult& result) {
    const char separator = texts.DecimalSeparator();
    // The conversion is looked at first because an earlier row may already have failed a check:
    // with a bad SD in row 1 and a word in row 2, both are set, and the word is what stopped the
    // reading.
    if (!result.conversion.Ok()) {
        // The result carries only message texts for a refused conversion, so the cell is searched
        // for again in the grid. Its row number is the variable's number.
        const std::optional<GridCell> cell = VarInfoConversionCell(design, texts);
        return cell ? VarFieldLocation(contents, path, design, separator, cell->row,
                                       static_cast<VarColumn>(cell->column))
                    : std::string();
    }
    if (result.invalid_variable == 0)
        return {};
    return VarFieldLocation(contents, path, design, separator, result.invalid_variable, result.invalid_column);
}

std::string LevelLocation(const SetupFileContents& contents, const std::string& path,
                          const CellSetupOpenResult& result) {
    if (result.levels.Ok())
        return {};
    // A focus other than Level3 or Level2 counts as factor 1.
    const int factor = result.focus == Box::Level3 ? 3 : result.focus == Box::Level2 ? 2 : 1;
    // The lists of the contents start at 0 for factor 1, whereas kMaxLevels is indexed by the
    // factor's own number.
    const auto f = static_cast<std::size_t>(factor - 1);
    return Located(path, contents.level_lines[f], "the number of levels of factor " + std::to_string(factor),
                   contents.levels[f],
                   "a whole number from 1 to " + std::to_string(kMaxLevels[static_cast<std::size_t>(factor)]));
}

std::string CellSetupLocation(const SetupFileContents& contents, const std::string& path, const DesignState& design,
                              const DesignTexts& texts, const CellSetupOkResult& result) {
    const int cells = design.NumCells();
    const int nf = design.NumFactors;
    if (!result.conversion.Ok()) {
        // The level columns hold the numbers the cell setup button wrote.
        const std::optional<GridCell> cell = CellSetupConversionCell(design, texts);
        // A cell in a level column has no refused field in the file behind it, so it gives no
        // location.
        return cell && cell->column >= nf ? CellFieldLocation(contents, path, design, cell->row, cell->column)
                                          : std::string();
    }
    // Row 0 means that no size was refused. The refused field is in the size column, whose number
    // equals the number of factors.
    if (result.invalid_row != 0)
        return CellFieldLocation(contents, path, design, result.invalid_row, nf);
    // A total that is too large belongs to no single cell, so the sentence names the span from the
    // first cell's line to the last one's and does not go through Located.
    if (design.TotalCases > kMaxCases) {
        const auto* first = Entry(contents.cell_lines, 0);
        // With no cells the index is -1, which Entry answers with a null pointer.
        const auto* last = Entry(contents.cell_lines, cells - 1);
        if (first == nullptr || last == nullptr || static_cast<std::size_t>(nf) > first->size())
            return {};
        const auto k = static_cast<std::size_t>(nf) - 1;
        return "Setup file \"" + path + "\", lines " + std::to_string((*first)[k]) + " to " +
               std::to_string((*last)[k]) + ": the CELL SIZE values of the " + std::to_string(cells) +
               " cells add up to " + std::to_string(design.TotalCases) + "; the total must be from 0 to " +
               std::to_string(kMaxCases) + ".";
    }
    return {};
}

}  // namespace vorn
