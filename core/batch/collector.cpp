/*
 * Gathers the outcome of a run into one manifest, one count of finished data sets and one final
 * status. Data sets taken in order append to the manifest text until one ends the run; those
 * finished out of order or listed by an earlier run wait in a map sorted by index. The first
 * failure recorded decides what is reported.
 */
#include "batch/collector.h"

#include <ostream>
#include <utility>

#include "base/errors.h"
#include "platform/signals.h"
#include "platform/write_stop.h"

namespace vorn {

BatchStatus ReportStop(BatchSink& sink, int signal, long long finished, long long total) {
    sink.Error((signal != 0 ? "Stopped by " + SignalName(signal) : std::string("Cancelled")) + ": " +
               std::to_string(finished) + " of " + std::to_string(total) +
               (total == 1 ? " data set was" : " data sets were") + " finished.");
    return StatusOf(ErrorKind::Stopped, signal);
}

bool Collector::Take(long long index, Expected<MadeDataSet>&& made) {
    // Set before the check, so that a data set that failed also counts as reached.
    reached_ = index;
    if (!made) {
        End(made.Error(), WriteStopSignal());
        return false;
    }
    ++handed_on_;
    ++finished_;
    manifest_ += made->manifest_rows;
    try {
        if (combined_)
            combined_->Add(made->combined);
    } catch (...) {
        // The rows and the count above stay, since the data set itself was made; only the run
        // ends.
        EndWithCurrentException("adding data set " + std::to_string(index) + " to the combined files");
    }
    if (options_.count && !options_.quiet)
        sink_.Progress(handed_on_, total_);
    return Running();
}

void Collector::TakeStraggler(long long index, const Expected<MadeDataSet>& made) {
    reached_after_.insert(index);
    if (!made)
        return;
    after_.emplace(index, made->manifest_rows);
    ++finished_;
}

void Collector::TakeListed(long long index, const std::string& rows) {
    after_.emplace(index, rows);
    ++finished_;
}

void Collector::End(Failure failure, int stop_signal) {
    // A later failure is often a consequence of the first, so it must not replace it.
    if (!Running())
        return;
    end_ = std::move(failure);
    stop_signal_ = stop_signal;
}

void Collector::EndWithCurrentException(std::string_view doing) {
    try {
        // Rethrown only to sort it by type; with no exception being handled, this would terminate
        // the program.
        throw;
    } catch (const WritesStopped& stop) {
        End({ErrorKind::Stopped, stop.what()}, stop.Signal());
    } catch (...) {
        End(FailureOfCurrentException(doing));
    }
}

BatchStatus Collector::Report() const {
    if (Running())
        return BatchStatus::Success;
    if (end_.Kind() == ErrorKind::Stopped)
        return ReportStop(sink_, stop_signal_, finished_, total_);
    sink_.Error(end_.Message());
    return StatusOf(end_.Kind());
}

void Collector::WriteManifest(std::ostream& out) const {
    out << manifest_;
    for (const auto& [index, rows] : after_)
        out << rows;
}

}  // namespace vorn
