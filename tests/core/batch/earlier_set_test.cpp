#include "batch/class_set.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;

class EarlierSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vorn_earlier_set_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "data");
        fs::create_directories(folder_ / "keys");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A set of `count` with keys, the data files in data/ and the rest in keys/.
    BatchOptions Options(long long count, bool summary) const {
        BatchOptions options;
        options.output_path = (folder_ / "data" / "study.TXT").string();
        options.key_dir = (folder_ / "keys").string();
        options.count = count;
        options.summary = summary;
        return options;
    }

    void Make(const std::vector<std::string>& paths) const {
        for (const std::string& path : paths)
            std::ofstream(folder_ / path) << "x";
    }

    // `paths` below the folder, as FindEarlierSetFiles names them.
    // The paths under the folder, in the form Generic gives.
    std::vector<std::string> Paths(const std::vector<std::string>& paths) const {
        std::vector<std::string> full;
        for (const std::string& path : paths)
            full.push_back((folder_ / path).string());
        return Generic(full);
    }

    // Paths with one separator, so that a folder given with '/' and a name joined with
    // '\\' (on Windows) compare equal.
    static std::vector<std::string> Generic(const std::vector<std::string>& paths) {
        std::vector<std::string> generic;
        for (const std::string& path : paths)
            generic.push_back(fs::path(path).lexically_normal().generic_string());
        return generic;
    }

    fs::path folder_;
};

TEST_F(EarlierSetTest, EmptyFoldersHoldNoEarlierSet) {
    EXPECT_TRUE(FindEarlierSetFiles(Options(30, true)).Empty());
    // Nor do folders that do not exist yet.
    BatchOptions options = Options(30, true);
    options.key_dir = (folder_ / "absent").string();
    EXPECT_TRUE(FindEarlierSetFiles(options).Empty());
}

TEST_F(EarlierSetTest, SortsAnEarlierSetIntoReplacedAndLeft) {
    Make({
        // this set's own files
        "data/study_0001.TXT",
        "keys/study_0001_SETUP.TXT",
        "keys/study_0003_SUMMARY.csv",
        // a larger earlier set's data sets beyond this count, in both folders
        "data/study_0004.TXT",
        "keys/study_0004_INFO.TXT",
        "keys/study_0012_SUMMARY.TXT",
        // a setup file an older run left beside the data files
        "data/study_0002_SETUP.TXT",
        // a key where this set writes only data files
        "data/study_0001_SUMMARY.TXT",
        // a set of 10000 or more: five digits
        "data/study_00001.TXT",
        // no data set's file of this name
        "data/study_031.TXT",
        "data/study_0001.csv",
        "data/other_0001.TXT",
        "data/study_0001_NOTES.TXT",
        "data/study.TXT",
        "keys/study_0000_INFO.TXT",
        "data/notes.txt",
    });
    fs::create_directory(folder_ / "data" / "study_0005.TXT");  // a folder, never a file of the set

    const EarlierSetFiles found = FindEarlierSetFiles(Options(3, true));
    EXPECT_EQ(Generic(found.replaced),
              Paths({"data/study_0001.TXT", "keys/study_0001_SETUP.TXT", "keys/study_0003_SUMMARY.csv"}));
    EXPECT_EQ(Generic(found.left),
              Paths({"data/study_00001.TXT", "data/study_0001_SUMMARY.TXT", "data/study_0002_SETUP.TXT",
                     "data/study_0004.TXT", "keys/study_0004_INFO.TXT", "keys/study_0012_SUMMARY.TXT"}));
}

TEST_F(EarlierSetTest, KeysASetWithoutKeysWouldLeaveAreLeft) {
    Make({"keys/study_0001_SUMMARY.TXT", "keys/study_0001_INFO.TXT"});
    const EarlierSetFiles found = FindEarlierSetFiles(Options(1, false));
    EXPECT_EQ(Generic(found.replaced), Paths({"keys/study_0001_INFO.TXT"}));
    EXPECT_EQ(Generic(found.left), Paths({"keys/study_0001_SUMMARY.TXT"}));
}

TEST_F(EarlierSetTest, OneFolderForBothIsListedOnce) {
    Make({"data/study_0001.TXT", "data/study_0001_INFO.TXT", "data/study_0002.TXT"});
    BatchOptions options = Options(1, false);
    options.key_dir = (folder_ / "data" / "").string();  // the same folder, spelt with a trailing separator
    const EarlierSetFiles found = FindEarlierSetFiles(options);
    EXPECT_EQ(Generic(found.replaced), Paths({"data/study_0001.TXT", "data/study_0001_INFO.TXT"}));
    EXPECT_EQ(Generic(found.left), Paths({"data/study_0002.TXT"}));
}

}  // namespace
}  // namespace vorn
