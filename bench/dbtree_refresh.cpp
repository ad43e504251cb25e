// The refresh of a plant tree of 100 000 items (nothing changed: every stamp is
// read and compared) against one bare SELECT ID, Modified of both tables through
// the SQLite C API. Prints the ratio (goal: within 3x).

#include "RawSqlite.h"
#include "TimeReporter.h"

#include "tree/TreeRefresh.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/ModifiedStamps.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/GraphView.h"
#include "model/TreeParams.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>

namespace {

// main first writes one plant file with MakePlantFile and leaves its path in g_path; each
// benchmark then opens that file itself. The baseline steps through the ID and stamp of every row,
// the refresh goes over a loaded tree, and a third run times the stamp reading alone. No benchmark
// changes a row, so a refresh has to find nothing new, and its run is marked as failed if it does.
constexpr int kMachines = 90;
constexpr int kPointsPerMachine = 100;
// One root, 90 machines and 9 000 points make 9 091 branches; the cells fill up the rest of the
// 100 000, which is 90 909.
constexpr int kBranches = 1 + kMachines + kMachines * kPointsPerMachine;
constexpr int kCells = 100000 - kBranches;

QString g_path;

// Lets DB_SQLite create the file, then fills its tables through the C API. Returns false if
// opening the file, an insert or the commit fails.
bool MakePlantFile(const QString& path)
{
    {
        DB_SQLite db(QStringLiteral("bench"), nullptr);
        if (!db.CreateDbFile(path))
            return false;
        db.CSqliteDb::Close();
        db.SetDbFilePath(path);
        int code = 0;
        if (!db.Open(code, false, nullptr))
            return false;
        // The inserts below only fill tables, so Tbl_Tree, Tbl_Cell and Tbl_Info must exist by
        // now. This connection is closed before the raw one opens.
        db.Close();
    }
    const QString treeParams = XmlTreeParams().ToText();
    const QString viewText = GraphView().ToText();
    const QString cellParams = XmlCellParams().ToText();
    sqlite3* raw = nullptr;
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK)
        return false;
    // One transaction for all rows; without it each of the 100 000 inserts would be committed on
    // its own.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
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
                       "VALUES(?, ?, ?, ?, ?, 0, ?, 5000000.0, 1, 5000000.0, 1, 0, 1, 2, -1, ?, '', '', '', '', ?)",
                       -1, &cell, nullptr);
    // A failed prepare leaves a null statement and ok false. As every Step stands behind ok &&, no
    // row is inserted after the first failure.
    bool ok = tree && cell;
    auto addBranch = [&](int id, int parent, int sortId, int type, const QString& name) {
        sqlite3_bind_int(tree, 1, id);
        BindText(tree, 2, name);
        sqlite3_bind_int(tree, 3, parent);
        sqlite3_bind_int(tree, 4, sortId);
        sqlite3_bind_int(tree, 5, type);
        BindText(tree, 6, treeParams);
        ok = ok && Step(tree);
    };
    addBranch(1, 0, 0, kBranchPlain, QStringLiteral("Plant"));
    int id = 2;
    std::vector<int> points;
    for (int m = 0; m < kMachines; ++m) {
        // IDs run on through machines and their points: machine 0 is 2, its points are 3 to 102,
        // and machine 1 is 103. That is why the point IDs are collected in a list for the cells.
        const int machine = id++;
        addBranch(machine, 1, (m + 1) * 1000, kBranchMachine, QStringLiteral("Machine %1").arg(m));
        for (int p = 0; p < kPointsPerMachine; ++p) {
            points.push_back(id);
            addBranch(id++, machine, (p + 1) * 1000, kBranchMeasPoint1D, QStringLiteral("Point %1").arg(p));
        }
    }
    std::array<unsigned char, kMeasConditionsSize> conditions{};
    // Cells are dealt out to the points in turn: cell 0 goes to the first point with SortId 1000,
    // and cell 9 000 comes back to it with 2000. The first 909 points end up with 11 cells, the
    // others with 10. As 9 000 is a multiple of 20, the cells of one point share a kind.
    for (int c = 0; c < kCells; ++c) {
        const int kind = 1 + c % 20;
        conditions[0] = static_cast<unsigned char>(kind);
        sqlite3_bind_int(cell, 1, c + 1);
        BindText(cell, 2, QStringLiteral("Cell %1").arg(c));
        sqlite3_bind_int(cell, 3, points[size_t(c) % points.size()]);
        sqlite3_bind_int(cell, 4, (c / int(points.size()) + 1) * 1000);
        sqlite3_bind_int(cell, 5, kind);
        sqlite3_bind_blob(cell, 6, conditions.data(), int(conditions.size()), SQLITE_TRANSIENT);
        BindText(cell, 7, viewText);
        BindText(cell, 8, cellParams);
        ok = ok && Step(cell);
    }
    // Both statements must be finalized before sqlite3_close, which refuses to close a connection
    // that still has some.
    sqlite3_finalize(tree);
    sqlite3_finalize(cell);
    const QByteArray version =
        QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, PVX_Version, Route_Format) "
                       "VALUES(%1, 20601, 0);")
            .arg(kCurrentDbVersion)
            .toUtf8();
    // After a failure COMMIT is not reached, and closing the connection rolls everything back.
    ok = ok && sqlite3_exec(raw, version.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

void BM_RawStampSelect(benchmark::State& state)
{
    sqlite3* raw = nullptr;
    sqlite3_open16(g_path.utf16(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        double sum = 0.0;
        for (const char* sql : {"SELECT ID, Modified FROM Tbl_Tree;", "SELECT ID, Modified FROM Tbl_Cell;"}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                sum += sqlite3_column_int(stmt, 0) + sqlite3_column_double(stmt, 1);
            sqlite3_finalize(stmt);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(raw);
}
BENCHMARK(BM_RawStampSelect)->Unit(benchmark::kMillisecond);

void BM_RefreshUnchanged(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_path);
    int code = 0;
    if (!db.Open(code, false, nullptr) || !db.TreeRoot) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    bool changed = false;
    // The refresh stands left of || so that it runs in every pass, even once changed is true.
    for (auto _ : state)
        changed = TreeRefresh::RefreshChangedItems(db.TreeRoot.Get()) || changed;
    if (changed)
        state.SkipWithError("an unchanged tree was re-read");
    db.FreeTree();
    db.Close();
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond);

// The stamp read alone, to tell it from the walk over the tree.
void BM_ReadStamps(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_path);
    int code = 0;
    if (!db.Open(code, false, nullptr)) {
        state.SkipWithError("cannot open the plant file");
        return;
    }
    ModifiedStamps stamps;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.ReadModifiedStamps(stamps));
    db.FreeTree();
    db.Close();
}
BENCHMARK(BM_ReadStamps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Lives until main returns; its destructor deletes the folder with the plant file, so it must
    // outlast the benchmarks.
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("plant.wqd"));
    if (!dir.isValid() || !MakePlantFile(g_path)) {
        std::fprintf(stderr, "cannot write the plant file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto raw = reporter.times.find("BM_RawStampSelect");
    const auto ours = reporter.times.find("BM_RefreshUnchanged");
    // A benchmark that was filtered out on the command line has no time here; the ratio is then
    // left out, as it is when the baseline is zero.
    if (raw != reporter.times.end() && ours != reporter.times.end() && raw->second > 0.0)
        std::printf("refresh of %d items: %.2fx the bare stamp select (goal: within 3x)\n", kBranches + kCells,
                    ours->second / raw->second);
    benchmark::Shutdown();
    return 0;
}
