// File faults on every file the core writes (the run's data file, report and setup
// file, the Save command's setup file) and the one it reads (the Open command): each
// gives a message that names the file and the system's reason, crashes nothing, leaves
// no file open, no temporary file and no partial file, and keeps the files finished
// before it.

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_file.h"
#include "formats/setup_reader.h"
#include "platform/file_lock.h"
#include "platform/temporary_files.h"
#include "platform/whole_file_writer.h"
#include "platform/write_stop.h"
#include "support/file_size_limit.h"
#include "support/run_recorder.h"
#include "support/writers_fixture.h"
#include "wizard/core_setup_host.h"
#include "wizard/run.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

using testing::FileSizeLimit;
using testing::FileText;
using testing::RecorderHost;

int OpenDescriptors() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

bool RunningAsRoot() { return ::geteuid() == 0; }

constexpr const char* kRootSkip = "running as root, where file permissions do not apply";

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A fresh folder per test; permissions taken away inside it are given back before it
// is removed.
class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("vorn_faults_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const fs::path& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

// --- Writing ----------------------------------------------------------------------

enum class WriteFault { MissingFolder, ReadOnlyFolder, FullDisk, PathIsFolder, Device };
enum class Written { RunData, RunReport, RunSetup, SaveCommand };

struct WriteCase {
    Written file;
    WriteFault fault;
};

std::string Name(const WriteCase& c) {
    static const char* const files[] = {"RunData", "RunReport", "RunSetup", "SaveCommand"};
    static const char* const faults[] = {"MissingFolder", "ReadOnlyFolder", "FullDisk", "PathIsFolder", "Device"};
    return std::string(files[static_cast<int>(c.file)]) + "_" + faults[static_cast<int>(c.fault)];
}

void PrintTo(const WriteCase& c, std::ostream* out) { *out << Name(c); }

std::string WriteCaseName(const ::testing::TestParamInfo<WriteCase>& info) { return Name(info.param); }

// The path that meets `fault` inside `folder`, and the message it must give.
struct FaultyPath {
    std::string path;
    std::string message;
};

FaultyPath MakeFaultyPath(const fs::path& folder, WriteFault fault) {
    switch (fault) {
        case WriteFault::MissingFolder: {
            const std::string path = (folder / "absent" / "VORN.TXT").string();
            return {path, "Cannot create file \"" + path + "\": No such file or directory"};
        }
        case WriteFault::ReadOnlyFolder: {
            const fs::path locked = folder / "locked";
            fs::create_directory(locked);
            fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
            const std::string path = (locked / "VORN.TXT").string();
            return {path, "Cannot create file \"" + path + "\": Permission denied"};
        }
        case WriteFault::FullDisk: {
            // The disk fills while the file is written: a file size limit (FileSizeLimit)
            // fails the write midway. The old file under the name must stay.
            const fs::path path = folder / "VORN.TXT";
            WriteBytes(path, "an older file\r\n");
            return {path.string(), "Cannot write file \"" + path.string() + "\": File too large"};
        }
        case WriteFault::Device:
            // A rename would replace the device itself (as root even /dev/full).
            return {"/dev/full", "Cannot create file \"/dev/full\": Is a device, not a regular file"};
        case WriteFault::PathIsFolder: {
            const fs::path path = folder / "VORN.TXT";
            fs::create_directory(path);
            return {path.string(), "Cannot create file \"" + path.string() + "\": Is a directory"};
        }
    }
    return {};
}

// Names in `folder` and below that a writer left behind: its temporary files begin with
// a dot.
std::vector<std::string> LeftTemporaries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.path().filename().string().rfind('.', 0) == 0)
            names.push_back(entry.path().string());
    return names;
}

const AboutCaptions kAbout{testing::kProduct, testing::kNotice, testing::kContact};

// The worked example with 150 cases, so that the files are longer than one line and
// the report names the data file.
std::unique_ptr<DesignState> ExampleDesign() {
    auto design = testing::WorkedExampleDesign();
    design->CellN[1] = design->TotalCases = 150;
    design->CellTable[1][2] = 150;
    return design;
}

// Runs with the three files in `folder` under fixed names, or `faulty` in place of one.
struct RunFiles {
    std::array<std::string, 3> paths;
    bool completed = false;
    RecorderHost host;
};

RunFiles RunInto(const fs::path& folder, int faulty_file = -1, const std::string& faulty_path = {}) {
    RunFiles run;
    run.paths = {(folder / "data.TXT").string(), (folder / "data_INFO.TXT").string(),
                 (folder / "data_SETUP.TXT").string()};
    if (faulty_file >= 0)
        run.paths[static_cast<std::size_t>(faulty_file)] = faulty_path;
    auto design = ExampleDesign();
    design->DataFileName = run.paths[0];
    design->InfoFileName = run.paths[1];
    design->SetupFileName = run.paths[2];
    MemoryDesignTexts texts = testing::WorkedExampleTexts();
    run.completed = RunGeneration(*design, texts, kAbout, run.host);
    return run;
}

class WriteFaultTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFaultTest, NamesTheFileAndKeepsWhatWasFinished) {
    const WriteCase c = GetParam();
    if (c.fault == WriteFault::ReadOnlyFolder && RunningAsRoot())
        GTEST_SKIP() << kRootSkip;
    if (c.fault == WriteFault::FullDisk && !fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    TempFolder folder;
    const FaultyPath faulty = MakeFaultyPath(folder.Path(), c.fault);
    const std::string old_text = c.fault == WriteFault::FullDisk ? FileText(faulty.path) : std::string();
    const int descriptors = OpenDescriptors();
    std::optional<FileSizeLimit> limit;
    const auto start_fault = [&] {
        if (c.fault == WriteFault::FullDisk)
            limit.emplace(100);
    };

    if (c.file == Written::SaveCommand) {
        auto design = ExampleDesign();
        const MemoryDesignTexts texts = testing::WorkedExampleTexts();
        start_fault();
        try {
            SaveSetupFile(faulty.path, *design, texts);
            ADD_FAILURE() << "saved";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), faulty.message);
        }
        limit.reset();
        EXPECT_EQ(design->SaveFileName, faulty.path);
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
        if (c.fault == WriteFault::FullDisk) {
            EXPECT_EQ(FileText(faulty.path), old_text);
        }
        return;
    }

    // A run without the fault gives the files that must stay as they were finished.
    fs::create_directory(folder.Path() / "reference");
    const RunFiles reference = RunInto(folder.Path() / "reference");
    ASSERT_TRUE(reference.completed);
    fs::create_directory(folder.Path() / "run");
    const int faulty_file = static_cast<int>(c.file);

    start_fault();
    const RunFiles run = RunInto(folder.Path() / "run", faulty_file, faulty.path);
    limit.reset();

    EXPECT_FALSE(run.completed);
    EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
    if (c.fault == WriteFault::FullDisk) {
        EXPECT_EQ(FileText(faulty.path), old_text);
    }
    EXPECT_EQ(run.host.errors, std::vector<std::string>{faulty.message});
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_EQ(OpenDescriptors(), descriptors);
    for (int file = 0; file < 3; ++file) {
        if (file == faulty_file)
            continue;
        SCOPED_TRACE(run.paths[static_cast<std::size_t>(file)]);
        const fs::path path = run.paths[static_cast<std::size_t>(file)];
        if (file < faulty_file) {
            std::string reference_text = FileText(reference.paths[static_cast<std::size_t>(file)]);
            // The report names the data file, which lies in another folder here.
            EXPECT_EQ(FileText(path), file == 1 ? reference_text.replace(reference_text.find(reference.paths[0]),
                                                                         reference.paths[0].size(), run.paths[0])
                                                : reference_text);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
    }
    if (c.fault == WriteFault::PathIsFolder) {
        EXPECT_TRUE(fs::is_directory(faulty.path));
    }
}

// A full disk is made by a file size limit, which applies to every file a command
// writes: only the first, the run's data file or the Save command's file, can meet it.
std::vector<WriteCase> AllWriteCases() {
    std::vector<WriteCase> cases;
    for (const Written file : {Written::RunData, Written::RunReport, Written::RunSetup, Written::SaveCommand})
        for (const WriteFault fault : {WriteFault::MissingFolder, WriteFault::ReadOnlyFolder, WriteFault::FullDisk,
                                       WriteFault::PathIsFolder, WriteFault::Device})
            if (fault != WriteFault::FullDisk || file == Written::RunData || file == Written::SaveCommand)
                cases.push_back({file, fault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, WriteFaultTest, ::testing::ValuesIn(AllWriteCases()), WriteCaseName);

// A symbolic link planted under a companion name (in a folder others can write to) is
// replaced by the run's file; the file it points to is never written.
TEST(WholeFileWrites, PlantedSymbolicLinkIsReplacedNotFollowed) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "run");
    const fs::path target = folder.Path() / "victim.TXT";
    WriteBytes(target, "precious\r\n");
    fs::create_symlink(target, folder.Path() / "run" / "data_INFO.TXT");

    const RunFiles run = RunInto(folder.Path() / "run");

    EXPECT_TRUE(run.completed);
    EXPECT_EQ(FileText(target), "precious\r\n");
    EXPECT_FALSE(fs::is_symlink(run.paths[1]));
    EXPECT_NE(FileText(run.paths[1]).find(run.paths[0]), std::string::npos);
}

// A file is replaced by a new one: another name of the old file (a hard link) keeps the
// old bytes, and a writer that ends without committing leaves the old file as it was.
TEST(WholeFileWrites, ReplaceTheNameNeverTheOldFile) {
    TempFolder folder;
    const fs::path path = folder.Path() / "study.TXT";
    WriteBytes(path, "old\r\n");
    fs::create_hard_link(path, folder.Path() / "other_name.TXT");

    try {
        WriteTextFile(path.string(), [](std::ostream& out) {
            out << "half";
            throw std::runtime_error("writer failed");
        });
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "writer failed");
    }
    EXPECT_EQ(FileText(path), "old\r\n");

    WriteTextFile(path.string(), [](std::ostream& out) { out << "new\r\n"; });
    EXPECT_EQ(FileText(path), "new\r\n");
    EXPECT_EQ(FileText(folder.Path() / "other_name.TXT"), "old\r\n");
    EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
}

// From its commit on the name holds the new bytes and nothing of the writer is left
// behind, whether the writer then ends or a signal's cleanup runs first; another name of
// the old file keeps the old bytes.
TEST(WholeFileWrites, ReplacedFileGoesWhicheverWayTheWriterEnds) {
    TempFolder folder;
    const fs::path path = folder.Path() / "study.TXT";
    for (const char* end : {"writer's end", "signal cleanup"}) {
        SCOPED_TRACE(end);
        WriteBytes(path, "old\r\n");
        fs::remove(folder.Path() / "other_name.TXT");
        fs::create_hard_link(path, folder.Path() / "other_name.TXT");
        {
            WholeFileWriter writer(path.string());
            writer.Stream() << "new\r\n";
            writer.Commit();
            EXPECT_EQ(FileText(path), "new\r\n");
            if (std::string(end) == "signal cleanup")
                RemovePendingTemporaryFiles();
            EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
        }
        EXPECT_EQ(FileText(path), "new\r\n");
        EXPECT_EQ(FileText(folder.Path() / "other_name.TXT"), "old\r\n");
        EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
    }
}

// Pieces of text larger than the writer's buffer go out without it: in order with the
// buffered ones around them, and a disk that fills during one fails the file as any
// other write does.
TEST(WholeFileWrites, LargePiecesInOrderAndTheirFailureNamed) {
    TempFolder folder;
    const fs::path path = folder.Path() / "large.TXT";
    const std::string large(150000, 'x');
    const auto write = [&](std::ostream& out) {
        out << "small\r\n";
        out.write(large.data(), static_cast<std::streamsize>(large.size()));
        out << "between\r\n" << large << "end\r\n";
    };
    WriteTextFile(path.string(), write);
    EXPECT_TRUE(FileText(path) == "small\r\n" + large + "between\r\n" + large + "end\r\n");

    for (const rlim_t limit : {rlim_t{100}, rlim_t{200000}}) {
        SCOPED_TRACE(limit);
        WriteBytes(path, "old\r\n");
        try {
            const FileSizeLimit full(limit);
            WriteTextFile(path.string(), write);
            ADD_FAILURE() << "written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), "Cannot write file \"" + path.string() + "\": File too large");
        }
        EXPECT_EQ(FileText(path), "old\r\n");
        EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
    }
}

// A stop request (a signal) ends the write in progress: its temporary file goes, the
// name keeps what it held. A signal handler's cleanup finds a writer's temporary file.
TEST(WholeFileWrites, StopRequestAndSignalCleanupLeaveNoTemporary) {
    TempFolder folder;
    const fs::path path = folder.Path() / "study.TXT";
    WriteBytes(path, "old\r\n");
    try {
        WriteTextFile(path.string(), [](std::ostream& out) {
            out << std::string(100000, 'x');
            RequestWriteStop(SIGINT);
            out << std::string(100000, 'y');
        });
        ADD_FAILURE() << "written";
    } catch (const WritesStopped& stop) {
        EXPECT_EQ(stop.Signal(), SIGINT);
    }
    EXPECT_THROW(WholeFileWriter(path.string()), WritesStopped);
    ClearWriteStop();
    EXPECT_EQ(FileText(path), "old\r\n");
    EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});

    {
        WholeFileWriter writer(path.string());
        writer.Stream() << "partial";
        EXPECT_EQ(LeftTemporaries(folder.Path()).size(), 1u);
        RemovePendingTemporaryFiles();
        EXPECT_EQ(LeftTemporaries(folder.Path()), std::vector<std::string>{});
    }
    EXPECT_EQ(FileText(path), "old\r\n");
}

// While one lock of a name is held no other can be taken; releasing it removes the lock
// file and lets the next one in.
TEST(WholeFileWrites, FileLockIsExclusiveUntilReleased) {
    TempFolder folder;
    const std::string lock_path = (folder.Path() / ".study.TXT.lock").string();
    {
        std::optional<FileLock> first = FileLock::TryLock(lock_path);
        ASSERT_TRUE(first.has_value());
        // flock locks belong to the open file, so a second open in the same process
        // meets the first like another process would.
        EXPECT_FALSE(FileLock::TryLock(lock_path).has_value());
        EXPECT_TRUE(fs::exists(lock_path));
    }
    EXPECT_FALSE(fs::exists(lock_path));
    EXPECT_TRUE(FileLock::TryLock(lock_path).has_value());

    fs::create_symlink(folder.Path() / "elsewhere", lock_path);
    EXPECT_THROW(static_cast<void>(FileLock::TryLock(lock_path)), FileError);
    EXPECT_FALSE(fs::exists(folder.Path() / "elsewhere"));
}

// --- Reading: the Open command ---------------------------------------------------

enum class ReadFault {
    Missing,
    Unreadable,
    Folder,
    Fifo,
    Device,
    TooLarge,
    LargestAllowed,
    Empty,
    RandomBytes,
    Nuls,
    BinaryAfterSignature
};

// What the Open command gives: a FileError with an exact text, the plain "not saved by
// VORN" message, or a SetupFileError that names the file and the line.
enum class Outcome { FileError, NotSetupFile, SetupFileError };

struct ReadCase {
    const char* name;
    ReadFault fault;
    Outcome outcome;
    const char* reason;  // the system's reason of a FileError
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

std::string ReadCaseName(const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; }

// Bytes of every value, NULs and line ends included, from a fixed seed.
std::string RandomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(engine() & 0xFF);
    return bytes;
}

// Boxes, the grids' cells and the numbers the Open command may change.
struct Snapshot {
    std::vector<std::string> texts;
    std::vector<double> numbers;
    std::string open_file_name;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const DesignState& design, const MemoryDesignTexts& texts) {
    Snapshot s;
    for (const Box box : {Box::Title, Box::Factors, Box::Variables, Box::Level1, Box::Level2, Box::Level3, Box::Seed})
        s.texts.push_back(texts.BoxText(box));
    for (const Grid grid : {Grid::VarInfo, Grid::Correlations, Grid::CellSetup})
        for (int column = 0; column <= kTableColumns; ++column)
            for (int row = 0; row <= kCellTableRows; ++row)
                s.texts.push_back(texts.CellText(grid, column, row));
    s.numbers = {double(design.NumFactors), double(design.NumVars), double(design.TotalRows),
                 double(design.TotalColumns)};
    for (int i = 1; i <= kMaxVars; ++i)
        for (int j = 1; j <= kMaxVars; ++j) {
            s.numbers.push_back(design.CorrMatrix[i][j]);
            s.numbers.push_back(design.GenCorrMatrix[i][j]);
        }
    s.open_file_name = design.OpenFileName;
    return s;
}

class ReadFaultTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFaultTest, NamesTheFileAndChangesNothing) {
    const ReadCase c = GetParam();
    if (c.fault == ReadFault::Unreadable && RunningAsRoot())
        GTEST_SKIP() << kRootSkip;
    TempFolder folder;
    const std::string path = (folder.Path() / "VORN_INPUT.TXT").string();
    switch (c.fault) {
        case ReadFault::Missing: break;
        case ReadFault::Unreadable:
            WriteBytes(path, "VORN Input File\r\n");
            fs::permissions(path, fs::perms::none);
            break;
        case ReadFault::Folder: fs::create_directory(path); break;
        case ReadFault::Fifo:
            // No writer ever comes: reading must not wait for one.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case ReadFault::Device: fs::create_symlink("/dev/zero", path); break;
        case ReadFault::TooLarge:
            WriteBytes(path, "VORN Input File\r\n");
            fs::resize_file(path, kMaxSetupFileBytes + 1);
            break;
        case ReadFault::LargestAllowed:
            WriteBytes(path, "");
            fs::resize_file(path, kMaxSetupFileBytes);
            break;
        case ReadFault::Empty: WriteBytes(path, ""); break;
        case ReadFault::RandomBytes: WriteBytes(path, RandomBytes(70000, 9)); break;
        case ReadFault::Nuls: WriteBytes(path, std::string(5000, '\0')); break;
        case ReadFault::BinaryAfterSignature: WriteBytes(path, "VORN Input File\r\n" + RandomBytes(70000, 10)); break;
    }

    auto design = testing::WorkedExampleDesign();
    MemoryDesignTexts texts = testing::WorkedExampleTexts();
    design->OpenFileName = "earlier.TXT";
    const Snapshot before = Take(*design, texts);
    CoreSetupHost host(*design, texts);
    const int descriptors = OpenDescriptors();

    switch (c.outcome) {
        case Outcome::NotSetupFile: EXPECT_FALSE(OpenSetupFileCommand(path, *design, texts, host)); break;
        case Outcome::FileError:
            try {
                static_cast<void>(OpenSetupFileCommand(path, *design, texts, host));
                ADD_FAILURE() << "opened";
            } catch (const FileError& error) {
                EXPECT_EQ(error.what(), "Cannot open file \"" + path + "\": " + c.reason);
            }
            break;
        case Outcome::SetupFileError:
            try {
                static_cast<void>(OpenSetupFileCommand(path, *design, texts, host));
                ADD_FAILURE() << "opened";
            } catch (const SetupFileError& error) {
                const std::string message = error.what();
                EXPECT_EQ(message.rfind("Setup file \"" + path + "\"", 0), 0u) << message;
            }
            break;
    }
    EXPECT_TRUE(Take(*design, texts) == before);
    EXPECT_FALSE(host.SaveDataEnabled());
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    OpenCommand, ReadFaultTest,
    ::testing::Values(ReadCase{"Missing", ReadFault::Missing, Outcome::FileError, "No such file or directory"},
                      ReadCase{"Unreadable", ReadFault::Unreadable, Outcome::FileError, "Permission denied"},
                      ReadCase{"Folder", ReadFault::Folder, Outcome::FileError, "Is a directory"},
                      ReadCase{"Fifo", ReadFault::Fifo, Outcome::FileError, "Is a FIFO, not a regular file"},
                      ReadCase{"Device", ReadFault::Device, Outcome::FileError, "Is a device, not a regular file"},
                      ReadCase{"TooLarge", ReadFault::TooLarge, Outcome::FileError, "Is larger than 64 MiB"},
                      ReadCase{"LargestAllowed", ReadFault::LargestAllowed, Outcome::NotSetupFile, ""},
                      ReadCase{"Empty", ReadFault::Empty, Outcome::NotSetupFile, ""},
                      ReadCase{"RandomBytes", ReadFault::RandomBytes, Outcome::NotSetupFile, ""},
                      ReadCase{"Nuls", ReadFault::Nuls, Outcome::NotSetupFile, ""},
                      ReadCase{"BinaryAfterSignature", ReadFault::BinaryAfterSignature, Outcome::SetupFileError, ""}),
    ReadCaseName);

}  // namespace
}  // namespace vorn
