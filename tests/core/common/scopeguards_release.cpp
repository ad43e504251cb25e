#include "common/ScopeGuards.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long FileSize(const QByteArray& path)
{
    std::FILE* f = std::fopen(path.constData(), "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Bytes the allocator has handed out and not taken back.
size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace

// The written bytes sit in the stdio buffer until the file is closed, so the
// size on disk shows whether the guard closed it.
TEST(ScopeGuards, FileCloseClosesAtEndOfScope)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = dir.filePath(QStringLiteral("guarded.bin")).toLocal8Bit();

    {
        std::FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        CFileClose guard(f);
        const char data[] = "0123456789";
        ASSERT_EQ(std::fwrite(data, 1, 10, f), 10u);
        EXPECT_EQ(FileSize(path), 0);
    }
    EXPECT_EQ(FileSize(path), 10);
}

// A block of 1 MiB, far above anything else the test allocates meanwhile: the
// allocator's count of bytes in use shows whether the guard freed it.
TEST(ScopeGuards, MemReleaseFreesBlockAndAcceptsNull)
{
    constexpr size_t kBlock = size_t(1) << 20;
    const size_t before = AllocatedBytes();
    {
        void* block = std::malloc(64);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xAB, 64);
        block = std::realloc(block, kBlock);
        ASSERT_NE(block, nullptr);
        CMemRelease guard(block);
        EXPECT_GE(AllocatedBytes(), before + kBlock);
    }
    EXPECT_LT(AllocatedBytes(), before + kBlock / 2);
    {
        CMemRelease guard(nullptr); // frees nothing, and does not crash
    }
    EXPECT_LT(AllocatedBytes(), before + kBlock / 2);
}

// The guard frees what the pointer holds at the end, not what it held at the start.
TEST(ScopeGuards, PtrReleaseFreesWhatThePointerHoldsLast)
{
    constexpr size_t kBlock = size_t(1) << 20;
    const size_t before = AllocatedBytes();
    {
        void* block = nullptr;
        CPtrRelease guard(&block);
        block = std::malloc(kBlock);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xCD, kBlock);
        EXPECT_GE(AllocatedBytes(), before + kBlock);
    }
    EXPECT_LT(AllocatedBytes(), before + kBlock / 2);
    void* taken = std::malloc(kBlock);
    {
        void* block = taken;
        CPtrRelease guard(&block);
        // Handed on: the scope no longer owns it.
        block = nullptr;
    }
    EXPECT_GE(AllocatedBytes(), before + kBlock);
    std::free(taken);
    {
        CPtrRelease guard(nullptr);
    }
}
