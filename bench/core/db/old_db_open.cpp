// Opening a version-4 database (the upgrade: backup, tree load, the check of
// every cell's own tables, the band, limit and mark conversions, the alarm
// states, the version) of 1 000, 10 000 (and 100 000) cells, against a bare
// conversion that makes the same row changes (BareCopy says what it does).
// Prints each pair, the ratio and how both grow from one size to the next
// (linear: 10x per step).
#include "shared/TimeReporter.h"
#include "shared/RawSqlite.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbColumnDef.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/GraphView.h"
#include "model/TreeParams.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kCellsPerPoint = 10;
constexpr int kPointsPerMachine = 10;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

bool Exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(80)), error ? error : "");
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

QString TableSql(const QString& table, const std::vector<DbColumnDef>& columns, DB_SQLite& types)
{
    QStringList list;
    for (const DbColumnDef& c : columns)
        list << c.name + QLatin1Char(' ') + types.GetSqlColumnType(c.type);
    return QStringLiteral("CREATE TABLE '%1'(%2);").arg(table, list.join(QStringLiteral(", ")));
}

// A current file turned into a version-4 one: cells in their own tables
// (route format 0), one static and one dynamic kind in turn.
bool MakeOldFile(const QString& path, int cells)
{
    DB_SQLite types(QStringLiteral("bench"), nullptr);
    {
        DB_SQLite db(QStringLiteral("bench"), nullptr);
        if (!db.CreateDbFile(path))
            return false;
        db.CSqliteDb::Close();
        db.SetDbFilePath(path);
        int code = 0;
        if (!db.Open(code, false, nullptr))
            return false;
        db.Close();
    }
    const QString treeParams = XmlTreeParams().ToText();
    const QString viewText = GraphView().ToText();
    const QString cellParams = XmlCellParams().ToText();
    sqlite3* raw = nullptr;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK)
        return false;
    bool ok = Exec(raw, QStringLiteral("BEGIN"));
    sqlite3_stmt* tree = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, "
                       "Stopped, IcoId, Bands, IgnrInhBands, XmlParams, Modified) "
                       "VALUES(?, ?, ?, ?, ?, 25.0, 1.0, 1.0, 0, 0, '', '', ?, 5000000.0)",
                       -1, &tree, nullptr);
    sqlite3_stmt* cell = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO Tbl_Cell(ID, Name, Parent, SortId, DataType, SubType, MeasConditions, Modified, "
                       "DbFlags, LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, GraphView, "
                       "Labels, Bands, Limits, IgnrInhBands, XmlParams) "
                       "VALUES(?, ?, ?, ?, ?, 0, ?, 5000000.0, 0, 5000000.0, 1, 0, 1, 2, -1, ?, '', '', '', '', ?)",
                       -1, &cell, nullptr);
    ok = ok && tree && cell;
    int id = 1;
    auto addBranch = [&](int parent, int sortId, int type, const QString& name) {
        const int branch = id++;
        sqlite3_bind_int(tree, 1, branch);
        BindText(tree, 2, name);
        sqlite3_bind_int(tree, 3, parent);
        sqlite3_bind_int(tree, 4, sortId);
        sqlite3_bind_int(tree, 5, type);
        BindText(tree, 6, treeParams);
        ok = ok && Step(tree);
        return branch;
    };
    const int root = addBranch(0, 0, kBranchPlain, QStringLiteral("Plant"));
    std::array<unsigned char, kMeasConditionsSize> conditions{};
    int cellId = 1;
    const int points = (cells + kCellsPerPoint - 1) / kCellsPerPoint;
    int machine = 0;
    for (int p = 0; p < points && ok; ++p) {
        if (p % kPointsPerMachine == 0)
            machine = addBranch(root, (p / kPointsPerMachine + 1) * 1000, kBranchMachine,
                                QStringLiteral("Machine %1").arg(p / kPointsPerMachine));
        const int point = addBranch(machine, (p % kPointsPerMachine + 1) * 1000, kBranchMeasPoint1D,
                                    QStringLiteral("Point %1").arg(p));
        for (int c = 0; c < kCellsPerPoint && cellId <= cells; ++c, ++cellId) {
            const bool dynamic = cellId % 2 == 0;
            const int kind = dynamic ? DCK_Spec : DCK_Wideband;
            conditions[0] = static_cast<unsigned char>(kind);
            sqlite3_bind_int(cell, 1, cellId);
            BindText(cell, 2, QStringLiteral("Cell %1").arg(cellId));
            sqlite3_bind_int(cell, 3, point);
            sqlite3_bind_int(cell, 4, (c + 1) * 1000);
            sqlite3_bind_int(cell, 5, kind);
            sqlite3_bind_blob(cell, 6, conditions.data(), int(conditions.size()), SQLITE_TRANSIENT);
            BindText(cell, 7, viewText);
            BindText(cell, 8, cellParams);
            ok = ok && Step(cell);
            const QString table = dynamic ? QStringLiteral("Tbl_Cell_Dyn_%1").arg(cellId)
                                          : QStringLiteral("Tbl_Cell_Stat_%1").arg(cellId);
            ok = ok && Exec(raw, TableSql(table, dynamic ? GetCellDynTableColumns() : GetCellStatTableColumns(), types));
        }
    }
    sqlite3_finalize(tree);
    sqlite3_finalize(cell);
    ok = ok && Exec(raw, QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, PVX_Version, Route_Format) "
                                           "VALUES(4, 10203, 0);"));
    ok = ok && Exec(raw, QStringLiteral("COMMIT"));
    sqlite3_close(raw);
    return ok;
}

// The bare conversion making the same row changes, on the SQLite C API: the
// file copied (the backup); every tree and cell row read; per cell its own
// table's columns checked (PRAGMA table_info), a static cell's value rows read
// (its alarm state) and a dynamic cell's records counted; every cell row written
// back once with its converted texts (one statement, the id bound); the version
// written; all in one transaction. It keeps no statement of a cell's own table.
double BareCopy(const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    QFile::remove(path + QStringLiteral(".bare"));
    QFile::copy(path, path + QStringLiteral(".bare"));
    sqlite3* raw = nullptr;
    sqlite3_open16(path.utf16(), &raw);
    Exec(raw, QStringLiteral("PRAGMA journal_mode=WAL; BEGIN;"));
    std::int64_t sum = 0;
    const auto each = [&](const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& onRow) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            onRow(stmt);
        sqlite3_finalize(stmt);
    };
    each("SELECT * FROM Tbl_Tree", [&](sqlite3_stmt* stmt) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            sum += sqlite3_column_bytes16(stmt, i);
    });
    struct Row
    {
        int id;
        int kind;
        QString params;
    };
    std::vector<Row> rows;
    each("SELECT ID, DataType, XmlParams FROM Tbl_Cell", [&](sqlite3_stmt* stmt) {
        rows.push_back({sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                        QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 2)),
                                           sqlite3_column_bytes16(stmt, 2) / 2)});
    });
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE Tbl_Cell SET Labels = ?, Bands = ?, Limits = ?, XmlParams = ?, Modified = ? "
                       "WHERE ID = ?", -1, &update, nullptr);
    const QString labels = QStringLiteral("<Labels/>");
    const QString bands = QStringLiteral("<Bands/>");
    const QString limits = QStringLiteral("<Limits/>");
    for (const Row& row : rows) {
        const bool dynamic = row.kind == DCK_Spec;
        const QString table = dynamic ? QStringLiteral("Tbl_Cell_Dyn_%1").arg(row.id)
                                      : QStringLiteral("Tbl_Cell_Stat_%1").arg(row.id);
        each(QStringLiteral("PRAGMA table_info('%1')").arg(table).toUtf8(),
             [&](sqlite3_stmt* stmt) { sum += sqlite3_column_bytes(stmt, 1); });
        if (dynamic)
            each(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table).toUtf8(),
                 [&](sqlite3_stmt* stmt) { sum += sqlite3_column_int(stmt, 0); });
        else
            each(QStringLiteral("SELECT ID, TimeFrom, TimeTo, Size, Count, CRC, Flags, Data FROM %1 ORDER BY ID")
                     .arg(table)
                     .toUtf8(),
                 [&](sqlite3_stmt* stmt) { sum += sqlite3_column_bytes(stmt, 7); });
        BindText(update, 1, labels);
        BindText(update, 2, bands);
        BindText(update, 3, limits);
        BindText(update, 4, row.params);
        sqlite3_bind_double(update, 5, 9000.0 * 86400000.0);
        sqlite3_bind_int(update, 6, row.id);
        Step(update);
    }
    sqlite3_finalize(update);
    Exec(raw, QStringLiteral("UPDATE Tbl_Info SET Version = %1;").arg(kCurrentDbVersion));
    Exec(raw, QStringLiteral("COMMIT;"));
    sqlite3_close(raw);
    const double seconds = Seconds(start);
    if (sum < 0)
        std::printf("%lld\n", static_cast<long long>(sum));
    return seconds;
}

double OpenOld(const QString& path, bool& upgraded)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(path);
    int code = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool opened = db.Open(code, false, nullptr);
    const double seconds = Seconds(start);
    upgraded = opened && db.Version >= 10;
    db.Close();
    return seconds;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Cells -> seconds of each side, for the ratios printed at the end.
std::map<int, double> g_open;
std::map<int, double> g_bare;

// One fresh file per run: the upgrade changes it. Times are taken by hand
// around the measured part only.
void BM_OpenVersion4(benchmark::State& state)
{
    const int cells = int(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("old%1.wqd").arg(cells));
    for (auto _ : state) {
        if (!MakeOldFile(path, cells)) {
            state.SkipWithError("cannot write the version-4 file");
            break;
        }
        bool upgraded = false;
        const double seconds = OpenOld(path, upgraded);
        state.SetIterationTime(seconds);
        if (!upgraded)
            state.SkipWithError("not upgraded");
        g_open[cells] = seconds;
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".bkp"));
    }
}

void BM_BareCopy(benchmark::State& state)
{
    const int cells = int(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("bare%1.wqd").arg(cells));
    for (auto _ : state) {
        if (!MakeOldFile(path, cells)) {
            state.SkipWithError("cannot write the version-4 file");
            break;
        }
        const double seconds = BareCopy(path);
        state.SetIterationTime(seconds);
        g_bare[cells] = seconds;
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".bare"));
    }
}

// Writing the file of 100 000 cells takes the library over an hour: each
// CREATE TABLE reads the whole schema table back (only the open is timed), so
// that size runs only with PVX_BENCH_LARGE set.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000);
    if (qEnvironmentVariableIsSet("PVX_BENCH_LARGE"))
        b->Arg(100000);
}

BENCHMARK(BM_BareCopy)->Apply(Sizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVersion4)->Apply(Sizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // 1x and 10x: 1 000 and 10 000 cells (100 000 too when asked for, printed on its own).
    for (int cells : {1000, 10000}) {
        if (g_open.count(cells) && g_bare.count(cells) && g_open.count(cells * 10) && g_bare.count(cells * 10))
            PrintComparison({cells == 1000 ? "open with upgrade against a bare copy, 1 000 cells"
                                           : "open with upgrade against a bare copy, 10 000 cells",
                             g_open[cells], g_bare[cells], g_open[cells * 10], g_bare[cells * 10], "s",
                             "within 3, growth about 10x"});
    }
    return 0;
}
