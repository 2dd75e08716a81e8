#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace vorn {

// Where vorn-batch's messages go. RunBatch calls it from the thread that called RunBatch
// only, so a window may run the batch on a worker thread and forward the calls.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    // An ordinary result line (the seed used).
    virtual void Report(const std::string& line) = 0;
    // Why the program stops. May hold several lines parted by '\n'.
    virtual void Error(const std::string& message) = 0;
    // Something the user should know while the program goes on; several lines as Error.
    virtual void Warning(const std::string& message) { Error(message); }
    // `done` of `total` numbered data sets are written.
    virtual void Progress(long long done, long long total) = 0;
    // Why a Report, Error or Progress could not be written (standard output on a full
    // disk); empty while every one was.
    [[nodiscard]] virtual std::string OutputFailure() const { return {}; }
};

// "12.5/s, 0:42 left" for `done` of `total` data sets after `elapsed`; "" before the
// first is done. The time left is what the rate so far gives, in h:mm:ss from an hour.
[[nodiscard]] std::string ProgressRateText(long long done, long long total, std::chrono::duration<double> elapsed);

// Reports to `out`, errors to `err` behind the program's name, and a progress bar
// redrawn in place on `err` when `progress_bar` is set (the caller sets it when err is
// a terminal): the bar, the count and, after the first second, the rate and the time
// left. Redrawn at most ten times a second.
class StreamBatchSink final : public BatchSink {
public:
    StreamBatchSink(std::ostream& out, std::ostream& err, bool progress_bar)
        : out_(out), err_(err), progress_bar_(progress_bar), start_(std::chrono::steady_clock::now()) {}

    void Report(const std::string& line) override;
    void Error(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Progress(long long done, long long total) override;
    [[nodiscard]] std::string OutputFailure() const override { return failure_; }

private:
    void Check(std::ostream& stream, const char* name);

    std::ostream& out_;
    std::ostream& err_;
    bool progress_bar_;
    bool bar_shown_ = false;
    std::size_t last_width_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
    bool drawn_ = false;
    std::string failure_;
};

}  // namespace vorn
