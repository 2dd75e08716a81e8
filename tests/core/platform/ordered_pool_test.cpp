/*
 * Runs RunInOrder with small jobs and checks what reaches the caller. Worker threads each get a
 * job from the factory and run it on numbers from 1 up, while take receives the results in number
 * order on the calling thread. A run ends when the numbers run out, when take returns false or
 * when a job or the factory throws; results made but not taken come back as the return value.
 */
#include "platform/ordered_pool.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

const auto kNeverStop = [] { return false; };

// Job 1 waits until every other job has finished, so it finishes last.
TEST(OrderedPoolTest, HandsResultsOnInNumberOrderWhateverOrderTheyFinishIn) {
    // Passed as `ahead` too, because job 1 holds back every hand-on until 2 to 6 are done. With 5,
    // number 6 could not start, the count would stay at 4 and job 1 would wait for ever.
    constexpr long long kCount = 6;
    std::mutex mutex;
    std::condition_variable others_done;
    long long others_finished = 0;
    std::vector<long long> finished;
    std::vector<long long> taken;
    const std::thread::id caller = std::this_thread::get_id();
    const auto left = RunInOrder(
        4, kCount, kCount,
        [&] {
            return [&](long long index) {
                // The wait below gives the mutex up while job 1 sleeps, which lets the other jobs
                // in to count themselves.
                std::unique_lock lock(mutex);
                if (index == 1)
                    others_done.wait(lock, [&] { return others_finished == kCount - 1; });
                else if (++others_finished == kCount - 1)
                    others_done.notify_all();
                // Still under the lock, which job 1 holds again once its wait ends, so 1 is pushed
                // after all the others.
                finished.push_back(index);
                return index * 10;
            };
        },
        kNeverStop,
        [&](long long index, long long result) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(result, index * 10);
            taken.push_back(index);
            return true;
        });
    EXPECT_EQ(finished.back(), 1);
    EXPECT_EQ(taken, (std::vector<long long>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(left.empty());
}

TEST(OrderedPoolTest, OneThreadRunsEveryJob) {
    int jobs_made = 0;
    std::set<std::thread::id> job_threads;
    std::vector<long long> taken;
    const auto left = RunInOrder(
        1, 5, 1,
        [&] {
            ++jobs_made;
            return [&](long long index) {
                // Needs no lock: a single worker runs the jobs, and the set is read after
                // RunInOrder has returned.
                job_threads.insert(std::this_thread::get_id());
                return index;
            };
        },
        kNeverStop,
        [&](long long index, long long result) {
            EXPECT_EQ(result, index);
            taken.push_back(index);
            return true;
        });
    EXPECT_EQ(jobs_made, 1);
    EXPECT_EQ(job_threads.size(), 1u);
    // Even with one thread the jobs run on a worker, not on the caller's thread.
    EXPECT_EQ(job_threads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(taken, (std::vector<long long>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(left.empty());
}

// A thread takes a number only while it is at most `ahead` past the last handed on, so
// when take ends the run after 2 the results left lie in 3..2 + ahead.
TEST(OrderedPoolTest, TakeEndsTheRunAndTheResultsMadeAfterAreGivenBack) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        std::vector<long long> taken;
        const auto left = RunInOrder(
            threads, 100, 6, [] { return [](long long index) { return index; }; }, kNeverStop,
            [&](long long index, long long) {
                taken.push_back(index);
                // False for 2, which has by then been taken itself; 3 is never handed on.
                return index < 2;
            });
        EXPECT_EQ(taken, (std::vector<long long>{1, 2}));
        // How many results are left depends on timing, and none at all is fine too; only their
        // range is fixed.
        for (const auto& [index, result] : left) {
            EXPECT_EQ(result, index);
            EXPECT_GE(index, 3);
            EXPECT_LE(index, 8);
        }
    }
}

TEST(OrderedPoolTest, AnExceptionReachesTheCallerAfterTheResultsBeforeIt) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        std::vector<long long> taken;
        const auto take = [&](long long index, long long) {
            taken.push_back(index);
            return true;
        };
        try {
            static_cast<void>(RunInOrder(
                threads, 10, 10,
                [] {
                    return [](long long index) {
                        if (index == 4)
                            throw std::logic_error("job 4 broke");
                        return index;
                    };
                },
                kNeverStop, take));
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "job 4 broke");
        }
        EXPECT_EQ(taken, (std::vector<long long>{1, 2, 3}));

        taken.clear();
        // The factory itself fails here, before any job exists. Its return type is spelled out
        // because a body that only throws would give void, which cannot be called as a job.
        const auto no_job = []() -> long long (*)(long long) { throw std::bad_alloc(); };
        EXPECT_THROW(static_cast<void>(RunInOrder(threads, 10, 10, no_job, kNeverStop, take)), std::bad_alloc);
        EXPECT_TRUE(taken.empty());
    }
}

}  // namespace
}  // namespace vorn
