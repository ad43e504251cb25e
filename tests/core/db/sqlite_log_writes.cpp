#include "support/DbTestSupport.h"

#include "db/SqliteDb.h"
#include "db/SqliteLogVfs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dbtest::RecordingSink;

// Rows of 3 000-byte blobs: every row takes a page of its own, so a transaction
// of 200 rows logs several gathered writes' worth of frames.
constexpr int kBlobBytes = 3000;

bool InsertRows(CSqliteDb& db, int first, int count)
{
    const QByteArray blob(kBlobBytes, 'x');
    for (int i = first; i < first + count; ++i) {
        const std::int32_t id = i;
        if (!db.ExecuteBound(QStringLiteral("INSERT INTO t (ID, b) VALUES (?, ?);"),
                             {id, SqlBind::Blob(blob.constData(), kBlobBytes)}))
            return false;
    }
    return true;
}

// What another connection, with the library's own file layer, finds in the file.
struct Seen
{
    int rows = -1;
    long long bytes = -1;
    QString integrity;
};

Seen SeenByAnother(const QString& path)
{
    Seen seen;
    sqlite3* other = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(other, "SELECT COUNT(*), TOTAL(LENGTH(b)) FROM t;", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            seen.rows = sqlite3_column_int(st, 0);
            seen.bytes = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
        if (sqlite3_prepare_v2(other, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            seen.integrity = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(other);
    return seen;
}

// Below the connections of this program, as the library's default: counts the
// writes that reach a log file, whatever the layers above it make of them.
std::atomic<int> g_logWrites{0};
std::atomic<int> g_largestLogWrite{0};
sqlite3_vfs* g_system = nullptr;
const sqlite3_io_methods* g_systemLogMethods = nullptr;
sqlite3_io_methods g_countingLogMethods;
sqlite3_vfs g_counting;

int CountingWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    ++g_logWrites;
    g_largestLogWrite = std::max(g_largestLogWrite.load(), amount);
    return g_systemLogMethods->xWrite(file, data, amount, offset);
}

int CountingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    const int rc = g_system->xOpen(g_system, name, file, flags, outFlags);
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && file->pMethods) {
        g_systemLogMethods = file->pMethods;
        g_countingLogMethods = *file->pMethods;
        g_countingLogMethods.xWrite = CountingWrite;
        file->pMethods = &g_countingLogMethods;
    }
    return rc;
}

// Set up before any test, so that the connections' layer is made over it.
class CountingLayer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_system = sqlite3_vfs_find(nullptr);
        ASSERT_NE(g_system, nullptr);
        g_counting = *g_system;
        g_counting.zName = "counting";
        g_counting.xOpen = CountingOpen;
        ASSERT_EQ(sqlite3_vfs_register(&g_counting, 1), SQLITE_OK);
        ASSERT_NE(CSqliteLogVfs::Name(), nullptr);
    }
};
const auto* const g_countingLayer = ::testing::AddGlobalTestEnvironment(new CountingLayer);

class SqliteLogWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("log.wqd"));
    }
    // A new file with table t, open on db.
    void Create(CSqliteDb& db)
    {
        ASSERT_TRUE(db.CreateDbFile(path));
        ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, b BLOB);")));
    }

    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
};

TEST_F(SqliteLogWritesTest, TheLogsFramesGoOutInGatheredWrites)
{
    CSqliteDb db(&sink);
    Create(db);
    ASSERT_TRUE(db.BeginWrite());
    ASSERT_TRUE(InsertRows(db, 1, 200));
    g_logWrites = 0;
    g_largestLogWrite = 0;
    ASSERT_TRUE(db.Commit());
    // About 200 frames of a header and a page each: 400 writes one by one.
    EXPECT_GT(g_logWrites, 2);
    EXPECT_LT(g_logWrites, 40) << g_logWrites;
    EXPECT_GT(g_largestLogWrite, 24 + 4096);
    EXPECT_LE(g_largestLogWrite, CSqliteLogVfs::kGatherBytes);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

TEST_F(SqliteLogWritesTest, ACommitIsInTheFileWhenItReturns)
{
    CSqliteDb db(&sink);
    Create(db);
    ASSERT_TRUE(db.BeginWrite());
    ASSERT_TRUE(InsertRows(db, 1, 200));
    ASSERT_TRUE(db.Commit());
    // Nothing more on the writer: the other connection reads the log's frames
    // through its own file handle.
    const Seen seen = SeenByAnother(path);
    EXPECT_EQ(seen.rows, 200);
    EXPECT_EQ(seen.bytes, 200LL * kBlobBytes);
    EXPECT_EQ(seen.integrity, QStringLiteral("ok"));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

TEST_F(SqliteLogWritesTest, AKilledWriterKeepsWhatItCommitted)
{
    {
        CSqliteDb db(&sink);
        Create(db);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child ends by the signal only: never back into the test runner.
        CSqliteDb db(nullptr);
        const bool ok = db.Open(path, -1) && db.BeginWrite() && InsertRows(db, 1, 200) && db.Commit() &&
                        db.BeginWrite() && InsertRows(db, 201, 100);
        if (!ok)
            _exit(3);
        kill(getpid(), SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before its kill, exit " << WEXITSTATUS(status);
    const Seen seen = SeenByAnother(path);
    EXPECT_EQ(seen.rows, 200) << "the committed rows, and none of the open transaction";
    EXPECT_EQ(seen.bytes, 200LL * kBlobBytes);
    EXPECT_EQ(seen.integrity, QStringLiteral("ok"));
}

TEST_F(SqliteLogWritesTest, ATransactionLargerThanTheCacheReadsItsLoggedPagesBack)
{
    // With a cache of 8 pages the transaction's pages go to the log before its
    // end, and the update then reads them back from there.
    struct Case
    {
        bool commit;
        int rows;
    };
    for (const Case c : {Case{true, 301}, Case{false, 1}}) {
        SCOPED_TRACE(c.commit ? "commit" : "rollback");
        QFile::remove(path);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        CSqliteDb db(&sink);
        Create(db);
        ASSERT_TRUE(db.Execute(QStringLiteral("PRAGMA cache_size = 8;")));
        ASSERT_TRUE(db.BeginWrite());
        ASSERT_TRUE(InsertRows(db, 1, 1));
        ASSERT_TRUE(db.Commit());
        ASSERT_TRUE(db.BeginWrite());
        ASSERT_TRUE(InsertRows(db, 2, 300));
        ASSERT_TRUE(db.Execute(QStringLiteral("UPDATE t SET b = zeroblob(3000) WHERE ID % 2 = 0;")));
        std::int32_t zeroed = 0;
        ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT COUNT(*) FROM t WHERE b = zeroblob(3000);"), {zeroed}));
        EXPECT_EQ(zeroed, 150);
        if (c.commit)
            ASSERT_TRUE(db.Commit());
        else
            ASSERT_TRUE(db.Rollback());
        const Seen seen = SeenByAnother(path);
        EXPECT_EQ(seen.rows, c.rows);
        EXPECT_EQ(seen.bytes, c.rows * static_cast<long long>(kBlobBytes));
        EXPECT_EQ(seen.integrity, QStringLiteral("ok"));
        db.Close();
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

TEST_F(SqliteLogWritesTest, AnExistingFileKeepsItsOwnTextEncoding)
{
    sqlite3* maker = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &maker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(maker, "CREATE TABLE n (v TEXT); INSERT INTO n VALUES ('Ölpumpe');", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(maker);
    CSqliteDb db(&sink);
    ASSERT_TRUE(db.Open(path, -1));
    QString encoding;
    QString value;
    ASSERT_TRUE(db.SelectOne(QStringLiteral("PRAGMA encoding;"), {encoding}));
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT v FROM n;"), {value}));
    EXPECT_EQ(encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(value, QStringLiteral("Ölpumpe"));
}

} // namespace
