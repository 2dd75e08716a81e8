#include "batch/output_locks.h"

#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/batch.h"
#include "batch/batch_options.h"
#include "support/path_text.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vorn {
namespace {

namespace fs = std::filesystem;

const fs::path kDesign = fs::path(VORN_TEST_DATA_DIR) / "batch_design.TXT";

class ErrorSink final : public BatchSink {
public:
    void Report(const std::string&) override {}
    void Error(const std::string& message) override { errors.push_back(message); }
    void Progress(long long, long long) override {}
    std::vector<std::string> errors;
};

class OutputLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vorn_output_locks_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "keys");
        fs::create_directories(folder_ / "sub");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The options of vorn-batch's command line `args` (-o, -n, --key-dir, --combined,
    // --summary, --data-only, --resume), every name in the test's folder.
    BatchOptions Run(const std::string& args) const {
        BatchOptions options;
        options.setup_path = kDesign.string();
        options.quiet = true;
        std::istringstream in(args);
        for (std::string word; in >> word;) {
            std::string value;
            if (word == "-o" || word == "-n" || word == "--key-dir" || word == "--combined" ||
                word == "--sets-per-folder")
                in >> value;
            const std::string path = (folder_ / value).string();
            if (word == "-o")
                options.output_path = path;
            else if (word == "-n")
                options.count = std::stoll(value);
            else if (word == "--key-dir")
                options.key_dir = path;
            else if (word == "--combined")
                options.combined_path = path;
            else if (word == "--summary")
                options.summary = true;
            else if (word == "--data-only")
                options.data_only = true;
            else if (word == "--resume")
                options.resume = true;
            else if (word == "--sets-per-folder")
                options.sets_per_folder = std::stoll(value);
            else
                ADD_FAILURE() << "no such option: " << word;
        }
        return options;
    }

    // Every name under the folder, with its subfolders'.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_))
            names.insert(entry.path().lexically_relative(folder_).generic_string());
        return names;
    }

    fs::path folder_;
    ErrorSink sink_;
};

// While one run holds its locks, a second whose outputs meet the first's in any way is
// refused before it writes anything, naming its file in that family; one whose names
// are the first's only in part of a name runs.
TEST_F(OutputLocksTest, OverlappingRunsMeetOnALock) {
    struct Case {
        const char* what;
        const char* first;   // "": no other run
        const char* second;  // the run that starts while the first holds its locks
        const char* clash;   // the file its message names; "": it runs
    };
    const Case cases[] = {
        {"the same name", "-o s.TXT", "-o s.TXT", "s.TXT"},
        {"the same name, numbered once", "-o s.TXT -n 5", "-o s.TXT", "s.TXT"},
        {"a numbered data file as a single one", "-o d.TXT -n 3", "-o d_0001.TXT", "d_0001.TXT"},
        {"a single data file among numbered ones", "-o d_0001.TXT", "-o d.TXT -n 3", "d_0001.TXT"},
        {"in a folder spelled otherwise", "-o d.TXT -n 3", "-o sub/../d_0002.TXT", "sub/../d_0002.TXT"},
        {"a report in the key folder", "-o a.TXT --key-dir keys", "-o keys/a.TXT", "keys/a_INFO.TXT"},
        {"an answer key", "-o a.TXT --summary", "-o x.TXT --combined a_SUMMARY.csv", "a_SUMMARY.csv"},
        {"a combined file", "-o d.TXT -n 2 --combined all.csv", "-o e.TXT --combined all.csv", "all.csv"},
        {"a combined file as a data file", "-o d.TXT -n 3", "-o e.TXT --combined d_0002.TXT", "d_0002.TXT"},
        {"the combined answer keys", "-o d.TXT --combined all.csv --summary", "-o x.TXT --combined all_SUMMARY.csv",
         "all_SUMMARY.csv"},
        {"the manifest", "-o d.TXT -n 2 --resume", "-o x.TXT --combined d_MANIFEST.csv", "d_MANIFEST.csv"},
        {"the study's setup file", "-o d.TXT -n 2 --data-only", "-o d_SETUP.TXT", "d_SETUP.TXT"},
        // Sub-folders (made only as the study writes into them) meet on their output folder's lock.
        {"a data set in a sub-folder", "-o d.TXT -n 4 --sets-per-folder 2", "-o 02/d_0002.TXT", "02/d_0002.TXT"},
        // One family for every number after "_": names that differ only there are kept
        // apart even where they do not meet.
        {"a number the other run does not reach", "-o d_0009.TXT", "-o d.TXT -n 3", "d_0001.TXT"},
        {"numbered names of a numbered name", "-o d.TXT -n 3", "-o d_0001.TXT -n 2", ""},
        {"other names in one folder", "-o a.TXT -n 2 --summary", "-o b.TXT -n 2 --summary", ""},
        {"one run's own lock in two spellings", "", "-o d.TXT -n 3 --combined sub/../d_0009.TXT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<FileLock> first;
        if (*c.first != '\0') {
            Expected<std::vector<FileLock>> locked = LockOutputs(Run(c.first));
            ASSERT_TRUE(locked) << locked.Message();
            first = std::move(locked).Value();
        }
        const BatchOptions second = Run(c.second);
        // The second run's folder exists, as a sub-folder does once the first writes there.
        fs::create_directories(fs::path(second.output_path).parent_path());
        const std::set<std::string> before = Files();
        sink_.errors.clear();

        const BatchStatus status = RunBatch(second, sink_);
        if (*c.clash == '\0') {
            EXPECT_EQ(status, BatchStatus::Success);
            EXPECT_TRUE(sink_.errors.empty()) << sink_.errors.front();
            EXPECT_TRUE(fs::exists(DataSetFiles(second, 1).setup));
            continue;
        }
        EXPECT_EQ(status, BatchStatus::FileFailure);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(testing::OneSeparator(sink_.errors),
                  testing::OneSeparator(
                      std::vector<std::string>{"Another vorn-batch run is writing \"" + (folder_ / c.clash).string() +
                                               "\"; nothing was written. Run again when it has ended."}));
    }
}

#ifndef _WIN32
// A lock file name that is no regular file is refused at once, named as the lock file,
// and left as it is; a FIFO there never makes the run wait for a writer.
TEST_F(OutputLocksTest, RefusesALockNameThatIsNoRegularFile) {
    struct Case {
        const char* what;
        const char* args;
        const char* lock;  // the lock name planted
        char kind;         // 'p' FIFO, 'l' symbolic link to a file, 'd' folder
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO at the output name's lock", "-o d.TXT", ".d.TXT.lock", 'p', "Is a FIFO, not a regular file"},
        {"a link at a data file family's lock", "-o d.TXT -n 3", ".d_#.TXT.lock", 'l',
         "Is a symbolic link, not a regular file"},
        {"a folder at a key folder's lock", "-o d.TXT --key-dir keys", "keys/.d_INFO.TXT.lock", 'd', "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const fs::path lock = folder_ / c.lock;
        if (c.kind == 'p')
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
        else if (c.kind == 'l')
            fs::create_symlink(folder_ / "nowhere", lock);
        else
            fs::create_directory(lock);
        const std::set<std::string> before = Files();
        sink_.errors.clear();

        EXPECT_EQ(RunBatch(Run(c.args), sink_), BatchStatus::FileFailure);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(fs::symlink_status(lock).type(), c.kind == 'p'   ? fs::file_type::fifo
                                                   : c.kind == 'l' ? fs::file_type::symlink
                                                                   : fs::file_type::directory);
        EXPECT_EQ(sink_.errors, std::vector<std::string>{"Cannot create file \"" + lock.string() + "\": " + c.reason});
    }
}
#endif

// A run into a folder named by a number (a year, say) also takes its family's lock in
// the folder above, for a study spread over sub-folders there; where that lock cannot be
// made (a folder that cannot be written, here a folder in its place) the run goes on
// with its own folder's locks, which another run into the same folder still meets.
TEST_F(OutputLocksTest, ANumberedFolderRunsWhereTheFolderAboveTakesNoLock) {
    fs::create_directories(folder_ / "2024");
    fs::create_directory(folder_ / ".#~d_#.TXT.lock");
    Expected<std::vector<FileLock>> first = LockOutputs(Run("-o 2024/d.TXT -n 2"));
    ASSERT_TRUE(first) << first.Message();
    sink_.errors.clear();
    EXPECT_EQ(RunBatch(Run("-o 2024/d_0002.TXT"), sink_), BatchStatus::FileFailure);
    ASSERT_EQ(sink_.errors.size(), 1u);
    EXPECT_NE(sink_.errors[0].find("Another vorn-batch run is writing"), std::string::npos) << sink_.errors[0];
    first = std::vector<FileLock>{};
    sink_.errors.clear();
    EXPECT_EQ(RunBatch(Run("-o 2024/d.TXT -n 2"), sink_), BatchStatus::Success)
        << ::testing::PrintToString(sink_.errors);
    EXPECT_TRUE(fs::exists(folder_ / "2024" / "d_0002.TXT"));
}

}  // namespace
}  // namespace vorn
