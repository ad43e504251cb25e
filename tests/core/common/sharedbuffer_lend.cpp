/*
 * Checks how CSharedBuffer lends its one block: which sizes it grants, what it does when it cannot
 * grow, and who may release it. Borrowing goes through Lock and Unlock, or through
 * CSharedBufferLock, which holds the lock until its scope ends. A refused size still takes the
 * lock, while a buffer that has no block takes none. Some tests replace the allocator with one
 * that fails after a set number of calls.
 */
#include "common/SharedBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Allocations the test allocator still grants; after that it fails.
int g_grants = 0;

// Each success uses up one grant, so with g_grants at 1 the first call gets memory and the second
// gets null. The counter is shared by the tests, so each sets it before making its buffer.
void* LimitedAllocate(std::size_t bytes)
{
    if (g_grants <= 0)
        return nullptr;
    --g_grants;
    return std::malloc(bytes);
}

} // namespace

TEST(SharedBufferTest, RequestsAgainstSizeAndLimit)
{
    constexpr std::uint32_t kLimit = CSharedBuffer::kSharedBufferLimit;
    struct Case
    {
        const char* name;
        std::uint32_t initial;
        std::uint32_t request;
        bool gotBlock;
        std::uint32_t sizeAfter;
    };
    // Growth goes to exactly the size asked for, 1000 to 1001. The limit itself is still granted;
    // one byte more is refused and leaves the size at 1000.
    const std::vector<Case> cases = {
        {"within the block", 1000, 1000, true, 1000},
        {"grows", 1000, 1001, true, 1001},
        {"empty block grows", 0, 64, true, 64},
        {"grows to the limit", 1000, kLimit, true, kLimit},
        {"above the limit", 1000, kLimit + 1, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSharedBuffer buffer(c.initial);
        {
            CSharedBufferLock borrow(buffer, c.request);
            EXPECT_EQ(borrow.Data() != nullptr, c.gotBlock);
            // Also a refused request holds the lock until the borrow ends.
            EXPECT_TRUE(borrow.Locked());
            EXPECT_TRUE(buffer.IsInUse());
            EXPECT_EQ(buffer.Size(), c.sizeAfter);
        }
        EXPECT_FALSE(buffer.IsInUse());
    }
}

TEST(SharedBufferTest, ProcessWideInstanceMeetsTheLimitWithoutReallocating)
{
    CSharedBuffer& shared = GetSharedBuffer();
    void* first = nullptr;
    {
        CSharedBufferLock borrow(shared, 1);
        first = borrow.Data();
        ASSERT_NE(first, nullptr);
    }
    {
        // The largest request allowed gets the same address as the request for one byte, so the
        // block did not have to move.
        CSharedBufferLock borrow(shared, CSharedBuffer::kSharedBufferLimit);
        EXPECT_EQ(borrow.Data(), first);
    }
    {
        CSharedBufferLock borrow(shared, CSharedBuffer::kSharedBufferLimit + 1);
        EXPECT_EQ(borrow.Data(), nullptr);
        EXPECT_TRUE(borrow.Locked());
    }
    EXPECT_FALSE(shared.IsInUse());
}

TEST(SharedBufferTest, FailedGrowthKeepsTheOldBlock)
{
    g_grants = 1; // the first block only
    CSharedBuffer buffer(256, &LimitedAllocate);
    void* old = nullptr;
    {
        CSharedBufferLock borrow(buffer, 256);
        old = borrow.Data();
        ASSERT_NE(old, nullptr);
        std::memset(old, 0x5A, 256);
    }
    {
        // 512 bytes need a new block, but the only grant went to the first one.
        CSharedBufferLock borrow(buffer, 512);
        EXPECT_EQ(borrow.Data(), nullptr);
        EXPECT_TRUE(borrow.Locked());
    }
    EXPECT_EQ(buffer.Size(), 256u);
    CSharedBufferLock borrow(buffer, 256);
    // The same address with its old content shows that the block was neither replaced nor given up
    // when growing failed.
    ASSERT_EQ(borrow.Data(), old);
    // Still the live block: under ASan a freed block would be reported here.
    EXPECT_EQ(static_cast<unsigned char*>(old)[255], 0x5A);
}

TEST(SharedBufferTest, ZeroFillClearsOnlyTheBytesAsked)
{
    CSharedBuffer buffer(64);
    auto* bytes = static_cast<unsigned char*>(buffer.Lock(64));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0xAB, 64);
    buffer.Unlock();
    // With true the lent bytes are zeroed, here 0 to 15 only; byte 16 keeps the 0xAB from the
    // first borrow.
    bytes = static_cast<unsigned char*>(buffer.Lock(16, true));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0xAB);
    buffer.Unlock();
}

TEST(SharedBufferTest, BufferWithoutBlockLendsNothingAndTakesNoLock)
{
    g_grants = 0;
    // The allocator grants nothing, so there is no block at all. Unlike a size that is too large,
    // this leaves the lock free.
    CSharedBuffer buffer(1024, &LimitedAllocate);
    {
        CSharedBufferLock borrow(buffer, 16);
        EXPECT_EQ(borrow.Data(), nullptr);
        EXPECT_FALSE(borrow.Locked());
    }
    EXPECT_EQ(buffer.Lock(16), nullptr);
    EXPECT_FALSE(buffer.IsInUse());
    // A borrower that follows "always unlock" unlocks nothing it does not hold.
    buffer.Unlock();
    EXPECT_FALSE(buffer.IsInUse());
}

TEST(SharedBufferTest, UnlockFromAThreadThatHoldsNothingLeavesTheHolderAlone)
{
    CSharedBuffer buffer(128);
    {
        CSharedBufferLock borrow(buffer, 64, false, "reader.cpp", 42);
        ASSERT_NE(borrow.Data(), nullptr);
        std::thread stray([&buffer] { buffer.Unlock(); });
        // The stray Unlock has to be over before the checks, or they could pass without having
        // seen its effect.
        stray.join();
        EXPECT_TRUE(buffer.IsInUse());
        EXPECT_EQ(buffer.OwnerText(), QStringLiteral("reader.cpp"));
        EXPECT_EQ(buffer.OwnerLine(), 42);
    }
    EXPECT_FALSE(buffer.IsInUse());
    EXPECT_TRUE(buffer.OwnerText().isEmpty());
    bool other = false;
    // A second thread is needed here: the first could lock again even while still holding the
    // buffer, as nested borrows are allowed.
    std::thread next([&] {
        CSharedBufferLock borrow(buffer, 64);
        other = borrow.Data() != nullptr;
    });
    next.join();
    EXPECT_TRUE(other);
}

TEST(SharedBufferTest, NestedBorrowsOnOneThreadUnlockAsOften)
{
    CSharedBuffer buffer(128);
    ASSERT_NE(buffer.LockFor(64, "outer.cpp", 1), nullptr);
    // The same thread may borrow again while it holds the lock. This inner call names no owner,
    // and the outer one stays recorded.
    ASSERT_NE(buffer.Lock(32), nullptr);
    buffer.Unlock();
    EXPECT_TRUE(buffer.IsInUse());
    EXPECT_EQ(buffer.OwnerText(), QStringLiteral("outer.cpp"));
    // Only the Unlock that matches the first borrow frees the buffer and clears the owner.
    buffer.Unlock();
    EXPECT_FALSE(buffer.IsInUse());
    EXPECT_TRUE(buffer.OwnerText().isEmpty());
}
