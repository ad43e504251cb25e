// The alarm evaluation of a spectrum cell with 10 000 stored spectra of 1 600
// lines against 5 bands with 2 limit packs each, in records per second,
// against reading and decoding the same spectra with ReadSpectrumRecord alone.
#include "calc/CellAlarmEvaluation.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/LimitsPack.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kLines = 1600;
constexpr int kBands = 5;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct Plant
{
    QTemporaryDir tmp;
    std::unique_ptr<DB_SQLite> db;
    CDataCellSpec* cell = nullptr;
    std::vector<int> ids;

    bool Make()
    {
        QDir().mkpath(tmp.path() + QStringLiteral("/prog"));
        QDir().mkpath(tmp.path() + QStringLiteral("/common"));
        platform::SetProgramFolderOverride(tmp.path() + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(tmp.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        const QString path = tmp.path() + QStringLiteral("/Bench.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->CreateDbFile(path);
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        if (!db->Open(code, false, nullptr) || !db->CreateDefaultSeverities() || db->Severities.size() < 4)
            return false;
        db->Route_Format = 1;
        GetUserSettings().AlarmEvalType = 1;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        if (!db->SaveTreeItem(root))
            return false;
        cell = new CDataCellSpec(db.get(), root);
        cell->Name = QStringLiteral("Spectrum");
        root->AddChild(cell);

        UnitDesc unit;
        cell->GetUnit(unit, 0);
        BandList bands;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        const int levels[] = {db->Severities[0].ID, db->Severities[1].ID, db->Severities[2].ID, db->Severities[3].ID};
        for (int b = 0; b < kBands; ++b) {
            auto band = std::make_unique<BandXml>();
            band->guid = QStringLiteral("band%1").arg(b);
            band->name = band->guid;
            band->min = 100.0 + 300.0 * b;
            band->max = 300.0 + 300.0 * b;
            band->unit = FAM_Hz;
            band->detectTp = b % 2 ? 7 : 1;
            for (int p = 0; p < 2; ++p) {
                auto pack = std::make_unique<LimitsPack>();
                pack->bandGuid = band->guid;
                pack->unit = unit;
                pack->detectTp = 1;
                for (double limit : {1.0 + p, 2.0 + p, 3.0 + p})
                    pack->limits.Add(new SDS_DOUBLE(limit));
                for (int id : {levels[0], levels[1], levels[2], levels[3]})
                    pack->alarmId.Add(new SDS_INT(id));
                packs.push_back(std::move(pack));
            }
            bands.push_back(std::move(band));
        }
        cell->SetBands(bands);
        cell->SetLimitPacks(std::move(packs));
        if (!cell->SaveToDb())
            return false;

        std::vector<ValueItem> lines(kLines);
        CDbTransaction scope(db.get());
        for (int i = 0; i < kRecords; ++i) {
            for (int k = 0; k < kLines; ++k)
                lines[size_t(k)] = ValueItem{float(0.2 + std::fabs(std::sin(0.01 * k + i)) * (1 + i % 4)), 0};
            DynRecordHeader header;
            header.DataLength = kLines;
            header.DataStep = 1.0;
            int id = 0;
            if (!db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(1000.0 * i), header, lines.data()))
                return false;
            ids.push_back(id);
        }
        db->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        return true;
    }
};

Plant* g_plant = nullptr;
double g_evaluateS = 0.0;
double g_readS = 0.0;

void BM_EvaluateDynamicCellAlarms(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_plant->db->ResetDynSeverities(g_plant->cell);
        // The reset's pages are written back before the clock starts.
        g_plant->db->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        g_plant->cell->DropDataCache();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        int alarmId = -1;
        QString bandGuid;
        bool failed = false;
        {
            CDbTransaction scope(g_plant->db.get());
            EvaluateDynamicCellAlarms(g_plant->cell, alarmId, bandGuid, nullptr, 0.0, 100.0, &failed);
        }
        g_evaluateS = Seconds(start);
        if (failed) {
            state.SkipWithError("evaluation failed");
            return;
        }
    }
    state.counters["records_per_s"] = kRecords / g_evaluateS;
}

void BM_ReadSpectrumRecordAlone(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            CDbTransaction scope(g_plant->db.get());
            for (int id : g_plant->ids) {
                FILETIME time;
                DynRecordHeader header;
                ValueItem* lines = nullptr;
                if (!g_plant->db->ReadSpectrumRecord(g_plant->cell, id, time, header, lines)) {
                    state.SkipWithError("read failed");
                    return;
                }
                benchmark::DoNotOptimize(lines[kLines - 1].Value);
                delete[] lines;
            }
        }
        g_readS = Seconds(start);
    }
    state.counters["records_per_s"] = kRecords / g_readS;
}

BENCHMARK(BM_ReadSpectrumRecordAlone)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateDynamicCellAlarms)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Plant plant;
    if (!plant.Make()) {
        std::fprintf(stderr, "the database could not be made\n");
        return 1;
    }
    g_plant = &plant;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_readS > 0.0 && g_evaluateS > 0.0) {
        std::printf("\n%d spectra of %d lines, %d bands x 2 packs:\n", kRecords, kLines, kBands);
        std::printf("  ReadSpectrumRecord alone: %.0f records/s (%.3f s)\n", kRecords / g_readS, g_readS);
        std::printf("  alarm evaluation:         %.0f records/s (%.3f s)\n", kRecords / g_evaluateS, g_evaluateS);
        std::printf("  ratio: %.2fx the read time (goal within 1.5x)\n", g_evaluateS / g_readS);
    }
    plant.db.reset();
    g_plant = nullptr;
    return 0;
}
