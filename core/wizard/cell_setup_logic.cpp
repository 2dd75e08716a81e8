/*
 * Lays out a grid with one row per combination of factor levels and moves cell sizes and means
 * between its texts and the design. CellSetupOpen has to come first, because it fixes the levels
 * and rows that the other functions work on. The fill commands and Cancel store their values at
 * once, while OK parses the texts anew and stores only after every check has passed. A value that
 * a command filled in is therefore finally taken over in the form its cell shows.
 */
#include "wizard/cell_setup_logic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/errors.h"
#include "numeric/number_text.h"
#include "wizard/conversion_cell.h"

namespace vorn {

namespace {

// Entry 0 is filler, so that a factor number from 1 to 3 indexes the array directly.
constexpr std::array<Box, kMaxFactors + 1> kLevelBoxes{Box::Level1, Box::Level1, Box::Level2, Box::Level3};

using CellRows = std::array<std::array<double, kTableColumns + 1>, kCellTableRows + 1>;

// Totals are summed in 64 bits and clamped here, so an enormous total stays enormous. Plain
// narrowing could wrap it to a small or negative number that passes the comparison with kMaxCases.
Int32 SaturateToInt32(long long x) {
    return static_cast<Int32>(
        std::clamp<long long>(x, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max()));
}

// The level of factor f (1-based) in cell r (1-based), factor 1 varying slowest.
int LevelOf(const DesignState& design, int r, int f) {
    // The stride is how many consecutive rows share one level of factor f: the product of the
    // level counts of the later factors. With levels 2, 3 and 1, cell 5 gives factor 1 a stride of
    // 3 and level 4 / 3 % 2 + 1 = 2, and factor 2 a stride of 1 and level 4 % 3 + 1 = 2. Absent
    // factors must hold 1 level, not 0, or the product and the remainder would break.
    int stride = 1;
    for (int g = f + 1; g <= kMaxFactors; ++g) {
        stride *= design.Levels[g];
    }
    return (r - 1) / stride % design.Levels[f] + 1;
}

// These are grid columns, counted from 0. CellTable counts its columns from 1, so the same
// quantity sits one column further right there: with 2 factors the size is grid column 2 and table
// column 3.
int SizeColumn(const DesignState& design) { return design.NumFactors; }  // grid column
int MeanColumn(const DesignState& design, int v) { return design.NumFactors + v; }

double ParseCell(const DesignTexts& texts, int column, int row) {
    return ParseRealOrThrow(texts.CellText(Grid::CellSetup, column, row), texts.DecimalSeparator());
}

// A level cell: the layout's level when empty (Cancel empties the cells of factors 2
// and 3, and the editor may stay open through its menu command); else the text as a
// number, or a ConversionError.
double ReadLevelCell(const DesignState& design, const DesignTexts& texts, int f, int r) {
    if (texts.CellText(Grid::CellSetup, f - 1, r).empty()) {
        return LevelOf(design, r, f);
    }
    return ParseCell(texts, f - 1, r);
}

// Stores CellN from the size column of CellTable, then TotalCases and CellSizesRows.
void StoreCellSizes(DesignState& design) {
    long long total = 0;
    for (int r = 1; r <= design.NumCells(); ++r) {
        // The total adds up the truncated CellN values rather than the table's reals, so
        // TotalCases agrees with the sizes kept per cell.
        design.CellN[r] = TruncateToInt32(design.CellTable[r][design.NumFactors + 1]);
        total += design.CellN[r];
    }
    design.TotalCases = SaturateToInt32(total);
    design.CellSizesRows = design.TotalRows;
}

std::vector<std::string> TooManyCasesLines(Int32 total) {
    return {
        "TOTAL SAMPLE SIZE (" + std::to_string(total) + ") is too large.  Reduce some of the cell sizes",
        " ",
        "Maximum total sample size is " + std::to_string(kMaxCases),
    };
}

// A NaN is refused too, since it fails the first comparison.
bool IsValidCellSize(double size) { return size >= 0.0 && size == std::trunc(size); }

std::vector<std::string> InvalidCellSizeLines(int row, double size, char separator) {
    return {
        "CELL SIZE in row " + std::to_string(row) + " (" + GeneralNumberText(size, separator) +
            ") is not valid.  Enter a whole number of cases",
        " ",
        "Cell sizes must be whole numbers from 0 up",
    };
}

}  // namespace

std::string LevelsMessage(int factor) {
    return "You must enter an appropriate integer value for the NUMBER OF LEVELS; that is, the number of "
           "LEVELS for Factor " +
           std::to_string(factor) + " must be 1-" + std::to_string(kMaxLevels[factor]) + ".";
}

CellSetupOpenResult CellSetupOpen(DesignState& design, DesignTexts& texts) {
    CellSetupOpenResult result;
    if (design.NumVars == 0) {
        result.info_lines.push_back(kNoVariablesMessage);
        return result;
    }
    // Levels are collected locally and copied to the design only after the last box has passed, so
    // a bad box for factor 2 does not leave a new level count for factor 1 behind. The initial
    // ones serve the factors that the design does not use.
    std::array<Int32, kMaxFactors + 1> levels{0, 1, 1, 1};
    for (int f = 1; f <= design.NumFactors; ++f) {
        const std::optional<Int32> level = ParseCount(texts.BoxText(kLevelBoxes[f]), kMaxLevels[f]);
        if (!level) {
            result.levels = Refused(LevelsMessage(f));
            result.focus = kLevelBoxes[f];
            return result;
        }
        levels[f] = *level;
    }
    for (int f = 1; f <= kMaxFactors; ++f) {
        design.Levels[f] = levels[f];
    }
    // The extra row is the heading row: levels 2, 3 and 1 give 6 cells and 7 rows.
    design.TotalRows = design.Levels[1] * design.Levels[2] * design.Levels[3] + 1;

    const int columns = design.NumFactors + 1 + design.NumVars;
    texts.SetGridSize(Grid::CellSetup, columns, design.TotalRows);
    for (int f = 1; f <= design.NumFactors; ++f) {
        texts.SetCellText(Grid::CellSetup, f - 1, 0, "FACTOR " + std::to_string(f));
    }
    texts.SetCellText(Grid::CellSetup, SizeColumn(design), 0, "CELL SIZE");
    for (int v = 1; v <= design.NumVars; ++v) {
        texts.SetCellText(Grid::CellSetup, MeanColumn(design, v), 0, "VAR " + std::to_string(v) + " MEAN");
    }
    for (int r = 1; r <= design.NumCells(); ++r) {
        for (int f = 1; f <= design.NumFactors; ++f) {
            texts.SetCellText(Grid::CellSetup, f - 1, r, std::to_string(LevelOf(design, r, f)));
        }
    }
    result.open = true;
    return result;
}

// Cancel ends the repeated showing, because it sets every size to 1, and even the largest layout
// of 8 x 4 x 2 has only 64 cells.
bool CellSetupShowAgain(const DesignState& design) { return design.TotalCases > kMaxCases; }

CellSetupOkResult CellSetupOk(DesignState& design, DesignTexts& texts) {
    CellSetupOkResult result;
    const int cells = design.NumCells();
    const int nf = design.NumFactors;
    // Everything is parsed into a scratch copy first: a text that is no number must
    // leave CellTable, CellN and TotalCases as they were.
    CellRows scratch = design.CellTable;
    try {
        // The reading order, levels, then sizes, then means, each column from the top, has to stay
        // the same as in CellSetupConversionCell. Otherwise the message could name another cell
        // than the one that threw.
        for (int f = 1; f <= nf; ++f) {
            for (int r = 1; r <= cells; ++r) {
                scratch[r][f] = ReadLevelCell(design, texts, f, r);
            }
        }
        for (int r = 1; r <= cells; ++r) {
            const bool empty = texts.CellText(Grid::CellSetup, SizeColumn(design), r).empty();
            scratch[r][nf + 1] = empty ? 1.0 : ParseCell(texts, SizeColumn(design), r);
        }
        for (int v = 1; v <= design.NumVars; ++v) {
            const int column = MeanColumn(design, v);
            for (int r = 1; r <= cells; ++r) {
                const bool empty = texts.CellText(Grid::CellSetup, column, r).empty();
                // The + 1 turns the grid column into the table column.
                scratch[r][column + 1] = empty ? design.VarParams.PopMean[v] : ParseCell(texts, column, r);
            }
        }
    } catch (const ConversionError& error) {
        result.conversion = Refused(error.Message());
        // Only the message is taken from the exception, so the cell is found by scanning the
        // unchanged texts again.
        if (const std::optional<GridCell> cell = CellSetupConversionCell(design, texts))
            result.conversion_cell = ConversionCellLine(texts, Grid::CellSetup, *cell);
        result.keep_open = true;
        return result;
    }
    // This check needs a pass of its own after the parsing: a text that is no number is reported
    // ahead of an invalid size, even when the size stands in an earlier column.
    for (int r = 1; r <= cells; ++r) {
        if (!IsValidCellSize(scratch[r][nf + 1])) {
            result.info_lines = InvalidCellSizeLines(r, scratch[r][nf + 1], texts.DecimalSeparator());
            result.invalid_row = r;
            result.keep_open = true;
            return result;
        }
    }
    // The scratch table began as a copy, so assigning it whole leaves rows and columns outside the
    // present layout as they were.
    design.CellTable = scratch;
    StoreCellSizes(design);
    const char separator = texts.DecimalSeparator();
    // Writing back shows the defaults that empty cells took, 1 for a size and the population mean
    // for a mean. Level columns are left alone, so a level cell that Cancel emptied stays empty.
    for (int r = 1; r <= cells; ++r) {
        for (int column = SizeColumn(design); column <= nf + design.NumVars; ++column) {
            texts.SetCellText(Grid::CellSetup, column, r,
                              GeneralNumberText(design.CellTable[r][column + 1], separator));
        }
    }
    // A total above the limit is stored all the same, because CellSetupShowAgain decides from
    // TotalCases whether the editor returns.
    if (design.TotalCases > kMaxCases) {
        result.info_lines = TooManyCasesLines(design.TotalCases);
    }
    result.enable_step3 = true;
    return result;
}

void CellSetupCancel(DesignState& design, DesignTexts& texts) {
    const int cells = design.NumCells();
    const int nf = design.NumFactors;
    design.CellSizePreset = 1;
    for (int r = 1; r <= cells; ++r) {
        for (int f = 1; f <= nf; ++f) {
            // The level texts must be read before the loop below empties them. ParseReal yields no
            // value for a bad text instead of throwing, which lets Cancel finish with any grid
            // content.
            const std::optional<double> level =
                ParseReal(texts.CellText(Grid::CellSetup, f - 1, r), texts.DecimalSeparator());
            design.CellTable[r][f] = level ? *level : LevelOf(design, r, f);
        }
        design.CellTable[r][nf + 1] = 1.0;
        for (int v = 1; v <= design.NumVars; ++v) {
            design.CellTable[r][nf + 1 + v] = design.VarParams.PopMean[v];
        }
    }
    StoreCellSizes(design);
    const auto [columns, rows] = texts.GridSize(Grid::CellSetup);
    // Column 0 is spared, so the levels of factor 1 stay visible. Those of factors 2 and 3 are
    // emptied and later replaced by LevelOf in ReadLevelCell.
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) {
            texts.SetCellText(Grid::CellSetup, column, row, "");
        }
    }
}

void CellSetupSetAllSizes(DesignState& design, DesignTexts& texts, Int32 size) {
    design.CellSizePreset = size;
    const std::string text = GeneralNumberText(size, texts.DecimalSeparator());
    for (int r = 1; r <= design.NumCells(); ++r) {
        design.CellTable[r][design.NumFactors + 1] = size;
        design.CellN[r] = size;
        texts.SetCellText(Grid::CellSetup, SizeColumn(design), r, text);
    }
    // The product is formed in 64 bits before it is clamped. Full layouts can pass the limit with
    // a button's size: 64 cells of 50 make 3200 cases.
    design.TotalCases = SaturateToInt32(static_cast<long long>(design.NumCells()) * size);
    design.CellSizesRows = design.TotalRows;
}

Expected<void> CellSetupSetSizesFromRow1(DesignState& design, DesignTexts& texts) {
    const std::string text = texts.CellText(Grid::CellSetup, SizeColumn(design), 1);
    Int32 size = 1;
    if (!text.empty() && text != " ") {
        try {
            // Parsing comes before any store, so a refusal leaves design and grid untouched. A
            // fraction is cut here, 7.9 giving 7, whereas OK refuses a typed 7.9.
            size = TruncateToInt32(ParseRealOrThrow(text, texts.DecimalSeparator()));
        } catch (const ConversionError& error) {
            return Refused(error.Message());
        }
    }
    CellSetupSetAllSizes(design, texts, size);
    return Expected<void>();
}

void CellSetupSetDefaultMeans(DesignState& design, DesignTexts& texts) {
    const char separator = texts.DecimalSeparator();
    for (int r = 1; r <= design.NumCells(); ++r) {
        for (int v = 1; v <= design.NumVars; ++v) {
            const double mean = design.VarParams.PopMean[v];
            design.CellTable[r][design.NumFactors + 1 + v] = mean;
            texts.SetCellText(Grid::CellSetup, MeanColumn(design, v), r, GeneralNumberText(mean, separator));
        }
    }
}

void CellSetupSetRandomMeans(DesignState& design, DesignTexts& texts, ClockRandom& random) {
    const char separator = texts.DecimalSeparator();
    const VarParamsTable& p = design.VarParams;
    for (int v = 1; v <= design.NumVars; ++v) {
        // The decimals shape only the cell's text; the table gets the unrounded mean. Once OK
        // reads the grid, the rounded text replaces it.
        const int decimals = std::clamp<int>(p.Decimals[v], 0, 18);
        for (int r = 1; r <= design.NumCells(); ++r) {
            // Both numbers are drawn for each cell, size first and sign second, and a changed
            // order would give other means for the same generator state. With mean 50 and SD 10, u
            // = 0.4 and t = 0.3 give 46, while t = 0.7 gives 54.
            long double u = random.NextReal();
            const double t = random.NextReal();
            if (t < 0.5) {
                u = -u;
            }
            const double mean = static_cast<double>(p.PopMean[v] + u * p.PopSD[v]);
            design.CellTable[r][design.NumFactors + 1 + v] = mean;
            texts.SetCellText(Grid::CellSetup, MeanColumn(design, v), r, RandomMeanText(mean, decimals, separator));
        }
    }
}

void CellSetupSetRandomMeans(DesignState& design, DesignTexts& texts) {
    ClockRandom random;
    random.Reseed();
    CellSetupSetRandomMeans(design, texts, random);
}

}  // namespace vorn
