/*
 * Tests reading a setup file back and the Open and Save commands built on it. Read turns text into
 * SetupFileContents without touching a design; ApplySetupFile then moves the contents into a
 * DesignState, its texts and a SetupHost, and the host's step 1 has to take the counts before the
 * grids are filled. Most inputs come from MakeSource, which fills a design that WriteSetupFile
 * then writes, or from SmallFile, a literal file that tests alter by line number or by
 * replacement. Snapshots of the design and counts of open descriptors show that a refused file
 * leaves nothing behind.
 */
#include "formats/setup_reader.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "formats/setup_file.h"
#include "wizard/core_setup_host.h"
#include "wizard/wizard_logic.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// --- Fixtures ----------------------------------------------------------------------

struct DesignShape {
    int factors;
    int vars;
    // Entries past the number of factors still reach the level boxes and so the file, but they do
    // not multiply the number of cells.
    std::array<int, 3> levels;
};

// A design as the windows hold it after step 3: boxes, the three grids' texts, the
// correlations, Levels and TotalRows set by the cell setup button.
struct SourceDesign {
    DesignState design;
    MemoryDesignTexts texts;
};

// The text names its variable and column: variable 2, column 3 gives "2.3". Column 5 is left empty
// so that an empty line inside a block also makes the trip.
std::string VarText(int column, int v) {
    return column == 5 ? std::string() : std::to_string(v) + "." + std::to_string(column);
}

// "c2k3" is cell 2, column 3. These texts are no numbers, so they show that reading and applying
// copy a cell without converting it.
std::string CellGridText(int column, int c) { return "c" + std::to_string(c) + "k" + std::to_string(column); }

// A symmetric matrix with 1 on the diagonal and off-diagonal values that need rounding
// to 4 decimals.
double SourceCorrelation(int i, int j) {
    if (i == j)
        return 1.0;
    // The smaller index is always the one multiplied, so (i, j) and (j, i) give the same value.
    // For (1, 2), k is 39, 39 % 19 is 1, and (1 - 9) / 10 + 0.000046 is -0.799954, which the file
    // holds as -0.8000.
    const int k = i < j ? i * 37 + j : j * 37 + i;
    return ((k % 19) - 9) / 10.0 + 0.000046;
}

// Fills the design in the order of the windows. It returns void and takes the design by reference
// because a failing ASSERT_TRUE leaves the function with a plain return; such a failure ends only
// this helper, not the test that called it.
void MakeSource(SourceDesign& source, const DesignShape& shape) {
    DesignState& design = source.design;
    MemoryDesignTexts& texts = source.texts;
    texts.SetBoxText(Box::Title, "Study of " + std::to_string(shape.vars) + " scores");
    texts.SetBoxText(Box::Factors, std::to_string(shape.factors));
    texts.SetBoxText(Box::Variables, std::to_string(shape.vars));
    // Step 1 takes its counts from the boxes, so these are filled first. The cell loop below
    // depends on TotalColumns, which is not set anywhere in this function itself.
    ASSERT_TRUE(ApplyStep1(design, texts).Passed());
    for (int v = 1; v <= shape.vars; ++v)
        for (int column = 1; column <= 6; ++column)
            texts.SetCellText(Grid::VarInfo, column, v, VarText(column, v));
    for (int i = 1; i <= shape.vars; ++i)
        for (int j = 1; j <= shape.vars; ++j)
            design.CorrMatrix[i][j] = SourceCorrelation(i, j);
    texts.SetBoxText(Box::Level1, std::to_string(shape.levels[0]));
    texts.SetBoxText(Box::Level2, std::to_string(shape.levels[1]));
    texts.SetBoxText(Box::Level3, std::to_string(shape.levels[2]));
    int cells = 1;
    for (int f = 1; f <= 3; ++f) {
        // A factor the design lacks counts as one level. Shape {2, 3, {3, 2, 1}} gives 3 x 2 x 1 =
        // 6 cells and so 7 rows.
        design.Levels[f] = f <= shape.factors ? shape.levels[f - 1] : 1;
        cells *= design.Levels[f];
    }
    design.TotalRows = cells + 1;
    for (int c = 1; c <= cells; ++c)
        for (int column = 0; column < design.TotalColumns; ++column)
            texts.SetCellText(Grid::CellSetup, column, c, CellGridText(column, c));
    texts.SetBoxText(Box::Seed, "4711");
}

std::string WriteText(const SourceDesign& source, SetupForm form) {
    std::ostringstream out;
    WriteSetupFile(out, source.design, source.texts, form);
    return out.str();
}

// A valid save-form file: 2 factors, 2 variables, levels 2 and 1 (2 cells).
std::string SmallFile() {
    // Tests refer to these lines by number: factors 5, variables 7, correlations 23 and 24, levels
    // 26, 28 and 30, Total Rows 32, Total Columns 34, cell values 36 to 39 and 41 to 44, seed 46.
    // A line added or removed here moves the ones after it, and the tests have to follow.
    return "VORN Input File\r\n"
           "===================Title for Output\r\n"
           "Small\r\n"
           "===================Number of Factors\r\n"
           "2\r\n"
           "===================Number of Variables\r\n"
           "2\r\n"
           "====================VAR 1\r\n"
           "10\r\n2\r\n0.9\r\n1\r\n\r\n\r\n"
           "====================VAR 2\r\n"
           "20\r\n3\r\n0.8\r\n0\r\n0\r\n40\r\n"
           "====================CORRELATIONS\r\n"
           "  1.0000  0.3000\r\n"
           "  0.3000  1.0000\r\n"
           "===================Number of Levels 1\r\n"
           "2\r\n"
           "===================Number of Levels 2\r\n"
           "1\r\n"
           "===================Number of Levels 3\r\n"
           "\r\n"
           "===================Total Rows\r\n"
           "3\r\n"
           "===================Total Columns\r\n"
           "5\r\n"
           "====================CELL 1\r\n"
           "1\r\n15\r\n10\r\n20\r\n"
           "====================CELL 2\r\n"
           "1\r\n25\r\n11\r\n21\r\n"
           "===================Seed\r\n"
           "123\r\n";
}

// Line `number` (from 1) of a CR LF text replaced by `line`.
std::string WithLine(const std::string& text, int number, const std::string& line) {
    std::size_t begin = 0;
    for (int n = 1; n < number; ++n)
        begin = text.find("\r\n", begin) + 2;
    const std::size_t end = text.find("\r\n", begin);
    return text.substr(0, begin) + line + text.substr(end);
}

// Replaces every occurrence, so callers include the label with a value to hit one place only. The
// search goes on after the inserted text, which lets `to` contain `from` without an endless loop;
// `from` must not be empty. A text without `from` comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// An empty result means that the first line lacks the signature. A file that has the signature but
// bad content throws SetupFileError instead, and the name given here appears in that message.
std::optional<SetupFileContents> TryRead(const std::string& text, std::string_view name = "STUDY.TXT") {
    std::istringstream in(text);
    return ReadSetupFile(in, name);
}

// The contents of a text that carries the signature.
SetupFileContents Read(const std::string& text, std::string_view name = "STUDY.TXT") {
    std::optional<SetupFileContents> contents = TryRead(text, name);
    // logic_error is not a SetupFileError, so the catch clauses of the tests do not mistake a
    // missing signature for refused content.
    if (!contents)
        throw std::logic_error("not a setup file");
    return std::move(*contents);
}

// Everything of a design and its texts that an Open command may touch.
struct Snapshot {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::string open_file_name;

    bool operator==(const Snapshot&) const = default;
};

// Reads the grids to the limits of the tables and not of the design, so a stray text outside the
// current rows and columns shows up too. The counts fit a double exactly, which lets them share
// one vector with the correlations.
Snapshot Take(const DesignState& design, const MemoryDesignTexts& texts) {
    Snapshot s;
    for (const Box box : {Box::Title, Box::Factors, Box::Variables, Box::Level1, Box::Level2, Box::Level3, Box::Seed})
        s.texts.push_back(texts.BoxText(box));
    for (const Grid grid : {Grid::VarInfo, Grid::Correlations, Grid::CellSetup}) {
        for (int row = 0; row <= kCellTableRows; ++row)
            for (int column = 0; column <= kTableColumns; ++column)
                s.texts.push_back(texts.CellText(grid, column, row));
        s.numbers.push_back(texts.GridSize(grid).first);
        s.numbers.push_back(texts.GridSize(grid).second);
    }
    for (const Int32 n : {design.NumFactors, design.NumVars, design.TotalRows, design.TotalColumns,
                          design.FirstScoreColumn, design.TotalCases})
        s.numbers.push_back(n);
    for (int i = 1; i <= kMaxVars; ++i)
        for (int j = 1; j <= kMaxVars; ++j) {
            s.numbers.push_back(design.CorrMatrix[i][j]);
            s.numbers.push_back(design.GenCorrMatrix[i][j]);
        }
    s.open_file_name = design.OpenFileName;
    return s;
}

// A design already in use: earlier counts, texts and numbers that an Open must keep
// or replace.
void MakeEarlierDesign(DesignState& design, MemoryDesignTexts& texts) {
    // Builds one factor with 4 levels and 3 variables, then copies the counts, matrices and texts
    // over. The numbers set by hand agree with none of the grid texts, so a test can tell whether
    // an Open left them alone or recomputed them.
    SourceDesign earlier;
    MakeSource(earlier, {1, 3, {4, 1, 1}});
    design.NumFactors = earlier.design.NumFactors;
    design.NumVars = earlier.design.NumVars;
    design.TotalRows = earlier.design.TotalRows;
    design.TotalColumns = earlier.design.TotalColumns;
    design.CorrMatrix = earlier.design.CorrMatrix;
    design.GenCorrMatrix = earlier.design.CorrMatrix;
    design.Levels = {0, 4, 1, 1};
    design.VarParams.PopMean[1] = 55.0;
    design.CellTable[1][2] = 17.0;
    design.CellN[1] = 17;
    // Matches 4 cells of 17 cases each.
    design.TotalCases = 68;
    texts = earlier.texts;
    // These boxes belong to factors that a smaller design lacks, and column 0 of the cell grid is
    // not in the file. The marked texts show whether an Open writes there.
    texts.SetBoxText(Box::Level2, "keep 2");
    texts.SetBoxText(Box::Level3, "keep 3");
    texts.SetCellText(Grid::CellSetup, 0, 1, "column 0");
}

// A directory that lives as long as the object. Its name uses the running test's name, and
// current_test_info() is null outside a test, so it has to be created inside a test body.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("vorn_setup_reader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left files here; they would make a "missing" file
        // exist.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code does not throw when the removal fails; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    [[nodiscard]] std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Binary mode keeps CR LF as given. In text mode Windows would write each LF as CR LF, and the
// line ends would become CR CR LF.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Counts this process's open file descriptors, to show that no path leaves one open.
int OpenDescriptors() {
#ifdef _WIN32
    // Under wine /proc/self/fd lists wine's own descriptors, not the program's handles.
    return 0;
#endif
    // The iterator's own descriptor is in the list and is counted too. That happens on each call,
    // so two counts can still be compared.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// --- Round trips ---------------------------------------------------------------------

struct RoundTripCase {
    DesignShape shape;
    SetupForm form;
    bool lf_only;
};

TEST(SetupReaderRoundTrip, RestoresTextsCountsAndRoundedCorrelations) {
    // The shapes run from the smallest design, 1 variable and 1 cell, to the largest, 36 variables
    // and 8 x 4 x 2 = 64 cells. Shape {1, 36, {8, 3, 2}} has texts in the level boxes of factors
    // it lacks, and the run form adds a trailer after the seed.
    const RoundTripCase cases[] = {
        {{1, 1, {1, 1, 1}}, SetupForm::Save, false},  {{1, 36, {8, 3, 2}}, SetupForm::Run, false},
        {{2, 3, {3, 2, 1}}, SetupForm::Save, true},   {{3, 2, {2, 4, 2}}, SetupForm::Run, true},
        {{3, 36, {8, 4, 2}}, SetupForm::Save, false},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shape.factors << " factors, " << c.shape.vars << " variables, "
                                          << (c.lf_only ? "LF" : "CR LF"));
        SourceDesign source;
        MakeSource(source, c.shape);
        std::string text = WriteText(source, c.form);
        if (c.lf_only)
            text = Replace(text, "\r\n", "\n");

        // The target already holds another design, so the test sees what is replaced and what is
        // kept; an empty target would hide the difference.
        DesignState design;
        MemoryDesignTexts texts;
        MakeEarlierDesign(design, texts);
        CoreSetupHost host(design, texts);
        ApplySetupFile(Read(text), design, texts, host);

        const int n = c.shape.vars;
        EXPECT_TRUE(host.LastStep1().Passed());
        EXPECT_TRUE(host.SaveDataEnabled());
        EXPECT_TRUE(host.CellEditorRequired());
        EXPECT_EQ(design.NumFactors, c.shape.factors);
        EXPECT_EQ(design.NumVars, n);
        EXPECT_EQ(design.TotalRows, source.design.TotalRows);
        EXPECT_EQ(design.TotalColumns, c.shape.factors + n + 1);
        for (const Box box : {Box::Title, Box::Factors, Box::Variables, Box::Level1, Box::Seed})
            EXPECT_EQ(texts.BoxText(box), source.texts.BoxText(box));
        // Level boxes of factors the design lacks keep their text.
        EXPECT_EQ(texts.BoxText(Box::Level2), c.shape.factors >= 2 ? source.texts.BoxText(Box::Level2) : "keep 2");
        EXPECT_EQ(texts.BoxText(Box::Level3), c.shape.factors >= 3 ? source.texts.BoxText(Box::Level3) : "keep 3");

        for (int v = 1; v <= n; ++v)
            for (int column = 1; column <= 6; ++column)
                ASSERT_EQ(texts.CellText(Grid::VarInfo, column, v), VarText(column, v));
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                // The file has four decimals, so the rounded value is what can come back. The
                // tolerance covers the last bits, where dividing by 10000 may differ from reading
                // the decimal text.
                const double rounded = std::round(SourceCorrelation(i, j) * 10000.0) / 10000.0;
                ASSERT_NEAR(design.CorrMatrix[i][j], rounded, 1e-12) << i << "," << j;
                ASSERT_EQ(design.GenCorrMatrix[i][j], design.CorrMatrix[i][j]);
            }
        // Starts at column 1 because the level of factor 1 is not written to the file; the check
        // below shows that column 0 still has its earlier text.
        for (int c2 = 1; c2 < design.TotalRows; ++c2)
            for (int column = 1; column < design.TotalColumns; ++column)
                ASSERT_EQ(texts.CellText(Grid::CellSetup, column, c2), CellGridText(column, c2));
        EXPECT_EQ(texts.CellText(Grid::CellSetup, 0, 1), "column 0");

        // Numbers the editors own stay as the earlier design left them.
        EXPECT_EQ(design.Levels[1], 4);
        EXPECT_EQ(design.VarParams.PopMean[1], 55.0);
        EXPECT_EQ(design.CellTable[1][2], 17.0);
        EXPECT_EQ(design.CellN[1], 17);
        EXPECT_EQ(design.TotalCases, 68);
    }
}

TEST(SetupReaderRoundTrip, CorrelationGridGetsGeneralNumberTextsBelowTheDiagonal) {
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        SourceDesign source;
        MakeSource(source, {1, 3, {2, 1, 1}});
        // Field j of line i goes to grid column i, row j, when j is greater than i. So 0.123456 at
        // [1][2] is expected in column 1, row 2. The fields left of the diagonal reach only the
        // matrix, as 0.9 at [2][1] does.
        source.design.CorrMatrix[1][2] = 0.123456;  // line 1, field 2
        source.design.CorrMatrix[2][1] = 0.9;       // line 2, field 1: not put in the grid
        source.design.CorrMatrix[1][3] = -0.25;
        // Written as 0.0000, so the grid has to show a plain "0".
        source.design.CorrMatrix[2][3] = 0.00004;
        source.design.CorrMatrix[3][3] = 1.0;

        DesignState design;
        MemoryDesignTexts texts(separator);
        // Column 2, row 1 lies on the side of the grid that an Open does not fill, so this text
        // must survive.
        texts.SetCellText(Grid::Correlations, 2, 1, "upper");
        CoreSetupHost host(design, texts);
        ApplySetupFile(Read(WriteText(source, SetupForm::Save)), design, texts, host);

        const std::string point(1, separator);
        // The grid drops trailing zeros and uses the separator of the texts, so -0.2500 in the
        // file becomes "-0.25" or "-0,25".
        EXPECT_EQ(texts.CellText(Grid::Correlations, 1, 2), "0" + point + "1235");
        EXPECT_EQ(texts.CellText(Grid::Correlations, 1, 3), "-0" + point + "25");
        EXPECT_EQ(texts.CellText(Grid::Correlations, 2, 3), "0");
        EXPECT_EQ(texts.CellText(Grid::Correlations, 2, 1), "upper");
        EXPECT_EQ(texts.CellText(Grid::Correlations, 1, 1), "");
        EXPECT_EQ(design.CorrMatrix[2][1], 0.9);
        EXPECT_EQ(design.GenCorrMatrix[1][2], 0.1235);
    }
}

// A correlation refused by the editor stays in the matrix after Cancel and is saved; its
// wide field must not run into the one before it, or the file could not be opened.
TEST(SetupReaderRoundTrip, OutOfRangeCorrelationsReadBack) {
    SourceDesign source;
    MakeSource(source, {1, 3, {2, 1, 1}});
    // -10.0000 fills all eight places of its field, and 1234.5000 and its neighbours leave no
    // blank of their own. The values need no more than four decimals, so they must come back
    // exactly and EXPECT_EQ will do.
    source.design.CorrMatrix[1][2] = -10;
    source.design.CorrMatrix[1][3] = 1234.5;
    source.design.CorrMatrix[2][1] = -99.25;

    DesignState design;
    MemoryDesignTexts texts;
    CoreSetupHost host(design, texts);
    ApplySetupFile(Read(WriteText(source, SetupForm::Save)), design, texts, host);
    EXPECT_EQ(design.CorrMatrix[1][2], -10.0);
    EXPECT_EQ(design.CorrMatrix[1][3], 1234.5);
    EXPECT_EQ(design.CorrMatrix[2][1], -99.25);
    EXPECT_EQ(design.CorrMatrix[2][2], source.design.CorrMatrix[2][2]);
}

TEST(SetupReaderRoundTrip, OneMegabyteLinesAreReadWhole) {
    SourceDesign source;
    MakeSource(source, {1, 2, {2, 1, 1}});
    // 1 << 20 is 1048576 characters, so a line buffer of fixed size would cut the title and throw
    // the following lines out of step.
    const std::string long_title(1 << 20, 'T');
    source.texts.SetBoxText(Box::Title, long_title);
    std::string text = WriteText(source, SetupForm::Save);
    // A correlation row with a megabyte of blanks and words after its numbers.
    const std::size_t row_end = text.find("\r\n", text.find("CORRELATIONS\r\n") + 14);
    // Goes in before the line end of row 1, so the words still belong to that row. Correlation
    // [1][0] comes from the next line and is right only if the whole long rest was skipped.
    text.insert(row_end, std::string(1 << 20, ' ') + "ignored words");

    const SetupFileContents contents = Read(text);

    EXPECT_EQ(contents.title, long_title);
    const double rounded = std::round(SourceCorrelation(1, 2) * 10000.0) / 10000.0;
    EXPECT_NEAR(contents.correlations[0][1], rounded, 1e-12);
    EXPECT_NEAR(contents.correlations[1][0], rounded, 1e-12);
    EXPECT_EQ(contents.seed, "4711");
}

// --- Reading rules ---------------------------------------------------------------------

struct NumberFormCase {
    const char* correlation_rows;  // replaces the two rows of SmallFile
    std::array<double, 4> values;  // (1,1) (1,2) (2,1) (2,2)
};

TEST(SetupReaderNumbers, BlanksTabsAndLineEndsPartTokens) {
    // The last case takes 1 from the first line and 0.2 from the second, then skips 0.7 and 0.8,
    // so row 2 begins with 0.6 on the third line.
    const NumberFormCase cases[] = {
        {"  1.0000  0.3000\r\n  0.3000  1.0000", {1, 0.3, 0.3, 1}},
        {"\t1\t-5E-1\r\n.5 1e0", {1, -0.5, 0.5, 1}},
        {"1 0.25 rest of line ignored\r\n0.25 1 9 9", {1, 0.25, 0.25, 1}},
        // A comma locale's file reads the same, as does a mix.
        {"  1,0000  0,3000\r\n  0.3000  1,0000", {1, 0.3, 0.3, 1}},
        // A short row goes on reading on the next line, whose rest is then skipped.
        {"1\r\n0.2 0.7 0.8\r\n0.6 1", {1, 0.2, 0.6, 1}},
    };
    for (const NumberFormCase& c : cases) {
        SCOPED_TRACE(c.correlation_rows);
        const std::string text = Replace(SmallFile(), "  1.0000  0.3000\r\n  0.3000  1.0000", c.correlation_rows);
        const SetupFileContents contents = Read(text);
        EXPECT_EQ(contents.correlations[0][0], c.values[0]);
        EXPECT_EQ(contents.correlations[0][1], c.values[1]);
        EXPECT_EQ(contents.correlations[1][0], c.values[2]);
        EXPECT_EQ(contents.correlations[1][1], c.values[3]);
        // The levels and the seed come after the correlations. They are right only if the reader
        // stopped at the proper line.
        EXPECT_EQ(contents.levels[0], "2");
        EXPECT_EQ(contents.seed, "123");
    }
}

TEST(SetupReaderNumbers, TableCountsSkipTheRestOfTheirLine) {
    // The counts are read as numbers and not compared as texts: "3.0" is 3 and "5E0" is 5. The
    // rest of the line is dropped, or the word "rows" would be taken for the next label.
    std::string text = Replace(SmallFile(), "Total Rows\r\n3\r\n", "Total Rows\r\n 3.0 rows\r\n");
    text = Replace(text, "Total Columns\r\n5\r\n", "Total Columns\r\n5E0\t\r\n");
    const SetupFileContents contents = Read(text);
    EXPECT_EQ(contents.total_rows, 3);
    EXPECT_EQ(contents.total_columns, 5);
    ASSERT_EQ(contents.cell_blocks.size(), 2u);
    // A block of two factors holds the level of factor 2, the size and the two means. The second
    // block is the one to check, since a count read wrongly would shift it.
    EXPECT_EQ(contents.cell_blocks[1], (std::vector<std::string>{"1", "25", "11", "21"}));
}

TEST(SetupReaderLines, LineEndsAndTheEndOfTheFile) {
    // CR LF, LF and a mix read the same; a CR not before LF stays in the line.
    const std::string crlf = SmallFile();
    const std::string lf = Replace(crlf, "\r\n", "\n");
    // Turns just three of the line ends into LF, one at the title and two inside the second
    // variable block.
    const std::string mixed =
        Replace(Replace(Replace(crlf, "Small\r\n", "Small\n"), "0.8\r\n", "0.8\n"), "40\r\n", "40\n");
    for (const std::string& text : {crlf, lf, mixed}) {
        const SetupFileContents contents = Read(text);
        EXPECT_EQ(contents.title, "Small");
        // The fifth line of the first variable block is empty. It has to be kept as an empty text,
        // or the values after it would move up.
        EXPECT_EQ(contents.variable_blocks[0][4], "");
        EXPECT_EQ(contents.variable_blocks[1][5], "40");
        EXPECT_EQ(contents.seed, "123");
    }
    EXPECT_EQ(Read(Replace(crlf, "Small\r\n", "Sm\rall\r\n")).title, "Sm\rall");
    // A seed line without a line end is a whole line; an empty seed line is a seed text.
    EXPECT_EQ(Read(crlf.substr(0, crlf.size() - 2)).seed, "123");
    // An empty seed line is present and gives "", whereas a file that stops after the seed label
    // is refused in FileCutShortBeforeItsSeedLine.
    EXPECT_EQ(Read(Replace(crlf, "Seed\r\n123\r\n", "Seed\r\n\r\n")).seed, "");
    // What follows the seed line, such as a run's trailer, is never read.
    EXPECT_EQ(Read(crlf + "\r\n***\r\nanything 1 2 3").seed, "123");
}

// Messages point into the file, so each field keeps the line it came from; a
// correlation row that runs on over lines moves every line after it.
TEST(SetupReaderLines, EachFieldKeepsItsLine) {
    struct Case {
        const char* correlation_rows;
        std::vector<std::vector<int>> correlation_lines;
        int shift;  // of the lines after the correlations
    };
    const Case cases[] = {
        {"  1.0000  0.3000\r\n  0.3000  1.0000", {{23, 23}, {24, 24}}, 0},
        {"1\r\n0.3\r\n0.3 1", {{23, 24}, {25, 25}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.correlation_rows);
        const SetupFileContents contents =
            Read(Replace(SmallFile(), "  1.0000  0.3000\r\n  0.3000  1.0000", c.correlation_rows));
        ASSERT_EQ(contents.variable_lines.size(), 2u);
        EXPECT_EQ(contents.variable_lines[0], (std::array<int, 6>{9, 10, 11, 12, 13, 14}));
        EXPECT_EQ(contents.variable_lines[1], (std::array<int, 6>{16, 17, 18, 19, 20, 21}));
        EXPECT_EQ(contents.correlation_lines, c.correlation_lines);
        const int s = c.shift;
        // The numbers go up by two because a label line stands between the values; the cell blocks
        // likewise skip their labels at 35 and 40.
        EXPECT_EQ(contents.level_lines, (std::array<int, 3>{26 + s, 28 + s, 30 + s}));
        EXPECT_EQ(contents.cell_lines,
                  (std::vector<std::vector<int>>{{36 + s, 37 + s, 38 + s, 39 + s}, {41 + s, 42 + s, 43 + s, 44 + s}}));
        EXPECT_EQ(contents.seed_line, 46 + s);
        EXPECT_EQ(contents.seed, "123");
    }
}

// --- Rejected files ----------------------------------------------------------------------

TEST(SetupReaderRejects, FirstLineMustBeginWithTheSignature) {
    struct Case {
        const char* first_line;
        bool accepted;
    };
    // The test needs just the seven characters "VORN In", in this case and from the first column.
    // "VORN I" is one short, and a leading blank already fails.
    const Case cases[] = {
        {"VORN Input File", true},
        {"VORN In", true},
        {"VORN Inxyz and more", true},
        {"vorn Input File", false},
        {"VORN in", false},
        {"VORN I", false},
        {"", false},
        {" VORN Input File", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        const std::string text = WithLine(SmallFile(), 1, c.first_line);
        if (c.accepted) {
            EXPECT_EQ(Read(text).title, "Small");
            continue;
        }
        EXPECT_FALSE(TryRead(text).has_value());
    }
    // A stream with no first line counts as a foreign file and not as a setup file cut short, so
    // there is no exception.
    EXPECT_FALSE(TryRead("").has_value());
    EXPECT_STREQ(kNotSetupFileMessage, "The file you tried to open was apparently not saved by VORN");
}

// The message is compared whole, so file name, line number and quoted value all have to be right.
struct MalformedCase {
    const char* what;
    std::string text;
    const char* message;
};

TEST(SetupReaderRejects, ContentThatCannotBeTakenNamesFileAndLine) {
    const std::string small = SmallFile();
    // Total Rows passes three checks in turn: the range 1 to 65, as 8 x 4 x 2 cells and one more
    // allow; a cell count the factors can give; and the product of the level lines. So 999 fails
    // the first, 34 the second, and 3 rows with 2 x 3 levels the third. The strings with a NUL are
    // built with their length, 6 and 15, since they would otherwise end at the NUL.
    const MalformedCase cases[] = {
        {"word in a correlation row", Replace(small, "  0.3000  1.0000", "  0.3000  one"),
         "Setup file \"STUDY.TXT\", line 24: Invalid numeric input 'one'."},
        {"two separators", Replace(small, "  1.0000  0.3000", "  1,0.0  0,3"),
         "Setup file \"STUDY.TXT\", line 23: Invalid numeric input '1,0.0'."},
        {"factors 4", WithLine(small, 5, "4"),
         "Setup file \"STUDY.TXT\", line 5: the number of factors must be a whole number from "
         "1 to 3, not \"4\"."},
        {"factors 2.5", WithLine(small, 5, "2.5"),
         "Setup file \"STUDY.TXT\", line 5: the number of factors must be a whole number from "
         "1 to 3, not \"2.5\"."},
        {"factors empty", WithLine(small, 5, ""),
         "Setup file \"STUDY.TXT\", line 5: the number of factors must be a whole number from "
         "1 to 3, not \"\"."},
        {"variables 0", WithLine(small, 7, "0"),
         "Setup file \"STUDY.TXT\", line 7: the number of variables must be a whole number "
         "from 1 to 36, not \"0\"."},
        {"variables 37", WithLine(small, 7, "37"),
         "Setup file \"STUDY.TXT\", line 7: the number of variables must be a whole number "
         "from 1 to 36, not \"37\"."},
        {"Total Rows 999", Replace(small, "Total Rows\r\n3\r\n", "Total Rows\r\n999\r\n"),
         "Setup file \"STUDY.TXT\", line 32: Total Rows must be a whole number from 1 to 65, "
         "not 999."},
        {"Total Rows 2.5", Replace(small, "Total Rows\r\n3\r\n", "Total Rows\r\n2.5\r\n"),
         "Setup file \"STUDY.TXT\", line 32: Total Rows must be a whole number from 1 to 65, "
         "not 2.5."},
        {"Total Rows word", Replace(small, "Total Rows\r\n3\r\n", "Total Rows\r\nthree\r\n"),
         "Setup file \"STUDY.TXT\", line 32: Invalid numeric input 'three'."},
        // 2 factors give at most 8 x 4 = 32 cells, and never 11.
        {"Total Rows 34", Replace(small, "Total Rows\r\n3\r\n", "Total Rows\r\n34\r\n"),
         "Setup file \"STUDY.TXT\", line 32: Total Rows 34 does not fit 2 factors: it must be "
         "one more than a number of cells that levels of up to 8, 4 and 2 give."},
        {"Total Rows 12", Replace(small, "Total Rows\r\n3\r\n", "Total Rows\r\n12\r\n"),
         "Setup file \"STUDY.TXT\", line 32: Total Rows 12 does not fit 2 factors: it must be "
         "one more than a number of cells that levels of up to 8, 4 and 2 give."},
        {"Total Rows 1", Replace(small, "Total Rows\r\n3\r\n", "Total Rows\r\n1\r\n"),
         "Setup file \"STUDY.TXT\", line 32: Total Rows 1 does not fit 2 factors: it must be "
         "one more than a number of cells that levels of up to 8, 4 and 2 give."},
        {"Total Columns 41", Replace(small, "Total Columns\r\n5\r\n", "Total Columns\r\n41\r\n"),
         "Setup file \"STUDY.TXT\", line 34: Total Columns must be a whole number from 3 to "
         "40, not 41."},
        {"Total Columns 6", Replace(small, "Total Columns\r\n5\r\n", "Total Columns\r\n6\r\n"),
         "Setup file \"STUDY.TXT\", line 34: Total Columns 6 does not fit 2 factors and 2 "
         "variables, which need 5."},
        // Total Rows must follow the levels the cell setup button will read, or the cell
        // blocks are read out of step: 2 x 3 levels need 7 rows, not 3.
        {"Total Rows against the levels", WithLine(small, 28, "3"),
         "Setup file \"STUDY.TXT\", line 32: Total Rows 3 does not fit the levels 2 x 3 (lines 26 "
         "and 28), which need 7."},
        {"level 1 no number", WithLine(small, 26, "two"),
         "Setup file \"STUDY.TXT\", line 26: the number of levels of factor 1 must be a whole "
         "number from 1 to 8, not \"two\"."},
        {"level 2 above its maximum", WithLine(small, 28, "5"),
         "Setup file \"STUDY.TXT\", line 28: the number of levels of factor 2 must be a whole "
         "number from 1 to 4, not \"5\"."},
        // Control characters are shown, never sent to the terminal or cut: a CR CR LF line
        // end, a NUL, an escape.
        {"CR CR LF", WithLine(small, 5, "2\r"),
         "Setup file \"STUDY.TXT\", line 5: the number of factors must be a whole number from "
         "1 to 3, not \"2\\r\"."},
        {"NUL and escape", WithLine(small, 7, std::string("2\0\x1b[2J", 6)),
         "Setup file \"STUDY.TXT\", line 7: the number of variables must be a whole number "
         "from 1 to 36, not \"2\\0\\x1B[2J\"."},
        {"NUL in a number", Replace(small, "  0.3000  1.0000", std::string("  0.3\0\x7f  1.0000", 15)),
         "Setup file \"STUDY.TXT\", line 24: Invalid numeric input '0.3\\0\\x7F'."},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // EXPECT_THROW would check the type alone; catching the exception gives access to its
        // text. ADD_FAILURE reports a file that was read without one.
        try {
            static_cast<void>(Read(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const SetupFileError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(SetupReaderRejects, PossibleCellCountsFollowTheFactors) {
    // Total Rows - 1 for 1, 2 and 3 factors: accepted or not.
    // The level lines give Total Rows - 1 cells where it is possible; 7 x 4 x 2 levels
    // with 65 rows is possible for 3 factors but not for these levels.
    struct Case {
        int factors;
        int total_rows;
        std::array<const char*, 3> levels;
        bool accepted;
    };
    // Row counts are checked by products: 7 x 3 + 1 = 22 is accepted for two factors, and the 9 on
    // the third level line does not matter there. 64 rows would need 63 cells, which no levels up
    // to 8, 4 and 2 give.
    const Case cases[] = {
        {1, 9, {"8", "", ""}, true},     {1, 10, {"8", "", ""}, false},   {2, 33, {"8", "4", ""}, true},
        {2, 12, {"8", "4", ""}, false},  {2, 22, {"7", "3", "9"}, true},  {3, 65, {"8", "4", "2"}, true},
        {3, 64, {"8", "4", "2"}, false}, {3, 57, {"7", "4", "2"}, true},  {3, 2, {"1", "1", "1"}, true},
        {3, 23, {"1", "1", "1"}, false}, {3, 65, {"7", "4", "2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factors << " factors, Total Rows " << c.total_rows);
        std::string text = WithLine(SmallFile(), 5, std::to_string(c.factors));
        for (int f = 0; f < 3; ++f)
            text = WithLine(text, 26 + 2 * f, c.levels[static_cast<std::size_t>(f)]);
        text = Replace(text, "Total Rows\r\n3\r\n", "Total Rows\r\n" + std::to_string(c.total_rows) + "\r\n");
        // Total Columns is the factors, the two variables and one for the size. It has to follow
        // the factor count, or a case meant to be accepted would be refused for its columns.
        text = Replace(text, "Total Columns\r\n5\r\n", "Total Columns\r\n" + std::to_string(c.factors + 3) + "\r\n");
        std::string cells;
        // One block per row after row 0, each with Total Columns - 1 lines, since column 0 is not
        // in the file. For 3 factors these are 5 lines: two levels, the size and two means.
        for (int cell = 1; cell < c.total_rows; ++cell) {
            cells += "====================CELL " + std::to_string(cell) + "\r\n";
            for (int k = 1; k < c.factors + 3; ++k)
                cells += "x\r\n";
        }
        // Everything from the first cell label up to the seed label is exchanged, so the old two
        // blocks disappear whatever the new number is.
        const std::size_t begin = text.find("====================CELL 1");
        text = text.substr(0, begin) + cells + text.substr(text.find("===================Seed"));
        if (c.accepted) {
            const SetupFileContents contents = Read(text);
            EXPECT_EQ(contents.cell_blocks.size(), static_cast<std::size_t>(c.total_rows - 1));
            // The seed follows the last block, so reading it correctly shows that the blocks were
            // counted right.
            EXPECT_EQ(contents.seed, "123");
        } else {
            EXPECT_THROW(static_cast<void>(Read(text)), SetupFileError);
        }
    }
}

TEST(SetupReaderRejects, FileCutShortBeforeItsSeedLine) {
    const std::string small = SmallFile();
    struct Case {
        const char* where;
        std::size_t length;
        int lines;
    };
    // Gives the length of the file up to the end of the first place where the text occurs, so
    // every text used here must be in SmallFile.
    const auto after = [&](const char* text) { return small.find(text) + std::string(text).size(); };
    const Case cases[] = {
        {"after the signature line", after("VORN Input File\r\n"), 1},
        {"after the factors line", after("Factors\r\n2\r\n"), 5},
        {"inside a variable block", after("VAR 2\r\n20\r\n"), 16},
        {"inside a correlation row", after("CORRELATIONS\r\n  1.0000  0.3000\r\n  0.3"), 24},
        {"after the correlation label", after("CORRELATIONS\r\n"), 22},
        {"before Total Rows", after("Total Rows\r\n"), 31},
        {"inside a cell block", after("CELL 2\r\n1\r\n"), 41},
        {"after the seed label", after("Seed\r\n"), 45},
        {"seed label without line end", after("Seed"), 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        try {
            static_cast<void>(Read(small.substr(0, c.length)));
            ADD_FAILURE() << "accepted";
        } catch (const SetupFileError& error) {
            EXPECT_EQ(error.what(), "Setup file \"STUDY.TXT\" ends after line " + std::to_string(c.lines) +
                                        ", before its seed line.");
        }
    }
}

// --- Applying ----------------------------------------------------------------------------

// Records what the boxes held when the host was called, to pin the Open command's order.
class RecordingHost final : public SetupHost {
public:
    // Keeps references, so the design and the texts must outlive the host.
    RecordingHost(DesignState& design, MemoryDesignTexts& texts)
        : core_(design, texts), design_(design), texts_(texts) {}

    // Records before passing the call on, so the event shows the state that ApplySetupFile left
    // and not what step 1 made of it. The call has to reach the real step, because ApplySetupFile
    // throws when the counts are not taken.
    void ClickStep1() override {
        events.push_back("step1 vars=" + texts_.BoxText(Box::Variables) +
                         " var11=" + texts_.CellText(Grid::VarInfo, 1, 1));
        core_.ClickStep1();
    }
    void EnableSaveData() override { events.push_back("save seed=" + texts_.BoxText(Box::Seed)); }
    void RequireCellEditor() override {
        events.push_back("cells rows=" + std::to_string(design_.TotalRows) +
                         " cell11=" + texts_.CellText(Grid::CellSetup, 1, 1));
    }

    std::vector<std::string> events;

private:
    CoreSetupHost core_;
    DesignState& design_;
    MemoryDesignTexts& texts_;
};

TEST(SetupReaderApply, FollowsTheOpenCommandsOrder) {
    DesignState design;
    MemoryDesignTexts texts;
    texts.SetBoxText(Box::Seed, "old");
    RecordingHost host(design, texts);

    ApplySetupFile(Read(SmallFile()), design, texts, host);

    // The empty values matter as much as the filled ones. Step 1 runs with the boxes set but the
    // variable grid empty, the cell editor is required once TotalRows is 3 but before any cell
    // text, and saving is enabled last, when the seed has replaced "old".
    EXPECT_EQ(host.events, (std::vector<std::string>{"step1 vars=2 var11=", "cells rows=3 cell11=", "save seed=123"}));
    // Sizes are columns, then rows, and both include the heading: six value columns give 7, and
    // two variables give 3.
    EXPECT_EQ(texts.GridSize(Grid::VarInfo), (std::pair<int, int>{7, 3}));
    EXPECT_EQ(texts.GridSize(Grid::Correlations), (std::pair<int, int>{3, 3}));
}

// A file saved where the locale writes a comma opens where it writes a point, and the
// reverse: every number text reaches the editors with this locale's separator. Texts
// that are no number stay as the file has them, for the editors to refuse.
TEST(SetupReaderApply, NumberTextsTakeTheLocalesSeparator) {
    struct Case {
        const char* in_file;
        char separator;
        const char* shown;
    };
    // One separator is replaced by that of the texts, while the exponent and the blanks around a
    // number stay. "1,000.5" and "1.2.3" have two separators and are no numbers, so they stay
    // unchanged.
    const Case cases[] = {
        {"0.9", ',', "0,9"},         {"0,9", '.', "0.9"},         {"0.9", '.', "0.9"},     {"0,9", ',', "0,9"},
        {"-1.5E-3", ',', "-1,5E-3"}, {" 2,5 ", '.', " 2.5 "},     {"12", ',', "12"},       {"", ',', ""},
        {"abc", ',', "abc"},         {"1,000.5", '.', "1,000.5"}, {"1.2.3", ',', "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in_file) + " with " + c.separator);
        // The title holds both a point and a comma and must come through untouched, as it is not a
        // number field.
        std::string file = WithLine(SmallFile(), 3, "Study 1.5, part 2");
        file = WithLine(file, 11, c.in_file);  // reliability of variable 1
        file = WithLine(file, 38, c.in_file);  // cell 1, mean of variable 1
        file = WithLine(file, 42, c.in_file);  // cell 2, size
        file = WithLine(file, 46, c.in_file);  // seed
        DesignState design;
        MemoryDesignTexts texts(c.separator);
        CoreSetupHost host(design, texts);
        ApplySetupFile(Read(file), design, texts, host);
        // The same text is checked at all four places it was put: the variable grid, a mean and a
        // size in the cell grid, and the seed box. With two factors, cell column 2 is the size and
        // column 3 the first mean.
        EXPECT_EQ(texts.CellText(Grid::VarInfo, 3, 1), c.shown);
        EXPECT_EQ(texts.CellText(Grid::CellSetup, 3, 1), c.shown);
        EXPECT_EQ(texts.CellText(Grid::CellSetup, 2, 2), c.shown);
        EXPECT_EQ(texts.BoxText(Box::Seed), c.shown);
        EXPECT_EQ(texts.BoxText(Box::Title), "Study 1.5, part 2");
        EXPECT_EQ(texts.CellText(Grid::Correlations, 1, 2), std::string("0") + c.separator + "3");
    }
}

TEST(SetupReaderApply, StopsWhenStepOneDoesNotTakeTheCounts) {
    // Its step 1 does nothing, so the design never gets the file's counts. ApplySetupFile has to
    // notice that on return, and the two later calls must not happen.
    class RefusingHost final : public SetupHost {
    public:
        void ClickStep1() override {}
        void EnableSaveData() override { ADD_FAILURE(); }
        void RequireCellEditor() override { ADD_FAILURE(); }
    };
    DesignState design;
    MemoryDesignTexts texts;
    RefusingHost host;
    EXPECT_THROW(ApplySetupFile(Read(SmallFile()), design, texts, host), SetupFileError);
    // The boxes are written before step 1, so the title is already there. The grids and the
    // correlations come after it and must still be empty.
    EXPECT_EQ(texts.BoxText(Box::Title), "Small");
    EXPECT_EQ(texts.CellText(Grid::VarInfo, 1, 1), "");
    EXPECT_EQ(design.CorrMatrix[1][2], 0.0);
}

// --- Open and Save commands on disk --------------------------------------------------------

TEST(SetupFileCommands, SaveThenOpenRestoresTheDesign) {
    TempDir dir;
    const std::string path = dir.File("VORN_INPUT.TXT");
    SourceDesign source;
    MakeSource(source, {2, 3, {3, 2, 1}});
    // Counted before the first save, so the check after the Open covers both commands.
    const int descriptors = OpenDescriptors();

    SaveSetupFile(path, source.design, source.texts);
    EXPECT_EQ(source.design.SaveFileName, path);

    DesignState design;
    MemoryDesignTexts texts;
    CoreSetupHost host(design, texts);
    ASSERT_TRUE(OpenSetupFileCommand(path, design, texts, host));
    EXPECT_EQ(design.OpenFileName, path);
    EXPECT_EQ(texts.BoxText(Box::Title), source.texts.BoxText(Box::Title));
    // Cell 6 is the last of the 3 x 2 cells; its text is right only if the blocks before it were
    // read in step.
    EXPECT_EQ(texts.CellText(Grid::CellSetup, 3, 6), CellGridText(3, 6));
    EXPECT_EQ(design.TotalRows, 7);
    EXPECT_EQ(OpenDescriptors(), descriptors);

    // Read in binary so that the line ends are compared as they are on disk.
    std::ifstream saved(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << saved.rdbuf();
    EXPECT_EQ(bytes.str(), WriteText(source, SetupForm::Save));
}

TEST(SetupFileCommands, RejectedFilesChangeNothingAndCloseTheirFile) {
    TempDir dir;
    // The signature on the second line does not count; only the first line is looked at.
    WriteFile(dir.File("other.txt"), "Some other file\r\nVORN Input File\r\n");
    WriteFile(dir.File("empty.txt"), "");
    WriteFile(dir.File("word.txt"), Replace(SmallFile(), "  0.3000  1.0000", "  0.3000  one"));
    WriteFile(dir.File("short.txt"), SmallFile().substr(0, 300));
    WriteFile(dir.File("rows.txt"), Replace(SmallFile(), "Total Rows\r\n3", "Total Rows\r\n999"));
    // A directory under a file's name must be reported as a file that cannot be opened, just like
    // a missing one.
    fs::create_directories(dir.File("folder.txt"));

    struct Case {
        const char* name;
        const char* error;  // "" for the plain message
        const char* message_part;
    };
    // There are three outcomes: a false return for a file without the signature, SetupFileError
    // for bad content, and FileError for a path that cannot be opened.
    const Case cases[] = {
        {"other.txt", "", ""},
        {"empty.txt", "", ""},
        {"word.txt", "setup", "line 24: Invalid numeric input 'one'."},
        {"short.txt", "setup", "before its seed line."},
        {"rows.txt", "setup", "Total Rows must be"},
        {"missing.txt", "file", "Cannot open file"},
        {"folder.txt", "file", "Cannot open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        DesignState design;
        MemoryDesignTexts texts;
        MakeEarlierDesign(design, texts);
        // Part of the snapshot, so a refused file must not become the name of the open file
        // either.
        design.OpenFileName = "before.txt";
        const Snapshot before = Take(design, texts);
        CoreSetupHost host(design, texts);
        const int descriptors = OpenDescriptors();

        const std::string expected(c.error);
        if (expected.empty()) {
            EXPECT_FALSE(OpenSetupFileCommand(path, design, texts, host));
        } else {
            try {
                static_cast<void>(OpenSetupFileCommand(path, design, texts, host));
                ADD_FAILURE() << "accepted";
            } catch (const SetupFileError& error) {
                EXPECT_EQ(expected, "setup");
                // The message must name the path as it was given to the command, not just the
                // file's own name.
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
            } catch (const FileError& error) {
                EXPECT_EQ(expected, "file");
                EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
            }
        }
        // Compares texts, grid sizes, counts, correlations and the file name at once. The bad
        // content lies well into some of these files, so the whole file has to be read before the
        // design is touched.
        EXPECT_TRUE(Take(design, texts) == before);
        EXPECT_FALSE(host.SaveDataEnabled());
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

TEST(SetupFileCommands, SaveIntoAMissingFolderIsAFileError) {
    TempDir dir;
    SourceDesign source;
    MakeSource(source, {1, 1, {1, 1, 1}});
    // None of the parent folders exists, and a save must not create them.
    const std::string path = dir.File("no/such/folder/VORN_INPUT.TXT");
    const int descriptors = OpenDescriptors();
    EXPECT_THROW(SaveSetupFile(path, source.design, source.texts), FileError);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(SetupFileCommands, FixtureWrittenByHandOpens) {
    DesignState design;
    MemoryDesignTexts texts;
    CoreSetupHost host(design, texts);
    // The macro has to expand to a string literal, because it is joined to the literal beside it
    // when compiled.
    ASSERT_TRUE(OpenSetupFileCommand(VORN_TEST_DATA_DIR "/two_factors_save.TXT", design, texts, host));
    EXPECT_EQ(design.NumFactors, 2);
    EXPECT_EQ(design.NumVars, 2);
    EXPECT_EQ(design.TotalRows, 3);
    EXPECT_EQ(design.TotalColumns, 5);
    EXPECT_EQ(design.CorrMatrix[1][2], 0.3);
    EXPECT_EQ(texts.BoxText(Box::Level2), "1");
    EXPECT_EQ(texts.CellText(Grid::VarInfo, 6, 2), "40");
    // With two factors, column 2 of the cell grid is the size, here that of the second cell.
    EXPECT_EQ(texts.CellText(Grid::CellSetup, 2, 2), "25");
    EXPECT_EQ(texts.BoxText(Box::Seed), "123");
}

TEST(SetupFileCommands, ExamplesOpen) {
    struct Case {
        const char* file;
        int factors;
        int vars;
        int total_rows;
    };
    // Total Rows follows from the cells: 2 for a single cell, and 2 x 3 + 1 = 7 for the factorial
    // example.
    const Case cases[] = {
        {"univariate.TXT", 1, 1, 2},
        {"regression.TXT", 1, 5, 2},
        {"two_by_three.TXT", 2, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DesignState design;
        MemoryDesignTexts texts;
        CoreSetupHost host(design, texts);
        ASSERT_TRUE(
            OpenSetupFileCommand(VORN_TEST_DATA_DIR "/../../../examples/" + std::string(c.file), design, texts, host));
        EXPECT_EQ(design.NumFactors, c.factors);
        EXPECT_EQ(design.NumVars, c.vars);
        EXPECT_EQ(design.TotalRows, c.total_rows);
        // The last element of the diagonal is 1 only if the matrix was read to the end of its last
        // row.
        EXPECT_EQ(design.CorrMatrix[c.vars][c.vars], 1.0);
        EXPECT_FALSE(texts.BoxText(Box::Seed).empty());
    }
}

}  // namespace
}  // namespace vorn
