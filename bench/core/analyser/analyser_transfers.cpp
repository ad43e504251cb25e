// Two value transfers of a measured analyser item against the bare work they
// stand on, each in the same run:
// - 1,000 spectra of 6,400 lines into a spectrum cell (read, converted, packed,
//   compressed and stored, committing every ten) against inserting the same
//   packed, compressed blobs with raw statements, committing every ten (goal:
//   within 2x);
// - 1,000 static values into a cell holding 1,000,000 against the landed store
//   of the same merged array (goal: within 1.5x).
#include "AnalyserBench.h"

#include "analyser/RecordTransfer.h"
#include "analyser/ValueTransfer.h"
#include "analyser/k6200/DataBuffer.h"
#include "analyser/k6200/MeasItem.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSpectra = 1000;
constexpr uint32_t kLines = 6400;
constexpr int kStoredValues = 1000000;
constexpr int kNewValues = 1000;

double g_copySpectra = 0, g_rawSpectra = 0, g_copyStatic = 0, g_storeStatic = 0;

QByteArray SpectrumBlock(int record)
{
    QByteArray block(int(16 * kLines), '\0');
    auto* p = reinterpret_cast<uint8_t*>(block.data());
    for (uint32_t k = 0; k < kLines; ++k) {
        k6200::PutF64(p + 8 * k, std::fabs(std::sin(0.001 * k + record)) + 0.01);
        k6200::PutF64(p + 8 * (kLines + k), double((k * 7 + record) % 360));
    }
    return block;
}

k6200::MeasItem SpectrumDefinition()
{
    k6200::MeasItem item;
    item.InitLevel(3);
    item.SetItemNumber(4);
    k6200::MeasParams params;
    params.SetType(k6200::Spectrum);
    params.SetP32(params.LinesOffset(), kLines);
    params.SetUnit(UnitDesc(UR_G, UP_None));
    item.SetParams(params);
    return item;
}

void BM_CopySpectrumRecords(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlant plant;
        const QString folder = plant.Folder(QStringLiteral("Data"));
        WriteDataFile(folder, 4, kSpectra, [](int i, uint32_t& n, QByteArray& b) {
            n = kLines;
            b = SpectrumBlock(i);
        });
        auto* cell = new CDataCellSpec(plant.db.get(), plant.db->TreeRoot.Get());
        cell->Name = QStringLiteral("Spectrum");
        cell->SetUnit(UnitDesc(UR_G, UP_None));
        plant.db->TreeRoot.Get()->AddChild(cell);
        plant.db->SaveCellRow(cell);
        k6200::MeasItem definition = SpectrumDefinition();
        auto buffer = k6200::DataBuffer::CreateDataBuffer(&definition);
        if (!plant.ok || !buffer || !buffer->Open(folder) || buffer->GetRecordCount() != kSpectra) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QStringList messages;
        CopySpectrumRecords(&definition, buffer.get(), cell, 2, &messages, nullptr, 0, 100);
        g_copySpectra = SecondsSince(start);
        if (!messages.isEmpty())
            state.SkipWithError(messages.first().toStdString().c_str());
    }
}

// The same lines as stored items, packed and compressed into blobs and inserted
// with raw statements, committing every ten.
void BM_InsertSpectrumBlobs(benchmark::State& state)
{
    std::vector<std::vector<PairItem>> records(kSpectra, std::vector<PairItem>(kLines));
    for (int i = 0; i < kSpectra; ++i) {
        const QByteArray block = SpectrumBlock(i);
        const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
        for (uint32_t k = 0; k < kLines; ++k)
            records[size_t(i)][k] = {ToStoredFloat(k6200::GetF64(p + 8 * k)),
                                     float(k6200::GetF64(p + 8 * (kLines + k))), 0};
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tmp;
        const QByteArray path = (tmp.path() + QStringLiteral("/raw.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; CREATE TABLE t(ID INTEGER PRIMARY KEY, CellId INTEGER, Time REAL, "
                     "Data BLOB, Size INTEGER, DataLength INTEGER, DataStep REAL, Speed_Hz REAL, Type INTEGER, "
                     "Instrument INTEGER);",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO t(CellId, Time, Data, Size, DataLength, DataStep, Speed_Hz, Type, "
                           "Instrument) VALUES(2, ?, ?, ?, ?, 1.0, 25.0, 1, 2)",
                           -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::vector<std::uint8_t> blob;
        for (int i = 0; i < kSpectra; ++i) {
            const std::vector<std::uint8_t> raw = PairItemsToRaw(records[size_t(i)].data(), int(kLines));
            PackBlob(raw.data(), uint32_t(raw.size()), blob);
            sqlite3_bind_double(insert, 1, 1000.0 * i);
            sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, int(blob.size()));
            sqlite3_bind_int(insert, 4, int(kLines));
            sqlite3_step(insert);
            sqlite3_reset(insert);
            if ((i + 1) % 10 == 0) {
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        g_rawSpectra = SecondsSince(start);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// A static cell holding kStoredValues values, one a second.
CDataCell* FilledStaticCell(BenchPlant& plant)
{
    auto* cell = new CDataCellManual(plant.db.get(), plant.db->TreeRoot.Get());
    cell->Name = QStringLiteral("Static");
    cell->SetUnit(UnitDesc(UR_G, UP_None));
    plant.db->TreeRoot.Get()->AddChild(cell);
    plant.db->SaveCellRow(cell);
    std::vector<StatValue> values(kStoredValues);
    for (int i = 0; i < kStoredValues; ++i) {
        values[size_t(i)].SetTimeValue(1000.0 * i);
        values[size_t(i)].Value = 1.0 + (i % 100);
        values[size_t(i)].SpeedHz = 25.0;
    }
    int count = kStoredValues;
    CDbTransaction tr(plant.db.get());
    plant.db->SaveStatValues(cell, values.data(), count, nullptr, 0, 100);
    return cell;
}

void BM_CopyStaticValues(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlant plant;
        CDataCell* cell = FilledStaticCell(plant);
        const QString folder = plant.Folder(QStringLiteral("Data"));
        WriteDataFile(folder, 1, kNewValues, [](int i, uint32_t& n, QByteArray& b) {
            n = 1;
            b.resize(8);
            k6200::PutF64(reinterpret_cast<uint8_t*>(b.data()), 2.0 + i);
        });
        k6200::MeasItem definition;
        definition.InitLevel(3);
        definition.SetItemNumber(1);
        k6200::MeasParams params;
        params.SetType(k6200::Stat);
        params.SetUnit(UnitDesc(UR_G, UP_None));
        definition.SetParams(params);
        auto buffer = k6200::DataBuffer::CreateDataBuffer(&definition);
        if (!plant.ok || !buffer || !buffer->Open(folder) || buffer->GetRecordCount() != kNewValues) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            CDbTransaction tr(plant.db.get());
            if (CopyStaticValues(&definition, buffer.get(), cell, 2, nullptr) != 1)
                state.SkipWithError("transfer failed");
        }
        g_copyStatic = SecondsSince(start);
    }
}

// The landed store of the merged array the transfer stores.
void BM_StoreMergedStaticValues(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlant plant;
        CDataCell* cell = FilledStaticCell(plant);
        StatValue* stored = nullptr;
        int count = 0;
        plant.db->ReadAllStatValues(cell, stored, count, nullptr, 0, 100);
        std::vector<StatValue> merged(stored, stored + count);
        delete[] stored;
        const FILETIME base = TimeValueToFileTime(0.0);
        for (int i = 0; i < kNewValues; ++i) {
            StatValue v;
            v.Time = int64_t(FileTimeToTicks(base)) + int64_t(8000) * 24 * 3600 * 10000000 + int64_t(i) * 10000000;
            v.Value = 2.0 + i;
            v.SpeedHz = 25.0;
            v.Mark = 2;
            merged.push_back(v);
        }
        int total = int(merged.size());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            CDbTransaction tr(plant.db.get());
            plant.db->SaveStatValues(cell, merged.data(), total, nullptr, 0, 100);
        }
        g_storeStatic = SecondsSince(start);
    }
}

BENCHMARK(BM_CopySpectrumRecords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSpectrumBlobs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyStaticValues)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreMergedStaticValues)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rawSpectra > 0 && g_copySpectra > 0)
        std::printf("\n%d spectra of %u lines: transfer %.3f s, bare blobs %.3f s, ratio %.2fx (goal: within 2x)\n",
                    kSpectra, kLines, g_copySpectra, g_rawSpectra, g_copySpectra / g_rawSpectra);
    if (g_storeStatic > 0 && g_copyStatic > 0)
        std::printf("%d static values into %d: transfer %.3f s, merged store %.3f s, ratio %.2fx (goal: within "
                    "1.5x)\n",
                    kNewValues, kStoredValues, g_copyStatic, g_storeStatic, g_copyStatic / g_storeStatic);
    return 0;
}
