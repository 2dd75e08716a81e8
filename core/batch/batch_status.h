#pragma once

#include <string_view>

#include "base/errors.h"
#include "base/expected.h"

namespace vorn {

// The program's exit statuses, and the one place that decides them from what went wrong.

enum class BatchStatus : int {
    Success = 0,
    // A file could not be read or written; also memory ran out or the program broke an
    // invariant of its own, which is no fault of the user's input.
    FileFailure = 1,
    InvalidDesign = 2,  // bad usage, a rejected setup file or a design the editors refuse
    // Stopped by SIGINT or SIGTERM (128 + the signal), after removing the file in progress.
    // A run cancelled through BatchOptions::cancel ends as Interrupted too.
    Interrupted = 130,
    Terminated = 143,
};

// The status of a run that ended on a failure of `kind`: Input (the user's options or
// setup file) and Floating (a design the generator cannot run) InvalidDesign; File,
// OutOfMemory and Internal FileFailure; Stopped Terminated for SIGTERM and Interrupted
// otherwise (SIGINT, or a cancel with `stop_signal` 0).
[[nodiscard]] BatchStatus StatusOf(ErrorKind kind, int stop_signal = 0);

// The failure that the exception being handled stands for; call it only in a catch
// block. One of the program's errors (vorn::Error) gives its kind and what(); a
// std::bad_alloc OutOfMemory, "Out of memory while <doing>."; anything else Internal,
// "Internal error while <doing>: <what()>", for the core reports every fault of the
// user's input as a vorn::Error, so another exception is a broken invariant
// (std::logic_error, std::bad_optional_access, ...) or the system failing the program.
// Without `doing` the texts end after "memory" and "error".
[[nodiscard]] Failure FailureOfCurrentException(std::string_view doing = {});

}  // namespace vorn
