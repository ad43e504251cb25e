// The work of a right click on the root of a plant tree (multigraph test, cell
// count, group test) against one pass that collects the cells into a vector, and
// the reference check before deleting the whole tree against the least it must
// do: the limit groups once and a hash set of the subtree's cell ids. Prints each
// pair and its ratio at 10 000 and 100 000 items (goal: within 3x at both sizes,
// so the work grows linearly).
#include "shared/TimeReporter.h"

#include "support/FakeDb.h"

#include "model/Branch.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/CellStateRec.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "tree/TreeCommands.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unordered_set>

namespace {

// Folders of ten machines of four points, each point with a wideband, a spectrum
// and a time cell; every hundredth cell has a state that a limit group of another
// cell refers to, so the check looks the references up.
struct Plant
{
    FakeDb db;
    std::unique_ptr<CBranch> root;
    std::vector<LimitGroupRec> groups;
};

std::unique_ptr<Plant> MakePlant(int items)
{
    auto plant = std::make_unique<Plant>();
    plant->root = std::make_unique<CBranch>(&plant->db, nullptr, kBranchPlain);
    plant->root->ID = 1;
    int made = 1;
    int id = 1;
    int cellId = 0;
    while (made < items) {
        auto* folder = new CBranch(&plant->db, plant->root.get(), kBranchPlain);
        folder->ID = ++id;
        plant->root->AddChild(folder);
        ++made;
        for (int m = 0; m < 10 && made < items; ++m) {
            auto* machine = new CBranch(&plant->db, folder, kBranchMachine);
            machine->ID = ++id;
            folder->AddChild(machine);
            ++made;
            for (int p = 0; p < 4 && made < items; ++p) {
                auto* point = new CBranch(&plant->db, machine, kBranchMeasPoint1D);
                point->ID = ++id;
                machine->AddChild(point);
                ++made;
                for (int kind : {DCK_Wideband, DCK_Spec, DCK_Time}) {
                    CDataCell* cell = CreateDataCell(kind, &plant->db, point);
                    cell->ID = ++cellId;
                    point->AddChild(cell);
                    ++made;
                    if (cellId % 100 == 0) {
                        CellStateRec state;
                        state.ID = cellId;
                        state.CellId = cellId;
                        state.Name = QStringLiteral("Running");
                        plant->db.CellStates.push_back(state);
                        LimitGroupRec group;
                        group.DataCellId = cellId - 1;
                        group.StateId = cellId;
                        plant->groups.push_back(group);
                    }
                }
            }
        }
    }
    return plant;
}

void BM_RightClickWork(benchmark::State& state)
{
    const auto plant = MakePlant(int(state.range(0)));
    const std::vector<I_DB_TreeItem*> selected{plant->root.get()};
    for (auto _ : state) {
        const bool multi = TreeCommands::CanMakeMultiGraph(selected);
        const int cells = TreeCommands::CountCells(selected);
        const bool group = TreeCommands::CanGroupPoints(selected);
        benchmark::DoNotOptimize(multi);
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(group);
    }
}

void BM_CollectCells(benchmark::State& state)
{
    const auto plant = MakePlant(int(state.range(0)));
    for (auto _ : state) {
        std::vector<CDataCell*> cells;
        plant->root->CollectCells(cells);
        benchmark::DoNotOptimize(cells.data());
    }
}

void BM_ReferenceCheck(benchmark::State& state)
{
    const auto plant = MakePlant(int(state.range(0)));
    const std::vector<I_DB_TreeItem*> items(plant->root->GetChildren().begin(), plant->root->GetChildren().end());
    for (auto _ : state) {
        const std::vector<LimitGroupRec> groups = plant->groups; // the one read of the groups
        std::vector<I_DB_TreeItem*> deletable;
        QString refusal;
        TreeCommands::CheckDeletable(items, groups, deletable, refusal);
        benchmark::DoNotOptimize(deletable.data());
    }
}

void BM_GroupsAndCellIds(benchmark::State& state)
{
    const auto plant = MakePlant(int(state.range(0)));
    for (auto _ : state) {
        const std::vector<LimitGroupRec> groups = plant->groups;
        std::vector<CDataCell*> cells;
        plant->root->CollectCells(cells);
        std::unordered_set<int> ids;
        for (const CDataCell* cell : cells)
            ids.insert(cell->ID);
        benchmark::DoNotOptimize(groups.data());
        benchmark::DoNotOptimize(ids.size());
    }
}

BENCHMARK(BM_RightClickWork)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupsAndCellIds)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "right click against collecting the cells, 10 000 items", "BM_RightClickWork",
                    "BM_CollectCells", 10000, "ratio <= 3");
    PrintComparison(reporter, "reference check against groups and cell ids, 10 000 items", "BM_ReferenceCheck",
                    "BM_GroupsAndCellIds", 10000, "ratio <= 3");
    benchmark::Shutdown();
    return 0;
}
