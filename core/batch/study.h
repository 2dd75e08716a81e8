#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/int32.h"
#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/batch_status.h"
#include "batch/combined_files.h"
#include "batch/resume.h"
#include "design/design_state.h"
#include "design/design_texts.h"
#include "truth/population_model.h"

namespace vorn {

// What making one data set gave, for the manifest, the combined files and the grading
// sheet.
struct MadeDataSet {
    std::string manifest_rows;
    CombinedRows combined;  // with --combined, or a grading sheet
};

// The workers that pay for a study of `count` data sets, each of `scores` scores (cases
// times variables) and `files` files, which replace files of the same names when
// `replacing`: at most `jobs` and `count`, at least 1. Each worker costs a start (its
// thread, and its copy of the design, whose case tables it touches whole), so that W
// workers take about count * work / W + W * start, least at W = sqrt(count * work /
// start).
[[nodiscard]] int StudyWorkers(int jobs, long long count, long long scores, std::size_t files, bool replacing);

// Makes the data sets of a run with `options` from the prepared `design` and `texts`
// (the setup file opened and its editors accepted), options.jobs at a time, with seeds
// from `first_seed` on, keeping those `earlier` lists whole; then writes what is written
// once for the study (its setup file, the combined files, the manifest). `model` is the
// population model the answer keys need, with --summary. Reports to `sink` what ends
// the run early and gives the run's status. `before_data_set` (when given) is called on
// the thread that makes a data set, with its number, before it is made.
[[nodiscard]] BatchStatus MakeStudy(const BatchOptions& options, DesignState& design, MemoryDesignTexts& texts,
                                    const std::optional<PopulationModel>& model, Int32 first_seed, EarlierRun earlier,
                                    BatchSink& sink, const std::function<void(long long)>& before_data_set);

}  // namespace vorn
