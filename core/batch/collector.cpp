#include "batch/collector.h"

#include <csignal>
#include <ostream>
#include <utility>

#include "base/errors.h"
#include "batch/batch_outputs.h"
#include "platform/file_io.h"

namespace vorn {

BatchStatus ReportStop(BatchSink& sink, int signal, long long finished, long long total) {
    sink.Error((signal != 0 ? "Stopped by " + SignalName(signal) : std::string("Cancelled")) + ": " +
               std::to_string(finished) + " of " + std::to_string(total) +
               (total == 1 ? " data set was" : " data sets were") + " finished.");
    return signal == SIGTERM ? BatchStatus::Terminated : BatchStatus::Interrupted;
}

bool Collector::Take(DataSetResult&& result) {
    reached_ = result.index;
    if (result.outcome != DataSetResult::Outcome::Done) {
        end = RunEnd{result.outcome == DataSetResult::Outcome::Stopped, result.signal, result.status, result.message};
        return false;
    }
    ++handed_on;
    ++finished;
    manifest_ += result.manifest_rows;
    try {
        if (combined_)
            combined_->Add(result.combined);
    } catch (const FileError& error) {
        end = RunEnd{false, 0, BatchStatus::FileFailure, error.what()};
    } catch (const WritesStopped& stop) {
        end = RunEnd{true, stop.Signal(), BatchStatus::Success, {}};
    }
    if (options_.count && !options_.quiet)
        sink_.Progress(handed_on, total_);
    return Running();
}

void Collector::TakeStraggler(const DataSetResult& result) {
    reached_after_.insert(result.index);
    if (result.outcome != DataSetResult::Outcome::Done)
        return;
    after_.emplace(result.index, result.manifest_rows);
    ++finished;
}

void Collector::TakeListed(long long index, const std::string& rows) {
    after_.emplace(index, rows);
    ++finished;
}

void Collector::WriteManifest(std::ostream& out) const {
    out << manifest_;
    for (const auto& [index, rows] : after_)
        out << rows;
}

}  // namespace vorn
