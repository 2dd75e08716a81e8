/*
 * Writes a batch run's messages and progress bar to two streams and remembers the first write that
 * failed. Warning marks its lines and hands them to Error; Report, Error and Progress each flush
 * and then call Check. Progress and Error share bar_shown_, so that a message never continues the
 * bar's line.
 */
#include "batch/batch_progress.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <system_error>

#include "base/errors.h"

namespace vorn {

namespace {

// Minutes are padded only behind hours: 42 gives "0:42" and 3725 gives "1:02:05".
std::string Clock(long long seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

std::string ProgressRateText(long long done, long long total, std::chrono::duration<double> elapsed) {
    // Also keeps both divisions below from dividing by zero.
    if (done <= 0 || elapsed.count() <= 0)
        return {};
    const double rate = static_cast<double>(done) / elapsed.count();
    char text[48];
    std::snprintf(text, sizeof text, rate >= 100 ? "%.0f/s" : "%.1f/s", rate);
    // For 25 of 550 after 2 seconds the rate is 12.5 and 525 / 12.5 leaves 42 seconds. A done
    // beyond total counts as nothing left, and ceil shows a started second as a whole one.
    const double left = static_cast<double>(std::max(0LL, total - done)) / rate;
    return std::string(text) + ", " + Clock(static_cast<long long>(std::ceil(left))) + " left";
}

void StreamBatchSink::Check(std::ostream& stream, const char* name) {
    // A failed stream stays failed, so later calls would otherwise replace the first cause.
    if (stream || !failure_.empty())
        return;
    const int error = errno;
    failure_ = std::string("Cannot write ") + name + ": " +
               (error != 0 ? std::generic_category().message(error) : std::string("Input/output error"));
}

void StreamBatchSink::Report(const std::string& line) {
    // Cleared so that Check does not take an older error for this write's.
    errno = 0;
    out_ << VisibleText(line) << '\n' << std::flush;
    Check(out_, "standard output");
}

void StreamBatchSink::Error(const std::string& message) {
    // The bar's line has no newline yet; ending it lets the next Progress draw on a fresh line.
    if (bar_shown_) {
        err_ << '\n';
        bar_shown_ = false;
    }
    std::string_view rest(message);
    for (;;) {
        const std::size_t end = rest.find('\n');
        err_ << "vorn-batch: " << VisibleText(rest.substr(0, end)) << '\n';
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    errno = 0;
    err_.flush();
    Check(err_, "standard error");
}

void StreamBatchSink::Warning(const std::string& message) {
    std::string prefixed;
    std::string_view rest(message);
    for (;;) {
        const std::size_t end = rest.find('\n');
        // Error splits the text again, so "a\nb" comes out as two lines, each with the program's
        // name and "warning: ".
        prefixed += (prefixed.empty() ? "" : "\n") + std::string("warning: ") + std::string(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    Error(prefixed);
}

void StreamBatchSink::Progress(long long done, long long total) {
    if (!progress_bar_)
        return;
    // Redrawn at most ten times a second, and always at the end.
    const auto now = std::chrono::steady_clock::now();
    // last_draw_ means nothing until drawn_ is set, so the first call draws at once.
    if (drawn_ && done < total && now - last_draw_ < std::chrono::milliseconds(100))
        return;
    drawn_ = true;
    last_draw_ = now;
    constexpr long long kWidth = 40;
    // 30 of 120 fills 10 of the 40 places; a total of 0 shows a full bar.
    const long long filled = total > 0 ? std::clamp(done * kWidth / total, 0LL, kWidth) : kWidth;
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] " + std::to_string(done) + '/' +
                       std::to_string(total);
    // The rate means something only after a while.
    if (const auto elapsed = now - start_; elapsed >= std::chrono::seconds(1))
        line += "  " + ProgressRateText(done, total, elapsed);
    // Blank out what a longer line before left.
    const std::size_t width = line.size();
    if (width < last_width_)
        line += std::string(last_width_ - width, ' ');
    // The width without the padding, so the next line covers only visible text.
    last_width_ = width;
    err_ << line;
    bar_shown_ = done < total;
    if (!bar_shown_)
        err_ << '\n';
    errno = 0;
    err_.flush();
    Check(err_, "standard error");
}

}  // namespace vorn
