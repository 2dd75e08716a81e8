#pragma once

#include <string>

#include "base/expected.h"
#include "base/int32.h"
#include "batch/batch_options.h"

namespace vorn {

// The checks of a vorn-batch run's options, made before anything is written, and the
// seeds the options give.

// The options' own values and combinations: the count and the number of jobs in range,
// -s a seed (SeedOption), and no option that a data-only study would drop. Refused
// (bad usage) with the message to show.
[[nodiscard]] Expected<void> CheckOptions(const BatchOptions& options);

// Refuses a run two of whose outputs would be the same file, one written over the other,
// or one of whose outputs is the setup file itself (PlanOutputs).
[[nodiscard]] Expected<void> CheckOutputNames(const BatchOptions& options);

// The -s text: decimal digits only, in kMinBatchSeed..kMaxBatchSeed. A sign, a fraction
// or a word would otherwise be read as the seed box reads it (-5 and 5 giving the same
// data, 12.7 becoming 12, a word a clock seed). Refused with the message that quotes it.
[[nodiscard]] Expected<Int32> SeedOption(const std::string& text);

// The -n count's range message: "The count must be from 1 to 2147483647."
[[nodiscard]] std::string CountOptionMessage();

// The seed of data set `index` (1..count) of a batch that starts at `first_seed`.
[[nodiscard]] inline Int32 SeedOfDataSet(Int32 first_seed, long long index) {
    return static_cast<Int32>(first_seed + index - 1);
}

// The first seed of the batch, or the refusal: -s as SeedOption reads it, else the
// setup file's seed as the run reads the seed box, then the range a count needs.
[[nodiscard]] Expected<Int32> FirstSeed(const BatchOptions& options, const std::string& file_seed, int file_seed_line);

}  // namespace vorn
