/*
 * Checks a run's options before anything depends on them, and works out the seed of its first data
 * set. Single values and their combinations are checked first, then the planned output paths
 * against each other and against the setup file. A seed given as an option goes through the same
 * parser in the option check and in the seed choice, so both accept the same texts. Failures come
 * back as refusals with a message for the user.
 */
#include "batch/option_checks.h"

#include <optional>

#include "base/errors.h"
#include "batch/batch_outputs.h"
#include "platform/file_identity.h"
#include "wizard/run.h"
#include "wizard/setup_locations.h"

namespace vorn {

namespace {

std::string SeedRangeText() { return std::to_string(kMinBatchSeed) + " to " + std::to_string(kMaxBatchSeed); }

std::string SeedOptionMessage(const std::string& text) {
    return "The seed must be a whole number from " + SeedRangeText() + ", not \"" + text + "\".";
}

}  // namespace

Expected<void> CheckOptions(const BatchOptions& options) {
    if (options.count && (*options.count < 1 || *options.count > kMaxBatchCount))
        return Refused(CountOptionMessage());
    if (options.jobs < 1 || options.jobs > kMaxBatchJobs)
        return Refused("The number of jobs must be from 1 to " + std::to_string(kMaxBatchJobs) + ".");
    if (options.sets_per_folder && (*options.sets_per_folder < 1 || *options.sets_per_folder > kMaxBatchCount))
        return Refused("The data sets per folder must be from 1 to " + std::to_string(kMaxBatchCount) + ".");
    if (options.sets_per_folder && !options.count)
        return Refused(kSetsPerFolderNeedsCountMessage);
    // This pair of options leaves no files per data set, so there would be nothing to spread over
    // folders.
    if (options.sets_per_folder && options.data_only && options.combined_path)
        return Refused(kSetsPerFolderWithoutFilesMessage);
    // Parsed here only to refuse a bad text early; the value is dropped and FirstSeed parses it
    // again.
    if (options.seed_text) {
        if (const Expected<Int32> seed = SeedOption(*options.seed_text); !seed)
            return seed.Error();
    }
    // A data-only study writes no report or answer key per data set: options that ask for
    // them would be dropped without a word.
    if (options.data_only && options.summary && !options.combined_path)
        return Refused(kSummaryNeedsCombinedMessage);
    if (options.data_only && options.key_dir)
        return Refused(kKeyDirWithDataOnlyMessage);
    return {};
}

Expected<void> CheckOutputNames(const BatchOptions& options) {
    const OutputPlan outputs = PlanOutputs(options);
    if (const std::optional<std::string> twice = outputs.FindPlannedTwice())
        return Refused("Two outputs of this run would be the file \"" + VisibleText(*twice) +
                       "\", one written over the other; choose another name for the combined file or the output.");
    // Compared by file identity rather than by spelling, so that another path to the same file is
    // caught. Without an identity for the setup file there is nothing to compare, and the check
    // passes.
    if (const std::optional<FileIdentity> input = IdentityOf(options.setup_path)) {
        if (const std::optional<std::string> clash = outputs.FindFile(*input))
            return Refused("The output file \"" + VisibleText(*clash) + "\" is the setup file \"" +
                           VisibleText(options.setup_path) +
                           "\" itself, which is never written over; choose another output name.");
    }
    return {};
}

Expected<Int32> SeedOption(const std::string& text) {
    // Ten digits at most keep std::stoll from overflowing, and digits alone rule out signs and
    // spaces. Leading zeros count towards the ten: "0000000012" gives 12, while the same number
    // with one more zero is refused.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return Refused(SeedOptionMessage(text));
    const long long value = std::stoll(text);
    if (value < kMinBatchSeed || value > kMaxBatchSeed)
        return Refused(SeedOptionMessage(text));
    return static_cast<Int32>(value);
}

std::string CountOptionMessage() { return "The count must be from 1 to " + std::to_string(kMaxBatchCount) + "."; }

Expected<Int32> FirstSeed(const BatchOptions& options, const std::string& file_seed, int file_seed_line) {
    long long first = 0;
    if (options.seed_text) {
        const Expected<Int32> seed = SeedOption(*options.seed_text);
        if (!seed)
            return seed.Error();
        first = *seed;
    } else {
        // The seed from the setup file is read by its own rules, with the run's decimal separator,
        // and is not held to the option's range here.
        const std::optional<Int32> seed = SeedFromText(file_seed, options.decimal_separator);
        if (!seed)
            return Refused(SetupLinePrefix(options.setup_path, file_seed_line) + "the seed \"" + file_seed +
                           "\" is not a number; give --seed.");
        first = *seed;
    }
    const long long count = options.count.value_or(1);
    // Data sets take consecutive seeds, so first 5 and count 3 use 5 to 7, and the last is first +
    // count - 1. The sum is made in long long, as it could pass the 32-bit range. A single data
    // set skips this check, which lets a setup file's seed outside the batch range through
    // unchanged.
    if (count > 1 && (first < kMinBatchSeed || first + count - 1 > kMaxBatchSeed))
        return Refused("The seeds " + std::to_string(first) + " to " + std::to_string(first + count - 1) + " of " +
                       std::to_string(count) + " data sets must lie from " + SeedRangeText() +
                       (options.seed_text ? "." : "; give --seed."));
    return static_cast<Int32>(first);
}

}  // namespace vorn
