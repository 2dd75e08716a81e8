#include "batch/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "batch/batch_outputs.h"
#include "batch/manifest.h"
#include "batch/output_locks.h"
#include "batch/study.h"
#include "design/about_texts.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_reader.h"
#include "platform/bounded_read.h"
#include "platform/file_lock.h"
#include "platform/whole_file_writer.h"
#include "platform/write_stop.h"
#ifndef _WIN32
#include "support/file_size_limit.h"
#endif
#include "support/path_text.h"
#include "support/run_recorder.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/core_setup_host.h"
#include "wizard/run.h"
#include "wizard/var_info_logic.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
#ifndef _WIN32
using testing::FileSizeLimit;
#endif
using testing::WrittenFileText;

// A design of 2 x 2 cells (45 cases), three variables with limits and correlations,
// saved with seed 4711. Fewer than 100 cases, so no file names its data file and
// data sets written under different names compare byte for byte.
const fs::path kDesign = fs::path(VORN_TEST_DATA_DIR) / "batch_design.TXT";

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
    return lines;
}

// The fixture with line `number` (from 1) replaced.
std::string DesignWithLine(int number, const std::string& text) {
    std::vector<std::string> lines = Lines(WrittenFileText(kDesign));
    lines.at(static_cast<std::size_t>(number - 1)) = text;
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\r\n";
    return joined;
}

class RecorderSink final : public BatchSink {
public:
    void Report(const std::string& line) override { reports.push_back(line); }
    void Error(const std::string& message) override { errors.push_back(message); }
    void Warning(const std::string& message) override { warnings.push_back(message); }
    void Progress(long long done, long long total) override { progress.emplace_back(done, total); }

    std::vector<std::string> reports;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::pair<long long, long long>> progress;
};

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("vorn_batch_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    BatchOptions Options(const std::string& data_name) const {
        BatchOptions options;
        options.setup_path = kDesign.string();
        options.output_path = (folder_ / data_name).string();
        return options;
    }

    std::set<std::string> FolderFiles() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        return names;
    }

    static inline int counter_ = 0;
    fs::path folder_;
    RecorderSink sink_;
};

TEST_F(BatchTest, WritesTheFilesTheWindowsRunWrites) {
    BatchOptions options = Options("study.TXT");
    options.seed_text = "777";
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study.TXT", "study_INFO.TXT", "study_SETUP.TXT"}));
    EXPECT_EQ(sink_.reports, std::vector<std::string>{"Seed: 777"});
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_TRUE(sink_.progress.empty());
    const std::string batch_files[3] = {WrittenFileText(folder_ / "study.TXT"),
                                        WrittenFileText(folder_ / "study_INFO.TXT"),
                                        WrittenFileText(folder_ / "study_SETUP.TXT")};
    fs::remove_all(folder_);
    fs::create_directories(folder_);

    // The windows' way: Open, OK in the variable editor, the cell button, OK in the cell
    // editor, then the run with the seed typed into its box.
    const auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;
    CoreSetupHost setup_host(*design, texts);
    ASSERT_TRUE(OpenSetupFileCommand(kDesign.string(), *design, texts, setup_host));
    ASSERT_FALSE(VarInfoOk(*design, texts).show_again);
    ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    ASSERT_TRUE(CellSetupOk(*design, texts).info_lines.empty());
    ASSERT_EQ(design->TotalCases, 45);
    design->DataFileName = (folder_ / "study.TXT").string();
    design->InfoFileName = (folder_ / "study_INFO.TXT").string();
    design->SetupFileName = (folder_ / "study_SETUP.TXT").string();
    texts.SetBoxText(Box::Seed, "777");
    struct : RunHost {
        void ShowRunMessage(const std::string&) override {}
        void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
    } run_host;
    ASSERT_TRUE(RunGeneration(*design, texts, {kAboutProductLine, kAboutNoticeLine, kAboutContactLine}, run_host));

    EXPECT_EQ(batch_files[0], WrittenFileText(design->DataFileName));
    EXPECT_EQ(batch_files[1], WrittenFileText(design->InfoFileName));
    EXPECT_EQ(batch_files[2], WrittenFileText(design->SetupFileName));
    EXPECT_EQ(Lines(batch_files[0]).size(), 46u);  // header and 45 cases
}

// A single data set with --summary on a design whose files are written by two threads
// (-j 2), the answer key made beside the data file's start: every file the bytes of the
// same run on one thread.
TEST_F(BatchTest, SummaryOnTwoThreadsWritesTheBytesOfOne) {
    std::map<std::string, std::string> one_thread;
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        BatchOptions options = Options("full.TXT");
        options.setup_path = (fs::path(VORN_TEST_DATA_DIR) / "../../../bench/full_capacity.TXT").string();
        options.seed_text = "77";
        options.summary = true;
        options.jobs = jobs;
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        const std::set<std::string> names = FolderFiles();
        EXPECT_EQ(names, (std::set<std::string>{"full.TXT", "full_INFO.TXT", "full_SETUP.TXT", "full_SUMMARY.TXT",
                                                "full_SUMMARY.csv"}));
        for (const std::string& name : names) {
            const std::string bytes = WrittenFileText(folder_ / name);
            fs::remove(folder_ / name);
            if (jobs == 1)
                one_thread[name] = bytes;
            else
                EXPECT_TRUE(bytes == one_thread[name]) << name;  // not printed: up to 1 MB
        }
    }
    EXPECT_GT(one_thread["full_SUMMARY.csv"].size(), 100000u);
}

TEST_F(BatchTest, CountWritesNumberedSetsWithConsecutiveSeeds) {
    BatchOptions options = Options("study.TXT");
    options.seed_text = "500";
    options.count = 3;
    options.summary = true;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    std::set<std::string> expected;
    for (const char* number : {"0001", "0002", "0003"})
        for (const char* suffix : {".TXT", "_INFO.TXT", "_SETUP.TXT", "_SUMMARY.TXT", "_SUMMARY.csv"})
            expected.insert(std::string("study_") + number + suffix);
    expected.insert("study_GRADES.csv");
    EXPECT_EQ(FolderFiles(), expected);
    EXPECT_EQ(sink_.reports, std::vector<std::string>{"Seeds: 500 to 502"});
    EXPECT_EQ(sink_.progress, (std::vector<std::pair<long long, long long>>{{1, 3}, {2, 3}, {3, 3}}));

    // Each numbered set is the single run with its own seed, which its setup file records.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string seed = std::to_string(500 + k);
        const std::string numbered = "study_000" + std::to_string(k + 1);
        BatchOptions single = Options("single" + seed + ".TXT");
        single.seed_text = seed;
        ASSERT_EQ(RunBatch(single, sink_), BatchStatus::Success);
        EXPECT_EQ(WrittenFileText(folder_ / (numbered + ".TXT")),
                  WrittenFileText(folder_ / ("single" + seed + ".TXT")));
        EXPECT_EQ(WrittenFileText(folder_ / (numbered + "_INFO.TXT")),
                  WrittenFileText(folder_ / ("single" + seed + "_INFO.TXT")));
        const std::string setup = WrittenFileText(folder_ / (numbered + "_SETUP.TXT"));
        EXPECT_EQ(setup, WrittenFileText(folder_ / ("single" + seed + "_SETUP.TXT")));
        EXPECT_EQ(Lines(setup).at(67), seed);
        EXPECT_NE(WrittenFileText(folder_ / (numbered + "_SUMMARY.TXT")).find("Seed: " + seed + "\r\n"),
                  std::string::npos);
    }
    EXPECT_NE(WrittenFileText(folder_ / "study_0001.TXT"), WrittenFileText(folder_ / "study_0002.TXT"));

    // With a combined file each data set's CSV key is made once for both files, and is
    // the key a study without the combined file writes.
    BatchOptions combined = options;
    combined.output_path = (folder_ / "combined.TXT").string();
    combined.combined_path = (folder_ / "all.csv").string();
    ASSERT_EQ(RunBatch(combined, sink_), BatchStatus::Success);
    for (const char* number : {"_0001", "_0002", "_0003"}) {
        const std::string key = WrittenFileText(folder_ / ("combined" + std::string(number) + "_SUMMARY.csv"));
        EXPECT_EQ(key, WrittenFileText(folder_ / ("study" + std::string(number) + "_SUMMARY.csv"))) << number;
        EXPECT_NE(key.find("\nmean,1,"), std::string::npos) << number;
    }
}

TEST_F(BatchTest, SeedComesFromTheOptionOrTheFile) {
    struct Case {
        const char* seed_option;  // nullptr: none given
        const char* file_seed;
        long long count;  // 0: no -n
        const char* report;
        const char* setup_seed;  // the seed line of the (first) setup file written
    };
    const Case cases[] = {
        {nullptr, "4711", 0, "Seed: 4711", "4711"},
        // The file's seed is read as the windows read the seed box, and kept as written.
        {nullptr, "-3.9", 0, "Seed: -3", "-3.9"},
        {nullptr, "0", 0, "Seed: 0", "0"},
        {nullptr, "4294967297", 0, "Seed: 1", "4294967297"},
        {nullptr, "100", 3, "Seeds: 100 to 102", "100"},
        {"1", "4711", 0, "Seed: 1", "1"},
        {"007", "4711", 0, "Seed: 7", "7"},
        {"2147483647", "not a seed", 0, "Seed: 2147483647", "2147483647"},
        {"2147483646", "-5", 2, "Seeds: 2147483646 to 2147483647", "2147483646"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seed_option ? c.seed_option : "(none)") + " / " + c.file_seed);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path setup = folder_ / "design.TXT";
        WriteText(setup, DesignWithLine(68, c.file_seed));
        BatchOptions options = Options("out.TXT");
        options.setup_path = setup.string();
        if (c.seed_option)
            options.seed_text = c.seed_option;
        if (c.count != 0)
            options.count = c.count;
        sink_.reports.clear();
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << (sink_.errors.empty() ? "" : sink_.errors[0]);
        EXPECT_EQ(sink_.reports, std::vector<std::string>{c.report});
        const fs::path written = folder_ / (c.count != 0 ? "out_0001_SETUP.TXT" : "out_SETUP.TXT");
        EXPECT_EQ(Lines(WrittenFileText(written)).at(67), c.setup_seed);
    }
}

// Seeds s and -s, and 0, 1 and -1, give the same data, and -s used to take words and
// fractions as the seed box does, so -s 12.7 became 12 and a word a random seed.
TEST_F(BatchTest, SeedsOutsideOneToTheMaximumAreBadUsage) {
    struct Case {
        const char* seed_option;  // nullptr: none given
        const char* file_seed;
        long long count;  // 0: no -n
        const char* message;
    };
    const Case cases[] = {
        {"abc", "4711", 0, "The seed must be a whole number from 1 to 2147483647, not \"abc\"."},
        {"12.7", "4711", 0, "not \"12.7\"."},
        {"0", "4711", 0, "not \"0\"."},
        {"-5", "4711", 0, "not \"-5\"."},
        {"+5", "4711", 0, "not \"+5\"."},
        {"2147483648", "4711", 0, "not \"2147483648\"."},
        {"99999999999", "4711", 0, "not \"99999999999\"."},
        {"", "4711", 0, "not \"\"."},
        {"2147483647", "4711", 2, "The seeds 2147483647 to 2147483648 of 2 data sets must lie from 1 to 2147483647."},
        {nullptr, "not a seed", 0, "\", line 68: the seed \"not a seed\" is not a number; give --seed."},
        {nullptr, "", 3, "the seed \"\" is not a number; give --seed."},
        {nullptr, "-5", 20, "The seeds -5 to 14 of 20 data sets must lie from 1 to 2147483647; give --seed."},
        {nullptr, "0", 2, "The seeds 0 to 1 of 2 data sets"},
        {nullptr, "2147483600", 100, "The seeds 2147483600 to 2147483699 of 100 data sets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seed_option ? c.seed_option : "(none)") + " / " + c.file_seed);
        const fs::path setup = folder_.parent_path() / (folder_.filename().string() + "_design.TXT");
        WriteText(setup, DesignWithLine(68, c.file_seed));
        BatchOptions options = Options("out.TXT");
        options.setup_path = setup.string();
        options.quiet = true;
        if (c.seed_option)
            options.seed_text = c.seed_option;
        if (c.count != 0)
            options.count = c.count;
        sink_.errors.clear();
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        fs::remove(setup);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_NE(sink_.errors[0].find(c.message), std::string::npos) << sink_.errors[0];
        EXPECT_TRUE(FolderFiles().empty());
    }
}

// A refusal prints the editor's message and, on a line of its own, the setup file's
// line, the variable or cell, the field, the text found there and what is valid.
TEST_F(BatchTest, RefusedDesignWritesNothing) {
    struct Case {
        int line;
        const char* text;
        const char* message;
        const char* location;  // after "Setup file "<path>", "; nullptr: no such line
    };
    const Case cases[] = {
        {1, "VORN output", "The file you tried to open was apparently not saved by VORN", nullptr},
        {7, "40", "", nullptr},  // the file's counts: the reader says where
        {9, "abc", "'abc' is not a valid floating point value",
         "line 9: Var01 POP MEAN is \"abc\"; it must be a number."},
        {10, "-1", kSDInvalidMessage, "line 10: Var01 STD DEV is \"-1\"; it must be a number of 0 or more."},
        {11, "1.5", kReliabilityInvalidMessage,
         "line 11: Var01 RELIABILITY is \"1.5\"; it must be a number from 0.0001 to 1."},
        {26, "-1", kDecimalsInvalidMessage,
         "line 26: Var03 # DECIMALS is \"-1\"; it must be a whole number from 0 to 341."},
        {28, "3", kMaxScoreInvalidMessage,
         "line 28: Var03 MAX SCORE is \"3\"; it must be empty (no limit) or a number above the POP MEAN 5."},
        {31, "  0.4000  1.0000 -1.3000", "At least one correlation is not valid",
         "line 31: the correlation of Var02 with Var03 is \"-1.3\"; it must be a number from -1 to 1."},
        // The reader checks the level lines against Total Rows before the cell button does.
        {34, "9", "line 34: the number of levels of factor 1 must be a whole number from 1 to 8", nullptr},
        {36, "x", "line 36: the number of levels of factor 2 must be a whole number from 1 to 4", nullptr},
        {45, "2991", "TOTAL SAMPLE SIZE (3026) is too large.",
         "lines 45 to 63: the CELL SIZE values of the 4 cells add up to 3026; the total must be from 0 to 3000."},
        {51, "-5", "CELL SIZE in row 2 (-5) is not valid.",
         "line 51: cell 2 CELL SIZE is \"-5\"; it must be a whole number from 0 up."},
        {57, "2.9", "CELL SIZE in row 3 (2.9) is not valid.",
         "line 57: cell 3 CELL SIZE is \"2.9\"; it must be a whole number from 0 up."},
        {52, "5;5", "'5;5' is not a valid floating point value",
         "line 52: cell 2 VAR 1 MEAN is \"5;5\"; it must be a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path setup = folder_.parent_path() / (folder_.filename().string() + "_design.TXT");
        WriteText(setup, DesignWithLine(c.line, c.text));
        BatchOptions options = Options("study.TXT");
        options.setup_path = setup.string();
        options.count = 2;
        options.summary = true;
        sink_.errors.clear();
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        fs::remove(setup);
        ASSERT_EQ(sink_.errors.size(), 1u);
        const std::string& error = sink_.errors[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(setup.string()), std::string::npos) << error;
        const std::size_t line_end = error.rfind('\n');
        if (c.location) {
            ASSERT_NE(line_end, std::string::npos) << error;
            EXPECT_LT(error.find(c.message), line_end);
            EXPECT_EQ(error.substr(line_end + 1), "Setup file \"" + setup.string() + "\", " + c.location);
        } else {
            EXPECT_EQ(line_end, std::string::npos) << error;
        }
        EXPECT_TRUE(sink_.reports.empty());
        EXPECT_TRUE(FolderFiles().empty());
    }
}

// A setup file written where the locale has a decimal comma runs where it has a point,
// and the reverse, giving the same data and report; the setup file written beside them
// follows the locale, as the windows write it.
TEST_F(BatchTest, SetupFilesRunInEveryLocale) {
    std::vector<std::string> lines = Lines(WrittenFileText(kDesign));
    std::string with_commas;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (i >= 3)
            std::replace(line.begin(), line.end(), '.', ',');
        with_commas += line + "\r\n";
    }
    ASSERT_NE(with_commas.find("0,8\r\n"), std::string::npos);
    ASSERT_NE(with_commas.find("  0,4000"), std::string::npos);
    WriteText(folder_ / "commas.TXT", with_commas);

    struct Case {
        const char* name;
        fs::path setup;
        char separator;
    };
    const Case cases[] = {
        {"points_point", kDesign, '.'},
        {"commas_point", folder_ / "commas.TXT", '.'},
        {"points_comma", kDesign, ','},
        {"commas_comma", folder_ / "commas.TXT", ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchOptions options = Options(std::string(c.name) + ".TXT");
        options.setup_path = c.setup.string();
        options.decimal_separator = c.separator;
        options.seed_text = "777";
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << (sink_.errors.empty() ? "" : sink_.errors[0]);
    }
    const std::string data = WrittenFileText(folder_ / "points_point.TXT");
    const std::string report = WrittenFileText(folder_ / "points_point_INFO.TXT");
    EXPECT_EQ(Lines(data).size(), 46u);
    for (const char* name : {"commas_point", "points_comma", "commas_comma"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WrittenFileText(folder_ / (std::string(name) + ".TXT")), data);
        EXPECT_EQ(WrittenFileText(folder_ / (std::string(name) + "_INFO.TXT")), report);
    }
    EXPECT_EQ(WrittenFileText(folder_ / "commas_point_SETUP.TXT"), WrittenFileText(folder_ / "points_point_SETUP.TXT"));
    EXPECT_EQ(WrittenFileText(folder_ / "points_comma_SETUP.TXT"), WrittenFileText(folder_ / "commas_comma_SETUP.TXT"));
    EXPECT_EQ(Lines(WrittenFileText(folder_ / "points_comma_SETUP.TXT")).at(10), "0,8");
}

// A run with the options' own separator writes every file with a point, whatever the
// process's C and C++ locales are: the batch's texts never ask the locale (only the
// windows hand RunBatch their locale's separator).
TEST_F(BatchTest, FilesAreWrittenWithAPointWhateverTheLocale) {
    struct Written {
        std::string data, report, setup;
    };
    const auto run = [&](const char* name) {
        BatchOptions options = Options(std::string(name) + ".TXT");
        options.seed_text = "777";
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success) << (sink_.errors.empty() ? "" : sink_.errors[0]);
        return Written{WrittenFileText(folder_ / (std::string(name) + ".TXT")),
                       WrittenFileText(folder_ / (std::string(name) + "_INFO.TXT")),
                       WrittenFileText(folder_ / (std::string(name) + "_SETUP.TXT"))};
    };
    const Written in_c = run("c_locale");
    ASSERT_EQ(Lines(in_c.setup).at(10), "0.8");

    std::locale german;
    try {
        german = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (locale-gen de_DE.UTF-8)";
    }
    // The later tests run in the locales this one found.
    struct Restore {
        ~Restore() {
            std::locale::global(global);
            std::setlocale(LC_ALL, c_name.c_str());
        }
        std::string c_name = std::setlocale(LC_ALL, nullptr);
        std::locale global;
    } restore;
    std::locale::global(german);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const Written in_german = run("german_locale");

    EXPECT_EQ(in_german.data, in_c.data);
    EXPECT_EQ(in_german.report, in_c.report);
    EXPECT_EQ(in_german.setup, in_c.setup);
}

// Score shapes come from the setup file's block; what cannot be made is refused before
// any file is written. Variable 1 has reliability .8 and a lower limit, variable 2 none.
TEST_F(BatchTest, ScoreShapesThatCannotBeMadeAreRefused) {
    struct Case {
        const char* block;
        const char* message;
    };
    const Case cases[] = {
        {"variable 1 skewness = 2\r\nvariable 1 kurtosis = 30\r\n",
         "The shape of score1: excess kurtosis 30 is out of reach at skewness 2 and reliability 0.8: it can be from "
         "8.017 to 27.648."},
        {"variable 1 skewness = 1\r\nvariable 1 kurtosis = 2\r\ncorrelations = as written\r\n",
         "Correlations as written of a skewed variable with limits cannot be made: score1 has a limit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const fs::path setup = folder_.parent_path() / (folder_.filename().string() + "_shaped.TXT");
        WriteText(setup, WrittenFileText(kDesign) + "[VORN extensions 1]\r\n" + c.block);
        BatchOptions options = Options("study.TXT");
        options.setup_path = setup.string();
        sink_.errors.clear();
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        fs::remove(setup);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0], setup.string() + ": " + c.message);
        EXPECT_TRUE(FolderFiles().empty());
    }
    // Variable 2, without limits, may be skewed with correlations as written.
    const fs::path setup = folder_.parent_path() / (folder_.filename().string() + "_shaped.TXT");
    WriteText(setup, WrittenFileText(kDesign) +
                         "[VORN extensions 1]\r\nvariable 2 skewness = 1\r\nvariable 2 kurtosis = 2\r\n"
                         "correlations = as written\r\n");
    BatchOptions options = Options("study.TXT");
    options.setup_path = setup.string();
    sink_.errors.clear();
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    fs::remove(setup);
    EXPECT_TRUE(sink_.errors.empty());
}

// r12 = .9, r13 = .9 and r23 = -.9 cannot hold together: the factor's third pivot is
// negative and zeroed, so variable 3 correlates with 1 and 2 at +-.2236 (R: with
// L3 <- c(.9, -1.71 / sqrt(.19)), .9 / sqrt(sum(L3^2))), and the matrix's eigenvalues are
// 1.9, 1.9 and -0.8 (R: eigen()).
TEST_F(BatchTest, CorrelationsTheGeneratorCannotReproduceAreRefusedUnlessAllowed) {
    std::vector<std::string> lines = Lines(WrittenFileText(kDesign));
    ASSERT_EQ(lines.at(28), "====================CORRELATIONS");
    lines.at(29) = "  1.0000  0.9000  0.9000";
    lines.at(30) = "  0.9000  1.0000 -0.9000";
    lines.at(31) = "  0.9000 -0.9000  1.0000";
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    const fs::path setup = folder_.parent_path() / (folder_.filename().string() + "_impossible.TXT");
    WriteText(setup, text);
    const std::string expected =
        "The correlation matrix is not positive definite (smallest eigenvalue -0.8), so the generator "
        "cannot reproduce these correlations:\n"
        "Var01 with Var03: requested 0.9000, generated 0.2236\n"
        "Var02 with Var03: requested -0.9000, generated -0.2236\n"
        // With column 3 zeroed z3 = .9 z1 - 9 (z2 - .9 z1) = 9 z1 - 9 z2, of variance
        // 16.2; variable 3 (PopSD 2, reliability .9) then has SD 2 sqrt(16.2 + 1 / .9 - 1)
        // = 8.0774 where 2 / sqrt(.9) = 2.1082 was asked for.
        "Var03 is an exact combination of others: z03 = 9.0000 z01 - 9.0000 z02\n"
        "(z: the true scores in units of their requested SDs)\n"
        "Var03: SD 3.8314 times the requested, 8.0774 instead of 2.1082";

    BatchOptions options = Options("study.TXT");
    options.setup_path = setup.string();
    options.summary = true;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0].rfind(setup.string() + ": " + expected + "\n", 0), 0u) << sink_.errors[0];
    EXPECT_NE(sink_.errors[0].find("--allow-inexact-correlations"), std::string::npos);
    EXPECT_TRUE(FolderFiles().empty());

    sink_.errors.clear();
    options.allow_inexact_correlations = true;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    fs::remove(setup);
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_EQ(sink_.warnings, std::vector<std::string>{expected});
    // The key states what was generated: r13 of the true scores is .2236, not .9.
    const std::string key = WrittenFileText(folder_ / "study_SUMMARY.csv");
    EXPECT_NE(key.find("\nr,,,,,score1,score3,0.7"), std::string::npos) << key;  // .9 sqrt(.8 .9)
    EXPECT_EQ(key.find("\nr,,,,,score1,score3,0.7589466384,0.7589466384"), std::string::npos);
}

TEST_F(BatchTest, KeyDirTakesTheKeysAndReports) {
    const fs::path keys = folder_ / "keys";
    fs::create_directories(keys);
    BatchOptions options = Options("study.TXT");
    options.summary = true;
    options.count = 2;
    options.key_dir = keys.string();
    const auto in_keys = [&keys] {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(keys))
            names.insert(entry.path().filename().string());
        return names;
    };
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    // The data folder holds what the students may see: the setup files name every
    // parameter and the seed, so they go with the keys.
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"keys", "study_0001.TXT", "study_0002.TXT"}));
    const std::set<std::string> keys_of_two{
        "study_0001_INFO.TXT",    "study_0001_SETUP.TXT",   "study_0001_SUMMARY.TXT",
        "study_0001_SUMMARY.csv", "study_0002_INFO.TXT",    "study_0002_SETUP.TXT",
        "study_0002_SUMMARY.TXT", "study_0002_SUMMARY.csv", "study_GRADES.csv"};
    EXPECT_EQ(in_keys(), keys_of_two);

    // The manifest lists the seeds: with a key folder it lies there, and --resume finds
    // it there and keeps the data sets it lists.
    options.combined_path = (folder_ / "all.csv").string();
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(FolderFiles(),
              (std::set<std::string>{"keys", "all.csv", "all_SUMMARY.csv", "study_0001.TXT", "study_0002.TXT"}));
    std::set<std::string> with_manifest = keys_of_two;
    with_manifest.insert("study_MANIFEST.csv");
    EXPECT_EQ(in_keys(), with_manifest);
    const std::string manifest = WrittenFileText(keys / "study_MANIFEST.csv");
    EXPECT_NE(manifest.find(",study_0001_SETUP.TXT,"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("," + (folder_ / "study_0002.TXT").string() + ","), std::string::npos) << manifest;
    const fs::file_time_type long_ago = fs::last_write_time(folder_ / "study_0001.TXT") - std::chrono::hours(48);
    fs::last_write_time(folder_ / "study_0001.TXT", long_ago);
    fs::remove(folder_ / "study_0002.TXT");
    options.resume = true;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    EXPECT_EQ(fs::last_write_time(folder_ / "study_0001.TXT"), long_ago);  // kept
    EXPECT_TRUE(fs::exists(folder_ / "study_0002.TXT"));
    options.resume = false;
    options.combined_path.reset();

    // A smaller set would leave the larger one's last data set beside it, where a
    // student takes it for part of the set: refused before anything is written.
    options.count = 1;
    sink_.errors.clear();
    const std::set<std::string> before = FolderFiles();
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::FileFailure);
    EXPECT_EQ(FolderFiles(), before);
    EXPECT_EQ(testing::OneSeparator(sink_.errors),
              testing::OneSeparator(std::vector<std::string>{
                  "An earlier set's files would be left beside this one: \"" + (keys / "study_0002_INFO.TXT").string() +
                  "\", \"" + (keys / "study_0002_SETUP.TXT").string() + "\", \"" +
                  (keys / "study_0002_SUMMARY.TXT").string() +
                  "\" and 2 more; nothing was written. Remove them first, or make the set as "
                  "large as before."}));

    // A folder that does not exist is a file error, as for the data file's.
    options.count = 2;
    options.key_dir = (folder_ / "absent").string();
    options.count.reset();
    sink_.errors.clear();
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find("absent"), std::string::npos) << sink_.errors[0];
}

// With --complete the complete data go with the keys, the data file beside them keeps
// the setup file's missing values blank, and the long file drops their lines on request.
TEST_F(BatchTest, CompleteDataGoWithTheKeys) {
    const fs::path keys = folder_ / "keys";
    fs::create_directories(keys);
    const fs::path setup = folder_ / "missing.TXT";
    WriteText(setup, WrittenFileText(kDesign) + "[VORN extensions 1]\r\nvariable 2 missing = 0.4\r\n");
    BatchOptions options = Options("study.TXT");
    options.setup_path = setup.string();
    options.complete = true;
    options.key_dir = keys.string();
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << (sink_.errors.empty() ? "" : sink_.errors[0]);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"keys", "missing.TXT", "study.TXT"}));
    const std::string complete = WrittenFileText(keys / "study_COMPLETE.TXT");
    const std::vector<std::string> data = Lines(WrittenFileText(folder_ / "study.TXT"));
    const std::vector<std::string> full = Lines(complete);
    ASSERT_EQ(data.size(), full.size());
    std::size_t blanks = 0;
    for (std::size_t i = 1; i < data.size(); ++i)
        blanks += data[i] != full[i] ? 1 : 0;
    EXPECT_GT(blanks, 0u);
    EXPECT_LT(blanks, data.size() - 1);

    options.format = DataFormat::Long;
    options.missing_rows = MissingRows::Drop;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    const std::vector<std::string> dropped = Lines(WrittenFileText(folder_ / "study.TXT"));
    EXPECT_EQ(dropped.size() + blanks, Lines(WrittenFileText(keys / "study_COMPLETE.TXT")).size());
}

// The grading sheet of a study: a row per data set in replication order whatever the
// jobs, each figure the one its own long answer key states under the name the column
// gives (cellC_scoreV_mean is statistic mean of cell C and scoreV, scoreV_F1xF2_F is F
// of scoreV and effect F1:F2, scoreY_on_scoreX_b is b of scoreY and scoreX, and so on),
// so that a column that reads the wrong cell, variable or effect shows.
TEST_F(BatchTest, GradingSheetHoldsEachDataSetsKeyFigures) {
    constexpr int kCount = 5;
    BatchOptions options = Options("study.TXT");
    options.summary = true;
    options.count = kCount;
    options.jobs = 3;
    options.criterion = 2;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    const std::string sheet = WrittenFileText(folder_ / "study_GRADES.csv");
    const std::vector<std::string> rows = Lines(sheet);
    ASSERT_EQ(rows.size(), kCount + 1u);
    const std::vector<std::string> header = CsvFields(rows[0]);
    ASSERT_GE(header.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 3),
              (std::vector<std::string>{"replication", "seed", "file"}));
    // 4 cells x 3 variables, 3 effects x 3 variables x 3, 2 predictors x 3 and R squared.
    EXPECT_EQ(header.size(), 3u + 12 + 27 + 7);

    // A column name as (statistic, cell, variable, variable2) of the long key.
    const std::regex mean(R"(cell(\d+)_(score\d+)_mean)");
    const std::regex effect(R"((score\d+)_(F[\dxF]+)_(F|p|partial_eta_sq))");
    const std::regex slope(R"((score\d+)_on_(score\d+)_(b|beta|p))");
    const std::regex r_squared(R"((score\d+)_r_squared)");
    std::size_t blank = 0;
    for (int k = 1; k <= kCount; ++k) {
        SCOPED_TRACE(k);
        const std::vector<std::string> fields = CsvFields(rows[static_cast<std::size_t>(k)]);
        ASSERT_EQ(fields.size(), header.size());
        const std::string number = "000" + std::to_string(k);
        EXPECT_EQ(fields[0], std::to_string(k));
        EXPECT_EQ(fields[1], std::to_string(4710 + k));
        EXPECT_EQ(fields[2], "study_" + number + ".TXT");
        std::map<std::string, std::string> observed;
        for (const std::string& line : Lines(WrittenFileText(folder_ / ("study_" + number + "_SUMMARY.csv")))) {
            const std::vector<std::string> key = CsvFields(line);
            observed[key[0] + "|" + key[1] + "|" + key[5] + "|" + key[6]] = key[9];
        }
        for (std::size_t i = 3; i < header.size(); ++i) {
            std::smatch m;
            std::string wanted;
            if (std::regex_match(header[i], m, mean))
                wanted = "mean|" + m.str(1) + "|" + m.str(2) + "|";
            else if (std::regex_match(header[i], m, effect))
                wanted = m.str(3) + "||" + m.str(1) + "|" + std::regex_replace(m.str(2), std::regex("x"), ":");
            else if (std::regex_match(header[i], m, slope))
                wanted = m.str(3) + "||" + m.str(1) + "|" + m.str(2);
            else if (std::regex_match(header[i], m, r_squared))
                wanted = "r_squared||" + m.str(1) + "|";
            else
                ADD_FAILURE() << "a column of no known form: " << header[i];
            ASSERT_EQ(observed.count(wanted), 1u) << header[i];
            EXPECT_EQ(fields[i], observed[wanted]) << header[i];
            blank += fields[i].empty() ? 1 : 0;
        }
    }
    EXPECT_EQ(blank, 0u);
    EXPECT_EQ(header[3 + 12 + 27], "score2_on_score1_b");

    // One job writes the same sheet; a resumed run that keeps every data set still gives
    // each its row.
    fs::remove(folder_ / "study_GRADES.csv");
    options.jobs = 1;
    options.resume = true;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(WrittenFileText(folder_ / "study_GRADES.csv"), sheet);
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(WrittenFileText(folder_ / "study_GRADES.csv"), sheet);
}

// --criterion names the answer keys' regression criterion; one beyond the design's
// variables is bad usage, before anything is written.
TEST_F(BatchTest, CriterionNamesTheKeysRegression) {
    BatchOptions options = Options("study.TXT");
    options.summary = true;
    options.criterion = 1;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    const std::string csv = WrittenFileText(folder_ / "study_SUMMARY.csv");
    EXPECT_NE(csv.find("\nb,,,,,score1,score3,"), std::string::npos);
    EXPECT_NE(csv.find("\nr_squared,,,,,score1,,"), std::string::npos);
    EXPECT_NE(WrittenFileText(folder_ / "study_SUMMARY.TXT").find("Regression of Var01 on the Other Variables"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "study_GRADES.csv"));  // a grading sheet needs a count

    fs::remove_all(folder_);
    fs::create_directories(folder_);
    options.criterion = 4;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find("--criterion must name one of the design's 3 variables, not 4."), std::string::npos)
        << sink_.errors[0];
    EXPECT_TRUE(FolderFiles().empty());
}

// Names come from the setup file's block: the data file's header, the combined file's
// and the CSV key's variables; the study's setup file carries the block on, so a run
// from it makes the same files. Level labels replace the numbers only with the option.
TEST_F(BatchTest, NamesFromTheSetupFileNameTheColumns) {
    const fs::path named = folder_ / "named.TXT";
    WriteText(named, WrittenFileText(kDesign) +
                         "[VORN extensions 1]\r\nfactor 1 name = method\r\nfactor 1 level 2 label = seminar\r\n"
                         "variable 3 name = iq\r\n");
    fs::create_directories(folder_ / "a");
    BatchOptions options = Options("a/study.TXT");
    options.setup_path = named.string();
    options.summary = true;
    options.combined_path = (folder_ / "a" / "all.csv").string();
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    const std::vector<std::string> data = Lines(WrittenFileText(folder_ / "a" / "study.TXT"));
    ASSERT_EQ(data.size(), 46u);
    EXPECT_EQ(data[0], "method,factor2,score1,score2,iq");
    EXPECT_EQ(data[45].substr(0, 2), "2,");
    EXPECT_EQ(Lines(WrittenFileText(folder_ / "a" / "all.csv"))[0], "replication,seed,method,factor2,score1,score2,iq");
    const std::string csv = WrittenFileText(folder_ / "a" / "study_SUMMARY.csv");
    EXPECT_NE(csv.find(",iq,"), std::string::npos);
    EXPECT_EQ(csv.find("score3"), std::string::npos);
    const std::string setup = WrittenFileText(folder_ / "a" / "study_SETUP.TXT");
    EXPECT_NE(setup.find("\r\n[VORN extensions 1]\r\nfactor 1 name = method\r\n"), std::string::npos);

    // Opened again from the study's setup file (the run form, its trailer before the block).
    fs::create_directories(folder_ / "b");
    BatchOptions again = Options("b/study.TXT");
    again.setup_path = (folder_ / "a" / "study_SETUP.TXT").string();
    ASSERT_EQ(RunBatch(again, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    EXPECT_EQ(WrittenFileText(folder_ / "b" / "study.TXT"), WrittenFileText(folder_ / "a" / "study.TXT"));
    EXPECT_EQ(WrittenFileText(folder_ / "b" / "study_SETUP.TXT"), setup);

    fs::create_directories(folder_ / "c");
    BatchOptions labels = Options("c/study.TXT");
    labels.setup_path = named.string();
    labels.level_labels = true;
    ASSERT_EQ(RunBatch(labels, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    const std::vector<std::string> labelled = Lines(WrittenFileText(folder_ / "c" / "study.TXT"));
    ASSERT_EQ(labelled.size(), data.size());
    EXPECT_EQ(labelled[0], data[0]);
    for (std::size_t i = 1; i < data.size(); ++i) {
        const std::string& codes = data[i];
        const std::string expected = codes.substr(0, 2) == "2," ? "seminar," + codes.substr(2) : codes;
        ASSERT_EQ(labelled[i], expected) << "line " << i + 1;
    }
}

// --format long: every data file and the combined file hold the wide lines reshaped, a
// line per case and variable; a resumed run keeps only the data files of its own form.
TEST_F(BatchTest, LongFormatReshapesEveryDataSetAndResumesItsOwnForm) {
    BatchOptions options = Options("study.TXT");
    options.count = 2;
    options.combined_path = (folder_ / "all.csv").string();
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    const std::vector<std::string> wide = Lines(WrittenFileText(folder_ / "study_0002.TXT"));
    ASSERT_EQ(wide[0], "factor1,factor2,score1,score2,score3");

    options.format = DataFormat::Long;
    options.resume = true;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    const std::vector<std::string> stacked = Lines(WrittenFileText(folder_ / "study_0002.TXT"));
    ASSERT_EQ(stacked.size(), 1 + (wide.size() - 1) * 3);
    EXPECT_EQ(stacked[0], "case,factor1,factor2,variable,score");
    for (std::size_t i = 1; i < wide.size(); ++i) {
        std::vector<std::string> fields;
        std::istringstream line(wide[i]);
        for (std::string field; std::getline(line, field, ',');)
            fields.push_back(field);
        for (std::size_t v = 1; v <= 3; ++v)
            ASSERT_EQ(stacked[(i - 1) * 3 + v], std::to_string(i) + "," + fields[0] + "," + fields[1] + ",score" +
                                                    std::to_string(v) + "," + fields[1 + v]);
    }
    const std::vector<std::string> combined = Lines(WrittenFileText(folder_ / "all.csv"));
    EXPECT_EQ(combined[0], "replication,seed,case,factor1,factor2,variable,score");
    EXPECT_EQ(combined.size(), 1 + 2 * (stacked.size() - 1));
    EXPECT_EQ(combined.back(), "2,4712," + stacked.back());

    // Made again long, the data files are kept.
    const fs::file_time_type long_ago = fs::last_write_time(folder_ / "study_0001.TXT") - std::chrono::hours(48);
    fs::last_write_time(folder_ / "study_0001.TXT", long_ago);
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    EXPECT_EQ(fs::last_write_time(folder_ / "study_0001.TXT"), long_ago);
}

// A long file whose columns would share a name is refused before anything is written;
// the wide file of the same design has no such column.
TEST_F(BatchTest, LongFormatRefusesAFactorNamedAsItsColumns) {
    const fs::path named = folder_ / "named.TXT";
    WriteText(named, WrittenFileText(kDesign) + "[VORN extensions 1]\r\nfactor 2 name = score\r\n");
    BatchOptions options = Options("study.TXT");
    options.setup_path = named.string();
    options.format = DataFormat::Long;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
    EXPECT_EQ(sink_.errors, std::vector<std::string>{VisibleText(named.string()) +
                                                     ": The long data file would have two columns named \"score\": "
                                                     "give the factor or within factor another name."});
    EXPECT_EQ(FolderFiles(), std::set<std::string>{"named.TXT"});
    options.format = DataFormat::Wide;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
}

// The combined file puts "replication,seed," before the data file's columns, so a
// factor or variable of either name is refused there, and only there; names that give
// the grading sheet two columns alike are refused with it.
TEST_F(BatchTest, NamesThatRepeatAStudysColumnAreRefused) {
    struct Case {
        const char* setting;
        bool combined;
        const char* message;  // nullptr: the run goes ahead
        bool summary = false;
    };
    const Case cases[] = {
        {"variable 2 name = seed", true,
         "variable 2 name \"seed\" must differ from the columns the combined file adds: replication, seed."},
        {"factor 1 name = replication", true,
         "factor 1 name \"replication\" must differ from the columns the combined file adds: replication, seed."},
        {"variable 2 name = seed", false, nullptr},
        {"variable 2 name = Seed", true, nullptr},
        {"factor 1 name = b_c\r\nfactor 2 name = c\r\nvariable 1 name = a\r\nvariable 2 name = a_b", false,
         "the grading sheet would have two columns named \"a_b_c_F\"; give the variables or factors names that keep "
         "them apart.",
         true},
    };
    const fs::path named = folder_ / "named.TXT";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.combined ? " combined" : ""));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        WriteText(named, WrittenFileText(kDesign) + "[VORN extensions 1]\r\n" + c.setting + "\r\n");
        BatchOptions options = Options("study.TXT");
        options.setup_path = named.string();
        options.count = 2;
        options.summary = c.summary;
        if (c.combined)
            options.combined_path = (folder_ / "all.csv").string();
        sink_.errors.clear();
        if (c.message == nullptr) {
            EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
            continue;
        }
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0], named.string() + ": " + c.message);
        EXPECT_EQ(FolderFiles(), std::set<std::string>{"named.TXT"});
    }
}

// A block the program cannot read stops the run before anything is written.
TEST_F(BatchTest, ABadBlockIsRefusedNamingTheLine) {
    const fs::path named = folder_ / "named.TXT";
    WriteText(named, WrittenFileText(kDesign) + "[VORN extensions 1]\r\nvariable 2 name = a,b\r\n");
    BatchOptions options = Options("study.TXT");
    options.setup_path = named.string();
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find(", line 70: variable 2 name \"a,b\" must not hold a comma."), std::string::npos)
        << sink_.errors[0];
    EXPECT_EQ(FolderFiles(), std::set<std::string>{"named.TXT"});
}

// Within factors from the setup file's block change no file of the run but the study's
// setup file, which carries the block on, and the answer key, which adds the
// repeated-measures tests after the rest; levels that do not fit the variables stop the
// run before anything is written, naming the line.
TEST_F(BatchTest, WithinFactorsFromTheSetupFileChangeNoOtherFile) {
    const std::string block =
        "[VORN extensions 1]\r\nwithin factor 1 name = time\r\nwithin factor 1 levels = 3\r\n"
        "within factor 1 level 1 label = pre\r\n";
    const fs::path mixed = folder_ / "mixed.TXT";
    WriteText(mixed, WrittenFileText(kDesign) + block);
    const auto run = [&](const std::string& folder, const fs::path& setup) {
        fs::create_directories(folder_ / folder);
        BatchOptions options = Options(folder + "/study.TXT");
        options.setup_path = setup.string();
        options.summary = true;
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
    };
    run("plain", kDesign);
    run("mixed", mixed);
    EXPECT_EQ(WrittenFileText(folder_ / "mixed" / "study.TXT"), WrittenFileText(folder_ / "plain" / "study.TXT"));
    const std::string plain_key = WrittenFileText(folder_ / "plain" / "study_SUMMARY.csv");
    const std::string mixed_key = WrittenFileText(folder_ / "mixed" / "study_SUMMARY.csv");
    EXPECT_EQ(mixed_key.substr(0, plain_key.size()), plain_key);
    EXPECT_NE(mixed_key.find(",time,"), std::string::npos);
    EXPECT_EQ(WrittenFileText(folder_ / "mixed" / "study_SETUP.TXT"),
              WrittenFileText(folder_ / "plain" / "study_SETUP.TXT") + block);

    const fs::path wrong = folder_ / "wrong.TXT";
    WriteText(wrong, WrittenFileText(kDesign) + "[VORN extensions 1]\r\nwithin factor 1 levels = 2\r\n");
    fs::create_directories(folder_ / "wrong");
    BatchOptions options = Options("wrong/study.TXT");
    options.setup_path = wrong.string();
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find(", line 70: The within factor's 2 levels need 2 variables; the design has 3."),
              std::string::npos)
        << sink_.errors[0];
    EXPECT_TRUE(fs::is_empty(folder_ / "wrong"));
}

// A data-only study has no file for each data set's answer keys or report.
TEST_F(BatchTest, OptionsADataOnlyStudyWouldDropAreBadUsage) {
    struct Case {
        bool summary;
        bool key_dir;
        bool combined;
        const char* message;  // nullptr: the run goes ahead
    };
    const Case cases[] = {
        {true, false, false, kSummaryNeedsCombinedMessage},
        {false, true, false, kKeyDirWithDataOnlyMessage},
        {true, true, true, kKeyDirWithDataOnlyMessage},
        {true, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.summary) + std::to_string(c.key_dir) + std::to_string(c.combined));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        BatchOptions options = Options("study.TXT");
        options.count = 2;
        options.data_only = true;
        options.summary = c.summary;
        if (c.key_dir)
            options.key_dir = folder_.string();
        if (c.combined)
            options.combined_path = (folder_ / "all.csv").string();
        sink_.errors.clear();
        if (c.message == nullptr) {
            EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
            EXPECT_TRUE(fs::exists(folder_ / "all_SUMMARY.csv"));
            continue;
        }
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        EXPECT_EQ(sink_.errors, std::vector<std::string>{c.message});
        EXPECT_TRUE(FolderFiles().empty());
    }
}

TEST_F(BatchTest, CountOutsideItsRangeIsBadUsage) {
    for (const long long count : {0LL, -1LL, kMaxBatchCount + 1}) {
        SCOPED_TRACE(count);
        BatchOptions options = Options("study.TXT");
        options.count = count;
        sink_.errors.clear();
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        EXPECT_EQ(sink_.errors.size(), 1u);
        EXPECT_TRUE(FolderFiles().empty());
    }
}

TEST_F(BatchTest, FileErrorsNameTheFileAndKeepFinishedSets) {
    BatchOptions missing_setup = Options("study.TXT");
    missing_setup.setup_path = (folder_ / "absent.TXT").string();
    EXPECT_EQ(RunBatch(missing_setup, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0], "Cannot open file \"" + missing_setup.setup_path + "\": No such file or directory");

    sink_.errors.clear();
    const BatchOptions missing_folder = Options("no_such_folder/study.TXT");
    EXPECT_EQ(RunBatch(missing_folder, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0], "Cannot create file \"" + missing_folder.output_path + "\": No such file or directory");
    EXPECT_TRUE(FolderFiles().empty());

    // The second set's report cannot be created: the first set stays whole, the second
    // keeps its data file, nothing after it is written.
    sink_.errors.clear();
    fs::create_directory(folder_ / "study_0002_INFO.TXT");
    BatchOptions blocked = Options("study.TXT");
    blocked.count = 3;
    EXPECT_EQ(RunBatch(blocked, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find("study_0002_INFO.TXT"), std::string::npos) << sink_.errors[0];
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study_0001.TXT", "study_0001_INFO.TXT", "study_0001_SETUP.TXT",
                                                    "study_0002.TXT", "study_0002_INFO.TXT"}));
    EXPECT_EQ(sink_.progress, (std::vector<std::pair<long long, long long>>{{1, 3}}));

    // The manifest, written last, is checked first: a folder under its name stops the run
    // before any data set is made.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "study_MANIFEST.csv");
    sink_.errors.clear();
    sink_.progress.clear();
    BatchOptions no_manifest = Options("study.TXT");
    no_manifest.count = 3;
    no_manifest.resume = true;
    EXPECT_EQ(RunBatch(no_manifest, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0],
              "Cannot create file \"" + (folder_ / "study_MANIFEST.csv").string() + "\": Is a directory");
    EXPECT_EQ(FolderFiles(), std::set<std::string>{"study_MANIFEST.csv"});
    EXPECT_TRUE(sink_.progress.empty());
}

#ifndef _WIN32  // a file size limit is POSIX
// A full disk at any write made once for the study (the combined files, at a block
// written while the data sets come in and at the last flush, the grading sheet, and the
// manifest) or at a
// data set's answer key ends the run as every file error does: status 1, one message
// naming the file and the system's reason, no temporary file left, and the data sets
// finished before it kept and listed. The data set files of this design are under 3.5
// kB, the combined files grow by 1.2 kB (data) and 2 kB (keys) a data set and go out in
// blocks of 64 kB.
TEST_F(BatchTest, AFullDiskAtAStudyFileIsAFileErrorNamingIt) {
    struct Case {
        const char* what;
        long long count;
        bool combined;
        bool data_only;
        bool summary;
        rlim_t limit;
        const char* full;  // the file the limit stops, in the folder
    };
    const Case cases[] = {
        {"the combined file, at a block", 60, true, false, false, 32 << 10, "all.csv"},
        {"the combined file of a data-only study, at a block", 60, true, true, false, 32 << 10, "all.csv"},
        {"the combined file of a data-only study, at the last flush", 3, true, true, false, 2 << 10, "all.csv"},
        {"the combined answer keys", 60, true, false, true, 32 << 10, "all_SUMMARY.csv"},
        {"a data set's answer key", 3, false, false, true, 3000, "s_0001_SUMMARY.TXT"},
        {"the grading sheet, at the last flush", 60, false, false, true, 32 << 10, "s_GRADES.csv"},
        {"the manifest", 40, false, true, false, 2 << 10, "s_MANIFEST.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        BatchOptions options = Options("s.TXT");
        options.count = c.count;
        options.data_only = c.data_only;
        options.summary = c.summary;
        options.resume = true;  // so that every case writes the manifest
        if (c.combined)
            options.combined_path = (folder_ / "all.csv").string();
        RecorderSink sink;
        BatchStatus status{};
        {
            const FileSizeLimit limit(c.limit);
            if (!limit.Applies())
                GTEST_SKIP() << "the system refuses a file size limit";
            status = RunBatch(options, sink);
        }
        EXPECT_EQ(status, BatchStatus::FileFailure);
        EXPECT_EQ(sink.errors, std::vector<std::string>{"Cannot write file \"" + (folder_ / c.full).string() +
                                                        "\": " + std::strerror(EFBIG)});
        for (const std::string& name : FolderFiles())
            EXPECT_NE(name.front(), '.') << name;
        EXPECT_FALSE(fs::exists(folder_ / c.full));

        // Every data set the manifest lists has its files as listed; the manifest
        // itself, when the limit stopped it, leaves every data set's data file kept.
        const std::string manifest_name = "s_MANIFEST.csv";
        if (c.full == manifest_name) {
            for (long long index = 1; index <= c.count; ++index)
                EXPECT_TRUE(fs::exists(NumberedDataPath(options.output_path, index, c.count))) << index;
            continue;
        }
        const Expected<ManifestListing> listed =
            ReadManifest((folder_ / manifest_name).string(), ManifestBound(options));
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->empty(), c.full == std::string("s_0001_SUMMARY.TXT"));
        for (const auto& [index, set] : *listed)
            for (const auto& [name, bytes] : set.files)
                if (name != c.full) {
                    EXPECT_EQ(fs::file_size(folder_ / name), bytes) << name;
                }
    }
}
#endif  // _WIN32

// No output name, however spelled, may be the setup file itself: the run refuses before
// writing anything and the setup file keeps its bytes.
TEST_F(BatchTest, NeverWritesOverItsInput) {
    struct Case {
        const char* what;
        const char* input;       // the setup file's name in the folder
        const char* other_name;  // another name of it: a hard link, or a symbolic link when it ends in "@"
        const char* output;      // -o, in the folder
        long long count;         // 0: no -n
        const char* clash;       // the output named in the message
    };
    const Case cases[] = {
        {"the data file", "d.TXT", "", "d.TXT", 0, "d.TXT"},
        {"the report", "x_INFO.TXT", "", "x.TXT", 0, "x_INFO.TXT"},
        {"the setup file", "study_SETUP.TXT", "", "study.TXT", 0, "study_SETUP.TXT"},
        {"the answer key", "study_SUMMARY.TXT", "", "study.TXT", 0, "study_SUMMARY.TXT"},
        {"the grading sheet", "study_GRADES.csv", "", "study.TXT", 2, "study_GRADES.csv"},
        {"a numbered data file", "d_0002.TXT", "", "d.TXT", 3, "d_0002.TXT"},
        {"a numbered report of many", "in.TXT", "d_01234_INFO.TXT", "d.TXT", 20000, "d_01234_INFO.TXT"},
        {"a hard link", "in.TXT", "d_SETUP.TXT", "d.TXT", 0, "d_SETUP.TXT"},
        {"a symbolic link", "in.TXT", "out.TXT@", "out.TXT", 0, "out.TXT"},
        {"spelled otherwise", "d.TXT", "", "sub/../d.TXT", 0, "sub/../d.TXT"},
        {"the lock file", ".d.TXT.lock", "", "d.TXT", 0, ".d.TXT.lock"},
    };
    const std::string design = WrittenFileText(kDesign);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sub");
        WriteText(folder_ / c.input, design);
        std::string other = c.other_name;
        if (!other.empty() && other.back() == '@') {
#ifdef _WIN32
            continue;  // symbolic links need a privilege on Windows (and wine has none)
#endif
            fs::create_symlink(folder_ / c.input, folder_ / other.substr(0, other.size() - 1));
        } else if (!other.empty()) {
            fs::create_hard_link(folder_ / c.input, folder_ / other);
        }
        const std::set<std::string> before = FolderFiles();
        BatchOptions options = Options(c.output);
        options.setup_path = (folder_ / c.input).string();
        options.summary = true;
        if (c.count > 0)
            options.count = c.count;
        sink_.errors.clear();

        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        EXPECT_EQ(FolderFiles(), before);
        EXPECT_EQ(WrittenFileText(folder_ / c.input), design);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0], "The output file \"" + (folder_ / c.clash).string() + "\" is the setup file \"" +
                                       options.setup_path +
                                       "\" itself, which is never written over; choose another output name.");
    }

    // A name that only looks numbered is no output of the run.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteText(folder_ / "d_02.TXT", design);
    BatchOptions options = Options("d.TXT");
    options.setup_path = (folder_ / "d_02.TXT").string();
    options.count = 2;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(WrittenFileText(folder_ / "d_02.TXT"), design);
}

// A combined file named as another output of the same run would write over it, or it
// over the combined file: refused before anything is written.
TEST_F(BatchTest, NoTwoOutputsShareAName) {
    struct Case {
        const char* what;
        const char* combined;
        long long count;  // 0: no -n
        bool data_only;
        const char* clash;  // "": no clash
    };
    const Case cases[] = {
        {"the only data file", "d.TXT", 0, false, "d.TXT"},
        {"the first data file", "d_0001.TXT", 3, false, "d_0001.TXT"},
        {"a later report", "d_0003_INFO.TXT", 3, false, "d_0003_INFO.TXT"},
        {"spelled otherwise", "sub/../d_0002.TXT", 3, false, "sub/../d_0002.TXT"},
        {"the manifest", "d_MANIFEST.csv", 2, false, "d_MANIFEST.csv"},
        {"the study's setup file", "d_SETUP.TXT", 2, true, "d_SETUP.TXT"},
        {"a data set beyond the count", "d_0004.TXT", 3, false, ""},
        {"a data file not written", "d_0001.TXT", 2, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sub");
        BatchOptions options = Options("d.TXT");
        options.combined_path = (folder_ / c.combined).string();
        options.data_only = c.data_only;
        if (c.count > 0)
            options.count = c.count;
        sink_.errors.clear();
        if (*c.clash == '\0') {
            EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
            EXPECT_TRUE(fs::exists(*options.combined_path));
            continue;
        }
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        EXPECT_EQ(FolderFiles(), std::set<std::string>{"sub"});
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0], "Two outputs of this run would be the file \"" + (folder_ / c.clash).string() +
                                       "\", one written over the other; choose another name for the combined file "
                                       "or the output.");
    }
}

// While another run holds the data file's name, a run refuses at once and writes nothing.
TEST_F(BatchTest, RefusesWhileAnotherRunHoldsTheName) {
    const BatchOptions options = Options("study.TXT");
    {
        const std::optional<FileLock> other_run = FileLock::TryLock(OutputLockPath(options.output_path));
        ASSERT_TRUE(other_run.has_value());
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::FileFailure);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0], "Another vorn-batch run is writing \"" + options.output_path +
                                       "\"; nothing was written. Run again when it has ended.");
        EXPECT_EQ(FolderFiles(), std::set<std::string>{".study.TXT.lock"});
    }
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study.TXT", "study_INFO.TXT", "study_SETUP.TXT"}));
}

// A stop request between or inside data sets drops the file in progress and counts the
// finished sets; a failed seed line stops the run before any file.
TEST_F(BatchTest, StopsCleanlyOnRequestAndOnAFailedReport) {
    class StoppingSink final : public BatchSink {
    public:
        void Report(const std::string&) override {}
        void Error(const std::string& message) override { errors.push_back(message); }
        void Progress(long long done, long long) override {
            if (done == 2)
                RequestWriteStop(SIGTERM);
        }
        std::vector<std::string> errors;
    } stopping;
    BatchOptions options = Options("study.TXT");
    options.count = 5;
    const BatchStatus status = RunBatch(options, stopping);
    ClearWriteStop();
    EXPECT_EQ(status, BatchStatus::Terminated);
    EXPECT_EQ(stopping.errors, std::vector<std::string>{"Stopped by SIGTERM: 2 of 5 data sets were finished."});
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study_0001.TXT", "study_0001_INFO.TXT", "study_0001_SETUP.TXT",
                                                    "study_0002.TXT", "study_0002_INFO.TXT", "study_0002_SETUP.TXT"}));

    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ostringstream out;
    std::ostringstream err;
    out.setstate(std::ios::badbit);  // as standard output on a full disk
    StreamBatchSink failing(out, err, false);
    EXPECT_EQ(RunBatch(Options("study.TXT"), failing), BatchStatus::FileFailure);
    EXPECT_EQ(err.str().rfind("vorn-batch: Cannot write standard output: ", 0), 0u) << err.str();
    EXPECT_TRUE(FolderFiles().empty());
}

// Memory running out or a broken invariant in a data set is no fault of the user's
// input: the run ends with status 1 (never 2, never an abort) and a message naming the
// cause and the data set; the data sets finished before it stay, listed for --resume.
TEST_F(BatchTest, AFaultInADataSetIsStatusOneAndNamesItsCause) {
    const struct {
        const char* what;
        void (*fault)();
        const char* message;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory while making data set 2."},
        {"a broken invariant", [] { throw std::logic_error("cell 9 of 4"); },
         "Internal error while making data set 2: cell 9 of 4"},
    };
    for (const auto& c : cases) {
        for (const int jobs : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            BatchOptions options = Options("study.TXT");
            options.count = 3;
            options.jobs = jobs;
            options.resume = true;  // so that a manifest is written
            RecorderSink sink;
            const auto fault_at_2 = [&c](long long index) {
                if (index == 2)
                    c.fault();
            };
            EXPECT_EQ(RunBatch(options, sink, fault_at_2), BatchStatus::FileFailure);
            EXPECT_EQ(sink.errors, std::vector<std::string>{c.message});
            EXPECT_TRUE(fs::exists(folder_ / "study_0001_SETUP.TXT"));
            EXPECT_FALSE(fs::exists(folder_ / "study_0002.TXT"));
            const std::string manifest = WrittenFileText(folder_ / "study_MANIFEST.csv");
            EXPECT_NE(manifest.find("\n1,"), std::string::npos) << manifest;
            EXPECT_EQ(manifest.find("\n2,"), std::string::npos) << manifest;
        }
    }
}

// A window's cancel flag ends the run after the data set in progress, however many
// workers there are; the manifest lists exactly the finished data sets, so that a resumed
// run keeps them and makes the rest.
TEST_F(BatchTest, CancelKeepsFinishedSetsListedForResume) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::atomic<bool> cancel{false};
        class CancellingSink final : public BatchSink {
        public:
            explicit CancellingSink(std::atomic<bool>& flag) : flag_(flag) {}
            void Report(const std::string&) override {}
            void Error(const std::string& message) override { errors.push_back(message); }
            void Progress(long long done, long long) override {
                if (done == 3)
                    flag_ = true;
            }
            std::vector<std::string> errors;

        private:
            std::atomic<bool>& flag_;
        } sink(cancel);
        BatchOptions options = Options("study.TXT");
        options.seed_text = "20";
        options.count = 40;
        options.jobs = jobs;
        options.data_only = true;
        options.cancel = &cancel;
        ASSERT_EQ(RunBatch(options, sink), BatchStatus::Interrupted);
        ASSERT_EQ(sink.errors.size(), 1u);
        std::smatch finished;
        ASSERT_TRUE(std::regex_match(sink.errors[0], finished,
                                     std::regex(R"(Cancelled: (\d+) of 40 data sets were finished\.)")))
            << sink.errors[0];
        const std::set<std::string> files = FolderFiles();
        const auto data_files =
            static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const std::string& name) {
                return name.size() == std::string("study_0001.TXT").size();
            }));
        EXPECT_GE(std::stoi(finished[1]), 3);
        EXPECT_LT(std::stoi(finished[1]), 40);
        EXPECT_EQ(data_files, static_cast<std::size_t>(std::stoi(finished[1])));
        std::string manifest;
        ReadTextFile((folder_ / "study_MANIFEST.csv").string(),
                     [&manifest](std::istream& in) { manifest.assign(std::istreambuf_iterator<char>(in), {}); });
        EXPECT_EQ(static_cast<std::size_t>(std::count(manifest.begin(), manifest.end(), '\n')), data_files + 1);

        options.cancel = nullptr;
        options.resume = true;
        RecorderSink resumed;
        ASSERT_EQ(RunBatch(options, resumed), BatchStatus::Success);
        EXPECT_EQ(FolderFiles().size(), 40u + 2u);  // the data files, the setup file and the manifest

        // A resumed run cancelled early still lists the data sets it did not reach.
        const std::string whole_manifest = WrittenFileText(folder_ / "study_MANIFEST.csv");
        cancel = false;
        options.cancel = &cancel;
        CancellingSink again(cancel);
        ASSERT_EQ(RunBatch(options, again), BatchStatus::Interrupted);
        EXPECT_EQ(again.errors, std::vector<std::string>{"Cancelled: 40 of 40 data sets were finished."});
        EXPECT_EQ(WrittenFileText(folder_ / "study_MANIFEST.csv"), whole_manifest);
    }
}

// Every file of `folder` with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = WrittenFileText(entry.path());
    return files;
}

// A study of three data files (seeds 5 to 7) under `options`' output name, which it
// sets to make it; its files by name.
std::map<std::string, std::string> MakeDataOnlyStudy(BatchOptions& options) {
    options.seed_text = "5";
    options.count = 3;
    options.data_only = true;
    RecorderSink sink;
    EXPECT_EQ(RunBatch(options, sink), BatchStatus::Success);
    return FolderBytes(fs::path(options.output_path).parent_path());
}

// `files` copied into `folder`, made anew, and `options` set to resume the study there.
void ResumeFrom(const fs::path& folder, const std::map<std::string, std::string>& files, BatchOptions& options) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        WriteText(folder / name, bytes);
    options.output_path = (folder / "s.TXT").string();
    options.resume = true;
}

// A killed run leaves its temporary files beside the outputs; --resume, holding the lock,
// removes those that are provably a temporary file of one of its outputs and nothing
// else.
TEST_F(BatchTest, ResumeRemovesTheTemporaryFilesAKilledRunLeft) {
    const std::vector<std::string> removed = {
        ".s_0002.TXT.0123456789ab.tmp",
        ".s_0003_INFO.TXT.000000000000.tmp",
        ".s_MANIFEST.csv.abcdefabcdef.tmp",
    };
    const std::vector<std::string> kept = {
        ".other.TXT.0123456789ab.tmp",       // another stem
        ".s_0004.TXT.0123456789ab.tmp",      // a data set this run does not make
        "s_0002.TXT.0123456789ab.tmp",       // no leading dot
        ".s_0002.TXT.ABCDEFABCDEF.tmp",      // not the hex digits the writer uses
        ".s_0002.TXT.0123456789a.tmp",       // a tag too short
        ".s_0002.TXT.0123456789ab.tmp.old",  // another end
        ".s_0002.TXT.0123456789ab.tmpx",
    };
    for (const std::string& name : removed)
        WriteText(folder_ / name, "left");
    for (const std::string& name : kept)
        WriteText(folder_ / name, "mine");
    fs::create_directory(folder_ / "outside");
    WriteText(folder_ / "outside/target", "mine");
    // Symbolic links need privileges on Windows; where one cannot be made its case is left out.
    std::error_code no_link;
    fs::create_symlink(folder_ / "outside/target", folder_ / ".s_0001.TXT.0123456789ab.tmp", no_link);
    fs::create_directory(folder_ / ".s_0001_SETUP.TXT.0123456789ab.tmp");

    BatchOptions options = Options("s.TXT");
    options.count = 3;
    options.resume = true;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    for (const std::string& name : removed)
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(WrittenFileText(folder_ / name), "mine") << name;
    if (!no_link) {
        EXPECT_TRUE(fs::is_symlink(folder_ / ".s_0001.TXT.0123456789ab.tmp"));
    }
    EXPECT_EQ(WrittenFileText(folder_ / "outside/target"), "mine");
    EXPECT_TRUE(fs::is_directory(folder_ / ".s_0001_SETUP.TXT.0123456789ab.tmp"));

    // A name too long for the temporary name stands in it shortened to 200 bytes.
    const std::string long_name(230, 'x');
    EXPECT_TRUE(IsTemporaryNameOf("." + long_name.substr(0, 200) + ".0123456789ab.tmp", long_name));
    EXPECT_FALSE(IsTemporaryNameOf("." + long_name + ".0123456789ab.tmp", long_name));
}

// Whatever the manifest of an earlier run holds, --resume neither fails nor keeps a data
// set it does not list exactly as written: the study ends as an uninterrupted run does.
TEST_F(BatchTest, ResumeTakesAnyManifest) {
    BatchOptions options = Options("whole/s.TXT");
    const std::map<std::string, std::string> whole = MakeDataOnlyStudy(options);
    const std::string& manifest = whole.at("s_MANIFEST.csv");
    const std::string header = manifest.substr(0, manifest.find('\n') + 1);

    std::string crlf;
    for (const char c : manifest)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string other_sum = manifest;
    other_sum.replace(manifest.find('\n', header.size()) - 64, 64, std::string(64, '0'));
    std::string changed = whole.at("s_0002.TXT");
    char& digit = changed[changed.find_first_of("0123456789", changed.find('\n'))];
    digit = digit == '9' ? '8' : static_cast<char>(digit + 1);  // the size stays

    const struct {
        const char* what;
        std::string file;
        std::string text;
    } cases[] = {
        {"a seed that is no number", "s_MANIFEST.csv", header + "1,abc,s_0001.TXT,3,x\n"},
        {"an empty seed", "s_MANIFEST.csv", header + "1,,s_0001.TXT,3,x\n"},
        {"a seed too large for any number", "s_MANIFEST.csv", header + "1,99999999999999999999,s_0001.TXT,3,x\n"},
        {"CR LF line ends", "s_MANIFEST.csv", crlf},
        {"another SHA-256", "s_MANIFEST.csv", other_sum},
        {"a data file changed since", "s_0002.TXT", changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = folder_ / "resumed";
        ResumeFrom(folder, whole, options);
        WriteText(folder / c.file, c.text);
        RecorderSink resumed;
        ASSERT_EQ(RunBatch(options, resumed), BatchStatus::Success);
        EXPECT_EQ(FolderBytes(folder), whole);
    }
}

// A manifest is read only up to the most bytes this study's can hold: one at that bound
// is read and the finished data sets are kept; one a byte larger is refused unread, the
// run ends as a file that cannot be read (exit 1) and every file stays as it was.
TEST_F(BatchTest, ResumeRefusesAManifestLargerThanTheStudysBound) {
    BatchOptions options = Options("whole/s.TXT");
    const std::map<std::string, std::string> whole = MakeDataOnlyStudy(options);
    const std::string& manifest = whole.at("s_MANIFEST.csv");
    const std::uintmax_t bound = ManifestBound(options);
    ASSERT_GT(bound, manifest.size() + 1);

    for (const std::uintmax_t size : {bound, bound + 1}) {
        SCOPED_TRACE(size);
        const fs::path folder = folder_ / "resumed";
        ResumeFrom(folder, whole, options);
        // The rows as written, then a line of no row that fills the file to `size`.
        const std::string padded = manifest + std::string(size - manifest.size() - 1, 'x') + "\n";
        WriteText(folder / "s_MANIFEST.csv", padded);
        std::map<std::string, std::string> before = whole;
        before["s_MANIFEST.csv"] = padded;
        RecorderSink resumed;
        const BatchStatus status = RunBatch(options, resumed);
        if (size == bound) {
            EXPECT_EQ(status, BatchStatus::Success);
            EXPECT_TRUE(resumed.errors.empty());
            EXPECT_EQ(FolderBytes(folder), whole);
        } else {
            EXPECT_EQ(status, BatchStatus::FileFailure);
            EXPECT_EQ(resumed.errors,
                      std::vector<std::string>{"Cannot open file \"" + (folder / "s_MANIFEST.csv").string() +
                                               "\": Is larger than " + std::to_string(bound) + " bytes"});
            EXPECT_EQ(FolderBytes(folder), before);
            EXPECT_TRUE(resumed.progress.empty());
        }
    }
}

// A study resumed with a setup file changed since (another standard deviation) keeps
// none of the data sets made from the old design: it ends as the new design's study.
TEST_F(BatchTest, ResumeWithAnotherDesignKeepsNothing) {
    const fs::path changed = folder_ / "changed.TXT";
    WriteText(changed, DesignWithLine(10, "20"));
    for (const bool data_only : {true, false}) {
        SCOPED_TRACE(data_only ? "--data-only" : "every file");
        BatchOptions options = Options("fresh/s.TXT");
        options.setup_path = changed.string();
        options.seed_text = "5";
        options.count = 3;
        options.data_only = data_only;
        options.resume = true;  // so that every run writes the manifest
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        const std::map<std::string, std::string> fresh = FolderBytes(folder_ / "fresh");

        options.output_path = (folder_ / "resumed/s.TXT").string();
        options.setup_path = kDesign.string();
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        fs::remove(folder_ / "resumed/s_0003.TXT");
        options.setup_path = changed.string();
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        EXPECT_EQ(FolderBytes(folder_ / "resumed"), fresh);
        fs::remove_all(folder_ / "fresh");
        fs::remove_all(folder_ / "resumed");
    }
}

// The level labels' choice is no part of the setup file: a study resumed with the other
// choice makes its data sets again, in both directions, and ends as a fresh run of it.
TEST_F(BatchTest, ResumeWithTheOtherLevelLabelsChoiceKeepsNothing) {
    const fs::path named = folder_ / "named.TXT";
    WriteText(named, WrittenFileText(kDesign) + "[VORN extensions 1]\r\nfactor 1 level 2 label = seminar\r\n");
    for (const bool labels_first : {true, false}) {
        SCOPED_TRACE(labels_first ? "labels, then numbers" : "numbers, then labels");
        BatchOptions options = Options("fresh/s.TXT");
        options.setup_path = named.string();
        options.seed_text = "5";
        options.count = 3;
        options.resume = true;  // so that every run writes the manifest
        options.level_labels = !labels_first;
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success) << ::testing::PrintToString(sink_.errors);
        const std::map<std::string, std::string> fresh = FolderBytes(folder_ / "fresh");

        options.output_path = (folder_ / "resumed/s.TXT").string();
        options.level_labels = labels_first;
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        ASSERT_NE(FolderBytes(folder_ / "resumed"), fresh);
        options.level_labels = !labels_first;
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        EXPECT_EQ(FolderBytes(folder_ / "resumed"), fresh);
        fs::remove_all(folder_ / "fresh");
        fs::remove_all(folder_ / "resumed");
    }
}

// --resume keeps the files of the data sets the manifest lists whole, themselves: the
// same file (its identity) with the modification time it had, which a remake with the
// same bytes would not keep. A data set not whole (a file gone) is made again.
TEST_F(BatchTest, ResumeKeepsTheFinishedDataSetsFilesThemselves) {
    const struct {
        const char* what;
        int jobs;
        bool data_only;
        bool combined;
    } cases[] = {
        {"every file, one job", 1, false, false},
        {"data files only, two jobs", 2, true, false},
        {"with the combined file", 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        BatchOptions options = Options("study.TXT");
        options.seed_text = "40";
        options.count = 4;
        options.jobs = c.jobs;
        options.data_only = c.data_only;
        options.resume = true;  // so that the first run writes the manifest
        if (c.combined)
            options.combined_path = (folder_ / "all.csv").string();
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        const std::map<std::string, std::string> whole = FolderBytes(folder_);

        fs::remove(folder_ / "study_0003.TXT");
        struct Before {
            std::optional<FileIdentity> identity;
            fs::file_time_type time;
        };
        std::map<std::string, Before> before;
        const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            fs::last_write_time(entry.path(), past);
            before[entry.path().filename().string()] = {IdentityOf(entry.path().string()),
                                                        fs::last_write_time(entry.path())};
        }
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        EXPECT_EQ(FolderBytes(folder_), whole);

        int kept = 0;
        for (const auto& [name, was] : before) {
            if (name.rfind("study_000", 0) != 0)
                continue;  // the study's own files, written by every run
            SCOPED_TRACE(name);
            const std::string path = (folder_ / name).string();
            if (name.rfind("study_0003", 0) == 0) {
                EXPECT_NE(IdentityOf(path), was.identity);  // made again
                continue;
            }
            EXPECT_EQ(IdentityOf(path), was.identity);
            EXPECT_EQ(fs::last_write_time(path), was.time);
            ++kept;
        }
        EXPECT_EQ(kept, c.data_only ? 3 : 9);
    }
}

// --sets-per-folder: each data set's files in its sub-folder (the reports in the key
// folder's), the same bytes as a study in one folder; the manifest names them
// from its folder, --resume keeps the whole ones and removes what a killed run left
// there, and a setup file inside a sub-folder is never written over.
TEST_F(BatchTest, SetsPerFolderSpreadsTheStudyAndResumes) {
    const auto tree = [](const fs::path& root) {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(root).generic_string()] = WrittenFileText(entry.path());
        return files;
    };
    BatchOptions flat = Options("one/s.TXT");
    flat.seed_text = "30";
    flat.count = 5;
    flat.jobs = 2;
    ASSERT_EQ(RunBatch(flat, sink_), BatchStatus::Success);
    const std::map<std::string, std::string> in_one = tree(folder_ / "one");

    fs::create_directories(folder_ / "keys");
    BatchOptions spread = flat;
    spread.output_path = (folder_ / "spread/s.TXT").string();
    spread.key_dir = (folder_ / "keys").string();
    spread.sets_per_folder = 2;  // 3 folders: 1 and 4, 2 and 5, 3
    spread.resume = true;        // so that the manifest is written
    ASSERT_EQ(RunBatch(spread, sink_), BatchStatus::Success);
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : in_one) {
        const int index = name[5] - '0';
        const bool key = name.find("_INFO") != std::string::npos || name.find("_SETUP") != std::string::npos;
        expected[std::string(key ? "keys/" : "spread/") + "0" + std::to_string((index - 1) % 3 + 1) + "/" + name] =
            bytes;
    }
    std::map<std::string, std::string> written = tree(folder_);
    for (auto it = written.begin(); it != written.end();)
        it = it->first.rfind("one/", 0) == 0 || it->first == "keys/s_MANIFEST.csv" ? written.erase(it) : ++it;
    EXPECT_EQ(written, expected);
    // With a key folder the manifest lies there, naming its own sub-folders' files
    // relative to it and the data files by their whole path.
    const std::string manifest = WrittenFileText(folder_ / "keys/s_MANIFEST.csv");
    EXPECT_NE(testing::OneSeparator(manifest).find(
                  testing::OneSeparator("\n5,34," + (folder_ / "spread" / "02" / "s_0005.TXT").string() + ",")),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(",03/s_0003_INFO.TXT,"), std::string::npos) << manifest;

    const std::optional<FileIdentity> kept = IdentityOf((folder_ / "spread/01/s_0004.TXT").string());
    fs::remove(folder_ / "spread/02/s_0005.TXT");
    WriteText(folder_ / "spread/03/.s_0003.TXT.0123456789ab.tmp", "left");
    WriteText(folder_ / "keys/02/.s_0002_INFO.TXT.0123456789ab.tmp", "left");
    ASSERT_EQ(RunBatch(spread, sink_), BatchStatus::Success);
    EXPECT_EQ(WrittenFileText(folder_ / "keys/s_MANIFEST.csv"), manifest);
    EXPECT_EQ(IdentityOf((folder_ / "spread/01/s_0004.TXT").string()), kept);
    EXPECT_EQ(WrittenFileText(folder_ / "spread/02/s_0005.TXT"), in_one.at("s_0005.TXT"));
    EXPECT_FALSE(fs::exists(folder_ / "spread/03/.s_0003.TXT.0123456789ab.tmp"));
    EXPECT_FALSE(fs::exists(folder_ / "keys/02/.s_0002_INFO.TXT.0123456789ab.tmp"));

    // The input as a data set's file in a sub-folder.
    spread.setup_path = (folder_ / "keys/03/s_0003_SETUP.TXT").string();
    const std::string input = WrittenFileText(spread.setup_path);
    sink_.errors.clear();
    EXPECT_EQ(RunBatch(spread, sink_), BatchStatus::InvalidDesign);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find("is the setup file"), std::string::npos) << sink_.errors[0];
    EXPECT_EQ(WrittenFileText(spread.setup_path), input);

    // No data set in a folder is no layout; without a count there are no data sets to
    // spread, with --data-only and --combined no files of theirs.
    BatchOptions none = Options("nothing/s.TXT");
    none.count = 2;
    none.sets_per_folder = 0;
    BatchOptions single = Options("nothing/single.TXT");
    single.sets_per_folder = 10;
    BatchOptions combined = Options("nothing/s.TXT");
    combined.count = 2;
    combined.sets_per_folder = 1;
    combined.data_only = true;
    combined.combined_path = (folder_ / "nothing/all.csv").string();
    for (const auto& [options, message] :
         {std::pair(none, "The data sets per folder must be from 1 to 2147483647."),
          std::pair(single, kSetsPerFolderNeedsCountMessage), std::pair(combined, kSetsPerFolderWithoutFilesMessage)}) {
        sink_.errors.clear();
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        EXPECT_EQ(sink_.errors, std::vector<std::string>{message});
        EXPECT_FALSE(fs::exists(folder_ / "nothing"));
    }
}

// A worker pays when the data sets it takes save more than its start costs: the study
// starts about sqrt(count * work / start) of them, a data set's work being its scores
// and 500 for each new file or 2500 for each replacing one, a start 8000; never more
// than the jobs or the data sets, never none.
TEST(StudyWorkersTest, StartsOnlyTheWorkersThatPay) {
    struct Case {
        int jobs;
        long long count, scores;
        std::size_t files;
        bool replacing;
        int workers;
    };
    const Case cases[] = {
        {8, 10, 360, 3, false, 1},      // the 2 x 3 example (120 cases, 3 variables): 10 * 1860 / 8000 = 2.3
        {8, 10, 360, 3, true, 3},       // 10 * 7860 / 8000 = 9.8
        {8, 100, 360, 3, false, 4},     // 23.25
        {15, 1000, 360, 3, false, 15},  // 232.5
        {8, 10000, 360, 3, false, 8},  {1, 10000, 360, 3, true, 1}, {8, 1, 360, 0, false, 1},
        {8, 1, 0, 0, false, 1},        {8, 3, 108000, 1, false, 3},  // the full design, 3 * 108500 / 8000 = 40.7: one for each data set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.scores) + (c.replacing ? ", replacing" : ""));
        EXPECT_EQ(StudyWorkers(c.jobs, c.count, c.scores, c.files, c.replacing), c.workers);
    }
}

// vorn-batch's default: a study too small for a second worker is made on the calling
// thread, as -j 1 makes it; jobs given are taken as they are.
TEST_F(BatchTest, JobsByWorkMakesASmallStudyInTurn) {
    for (const bool by_work : {true, false}) {
        SCOPED_TRACE(by_work);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        BatchOptions options = Options("s.TXT");
        options.count = 6;
        options.jobs = 8;
        options.jobs_by_work = by_work;
        std::mutex mutex;
        std::set<std::thread::id> threads;
        ASSERT_EQ(RunBatch(options, sink_,
                           [&](long long) {
                               const std::lock_guard lock(mutex);
                               threads.insert(std::this_thread::get_id());
                           }),
                  BatchStatus::Success);
        if (by_work)
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        else
            EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(BatchNamesTest, NumbersAndNamesBesideTheDataFile) {
    struct Case {
        const char* output;
        long long index;
        long long count;
        const char* numbered;
    };
    const Case cases[] = {
        {"study.TXT", 1, 3, "study_0001.TXT"},         {"out/study.csv", 12, 9999, "out/study_0012.csv"},
        {"study.TXT", 7, 10000, "study_00007.TXT"},    {"a.b/study", 2, 5, "a.b/study_0002"},
        {"study.old.TXT", 3, 3, "study.old_0003.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(NumberedDataPath(c.output, c.index, c.count), c.numbered);
    }

    const BatchFileNames in_folder = FilesBeside("/data/run 1/study_0001.TXT");
    // Compared as paths: Windows joins the folder with its own separator.
    EXPECT_EQ(fs::path(in_folder.data), fs::path("/data/run 1/study_0001.TXT"));
    EXPECT_EQ(fs::path(in_folder.info), fs::path("/data/run 1/study_0001_INFO.TXT"));
    EXPECT_EQ(fs::path(in_folder.setup), fs::path("/data/run 1/study_0001_SETUP.TXT"));
    EXPECT_EQ(fs::path(in_folder.summary), fs::path("/data/run 1/study_0001_SUMMARY.TXT"));
    const BatchFileNames here = FilesBeside("VORN.TXT");
    EXPECT_EQ(here.info, "VORN_INFO.TXT");
    EXPECT_EQ(here.setup, "VORN_SETUP.TXT");
    EXPECT_EQ(here.summary, "VORN_SUMMARY.TXT");
}

TEST(BatchNamesTest, SubFoldersTakeTheDataSetsInTurn) {
    struct Case {
        long long index, count, per_folder;
        const char* folder;
    };
    const Case cases[] = {
        {1, 10000, 1000, "01"},
        {10, 10000, 1000, "10"},
        {11, 10000, 1000, "01"},
        {4711, 10000, 1000, "01"},
        {4712, 10000, 100, "012"},
        {5, 5, 2, "02"},
        {3, 5, 2, "03"},
        {7, 7, 7, "01"},
        {1000, 1000, 1, "1000"},
        {999, 1000, 9, "103"},
        {2147483647, 2147483647, 1, "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.count) + " by " +
                     std::to_string(c.per_folder));
        EXPECT_EQ(DataSetSubFolder(c.index, c.count, c.per_folder), c.folder);
    }
    BatchOptions options;
    options.output_path = "out/study.TXT";
    options.count = 12;
    options.sets_per_folder = 5;
    options.key_dir = "keys";
    const BatchFileNames names = DataSetFiles(options, 8);
    EXPECT_EQ(fs::path(names.data), fs::path("out/02/study_0008.TXT"));
    EXPECT_EQ(fs::path(names.setup), fs::path("keys/02/study_0008_SETUP.TXT"));
    EXPECT_EQ(fs::path(names.info), fs::path("keys/02/study_0008_INFO.TXT"));
    options.output_path = "study.TXT";
    EXPECT_EQ(fs::path(DataSetFiles(options, 3).data), fs::path("03/study_0003.TXT"));
}

TEST(BatchProgressTest, RateAndTimeLeft) {
    struct Case {
        long long done, total;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, 1.0, ""},                            // nothing done yet: no rate
        {5, 10, 2.0, "2.5/s, 0:02 left"},            // 5 more at 2.5 a second
        {1, 1000, 3.0, "0.3/s, 49:57 left"},         // 999 at 1/3 a second = 2997 s
        {250, 1000000, 1.0, "250/s, 1:06:39 left"},  // 999750 / 250 = 3999 s
        {10, 10, 4.0, "2.5/s, 0:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressRateText(c.done, c.total, std::chrono::duration<double>(c.seconds)), c.text)
            << c.done << " of " << c.total;
}

TEST(StreamBatchSinkTest, PrefixesErrorsAndDrawsProgressOnlyWhenAsked) {
    std::ostringstream out;
    std::ostringstream err;
    StreamBatchSink bar(out, err, true);
    bar.Report("Seeds: 1 to 2");
    bar.Progress(1, 2);
    bar.Error("two\nlines");
    EXPECT_EQ(out.str(), "Seeds: 1 to 2\n");
    EXPECT_EQ(err.str(),
              "\r[" + std::string(20, '#') + std::string(20, '.') + "] 1/2\nvorn-batch: two\nvorn-batch: lines\n");

    // Control characters are shown, not sent, and a NUL does not end the message.
    std::ostringstream shown;
    StreamBatchSink visible(out, shown, false);
    visible.Error(std::string("a\r\x1b[2Jb\0c\nd", 11));
    EXPECT_EQ(shown.str(), "vorn-batch: a\\r\\x1B[2Jb\\0c\nvorn-batch: d\n");

    std::ostringstream quiet_err;
    StreamBatchSink no_bar(out, quiet_err, false);
    no_bar.Progress(1, 2);
    no_bar.Progress(2, 2);
    EXPECT_EQ(quiet_err.str(), "");
}

}  // namespace
}  // namespace vorn
