#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/expected.h"
#include "base/int32.h"
#include "batch/batch_options.h"

namespace vorn {

// The study's manifest (StudyFileNames::manifest): a CSV with a row for every file that
// a finished data set wrote, its size and SHA-256, so that a study can be checked with
// sha256sum and resumed where it stopped.

inline constexpr std::string_view kManifestHeader = "replication,seed,file,bytes,sha256\n";

// Whether a run with `options` writes the manifest: a study of data files only, one with
// combined files, or a resumed one.
[[nodiscard]] bool WritesManifest(const BatchOptions& options);

// A CSV field: the text as it is, or quoted when it holds a comma, a double quote or a
// line break (CR or LF), each double quote inside then doubled.
[[nodiscard]] std::string CsvField(const std::string& text);

// The fields of one CSV line (without its line end) as CsvField writes them.
[[nodiscard]] std::vector<std::string> CsvFields(std::string_view line);

// A file as the manifest names it: relative to the manifest's folder when it lies there
// or below, so that a study folder can be moved and checked elsewhere; else as given.
[[nodiscard]] std::string ManifestName(const std::string& path, const std::string& manifest_path);

// The manifest row of a file of data set `index` with `seed`, named `name` (ManifestName)
// and holding `bytes`, its line end included.
[[nodiscard]] std::string ManifestRow(long long index, Int32 seed, const std::string& name, std::string_view bytes);

// What a --resume run learns from the manifest of an earlier one about a data set: its
// seed, its files as named with their sizes, and its rows as written.
struct ListedDataSet {
    long long seed = 0;
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::string rows;
};

// The data sets a manifest lists, by replication.
using ManifestListing = std::map<long long, ListedDataSet>;

// The rows of the manifest `text` that this program could have written, by data set:
// the header, a row cut short by the end of the text, and rows of another form are
// passed over. A row ends at a line feed outside a quoted field.
[[nodiscard]] ManifestListing ParseManifest(std::string_view text);

// The longest path that ManifestBound allows a row: Linux's PATH_MAX, the longest path a
// file can be written under there.
inline constexpr std::size_t kMaxManifestName = 4096;

// The most bytes that the manifest of a run with `options` can hold: its header and a
// row for each file of each data set (DataSetFileTable, and the combined file's with
// --data-only), each row as long as the widest numbers and a file name of kMaxManifestName
// bytes (or this run's longest path, when longer), quoted, make it. Generous, so that the
// manifest of an earlier run of the same study under other names still fits, and in
// proportion to the study, so that a larger file is no manifest of it.
[[nodiscard]] std::uintmax_t ManifestBound(const BatchOptions& options);

// The manifest at `path` as ParseManifest reads it; nothing listed when no regular file
// lies there. A File failure when it cannot be read, or when it holds more than
// `max_bytes` (ManifestBound), before a byte of it is read.
[[nodiscard]] Expected<ManifestListing> ReadManifest(const std::string& path, std::uintmax_t max_bytes);

}  // namespace vorn
