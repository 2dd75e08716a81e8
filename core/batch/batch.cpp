#include "batch/batch.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "base/errors.h"
#include "batch/batch_design.h"
#include "batch/batch_outputs.h"
#include "batch/manifest.h"
#include "batch/option_checks.h"
#include "batch/resume.h"
#include "batch/study.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "formats/setup_reader.h"
#include "platform/file_io.h"
#include "truth/population_model.h"
#include "wizard/run.h"

namespace vorn {

namespace fs = std::filesystem;

BatchStatus RunBatch(const BatchOptions& options, BatchSink& sink) {
    if (const Expected<void> checked = CheckOptions(options); !checked) {
        sink.Error(checked.Message());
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

    if (const Expected<void> names = CheckOutputNames(options); !names) {
        sink.Error(names.Message());
        return BatchStatus::InvalidDesign;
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
    if (options.count || WritesManifest(options)) {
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
                        std::to_string(SeedOfDataSet(first_seed, options.count.value_or(1))));
        else
            sink.Report("Seed: " + std::to_string(first_seed));
        if (const std::string failure = sink.OutputFailure(); !failure.empty()) {
            sink.Error(failure + "; nothing was written.");
            return BatchStatus::FileFailure;
        }
    }

    EarlierRun earlier;
    if (options.resume) {
        const std::string manifest = StudyFiles(options).manifest;
        try {
            earlier = EarlierRun(ReadManifest(manifest), manifest);
        } catch (const FileError& error) {
            sink.Error(error.what());
            return BatchStatus::FileFailure;
        }
    }
    return MakeStudy(options, *design, texts, model, first_seed, std::move(earlier), sink);
}

}  // namespace vorn
