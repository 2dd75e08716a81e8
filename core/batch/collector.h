#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "batch/batch_options.h"
#include "batch/batch_progress.h"
#include "batch/batch_status.h"
#include "batch/combined_files.h"
#include "batch/manifest.h"
#include "batch/study.h"

namespace vorn {

// Reports a run stopped by `signal` (0: cancelled) after `finished` of `total` data sets,
// and gives its status.
BatchStatus ReportStop(BatchSink& sink, int signal, long long finished, long long total);

// Takes the data sets in replication order: their manifest rows, their rows of the
// combined files, the progress, and what ends the run early.
class Collector {
public:
    Collector(const BatchOptions& options, BatchSink& sink, CombinedFiles* combined, long long total)
        : options_(options), sink_(sink), combined_(combined), total_(total) {}

    // Data set `index`, the next in replication order. False when the run ends here: at a
    // data set that was not made, or when its rows cannot go into the combined files. A
    // data set stopped (ErrorKind::Stopped) was stopped by the request standing now
    // (WriteStopSignal), or cancelled.
    bool Take(long long index, Expected<MadeDataSet>&& made);

    // A data set finished after the one that ended the run: whole, so listed.
    void TakeStraggler(long long index, const Expected<MadeDataSet>& made);

    // Whether data set `index` was made or tried.
    [[nodiscard]] bool Reached(long long index) const { return index <= reached_ || reached_after_.count(index) > 0; }

    // The rows of an earlier run's data set that this run, ended early, did not reach.
    void TakeListed(long long index, const std::string& rows);

    // Ends the run with `failure`, unless it has ended already; a stop (ErrorKind::Stopped)
    // by `stop_signal`, 0 for a cancel.
    void End(Failure failure, int stop_signal = 0);
    // Ends the run with the exception being handled (call it only in a catch block): a
    // stop by its signal, anything else as FailureOfCurrentException(doing) names it.
    void EndWithCurrentException(std::string_view doing);

    [[nodiscard]] bool Running() const { return end_.Ok(); }
    // The data sets handed on in order.
    [[nodiscard]] long long HandedOn() const { return handed_on_; }

    // Reports what ended the run and gives its status; Success while it runs.
    [[nodiscard]] BatchStatus Report() const;

    // The manifest: the header and every data set's rows, in replication order.
    void WriteManifest(std::ostream& out) const;

private:
    const BatchOptions& options_;
    BatchSink& sink_;
    CombinedFiles* combined_;
    long long total_;
    Expected<void> end_;
    int stop_signal_ = 0;
    long long handed_on_ = 0;
    long long finished_ = 0;
    std::string manifest_{kManifestHeader};
    // The last data set taken in order, and those made beside it that came after.
    long long reached_ = 0;
    std::set<long long> reached_after_;
    std::map<long long, std::string> after_;
};

}  // namespace vorn
