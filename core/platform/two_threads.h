#pragma once

#include <atomic>
#include <exception>
#include <thread>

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

// Returns once `counter` has reached `target` (it only grows); its writer calls
// notify_all after each step.
inline void AwaitCount(const std::atomic<long long>& counter, long long target) {
#if defined(__linux__)
    // The library sleeps on a futex, which the kernel checks against the value waited
    // on: a step that comes just before the sleep ends it at once.
    for (long long value = counter.load(std::memory_order_acquire); value < target;
         value = counter.load(std::memory_order_acquire))
        counter.wait(value, std::memory_order_acquire);
#else
    // Elsewhere GCC's library makes a wait a condition variable that notify_all signals
    // without taking its lock, so a step between the waiter's last look and its sleep
    // goes unseen and the waiter may sleep for good: it only yields between looks.
    while (counter.load(std::memory_order_acquire) < target)
        std::this_thread::yield();
#endif
}

}  // namespace vorn
