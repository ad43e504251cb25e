/*
 * Runs a helper process that locks a database and measures how long a write through the connection
 * then takes. One test lets the lock go in time and expects the write to succeed; the other keeps
 * it past the limit and expects a failure with one message in the sink.
 */
#include "support/DbTestSupport.h"

// A second process holds the write lock of the database file; the connection
// waits for it (library time-out plus pauses of up to 500 ms) for 30 s at most.
#include "db/SqliteDb.h"
#include "model/dbinterface/DbError.h"
#include "platform/Clock.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        // Opened again with an explicit limit of 30000 ms. The table is created now, before a lock
        // can stand in the way.
        ASSERT_TRUE(db.Open(path, 30000));
        ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, v INTEGER);")));
    }
    void TearDown() override
    {
        // In the failing test the helper would sleep on for about half a minute; killing it ends
        // its lock at once.
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(5000);
        }
    }

    // Starts the helper and waits until it holds the lock.
    void HoldLock(int milliseconds)
    {
        holder.start(QStringLiteral(PVX_SQLITE_LOCK_HOLDER), {path, QString::number(milliseconds)});
        ASSERT_TRUE(holder.waitForStarted(5000));
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));
    }

    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    CSqliteDb db{&sink};
    QProcess holder;
};

TEST_F(SqliteBusyTest, WriteCompletesOnceTheOtherProcessReleases)
{
    HoldLock(4000);
    std::int32_t v = 7;
    const std::int64_t start = platform::SteadyMilliseconds();
    EXPECT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"), {v}));
    const std::int64_t waited = platform::SteadyMilliseconds() - start;
    // The clock starts only after "locked" was read, when part of the 4000 ms may be gone, hence
    // the lower bound of 3000.
    EXPECT_GE(waited, 3000) << "the write must have waited for the lock";
    EXPECT_LT(waited, 10000);
    EXPECT_TRUE(db.Execute(QStringLiteral("UPDATE t SET v = v + 1;")));
    std::int32_t stored = 0;
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT v FROM t;"), {stored}));
    EXPECT_EQ(stored, 8);
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(SqliteBusyTest, WriteFailsAfterThirtySecondsWithTheBusyText)
{
    HoldLock(60000);
    const QString sql = QStringLiteral("INSERT INTO t (v) VALUES (1);");
    const std::int64_t start = platform::SteadyMilliseconds();
    EXPECT_FALSE(db.Execute(sql));
    const std::int64_t waited = platform::SteadyMilliseconds() - start;
    EXPECT_GE(waited, 30000);
    EXPECT_LT(waited, 36000);
    // The whole wait yields a single message, not one for each attempt.
    ASSERT_EQ(sink.texts.size(), 1);
    // Code 5 is SQLITE_BUSY, after a time stamp with milliseconds in brackets.
    EXPECT_TRUE(sink.texts[0].contains(QRegularExpression(
        QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}\\.\\d{2}\\.\\d{2}\\(\\d{3}\\) - ErrCode : 5\n\n"))))
        << sink.texts[0].toStdString();
    EXPECT_TRUE(sink.texts[0].endsWith(QStringLiteral("\n\n") + sql + QStringLiteral("\n\ndatabase is locked")))
        << sink.texts[0].toStdString();
}

} // namespace
