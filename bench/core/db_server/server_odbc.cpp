// 10 000 and 100 000 rows inserted and selected through the ODBC wrapper on a
// private MariaDB server, against the same work with raw ODBC calls on one
// prepared statement; and one and ten table checks of a server database against
// as many bare reads of its catalogue (every table's columns) over raw ODBC, and
// beside them the table check of an SQLite file. Prints each pair at both sizes
// and the growth; without a MariaDB server it says so and measures nothing.
#include "shared/TimeReporter.h"

#include "core/db_server/MariaDbServer.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "db_server/DbMsSql.h"
#include "db_server/OdbcEnv.h"
#include "db_server/OdbcServer.h"
#include "db_server/OdbcText.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>

namespace {

// Both row benchmarks declare a local of the same name holding the size of the current run, so
// inside their loops kRows may be 100 000; this constant is what the registrations and main use.
constexpr int kRows = 10000; // and 10x
constexpr int kChecks = 1;    // and 10x

// Connects and leaves an empty table T in the given database, stopping at the first step that
// fails. Dropping T first keeps rows of an earlier run out of the select. USE applies to this
// connection only, so any other connection has to select the database itself.
bool Prepare(ODBC_Server& server, const QString& db)
{
    return server.Connect(dbtest::TestConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED)
           && server.Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1;").arg(db))
           && server.Execute(QStringLiteral("USE %1;").arg(db))
           && server.Execute(QStringLiteral("DROP TABLE IF EXISTS T;"))
           && server.Execute(QStringLiteral("CREATE TABLE T (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, N INT, R DOUBLE);"));
}

// Inserts and reads back the rows through the wrapper. Connecting and making the table lie inside
// the timed loop, here as in the raw counterpart, so both times contain them.
void BM_WrapperInsertSelect(benchmark::State& state)
{
    if (!dbtest::SharedMariaDb().Ok()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    for (auto _ : state) {
        ODBC_Server_2008 server(nullptr);
        if (!Prepare(server, QStringLiteral("bench_w"))) {
            state.SkipWithError("prepare failed");
            return;
        }
        const int kRows = int(state.range(0));
        // One transaction around all the inserts; with autocommit each row would be committed on
        // its own and the commits would dominate the time. The raw version does the same.
        server.SetAutoCommit(false);
        for (int i = 0; i < kRows; ++i) {
            // Bound by address, so both need to live until ExecuteBound returns; they are fresh
            // for each row.
            qint32 n = i;
            double r = i * 0.5;
            server.ExecuteBound(QStringLiteral("INSERT INTO T(N, R) VALUES(?,?);"),
                                {{&n, sizeof n, BindType::Integer}, {&r, sizeof r, BindType::Real}});
        }
        server.EndTransaction(true);
        server.SetAutoCommit(true);
        // Sized in full before their addresses are handed over, since growing a vector later would
        // move its storage away from the bound pointers. Both hold as many elements as the row
        // count passed to SelectAll.
        std::vector<qint32> n(kRows);
        std::vector<double> r(kRows);
        const int read = server.SelectAll(QStringLiteral("SELECT N, R FROM T;"), kRows, nullptr, QString(),
                                          {{n.data(), sizeof(qint32), BindType::Integer},
                                           {r.data(), sizeof(double), BindType::Real}},
                                          0, 0);
        benchmark::DoNotOptimize(read);
    }
}

// The same rows as the wrapper's benchmark, with the insert prepared once and executed for each
// row. The wrapper object only prepares the table, in a database separate from the wrapper run's;
// the measured rows go through direct ODBC calls.
void BM_RawOdbcInsertSelect(benchmark::State& state)
{
    if (!dbtest::SharedMariaDb().Ok()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    for (auto _ : state) {
        ODBC_Server_2008 server(nullptr);
        if (!Prepare(server, QStringLiteral("bench_r"))) {
            state.SkipWithError("prepare failed");
            return;
        }
        const int kRows = int(state.range(0));
        // The same connection, then plain ODBC on one prepared statement.
        SQLHENV env = static_cast<SQLHENV>(GetOdbcEnv()->GetHandle());
        // A second connection on the environment the wrapper also uses. The database chosen by
        // Prepare does not carry over to it, hence the USE below.
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        std::u16string connection = ToSqlText(dbtest::TestConnectionString());
        SQLDriverConnectW(dbc, nullptr, SqlChars(connection), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        std::u16string use = ToSqlText(QStringLiteral("USE bench_r;"));
        SQLExecDirectW(stmt, SqlChars(use), SQL_NTS);
        // Set before the first insert, so that all rows fall into the one transaction committed
        // after the loop.
        SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        std::u16string insert = ToSqlText(QStringLiteral("INSERT INTO T(N, R) VALUES(?,?);"));
        SQLPrepareW(stmt, SqlChars(insert), SQL_NTS);
        SQLINTEGER n = 0;
        double r = 0;
        // Binding stores the addresses of n and r, not their values. Each SQLExecute reads what
        // they hold at that moment, so the loop only assigns them, and both must stay in scope
        // until the parameters are reset.
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, nullptr);
        SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &r, 0, nullptr);
        for (int i = 0; i < kRows; ++i) {
            n = i;
            r = i * 0.5;
            SQLExecute(stmt);
        }
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
        // Drops the bindings to n and r, which the select that follows on the same statement does
        // not use.
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        std::u16string select = ToSqlText(QStringLiteral("SELECT N, R FROM T;"));
        SQLExecDirectW(stmt, SqlChars(select), SQL_NTS);
        std::vector<SQLINTEGER> ns(kRows);
        std::vector<double> rs(kRows);
        int row = 0;
        // The row test comes first, so a full buffer ends the loop without another fetch and the
        // index stays below kRows. Fewer rows end it through SQLFetch reporting no data.
        while (row < kRows && SQL_SUCCEEDED(SQLFetch(stmt))) {
            SQLGetData(stmt, 1, SQL_C_SLONG, &ns[std::size_t(row)], sizeof(SQLINTEGER), nullptr);
            SQLGetData(stmt, 2, SQL_C_DOUBLE, &rs[std::size_t(row)], sizeof(double), nullptr);
            ++row;
        }
        benchmark::DoNotOptimize(row);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
}

// The test server's bench schema with the program's tables, on db's connection.
void OpenBenchSchema(DB_MySql& db)
{
    db.Server = dbtest::TestServerName();
    db.User = QString::fromLatin1(dbtest::kTestUser);
    db.Password = QString::fromLatin1(dbtest::kTestPassword);
    // The public members above have to be set before this call, which has no other source for them
    // here.
    db.ConnectToServer(nullptr);
    db.Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS bench_schema;"));
    db.Execute(QStringLiteral("USE bench_schema;"));
    // This first call makes the tables when they are missing, so that the calls timed later find
    // them in place and measure the check, not the creation.
    db.CreateTables();
}

// Connecting and making the tables stay outside the loop. One iteration performs as many checks as
// the argument says, so the reported time is for the whole batch: 1 check or 10.
void BM_ServerTableCheck(benchmark::State& state)
{
    if (!dbtest::SharedMariaDb().Ok()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    DB_MySql db(QStringLiteral("bench_schema"), nullptr);
    OpenBenchSchema(db);
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(db.CreateTables());
}

// The catalogue read bare: every table's columns of the schema selected and
// fetched, on a connection of its own.
void BM_BareCatalogueRead(benchmark::State& state)
{
    if (!dbtest::SharedMariaDb().Ok()) {
        state.SkipWithError("no MariaDB server");
        return;
    }
    {
        // Ensures the schema and its tables exist before they are read. The object ends with this
        // block, so it is gone before the bare connection opens; the tables remain on the server.
        DB_MySql db(QStringLiteral("bench_schema"), nullptr);
        OpenBenchSchema(db);
    }
    SQLHENV env = static_cast<SQLHENV>(GetOdbcEnv()->GetHandle());
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::u16string connection = ToSqlText(dbtest::TestConnectionString());
    SQLDriverConnectW(dbc, nullptr, SqlChars(connection), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    std::u16string select = ToSqlText(QStringLiteral(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
        "'bench_schema' ORDER BY TABLE_NAME, ORDINAL_POSITION;"));
    // SQLGetData takes the buffer length in bytes, which is why sizeof is passed and not 130. Each
    // buffer has room for 129 characters and the terminator.
    SQLWCHAR table[130], column[130], type[130];
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            SQLExecDirectW(stmt, SqlChars(select), SQL_NTS);
            int rows = 0;
            // Every column is copied out although nothing uses the text, so that the cost of
            // transferring it is part of the baseline.
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                SQLGetData(stmt, 1, SQL_C_WCHAR, table, sizeof table, nullptr);
                SQLGetData(stmt, 2, SQL_C_WCHAR, column, sizeof column, nullptr);
                SQLGetData(stmt, 3, SQL_C_WCHAR, type, sizeof type, nullptr);
                ++rows;
            }
            // The cursor must be closed before the same statement can run the select again in the
            // next round.
            SQLFreeStmt(stmt, SQL_CLOSE);
            // No rows means the schema has no tables, and timing an empty read would give the
            // comparison a meaningless baseline.
            if (rows == 0) {
                state.SkipWithError("empty catalogue");
                break;
            }
            benchmark::DoNotOptimize(rows);
        }
    }
    // The order matters: the statement belongs to the connection, and a connection handle can be
    // freed only after it is disconnected.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

// The file counterpart of the server check. The directory is declared before the database and is
// therefore removed after the database object is destroyed.
void BM_SqliteTableCheck(benchmark::State& state)
{
    QTemporaryDir dir;
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(dir.filePath(QStringLiteral("b.wqd")));
    db.CreateDbFile(dir.filePath(QStringLiteral("b.wqd")));
    // Called once untimed, as in OpenBenchSchema, so the loop measures checks on tables that
    // already exist.
    db.CreateTables();
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(db.CreateTables());
}

} // namespace

// The row benchmarks run once, since each pass connects and remakes its table. The checks further
// down have no fixed count, so the library repeats them until the time is steady enough to report.
BENCHMARK(BM_WrapperInsertSelect)->Arg(kRows)->Arg(kRows * 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawOdbcInsertSelect)->Arg(kRows)->Arg(kRows * 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerTableCheck)->Arg(kChecks)->Arg(kChecks * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCatalogueRead)->Arg(kChecks)->Arg(kChecks * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteTableCheck)->Arg(kChecks)->Arg(kChecks * 10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Having no server is not a failure: the reason is printed and the exit code is 0. The
    // benchmarks test for the server themselves as well.
    if (!dbtest::SharedMariaDb().Ok()) {
        std::printf("no MariaDB server, nothing measured: %s\n", qPrintable(dbtest::SharedMariaDb().Error()));
        return 0;
    }
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Runs are looked up by benchmark name and base size, so renaming a function means changing
    // its string here too.
    PrintComparison(reporter, "inserting and selecting rows, ODBC wrapper against raw ODBC, 10 000 rows",
                    "BM_WrapperInsertSelect", "BM_RawOdbcInsertSelect", kRows);
    PrintComparison(reporter, "server table check against the bare catalogue read, checks", "BM_ServerTableCheck",
                    "BM_BareCatalogueRead", kChecks);
    // Uses the server check's time a second time, now against the file's check; the benchmark
    // itself is registered only once.
    PrintComparison(reporter, "server table check against the SQLite file's, checks", "BM_ServerTableCheck",
                    "BM_SqliteTableCheck", kChecks);
    benchmark::Shutdown();
    return 0;
}
