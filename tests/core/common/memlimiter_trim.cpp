#include "common/MemLimiter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::int32_t kMiB = 1048576;

// A provider whose block may be declared larger than it is: the limiter counts the
// declared size, so totals near 1000 MiB need no real gigabyte. Such providers are
// never copied. Real ones rebuild a patterned block of their size on demand.
class TestProvider : public IFreeAbleMemory
{
public:
    explicit TestProvider(std::int32_t realSize = 0) : m_realSize(realSize) {}
    ~TestProvider() override { FreeMemory(); }

    void Declare(std::int32_t size)
    {
        m_size = size;
        SetMemory(std::malloc(16), size);
    }

    bool LoadMemory() override
    {
        if (m_realSize <= 0)
            return false;
        auto* block = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(m_realSize)));
        std::memset(block, Pattern(), static_cast<std::size_t>(m_realSize));
        m_size = m_realSize;
        SetMemory(block, m_realSize);
        return true;
    }

    // Copies the block (rebuilding it when trimmed) and checks its bytes.
    bool Touch()
    {
        void* copy = nullptr;
        int size = 0;
        if (!CopyMemory(copy, size))
            return false;
        bool intact = size == m_realSize;
        for (int i = 0; intact && i < size; ++i)
            intact = static_cast<unsigned char*>(copy)[i] == Pattern();
        std::free(copy);
        return intact;
    }

    std::int64_t HeldSize() const { return HoldsMemory() ? m_size : 0; }

private:
    unsigned char Pattern() const { return static_cast<unsigned char>(m_realSize & 0xFF); }

    std::int32_t m_realSize;
    std::int32_t m_size = 0;
};

class MemLimiterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetHeldMemoryTotal(), 0);
        StartMemoryLimiter();
    }
    void TearDown() override
    {
        providers.clear();
        DeleteMemoryLimiter();
        EXPECT_EQ(GetHeldMemoryTotal(), 0);
    }

    TestProvider& Make(std::int32_t realSize = 0)
    {
        providers.push_back(std::make_unique<TestProvider>(realSize));
        return *providers.back();
    }

    std::vector<bool> Held() const
    {
        std::vector<bool> held;
        for (const auto& p : providers)
            held.push_back(p->HoldsMemory());
        return held;
    }

    std::vector<std::unique_ptr<TestProvider>> providers;
};

} // namespace

TEST_F(MemLimiterTest, TrimsLeastRecentlyUsedFirstDownToTheTarget)
{
    // A step declares a size on provider i, or touches it (a copy) when size is 0.
    struct Step
    {
        int provider;
        std::int32_t size;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> held;
        std::int64_t total;
    };
    const std::int32_t k400 = 400 * kMiB;
    const std::int32_t k200 = 200 * kMiB;
    const std::vector<Case> cases = {
        {"exactly the threshold stays", {{0, k400}, {1, k400}, {2, k200}}, {true, true, true}, kMemTrimThreshold},
        {"one byte more drops the oldest",
         {{0, k400}, {1, k400}, {2, k200 + 1}},
         {false, true, true},
         k400 + k200 + 1},
        {"the last drop may go well below the target",
         {{0, 100 * kMiB}, {1, 100 * kMiB}, {2, 900 * kMiB}},
         {false, false, false},
         0},
        {"a touched provider is dropped after newer ones",
         {{0, -1}, {1, 900 * kMiB}, {0, 0}, {2, k200}},
         {true, false, true},
         4096 + k200},
        {"a re-stored block counts once", {{0, k400}, {0, k400}, {1, k400}}, {true, true}, 2 * std::int64_t(k400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        providers.clear();
        for (size_t i = 0; i < c.held.size(); ++i)
            Make(4096);
        for (const Step& s : c.steps) {
            TestProvider& p = *providers[static_cast<size_t>(s.provider)];
            if (s.size > 0)
                p.Declare(s.size);
            else
                EXPECT_TRUE(p.Touch()); // -1: first use, built by LoadMemory
        }
        EXPECT_EQ(Held(), c.held);
        EXPECT_EQ(GetHeldMemoryTotal(), c.total);
    }
}

TEST_F(MemLimiterTest, TotalsPastTwoGiBStillTrim)
{
    // Blocks stored before the limiter started are not limited, but they count.
    DeleteMemoryLimiter();
    TestProvider& a = Make();
    TestProvider& b = Make();
    a.Declare(1024 * kMiB);
    b.Declare(1024 * kMiB);
    EXPECT_EQ(GetHeldMemoryTotal(), std::int64_t(2048) * kMiB);
    StartMemoryLimiter();
    TestProvider& c = Make();
    c.Declare(100 * kMiB);
    // A 32-bit total would have wrapped negative here and never trimmed.
    EXPECT_FALSE(c.HoldsMemory());
    EXPECT_TRUE(a.HoldsMemory());
    EXPECT_EQ(GetHeldMemoryTotal(), std::int64_t(2048) * kMiB);
}

TEST_F(MemLimiterTest, WithoutALimiterNothingIsTrimmed)
{
    DeleteMemoryLimiter();
    TestProvider& a = Make();
    a.Declare(1100 * kMiB);
    EXPECT_TRUE(a.HoldsMemory());
    EXPECT_TRUE(a.FreeMemory());
    EXPECT_FALSE(a.FreeMemory());
}

TEST_F(MemLimiterTest, CopyOfAProviderThatLoadsNothing)
{
    struct Loader : IFreeAbleMemory
    {
        bool answer = false;
        bool LoadMemory() override { return answer; }
    };
    Loader loader;
    void* copy = nullptr;
    int size = -1;
    EXPECT_FALSE(loader.CopyMemory(copy, size));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(size, 0);
    loader.answer = true; // true without storing a block: an empty copy
    ASSERT_TRUE(loader.CopyMemory(copy, size));
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(size, 0);
    std::free(copy);
}

// Threads store, copy (rebuilding trimmed blocks inside the copy, which reaches the
// limiter from under a provider's lock) and free, while their stores trim each
// other's providers. A lock-order fault hangs here; lost updates break the totals.
TEST_F(MemLimiterTest, ManyProvidersFromSeveralThreadsKeepTheTotals)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 250;
    constexpr int kShared = 16;
    constexpr int kRounds = 4;
    for (int i = 0; i < kShared; ++i)
        Make(1000 + i);
    for (int i = 0; i < kThreads * kPerThread; ++i)
        Make();

    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<int> broken(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kPerThread; ++i) {
                    TestProvider& own = *providers[static_cast<size_t>(kShared + t * kPerThread + i)];
                    if ((i + round) % 7 == 0)
                        own.FreeMemory();
                    else
                        own.Declare((1 + (i % 3)) * kMiB);
                    if (!providers[static_cast<size_t>((i + t) % kShared)]->Touch())
                        ++broken[static_cast<size_t>(t)];
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    EXPECT_EQ(broken, std::vector<int>(kThreads, 0));
    std::int64_t sum = 0;
    for (const auto& p : providers)
        sum += p->HeldSize();
    EXPECT_EQ(GetHeldMemoryTotal(), sum);
    EXPECT_LE(GetHeldMemoryTotal(), kMemTrimThreshold);
    // About 3 GiB were stored in all; the trims must have dropped most of it.
    EXPECT_GT(sum, 0);
}

// Each thread re-stores its own few large blocks round robin: the block a thread is
// replacing is among the oldest, so trims on other threads keep reaching for it.
TEST_F(MemLimiterTest, ReplacingBlocksWhileOthersTrimThem)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5;
    constexpr int kStores = 400;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        Make();
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int n = 0; n < kStores; ++n)
                providers[static_cast<size_t>(t * kPerThread + n % kPerThread)]->Declare(32 * kMiB);
        });
    }
    for (std::thread& th : threads)
        th.join();
    std::int64_t sum = 0;
    for (const auto& p : providers)
        sum += p->HeldSize();
    EXPECT_EQ(GetHeldMemoryTotal(), sum);
    EXPECT_LE(sum, kMemTrimThreshold);
}

// Eight threads store while the release thread frees what their trims drop; the
// use list must come out whole: totals agree, and a later trim still takes the
// least recently stored blocks first.
TEST_F(MemLimiterTest, EightThreadsStoreWhileTheReleaseThreadFrees)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    constexpr int kStores = 300;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        Make();
    StartDelayedMemoryRelease();
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int n = 0; n < kStores; ++n) {
                TestProvider& p = *providers[static_cast<size_t>(t * kPerThread + (n * 7) % kPerThread)];
                if (n % 11 == 0)
                    p.FreeMemory();
                else
                    p.Declare((4 + n % 5) * kMiB);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    std::int64_t sum = 0;
    for (const auto& p : providers)
        sum += p->HeldSize();
    EXPECT_EQ(GetHeldMemoryTotal(), sum);
    EXPECT_LE(sum, kMemTrimThreshold);

    // 10 MiB each, in provider order: 100 of them reach the threshold, and the
    // 101st trims the 21 oldest (1010 MiB down to 800 MiB).
    for (const auto& p : providers)
        p->FreeMemory();
    for (int i = 0; i < 101; ++i)
        providers[static_cast<size_t>(i)]->Declare(10 * kMiB);
    DeleteDelayedMemoryRelease();
    std::vector<bool> expected(providers.size(), false);
    for (int i = 21; i < 101; ++i)
        expected[static_cast<size_t>(i)] = true;
    EXPECT_EQ(Held(), expected);
    EXPECT_EQ(GetHeldMemoryTotal(), 80 * 10 * kMiB);
}
