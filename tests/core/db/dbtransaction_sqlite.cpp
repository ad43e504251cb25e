/*
 * Runs CDbTransaction scopes against a real SQLite file, through a small back end that counts the
 * begin, commit and rollback calls reaching the connection. The fixture makes a fresh database for
 * each test. A test then opens one scope or several nested ones, writes rows into T, and compares
 * the counters with the rows that a second connection can see. That second view shows committed
 * work only, so a count taken while a scope is open proves that nothing has been stored yet.
 * Failures come from a repeated unique value, an exception, an explicit mark, or a deferred
 * foreign key that makes the commit itself fail.
 */
#include "db/SqliteDb.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/DbTransaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CollectingSink : public IDbError
{
public:
    void ShowError(const QString& text) override { texts.append(text); }
    void SetLogFile(const QString&) override {}
    QStringList texts;
};

// The transaction operations of the SQLite back end over a real file, counting
// the calls, and one table T with a unique value column to write into.
class SqliteTxDb : public I_Db, public IDbTransactionControl
{
public:
    // Opens nothing: the file is made in Create(). An object on which Create() was not called has
    // a connection without a database, and one test below relies on that.
    SqliteTxDb(const QString& path, IDbError* sink) : I_Db(QStringLiteral("tx"), sink), m_conn(sink), m_path(path) {}

    // T.V is unique; a row of G whose deferred key is not 0 fails the commit.
    bool Create()
    {
        return m_conn.CreateDbFile(m_path) && m_conn.Execute(QStringLiteral("PRAGMA foreign_keys=ON;")) &&
               m_conn.Execute(QStringLiteral("CREATE TABLE T (V INTEGER NOT NULL UNIQUE);")) &&
               m_conn.Execute(QStringLiteral("CREATE TABLE K (ID INTEGER PRIMARY KEY);")) &&
               m_conn.Execute(QStringLiteral("INSERT INTO K (ID) VALUES (0);")) &&
               m_conn.Execute(QStringLiteral(
                   "CREATE TABLE G (X INTEGER REFERENCES K(ID) DEFERRABLE INITIALLY DEFERRED);"));
    }
    // Written at once; the commit then fails.
    bool SpoilCommit() { return m_conn.Execute(QStringLiteral("INSERT INTO G (X) VALUES (1);")); }

    QString GetTypeName() const override { return QStringLiteral("SQLiteTest"); }
    QString GetConnectionText() const override { return m_path; }

    // The three counters go up before the connection answers, so they count attempts: a refused
    // begin or commit is counted too.
    bool BeginTransaction() override
    {
        ++begins;
        return m_conn.BeginWrite();
    }
    bool CommitTransaction() override
    {
        ++commits;
        return m_conn.Commit();
    }
    bool RollbackTransaction() override
    {
        ++rollbacks;
        return m_conn.Rollback();
    }
    bool IsInTransaction() override { return m_conn.IsInTransaction(); }
    // There is one mark for the whole back end, not one per scope, so scopes nested on the same
    // object can share it.
    void SetTransactionFailed(bool failed) override { m_failed = failed; }
    bool IsTransactionFailed() const override { return m_failed; }

    // Repeating a stored value breaks the UNIQUE constraint and returns false. SQLite undoes just
    // that statement then; an open transaction stays open with its earlier rows.
    bool Insert(int value)
    {
        const std::int32_t v = value;
        return m_conn.ExecuteBound(QStringLiteral("INSERT INTO T (V) VALUES (?);"), {SqlBind(v)});
    }

    int begins = 0;
    int commits = 0;
    int rollbacks = 0;

private:
    CSqliteDb m_conn;
    QString m_path;
    bool m_failed = false;
};

// m_db is declared last and so destroyed first: its connection is closed while the sink still
// exists and before the temporary directory is removed.
class DbTransactionSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("tx.wqd"));
        m_db = std::make_unique<SqliteTxDb>(m_path, &m_sink);
        ASSERT_TRUE(m_db->Create());
    }

    // Rows that another connection sees: only committed work.
    int StoredRows()
    {
        CSqliteDb reader(&m_sink);
        // A failed open or query gives -1, which cannot be mistaken for an empty table.
        if (!reader.Open(m_path, -1))
            return -1;
        std::int32_t count = -1;
        if (!reader.SelectOne(QStringLiteral("SELECT COUNT(*) FROM T;"), {SqlBind(count)}))
            return -1;
        return count;
    }

    // Both ends are included. A failed ASSERT leaves this helper only; the calling test runs on
    // with the failure recorded.
    void InsertRange(int from, int to)
    {
        for (int v = from; v <= to; ++v)
            ASSERT_TRUE(m_db->Insert(v)) << v;
    }

    QTemporaryDir m_dir;
    QString m_path;
    CollectingSink m_sink;
    std::unique_ptr<SqliteTxDb> m_db;
};

TEST_F(DbTransactionSqlite, NestedScopesBeginAndCommitOnce)
{
    {
        CDbTransaction outer(m_db.get());
        EXPECT_TRUE(m_db->IsInTransaction());
        InsertRange(1, 2);
        {
            CDbTransaction inner(m_db.get());
            InsertRange(3, 4);
        }
        EXPECT_TRUE(m_db->IsInTransaction());
        EXPECT_EQ(m_db->commits, 0);
        // The four rows are written but not committed, so the second connection counts 0, and the
        // end of the inner scope has not changed that.
        EXPECT_EQ(StoredRows(), 0);
    }
    EXPECT_FALSE(m_db->IsInTransaction());
    EXPECT_EQ(m_db->begins, 1);
    EXPECT_EQ(m_db->commits, 1);
    EXPECT_EQ(m_db->rollbacks, 0);
    EXPECT_EQ(StoredRows(), 4);
}

// A scope inside a transaction that its caller opened leaves the end to it.
TEST_F(DbTransactionSqlite, CommitsOnlyWhatItBegan)
{
    ASSERT_TRUE(m_db->BeginTransaction());
    {
        CDbTransaction scope(m_db.get());
        InsertRange(1, 3);
    }
    EXPECT_TRUE(m_db->IsInTransaction());
    EXPECT_EQ(m_db->commits, 0);
    EXPECT_EQ(StoredRows(), 0);
    ASSERT_TRUE(m_db->CommitTransaction());
    EXPECT_EQ(StoredRows(), 3);
}

// Five rows meant to be one change; the third write fails on the unique value.
// Reported: nothing is stored. Not reported: the scope keeps the work done up
// to the failure, for the callers that rely on that.
TEST_F(DbTransactionSqlite, FailedWriteRollsBackOnlyWhenReported)
{
    struct Case {
        const char* name;
        bool report;
        bool inner;
        int stored;
    };
    const Case cases[] = {
        {"reported", true, false, 0},
        {"reported in an inner scope", true, true, 0},
        {"not reported", false, false, 2},
    };
    int nextFree = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_db->Insert(nextFree));  // the row the failing write repeats
        // Counted after the row to be repeated is in, so the difference at the end covers the
        // scope's own rows alone.
        const int before = StoredRows();
        m_db->rollbacks = 0;
        {
            CDbTransaction outer(m_db.get());
            auto writeFive = [&](CDbTransaction& scope) {
                // In the first case these are 101, 102, 100, 103, 104. The third repeats the row
                // stored above, so two writes succeed and the last two are not tried.
                const int values[] = {nextFree + 1, nextFree + 2, nextFree, nextFree + 3, nextFree + 4};
                for (int v : values) {
                    const bool ok = m_db->Insert(v);
                    // Both branches stop at the first failure. The difference is that Check tells
                    // the scope about it, while a plain look at ok leaves the scope unaware, and
                    // it then commits the two rows.
                    if (c.report ? !scope.Check(ok) : !ok)
                        return;
                }
            };
            if (c.inner) {
                CDbTransaction inner(m_db.get());
                writeFive(inner);
            } else {
                writeFive(outer);
            }
            // Asked of the outer scope even where the inner one was told, because the failure has
            // to reach the scope that ends the transaction.
            EXPECT_EQ(outer.IsFailed(), c.report);
        }
        nextFree += 10;
        EXPECT_FALSE(m_db->IsInTransaction());
        EXPECT_EQ(m_db->rollbacks, c.report ? 1 : 0);
        EXPECT_EQ(StoredRows() - before, c.stored);
    }
    EXPECT_FALSE(m_sink.texts.isEmpty());  // the connection reported each failed insert
}

TEST_F(DbTransactionSqlite, ExceptionRollsBackAlsoThroughInnerScope)
{
    struct Case {
        const char* name;
        bool throwInInner;
        bool catchInOuter;
    };
    const Case cases[] = {
        {"thrown in the scope", false, false},
        {"thrown through an inner scope", true, false},
        {"caught between inner and outer", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_db->rollbacks = 0;
        m_db->commits = 0;
        try {
            CDbTransaction outer(m_db.get());
            // The same values serve all three cases. That works only because the rollback removes
            // them; a leftover row would break the unique column in the next case.
            InsertRange(1, 2);
            try {
                CDbTransaction inner(m_db.get());
                InsertRange(3, 3);
                if (c.throwInInner)
                    throw std::runtime_error("inner");
            } catch (const std::runtime_error&) {
                // In the second case the exception goes on through the outer scope. In the third
                // it ends here and the outer scope closes normally, yet it must still roll back,
                // since the inner scope's work was cut off.
                if (!c.catchInOuter)
                    throw;
            }
            if (!c.throwInInner)
                throw std::runtime_error("outer");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(m_db->IsInTransaction());
        EXPECT_EQ(m_db->rollbacks, 1);
        EXPECT_EQ(m_db->commits, 0);
        EXPECT_EQ(StoredRows(), 0);
    }
    // The failure mark does not outlive its transaction.
    {
        CDbTransaction scope(m_db.get());
        InsertRange(1, 1);
        EXPECT_FALSE(scope.IsFailed());
    }
    EXPECT_EQ(StoredRows(), 1);
}

TEST_F(DbTransactionSqlite, CommitAndRestartWithoutTransactionDoesNothing)
{
    ASSERT_TRUE(m_db->Insert(1));
    m_db->begins = 0;
    m_db->commits = 0;
    // The database is not open for a transaction, so this scope begins none.
    SqliteTxDb closed(m_dir.filePath(QStringLiteral("never.wqd")), &m_sink);
    {
        CDbTransaction scope(&closed);
        EXPECT_FALSE(closed.IsInTransaction());
        // Must neither commit nor begin, as no transaction is open. If it did, the counts below
        // would be 2 instead of 1.
        scope.CommitAndRestart();
    }
    EXPECT_EQ(closed.begins, 1);   // the scope's own attempt
    EXPECT_EQ(closed.commits, 1);  // its closing commit, which finds nothing
    EXPECT_EQ(closed.rollbacks, 0);
    EXPECT_EQ(StoredRows(), 1);
}

TEST_F(DbTransactionSqlite, CommitAndRestartInInnerScopeCommitsAndReopens)
{
    {
        CDbTransaction outer(m_db.get());
        InsertRange(1, 2);
        {
            CDbTransaction inner(m_db.get());
            InsertRange(3, 3);
            // Commits rows 1 to 3, although an outer scope began the transaction, and opens a new
            // one that the outer scope will end.
            inner.CommitAndRestart();
            EXPECT_TRUE(m_db->IsInTransaction());
            EXPECT_EQ(StoredRows(), 3);
            InsertRange(4, 5);
        }
        // Rows 4 and 5 are still pending: the inner scope does not commit the transaction that its
        // own restart opened.
        EXPECT_EQ(StoredRows(), 3);
    }
    EXPECT_EQ(m_db->begins, 2);
    EXPECT_EQ(m_db->commits, 2);
    EXPECT_EQ(StoredRows(), 5);
}

// A failed stage is not committed by the restart; the stages before it stay.
TEST_F(DbTransactionSqlite, CommitAndRestartKeepsFailedStageForRollback)
{
    {
        CDbTransaction scope(m_db.get());
        InsertRange(1, 2);
        scope.CommitAndRestart();
        InsertRange(3, 4);
        scope.SetFailed();
        scope.CommitAndRestart();
        EXPECT_TRUE(scope.IsFailed());
    }
    EXPECT_EQ(m_db->rollbacks, 1);
    EXPECT_EQ(StoredRows(), 2);
}

// The scope's own commit: its result is what the operation returns.
TEST_F(DbTransactionSqlite, CommitReportsWhetherTheChangeIsStored)
{
    // committed is the expected result of the scope's Commit, stored the number of rows left once
    // the outer scope has ended too.
    struct Case {
        const char* name;
        bool inner;        // Commit of a scope inside an open transaction
        bool markFailed;
        bool spoilCommit;  // the library refuses the commit
        bool committed;
        int stored;
    };
    const Case cases[] = {
        {"clean", false, false, false, true, 2},
        {"marked failed", false, true, false, false, 0},
        {"commit refused", false, false, true, false, 0},
        {"inner, clean", true, false, false, true, 2},
        {"inner, marked failed", true, true, false, false, 0},
    };
    int next = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = StoredRows();
        m_db->commits = 0;
        m_db->rollbacks = 0;
        bool committed = false;
        {
            CDbTransaction outer(m_db.get());
            auto write = [&](CDbTransaction& scope) {
                InsertRange(next, next + 1);
                if (c.spoilCommit) {
                    ASSERT_TRUE(m_db->SpoilCommit());
                }
                if (c.markFailed)
                    scope.SetFailed();
                committed = scope.Commit();
                EXPECT_FALSE(scope.Commit()) << "a scope ends once";
            };
            if (c.inner) {
                CDbTransaction inner(m_db.get());
                write(inner);
                // For an inner scope, true from Commit means that nothing has failed so far. The
                // rows are stored when the outer scope commits at its closing brace.
                EXPECT_TRUE(m_db->IsInTransaction()) << "the inner scope leaves the end to the outer one";
            } else {
                write(outer);
                // SQLite keeps a transaction open when a deferred key refuses the commit, so in
                // that case the scope must have rolled back as well.
                EXPECT_FALSE(m_db->IsInTransaction());
                // A refused commit was still attempted and counts 1; a scope marked as failed does
                // not try and counts 0.
                EXPECT_EQ(m_db->commits, c.spoilCommit || !c.markFailed ? 1 : 0);
            }
        }
        next += 10;
        EXPECT_EQ(committed, c.committed);
        EXPECT_FALSE(m_db->IsInTransaction());
        EXPECT_EQ(StoredRows() - before, c.stored);
    }
}

// A stage whose commit fails is taken back with every later one; the stages
// committed before it stay.
TEST_F(DbTransactionSqlite, CommitAndRestartReportsARefusedCommit)
{
    // Starts as true so that the false expected at the end can only come from Commit.
    bool committed = true;
    {
        CDbTransaction scope(m_db.get());
        InsertRange(1, 2);
        EXPECT_TRUE(scope.CommitAndRestart());
        InsertRange(3, 4);
        ASSERT_TRUE(m_db->SpoilCommit());
        EXPECT_FALSE(scope.CommitAndRestart());
        EXPECT_TRUE(scope.IsFailed());
        // These inserts still succeed after the refused commit, but they belong to the failed
        // work: of rows 1 to 6, only 1 and 2 remain.
        InsertRange(5, 6);
        committed = scope.Commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_FALSE(m_db->IsInTransaction());
    EXPECT_EQ(StoredRows(), 2);
}

}  // namespace
