#include "batch/manifest.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace vorn {
namespace {

// A field is quoted when it holds a comma, a double quote, a CR or an LF, each double
// quote inside doubled; any other text, spaces included, stands as it is. Every name
// reads back from a manifest to itself, line breaks inside it included.
TEST(ManifestTest, AwkwardFileNamesAreQuotedAndReadBack) {
    const struct {
        const char* what;
        std::string name;
        std::string field;
    } cases[] = {
        {"plain", "s_0001.TXT", "s_0001.TXT"},
        {"a comma", "a,b.TXT", "\"a,b.TXT\""},
        {"double quotes", "say \"hi\".TXT", "\"say \"\"hi\"\".TXT\""},
        {"a CR", "cr\rname.TXT", "\"cr\rname.TXT\""},
        {"an LF", "lf\nname.TXT", "\"lf\nname.TXT\""},
        {"CR LF", "both\r\n.TXT", "\"both\r\n.TXT\""},
        {"a comma and a quote", "a,\"b", "\"a,\"\"b\""},
        {"leading and trailing spaces", " spaced .TXT", " spaced .TXT"},
        {"a lone quote", "\"", "\"\"\"\""},
        {"empty", "", ""},
    };
    std::string manifest(kManifestHeader);
    long long index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CsvField(c.name), c.field);
        manifest += ManifestRow(++index, 100, c.name, c.what);
    }

    const ManifestListing listed = ParseManifest(manifest);
    ASSERT_EQ(listed.size(), std::size(cases));
    index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ListedDataSet& set = listed.at(++index);
        EXPECT_EQ(set.seed, 100);
        ASSERT_EQ(set.files.size(), 1u);
        EXPECT_EQ(set.files[0].first, c.name);
        EXPECT_EQ(set.files[0].second, std::string(c.what).size());
        EXPECT_EQ(set.rows, ManifestRow(index, 100, c.name, c.what));
    }
}

// The SHA-256 of "hello" as sha256sum gives it.
TEST(ManifestTest, ARowIsReplicationSeedFileBytesAndSha256) {
    EXPECT_EQ(ManifestRow(3, 47, "out,1.TXT", "hello"),
              "3,47,\"out,1.TXT\",5,2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824\n");
}

TEST(ManifestTest, NamesFilesRelativeToItsFolderWhenTheyLieThere) {
    const struct {
        const char* path;
        const char* manifest;
        const char* name;
    } cases[] = {
        {"out/s_0001.TXT", "out/s_MANIFEST.csv", "s_0001.TXT"},
        {"out/keys/s_0001_INFO.TXT", "out/s_MANIFEST.csv", "keys/s_0001_INFO.TXT"},
        {"keys/s_0001_INFO.TXT", "out/s_MANIFEST.csv", "keys/s_0001_INFO.TXT"},
        {"s_0001.TXT", "s_MANIFEST.csv", "s_0001.TXT"},
        {"/data/all.csv", "/data/study/s_MANIFEST.csv", "/data/all.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ManifestName(c.path, c.manifest), c.name);
    }
}

// Only rows this program could have written count; a data set's rows stay together, as
// written.
TEST(ManifestTest, ReadsOnlyTheRowsThisProgramWrites) {
    const std::string sum(64, 'a');
    const struct {
        const char* what;
        std::string text;
        std::size_t data_sets;
    } cases[] = {
        {"the header alone", std::string(kManifestHeader), 0},
        {"a row cut short", "1,5,s_0001.TXT,3," + sum, 0},
        {"four fields", "1,5,s_0001.TXT,3\n", 0},
        {"a seed that is no number", "1,x5,s_0001.TXT,3," + sum + "\n", 0},
        {"a replication of 13 digits", "1234567890123,5,s.TXT,3," + sum + "\n", 0},
        {"two files of one data set", "1,5,a.TXT,3," + sum + "\n1,5,b.TXT,4," + sum + "\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ManifestListing listed = ParseManifest(c.text);
        EXPECT_EQ(listed.size(), c.data_sets);
        if (!listed.empty()) {
            EXPECT_EQ(listed.at(1).files.size(), 2u);
            EXPECT_EQ(listed.at(1).rows, c.text);
        }
    }
}

// A row of the bound: 20 digits each for the replication and the byte count, a signed
// 32-bit seed (11), a name of 4096 bytes each a doubled quote inside quotes (8194), 64 hex
// digits, four commas and the line feed: 8314 bytes. The header has 35.
TEST(ManifestTest, BoundsTheManifestByTheStudysFiles) {
    const auto options = [](long long count, bool data_only, bool summary, const char* combined) {
        BatchOptions o;
        o.output_path = "out/s.TXT";
        o.count = count;
        o.data_only = data_only;
        o.summary = summary;
        if (combined != nullptr)
            o.combined_path = combined;
        return o;
    };
    const std::string long_name(5000, 'x');
    const struct {
        const char* what;
        BatchOptions options;
        std::uintmax_t bound;
    } cases[] = {
        {"data files only", options(3, true, false, nullptr), 35 + 3 * 8314},
        {"three files a data set", options(3, false, false, nullptr), 35 + 9 * 8314},
        {"with answer keys", options(2, false, true, nullptr), 35 + 10 * 8314},
        {"the combined file's row alone", options(7, true, false, "all.csv"), 35 + 7 * 8314},
        {"a combined name longer than the allowance", options(1, true, false, long_name.c_str()),
         35 + (20 + 11 + 10002 + 20 + 64 + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ManifestBound(c.options), c.bound);
    }
    BatchOptions single;
    single.output_path = "s.TXT";
    EXPECT_EQ(ManifestBound(single), 35 + 3 * 8314) << "one data set without a count";
}

}  // namespace
}  // namespace vorn
