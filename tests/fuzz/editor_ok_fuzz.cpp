// The editors' OK logic fed with arbitrary cell texts, then a run when one is allowed.
//
// Input: byte 0 picks the factors (1..3) and, with its top bit, a comma as the
// locale's separator; byte 1 the variables (1..4); byte 2 the fill commands used before
// the OKs. The rest, cut at every LF, gives the texts in this order: the title, the
// three level boxes, the variable grid row by row, the correlation grid's lower cells
// column by column, the cell grid row by row (size, then the means), the seed. Texts
// that run out leave their cells empty.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "numeric/clock_random.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace {

using namespace vorn;

// Fill commands, one bit each in byte 2.
enum Command : unsigned {
    // Several bits can be set at once, and the commands of one editor then run in the order of the
    // code below. Bits 5 to 7 also supply the column number for kOneColumnDefault, so the chosen
    // column and the three commands on those bits are not independent of each other.
    kCopyRow1 = 1u << 0,          // "Set ALL Columns to the Values in ROW 1"
    kOneColumnDefault = 1u << 1,  // one default button, the column from bits 5..7
    kCorrR12 = 1u << 2,           // "Set all to R12"
    kCorrRandom = 1u << 3,        // "Set all Randomly", seeded
    kSizesFromRow1 = 1u << 4,     // "Cell Size in ROW 1"
    kRandomMeans = 1u << 5,       // "Set Cell Means Randomly", seeded
    kCellCancel = 1u << 6,        // Cancel instead of OK in the cell editor
    kCorrCancel = 1u << 7,        // Cancel in the correlation editor after its OK
};

// Hands out the texts strictly in order, so the sequence of Next() calls is the input format. An
// added, dropped or reordered call shifts every later text to another cell and changes what
// existing inputs mean.
class TextSource {
public:
    explicit TextSource(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    std::string Next() { return next_ < texts_.size() ? texts_[next_++] : std::string(); }

private:
    std::vector<std::string> texts_;
    std::size_t next_ = 0;
};

// The tail starts with the closing quote, so a message must be longer than the tail to have an
// opening quote of its own. The same test keeps the subtraction below from wrapping. An empty text
// gives "''" before the words and passes.
bool IsValidFloatMessage(const std::string& message) {
    const std::string tail = "' is not a valid floating point value";
    return message.size() > tail.size() && message.front() == '\'' &&
           message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
}

// The texts that OK wrote back read as the values it stored.
void CheckVarInfoWrittenBack(const DesignState& design, const DesignTexts& texts, int v) {
    const char separator = texts.DecimalSeparator();
    const VarParamsTable& p = design.VarParams;
    // In the order of grid columns 1 to 3, which is why the loop reads reals[column - 1].
    const double reals[] = {p.PopMean[v], p.PopSD[v], p.Reliability[v]};
    for (int column = 1; column <= 3; ++column) {
        const std::string text = texts.CellText(Grid::VarInfo, column, v);
        VORN_FUZZ_CHECK(text == GeneralNumberText(reals[column - 1], separator), "variable cell " << column);
    }
    VORN_FUZZ_CHECK(texts.CellText(Grid::VarInfo, 4, v) == std::to_string(p.Decimals[v]), "decimals text");
    const double limits[] = {p.MinScore[v], p.MaxScore[v]};
    // k = 0 is the minimum in column 5, k = 1 the maximum in column 6. Only the presence of a text
    // is compared: the cell is empty exactly when the stored value means no limit.
    for (int k = 0; k < 2; ++k) {
        const std::string text = texts.CellText(Grid::VarInfo, 5 + k, v);
        VORN_FUZZ_CHECK(text.empty() == IsNoLimit(limits[k]), "limit text \"" << text << "\"");
    }
}

void CheckVarInfoOk(const DesignState& design, const DesignTexts& texts, const VarInfoOkResult& result) {
    VORN_FUZZ_CHECK(design.VarParamsAccepted, "VarParamsAccepted");
    VORN_FUZZ_CHECK(result.show_again == design.InputInvalid, "show_again");
    // After a failed conversion neither the stored values nor the grid texts are compared; only
    // the form of the message and the absence of range lines count.
    if (!result.conversion.Ok()) {
        VORN_FUZZ_CHECK(IsValidFloatMessage(result.conversion.Message()), result.conversion.Message());
        VORN_FUZZ_CHECK(result.info_lines.empty(), "a range message after a conversion error");
        return;
    }
    VORN_FUZZ_CHECK(result.info_lines.empty() == !design.InputInvalid, "info lines");
    for (int v = 1; v <= design.NumVars; ++v)
        CheckVarInfoWrittenBack(design, texts, v);
    // The write-back was checked for refused values too, but the ranges below hold only for an
    // accepted table.
    if (design.InputInvalid)
        return;
    const VarParamsTable& p = design.VarParams;
    for (int v = 1; v <= design.NumVars; ++v) {
        // The comparisons state what must be true, so a NaN fails them as well.
        VORN_FUZZ_CHECK(p.PopSD[v] >= 0 && p.Reliability[v] >= 0.0001 && p.Reliability[v] <= 1 && p.Decimals[v] >= 0 &&
                            p.Decimals[v] <= kMaxDecimals,
                        "variable " << v << " accepted out of range");
        // The limits are strict: with a mean of 50, an accepted minimum of 50 is a finding.
        VORN_FUZZ_CHECK(IsNoLimit(p.MinScore[v]) || p.MinScore[v] < p.PopMean[v], "minimum accepted");
        VORN_FUZZ_CHECK(IsNoLimit(p.MaxScore[v]) || p.MaxScore[v] > p.PopMean[v], "maximum accepted");
    }
}

void CheckCorrOk(const DesignState& design, const DesignTexts& texts, const CorrOkResult& result) {
    const int n = design.NumVars;
    VORN_FUZZ_CHECK(design.CorrAccepted, "CorrAccepted");
    VORN_FUZZ_CHECK(result.show_again == design.InputInvalid, "show_again");
    if (!result.conversion.Ok()) {
        VORN_FUZZ_CHECK(IsValidFloatMessage(result.conversion.Message()), result.conversion.Message());
        return;
    }
    // Runs over the full square, not one triangle, so the diagonal and both mirrored grid texts
    // are compared too.
    for (int c = 1; c <= n; ++c) {
        for (int r = 1; r <= n; ++r) {
            const double value = design.CorrMatrix[c][r];
            VORN_FUZZ_CHECK(value == design.CorrMatrix[r][c], "CorrMatrix not symmetric");
            VORN_FUZZ_CHECK(design.GenCorrMatrix[c][r] == value, "GenCorrMatrix differs");
            VORN_FUZZ_CHECK(c != r || value == 1.0, "diagonal " << value);
            VORN_FUZZ_CHECK(
                texts.CellText(Grid::Correlations, c, r) == GeneralNumberText(value, texts.DecimalSeparator()),
                "grid text of " << value);
            // A refused OK still leaves its out-of-range values in both matrices and in the grid,
            // so the range is demanded only of an accepted matrix.
            if (!design.InputInvalid)
                VORN_FUZZ_CHECK(value >= -1 && value <= 1, "correlation " << value << " accepted");
        }
    }
    if (design.InputInvalid)
        VORN_FUZZ_CHECK(result.info_lines == std::vector<std::string>{kCorrInvalidMessage}, "range message");
}

// Tells three outcomes apart: a text that is no number, a number that is no size (invalid_row
// names its row), and sizes that were stored. Only the last reaches the checks of CellN and
// TotalCases.
void CheckCellSetupOk(const DesignState& design, const DesignTexts& texts, const CellSetupOkResult& result) {
    if (!result.conversion.Ok()) {
        VORN_FUZZ_CHECK(IsValidFloatMessage(result.conversion.Message()), result.conversion.Message());
        VORN_FUZZ_CHECK(result.keep_open && !result.enable_step3, "conversion error result");
        return;
    }
    if (result.invalid_row != 0) {
        VORN_FUZZ_CHECK(result.keep_open && !result.enable_step3 && result.info_lines.size() == 3,
                        "refused size result");
        const std::optional<double> size =
            ParseReal(texts.CellText(Grid::CellSetup, design.NumFactors, result.invalid_row), texts.DecimalSeparator());
        // The refused text must still parse and be negative or fractional: "-3" and "2.5" qualify,
        // while a refused "12" is a finding.
        VORN_FUZZ_CHECK(size && (*size < 0 || *size != std::trunc(*size)), "refused a whole size");
        return;
    }
    long long total = 0;
    for (int r = 1; r <= design.NumCells(); ++r) {
        total += design.CellN[r];
        // The size is in column NumFactors + 1 of CellTable but in column NumFactors of the grid.
        const double size = design.CellTable[r][design.NumFactors + 1];
        VORN_FUZZ_CHECK(
            texts.CellText(Grid::CellSetup, design.NumFactors, r) == GeneralNumberText(size, texts.DecimalSeparator()),
            "size text");
        VORN_FUZZ_CHECK(size >= 0 && size == std::trunc(size), "stored size " << size);
        // CellN may differ from the size only from 2147483647 up, the largest 32-bit int.
        VORN_FUZZ_CHECK(size == design.CellN[r] || size >= 2147483647.0,
                        "CellN " << design.CellN[r] << " for size " << size);
    }
    VORN_FUZZ_CHECK(design.CellSizesRows == design.TotalRows, "CellSizesRows");
    // The sum is kept in a long long so that it can be compared with TotalCases. Two cells of
    // 2000000000 add up to 4000000000, which no 32-bit int holds, and then any TotalCases is
    // accepted.
    VORN_FUZZ_CHECK(total == design.TotalCases || total > 2147483647LL || total < -2147483648LL,
                    "TotalCases " << design.TotalCases << " for " << total);
    VORN_FUZZ_CHECK(result.info_lines.empty() == (design.TotalCases <= kMaxCases), "3000 message");
}

void RunEditors(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return;
    // The top bit takes part in the remainder too: 0x00 gives one factor and a point, 0x80 (128 %
    // 3 = 2) gives three factors and a comma.
    const int factors = 1 + data[0] % 3;
    const char separator = (data[0] & 0x80) != 0 ? ',' : '.';
    const int vars = 1 + data[1] % 4;
    const unsigned commands = data[2];
    TextSource source(fuzz::SplitLines(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3)));

    // Built once and only copied from, so nothing an earlier input left in the reused record
    // reaches this one.
    static const DesignState fresh;
    DesignState* const design = &fuzz::ReusedDesign(fresh);
    MemoryDesignTexts texts(separator);
    texts.SetBoxText(Box::Title, source.Next());
    texts.SetBoxText(Box::Factors, std::to_string(factors));
    texts.SetBoxText(Box::Variables, std::to_string(vars));
    const Step1Result step1 = ApplyStep1(*design, texts);
    // Both counts are in range by construction, so step 1 has to pass whatever the title is.
    VORN_FUZZ_CHECK(step1.Passed() && design->NumFactors == factors && design->NumVars == vars, "step 1");
    for (const Box box : {Box::Level1, Box::Level2, Box::Level3})
        texts.SetBoxText(box, source.Next());

    // Variable editor.
    PrepareVarInfoGrid(*design, texts);
    for (int v = 1; v <= vars; ++v)
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(Grid::VarInfo, column, v, source.Next());
    if ((commands & kCopyRow1) != 0)
        VarInfoCopyAllRow1(*design, texts);
    // Bits 5 to 7 give 0 to 7, reduced to columns 1 to 6: a value of 5 picks column 6, while 6 and
    // 7 wrap to columns 1 and 2.
    if ((commands & kOneColumnDefault) != 0)
        VarInfoSetColumnDefault(*design, texts, static_cast<VarColumn>(1 + (commands >> 5) % 6));
    const VarInfoOkResult var_ok = VarInfoOk(*design, texts);
    CheckVarInfoOk(*design, texts, var_ok);

    // Correlation editor.
    if (vars >= 2) {
        PrepareCorrGrid(*design, texts);
        // Three variables take three texts, for the cells (1,2), (1,3) and (2,3) as column and
        // row; a single variable takes none.
        for (int c = 1; c < vars; ++c)
            for (int r = c + 1; r <= vars; ++r)
                texts.SetCellText(Grid::Correlations, c, r, source.Next());
        if ((commands & kCorrR12) != 0) {
            const Expected<void> result = CorrSetAllR12(*design, texts);
            VORN_FUZZ_CHECK(result.Ok() || IsValidFloatMessage(result.Message()), result.Message());
        }
        // The constant seed keeps a reproducer repeatable.
        if ((commands & kCorrRandom) != 0)
            CorrSetAllRandomly(*design, texts, 1234567);
        CorrOkResult corr_ok;
        // Here a fault is a finding, whereas CheckRun accepts one from GenerateData as the run's
        // reported error.
        try {
            corr_ok = CorrOk(*design, texts);
        } catch (const FloatingFault& error) {
            VORN_FUZZ_CHECK(false, "CorrOk let a floating-point fault escape: " << error.what());
        }
        // Must come before the Cancel below, since it compares the design and the grid as the OK
        // left them.
        CheckCorrOk(*design, texts, corr_ok);
        if ((commands & kCorrCancel) != 0)
            CorrCancel(*design, texts);
    }

    // Cell setup editor.
    const CellSetupOpenResult open = CellSetupOpen(*design, texts);
    if (!open.open)
        return;
    // One row more than there are cells: levels 2, 3 and 1 give 7.
    VORN_FUZZ_CHECK(design->TotalRows == design->Levels[1] * design->Levels[2] * design->Levels[3] + 1, "TotalRows");
    // With two factors and three variables, column 2 takes the size and columns 3 to 5 the means.
    for (int r = 1; r <= design->NumCells(); ++r)
        for (int column = factors; column <= factors + vars; ++column)
            texts.SetCellText(Grid::CellSetup, column, r, source.Next());
    if ((commands & kSizesFromRow1) != 0) {
        const Expected<void> result = CellSetupSetSizesFromRow1(*design, texts);
        VORN_FUZZ_CHECK(result.Ok() || IsValidFloatMessage(result.Message()), result.Message());
    }
    if ((commands & kRandomMeans) != 0) {
        ClockRandom random(0x5eed);
        CellSetupSetRandomMeans(*design, texts, random);
    }
    if ((commands & kCellCancel) != 0) {
        CellSetupCancel(*design, texts);
    } else {
        const CellSetupOkResult cell_ok = CellSetupOk(*design, texts);
        CheckCellSetupOk(*design, texts, cell_ok);
        // The editor stays until an OK stores sizes of at most 3000 cases or Cancel.
        if (cell_ok.keep_open || CellSetupShowAgain(*design))
            CellSetupCancel(*design, texts);
    }
    // Sizes the editor just stored are refused only when their positive part exceeds
    // 3000 or their sum did not fit TotalCases.
    if (const Expected<void> layout = CheckRunLayout(*design); !layout) {
        // Negative counts add nothing to the positive part but do lower the total: 3500 and -1000
        // make a total of 2500, yet the refusal is justified by the 3500.
        long long positive = 0;
        long long total = 0;
        for (int r = 1; r <= design->NumCells(); ++r) {
            positive += std::max(design->CellN[r], 0);
            total += design->CellN[r];
        }
        VORN_FUZZ_CHECK(positive > kMaxCases || total != design->TotalCases,
                        "sizes the cell editor just stored are refused: " << layout.Message());
    }

    texts.SetBoxText(Box::Seed, source.Next());
    fuzz::CheckRun(*design, texts);
    // CheckRun returns early for a refused or faulting run, so this call also covers the setup
    // files of designs that cannot be run.
    fuzz::CheckSetupFileReadsBack(*design, texts, SetupForm::Save);
}

}  // namespace

// libFuzzer's entry point. Findings are reported by the abort in VORN_FUZZ_CHECK, not by the
// return value, which stays 0 for inputs too short to use as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunEditors(data, size);
    return 0;
}
