#include "common/ScopeGuards.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// A leak or a double free here is reported by the address sanitizer.
TEST(ScopeGuards, MemReleaseFreesBlockAndAcceptsNull)
{
    {
        void* block = std::malloc(64);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xAB, 64);
        block = std::realloc(block, 4096);
        ASSERT_NE(block, nullptr);
        CMemRelease guard(block);
    }
    {
        CMemRelease guard(nullptr);
    }
    SUCCEED();
}
