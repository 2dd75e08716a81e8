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

// Returns once `counter` has reached `target` (it only grows).
inline void AwaitCount(const std::atomic<long long>& counter, long long target) {
    for (long long value = counter.load(std::memory_order_acquire); value < target;
         value = counter.load(std::memory_order_acquire))
        counter.wait(value, std::memory_order_acquire);
}

}  // namespace vorn
