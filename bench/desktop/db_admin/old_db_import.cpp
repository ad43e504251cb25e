// Import of an old database of 10 and of 100 static cells of 10 000 values
// each, read through the SQLite ODBC driver (the stand-in of the Access
// driver), against the same work done bare: the same tree and cell rows and
// each cell's value block read through the ODBC API alone, and written into
// the same new database with bare SQLite: the branches, the cell rows, each
// cell's value table, the values in their 64-byte stored form compressed in
// blocks of 10 000, and the cell's last-measured time, one commit per cell as
// the import does. Prints ours, the baseline, the ratio at both sizes and the
// growth (goal: within 2x).

#include "shared/ImportBench.h"
#include "shared/PlantFile.h"
#include "shared/TimeReporter.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "common/DataPaths.h"
#include "db/DbOpen.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Times two routes from an old file to a new database over the same fixtures: the converter behind
// OldDb::Convert, and a hand-written loop on the ODBC and SQLite C interfaces. Both benchmarks
// call Prepare first, which sets up the temporary folder and one old file per size, and then ask
// NewTarget for a database in every iteration. The bare route uses that target just to learn its
// path and table layout, destroys the wrapper and reopens the file raw. The second route then runs
// in two stages: tree and cell rows in one transaction, followed by a transaction per cell for its
// values. main compares the two by name and deletes the folder at the end.
constexpr int kCells = 10;
constexpr int kValues = 10000;
// Bytes 0 to 13 hold seven 16-bit time fields and bytes 14 to 21 the value; the bare route does
// not use the other ten.
constexpr int kOldValueBytes = 32;
// Ticks go to bytes 0 to 7 and the value to bytes 8 to 15; the remaining 48 bytes are written as
// zeros.
constexpr int kValueBytes = 64;
// Space before the compressed data in a block. Its first four bytes take the uncompressed length,
// the rest stay zero.
constexpr int kBlobHeader = 68;

QTemporaryDir* g_dir = nullptr;
std::map<int, QString> g_old; // by cells
// Shared by both benchmarks and never reset, so no two targets in the folder get the same run
// number.
int g_run = 0;

// Whichever benchmark runs first builds the files, so either one can be run alone with a filter.
// The calls stand before the measuring loops, which keeps this work out of the times.
bool Prepare()
{
    if (g_dir)
        return true;
    g_dir = new QTemporaryDir;
    if (!importbench::UseFolders(g_dir->path()))
        return false;
    for (int cells : {kCells, 10 * kCells}) {
        g_old[cells] = g_dir->path() + QStringLiteral("/old%1.db").arg(cells);
        // An empty result from MakeFixture means success; anything else fails the preparation.
        if (!olddbtest::MakeFixture(
                 {QStringLiteral("bench"), g_old[cells], QString::number(cells), QString::number(kValues)})
                 .isEmpty())
            return false;
    }
    return true;
}

// May give null; both callers test for it before they use the target.
std::unique_ptr<DB_SQLite> NewTarget() { return importbench::NewTarget(g_dir->path(), ++g_run); }

void BM_ConvertOldDatabase(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("fixture");
        return;
    }
    const QString& old = g_old[int(state.range(0))];
    for (auto _ : state) {
        // Making the target and constructing the reader are not measured; the clock runs for
        // Convert.
        state.PauseTiming();
        std::unique_ptr<DB_SQLite> target = NewTarget();
        olddbtest::OldDb reader(old, QString(), nullptr);
        state.ResumeTiming();
        if (!target || !reader.Convert(target.get())) {
            state.SkipWithError("conversion");
            return;
        }
        // Closing the target is kept out of the time, as in the bare route. The clock has to run
        // again before the body ends, because the benchmark library stops it itself after the last
        // iteration.
        state.PauseTiming();
        target->Close();
        state.ResumeTiming();
    }
}

// The old file through the ODBC API alone.
class BareOdbc : public importbench::BareConnection
{
public:
    bool Connect(const QString& path)
    {
        // Both placeholders are filled by one arg call, so a path that itself contains "%1" is
        // left as it is.
        const QByteArray text =
            QStringLiteral("Driver={%1};Database=%2;").arg(QLatin1String(olddbtest::kDriver), path).toLocal8Bit();
        return ConnectWith(text);
    }
    // Runs sql and reads every column of every row as the given C types into
    // the buffer (one column after the other); each(row) after each row.
    template <class Each>
    bool Select(const char* sql, const std::vector<SQLSMALLINT>& types, std::vector<unsigned char>& buffer, Each each)
    {
        if (!SQL_SUCCEEDED(SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS)))
            return false;
        // Each column gets an equal share of the buffer, and every row overwrites the one before,
        // so callers must take what they need inside each. The 640 000-byte buffer gives 42 666
        // bytes per column for 15 columns, and all of it to a single column.
        const SQLLEN part = SQLLEN(buffer.size() / types.size());
        int row = 0;
        SQLRETURN rc = SQL_SUCCESS;
        while (SQL_SUCCEEDED(rc = SQLFetch(m_stmt))) {
            for (size_t c = 0; c < types.size(); ++c) {
                SQLLEN got = 0;
                // ODBC counts columns from 1. got receives the length in bytes, for text without
                // the terminator, or -1 for a NULL column.
                SQLGetData(m_stmt, SQLUSMALLINT(c + 1), types[c], buffer.data() + c * size_t(part), part, &got);
                m_lengths[c] = got;
            }
            each(row++);
        }
        // The next Select runs on the same statement handle, which must have no open cursor by
        // then.
        SQLCloseCursor(m_stmt);
        // The loop stops on any failed fetch as well as at the end of the rows; SQL_NO_DATA alone
        // tells that all rows were read.
        return rc == SQL_NO_DATA;
    }
    SQLLEN Length(size_t column) const { return m_lengths[column]; }

private:
    // Select writes here without a range check, so a query may have at most 16 columns; the widest
    // one has 15.
    std::array<SQLLEN, 16> m_lengths{};
};

// 100 ns ticks since 1601-01-01 of a calendar time.
std::int64_t Ticks(int y, int m, int d, int h, int mi, int s, int ms)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Days since 1 March. For 1 January the month term is 10, and (153 * 10 + 2) / 5 gives 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2000-01-01, era is 4, yoe 399 and doe 146037, which makes 10957 days since 1970 and
    // 145731 since 1601. The 64-bit type also keeps the tick product on the next line from
    // overflowing.
    const std::int64_t days = std::int64_t(era) * 146097 + doe - 719468 + 134774; // 1970 - 1601
    return ((days * 86400 + h * 3600 + mi * 60 + s) * 1000 + ms) * 10000LL;
}

// Milliseconds from kFileTimeEpoch2000: 10 000 000 ticks past it give 1000.0. The subtraction
// comes before the conversion to double, so that less precision is lost.
double TimeValueOf(std::int64_t ticks) { return double(ticks - kFileTimeEpoch2000) / 10000.0; }

void BM_BareOdbcAndSqlite(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("fixture");
        return;
    }
    const int cells = int(state.range(0));
    const QString& old = g_old[cells];
    // These default texts are the same for all rows and are made once, outside the measured time.
    const QString viewText = GraphView().ToText();
    const QString cellParams = XmlCellParams().ToText();
    const QString treeParams = XmlTreeParams().ToText();
    // Twice the 320 000 bytes of one cell's values, which are read as a single column.
    std::vector<unsigned char> buffer(size_t(kValues) * kOldValueBytes * 2);
    // Holds exactly one cell of kValues values and is reused for each cell, so a cell must not
    // have more.
    std::vector<unsigned char> raw(size_t(kValues) * kValueBytes);
    // compressBound covers the worst case, so even a block that does not shrink fits behind the
    // header.
    std::vector<Bytef> packed(kBlobHeader + compressBound(uLong(raw.size())));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DB_SQLite> made = NewTarget();
        const QString path = made ? made->GetDbFilePath() : QString();
        // Format 1 keeps the values of all cells in one table with a CellId column; otherwise each
        // cell has its own table. Path and format must be read before the reset, which destroys
        // the wrapper ahead of the raw open.
        const bool shared = made && made->Route_Format == 1;
        made.reset();
        sqlite3* db = nullptr;
        sqlite3_open16(path.utf16(), &db);
        // These settings weigh on the result: in WAL mode with synchronous NORMAL a commit does
        // not sync the file, which keeps the commit per cell cheap.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL;PRAGMA journal_mode=WAL;PRAGMA temp_store=MEMORY;", nullptr,
                     nullptr, nullptr);
        int nextTree = 0;
        int nextCell = 0;
        sqlite3_stmt* max = nullptr;
        // New rows are numbered after those the fresh database already has. With a highest tree ID
        // of 1, the plant becomes 2 and the point 3.
        sqlite3_prepare_v2(db, "SELECT (SELECT MAX(ID) FROM Tbl_Tree), (SELECT IFNULL(MAX(ID), 0) FROM Tbl_Cell);", -1,
                           &max, nullptr);
        if (sqlite3_step(max) == SQLITE_ROW) {
            nextTree = sqlite3_column_int(max, 0) + 1;
            nextCell = sqlite3_column_int(max, 1) + 1;
        }
        sqlite3_finalize(max);
        state.ResumeTiming();

        BareOdbc odbc;
        bool ok = odbc.Connect(old);
        // The tree rows and the cell rows, every column.
        int branches = 0;
        // The contents are read for their cost and then dropped; just the number of rows is kept.
        ok = ok && odbc.Select("SELECT Ident, ParentId, SortId, Name, Mode, Status, TypeBmpId, MachineType, Rpm, "
                               "Sensor, BearName, BearName_2, BearName_3, BearName_4, BearName_5 FROM TreeTable;",
                               {SQL_C_SLONG, SQL_C_SLONG, SQL_C_SLONG, SQL_C_WCHAR, SQL_C_SLONG, SQL_C_SLONG,
                                SQL_C_SLONG, SQL_C_SLONG, SQL_C_DOUBLE, SQL_C_BINARY, SQL_C_WCHAR, SQL_C_WCHAR,
                                SQL_C_WCHAR, SQL_C_WCHAR, SQL_C_WCHAR},
                               buffer, [&](int) { ++branches; });
        std::vector<QString> names;
        ok = ok && odbc.Select("SELECT Ident, TreeId, DataType, SortId, RefDataId, Name, Status, InstrumentType, "
                               "SelectType, Header, MeasureConditions, StaticDataSize FROM TreeBase;",
                               {SQL_C_SLONG, SQL_C_SLONG, SQL_C_SLONG, SQL_C_SLONG, SQL_C_SLONG, SQL_C_WCHAR,
                                SQL_C_SLONG, SQL_C_SLONG, SQL_C_SLONG, SQL_C_BINARY, SQL_C_BINARY, SQL_C_SLONG},
                               buffer, [&](int) {
                                   // Must be the same division that Select makes for its twelve
                                   // types. Name is the sixth column, so it starts at 5 * part.
                                   const size_t part = buffer.size() / 12;
                                   // The length is in bytes and a UTF-16 unit takes two. A NULL
                                   // name has length -1, which divides to 0 and gives an empty
                                   // string.
                                   names.push_back(QString::fromUtf16(
                                       reinterpret_cast<const char16_t*>(buffer.data() + 5 * part),
                                       qsizetype(odbc.Length(5) / 2)));
                               });
        // The insert loop below writes exactly two branches, and names is indexed up to cells, so
        // other counts end the run.
        if (!ok || branches != 2 || int(names.size()) != cells) {
            state.SkipWithError("bare read");
            sqlite3_close(db);
            return;
        }

        // The branches and the cells with their tables, in one commit.
        sqlite3_stmt* tree = nullptr;
        sqlite3_stmt* cell = nullptr;
        // Fixed columns are literals, so bind numbers count the question marks alone: 6 is
        // XmlParams, although it is the 13th column.
        sqlite3_prepare_v2(db,
                           "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, "
                           "Tacho_Factor, Stopped, IcoId, Bands, IgnrInhBands, XmlParams, Modified) "
                           "VALUES(?, ?, ?, ?, ?, 25.0, 1.0, 1.0, 0, 0, '', '', ?, 5000000.0)",
                           -1, &tree, nullptr);
        // DbFlags and LastMeasured start at zero and are set by the UPDATE once the cell's values
        // are stored.
        sqlite3_prepare_v2(db,
                           "INSERT INTO Tbl_Cell(ID, Name, Parent, SortId, DataType, SubType, MeasConditions, "
                           "Modified, DbFlags, LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, "
                           "MaxSeverityId, GraphView, Labels, Bands, Limits, IgnrInhBands, XmlParams) "
                           "VALUES(?, ?, ?, ?, 1, 0, ?, 5000000.0, 0, 0.0, 1, 0, 1, 2, -1, ?, '', '', '', '', ?)",
                           -1, &cell, nullptr);
        ok = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK && tree && cell;
        const int plant = nextTree;
        const int point = nextTree + 1;
        for (int b = 0; ok && b < 2; ++b) {
            sqlite3_bind_int(tree, 1, nextTree + b);
            BindText(tree, 2, b == 0 ? QStringLiteral("Plant") : QStringLiteral("Point"));
            sqlite3_bind_int(tree, 3, b == 0 ? 1 : plant);
            sqlite3_bind_int(tree, 4, (b + 1) * 10);
            sqlite3_bind_int(tree, 5, b == 0 ? kBranchPlain : kBranchMeasPoint1D);
            BindText(tree, 6, treeParams);
            ok = Step(tree);
        }
        std::array<unsigned char, kMeasConditionsSize> conditions{};
        std::vector<QString> tables;
        for (int c = 0; ok && c < cells; ++c) {
            sqlite3_bind_int(cell, 1, nextCell + c);
            BindText(cell, 2, names[size_t(c)]);
            sqlite3_bind_int(cell, 3, point);
            sqlite3_bind_int(cell, 4, (c + 1) * 10);
            // SQLITE_STATIC makes SQLite read the array in place, so conditions has to outlive the
            // steps of this statement.
            sqlite3_bind_blob(cell, 5, conditions.data(), int(conditions.size()), SQLITE_STATIC);
            BindText(cell, 6, viewText);
            BindText(cell, 7, cellParams);
            ok = Step(cell);
            // In the shared layout the same name is stored for each cell, so tables[c] works for
            // both layouts.
            tables.push_back(shared ? QStringLiteral("Tbl_Cell_Stats")
                                    : QStringLiteral("Tbl_Cell_Stat_%1").arg(nextCell + c));
            if (!shared && ok) {
                const QByteArray create =
                    QStringLiteral("CREATE TABLE '%1'(ID INTEGER PRIMARY KEY, TimeFrom REAL, TimeTo REAL, Data BLOB, "
                                   "Size INTEGER, Count INTEGER, CRC INTEGER, Flags INTEGER);")
                        .arg(tables.back())
                        .toUtf8();
                ok = sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
            }
        }
        sqlite3_finalize(tree);
        sqlite3_finalize(cell);
        // After a failure COMMIT is skipped, and closing the connection rolls the open transaction
        // back.
        ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;

        // Each cell's values: read, converted, stored, committed.
        sqlite3_stmt* last = nullptr;
        sqlite3_prepare_v2(db, "UPDATE Tbl_Cell SET LastMeasured=?, DbFlags=1 WHERE ID=?;", -1, &last, nullptr);
        for (int c = 0; ok && c < cells; ++c) {
            // Relies on the old file numbering its cells from 1 without gaps.
            const QByteArray select = QStringLiteral("SELECT Data FROM TreeBase WHERE Ident = %1;").arg(c + 1).toUtf8();
            ok = odbc.Select(select.constData(), {SQL_C_BINARY}, buffer, [](int) {});
            // 320 000 bytes give 10 000 values. A NULL block has length -1, which also divides to
            // 0.
            const int count = ok ? int(odbc.Length(0) / kOldValueBytes) : 0;
            std::int64_t lastTicks = 0;
            for (int i = 0; i < count; ++i) {
                const unsigned char* in = buffer.data() + size_t(i) * kOldValueBytes;
                std::array<std::uint16_t, 7> st{};
                std::memcpy(st.data(), in, 14);
                const std::int64_t ticks = Ticks(st[0], st[1], st[2], st[3], st[4], st[5], st[6]);
                unsigned char* out = raw.data() + size_t(i) * kValueBytes;
                // raw still holds the previous cell, so the bytes not written below must be
                // cleared.
                std::memset(out, 0, kValueBytes);
                std::memcpy(out, &ticks, 8);
                // Offset 14 is not aligned for an 8-byte value, hence the copy instead of a cast.
                std::memcpy(out + 8, in + 14, 8);
                lastTicks = ticks;
            }
            ok = ok && sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
            // Only the shared form has a seventh parameter, the cell's ID; it is bound under the
            // same condition below.
            const QByteArray insertSql =
                (shared ? QStringLiteral("INSERT INTO %1(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags, CellId) "
                                         "VALUES(?,?,?,?,?,?,1,?);")
                        : QStringLiteral("INSERT INTO '%1'(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                         "VALUES(?,?,?,?,?,?,1);"))
                    .arg(tables[size_t(c)])
                    .toUtf8();
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, insertSql.constData(), -1, &insert, nullptr);
            ok = ok && insert;
            // A cell of 10 000 values makes one block. The first and last values supply TimeFrom
            // and TimeTo, so the values have to be in time order.
            for (int first = 0; ok && first < count; first += kValues) {
                const int n = std::min(kValues, count - first);
                const unsigned char* block = raw.data() + size_t(first) * kValueBytes;
                const uLong bytes = uLong(n) * kValueBytes;
                std::memset(packed.data(), 0, kBlobHeader);
                const std::uint32_t length = std::uint32_t(bytes);
                std::memcpy(packed.data(), &length, 4);
                // Goes in as the free space and comes back as the compressed size. Level 1 is
                // zlib's fastest.
                uLongf size = uLongf(packed.size() - kBlobHeader);
                ok = compress2(packed.data() + kBlobHeader, &size, block, bytes, 1) == Z_OK;
                std::int64_t from = 0;
                std::int64_t to = 0;
                std::memcpy(&from, block, 8);
                std::memcpy(&to, block + size_t(n - 1) * kValueBytes, 8);
                sqlite3_bind_double(insert, 1, TimeValueOf(from));
                sqlite3_bind_double(insert, 2, TimeValueOf(to));
                sqlite3_bind_blob(insert, 3, packed.data(), int(size + kBlobHeader), SQLITE_STATIC);
                sqlite3_bind_int(insert, 4, int(size + kBlobHeader));
                sqlite3_bind_int(insert, 5, n);
                // The checksum covers the uncompressed bytes. It is stored as a signed 32-bit
                // number, so 0xFFFFFFFF would be written as -1.
                sqlite3_bind_int(insert, 6, std::int32_t(crc32(0, block, uInt(bytes))));
                if (shared)
                    sqlite3_bind_int(insert, 7, nextCell + c);
                ok = ok && Step(insert);
            }
            sqlite3_finalize(insert);
            sqlite3_bind_double(last, 1, TimeValueOf(lastTicks));
            sqlite3_bind_int(last, 2, nextCell + c);
            ok = ok && Step(last) && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        sqlite3_finalize(last);
        // Closing the last connection also moves the WAL content into the database file; that work
        // is not measured.
        state.PauseTiming();
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("bare write");
            return;
        }
        state.ResumeTiming();
    }
}

// Both benchmarks need the same sizes for the comparison in main. The fixed count also limits how
// many target databases are made, one per iteration.
BENCHMARK(BM_ConvertOldDatabase)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareOdbcAndSqlite)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The benchmarks are found by these strings, which must follow any renaming of the functions.
    PrintComparison(reporter, "import of 10 cells of 10 000 static values vs bare ODBC reads and SQLite writes",
                    "BM_ConvertOldDatabase", "BM_BareOdbcAndSqlite", kCells, "ratio within 2");
    // Removes the folder with the old files and the targets. The pointer is still null if a filter
    // left out both benchmarks, and deleting null does nothing.
    delete g_dir;
    return 0;
}
