// Import of an old database: 100 static cells of 10 000 values each, read
// through the SQLite ODBC driver (the stand-in of the Access driver), against
// reading the same rows through the driver alone and storing the same values
// with I_Db::SaveStatValues.

#include "shared/TimeReporter.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "db/DbOpen.h"
#include "db/DbSqlite.h"
#include "db_server/ServerBind.h"
#include "common/DataPaths.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kCells = 100;
constexpr int kValues = 10000;

QTemporaryDir* g_dir = nullptr;
QString g_old;
int g_run = 0;

bool Prepare()
{
    if (g_dir)
        return true;
    g_dir = new QTemporaryDir;
    platform::SetProgramFolderOverride(g_dir->path());
    platform::SetCommonAppDataOverride(g_dir->path() + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    g_old = g_dir->path() + QStringLiteral("/old.db");
    return olddbtest::RegisterDriver(g_dir->path())
        && olddbtest::MakeFixture({QStringLiteral("bench"), g_old, QString::number(kCells), QString::number(kValues)})
               .isEmpty();
}

// A new database with its root, default sub types and severities.
std::unique_ptr<DB_SQLite> NewTarget()
{
    const QString path = g_dir->path() + QStringLiteral("/target%1.wqd").arg(++g_run);
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Target%1").arg(g_run), nullptr);
    if (!db->CreateDbFile(path))
        return nullptr;
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    if (!db->Open(code, false, nullptr) || !db->CreateDefaultContent())
        return nullptr;
    db->WriteCurrentVersion();
    // Opened again as the import finds a new database: with its tree loaded.
    db->Close();
    db->FreeTree();
    if (!db->Open(code, false, nullptr) || !db->TreeRoot)
        return nullptr;
    return db;
}

void BM_ConvertOldDatabase(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DB_SQLite> target = NewTarget();
        olddbtest::OldDb reader(g_old, QString(), nullptr);
        state.ResumeTiming();
        if (!target || !reader.Convert(target.get())) {
            state.SkipWithError("conversion");
            return;
        }
        state.PauseTiming();
        target->Close();
        state.ResumeTiming();
    }
}

// The same rows read through the driver alone, the same values stored.
void BM_DriverReadAndSaveStatValues(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<DB_SQLite> target = NewTarget();
        std::vector<CDataCell*> cells;
        auto* point = new CBranch(target.get(), target->TreeRoot.Get(), kBranchMeasPoint1D);
        point->Name = QStringLiteral("Point");
        target->TreeRoot->AddChild(point);
        point->SaveToDb();
        for (int n = 0; n < kCells; ++n) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, target.get(), point);
            cell->Name = QStringLiteral("Cell %1").arg(n);
            point->AddChild(cell);
            cell->SaveToDb();
            cells.push_back(cell);
        }
        olddbtest::OldDb reader(g_old, QString(), nullptr);
        state.ResumeTiming();
        if (!reader.Connect(reader.GetConnectionString(), nullptr, 1)) {
            state.SkipWithError("connect");
            return;
        }
        std::vector<unsigned char> bytes(std::size_t(kValues) * 32);
        std::vector<StatValue> values(kValues);
        for (int n = 0; n < kCells; ++n) {
            int got = 0;
            ColumnBinding column = srv::BytesCol(bytes.data(), int(bytes.size()));
            column.readLength = &got;
            reader.SelectRow(QStringLiteral("SELECT Data FROM TreeBase WHERE Ident = %1;").arg(n + 1), {column});
            for (int i = 0; i < got / 32; ++i) {
                SYSTEMTIME st;
                std::memcpy(&st.wYear, &bytes[std::size_t(i) * 32], 2);
                std::memcpy(&st.wMonth, &bytes[std::size_t(i) * 32 + 2], 2);
                std::memcpy(&st.wDay, &bytes[std::size_t(i) * 32 + 4], 2);
                std::memcpy(&st.wHour, &bytes[std::size_t(i) * 32 + 6], 2);
                std::memcpy(&st.wMinute, &bytes[std::size_t(i) * 32 + 8], 2);
                std::memcpy(&st.wSecond, &bytes[std::size_t(i) * 32 + 10], 2);
                std::memcpy(&st.wMilliseconds, &bytes[std::size_t(i) * 32 + 12], 2);
                FILETIME ft;
                SystemTimeToFileTime(st, ft);
                values[std::size_t(i)].Time = int64_t(FileTimeToTicks(ft));
                std::memcpy(&values[std::size_t(i)].Value, &bytes[std::size_t(i) * 32 + 14], 8);
            }
            int count = got / 32;
            target->BeginTransaction();
            target->SaveStatValues(cells[std::size_t(n)], values.data(), count, nullptr, 0, 100);
            target->CommitTransaction();
        }
        state.PauseTiming();
        target->Close();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ConvertOldDatabase)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DriverReadAndSaveStatValues)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.times["BM_ConvertOldDatabase/iterations:2"];
    const double base = reporter.times["BM_DriverReadAndSaveStatValues/iterations:2"];
    if (ours > 0.0 && base > 0.0) {
        std::printf("\n%d cells of %d static values:\n", kCells, kValues);
        std::printf("  conversion:                        %.0f ms\n", ours);
        std::printf("  driver read + SaveStatValues:      %.0f ms\n", base);
        std::printf("  ratio: %.2fx (goal within 2x)\n", ours / base);
    }
    delete g_dir;
    return 0;
}
