#include "batch/collector.h"

#include <ostream>
#include <utility>

#include "base/errors.h"
#include "batch/batch_outputs.h"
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
    } catch (const FileError& error) {
        End({ErrorKind::File, error.what()});
    } catch (const WritesStopped& stop) {
        End({ErrorKind::Stopped, stop.what()}, stop.Signal());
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
    if (!Running())
        return;
    end_ = std::move(failure);
    stop_signal_ = stop_signal;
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
