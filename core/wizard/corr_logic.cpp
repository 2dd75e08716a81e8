/*
 * Moves correlations between the editor's grid and two matrices of the design: CorrMatrix, which
 * receives the entered values, and GenCorrMatrix, the copy that is tested for whether it can be
 * reproduced. Only the cells below the diagonal are input, with column c smaller than row r, and
 * OK mirrors each one. The fill commands put texts into those cells and OK reads them again, so
 * the value shown, not the one computed, is what OK stores.
 */
#include "wizard/corr_logic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/errors.h"
#include "design/var_label.h"
#include "numeric/cholesky.h"
#include "numeric/clock_random.h"
#include "numeric/number_text.h"
#include "numeric/random_source.h"
#include "truth/inexact_matrix.h"
#include "truth/population_model.h"
#include "wizard/conversion_cell.h"

namespace vorn {

namespace {

// Neither text is ever parsed, because reading is confined to the lower cells; the fixed decimal
// point therefore does no harm under another separator.
constexpr const char* kDiagonalText = "1.0000";
constexpr const char* kUpperText = "XXXXXX";

// Two-digit variable numbers: 01..09, then 10..36.
std::string TwoDigits(int k) {
    std::string text = std::to_string(k);
    if (k < 10) {
        text.insert(text.begin(), '0');
    }
    return text;
}

// A lower cell's value: 0 for a cell without any characters, else its text read as a
// number. Throws ConversionError for text that is no number.
double ReadLowerCell(const DesignTexts& texts, int column, int row) {
    const std::string text = texts.CellText(Grid::Correlations, column, row);
    if (text.empty()) {
        return 0.0;
    }
    return ParseRealOrThrow(text, texts.DecimalSeparator());
}

// This blanks the diagonal and the upper triangle as well, but not the headings in row 0 and
// column 0.
void EmptyBody(const DesignState& design, DesignTexts& texts) {
    for (int c = 1; c <= design.NumVars; ++c) {
        for (int r = 1; r <= design.NumVars; ++r) {
            texts.SetCellText(Grid::Correlations, c, r, "");
        }
    }
}

// Diagonal 1 and GenCorrMatrix := CorrMatrix over the design's variables.
void FinishFill(DesignState& design) {
    // Both triangles of CorrMatrix must be filled before this runs, as the whole square is copied.
    const int n = design.NumVars;
    for (int k = 1; k <= n; ++k) {
        design.CorrMatrix[k][k] = 1.0;
    }
    for (int c = 1; c <= n; ++c) {
        for (int r = 1; r <= n; ++r) {
            design.GenCorrMatrix[c][r] = design.CorrMatrix[c][r];
        }
    }
}

// Variables whose correlations the generator cannot reproduce. The generator factors
// GenCorrMatrix and zeroes the column of a pivot that is not positive; for a matrix that
// is only semi-definite (two variables correlated at exactly 1, say) the zeroed column
// loses nothing and L times L-transpose still gives the matrix back. So a variable is
// affected when its row of L times L-transpose misses the matrix by more than rounding.
std::vector<int> NonPositivePivots(const DesignState& design) {
    constexpr double kTolerance = 1e-9;
    const int n = design.NumVars;
    // The lower triangle is packed into one array counted from 1, hence the extra element.
    std::array<double, kMaxVars*(kMaxVars + 1) / 2 + 1> packed{};
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= r; ++c) {
            packed[PackedIndex(r, c)] = design.GenCorrMatrix[r][c];
        }
    }
    // The factor replaces the matrix in the packed array, so the comparison below has to take the
    // requested values from GenCorrMatrix.
    CholeskyFactor(n, packed.data());
    const auto factor = [&packed](int r, int c) { return packed[PackedIndex(r, c)]; };
    std::vector<int> vars;
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= r; ++c) {
            long double product = 0.0L;
            // The sum can stop at c because a lower triangular factor has zeros beyond its
            // diagonal. Take r12 = r13 = 0.9 and r23 = 0: the third pivot is 1 - 0.81 - 3.45,
            // which is negative, so its column is zeroed. Row 3 then gives 0.81 + 3.45 = 4.26 on
            // the diagonal instead of 1, and variable 3 is listed. With two variables correlated
            // at 1, the second pivot is 0, but the products are still 1 and nothing is listed.
            for (int k = 1; k <= c; ++k) {
                product += static_cast<long double>(factor(r, k)) * factor(c, k);
            }
            if (std::fabs(static_cast<double>(product) - design.GenCorrMatrix[r][c]) > kTolerance) {
                vars.push_back(r);
                // One miss is enough, and leaving the row here keeps each variable in the list
                // once.
                break;
            }
        }
    }
    return vars;
}

std::vector<std::string> NotPositiveDefiniteLines(const std::vector<int>& vars) {
    std::string names;
    for (const int k : vars) {
        names += (names.empty() ? "" : ", ") + VarLabel(k);
    }
    return {
        "The correlation matrix is not positive definite, so the generated data will not have "
        "all of the requested correlations.",
        " ",
        "Variables affected: " + names,
    };
}

}  // namespace

// Only headings, diagonal and upper cells are written, so correlations already in the lower cells
// survive a new layout of the same size.
void PrepareCorrGrid(const DesignState& design, DesignTexts& texts) {
    const int n = design.NumVars;
    texts.SetGridSize(Grid::Correlations, n + 1, n + 1);
    for (int k = 1; k <= n; ++k) {
        texts.SetCellText(Grid::Correlations, 0, k, "Variable " + TwoDigits(k));
        texts.SetCellText(Grid::Correlations, k, 0, "VAR_" + TwoDigits(k));
        texts.SetCellText(Grid::Correlations, k, k, kDiagonalText);
    }
    for (int c = 2; c <= n; ++c) {
        for (int r = 1; r < c; ++r) {
            texts.SetCellText(Grid::Correlations, c, r, kUpperText);
        }
    }
}

CorrOkResult CorrOk(DesignState& design, DesignTexts& texts) {
    CorrOkResult result;
    const int n = design.NumVars;
    design.InputInvalid = false;
    result.enable_step2 = design.NumFactors > 0 && design.VarParamsAccepted;
    design.CorrAccepted = true;
    try {
        for (int c = 1; c < n; ++c) {
            for (int r = c + 1; r <= n; ++r) {
                const double v = ReadLowerCell(texts, c, r);
                design.CorrMatrix[c][r] = v;
                design.CorrMatrix[r][c] = v;
                // A value out of range does not end the loop, so the remaining cells are still
                // read and a later text that is no number is still reported.
                if (v < -1.0 || v > 1.0) {
                    design.InputInvalid = true;
                    design.InputMessage = kCorrInvalidMessage;
                }
            }
        }
    } catch (const ConversionError& error) {
        result.conversion = Refused(error.Message());
        if (const std::optional<GridCell> cell = CorrConversionCell(design, texts))
            result.conversion_cell = ConversionCellLine(texts, Grid::Correlations, *cell);
        // An out-of-range value met before the bad text has already set the flag, and the editor
        // is then asked for again.
        result.show_again = design.InputInvalid;
        return result;
    }
    // This has to precede the pivot test, which reads GenCorrMatrix, and the writing back, which
    // shows the diagonal.
    FinishFill(design);
    const char separator = texts.DecimalSeparator();
    // The full square is written, so the upper cells change from their filler to the mirrored
    // values and empty lower cells show the 0 they were read as.
    for (int c = 1; c <= n; ++c) {
        for (int r = 1; r <= n; ++r) {
            texts.SetCellText(Grid::Correlations, c, r, GeneralNumberText(design.CorrMatrix[c][r], separator));
        }
    }
    // The factor is tried only when every value lies within -1 to 1; otherwise the range message
    // stands alone.
    if (design.InputInvalid) {
        result.info_lines.push_back(design.InputMessage);
    } else {
        result.not_positive_definite_vars = NonPositivePivots(design);
        if (!result.not_positive_definite_vars.empty()) {
            result.info_lines = NotPositiveDefiniteLines(result.not_positive_definite_vars);
            const std::vector<std::string> pairs = InexactCorrelationLines(design);
            result.info_lines.insert(result.info_lines.end(), pairs.begin(), pairs.end());
            const std::vector<std::string> made = InexactMatrixLines(design);
            result.info_lines.insert(result.info_lines.end(), made.begin(), made.end());
        }
    }
    result.show_again = design.InputInvalid;
    return result;
}

CorrCancelResult CorrCancel(DesignState& design, DesignTexts& texts) {
    design.CorrAccepted = false;
    EmptyBody(design, texts);
    // The identity covers one row and column more than the design has, up to the table's limit: 3
    // variables reset a 4 x 4 block. CorrMatrix keeps its values.
    const int last = std::min(design.NumVars + 1, kMaxVars);
    for (int c = 1; c <= last; ++c) {
        for (int r = 1; r <= last; ++r) {
            design.GenCorrMatrix[c][r] = (c == r) ? 1.0 : 0.0;
        }
    }
    design.InputInvalid = false;
    return CorrCancelResult{};
}

Expected<void> CorrSetAllR12(DesignState& design, DesignTexts& texts) {
    double v = 0.0;
    try {
        v = ReadLowerCell(texts, 1, 2);
    } catch (const ConversionError& error) {
        return Refused(error.Message());
    }
    // Only this one element is stored. The other pairs receive just the four-decimal text and
    // reach the matrix when OK reads the cells.
    design.CorrMatrix[1][2] = v;
    const std::string text = FourDecimalText(v, texts.DecimalSeparator());
    const int n = design.NumVars;
    for (int c = 1; c < n; ++c) {
        for (int r = c + 1; r <= n; ++r) {
            texts.SetCellText(Grid::Correlations, c, r, text);
        }
    }
    return Expected<void>();
}

// The matrices take x in full, while the cells show four decimals. The range is not tested here
// but in CorrOk.
void CorrSetAll(DesignState& design, DesignTexts& texts, double x) {
    const std::string text = FourDecimalText(x, texts.DecimalSeparator());
    const int n = design.NumVars;
    for (int c = 1; c < n; ++c) {
        for (int r = c + 1; r <= n; ++r) {
            design.CorrMatrix[c][r] = x;
            texts.SetCellText(Grid::Correlations, c, r, text);
            design.CorrMatrix[r][c] = x;
        }
    }
    FinishFill(design);
}

void CorrSetAllRandomly(DesignState& design, DesignTexts& texts, Int32 seed) {
    design.CorrFillSeed = seed;
    design.CorrFillState = -seed;
    const char separator = texts.DecimalSeparator();
    const int n = design.NumVars;
    for (int c = 1; c < n; ++c) {
        // The draws go down each column in turn: with 3 variables they fill pairs 1-2, 1-3 and
        // 2-3. Another loop order would give a seed's numbers to other pairs.
        for (int r = c + 1; r <= n; ++r) {
            const double v = UniformDeviate(design.Random, design.CorrFillState);
            design.CorrMatrix[c][r] = v;
            texts.SetCellText(Grid::Correlations, c, r, FourDecimalText(v, separator));
            design.CorrMatrix[r][c] = v;
        }
    }
    FinishFill(design);
}

void CorrSetAllRandomly(DesignState& design, DesignTexts& texts) { CorrSetAllRandomly(design, texts, ClockSeed()); }

void CorrResetAllToBlank(const DesignState& design, DesignTexts& texts) {
    // Emptying must come first, since PrepareCorrGrid restores the diagonal and upper texts that
    // it wipes. The matrices are not touched.
    EmptyBody(design, texts);
    PrepareCorrGrid(design, texts);
}

}  // namespace vorn
