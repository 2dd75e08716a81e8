#include "base/path_parts.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(SplitPathTest, ExtensionIsFromTheLastDotOfTheFileName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* stem;
        const char* extension;
    };
    const Case cases[] = {
        {"study.TXT", "", "study", ".TXT"},
        {"/home/ann/data/my.study.txt", "/home/ann/data/", "my.study", ".txt"},
        {"/home/ann/v1.2/study", "/home/ann/v1.2/", "study", ""},  // a dot in a folder only
        {"out/", "out/", "", ""},
        {"name.", "", "name", "."},
        // A name that begins with its only dot is all extension, unlike std::filesystem's
        // stem: a data file ".TXT" has the report "_INFO.TXT".
        {"data/.TXT", "data/", "", ".TXT"},
        {"data/.a.b", "data/", ".a", ".b"},
#ifdef _WIN32
        {"C:\\v1.2\\study.TXT", "C:\\v1.2\\", "study", ".TXT"},
        {"C:study.TXT", "C:", "study", ".TXT"},
        {"out\\runs/study", "out\\runs/", "study", ""},
#else
        // A backslash is an ordinary character of a file name here.
        {"v1.2\\study", "", "v1", ".2\\study"},
        {"out/a\\b.TXT", "out/", "a\\b", ".TXT"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.stem, c.stem);
        EXPECT_EQ(parts.extension, c.extension);
    }
}

}  // namespace
}  // namespace vorn
