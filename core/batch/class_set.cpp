#include "batch/class_set.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/errors.h"
#include "batch/data_set_files.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

std::string Normal(const fs::path& path) { return path.lexically_normal().generic_string(); }

// A folder in one form however it was typed: "keys/" and "./keys" are "keys".
std::string FolderKey(const fs::path& folder) {
    fs::path normal = (folder.empty() ? fs::path(".") : folder).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal.generic_string();
}

// A count whose data set numbers are `width` digits wide (NumberedDataPath).
long long CountOfWidth(std::size_t width) {
    long long count = 1;
    for (std::size_t i = 1; i < width; ++i)
        count *= 10;
    return count;
}

// Whether `name` is the file name of one of data set `index`'s files when its number is
// `width` digits wide, wherever the files lie.
bool IsDataSetFileName(const BatchOptions& options, const std::string& name, long long index, std::size_t width) {
    const std::string numbered = NumberedDataPath(options.output_path, index, CountOfWidth(width));
    const BatchFileNames names = FilesBeside(numbered);
    for (const std::string* file :
         {&names.data, &names.info, &names.setup, &names.summary, &names.summary_csv, &names.complete})
        if (fs::path(*file).filename().string() == name)
            return true;
    return false;
}

// The data set number a data set's file called `name` carries and its width in digits,
// or 0 when it is none. Only runs of at least four digits can be one, and only a number
// that gives back the name exactly.
std::pair<long long, std::size_t> DataSetNumberOf(const BatchOptions& options, const std::string& name) {
    constexpr const char* kDigits = "0123456789";
    constexpr std::size_t kLongestNumber = 18;  // within a long long
    for (std::size_t begin = name.find_first_of(kDigits); begin != std::string::npos;
         begin = name.find_first_of(kDigits, begin)) {
        const std::size_t end = std::min(name.find_first_not_of(kDigits, begin), name.size());
        const std::size_t width = end - begin;
        if (width >= 4 && width <= kLongestNumber) {
            const long long index = std::stoll(name.substr(begin, width));
            if (index >= 1 && IsDataSetFileName(options, name, index, width))
                return {index, width};
        }
        begin = end;
    }
    return {0, 0};
}

}  // namespace

EarlierSetFiles FindEarlierSetFiles(const BatchOptions& options) {
    const long long count = options.count.value_or(1);
    const std::size_t width = std::max<std::size_t>(4, std::to_string(count).size());
    const std::vector<DataSetFile> table = DataSetFileTable(options);

    std::set<std::string> folders{FolderKey(fs::path(options.output_path).parent_path())};
    if (options.key_dir)
        folders.insert(FolderKey(*options.key_dir));

    EarlierSetFiles found;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (fs::directory_iterator entries(folder, error); !error && entries != fs::directory_iterator();
             entries.increment(error)) {
            if (!entries->is_regular_file(error))
                continue;
            const std::string name = entries->path().filename().string();
            const auto [index, number_width] = DataSetNumberOf(options, name);
            if (index == 0)
                continue;
            bool planned = false;
            if (number_width == width && index <= count) {
                const std::string path = Normal(entries->path());
                for (const std::string& file : PathsOf(table, DataSetFiles(options, index)))
                    planned = planned || Normal(file) == path;
            }
            (planned ? found.replaced : found.left).push_back(entries->path().string());
        }
    }
    std::sort(found.replaced.begin(), found.replaced.end());
    std::sort(found.left.begin(), found.left.end());
    return found;
}

Expected<void> RefuseEarlierSetLeftovers(const BatchOptions& options) {
    if (!options.key_dir || !options.count || options.resume)
        return {};
    const EarlierSetFiles found = FindEarlierSetFiles(options);
    if (found.left.empty())
        return {};
    constexpr std::size_t kShown = 3;
    std::string names;
    for (std::size_t i = 0; i < std::min(kShown, found.left.size()); ++i)
        names += (i == 0 ? "\"" : ", \"") + VisibleText(found.left[i]) + "\"";
    if (found.left.size() > kShown)
        names += " and " + std::to_string(found.left.size() - kShown) + " more";
    return Failure{ErrorKind::File,
                   "An earlier set's files would be left beside this one: " + names +
                       "; nothing was written. Remove them first, or make the set as large as before."};
}

}  // namespace vorn
