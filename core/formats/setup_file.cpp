#include "formats/setup_file.h"

#include <ostream>
#include <string>

#include "base/text_lines.h"
#include "formats/extension_block.h"
#include "numeric/number_text.h"
#include "platform/whole_file_writer.h"

namespace vorn {

void WriteSetupFile(std::ostream& out, const DesignState& design, const DesignTexts& texts, SetupForm form) {
    const int vars = design.NumVars;

    WriteLine(out, "VORN Input File");
    WriteLine(out,
              form == SetupForm::Run ? "===================Title for Setupput" : "===================Title for Output");
    WriteLine(out, texts.BoxText(Box::Title));
    WriteLine(out, "===================Number of Factors");
    WriteLine(out, texts.BoxText(Box::Factors));
    WriteLine(out, "===================Number of Variables");
    WriteLine(out, texts.BoxText(Box::Variables));

    for (int v = 1; v <= vars; ++v) {
        WriteLine(out, "====================VAR " + std::to_string(v));
        for (int column = 1; column <= 6; ++column)
            WriteLine(out, texts.CellText(Grid::VarInfo, column, v));
    }

    WriteLine(out, "====================CORRELATIONS");
    for (int i = 1; i <= vars; ++i) {
        std::string row;
        for (int j = 1; j <= vars; ++j) {
            const std::string field = FileField(design.CorrMatrix[i][j], 8, 4);
            // A valid correlation always leaves a blank at the front of its field. An
            // out-of-range one kept after a refused OK (-10 or less, 1000 or more) fills
            // it, and touching fields could not be read back, so such a field gets a blank.
            if (j > 1 && field.front() != ' ')
                row += ' ';
            row += field;
        }
        WriteLine(out, row);
    }

    WriteLine(out, "===================Number of Levels 1");
    WriteLine(out, texts.BoxText(Box::Level1));
    WriteLine(out, "===================Number of Levels 2");
    WriteLine(out, texts.BoxText(Box::Level2));
    WriteLine(out, "===================Number of Levels 3");
    WriteLine(out, texts.BoxText(Box::Level3));
    WriteLine(out, "===================Total Rows");
    WriteLine(out, std::to_string(design.TotalRows));
    WriteLine(out, "===================Total Columns");
    WriteLine(out, std::to_string(design.TotalColumns));

    // Column 0, the level of factor 1, is left out: the cell editor rebuilds every level
    // column when it opens.
    for (int c = 1; c <= design.TotalRows - 1; ++c) {
        WriteLine(out, "====================CELL " + std::to_string(c));
        for (int column = 1; column <= design.TotalColumns - 1; ++column)
            WriteLine(out, texts.CellText(Grid::CellSetup, column, c));
    }

    WriteLine(out, "===================Seed");
    WriteLine(out, texts.BoxText(Box::Seed));

    if (form == SetupForm::Run) {
        WriteLine(out, "");
        WriteLine(out, kAsteriskLine);
        WriteLine(out, design.ProductLine);
        WriteLine(out, design.NoticeLine);
        WriteLine(out, design.ContactLine);
    }
    WriteExtensionBlock(out, design, texts);
}

void SaveSetupFile(const std::string& path, DesignState& design, const DesignTexts& texts) {
    design.SaveFileName = path;
    WriteTextFile(path, [&](std::ostream& out) { WriteSetupFile(out, design, texts, SetupForm::Save); });
}

}  // namespace vorn
