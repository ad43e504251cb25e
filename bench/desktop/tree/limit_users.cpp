// Who uses a severity level, whether items have limit packs, and which cells a
// rank change evaluates again, from the root of plants of 10 000 and 100 000
// items whose cells carry two packs each, each against a bare loop that parses
// every cell's stored Limits text (the least a search of the stored packs
// does). The searched level is named by no pack, so every search visits every
// pack. Prints both sizes: growth must be linear, so the ratio stays the same.

#include "shared/TimeReporter.h"

#include "tree/libraries/AlarmLevelUsers.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/SeverityRec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<LimitsPack> MakePack(int n)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = QStringLiteral("guid-%1").arg(n);
    pack->name = QStringLiteral("Pack %1").arg(n);
    pack->limits.Add(new SDS_DOUBLE(1.5));
    pack->limits.Add(new SDS_DOUBLE(4.5));
    for (int id : {1, 2, 4})
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

struct Plant
{
    std::unique_ptr<CBranch> root;
    std::vector<QString> limitTexts; // each cell's Limits column
};

// Machines of 10 points with 8 cells each, about total items.
Plant MakePlant(int total)
{
    Plant plant;
    plant.root = std::make_unique<CBranch>(nullptr, nullptr, kBranchPlain);
    int made = 1;
    int id = 1;
    for (int m = 0; made < total; ++m) {
        auto* machine = new CBranch(nullptr, plant.root.get(), kBranchMachine);
        machine->ID = ++id;
        plant.root->AddChild(machine);
        ++made;
        for (int p = 0; p < 10 && made < total; ++p) {
            auto* point = new CBranch(nullptr, machine, kBranchMeasPoint1D);
            point->ID = ++id;
            machine->AddChild(point);
            ++made;
            for (int c = 0; c < 8 && made < total; ++c, ++made) {
                CDataCell* cell = CreateDataCell(DCK_Wideband, nullptr, point);
                cell->ID = ++id;
                std::vector<std::unique_ptr<LimitsPack>> packs;
                packs.push_back(MakePack(2 * c));
                packs.push_back(MakePack(2 * c + 1));
                cell->SetLimitPacks(std::move(packs));
                plant.limitTexts.push_back(cell->GetLimits()->ToText());
                point->AddChild(cell);
            }
        }
    }
    return plant;
}

Plant& PlantOf(int total)
{
    static Plant small = MakePlant(10000);
    static Plant large = MakePlant(100000);
    return total == 10000 ? small : large;
}

void BM_ParseEveryLimitsText(benchmark::State& state)
{
    const Plant& plant = PlantOf(int(state.range(0)));
    for (auto _ : state) {
        int packs = 0;
        for (const QString& text : plant.limitTexts) {
            LimPackVect parsed;
            parsed.FromText(text);
            packs += parsed.limVect.GetCount();
        }
        benchmark::DoNotOptimize(packs);
    }
}

void BM_FindAlarmLevelUsers(benchmark::State& state)
{
    const Plant& plant = PlantOf(int(state.range(0)));
    SeverityRec unused;
    unused.ID = 3;
    for (auto _ : state) {
        QString text;
        benchmark::DoNotOptimize(FindAlarmLevelUsers(plant.root.get(), &unused, &text));
    }
}

void BM_AnyItemHasLimitPacks(benchmark::State& state)
{
    const Plant& plant = PlantOf(int(state.range(0)));
    const std::vector<I_TreeItem*> items = {plant.root.get()};
    for (auto _ : state)
        benchmark::DoNotOptimize(AnyItemHasLimitPacks(&items));
}

void BM_CellsForRankChange(benchmark::State& state)
{
    const Plant& plant = PlantOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CollectCellsForRankChange(plant.root.get(), {3}, {}));
}

BENCHMARK(BM_ParseEveryLimitsText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAlarmLevelUsers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnyItemHasLimitPacks)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsForRankChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Baseline of each: parsing every Limits text of the same items.
    for (const char* name : {"BM_FindAlarmLevelUsers", "BM_AnyItemHasLimitPacks", "BM_CellsForRankChange"})
        PrintComparison(reporter, name + 3, name, "BM_ParseEveryLimitsText", 10000, "ratio within 1.5");
    return 0;
}
