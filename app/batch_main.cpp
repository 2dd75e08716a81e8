/*
 * Turns the command line into one vorn::BatchOptions, hands it to RunBatch and gives the outcome
 * back as the process's exit status. CLI11 writes some values straight into the options; those
 * whose mere presence matters wait in locals of Run and are copied once parsing has succeeded.
 * Help, version and usage errors leave Run before any signal handler is installed or any batch
 * work starts. The standard streams are flushed and tested after use, because a success status
 * also promises that the messages got out. What Run throws ends in main, which turns it into a
 * message and a status.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "batch/batch.h"
#include "design/design_state.h"
#include "platform/machine_resources.h"
#include "platform/signals.h"
#include "vorn_version.h"

namespace {

// The status `write` returns, or the file status with a message when what it wrote to
// standard output (the help or the version) could not be written there, a closed pipe
// included. The error is taken from the first write that failed: a text longer than the
// stream's buffer is written while `write` runs, not at the flush.
int WithStandardOutputChecked(const std::function<int()>& write) {
    // A value left in errno by some earlier call would otherwise be reported as the reason for a
    // failed write. If it is still 0 after the failure, the generic text below is used.
    errno = 0;
    const int status = write();
    // A short text may still sit in the buffer here; without the flush its failure would show only
    // at exit, after the status had been chosen.
    std::cout.flush();
    if (std::cout)
        return status;
    // Copied before anything goes to std::cerr, since that output may change errno itself.
    const int error = errno;
    std::cerr << "vorn-batch: Cannot write standard output: "
              << (error != 0 ? std::generic_category().message(error) : std::string("Input/output error")) << std::endl;
    return static_cast<int>(vorn::StatusOf(vorn::ErrorKind::File));
}

// The program once the process is set up; throws what it does not handle itself.
int Run(int argc, char** argv) {
    vorn::BatchOptions options;
    // Set before parsing, so this stays in force when --jobs is absent. The cap keeps the default
    // within the upper bound that --jobs is checked against.
    options.jobs = std::min(vorn::UsableProcessors(), vorn::kMaxBatchJobs);
    options.jobs_by_work = true;
    // CLI11 keeps references to the variables bound below and fills them during parse, so they
    // must be declared in this scope and outlive that call.
    std::string seed;
    long long count = 0;

    CLI::App app(
        "Generates VORN data sets from a setup file without windows: the setup file is opened, its "
        "variables and cells accepted as they stand, and each data set written with its information "
        "report and setup file, byte for byte as the windows write them.",
        "vorn-batch");
    // On Windows CLI11 would take "/name" for an option; options are "-x" and "--name" on
    // every system, and a path that begins with "/" stays a path.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("vorn-batch ") + VORN_VERSION);
    app.add_option("SETUP_FILE", options.setup_path, "A setup file saved by VORN")->required();
    // capture_default_str copies the present value of output_path into the help text, so a
    // different default would have to be assigned before this line.
    app.add_option("-o,--output", options.output_path, "The data file; the _INFO.TXT and _SETUP.TXT files go beside it")
        ->type_name("PATH")
        ->capture_default_str();
    // Bound as text with no check attached: whatever was typed goes on unchanged in seed_text, and
    // a malformed seed does not fail the parsing.
    app.add_option("-s,--seed", seed,
                   "The seed, a whole number from 1 to 2147483647 (default: the setup file's seed, "
                   "read as the seed box reads it)")
        ->type_name("N");
    app.add_option("-n,--count", count,
                   "Write K data sets with seeds N..N+K-1, numbered before the extension "
                   "(VORN_0001.TXT, VORN_0001_INFO.TXT, ...)")
        ->type_name("K")
        ->check(CLI::Validator(
            [](std::string& text) {
                // At most 10 digits means at most 9999999999, which fits a long long, so
                // std::stoll below cannot overflow. Signs, blanks and forms such as "1e3" are
                // refused by the digit test.
                const bool digits =
                    !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
                // The digit test must stay first: std::stoll throws on text without a number. An
                // empty result tells CLI11 that the value is accepted; any other text is the error
                // message.
                if (digits && std::stoll(text) >= 1 && std::stoll(text) <= vorn::kMaxBatchCount)
                    return std::string();
                return "the count must be a whole number from 1 to " + std::to_string(vorn::kMaxBatchCount) + ", not " +
                       text;
            },
            "", "COUNT"));
    app.add_flag("--summary", options.summary,
                 "Also write answer keys NAME_SUMMARY.TXT and NAME_SUMMARY.csv beside each data set: "
                 "requested, expected (population) and observed figures; with -n also one grading sheet "
                 "NAME_GRADES.csv where the keys go, a row per data set");
    // The upper bound is the size of the tables, not the number of variables in the study, which
    // is unknown until the setup file is opened. A criterion of 5 passes here even for a study of
    // three variables.
    app.add_option("--criterion", options.criterion,
                   "The variable V (1, 2, ...) the answer keys' regression takes as its criterion, "
                   "regressed on the other variables (default: the last variable)")
        ->type_name("V")
        ->check(CLI::Range(1, vorn::kMaxVars));
    std::string key_dir;
    app.add_option("--key-dir", key_dir,
                   "Write the answer keys, information reports, setup files and manifest into this "
                   "existing folder instead, so that the data files can be handed out alone")
        ->type_name("DIR");
    app.add_flag("--allow-inexact-correlations", options.allow_inexact_correlations,
                 "Generate even when the correlation matrix is not positive definite (the correlations "
                 "the generator cannot reproduce are printed as a warning)");
    app.add_flag("--level-labels", options.level_labels,
                 "Write the factors' level labels that the setup file names instead of the level numbers "
                 "in the data files (a level without a label keeps its number)");
    std::string format = "wide";
    // IsMember compares case-sensitively here, so after parsing the text is exactly "wide" or
    // "long", and testing for "long" alone is enough later on.
    app.add_option("--format", format,
                   "The data files' form: wide, a line per case with a column per variable (the default), or "
                   "long, a line per case and variable: case,<between factors>,<within factors, or variable "
                   "holding the variable's name>,score; --combined takes the same lines")
        ->type_name("FORM")
        ->check(CLI::IsMember({"wide", "long"}));
    app.add_flag("--complete", options.complete,
                 "Also write beside each data file the same data with every score, NAME_COMPLETE.TXT, where the "
                 "data file leaves the setup file's missing values blank; with --key-dir into that folder");
    bool drop_missing_rows = false;
    app.add_flag("--drop-missing-rows", drop_missing_rows,
                 "In the long data files, leave out the line of a missing score instead of writing it with an "
                 "empty score");
    app.add_option("-j,--jobs", options.jobs,
                   "Make N data sets at once (default: as many as the study's data sets pay for, up to the "
                   "processors this process may use); a single data set uses a second thread when N is 2 or "
                   "more. The files are the same whatever N is")
        ->type_name("N")
        ->check(CLI::Range(1, vorn::kMaxBatchJobs));
    long long sets_per_folder = 0;
    // With a count of 2500 and K = 1000, F is 3: data set 4 goes into folder (4 - 1) mod 3 + 1 =
    // 1, and the folders hold 834, 833 and 833 data sets. The lower bound is written 1LL because
    // Range deduces a single type from both bounds.
    app.add_option("--sets-per-folder", sets_per_folder,
                   "With --count, spread the data sets' files over F = count/K sub-folders 01, 02, ... "
                   "(rounded up) beside the output name, and in the --key-dir folder, at most K data sets "
                   "in each: data set i goes into folder (i - 1) mod F + 1, so that the data sets made at "
                   "once lie in different folders. A folder takes one new file at a time: 10000 data sets of "
                   "the 2 x 3 example at -j 8 took 0.6-0.8 s with K = 1000, 2.5-3.9 s in one folder. Not with "
                   "--data-only and --combined, which write no file per data set")
        ->type_name("K")
        ->check(CLI::Range(1LL, vorn::kMaxBatchCount));
    std::string combined;
    app.add_option("--combined", combined,
                   "Also write one CSV of every data set: replication, seed, then the data file's columns, "
                   "in replication order; with --summary also FILE_SUMMARY with every answer key in long form")
        ->type_name("FILE");
    app.add_flag("--data-only", options.data_only,
                 "Write only the data files (none with --combined), and once the study's setup file "
                 "NAME_SETUP.TXT and the manifest NAME_MANIFEST.csv (replication, seed, file, bytes, SHA-256); "
                 "with --summary only together with --combined, never with --key-dir");
    app.add_flag("--resume", options.resume,
                 "Keep the data sets that the manifest of an earlier run lists whole and make the rest, "
                 "so that an interrupted study ends as an uninterrupted one");
    app.add_flag("-q,--quiet", options.quiet, "Print neither the seed nor progress");
    app.footer(
        "Exit status: 0 success, 1 a file could not be read or written (standard output included), "
        "another run is writing the same names, memory ran out or an internal error, 2 bad usage, "
        "a design that the editors refuse, correlations the generator cannot reproduce or an output "
        "name that is the setup file, 130 or 143 stopped by SIGINT or SIGTERM (the file in progress "
        "is dropped; finished data sets stay).");

    try {
        // CLI11 reports help and version by throwing, and both exception types derive from
        // ParseError. Their handlers must therefore precede the general one, or --help would end
        // with the status for bad usage.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return WithStandardOutputChecked([&] { return app.exit(e); });
    } catch (const CLI::CallForVersion& e) {
        return WithStandardOutputChecked([&] { return app.exit(e); });
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints. CLI11's own code, such as 105 for a value that fails
        // its check, is dropped so that every usage error ends with the same status.
        static_cast<void>(app.exit(e));
        return static_cast<int>(vorn::StatusOf(vorn::ErrorKind::Input));
    }

    // The number of occurrences decides, not the value, so the initial contents of a local are
    // never passed on as if the user had given them.
    if (app.count("--seed") > 0)
        options.seed_text = seed;
    options.format = format == "long" ? vorn::DataFormat::Long : vorn::DataFormat::Wide;
    options.missing_rows = drop_missing_rows ? vorn::MissingRows::Drop : vorn::MissingRows::Keep;
    if (app.count("--key-dir") > 0)
        options.key_dir = key_dir;
    if (app.count("--count") > 0)
        options.count = count;
    // An explicit --jobs fixes the number, even when it equals the default.
    if (app.count("--jobs") > 0)
        options.jobs_by_work = false;
    if (app.count("--sets-per-folder") > 0)
        options.sets_per_folder = sets_per_folder;
    if (app.count("--combined") > 0)
        options.combined_path = combined;
    // options.decimal_separator stays '.': the files of a study are the same bytes in
    // every locale (only the windows read and write their texts in the user's locale).

    vorn::InstallGracefulStopSignals();
    // The terminal test looks at standard error, so redirecting standard output alone does not
    // change it. The sink outlives RunBatch because its OutputFailure is read afterwards.
    vorn::StreamBatchSink sink(std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
    vorn::BatchStatus status = vorn::RunBatch(options, sink);
    // A message that could not be written fails the run, even when every file was.
    std::cout.flush();
    // Both streams are flushed before the test below, so that a failure in bytes still buffered
    // counts too.
    std::cerr.flush();
    // Only a success is replaced: a run that failed or was stopped keeps its own, more telling
    // status, such as 130 after SIGINT.
    if (status == vorn::BatchStatus::Success && (!sink.OutputFailure().empty() || !std::cout || !std::cerr))
        status = vorn::StatusOf(vorn::ErrorKind::File);
    return static_cast<int>(status);
}

}  // namespace

// Broken pipes are ignored before anything is written, since the default action of SIGPIPE would
// end the process before the stream checks in Run could choose a status. The failure is read
// inside the handler, while the exception is still the current one.
int main(int argc, char** argv) {
    // A closed standard output or error is then a failed write like any other: exit 1.
    vorn::IgnoreBrokenPipes();
    try {
        return Run(argc, argv);
    } catch (...) {
        // RunBatch throws nothing; this is the command line or the set-up failing, out of
        // memory at most.
        const vorn::Failure failure = vorn::FailureOfCurrentException();
        std::cerr << "vorn-batch: " << vorn::VisibleText(failure.message) << std::endl;
        return static_cast<int>(vorn::StatusOf(failure.kind));
    }
}
