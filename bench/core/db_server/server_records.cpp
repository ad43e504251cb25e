// Dynamic records through the MySQL back end on a private MariaDB server against
// the same work through the SQLite back end: saving 10 000 spectra of 800 lines
// and listing 100 000 records of one cell (goal: within 4x each); and the batch
// delete of 10 000 records by their ids against one DELETE of the cell's rows
// (goal: within 2x).
#include "core/db_server/MariaDbServer.h"

#include "db/DbSqlite.h"
#include "db_server/DbMsSql.h"
#include "db_server/ServerPassword.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include "shared/TimeReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSaved = 10000;
constexpr int kLines = 800;
constexpr int kListed = 100000;
constexpr int kDeleted = 10000;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A plant database with a root, a spectrum cell and the shared record tables.
struct Plant
{
    std::unique_ptr<I_Db> db;
    CDataCell* cell = nullptr;
    // Statements on the back end's own connection.
    std::function<bool(const QString&)> execute;

    bool Finish()
    {
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, 0);
        root->Name = QStringLiteral("Plant");
        if (!db->SaveTreeItem(root)) {
            delete root;
            return false;
        }
        cell = CreateDataCell(7, db.get(), root);
        root->AddChild(cell);
        return db->SaveCellRow(cell);
    }
    ~Plant()
    {
        if (db)
            db->FreeTree();
    }
};

bool MakeSqlite(Plant& plant)
{
    static int files = 0;
    const QString path = Folder().filePath(QStringLiteral("bench%1.wqd").arg(++files));
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
    if (!db->CreateDbFile(path))
        return false;
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    if (!db->Open(code, false, nullptr))
        return false;
    DB_SQLite* raw = db.get();
    plant.execute = [raw](const QString& sql) { return raw->Execute(sql); };
    plant.db = std::move(db);
    return plant.Finish();
}

bool MakeMySql(Plant& plant)
{
    static int databases = 0;
    if (!dbtest::SharedMariaDb().Ok())
        return false;
    const QString name = QStringLiteral("bench_records_%1").arg(++databases);
    auto db = std::make_unique<DB_MySql>(name, nullptr);
    db->Server = dbtest::TestServerName();
    db->User = QString::fromLatin1(dbtest::kTestUser);
    db->Password = QString::fromLatin1(dbtest::kTestPassword);
    if (!db->ConnectToServer(nullptr) || !db->Execute(QStringLiteral("CREATE DATABASE %1;").arg(name))
        || !db->Execute(QStringLiteral("USE %1;").arg(name)) || !db->CreateTables() || !db->WriteVersion(10, 20601))
        return false;
    DB_MySql* raw = db.get();
    plant.execute = [raw](const QString& sql) { return raw->Execute(sql); };
    plant.db = std::move(db);
    return plant.Finish();
}

using Maker = bool (*)(Plant&);

// n small records of the cell: one stored, then copied on the server until there are n.
bool FillRecords(Plant& plant, int n)
{
    std::vector<ValueItem> lines(8, ValueItem{1.0f, 0});
    DynRecordHeader h;
    h.DataLength = 8;
    int id = 0;
    if (!plant.db->SaveSpectrumRecord(plant.cell, id, TimeValueToFileTime(1000.0), h, lines.data()))
        return false;
    const QString columns = QStringLiteral("CellId, Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, "
                                           "DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Type, Flags, Instrument, MaxSeverityId");
    int count = 0;
    plant.db->CountDynRecords(plant.cell, count);
    while (count < n) {
        const int add = std::min(count, n - count);
        if (!plant.execute(QStringLiteral("INSERT INTO Tbl_Cell_Dyns(%1) SELECT %1 FROM Tbl_Cell_Dyns WHERE CellId = %2 "
                                          "LIMIT %3;")
                               .arg(columns)
                               .arg(plant.cell->ID)
                               .arg(add)))
            return false;
        plant.db->CountDynRecords(plant.cell, count);
    }
    return count == n;
}

void SaveSpectra(benchmark::State& state, Maker make)
{
    std::vector<ValueItem> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        lines[std::size_t(i)] = ValueItem{float(std::fabs(std::sin(i * 0.01)) * 3.0), std::uint8_t(i % 2)};
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        if (!make(plant)) {
            state.SkipWithError("no database");
            return;
        }
        state.ResumeTiming();
        CDbTransaction scope(plant.db.get());
        for (int i = 0; i < kSaved; ++i) {
            DynRecordHeader h;
            h.DataLength = kLines;
            int id = 0;
            plant.db->SaveSpectrumRecord(plant.cell, id, TimeValueToFileTime(1000.0 * (i + 1)), h, lines.data());
        }
        scope.Commit();
    }
}

void ListRecords(benchmark::State& state, Maker make)
{
    Plant plant;
    if (!make(plant) || !FillRecords(plant, kListed)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        DynRecordEntry* entries = nullptr;
        int count = 0;
        plant.db->ListDynRecords(plant.cell, entries, count, nullptr, 0, 100);
        if (count != kListed)
            state.SkipWithError("wrong count");
        delete[] entries;
    }
}

void DeleteRecords(benchmark::State& state, bool byIds)
{
    for (auto _ : state) {
        state.PauseTiming();
        Plant plant;
        if (!MakeMySql(plant) || !FillRecords(plant, kDeleted)) {
            state.SkipWithError("no database");
            return;
        }
        DynRecordEntry* entries = nullptr;
        int count = 0;
        plant.db->ListDynRecords(plant.cell, entries, count, nullptr, 0, 100);
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(entries[i].Id);
        delete[] entries;
        state.ResumeTiming();
        if (byIds)
            plant.db->DeleteDynRecordsByIds(plant.cell, ids.data(), int(ids.size()), nullptr, 0, 100);
        else
            plant.execute(QStringLiteral("DELETE FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(plant.cell->ID));
        state.PauseTiming();
        int left = -1;
        plant.db->CountDynRecords(plant.cell, left);
        if (left != 0)
            state.SkipWithError("records left");
        state.ResumeTiming();
    }
}

void BM_SaveSpectraMySql(benchmark::State& state) { SaveSpectra(state, MakeMySql); }
void BM_SaveSpectraSqlite(benchmark::State& state) { SaveSpectra(state, MakeSqlite); }
void BM_ListRecordsMySql(benchmark::State& state) { ListRecords(state, MakeMySql); }
void BM_ListRecordsSqlite(benchmark::State& state) { ListRecords(state, MakeSqlite); }
void BM_DeleteByIds(benchmark::State& state) { DeleteRecords(state, true); }
void BM_DeleteByCell(benchmark::State& state) { DeleteRecords(state, false); }

} // namespace

BENCHMARK(BM_SaveSpectraMySql)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveSpectraSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListRecordsMySql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListRecordsSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteByIds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteByCell)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::SetProgramFolderOverride(Folder().filePath(QStringLiteral("prog")));
    platform::SetCommonAppDataOverride(Folder().filePath(QStringLiteral("common")));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    SetServerKeyFolder(Folder().path());
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [&reporter](const char* what, const char* ours, const char* base, double goal) {
        const double a = reporter.times[ours], b = reporter.times[base];
        std::printf("%s: %.1f ms against %.1f ms, ratio %.2f (goal within %.0fx)\n", what, a, b, b > 0 ? a / b : 0.0,
                    goal);
    };
    line("saving 10 000 spectra", "BM_SaveSpectraMySql/iterations:1", "BM_SaveSpectraSqlite/iterations:1", 4);
    line("listing 100 000 records", "BM_ListRecordsMySql/iterations:3", "BM_ListRecordsSqlite/iterations:3", 4);
    line("deleting 10 000 records", "BM_DeleteByIds/iterations:3", "BM_DeleteByCell/iterations:3", 2);
    benchmark::Shutdown();
    return 0;
}
