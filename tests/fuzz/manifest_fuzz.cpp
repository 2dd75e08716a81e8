// The manifest reader: any bytes as the manifest of an earlier run. What it lists must be
// made of the rows of the text, each a row of the form this program writes, its name read
// back as the writer quotes it; the listing written out again reads back to itself. The
// same bytes read from a file give the same listing under a limit of their size and are
// refused under one a byte smaller.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/manifest.h"
#include "fuzz_support.h"

namespace {

using namespace vorn;

bool SameListing(const ManifestListing& a, const ManifestListing& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second.seed != j->second.seed || i->second.files != j->second.files ||
            i->second.rows != j->second.rows)
            return false;
    return true;
}

void CheckDataSet(std::string_view text, long long index, const ListedDataSet& set) {
    VORN_FUZZ_CHECK(index >= 0 && index <= 999999999999LL, "replication " << index);
    VORN_FUZZ_CHECK(set.seed >= 0 && set.seed <= 9999999999LL, "seed " << set.seed);
    VORN_FUZZ_CHECK(!set.files.empty(), "data set " << index << " without files");
    VORN_FUZZ_CHECK(!set.rows.empty() && set.rows.back() == '\n', "rows of data set " << index << " without LF");
    VORN_FUZZ_CHECK(set.rows.size() <= text.size(), "rows of data set " << index << " longer than the text");
    for (const auto& [name, bytes] : set.files) {
        const std::vector<std::string> fields = CsvFields(CsvField(name));
        VORN_FUZZ_CHECK(fields.size() == 1 && fields[0] == name, "name \"" << name << "\" does not read back");
        VORN_FUZZ_CHECK(bytes <= 999999999999999999ULL, "byte count " << bytes);
    }
}

// The text in a file of this process's own, read back under `max_bytes`.
Expected<ManifestListing> ReadFromFile(std::string_view text, std::uintmax_t max_bytes) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("manifest_fuzz_" + std::to_string(::getpid()) + ".csv")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        VORN_FUZZ_CHECK(out.good(), "cannot write " << path);
    }
    Expected<ManifestListing> listed = ReadManifest(path, max_bytes);
    std::remove(path.c_str());
    return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ManifestListing listed = ParseManifest(text);

    std::string again(kManifestHeader);
    for (const auto& [index, set] : listed) {
        CheckDataSet(text, index, set);
        again += set.rows;
    }
    VORN_FUZZ_CHECK(again.size() <= kManifestHeader.size() + text.size(), "more rows than the text holds");
    VORN_FUZZ_CHECK(SameListing(ParseManifest(again), listed), "the listing written out reads back otherwise");

    const Expected<ManifestListing> read = ReadFromFile(text, size);
    VORN_FUZZ_CHECK(read && SameListing(read.Value(), listed),
                    "the file reads otherwise than its text: " << (read ? "" : read.Message()));
    if (size > 0) {
        const Expected<ManifestListing> refused = ReadFromFile(text, size - 1);
        VORN_FUZZ_CHECK(!refused && refused.Error().kind == ErrorKind::File &&
                            refused.Message().find("Is larger than ") != std::string::npos,
                        "a file a byte over the limit is not refused");
    }
    return 0;
}
