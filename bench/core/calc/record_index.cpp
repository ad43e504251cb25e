// Loading the record index of a cell with 1 000 and 10 000 stored records on an
// SQLite file (the cell's header list read from the database, then the interval
// rule and the sort), against a raw SQLite SELECT of the same header columns;
// and a second load that the cell's header cache serves. Prints each against
// the raw SELECT at both sizes and the growth.
#include "shared/TimeReporter.h"

#include "calc/DynBuffer.h"
#include "calc/RecVector.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 1000; // and 10x

// The record, vector and buffer classes name one another as template arguments or parameters, so
// two of them are declared ahead.
class BenchBuffer;
class BenchVector;

class BenchRec : public CDynRec
{
public:
    BenchRec(const RecIndexItem& item, BenchBuffer* buffer, BenchVector* vector);
};

// Passes itself to its base as a template argument and inherits the base's constructors, adding
// nothing of its own.
class BenchVector : public CSparseRecVector<BenchRec, BenchBuffer, BenchVector>
{
public:
    using CSparseRecVector::CSparseRecVector;
};

class BenchBuffer : public CBuffer_Dyn<BenchRec, BenchVector, CDataCellSpecType, BenchBuffer>
{
public:
    using CBuffer_Dyn::CBuffer_Dyn;
    // Forwards to the base's stacked reload. The benchmarks do not call it; they call LoadIndex on
    // the vector directly.
    bool ReloadShown() override { return ReloadShownStacked(false); }
};

// Defined after both classes are complete, because only then can their pointers convert to
// pointers to their base classes.
BenchRec::BenchRec(const RecIndexItem& item, BenchBuffer* buffer, BenchVector* vector)
    : CDynRec(item, buffer, vector)
{
}

// One file with a spectrum cell of kRecords records and one of 10x, made once
// for all runs.
struct Plant
{
    // Declared first and so destroyed last, after db has let go of the file inside it.
    QTemporaryDir tmp;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    // Both maps are keyed by record count, which is also the benchmark argument.
    std::map<int, CDataCellSpec*> cells;
    // Each BenchBuffer is given a pointer into this map; std::map keeps its elements in place when
    // others are added.
    std::map<int, GraphParams> params;

    // Opens a fresh database, saves the root branch, then fills one cell per size beneath it. A
    // false return at any step makes main exit before a benchmark runs.
    bool Make()
    {
        QDir().mkpath(tmp.path() + QStringLiteral("/prog"));
        QDir().mkpath(tmp.path() + QStringLiteral("/common"));
        platform::SetProgramFolderOverride(tmp.path() + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(tmp.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        path = tmp.path() + QStringLiteral("/Bench.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->CreateDbFile(path);
        // Calls CSqliteDb's Close itself, bypassing any override; Open below starts the database
        // again from the path.
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        if (!db->Open(code, false, nullptr))
            return false;
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        if (!db->SaveTreeItem(root))
            return false;
        for (int records : {kRecords, kRecords * 10})
            if (!MakeCell(root, records))
                return false;
        // Set once, before a benchmark builds its buffer, so both load benchmarks run under the
        // same settings.
        GetUserSettings().DispTimeIntSize = -1;
        GetUserSettings().OrderType = 2;
        return true;
    }

    // Saves the cell first, since the records are stored against it, then writes all of them in
    // one transaction. The maps get their entries after the last record is saved.
    bool MakeCell(CBranch* root, int records)
    {
        auto* cell = new CDataCellSpec(db.get(), root);
        cell->Name = QStringLiteral("Spectrum %1").arg(records);
        root->AddChild(cell);
        if (!cell->SaveToDb())
            return false;
        // The same 16 lines serve each record, as the raw SELECT compared here reads header
        // columns and not the line data.
        std::vector<ValueItem> lines(16, ValueItem{0.5f, 0});
        CDbTransaction scope(db.get());
        for (int i = 0; i < records; ++i) {
            DynRecordHeader header;
            header.DataLength = 16;
            header.DataStep = 1.0;
            // Speeds cycle from 10 to 16: i = 6 gives 16 and i = 7 is back at 10.
            header.Speed_Hz = 10.0 + i % 7;
            int id = 0;
            if (!db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(1000.0 * i), header, lines.data()))
                return false;
        }
        cells[records] = cell;
        // The first use of params[records] creates the entry. It lists this one cell and makes it
        // the active one, which is why the benchmarks ask the buffer for vector 0.
        params[records].Cells.AddNew()->DataCellId = cell->ID;
        params[records].ActiveCell = cell->ID;
        // The commit's own result is returned, so a failed commit also fails Make.
        return scope.Commit();
    }
};

// Does not own the plant. Main points it at its local object before the run and sets it back to
// null afterwards.
Plant* g_plant = nullptr;


void BM_LoadIndexFromDatabase(benchmark::State& state)
{
    const int records = int(state.range(0));
    // The buffer and its vector are built once, outside the timed loop, and reused by each
    // iteration.
    BenchBuffer buffer(g_plant->db.get(), &g_plant->params[records], nullptr);
    CRecVectorBase* vector = buffer.GetRecVectorBase(0);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration could be served from the cell's cache and would not
        // measure the database.
        g_plant->cells[records]->DropDataCache();
        state.ResumeTiming();
        // The exact count is tested in each iteration, so a load must replace the earlier index
        // and not add to it.
        if (!vector->LoadIndex() || vector->GetCount() != records) {
            state.SkipWithError("index not loaded");
            return;
        }
    }
}

void BM_LoadIndexFromCache(benchmark::State& state)
{
    const int records = int(state.range(0));
    BenchBuffer buffer(g_plant->db.get(), &g_plant->params[records], nullptr);
    CRecVectorBase* vector = buffer.GetRecVectorBase(0);
    // An untimed first load fills the cache. Its result is not looked at here, because the loop
    // makes the same check on each load.
    vector->LoadIndex();
    for (auto _ : state) {
        if (!vector->LoadIndex() || vector->GetCount() != records) {
            state.SkipWithError("index not loaded");
            return;
        }
    }
}

// One row of the SELECT below, with its 16 fields in the order of the selected columns.
struct RawRow
{
    int id;
    double time;
    int length;
    double step, min1, min2, max1, max2, dcA, dcB;
    int avg, window;
    double speed;
    int severity, type, instrument;
};

void BM_RawSelectOfTheHeaderColumns(benchmark::State& state)
{
    const int records = int(state.range(0));
    sqlite3* raw = nullptr;
    sqlite3_open16(g_plant->path.utf16(), &raw);
    const char* sql = "SELECT Id, Time, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, "
                      "Speed_Hz, MaxSeverityId, Type, Instrument FROM Tbl_Cell_Dyns WHERE CellId = ? ORDER BY Id ASC";
    // clear keeps the capacity, so after the first iteration no allocation for the rows is timed.
    std::vector<RawRow> rows;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Preparing and finalizing happen inside the timed loop, so the baseline includes parsing
        // the SQL each time.
        sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, g_plant->cells[records]->ID);
        rows.clear();
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            RawRow r;
            // Columns are read by position; a change to the select list has to be followed here
            // and in RawRow.
            r.id = sqlite3_column_int(stmt, 0);
            r.time = sqlite3_column_double(stmt, 1);
            r.length = sqlite3_column_int(stmt, 2);
            r.step = sqlite3_column_double(stmt, 3);
            r.min1 = sqlite3_column_double(stmt, 4);
            r.min2 = sqlite3_column_double(stmt, 5);
            r.max1 = sqlite3_column_double(stmt, 6);
            r.max2 = sqlite3_column_double(stmt, 7);
            r.dcA = sqlite3_column_double(stmt, 8);
            r.dcB = sqlite3_column_double(stmt, 9);
            r.avg = sqlite3_column_int(stmt, 10);
            r.window = sqlite3_column_int(stmt, 11);
            r.speed = sqlite3_column_double(stmt, 12);
            r.severity = sqlite3_column_int(stmt, 13);
            r.type = sqlite3_column_int(stmt, 14);
            r.instrument = sqlite3_column_int(stmt, 15);
            rows.push_back(r);
        }
        sqlite3_finalize(stmt);
        // A failed prepare ends up here too: stepping a null statement returns no row, so rows
        // stays empty. The break still reaches sqlite3_close.
        if (rows.size() != size_t(records)) {
            state.SkipWithError("rows missing");
            break;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(raw);
}

// The function names double as lookup keys in main's PrintComparison calls, so renaming one means
// changing the string there.
BENCHMARK(BM_RawSelectOfTheHeaderColumns)->Arg(kRecords)->Arg(kRecords * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIndexFromDatabase)->Arg(kRecords)->Arg(kRecords * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIndexFromCache)->Arg(kRecords)->Arg(kRecords * 10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A local of main, which keeps it alive for as long as the benchmarks use g_plant.
    Plant plant;
    if (!plant.Make()) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    g_plant = &plant;
    // Collects the measured times during the run; both comparisons are then printed from it.
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "record index loaded from the database against the raw SELECT, 1 000 records",
                    "BM_LoadIndexFromDatabase", "BM_RawSelectOfTheHeaderColumns", kRecords, "ratio within 3");
    PrintComparison(reporter, "record index from the header cache against the raw SELECT, 1 000 records",
                    "BM_LoadIndexFromCache", "BM_RawSelectOfTheHeaderColumns", kRecords);
    benchmark::Shutdown();
    // Closes the database while the temporary directory still exists; the directory goes when
    // plant leaves scope.
    plant.db.reset();
    g_plant = nullptr;
    return 0;
}
