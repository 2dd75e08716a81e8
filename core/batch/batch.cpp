#include "batch/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "batch/batch_design.h"
#include "batch/batch_outputs.h"
#include "design/about_texts.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/data_file.h"
#include "formats/info_report.h"
#include "formats/setup_file.h"
#include "generate/generator.h"
#include "platform/bounded_read.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/sha256.h"
#include "platform/signals.h"
#include "platform/whole_file_writer.h"
#include "platform/write_stop.h"
#include "truth/answer_key.h"
#include "truth/population_model.h"
#include "wizard/run.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestHeader = "replication,seed,file,bytes,sha256\n";

// The status of a run stopped by the signal given to RequestWriteStop, or cancelled.
BatchStatus StoppedStatus(int signal) { return signal == SIGTERM ? BatchStatus::Terminated : BatchStatus::Interrupted; }

bool StopAsked(const BatchOptions& options) {
    return WriteStopSignal() != 0 || (options.cancel != nullptr && options.cancel->load());
}

template <typename Write>
std::string Render(Write write) {
    std::ostringstream out;
    write(out);
    return std::move(out).str();
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The fields of one CSV line as CsvField writes them.
std::vector<std::string> CsvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else if (c == '"')
                quoted = false;
            else
                fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// A file as the manifest names it: relative to the manifest's folder when it lies there
// or below, so that a study folder can be moved and checked elsewhere.
std::string ManifestName(const std::string& path, const std::string& manifest_path) {
    const fs::path folder = fs::path(manifest_path).parent_path();
    const fs::path relative = fs::path(path).lexically_relative(folder.empty() ? fs::path(".") : folder);
    if (relative.empty() || *relative.begin() == "..")
        return path;
    return relative.generic_string();
}

std::string ManifestRow(long long index, Int32 seed, const std::string& name, std::string_view bytes) {
    return std::to_string(index) + ',' + std::to_string(seed) + ',' + CsvField(name) + ',' +
           std::to_string(bytes.size()) + ',' + Sha256Hex(bytes) + '\n';
}

// What a --resume run learns from the manifest of an earlier one: per data set, its seed,
// its files with their sizes, and its rows as written.
struct ListedDataSet {
    long long seed = 0;
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    std::string rows;
};

// Whether `text` is 1 to `most` decimal digits.
bool Digits(const std::string& text, std::size_t most) {
    return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

std::map<long long, ListedDataSet> ReadManifest(const std::string& path) {
    std::map<long long, ListedDataSet> listed;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return listed;
    std::string text;
    ReadTextFile(
        path, [&text](std::istream& in) { text.assign(std::istreambuf_iterator<char>(in), {}); },
        std::uintmax_t{1} << 40);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;  // a line cut short is no row
        const std::string_view line(text.data() + at, end - at);
        const std::string row(text.data() + at, end - at + 1);
        at = end + 1;
        const std::vector<std::string> fields = CsvFields(line);
        if (fields.size() != 5 || !Digits(fields[0], 12) || !Digits(fields[1], 10) || !Digits(fields[3], 18))
            continue;  // the header, or nothing this program wrote
        ListedDataSet& set = listed[std::stoll(fields[0])];
        set.seed = std::stoll(fields[1]);
        set.files.emplace_back(fields[2], std::stoull(fields[3]));
        set.rows += row;
    }
    return listed;
}

// Data set `index` as the manifest lists it when the listing fits this run: the same seed,
// exactly the files this run would write for it, each present with the size listed.
// Nothing otherwise.
const ListedDataSet* ListedWithSizes(const std::map<long long, ListedDataSet>& listed, long long index, Int32 seed,
                                     const std::vector<std::string>& names, const std::string& manifest_path) {
    const auto found = listed.find(index);
    if (found == listed.end() || found->second.seed != seed || found->second.files.size() != names.size())
        return nullptr;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& [name, bytes] = found->second.files[i];
        if (name != ManifestName(names[i], manifest_path))
            return nullptr;
        std::error_code error;
        const fs::path file = fs::path(names[i]);
        if (!fs::is_regular_file(file, error) || fs::file_size(file, error) != bytes || error)
            return nullptr;
    }
    return &found->second;
}

// The manifest rows of data set `index` when the manifest lists it whole: listed with
// sizes that fit (ListedWithSizes), and its rows as this run writes them for the bytes
// now in those files, so that a file changed since or a row edited (another size or
// SHA-256, line ends or form) makes the data set anew. Nothing when it is not whole.
std::optional<std::string> ListedRows(const std::map<long long, ListedDataSet>& listed, long long index, Int32 seed,
                                      const std::vector<std::string>& names, const std::string& manifest_path) {
    const ListedDataSet* set = ListedWithSizes(listed, index, seed, names, manifest_path);
    if (set == nullptr)
        return std::nullopt;
    std::string rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& [name, bytes] = set->files[i];
        std::string text;
        try {
            ReadTextFile(
                names[i],
                [&text, size = bytes](std::istream& in) {
                    text.resize(size);
                    in.read(text.data(), static_cast<std::streamsize>(size));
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

// Whether the file at `path` holds exactly `bytes`.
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

// What making one data set gave.
struct DataSetResult {
    enum class Outcome { Done, Stopped, Failed };
    long long index = 0;
    Outcome outcome = Outcome::Done;
    BatchStatus status = BatchStatus::Success;
    std::string message;
    int signal = 0;
    std::string manifest_rows;
    // For the combined files: the header lines and the rows behind "replication,seed,".
    std::string data_header;
    std::string data_rows;
    std::string key_header;
    std::string key_rows;
};

// "index,seed," before every line of `text` from line `first_line` on; the lines skipped
// go to `header`.
void PrefixLines(std::string_view text, const std::string& prefix, std::string& header, std::string& rows) {
    const std::size_t header_end = text.find('\n');
    if (header_end == std::string_view::npos)
        return;
    header.assign(text.substr(0, header_end + 1));
    std::size_t at = header_end + 1;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end + 1;
        rows += prefix;
        rows.append(text.substr(at, end - at));
        at = end;
    }
}

// The run of a study: the prepared design, what to write, and the per-data-set work.
class Study {
public:
    Study(const BatchOptions& options, const DesignState& design, const MemoryDesignTexts& texts,
          const std::optional<PopulationModel>& model, Int32 first_seed, std::map<long long, ListedDataSet> listed)
        : options_(options),
          design_(design),
          texts_(texts),
          model_(model),
          first_seed_(first_seed),
          total_(options.count.value_or(1)),
          files_(StudyFiles(options)),
          listed_(std::move(listed)),
          // Within one data set a second thread helps only when no other data set runs
          // beside it and the options allow more than one.
          set_threads_(total_ == 1 && options.jobs >= 2 ? DefaultGenerationThreads() : 1) {}

    [[nodiscard]] long long Total() const { return total_; }
    [[nodiscard]] const StudyFileNames& Files() const { return files_; }
    [[nodiscard]] bool WritesManifest() const {
        return options_.data_only || options_.combined_path || options_.resume;
    }

    // The per-data-set files, in the order they are written.
    [[nodiscard]] std::vector<std::string> FilesOf(long long index) const {
        const BatchFileNames names = DataSetFiles(options_, index);
        std::vector<std::string> files;
        if (!(options_.data_only && options_.combined_path))
            files.push_back(names.data);
        if (!options_.data_only) {
            files.push_back(names.info);
            files.push_back(names.setup);
            if (options_.summary) {
                files.push_back(names.summary);
                files.push_back(names.summary_csv);
            }
        }
        return files;
    }

    // Data set `index` made with the worker's own copy of the design and texts.
    DataSetResult Make(DesignState& design, MemoryDesignTexts& texts, long long index) const {
        DataSetResult result;
        result.index = index;
        const Int32 seed = SeedOfDataSet(first_seed_, index);
        try {
            const BatchFileNames names = DataSetFiles(options_, index);
            design.DataFileName = names.data;
            design.InfoFileName = names.info;
            design.SetupFileName = names.setup;
            // The run reads the seed from the seed box and writes the box into the setup
            // file; a single data set from the file's own seed keeps the box as the file had it.
            if (options_.seed_text || options_.count)
                texts.SetBoxText(Box::Seed, std::to_string(seed));
            StartRun(design, texts, AboutCaptions{kAboutProductLine, kAboutNoticeLine, kAboutContactLine});

            // A data set listed whole is kept when it was made from this design: its setup
            // file is the one this run writes (with --data-only the study's setup file
            // stands for every data set, see WriteStudySetup).
            std::optional<std::string> kept_rows =
                options_.resume ? ListedRows(listed_, index, seed, FilesOf(index), files_.manifest) : std::nullopt;
            if (kept_rows && !options_.data_only) {
                const std::string setup =
                    Render([&](std::ostream& out) { WriteSetupFile(out, design, texts, SetupForm::Run); });
                if (!FileHolds(names.setup, setup))
                    kept_rows.reset();
            }
            const bool keep = kept_rows.has_value();
            if (keep && !options_.combined_path) {
                result.manifest_rows = *kept_rows;
                return result;
            }
            GenerateData(design, set_threads_);

            // Each file's writer, in the order the files are written. Their bytes are kept
            // only for the manifest and the combined files; otherwise each file is written
            // straight from its writer, as a run from the windows writes it. The setup file
            // reads the texts, which stay on this thread.
            using Writer = std::function<void(std::ostream&)>;
            std::vector<RunFile> writers;
            const Writer data_writer = [&](std::ostream& out) { WriteDataFile(out, design, set_threads_); };
            if (!(options_.data_only && options_.combined_path))
                writers.push_back({names.data, data_writer});
            if (!options_.data_only) {
                writers.push_back({names.info, [&](std::ostream& out) { WriteInfoReport(out, design); }});
                writers.push_back({names.setup,
                                   [&](std::ostream& out) { WriteSetupFile(out, design, texts, SetupForm::Run); },
                                   true});
            }
            std::optional<AnswerKey> key;
            std::string key_csv;
            if (options_.summary) {
                key = ComputeAnswerKey(design, *model_);
                if (options_.combined_path)
                    key_csv = Render([&](std::ostream& out) { WriteAnswerKeyCsv(out, design, *key); });
                if (!options_.data_only) {
                    writers.push_back({names.summary, [&](std::ostream& out) { WriteAnswerKey(out, design, *key); }});
                    writers.push_back(
                        {names.summary_csv, [&](std::ostream& out) { WriteAnswerKeyCsv(out, design, *key); }});
                }
            }

            const bool keep_bytes = WritesManifest() || options_.combined_path;
            std::string data;
            if (options_.combined_path)
                data = Render(data_writer);
            if (!keep_bytes) {
                // Without the combined files the data file leads.
                WriteRunFiles(design, {writers.begin() + 1, writers.end()}, set_threads_);
            } else {
                for (const RunFile& file : writers) {
                    std::string rendered;
                    const std::string& bytes =
                        (file.path == names.data && options_.combined_path) ? data : (rendered = Render(file.write));
                    if (!keep)
                        WriteTextFile(file.path, [&bytes](std::ostream& out) { out << bytes; });
                    result.manifest_rows += ManifestRow(index, seed, ManifestName(file.path, files_.manifest), bytes);
                }
            }
            if (options_.combined_path) {
                const std::string prefix = std::to_string(index) + ',' + std::to_string(seed) + ',';
                PrefixLines(data, prefix, result.data_header, result.data_rows);
                if (options_.summary)
                    PrefixLines(key_csv, prefix, result.key_header, result.key_rows);
                // Without data files the manifest checks the data set by its rows in the
                // combined file.
                if (options_.data_only)
                    result.manifest_rows +=
                        ManifestRow(index, seed, ManifestName(files_.combined, files_.manifest), result.data_rows);
            }
        } catch (const WritesStopped& stop) {
            result.outcome = DataSetResult::Outcome::Stopped;
            result.signal = stop.Signal();
        } catch (const FileError& error) {
            result.outcome = DataSetResult::Outcome::Failed;
            result.status = BatchStatus::FileFailure;
            result.message = error.what();
        } catch (const std::exception& error) {
            result.outcome = DataSetResult::Outcome::Failed;
            result.status = BatchStatus::InvalidDesign;
            result.message = error.what();
        }
        return result;
    }

    // The study's setup file: the design with the first seed, as the first data set's
    // setup file holds it. Uses `design` and `texts` as a data set does. The data sets
    // listed beside a setup file of another design were not made from this one, so a
    // resumed run keeps none of them.
    void WriteStudySetup(DesignState& design, MemoryDesignTexts& texts) {
        if (options_.seed_text || options_.count)
            texts.SetBoxText(Box::Seed, std::to_string(first_seed_));
        const BatchFileNames names = DataSetFiles(options_, 1);
        design.DataFileName = names.data;
        design.InfoFileName = names.info;
        design.SetupFileName = files_.setup;
        StartRun(design, texts, AboutCaptions{kAboutProductLine, kAboutNoticeLine, kAboutContactLine});
        const std::string setup =
            Render([&](std::ostream& out) { WriteSetupFile(out, design, texts, SetupForm::Run); });
        if (options_.resume && !FileHolds(files_.setup, setup))
            listed_.clear();
        WriteTextFile(files_.setup, [&setup](std::ostream& out) { out << setup; });
    }

    // The rows of the data sets of this run but not `reached` that the earlier run's
    // manifest lists with sizes that fit (ListedWithSizes), as listed. A run that ends
    // early lists them on, so that the next --resume checks them whole instead of making
    // them again.
    [[nodiscard]] std::map<long long, std::string> ListedAsBefore(const std::function<bool(long long)>& reached) const {
        std::map<long long, std::string> rows;
        for (const auto& [index, set] : listed_)
            if (index >= 1 && index <= total_ && !reached(index) &&
                ListedWithSizes(listed_, index, SeedOfDataSet(first_seed_, index), FilesOf(index), files_.manifest))
                rows.emplace(index, set.rows);
        return rows;
    }

    [[nodiscard]] const DesignState& Design() const { return design_; }
    [[nodiscard]] const MemoryDesignTexts& Texts() const { return texts_; }

private:
    const BatchOptions& options_;
    const DesignState& design_;
    const MemoryDesignTexts& texts_;
    const std::optional<PopulationModel>& model_;
    Int32 first_seed_;
    long long total_;
    StudyFileNames files_;
    std::map<long long, ListedDataSet> listed_;
    int set_threads_;
};

// Every file the run writes; extend it with each new kind of output.
OutputPlan PlanOutputs(const BatchOptions& options, long long total) {
    OutputPlan plan(total);
    const auto names = [&options](long long index) { return DataSetFiles(options, index); };
    if (!(options.data_only && options.combined_path))
        plan.AddPerDataSet([names](long long index) { return names(index).data; });
    if (!options.data_only) {
        plan.AddPerDataSet([names](long long index) { return names(index).info; });
        plan.AddPerDataSet([names](long long index) { return names(index).setup; });
        if (options.summary) {
            plan.AddPerDataSet([names](long long index) { return names(index).summary; });
            plan.AddPerDataSet([names](long long index) { return names(index).summary_csv; });
        }
    }
    const StudyFileNames study = StudyFiles(options);
    if (options.data_only)
        plan.AddOnce(study.setup);
    if (options.data_only || options.combined_path || options.resume)
        plan.AddOnce(study.manifest);
    if (options.combined_path) {
        plan.AddOnce(study.combined);
        if (options.summary)
            plan.AddOnce(study.combined_summary);
    }
    // Created and removed again, so it must not be the input either.
    plan.AddOnce(OutputLockPath(options.output_path));
    return plan;
}

// The combined files, written as the data sets come in replication order and committed
// when the last has come.
class CombinedFiles {
public:
    CombinedFiles(const StudyFileNames& names, bool summary) {
        data_ = std::make_unique<WholeFileWriter>(names.combined);
        if (summary)
            keys_ = std::make_unique<WholeFileWriter>(names.combined_summary);
    }

    void Add(const DataSetResult& result) {
        if (!header_written_) {
            data_->Stream() << "replication,seed," << result.data_header;
            if (keys_)
                keys_->Stream() << "replication,seed," << result.key_header;
            header_written_ = true;
        }
        data_->Stream() << result.data_rows;
        if (keys_)
            keys_->Stream() << result.key_rows;
    }

    void Commit() {
        data_->Commit();
        if (keys_)
            keys_->Commit();
    }

private:
    std::unique_ptr<WholeFileWriter> data_;
    std::unique_ptr<WholeFileWriter> keys_;
    bool header_written_ = false;
};

// What ended the run early, from the first data set in replication order that did not
// finish.
struct RunEnd {
    bool stopped = false;
    int signal = 0;
    BatchStatus status = BatchStatus::Success;
    std::string message;
};

BatchStatus ReportStop(BatchSink& sink, int signal, long long finished, long long total) {
    sink.Error((signal != 0 ? "Stopped by " + SignalName(signal) : std::string("Cancelled")) + ": " +
               std::to_string(finished) + " of " + std::to_string(total) +
               (total == 1 ? " data set was" : " data sets were") + " finished.");
    return StoppedStatus(signal);
}

// Takes the data sets in replication order: their manifest rows, their rows of the
// combined files, the progress, and what ends the run early.
class Collector {
public:
    Collector(const BatchOptions& options, BatchSink& sink, CombinedFiles* combined, long long total)
        : options_(options), sink_(sink), combined_(combined), total_(total) {}

    // False when the run ends here.
    bool Take(DataSetResult&& result) {
        reached_ = result.index;
        if (result.outcome != DataSetResult::Outcome::Done) {
            end =
                RunEnd{result.outcome == DataSetResult::Outcome::Stopped, result.signal, result.status, result.message};
            return false;
        }
        ++handed_on;
        ++finished;
        manifest_ += result.manifest_rows;
        try {
            if (combined_)
                combined_->Add(result);
        } catch (const FileError& error) {
            end = RunEnd{false, 0, BatchStatus::FileFailure, error.what()};
        } catch (const WritesStopped& stop) {
            end = RunEnd{true, stop.Signal(), BatchStatus::Success, {}};
        }
        if (options_.count && !options_.quiet)
            sink_.Progress(handed_on, total_);
        return Running();
    }

    // A data set finished after the one that ended the run: whole, so listed.
    void TakeStraggler(const DataSetResult& result) {
        reached_after_.insert(result.index);
        if (result.outcome != DataSetResult::Outcome::Done)
            return;
        after_.emplace(result.index, result.manifest_rows);
        ++finished;
    }

    // Whether data set `index` was made or tried.
    [[nodiscard]] bool Reached(long long index) const { return index <= reached_ || reached_after_.count(index) > 0; }

    // The rows of an earlier run's data set that this run, ended early, did not reach.
    void TakeListed(long long index, const std::string& rows) {
        after_.emplace(index, rows);
        ++finished;
    }

    [[nodiscard]] bool Running() const { return !end.stopped && end.status == BatchStatus::Success; }

    // The manifest: the header and every data set's rows, in replication order.
    void WriteManifest(std::ostream& out) const {
        out << manifest_;
        for (const auto& [index, rows] : after_)
            out << rows;
    }

    RunEnd end;
    long long handed_on = 0;
    long long finished = 0;

private:
    const BatchOptions& options_;
    BatchSink& sink_;
    CombinedFiles* combined_;
    long long total_;
    std::string manifest_{kManifestHeader};
    // The last data set taken in order, and those made beside it that came after.
    long long reached_ = 0;
    std::set<long long> reached_after_;
    std::map<long long, std::string> after_;
};

// One data set after another in the calling thread, on the prepared design itself: a
// copy would touch every page of its case tables.
void MakeInTurn(const BatchOptions& options, const Study& study, DesignState& design, MemoryDesignTexts& texts,
                Collector& collector) {
    for (long long index = 1; index <= study.Total(); ++index) {
        if (StopAsked(options)) {
            collector.end = RunEnd{true, WriteStopSignal(), BatchStatus::Success, {}};
            return;
        }
        if (!collector.Take(study.Make(design, texts, index)))
            return;
    }
}

// `jobs` workers make the data sets; the calling thread hands them on in replication
// order. A worker runs at most a few data sets ahead of the next one handed on, which
// bounds what waits in memory.
void MakeAtOnce(const BatchOptions& options, const Study& study, int jobs, Collector& collector) {
    const long long total = study.Total();
    const long long window = 4LL * jobs;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<long long, DataSetResult> ready;
    long long next_index = 1;
    long long handed_on = 0;
    bool halt = false;
    int running = jobs;

    const auto work = [&] {
        // Each worker has a design of its own: the generator writes its case tables.
        const auto design = std::make_unique<DesignState>(study.Design());
        MemoryDesignTexts texts = study.Texts();
        for (;;) {
            long long index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return halt || next_index > total || next_index <= handed_on + window; });
                if (halt || next_index > total || StopAsked(options))
                    break;
                index = next_index++;
            }
            DataSetResult result = study.Make(*design, texts, index);
            std::lock_guard lock(mutex);
            if (result.outcome != DataSetResult::Outcome::Done)
                halt = true;
            ready.emplace(index, std::move(result));
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    for (int i = 0; i < jobs; ++i)
        workers.emplace_back(work);

    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return ready.count(handed_on + 1) > 0 || running == 0; });
            const auto next = ready.find(handed_on + 1);
            if (next == ready.end())
                break;
            DataSetResult result = std::move(next->second);
            ready.erase(next);
            ++handed_on;
            changed.notify_all();
            lock.unlock();
            const bool go_on = collector.Take(std::move(result));
            lock.lock();
            if (!go_on) {
                halt = true;
                changed.notify_all();
                break;
            }
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (collector.Running() && collector.handed_on < total)
        collector.end = RunEnd{true, WriteStopSignal(), BatchStatus::Success, {}};  // stopped between data sets
    for (const auto& [index, result] : ready)
        collector.TakeStraggler(result);
}

// Makes the data sets options.jobs at a time and writes what is written once.
BatchStatus MakeDataSets(const BatchOptions& options, Study& study, DesignState& design, MemoryDesignTexts& texts,
                         BatchSink& sink) {
    const long long total = study.Total();
    const int jobs =
        static_cast<int>(std::clamp<long long>(options.jobs, 1, std::min<long long>(total, kMaxBatchJobs)));

    std::unique_ptr<CombinedFiles> combined;
    try {
        // The manifest is written last: a name it cannot take is better known before the
        // data sets are made than after.
        if (study.WritesManifest())
            RefuseNonRegularTarget(study.Files().manifest);
        if (options.data_only)
            study.WriteStudySetup(design, texts);
        if (options.combined_path)
            combined = std::make_unique<CombinedFiles>(study.Files(), options.summary);
    } catch (const FileError& error) {
        sink.Error(error.what());
        return BatchStatus::FileFailure;
    } catch (const WritesStopped& stop) {
        return ReportStop(sink, stop.Signal(), 0, total);
    }

    Collector collector(options, sink, combined.get(), total);
    if (jobs == 1)
        MakeInTurn(options, study, design, texts, collector);
    else
        MakeAtOnce(options, study, jobs, collector);
    RunEnd& end = collector.end;
    if (!collector.Running())
        for (const auto& [index, rows] :
             study.ListedAsBefore([&collector](long long index) { return collector.Reached(index); }))
            collector.TakeListed(index, rows);

    if (study.WritesManifest()) {
        // A stop request makes every write throw; the manifest of a stopped run must still
        // be written, so the request is set aside for it and then made again.
        const int signal = WriteStopSignal();
        if (signal != 0)
            ClearWriteStop();
        try {
            if (collector.Running() && combined)
                combined->Commit();
            WriteTextFile(study.Files().manifest, [&collector](std::ostream& out) { collector.WriteManifest(out); });
        } catch (const FileError& error) {
            if (collector.Running())
                end = RunEnd{false, 0, BatchStatus::FileFailure, error.what()};
        } catch (const WritesStopped& stop) {
            if (collector.Running())
                end = RunEnd{true, stop.Signal(), BatchStatus::Success, {}};
        }
        if (signal != 0)
            RequestWriteStop(signal);
    }

    if (end.stopped)
        return ReportStop(sink, end.signal, collector.finished, total);
    if (end.status != BatchStatus::Success) {
        sink.Error(end.message);
        return end.status;
    }
    return BatchStatus::Success;
}

}  // namespace

BatchStatus RunBatch(const BatchOptions& options, BatchSink& sink) {
    if (options.count && (*options.count < 1 || *options.count > kMaxBatchCount)) {
        sink.Error(CountOptionMessage());
        return BatchStatus::InvalidDesign;
    }
    if (options.jobs < 1 || options.jobs > kMaxBatchJobs) {
        sink.Error("The number of jobs must be from 1 to " + std::to_string(kMaxBatchJobs) + ".");
        return BatchStatus::InvalidDesign;
    }
    if (options.seed_text && !SeedOption(*options.seed_text)) {
        sink.Error(SeedOptionMessage(*options.seed_text));
        return BatchStatus::InvalidDesign;
    }
    // A data-only study writes no report or answer key per data set: options that ask for
    // them would be dropped without a word.
    if (options.data_only && options.summary && !options.combined_path) {
        sink.Error(kSummaryNeedsCombinedMessage);
        return BatchStatus::InvalidDesign;
    }
    if (options.data_only && options.key_dir) {
        sink.Error(kKeyDirWithDataOnlyMessage);
        return BatchStatus::InvalidDesign;
    }

    const auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts(options.decimal_separator);
    SetupFileContents contents;
    try {
        if (const std::optional<Refusal> refusal = PrepareDesign(options.setup_path, *design, texts, contents)) {
            sink.Error(refusal->message);
            return refusal->status;
        }
    } catch (const FileError& error) {
        sink.Error(error.what());
        return BatchStatus::FileFailure;
    } catch (const std::exception& error) {
        sink.Error(VisibleText(options.setup_path) + ": " + error.what());
        return BatchStatus::InvalidDesign;
    }

    const long long total = options.count.value_or(1);
    const OutputPlan outputs = PlanOutputs(options, total);
    if (const std::optional<std::string> twice = outputs.FindPlannedTwice()) {
        sink.Error("Two outputs of this run would be the file \"" + VisibleText(*twice) +
                   "\", one written over the other; choose another name for the combined file or the output.");
        return BatchStatus::InvalidDesign;
    }
    if (const std::optional<FileIdentity> input = IdentityOf(options.setup_path)) {
        if (const std::optional<std::string> clash = outputs.FindFile(*input)) {
            sink.Error("The output file \"" + VisibleText(*clash) + "\" is the setup file \"" +
                       VisibleText(options.setup_path) +
                       "\" itself, which is never written over; choose another output name.");
            return BatchStatus::InvalidDesign;
        }
    }

    std::optional<PopulationModel> model;
    try {
        std::string warning;
        if (const std::optional<Refusal> refusal = CheckCorrelations(options, *design, warning)) {
            sink.Error(refusal->message);
            return refusal->status;
        }
        if (!warning.empty())
            sink.Warning(warning);
        if (options.summary)
            model = ComputePopulationModel(*design);
    } catch (const std::exception& error) {
        sink.Error(VisibleText(options.setup_path) + ": " + error.what());
        return BatchStatus::InvalidDesign;
    }
    if (const std::string problem = RunDecimalsProblem(*design); !problem.empty()) {
        sink.Error(VisibleText(options.setup_path) + ": " + problem);
        return BatchStatus::InvalidDesign;
    }

    const std::variant<Int32, std::string> seed = FirstSeed(options, texts.BoxText(Box::Seed), contents.seed_line);
    if (const auto* refusal = std::get_if<std::string>(&seed)) {
        sink.Error(*refusal);
        return BatchStatus::InvalidDesign;
    }
    const Int32 first_seed = std::get<Int32>(seed);

    // A study may go into a folder of its own that does not exist yet; a single data set
    // goes where its name says or nowhere, as in the windows.
    if (options.count || options.data_only || options.combined_path || options.resume) {
        const fs::path folder = fs::path(options.output_path).parent_path();
        std::error_code error;
        if (!folder.empty() && !fs::exists(folder, error)) {
            fs::create_directories(folder, error);
            if (error) {
                sink.Error("Cannot create folder \"" + VisibleText(folder.string()) + "\": " + error.message());
                return BatchStatus::FileFailure;
            }
        }
    }

    std::optional<FileLock> lock;
    try {
        lock = FileLock::TryLock(OutputLockPath(options.output_path), options.output_path);
    } catch (const FileError& error) {
        sink.Error(error.what());
        return BatchStatus::FileFailure;
    }
    if (!lock) {
        sink.Error("Another vorn-batch run is writing \"" + VisibleText(options.output_path) +
                   "\"; nothing was written. Run again when it has ended.");
        return BatchStatus::FileFailure;
    }

    if (!options.quiet) {
        if (options.count)
            sink.Report("Seeds: " + std::to_string(first_seed) + " to " +
                        std::to_string(SeedOfDataSet(first_seed, total)));
        else
            sink.Report("Seed: " + std::to_string(first_seed));
        if (const std::string failure = sink.OutputFailure(); !failure.empty()) {
            sink.Error(failure + "; nothing was written.");
            return BatchStatus::FileFailure;
        }
    }

    std::map<long long, ListedDataSet> listed;
    if (options.resume) {
        try {
            listed = ReadManifest(StudyFiles(options).manifest);
        } catch (const FileError& error) {
            sink.Error(error.what());
            return BatchStatus::FileFailure;
        }
    }
    Study study(options, *design, texts, model, first_seed, std::move(listed));
    return MakeDataSets(options, study, *design, texts, sink);
}

}  // namespace vorn
