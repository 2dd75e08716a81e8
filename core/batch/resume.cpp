/*
 * Decides whether files left by an earlier run can stand, trying cheap tests before reading.
 * WithSizes compares seed, names and sizes without opening a file; WholeRows builds on it, reads
 * the files and rebuilds their manifest rows to compare with those listed. FileBeginsWith and
 * FileHolds likewise check type and size first. A missing file, a mismatch or a FileError while
 * reading gives a negative answer, not a failure.
 */
#include "batch/resume.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <limits>
#include <system_error>

#include "base/errors.h"
#include "platform/bounded_read.h"

namespace vorn {

namespace fs = std::filesystem;

const ListedDataSet* EarlierRun::WithSizes(long long index, Int32 seed, const std::vector<std::string>& files) const {
    const auto found = listed_.find(index);
    // Equal counts are settled here, so the loop can index both lists with one `i`.
    if (found == listed_.end() || found->second.seed != seed || found->second.files.size() != files.size())
        return nullptr;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = found->second.files[i];
        if (name != ManifestName(files[i], manifest_path_))
            return nullptr;
        std::error_code error;
        const fs::path file = fs::path(files[i]);
        if (!fs::is_regular_file(file, error) || fs::file_size(file, error) != bytes || error)
            return nullptr;
    }
    // Points into listed_, so it must not be used after Forget.
    return &found->second;
}

std::optional<std::string> EarlierRun::WholeRows(long long index, Int32 seed,
                                                 const std::vector<std::string>& files) const {
    const ListedDataSet* set = WithSizes(index, seed, files);
    if (set == nullptr)
        return std::nullopt;
    std::string rows;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = set->files[i];
        std::string text;
        try {
            ReadTextFile(
                files[i],
                [&text, size = bytes](std::istream& in) {
                    text.resize(size);
                    in.read(text.data(), static_cast<std::streamsize>(size));
                    // A file that shrank since its size was checked yields a shorter text, whose
                    // row then differs from the listed one.
                    text.resize(static_cast<std::size_t>(in.gcount()));
                },
                bytes);
        } catch (const FileError&) {
            return std::nullopt;  // made anew, and a real fault is then reported by its write
        }
        rows += ManifestRow(index, seed, name, text);
    }
    if (rows != set->rows)
        return std::nullopt;
    return rows;
}

bool FileBeginsWith(const std::string& path, const std::string& bytes) {
    std::error_code error;
    // On an error file_size returns the largest uintmax_t, which is not below bytes.size(), so
    // only the `error` test after it refuses the file.
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) < bytes.size() || error)
        return false;
    std::string text(bytes.size(), '\0');
    try {
        ReadTextFile(
            path, [&text](std::istream& in) { in.read(text.data(), static_cast<std::streamsize>(text.size())); },
            std::numeric_limits<std::uintmax_t>::max());
    } catch (const FileError&) {
        return false;
    }
    // After a short read the tail of `text` is still '\0', so it differs from `bytes` unless those
    // end in zeros too.
    return text == bytes;
}

bool FileHolds(const std::string& path, const std::string& bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != bytes.size() || error)
        return false;
    std::string text;
    try {
        ReadTextFile(
            path, [&text](std::istream& in) { text.assign(std::istreambuf_iterator<char>(in), {}); }, bytes.size());
    } catch (const FileError&) {
        return false;
    }
    return text == bytes;
}

}  // namespace vorn
