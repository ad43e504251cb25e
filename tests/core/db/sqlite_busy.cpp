#include "support/DbTestSupport.h"

// Another process holds the write lock of the database file, or wrote it
// since this connection's transaction read it. A call waits for the lock up to
// the connection's busy limit (30 s unless set); inside a transaction a busy
// write is taken back at once.
#include "db/SqliteDb.h"
#include "model/dbinterface/DbError.h"
#include "core/db/helpers/SecondProcess.h"
#include "platform/Clock.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using dbtest::RecordingSink;

class SqliteBusyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("busy.wqd"));
        ASSERT_TRUE(db.CreateDbFile(path));
        ASSERT_TRUE(db.Close());
        ASSERT_TRUE(db.Open(path, -1));
        ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, v INTEGER);")));
    }

    std::int32_t Stored(const QString& sql)
    {
        std::int32_t value = -1;
        EXPECT_TRUE(db.SelectOne(sql, {value})) << sql.toStdString();
        return value;
    }

    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    CSqliteDb db{&sink};
    dbtest::HeldLock lock;
};

// The call runs on a thread of its own; the lock is released once the call is
// known to wait for it (its first busy pause).
TEST_F(SqliteBusyTest, WriteWaitsForTheOtherProcessAndCompletesAfterTheRelease)
{
    struct Case {
        const char* name;
        std::function<bool(CSqliteDb&)> write;
    };
    const Case cases[] = {
        {"Execute", [](CSqliteDb& c) { return c.Execute(QStringLiteral("INSERT INTO t (v) VALUES (1);")); }},
        {"ExecuteBound",
         [](CSqliteDb& c) {
             const std::int32_t v = 1;
             return c.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"), {v});
         }},
        {"write transaction",
         [](CSqliteDb& c) {
             return c.BeginWrite() && c.Execute(QStringLiteral("INSERT INTO t (v) VALUES (1);")) && c.Commit();
         }},
    };
    db.SetBusyLimitMs(120000);
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lock.Take(path));
        dbtest::OnceLatch waiting;
        db.SetBusyPauseHook([&](int) { waiting.Open(); });
        bool ok = false;
        std::int64_t waited = 0;
        std::thread writer([&] {
            const std::int64_t start = platform::SteadyMilliseconds();
            ok = c.write(db);
            waited = platform::SteadyMilliseconds() - start;
        });
        waiting.Wait();
        EXPECT_TRUE(lock.Release());
        writer.join();
        db.SetBusyPauseHook({});
        EXPECT_TRUE(ok);
        EXPECT_LT(waited, 60000) << "the call must end soon after the release";
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM t;")), ++rows);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// The one test of the real default: 30 s, reported with the busy text.
TEST_F(SqliteBusyTest, WriteFailsAfterThirtySecondsByDefault)
{
    ASSERT_TRUE(lock.Take(path));
    EXPECT_EQ(db.GetBusyLimitMs(), 30000);
    const QString sql = QStringLiteral("INSERT INTO t (v) VALUES (1);");
    const std::int64_t start = platform::SteadyMilliseconds();
    EXPECT_FALSE(db.Execute(sql));
    const std::int64_t waited = platform::SteadyMilliseconds() - start;
    EXPECT_GE(waited, 30000);
    EXPECT_LT(waited, 45000);
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains(QRegularExpression(
        QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}\\.\\d{2}\\.\\d{2}\\(\\d{3}\\) - ErrCode : 5\n\n"))))
        << sink.texts[0].toStdString();
    EXPECT_TRUE(sink.texts[0].endsWith(QStringLiteral("\n\n") + sql + QStringLiteral("\n\ndatabase is locked")))
        << sink.texts[0].toStdString();
}

// A shorter limit holds for every way of writing; a begin that found the file
// locked leaves a transaction in which nothing is written until it is ended.
TEST_F(SqliteBusyTest, ShortLimitEndsEveryWriteAndLeavesNothingHalfDone)
{
    struct Case {
        const char* name;
        std::function<bool(CSqliteDb&)> write;
        bool leavesTransaction;
    };
    const Case cases[] = {
        {"Execute", [](CSqliteDb& c) { return c.Execute(QStringLiteral("INSERT INTO t (v) VALUES (1);")); }, false},
        {"ExecuteBound",
         [](CSqliteDb& c) {
             const std::int32_t v = 1;
             return c.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"), {v});
         },
         false},
        {"BeginWrite", [](CSqliteDb& c) { return c.BeginWrite(); }, true},
    };
    constexpr int kLimitMs = 1500;
    db.SetBusyLimitMs(kLimitMs);
    ASSERT_TRUE(lock.Take(path));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.texts.clear();
        const std::int64_t start = platform::SteadyMilliseconds();
        EXPECT_FALSE(c.write(db));
        const std::int64_t waited = platform::SteadyMilliseconds() - start;
        EXPECT_GE(waited, kLimitMs);
        EXPECT_LT(waited, kLimitMs + 15000);
        EXPECT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.Saw(QStringLiteral("ErrCode : 5")));
        EXPECT_EQ(db.IsInTransaction(), c.leavesTransaction);
        if (c.leavesTransaction) {
            EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO t (v) VALUES (2);")));
            EXPECT_FALSE(db.Commit());
            EXPECT_FALSE(db.IsInTransaction());
        }
    }
    ASSERT_TRUE(lock.Release());
    EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM t;")), 0);
    EXPECT_TRUE(db.Execute(QStringLiteral("INSERT INTO t (v) VALUES (3);")));
}

// A transaction that read the file before another program wrote it can never
// write: the write fails at once instead of running out the limit, the
// transaction is taken back, and the rest of its writes fail until its owner
// ends it. The next transaction sees the other program's row and writes.
TEST_F(SqliteBusyTest, BusyWriteInsideATransactionRollsBackAtOnce)
{
    const struct {
        const char* name;
        bool endWithCommit;
    } cases[] = {{"ended by commit", true}, {"ended by rollback", false}};
    db.SetBusyLimitMs(60000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.texts.clear();
        const std::int32_t before = Stored(QStringLiteral("SELECT COUNT(*) FROM t;"));
        ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN;")));
        EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM t;")), before);
        {
            dbtest::RawFile other(path);
            ASSERT_TRUE(other.Exec(QStringLiteral("INSERT INTO t (v) VALUES (100);")));
        }
        const std::int64_t start = platform::SteadyMilliseconds();
        EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO t (v) VALUES (1);")));
        EXPECT_LT(platform::SteadyMilliseconds() - start, 30000);
        ASSERT_EQ(sink.texts.size(), 1);
        EXPECT_TRUE(sink.Saw(QStringLiteral("ErrCode : 5"))) << sink.texts[0].toStdString();
        EXPECT_TRUE(db.IsInTransaction());
        EXPECT_TRUE(db.IsTransactionLost());
        EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO t (v) VALUES (2);")));
        EXPECT_EQ(sink.texts.size(), 1) << "the later writes are refused without a report";
        if (c.endWithCommit)
            EXPECT_FALSE(db.Commit());
        else
            EXPECT_TRUE(db.Rollback());
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM t WHERE v <> 100;")), 0);

        ASSERT_TRUE(db.BeginWrite());
        EXPECT_EQ(Stored(QStringLiteral("SELECT COUNT(*) FROM t;")), before + 1);
        EXPECT_TRUE(db.Execute(QStringLiteral("INSERT INTO t (v) VALUES (1);")));
        EXPECT_TRUE(db.Commit());
        EXPECT_TRUE(db.Execute(QStringLiteral("DELETE FROM t WHERE v = 1;")));
    }
}

} // namespace
