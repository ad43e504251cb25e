#include "db/SqliteMemory.h"

#include "db/SqliteDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Installed before anything in the program uses the library, as the service does.
bool g_installed = false;

class InstallFirst : public testing::Environment
{
public:
    void SetUp() override { g_installed = CSqliteMemory::Install(); }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new InstallFirst);

void Fill(void* block, int bytes, unsigned char seed)
{
    auto* p = static_cast<unsigned char*>(block);
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* block, int bytes, unsigned char seed)
{
    const auto* p = static_cast<const unsigned char*>(block);
    for (int i = 0; i < bytes; ++i)
        if (p[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    return true;
}

TEST(SqliteMemory, InstalledOnlyBeforeTheLibraryIsUsed)
{
    EXPECT_TRUE(g_installed);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(CSqliteMemory::Install());
}

// Sizes at and around the ends of the cached sizes, grown and shrunk: every
// block is aligned for any value, holds what it was asked for, and keeps its
// bytes through a change of size.
TEST(SqliteMemory, BlocksHoldTheirBytesThroughAChangeOfSize)
{
    struct Case
    {
        int first, second;
    };
    const Case cases[] = {{1, 15},     {15, 16},      {16, 17},   {17, 1},    {100, 1000},
                          {1000, 1024}, {1024, 1025}, {1025, 900}, {900, 5000}, {5000, 100000},
                          {100000, 64}, {8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " -> " << c.second);
        void* block = CSqliteMemory::Malloc(c.first);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        EXPECT_GE(CSqliteMemory::Size(block), c.first);
        EXPECT_EQ(CSqliteMemory::Size(block), CSqliteMemory::Roundup(c.first));
        Fill(block, c.first, 3);
        void* changed = CSqliteMemory::Realloc(block, c.second);
        ASSERT_NE(changed, nullptr);
        EXPECT_GE(CSqliteMemory::Size(changed), c.second);
        EXPECT_TRUE(Holds(changed, std::min(c.first, c.second), 3));
        Fill(changed, c.second, 5); // the whole new size is usable
        CSqliteMemory::Free(changed);
    }
    EXPECT_EQ(CSqliteMemory::Malloc(0), nullptr);
    EXPECT_EQ(CSqliteMemory::Malloc(-5), nullptr);
    CSqliteMemory::Free(nullptr);
}

// A freed block serves the next allocation of its size on the same thread;
// another thread's blocks stay with that thread, so threads never share a list.
TEST(SqliteMemory, AFreedBlockServesItsThreadAgain)
{
    void* first = CSqliteMemory::Malloc(200);
    CSqliteMemory::Free(first);
    void* again = CSqliteMemory::Malloc(193); // the same size once rounded
    EXPECT_EQ(again, first);

    void* fromOther = nullptr;
    std::thread([&] {
        void* mine = CSqliteMemory::Malloc(200);
        CSqliteMemory::Free(mine);
        fromOther = CSqliteMemory::Malloc(200);
        EXPECT_EQ(fromOther, mine);
    }).join();
    CSqliteMemory::Free(again);
    // Freed here, the other thread's block now serves this thread.
    CSqliteMemory::Free(fromOther);
    void* next = CSqliteMemory::Malloc(200);
    EXPECT_EQ(next, fromOther);
    CSqliteMemory::Free(next);
}

TEST(SqliteMemory, AThreadKeepsAtMostItsShare)
{
    std::thread([] {
        std::vector<void*> blocks;
        const long count = 3 * CSqliteMemory::kCachedBytes / 512;
        for (long i = 0; i < count; ++i)
            blocks.push_back(CSqliteMemory::Malloc(512));
        for (void* block : blocks)
            CSqliteMemory::Free(block);
        EXPECT_GT(CSqliteMemory::CachedBytes(), CSqliteMemory::kCachedBytes - 512);
        EXPECT_LE(CSqliteMemory::CachedBytes(), CSqliteMemory::kCachedBytes);
    }).join();
}

// The library on these routines: connections on several threads write and read
// back rows of many sizes, and each file checks whole.
TEST(SqliteMemory, TheLibraryRunsOnThemFromSeveralThreads)
{
    ASSERT_TRUE(g_installed);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kThreads = 4;
    constexpr int kRows = 400;
    std::vector<std::thread> threads;
    std::vector<int> readBack(kThreads, -1);
    std::vector<std::string> integrity(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const QByteArray path = dir.filePath(QStringLiteral("m%1.db").arg(t)).toUtf8();
            sqlite3* db = nullptr;
            if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
                return;
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t (ID INTEGER PRIMARY KEY, s TEXT, b BLOB);"
                             "BEGIN;", nullptr, nullptr, nullptr);
            for (int i = 0; i < kRows; ++i) {
                sqlite3_stmt* insert = nullptr;
                // A statement compiled for each row: many nodes of many sizes.
                const std::string sql = "INSERT INTO t (ID, s, b) VALUES (" + std::to_string(i) + ", ?, ?);";
                sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
                const std::string text(std::size_t(i % 97), char('a' + i % 26));
                const std::vector<char> blob(std::size_t(1 + i * 37 % 9000), char(i));
                sqlite3_bind_text(insert, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_finalize(insert);
            }
            sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_stmt* check = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM t WHERE length(s) = ID % 97 AND length(b) = 1 + ID * 37 % 9000;",
                               -1, &check, nullptr);
            if (sqlite3_step(check) == SQLITE_ROW)
                readBack[std::size_t(t)] = sqlite3_column_int(check, 0);
            sqlite3_finalize(check);
            sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr);
            if (sqlite3_step(check) == SQLITE_ROW)
                integrity[std::size_t(t)] = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            sqlite3_finalize(check);
            sqlite3_close(db);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(readBack[std::size_t(t)], kRows) << t;
        EXPECT_EQ(integrity[std::size_t(t)], "ok") << t;
    }
}

} // namespace
