/*
 * Writes the generated scores in long form, one line per case and variable, as comma-separated
 * text. LongDataColumns decides the columns, and both the header and the check in LongDataRefusal
 * are built from it. WriteLongDataFile puts each line together from a lead shared by the case, a
 * within part prepared once per variable, and the score. LongDataRefusal is not called by the
 * writer, so a caller has to ask it first.
 */
#include "formats/long_data_file.h"

#include <array>
#include <ostream>
#include <set>

#include "design/design_names.h"
#include "design/within_factors.h"
#include "numeric/file_number_in_place.h"
#include "numeric/number_text.h"

namespace vorn {

namespace {

// The text gathered before a write to the stream: some 20 characters a line, up to
// 108000 lines, and a stream call per field would cost more than formatting it.
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;

// `x` with `decimals` decimals as the wide file writes it.
void AppendNumber(std::string& text, double x, int decimals) {
    // The number is first written into a buffer on the stack, which spares a temporary string for
    // each score. A null result means that this form could not be used, and FileNumber then
    // supplies the text.
    std::array<char, kFileNumberRoom> room{};
    if (const char* end = TryWriteFileNumber(room.data(), x, decimals))
        text.append(room.data(), static_cast<std::size_t>(end - room.data()));
    else
        text += FileNumber(x, decimals);
}

// Each variable's within fields, each followed by its comma.
std::vector<std::string> WithinFields(const DesignState& design) {
    // These fields depend on the variable alone, so they are built once and reused for every case.
    // A variable at level 2 of the first within factor and level 1 of the second gets "2,1," when
    // levels are written as numbers. The closing comma lets the score follow directly.
    std::vector<std::string> fields(static_cast<std::size_t>(design.NumVars));
    const WithinDesign& within = design.Extensions.within;
    for (int v = 1; v <= design.NumVars; ++v) {
        std::string& field = fields[static_cast<std::size_t>(v - 1)];
        if (!LongDataUsesWithinFactors(design)) {
            field = VariableName(design, v) + ',';
            continue;
        }
        for (int w = 1; w <= static_cast<int>(within.factors.size()); ++w) {
            const int level = within.LevelOf(v, w);
            field += (design.LevelLabelsInData ? WithinLevelText(within, w, level) : std::to_string(level)) + ',';
        }
    }
    return fields;
}

}  // namespace

// Both the column names and the within fields follow this test. If they used different ones, the
// header and the lines could have different numbers of columns.
bool LongDataUsesWithinFactors(const DesignState& design) {
    const WithinDesign& within = design.Extensions.within;
    return within.Declared() && within.Cells() == design.NumVars;
}

// The order here must match the order in which WriteLongDataFile and WithinFields put the fields
// together.
std::vector<std::string> LongDataColumns(const DesignState& design) {
    std::vector<std::string> columns{"case"};
    for (int f = 1; f <= design.NumFactors; ++f)
        columns.push_back(FactorName(design, f));
    if (LongDataUsesWithinFactors(design)) {
        for (int w = 1; w <= static_cast<int>(design.Extensions.within.factors.size()); ++w)
            columns.push_back(WithinFactorName(design.Extensions.within, w));
    } else {
        columns.emplace_back("variable");
    }
    columns.emplace_back("score");
    return columns;
}

std::optional<std::string> LongDataRefusal(const DesignState& design) {
    // A within factor named "variable" would pass for the column of variable names
    // where the packages and readers of the file look for it.
    if (LongDataUsesWithinFactors(design))
        for (int w = 1; w <= static_cast<int>(design.Extensions.within.factors.size()); ++w)
            if (WithinFactorName(design.Extensions.within, w) == "variable")
                return std::string(
                    "The long data file keeps the name \"variable\" for its column of variable names: "
                    "give the within factor another name.");
    // Covers the remaining clashes, fixed names included. Without within factors the list itself
    // holds "variable", so a between factor of that name is caught here.
    std::set<std::string> seen;
    for (const std::string& column : LongDataColumns(design))
        if (!seen.insert(column).second)
            return "The long data file would have two columns named \"" + column +
                   "\": give the factor or within factor another name.";
    return std::nullopt;
}

std::string LongDataHeader(const DesignState& design) {
    std::string header;
    const std::vector<std::string> columns = LongDataColumns(design);
    for (std::size_t k = 0; k < columns.size(); ++k)
        header += (k == 0 ? "" : ",") + columns[k];
    return header + "\r\n";
}

void WriteLongDataFile(std::ostream& out, const DesignState& design, bool complete) {
    // False when every score is wanted or no score was left missing; IsMissing is then not asked
    // at all.
    const bool blanks = !complete && !design.MissingValues.empty();
    std::string text = LongDataHeader(design);

    const std::vector<std::string> within = WithinFields(design);
    std::string lead;
    for (int i = 1; i <= design.TotalCases; ++i) {
        // The fields every line of the case begins with.
        lead.assign(std::to_string(i));
        for (int f = 1; f <= design.NumFactors; ++f) {
            lead += ',';
            // Factor levels are stored as doubles in the first NumFactors columns of
            // GeneratedData, and variable v's score is in column NumFactors + v.
            const double level = design.GeneratedData(i, f);
            if (design.LevelLabelsInData)
                lead += LevelText(design, f, static_cast<int>(level));
            else
                AppendNumber(lead, level, 0);
        }
        lead += ',';
        for (int v = 1; v <= design.NumVars; ++v) {
            const bool missing = blanks && design.IsMissing(i, v);
            // Dropping leaves out the whole line, so it must be decided before the lead is added.
            // Otherwise the line is kept and ends after its last comma: case 1 at level 2 of one
            // factor, with variable iq missing, gives "1,2,iq,".
            if (missing && design.LongMissingRows == MissingRows::Drop)
                continue;
            text += lead;
            text += within[static_cast<std::size_t>(v - 1)];
            if (!missing)
                AppendNumber(text, design.GeneratedData(i, design.NumFactors + v), design.VarParams.Decimals[v]);
            text += "\r\n";
        }
        // Tested once a case, so the buffer may pass the limit by up to one case's lines.
        if (text.size() >= kFlushSize) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    // Writes what is left since the last flush; with no cases that is the header alone.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace vorn
