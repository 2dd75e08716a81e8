#pragma once

#include <functional>

#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/batch_status.h"

namespace vorn {

// vorn-batch: runs a setup file without windows, as a user would who opens it, presses
// OK in the variable editor, the cell setup button and OK in the cell editor without
// changing anything, and starts the run, once or for a range of seeds.

// Called with a data set's number on the thread that makes it, just before: the seam
// through which a test makes a data set fail as no input can (memory running out, a
// broken invariant).
using DataSetProbe = std::function<void(long long index)>;

// The whole program after its options were parsed. Reads and checks the setup file
// and the editors' OKs before anything is written; a refusal writes nothing, as does an
// output name that is the setup file itself (however named; exit 2), another run holding
// the same data file name (exit 1) or a failed write of the seed line (exit 1). Every
// file is written whole or not at all (WriteTextFile). The data sets are made
// options.jobs at a time, each with its own copy of the design; every file is the same
// whatever the number. A file error stops the run at the data set concerned: data sets
// finished before it keep their files. A stop request (InstallGracefulStopSignals) or
// options.cancel ends the run after the files in progress are dropped, with a message
// counting the finished data sets, as Interrupted or Terminated. The manifest, when one
// is written, lists every finished data set then too, so that --resume can go on; the
// combined files are written only by a run that finishes. Safe to call from any thread;
// the sink is called from that thread only.
//
// Memory running out or a broken invariant ends the run as FileFailure, never as bad
// usage, with a message naming the cause and, where known, what was being done
// (FailureOfCurrentException); RunBatch throws nothing. `before_data_set`, when given,
// is called before each data set is made.
[[nodiscard]] BatchStatus RunBatch(const BatchOptions& options, BatchSink& sink,
                                   const DataSetProbe& before_data_set = {});

}  // namespace vorn
