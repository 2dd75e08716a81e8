// The setup-file reader: any bytes as a setup file. A file that reads is applied to a
// fresh design and to one whose editors were already accepted, written again and read
// back, and then taken through the variable and cell editors' OK into a run, as the
// user does who opens a file and accepts it unchanged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "formats/setup_reader.h"
#include "fuzz_support.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/core_setup_host.h"
#include "wizard/corr_logic.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace {

using namespace vorn;

constexpr const char* kFileName = "fuzz.TXT";

struct Start {
    std::unique_ptr<DesignState> design = std::make_unique<DesignState>();
    MemoryDesignTexts texts{'.'};
};

// One factor of three levels, two variables, ten cases a cell, everything accepted.
const Start& AcceptedStart() {
    static const Start start = [] {
        Start s;
        DesignState& design = *s.design;
        s.texts.SetBoxText(Box::Factors, "1");
        s.texts.SetBoxText(Box::Variables, "2");
        s.texts.SetBoxText(Box::Level1, "3");
        s.texts.SetBoxText(Box::Seed, "99");
        VORN_FUZZ_CHECK(ApplyStep1(design, s.texts).Passed(), "start: step 1");
        PrepareVarInfoGrid(design, s.texts);
        VORN_FUZZ_CHECK(!VarInfoOk(design, s.texts).show_again, "start: variables");
        PrepareCorrGrid(design, s.texts);
        s.texts.SetCellText(Grid::Correlations, 1, 2, "0.5");
        VORN_FUZZ_CHECK(!CorrOk(design, s.texts).show_again, "start: correlations");
        VORN_FUZZ_CHECK(CellSetupOpen(design, s.texts).open, "start: cell setup");
        CellSetupSetAllSizes(design, s.texts, 10);
        VORN_FUZZ_CHECK(CellSetupOk(design, s.texts).conversion.Ok(), "start: cells");
        VORN_FUZZ_CHECK(CheckRunLayout(design).Ok(), "start: run refused");
        return s;
    }();
    return start;
}

void CheckShape(const SetupFileContents& contents) {
    const auto vars = static_cast<std::size_t>(contents.num_vars);
    VORN_FUZZ_CHECK(contents.num_factors >= 1 && contents.num_factors <= kMaxFactors && contents.num_vars >= 1 &&
                        contents.num_vars <= kMaxVars,
                    "counts " << contents.num_factors << ", " << contents.num_vars);
    VORN_FUZZ_CHECK(contents.total_columns == contents.num_factors + contents.num_vars + 1, "Total Columns");
    VORN_FUZZ_CHECK(contents.total_rows >= 2 && contents.total_rows <= kCellTableRows, "Total Rows");
    VORN_FUZZ_CHECK(contents.variable_blocks.size() == vars && contents.correlations.size() == vars, "blocks");
    for (const auto& row : contents.correlations) {
        VORN_FUZZ_CHECK(row.size() == vars, "correlation row");
        for (const double value : row)
            VORN_FUZZ_CHECK(std::isfinite(value), "correlation " << value);
    }
    VORN_FUZZ_CHECK(contents.cell_blocks.size() == static_cast<std::size_t>(contents.total_rows - 1), "cells");
    for (const auto& block : contents.cell_blocks)
        VORN_FUZZ_CHECK(block.size() == static_cast<std::size_t>(contents.total_columns - 1), "cell block");
}

// A number text of the file, written with a point or a comma, reaches a box or grid cell
// as a text of the same length that `separator` reads as the same number; any other
// text as the file holds it.
bool TakenAsInFile(const std::string& shown, const std::string& in_file, char separator) {
    const std::optional<double> value = ParseFileReal(in_file);
    if (!value)
        return shown == in_file;
    const std::optional<double> read = ParseReal(shown, separator);
    return read && *read == *value && shown.size() == in_file.size();
}

// The design and texts after ApplySetupFile hold what the file said.
void CheckApplied(const SetupFileContents& contents, const DesignState& design, const MemoryDesignTexts& texts,
                  const CoreSetupHost& host) {
    const int n = contents.num_vars;
    VORN_FUZZ_CHECK(design.NumFactors == contents.num_factors && design.NumVars == n, "step 1 counts");
    VORN_FUZZ_CHECK(design.TotalRows == contents.total_rows && design.TotalColumns == contents.total_columns,
                    "table counts");
    VORN_FUZZ_CHECK(host.CellEditorRequired() && host.SaveDataEnabled(), "host calls");
    const char separator = texts.DecimalSeparator();
    VORN_FUZZ_CHECK(texts.BoxText(Box::Title) == contents.title &&
                        TakenAsInFile(texts.BoxText(Box::Seed), contents.seed, separator),
                    "boxes");
    for (int v = 1; v <= n; ++v)
        for (int column = 1; column <= 6; ++column)
            VORN_FUZZ_CHECK(TakenAsInFile(texts.CellText(Grid::VarInfo, column, v),
                                          contents.variable_blocks[v - 1][column - 1], separator),
                            "variable cell");
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double value = contents.correlations[i - 1][j - 1];
            VORN_FUZZ_CHECK(design.CorrMatrix[i][j] == value && design.GenCorrMatrix[i][j] == value,
                            "correlation " << i << "," << j);
            if (j > i)
                VORN_FUZZ_CHECK(texts.CellText(Grid::Correlations, i, j) == GeneralNumberText(value, '.'),
                                "correlation grid");
        }
    }
    VORN_FUZZ_CHECK(texts.BoxText(Box::Level1) == contents.levels[0], "level 1");
    for (int c = 1; c < contents.total_rows; ++c)
        for (int k = 1; k < contents.total_columns; ++k)
            VORN_FUZZ_CHECK(
                TakenAsInFile(texts.CellText(Grid::CellSetup, k, c), contents.cell_blocks[c - 1][k - 1], separator),
                "cell grid");
}

void OpenAndRun(const SetupFileContents& contents, const Start& start) {
    DesignState* const design = &fuzz::ReusedDesign(*start.design);
    MemoryDesignTexts texts = start.texts;
    CoreSetupHost host(*design, texts);
    ApplySetupFile(contents, *design, texts, host);
    CheckApplied(contents, *design, texts, host);
    fuzz::CheckSetupFileReadsBack(*design, texts, SetupForm::Save);

    // The user accepts the restored texts; an editor that refuses them is cancelled.
    PrepareVarInfoGrid(*design, texts);
    const VarInfoOkResult variables = VarInfoOk(*design, texts);
    if (!variables.conversion.Ok() || variables.show_again)
        VarInfoCancel(*design, texts);
    if (!CellSetupOpen(*design, texts).open)
        return;
    const CellSetupOkResult cells = CellSetupOk(*design, texts);
    if (cells.keep_open || CellSetupShowAgain(*design))
        CellSetupCancel(*design, texts);
    fuzz::CheckRun(*design, texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::istringstream in(file);
    std::optional<SetupFileContents> read;
    try {
        read = ReadSetupFile(in, kFileName);
    } catch (const SetupFileError& error) {
        VORN_FUZZ_CHECK(std::string_view(error.what()).substr(0, 21) == "Setup file \"fuzz.TXT\"", error.what());
        return 0;
    }
    if (!read) {
        VORN_FUZZ_CHECK(file.compare(0, 7, "VORN In") != 0, "a file with the signature refused");
        return 0;
    }
    VORN_FUZZ_CHECK(file.compare(0, 7, "VORN In") == 0, "a file without the signature read");
    const SetupFileContents& contents = *read;
    CheckShape(contents);

    static const Start fresh;
    OpenAndRun(contents, fresh);
    OpenAndRun(contents, AcceptedStart());
    return 0;
}
