// Storing 10,000 and 100,000 downloaded collector values (10 and 100 measurements
// of 1,000 values) into their data cells through the route's store, with the
// collector's pauses skipped (what they would add is printed apart), against the
// same done bare: each cell's values in their 64-byte stored form packed into one
// block with zlib and inserted into the cell's table with plain SQLite calls, in
// one transaction (goal: within 2x). Beside it, I_Db::AppendStatValues of the
// same values into the same kind of cells, the old baseline, against the same
// bare store. Prints each pair at both sizes and the growth.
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
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Three benchmarks put the same hourly values into new data cells of one shared database file:
// through a route's StoreToTree, through AppendStatValues, and through a second, plain SQLite
// connection. All of them take their cells from the single Store, so the file keeps growing from
// run to run and every iteration writes to empty cells. Cells are made while the clock is paused,
// and the writing is timed. main runs them all first and then compares the collected times, with
// BareStore as the baseline of both pairs.
constexpr int kMeas = 10; // and 10x
constexpr int kValuesPerMeas = 1000;

class Sink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

// Store's constructor installs it with SetK8100Host. Sleep returns at once and only adds up the
// milliseconds asked for, so no waiting gets into the measured time.
class CountingHost : public IK8100Host
{
public:
    void Sleep(int ms) override { skipped += ms; }
    int64_t skipped = 0;
};

struct Store
{
    QTemporaryDir dir;
    QString path;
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
        // Both overrides are in place before the data folder is reset and asked for, so whatever
        // GetDataFolder derives from them lies in the temporary directory.
        platform::SetProgramFolderOverride(base + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(base + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        path = base + QStringLiteral("/store.wqd");
        db = new DB_SQLite(QStringLiteral("Bench"), &sink);
        db->CreateDbFile(path);
        // The qualified name runs the base class's Close only, unlike the plain Close after the
        // default content is made.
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
        // Parent of the cells of all three benchmarks. It is saved here, before the first NewCell
        // call, so a cell never reaches the file ahead of its parent.
        point = new CBranch(db, db->TreeRoot.Get(), kBranchMeasPoint1D);
        db->TreeRoot->AddChild(point);
        point->SaveToDb();
        SetK8100Host(&host);
    }
    // Adds a velocity cell in mm/s under the shared point and saves it before returning. Callers
    // rely on that at once: RouteStore links a measurement to its ID, and BareStore writes to its
    // table from another connection.
    CDataCell* NewCell()
    {
        CDataCell* cell = CreateDataCell(DCK_Wideband, db, point);
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        cell->SaveToDb();
        return cell;
    }
};

// The store is set up on the first call. Each benchmark calls this ahead of its loop, so the
// set-up is not timed, whichever of them runs first.
Store& TheStore()
{
    static Store store;
    return store;
}

// Time of value i, one hour after the one before: 36 000 000 000 ticks of 100 ns are 3 600 s.
// Every cell gets the same series, so i = 999 is 999 hours after i = 0 in each.
FILETIME Time(int i) { return TicksToFileTime(125911584000000000ull + uint64_t(i) * 36000000000ull); }

// Builds a new route in each iteration, one point and one linked cell per measurement, with the
// clock paused. Adding the values is therefore not timed, while the other two benchmarks fill
// their buffers with the clock running.
void RouteStore(benchmark::State& state)
{
    const int measurements = int(state.range(0));
    Store& s = TheStore();
    for (auto _ : state) {
        state.PauseTiming();
        CK8100Route route(&s.collector, QStringLiteral("R"));
        auto machine = std::make_unique<CK8100Machine>(&s.collector);
        machine->DbKey = GetDbNameHash(s.db);
        for (int m = 0; m < measurements; ++m) {
            auto point = std::make_unique<CK8100MeasPoint>(QStringLiteral("P"), machine.get());
            // The cast checks nothing: it relies on the first spare of a new point being a
            // CK8100StatMeas. The raw pointer stays in use after Assign to link and fill the
            // measurement.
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
    // Five iterations of 10 measurements count as 5 x 10 x 1 000 = 50 000 items, those of 100 as
    // 500 000.
    state.SetItemsProcessed(state.iterations() * state.range(0) * kValuesPerMeas);
}

void AppendValues(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CDataCell*> cells;
        for (int m = 0; m < state.range(0); ++m)
            cells.push_back(s.NewCell());
        std::vector<StatValue> values(kValuesPerMeas);
        state.ResumeTiming();
        s.db->BeginTransaction();
        for (CDataCell* cell : cells) {
            for (int i = 0; i < kValuesPerMeas; ++i) {
                // One buffer serves all cells, so each element goes back to the defaults before
                // its three fields are set, and nothing is carried over from the previous cell.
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
    state.SetItemsProcessed(state.iterations() * state.range(0) * kValuesPerMeas);
}

// The same done bare on a plain connection to the same file: per cell, its values
// in the 64-byte stored form packed behind the 68-byte header, their checksum
// taken and the block inserted into the cell's table, all in one transaction.
void BareStore(benchmark::State& state)
{
    Store& s = TheStore();
    sqlite3* raw = nullptr;
    sqlite3_open16(s.path.utf16(), &raw);
    // Store's own connection keeps the file open meanwhile; with the timeout a locked database is
    // retried for up to 3 s instead of failing at once.
    sqlite3_exec(raw,
                 "PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=3000; PRAGMA journal_mode=WAL; "
                 "PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);
    std::vector<unsigned char> bytes(size_t(kValuesPerMeas) * StatValue::kStoredSize);
    std::vector<unsigned char> blob;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<sqlite3_stmt*> inserts;
        for (int m = 0; m < state.range(0); ++m) {
            CDataCell* cell = s.NewCell();
            const QString table = s.db->GetStatTableName(cell);
            // With format 1 the row names its cell in CellId; otherwise the table has no such
            // column. Both texts leave the same six parameters in the same order, so the binding
            // below serves either.
            const QString sql =
                s.db->Route_Format == 1
                    ? QStringLiteral("INSERT INTO %1(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                     "VALUES(%2, ?, ?, ?, ?, ?, ?, 0)")
                          .arg(table)
                          .arg(cell->ID)
                    : QStringLiteral("INSERT INTO %1(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                     "VALUES(?, ?, ?, ?, ?, ?, 0)")
                          .arg(table);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &insert, nullptr);
            inserts.push_back(insert);
        }
        state.ResumeTiming();
        bool ok = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (sqlite3_stmt* insert : inserts) {
            // Only 17 of each value's 64 bytes are written below; the rest must be zero. Value 2,
            // for example, starts at byte 128, with its ticks at 128, its number at 136 and the 1
            // at 184.
            std::fill(bytes.begin(), bytes.end(), 0);
            for (int i = 0; i < kValuesPerMeas; ++i) {
                unsigned char* out = bytes.data() + size_t(i) * StatValue::kStoredSize;
                const int64_t ticks = int64_t(FileTimeToTicks(Time(i)));
                const double value = 2.0 + i * 0.001;
                std::memcpy(out, &ticks, 8);
                std::memcpy(out + 8, &value, 8);
                out[56] = 1;
            }
            // compressBound gives the worst case, which sizes the buffer. compress2 then replaces
            // packed with the real length, so 68 + packed is the blob's true size from there on.
            // Of the header only the unpacked length, 64 000, is filled in.
            uLongf packed = compressBound(uLong(bytes.size()));
            blob.assign(68 + packed, 0);
            const uint32_t length = uint32_t(bytes.size());
            std::memcpy(blob.data(), &length, 4);
            compress2(blob.data() + 68, &packed, bytes.data(), uLong(bytes.size()), 1);
            sqlite3_bind_double(insert, 1, double(FileTimeToTicks(Time(0))));
            sqlite3_bind_double(insert, 2, double(FileTimeToTicks(Time(kValuesPerMeas - 1))));
            // SQLITE_STATIC makes no copy, so blob must stay untouched until the step is done; it
            // is next assigned in the following pass, after the finalize.
            sqlite3_bind_blob(insert, 3, blob.data(), int(68 + packed), SQLITE_STATIC);
            sqlite3_bind_int(insert, 4, int(68 + packed));
            sqlite3_bind_int(insert, 5, kValuesPerMeas);
            // Taken over the unpacked bytes, not the blob. A CRC can exceed the range of a signed
            // 32-bit int, hence the 64-bit bind.
            sqlite3_bind_int64(insert, 6, int64_t(crc32(0L, bytes.data(), uInt(bytes.size()))));
            // The step stands left of && so that it runs even after an earlier insert has failed.
            ok = sqlite3_step(insert) == SQLITE_DONE && ok;
            sqlite3_finalize(insert);
        }
        ok = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(raw));
            break;
        }
    }
    sqlite3_close(raw);
    state.SetItemsProcessed(state.iterations() * state.range(0) * kValuesPerMeas);
}

// The fixed count bounds the file's growth: 5 x (10 + 100) = 550 new cells per benchmark.
BENCHMARK(RouteStore)->Arg(kMeas)->Arg(kMeas * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(AppendValues)->Arg(kMeas)->Arg(kMeas * 10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BareStore)->Arg(kMeas)->Arg(kMeas * 10)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "collector values through the route store against the bare store, 10 x 1 000 values",
                    "RouteStore", "BareStore", kMeas, "ratio within 2");
    PrintComparison(reporter, "the same values through AppendStatValues against the bare store, 10 x 1 000 values",
                    "AppendValues", "BareStore", kMeas);
    std::printf("the collector's pauses would add 10 ms a measurement per store, not included\n");
    benchmark::Shutdown();
    return 0;
}
