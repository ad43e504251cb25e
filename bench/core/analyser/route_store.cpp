// Storing a measured route of 1,000 static measurements (two values each, one
// cell each under ten machines of ten points) into its database, against calling
// the items' transfers directly in one transaction (goal: within 1.3x). The
// route store adds the cell look-up, the batched commits, the notices and the
// alarm pass. Beside them, the route tree pane's store of the same route below
// the plant's root, which makes every branch and cell anew and fills it.
#include "AnalyserBench.h"

#include "db/DbRegistry.h"
#include "analyser/ValueTransfer.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8TreeStore.h"
#include "analyser/k6200/DataBuffer.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DbTransaction.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kMachines = 10;
constexpr int kPoints = 10;
constexpr int kCellsPerPoint = 10;
constexpr int kItems = kMachines * kPoints * kCellsPerPoint;

double g_store = 0, g_direct = 0, g_pane = 0;

class BenchRoute : public CZR8InstrumentRoute
{
public:
    BenchRoute(CZR8ProInstrument* instrument, const QString& folder)
        : CZR8InstrumentRoute(instrument, QStringLiteral("walk"), false), m_folder(folder)
    {
    }
    bool GetKindFolder(QString& path) override
    {
        path = m_folder;
        return true;
    }
    bool GetProjectFolder(QString& path) override
    {
        path = m_folder + QStringLiteral("/walk");
        return true;
    }

private:
    QString m_folder;
};

k6200::MeasItem Definition(uint32_t number, uint32_t level, int dbId, int treeId)
{
    k6200::MeasItem item;
    item.InitLevel(level);
    item.SetItemNumber(number);
    item.SetDbId(dbId);
    item.SetTreeItemId(treeId);
    if (level == 3) {
        k6200::MeasParams params;
        params.SetType(k6200::Stat);
        params.SetUnit(UnitDesc(UR_G, UP_None));
        item.SetParams(params);
    }
    return item;
}

// The plant, its measured route folder and the route over it.
struct Setup
{
    BenchPlant plant;
    std::vector<CDataCell*> cells;
    CZR8ProInstrument instrument;
    std::unique_ptr<BenchRoute> route;
    std::vector<CZR8RouteItem*> measurements;

    bool Make()
    {
        if (!plant.ok)
            return false;
        I_Db* db = plant.db.get();
        const int dbId = GetDbNameHash(db);
        const QString kind = plant.Folder(QStringLiteral("ZR8route"));
        const QString data = plant.Folder(QStringLiteral("ZR8route/walk/Data"));
        route = std::make_unique<BenchRoute>(&instrument, kind);
        route->SetStatus(2);
        CBranch* rootBranch = db->TreeRoot.Get();
        auto* root = new CZR8RouteItem(Definition(1, 0, dbId, rootBranch->ID), nullptr, route.get(), 0);
        route->SetRootItem(root);
        uint32_t number = 2;
        CDbTransaction tr(db);
        for (int m = 0; m < kMachines; ++m) {
            auto* machine = new CBranch(db, rootBranch, kBranchMachine);
            machine->Name = QStringLiteral("M%1").arg(m);
            rootBranch->AddChild(machine);
            db->SaveTreeItem(machine);
            auto* machineItem = new CZR8RouteItem(Definition(number++, 1, dbId, machine->ID), root, route.get(), 0);
            root->AppendChild(machineItem);
            for (int p = 0; p < kPoints; ++p) {
                auto* point = new CBranch(db, machine, kBranchMeasPoint1D);
                point->Name = QStringLiteral("P%1").arg(p);
                machine->AddChild(point);
                db->SaveTreeItem(point);
                auto* pointItem =
                    new CZR8RouteItem(Definition(number++, 2, dbId, point->ID), machineItem, route.get(), 0);
                machineItem->AppendChild(pointItem);
                for (int c = 0; c < kCellsPerPoint; ++c) {
                    auto* cell = new CDataCellManual(db, point);
                    cell->Name = QStringLiteral("C%1").arg(c);
                    cell->SetUnit(UnitDesc(UR_G, UP_None));
                    point->AddChild(cell);
                    db->SaveCellRow(cell);
                    cells.push_back(cell);
                    const uint32_t item = number++;
                    auto* node = new CZR8RouteItem(Definition(item, 3, dbId, cell->ID), pointItem, route.get(), 0);
                    pointItem->AppendChild(node);
                    measurements.push_back(node);
                    if (!WriteDataFile(data, item, 2, [item](int i, uint32_t& n, QByteArray& b) {
                            n = 1;
                            b.resize(8);
                            k6200::PutF64(reinterpret_cast<uint8_t*>(b.data()), double(item + i));
                        }))
                        return false;
                }
            }
        }
        return true;
    }
};

void BM_StoreToDatabase(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup;
        if (!setup.Make()) {
            state.SkipWithError("set-up failed");
            return;
        }
        RegisterDb(setup.plant.db.get());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool stored = setup.route->StoreToDatabase(nullptr, 0.0, 100.0);
        g_store = SecondsSince(start);
        state.PauseTiming();
        UnregisterDb(setup.plant.db.get());
        if (!stored || !setup.route->GetStoreMessages().isEmpty())
            state.SkipWithError("store failed");
        state.ResumeTiming();
    }
}

void BM_TransfersDirectly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup;
        if (!setup.Make()) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            CDbTransaction tr(setup.plant.db.get());
            for (size_t i = 0; i < setup.measurements.size(); ++i) {
                CZR8RouteItem* item = setup.measurements[i];
                k6200::MeasItem definition = item->Definition();
                auto buffer = item->CreateItemBuffer();
                CopyStaticValues(&definition, buffer.get(), setup.cells[i], 2, nullptr);
            }
        }
        g_direct = SecondsSince(start);
    }
}

void BM_StoreThroughPane(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup;
        if (!setup.Make()) {
            state.SkipWithError("set-up failed");
            return;
        }
        CBranch* target = setup.plant.db->TreeRoot.Get();
        const size_t before = target->GetChildCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CZR8TreeStore store(target, nullptr, nullptr);
        const bool stored = store.Store({setup.route->GetRootItem()});
        g_pane = SecondsSince(start);
        if (!stored || target->GetChildCount() != before + 1)
            state.SkipWithError("store failed");
    }
}

BENCHMARK(BM_StoreToDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransfersDirectly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreThroughPane)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_store > 0 && g_direct > 0)
        std::printf("\nroute of %d measurements: store %.3f s, transfers directly %.3f s, ratio %.2fx (goal: within "
                    "1.3x)\n",
                    kItems, g_store, g_direct, g_store / g_direct);
    if (g_store > 0 && g_pane > 0)
        std::printf("the same route through the route tree pane (new branches and cells): %.3f s, %.2fx the route "
                    "store\n",
                    g_pane, g_pane / g_store);
    return 0;
}
