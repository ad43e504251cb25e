/*
 * Runs a SQLite connection class against real files in a temporary folder and compares its
 * results, the files it leaves and the text of its error reports with fixed expectations. The
 * shared fixture hands each of its tests a freshly made, open database whose reports go to a
 * recording sink. An empty sink at the end of a test therefore shows that its calls reported
 * nothing, and tests that provoke failures clear the sink between cases so that each report can be
 * counted. Reports start with a time stamp, which is cut off before comparing unless the clock is
 * fixed. Further connections on the same sink stand for other users of the file.
 */
#include "support/DbTestSupport.h"
#include "support/FullDisc.h"

#include "db/SqliteDb.h"
#include "model/dbinterface/DbError.h"
#include "common/SDStructure.h"
#include "common/TimeValue.h"
#include "platform/Clock.h"
#include "platform/InfoWnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using dbtest::RecordingSink;

// Keeps texts and percentages in the order they arrive, so a test can compare the whole sequence.
// Calls to SetTextAndProgress or SetCaption leave no trace here.
class RecordingWindow : public I_InfoWnd
{
public:
    void SetText(const QString& text) override { texts.append(text); }
    void SetProgress(double percent) override { progress.push_back(percent); }
    void SetTextAndProgress(const QString& text, double percent) override {}
    void SetCaption(const QString&) override {}
    QStringList texts;
    std::vector<double> progress;
};

class TestRecord : public ISDStructure
{
public:
    // The body runs after count and name have been constructed, so they can be declared to the
    // base. A virtual call in a constructor reaches this class's own DeclareMembers, not an
    // override in a class derived from it.
    TestRecord() : ISDStructure(QStringLiteral("TestRecord")) { DeclareMembers(); }
    std::int32_t count;
    QString name;

protected:
    void DeclareMembers() override
    {
        AddInt(QStringLiteral("count"), count, 7);
        AddText(QStringLiteral("name"), name);
    }
};

// Text after the time stamp "yyyy/MM/dd-hh.mm.ss(zzz) - ".
QString Unstamped(const QString& text)
{
    // Compiled once and reused. "2015/03/07-09.05.09(042) - ErrCode : 1" becomes "ErrCode : 1"; a
    // text without the stamp gets a visible prefix, so that an exact or starts-with comparison
    // fails instead of hiding the missing stamp.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}\\.\\d{2}\\.\\d{2}\\(\\d{3}\\) - "));
    const auto match = stamp.match(text);
    return match.hasMatch() ? text.mid(match.capturedLength()) : QStringLiteral("<no stamp> ") + text;
}

class SqliteDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a missing
        // folder or database.
        ASSERT_TRUE(dir.isValid());
        // CreateDbFile leaves the connection open; the tests execute statements without calling
        // Open first.
        ASSERT_TRUE(db.CreateDbFile(Path()));
    }
    QString Path(const QString& name = QStringLiteral("test.wqd")) const { return dir.filePath(name); }
    // Gives an empty string when nothing was reported, so a comparison fails cleanly instead of
    // reading past the list.
    QString LastReport() const { return sink.texts.isEmpty() ? QString() : Unstamped(sink.texts.last()); }

    // The order of these members matters: they are destroyed in reverse, so the connection goes
    // first, while its sink still exists, and the folder is removed last, when this connection no
    // longer uses the file.
    QTemporaryDir dir;
    RecordingSink sink;
    CSqliteDb db{&sink};
};

TEST_F(SqliteDbTest, OpenAppliesConnectionSettingsAndUtf16Text)
{
    struct Case { const char16_t* sql; QString expected; };
    const Case cases[] = {
        {u"PRAGMA encoding;", QStringLiteral("UTF-16le")},
        {u"PRAGMA journal_mode;", QStringLiteral("wal")},
        {u"PRAGMA synchronous;", QStringLiteral("1")},
        {u"PRAGMA temp_store;", QStringLiteral("2")},
        // No library time-out: the connection's own handler waits the busy limit.
        {u"PRAGMA busy_timeout;", QStringLiteral("0")},
    };
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, v TEXT);")));
    for (const Case& c : cases) {
        // A new string for each case, so a read that delivers nothing cannot pass with the
        // previous case's value.
        QString value;
        EXPECT_TRUE(db.SelectOne(QString::fromUtf16(c.sql), {value})) << QString::fromUtf16(c.sql).toStdString();
        EXPECT_EQ(value, c.expected) << QString::fromUtf16(c.sql).toStdString();
    }
    EXPECT_EQ(db.GetBusyLimitMs(), 30000);
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_EQ(db.GetFilePath(), Path());
}

TEST_F(SqliteDbTest, FileErrorsAreReported)
{
    CSqliteDb other(&sink);
    const QString missing = Path(QStringLiteral("missing.wqd"));
    EXPECT_FALSE(other.Open(missing, 30000));
    EXPECT_EQ(LastReport(), QStringLiteral("File does not exist"));
    // SQLite is able to create a missing file while opening it; a mistyped path must not leave an
    // empty database behind.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(other.IsOpen());

    // The fixture's own database is at this path, so creating must refuse it and not overwrite it.
    EXPECT_FALSE(other.CreateDbFile(Path()));
    EXPECT_EQ(LastReport(), QStringLiteral("File exists already"));
}

// A file that cannot be made is one report naming the path and the reason,
// and nothing is left where it was to be: also on a full disc, where the file
// itself can be made but not its first page.
TEST_F(SqliteDbTest, AFileThatCannotBeMadeSaysWhereAndWhyAndLeavesNothing)
{
    {
        // An ordinary file that one case uses as if it were a folder in its path.
        QFile plain(Path(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("not a folder");
    }
    testsupport::FullDisc full;
    ASSERT_TRUE(full.Make(Path(QStringLiteral("full"))));
    // Each case fails at a different point: the folder is absent, a path component is no folder,
    // the name is too long (256 + 4 = 260 characters, where common Linux file systems allow 255
    // bytes), or writing finds no space. The first three reasons are the system's texts, the last
    // is SQLite's.
    const struct
    {
        const char* what;
        QString path;
        QString reason;
    } cases[] = {
        {"missing folder", Path(QStringLiteral("no/such/folder.wqd")), QStringLiteral("No such file or directory")},
        {"through a plain file", Path(QStringLiteral("plain/Plant.wqd")), QStringLiteral("Not a directory")},
        {"a name of 260 characters", Path(QString(256, QLatin1Char('n')) + QStringLiteral(".wqd")),
         QStringLiteral("File name too long")},
        {"a full disc", Path(QStringLiteral("full/Plant.wqd")), QStringLiteral("database or disk is full")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // path would not be taken for a placeholder.
        const QString expected = QStringLiteral("Can't create file %1: %2").arg(c.path, c.reason);
        // To the sink, once.
        sink.texts.clear();
        CSqliteDb other(&sink);
        EXPECT_FALSE(other.CreateDbFile(c.path));
        ASSERT_EQ(sink.texts.size(), 1) << sink.texts.join(" | ").toStdString();
        EXPECT_EQ(LastReport(), expected);
        EXPECT_FALSE(other.IsOpen());
        // Or to the caller, who says it in its own words.
        sink.texts.clear();
        QString reason;
        // With a reason pointer the same text goes to the caller and the sink stays empty, so a
        // failure is never told twice. The call reuses the object whose first attempt failed,
        // which must not disturb the second.
        EXPECT_FALSE(other.CreateDbFile(c.path, &reason));
        EXPECT_EQ(reason, expected);
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(" | ").toStdString();
        // The empty suffix checks the database file itself; the others are the side files SQLite
        // may put next to it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(c.path + QLatin1String(suffix))) << suffix;
    }
}

// A copy that fails says why: the reason is the copy's, not the source
// connection's "not an error".
TEST_F(SqliteDbTest, AFailedCopyGivesItsReason)
{
    const QString text = Path(QStringLiteral("notes.wqd"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A full 4096 bytes without SQLite's header, so the content is recognised as foreign once
        // it is read.
        file.write(QByteArray(4096, 'x'));
    }
    CSqliteDb foreign(&sink);
    // Opening succeeds because SQLite does not read the header until the file is first used. The
    // error therefore appears in the copy, which is the step under test.
    ASSERT_TRUE(foreign.Open(text, 30000));
    sink.texts.clear();
    const QString target = Path(QStringLiteral("copy.wqd"));
    EXPECT_FALSE(foreign.CopyDatabaseTo(target));
    const QString report = LastReport();
    EXPECT_TRUE(report.contains("Failed to copy the database to " + target)) << report.toStdString();
    EXPECT_TRUE(report.contains("file is not a database")) << report.toStdString();
    EXPECT_FALSE(report.contains("not an error")) << report.toStdString();
}

TEST_F(SqliteDbTest, BoundValuesRoundTrip)
{
    ASSERT_TRUE(db.Execute(QStringLiteral(
        "CREATE TABLE v (ID INTEGER PRIMARY KEY ASC, i INTEGER, r REAL, t TEXT, b BLOB, d DATETIME, x TEXT);")));
    std::int32_t i = -123456;
    // One third has no exact binary form, so any detour through decimal text with too few digits
    // would change its bits. The check below compares bytes for that reason.
    double r = 1.0 / 3.0;
    // Quotes and percent signs would do damage if the value were pasted into the SQL or used as a
    // format string; the other characters need real Unicode handling.
    QString t = QStringLiteral("Ölpumpe 'A' \"B\" 50%% ✓");
    // Starts with a zero byte, so the length has to come from the given size and not from a
    // terminator.
    const unsigned char blob[5] = {0, 1, 0xFE, 0xFF, 0x80};
    DbTimestamp d = TimeValueToTimestamp(5.0e11 + 42.0);
    TestRecord rec;
    rec.count = 99;
    rec.name = QStringLiteral("<tag> & text");
    ASSERT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO v (i, r, t, b, d, x) VALUES (?, ?, ?, ?, ?, ?);"),
                                {i, r, t, SqlBind::Blob(blob, 5), d, rec}));
    EXPECT_EQ(db.GetLastInsertRowId(), 1);

    std::int32_t i2 = 0;
    double r2 = 0;
    QString t2;
    unsigned char b2[8];
    // The buffer is larger than the stored value: 5 bytes are filled, and the pattern in the
    // remaining 3 shows whether the read touched them.
    std::memset(b2, 0xAA, sizeof b2);
    DbTimestamp d2{};
    TestRecord rec2;
    // The text is bound again as a search value, so the row is found only if both bindings produce
    // the same text.
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT i, r, t, b, d, x FROM v WHERE t = ?;"),
                             {i2, r2, t2, SqlBind::Blob(b2, 8), d2, rec2}, {t}));
    EXPECT_EQ(i2, i);
    EXPECT_EQ(std::memcmp(&r2, &r, sizeof r), 0);
    EXPECT_EQ(t2, t);
    EXPECT_EQ(std::memcmp(b2, blob, 5), 0);
    EXPECT_EQ(b2[5], 0xAA) << "bytes past the column are left as they were";
    EXPECT_EQ(TimestampToTimeValue(d2), TimestampToTimeValue(d));
    EXPECT_EQ(rec2.count, 99);
    EXPECT_EQ(rec2.name, rec.name);

    // Date-time columns hold numeric time values, not date texts.
    double stored = 0;
    // DATETIME gives the column numeric affinity, under which SQLite may store a whole number such
    // as 500000000042 as an integer; both types are accepted. If a date text had been stored, no
    // row would match and SelectOne would fail.
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT d FROM v WHERE typeof(d) IN ('real', 'integer');"), {stored}));
    EXPECT_EQ(stored, 5.0e11 + 42.0);
}

TEST_F(SqliteDbTest, ResultEdgeCases)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE v (ID INTEGER PRIMARY KEY ASC, a INTEGER, b INTEGER, c TEXT);")));
    std::int32_t a = 1, b = 2;
    QString c = QStringLiteral("kept");
    // A null pointer ends the parameters: c stays NULL.
    ASSERT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO v (a, b, c) VALUES (?, ?, ?);"),
                                {a, b, SqlBind(nullptr, 0, SqlBindType::Text), c}));
    // Starts with a value, so the check for an empty string proves that reading NULL clears the
    // target and does not merely skip it.
    QString text = QStringLiteral("old");
    std::int32_t a2 = 0, b2 = 0;
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT a, b, c FROM v;"), {a2, b2, text}));
    EXPECT_EQ(a2, 1);
    EXPECT_EQ(b2, 2);
    EXPECT_TRUE(text.isEmpty()) << "NULL text reads as an empty string";

    // An unknown type leaves the parameter NULL and the binding goes on.
    ASSERT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO v (a, b, c) VALUES (?, ?, ?);"),
                                {a, SqlBind(&b, 4, static_cast<SqlBindType>(9)), c}));
    // The second insert got ID 2. Finding 'kept' in c shows that the parameter after the unknown
    // type was still bound to its own position.
    std::int32_t nulls = 0;
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT COUNT(*) FROM v WHERE ID = 2 AND b IS NULL AND c = 'kept';"), {nulls}));
    EXPECT_EQ(nulls, 1);

    // SelectOne without a row fails silently.
    EXPECT_FALSE(db.SelectOne(QStringLiteral("SELECT a FROM v WHERE ID = 99;"), {a2}));
    EXPECT_TRUE(sink.texts.isEmpty());
}

// ErrCode 100 is SQLITE_ROW: the statement ran and delivered a row. Execute accepts that, while
// ExecuteBound takes it as a failure, so it suits only statements that return nothing.
TEST_F(SqliteDbTest, ExecuteAcceptsRowsExecuteBoundDoesNot)
{
    EXPECT_TRUE(db.Execute(QStringLiteral("SELECT 1;")));
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_FALSE(db.ExecuteBound(QStringLiteral("SELECT 1;"), {}));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(LastReport().startsWith(QStringLiteral("ErrCode : 100\n\nErr put data\n\n"))) << LastReport().toStdString();
}

TEST_F(SqliteDbTest, FailuresReachTheSinkWithStampCodeAndText)
{
    // With the time fixed, the stamp can be compared exactly, including its padding: month 3 gives
    // 03 and millisecond 42 gives 042.
    platform::SetClockOverride([] {
        platform::LocalDateTime t;
        t.year = 2015, t.month = 3, t.day = 7, t.hour = 9, t.minute = 5, t.second = 9, t.millisecond = 42;
        return t;
    });
    // The percent sign followed by d is valid SQL, a remainder of two operands, and has to reach
    // the report unchanged; formatting the text on the way would alter it.
    const QString bad = QStringLiteral("SELECT 100%d FROM nowhere;");
    EXPECT_FALSE(db.Execute(bad));
    // Taken out before the first ASSERT, which would leave the function and carry the fixed time
    // into later tests.
    platform::SetClockOverride({});
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_EQ(sink.texts[0], QStringLiteral("2015/03/07-09.05.09(042) - ErrCode : 1\n\n") + bad +
                                 QStringLiteral("\n\nno such table: nowhere"));

    struct Case { const char* what; std::function<bool()> run; QString start; };
    std::int32_t v = 0;
    // Each entry returns false when the call fails as expected. The first two fail while
    // compiling. The third compiles but fails on execution, because the smallest 64-bit integer
    // has no positive counterpart for abs. The last turns its result round: code 6 lies just past
    // the known codes 0 to 5 and must give an empty name.
    const std::vector<Case> cases = {
        {"SelectOne compile", [&] { return db.SelectOne(QStringLiteral("SELEC 1;"), {v}); }, QStringLiteral("ErrCode : 1\n\nSELEC 1;\n\n")},
        {"ExecuteBound compile", [&] { return db.ExecuteBound(QStringLiteral("INSERT INTO x VALUES (?);"), {v}); }, QStringLiteral("ErrCode : 1\n\nINSERT INTO x VALUES (?);\n\n")},
        {"SelectRows step", [&] { int n = 5; return db.SelectRows(QStringLiteral("SELECT abs(-9223372036854775807 - 1);"), n, 4, nullptr, {}, {v}); }, QStringLiteral("ErrCode : 1\n\nSELECT abs(")},
        {"unknown column type", [&] { return !db.GetSqlColumnType(6).isEmpty(); }, QStringLiteral("Error -> sqlite - unknown ColType : 6")},
    };
    for (const Case& c : cases) {
        sink.texts.clear();
        EXPECT_FALSE(c.run()) << c.what;
        ASSERT_EQ(sink.texts.size(), 1) << c.what;
        EXPECT_TRUE(LastReport().startsWith(c.start)) << c.what << ": " << LastReport().toStdString();
    }
}

TEST_F(SqliteDbTest, SelectRowsCountsStrideAndProgress)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE r (ID INTEGER PRIMARY KEY ASC, v REAL, t TEXT);")));
    ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN TRANSACTION;")));
    // Value and text are both derived from the ID, so any row read back can be checked from its ID
    // alone: row 17 holds 8.5 and "17".
    for (std::int32_t k = 1; k <= 45; ++k) {
        double v = k * 0.5;
        QString t = QString::number(k);
        ASSERT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO r (ID, v, t) VALUES (?, ?, ?);"), {k, v, t}));
    }
    ASSERT_TRUE(db.Execute(QStringLiteral("COMMIT;")));

    struct Row { std::int32_t id; double v; QString t; };
    struct Case { int asked; const char* where; int expected; };
    // The count goes in as the number of rows wanted and comes back as the number read. Asking for
    // 20 where only IDs 44 and 45 match gives 2, and a negative count reads nothing and gives 0.
    const Case cases[] = {{0, "", 0}, {3, "", 3}, {20, " WHERE ID > 43", 2}, {-1, "", 0}, {45, "", 45}};
    for (const Case& c : cases) {
        // Holds at least one element, because rows[0] is named in the call even when 0 or -1 rows
        // are asked for.
        std::vector<Row> rows(std::max(c.asked, 1), Row{-1, -1, QStringLiteral("x")});
        int count = c.asked;
        RecordingWindow window;
        const QString sql = QStringLiteral("SELECT ID, v, t FROM r%1 ORDER BY ID;").arg(QLatin1String(c.where));
        // The targets name the fields of the first element only; sizeof(Row) is the distance to
        // the same fields of the next one. The elements must exist beforehand, since a QString
        // field is assigned to and not constructed.
        ASSERT_TRUE(db.SelectRows(sql, count, sizeof(Row), &window, QStringLiteral("Reading"),
                                  {rows[0].id, rows[0].v, rows[0].t}, 10.0, 30.0)) << c.asked;
        EXPECT_EQ(count, c.expected) << c.asked;
        EXPECT_EQ(window.texts, QStringList{QStringLiteral("Reading")});
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(rows[k].v, rows[k].id * 0.5);
            EXPECT_EQ(rows[k].t, QString::number(rows[k].id));
        }
        if (c.asked == 45) {
            EXPECT_EQ(rows[44].id, 45);
            // Progress runs from 10 to 30 and is told at rows 0, 20 and 40: 10, then 10 + 20/45 *
            // 20 = 18.9, then 27.8. The end value 30 is not sent, so a caller must not wait for
            // it.
            EXPECT_EQ(window.progress, (std::vector<double>{10.0, 10.0 + 20.0 / 45 * 20, 10.0 + 40.0 / 45 * 20}));
        }
        if (c.asked == 0) {
            EXPECT_TRUE(window.progress.empty());
        }
    }

    // Parameters of a read.
    std::int32_t id = 0;
    QString wanted = QStringLiteral("17");
    int count = 1;
    // With one row wanted, no second element is ever addressed and the stride can be 0. The last
    // list holds the values for the question marks, apart from the list of targets.
    ASSERT_TRUE(db.SelectRows(QStringLiteral("SELECT ID FROM r WHERE t = ?;"), count, 0, nullptr, {}, {id}, 0, 100, {wanted}));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(id, 17);
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(SqliteDbTest, TransactionsCommitAndRollBack)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, v INTEGER);")));
    struct Case { const char* end; std::int32_t rowsAfter; };
    // The rollback comes first, while the table is empty, so 0 rows afterwards means its inserts
    // are gone; the commit then adds exactly 2.
    const Case cases[] = {{"ROLLBACK;", 0}, {"COMMIT;", 2}};
    for (const Case& c : cases) {
        ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN TRANSACTION;")));
        // The transaction was begun with plain SQL, so the state has to follow the connection
        // itself and not just calls of BeginWrite.
        EXPECT_TRUE(db.IsInTransaction());
        for (std::int32_t v : {1, 2})
            ASSERT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"), {v}));
        ASSERT_TRUE(db.Execute(QString::fromLatin1(c.end)));
        EXPECT_FALSE(db.IsInTransaction());
        std::int32_t rows = -1;
        ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT COUNT(*) FROM t;"), {rows}));
        EXPECT_EQ(rows, c.rowsAfter) << c.end;
    }
}

// With background checkpoints the library's own copy inside the commit is off,
// and the thread's copies keep the log as short as that one would: the log stops
// growing once it is copied back, across a reopen too, and no row is lost. Off
// again, the library's automatic copy is back.
TEST_F(SqliteDbTest, BackgroundCheckpointsKeepTheLogShortAndLoseNothing)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, v BLOB);")));
    constexpr int kCommits = 40;
    constexpr int kRowsPerCommit = 100;
    const QByteArray value(4000, '\x5A'); // one page or more a row
    // Switched on once, before the writes; the reopen halfway through does not set it again.
    db.SetBackgroundCheckpoints(true);
    int automatic = -1;
    ASSERT_TRUE(db.SelectOne(QStringLiteral("PRAGMA wal_autocheckpoint;"), {automatic}));
    // Zero switches off SQLite's own copy at commit; 1000 pages, checked further down, is its
    // usual threshold.
    EXPECT_EQ(automatic, 0);
    for (int c = 0; c < kCommits; ++c) {
        if (c == kCommits / 2) {
            ASSERT_TRUE(db.Close());
            ASSERT_TRUE(db.Open(Path(), -1));
        }
        ASSERT_TRUE(db.BeginWrite());
        for (int r = 0; r < kRowsPerCommit; ++r)
            ASSERT_TRUE(db.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"),
                                        {SqlBind::Blob(value.constData(), int(value.size()))}));
        ASSERT_TRUE(db.Commit());
        // Waiting after each commit makes the final size of the log independent of how the thread
        // happens to be scheduled.
        db.WaitForCheckpoint();
    }
    // Never copied, the log would hold every page written: some 4,000.
    const qint64 frame = 24 + 4096;
    // The limit is 1,400 frames, about 5.8 MB, against some 16.5 MB for a log that was never
    // copied. The size is read before Close, because SQLite normally deletes the log with the last
    // connection, and a missing file has size 0 and would pass.
    EXPECT_LT(QFileInfo(Path() + QStringLiteral("-wal")).size(), (1000 + 4 * kRowsPerCommit) * frame);
    db.SetBackgroundCheckpoints(false);
    ASSERT_TRUE(db.SelectOne(QStringLiteral("PRAGMA wal_autocheckpoint;"), {automatic}));
    EXPECT_EQ(automatic, 1000);
    ASSERT_TRUE(db.Close());

    CSqliteDb other(&sink);
    ASSERT_TRUE(other.Open(Path(), -1));
    std::int32_t rows = -1;
    // The length condition leaves out shortened values, so the count covers the content as well as
    // the number of rows: 40 * 100 = 4000.
    ASSERT_TRUE(other.SelectOne(QStringLiteral("SELECT COUNT(*) FROM t WHERE length(v) = 4000;"), {rows}));
    EXPECT_EQ(rows, kCommits * kRowsPerCommit);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

TEST_F(SqliteDbTest, SchemaHelpers)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE Tbl_A (ID INTEGER PRIMARY KEY ASC, Name TEXT, Data BLOB);")));
    EXPECT_TRUE(db.TableExists(QStringLiteral("Tbl_A")));
    EXPECT_FALSE(db.TableExists(QStringLiteral("Tbl_B")));
    // Pasted into a query between quotes, this name would make the condition true for any row; it
    // has to be treated as a plain name that does not exist.
    EXPECT_FALSE(db.TableExists(QStringLiteral("Tbl_A' OR '1'='1")));
    // Filled beforehand to show that the columns are appended; a caller who reuses a list has to
    // clear it.
    QStringList columns{QStringLiteral("before")};
    EXPECT_TRUE(db.ReadTableColumns(QStringLiteral("Tbl_A"), columns));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("before"), QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Data")}));
    QStringList none;
    // An unknown table is no error here: the call succeeds and adds nothing, so a caller tells it
    // by the empty list.
    EXPECT_TRUE(db.ReadTableColumns(QStringLiteral("Tbl_B"), none));
    EXPECT_TRUE(none.isEmpty());

    // The position in this list is the type code, so the order must stay as it is.
    const QStringList types{QStringLiteral("INTEGER PRIMARY KEY ASC"), QStringLiteral("TEXT"), QStringLiteral("INTEGER"),
                            QStringLiteral("REAL"), QStringLiteral("DATETIME"), QStringLiteral("BLOB")};
    for (int code = 0; code < types.size(); ++code)
        EXPECT_EQ(db.GetSqlColumnType(code), types[code]);
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(SqliteDbTest, ClosedConnection)
{
    ASSERT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    std::int32_t v = 0;
    // These calls fail without a report, and the sink is checked before SelectOne, which does
    // report: code 21 is SQLITE_MISUSE.
    EXPECT_FALSE(db.Execute(QStringLiteral("SELECT 1;")));
    EXPECT_FALSE(db.ExecuteBound(QStringLiteral("SELECT ?;"), {v}));
    EXPECT_FALSE(db.TableExists(QStringLiteral("t")));
    EXPECT_FALSE(db.ReadBlobToFile(QStringLiteral("t"), QStringLiteral("b"), SqlRowCondition(QStringLiteral("ID"), 1), Path(QStringLiteral("o"))));
    EXPECT_TRUE(sink.texts.isEmpty());
    EXPECT_FALSE(db.SelectOne(QStringLiteral("SELECT 1;"), {v}));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(LastReport().startsWith(QStringLiteral("ErrCode : 21\n\nSELECT 1;\n\n")));
    EXPECT_EQ(db.GetFilePath(), Path()) << "the path outlives Close";
}

TEST_F(SqliteDbTest, DeleteDbFile)
{
    // While a database is open, the call closes and deletes that one and disregards its argument.
    // Once closed, it deletes the file named, and fails if that file is already gone.
    EXPECT_TRUE(db.DeleteDbFile(QStringLiteral("/ignored/when/open")));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFile::exists(Path()));
    QFile other(Path(QStringLiteral("other.wqd")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_TRUE(db.DeleteDbFile(other.fileName()));
    EXPECT_FALSE(db.DeleteDbFile(other.fileName()));
}

TEST_F(SqliteDbTest, BlobCopiesThroughFiles)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE Tbl_Img (ID INTEGER PRIMARY KEY ASC, data BLOB);")));
    // Row 4 is the control: it must keep its value while row 3 is written again and again.
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO Tbl_Img (ID, data) VALUES (3, x'01'), (4, x'02');")));
    const SqlRowCondition row3(QStringLiteral("ID"), 3);
    // The file object closes on return, so the bytes are on file before the caller uses the path.
    auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    auto readFile = [](const QString& path) {
        QFile f(path);
        // The marker tells a missing file from an empty one, which matters for the case of size 0.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };

    for (int size : {0, 1, 4096, 10000}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // Gives 0, 239, 222 and so on. As 7919 is odd, each run of 256 bytes contains every byte
        // value, zero included, so text handling or a shifted piece would show.
        for (int k = 0; k < size; ++k)
            bytes[k] = static_cast<char>((k * 7919) & 0xFF);
        const QString in = writeFile(QStringLiteral("in.bin"), bytes);
        ASSERT_TRUE(db.WriteBlobFromFile(QStringLiteral("Tbl_Img"), QStringLiteral("data"), row3, in)) << size;
        const QString out = Path(QStringLiteral("out.bin"));
        ASSERT_TRUE(db.ReadBlobToFile(QStringLiteral("Tbl_Img"), QStringLiteral("data"), row3, out)) << size;
        EXPECT_EQ(readFile(out), bytes) << size;
    }
    QByteArray other(1, 0);
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT data FROM Tbl_Img WHERE ID = 4;"), {SqlBind::Blob(other.data(), 1)}));
    EXPECT_EQ(other[0], 2) << "only the selected row changes";

    // No row, or a condition that is not "<column>=<number>": nothing happens.
    const QString none = Path(QStringLiteral("none.bin"));
    // Row 5 does not exist. Row 3 does, so the second call can fail only because its condition is
    // refused. Neither may leave an output file.
    EXPECT_FALSE(db.ReadBlobToFile(QStringLiteral("Tbl_Img"), QStringLiteral("data"), SqlRowCondition(QStringLiteral("ID"), 5), none));
    EXPECT_FALSE(db.ReadBlobToFile(QStringLiteral("Tbl_Img"), QStringLiteral("data"), SqlRowCondition::FromText(QStringLiteral("ID=3 OR 1=1")), none));
    EXPECT_FALSE(QFile::exists(none));

    // A file of 2^31 bytes is refused before the row is touched.
    QFile big(Path(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 2147483648 is one more than a signed 32-bit length can hold. Resizing sets the size without
    // writing the content.
    ASSERT_TRUE(big.resize(qint64(1) << 31));
    big.close();
    EXPECT_FALSE(db.WriteBlobFromFile(QStringLiteral("Tbl_Img"), QStringLiteral("data"), SqlRowCondition(QStringLiteral("ID"), 4), big.fileName()));
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT data FROM Tbl_Img WHERE ID = 4;"), {SqlBind::Blob(other.data(), 1)}));
    EXPECT_EQ(other[0], 2);
}

TEST(SqlRowConditionTest, AcceptsOnlyColumnEqualsNumber)
{
    struct Case { const char* text; bool valid; const char* sql; };
    // The whole text has to be a column name, an equals sign and a number; spaces around these
    // parts are dropped, and the name comes out quoted. The last number has 20 digits and does not
    // fit in 64 bits. A refused text gives an empty SQL string, so callers should ask IsValid
    // first.
    const Case cases[] = {
        {"ID=5", true, "\"ID\"=5"},
        {" CellID = -12 ", true, "\"CellID\"=-12"},
        {"ID=5 OR 1=1", false, ""},
        {"ID=5;DROP TABLE x", false, ""},
        {"1=1", false, ""},
        {"ID=", false, ""},
        {"ID", false, ""},
        {"I D=3", false, ""},
        {"ID=99999999999999999999", false, ""},
    };
    for (const Case& c : cases) {
        const SqlRowCondition cond = SqlRowCondition::FromText(QString::fromLatin1(c.text));
        EXPECT_EQ(cond.IsValid(), c.valid) << c.text;
        EXPECT_EQ(cond.ToSql(), QString::fromLatin1(c.sql)) << c.text;
    }
}

// The connection's clock advances one millisecond each time it is read, so the
// dots follow the work done, not the speed of the machine.
TEST_F(SqliteDbTest, VacuumShowsCyclingDots)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE big (ID INTEGER PRIMARY KEY ASC, t INTEGER);")));
    // Skips the waits for the disc while the table is filled.
    ASSERT_TRUE(db.Execute(QStringLiteral("PRAGMA synchronous=OFF;")));
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO big (t) VALUES (1);")));
    // Each pass doubles the table, so 20 passes turn one row into 2^20 = 1,048,576, enough work
    // for many clock readings.
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO big (t) SELECT t FROM big;")));
    std::int64_t now = 0;
    db.SetSteadyClock([&now] { return ++now; });
    RecordingWindow window;
    const std::int64_t start = now;
    ASSERT_TRUE(db.Vacuum(&window));
    const std::int64_t elapsed = now - start;
    // The function refers to the local variable now, so it must not stay in the connection, which
    // outlives this test body.
    db.SetSteadyClock({});
    const QStringList cycle{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("...")};
    for (int k = 0; k < window.texts.size(); ++k)
        EXPECT_EQ(window.texts[k], cycle[k % 3]);
    ASSERT_GE(elapsed, 2000) << "too little work to show the cycle";
    // At most one text per 500 ms of the counted clock, with one fewer allowed: for 2,600 ms that
    // is 4 or 5 texts.
    EXPECT_LE(window.texts.size(), elapsed / 500);
    EXPECT_GE(window.texts.size(), elapsed / 500 - 1);
    EXPECT_TRUE(db.Vacuum(nullptr));
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(SqliteDbTest, CallsFromSeveralThreadsRunOneAfterAnother)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, thread INTEGER, k INTEGER);")));
    std::vector<std::thread> threads;
    for (std::int32_t n = 0; n < 4; ++n) {
        // n is captured by value, because the loop variable changes while the threads run. The
        // inserts' results are not checked here; a failure shows in the sink or in the row count.
        threads.emplace_back([this, n] {
            for (std::int32_t k = 0; k < 200; ++k)
                db.ExecuteBound(QStringLiteral("INSERT INTO t (thread, k) VALUES (?, ?);"), {n, k});
        });
    }
    for (auto& t : threads)
        t.join();
    std::int32_t rows = 0;
    // k stays below 200, so thread * 1000 + k is different for every insert: thread 3 ends at
    // 3199. A lost or mixed-up pair lowers the count below 4 * 200 = 800.
    ASSERT_TRUE(db.SelectOne(QStringLiteral("SELECT COUNT(DISTINCT thread * 1000 + k) FROM t;"), {rows}));
    EXPECT_EQ(rows, 800);
    EXPECT_TRUE(sink.texts.isEmpty());
}

// Root writes any file whatever its mode: the test drops the file-system
// privileges of this thread (setfsuid), so the mode decides as for any user.
class FsUidGuard
{
public:
    // Leaving user 0 also removes root's right to pass over file modes. The change holds for the
    // calling thread only, so the file calls under test must run on that thread. For an ordinary
    // user nothing is changed, as modes apply to them already.
    explicit FsUidGuard(uid_t uid) : m_active(geteuid() == 0) { if (m_active) setfsuid(uid); }
    ~FsUidGuard() { if (m_active) setfsuid(0); }
private:
    bool m_active;
};

TEST_F(SqliteDbTest, ReadOnlyFileIsReportedOncePerConnection)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY ASC, v INTEGER);")));
    ASSERT_TRUE(db.Close());
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Qt keeps the rights in hex digits, so this grants everything to everyone. The other user
    // needs it to create SQLite's side files in the folder; only the database file itself is to be
    // read-only.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));

    {
        FsUidGuard asNobody(65534);
        // Declared before the connection, so the connection is closed first, still under the
        // restricted user.
        CSqliteDb readOnly(&sink);
        ASSERT_TRUE(readOnly.Open(Path(), 30000));
        std::int32_t rows = -1;
        EXPECT_TRUE(readOnly.SelectOne(QStringLiteral("SELECT COUNT(*) FROM t;"), {rows}));
        EXPECT_EQ(rows, 0);
        // A transaction on the read-only file begins without the write lock.
        ASSERT_TRUE(readOnly.BeginWrite());
        EXPECT_TRUE(readOnly.Commit());
        sink.texts.clear();
        std::int32_t v = 1;
        EXPECT_FALSE(readOnly.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"), {v}));
        ASSERT_EQ(sink.texts.size(), 1);
        // Code 8 is SQLITE_READONLY. The usual report is followed by the path and a hint, which
        // other errors do not carry in these tests.
        EXPECT_EQ(LastReport(), QStringLiteral("ErrCode : 8\n\nErr put data\n\nattempt to write a readonly database\r\n\r\n") +
                                    Path() + QStringLiteral("\r\n\r\n!! File is readonly or user does not have write permission !!"));
        // The first report came from ExecuteBound, yet Execute is silent too: both share one mark
        // per connection. Callers still get false each time.
        EXPECT_FALSE(readOnly.Execute(QStringLiteral("DELETE FROM t;")));
        EXPECT_FALSE(readOnly.ExecuteBound(QStringLiteral("INSERT INTO t (v) VALUES (?);"), {v}));
        EXPECT_EQ(sink.texts.size(), 1) << "later read-only errors stay silent";
    }
    // Another connection object reports its own first one.
    FsUidGuard asNobody(65534);
    CSqliteDb second(&sink);
    ASSERT_TRUE(second.Open(Path(), -1));
    EXPECT_FALSE(second.Execute(QStringLiteral("DELETE FROM t;")));
    // One report left from the first connection and one from this.
    EXPECT_EQ(sink.texts.size(), 2);
}

} // namespace
