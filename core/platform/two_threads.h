#pragma once

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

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

// Runs work(0), ..., work(count - 1) at once, work(0) on the calling thread and each
// other on a thread of its own, and returns when all have ended. A part whose thread
// cannot be started runs on the calling thread after work(0), so every part runs once
// whatever the system gives; a part may therefore wait for another only when that one
// has a lower number. The exception of the lowest-numbered part that threw is rethrown
// once every thread has ended.
template <typename Work>
void RunOnThreads(int count, Work&& work) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count > 0 ? count : 0));
    const auto run = [&work, &failures](int part) {
        try {
            work(part);
        } catch (...) {
            failures[static_cast<std::size_t>(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        helpers.reserve(failures.size());
        for (; started < count; ++started)
            helpers.emplace_back(run, started);
    } catch (const std::exception&) {
        // No thread or no memory for one: the parts left run here.
    }
    if (count > 0)
        run(0);
    for (int part = started; part < count; ++part)
        run(part);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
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
