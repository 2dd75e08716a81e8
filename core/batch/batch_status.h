#pragma once

#include "base/errors.h"

namespace vorn {

// The program's exit statuses, and the one place that decides them from what went wrong.

enum class BatchStatus : int {
    Success = 0,
    FileFailure = 1,    // a file could not be read or written
    InvalidDesign = 2,  // bad usage, a rejected setup file or a design the editors refuse
    // Stopped by SIGINT or SIGTERM (128 + the signal), after removing the file in progress.
    // A run cancelled through BatchOptions::cancel ends as Interrupted too.
    Interrupted = 130,
    Terminated = 143,
};

// The status of a run that ended on a failure of `kind`: Input (the user's options or
// setup file) and Floating (a design the generator cannot run) InvalidDesign, File
// FileFailure, Stopped Terminated for SIGTERM and Interrupted otherwise (SIGINT, or a
// cancel with `stop_signal` 0).
[[nodiscard]] BatchStatus StatusOf(ErrorKind kind, int stop_signal = 0);

}  // namespace vorn
