#include "batch/output_locks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "batch/batch_options.h"
#include "batch/batch_outputs.h"
#include "batch/data_set_files.h"
#include "platform/file_identity.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNumberDigits = 4;  // NumberedDataPath writes at least this many

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string LockBeside(const std::string& path, const std::string& name) {
    const fs::path folder = fs::path(path).parent_path();
    return (folder / ("." + name + ".lock")).string();
}

}  // namespace

std::string FamilyName(const std::string& file_name) {
    std::string family;
    for (std::size_t i = 0; i < file_name.size();) {
        std::size_t end = i;
        while (end < file_name.size() && IsDigit(file_name[end]))
            ++end;
        if (end == i) {
            family += file_name[i++];
            continue;
        }
        if (end - i >= kNumberDigits && i > 0 && file_name[i - 1] == '_')
            family += '#';
        else
            family.append(file_name, i, end - i);
        i = end;
    }
    return family;
}

std::string FamilyLockPath(const std::string& path) {
    return LockBeside(path, FamilyName(fs::path(path).filename().string()));
}

std::string SubFolderLockPath(const std::string& path) {
    const fs::path file(path);
    const std::string folder = file.parent_path().filename().string();
    if (folder.empty() || !std::all_of(folder.begin(), folder.end(), IsDigit))
        return {};
    return LockBeside(file.parent_path().string(), "#~" + FamilyName(file.filename().string()));
}

std::string OutputLockPath(const std::string& output_path) {
    return LockBeside(output_path, fs::path(output_path).filename().string());
}

std::vector<OutputLock> OutputLocks(const BatchOptions& options) {
    // By the lock file's path with its folder resolved ("sub/../" or a link to it), so
    // that a lock is taken once however its folder is spelled (as the output plan
    // compares the names of outputs) and every run takes its locks in one order.
    std::map<std::string, OutputLock> resolved;
    const auto add = [&resolved](std::string path, const std::string& shown, bool optional = false) {
        const fs::path lock(path);
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(lock.parent_path().empty() ? "." : lock.parent_path(), error);
        const auto [at, added] =
            resolved.try_emplace(((error ? lock.parent_path().lexically_normal() : folder) / lock.filename()).string(),
                                 OutputLock{std::move(path), shown, optional});
        if (!added && !optional)
            at->second.optional = false;
    };
    // A file in a numbered folder also takes its family's lock in the folder above, where
    // a study spread over sub-folders takes it; where that folder cannot be written no
    // such study can be there, so the lock is taken only where it can be made.
    const auto add_family = [&add](const std::string& path) {
        add(FamilyLockPath(path), path);
        if (const std::string above = SubFolderLockPath(path); !above.empty())
            add(above, path, true);
    };
    add(OutputLockPath(options.output_path), options.output_path);
    // A data set's number is the only part of its names that changes from one data set
    // to the next, so the first data set's files name every family. Spread over
    // sub-folders, which need not exist yet, they are locked in the output folder alone.
    const BatchFileNames first = DataSetFiles(options, 1);
    for (const std::string& path : PathsOf(DataSetFileTable(options), first)) {
        if (options.sets_per_folder && options.count)
            add(SubFolderLockPath(path), path);
        else
            add_family(path);
    }
    for (const std::string& path : StudyOnceFiles(options))
        add_family(path);
    std::vector<OutputLock> locks;
    locks.reserve(resolved.size());
    for (auto& [key, lock] : resolved)
        locks.push_back(std::move(lock));
    return locks;
}

Expected<std::vector<FileLock>> LockOutputs(const BatchOptions& options) {
    std::vector<FileLock> held;
    std::vector<FileIdentity> held_files;
    for (const OutputLock& wanted : OutputLocks(options)) {
        std::optional<FileLock> lock;
        try {
            lock = FileLock::TryLock(wanted.path, wanted.shown);
        } catch (const FileError& error) {
            if (wanted.optional)
                continue;
            return Failure{ErrorKind::File, error.what()};
        }
        const std::optional<FileIdentity> file = IdentityOf(wanted.path);
        if (lock) {
            held.push_back(std::move(*lock));
            if (file)
                held_files.push_back(*file);
            continue;
        }
        // This run's own lock under another spelling of its folder.
        if (file && std::find(held_files.begin(), held_files.end(), *file) != held_files.end())
            continue;
        return Failure{ErrorKind::File, "Another vorn-batch run is writing \"" + VisibleText(wanted.shown) +
                                            "\"; nothing was written. Run again when it has ended."};
    }
    return held;
}

}  // namespace vorn
