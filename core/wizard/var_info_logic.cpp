/*
 * Moves variable parameters between the grid's texts and the design, and checks them. On OK each
 * row is read into VarParams, written back from there and then checked, so the grid shows what was
 * really stored. The check results travel through InputInvalid and InputMessage in the design, and
 * the result object adds the variable and column. The default buttons change the stored values and
 * the cells together, while the row 1 buttons copy text only, which takes effect at the next OK.
 */
#include "wizard/var_info_logic.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "base/errors.h"
#include "numeric/number_text.h"
#include "wizard/conversion_cell.h"

namespace vorn {

namespace {

// Entry 0 stands over the label column and is not written to the grid.
constexpr std::array<const char*, kVarInfoColumns> kHeaders{"",           "POP MEAN",  "STD DEV",  "RELIABILITY",
                                                            "# DECIMALS", "MIN SCORE", "MAX SCORE"};

constexpr double kDefaultPopMean = 0.0;
constexpr double kDefaultPopSD = 1.0;
constexpr double kDefaultReliability = 1.0;
constexpr Int32 kDefaultDecimals = 2;
constexpr double kMinReliability = 0.0001;

int ColumnIndex(VarColumn column) { return static_cast<int>(column); }

// The cell text of a stored limit: empty when the limit test says there is none.
std::string LimitText(double x, char separator) {
    // An empty cell is read back as NoLimit, so a missing limit survives being written and read
    // again.
    return IsNoLimit(x) ? std::string() : GeneralNumberText(x, separator);
}

// The six data columns, in grid order.
constexpr VarColumn kDataColumns[] = {VarColumn::PopMean,  VarColumn::PopSD,    VarColumn::Reliability,
                                      VarColumn::Decimals, VarColumn::MinScore, VarColumn::MaxScore};

// Sets one field of variable v to its default.
void ResetField(VarParamsTable& p, VarColumn column, int v) {
    switch (column) {
        case VarColumn::PopMean: p.PopMean[v] = kDefaultPopMean; break;
        case VarColumn::PopSD: p.PopSD[v] = kDefaultPopSD; break;
        case VarColumn::Reliability: p.Reliability[v] = kDefaultReliability; break;
        case VarColumn::Decimals: p.Decimals[v] = kDefaultDecimals; break;
        case VarColumn::MinScore: p.MinScore[v] = NoLimit; break;
        case VarColumn::MaxScore: p.MaxScore[v] = NoLimit; break;
    }
}

// The cell text of one stored field of variable v.
std::string FieldText(const VarParamsTable& p, VarColumn column, int v, char separator) {
    switch (column) {
        case VarColumn::PopMean: return GeneralNumberText(p.PopMean[v], separator);
        case VarColumn::PopSD: return GeneralNumberText(p.PopSD[v], separator);
        case VarColumn::Reliability: return GeneralNumberText(p.Reliability[v], separator);
        case VarColumn::Decimals: return std::to_string(p.Decimals[v]);
        case VarColumn::MinScore: return LimitText(p.MinScore[v], separator);
        case VarColumn::MaxScore: return LimitText(p.MaxScore[v], separator);
    }
    return {};
}

void WriteField(const DesignState& design, DesignTexts& texts, VarColumn column, int v) {
    texts.SetCellText(Grid::VarInfo, ColumnIndex(column), v,
                      FieldText(design.VarParams, column, v, texts.DecimalSeparator()));
}

// Sets one field of variable v to its default and writes the cell from the stored value.
void SetDefault(DesignState& design, DesignTexts& texts, VarColumn column, int v) {
    // The value must be stored first, because WriteField makes the cell's text from the stored
    // value.
    ResetField(design.VarParams, column, v);
    WriteField(design, texts, column, v);
}

// Reads the real of a cell, or `empty_value` for a cell without any characters.
// Throws ConversionError for text that is no number.
double ReadCell(const DesignTexts& texts, int column, int row, double empty_value) {
    const std::string text = texts.CellText(Grid::VarInfo, column, row);
    // Only a cell with no characters at all takes the default; one that holds just spaces goes on
    // to the parser.
    if (text.empty()) {
        return empty_value;
    }
    return ParseRealOrThrow(text, texts.DecimalSeparator());
}

// Reads row v into VarParams[v], field by field, so that a conversion error leaves the
// fields before the bad cell stored.
void ReadRow(DesignState& design, const DesignTexts& texts, int v) {
    VarParamsTable& p = design.VarParams;
    p.PopMean[v] = ReadCell(texts, ColumnIndex(VarColumn::PopMean), v, kDefaultPopMean);
    p.PopSD[v] = ReadCell(texts, ColumnIndex(VarColumn::PopSD), v, kDefaultPopSD);
    p.Reliability[v] = ReadCell(texts, ColumnIndex(VarColumn::Reliability), v, kDefaultReliability);
    // The check later sees the truncated number: "341.9" is stored as 341 and passes, and "-0.5"
    // becomes 0 and passes as well.
    p.Decimals[v] = TruncateToInt32(ReadCell(texts, ColumnIndex(VarColumn::Decimals), v, kDefaultDecimals));
    p.MinScore[v] = ReadCell(texts, ColumnIndex(VarColumn::MinScore), v, NoLimit);
    p.MaxScore[v] = ReadCell(texts, ColumnIndex(VarColumn::MaxScore), v, NoLimit);
}

void WriteRow(const DesignState& design, DesignTexts& texts, int v) {
    for (const VarColumn column : kDataColumns)
        WriteField(design, texts, column, v);
}

// The five checks of row v in their fixed order; each failure overwrites the message,
// and the field it names, so only the last one of the whole OK survives.
void CheckRow(DesignState& design, int v, VarInfoOkResult& result) {
    const VarParamsTable& p = design.VarParams;
    // InputInvalid is only ever set here, not cleared, so one failure marks the whole OK. If row 1
    // has an SD of -1 and row 3 a reliability of 2, the message, variable and column left at the
    // end are those of row 3.
    const auto fail = [&design, &result, v](const char* message, VarColumn column) {
        design.InputInvalid = true;
        design.InputMessage = message;
        result.invalid_variable = v;
        result.invalid_column = column;
    };
    if (p.PopSD[v] < 0.0) {
        fail(kSDInvalidMessage, VarColumn::PopSD);
    }
    // Both ends are allowed: 0.0001 and 1 pass, 0 does not.
    if (p.Reliability[v] < kMinReliability || p.Reliability[v] > 1.0) {
        fail(kReliabilityInvalidMessage, VarColumn::Reliability);
    }
    if (p.Decimals[v] < 0 || p.Decimals[v] > kMaxDecimals) {
        fail(kDecimalsInvalidMessage, VarColumn::Decimals);
    }
    // NoLimit is left out before the comparison, since it marks a missing limit and is not a
    // score. The minimum must lie strictly below the mean: with a mean of 50, a minimum of 50 is
    // refused and 49.9 passes.
    if (!IsNoLimit(p.MinScore[v]) && !(p.MinScore[v] < p.PopMean[v])) {
        fail(kMinScoreInvalidMessage, VarColumn::MinScore);
    }
    if (!IsNoLimit(p.MaxScore[v]) && !(p.MaxScore[v] > p.PopMean[v])) {
        fail(kMaxScoreInvalidMessage, VarColumn::MaxScore);
    }
}

}  // namespace

void PrepareVarInfoGrid(const DesignState& design, DesignTexts& texts) {
    // The extra row is the header row 0, which makes row v the row of variable v.
    texts.SetGridSize(Grid::VarInfo, kVarInfoColumns, design.NumVars + 1);
    for (int c = 1; c < kVarInfoColumns; ++c) {
        texts.SetCellText(Grid::VarInfo, c, 0, kHeaders[c]);
    }
    for (int v = 1; v <= design.NumVars; ++v) {
        texts.SetCellText(Grid::VarInfo, 0, v, "Variable " + std::to_string(v));
    }
}

VarInfoOkResult VarInfoOk(DesignState& design, DesignTexts& texts) {
    VarInfoOkResult result;
    // Must be cleared before the rows are read, because CheckRow can only set it. InputMessage may
    // keep an older text, but it is read below only when a check of this run has failed.
    design.InputInvalid = false;
    // A single variable has no correlations to accept, so CorrAccepted matters only from two
    // variables on.
    result.enable_step2 = design.NumFactors > 0 && (design.NumVars == 1 || design.CorrAccepted);
    design.VarParamsAccepted = true;
    try {
        for (int v = 1; v <= design.NumVars; ++v) {
            ReadRow(design, texts, v);
            // Comes before the check, so a refused value also appears in its stored form, and
            // after the read, so a row with a bad cell keeps its texts as typed.
            WriteRow(design, texts, v);
            CheckRow(design, v, result);
        }
    } catch (const ConversionError& error) {
        result.conversion = Refused(error.Message());
        // The search works on the grid's texts, where the bad cell still stands because its row
        // was not written back.
        if (const std::optional<GridCell> cell = VarInfoConversionCell(design, texts))
            result.conversion_cell = ConversionCellLine(texts, Grid::VarInfo, *cell);
        // A check that failed in an earlier row still asks for the editor to be shown again,
        // although its message is not added to info_lines on this path.
        result.show_again = design.InputInvalid;
        return result;
    }
    if (design.InputInvalid) {
        result.info_lines.push_back(design.InputMessage);
    }
    result.show_again = design.InputInvalid;
    return result;
}

VarInfoCancelResult VarInfoCancel(DesignState& design, DesignTexts& texts) {
    design.VarParamsAccepted = false;
    // The second number of the grid size is its row count. The cells are cleared by that count and
    // not by NumVars, so rows beyond the current variables are emptied too.
    const int rows = texts.GridSize(Grid::VarInfo).second;
    for (int row = 1; row < rows; ++row) {
        for (int c = 1; c < kVarInfoColumns; ++c) {
            texts.SetCellText(Grid::VarInfo, c, row, "");
        }
    }
    VarParamsTable& p = design.VarParams;
    for (int v = 1; v <= design.NumVars; ++v) {
        // Only the stored fields are reset and the cells stay empty. The two still agree, because
        // ReadCell gives an empty cell these same defaults.
        for (const VarColumn column : kDataColumns)
            ResetField(p, column, v);
    }
    design.InputInvalid = false;
    return VarInfoCancelResult{};
}

void VarInfoSetColumnDefault(DesignState& design, DesignTexts& texts, VarColumn column) {
    for (int v = 1; v <= design.NumVars; ++v) {
        SetDefault(design, texts, column, v);
    }
}

void VarInfoSetAllDefaults(DesignState& design, DesignTexts& texts) {
    for (int c = 1; c < kVarInfoColumns; ++c) {
        // The cast relies on the VarColumn values being exactly the grid columns 1 to 6.
        VarInfoSetColumnDefault(design, texts, static_cast<VarColumn>(c));
    }
}

void VarInfoCopyColumnRow1(const DesignState& design, DesignTexts& texts, VarColumn column) {
    const int c = ColumnIndex(column);
    // The text is copied as typed, without parsing, so a bad entry in row 1 spreads to the other
    // rows and is noticed only at OK. With one variable nothing is copied.
    const std::string text = texts.CellText(Grid::VarInfo, c, 1);
    for (int v = 2; v <= design.NumVars; ++v) {
        texts.SetCellText(Grid::VarInfo, c, v, text);
    }
}

void VarInfoCopyAllRow1(const DesignState& design, DesignTexts& texts) {
    for (int c = 1; c < kVarInfoColumns; ++c) {
        VarInfoCopyColumnRow1(design, texts, static_cast<VarColumn>(c));
    }
}

}  // namespace vorn
