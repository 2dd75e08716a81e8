/*
 * Drives RunBatch end to end on real files in a temporary folder of each test's own, and judges a
 * run by its status, the messages its sink received, the names left in the folder and the bytes in
 * the files. The fixture hands out options aimed at a known good design and a recording sink; a
 * test then changes an option, plants a file or edits one line of the design before the run.
 * Several tests make more than one run, so they clear the recorded messages or empty the folder in
 * between. The last tests need no run: they check how output names are built and how the stream
 * sink formats what it is sent.
 */
#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "about_texts.h"
#include "batch_outputs.h"
#include "cell_setup_logic.h"
#include "design_state.h"
#include "design_texts.h"
#include "file_io.h"
#include "run.h"
#include "setup_reader.h"
#include "var_info_logic.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A design of 2 x 2 cells (45 cases), three variables with limits and correlations,
// saved with seed 4711. Fewer than 100 cases, so no file names its data file and
// data sets written under different names compare byte for byte.
const fs::path kDesign = fs::path(VORN_TEST_DATA_DIR) / "batch_design.TXT";

// Reads in binary mode so that CR LF line ends stay in the text and comparisons are byte for byte.
// A file that cannot be opened fails the test but does not stop it; the result is then an empty
// text.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// run opens it. A failed write is not reported here.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.empty() || line.back() != '\r' ? line : line.substr(0, line.size() - 1));
    return lines;
}

// The fixture with line `number` (from 1) replaced.
std::string DesignWithLine(int number, const std::string& text) {
    std::vector<std::string> lines = Lines(FileText(kDesign));
    // at() throws when the fixture has no such line, so a wrong number in a table shows up at once
    // instead of writing past the end.
    lines.at(static_cast<std::size_t>(number - 1)) = text;
    // The lines are joined again with CR LF after each, the last included, so the text differs
    // from the fixture in the chosen line but keeps its line numbering.
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\r\n";
    return joined;
}

// Keeps what a run sends in three separate lists, so the order within a kind can be checked but
// not the order between, say, a report and an error. Nothing is cleared between runs; a test that
// runs twice on one sink must do that itself.
class RecorderSink final : public BatchSink {
public:
    void Report(const std::string& line) override { reports.push_back(line); }
    void Error(const std::string& message) override { errors.push_back(message); }
    void Progress(long long done, long long total) override { progress.emplace_back(done, total); }

    std::vector<std::string> reports;
    std::vector<std::string> errors;
    std::vector<std::pair<long long, long long>> progress;
};

// googletest builds a new fixture object for each test, so the sink starts empty and SetUp makes a
// new folder every time.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter separates
        // tests within one process, as in vorn_batch_test_812_3.
        folder_ = fs::temp_directory_path() /
                  ("vorn_batch_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
        // A process that died may have left a folder under an id that is now in use again;
        // leftovers would break the exact checks of the folder's names.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Sets the two paths and leaves the other options at their defaults. The name is joined as it
    // stands, so a test can pass one with a sub-folder or ".." in it and expect that spelling back
    // in messages.
    BatchOptions Options(const std::string& data_name) const {
        BatchOptions options;
        options.setup_path = kDesign.string();
        options.output_path = (folder_ / data_name).string();
        return options;
    }

    // Lists the folder itself without going into sub-folders, which appear by their own name. Lock
    // files are listed too, so an exact comparison also shows that a run left none behind.
    std::set<std::string> FolderFiles() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Static because the fixture object is new for each test; an ordinary member would be 1 every
    // time.
    static inline int counter_ = 0;
    fs::path folder_;
    RecorderSink sink_;
};

// Makes the same study twice, once through RunBatch and once through the commands behind the
// windows, with one seed, and expects three identical pairs of files.
TEST_F(BatchTest, WritesTheFilesTheWindowsRunWrites) {
    BatchOptions options = Options("study.TXT");
    options.seed_text = "777";
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study.TXT", "study_INFO.TXT", "study_SETUP.TXT"}));
    EXPECT_EQ(sink_.reports, std::vector<std::string>{"Seed: 777"});
    EXPECT_TRUE(sink_.errors.empty());
    EXPECT_TRUE(sink_.progress.empty());
    // The texts are read into memory here because the folder is emptied next. The second run
    // writes to the same full paths, so the names given to the two runs cannot account for a
    // difference.
    const std::string batch_files[3] = {FileText(folder_ / "study.TXT"), FileText(folder_ / "study_INFO.TXT"),
                                        FileText(folder_ / "study_SETUP.TXT")};
    fs::remove_all(folder_);
    fs::create_directories(folder_);

    // The windows' way: Open, OK in the variable editor, the cell button, OK in the cell
    // editor, then the run with the seed typed into its box.
    const auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts;
    CoreSetupHost setup_host(*design, texts);
    // These steps depend on one another: each works on the design and box texts the one before
    // left. They are ASSERTs so that a failed step ends the test there rather than running the
    // generation on a half-prepared design.
    ASSERT_TRUE(OpenSetupFileCommand(kDesign.string(), *design, texts, setup_host));
    ASSERT_FALSE(VarInfoOk(*design, texts).show_again);
    ASSERT_TRUE(CellSetupOpen(*design, texts).open);
    ASSERT_TRUE(CellSetupOk(*design, texts).info_lines.empty());
    // The total exists once the cell editor's OK has gone through, and the line count at the end
    // rests on it: 45 cases and a header make 46 lines.
    ASSERT_EQ(design->TotalCases, 45);
    design->DataFileName = (folder_ / "study.TXT").string();
    design->InfoFileName = (folder_ / "study_INFO.TXT").string();
    design->SetupFileName = (folder_ / "study_SETUP.TXT").string();
    texts.SetBoxText(Box::Seed, "777");
    // The run reports failures through its host, so an error text fails the test with its wording;
    // ordinary run messages are ignored.
    struct : RunHost {
        void ShowRunMessage(const std::string&) override {}
        void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
    } run_host;
    ASSERT_TRUE(RunGeneration(*design, texts, {kAboutProductLine, kAboutNoticeLine, kAboutContactLine}, run_host));

    EXPECT_EQ(batch_files[0], FileText(design->DataFileName));
    EXPECT_EQ(batch_files[1], FileText(design->InfoFileName));
    EXPECT_EQ(batch_files[2], FileText(design->SetupFileName));
    EXPECT_EQ(Lines(batch_files[0]).size(), 46u);  // header and 45 cases
}

// Shows that a numbered set k is what a single run with seed first + k gives: 500, 501 and 502
// here. The study can therefore be repeated one data set at a time.
TEST_F(BatchTest, CountWritesNumberedSetsWithConsecutiveSeeds) {
    BatchOptions options = Options("study.TXT");
    options.seed_text = "500";
    options.count = 3;
    options.summary = true;
    ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    // Three numbers times four suffixes make twelve names, the fourth suffix coming from the
    // summary option.
    std::set<std::string> expected;
    for (const char* number : {"0001", "0002", "0003"})
        for (const char* suffix : {".TXT", "_INFO.TXT", "_SETUP.TXT", "_SUMMARY.TXT"})
            expected.insert(std::string("study_") + number + suffix);
    // Checked before the loop below adds the single runs' files to the same folder.
    EXPECT_EQ(FolderFiles(), expected);
    EXPECT_EQ(sink_.reports, std::vector<std::string>{"Seeds: 500 to 502"});
    // One call for each finished set, counting from 1, with the last call equal to the total.
    EXPECT_EQ(sink_.progress, (std::vector<std::pair<long long, long long>>{{1, 3}, {2, 3}, {3, 3}}));

    // Each numbered set is the single run with its own seed, which its setup file records.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string seed = std::to_string(500 + k);
        const std::string numbered = "study_000" + std::to_string(k + 1);
        // The single run leaves the summary option off, so the comparison covers data, report and
        // setup file; the numbered set's answer key is checked below just for its seed line.
        BatchOptions single = Options("single" + seed + ".TXT");
        single.seed_text = seed;
        ASSERT_EQ(RunBatch(single, sink_), BatchStatus::Success);
        EXPECT_EQ(FileText(folder_ / (numbered + ".TXT")), FileText(folder_ / ("single" + seed + ".TXT")));
        EXPECT_EQ(FileText(folder_ / (numbered + "_INFO.TXT")), FileText(folder_ / ("single" + seed + "_INFO.TXT")));
        const std::string setup = FileText(folder_ / (numbered + "_SETUP.TXT"));
        EXPECT_EQ(setup, FileText(folder_ / ("single" + seed + "_SETUP.TXT")));
        EXPECT_EQ(Lines(setup).at(67), seed);
        EXPECT_NE(FileText(folder_ / (numbered + "_SUMMARY.TXT")).find("Seed: " + seed + "\r\n"), std::string::npos);
    }
    // Without this the test would still pass if the seed had no effect and the sets were all
    // alike.
    EXPECT_NE(FileText(folder_ / "study_0001.TXT"), FileText(folder_ / "study_0002.TXT"));
}

// A seed option goes before the file's seed, and a text that is no number leads to a fresh seed
// instead of a refusal.
TEST_F(BatchTest, SeedComesFromTheFileOrTheRunsRule) {
    struct Case {
        const char* seed_option;  // nullptr: none given
        const char* file_seed;
        const char* report;       // nullptr: a fresh seed in 0..9999999
    };
    // Fractions are cut toward zero, so 12.7 gives 12 and -3.9 gives -3. 4294967297 is 2^32 + 1
    // and wraps to 1 in 32 bits. An empty option is not the same as none: it asks for a fresh seed
    // even though the file holds 4711.
    const Case cases[] = {
        {nullptr, "4711", "Seed: 4711"},
        {"12.7", "4711", "Seed: 12"},
        {"4294967297", "4711", "Seed: 1"},
        {nullptr, "-3.9", "Seed: -3"},
        {nullptr, "not a seed", nullptr},
        {"", "4711", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seed_option ? c.seed_option : "(none)") + " / " + c.file_seed);
        const fs::path setup = folder_ / "design.TXT";
        WriteText(setup, DesignWithLine(68, c.file_seed));
        BatchOptions options = Options("out.TXT");
        options.setup_path = setup.string();
        if (c.seed_option)
            options.seed_text = c.seed_option;
        sink_.reports.clear();
        ASSERT_EQ(RunBatch(options, sink_), BatchStatus::Success);
        ASSERT_EQ(sink_.reports.size(), 1u);
        const std::string& report = sink_.reports[0];
        if (c.report) {
            EXPECT_EQ(report, c.report);
        } else {
            // The number starts after the first blank, so "Seed: 123" yields 123. A fresh seed
            // cannot be foretold, so its range is checked here and its agreement with the setup
            // file below.
            const long seed = std::stol(report.substr(report.find(' ') + 1));
            EXPECT_GE(seed, 0);
            EXPECT_LE(seed, 9999999);
        }
        // The seed used is the one the setup file keeps.
        EXPECT_EQ("Seed: " + Lines(FileText(folder_ / "out_SETUP.TXT")).at(67), report);
    }
}

// Each case spoils one line of a good design, so the refusal can be put down to that line. The
// message must name the setup file as well as the reason.
TEST_F(BatchTest, RefusedDesignWritesNothing) {
    struct Case {
        int line;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {1, "VORN output", "The file you tried to open was apparently not saved by VORN"},
        {7, "40", ""},  // the file's counts: the reader says where
        {9, "abc", "'abc' is not a valid floating point value"},
        {10, "-1", kSDInvalidMessage},
        {11, "1.5", kReliabilityInvalidMessage},
        {31, "  0.4000  1.0000 -1.3000", "At least one correlation is not valid"},
        // The reader checks the level lines against Total Rows before the cell button does.
        {34, "9", "line 34: the number of levels of factor 1 must be a whole number from 1 to 8"},
        {36, "x", "line 36: the number of levels of factor 2 must be a whole number from 1 to 4"},
        {45, "2991", "TOTAL SAMPLE SIZE (3026) is too large."},
        {52, "5,5", "'5,5' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The spoiled design lies beside the test's folder, not in it, so that the folder must be
        // quite empty after a refusal. TearDown does not reach it there.
        const fs::path setup = folder_.parent_path() / (folder_.filename().string() + "_design.TXT");
        WriteText(setup, DesignWithLine(c.line, c.text));
        BatchOptions options = Options("study.TXT");
        options.setup_path = setup.string();
        // With two sets and answer keys asked for, the empty folder shows that the refusal comes
        // before the first of many files, not between sets.
        options.count = 2;
        options.summary = true;
        sink_.errors.clear();
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        // Removed before the ASSERT below, which would leave the function and the file behind on a
        // failure.
        fs::remove(setup);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_NE(sink_.errors[0].find(c.message), std::string::npos) << sink_.errors[0];
        EXPECT_NE(sink_.errors[0].find(setup.string()), std::string::npos) << sink_.errors[0];
        EXPECT_TRUE(sink_.reports.empty());
        EXPECT_TRUE(FolderFiles().empty());
    }
}

// The design itself is good, so the count alone causes the refusal. The values lie just outside
// the two ends of the range, with -1 for a negative count.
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

// Goes through three points of failure: the setup file cannot be read, the first output cannot be
// created, and an output in the middle of a study cannot be created.
TEST_F(BatchTest, FileErrorsNameTheFileAndKeepFinishedSets) {
    BatchOptions missing_setup = Options("study.TXT");
    missing_setup.setup_path = (folder_ / "absent.TXT").string();
    EXPECT_EQ(RunBatch(missing_setup, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0],
              "Cannot open file \"" + missing_setup.setup_path + "\": No such file or directory");

    sink_.errors.clear();
    // The run does not make a missing output folder; it fails with the system's reason and the
    // output name as it was given.
    const BatchOptions missing_folder = Options("no_such_folder/study.TXT");
    EXPECT_EQ(RunBatch(missing_folder, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_EQ(sink_.errors[0],
              "Cannot create file \"" + missing_folder.output_path + "\": No such file or directory");
    EXPECT_TRUE(FolderFiles().empty());

    // The second set's report cannot be created: the first set stays whole, the second
    // keeps its data file, nothing after it is written.
    sink_.errors.clear();
    // A folder under the report's name makes creating that file fail, whatever rights the test
    // runs with.
    fs::create_directory(folder_ / "study_0002_INFO.TXT");
    BatchOptions blocked = Options("study.TXT");
    blocked.count = 3;
    EXPECT_EQ(RunBatch(blocked, sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find("study_0002_INFO.TXT"), std::string::npos) << sink_.errors[0];
    // study_0002_INFO.TXT in this list is the planted folder, not a report.
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study_0001.TXT", "study_0001_INFO.TXT", "study_0001_SETUP.TXT",
                                                    "study_0002.TXT", "study_0002_INFO.TXT"}));
    // The second set broke off after its data file, so it is not counted as done.
    EXPECT_EQ(sink_.progress, (std::vector<std::pair<long long, long long>>{{1, 3}}));
}

// No output name, however spelled, may be the setup file itself: the run refuses before
// writing anything and the setup file keeps its bytes.
TEST_F(BatchTest, NeverWritesOverItsInput) {
    struct Case {
        const char* what;
        const char* input;        // the setup file's name in the folder
        const char* other_name;   // another name of it: a hard link, or a symbolic link when it ends in "@"
        const char* output;       // -o, in the folder
        long long count;          // 0: no -n
        const char* clash;        // the output named in the message
    };
    // The number has at least four digits and as many as the count needs, so 3 sets reach d_0002
    // and 20000 sets reach d_01234. The two link cases have an output name that differs from the
    // input's name, so comparing names would miss them. The lock file counts as an output because
    // the run creates it too.
    const Case cases[] = {
        {"the data file", "d.TXT", "", "d.TXT", 0, "d.TXT"},
        {"the report", "x_INFO.TXT", "", "x.TXT", 0, "x_INFO.TXT"},
        {"the setup file", "study_SETUP.TXT", "", "study.TXT", 0, "study_SETUP.TXT"},
        {"the answer key", "study_SUMMARY.TXT", "", "study.TXT", 0, "study_SUMMARY.TXT"},
        {"a numbered data file", "d_0002.TXT", "", "d.TXT", 3, "d_0002.TXT"},
        {"a numbered report of many", "in.TXT", "d_01234_INFO.TXT", "d.TXT", 20000, "d_01234_INFO.TXT"},
        {"a hard link", "in.TXT", "d_SETUP.TXT", "d.TXT", 0, "d_SETUP.TXT"},
        {"a symbolic link", "in.TXT", "out.TXT@", "out.TXT", 0, "out.TXT"},
        {"spelled otherwise", "d.TXT", "", "sub/../d.TXT", 0, "sub/../d.TXT"},
        {"the lock file", ".d.TXT.lock", "", "d.TXT", 0, ".d.TXT.lock"},
    };
    const std::string design = FileText(kDesign);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, since links and inputs of the case before could
        // clash too. The folder "sub" must exist for "sub/../d.TXT" to lead anywhere on a POSIX
        // system.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sub");
        WriteText(folder_ / c.input, design);
        std::string other = c.other_name;
        // The "@" marks a symbolic link in the table and is cut off before the link is made.
        if (!other.empty() && other.back() == '@')
            fs::create_symlink(folder_ / c.input, folder_ / other.substr(0, other.size() - 1));
        else if (!other.empty())
            fs::create_hard_link(folder_ / c.input, folder_ / other);
        const std::set<std::string> before = FolderFiles();
        BatchOptions options = Options(c.output);
        options.setup_path = (folder_ / c.input).string();
        // Answer keys are switched on in every case, since the clash with study_SUMMARY.TXT exists
        // only when one is to be written.
        options.summary = true;
        // A count of 0 would be refused for its own sake, so it is left unset instead.
        if (c.count > 0)
            options.count = c.count;
        sink_.errors.clear();

        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::InvalidDesign);
        EXPECT_EQ(FolderFiles(), before);
        EXPECT_EQ(FileText(folder_ / c.input), design);
        ASSERT_EQ(sink_.errors.size(), 1u);
        // The message gives the output in the run's own spelling, links and ".." included, next to
        // the setup path, so the user sees which name to change.
        EXPECT_EQ(sink_.errors[0], "The output file \"" + (folder_ / c.clash).string() + "\" is the setup file \"" +
                                       options.setup_path +
                                       "\" itself, which is never written over; choose another output name.");
    }

    // A name that only looks numbered is no output of the run.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Two sets are written to d_0001.TXT and d_0002.TXT, so d_02.TXT is free to be the input.
    WriteText(folder_ / "d_02.TXT", design);
    BatchOptions options = Options("d.TXT");
    options.setup_path = (folder_ / "d_02.TXT").string();
    options.count = 2;
    EXPECT_EQ(RunBatch(options, sink_), BatchStatus::Success);
    EXPECT_EQ(FileText(folder_ / "d_02.TXT"), design);
}

// While another run holds the data file's name, a run refuses at once and writes nothing.
TEST_F(BatchTest, RefusesWhileAnotherRunHoldsTheName) {
    const BatchOptions options = Options("study.TXT");
    {
        // The lock is held until this block ends. It is taken in the test's own process, so the
        // run's attempt has to fail even between two holders in one process.
        const std::optional<FileLock> other_run = FileLock::TryLock(OutputLockPath(options.output_path));
        ASSERT_TRUE(other_run.has_value());
        EXPECT_EQ(RunBatch(options, sink_), BatchStatus::FileFailure);
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0], "Another vorn-batch run is writing \"" + options.output_path +
                                       "\"; nothing was written. Run again when it has ended.");
        // This lock file belongs to the holder; the refused run neither removes it nor adds files.
        EXPECT_EQ(FolderFiles(), std::set<std::string>{".study.TXT.lock"});
    }
    // The same options succeed once the lock is gone, and the run takes its own lock file away at
    // the end.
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
        // Progress is called after a set's files are finished, so the request arrives between the
        // second and third set.
        void Progress(long long done, long long) override {
            if (done == 2)
                RequestWriteStop(SIGTERM);
        }
        std::vector<std::string> errors;
    } stopping;
    BatchOptions options = Options("study.TXT");
    options.count = 5;
    const BatchStatus status = RunBatch(options, stopping);
    // The request is held outside the sink and the options, so it would also stop the next run in
    // this process; it is cleared before anything is checked.
    ClearWriteStop();
    EXPECT_EQ(status, BatchStatus::Terminated);
    EXPECT_EQ(stopping.errors, std::vector<std::string>{"Stopped by SIGTERM: 2 of 5 data sets were finished."});
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"study_0001.TXT", "study_0001_INFO.TXT", "study_0001_SETUP.TXT",
                                                    "study_0002.TXT", "study_0002_INFO.TXT",
                                                    "study_0002_SETUP.TXT"}));

    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ostringstream out;
    std::ostringstream err;
    // With badbit set, writes to the stream fail. The seed line is the first thing reported, so
    // the run ends before it creates a file.
    out.setstate(std::ios::badbit);  // as standard output on a full disk
    StreamBatchSink failing(out, err, false);
    EXPECT_EQ(RunBatch(Options("study.TXT"), failing), BatchStatus::FileFailure);
    // rfind from position 0 tests the beginning of the text; the reason after the colon is left
    // open.
    EXPECT_EQ(err.str().rfind("vorn-batch: Cannot write standard output: ", 0), 0u) << err.str();
    EXPECT_TRUE(FolderFiles().empty());
}

TEST(BatchNamesTest, NumbersAndNamesBesideTheDataFile) {
    struct Case {
        const char* output;
        long long index;
        long long count;
        const char* numbered;
    };
    // The width is the digits of the count, at least four: set 12 of 9999 gives 0012, set 7 of
    // 10000 gives 00007. The number goes before the last dot of the file name, so "study.old.TXT"
    // keeps ".old", and the dot in the folder "a.b" is not taken for an extension.
    const Case cases[] = {
        {"study.TXT", 1, 3, "study_0001.TXT"},
        {"out/study.csv", 12, 9999, "out/study_0012.csv"},
        {"study.TXT", 7, 10000, "study_00007.TXT"},
        {"a.b/study", 2, 5, "a.b/study_0002"},
        {"study.old.TXT", 3, 3, "study.old_0003.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(NumberedDataPath(c.output, c.index, c.count), c.numbered);
    }

    const BatchFileNames in_folder = FilesBeside("/data/run 1/study_0001.TXT");
    EXPECT_EQ(in_folder.data, "/data/run 1/study_0001.TXT");
    EXPECT_EQ(in_folder.info, "/data/run 1/study_0001_INFO.TXT");
    EXPECT_EQ(in_folder.setup, "/data/run 1/study_0001_SETUP.TXT");
    EXPECT_EQ(in_folder.summary, "/data/run 1/study_0001_SUMMARY.TXT");
    // A name without a folder gets none put in front, not even "./".
    const BatchFileNames here = FilesBeside("VORN.TXT");
    EXPECT_EQ(here.info, "VORN_INFO.TXT");
    EXPECT_EQ(here.setup, "VORN_SETUP.TXT");
    EXPECT_EQ(here.summary, "VORN_SUMMARY.TXT");
}

TEST(StreamBatchSinkTest, PrefixesErrorsAndDrawsProgressOnlyWhenAsked) {
    std::ostringstream out;
    std::ostringstream err;
    StreamBatchSink bar(out, err, true);
    bar.Report("Seeds: 1 to 2");
    bar.Progress(1, 2);
    // The error comes while the bar's line is still open, so the sink must end that line first;
    // otherwise the message would run on behind "1/2".
    bar.Error("two\nlines");
    EXPECT_EQ(out.str(), "Seeds: 1 to 2\n");
    // The bar has 40 places, so 1 of 2 fills 20. Each line of the message gets the prefix again.
    EXPECT_EQ(err.str(), "\r[" + std::string(20, '#') + std::string(20, '.') +
                             "] 1/2\nvorn-batch: two\nvorn-batch: lines\n");

    // Control characters are shown, not sent, and a NUL does not end the message.
    std::ostringstream shown;
    StreamBatchSink visible(out, shown, false);
    // The length 11 is needed because the text holds a NUL; without it the string would end after
    // the first "b". An LF still splits the message into lines, while CR, escape and NUL come out
    // as visible text.
    visible.Error(std::string("a\r\x1b[2Jb\0c\nd", 11));
    EXPECT_EQ(shown.str(), "vorn-batch: a\\r\\x1B[2Jb\\0c\nvorn-batch: d\n");

    std::ostringstream quiet_err;
    StreamBatchSink no_bar(out, quiet_err, false);
    no_bar.Progress(1, 2);
    // The last step of a study draws nothing either, so a log of standard error stays free of
    // bars.
    no_bar.Progress(2, 2);
    EXPECT_EQ(quiet_err.str(), "");
}

}  // namespace
}  // namespace vorn
