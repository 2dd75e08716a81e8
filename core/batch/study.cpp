#include "batch/study.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "batch/batch_outputs.h"
#include "batch/batch_status.h"
#include "batch/collector.h"
#include "batch/data_set_files.h"
#include "batch/manifest.h"
#include "batch/option_checks.h"
#include "design/about_texts.h"
#include "design/design_names.h"
#include "formats/data_file.h"
#include "formats/setup_file.h"
#include "generate/generator.h"
#include "platform/ordered_pool.h"
#include "platform/whole_file_writer.h"
#include "platform/write_stop.h"
#include "truth/answer_key.h"
#include "truth/grading_sheet.h"
#include "truth/score_plan.h"
#include "wizard/run.h"

namespace vorn {

namespace {

bool StopAsked(const BatchOptions& options) {
    return WriteStopSignal() != 0 || (options.cancel != nullptr && options.cancel->load());
}

template <typename Write>
std::string Render(Write write) {
    std::ostringstream out;
    write(out);
    return std::move(out).str();
}

// The setup file of a run of `design`, as the run writes it.
std::string RunSetupText(const DesignState& design, const DesignTexts& texts) {
    return Render([&](std::ostream& out) { WriteSetupFile(out, design, texts, SetupForm::Run); });
}

// The run of a study: the prepared design, what to write, and the per-data-set work.
class Study {
public:
    Study(const BatchOptions& options, const DesignState& design, const MemoryDesignTexts& texts,
          const std::optional<PopulationModel>& model, Int32 first_seed, EarlierRun earlier,
          const std::function<void(long long)>& before_data_set)
        : options_(options),
          design_(design),
          texts_(texts),
          model_(model),
          effects_(model ? std::optional<PopulationEffects>(ComputePopulationEffects(design, *model, options.criterion))
                         : std::nullopt),
          first_seed_(first_seed),
          total_(options.count.value_or(1)),
          files_(StudyFiles(options)),
          table_(DataSetFileTable(options)),
          earlier_(std::move(earlier)),
          // Within one data set a second thread helps only when no other data set runs
          // beside it and the options allow more than one.
          set_threads_(total_ == 1 && options.jobs >= 2 ? DefaultGenerationThreads() : 1),
          before_data_set_(before_data_set) {}

    [[nodiscard]] long long Total() const { return total_; }
    [[nodiscard]] const StudyFileNames& Files() const { return files_; }

    // The per-data-set files, in the order they are written.
    [[nodiscard]] std::vector<std::string> FilesOf(long long index) const {
        return PathsOf(table_, DataSetFiles(options_, index));
    }

    // Data set `index` made with the worker's own copy of the design and texts, or what
    // stopped it: a stop, a file error, a design the generator refuses, a floating-point
    // fault, memory running out or a broken invariant (FailureOfCurrentException).
    Expected<MadeDataSet> Make(DesignState& design, MemoryDesignTexts& texts, long long index) const {
        try {
            if (before_data_set_)
                before_data_set_(index);
            return MakeOrThrow(design, texts, index);
        } catch (...) {
            return FailureOfCurrentException(options_.count ? "making data set " + std::to_string(index)
                                                            : std::string("making the data set"));
        }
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
        const std::string setup = RunSetupText(design, texts);
        if (options_.resume && !FileHolds(files_.setup, setup))
            earlier_.Forget();
        WriteTextFile(files_.setup, [&setup](std::ostream& out) { out << setup; });
    }

    // The rows of the data sets of this run but not `reached` that the earlier run's
    // manifest lists with sizes that fit (EarlierRun::WithSizes), as listed. A run that
    // ends early lists them on, so that the next --resume checks them whole instead of
    // making them again.
    [[nodiscard]] std::map<long long, std::string> ListedAsBefore(const std::function<bool(long long)>& reached) const {
        std::map<long long, std::string> rows;
        for (const auto& [index, set] : earlier_.Listed())
            if (index >= 1 && index <= total_ && !reached(index) &&
                earlier_.WithSizes(index, SeedOfDataSet(first_seed_, index), FilesOf(index)))
                rows.emplace(index, set.rows);
        return rows;
    }

    [[nodiscard]] const DesignState& Design() const { return design_; }
    [[nodiscard]] const MemoryDesignTexts& Texts() const { return texts_; }

private:
    // Data set `index`; throws what stopped it.
    MadeDataSet MakeOrThrow(DesignState& design, MemoryDesignTexts& texts, long long index) const {
        const Int32 seed = SeedOfDataSet(first_seed_, index);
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
        const std::vector<std::string> paths = PathsOf(table_, names);
        std::optional<std::string> kept_rows = options_.resume ? earlier_.WholeRows(index, seed, paths) : std::nullopt;
        if (kept_rows && !options_.data_only && !FileHolds(names.setup, RunSetupText(design, texts)))
            kept_rows.reset();
        // The setup file does not hold the data file's form: a data file of the other
        // form is made anew.
        const bool data_file = std::any_of(table_.begin(), table_.end(),
                                           [](const DataSetFile& file) { return file.name == &BatchFileNames::data; });
        if (kept_rows && data_file && !FileBeginsWith(names.data, DataFileHeader(design)))
            kept_rows.reset();
        // Whether the data file writes level labels or numbers is a choice of the run,
        // not of the setup file, so a data file kept from a run with the other choice is
        // known only by its bytes: where the choice changes them, the data set is made
        // again in memory and its data file compared.
        bool generated = false;
        if (kept_rows && UsesLevelLabels(design) && WritesDataFiles()) {
            GeneratePlannedData(design, set_threads_);
            generated = true;
            if (!FileHolds(names.data, Render([&](std::ostream& out) { WriteDataFile(out, design, set_threads_); })))
                kept_rows.reset();
        }
        const bool keep = kept_rows.has_value();
        MadeDataSet result;
        // The combined files and the grading sheet take the rows of every data set, those
        // kept too.
        if (keep && !options_.combined_path && files_.grades.empty()) {
            result.manifest_rows = *kept_rows;
            return result;
        }
        if (options_.sets_per_folder && !keep)
            for (const std::string& path : paths)
                if (const Expected<void> made = CreateFolder(std::filesystem::path(path).parent_path().string()); !made)
                    throw FileError(made.Message());
        if (!generated)
            GeneratePlannedData(design, set_threads_);

        // The key is made before the files that read it; written straight from the
        // writers, that can happen beside the data file's start (WriteRunFiles).
        AnswerKey key_figures;
        AnswerKey* const key = options_.summary ? &key_figures : nullptr;
        const auto make_key = [&] {
            if (key)
                *key = ComputeAnswerKey(design, *model_, *effects_);
        };
        const bool key_beside = !WritesManifest(options_) && !options_.combined_path;
        if (!key_beside)
            make_key();
        const DataSetSources sources{design, texts, key, set_threads_};
        std::string data;
        std::string key_csv;
        if (options_.combined_path) {
            data = Render([&](std::ostream& out) { WriteDataFile(out, design, set_threads_); });
            if (key)
                key_csv = Render([&](std::ostream& out) { WriteAnswerKeyCsv(out, design, *key); });
        }

        // Each file's bytes are kept only for the manifest and the combined files;
        // otherwise each file is written straight from its writer, as a run from the
        // windows writes it, the data file leading. The setup file reads the texts,
        // which stay on this thread.
        if (key_beside) {
            std::vector<RunFile> after_data;
            for (const DataSetFile& file : table_)
                if (file.name != &BatchFileNames::data)
                    after_data.push_back({names.*file.name,
                                          [&sources, write = file.write](std::ostream& out) { write(out, sources); },
                                          file.reads_texts});
            WriteRunFiles(design, after_data, set_threads_, make_key);
        } else {
            for (std::size_t i = 0; i < table_.size(); ++i) {
                // The data file's and the CSV key's bytes are made once for the
                // combined files too.
                const bool data_file = table_[i].name == &BatchFileNames::data;
                const bool key_csv_file = table_[i].name == &BatchFileNames::summary_csv && key;
                const std::string bytes = data_file && options_.combined_path ? data
                                          : key_csv_file && options_.combined_path
                                              ? key_csv
                                              : Render([&](std::ostream& out) { table_[i].write(out, sources); });
                if (!keep)
                    WriteTextFile(paths[i], [&bytes](std::ostream& out) { out << bytes; });
                result.manifest_rows += ManifestRow(index, seed, ManifestName(paths[i], files_.manifest), bytes);
            }
        }
        if (key && !files_.grades.empty()) {
            const std::string& file = options_.data_only && options_.combined_path ? files_.combined : names.data;
            result.combined.grades_row = std::to_string(index) + ',' + std::to_string(seed) + ',' +
                                         CsvField(ManifestName(file, files_.grades)) +
                                         GradingSheetFigures(design, *key) + '\n';
        }
        if (options_.combined_path) {
            std::string grades_row = std::move(result.combined.grades_row);
            result.combined = CombinedRowsOf(index, seed, data, key_csv);
            result.combined.grades_row = std::move(grades_row);
            // Without data files the manifest checks the data set by its rows in the
            // combined file.
            if (options_.data_only)
                result.manifest_rows +=
                    ManifestRow(index, seed, ManifestName(files_.combined, files_.manifest), result.combined.data_rows);
        }
        return result;
    }

    [[nodiscard]] bool WritesDataFiles() const {
        return std::any_of(table_.begin(), table_.end(),
                           [](const DataSetFile& file) { return file.name == &BatchFileNames::data; });
    }

    const BatchOptions& options_;
    const DesignState& design_;
    const MemoryDesignTexts& texts_;
    const std::optional<PopulationModel>& model_;
    // The population effects and power the answer keys state, with the model.
    std::optional<PopulationEffects> effects_;
    Int32 first_seed_;
    long long total_;
    StudyFileNames files_;
    std::vector<DataSetFile> table_;
    EarlierRun earlier_;
    int set_threads_;
    const std::function<void(long long)>& before_data_set_;
};

// One data set after another in the calling thread, on the prepared design itself: a
// copy would touch every page of its case tables.
void MakeInTurn(const BatchOptions& options, const Study& study, DesignState& design, MemoryDesignTexts& texts,
                Collector& collector) {
    for (long long index = 1; index <= study.Total(); ++index) {
        if (StopAsked(options)) {
            collector.End({ErrorKind::Stopped, {}}, WriteStopSignal());
            return;
        }
        if (!collector.Take(index, study.Make(design, texts, index)))
            return;
    }
}

// `jobs` threads make the data sets, each on a design of its own (the generator writes
// its case tables); the calling thread hands them on in replication order. A thread runs
// at most a few data sets ahead of the next one handed on, which bounds what waits in
// memory, and starts none after a data set that did not finish.
void MakeAtOnce(const BatchOptions& options, const Study& study, int jobs, Collector& collector) {
    std::atomic<bool> unfinished{false};
    const auto make_job = [&study, &unfinished] {
        return [&study, &unfinished, design = std::make_unique<DesignState>(study.Design()),
                texts = study.Texts()](long long index) mutable {
            Expected<MadeDataSet> made = study.Make(*design, texts, index);
            if (!made)
                unfinished = true;
            return made;
        };
    };
    const auto stop = [&options, &unfinished] { return unfinished || StopAsked(options); };
    const auto take = [&collector](long long index, Expected<MadeDataSet>&& made) {
        return collector.Take(index, std::move(made));
    };
    const std::map<long long, Expected<MadeDataSet>> left =
        RunInOrder(jobs, study.Total(), 4LL * jobs, make_job, stop, take);
    if (collector.HandedOn() < study.Total())
        collector.End({ErrorKind::Stopped, {}}, WriteStopSignal());  // stopped between data sets
    for (const auto& [index, made] : left)
        collector.TakeStraggler(index, made);
}

// Runs `write`, one of the writes made once for the study; what it throws ends the run
// through `collector` as the kind of failure it is.
void WriteOnce(Collector& collector, std::string_view doing, const std::function<void()>& write) {
    try {
        write();
    } catch (...) {
        collector.EndWithCurrentException(doing);
    }
}

// What StudyWorkers weighs, in the time of one score: a data set's file (created, written
// and renamed into place), the same when it replaces a file (the old one is freed), and a
// worker's start, as measured on a shared AMD EPYC machine with ext4 (a score some 0.16
// us of generating and formatting, a new file 80 us, a replacing one 0.4 ms, a start 1.4
// ms).
constexpr double kFileScores = 500;
constexpr double kReplacingFileScores = 2500;
constexpr double kWorkerStartScores = 8000;

}  // namespace

int StudyWorkers(int jobs, long long count, long long scores, std::size_t files, bool replacing) {
    const double file = replacing ? kReplacingFileScores : kFileScores;
    const double work = static_cast<double>(count) * (static_cast<double>(scores) + file * static_cast<double>(files));
    const double paying = std::floor(std::sqrt(work / kWorkerStartScores));
    const double most = static_cast<double>(std::max(1LL, std::min<long long>(jobs, count)));
    return static_cast<int>(std::clamp(paying, 1.0, most));
}

BatchStatus MakeStudy(const BatchOptions& options, DesignState& design, MemoryDesignTexts& texts,
                      const std::optional<PopulationModel>& model, Int32 first_seed, EarlierRun earlier,
                      BatchSink& sink, const std::function<void(long long)>& before_data_set) {
    Study study(options, design, texts, model, first_seed, std::move(earlier), before_data_set);
    const long long total = study.Total();
    int jobs = static_cast<int>(std::clamp<long long>(options.jobs, 1, std::min<long long>(total, kMaxBatchJobs)));
    if (options.jobs_by_work) {
        // A study run again replaces its files: the first data set's first file tells.
        const std::vector<std::string> first_files = study.FilesOf(1);
        std::error_code error;
        const bool replacing = !first_files.empty() && std::filesystem::exists(first_files.front(), error);
        jobs = StudyWorkers(jobs, total, static_cast<long long>(design.TotalCases) * design.NumVars, first_files.size(),
                            replacing);
    }

    std::unique_ptr<CombinedFiles> combined;
    try {
        // The manifest is written last: a name it cannot take is better known before the
        // data sets are made than after.
        if (WritesManifest(options))
            RefuseNonRegularTarget(study.Files().manifest);
        if (options.data_only)
            study.WriteStudySetup(design, texts);
        if (options.combined_path || !study.Files().grades.empty())
            combined = std::make_unique<CombinedFiles>(
                study.Files(), options.summary,
                study.Files().grades.empty() ? std::string()
                                             : GradingSheetHeader(design, CriterionOf(design, options.criterion)));
    } catch (const WritesStopped& stop) {
        return ReportStop(sink, stop.Signal(), 0, total);
    } catch (const FileError& error) {
        sink.Error(error.what());
        return StatusOf(ErrorKind::File);
    }

    Collector collector(options, sink, combined.get(), total);
    try {
        if (jobs == 1)
            MakeInTurn(options, study, design, texts, collector);
        else
            MakeAtOnce(options, study, jobs, collector);
    } catch (...) {
        // Not a data set's own failure, which is a result: a thread that could not be
        // started or given its copy of the design, or the hand-on in order (the
        // collector, the sink).
        collector.EndWithCurrentException("making the data sets");
    }
    if (!collector.Running())
        for (const auto& [index, rows] :
             study.ListedAsBefore([&collector](long long index) { return collector.Reached(index); }))
            collector.TakeListed(index, rows);

    if (WritesManifest(options)) {
        // A stop request makes every write throw; the manifest of a stopped run must still
        // be written, so the request is set aside for it and then made again.
        const int signal = WriteStopSignal();
        if (signal != 0)
            ClearWriteStop();
        // The combined files failing (a full disk at the last flush) still leaves the
        // finished data sets to list: the manifest is written after either outcome.
        if (collector.Running() && combined)
            WriteOnce(collector, "writing the combined files", [&combined] { combined->Commit(); });
        WriteOnce(collector, "writing the manifest", [&study, &collector] {
            WriteTextFile(study.Files().manifest, [&collector](std::ostream& out) { collector.WriteManifest(out); });
        });
        if (signal != 0)
            RequestWriteStop(signal);
    } else if (collector.Running() && combined) {
        WriteOnce(collector, "writing the grading sheet", [&combined] { combined->Commit(); });
    }

    return collector.Report();
}

}  // namespace vorn
