#include "batch/batch.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "batch/batch_design.h"
#include "batch/batch_outputs.h"
#include "batch/class_set.h"
#include "batch/combined_files.h"
#include "batch/manifest.h"
#include "batch/option_checks.h"
#include "batch/output_locks.h"
#include "batch/resume.h"
#include "batch/study.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/long_data_file.h"
#include "formats/setup_reader.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/whole_file_writer.h"
#include "platform/write_stop.h"
#include "truth/anova.h"
#include "truth/grading_sheet.h"
#include "truth/population_model.h"
#include "wizard/run.h"

namespace vorn {

namespace {

namespace fs = std::filesystem;

// Shows why the run ends and gives its exit status.
BatchStatus Fail(BatchSink& sink, const Failure& failure) {
    sink.Error(failure.message);
    return StatusOf(failure.kind);
}

// What `step` on the setup file, `doing`, gave, with what it threw as its failure: a
// FileError as it is, another of the program's errors as the setup file's, behind its
// name, and a fault as FailureOfCurrentException names it.
template <typename Step>
auto OnSetupFile(const BatchOptions& options, std::string_view doing, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const FileError& error) {
        return Failure{ErrorKind::File, error.what()};
    } catch (const Error& error) {
        return Failure{error.Kind(), VisibleText(options.setup_path) + ": " + error.what()};
    } catch (...) {
        return FailureOfCurrentException(std::string(doing) + " \"" + VisibleText(options.setup_path) + "\"");
    }
}

// A study may go into a folder of its own that does not exist yet; a single data set
// goes where its name says or nowhere, as in the windows.
Expected<void> MakeStudyFolder(const BatchOptions& options) {
    if (!options.count && !WritesManifest(options))
        return {};
    return CreateFolder(fs::path(options.output_path).parent_path().string());
}

// The data sets an earlier run's manifest lists, for --resume. A manifest larger than any
// of this study's is refused unread, so that a huge file cannot exhaust the memory.
Expected<EarlierRun> ReadEarlierRun(const BatchOptions& options) {
    if (!options.resume)
        return EarlierRun();
    const std::string manifest = StudyFiles(options).manifest;
    Expected<ManifestListing> listed = ReadManifest(manifest, ManifestBound(options));
    if (!listed)
        return listed.Error();
    return EarlierRun(std::move(listed).Value(), manifest);
}

// The run, step by step; a fault that no step turns into its failure (memory running
// out, a broken invariant) is left to RunBatch.
BatchStatus RunChecked(const BatchOptions& options, BatchSink& sink, const DataSetProbe& before_data_set) {
    if (const Expected<void> checked = CheckOptions(options); !checked)
        return Fail(sink, checked.Error());

    const auto design = std::make_unique<DesignState>();
    MemoryDesignTexts texts(options.decimal_separator);
    SetupFileContents contents;
    if (const Expected<void> prepared =
            OnSetupFile(options, "reading the setup file",
                        [&] { return PrepareDesign(options.setup_path, *design, texts, contents); });
        !prepared)
        return Fail(sink, prepared.Error());
    if (const Expected<void> names = CheckOutputNames(options); !names)
        return Fail(sink, names.Error());
    design->LevelLabelsInData = options.level_labels;
    design->DataFileFormat = options.format;
    design->LongMissingRows = options.missing_rows;
    if (options.format == DataFormat::Long)
        if (const std::optional<std::string> refusal = LongDataRefusal(*design))
            return Fail(sink, Refused(VisibleText(options.setup_path) + ": " + *refusal));
    if (options.combined_path)
        if (const Expected<void> combined = CheckCombinedNames(*design); !combined)
            return Fail(sink, Refused(VisibleText(options.setup_path) + ": " + combined.Message()));

    const Expected<CorrelationCheck> correlations =
        OnSetupFile(options, "checking the correlations of", [&] { return CheckCorrelations(options, *design); });
    if (!correlations)
        return Fail(sink, correlations.Error());
    if (!correlations->warning.empty())
        sink.Warning(correlations->warning);
    const Expected<std::optional<PopulationModel>> model =
        OnSetupFile(options, "computing the population model of", [&]() -> Expected<std::optional<PopulationModel>> {
            if (!options.summary)
                return std::nullopt;
            return ComputePopulationModel(*design);
        });
    if (!model)
        return Fail(sink, model.Error());
    if (options.criterion > design->NumVars)
        return Fail(sink, Refused(VisibleText(options.setup_path) + ": --criterion must name one of the design's " +
                                  std::to_string(design->NumVars) + " variables, not " +
                                  std::to_string(options.criterion) + "."));
    if (!StudyFiles(options).grades.empty())
        if (const std::optional<std::string> repeated =
                RepeatedGradingColumn(*design, CriterionOf(*design, options.criterion)))
            return Fail(sink, Refused(VisibleText(options.setup_path) +
                                      ": the grading sheet would have two columns "
                                      "named \"" +
                                      *repeated + "\"; give the variables or factors names that keep them apart."));
    if (const Expected<void> decimals = CheckRunDecimals(*design); !decimals)
        return Fail(sink, Refused(VisibleText(options.setup_path) + ": " + decimals.Message()));

    const Expected<Int32> first_seed = FirstSeed(options, texts.BoxText(Box::Seed), contents.seed_line);
    if (!first_seed)
        return Fail(sink, first_seed.Error());
    if (const Expected<void> folder = MakeStudyFolder(options); !folder)
        return Fail(sink, folder.Error());
    // Held to the end of the run: no other run writes any of its names meanwhile.
    const Expected<std::vector<FileLock>> locks = LockOutputs(options);
    if (!locks)
        return Fail(sink, locks.Error());
    if (const Expected<void> leftovers = RefuseEarlierSetLeftovers(options); !leftovers)
        return Fail(sink, leftovers.Error());

    if (!options.quiet) {
        if (options.count)
            sink.Report("Seeds: " + std::to_string(*first_seed) + " to " +
                        std::to_string(SeedOfDataSet(*first_seed, *options.count)));
        else
            sink.Report("Seed: " + std::to_string(*first_seed));
        if (const std::string failure = sink.OutputFailure(); !failure.empty())
            return Fail(sink, {ErrorKind::File, failure + "; nothing was written."});
    }

    // The locks keep every other run of these names out, so a temporary file of theirs
    // is one that a killed run left (and that could keep a disk full).
    if (options.resume)
        for (const std::string& path : PlanOutputs(options).LeftTemporaries()) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }

    Expected<EarlierRun> earlier = ReadEarlierRun(options);
    if (!earlier)
        return Fail(sink, earlier.Error());
    return MakeStudy(options, *design, texts, *model, *first_seed, std::move(earlier).Value(), sink, before_data_set);
}

}  // namespace

BatchStatus RunBatch(const BatchOptions& options, BatchSink& sink, const DataSetProbe& before_data_set) {
    try {
        return RunChecked(options, sink, before_data_set);
    } catch (...) {
        return Fail(sink, FailureOfCurrentException());
    }
}

}  // namespace vorn
