// Dynamic records through the MySQL back end on a private MariaDB server against
// the same work done with bare ODBC calls on the same server: saving 1 000 and
// 10 000 spectra of 800 lines (the lines in their 5-byte stored form, compressed
// with zlib, inserted on one prepared statement in one transaction) and listing
// 10 000 and 100 000 records of one cell (the count and the header columns
// selected and fetched); and the batch delete of 1 000 and 10 000 records by
// their ids against one bare DELETE of the cell's rows (goal: within 2x). Beside
// them, saving and listing through the SQLite back end, the old comparison
// (goal: within 4x each). Prints each pair at both sizes and the growth; without
// a MariaDB server (mariadb-install-db, mariadbd) it says so and measures nothing.
#include "core/db_server/MariaDbServer.h"

#include "db/DbSqlite.h"
#include "db_server/DbMsSql.h"
#include "db_server/OdbcEnv.h"
#include "db_server/OdbcText.h"
#include "db_server/ServerPassword.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include "shared/TimeReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// These sizes are used twice: as the smaller Arg of the registered benchmarks and as the size
// handed to PrintComparison in main. Changing one means checking the titles in main too, since
// they spell the counts out as text.
constexpr int kSaved = 1000; // and 10x
constexpr int kLines = 800;
constexpr int kListed = 10000; // and 10x
constexpr int kDeleted = 1000; // and 10x

// The folder is created on first use and removed with its contents when the program ends. It holds
// the SQLite files, the program and common data folders set in main, and the server key folder.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A plant database with a root, a spectrum cell and the shared record tables.
struct Plant
{
    std::unique_ptr<I_Db> db;
    // Points into the tree under the root and is not deleted by Plant itself. It stays null until
    // Finish has created the cell.
    CDataCell* cell = nullptr;
    // Filled by MakeMySql alone; a SQLite plant leaves it empty, so only MySQL plants can be
    // paired with RawOdbc.
    QString database; // the server's database, for the bare connection
    // Statements on the back end's own connection.
    std::function<bool(const QString&)> execute;

    // Last step of both makers; db must already be set, open and have its tables. The root is
    // saved before the cell is created under it, and the cell's row is written last. If saving the
    // root fails, the root is deleted here and cell stays null.
    bool Finish()
    {
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, 0);
        root->Name = QStringLiteral("Plant");
        if (!db->SaveTreeItem(root)) {
            delete root;
            return false;
        }
        cell = CreateDataCell(7, db.get(), root);
        root->AddChild(cell);
        return db->SaveCellRow(cell);
    }
    ~Plant()
    {
        // db is null when a maker gave up before handing its back end over. Otherwise the tree is
        // freed in the destructor body, while the back end is still alive, because members are
        // destroyed only after the body has run.
        if (db)
            db->FreeTree();
    }
};

bool MakeSqlite(Plant& plant)
{
    static int files = 0;
    // The counter gives each call a file of its own, bench1.wqd, then bench2.wqd, so no run starts
    // with the records of an earlier one.
    const QString path = Folder().filePath(QStringLiteral("bench%1.wqd").arg(++files));
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
    if (!db->CreateDbFile(path))
        return false;
    // The qualified name calls the base class's Close directly, without virtual dispatch. The new
    // file is closed this way first, then its path is set and it is reopened through the regular
    // Open.
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    if (!db->Open(code, false, nullptr))
        return false;
    // Taken before the move below. Moving the unique_ptr changes the owner and not the object's
    // address, so the pointer in the lambda stays valid for as long as plant.db holds the back
    // end.
    DB_SQLite* raw = db.get();
    plant.execute = [raw](const QString& sql) { return raw->Execute(sql); };
    plant.db = std::move(db);
    return plant.Finish();
}

bool MakeMySql(Plant& plant)
{
    static int databases = 0;
    if (!dbtest::SharedMariaDb().Ok())
        return false;
    // Numbered so that CREATE DATABASE does not meet a name already made by an earlier call in
    // this run.
    const QString name = QStringLiteral("bench_records_%1").arg(++databases);
    auto db = std::make_unique<DB_MySql>(name, nullptr);
    db->Server = dbtest::TestServerName();
    db->User = QString::fromLatin1(dbtest::kTestUser);
    db->Password = QString::fromLatin1(dbtest::kTestPassword);
    // The order matters and the first failure stops the chain: connect, create the database,
    // switch to it, and only then create tables and write the version, which need a current
    // database. On failure plant is still untouched, so its destructor has nothing to free.
    if (!db->ConnectToServer(nullptr) || !db->Execute(QStringLiteral("CREATE DATABASE %1;").arg(name))
        || !db->Execute(QStringLiteral("USE %1;").arg(name)) || !db->CreateTables() || !db->WriteVersion(10, 20601))
        return false;
    DB_MySql* raw = db.get();
    plant.execute = [raw](const QString& sql) { return raw->Execute(sql); };
    plant.db = std::move(db);
    plant.database = name;
    return plant.Finish();
}

// A bare ODBC connection to a database of the server, with one statement.
struct RawOdbc
{
    // Both handles start as null so that the destructor can tell how far Connect got and release
    // just what was allocated.
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;

    // The environment handle is borrowed from the back end's shared one and is not freed here. A
    // statement can only be allocated on a connected handle, hence the order. The closing USE
    // makes the plant's database current, so the unqualified table names in the bare statements
    // resolve to it.
    bool Connect(const QString& database)
    {
        SQLHENV env = static_cast<SQLHENV>(GetOdbcEnv()->GetHandle());
        std::u16string connection = ToSqlText(dbtest::TestConnectionString());
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)) ||
            !SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, SqlChars(connection), SQL_NTS, nullptr, 0, nullptr,
                                             SQL_DRIVER_NOPROMPT)) ||
            !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
            return false;
        return Exec(ToSqlText(QStringLiteral("USE %1;").arg(database)));
    }
    bool Exec(const std::u16string& sql)
    {
        // The result is kept before the cursor is closed, which leaves the statement ready for the
        // next command. SQL_NO_DATA counts as success because ODBC returns it for a DELETE or
        // UPDATE that matched no row.
        const SQLRETURN rc = SQLExecDirectW(stmt, SqlChars(sql), SQL_NTS);
        SQLFreeStmt(stmt, SQL_CLOSE);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    }
    ~RawOdbc()
    {
        // ODBC requires this order: the statement goes first, then the connection is closed, and
        // only then may its handle be freed.
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (dbc) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
    }
};

// Turns a running number into a valid timestamp without calendar arithmetic. Month and day are
// derived separately and the day wraps at 28, so no month gets a day it lacks. For example, 100000
// gives 2020-01-02 03:46:40. The bare save passes 1 to 10 000, which all fall on 1 January 2020
// and differ from one another.
SQL_TIMESTAMP_STRUCT Stamp(int second)
{
    SQL_TIMESTAMP_STRUCT t{};
    t.year = SQLSMALLINT(2020 + second / (366 * 86400));
    const int rest = second % (366 * 86400);
    t.month = SQLUSMALLINT(1 + rest / (31 * 86400) % 12);
    t.day = SQLUSMALLINT(1 + rest / 86400 % 28);
    t.hour = SQLUSMALLINT(rest / 3600 % 24);
    t.minute = SQLUSMALLINT(rest / 60 % 60);
    t.second = SQLUSMALLINT(rest % 60);
    return t;
}

using Maker = bool (*)(Plant&);

// n small records of the cell: one stored, then copied on the server until there are n.
bool FillRecords(Plant& plant, int n)
{
    std::vector<ValueItem> lines(8, ValueItem{1.0f, 0});
    DynRecordHeader h;
    // Must match the number of elements in lines, as the save gets only a pointer to them.
    h.DataLength = 8;
    int id = 0;
    if (!plant.db->SaveSpectrumRecord(plant.cell, id, TimeValueToFileTime(1000.0), h, lines.data()))
        return false;
    // Id is left out on purpose, so that the database assigns a new one to each copied row.
    const QString columns = QStringLiteral("CellId, Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, "
                                           "DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Type, Flags, Instrument, MaxSeverityId");
    int count = 0;
    plant.db->CountDynRecords(plant.cell, count);
    while (count < n) {
        // The row count doubles until the rest is smaller than what is there. For 10 000 it goes
        // 1, 2, 4 up to 8 192, then adds the last 1 808, so 14 statements do instead of 10 000
        // saves.
        const int add = std::min(count, n - count);
        if (!plant.execute(QStringLiteral("INSERT INTO Tbl_Cell_Dyns(%1) SELECT %1 FROM Tbl_Cell_Dyns WHERE CellId = %2 "
                                          "LIMIT %3;")
                               .arg(columns)
                               .arg(plant.cell->ID)
                               .arg(add)))
            return false;
        // The count is read back from the database and not added up, so the final comparison
        // checks the rows really present.
        plant.db->CountDynRecords(plant.cell, count);
    }
    return count == n;
}

// Each iteration saves into a new, empty database, created while the timer is paused. What is
// timed includes opening the transaction, the saves and the commit.
void SaveSpectra(benchmark::State& state, Maker make)
{
    const int saved = int(state.range(0));
    std::vector<ValueItem> lines(kLines);
    // Values follow a smooth curve between 0 and 3, with the status alternating between 0 and 1.
    // BM_BareSaveSpectra builds the same lines; the two must stay alike, or zlib would have
    // different data to compress on each side.
    for (int i = 0; i < kLines; ++i)
        lines[std::size_t(i)] = ValueItem{float(std::fabs(std::sin(i * 0.01)) * 3.0), std::uint8_t(i % 2)};
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        if (!make(plant)) {
            state.SkipWithError("no database");
            return;
        }
        state.ResumeTiming();
        // One transaction around all the saves, to match the bare side, which switches autocommit
        // off.
        CDbTransaction scope(plant.db.get());
        for (int i = 0; i < saved; ++i) {
            DynRecordHeader h;
            h.DataLength = kLines;
            // Set to 0 anew for each record, so no id is carried over from the save before.
            int id = 0;
            plant.db->SaveSpectrumRecord(plant.cell, id, TimeValueToFileTime(1000.0 * (i + 1)), h, lines.data());
        }
        scope.Commit();
    }
}

// The records are created once, outside the timed loop, since listing leaves them unchanged and
// each iteration can read the same rows.
void ListRecords(benchmark::State& state, Maker make)
{
    const int listed = int(state.range(0));
    Plant plant;
    if (!make(plant) || !FillRecords(plant, listed)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        DynRecordEntry* entries = nullptr;
        int count = 0;
        plant.db->ListDynRecords(plant.cell, entries, count, nullptr, 0, 100);
        // A list of the wrong length is reported as an error, so a fast but incomplete read cannot
        // pass for a good time.
        if (count != listed)
            state.SkipWithError("wrong count");
        // The array belongs to the caller. It is released inside the timed part, just as the
        // vector of the bare version is.
        delete[] entries;
    }
}

// Both variants share the whole setup, and the timer runs for the delete itself but not for
// filling, listing or connecting. Deleting uses up the data, so each iteration needs a new plant.
void DeleteRecords(benchmark::State& state, bool byIds)
{
    const int deleted = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        if (!MakeMySql(plant) || !FillRecords(plant, deleted)) {
            state.SkipWithError("no database");
            return;
        }
        DynRecordEntry* entries = nullptr;
        int count = 0;
        plant.db->ListDynRecords(plant.cell, entries, count, nullptr, 0, 100);
        // Collected before the timer resumes, so the cost of finding the ids is not charged to the
        // batch delete.
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(entries[i].Id);
        delete[] entries;
        // Declared after plant, so its connection is closed before the plant is torn down.
        RawOdbc raw;
        const std::u16string erase =
            ToSqlText(QStringLiteral("DELETE FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(plant.cell->ID));
        if (!byIds && !raw.Connect(plant.database)) {
            state.SkipWithError("no bare connection");
            return;
        }
        state.ResumeTiming();
        if (byIds)
            plant.db->DeleteDynRecordsByIds(plant.cell, ids.data(), int(ids.size()), nullptr, 0, 100);
        else
            raw.Exec(erase);
        state.PauseTiming();
        // Starts at -1 so that a count which never gets written also fails the check for 0.
        int left = -1;
        plant.db->CountDynRecords(plant.cell, left);
        if (left != 0)
            state.SkipWithError("records left");
        // The library expects a running timer when the loop finishes, so the pause for the check
        // has to be ended here.
        state.ResumeTiming();
    }
}

// The save done bare: each record's lines in their 5-byte stored form, compressed
// at level 1 behind the 68-byte header, inserted with the header columns on one
// prepared statement, all in one transaction.
void BM_BareSaveSpectra(benchmark::State& state)
{
    const int saved = int(state.range(0));
    std::vector<ValueItem> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        lines[std::size_t(i)] = ValueItem{float(std::fabs(std::sin(i * 0.01)) * 3.0), std::uint8_t(i % 2)};
    // Six values vary or are bound, and the other 13 columns are constant zeros. The sixth marker
    // stands for Max1, not for the column that follows DataLength.
    const std::u16string insert = ToSqlText(QStringLiteral(
        "INSERT INTO Tbl_Cell_Dyns(CellId, Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, "
        "Avg, FFTWindow, Speed_Hz, Type, Flags, Instrument, MaxSeverityId) "
        "VALUES(?, ?, ?, ?, ?, 0, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);"));
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        RawOdbc raw;
        if (!MakeMySql(plant) || !raw.Connect(plant.database)) {
            state.SkipWithError("no database");
            return;
        }
        // 800 lines of 5 bytes make 4 000 bytes. The blob has room for the 68-byte header plus
        // zlib's worst case, so even lines that do not shrink will fit.
        std::vector<unsigned char> bytes(std::size_t(kLines) * 5);
        std::vector<unsigned char> blob(68 + compressBound(uLong(bytes.size())));
        // These variables are bound by address below. They must outlive the last SQLExecute, and
        // neither they nor the blob's buffer may move in between.
        SQLINTEGER cellId = plant.cell->ID, size = 0, length = kLines;
        SQL_TIMESTAMP_STRUCT time{};
        double largest = 0;
        SQLLEN blobLength = 0;
        // The timer resumes before the prepare and the binding, so their one-time cost counts
        // towards the bare save.
        state.ResumeTiming();
        SQLSetConnectAttrW(raw.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        SQLPrepareW(raw.stmt, SqlChars(insert), SQL_NTS);
        // Binding is done once: the driver reads the variables at each SQLExecute, so the loop
        // only has to store new values in them.
        SQLBindParameter(raw.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &cellId, 0, nullptr);
        // 19 is the length of a timestamp written as yyyy-mm-dd hh:mm:ss, without fractions of a
        // second.
        SQLBindParameter(raw.stmt, 2, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &time, 0,
                         nullptr);
        // blob.size() is just the upper limit. The length actually sent is read from blobLength at
        // each execution, so it must be set before every SQLExecute.
        SQLBindParameter(raw.stmt, 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(blob.size()), 0,
                         blob.data(), SQLLEN(blob.size()), &blobLength);
        SQLBindParameter(raw.stmt, 4, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &size, 0, nullptr);
        SQLBindParameter(raw.stmt, 5, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &length, 0, nullptr);
        SQLBindParameter(raw.stmt, 6, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &largest, 0, nullptr);
        bool ok = true;
        for (int i = 0; i < saved && ok; ++i) {
            float top = 0;
            for (int k = 0; k < kLines; ++k) {
                std::memcpy(bytes.data() + 5 * k, &lines[std::size_t(k)].Value, 4);
                bytes[std::size_t(5 * k + 4)] = lines[std::size_t(k)].Status;
                top = std::max(top, lines[std::size_t(k)].Value);
            }
            // compress2 reads this as the space available and overwrites it with the compressed
            // length, so it has to be reset for each record.
            uLongf packed = uLongf(blob.size() - 68);
            const std::uint32_t rawLength = std::uint32_t(bytes.size());
            // The header starts with the uncompressed length, 4 000 here. Its other 64 bytes keep
            // the zeros the vector was created with.
            std::memcpy(blob.data(), &rawLength, 4);
            compress2(blob.data() + 68, &packed, bytes.data(), uLong(bytes.size()), 1);
            // Header and compressed bytes together: 3 000 packed bytes would give 3 068. The same
            // number goes into the Size column.
            blobLength = SQLLEN(68 + packed);
            size = SQLINTEGER(blobLength);
            largest = top;
            time = Stamp(i + 1);
            ok = SQL_SUCCEEDED(SQLExecute(raw.stmt));
        }
        // The commit stands before "&& ok" so that it runs even after a failed insert. This ends
        // the transaction, which ODBC demands before a disconnect, while the earlier failure still
        // makes the result false.
        ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, raw.dbc, SQL_COMMIT)) && ok;
        if (!ok) {
            state.SkipWithError("bare insert failed");
            return;
        }
    }
}

struct BareEntry
{
    // The field types are the C types ODBC writes for the bindings below: SQLINTEGER for
    // SQL_C_SLONG and double for SQL_C_DOUBLE. Changing one means changing its SQLBindCol call as
    // well.
    SQLINTEGER id, length, avg, window, type, instrument, severity;
    SQL_TIMESTAMP_STRUCT time;
    double step, min1, min2, max1, max2, dcA, dcB, speed;
};

// The list done bare: the cell's records counted, then their header columns
// selected and fetched row by row into an array.
void BM_BareListRecords(benchmark::State& state)
{
    const int listed = int(state.range(0));
    Plant plant;
    RawOdbc raw;
    if (!MakeMySql(plant) || !FillRecords(plant, listed) || !raw.Connect(plant.database)) {
        state.SkipWithError("no database");
        return;
    }
    const std::u16string count =
        ToSqlText(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(plant.cell->ID));
    const std::u16string select = ToSqlText(
        QStringLiteral("SELECT Id, Time, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, "
                       "Speed_Hz, Type, Instrument, MaxSeverityId FROM Tbl_Cell_Dyns WHERE CellId = %1 "
                       "ORDER BY Id ASC;")
            .arg(plant.cell->ID));
    for (auto _ : state) {
        // Stays 0 if the count cannot be read; the list is then empty and ends in the "wrong
        // count" error.
        SQLINTEGER rows = 0;
        SQLExecDirectW(raw.stmt, SqlChars(count), SQL_NTS);
        if (SQL_SUCCEEDED(SQLFetch(raw.stmt)))
            SQLGetData(raw.stmt, 1, SQL_C_SLONG, &rows, 0, nullptr);
        // The count's cursor must be closed before the same statement can run the select.
        SQLFreeStmt(raw.stmt, SQL_CLOSE);
        // The lower limit of 0 keeps a negative count from turning into a huge unsigned size.
        std::vector<BareEntry> entries(std::size_t(std::max(rows, SQLINTEGER(0))));
        BareEntry e{};
        SQLExecDirectW(raw.stmt, SqlChars(select), SQL_NTS);
        // Columns may be bound after the statement has run, as long as it is before the fetch.
        // They all point into the single entry e, which each fetch overwrites and the loop then
        // copies into the array.
        SQLBindCol(raw.stmt, 1, SQL_C_SLONG, &e.id, 0, nullptr);
        SQLBindCol(raw.stmt, 2, SQL_C_TYPE_TIMESTAMP, &e.time, sizeof e.time, nullptr);
        SQLBindCol(raw.stmt, 3, SQL_C_SLONG, &e.length, 0, nullptr);
        // The order must follow the select list: these seven fill columns 4 to 10, DataStep to
        // DC_B.
        double* doubles[] = {&e.step, &e.min1, &e.min2, &e.max1, &e.max2, &e.dcA, &e.dcB};
        for (int c = 0; c < 7; ++c)
            SQLBindCol(raw.stmt, SQLUSMALLINT(4 + c), SQL_C_DOUBLE, doubles[c], 0, nullptr);
        SQLBindCol(raw.stmt, 11, SQL_C_SLONG, &e.avg, 0, nullptr);
        SQLBindCol(raw.stmt, 12, SQL_C_SLONG, &e.window, 0, nullptr);
        SQLBindCol(raw.stmt, 13, SQL_C_DOUBLE, &e.speed, 0, nullptr);
        SQLBindCol(raw.stmt, 14, SQL_C_SLONG, &e.type, 0, nullptr);
        SQLBindCol(raw.stmt, 15, SQL_C_SLONG, &e.instrument, 0, nullptr);
        SQLBindCol(raw.stmt, 16, SQL_C_SLONG, &e.severity, 0, nullptr);
        std::size_t got = 0;
        // The size is tested first, so no row is fetched beyond the number counted.
        while (got < entries.size() && SQL_SUCCEEDED(SQLFetch(raw.stmt)))
            entries[got++] = e;
        SQLFreeStmt(raw.stmt, SQL_CLOSE);
        // The statement outlives e, which ends with the iteration. Without unbinding, the next
        // iteration's count would be fetched into column 1's old address.
        SQLFreeStmt(raw.stmt, SQL_UNBIND);
        if (got != std::size_t(listed)) {
            state.SkipWithError("wrong count");
            return;
        }
        // Keeps the compiler from treating the fetched array as unused and dropping the work of
        // filling it.
        benchmark::DoNotOptimize(entries.data());
    }
}

// The library registers plain functions taking a state, so these wrappers fix the back end or the
// kind of delete. Their names are also the keys main uses to look up the times; a renamed function
// must be renamed there too.
void BM_SaveSpectraMySql(benchmark::State& state) { SaveSpectra(state, MakeMySql); }
void BM_SaveSpectraSqlite(benchmark::State& state) { SaveSpectra(state, MakeSqlite); }
void BM_ListRecordsMySql(benchmark::State& state) { ListRecords(state, MakeMySql); }
void BM_ListRecordsSqlite(benchmark::State& state) { ListRecords(state, MakeSqlite); }
void BM_DeleteByIds(benchmark::State& state) { DeleteRecords(state, true); }
void BM_DeleteByCell(benchmark::State& state) { DeleteRecords(state, false); }

} // namespace

// Iteration counts are fixed, so the library does not repeat the costly setup while searching for
// a suitable number. Saving runs once per size, while listing and deleting run three times.
BENCHMARK(BM_SaveSpectraMySql)->Arg(kSaved)->Arg(kSaved * 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareSaveSpectra)->Arg(kSaved)->Arg(kSaved * 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveSpectraSqlite)->Arg(kSaved)->Arg(kSaved * 10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListRecordsMySql)->Arg(kListed)->Arg(kListed * 10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareListRecords)->Arg(kListed)->Arg(kListed * 10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListRecordsSqlite)->Arg(kListed)->Arg(kListed * 10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteByIds)->Arg(kDeleted)->Arg(kDeleted * 10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteByCell)->Arg(kDeleted)->Arg(kDeleted * 10)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The overrides are set before the data folder is reset, asked for and created.
    platform::SetProgramFolderOverride(Folder().filePath(QStringLiteral("prog")));
    platform::SetCommonAppDataOverride(Folder().filePath(QStringLiteral("common")));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    SetServerKeyFolder(Folder().path());
    benchmark::Initialize(&argc, argv);
    // Checked before any benchmark runs, so without a server the SQLite ones are skipped too. The
    // exit code is still 0, so a machine without MariaDB does not count as a failure.
    if (!dbtest::SharedMariaDb().Ok()) {
        std::printf("no MariaDB server, nothing measured: %s\n", qPrintable(dbtest::SharedMariaDb().Error()));
        return 0;
    }
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match registered benchmarks, and the last number must be the smaller of their
    // two sizes. The two pairs against the bare ODBC save and list carry no goal text; the other
    // three do.
    PrintComparison(reporter, "saving spectra of 800 lines, MySQL back end against bare ODBC, 1 000 spectra",
                    "BM_SaveSpectraMySql", "BM_BareSaveSpectra", kSaved);
    PrintComparison(reporter, "listing records, MySQL back end against bare ODBC, 10 000 records",
                    "BM_ListRecordsMySql", "BM_BareListRecords", kListed);
    PrintComparison(reporter, "deleting records by ids against one bare DELETE, 1 000 records", "BM_DeleteByIds",
                    "BM_DeleteByCell", kDeleted, "ratio within 2");
    PrintComparison(reporter, "saving spectra, MySQL back end against the SQLite back end, 1 000 spectra",
                    "BM_SaveSpectraMySql", "BM_SaveSpectraSqlite", kSaved, "ratio within 4");
    PrintComparison(reporter, "listing records, MySQL back end against the SQLite back end, 10 000 records",
                    "BM_ListRecordsMySql", "BM_ListRecordsSqlite", kListed, "ratio within 4");
    benchmark::Shutdown();
    return 0;
}
