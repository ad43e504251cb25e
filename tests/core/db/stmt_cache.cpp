#include "db/SqlStmtCache.h"

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>

// The statement cache hands out the statement of the text asked for, whether
// the caller keeps its text object (found by its data) or builds the text anew.

namespace {

class StmtCache : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK); }
    void TearDown() override
    {
        cache.reset();
        sqlite3_close(db);
    }

    // The SQL of the statement lent for text, and whether it was a kept one
    // handed out again (same statement as last).
    std::string SqlOf(const QString& text, sqlite3_stmt** stmt = nullptr)
    {
        int rc = SQLITE_ERROR;
        CSqlStmtCache::Lease lease = cache->Acquire(db, text, rc);
        EXPECT_EQ(rc, SQLITE_OK);
        const std::string sql = lease.stmt ? sqlite3_sql(lease.stmt) : std::string();
        if (stmt)
            *stmt = lease.stmt;
        cache->Release(db, lease);
        return sql;
    }

    sqlite3* db = nullptr;
    std::unique_ptr<CSqlStmtCache> cache = std::make_unique<CSqlStmtCache>(2);
};

TEST_F(StmtCache, KeptAndRebuiltTextsFindTheirOwnStatement)
{
    const QString kept = QStringLiteral("SELECT %1;").arg(1);
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* again = nullptr;
    sqlite3_stmt* rebuilt = nullptr;
    EXPECT_EQ(SqlOf(kept, &first), "SELECT 1;");
    EXPECT_EQ(SqlOf(kept, &again), "SELECT 1;");
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT %1;").arg(1), &rebuilt), "SELECT 1;");
    EXPECT_EQ(again, first);
    EXPECT_EQ(rebuilt, first);

    // A copy changed after sharing the kept text's data is a text of its own.
    QString changed = kept;
    changed.replace(QLatin1Char('1'), QLatin1Char('2'));
    EXPECT_EQ(SqlOf(changed), "SELECT 2;");
    EXPECT_EQ(SqlOf(kept), "SELECT 1;");
}

TEST_F(StmtCache, AnEvictedTextIsCompiledAgainFromItsOwnText)
{
    // Capacity 2: each new text pushes out the least recently used one, whose
    // data may be taken by a later text; each text still gets its own statement.
    for (int round = 0; round < 3; ++round) {
        const QString texts[] = {QStringLiteral("SELECT %1;").arg(10 + round), QStringLiteral("SELECT %1;").arg(20 + round),
                                 QStringLiteral("SELECT %1;").arg(30 + round)};
        for (const QString& text : texts)
            EXPECT_EQ(SqlOf(text), text.toStdString());
        for (const QString& text : texts)
            EXPECT_EQ(SqlOf(text), text.toStdString());
    }
    // Texts over static characters are found by their text.
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 7;")), "SELECT 7;");
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 7;")), "SELECT 7;");
}

// A statement compiled ahead is the one the text's use gets; a text kept
// already, or one that does not compile, is not compiled (again) ahead.
TEST_F(StmtCache, APreparedTextsUseGetsThePreparedStatement)
{
    const auto statements = [this] {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            ++n;
        return n;
    };
    const QString text = QStringLiteral("SELECT %1;").arg(5);
    EXPECT_TRUE(cache->Prepare(db, text));
    ASSERT_EQ(statements(), 1);
    sqlite3_stmt* prepared = sqlite3_next_stmt(db, nullptr);
    EXPECT_FALSE(cache->Prepare(db, text));
    EXPECT_FALSE(cache->Prepare(db, QStringLiteral("SELECT %1;").arg(5)));
    sqlite3_stmt* used = nullptr;
    EXPECT_EQ(SqlOf(text, &used), "SELECT 5;");
    EXPECT_EQ(used, prepared);
    EXPECT_EQ(statements(), 1);

    EXPECT_FALSE(cache->Prepare(db, QStringLiteral("SELECT FROM nowhere;")));
    EXPECT_EQ(statements(), 1);
    int rc = SQLITE_OK;
    CSqlStmtCache::Lease lease = cache->Acquire(db, QStringLiteral("SELECT FROM nowhere;"), rc);
    EXPECT_NE(rc, SQLITE_OK) << "the use finds the failure itself";
    cache->Release(db, lease);
}

// A walk over more texts than the cache holds, each asked for once (a table per
// cell), compiles them for their one use and leaves the kept statements alone;
// a text asked for again soon is kept, pushing out the least recently used.
TEST_F(StmtCache, AWalkOverManyTextsLeavesTheKeptStatementsAlone)
{
    const auto live = [this] {
        std::multiset<std::string> texts;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            texts.insert(sqlite3_sql(s));
        return texts;
    };
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* second = nullptr;
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 1;"), &first), "SELECT 1;");
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 2;"), &second), "SELECT 2;");
    for (int cell = 100; cell < 110; ++cell) {
        const QString text = QStringLiteral("SELECT %1;").arg(cell);
        EXPECT_EQ(SqlOf(text), text.toStdString());
    }
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 1;", "SELECT 2;"}));
    sqlite3_stmt* again = nullptr;
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 1;"), &again), "SELECT 1;");
    EXPECT_EQ(again, first);

    // Asked for a second time it is kept, in place of the least recently used.
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 109;")), "SELECT 109;");
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 1;", "SELECT 109;"}));
    // Compiled ahead of its use, a text is kept at once.
    EXPECT_TRUE(cache->Prepare(db, QStringLiteral("SELECT 3;")));
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 109;", "SELECT 3;"}));
}

// A release finds the lent statement's own entry: kept for its connection,
// dropped when handed back for another; a second lease of a text already lent
// out is finalized on its release and leaves the kept one in place.
TEST_F(StmtCache, AReleaseKeepsOrDropsTheLentStatementsOwnEntry)
{
    const auto live = [this] {
        std::multiset<std::string> texts;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            texts.insert(sqlite3_sql(s));
        return texts;
    };
    int rc = SQLITE_ERROR;
    CSqlStmtCache::Lease outer = cache->Acquire(db, QStringLiteral("SELECT 1;"), rc);
    ASSERT_TRUE(outer.cached);
    CSqlStmtCache::Lease inner = cache->Acquire(db, QStringLiteral("SELECT 1;"), rc);
    ASSERT_FALSE(inner.cached);
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 1;", "SELECT 1;"}));
    cache->Release(db, inner);
    sqlite3_stmt* kept = outer.stmt;
    cache->Release(db, outer);
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 1;"}));
    sqlite3_stmt* again = nullptr;
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 1;"), &again), "SELECT 1;");
    EXPECT_EQ(again, kept);

    // Handed back for another connection (this one closed and reopened), the
    // statement leaves the cache; the next use compiles the text anew.
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 2;")), "SELECT 2;");
    CSqlStmtCache::Lease lent = cache->Acquire(db, QStringLiteral("SELECT 2;"), rc);
    ASSERT_TRUE(lent.cached);
    cache->Release(nullptr, lent);
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 1;"}));
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 2;")), "SELECT 2;");
    EXPECT_EQ(live(), (std::multiset<std::string>{"SELECT 1;", "SELECT 2;"}));
    EXPECT_EQ(SqlOf(QStringLiteral("SELECT 1;"), &again), "SELECT 1;");
    EXPECT_EQ(again, kept);
}

} // namespace
