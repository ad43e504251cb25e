// Storing a measured route of 100 and 1,000 static measurements (two values each,
// one cell each under one or ten machines of ten points) into its database,
// against the same done bare: each item's data file read in one call, its values'
// block packed with zlib and inserted into the cell's table with a plain SQLite
// statement, in one transaction (goal: within 1.3x). The route store adds the
// cell look-up, the batched commits, the notices and the alarm pass. Beside it,
// the items' transfers called directly in one transaction, and the route tree
// pane's store of the same route below the plant's root, which makes every
// branch and cell anew and fills it; both against the same bare store.
#include "AnalyserBench.h"
#include "shared/TimeReporter.h"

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
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// One machine gives 1 * 10 * 10 = 100 measurements, ten give 1,000.
constexpr int kMachines = 1; // and 10x
constexpr int kPoints = 10;
constexpr int kCellsPerPoint = 10;

// Each run's seconds by benchmark name and machines.
std::map<std::string, double> g_seconds;

// A key looks like "StoreToDatabase/1". The name has to match the one passed to Keep letter for
// letter: an unknown key is added by operator[] and reads as 0.
double Seconds(const char* name, long long size) { return g_seconds[std::string(name) + "/" + std::to_string(size)]; }
// The comparisons use these seconds and not the benchmark's own, because the library's timer is
// running again when the Setup is destroyed at the end of an iteration.
void Keep(const char* name, long long size, double seconds)
{
    g_seconds[std::string(name) + "/" + std::to_string(size)] = seconds;
}

// Replaces the two folder look-ups so that the route reads the files written for this run. The
// project folder has to stay the parent of the Data folder that Setup::Make fills, "walk"
// included.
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

// Levels are 0 for the root, 1 for a machine, 2 for a point and 3 for a measurement; a type and
// unit are set at level 3 alone. The item refers to its branch or cell by the database's hash and
// the tree ID, not by pointer.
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
    std::vector<uint32_t> items; // the measurements' item numbers
    QString data;                // their data files' folder

    // Builds the database tree and the route tree in step, one route item for each branch or cell.
    // cells, measurements and items are filled together, so index i means the same measurement in
    // all three, and the benchmarks rely on that.
    bool Make(int machines)
    {
        if (!plant.ok)
            return false;
        I_Db* db = plant.db.get();
        const int dbId = GetDbNameHash(db);
        const QString kind = plant.Folder(QStringLiteral("ZR8route"));
        data = plant.Folder(QStringLiteral("ZR8route/walk/Data"));
        route = std::make_unique<BenchRoute>(&instrument, kind);
        route->SetStatus(2);
        CBranch* rootBranch = db->TreeRoot.Get();
        auto* root = new CZR8RouteItem(Definition(1, 0, dbId, rootBranch->ID), nullptr, route.get(), 0);
        route->SetRootItem(root);
        // Numbers run depth first from the root's 1: the first machine is 2, its first point 3,
        // that point's cells 4 to 13, the next point 14. One machine ends at 112, ten at 1,111.
        uint32_t number = 2;
        // One transaction covers all rows of the set-up and ends when Make returns, before any
        // timed part starts.
        CDbTransaction tr(db);
        for (int m = 0; m < machines; ++m) {
            auto* machine = new CBranch(db, rootBranch, kBranchMachine);
            machine->Name = QStringLiteral("M%1").arg(m);
            rootBranch->AddChild(machine);
            // Saved before machine->ID goes into the route item, so that the item names a stored
            // branch. Points and cells keep the same order.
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
                    items.push_back(item);
                    // Two records for each item, each a single double: record i of item 4 holds 4
                    // + i, so every cell gets values of its own.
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
        if (!setup.Make(int(state.range(0)))) {
            state.SkipWithError("set-up failed");
            return;
        }
        // The route items carry the database as a hash, so it is registered before the store. It
        // is taken out again before the Setup, and the database with it, is destroyed.
        RegisterDb(setup.plant.db.get());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The clock surrounds this call alone; registering and checking lie outside it.
        const bool stored = setup.route->StoreToDatabase(nullptr, 0.0, 100.0);
        Keep("StoreToDatabase", state.range(0), SecondsSince(start));
        state.PauseTiming();
        UnregisterDb(setup.plant.db.get());
        state.ResumeTiming();
        // The root, machine and point items name branches, never cells: each of
        // them gets the store's warning, and no other item may.
        const int machines = int(state.range(0));
        // One machine expects 1 + 1 + 10 = 12 messages, ten expect 1 + 10 + 100 = 111. A single
        // message more means that a measurement was not stored cleanly, so the messages are
        // printed and the run fails.
        if (!stored || setup.route->GetStoreMessages().size() != 1 + machines + machines * kPoints) {
            for (const QString& message : setup.route->GetStoreMessages())
                std::fprintf(stderr, "%s\n", qPrintable(message));
            state.SkipWithError("store failed");
            return;
        }
    }
}

void BM_TransfersDirectly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup;
        if (!setup.Make(int(state.range(0)))) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner block ends the transaction before the seconds are kept, so its end is part
            // of the measured time, as COMMIT is in the bare store.
            CDbTransaction tr(setup.plant.db.get());
            for (size_t i = 0; i < setup.measurements.size(); ++i) {
                CZR8RouteItem* item = setup.measurements[i];
                k6200::MeasItem definition = item->Definition();
                auto buffer = item->CreateItemBuffer();
                // Source and target are paired by index and the cell is passed directly, so this
                // path needs neither a look-up nor a registered database.
                CopyStaticValues(&definition, buffer.get(), setup.cells[i], 2, nullptr);
            }
        }
        Keep("TransfersDirectly", state.range(0), SecondsSince(start));
    }
}

void BM_StoreThroughPane(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup;
        if (!setup.Make(int(state.range(0)))) {
            state.SkipWithError("set-up failed");
            return;
        }
        CBranch* target = setup.plant.db->TreeRoot.Get();
        // The root already has the machines from the set-up. The store has to add exactly one
        // child, the branch for the route's root item, with everything else below it.
        const size_t before = target->GetChildCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CZR8TreeStore store(target, nullptr, nullptr);
        const bool stored = store.Store({setup.route->GetRootItem()});
        Keep("StoreThroughPane", state.range(0), SecondsSince(start));
        if (!stored || target->GetChildCount() != before + 1)
            state.SkipWithError("store failed");
    }
}

// The same done bare on a plain connection to the same file: each item's data
// file read in one call, its values in their stored form packed into one block
// and inserted into the cell's table, all in one transaction.
void BM_BareStore(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Setup setup;
        if (!setup.Make(int(state.range(0)))) {
            state.SkipWithError("set-up failed");
            return;
        }
        std::vector<QByteArray> inserts;
        // Each cell has a table of its own and so its own INSERT text. The texts are made before
        // the clock starts, in the order of the cells, and are used by the same index below.
        for (CDataCell* cell : setup.cells)
            inserts.push_back(BareStatInsertSql(*setup.plant.db, cell));
        sqlite3* db = BareOpen(setup.plant.path);
        if (!db) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // IMMEDIATE takes the write lock at once, so a conflict with the plant's own open
        // connection shows here and not at the first insert.
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Declared outside the loop so that the items share the vectors' memory instead of
        // allocating it anew.
        std::vector<uint8_t> bytes, raw, blob;
        std::vector<BareRecord> records;
        for (size_t i = 0; ok && i < setup.items.size(); ++i) {
            ok = BareReadDataFile(k6200::DataFilePath(setup.items[i], setup.data), bytes, records);
            // A stored value takes 64 bytes, so the two records of an item make a block of 128,
            // with record r starting at 64 * r.
            raw.resize(records.size() * 64);
            for (size_t r = 0; r < records.size(); ++r) {
                double value = 0;
                std::memcpy(&value, records[r].block, 8);
                BareStatValue(int64_t(records[r].ticks), value, 0.0, 2, raw.data() + 64 * r);
            }
            sqlite3_stmt* insert = nullptr;
            // The ok in front keeps a failed read from reaching records.front(). The first and
            // last record's ticks go in with the block as its time range.
            ok = ok && sqlite3_prepare_v2(db, inserts[i].constData(), -1, &insert, nullptr) == SQLITE_OK &&
                 BareInsertStatBlock(insert, raw, int(records.size()), double(records.front().ticks),
                                     double(records.back().ticks), blob);
            // Runs after a failure as well: insert is then null, which SQLite accepts. A statement
            // left open would keep sqlite3_close from closing the connection.
            sqlite3_finalize(insert);
        }
        // The call stands before "&& ok" so that COMMIT runs even after a failed item; the other
        // way round it would be skipped and the transaction left open.
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        Keep("BareStore", state.range(0), SecondsSince(start));
        // The error text belongs to the connection, so it is read before sqlite3_close.
        if (!ok)
            std::fprintf(stderr, "bare store: %s\n", sqlite3_errmsg(db));
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("bare store failed");
            return;
        }
    }
}

// A single iteration each, as Keep holds one time for a name and size and a further pass would
// overwrite it.
BENCHMARK(BM_StoreToDatabase)->Arg(kMachines)->Arg(kMachines * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransfersDirectly)->Arg(kMachines)->Arg(kMachines * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreThroughPane)->Arg(kMachines)->Arg(kMachines * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStore)->Arg(kMachines)->Arg(kMachines * 10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // All three ways are set against the same BareStore times, so filtering that benchmark out
    // leaves each comparison with a baseline of 0. Just the route store has a goal; the other two
    // pass null.
    auto print = [](const char* what, const char* ours, const char* goal) {
        PrintComparison({what, Seconds(ours, kMachines), Seconds("BareStore", kMachines),
                         Seconds(ours, kMachines * 10), Seconds("BareStore", kMachines * 10), "s", goal});
    };
    print("route store against the bare store, 100 measurements", "StoreToDatabase", "ratio within 1.3");
    print("transfers called directly against the bare store, 100 measurements", "TransfersDirectly", nullptr);
    print("route tree pane's store (new branches and cells) against the bare store, 100 measurements",
          "StoreThroughPane", nullptr);
    return 0;
}
