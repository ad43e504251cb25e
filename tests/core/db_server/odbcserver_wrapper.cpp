/*
 * Drives the ODBC wrapper against a real MariaDB server and checks what it stores, reads back,
 * reports and refuses. Tests on the OdbcWrapper fixture work in a new database with one table T,
 * while the plain tests open their own connections or call the driver list and string helpers
 * directly. The wrapper's messages land in a RecordingSink, so a test can judge the return value
 * together with the texts; a sink is cleared before a step whose new texts are to be judged alone.
 * The server is shared by the tests, so one that stops it has to start it again.
 */
#include "core/db_server/MariaDbServer.h"
#include "support/DbTestSupport.h"

#include "common/SDStructure.h"
#include "common/TimeValue.h"
#include "db_server/OdbcEnv.h"
#include "db_server/OdbcServer.h"
#include "platform/InfoWnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sql.h>
#include <sqlext.h>

namespace {

using dbtest::RecordingSink;
using dbtest::SharedMariaDb;

// The wrapper as the MySQL back end uses it: LENGTH in place of DATALENGTH.
class MySqlWrapper : public ODBC_Server_2008
{
public:
    using ODBC_Server_2008::ODBC_Server_2008;

protected:
    QString BlobLengthFunction() const override { return QStringLiteral("LENGTH"); }
};

class OdbcWrapper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs on a
        // connection or a table that is not there.
        ASSERT_TRUE(SharedMariaDb().Ok()) << SharedMariaDb().Error().toStdString();
        ASSERT_TRUE(server.Connect(dbtest::TestConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED))
            << sink.texts.join(QStringLiteral("\n")).toStdString();
        // The counter goes up before it is used, so the first database is w1. USE makes it
        // current, and the tests can then write plain T without meeting rows of another test.
        const QString db = QStringLiteral("w%1").arg(++s_counter);
        ASSERT_TRUE(server.Execute(QStringLiteral("CREATE DATABASE %1;").arg(db)));
        ASSERT_TRUE(server.Execute(QStringLiteral("USE %1;").arg(db)));
        // S needs the explicit NULL DEFAULT NULL: MariaDB may otherwise make a TIMESTAMP column
        // NOT NULL and fill in the current time, and an omitted S would not read as NULL. The (3)
        // keeps milliseconds, which the round trip test compares.
        ASSERT_TRUE(server.Execute(QStringLiteral(
            "CREATE TABLE T (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Name LONGTEXT, N INT, R DOUBLE, "
            "F DOUBLE, B LONGBLOB, S TIMESTAMP(3) NULL DEFAULT NULL);")));
        // Tests that expect an empty sink count only their own texts, not what the connection and
        // the setup statements may have said.
        sink.texts.clear();
    }

    // Static because gtest builds a new fixture object for each test; a plain member would start
    // at 0 again and ask for w1 twice. The lost connection test also reads it to find the current
    // database.
    static inline int s_counter = 0;
    // Declared before the server, which takes its address: members are built in this order and
    // destroyed in reverse, so the sink outlives the wrapper that reports to it.
    RecordingSink sink;
    MySqlWrapper server{&sink};
};

// Records progress instead of showing it: SetText is counted and each percentage of SetProgress is
// kept in order. The combined call is ignored, so progress sent through it would show up in
// neither member.
class CountingProgress : public I_InfoWnd
{
public:
    void SetText(const QString&) override { ++texts; }
    void SetProgress(double percent) override { calls.push_back(percent); }
    void SetTextAndProgress(const QString&, double) override {}
    void SetCaption(const QString&) override {}
    int texts = 0;
    std::vector<double> calls;
};

TEST_F(OdbcWrapper, BoundWritesOfEveryTypeReadBack)
{
    // 303 characters, but 603 bytes in UTF-8, as each é takes two. The ASCII tail shows whether
    // the last piece arrived.
    const QString name = QString(300, QChar(u'\u00e9')) + QStringLiteral("end"); // longer than one piece
    qint32 n = -7;
    // Far below the range of a float, so a detour through single precision would read back as 0.
    double r = 2.5e-300;
    // 1.25 is exact in binary, so it survives the way through the DOUBLE column and can be
    // compared with ==.
    float f = 1.25f;
    // Holds a zero, which would end a C string, and 0xff, which is never valid in UTF-8: handling
    // the value as text would damage it.
    const unsigned char bytes[3] = {0, 0xff, 7};
    DbTimestamp ts;
    ts.year = 2026;
    ts.month = 12;
    ts.day = 19;
    ts.hour = 5;
    ts.minute = 6;
    ts.second = 7;
    // Counted in billionths of a second, so this is 123 ms, the finest step that TIMESTAMP(3) can
    // hold.
    ts.fraction = 123000000;
    // The bindings stand in the order of the question marks. Real serves both the double and the
    // float, which differ here only in the size given. The text is bound as the QString itself
    // with size 0.
    ASSERT_TRUE(server.ExecuteBound(QStringLiteral("INSERT INTO T(Name, N, R, F, B, S) VALUES(?,?,?,?,?,?);"),
                                    {{&name, 0, BindType::Text},
                                     {&n, sizeof n, BindType::Integer},
                                     {&r, sizeof r, BindType::Real},
                                     {&f, sizeof f, BindType::Real},
                                     {bytes, sizeof bytes, BindType::Binary},
                                     {&ts, sizeof ts, BindType::Timestamp}}))
        << sink.texts.join(QStringLiteral("\n")).toStdString();

    QString nameBack;
    qint32 nBack = 0;
    double rBack = 0;
    float fBack = 0;
    unsigned char bytesBack[3] = {};
    DbTimestamp tsBack;
    // The targets start with other values than the ones written, so a match can only come from the
    // row. The result is the number of rows read.
    EXPECT_EQ(server.SelectRow(QStringLiteral("SELECT Name, N, R, F, B, S FROM T;"),
                               {{&nameBack, sizeof(QString), BindType::Text},
                                {&nBack, sizeof nBack, BindType::Integer},
                                {&rBack, sizeof rBack, BindType::Real},
                                {&fBack, sizeof fBack, BindType::Real},
                                {bytesBack, sizeof bytesBack, BindType::Binary},
                                {&tsBack, sizeof tsBack, BindType::Timestamp}}),
              1);
    EXPECT_EQ(nameBack, name);
    EXPECT_EQ(nBack, n);
    EXPECT_EQ(rBack, r);
    EXPECT_EQ(fBack, f);
    EXPECT_EQ(0, memcmp(bytes, bytesBack, 3));
    EXPECT_EQ(tsBack.year, 2026);
    EXPECT_EQ(tsBack.second, 7);
    EXPECT_EQ(tsBack.fraction, 123000000u); // milliseconds kept
}

TEST_F(OdbcWrapper, NullsFillZerosAndNoRowLeavesTargets)
{
    // N, R and S are not named and have no other default, so all four columns read below are NULL.
    ASSERT_TRUE(server.Execute(QStringLiteral("INSERT INTO T(Name) VALUES(NULL);")));
    // The targets start non-empty and non-zero, so the zeros checked below must have been written
    // by the read.
    QString name = QStringLiteral("x");
    qint32 n = 5;
    double r = 3;
    DbTimestamp ts;
    ts.year = 9;
    EXPECT_EQ(server.SelectRow(QStringLiteral("SELECT Name, N, R, S FROM T;"),
                               {{&name, sizeof(QString), BindType::Text},
                                {&n, sizeof n, BindType::Integer},
                                {&r, sizeof r, BindType::Real},
                                {&ts, sizeof ts, BindType::Timestamp}}),
              1);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(r, 0.0);
    EXPECT_EQ(ts.year, 0);

    // 42 is a marker: with no matching row the result is 0 and the target keeps its value, unlike
    // a NULL, which overwrites it with 0. AUTO_INCREMENT starts at 1, so no row has ID -1.
    n = 42;
    EXPECT_EQ(server.SelectRow(QStringLiteral("SELECT N FROM T WHERE ID=-1;"), {{&n, sizeof n, BindType::Integer}}), 0);
    EXPECT_EQ(n, 42);
    // Neither a NULL nor a missing row counts as an error, so nothing is reported.
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(OdbcWrapper, RowLimitStrideAndProgress)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(server.Execute(QStringLiteral("INSERT INTO T(N, Name) VALUES(%1, 'n%1');").arg(i)));
    struct Row
    {
        qint32 n = 0;
        QString name;
    };
    // Five records for a limit of three: the two spare ones show whether the read goes past its
    // limit.
    std::vector<Row> rows(5);
    int count = 3;
    // The bindings name the fields of the first record only. The stride sizeof(Row) leads to the
    // later ones: row 2 lands at the address of rows[0] plus 2 * sizeof(Row), for the number and
    // the text alike.
    ASSERT_TRUE(server.SelectWithProgress(QStringLiteral("SELECT N, Name FROM T ORDER BY N;"), count, sizeof(Row),
                                          nullptr, QString(),
                                          {{&rows[0].n, sizeof(qint32), BindType::Integer},
                                           {&rows[0].name, sizeof(QString), BindType::Text}},
                                          0, 0));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rows[2].n, 2);
    EXPECT_EQ(rows[2].name, QStringLiteral("n2"));
    // Still its initial 0; a fourth row would have put 3 here.
    EXPECT_EQ(rows[3].n, 0);

    std::vector<qint32> all(100);
    CountingProgress progress;
    // No stride is passed here: the values lie directly one after another, as all[99] confirms.
    EXPECT_EQ(server.SelectAll(QStringLiteral("SELECT N FROM T ORDER BY N;"), 100, &progress, QStringLiteral("t"),
                               {{all.data(), sizeof(qint32), BindType::Integer}}, 0, 100),
              100);
    EXPECT_EQ(all[99], 99);
    EXPECT_EQ(progress.texts, 1);
    // With 100 rows on a scale from 0 to 100, row number and percentage are the same figure.
    // Progress comes in steps of 20 and not for each row, and the end of the scale, 100, is not
    // reported.
    EXPECT_EQ(progress.calls, (std::vector<double>{0, 20, 40, 60, 80}));
}

TEST_F(OdbcWrapper, UpdatesThatMatchNothing)
{
    // A plain statement that matches no row is still a success, although ODBC answers it with
    // SQL_NO_DATA.
    EXPECT_TRUE(server.Execute(QStringLiteral("DELETE FROM T WHERE ID=12345;")));
    qint32 n = 1;
    // A bound write is stricter: false without any text means that no row matched, and the empty
    // sink sets this apart from an error.
    EXPECT_FALSE(server.ExecuteBound(QStringLiteral("UPDATE T SET N=? WHERE ID=12345;"),
                                     {{&n, sizeof n, BindType::Integer}}));
    EXPECT_TRUE(sink.texts.empty()) << sink.texts.join(QStringLiteral("\n")).toStdString();

    // A row that matches keeps success even when its value does not change.
    ASSERT_TRUE(server.Execute(QStringLiteral("INSERT INTO T(ID, N) VALUES(7, 1);")));
    // n is still 1, the value already stored. MariaDB by default counts only changed rows, which
    // would be 0 here, so success depends on matched rows being counted.
    EXPECT_TRUE(server.ExecuteBound(QStringLiteral("UPDATE T SET N=? WHERE ID=7;"),
                                    {{&n, sizeof n, BindType::Integer}}));
}

TEST_F(OdbcWrapper, BlobsToAndFromFiles)
{
    QTemporaryDir dir;
    // B is left out and therefore NULL, which the first read below relies on.
    ASSERT_TRUE(server.Execute(QStringLiteral("INSERT INTO T(N) VALUES(1);")));
    qint32 id = 0;
    ASSERT_EQ(server.SelectRow(QStringLiteral("SELECT MAX(ID) FROM T;"), {{&id, sizeof id, BindType::Integer}}), 1);
    const QString condition = QStringLiteral("ID=%1").arg(id);

    // A NULL blob reads as failure with an empty file.
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    EXPECT_FALSE(server.ReadBlobToFile(QStringLiteral("T"), QStringLiteral("B"), condition, out));
    EXPECT_EQ(QFile(out).size(), 0);

    // One short value and one of 10485760 bytes, written over each other in the same row and the
    // same files.
    for (int size : {511, 10 * 1024 * 1024}) {
        QByteArray data(size, Qt::Uninitialized);
        // The low byte of i * 131 repeats every 256 bytes, and i >> 8 shifts the pattern for each
        // such block: byte 0 is 0, byte 256 is 1. A lost or swapped block therefore shows. The
        // largest product, 10485759 * 131 = 1373634429, still fits an int.
        for (int i = 0; i < size; ++i)
            data[i] = char((i * 131) ^ (i >> 8));
        const QString in = dir.filePath(QStringLiteral("in.bin"));
        QFile file(in);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // Closing flushes the buffered bytes; the wrapper opens the file by its name and would
        // otherwise miss the tail.
        file.close();
        ASSERT_TRUE(server.WriteBlobFromFile(QStringLiteral("T"), QStringLiteral("B"), condition, in))
            << sink.texts.join(QStringLiteral("\n")).toStdString();
        ASSERT_TRUE(server.ReadBlobToFile(QStringLiteral("T"), QStringLiteral("B"), condition, out))
            << sink.texts.join(QStringLiteral("\n")).toStdString();
        QFile back(out);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), data) << size;
    }

    // A binary parameter of size 0 stores an empty value, which reads as no data.
    const char none = 0;
    // The address is valid though the size is 0, so this stores an empty value and not a NULL.
    ASSERT_TRUE(server.ExecuteBound(QStringLiteral("UPDATE T SET B=? WHERE %1;").arg(condition),
                                    {{&none, 0, BindType::Binary}}));
    EXPECT_FALSE(server.ReadBlobToFile(QStringLiteral("T"), QStringLiteral("B"), condition, out));
    // The file held 10 MiB from the last round, so a read that fails must still have emptied it;
    // old content does not stay behind.
    EXPECT_EQ(QFile(out).size(), 0);

    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    // Creates the empty file: the temporary QFile is destroyed, and with it closed, at the end of
    // this statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // An empty source file counts as a failed read, with a text, and is not stored as an empty
    // blob.
    EXPECT_FALSE(server.WriteBlobFromFile(QStringLiteral("T"), QStringLiteral("B"), condition, empty));
    EXPECT_TRUE(sink.texts.join(QStringLiteral("\n")).contains(QStringLiteral("DBase : SetBlob - error reading file")));

    // Conditions are only "<column>=<number>": anything else is refused before any SQL.
    sink.texts.clear();
    EXPECT_FALSE(server.WriteBlobFromFile(QStringLiteral("T"), QStringLiteral("B"),
                                          QStringLiteral("ID=1 OR 1=1"), out));
}

TEST_F(OdbcWrapper, FailedStatementReportsDiagnosticsAndTheSql)
{
    EXPECT_FALSE(server.Execute(QStringLiteral("SELEKT nonsense;")));
    const QString text = sink.texts.join(QStringLiteral("\n"));
    // 42000 is the SQLSTATE for a syntax error or access violation. The driver's record and the
    // failed SQL must both be in the report.
    EXPECT_TRUE(text.contains(QStringLiteral("Msg 1 Status : <42000>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DBase : error while executing SQL 'SELEKT nonsense;'")));
    // Reports quote statements and driver texts, but the password of the connection must not
    // appear in them.
    EXPECT_FALSE(text.contains(QString::fromLatin1(dbtest::kTestPassword)));
}

TEST_F(OdbcWrapper, TablesAndColumns)
{
    // The table was created as T without a schema: neither the bracketed SQL Server prefix nor the
    // lower case may hide it.
    EXPECT_TRUE(server.HasTable(QStringLiteral("[dbo].t"), true));
    EXPECT_FALSE(server.HasTable(QStringLiteral("Missing"), false));
    std::vector<QString> columns;
    ASSERT_TRUE(server.ReadColumnNames(QStringLiteral("T"), columns));
    // The names come in the order of the CREATE TABLE in SetUp.
    EXPECT_EQ(columns, (std::vector<QString>{"ID", "Name", "N", "R", "F", "B", "S"}));
}

// The connection's own id, for a KILL from outside.
qint32 ConnectionId(ODBC_Server& server)
{
    // Stays 0 when the query reads no row, so callers check for a value above 0 instead of a
    // separate result.
    qint32 id = 0;
    server.SelectRow(QStringLiteral("SELECT CONNECTION_ID();"), {{&id, sizeof id, BindType::Integer}});
    return id;
}

// Every kind of statement that finds its link gone says so once, in one text with
// the driver's reason; a later command says it is not connected, once however
// many statements it tries.
TEST_F(OdbcWrapper, LostConnectionIsSaidOnceThenStatementsSayNotConnected)
{
    qint32 n = 5;
    QString text = QStringLiteral("x");
    qint32 rows[4] = {};
    const struct Case
    {
        // Each case runs one kind of statement and reduces its result to a bool, true for success.
        // The last member is the end of the text expected once the link is known to be gone; both
        // kinds of reading share the same one.
        const char* what;
        std::function<bool(ODBC_Server&)> run;
        const char* notConnected;
    } cases[] = {
        {"execute", [](ODBC_Server& s) { return s.Execute(QStringLiteral("SELECT 1;")); },
         "DBase : SqlExecute - not connected"},
        {"one row",
         [&](ODBC_Server& s) {
             return s.SelectRow(QStringLiteral("SELECT N FROM T;"), {{&n, sizeof n, BindType::Integer}}) == 1;
         },
         "DBase : SqlGetData - not connected"},
        {"rows into records",
         [&](ODBC_Server& s) {
             // Set anew for every run, as the lambda is called four times on one connection. It
             // matches the four records in rows.
             int count = 4;
             return s.SelectWithProgress(QStringLiteral("SELECT N FROM T;"), count, int(sizeof(qint32)), nullptr,
                                         QString(), {{rows, sizeof(qint32), BindType::Integer}}, 0, 0);
         },
         "DBase : SqlGetData - not connected"},
        {"bound write",
         [&](ODBC_Server& s) {
             return s.ExecuteBound(QStringLiteral("INSERT INTO T(Name, N) VALUES(?,?);"),
                                   {{&text, 0, BindType::Text}, {&n, sizeof n, BindType::Integer}});
         },
         "DBase : SqlPutData - not connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sink of its own, so texts of the fixture's connection, which stays alive, cannot enter
        // the counts.
        RecordingSink own;
        MySqlWrapper lost{&own};
        ASSERT_TRUE(lost.Connect(dbtest::TestConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED));
        // The counter still holds the number that SetUp used for this test, so the new connection
        // finds the same table T.
        ASSERT_TRUE(lost.Execute(QStringLiteral("USE w%1;").arg(s_counter)));
        // Must be asked before the KILL and on this very connection, since CONNECTION_ID() names
        // the session that runs it.
        const qint32 id = ConnectionId(lost);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(SharedMariaDb().Sql(QStringLiteral("KILL %1;").arg(id)));
        EXPECT_FALSE(c.run(lost));
        EXPECT_FALSE(lost.IsConnected());
        ASSERT_EQ(own.texts.size(), 1) << own.texts.join(QStringLiteral("\n")).toStdString();
        // 08S01 is the SQLSTATE for a communication link failure. It separates the loss from an
        // error in the statement, which would leave the connection usable.
        EXPECT_TRUE(own.texts[0].contains(QStringLiteral(" - Database lost connection: Msg 1 Status : <08S01>")))
            << own.texts[0].toStdString();
        own.texts.clear();
        // The rest of that command: nothing more to say.
        EXPECT_FALSE(c.run(lost));
        EXPECT_TRUE(own.texts.isEmpty()) << own.texts.join(QStringLiteral("\n")).toStdString();
        // The next command (the program went back to its event loop): once.
        QCoreApplication::sendPostedEvents();
        // Two tries, one text: delivering the posted events lets the wrapper speak again, and the
        // first of the two statements uses that up.
        EXPECT_FALSE(c.run(lost));
        EXPECT_FALSE(c.run(lost));
        ASSERT_EQ(own.texts.size(), 1) << own.texts.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(own.texts[0].endsWith(QString::fromLatin1(c.notConnected))) << own.texts[0].toStdString();
    }
}

// A refused connection reports the driver's own reason, also when a window is
// given (a prompt would have the driver look for a setup library instead).
TEST(OdbcConnect, RefusalSaysTheDriversReasonWithAWindowToo)
{
    ASSERT_TRUE(SharedMariaDb().Ok()) << SharedMariaDb().Error().toStdString();
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Listening on port 0 lets the system choose a free port. It has to be read before close(),
    // after which serverPort() gives 0; then nobody listens there and a connection is refused.
    const quint16 unusedPort = closed.serverPort();
    closed.close();
    const struct Case
    {
        const char* what;
        QString connection;
        const char* reason;
    } cases[] = {
        {"wrong password",
         QStringLiteral("Driver={%1};Server=127.0.0.1;Port=%2;Uid=%3;Pwd=wrong;Option=2;")
             .arg(QString::fromLatin1(dbtest::kMySqlDriverName))
             .arg(SharedMariaDb().Port())
             .arg(QString::fromLatin1(dbtest::kTestUser)),
         "Access denied for user 'pvx'@'127.0.0.1'"},
        {"wrong port",
         QStringLiteral("Driver={%1};Server=127.0.0.1;Port=%2;Uid=%3;Pwd=wrong;Option=2;")
             .arg(QString::fromLatin1(dbtest::kMySqlDriverName))
             .arg(unusedPort)
             .arg(QString::fromLatin1(dbtest::kTestUser)),
         "Can't connect to server on '127.0.0.1'"},
    };
    int window = 0; // any non-null handle
    for (const Case& c : cases) {
        // The same reason is required with and without a window. The casts give both entries the
        // type void*, without which the list would have no common type.
        for (void* parent : {static_cast<void*>(&window), static_cast<void*>(nullptr)}) {
            SCOPED_TRACE(std::string(c.what) + (parent ? ", with a window" : ", without"));
            RecordingSink sink;
            ODBC_Server server(&sink);
            EXPECT_FALSE(server.Connect(c.connection, parent, SQL_TXN_READ_UNCOMMITTED));
            EXPECT_FALSE(server.IsConnected());
            const QString texts = sink.texts.join(QStringLiteral("\n"));
            EXPECT_TRUE(texts.contains(QString::fromLatin1(c.reason))) << texts.toStdString();
            EXPECT_FALSE(texts.contains(QStringLiteral("setup library"))) << texts.toStdString();
            // The driver's reason comes earlier; the wrapper's own summary closes the report.
            EXPECT_TRUE(sink.texts.last().endsWith(QStringLiteral("DBase : cannot estabilish the connection")));
        }
    }
}

// The server stopped under a connection: the next statement says the loss once;
// once the server is back a new connection works.
TEST(OdbcLostServer, StoppedServerIsSaidOnceAndReconnectingWorksOnceItIsBack)
{
    ASSERT_TRUE(SharedMariaDb().Ok()) << SharedMariaDb().Error().toStdString();
    RecordingSink sink;
    MySqlWrapper server{&sink};
    ASSERT_TRUE(server.Connect(dbtest::TestConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED));
    // Proves that the link works before the server stops, so the failure below is a loss and not a
    // connection that never was.
    ASSERT_GT(ConnectionId(server), 0);
    ASSERT_TRUE(SharedMariaDb().Stop());
    qint32 id = 0;
    // 0 is also the answer when no row matches; only the text and IsConnected() tell the loss
    // apart.
    EXPECT_EQ(server.SelectRow(QStringLiteral("SELECT CONNECTION_ID();"), {{&id, sizeof id, BindType::Integer}}), 0);
    ASSERT_EQ(sink.texts.size(), 1) << sink.texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral(" - Database lost connection: Msg 1 Status : <08S01>")))
        << sink.texts[0].toStdString();
    EXPECT_TRUE(sink.texts[0].endsWith(QStringLiteral("Lost connection to server during query")))
        << sink.texts[0].toStdString();
    EXPECT_FALSE(server.IsConnected());
    sink.texts.clear();
    // Not while it is down: the driver's reason.
    EXPECT_FALSE(server.Connect(dbtest::TestConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Can't connect to server on '127.0.0.1'")))
        << sink.texts.join(QStringLiteral("\n")).toStdString();
    // Needed beyond this test too: other tests use the same server and would fail if it stayed
    // down.
    ASSERT_TRUE(SharedMariaDb().Start()) << SharedMariaDb().Error().toStdString();
    sink.texts.clear();
    // The same wrapper object connects again after a loss and a refused attempt; no new one is
    // needed.
    ASSERT_TRUE(server.Connect(dbtest::TestConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED))
        << sink.texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_GT(ConnectionId(server), 0);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QStringLiteral("\n")).toStdString();
}

TEST(OdbcEnvironment, DriversAndBrowseLists)
{
    ASSERT_TRUE(SharedMariaDb().Ok()) << SharedMariaDb().Error().toStdString();
    ODBCEnv* env = GetOdbcEnv();
    EXPECT_TRUE(env->IsDriverInstalled(QStringLiteral("mysql odbc 5.3 UNICODE driver")));
    EXPECT_FALSE(env->IsDriverInstalled(QStringLiteral("Sql Server Native Client 11.0")));
    std::vector<QString> servers;
    // An unknown driver is not a failure: the call succeeds with an empty list.
    EXPECT_TRUE(EnumOdbcServers(servers, QStringLiteral("No Such Driver")));
    EXPECT_TRUE(servers.empty());

    struct Case
    {
        const char* answer;
        std::vector<QString> names;
    };
    // Only the first braced list counts, so {two} is passed over, and empty entries are dropped:
    // {A,,B} gives A and B. A name is taken once a comma or the closing brace ends it; in the
    // unterminated list "last" has neither and is left out.
    const Case cases[] = {
        {"SERVER:Server={A,,B};UID:Login ID=?", {"A", "B"}},
        {"no list here", {}},
        {"X={one}Y={two}", {"one"}},
        {"{unterminated,last", {"unterminated"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBrowseServerList(QString::fromLatin1(c.answer)), c.names) << c.answer;
}

TEST(OdbcConnectionString, ValuesWithSeparatorsAreBraced)
{
    struct Case
    {
        const char* value;
        const char* quoted;
    };
    // A ';' outside braces would end the value and turn the rest into a new key. Inside braces
    // only '}' is doubled, as it would close them: x}y becomes {x}}y}, while {z just gets its pair
    // as {{z}. Plain and empty values stay as they are.
    const Case cases[] = {
        {"plain", "plain"}, {"a;b", "{a;b}"}, {"x}y", "{x}}y}"}, {"{z", "{{z}"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteConnectionValue(QString::fromLatin1(c.value)), QString::fromLatin1(c.quoted)) << c.value;
}

} // namespace
