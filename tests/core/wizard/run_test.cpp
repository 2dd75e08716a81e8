#include "wizard/run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "numeric/random_source.h"
#include "platform/bounded_read.h"
#include "platform/whole_file_writer.h"
#include "support/run_recorder.h"
#include "support/writers_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

using testing::FileText;
using testing::RecorderHost;

// Open file descriptors of this process, to see that no run leaves a file open.
int OpenFileCount() {
#ifdef _WIN32
    // Under wine /proc/self/fd lists wine's own descriptors, not the program's handles.
    return 0;
#endif
    const fs::path fds = "/proc/self/fd";
    if (!fs::exists(fds))
        return 0;
    return static_cast<int>(std::distance(fs::directory_iterator(fds), fs::directory_iterator()));
}

const AboutCaptions kAbout{testing::kProduct, testing::kNotice, testing::kContact};

// Runs the worked example with its files in a fresh folder of its own.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("vorn_run_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        design_ = testing::WorkedExampleDesign();
        design_->Seed = 0;
        texts_ = testing::WorkedExampleTexts();
        SetNames(folder_ / "data.csv", folder_ / "info.txt", folder_ / "setup.txt");
    }

    void TearDown() override { fs::remove_all(folder_); }

    void SetNames(const fs::path& data, const fs::path& info, const fs::path& setup) {
        design_->DataFileName = data.string();
        design_->InfoFileName = info.string();
        design_->SetupFileName = setup.string();
    }

    bool Run() { return RunGeneration(*design_, texts_, kAbout, host_); }

    // The three files' texts after a run with `seed_text`.
    std::vector<std::string> RunFiles(const std::string& seed_text) {
        texts_.SetBoxText(Box::Seed, seed_text);
        EXPECT_TRUE(Run()) << seed_text;
        return {FileText(design_->DataFileName), FileText(design_->InfoFileName), FileText(design_->SetupFileName)};
    }

    static inline int counter_ = 0;
    fs::path folder_;
    std::unique_ptr<DesignState> design_;
    MemoryDesignTexts texts_;
    RecorderHost host_;
};

TEST(SeedFromTextTest, TruncatesAndKeepsTheLow32Bits) {
    struct Case {
        const char* text;
        char separator;
        std::optional<Int32> seed;
    };
    const Case cases[] = {
        {"12.7", '.', 12},
        {"-3.9", '.', -3},
        {"12,7", ',', 12},
        {"12.7", ',', std::nullopt},
        {"4294967297", '.', 1},
        {"2147483648", '.', INT32_MIN},
        {"-2147483648", '.', INT32_MIN},
        {"1e3", '.', 1000},
        {"0.9", '.', 0},
        {"9223372036854775807", '.', -1},  // 2^63 - 1: low 32 bits all set
        {"-9223372036854775808", '.', 0},  // -2^63 still fits
        {"9223372036854775808", '.', std::nullopt},
        // Read at a 64-bit mantissa: 5 - 1e-20 lies within half a unit (2^-62) of 5, and
        // 2^63 - 0.1 rounds to 2^63 (the unit below it is 0.5), on every machine.
        {"4.99999999999999999999", '.', 5},
        {"9223372036854775807.9", '.', std::nullopt},
        {"1e19", '.', std::nullopt},
        {"", '.', std::nullopt},
        {"abc", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SeedFromText(c.text, c.separator), c.seed);
    }
}

TEST(RunMessageTest, NamesTheDefaultFiles) {
    const auto design = std::make_unique<DesignState>();
    EXPECT_EQ(RunMessage(*design),
              "JUST A REMINDER...\r\n\r\n\r\n"
              "VORN Data was saved in file: VORN.TXT\r\n\r\n\r\n"
              "VORN Generation Information was saved in file: VORN_INFO.TXT\r\n\r\n\r\n"
              "VORN Setup Information was saved in file: VORN_SETUP.TXT\r\n");
}

TEST_F(RunTest, WorkedExampleEndToEnd) {
    texts_.SetBoxText(Box::Title, "End to end");
    ASSERT_TRUE(Run()) << (host_.errors.empty() ? "" : host_.errors[0]);

    EXPECT_TRUE(host_.errors.empty());
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0], RunMessage(*design_));
    EXPECT_EQ(design_->Seed, 1);
    EXPECT_EQ(design_->Title, "End to end");
    EXPECT_EQ(design_->ProductLine, testing::kProduct);
    EXPECT_EQ(design_->ContactLine, testing::kContact);

    EXPECT_EQ(FileText(design_->DataFileName),
              "factor1,score1,score2\r\n"
              "1,40.17,74.6\r\n"
              "1,41.44,103.4\r\n"
              "1,52.14,92.4\r\n");
    const std::string report = FileText(design_->InfoFileName);
    EXPECT_EQ(report.substr(0, 14), "End to end\r\n\r\n");
    EXPECT_NE(report.find("The Generator Seed: 1\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\n   1  40.17  74.6\r\n   1  41.44 103.4\r\n   1  52.14  92.4\r\n\r\n"
                          "*********************************************************\r\n"
                          "Product (Version 9.9)\r\n\u00a9 2001-2002 Someone\r\nContact: someone@example.org\r\n"),
              std::string::npos);
    EXPECT_EQ(FileText(design_->SetupFileName),
              "VORN Input File\r\n"
              "===================Title for Setupput\r\n"
              "End to end\r\n"
              "===================Number of Factors\r\n1\r\n"
              "===================Number of Variables\r\n2\r\n"
              "====================VAR 1\r\n50\r\n10\r\n1\r\n2\r\n\r\n\r\n"
              "====================VAR 2\r\n100\r\n15\r\n0.8\r\n1\r\n\r\n\r\n"
              "====================CORRELATIONS\r\n"
              "  1.0000  0.5000\r\n"
              "  0.5000  1.0000\r\n"
              "===================Number of Levels 1\r\n1\r\n"
              "===================Number of Levels 2\r\n\r\n"
              "===================Number of Levels 3\r\n\r\n"
              "===================Total Rows\r\n2\r\n"
              "===================Total Columns\r\n4\r\n"
              "====================CELL 1\r\n3\r\n50\r\n100\r\n"
              "===================Seed\r\n1\r\n"
              "\r\n"
              "*********************************************************\r\n"
              "Product (Version 9.9)\r\n"
              "\u00a9 2001-2002 Someone\r\n"
              "Contact: someone@example.org\r\n");
}

TEST_F(RunTest, DefaultNamesAreWrittenInTheWorkingFolder) {
    const fs::path previous = fs::current_path();
    fs::current_path(folder_);
    auto fresh = std::make_unique<DesignState>();
    SetNames(fresh->DataFileName, fresh->InfoFileName, fresh->SetupFileName);
    const bool completed = Run();
    fs::current_path(previous);

    ASSERT_TRUE(completed);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0], RunMessage(*fresh));
    for (const char* name : {"VORN.TXT", "VORN_INFO.TXT", "VORN_SETUP.TXT"})
        EXPECT_TRUE(fs::is_regular_file(folder_ / name)) << name;
}

TEST_F(RunTest, UnreadableSeedIsReplacedAndShown) {
    for (const char* text : {"", "abc", "1.2.3"}) {
        SCOPED_TRACE(text);
        host_ = RecorderHost();
        texts_.SetBoxText(Box::Seed, text);
        ASSERT_TRUE(Run());
        EXPECT_GE(design_->Seed, 0);
        EXPECT_LE(design_->Seed, 9999999);
        EXPECT_EQ(texts_.BoxText(Box::Seed), std::to_string(design_->Seed));
        EXPECT_EQ(host_.messages.size(), 1u);
        EXPECT_NE(FileText(design_->InfoFileName).find("The Generator Seed: " + std::to_string(design_->Seed) + "\r\n"),
                  std::string::npos);
        // The data come from the drawn seed: running again with the shown text repeats them.
        const std::string data = FileText(design_->DataFileName);
        EXPECT_EQ(RunFiles(texts_.BoxText(Box::Seed))[0], data);
    }
}

TEST_F(RunTest, ReadableSeedIsStoredAndTheBoxKept) {
    texts_.SetBoxText(Box::Seed, "-3.9");
    ASSERT_TRUE(Run());
    EXPECT_EQ(design_->Seed, -3);
    EXPECT_EQ(texts_.BoxText(Box::Seed), "-3.9");
    EXPECT_NE(FileText(design_->InfoFileName).find("The Generator Seed: -3\r\n"), std::string::npos);
    EXPECT_NE(FileText(design_->SetupFileName).find("===================Seed\r\n-3.9\r\n"), std::string::npos);
}

// Seeds s and -s start the source alike, and so do 0, 1, -1 and -2147483648.
TEST_F(RunTest, SeedsOfEqualMagnitudeGiveEqualData) {
    const std::string data_7 = RunFiles("7")[0];
    EXPECT_EQ(RunFiles("-7")[0], data_7);
    EXPECT_NE(RunFiles("8")[0], data_7);
    const std::string data_1 = RunFiles("1")[0];
    for (const char* text : {"0", "-1", "-2147483648", "4294967297"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunFiles(text)[0], data_1);
    }
}

// Other draws from the shared source between two runs do not change what a seed gives.
TEST_F(RunTest, SameSeedWritesIdenticalFilesAfterOtherDraws) {
    const std::vector<std::string> first = RunFiles("123");
    Int32 other_state = -99;
    for (int i = 0; i < 5; ++i)
        (void)UniformDeviate(design_->Random, other_state);
    (void)NormalDeviate(design_->Random, other_state);  // may leave a spare behind
    design_->GeneratedData(1, 2) = 0;
    EXPECT_EQ(RunFiles("123"), first);
}

TEST_F(RunTest, NoCasesStillWritesAllThreeFiles) {
    design_->CellN[1] = 0;
    design_->CellTable[1][2] = 0;
    design_->TotalCases = 0;
    ASSERT_TRUE(Run());
    EXPECT_EQ(FileText(design_->DataFileName), "factor1,score1,score2\r\n");
    EXPECT_NE(FileText(design_->InfoFileName).find("Total Number of Cases: 0\r\n"), std::string::npos);
    EXPECT_FALSE(FileText(design_->SetupFileName).empty());
    EXPECT_EQ(host_.messages.size(), 1u);
}

// A file that cannot be made stops the run there: earlier files stay, later ones are
// not written, no end message, nothing left open.
TEST_F(RunTest, FileErrorStopsTheRunAtThatFile) {
    enum Where { Missing, Folder, Full };
    struct Case {
        int file;  // 0 data, 1 report, 2 setup
        Where where;
    };
    std::vector<Case> cases;
    for (int file = 0; file < 3; ++file)
        for (Where where : {Missing, Folder, Full})
            cases.push_back({file, where});
    const bool have_dev_full = fs::exists("/dev/full");

    for (const Case& c : cases) {
        if (c.where == Full && !have_dev_full)
            continue;
        SCOPED_TRACE(::testing::Message() << "file " << c.file << " kind " << c.where);
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        std::vector<fs::path> names = {folder_ / "data.csv", folder_ / "info.txt", folder_ / "setup.txt"};
        std::string expected;
        if (c.where == Missing) {
            names[c.file] = folder_ / "no" / "such" / "file.txt";
            expected = "Cannot create file \"" + names[c.file].string() + "\": No such file or directory";
        } else if (c.where == Folder) {
            names[c.file] = folder_ / "a folder";
            fs::create_directory(names[c.file]);
            expected = "Cannot create file \"" + names[c.file].string() + "\": Is a directory";
        } else {
            // A device is no file to write whole: refused before anything is written
            // (a full disk midway is in file_faults_test).
            names[c.file] = "/dev/full";
            expected = "Cannot create file \"/dev/full\": Is a device, not a regular file";
        }
        SetNames(names[0], names[1], names[2]);
        host_ = RecorderHost();
        const int open_before = OpenFileCount();

        EXPECT_FALSE(Run());

        EXPECT_EQ(host_.errors, std::vector<std::string>{expected});
        EXPECT_TRUE(host_.messages.empty());
        EXPECT_EQ(OpenFileCount(), open_before);
        for (int file = 0; file < 3; ++file) {
            if (file == c.file)
                continue;
            EXPECT_EQ(fs::exists(names[file]), file < c.file) << file;
        }
        if (c.file > 0) {
            EXPECT_EQ(FileText(names[0]).substr(0, 23), "factor1,score1,score2\r\n");
        }
    }
}

TEST_F(RunTest, GenerationErrorWritesNoFile) {
    design_->VarParams.Reliability[2] = 0;
    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.errors.size(), 1u);
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Cell sizes accepted for another layout, or more than 3000 cases, are refused before
// anything changes.
TEST_F(RunTest, CellSizesThatDoNotFitTheLayoutAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(DesignState&);
    };
    const Case cases[] = {
        {"rows read from a file", [](DesignState& d) { d.TotalRows = 4; }},
        {"sizes of another layout", [](DesignState& d) { d.CellSizesRows = 7; }},
        {"total differs", [](DesignState& d) { d.TotalCases = 4; }},
        {"too many cells", [](DesignState& d) { d.TotalRows = d.CellSizesRows = 66; }},
        {"no cells left", [](DesignState& d) { d.TotalRows = d.CellSizesRows = 0; }},
        {"above 3000", [](DesignState& d) { d.CellN[1] = d.TotalCases = 3001; }},
        {"negative size hides 3005 cases",
         [](DesignState& d) {
             d.TotalRows = d.CellSizesRows = 4;
             d.CellN[1] = 3000;
             d.CellN[2] = -5;
             d.CellN[3] = 5;
             d.TotalCases = 3000;
         }},
        {"no variables", [](DesignState& d) { d.NumVars = 0; }},
        {"factors out of range", [](DesignState& d) { d.NumFactors = 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        design_ = testing::WorkedExampleDesign();
        design_->Seed = 55;
        SetNames(folder_ / "data.csv", folder_ / "info.txt", folder_ / "setup.txt");
        c.spoil(*design_);
        texts_.SetBoxText(Box::Seed, "abc");
        host_ = RecorderHost();

        EXPECT_FALSE(Run());
        EXPECT_EQ(host_.errors.size(), 1u);
        EXPECT_FALSE(CheckRunLayout(*design_).Ok());
        EXPECT_TRUE(host_.messages.empty());
        EXPECT_EQ(design_->Seed, 55);
        EXPECT_EQ(texts_.BoxText(Box::Seed), "abc");
        EXPECT_TRUE(fs::is_empty(folder_));
    }
    // A full design of exactly 3000 cases passes.
    design_ = testing::WorkedExampleDesign();
    design_->CellN[1] = design_->TotalCases = 3000;
    EXPECT_TRUE(CheckRunLayout(*design_).Ok());
}

// A name kept from a setup file that a later change of the counts makes clash with a
// default is refused before anything is written; without the clash the run goes on.
TEST_F(RunTest, NamesTheCountsMakeClashAreRefused) {
    design_->Extensions.names.SetVariable(1, "score3");
    ASSERT_LT(design_->NumVars, 3);
    EXPECT_TRUE(CheckRunNames(*design_).Ok());
    design_->Extensions.names.SetVariable(1, "score2");
    texts_.SetBoxText(Box::Seed, "5");
    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.errors, std::vector<std::string>{"Variable 1 name \"score2\" must differ from the other column "
                                                     "names; column score2 is named so too."});
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Within factors declared for one number of variables no longer fit once step 1 changes
// it: the run is refused, saying what the levels need.
TEST_F(RunTest, WithinFactorsThatNoLongerFitAreRefused) {
    const int vars = design_->NumVars;
    design_->Extensions.within.factors = {{"time", vars, {}}};
    EXPECT_TRUE(CheckRunNames(*design_).Ok());
    design_->Extensions.within.factors = {{"time", 2, {}}, {"", vars, {}}};
    texts_.SetBoxText(Box::Seed, "5");
    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.errors, std::vector<std::string>{"The within factors' 2 x " + std::to_string(vars) +
                                                     " levels need " + std::to_string(2 * vars) +
                                                     " variables; the design has " + std::to_string(vars) + "."});
    EXPECT_TRUE(fs::is_empty(folder_));
}

// A long run writes the long data file; one whose columns would share a name writes
// nothing.
TEST_F(RunTest, ALongRunWritesTheLongDataFile) {
    design_->DataFileFormat = DataFormat::Long;
    ASSERT_TRUE(Run()) << (host_.errors.empty() ? "" : host_.errors[0]);
    EXPECT_EQ(FileText(design_->DataFileName),
              "case,factor1,variable,score\r\n"
              "1,1,score1,40.17\r\n1,1,score2,74.6\r\n"
              "2,1,score1,41.44\r\n2,1,score2,103.4\r\n"
              "3,1,score1,52.14\r\n3,1,score2,92.4\r\n");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    design_->Extensions.names.SetFactor(1, "case");
    EXPECT_FALSE(Run());
    EXPECT_EQ(host_.errors, std::vector<std::string>{"The long data file would have two columns named \"case\": "
                                                     "give the factor or within factor another name."});
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(RunTest, ReadHelperReportsMissingFilesAndFolders) {
    const auto read_nothing = [](std::istream&) {};
    const fs::path missing = folder_ / "missing.txt";
    try {
        ReadTextFile(missing.string(), read_nothing);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + missing.string() + "\": No such file or directory");
    }
    try {
        ReadTextFile(folder_.string(), read_nothing);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + folder_.string() + "\": Is a directory");
    }

    const std::string path = (folder_ / "bytes.txt").string();
    WriteTextFile(path, [](std::ostream& out) { out << "a\r\nb\n" << std::string(200000, 'x'); });
    std::string read_back;
    ReadTextFile(path, [&](std::istream& in) {
        read_back.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    EXPECT_EQ(read_back, "a\r\nb\n" + std::string(200000, 'x'));
}

// An exception of the writer's own passes through unchanged; the file is closed and removed.
TEST_F(RunTest, WriterExceptionPassesThroughAndClosesTheFile) {
    const int open_before = OpenFileCount();
    const std::string path = (folder_ / "partial.txt").string();
    EXPECT_THROW(WriteTextFile(path,
                               [](std::ostream& out) {
                                   out << "begun";
                                   throw std::logic_error("writer failed");
                               }),
                 std::logic_error);
    EXPECT_EQ(OpenFileCount(), open_before);
    // Written whole or not at all: nothing under the name, no temporary beside it.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// The files of a run written by two threads: the same bytes as by one, and a failure at
// any file, on either thread, ends as writing the files one after another would: the
// files before it committed, it and those after it as they were, nothing left behind.
// What the files beside read is prepared before any of them is written (the one on the
// calling thread reads nothing of it); a failure there leaves every file as it was.
TEST_F(RunTest, RunFilesOnTwoThreadsEndAsOneAfterAnother) {
    // 3000 cases of 6 variables: a data file large enough to be split between threads.
    DesignState& d = *design_;
    d.NumFactors = 1;
    d.NumVars = 6;
    d.FirstScoreColumn = 2;
    d.TotalColumns = 8;
    d.TotalCases = 3000;
    for (int i = 1; i <= d.TotalCases; ++i) {
        d.GeneratedData(i, 1) = i % 3 + 1;
        for (int v = 1; v <= d.NumVars; ++v)
            d.GeneratedData(i, 1 + v) = (i * 31 + v * 977) % 10007 / 8.0;
    }
    for (int v = 1; v <= d.NumVars; ++v)
        d.VarParams.Decimals[v] = v % 4;
    const std::vector<fs::path> names = {folder_ / "first.txt", folder_ / "second.txt", folder_ / "third.txt"};
    std::string made;
    const auto prepare = [&made] { made = "new"; };
    const auto made_text = [&made](std::size_t i) {
        return [&made, i](std::ostream& out) { out << made << ' ' << i; };
    };
    const auto failing = [](std::ostream& out) {
        out << "begun";
        throw std::runtime_error("writer failed");
    };

    std::vector<RunFile> files;
    for (std::size_t i = 0; i < names.size(); ++i) {
        files.push_back({names[i].string(), made_text(i), i == 1});
        if (files.back().on_calling_thread)
            files.back().write = [i](std::ostream& out) { out << "new " << i; };
    }
    WriteRunFiles(d, files, 1, prepare);
    const std::string data = FileText(d.DataFileName);
    ASSERT_GT(data.size(), 100000u);
    fs::remove(d.DataFileName);
    made.clear();
    WriteRunFiles(d, files, 2, prepare);
    EXPECT_TRUE(FileText(d.DataFileName) == data);  // not printed: some 150 kB
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(FileText(names[i].string()), "new " + std::to_string(i));
    // Again over every file: each replaced, nothing of the old ones left behind.
    for (std::size_t i = 0; i < names.size(); ++i)
        std::ofstream(names[i]) << "old";
    made.clear();
    WriteRunFiles(d, files, 2, prepare);
    EXPECT_TRUE(FileText(d.DataFileName) == data);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(FileText(names[i].string()), "new " + std::to_string(i));
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();

    // -2: the preparation fails; -1: the data file's name is a folder; 0 to 2: that
    // file's writer fails, on the second thread or on the calling one.
    for (const int threads : {1, 2}) {
        for (int failing_file = -2; failing_file < 3; ++failing_file) {
            for (const bool on_calling_thread : {false, true}) {
                if (failing_file < 0 && on_calling_thread)
                    continue;
                SCOPED_TRACE(::testing::Message() << threads << " threads, file " << failing_file << ", "
                                                  << (on_calling_thread ? "calling" : "second") << " thread");
                for (const auto& entry : fs::directory_iterator(folder_))
                    fs::remove_all(entry.path());
                for (const fs::path& name : names)
                    std::ofstream(name) << "old";
                if (failing_file == -1)
                    fs::create_directory(d.DataFileName);
                std::vector<RunFile> run = files;
                if (failing_file >= 0) {
                    run[failing_file].write = failing;
                    run[failing_file].on_calling_thread = on_calling_thread;
                }
                const int open_before = OpenFileCount();

                made.clear();
                try {
                    WriteRunFiles(d, run, threads, [&] {
                        if (failing_file == -2)
                            throw std::runtime_error("preparation failed");
                        prepare();
                    });
                    ADD_FAILURE() << "no failure";
                } catch (const FileError& error) {
                    EXPECT_EQ(failing_file, -1) << error.what();
                } catch (const std::runtime_error& error) {
                    EXPECT_EQ(error.what(), std::string(failing_file == -2 ? "preparation failed" : "writer failed"));
                }

                EXPECT_EQ(OpenFileCount(), open_before);
                if (failing_file >= 0) {
                    EXPECT_TRUE(FileText(d.DataFileName) == data);
                }
                if (failing_file == -2) {
                    EXPECT_FALSE(fs::exists(d.DataFileName));
                }
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(FileText(names[i].string()), i < failing_file ? "new " + std::to_string(i) : "old") << i;
                }
                for (const auto& entry : fs::directory_iterator(folder_)) {
                    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorn
