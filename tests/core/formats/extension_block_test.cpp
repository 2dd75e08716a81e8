#include "formats/extension_block.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "design/design_names.h"
#include "design/within_factors.h"
#include "formats/setup_file.h"
#include "formats/setup_reader.h"
#include "wizard/core_setup_host.h"

namespace vorn {
namespace {

// Two factors of 2 and 1 levels, two variables, seed on line 46; the save form.
std::string SaveFormFile() {
    std::ifstream in(std::string(VORN_TEST_DATA_DIR) + "/two_factors_save.TXT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SetupFileContents Read(const std::string& text) {
    std::istringstream in(text);
    std::optional<SetupFileContents> contents = ReadSetupFile(in, "study.TXT");
    if (!contents)
        throw std::runtime_error("no setup file");
    return std::move(*contents);
}

struct OpenedDesign {
    DesignState design;
    MemoryDesignTexts texts;
};

void Open(const std::string& text, OpenedDesign& opened) {
    CoreSetupHost host(opened.design, opened.texts);
    ApplySetupFile(Read(text), opened.design, opened.texts, host);
}

std::string Written(const OpenedDesign& opened, SetupForm form) {
    std::ostringstream out;
    WriteSetupFile(out, opened.design, opened.texts, form);
    return out.str();
}

// Names set, written in either form, read back as they were; the file is the one
// written without names with the block appended, so the setup file's own lines, and
// what a reader of them alone takes, stay as they are.
TEST(ExtensionBlockTest, NamesRoundTripAfterTheFilesOwnLines) {
    for (const SetupForm form : {SetupForm::Save, SetupForm::Run}) {
        SCOPED_TRACE(form == SetupForm::Save ? "save" : "run");
        OpenedDesign opened;
        Open(SaveFormFile(), opened);
        const std::string plain = Written(opened, form);
        EXPECT_EQ(plain.find("[VORN"), std::string::npos);

        DesignNames& names = opened.design.Extensions.names;
        names.SetFactor(1, "method");
        names.SetLevel(1, 2, "seminar = small");  // "=" inside a value stays
        names.SetLevel(2, 1, "all");
        names.SetVariable(2,
                          "r\xC3\xA9"
                          "ading");
        names.SetVariable(3, "beyond the variables");  // kept, not written
        const std::string named = Written(opened, form);
        ASSERT_EQ(named.substr(0, plain.size()), plain);
        EXPECT_EQ(named.substr(plain.size()),
                  "[VORN extensions 1]\r\n"
                  "factor 1 name = method\r\n"
                  "factor 1 level 2 label = seminar = small\r\n"
                  "factor 2 level 1 label = all\r\n"
                  "variable 2 name = r\xC3\xA9"
                  "ading\r\n");

        OpenedDesign reopened;
        Open(named, reopened);
        EXPECT_EQ(reopened.design.Extensions.names.Factor(1), "method");
        EXPECT_EQ(reopened.design.Extensions.names.Level(1, 2), "seminar = small");
        EXPECT_EQ(reopened.design.Extensions.names.Level(2, 1), "all");
        EXPECT_EQ(reopened.design.Extensions.names.Variable(2),
                  "r\xC3\xA9"
                  "ading");
        EXPECT_EQ(reopened.design.Extensions.names.Variable(3), "");
        EXPECT_EQ(Written(reopened, form), named);

        // Opening a file without names takes the names away.
        Open(plain, reopened);
        EXPECT_EQ(reopened.design.Extensions, DesignExtensions{});
    }
}

// Every refusal names the file and the line. The file's own lines end at line 46.
TEST(ExtensionBlockTest, ABlockThatCannotBeReadIsRefusedNamingTheLine) {
    struct Case {
        std::string after_seed;
        std::string message;
    };
    const Case cases[] = {
        {"[VORN extensions 2]\r\nvariable 1 name = a\r\n",
         "line 47: the extension block \"[VORN extensions 2]\" comes from another version of VORN; this one reads "
         "\"[VORN extensions 1]\""},
        {"[VORN extensions 1]\r\ncolour = red\r\n", "line 48: \"colour\" is no setting this version of VORN knows"},
        {"[VORN extensions 1]\r\nvariable 01 name = a\r\n",
         "line 48: \"variable 01 name\" is no setting this version of VORN knows"},
        {"[VORN extensions 1]\r\n\r\nvariable 1 name a\r\n",
         "line 49: \"variable 1 name a\" is no setting of the form \"label = value\""},
        {"[VORN extensions 1]\r\nvariable 3 name = a\r\n", "line 48: variable 3 name: the design has 2 variables"},
        {"[VORN extensions 1]\r\nfactor 3 name = a\r\n", "line 48: factor 3 name: the design has 2 factors"},
        {"[VORN extensions 1]\r\nfactor 2 level 2 label = a\r\n",
         "line 48: factor 2 level 2 label: factor 2 has 1 level"},
        {"[VORN extensions 1]\r\nvariable 1 name =\r\n", "line 48: variable 1 name \"\" must not be empty"},
        {"[VORN extensions 1]\r\nvariable 1 name = \"a\"\r\n",
         "line 48: variable 1 name \"\"a\"\" must not hold a double quote"},
        {"[VORN extensions 1]\r\nvariable 1 name = a\r\nvariable 1 name = b\r\n",
         "line 49: variable 1 name is set twice (lines 48 and 49)"},
        {"[VORN extensions 1]\r\nvariable\t1  name = a\r\nvariable 1 name = b\r\n",
         "line 49: variable 1 name is set twice (lines 48 and 49)"},
        {"[VORN extensions 1]\r\nvariable  2 name = score1\r\n",
         "line 48: variable 2 name \"score1\" must differ from the other column names; column score1 is named so too"},
        {"[VORN extensions 1]\r\nvariable 2 name = a\r\nfactor 1 name = a\r\n",
         "line 48: variable 2 name \"a\" must differ from the other column names; factor 1 name is named so too"},
        {"[VORN extensions 1]\r\nvariable 2 name = score1\r\n",
         "line 48: variable 2 name \"score1\" must differ from the other column names; column score1 is named so too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after_seed);
        try {
            static_cast<void>(Read(SaveFormFile() + c.after_seed));
            ADD_FAILURE() << "taken";
        } catch (const SetupFileError& error) {
            EXPECT_EQ(std::string(error.what()), "Setup file \"study.TXT\", " + c.message + ".");
        }
    }
}

// Within factors written after the names, only when declared, read back whole; the
// setup file's own lines, and the data they give, stay those of the design without.
TEST(ExtensionBlockTest, WithinFactorsRoundTripAfterTheNames) {
    OpenedDesign opened;
    Open(SaveFormFile(), opened);
    const std::string plain = Written(opened, SetupForm::Save);
    opened.design.Extensions.names.SetFactor(1, "group");
    const std::string named = Written(opened, SetupForm::Save);
    opened.design.Extensions.within.factors = {{"time", 2, {"pre", ""}}};
    const std::string within = Written(opened, SetupForm::Save);
    ASSERT_EQ(within.substr(0, named.size()), named);
    EXPECT_EQ(within.substr(plain.size()),
              "[VORN extensions 1]\r\n"
              "factor 1 name = group\r\n"
              "within factor 1 name = time\r\n"
              "within factor 1 levels = 2\r\n"
              "within factor 1 level 1 label = pre\r\n");

    OpenedDesign reopened;
    Open(within, reopened);
    EXPECT_EQ(reopened.design.Extensions.within, opened.design.Extensions.within);
    EXPECT_EQ(Written(reopened, SetupForm::Save), within);

    // Without a name the factor is within1; settings in any order read the same.
    const SetupFileContents unnamed = Read(plain +
                                           "[VORN extensions 1]\r\nwithin factor 1 level 2 label = b\r\n"
                                           "within factor 1 levels = 2\r\n");
    ASSERT_EQ(unnamed.extensions.within.factors.size(), 1u);
    EXPECT_EQ(WithinFactorName(unnamed.extensions.within, 1), "within1");
    EXPECT_EQ(unnamed.extensions.within.factors[0].labels, (std::vector<std::string>{"", "b"}));
}

// Refusals of within factors' lines; the design has 2 variables and factor 1 is "group".
TEST(ExtensionBlockTest, WithinFactorsThatCannotBeReadAreRefusedNamingTheLine) {
    struct Case {
        std::string settings;  // from line 49
        std::string message;
    };
    const Case cases[] = {
        {"within factor 1 levels = 3\r\n", "line 49: The within factor's 3 levels need 3 variables; the design has 2"},
        {"within factor 1 levels = 2\r\nwithin factor 2 levels = 2\r\n",
         "line 50: The within factors' 2 x 2 levels need 4 variables; the design has 2"},
        {"within factor 1 levels = 2.0\r\n",
         "line 49: within factor 1 levels must be a whole number from 2 to 36, not \"2.0\""},
        {"within factor 1 levels = 1\r\n",
         "line 49: within factor 1 levels must be a whole number from 2 to 36, not \"1\""},
        {"within factor 4 levels = 2\r\n", "line 49: within factor 4 levels: a design has at most 3 within factors"},
        {"within factor 1 colour = red\r\n",
         "line 49: \"within factor 1 colour\" is no setting this version of VORN knows"},
        {"within factor 1 levels = 2\r\nwithin factor 1 levels = 2\r\n",
         "line 50: within factor 1 levels is set twice (lines 49 and 50)"},
        {"within factor 1 name = time\r\n",
         "line 49: within factor 1 has no levels setting (\"within factor 1 levels\")"},
        {"within factor 2 levels = 2\r\n", "line 49: within factor 2 needs within factor 1 before it"},
        {"within factor 1 levels = 2\r\nwithin factor 1 level 3 label = c\r\n",
         "line 50: within factor 1 level 3 label: within factor 1 has 2 levels"},
        {"within factor 1 levels = 2\r\nwithin factor 1 name = a,b\r\n",
         "line 50: within factor 1 name \"a,b\" must not hold a comma"},
        {"within factor 1 levels = 2\r\nwithin factor 1 name = group\r\n",
         "line 50: within factor 1 name \"group\" must differ from the other factor names; factor 1 name is named so "
         "too"},
        {"within factor 1 level 1 label = x\r\nwithin factor 1 level 2 label = x\r\nwithin factor 1 levels = 2\r\n",
         "line 50: within factor 1 level 2 label \"x\" must differ from the other labels of within factor 1; level 1 "
         "has it too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        try {
            static_cast<void>(Read(SaveFormFile() + "[VORN extensions 1]\r\nfactor 1 name = group\r\n" + c.settings));
            ADD_FAILURE() << "taken";
        } catch (const SetupFileError& error) {
            EXPECT_EQ(std::string(error.what()), "Setup file \"study.TXT\", " + c.message + ".");
        }
    }
}

// Exact samples: one line after the within factors, read back; "no" reads as the
// design without, any other value is refused at its line.
TEST(ExtensionBlockTest, ExactSamplesRoundTripAfterTheWithinFactors) {
    OpenedDesign opened;
    Open(SaveFormFile(), opened);
    const std::string plain = Written(opened, SetupForm::Save);
    opened.design.Extensions.exact_samples = true;
    EXPECT_EQ(Written(opened, SetupForm::Save).substr(plain.size()), "[VORN extensions 1]\r\nexact samples = yes\r\n");
    opened.design.Extensions.within.factors = {{"", 2, {}}};
    const std::string both = Written(opened, SetupForm::Save);
    EXPECT_EQ(both.substr(plain.size()),
              "[VORN extensions 1]\r\nwithin factor 1 levels = 2\r\nexact samples = yes\r\n");
    OpenedDesign reopened;
    Open(both, reopened);
    EXPECT_EQ(reopened.design.Extensions, opened.design.Extensions);

    EXPECT_FALSE(Read(plain + "[VORN extensions 1]\r\nexact samples = no\r\n").extensions.exact_samples);
    try {
        static_cast<void>(Read(plain + "[VORN extensions 1]\r\nexact samples = true\r\n"));
        ADD_FAILURE() << "taken";
    } catch (const SetupFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Setup file \"study.TXT\", line 48: exact samples must be \"yes\" or \"no\", not \"true\".");
    }
}

// Shapes written after the within factors, a skewed variable with both numbers, read
// back whole; either number alone makes a variable skewed, the other 0.
TEST(ExtensionBlockTest, ScoreShapesRoundTrip) {
    OpenedDesign opened;
    Open(SaveFormFile(), opened);
    const std::string plain = Written(opened, SetupForm::Save);
    opened.design.Extensions.names.SetVariable(1, "reading");
    opened.design.Extensions.shapes.At(2) = {true, -0.25, 3};
    opened.design.Extensions.shapes.At(3) = {true, 1, 2};  // beyond the variables: kept, not written
    opened.design.Extensions.shapes.correlations_as_written = true;
    const std::string shaped = Written(opened, SetupForm::Save);
    EXPECT_EQ(shaped.substr(plain.size()),
              "[VORN extensions 1]\r\n"
              "variable 1 name = reading\r\n"
              "variable 2 skewness = -0.25\r\n"
              "variable 2 kurtosis = 3\r\n"
              "correlations = as written\r\n");
    OpenedDesign reopened;
    Open(shaped, reopened);
    EXPECT_EQ(reopened.design.Extensions.shapes.Of(2), (VariableShape{true, -0.25, 3}));
    EXPECT_TRUE(reopened.design.Extensions.shapes.correlations_as_written);
    EXPECT_EQ(Written(reopened, SetupForm::Save), shaped);

    const SetupFileContents one = Read(plain +
                                       "[VORN extensions 1]\r\nvariable 1 kurtosis = 1.5e0\r\n"
                                       "correlations = true scores\r\n");
    EXPECT_EQ(one.extensions.shapes.Of(1), (VariableShape{true, 0, 1.5}));
    EXPECT_FALSE(one.extensions.shapes.Used(0));
    EXPECT_TRUE(one.extensions.shapes.Used(1));
}

TEST(ExtensionBlockTest, ScoreShapesThatCannotBeReadAreRefusedNamingTheLine) {
    struct Case {
        std::string settings;  // from line 48
        std::string message;
    };
    const Case cases[] = {
        {"variable 1 skewness = 1,5\r\n",
         "line 48: variable 1 skewness must be a number written with a point, not \"1,5\""},
        {"variable 1 kurtosis = nan\r\n",
         "line 48: variable 1 kurtosis must be a number written with a point, not \"nan\""},
        {"variable 1 kurtosis = inf\r\n",
         "line 48: variable 1 kurtosis must be a number written with a point, not \"inf\""},
        {"variable 1 kurtosis = 1e999\r\n",
         "line 48: variable 1 kurtosis must be a number written with a point, not \"1e999\""},
        {"variable 1 skewness =\r\n", "line 48: variable 1 skewness must be a number written with a point, not \"\""},
        {"variable 3 skewness = 1\r\n", "line 48: variable 3 skewness: the design has 2 variables"},
        {"variable 1 skewness = 1\r\nvariable 1 skewness = 1\r\n",
         "line 49: variable 1 skewness is set twice (lines 48 and 49)"},
        {"correlations = written\r\n",
         "line 48: correlations must be \"as written\" or \"true scores\", not \"written\""},
        {"variable 1 shape = skewed\r\n", "line 48: \"variable 1 shape\" is no setting this version of VORN knows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        try {
            static_cast<void>(Read(SaveFormFile() + "[VORN extensions 1]\r\n" + c.settings));
            ADD_FAILURE() << "taken";
        } catch (const SetupFileError& error) {
            EXPECT_EQ(std::string(error.what()), "Setup file \"study.TXT\", " + c.message + ".");
        }
    }
}

// The lines before the marker (the run form's trailer) and empty lines in the block
// are skipped; a file with LF line ends reads the same.
TEST(ExtensionBlockTest, TrailerAndEmptyLinesAreSkipped) {
    const std::string file = SaveFormFile() +
                             "\r\n*****\r\nProduct\r\n[VORN EXTENSIONS 1] is no marker\r\n"
                             "[VORN extensions 1]\r\n\r\n  factor 2 name   =  size  \r\n\n";
    EXPECT_EQ(Read(file).extensions.names.Factor(2), "size");
    std::string lf = file;
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.erase(at, 1);
    EXPECT_EQ(Read(lf).extensions.names.Factor(2), "size");
}

// What reading `file` throws; empty when it is taken.
std::string Refusal(const std::string& file) {
    try {
        static_cast<void>(Read(file));
    } catch (const SetupFileError& error) {
        return error.what();
    }
    return {};
}

// Missing values' rules written after the within factors, each variable's lines
// together, and read back whole; a share alone is MCAR in every cell.
TEST(ExtensionBlockTest, MissingValuesRoundTrip) {
    OpenedDesign opened;
    Open(SaveFormFile(), opened);
    const std::string plain = Written(opened, SetupForm::Save);
    opened.design.Extensions.missing.variables = {
        {1, MissingMechanism::Mnar, MissingType::Tail, 0, 0.2, {std::nullopt, 0.1}},
        {2, MissingMechanism::Mar, MissingType::Left, 1, std::nullopt, {0.05, 0.3}},
    };
    const std::string missing = Written(opened, SetupForm::Save);
    ASSERT_EQ(missing.substr(0, plain.size()), plain);
    EXPECT_EQ(missing.substr(plain.size()),
              "[VORN extensions 1]\r\n"
              "variable 1 missing = 0.2\r\n"
              "variable 1 cell 2 missing = 0.1\r\n"
              "variable 1 missing mechanism = MNAR\r\n"
              "variable 1 missing type = TAIL\r\n"
              "variable 2 cell 1 missing = 0.05\r\n"
              "variable 2 cell 2 missing = 0.3\r\n"
              "variable 2 missing mechanism = MAR\r\n"
              "variable 2 missing driver = 1\r\n"
              "variable 2 missing type = LEFT\r\n");

    OpenedDesign reopened;
    Open(missing, reopened);
    EXPECT_EQ(reopened.design.Extensions.missing, opened.design.Extensions.missing);
    EXPECT_EQ(Written(reopened, SetupForm::Save), missing);

    const MissingSettings alone =
        Read(plain + "[VORN extensions 1]\r\nvariable 2 missing = 0.25\r\n").extensions.missing;
    ASSERT_EQ(alone.variables.size(), 1u);
    EXPECT_EQ(alone.variables[0].mechanism, MissingMechanism::Mcar);
    EXPECT_EQ(alone.variables[0].ShareOf(1), 0.25);
    EXPECT_EQ(alone.variables[0].ShareOf(2), 0.25);
}

// Refusals of missing values' lines, naming the line and the field; the design has 2
// variables and 2 cells.
TEST(ExtensionBlockTest, MissingValuesThatCannotBeReadAreRefusedNamingTheLine) {
    struct Case {
        std::string settings;  // from line 48
        std::string message;
    };
    const std::string kShare = "must be a share from 0 up to but not including 1, written with a point, not ";
    const Case cases[] = {
        {"variable 1 missing = 1.0\r\n", "line 48: variable 1 missing " + kShare + "\"1.0\""},
        {"variable 1 missing = -0.1\r\n", "line 48: variable 1 missing " + kShare + "\"-0.1\""},
        {"variable 1 missing = .5\r\n", "line 48: variable 1 missing " + kShare + "\".5\""},
        {"variable 1 missing = 0,5\r\n", "line 48: variable 1 missing " + kShare + "\"0,5\""},
        {"variable 1 missing = 1e-1\r\n", "line 48: variable 1 missing " + kShare + "\"1e-1\""},
        {"variable 1 cell 2 missing = 2\r\n", "line 48: variable 1 cell 2 missing " + kShare + "\"2\""},
        {"variable 3 missing = 0.1\r\n", "line 48: variable 3 missing: the design has 2 variables"},
        {"variable 1 cell 3 missing = 0.1\r\n", "line 48: variable 1 cell 3 missing: the design has 2 cells"},
        {"variable 1 missing colour = red\r\n",
         "line 48: \"variable 1 missing colour\" is no setting this version of VORN knows"},
        {"variable 1 missing = 0.1\r\nvariable 1 missing mechanism = mar\r\n",
         "line 49: variable 1 missing mechanism must be MCAR, MAR or MNAR, not \"mar\""},
        {"variable 1 missing = 0.1\r\nvariable 1 missing mechanism = MNAR\r\nvariable 1 missing type = UP\r\n",
         "line 50: variable 1 missing type must be RIGHT, LEFT, MID or TAIL, not \"UP\""},
        {"variable 1 missing = 0.1\r\nvariable 1 missing mechanism = MAR\r\nvariable 1 missing driver = 3\r\n",
         "line 50: variable 1 missing driver 3: the design has 2 variables"},
        {"variable 1 missing = 0.1\r\nvariable 1 missing mechanism = MAR\r\nvariable 1 missing driver = 1\r\n",
         "line 50: variable 1 missing driver: a variable cannot drive its own missing values under MAR (that is "
         "MNAR)"},
        {"variable 1 missing = 0.1\r\nvariable 1 missing mechanism = MAR\r\n",
         "line 49: variable 1 missing mechanism MAR needs a driver (\"variable 1 missing driver\")"},
        {"variable 1 missing = 0.1\r\nvariable 1 missing driver = 2\r\n",
         "line 49: variable 1 missing driver: only MAR has a driver; MCAR has none"},
        {"variable 1 missing = 0.1\r\nvariable 1 missing type = LEFT\r\n",
         "line 49: variable 1 missing type: MCAR has no type"},
        {"variable 2 cell 1 missing = 0.1\r\n",
         "line 48: variable 2 has no missing share for cell 2 (\"variable 2 missing\" or \"variable 2 cell 2 "
         "missing\")"},
        {"variable 2 missing = 0.1\r\nvariable 2 missing = 0.2\r\n",
         "line 49: variable 2 missing is set twice (lines 48 and 49)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(Refusal(SaveFormFile() + "[VORN extensions 1]\r\n" + c.settings),
                  "Setup file \"study.TXT\", " + c.message + ".");
    }
}

}  // namespace
}  // namespace vorn
