// The scan for cells that still use a reading template (Delete Template) over plant
// trees of 10 000 and 100 000 items against a bare CollectCells pass over the same
// tree. Prints both ratios (goal: within 2x).

#include "shared/TimeReporter.h"

#include "celldlg/DataCellDlgRules.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kPointsPerMachine = 10;
constexpr int kCellsPerPoint = 9;

// A database object with a tree in memory only: machines of points of cells,
// about items in all. No cell uses template 99, so the scan visits every one.
std::unique_ptr<DB_SQLite> MakeTree(int items)
{
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
    auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
    root->Name = QStringLiteral("Plant");
    db->TreeRoot.Reset(root);
    const int perMachine = 1 + kPointsPerMachine * (1 + kCellsPerPoint);
    for (int m = 0; m < items / perMachine; ++m) {
        auto* machine = new CBranch(db.get(), root, kBranchMachine);
        machine->Name = QStringLiteral("Machine %1").arg(m);
        root->AddChild(machine);
        for (int p = 0; p < kPointsPerMachine; ++p) {
            auto* point = new CBranch(db.get(), machine, kBranchMeasPoint1D);
            point->Name = QStringLiteral("Point %1").arg(p);
            machine->AddChild(point);
            for (int c = 0; c < kCellsPerPoint; ++c) {
                CDataCell* cell = CreateDataCell(c % 2 ? DCK_Wideband : DCK_Spec, db.get(), point);
                cell->Name = QStringLiteral("Cell %1").arg(c);
                cell->ID = (m * kPointsPerMachine + p) * kCellsPerPoint + c + 1;
                cell->SubType = 2;
                point->AddChild(cell);
            }
        }
    }
    return db;
}

std::map<int, std::unique_ptr<DB_SQLite>> g_trees;

void BM_CollectCells(benchmark::State& state)
{
    DB_SQLite& db = *g_trees[int(state.range(0))];
    for (auto _ : state) {
        std::vector<CDataCell*> cells;
        db.TreeRoot->CollectCells(cells);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_CollectCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TemplateUsers(benchmark::State& state)
{
    DB_SQLite& db = *g_trees[int(state.range(0))];
    std::vector<CDataCell*> edited;
    for (auto _ : state) {
        const QString users = DataCellDlgRules::ListTemplateUsers(&db, 99, edited);
        benchmark::DoNotOptimize(users.size());
    }
}
BENCHMARK(BM_TemplateUsers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int items : {10000, 100000})
        g_trees[items] = MakeTree(items);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "template-user scan against a bare CollectCells pass, 10 000 items", "BM_TemplateUsers",
                    "BM_CollectCells", 10000, "ratio within 2");
    for (auto& [items, db] : g_trees)
        db->FreeTree();
    benchmark::Shutdown();
    return 0;
}
