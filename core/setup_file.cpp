#include "setup_file.h"

#include <ostream>
#include <string>

#include "file_io.h"
#include "number_text.h"

namespace vorn {

namespace {

constexpr const char* kAsterisks = "*********************************************************";

void Line(std::ostream& out, const std::string& text) {
    out << text << "\r\n";
}

}  // namespace

void WriteSetupFile(std::ostream& out, const DesignState& design, const DesignTexts& texts,
                    SetupForm form) {
    const int vars = design.NumVars;

    Line(out, "VORN Input File");
    Line(out, form == SetupForm::Run ? "===================Title for Setupput"
                                     : "===================Title for Output");
    Line(out, texts.BoxText(Box::Title));
    Line(out, "===================Number of Factors");
    Line(out, texts.BoxText(Box::Factors));
    Line(out, "===================Number of Variables");
    Line(out, texts.BoxText(Box::Variables));

    for (int v = 1; v <= vars; ++v) {
        Line(out, "====================VAR " + std::to_string(v));
        for (int column = 1; column <= 6; ++column)
            Line(out, texts.CellText(Grid::VarInfo, column, v));
    }

    Line(out, "====================CORRELATIONS");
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
        Line(out, row);
    }

    Line(out, "===================Number of Levels 1");
    Line(out, texts.BoxText(Box::Level1));
    Line(out, "===================Number of Levels 2");
    Line(out, texts.BoxText(Box::Level2));
    Line(out, "===================Number of Levels 3");
    Line(out, texts.BoxText(Box::Level3));
    Line(out, "===================Total Rows");
    Line(out, std::to_string(design.TotalRows));
    Line(out, "===================Total Columns");
    Line(out, std::to_string(design.TotalColumns));

    // Column 0, the level of factor 1, is left out: the cell editor rebuilds every level
    // column when it opens.
    for (int c = 1; c <= design.TotalRows - 1; ++c) {
        Line(out, "====================CELL " + std::to_string(c));
        for (int column = 1; column <= design.TotalColumns - 1; ++column)
            Line(out, texts.CellText(Grid::CellSetup, column, c));
    }

    Line(out, "===================Seed");
    Line(out, texts.BoxText(Box::Seed));

    if (form == SetupForm::Run) {
        Line(out, "");
        Line(out, kAsterisks);
        Line(out, design.ProductLine);
        Line(out, design.NoticeLine);
        Line(out, design.ContactLine);
    }
}

void SaveSetupFile(const std::string& path, DesignState& design, const DesignTexts& texts) {
    design.SaveFileName = path;
    WriteTextFile(path, [&](std::ostream& out) {
        WriteSetupFile(out, design, texts, SetupForm::Save);
    });
}

}  // namespace vorn
