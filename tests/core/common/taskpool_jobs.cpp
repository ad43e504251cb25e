// The kept threads: every job runs once, also those posted while every thread is
// busy and those still queued when the pool goes; a job that finds a thread
// free takes it instead of a new one.
#include "common/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace {

TEST(TaskPool, EveryJobRunsOnceBeforeThePoolGoes)
{
    constexpr int kJobs = 40;
    std::atomic<int> runs[kJobs] = {};
    {
        CTaskPool pool;
        for (int i = 0; i < kJobs; ++i)
            pool.Post([&runs, i] { ++runs[i]; });
    }
    for (int i = 0; i < kJobs; ++i)
        EXPECT_EQ(runs[i].load(), 1) << "job " << i;
}

TEST(TaskPool, AFreeThreadServesTheNextJob)
{
    // A job can end a moment before its thread counts itself free again, so
    // more threads may come, but not one a job; once the caller waits for the
    // threads to be free again, one serves them all.
    struct Case
    {
        bool waitIdle;
        size_t mostThreads;
    };
    constexpr int kJobs = 5;
    for (const Case c : {Case{false, kJobs - 1}, Case{true, 1}}) {
        SCOPED_TRACE(c.waitIdle ? "waiting for free threads" : "not waiting");
        CTaskPool pool;
        std::mutex mutex;
        std::condition_variable done;
        std::set<std::thread::id> threads;
        for (int i = 0; i < kJobs; ++i) {
            bool ended = false;
            pool.Post([&] {
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
                ended = true;
                done.notify_all();
            });
            {
                std::unique_lock lock(mutex);
                // The guard only keeps a broken build from hanging.
                ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return ended; })) << "job " << i;
            }
            if (c.waitIdle)
                pool.WaitAllIdle();
        }
        EXPECT_LE(threads.size(), c.mostThreads);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    }
}

TEST(TaskPool, ReservedThreadsServeABurstWithoutMore)
{
    constexpr int kBurst = 4;
    CTaskPool pool;
    pool.Reserve(kBurst);
    EXPECT_EQ(pool.Threads(), size_t(kBurst));
    // Every job waits until the whole burst runs: each needs a thread of its own.
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int ended = 0;
    std::set<std::thread::id> threads;
    for (int i = 0; i < kBurst; ++i) {
        pool.Post([&] {
            std::unique_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++running;
            changed.notify_all();
            // The guard only keeps a broken build from hanging.
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return running == kBurst; });
            ++ended;
            changed.notify_all();
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return ended == kBurst; }));
    }
    EXPECT_EQ(threads.size(), size_t(kBurst));
    EXPECT_EQ(pool.Threads(), size_t(kBurst));
    // Asking for fewer than it holds makes none.
    pool.Reserve(2);
    EXPECT_EQ(pool.Threads(), size_t(kBurst));
}

// A job of the pool may reserve its threads, beside the caller's next jobs;
// a pool that ends meanwhile stops making them and ends whole.
TEST(TaskPool, AJobReservesThreadsBesideTheCallerAndStopsAtTheEnd)
{
    {
        CTaskPool pool;
        std::latch reserved(1);
        std::latch done(20);
        pool.Post([&] {
            pool.Reserve(8);
            reserved.count_down();
        });
        for (int i = 0; i < 20; ++i)
            pool.Post([&done] { done.count_down(); });
        reserved.wait();
        done.wait();
        EXPECT_GE(pool.Threads(), 8u);
    }
    for (int round = 0; round < 20; ++round) {
        CTaskPool pool;
        pool.Post([&pool] { pool.Reserve(200); });
    } // each ends while its job may still be making threads
}

} // namespace
