// Drawings run at once: every job once, the results and-ed, the jobs really
// side by side, and the same helper threads from one call to the next.
#include "graph/SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(SideBySide, RunsEachJobOnceAndAndsTheResults)
{
    struct Case
    {
        std::vector<bool> results;
        bool all;
    };
    const Case cases[] = {
        {{}, true},
        {{true}, true},
        {{false}, false},
        {{true, true, true}, true},
        {{true, false, true}, false},
        {{true, true, false}, false},
        {{false, true, true, true}, false},
    };
    CSideBySide runner; // one object for all cases: its helpers serve each call
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.results.size() << " jobs");
        std::vector<std::atomic<int>> runs(c.results.size());
        std::vector<std::function<bool()>> jobs;
        for (size_t i = 0; i < c.results.size(); ++i)
            jobs.emplace_back([&runs, &c, i] {
                ++runs[i];
                return bool(c.results[i]);
            });
        EXPECT_EQ(runner.Run(jobs), c.all);
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].load(), 1) << "job " << i;
    }
}

// Each job waits until all have started: run one after another they would never
// get there (the guard only keeps a broken build from hanging).
TEST(SideBySide, JobsRunAtTheSameTimeOnThreadsKeptFromCallToCall)
{
    CSideBySide runner;
    std::vector<std::set<std::thread::id>> threads;
    for (int call = 0; call < 2; ++call) {
        std::mutex mutex;
        std::condition_variable all;
        int started = 0;
        std::vector<std::thread::id> ids(3);
        std::vector<std::function<bool()>> jobs;
        for (size_t i = 0; i < ids.size(); ++i)
            jobs.emplace_back([&, i] {
                std::unique_lock<std::mutex> lock(mutex);
                ids[i] = std::this_thread::get_id();
                ++started;
                all.notify_all();
                return all.wait_for(lock, std::chrono::seconds(30), [&] { return started == 3; });
            });
        ASSERT_TRUE(runner.Run(jobs)) << "call " << call;
        EXPECT_EQ(ids[0], std::this_thread::get_id()) << "the first job runs on the caller";
        threads.emplace_back(ids.begin() + 1, ids.end());
        EXPECT_EQ(threads.back().size(), 2u) << "a helper of its own for each other job";
        EXPECT_EQ(threads.back().count(std::this_thread::get_id()), 0u);
    }
    EXPECT_EQ(threads[0], threads[1]) << "the helpers stay for the next call";
}

} // namespace
