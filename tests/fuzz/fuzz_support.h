#pragma once

// Checks shared by the fuzz targets: a failed check prints what broke and aborts, which
// libFuzzer reports as a crash and keeps as a reproducer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/data_file.h"
#include "formats/info_report.h"
#include "formats/setup_file.h"
#include "formats/setup_reader.h"
#include "generate/generator.h"
#include "numeric/number_text.h"
#include "wizard/run.h"

#define VORN_FUZZ_CHECK(condition, message)                                                         \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::ostringstream vorn_fuzz_text;                                                      \
            vorn_fuzz_text << message;                                                              \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", __FILE__, __LINE__, #condition, \
                         vorn_fuzz_text.str().c_str());                                             \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)

namespace vorn::fuzz {

// A design record to work on, equal to `start`. The record is large (two case tables
// of a megabyte each) and allocating it anew for every input would cost more than the
// run itself, so one record is kept and overwritten.
inline DesignState& ReusedDesign(const DesignState& start) {
    static DesignState* const design = new DesignState();
    *design = start;
    return *design;
}

// The input cut at every LF; a last piece without LF counts too. Texts then never hold
// a line end, as no box or grid cell of a setup file can.
inline std::vector<std::string> SplitLines(std::string_view input) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < input.size())
                pieces.emplace_back(input.substr(start));
            return pieces;
        }
        pieces.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
}

// The lines of a file whose every line, the last included, ends with CR LF. A text
// written into a line may hold CRs of its own; texts never hold an LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    VORN_FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, "file does not end with CR LF");
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline double ParseDot(std::string_view text) {
    const std::optional<double> value = ParseReal(text, '.');
    VORN_FUZZ_CHECK(value.has_value(), "file number \"" << text << "\" does not read back");
    return *value;
}

// A field of the file number form with `decimals` decimals: an optional "-", a whole
// part without leading zeros, and a point with exactly `decimals` digits when there are
// any. It reads back within half a unit of its last decimal (and the 18-digit rounding).
inline void CheckFileNumber(std::string_view field, double value, int decimals) {
    decimals = std::max(decimals, 0);
    std::string_view rest = field;
    if (!rest.empty() && rest.front() == '-')
        rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    VORN_FUZZ_CHECK(!whole.empty() && whole.find_first_not_of("0123456789") == std::string_view::npos &&
                        (whole.size() == 1 || whole.front() != '0'),
                    "bad whole part in \"" << field << "\"");
    if (decimals == 0) {
        VORN_FUZZ_CHECK(point == std::string_view::npos, "point in \"" << field << "\"");
    } else {
        VORN_FUZZ_CHECK(point != std::string_view::npos, "no point in \"" << field << "\"");
        const std::string_view fraction = rest.substr(point + 1);
        VORN_FUZZ_CHECK(fraction.size() == static_cast<std::size_t>(decimals) &&
                            fraction.find_first_not_of("0123456789") == std::string_view::npos,
                        "\"" << field << "\" does not have " << decimals << " decimals");
    }
    const double read = ParseDot(field);
    const double tolerance =
        0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(value) * 1e-16 + 4.9406564584124654e-324;
    VORN_FUZZ_CHECK(std::fabs(read - value) <= tolerance,
                    "\"" << field << "\" reads back as " << read << ", not near " << value);
    VORN_FUZZ_CHECK((field.front() == '-') == (value < 0), "sign of \"" << field << "\" for " << value);
}

// True when every correlation that the setup file writes leaves at least one blank in
// its 8-character field, so that the fields stay apart and the file reads back. Values
// outside -1..1 stay in CorrMatrix after an OK that refused them; from -10 down (100 up)
// their fields touch, as the file's layout has it.
inline bool CorrelationsFitTheirFields(const DesignState& design) {
    for (int i = 1; i <= design.NumVars; ++i)
        for (int j = 1; j <= design.NumVars; ++j)
            if (FileNumber(design.CorrMatrix[i][j], 4).size() >= 8)
                return false;
    return true;
}

// A setup file that the writer made reads back to the texts it was written from, the
// correlations rounded to four decimals.
inline void CheckSetupFileReadsBack(const DesignState& design, const DesignTexts& texts, SetupForm form) {
    std::ostringstream out;
    WriteSetupFile(out, design, texts, form);
    const std::string written = out.str();
    CrLfLines(written);
    if (!CorrelationsFitTheirFields(design))
        return;
    std::istringstream in(written);
    SetupFileContents contents;
    try {
        contents = ReadSetupFile(in, "written").value();
    } catch (const std::exception& error) {
        VORN_FUZZ_CHECK(false, "a written setup file does not read back: " << error.what());
    }
    VORN_FUZZ_CHECK(contents.title == texts.BoxText(Box::Title), "title");
    VORN_FUZZ_CHECK(contents.factors == texts.BoxText(Box::Factors), "factors");
    VORN_FUZZ_CHECK(contents.variables == texts.BoxText(Box::Variables), "variables");
    VORN_FUZZ_CHECK(contents.num_vars == design.NumVars, "variable count");
    for (int v = 1; v <= design.NumVars; ++v)
        for (int column = 1; column <= 6; ++column)
            VORN_FUZZ_CHECK(contents.variable_blocks[v - 1][column - 1] == texts.CellText(Grid::VarInfo, column, v),
                            "variable " << v << " column " << column);
    for (int i = 1; i <= design.NumVars; ++i)
        for (int j = 1; j <= design.NumVars; ++j) {
            const double read = contents.correlations[i - 1][j - 1];
            VORN_FUZZ_CHECK(std::fabs(read - design.CorrMatrix[i][j]) <= 0.00005 * (1 + 1e-9),
                            "correlation " << i << "," << j << ": " << read << " for " << design.CorrMatrix[i][j]);
        }
    VORN_FUZZ_CHECK(contents.levels[0] == texts.BoxText(Box::Level1), "level 1");
    VORN_FUZZ_CHECK(contents.levels[1] == texts.BoxText(Box::Level2), "level 2");
    VORN_FUZZ_CHECK(contents.levels[2] == texts.BoxText(Box::Level3), "level 3");
    VORN_FUZZ_CHECK(contents.total_rows == design.TotalRows && contents.total_columns == design.TotalColumns,
                    "table counts");
    for (int c = 1; c < design.TotalRows; ++c)
        for (int k = 1; k < design.TotalColumns; ++k)
            VORN_FUZZ_CHECK(contents.cell_blocks[c - 1][k - 1] == texts.CellText(Grid::CellSetup, k, c),
                            "cell " << c << " column " << k);
    VORN_FUZZ_CHECK(contents.seed == texts.BoxText(Box::Seed), "seed");
}

// The data file: its header, one line per case, every field in the file number form.
inline void CheckDataFile(const DesignState& design) {
    std::ostringstream out;
    WriteDataFile(out, design);
    const std::vector<std::string> lines = CrLfLines(out.str());
    const int cases = std::max(design.TotalCases, 0);
    VORN_FUZZ_CHECK(static_cast<int>(lines.size()) == cases + 1, lines.size() << " lines for " << cases << " cases");
    const int factors = design.NumFactors;
    const int fields = factors + design.NumVars;
    // The fields of the first cases are enough: every case is written the same way, and
    // reading back all 3000 would slow the fuzzer down for little.
    for (int i = 1; i <= std::min(cases, 100); ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        std::size_t start = 0;
        for (int k = 1; k <= fields; ++k) {
            const std::size_t end = k < fields ? line.find(',', start) : line.size();
            VORN_FUZZ_CHECK(end != std::string::npos, "case " << i << " has too few fields");
            const std::string_view field = std::string_view(line).substr(start, end - start);
            const int decimals = k <= factors ? 0 : design.VarParams.Decimals[k - factors];
            CheckFileNumber(field, design.GeneratedData(i, k), decimals);
            start = end + 1;
        }
        VORN_FUZZ_CHECK(start == line.size() + 1, "case " << i << " has too many fields");
    }
}

// A run as step 4 makes it, with the files written into memory: refused when
// CheckRunLayout or CheckRunDecimals refuses the design, else seeded, generated and written. A
// floating-point fault (FloatingFault) is the run's reported error; anything else
// that escapes, and every broken invariant, is a finding.
inline void CheckRun(DesignState& design, const DesignTexts& texts) {
    if (!CheckRunLayout(design) || !CheckRunDecimals(design))
        return;
    long long positive = 0;
    for (int c = 1; c <= design.NumCells(); ++c)
        positive += std::max(design.CellN[c], 0);
    VORN_FUZZ_CHECK(positive <= kMaxCases && design.TotalCases <= kMaxCases,
                    "a run allowed with " << positive << " cases laid out");

    design.Title = texts.BoxText(Box::Title);
    design.Seed = SeedFromText(texts.BoxText(Box::Seed), texts.DecimalSeparator()).value_or(4711);
    design.GeneratorState = design.Seed >= 0 ? -design.Seed : design.Seed;
    try {
        GenerateData(design);
    } catch (const FloatingFault&) {
        return;
    }

    for (int i = 1; i <= design.TotalCases; ++i) {
        for (int f = 1; f <= design.NumFactors; ++f) {
            const double level = design.GeneratedData(i, f);
            VORN_FUZZ_CHECK(level >= 1 && level <= design.Levels[f] && level == std::trunc(level),
                            "case " << i << " has level " << level << " of factor " << f);
        }
        for (int v = 1; v <= design.NumVars; ++v) {
            const double x = design.GeneratedData(i, design.NumFactors + v);
            const double min = design.VarParams.MinScore[v];
            const double max = design.VarParams.MaxScore[v];
            VORN_FUZZ_CHECK(std::isfinite(x), "score " << x);
            if (!IsNoLimit(max))
                VORN_FUZZ_CHECK(x <= max, "score " << x << " above " << max);
            if (!IsNoLimit(min) && (IsNoLimit(max) || min <= max))
                VORN_FUZZ_CHECK(x >= min, "score " << x << " below " << min);
        }
    }

    CheckDataFile(design);
    std::ostringstream report;
    WriteInfoReport(report, design);
    CrLfLines(report.str());
    VORN_FUZZ_CHECK(report.str().find("\r\nTotal Number of Cases: " + std::to_string(design.TotalCases) + "\r\n") !=
                        std::string::npos,
                    "report without its case count");
    CheckSetupFileReadsBack(design, texts, SetupForm::Run);
}

}  // namespace vorn::fuzz
