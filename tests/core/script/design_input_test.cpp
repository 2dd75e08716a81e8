/*
 * Checks the path from a design written in code to a setup file, to generated data and to the
 * population's true figures. BuildDesign turns a DesignInput into a Design or throws InputError;
 * WriteSetup saves it, and ReadSetup and DescribeDesign lead back to a DesignInput. Most tests
 * start from TwoByThree, which matches an example file byte for byte, and change one thing in it,
 * so a difference in the saved text or the message comes from that change. Generate is held
 * against the files RunBatch writes, and Truth against figures worked out by hand.
 */
#include "script/design_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "batch/batch.h"
#include "formats/setup_reader.h"
#include "numeric/number_text.h"

namespace {

namespace fs = std::filesystem;
using vorn::BuildDesign;
using vorn::DesignInput;

const fs::path kExamples = fs::path(VORN_TEST_DATA_DIR) / ".." / ".." / ".." / "examples";

// Binary mode keeps the CR LF line ends, which the comparisons count on. A file that cannot be
// opened gives an empty text rather than an error, so a caller that needs the file has to check
// for that.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// examples/two_by_three.TXT as code: 2 x 3 cells, three variables, one without limits.
DesignInput TwoByThree() {
    // Each variable lists name, mean, SD, reliability, decimals, minimum and maximum. The empty
    // names stand for the defaults score1 to score3.
    DesignInput input;
    input.title = "2 x 3 design: teaching method by class size, three measures";
    input.factor_levels = {2, 3};
    input.variables = {{"", 20, 4, 0.8, 1, 0.0, 40.0},
                       {"", 3.5, 0.8, 0.7, 2, 1.0, 5.0},
                       {"", 100, 15, 1, 0, std::nullopt, std::nullopt}};
    input.correlations = {{1, 0.5, 0.3}, {0.5, 1, 0.4}, {0.3, 0.4, 1}};
    // Row c holds the means of the cell at level c / 3 + 1 of factor 1 and c % 3 + 1 of factor 2,
    // so row 3 is cell (2, 1). The loop runs downwards: input.cells[0] is cell (2, 3) and
    // input.cells[5] is cell (1, 1). Tests that change a single cell rely on this.
    const double means[6][3] = {{18, 3.2, 95}, {20, 3.5, 100}, {22, 3.8, 105},
                                {19, 3.3, 98}, {21, 3.6, 102}, {24, 4.1, 110}};
    // Given in another order than the cell editor's, which the levels sort out.
    for (int c = 5; c >= 0; --c)
        input.cells.push_back({{c / 3 + 1, c % 3 + 1}, 20, {means[c][0], means[c][1], means[c][2]}});
    input.seed = 777;
    return input;
}

// Gives each test a folder of its own that is gone afterwards. The process id in its name keeps
// test processes running at the same time out of each other's files.
class DesignInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vorn_design_input_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes to the same saved.TXT each time, replacing the last one. Several tests read that file
    // again afterwards, so it must hold the design they saved last.
    std::string Saved(const vorn::Design& design) const {
        const fs::path path = folder_ / "saved.TXT";
        vorn::WriteSetup(design, path.string());
        return FileText(path);
    }

    fs::path folder_;
};

TEST_F(DesignInputTest, DesignInCodeSavesAsTheExampleFileAndReadsBack) {
    const std::string example = FileText(kExamples / "two_by_three.TXT");
    // Without this a missing example would show up only as a puzzling difference between texts.
    ASSERT_FALSE(example.empty());
    EXPECT_EQ(Saved(BuildDesign(TwoByThree())), example);

    // Read, described and built again: the same file.
    const DesignInput read = vorn::ReadSetup((kExamples / "two_by_three.TXT").string());
    EXPECT_EQ(read.factor_levels, (std::vector<int>{2, 3}));
    ASSERT_EQ(read.variables.size(), 3U);
    // The design was given without names; reading fills in the default.
    EXPECT_EQ(read.variables[0].name, "score1");
    EXPECT_FALSE(read.variables[2].min.has_value());
    EXPECT_EQ(read.cells[3].levels, (std::vector<int>{2, 1}));  // factor 1 varies slowest
    EXPECT_EQ(read.cells[3].means, (std::vector<double>{19, 3.3, 98}));
    EXPECT_EQ(read.seed, 777);
    EXPECT_EQ(Saved(BuildDesign(read)), example);
}

// Names reach the setup file's block and the generated columns, and come back from the
// file; the file without its block is the example's, so the names change nothing else.
TEST_F(DesignInputTest, NamesSaveAndReadBack) {
    DesignInput input = TwoByThree();
    input.variables[0].name = "reading";
    input.variables[1].name = "score2";  // its default: no name
    input.factor_names = {"method", ""};
    // An empty list leaves factor 2 without labels. It comes back from the file as one empty
    // string per level, three here.
    input.level_labels = {{"lecture", "seminar"}, {}};
    const vorn::Design design = BuildDesign(input);
    const std::string saved = Saved(design);
    const std::string example = FileText(kExamples / "two_by_three.TXT");
    // Must stop the test on failure: if the saved text were shorter than the example, substr below
    // would throw for a start past its end.
    ASSERT_EQ(saved.substr(0, example.size()), example);
    EXPECT_EQ(saved.substr(example.size()),
              "[VORN extensions 1]\r\nfactor 1 name = method\r\nfactor 1 level 1 label = lecture\r\n"
              "factor 1 level 2 label = seminar\r\nvariable 1 name = reading\r\n");

    const DesignInput read = vorn::ReadSetup((folder_ / "saved.TXT").string());
    EXPECT_EQ(read.variables[0].name, "reading");
    EXPECT_EQ(read.variables[1].name, "score2");
    EXPECT_EQ(read.factor_names, (std::vector<std::string>{"method", ""}));
    EXPECT_EQ(read.level_labels, (std::vector<std::vector<std::string>>{{"lecture", "seminar"}, {"", "", ""}}));
    vorn::Design again = BuildDesign(read);
    EXPECT_EQ(Saved(again), saved);
    // Columns come factors first, then variables, and whatever has no name of its own gets its
    // default, such as factor2.
    EXPECT_EQ(vorn::Generate(again, 5).names,
              (std::vector<std::string>{"method", "factor2", "reading", "score2", "score3"}));
}

// A setup file with missing values is refused rather than read without them.
TEST_F(DesignInputTest, SetupFileWithMissingValuesIsRefused) {
    const fs::path path = folder_ / "missing.TXT";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and
    // ReadSetup finds the whole file.
    std::ofstream(path, std::ios::binary)
        << FileText(kExamples / "two_by_three.TXT") << "[VORN extensions 1]\r\nvariable 1 missing = 0.2\r\n";
    try {
        static_cast<void>(vorn::ReadSetup(path.string()));
        ADD_FAILURE() << "taken";
    } catch (const vorn::InputError& error) {
        EXPECT_EQ(std::string(error.what()), "Setup file \"" + path.string() +
                                                 "\": its missing values cannot be made from R or Python; "
                                                 "vorn-batch makes them.");
    }
}

// Within factors reach the block after the names and come back from the file; the
// data are those of the design without them.
TEST_F(DesignInputTest, WithinFactorsSaveAndReadBack) {
    DesignInput input = TwoByThree();
    // One within factor of 3 levels takes up the 3 variables. The empty middle label gets no line
    // in the block, yet it must come back in its place so that "follow" stays with level 3.
    input.within = {{"time", 3, {"pre", "", "follow"}}};
    vorn::Design design = BuildDesign(input);
    const std::string saved = Saved(design);
    const std::string example = FileText(kExamples / "two_by_three.TXT");
    ASSERT_EQ(saved.substr(0, example.size()), example);
    EXPECT_EQ(saved.substr(example.size()),
              "[VORN extensions 1]\r\nwithin factor 1 name = time\r\nwithin factor 1 levels = 3\r\n"
              "within factor 1 level 1 label = pre\r\nwithin factor 1 level 3 label = follow\r\n");
    const DesignInput read = vorn::ReadSetup((folder_ / "saved.TXT").string());
    EXPECT_EQ(read.within, input.within);
    vorn::Design again = BuildDesign(read);
    EXPECT_EQ(Saved(again), saved);
    vorn::Design plain = BuildDesign(TwoByThree());
    // Both designs are generated from seed 5, so equal columns show that the within factor only
    // describes the variables and does not touch the draws.
    EXPECT_EQ(vorn::Generate(again, 5).columns, vorn::Generate(plain, 5).columns);

    // A default name given is no name.
    input.within = {{"within1", 3, {}}};
    EXPECT_EQ(DescribeDesign(BuildDesign(input)).within, (std::vector<vorn::WithinFactor>{{"", 3, {}}}));
}

TEST_F(DesignInputTest, CorrelationFormsGiveTheSameDesign) {
    // In order: the full matrix, the lower triangle with its diagonal, the triangle without the
    // diagonal but with an empty first row, and the same without that row. The last has 2 rows for
    // 3 variables, so the number of rows alone does not say how many variables there are.
    const std::vector<std::vector<std::vector<double>>> forms = {
        {{1, 0.5, 0.3}, {0.5, 1, 0.4}, {0.3, 0.4, 1}},
        {{1}, {0.5, 1}, {0.3, 0.4, 1}},
        {{}, {0.5}, {0.3, 0.4}},
        {{0.5}, {0.3, 0.4}},
    };
    const std::string expected = FileText(kExamples / "two_by_three.TXT");
    for (const auto& form : forms) {
        SCOPED_TRACE(form.size());
        DesignInput input = TwoByThree();
        input.correlations = form;
        EXPECT_EQ(Saved(BuildDesign(input)), expected);
    }
}

TEST_F(DesignInputTest, DefaultsAreTheEditorsAndDescribedBack) {
    DesignInput input;
    input.factor_levels = {1};
    // The 1.9 decimals are given on purpose to show that they are cut to 1, not rounded to 2.
    input.variables = {{"height", 170, 10, 1, 1.9, std::nullopt, std::nullopt}};
    input.cells = {{{1}, 5, {}}};
    const vorn::Design design = BuildDesign(input);
    const DesignInput described = vorn::DescribeDesign(design);
    EXPECT_EQ(described.variables[0].name, "height");
    EXPECT_EQ(described.variables[0].decimals, 1);                  // truncated as the editor reads it
    EXPECT_EQ(described.cells[0].means, std::vector<double>{170});  // an empty mean is the variable's
    EXPECT_EQ(described.correlations, (std::vector<std::vector<double>>{{1}}));
    EXPECT_FALSE(described.seed.has_value());
}

TEST_F(DesignInputTest, NumbersKeepEveryDigit) {
    DesignInput input = TwoByThree();
    input.variables[2].mean = 0.1 + 0.2;  // 0.30000000000000004
    input.cells[0].means[2] = 1e-7;
    const vorn::Design design = BuildDesign(input);
    // PopMean counts from 1, so variables[2] is found at index 3. The comparison is exact: a value
    // that had passed through a rounded text would fail it.
    EXPECT_EQ(design.State().VarParams.PopMean[3], 0.1 + 0.2);
    EXPECT_EQ(vorn::DescribeDesign(design).cells[5].means[2], 1e-7);  // the cell given first is the last
}

// Each case breaks one thing of the two-by-three design; the message is the one the
// windows show for it (or, for an input of the wrong shape, the design's own).
TEST_F(DesignInputTest, RefusesBadDesignsWithTheEditorsMessages) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        // Works on a fresh copy of the two-by-three design, so no case sees another's change.
        std::function<void(DesignInput&)> change;
        std::string message;
    };
    // Messages name cells by their place in the design, not by the order given: cells[1] is cell
    // (2, 2), which is row 5. For the total, 2901 cases in one cell and 20 in each of the other
    // five make 3001, one past the maximum. The name score1 clashes although no variable was given
    // it, since it is variable 1's default.
    const std::vector<Case> cases = {
        {"four factors",
         [](DesignInput& s) {
             // The product of the levels is still 6, the number of cells given. The number of
             // factors is reported, not that the cells name only two levels.
             s.factor_levels = {2, 3, 1, 1};
         },
         "You must enter an appropriate integer value for the NUMBER OF FACTORS; that is, the number of FACTORS "
         "must be 1-3."},
        {"no variables", [](DesignInput& s) { s.variables.clear(); },
         "You must enter an appropriate integer value for the NUMBER OF VARIABLES; that is, the number of "
         "VARIABLES must be 1-36."},
        {"negative SD", [](DesignInput& s) { s.variables[1].sd = -1; },
         "At least one of the Standard deviations is not valid"},
        {"reliability 0", [](DesignInput& s) { s.variables[0].reliability = 0; },
         "At least one of the Reliability values is not valid"},
        {"minimum at the mean", [](DesignInput& s) { s.variables[0].min = 20; },
         "At least one of the Min Score values is not valid"},
        {"NaN mean", [nan](DesignInput& s) { s.variables[0].mean = nan; }, "'nan' is not a valid floating point value"},
        {"correlation above 1",
         [](DesignInput& s) {
             // The triangle without its diagonal, so the 1.5 is the correlation of variable 3 with
             // variable 1.
             s.correlations = {{0.5}, {1.5, 0.4}};
         },
         "At least one correlation is not valid"},
        {"three levels of factor 3",
         [](DesignInput& s) {
             // Three levels suit factor 2 but not factor 3, which takes at most 2: the limit
             // depends on the factor's place.
             s.factor_levels = {2, 3, 3};
         },
         "You must enter an appropriate integer value for the NUMBER OF LEVELS; that is, the number of LEVELS "
         "for Factor 3 must be 1-2."},
        {"a fraction of a case", [](DesignInput& s) { s.cells[1].n = 2.5; },
         "CELL SIZE in row 5 (2.5) is not valid.  Enter a whole number of cases\n \nCell sizes must be whole "
         "numbers from 0 up"},
        {"too many cases", [](DesignInput& s) { s.cells[0].n = 2901; },
         "TOTAL SAMPLE SIZE (3001) is too large.  Reduce some of the cell sizes\n \nMaximum total sample size is "
         "3000"},
        {"title of two lines", [](DesignInput& s) { s.title = "first\nsecond"; },
         "The title must be one line; it holds a line break."},
        {"name used twice", [](DesignInput& s) { s.variables[2].name = "score1"; },
         "The variable name \"score1\" is used twice or names another column (replication, seed, factor1 to "
         "factor3)."},
        {"asymmetric", [](DesignInput& s) { s.correlations[2][1] = 0.2; },
         "The correlation matrix is not symmetric: row 3, column 2 holds 0.2 and row 2, column 3 holds 0.4."},
        {"a covariance matrix", [](DesignInput& s) { s.correlations[1][1] = 4; },
         "The correlation matrix must have 1 on its diagonal; row 2 has 4."},
        {"ragged matrix", [](DesignInput& s) { s.correlations[1] = {0.5}; },
         "The correlations must be the 3 x 3 matrix or its lower triangle; its rows have 3, 1, 3 numbers."},
        {"cell missing", [](DesignInput& s) { s.cells.pop_back(); },
         "The cell (1, 1) is missing: give every cell of the design once."},
        {"cell twice", [](DesignInput& s) { s.cells[1].levels = s.cells[0].levels; },
         "The cell (2, 3) is given twice."},
        {"cell outside the levels",
         [](DesignInput& s) {
             // Both numbers are levels found in this design, but factor 1 stops at 2, so each
             // level is checked against its own factor.
             s.cells[0].levels = {3, 1};
         },
         "The cell (3, 1) is not in the design: a cell gives the level of each of the 2 factors, within the "
         "factors' levels."},
        {"means short", [](DesignInput& s) { s.cells[0].means.pop_back(); },
         "The cell (2, 3) has 2 means for 3 variables."},
        {"a bad name", [](DesignInput& s) { s.variables[1].name = "a,b"; },
         "Variable 2 name \"a,b\" must not hold a comma."},
        {"a factor named as a variable",
         [](DesignInput& s) {
             // Factors and variables share one set of column names. The variable is the one
             // refused, and the message points to the factor as the holder of the name.
             s.factor_names = {"", "x"};
             s.variables[0].name = "x";
         },
         "Variable 1 name \"x\" must differ from the other column names; factor 2 name is named so too."},
        {"factor names short", [](DesignInput& s) { s.factor_names = {"method"}; },
         "The factor names must be one per factor: 1 names for 2 factors."},
        {"level labels short",
         [](DesignInput& s) {
             // The empty list for factor 1 is accepted as no labels; a list that is given must
             // cover every level, and factor 2 has 3.
             s.level_labels = {{}, {"small", "large"}};
         },
         "The level labels of factor 2 must be one per level: 2 labels for 3 levels."},
        {"level labels twice",
         [](DesignInput& s) {
             s.level_labels = {{"same", "same"}, {}};
         },
         "Factor 1 level 2 label \"same\" must differ from the other labels of factor 1; level 1 has it too."},
        {"within levels that do not fit",
         [](DesignInput& s) {
             // Two within factors of 2 levels make 4 combinations, each needing a variable of its
             // own, and there are only 3.
             s.within = {{"", 2, {}}, {"", 2, {}}};
         },
         "The within factors' 2 x 2 levels need 4 variables; the design has 3."},
        {"within labels short",
         [](DesignInput& s) {
             // A level without a label has to be given as an empty string, as in the test that
             // saves within factors; a shorter list is refused.
             s.within = {{"time", 3, {"pre"}}};
         },
         "The level labels of within factor 1 must be one per level: 1 labels for 3 levels."},
        {"a within factor named as a between factor",
         [](DesignInput& s) {
             // Within and between factors must differ in name from each other too, not just among
             // themselves.
             s.factor_names = {"time", ""};
             s.within = {{"time", 3, {}}};
         },
         "Within factor 1 name \"time\" must differ from the other factor names; factor 1 name is named so too."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignInput input = TwoByThree();
        c.change(input);
        try {
            (void)BuildDesign(input);
            ADD_FAILURE() << "accepted";
        } catch (const vorn::InputError& error) {
            // The whole message is compared, so a case also fails when the design is refused for
            // another reason than the one it breaks.
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

// A saved file always opens again: a title that takes the file past what ReadSetup
// reads is refused before anything is written, and every title up to it reads back.
TEST_F(DesignInputTest, SavedFilesAreNeverLargerThanTheReaderTakes) {
    DesignInput input = TwoByThree();
    input.title.clear();
    // The size of the file apart from its title. Each byte of title adds one byte to the file, so
    // a title of `longest` bytes fills it exactly to kMaxSetupFileBytes.
    const std::size_t rest = Saved(BuildDesign(input)).size();
    // The folder has to be empty from here on, because the refused case ends by checking that
    // nothing at all is left in it.
    fs::remove(folder_ / "saved.TXT");
    // Guards the subtraction below, which would otherwise go negative and turn into a huge size.
    ASSERT_LT(rest, vorn::kMaxSetupFileBytes);
    const std::size_t longest = static_cast<std::size_t>(vorn::kMaxSetupFileBytes) - rest;

    struct Case {
        const char* what;
        std::string title;
        bool written;
    };
    // The first title gives its length, 6 + 1 + 5 = 12, because a string made from the bare
    // literal would end at the NUL. The refused title must come after written ones, so that the
    // removal in the loop is what clears their file.
    const std::vector<Case> cases = {
        {"a NUL byte", std::string("before\0after", 12), true},
        {"at the limit", std::string(longest, 't'), true},
        {"one byte over", std::string(longest + 1, 't'), false},
    };
    const fs::path path = folder_ / "title.TXT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the case before, so the check that no file exists speaks for this
        // case alone.
        fs::remove(path);
        input.title = c.title;
        // Stands outside the try block: the design itself is accepted with any of these titles,
        // and only writing it can refuse.
        const vorn::Design design = BuildDesign(input);
        if (c.written) {
            vorn::WriteSetup(design, path.string());
            EXPECT_EQ(vorn::ReadSetup(path.string()).title, c.title);
            continue;
        }
        try {
            vorn::WriteSetup(design, path.string());
            ADD_FAILURE() << "accepted";
        } catch (const vorn::InputError& error) {
            EXPECT_EQ(error.Message(), "The title is too long: the setup file would hold " +
                                           std::to_string(vorn::kMaxSetupFileBytes + 1) +
                                           " bytes, more than the 64 MiB a setup file may hold.");
        }
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(fs::is_empty(folder_)) << "a temporary file was left";
    }
}

TEST_F(DesignInputTest, MatrixTheGeneratorCannotReproduceNeedsConsent) {
    DesignInput input = TwoByThree();
    // Variables 2 and 3 both follow variable 1 closely, so they cannot also run against each
    // other. The determinant is 1 - 2 * 0.729 - 3 * 0.81 = -2.888, and a correlation matrix cannot
    // have a negative one.
    input.correlations = {{0.9}, {0.9, -0.9}};
    try {
        (void)BuildDesign(input);
        ADD_FAILURE() << "accepted";
    } catch (const vorn::InputError& error) {
        EXPECT_NE(error.Message().find("Var02 with Var03: requested -0.9000"), std::string::npos) << error.Message();
    }
    input.allow_inexact_correlations = true;
    // Consent lets the design through but does not silence it: the pair is still named in the
    // warning.
    EXPECT_NE(BuildDesign(input).Warning().find("Var02 with Var03"), std::string::npos);
}

// vorn-batch -s 41 -n 3 --combined on the example, read back field by field.
TEST_F(DesignInputTest, GenerateGivesTheNumbersOfTheBatchFiles) {
    vorn::BatchOptions options;
    options.setup_path = (kExamples / "two_by_three.TXT").string();
    options.output_path = (folder_ / "study.TXT").string();
    // With a count of 3 the data sets use the seeds 41, 42 and 43.
    options.seed_text = "41";
    options.count = 3;
    options.combined_path = (folder_ / "all.csv").string();
    options.quiet = true;
    // Drops reports and progress but turns an error message into a test failure, so the reason is
    // shown and not just the status.
    struct Quiet final : vorn::BatchSink {
        void Report(const std::string&) override {}
        void Error(const std::string& message) override { ADD_FAILURE() << message; }
        void Progress(long long, long long) override {}
    } sink;
    ASSERT_EQ(vorn::RunBatch(options, sink), vorn::BatchStatus::Success);

    vorn::Design design = BuildDesign(vorn::ReadSetup(options.setup_path));
    // Generate takes the seed as an argument and works on the design it is handed, so the text
    // saved before and after shows whether the design's own seed of 777 survives.
    const std::string saved_before = Saved(design);
    const vorn::GeneratedColumns data = vorn::Generate(design, 41, 3);
    EXPECT_EQ(Saved(design), saved_before);  // the seed box is given back

    std::istringstream combined(FileText(*options.combined_path));
    std::string line;
    std::getline(combined, line);
    std::string header;
    for (const std::string& name : data.names)
        header += (header.empty() ? "" : ",") + name;
    // getline removes only the LF, so the CR of the file's line end is still there.
    EXPECT_EQ(line, header + "\r");
    std::size_t row = 0;
    while (std::getline(combined, line)) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        std::istringstream fields(line);
        std::string field;
        for (std::size_t k = 0; std::getline(fields, field, ','); ++k) {
            // These two checks must stop the test, since the comparison below indexes by column
            // and row and would read past the end.
            ASSERT_LT(k, data.columns.size());
            ASSERT_LT(row, data.Rows());
            // Compared exactly, without a tolerance: the generated columns hold the very numbers
            // the file's text stands for.
            EXPECT_EQ(data.columns[k][row], vorn::ParseReal(field, '.').value()) << "row " << row << " " << k;
        }
        ++row;
    }
    // 3 data sets of 6 cells with 20 cases each make 360 rows.
    EXPECT_EQ(row, 360U);
    EXPECT_EQ(data.Rows(), 360U);

    // One data set: no replication columns, the same rows as the second data set above.
    const vorn::GeneratedColumns one = vorn::Generate(design, 42);
    ASSERT_EQ(one.names.front(), "factor1");
    // Without the two leading replication columns, column 4 here is column 6 there, score3 in
    // both. A data set has 120 rows, so rows 120 to 239 are the second set, made with seed 42.
    EXPECT_EQ(one.columns[4], std::vector<double>(data.columns[6].begin() + 120, data.columns[6].begin() + 240));
}

TEST_F(DesignInputTest, SeedsAreCheckedAsTheBatchChecksThem) {
    vorn::Design design = BuildDesign(TwoByThree());
    const struct {
        // Wider than the seeds allowed, because the last seed can pass the limit when the first
        // does not: 2147483647 with 2 data sets would end at 2147483648.
        long long seed;
        long long replications;
        const char* message;
    } cases[] = {
        {0, 1, "The seed must be a whole number from 1 to 2147483647, not \"0\"."},
        {-5, 1, "The seed must be a whole number from 1 to 2147483647, not \"-5\"."},
        {2147483647, 2, "The seeds 2147483647 to 2147483648 of 2 data sets must lie from 1 to 2147483647."},
        {1, 0, "The count must be from 1 to 2147483647."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            (void)vorn::Generate(design, c.seed, c.replications);
            ADD_FAILURE() << "accepted";
        } catch (const vorn::InputError& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

TEST_F(DesignInputTest, TruthStatesThePopulation) {
    const std::vector<vorn::TruthRow> rows = vorn::Truth(BuildDesign(TwoByThree()));
    // Returns a copy of the first row that matches all four keys. A 0 means the key does not
    // apply: variable 0 for the cell size, cell 0 for a correlation, variable2 0 for anything that
    // is not about a pair.
    const auto find = [&rows](const std::string& statistic, int cell, int variable, int variable2 = 0) {
        for (const vorn::TruthRow& row : rows)
            if (row.statistic == statistic && row.cell == cell && row.variable == variable &&
                row.variable2 == variable2)
                return row;
        ADD_FAILURE() << statistic << " " << cell << " " << variable;
        return vorn::TruthRow{};
    };
    // Cell 4 is (2, 1): mean 19 on variable 1, SD 4 / sqrt(0.8), limits 0 and 40.
    const vorn::TruthRow n = find("n", 4, 0);
    // The third level is 0 because the design has no factor 3.
    EXPECT_EQ(n.levels, (std::array<int, 3>{2, 1, 0}));
    EXPECT_EQ(n.requested, 20);
    EXPECT_EQ(n.expected, 20);
    // Reliability is the true share of the variance, so the scores' variance is 16 / 0.8 = 20 and
    // their SD about 4.47, not the 4 entered.
    const double sd = 4 / std::sqrt(0.8);
    EXPECT_EQ(find("mean", 4, 1).requested, 19);
    EXPECT_NEAR(find("sd", 4, 1).requested.value(), sd, 1e-12);
    // Written with 1 decimal, the scores below 0.05 are the file's zeros.
    const double low = 0.5 * std::erfc((19 - 0.05) / sd / std::sqrt(2.0));
    // The normal lower tail, written with erfc to stay accurate this far out: 0.05 lies about 4.24
    // SDs below the mean of 19.
    EXPECT_NEAR(find("share_at_min", 4, 1).expected.value(), low, 1e-12);
    EXPECT_FALSE(find("share_at_min", 4, 1).requested.has_value());
    // Variable 3 has no limits: its expected figures are the requested ones but for the
    // rounding to whole numbers, which adds 1 / 12 to the variance; no shares.
    EXPECT_NEAR(find("sd", 6, 3).expected.value(), std::sqrt(225 + 1.0 / 12), 1e-9);
    // rfind with position 0 looks only at the start of the text, so this catches every statistic
    // whose name begins with "share".
    for (const vorn::TruthRow& row : rows)
        EXPECT_FALSE(row.variable == 3 && row.statistic.rfind("share", 0) == 0);
    // The pair's correlation times the root of the reliabilities.
    const vorn::TruthRow r = find("r", 0, 2, 3);
    // 0.4 * sqrt(0.7) is about 0.335: unreliable scores correlate less than the true values the
    // matrix describes.
    EXPECT_NEAR(r.requested.value(), 0.4 * std::sqrt(0.7 * 1.0), 1e-12);
    // Figures over data sets: c4(20) = 0.98693426752465474 (R: sqrt(2 / 19) *
    // exp(lgamma(10) - lgamma(9.5))) times the expected SD for the uncensored variable 3
    // in its cells of 20; nothing for the censored variable 1.
    EXPECT_NEAR(find("sd_sample_mean", 6, 3).expected.value(), 0.98693426752465474 * find("sd", 6, 3).expected.value(),
                1e-12);
    // Variable 1 has limits, so the factor for normal samples does not hold for it and the figure
    // is left empty rather than approximated.
    EXPECT_FALSE(find("sd_sample_mean", 4, 1).expected.has_value());
    EXPECT_FALSE(find("sd_se", 4, 1).requested.has_value());
    // Every pair has a censored variable.
    EXPECT_FALSE(find("r_sample_mean", 0, 2, 3).expected.has_value());
    // Variable 3 has no limits, but one censored partner is enough to leave the pair's figure
    // empty.
    EXPECT_FALSE(find("r_se", 0, 1, 3).expected.has_value());
    // Pins the end of the table: the figures on correlations over data sets come last.
    EXPECT_EQ(rows.back().statistic, "r_se");
}

}  // namespace
