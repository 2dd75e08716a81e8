/*
 * Holds the requested stop as one lock-free atomic signal number, 0 meaning none, so a signal
 * handler can set it while writing threads poll it between steps.
 */
#include "platform/write_stop.h"

#include <atomic>

#include "base/errors.h"

namespace vorn {

namespace {

std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from signal handlers");

}  // namespace

void RequestWriteStop(int signal) noexcept { g_stop_signal.store(signal); }

int WriteStopSignal() noexcept { return g_stop_signal.load(); }

void ClearWriteStop() noexcept { g_stop_signal.store(0); }

void ThrowIfWriteStopped() {
    if (const int signal = g_stop_signal.load(); signal != 0)
        throw WritesStopped(signal);
}

}  // namespace vorn
