#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/int32.h"
#include "batch/manifest.h"

namespace vorn {

// What a --resume run keeps of an earlier one: the data sets its manifest lists, and the
// checks that decide which of them stand as they are.
class EarlierRun {
public:
    // Nothing listed: a run that does not resume, or one that finds no manifest.
    EarlierRun() = default;
    EarlierRun(ManifestListing listed, std::string manifest_path)
        : listed_(std::move(listed)), manifest_path_(std::move(manifest_path)) {}

    // Data set `index` as the manifest lists it when the listing fits this run: the same
    // seed, exactly `files` (the paths this run writes for it, in the order written), each
    // present with the size listed. Nothing otherwise.
    [[nodiscard]] const ListedDataSet* WithSizes(long long index, Int32 seed,
                                                 const std::vector<std::string>& files) const;

    // The manifest rows of data set `index` when the manifest lists it whole: listed with
    // sizes that fit (WithSizes), and its rows as this run writes them for the bytes now
    // in those files, so that a file changed since or a row edited (another size or
    // SHA-256, line ends or form) makes the data set anew. Nothing when it is not whole.
    [[nodiscard]] std::optional<std::string> WholeRows(long long index, Int32 seed,
                                                       const std::vector<std::string>& files) const;

    [[nodiscard]] const ManifestListing& Listed() const { return listed_; }

    // Keeps none of the data sets: they were made from another design.
    void Forget() { listed_.clear(); }

private:
    ManifestListing listed_;
    std::string manifest_path_;
};

// Whether the file at `path` is a regular file whose first bytes are `bytes`.
[[nodiscard]] bool FileBeginsWith(const std::string& path, const std::string& bytes);

// Whether the file at `path` is a regular file holding exactly `bytes`.
[[nodiscard]] bool FileHolds(const std::string& path, const std::string& bytes);

}  // namespace vorn
