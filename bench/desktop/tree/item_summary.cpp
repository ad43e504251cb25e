// The item summary of a whole plant tree (the root selected): collecting its cells,
// grouping them into pages and windows and handing every window to a page stand-in,
// against the least any summary must do: collecting the same cells into a vector.
// Prints both and their ratio at 10 000 and 100 000 items (goal: within 3x, the
// same at both sizes, so the grouping grows linearly).
#include "shared/TimeReporter.h"

#include "support/FakeDb.h"

#include "model/DataCellFactory.h"
#include "tree/ItemSummary.h"
#include "tree/TreeSelection.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Folders of machines of points; each point holds a velocity and an
// acceleration wideband, a spectrum, a waveform and a manual cell, so every
// kind path of the grouping is taken. About items tree items in all.
struct Plant
{
    FakeDb db;
    std::unique_ptr<CBranch> root;
};

std::unique_ptr<Plant> MakePlant(int items)
{
    auto plant = std::make_unique<Plant>();
    plant->root = std::make_unique<CBranch>(&plant->db, nullptr, kBranchPlain);
    const UnitDesc velocity(UR_MeterPerSec, UP_Milli);
    const UnitDesc acceleration(UR_G, UP_None);
    const struct
    {
        int kind;
        const UnitDesc* unit;
    } cells[] = {{DCK_Wideband, &velocity}, {DCK_Wideband, &acceleration}, {DCK_Spec, &velocity},
                 {DCK_Time, &acceleration}, {DCK_Manual, nullptr}};
    int made = 1;
    int id = 0;
    while (made < items) {
        auto* folder = new CBranch(&plant->db, plant->root.get(), kBranchPlain);
        plant->root->AddChild(folder);
        ++made;
        for (int m = 0; m < 10 && made < items; ++m) {
            auto* machine = new CBranch(&plant->db, folder, kBranchMachine);
            folder->AddChild(machine);
            ++made;
            for (int p = 0; p < 4 && made < items; ++p) {
                auto* point = new CBranch(&plant->db, machine, kBranchMeasPoint1D);
                machine->AddChild(point);
                ++made;
                for (const auto& c : cells) {
                    CDataCell* cell = CreateDataCell(c.kind, &plant->db, point);
                    cell->ID = ++id;
                    if (c.unit)
                        cell->SetUnit(*c.unit);
                    point->AddChild(cell);
                    ++made;
                }
            }
        }
    }
    return plant;
}

// What the database window does per window, faked: remember the window.
struct FakePages
{
    std::vector<const std::vector<CDataCell*>*> windows;
    void Take(const ItemSummary::Plan& plan)
    {
        windows.clear();
        for (const ItemSummary::Page& page : plan.pages) {
            for (const auto& window : page.windows)
                windows.push_back(&window);
        }
    }
};

void BM_ItemSummary(benchmark::State& state)
{
    const auto plant = MakePlant(int(state.range(0)));
    const std::vector<I_DB_TreeItem*> selected{plant->root.get()};
    const ItemSummary::HasDataFn hasData = [](CDataCell*) { return true; };
    FakePages pages;
    for (auto _ : state) {
        std::vector<CDataCell*> cells;
        TreeSelection::CollectDataCells(selected, cells);
        const ItemSummary::Plan plan = ItemSummary::MakePlan(cells, hasData);
        pages.Take(plan);
        benchmark::DoNotOptimize(pages.windows.data());
    }
    state.counters["windows"] = double(pages.windows.size());
}

void BM_CollectCells(benchmark::State& state)
{
    const auto plant = MakePlant(int(state.range(0)));
    const std::vector<I_DB_TreeItem*> selected{plant->root.get()};
    for (auto _ : state) {
        std::vector<CDataCell*> cells;
        TreeSelection::CollectDataCells(selected, cells);
        benchmark::DoNotOptimize(cells.data());
    }
}

BENCHMARK(BM_ItemSummary)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectCells)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "item summary against collecting the cells, 10 000 items", "BM_ItemSummary",
                    "BM_CollectCells", 10000, "ratio <= 3");
    benchmark::Shutdown();
    return 0;
}
