/*
 * Lists the paths a batch run will write and searches that list: for a given file, for two outputs
 * under one path, and for temporaries left behind. PlanOutputs fills an OutputPlan from the
 * options. The data sets' files are kept as functions from a number to a path, so the plan holds
 * no path per data set. The searches therefore go backwards: they read the numbers in a name, call
 * the functions for those numbers and compare the resulting path. Folders are matched as FolderOf
 * spells them, except in FindPlannedTwice, which resolves them first.
 */
#include "batch/batch_outputs.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "base/errors.h"
#include "batch/batch_options.h"
#include "batch/data_set_files.h"
#include "batch/manifest.h"
#include "batch/output_locks.h"
#include "platform/whole_file_writer.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

// A bare file name has an empty parent, which becomes "." so that it can be listed and compared:
// "a.dat" and "./a.dat" both give ".".
std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// Each maximal run of decimal digits in `name`, as a number; runs too long to be a
// data set's number are left out.
std::vector<long long> NumbersIn(const std::string& name) {
    std::vector<long long> numbers;
    for (std::size_t i = 0; i < name.size();) {
        // isdigit is undefined for a negative char, hence the cast for bytes above 127.
        if (std::isdigit(static_cast<unsigned char>(name[i])) == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])) != 0)
            ++end;
        long long value = 0;
        // For a run too long for a long long, from_chars reports an error and the number is
        // dropped. Leading zeros vanish: "run2_0015.dat" gives 2 and 15.
        const auto [ptr, error] = std::from_chars(name.data() + i, name.data() + end, value);
        if (error == std::errc() && ptr == name.data() + end)
            numbers.push_back(value);
        i = end;
    }
    return numbers;
}

// The sub-folders of a run with `options` that exist already, by number, which is also
// the first data set in each: only those can hold a file that the checks must find, and
// the run creates the others.
std::set<long long> ExistingSubFolders(const BatchOptions& options) {
    std::set<long long> firsts;
    if (!options.count || !options.sets_per_folder)
        return firsts;
    const long long folders = SubFolderCount(*options.count, *options.sets_per_folder);
    // A set, so a key folder spelled like the output folder is listed once.
    std::set<std::string> parents{FolderOf(options.output_path)};
    if (options.key_dir)
        parents.insert(*options.key_dir);
    for (const std::string& parent : parents) {
        std::error_code error;
        for (fs::directory_iterator entries(parent, error); !error && entries != fs::directory_iterator();
             entries.increment(error)) {
            const std::string name = entries->path().filename().string();
            const std::vector<long long> numbers = NumbersIn(name);
            if (numbers.empty() || numbers.front() < 1 || numbers.front() > folders)
                continue;
            std::error_code kind_error;
            // Building the name again from its number rejects folders that merely contain such a
            // number or pad it differently. kind_error is separate because the loop stops when
            // error is set.
            if (name == DataSetSubFolder(numbers.front(), *options.count, *options.sets_per_folder) &&
                entries->is_directory(kind_error))
                firsts.insert(numbers.front());
        }
    }
    return firsts;
}

}  // namespace

void OutputPlan::AddPerDataSet(PathOfDataSet path_of) { per_data_set_.push_back(std::move(path_of)); }

void OutputPlan::AddOnce(std::string path) { once_.push_back(std::move(path)); }

// Only the number is stored; Folders() later puts it through the path function of each kind of
// file.
void OutputPlan::AddDataSetFolder(long long index) { folder_indexes_.push_back(index); }

std::optional<std::string> OutputPlan::FindFile(const FileIdentity& identity) const {
    // A path whose identity cannot be had counts as no match.
    const auto is_it = [&identity](const std::string& path) {
        const std::optional<FileIdentity> other = IdentityOf(path);
        return other && *other == identity;
    };

    // Which names in each folder are the file, then whether a planned output has one of
    // those names: a per-data-set name carries its data set's number.
    for (const std::string& folder : Folders()) {
        // Links can give one file several names in a folder, and the first one met need not be a
        // planned one, so every match is gathered.
        std::vector<std::string> names;
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        // A folder may refuse to be listed and still let its files be reached by path, so planned
        // paths are tried directly.
        if (error) {
            for (const std::string& path : once_)
                if (FolderOf(path) == folder && is_it(path))
                    return path;
            for (const PathOfDataSet& path_of : per_data_set_)
                if (FolderOf(path_of(1)) == folder && is_it(path_of(1)))
                    return path_of(1);
            continue;
        }
        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            if (error)
                break;
            if (is_it(entries->path().string()))
                names.push_back(entries->path().filename().string());
        }
        for (const std::string& name : names)
            if (std::optional<std::string> path =
                    PlannedIn(folder, name, [&name](const std::string& planned) { return planned == name; }))
                return path;
    }
    return std::nullopt;
}

std::optional<std::string> OutputPlan::PlannedIn(const std::string& folder, const std::string& entry,
                                                 const std::function<bool(const std::string&)>& matches) const {
    for (const std::string& path : once_)
        if (FolderOf(path) == folder && matches(NameOf(path)))
            return path;
    for (const PathOfDataSet& path_of : per_data_set_) {
        // Index 1 too: a run of one data set may name its files without a number.
        std::vector<long long> indexes = NumbersIn(entry);
        indexes.push_back(1);
        for (const long long index : indexes) {
            // Numbers outside 1 to count_ belong to no data set of this run, so no path is built
            // for them.
            if (index < 1 || index > count_)
                continue;
            // The whole name must match, so a wrong guess does no harm. If data set 15 writes
            // "run2_0015.dat", the numbers tried are 2, 15 and 1; path_of(2) names another file
            // and path_of(15) matches.
            if (std::string path = path_of(index); FolderOf(path) == folder && matches(NameOf(path)))
                return path;
        }
    }
    return std::nullopt;
}

std::set<std::string> OutputPlan::Folders() const {
    std::set<std::string> folders;
    for (const std::string& path : once_)
        folders.insert(FolderOf(path));
    // Data set 1 stands for the main folder of each kind; the stored indexes add the sub-folders
    // that exist. Folders are kept as text, so two spellings of one folder are both searched.
    for (const PathOfDataSet& path_of : per_data_set_) {
        folders.insert(FolderOf(path_of(1)));
        for (const long long index : folder_indexes_)
            folders.insert(FolderOf(path_of(index)));
    }
    return folders;
}

std::vector<std::string> OutputPlan::LeftTemporaries() const {
    std::vector<std::string> left;
    for (const std::string& folder : Folders()) {
        std::error_code error;
        for (fs::directory_iterator entries(folder, error); !error && entries != fs::directory_iterator();
             entries.increment(error)) {
            const std::string name = entries->path().filename().string();
            // The cheap test on the leading dot comes before the file system is asked.
            // is_regular_file follows symbolic links, so links need their own check. The loop's
            // increment sets error anew before its condition reads it.
            if (name.empty() || name.front() != '.' || !entries->is_regular_file(error) || entries->is_symlink(error))
                continue;
            // The temporary's own name supplies the numbers to try. The planned output found only
            // proves the match; what is returned is the temporary's path.
            if (PlannedIn(folder, name,
                          [&name](const std::string& planned) { return IsTemporaryNameOf(name, planned); }))
                left.push_back(entries->path().string());
        }
    }
    return left;
}

std::optional<std::string> OutputPlan::FindPlannedTwice() const {
    // Remembers each folder's resolved form, so the disk is asked once per spelling however many
    // pairs are compared.
    std::map<std::string, std::string> resolved_folders;
    const auto same_place = [&resolved_folders](const std::string& a, const std::string& b) {
        // Names are compared first, since different names settle the matter without resolving a
        // folder.
        if (NameOf(a) != NameOf(b))
            return false;
        const auto resolved = [&resolved_folders](const std::string& path) {
            const std::string folder = FolderOf(path);
            auto found = resolved_folders.find(folder);
            if (found == resolved_folders.end()) {
                std::error_code error;
                // weakly_canonical also accepts a folder that does not exist yet: it resolves the
                // part that does and normalizes the rest. On an error the folder is normalized as
                // text alone.
                fs::path canonical = fs::weakly_canonical(folder, error);
                found = resolved_folders
                            .emplace(folder, error ? fs::path(folder).lexically_normal().string() : canonical.string())
                            .first;
            }
            return found->second;
        };
        return resolved(a) == resolved(b);
    };

    for (std::size_t i = 0; i < once_.size(); ++i) {
        // Starting at i + 1 compares each pair once and no file with itself.
        for (std::size_t j = i + 1; j < once_.size(); ++j)
            if (same_place(once_[i], once_[j]))
                return once_[i];
        // A data set's file carries its number: only the numbers in the name (and 1, for
        // a run of one data set that names its files without one) can match.
        std::vector<long long> indexes = NumbersIn(NameOf(once_[i]));
        // With count_ 5, a file "all0003.dat" is compared with the paths of data sets 3 and 1,
        // while "all0009.dat" is compared with that of 1 only, since 9 is past the count.
        indexes.push_back(1);
        for (const PathOfDataSet& path_of : per_data_set_)
            for (const long long index : indexes)
                if (index >= 1 && index <= count_ && same_place(once_[i], path_of(index)))
                    return once_[i];
    }
    return std::nullopt;
}

OutputPlan PlanOutputs(const BatchOptions& options) {
    // Without a count the run is planned as a single data set.
    OutputPlan plan(options.count.value_or(1));
    // Each function holds options by reference and computes its path when called, so options must
    // outlive the returned plan and stay unchanged while it is used. The pointer to member is
    // copied.
    for (const DataSetFile& file : DataSetFileTable(options))
        plan.AddPerDataSet(
            [&options, name = file.name](long long index) { return DataSetFiles(options, index).*name; });
    for (std::string& path : StudyOnceFiles(options))
        plan.AddOnce(std::move(path));
    // The disk is read here, once; a sub-folder that appears later is not added to the plan.
    for (const long long index : ExistingSubFolders(options))
        plan.AddDataSetFolder(index);
    // Created and removed again, so they must not be the input either.
    for (OutputLock& lock : OutputLocks(options))
        plan.AddOnce(std::move(lock.path));
    return plan;
}

std::vector<std::string> StudyOnceFiles(const BatchOptions& options) {
    const StudyFileNames study = StudyFiles(options);
    std::vector<std::string> files;
    if (options.data_only)
        files.push_back(study.setup);
    if (WritesManifest(options))
        files.push_back(study.manifest);
    if (options.combined_path) {
        files.push_back(study.combined);
        // A combined summary is listed only along with a combined file; the summary option alone
        // adds nothing here.
        if (options.summary)
            files.push_back(study.combined_summary);
    }
    // An empty name means that the study has no grading sheet.
    if (!study.grades.empty())
        files.push_back(study.grades);
    return files;
}

Expected<void> CreateFolder(const std::string& folder) {
    std::error_code error;
    // An error from exists is not reported here: create_directories then runs, sets error anew and
    // decides the outcome.
    if (folder.empty() || fs::exists(folder, error))
        return {};
    fs::create_directories(folder, error);
    // Another thread of the run may have made it meanwhile.
    if (error && !fs::is_directory(folder))
        return Failure{ErrorKind::File, "Cannot create folder \"" + VisibleText(folder) + "\": " + error.message()};
    return {};
}

}  // namespace vorn
