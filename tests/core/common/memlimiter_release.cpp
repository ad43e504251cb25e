#include "common/MemLimiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records who released which object, and on which thread.
struct Journal
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::promise<void> all;
    int expected = -1;

    void Note(int id)
    {
        std::lock_guard<std::mutex> guard(lock);
        order.push_back(id);
        threads.push_back(std::this_thread::get_id());
        if (static_cast<int>(order.size()) == expected)
            all.set_value();
    }
};

class Record : public IReleaseObj
{
public:
    Record(Journal& journal, int id, Record* child = nullptr) : m_journal(journal), m_id(id), m_child(child) {}
    ~Record() override
    {
        m_journal.Note(m_id);
        // Dropping a record may hand on what it holds.
        QueueObjectRelease(m_child);
    }

private:
    Journal& m_journal;
    int m_id;
    Record* m_child;
};

class BlockProvider : public IFreeAbleMemory
{
};

class DelayedReleaseTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetReleasePause(false);
        DeleteDelayedMemoryRelease();
        EXPECT_FALSE(DelayedMemoryReleaseExists());
    }

    // Long enough never to matter on a working thread; only a fault waits it out.
    static bool Arrived(Journal& j)
    {
        return j.all.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    }
};

} // namespace

TEST_F(DelayedReleaseTest, ReleasesInTheBackgroundInQueueOrder)
{
    StartDelayedMemoryRelease();
    StartDelayedMemoryRelease(); // a second start keeps the one thread
    ASSERT_TRUE(DelayedMemoryReleaseExists());
    Journal j;
    j.expected = 4;
    // Queued as a bulk release does, so the worker starts on the whole queue.
    SetReleasePause(true);
    QueueObjectRelease(new Record(j, 1));
    QueueObjectRelease(new Record(j, 2, new Record(j, 3)));
    QueueObjectRelease(new Record(j, 4));
    SetReleasePause(false);
    ASSERT_TRUE(Arrived(j));
    EXPECT_EQ(j.order, (std::vector<int>{1, 2, 4, 3}));
    for (std::thread::id id : j.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(DelayedReleaseTest, ClearingThePauseWakesTheWorker)
{
    StartDelayedMemoryRelease();
    Journal j;
    j.expected = 2;
    SetReleasePause(true);
    QueueObjectRelease(new Record(j, 1));
    QueueObjectRelease(new Record(j, 2));
    {
        std::lock_guard<std::mutex> guard(j.lock);
        EXPECT_TRUE(j.order.empty()); // paused before anything was queued
    }
    SetReleasePause(false);
    ASSERT_TRUE(Arrived(j));
    EXPECT_EQ(j.order, (std::vector<int>{1, 2}));
    EXPECT_NE(j.threads[0], std::this_thread::get_id());
}

TEST_F(DelayedReleaseTest, StoppingReleasesWhatIsQueuedOnTheCallersThread)
{
    StartDelayedMemoryRelease();
    Journal j;
    SetReleasePause(true);
    QueueObjectRelease(new Record(j, 1));
    QueueObjectRelease(new Record(j, 2, new Record(j, 3)));
    QueueObjectRelease(new Record(j, 4));
    DeleteDelayedMemoryRelease();
    EXPECT_EQ(j.order, (std::vector<int>{1, 2, 3, 4}));
    for (std::thread::id id : j.threads)
        EXPECT_EQ(id, std::this_thread::get_id());

    // Without the thread everything is released at once.
    QueueObjectRelease(new Record(j, 5));
    EXPECT_EQ(j.order.back(), 5);
}

TEST_F(DelayedReleaseTest, StartsAndStopsRepeatedlyWithWorkQueued)
{
    Journal j;
    int queued = 0;
    for (int round = 0; round < 20; ++round) {
        StartDelayedMemoryRelease();
        for (int i = 0; i < 50; ++i)
            QueueObjectRelease(new Record(j, queued++));
        // Blocks of providers go the same way (a leak would fail under ASan).
        BlockProvider p;
        p.SetMemory(std::malloc(1024), 1024);
        EXPECT_TRUE(p.FreeMemory());
        DeleteDelayedMemoryRelease();
        EXPECT_EQ(static_cast<int>(j.order.size()), queued);
    }
}

TEST_F(DelayedReleaseTest, TrimHandsBlocksToTheReleaseThread)
{
    StartMemoryLimiter();
    StartDelayedMemoryRelease();
    std::vector<BlockProvider> providers(3);
    for (BlockProvider& p : providers)
        p.SetMemory(std::malloc(64), 400 * 1048576); // declared size; the limiter counts it
    EXPECT_FALSE(providers[0].HoldsMemory());
    EXPECT_TRUE(providers[2].HoldsMemory());
    for (BlockProvider& p : providers)
        p.FreeMemory();
    EXPECT_EQ(GetHeldMemoryTotal(), 0);
    DeleteDelayedMemoryRelease();
    DeleteMemoryLimiter();
}
