#include "formats/setup_reader.h"

#include <cmath>
#include <istream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/errors.h"
#include "formats/extension_block.h"
#include "formats/setup_file.h"
#include "numeric/number_text.h"
#include "platform/bounded_read.h"

namespace vorn {

namespace {

constexpr std::string_view kSignature = "VORN In";

// The numbers of cells that the levels of `factors` factors can give, each factor's
// levels running from 1 to its capacity.
std::set<Int32> PossibleCellCounts(Int32 factors) {
    std::set<Int32> counts{1};
    for (Int32 factor = 1; factor <= factors; ++factor) {
        std::set<Int32> next;
        for (const Int32 count : counts)
            for (Int32 level = 1; level <= kMaxLevels[static_cast<std::size_t>(factor)]; ++level)
                next.insert(count * level);
        counts = std::move(next);
    }
    return counts;
}

// Reads a setup file line by line and number by number, counting lines so that every
// message can say where the file went wrong.
class SetupScanner {
public:
    SetupScanner(std::istream& in, std::string_view file_name) : in_(in), file_name_(file_name) {}

    // The next line, without its LF and a CR before it; nothing at the end of the file.
    std::optional<std::string> TryLine() {
        std::string line;
        current_line_ = next_line_;
        if (!std::getline(in_, line)) {
            CheckStream();
            return std::nullopt;
        }
        if (in_.eof()) {
            at_line_start_ = false;
        } else {
            at_line_start_ = true;
            ++next_line_;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    std::string Line() {
        std::optional<std::string> line = TryLine();
        if (!line)
            ThrowEndedEarly();
        return std::move(*line);
    }

    void SkipLine() { static_cast<void>(Line()); }

    // A number: blanks, tabs and line ends skipped, then the token up to the next blank,
    // tab or line end, read with a point or a comma as separator.
    double Number() {
        for (;;) {
            const int c = in_.peek();
            if (c == std::char_traits<char>::eof()) {
                CheckStream();
                ThrowEndedEarly();
            }
            if (!IsSeparator(c))
                break;
            in_.get();
            at_line_start_ = c == '\n';
            if (at_line_start_)
                ++next_line_;
        }
        current_line_ = next_line_;
        std::string token;
        for (int c = in_.peek(); c != std::char_traits<char>::eof() && !IsSeparator(c); c = in_.peek())
            token.push_back(static_cast<char>(in_.get()));
        at_line_start_ = false;
        CheckStream();
        const std::optional<double> value = ParseFileReal(token);
        if (!value)
            Throw("Invalid numeric input '" + VisibleText(token) + "'");
        return *value;
    }

    // Drops what is left of the current line, its line end included.
    void SkipRestOfLine() {
        in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        CheckStream();
        if (in_.gcount() == 0)
            return;
        at_line_start_ = !in_.eof();
        if (at_line_start_)
            ++next_line_;
    }

    // The line last read, or the line of the number last read.
    [[nodiscard]] int CurrentLine() const { return current_line_; }

    // Throws SetupFileError naming the file and the line last read.
    [[noreturn]] void Throw(const std::string& problem) const {
        throw SetupFileError(Where() + ", line " + std::to_string(current_line_) + ": " + problem + ".");
    }

    // Throws SetupFileError naming the file and line `line`.
    [[noreturn]] void ThrowAt(int line, const std::string& problem) const {
        throw SetupFileError(Where() + ", line " + std::to_string(line) + ": " + problem + ".");
    }

private:
    static bool IsSeparator(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    [[nodiscard]] std::string Where() const { return SetupFileWhere(file_name_); }

    [[noreturn]] void ThrowEndedEarly() const {
        const int lines = at_line_start_ ? next_line_ - 1 : next_line_;
        throw SetupFileError(Where() + " ends after line " + std::to_string(lines) + ", before its seed line.");
    }

    void CheckStream() const {
        if (in_.bad())
            throw FileError(Where() + " could not be read.");
    }

    std::istream& in_;
    std::string_view file_name_;
    int next_line_ = 1;          // the line the next character belongs to
    bool at_line_start_ = true;  // nothing of line next_line_ has been read
    int current_line_ = 0;       // the line last read, or the line of the number last read
};

// A count of step 1: a decimal integer in 1..maximum, as step 1 reads it.
Int32 ReadCount(SetupScanner& scanner, const std::string& text, Int32 maximum, const char* what) {
    const std::optional<Int32> count = ParseCount(text, maximum);
    if (!count)
        scanner.Throw(std::string("the number of ") + what + " must be a whole number from 1 to " +
                      std::to_string(maximum) + ", not \"" + VisibleText(text) + "\"");
    return *count;
}

// A table count: a whole number in minimum..maximum.
Int32 ReadTableCount(SetupScanner& scanner, Int32 minimum, Int32 maximum, const char* what) {
    const double value = scanner.Number();
    scanner.SkipRestOfLine();
    if (!(value >= minimum && value <= maximum && value == std::trunc(value)))
        scanner.Throw(std::string(what) + " must be a whole number from " + std::to_string(minimum) + " to " +
                      std::to_string(maximum) + ", not " + GeneralNumberText(value, '.'));
    return static_cast<Int32>(value);
}

// The cell table must have one row per cell of the levels that the cell setup button
// will read from the same file, or the cell blocks would be read out of step with them.
// The level lines are read as the button reads them.
void CheckRowsAgainstLevels(SetupScanner& scanner, const SetupFileContents& contents,
                            const std::array<int, 3>& level_lines) {
    Int32 cells = 1;
    std::string product;
    std::string lines;
    for (Int32 f = 1; f <= contents.num_factors; ++f) {
        const std::string& text = contents.levels[static_cast<std::size_t>(f - 1)];
        const Int32 maximum = kMaxLevels[static_cast<std::size_t>(f)];
        const std::optional<Int32> level = ParseCount(text, maximum);
        if (!level)
            scanner.ThrowAt(level_lines[static_cast<std::size_t>(f - 1)],
                            "the number of levels of factor " + std::to_string(f) +
                                " must be a whole number from 1 to " + std::to_string(maximum) + ", not \"" +
                                VisibleText(text) + "\"");
        cells *= *level;
        product += (f > 1 ? " x " : "") + std::to_string(*level);
        lines += (f > 1 ? (f == contents.num_factors ? " and " : ", ") : "") +
                 std::to_string(level_lines[static_cast<std::size_t>(f - 1)]);
    }
    if (contents.total_rows != cells + 1)
        scanner.Throw("Total Rows " + std::to_string(contents.total_rows) + " does not fit the levels " + product +
                      (contents.num_factors == 1 ? " (line " : " (lines ") + lines + "), which need " +
                      std::to_string(cells + 1));
}

std::string FactorsText(Int32 factors) { return std::to_string(factors) + (factors == 1 ? " factor" : " factors"); }

std::string VariablesText(Int32 variables) {
    return std::to_string(variables) + (variables == 1 ? " variable" : " variables");
}

// The contents' vectors have the lengths their counts give, so applying them stays
// within the design's tables.
void CheckShape(const SetupFileContents& contents) {
    const auto fits = [&] {
        if (contents.num_factors < 1 || contents.num_factors > kMaxFactors || contents.num_vars < 1 ||
            contents.num_vars > kMaxVars)
            return false;
        if (contents.total_columns != contents.num_factors + contents.num_vars + 1 || contents.total_rows < 2 ||
            contents.total_rows > kCellTableRows)
            return false;
        const auto vars = static_cast<std::size_t>(contents.num_vars);
        if (contents.variable_blocks.size() != vars || contents.correlations.size() != vars)
            return false;
        for (const auto& row : contents.correlations)
            if (row.size() != vars)
                return false;
        if (contents.cell_blocks.size() != static_cast<std::size_t>(contents.total_rows - 1))
            return false;
        for (const auto& block : contents.cell_blocks)
            if (block.size() != static_cast<std::size_t>(contents.total_columns - 1))
                return false;
        return true;
    };
    if (!fits())
        throw SetupFileError("setup file contents do not match their own counts");
}

}  // namespace

std::string SetupFileWhere(std::string_view file_name) {
    return file_name.empty() ? std::string("Setup file") : "Setup file \"" + VisibleText(file_name) + "\"";
}

// The whole file is read and checked before the design is touched, so a file that
// cannot be taken leaves every box, grid and number as it was.
std::optional<SetupFileContents> ReadSetupFile(std::istream& in, std::string_view file_name) {
    SetupScanner scanner(in, file_name);
    SetupFileContents contents;

    const std::optional<std::string> first = scanner.TryLine();
    if (!first || first->compare(0, kSignature.size(), kSignature) != 0)
        return std::nullopt;

    scanner.SkipLine();
    contents.title = scanner.Line();
    scanner.SkipLine();
    contents.factors = scanner.Line();
    contents.num_factors = ReadCount(scanner, contents.factors, kMaxFactors, "factors");
    scanner.SkipLine();
    contents.variables = scanner.Line();
    contents.num_vars = ReadCount(scanner, contents.variables, kMaxVars, "variables");
    const auto vars = static_cast<std::size_t>(contents.num_vars);

    contents.variable_blocks.resize(vars);
    contents.variable_lines.resize(vars);
    for (std::size_t v = 0; v < vars; ++v) {
        scanner.SkipLine();
        for (std::size_t k = 0; k < 6; ++k) {
            contents.variable_blocks[v][k] = scanner.Line();
            contents.variable_lines[v][k] = scanner.CurrentLine();
        }
    }

    scanner.SkipLine();
    contents.correlations.assign(vars, std::vector<double>(vars, 0.0));
    contents.correlation_lines.assign(vars, std::vector<int>(vars, 0));
    for (std::size_t i = 0; i < vars; ++i) {
        for (std::size_t j = 0; j < vars; ++j) {
            contents.correlations[i][j] = scanner.Number();
            contents.correlation_lines[i][j] = scanner.CurrentLine();
        }
        scanner.SkipRestOfLine();
    }

    for (std::size_t f = 0; f < contents.levels.size(); ++f) {
        scanner.SkipLine();
        contents.levels[f] = scanner.Line();
        contents.level_lines[f] = scanner.CurrentLine();
    }

    scanner.SkipLine();
    contents.total_rows = ReadTableCount(scanner, 1, kCellTableRows, "Total Rows");
    if (PossibleCellCounts(contents.num_factors).count(contents.total_rows - 1) == 0)
        scanner.Throw("Total Rows " + std::to_string(contents.total_rows) + " does not fit " +
                      FactorsText(contents.num_factors) +
                      ": it must be one more than a number of cells that levels of up to 8, "
                      "4 and 2 give");
    CheckRowsAgainstLevels(scanner, contents, contents.level_lines);

    scanner.SkipLine();
    contents.total_columns = ReadTableCount(scanner, 3, kTableColumns, "Total Columns");
    const Int32 columns = contents.num_factors + contents.num_vars + 1;
    if (contents.total_columns != columns)
        scanner.Throw("Total Columns " + std::to_string(contents.total_columns) + " does not fit " +
                      FactorsText(contents.num_factors) + " and " + VariablesText(contents.num_vars) + ", which need " +
                      std::to_string(columns));

    const auto cells = static_cast<std::size_t>(contents.total_rows - 1);
    const auto texts = static_cast<std::size_t>(contents.total_columns - 1);
    contents.cell_blocks.assign(cells, std::vector<std::string>(texts));
    contents.cell_lines.assign(cells, std::vector<int>(texts, 0));
    for (std::size_t c = 0; c < cells; ++c) {
        scanner.SkipLine();
        for (std::size_t k = 0; k < texts; ++k) {
            contents.cell_blocks[c][k] = scanner.Line();
            contents.cell_lines[c][k] = scanner.CurrentLine();
        }
    }

    scanner.SkipLine();
    contents.seed = scanner.Line();
    contents.seed_line = scanner.CurrentLine();

    ExtensionCounts counts{contents.num_vars, contents.num_factors, {}};
    for (Int32 f = 1; f <= contents.num_factors; ++f)
        counts.levels[static_cast<std::size_t>(f)] =
            *ParseCount(contents.levels[static_cast<std::size_t>(f - 1)], kMaxLevels[static_cast<std::size_t>(f)]);
    contents.extensions = ReadExtensionBlock(in, contents.seed_line + 1, counts, file_name);
    return contents;
}

void ApplySetupFile(const SetupFileContents& contents, DesignState& design, DesignTexts& texts, SetupHost& host) {
    CheckShape(contents);

    // A file may come from a user whose locale writes a comma, or a point, where this
    // one reads the other; the number texts are handed to the editors in this locale's
    // form so that they open anywhere.
    const char separator = texts.DecimalSeparator();
    texts.SetBoxText(Box::Title, contents.title);
    texts.SetBoxText(Box::Factors, contents.factors);
    texts.SetBoxText(Box::Variables, contents.variables);
    host.ClickStep1();
    if (design.NumFactors != contents.num_factors || design.NumVars != contents.num_vars)
        throw SetupFileError("Step 1 did not take the setup file's " + FactorsText(contents.num_factors) + " and " +
                             VariablesText(contents.num_vars) + "; the rest of it was not read.");

    const Int32 n = contents.num_vars;
    for (Int32 v = 1; v <= n; ++v) {
        const auto& block = contents.variable_blocks[static_cast<std::size_t>(v - 1)];
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(Grid::VarInfo, column, v,
                              WithDecimalSeparator(block[static_cast<std::size_t>(column - 1)], separator));
    }

    for (Int32 i = 1; i <= n; ++i)
        for (Int32 j = 1; j <= n; ++j)
            design.CorrMatrix[i][j] =
                contents.correlations[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    for (Int32 i = 1; i < n; ++i)
        for (Int32 j = i + 1; j <= n; ++j)
            texts.SetCellText(Grid::Correlations, i, j, GeneralNumberText(design.CorrMatrix[i][j], separator));
    for (Int32 i = 1; i <= n; ++i)
        for (Int32 j = 1; j <= n; ++j)
            design.GenCorrMatrix[i][j] = design.CorrMatrix[i][j];

    texts.SetBoxText(Box::Level1, contents.levels[0]);
    if (design.NumFactors >= 2)
        texts.SetBoxText(Box::Level2, contents.levels[1]);
    if (design.NumFactors >= 3)
        texts.SetBoxText(Box::Level3, contents.levels[2]);

    design.TotalRows = contents.total_rows;
    design.TotalColumns = contents.total_columns;
    host.RequireCellEditor();

    for (Int32 c = 1; c < design.TotalRows; ++c) {
        const auto& block = contents.cell_blocks[static_cast<std::size_t>(c - 1)];
        for (Int32 k = 1; k < design.TotalColumns; ++k)
            texts.SetCellText(Grid::CellSetup, k, c,
                              WithDecimalSeparator(block[static_cast<std::size_t>(k - 1)], separator));
    }

    texts.SetBoxText(Box::Seed, WithDecimalSeparator(contents.seed, separator));
    design.Extensions = contents.extensions;
    host.EnableSaveData();
}

std::optional<SetupFileContents> OpenSetupFile(const std::string& path) {
    std::optional<SetupFileContents> contents;
    ReadTextFile(
        path, [&](std::istream& in) { contents = ReadSetupFile(in, path); }, kMaxSetupFileBytes);
    return contents;
}

bool OpenSetupFileCommand(const std::string& path, DesignState& design, DesignTexts& texts, SetupHost& host) {
    const std::optional<SetupFileContents> contents = OpenSetupFile(path);
    if (!contents)
        return false;
    design.OpenFileName = path;
    ApplySetupFile(*contents, design, texts, host);
    return true;
}

}  // namespace vorn
