// Storing 100,000 downloaded collector values (100 measurements of 1,000 values)
// into their data cells through the route's store, with the collector's pauses
// skipped (what they would add is printed apart), against I_Db::AppendStatValues
// of the same values into the same kind of cells (goal: within 2x).
#include "shared/TimeReporter.h"

#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMeas = 100;
constexpr int kValuesPerMeas = 1000;

class Sink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

class CountingHost : public IK8100Host
{
public:
    void Sleep(int ms) override { skipped += ms; }
    int64_t skipped = 0;
};

struct Store
{
    QTemporaryDir dir;
    Sink sink;
    DB_SQLite* db = nullptr; // registered; lives as long as the program
    CBranch* point = nullptr;
    CountingHost host;
    CK8100Instrument collector;

    Store()
    {
        const QString base = dir.path();
        QDir().mkpath(base + QStringLiteral("/prog"));
        QDir().mkpath(base + QStringLiteral("/common"));
        platform::SetProgramFolderOverride(base + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(base + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        const QString path = base + QStringLiteral("/store.wqd");
        db = new DB_SQLite(QStringLiteral("Bench"), &sink);
        db->CreateDbFile(path);
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        // A new database is opened, given its default content (the tree root
        // among it) and opened again.
        if (!db->Open(code, false, nullptr) || !db->CreateDefaultContent())
            std::fprintf(stderr, "cannot set up %s\n", qPrintable(path));
        db->Close();
        if (!db->Open(code, false, nullptr) || !db->TreeRoot)
            std::fprintf(stderr, "cannot open %s (%d)\n", qPrintable(path), code);
        RegisterDb(db);
        point = new CBranch(db, db->TreeRoot.Get(), kBranchMeasPoint1D);
        db->TreeRoot->AddChild(point);
        point->SaveToDb();
        SetK8100Host(&host);
    }
    CDataCell* NewCell()
    {
        CDataCell* cell = CreateDataCell(DCK_Wideband, db, point);
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        cell->SaveToDb();
        return cell;
    }
};

Store& TheStore()
{
    static Store store;
    return store;
}

FILETIME Time(int i) { return TicksToFileTime(125911584000000000ull + uint64_t(i) * 36000000000ull); }

void RouteStore(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        state.PauseTiming();
        CK8100Route route(&s.collector, QStringLiteral("R"));
        auto machine = std::make_unique<CK8100Machine>(&s.collector);
        machine->DbKey = GetDbNameHash(s.db);
        for (int m = 0; m < kMeas; ++m) {
            auto point = std::make_unique<CK8100MeasPoint>(QStringLiteral("P"), machine.get());
            auto* meas = static_cast<CK8100StatMeas*>(point->Spare[0].get());
            point->Assign(meas);
            meas->LinkedCellId = s.NewCell()->ID;
            meas->DbKey = machine->DbKey;
            for (int i = 0; i < kValuesPerMeas; ++i)
                meas->AddStaticValue(Time(i), 2.0 + i * 0.001);
            machine->Points[m] = std::move(point);
        }
        route.Machines.push_back(std::move(machine));
        state.ResumeTiming();
        route.StoreToTree(nullptr, 0.0, 100.0);
    }
    state.SetItemsProcessed(state.iterations() * kMeas * kValuesPerMeas);
}

void AppendValues(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CDataCell*> cells;
        for (int m = 0; m < kMeas; ++m)
            cells.push_back(s.NewCell());
        std::vector<StatValue> values(kValuesPerMeas);
        state.ResumeTiming();
        s.db->BeginTransaction();
        for (CDataCell* cell : cells) {
            for (int i = 0; i < kValuesPerMeas; ++i) {
                values[size_t(i)] = StatValue{};
                values[size_t(i)].Time = int64_t(FileTimeToTicks(Time(i)));
                values[size_t(i)].Value = 2.0 + i * 0.001;
                values[size_t(i)].Mark = 1;
            }
            int n = kValuesPerMeas;
            s.db->AppendStatValues(cell, values.data(), n);
        }
        s.db->CommitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * kMeas * kValuesPerMeas);
}

BENCHMARK(RouteStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AppendValues)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("RouteStore/iterations:5");
    const auto base = reporter.times.find("AppendValues/iterations:5");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
        std::printf("%d values: route store %.2f ms, AppendStatValues %.2f ms, ratio %.2f (goal 2); "
                    "the collector's pauses would add %d ms per store\n",
                    kMeas * kValuesPerMeas, ours->second, base->second, ours->second / base->second, kMeas * 10);
    benchmark::Shutdown();
    return 0;
}
