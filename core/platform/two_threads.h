#pragma once

#include <atomic>
#include <exception>
#include <thread>

#include "platform/tricks.h"

namespace vorn {

// Runs `beside` on a second thread while the calling thread runs `here`, and returns
// when both have ended. An exception of `here` is rethrown once the second thread has
// ended; otherwise one of `beside` is.
template <typename Here, typename Beside>
void RunOnTwoThreads(Here&& here, Beside&& beside) {
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            beside();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Returns once `counter` has reached `target` (it only grows). With the platform tricks
// it first polls for a while, some 20000 polls (a millisecond or two), before it blocks:
// the waits of one run's two threads are short, a chunk of work or less.
inline void AwaitCount(const std::atomic<long long>& counter, long long target) {
    long long value = counter.load(std::memory_order_acquire);
#if defined(VORN_POLL_BEFORE_WAITING)
    for (int poll = 0; value < target && poll < 20000; ++poll) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        __asm__ __volatile__("yield");
#endif
        value = counter.load(std::memory_order_acquire);
    }
#endif
    for (; value < target; value = counter.load(std::memory_order_acquire))
        counter.wait(value, std::memory_order_acquire);
}

}  // namespace vorn
