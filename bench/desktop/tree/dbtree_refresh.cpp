// The refresh of a plant tree of 10 000 and 100 000 items (nothing changed: every
// stamp is read and compared) against the same work done bare: one SELECT ID,
// Modified of both tables through the SQLite C API, each stamp compared with the
// one the loaded tree holds. Prints both sizes (goal: within 3x).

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

#include <cstdint>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace {

constexpr int kPointsPerMachine = 100;

// The plant files by item count: machines of 100 points, the rest cells.
std::map<int, QString> g_paths;

int Machines(int items)
{
    return items / 1100;
}

int Branches(int items)
{
    return 1 + Machines(items) + Machines(items) * kPointsPerMachine;
}

// Both tables' ID, Modified rows, each looked up among the stamps the caller
// keeps (table in the upper half of the key) and compared with it; returns how
// many differ or are missing. With fill, the stamps are stored instead.
int ReadAndCompare(sqlite3* raw, std::unordered_map<std::int64_t, double>& known, bool fill)
{
    int changed = 0;
    std::int64_t table = 0;
    for (const char* sql : {"SELECT ID, Modified FROM Tbl_Tree;", "SELECT ID, Modified FROM Tbl_Cell;"}) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::int64_t key = (table << 32) | std::uint32_t(sqlite3_column_int(stmt, 0));
            const double stamp = sqlite3_column_double(stmt, 1);
            if (fill) {
                known[key] = stamp;
                continue;
            }
            const auto found = known.find(key);
            changed += found == known.end() || found->second != stamp;
        }
        sqlite3_finalize(stmt);
        ++table;
    }
    return changed;
}

void BM_RawStampSelect(benchmark::State& state)
{
    sqlite3* raw = nullptr;
    sqlite3_open16(g_paths[int(state.range(0))].utf16(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    // What the loaded tree holds, as the refresh compares against it.
    std::unordered_map<std::int64_t, double> known;
    ReadAndCompare(raw, known, true);
    int changed = 0;
    for (auto _ : state)
        changed += ReadAndCompare(raw, known, false);
    if (changed)
        state.SkipWithError("the bare read found changed rows");
    sqlite3_close(raw);
}
BENCHMARK(BM_RawStampSelect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RefreshUnchanged(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_paths[int(state.range(0))]);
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
BENCHMARK(BM_RefreshUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The stamp read alone, to tell it from the walk over the tree.
void BM_ReadStamps(benchmark::State& state)
{
    DB_SQLite db(QStringLiteral("bench"), nullptr);
    db.SetDbFilePath(g_paths[int(state.range(0))]);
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
BENCHMARK(BM_ReadStamps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (int items : {10000, 100000}) {
        g_paths[items] = dir.filePath(QStringLiteral("plant%1.wqd").arg(items));
        if (!dir.isValid() ||
            !MakeBenchPlantFile(g_paths[items], Machines(items), kPointsPerMachine, items - Branches(items))) {
            std::fprintf(stderr, "cannot write the plant file\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "refresh of an unchanged tree, 10 000 items", "BM_RefreshUnchanged", "BM_RawStampSelect",
                    10000, "ratio <= 3");
    benchmark::Shutdown();
    return 0;
}
