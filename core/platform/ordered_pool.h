#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn {

// A pool of threads that runs numbered jobs and hands their results back in number order.
//
// Runs jobs 1..count on `threads` threads (at least 1) and hands each result to
// take(index, std::move(result)) on the calling thread, in the order of the numbers,
// whatever order the jobs finish in. Each thread calls make_job() once and then runs the
// job it returned, job(index), for every number it takes: the place for what a thread
// keeps to itself from one job to the next. A thread takes number i only while
// i <= (the number last handed on) + `ahead`, which bounds the results waiting, and takes
// none once stop() is true (asked on the thread, before each number), take has returned
// false, or a job has thrown. Every thread has ended when RunInOrder returns or throws.
//
// Returns the results made but not handed on because take returned false first, by
// number. An exception of a job reaches the caller in its turn: the results before it are
// handed on, then it is rethrown. One of make_job or take also ends the run and is
// rethrown; as is a failure to start a thread.
template <typename MakeJob, typename Stop, typename Take>
auto RunInOrder(int threads, long long count, long long ahead, MakeJob make_job, Stop stop, Take take) {
    using Job = std::invoke_result_t<MakeJob&>;
    using Result = std::invoke_result_t<Job&, long long>;
    struct Done {
        std::optional<Result> result;
        std::exception_ptr failure;
    };
    threads = std::max(threads, 1);
    ahead = std::max(ahead, 1LL);

    std::mutex mutex;
    std::condition_variable changed;
    std::map<long long, Done> ready;
    long long next_index = 1;
    long long handed_on = 0;
    bool halt = false;
    int running = threads;
    std::exception_ptr thread_failure;  // of make_job, or of keeping a result

    const auto serve = [&] {
        Job job = make_job();
        for (;;) {
            long long index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return halt || next_index > count || next_index <= handed_on + ahead; });
                if (halt || next_index > count || stop())
                    return;
                index = next_index++;
            }
            Done done;
            try {
                done.result.emplace(job(index));
            } catch (...) {
                done.failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (done.failure)
                halt = true;
            ready.emplace(index, std::move(done));
            changed.notify_all();
        }
    };
    const auto work = [&] {
        try {
            serve();
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!thread_failure)
                thread_failure = std::current_exception();
            halt = true;
        }
        std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };

    std::vector<std::thread> workers;
    const auto join_all = [&] {
        for (std::thread& worker : workers)
            worker.join();
    };
    try {
        workers.reserve(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i)
            workers.emplace_back(work);
    } catch (...) {
        {
            std::lock_guard lock(mutex);
            halt = true;
            running -= threads - static_cast<int>(workers.size());
            changed.notify_all();
        }
        join_all();
        throw;
    }

    std::exception_ptr failure;
    bool take_ended_it = false;
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return ready.count(handed_on + 1) > 0 || running == 0; });
            const auto next = ready.find(handed_on + 1);
            if (next == ready.end())
                break;
            Done done = std::move(next->second);
            ready.erase(next);
            ++handed_on;
            changed.notify_all();
            if (done.failure) {
                failure = done.failure;
                break;
            }
            lock.unlock();
            bool go_on = false;
            try {
                go_on = take(handed_on, std::move(*done.result));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure)
                break;
            if (!go_on) {
                take_ended_it = true;
                break;
            }
        }
        halt = true;
        changed.notify_all();
    }
    join_all();
    if (failure)
        std::rethrow_exception(failure);
    if (thread_failure && !take_ended_it)
        std::rethrow_exception(thread_failure);

    std::map<long long, Result> left;
    for (auto& [index, done] : ready)
        if (done.result)
            left.emplace(index, std::move(*done.result));
    return left;
}

}  // namespace vorn
