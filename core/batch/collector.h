#pragma once

#include <map>
#include <set>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/combined_files.h"
#include "batch/manifest.h"
#include "batch/study.h"

namespace vorn {

// What ended a run early, from the first data set in replication order that did not
// finish.
struct RunEnd {
    bool stopped = false;
    int signal = 0;
    BatchStatus status = BatchStatus::Success;
    std::string message;
};

// Reports a run stopped by `signal` (0: cancelled) after `finished` of `total` data sets,
// and gives its status.
BatchStatus ReportStop(BatchSink& sink, int signal, long long finished, long long total);

// Takes the data sets in replication order: their manifest rows, their rows of the
// combined files, the progress, and what ends the run early.
class Collector {
public:
    Collector(const BatchOptions& options, BatchSink& sink, CombinedFiles* combined, long long total)
        : options_(options), sink_(sink), combined_(combined), total_(total) {}

    // The next data set in replication order. False when the run ends here.
    bool Take(DataSetResult&& result);

    // A data set finished after the one that ended the run: whole, so listed.
    void TakeStraggler(const DataSetResult& result);

    // Whether data set `index` was made or tried.
    [[nodiscard]] bool Reached(long long index) const { return index <= reached_ || reached_after_.count(index) > 0; }

    // The rows of an earlier run's data set that this run, ended early, did not reach.
    void TakeListed(long long index, const std::string& rows);

    [[nodiscard]] bool Running() const { return !end.stopped && end.status == BatchStatus::Success; }

    // The manifest: the header and every data set's rows, in replication order.
    void WriteManifest(std::ostream& out) const;

    RunEnd end;
    long long handed_on = 0;
    long long finished = 0;

private:
    const BatchOptions& options_;
    BatchSink& sink_;
    CombinedFiles* combined_;
    long long total_;
    std::string manifest_{kManifestHeader};
    // The last data set taken in order, and those made beside it that came after.
    long long reached_ = 0;
    std::set<long long> reached_after_;
    std::map<long long, std::string> after_;
};

}  // namespace vorn
