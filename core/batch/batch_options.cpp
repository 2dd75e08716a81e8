/*
 * Works out the names of the files a run writes, purely from the options and without touching the
 * disk. StudyFiles names what is written once for a study and DataSetFiles what belongs to one
 * data set; both build on FilesBeside, so the key folder moves the same kinds of file in each. For
 * a numbered set the number goes into the name first, then the sub-folder, then the companions are
 * derived. LocaleDecimalSeparator stands apart and asks the C library for the user's decimal
 * separator.
 */
#include "batch/batch_options.h"

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <string_view>

#include "base/path_parts.h"
#include "wizard/wizard_logic.h"

namespace vorn {

namespace {

// Has to match the ending of the report name that FilesBeside gives, since StudyFiles cuts this
// many characters off it.
constexpr std::string_view kInfoSuffix = "_INFO.TXT";

}  // namespace

BatchFileNames FilesBeside(const std::string& data_path, const std::optional<std::string>& key_dir) {
    const OutputFileNames names = DeriveOutputFileNames(data_path);
    const std::string stem = SplitPath(data_path).stem;
    const std::filesystem::path folder = std::filesystem::path(data_path).parent_path();
    const auto in = [](const std::filesystem::path& where, const std::string& name) {
        return where.empty() ? name : (where / name).string();
    };
    // The data path is returned as given; only its companions follow the key folder.
    const std::filesystem::path keys = key_dir ? std::filesystem::path(*key_dir) : folder;
    return {data_path,
            in(keys, names.info),
            in(keys, names.setup),
            in(keys, stem + "_SUMMARY.TXT"),
            in(keys, stem + "_SUMMARY.csv"),
            in(keys, stem + "_COMPLETE.TXT")};
}

std::string BeforeExtension(const std::string& path, const std::string& insert) {
    // The parts are joined without a separator, so the folder part has to bring its own trailing
    // one.
    const PathParts parts = SplitPath(path);
    return parts.folder + parts.stem + insert + parts.extension;
}

namespace {

// `path` with the folder `sub` between its folder and its file name.
std::string InSubFolder(const std::string& path, const std::string& sub) {
    const PathParts parts = SplitPath(path);
    return parts.folder + sub + "/" + parts.stem + parts.extension;
}

}  // namespace

std::string NumberedDataPath(const std::string& output_path, long long index, long long count) {
    // The width follows count, not index, so the names of one study sort in order: with 12345 data
    // sets, number 7 becomes "00007".
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(count).size());
    std::string number = std::to_string(index);
    // The sizes are unsigned; without this test a number longer than the width would make the
    // difference wrap round.
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return BeforeExtension(output_path, "_" + number);
}

// Rounds up without adding the two arguments, which could overflow: 10 data sets at 4 each give 9
// / 4 + 1 = 3 folders. Both have to be at least 1.
long long SubFolderCount(long long count, long long per_folder) { return (count - 1) / per_folder + 1; }

std::string DataSetSubFolder(long long index, long long count, long long per_folder) {
    const long long folders = SubFolderCount(count, per_folder);
    const std::size_t digits = std::max<std::size_t>(2, std::to_string(folders).size());
    // With 10 data sets at 4 each, number 5 gives 4 % 3 + 1 = 2, so "02". The result never exceeds
    // the folder count, so the padding below cannot go negative.
    std::string number = std::to_string((index - 1) % folders + 1);
    number.insert(0, digits - number.size(), '0');
    return number;
}

StudyFileNames StudyFiles(const BatchOptions& options) {
    // With a key folder the manifest goes there too: it lists every data set's seed.
    const BatchFileNames beside = FilesBeside(options.output_path, options.key_dir);
    StudyFileNames names;
    names.setup = beside.setup;
    // The manifest sits beside the setup file: the same stem, another ending.
    names.manifest = beside.info.substr(0, beside.info.size() - kInfoSuffix.size()) + "_MANIFEST.csv";
    if (options.combined_path) {
        names.combined = *options.combined_path;
        names.combined_summary = BeforeExtension(*options.combined_path, "_SUMMARY");
    }
    // Left empty otherwise, which RunChecked reads as no grading sheet and skips its column check.
    if (options.summary && options.count) {
        const std::filesystem::path keys = options.key_dir ? std::filesystem::path(*options.key_dir)
                                                           : std::filesystem::path(options.output_path).parent_path();
        const std::string name = SplitPath(options.output_path).stem + "_GRADES.csv";
        names.grades = keys.empty() ? name : (keys / name).string();
    }
    return names;
}

BatchFileNames DataSetFiles(const BatchOptions& options, long long index) {
    if (!options.count)
        return FilesBeside(options.output_path, options.key_dir);
    const std::string numbered = NumberedDataPath(options.output_path, index, *options.count);
    if (!options.sets_per_folder)
        return FilesBeside(numbered, options.key_dir);
    // Data and keys share one sub-folder name: set 1 of 3 at 2 each puts "out/study.TXT" at
    // "out/01/study_0001.TXT" and its keys in "01" of the key folder.
    const std::string sub = DataSetSubFolder(index, *options.count, *options.sets_per_folder);
    std::optional<std::string> key_dir;
    if (options.key_dir)
        key_dir = (std::filesystem::path(*options.key_dir) / sub).string();
    return FilesBeside(InSubFolder(numbered, sub), key_dir);
}

char LocaleDecimalSeparator() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the string that `current` points to.
    const std::string saved = current != nullptr ? current : "C";
    char separator = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        if (point != nullptr && point[0] != '\0' && point[1] == '\0' && static_cast<unsigned char>(point[0]) < 0x80)
            separator = point[0];
    }
    // The switch above affects the whole process, so the saved locale is put back whether or not
    // the user's could be set.
    std::setlocale(LC_NUMERIC, saved.c_str());
    return separator;
}

}  // namespace vorn
