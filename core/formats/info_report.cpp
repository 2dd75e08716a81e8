/*
 * Prints a design and its generated scores as a plain text report in fixed-width columns.
 * WriteInfoReport works straight down the design, from title and sizes through the variable,
 * correlation and cell tables to the first cases and the closing lines, then calls WriteNames and
 * WriteWithinFactors, which add nothing when the design has nothing for them. All text passes
 * through one ReportLines object, so the line ending is decided in one place. The design is only
 * read; its own tables count from 1, while the vector of within factors counts from 0.
 */
#include "formats/info_report.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"
#include "design/design_names.h"
#include "design/var_label.h"
#include "design/within_factors.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

// The NOTE at the end of the report spells this number out in its text, so the two must be changed
// together.
constexpr int kPrintedCases = 100;

// Collects the report line by line; every line ends with CR LF.
class ReportLines {
public:
    explicit ReportLines(std::ostream& out) : out_(out) {}

    // Called without text it writes an empty line, which is how the report spaces its sections.
    void Line(std::string_view text = {}) { WriteLine(out_, text); }

private:
    // Held by reference, so the stream must outlive this object.
    std::ostream& out_;
};

// The names the design gives (none: no line at all), after everything else, so that
// every line before stands where a design without names has it: each factor with a
// name or a level label, its name and its labelled levels, then each named variable,
// by the labels the report uses above.
void WriteNames(ReportLines& report, const DesignState& design) {
    const DesignNames& names = design.Extensions.names;
    // The lines are gathered before anything is written, because the heading may only appear once
    // it is known that at least one name or label exists.
    std::vector<std::string> lines;
    for (int f = 1; f <= design.NumFactors; ++f) {
        std::vector<std::string> levels;
        // The loop is bounded by the design's level count, so a label kept for a level beyond it
        // is not listed.
        for (int level = 1; level <= design.Levels[static_cast<std::size_t>(f)]; ++level)
            if (!names.Level(f, level).empty())
                levels.push_back("    Level " + std::to_string(level) + ": " + names.Level(f, level));
        // A factor with labels but no name of its own is still listed, since its level lines need
        // a factor line above them.
        if (names.Factor(f).empty() && levels.empty())
            continue;
        lines.push_back("F" + std::to_string(f) + ": " + FactorName(names, f));
        lines.insert(lines.end(), levels.begin(), levels.end());
    }
    for (int v = 1; v <= design.NumVars; ++v)
        if (!names.Variable(v).empty())
            lines.push_back(VarLabel(v) + ": " + names.Variable(v));
    if (lines.empty())
        return;
    report.Line();
    report.Line("Names: ");
    report.Line();
    for (const std::string& line : lines)
        report.Line(line);
}

// The within factors the variables form (none declared: no line at all), after the
// names: each factor's name and levels with its labelled levels, then the cell of the
// within factors each variable stands for.
void WriteWithinFactors(ReportLines& report, const DesignState& design) {
    const WithinDesign& within = design.Extensions.within;
    // The variables can only be matched to cells when the counts agree: levels 2 and 3 make 6
    // cells and need 6 variables. LongDataUsesWithinFactors makes the same test for the long data
    // file, so a change to one belongs in the other, or report and file would describe the
    // variables differently.
    if (!within.Declared() || within.Cells() != design.NumVars)
        return;
    report.Line();
    report.Line("Within Factors: ");
    report.Line();
    const auto count = static_cast<int>(within.factors.size());
    for (int w = 1; w <= count; ++w) {
        const WithinFactor& factor = within.factors[static_cast<std::size_t>(w - 1)];
        report.Line("W" + std::to_string(w) + ": " + WithinFactorName(within, w) + ", " +
                    std::to_string(factor.levels) + " levels");
        // The labels vector may be shorter than the number of levels, so its size is tested before
        // the element is read: level 3 reads labels[2] and needs a size of at least 3. Levels
        // without a label get no line here.
        for (int level = 1; level <= factor.levels; ++level)
            if (static_cast<std::size_t>(level) <= factor.labels.size() &&
                !factor.labels[static_cast<std::size_t>(level - 1)].empty())
                report.Line("    Level " + std::to_string(level) + ": " + WithinLevelText(within, w, level));
    }
    // Each variable gets one line pairing every within factor with the level LevelOf gives for it,
    // in the shape "Var01: name = level, name = level".
    for (int v = 1; v <= design.NumVars; ++v) {
        std::string line = VarLabel(v) + ":";
        for (int w = 1; w <= count; ++w)
            line += std::string(w == 1 ? " " : ", ") + WithinFactorName(within, w) + " = " +
                    WithinLevelText(within, w, within.LevelOf(v, w));
        report.Line(line);
    }
}

// An absent limit becomes ten blanks, the width of the number field, so the score limit columns
// stay in place.
std::string LimitField(double limit) { return IsNoLimit(limit) ? std::string(10, ' ') : FileField(limit, 10, 2); }

}  // namespace

void WriteInfoReport(std::ostream& out, const DesignState& design) {
    const int factors = design.NumFactors;
    const int vars = design.NumVars;
    const int cells = design.NumCells();
    const auto& params = design.VarParams;
    ReportLines report(out);

    report.Line(design.Title);
    report.Line();
    report.Line(kAsteriskLine);
    report.Line();
    report.Line("The Generator Seed: " + std::to_string(design.Seed));
    report.Line();
    report.Line("Number of Variables: " + std::to_string(vars));
    report.Line();
    report.Line("Number of Factors: " + std::to_string(factors));
    report.Line();
    // Printed without a test, as is the F1 that opens the list of the data's columns below, so the
    // report expects at least one factor.
    report.Line("Number of Levels for Factor 1: " + std::to_string(design.Levels[1]));
    if (factors >= 2)
        report.Line("Number of Levels for Factor 2: " + std::to_string(design.Levels[2]));
    if (factors == 3)
        report.Line("Number of Levels for Factor 3: " + std::to_string(design.Levels[3]));
    report.Line();
    report.Line("The Total Number of Cells in the Design: " + std::to_string(cells));
    report.Line();
    report.Line("Total Number of Cases: " + std::to_string(design.TotalCases));
    report.Line();

    report.Line("Variable Information: ");
    report.Line("(Note that Cell Means below override these Population Mean values)");
    report.Line();
    // The headings are fixed text fitted to the field widths in the loop below. A label such as
    // Var03 and a blank take 6 characters and the mean 9, so "Pop Mean" ends at column 15. A
    // changed width needs both heading lines changed too.
    report.Line("       Pop Mean Std Dev Reliability # Decimals Min Score Max Score");
    report.Line("       -------- ------- ----------- ---------- --------- ---------");
    for (int k = 1; k <= vars; ++k) {
        report.Line(VarLabel(k) + " " + FileField(params.PopMean[k], 9, 2) + FileField(params.PopSD[k], 8, 2) +
                    FileField(params.Reliability[k], 12, 2) + IntField(params.Decimals[k], 11) +
                    LimitField(params.MinScore[k]) + LimitField(params.MaxScore[k]));
    }
    report.Line();

    report.Line("Lower Triangular Correlation Matrix: ");
    report.Line();
    // Six blanks stand above the row label and its blank. Each column heading is two blanks and a
    // five-character label, 7 in all, the width of a correlation field.
    std::string line = "      ";
    for (int k = 1; k <= vars; ++k)
        line += "  " + VarLabel(k);
    report.Line(line);
    line = "      ";
    for (int k = 1; k <= vars; ++k)
        line += " ------";
    report.Line(line);
    for (int i = 1; i <= vars; ++i) {
        line = VarLabel(i) + " ";
        // Stopping at j = i prints the diagonal and what lies below it, so row 3 has three
        // numbers.
        for (int j = 1; j <= i; ++j)
            line += FileField(design.CorrMatrix[i][j], 7, 3);
        report.Line(line);
    }
    report.Line();

    report.Line("Cell Sizes and Cell Means: ");
    report.Line("(F#=Factor # Level #, N=Cell Sample Size, Var#=Cell Mean for Var #)");
    report.Line();
    line.clear();
    for (int f = 1; f <= factors; ++f)
        line += " F" + std::to_string(f);
    line += "    N";
    for (int k = 1; k <= vars; ++k)
        line += "  " + VarLabel(k);
    report.Line(line);
    line.clear();
    for (int f = 1; f <= factors; ++f)
        line += " --";
    line += " ----";
    for (int k = 1; k <= vars; ++k)
        line += " ------";
    report.Line(line);
    // The size column shows CellN, the cases generated for the cell, so the report
    // never lists a size that the data file does not have.
    for (int c = 1; c <= cells; ++c) {
        // A row holds the factor levels at 1 to factors and the means from factors + 2 on. With
        // two factors the levels are row[1] and row[2] and the first mean is row[4]; row[3] is
        // passed over, as the size comes from CellN.
        const auto& row = design.CellTable[c];
        line.clear();
        for (int f = 1; f <= factors; ++f)
            line += FileField(row[f], 3, 0);
        line += IntField(design.CellN[c], 5);
        for (int k = 1; k <= vars; ++k)
            line += FileField(row[factors + 1 + k], 7, 2);
        report.Line(line);
    }
    report.Line();

    report.Line("Generated Data: ");
    line = "(In Order: F1";
    for (int f = 2; f <= factors; ++f)
        line += ", F" + std::to_string(f);
    for (int k = 1; k <= vars; ++k)
        line += ", " + VarLabel(k);
    line += ")";
    report.Line(line);
    report.Line();
    // With fewer cases than the limit all of them are printed, and with none the section keeps
    // only its headings.
    const int printed = std::min(design.TotalCases, kPrintedCases);
    for (int r = 1; r <= printed; ++r) {
        line.clear();
        for (int f = 1; f <= factors; ++f)
            line += FileField(design.GeneratedData(r, f), 4, 0);
        // Scores follow the factor levels in a row of GeneratedData, so variable k is column
        // factors + k. The field is 5 wider than the decimals: with 2 decimals it is 7 wide, which
        // leaves 4 places before the point for blanks, sign and digits.
        for (int k = 1; k <= vars; ++k) {
            const int decimals = params.Decimals[k];
            // A missing score keeps its field's width, blank, so the columns stay aligned.
            line += design.IsMissing(r, k) ? RightAligned("", decimals + 5)
                                           : FileField(design.GeneratedData(r, factors + k), decimals + 5, decimals);
        }
        report.Line(line);
    }
    // Exactly 100 cases are printed in full and get no note; the note starts at 101.
    if (design.TotalCases > kPrintedCases) {
        report.Line();
        report.Line("NOTE: ");
        report.Line("      Generated Data is only printed here for first 100 cases.");
        report.Line("      For the full generated dataset, see the file named: ");
        report.Line("          " + design.DataFileName);
        report.Line();
    }
    report.Line();

    report.Line(kAsteriskLine);
    report.Line(design.ProductLine);
    report.Line(design.NoticeLine);
    report.Line(design.ContactLine);
    WriteNames(report, design);
    WriteWithinFactors(report, design);
}

}  // namespace vorn
