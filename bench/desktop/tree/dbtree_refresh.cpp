// The refresh of a plant tree of 100 000 items (nothing changed: every stamp is
// read and compared) against one bare SELECT ID, Modified of both tables through
// the SQLite C API. Prints the ratio (goal: within 3x).

#include "shared/PlantFile.h"
#include "shared/TimeReporter.h"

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

constexpr int kMachines = 90;
constexpr int kPointsPerMachine = 100;
constexpr int kBranches = 1 + kMachines + kMachines * kPointsPerMachine;
constexpr int kCells = 100000 - kBranches;

QString g_path;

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
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("plant.wqd"));
    if (!dir.isValid() || !MakeBenchPlantFile(g_path, kMachines, kPointsPerMachine, kCells)) {
        std::fprintf(stderr, "cannot write the plant file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto raw = reporter.times.find("BM_RawStampSelect");
    const auto ours = reporter.times.find("BM_RefreshUnchanged");
    if (raw != reporter.times.end() && ours != reporter.times.end() && raw->second > 0.0)
        std::printf("refresh of %d items: %.2fx the bare stamp select (goal: within 3x)\n", kBranches + kCells,
                    ours->second / raw->second);
    benchmark::Shutdown();
    return 0;
}
