// Two value transfers of a measured analyser item against the bare work they
// stand on, each in the same run, at two sizes:
// - 100 and 1,000 spectra of 6,400 lines into a spectrum cell (read, converted,
//   packed, compressed and stored, committing every ten) against the same done
//   bare: the data file read in one call, the lines converted into their 9-byte
//   stored form, compressed with zlib and inserted with raw statements,
//   committing every ten (goal: within 2x);
// - 100 and 1,000 static values into a cell holding 1,000,000 against the same
//   done bare: the data file read in one call, the last stored time looked up,
//   the new values' block packed with zlib and inserted with a raw statement
//   (goal: within 1.5x); beside it, the landed store of the merged array, which
//   the transfer used to be measured against.
#include "AnalyserBench.h"
#include "shared/TimeReporter.h"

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
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Each size constant is registered as itself and ten times itself, and main reads back the same
// two sizes, so a changed multiplier has to change in both places.
constexpr int kSpectra = 100; // and 10x
// One record's value block takes 16 * 6400 = 102,400 bytes in the data file and 9 * 6400 = 57,600
// bytes in stored form before compression.
constexpr uint32_t kLines = 6400;
constexpr int kStoredValues = 1000000;
constexpr int kNewValues = 100; // and 10x

// Each run's seconds by benchmark name and size.
std::map<std::string, double> g_seconds;

// A key that was never kept reads as 0 seconds, because operator[] inserts a zero. A benchmark
// left out by a filter, or stopped before its Keep, therefore shows up as 0 in the comparison.
double Seconds(const char* name, long long size) { return g_seconds[std::string(name) + "/" + std::to_string(size)]; }
// Keys look like "CopyStaticValues/100", without the BM_ prefix of the function, and must match
// the names main passes to print. A second call with the same key replaces the first figure.
void Keep(const char* name, long long size, double seconds)
{
    g_seconds[std::string(name) + "/" + std::to_string(size)] = seconds;
}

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

// The item number 4 has to equal the one given to WriteDataFile, since the data file's path is
// made from it, and the line count has to equal the value count in the written record headers.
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
    const int spectra = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlant plant;
        const QString folder = plant.Folder(QStringLiteral("Data"));
        // The same item, count and block generator feed the bare benchmark, so both sides convert
        // identical spectra.
        WriteDataFile(folder, 4, spectra, [](int i, uint32_t& n, QByteArray& b) {
            n = kLines;
            b = SpectrumBlock(i);
        });
        auto* cell = new CDataCellSpec(plant.db.get(), plant.db->TreeRoot.Get());
        cell->Name = QStringLiteral("Spectrum");
        cell->SetUnit(UnitDesc(UR_G, UP_None));
        plant.db->TreeRoot.Get()->AddChild(cell);
        plant.db->SaveCellRow(cell);
        // The buffer is created from this definition's address, so the definition is declared
        // first and outlives it.
        k6200::MeasItem definition = SpectrumDefinition();
        auto buffer = k6200::DataBuffer::CreateDataBuffer(&definition);
        if (!plant.ok || !buffer || !buffer->Open(folder) || buffer->GetRecordCount() != unsigned(spectra)) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        // Only the transfer lies between this point and Keep. Building the plant, writing the data
        // file and opening the buffer come earlier, and the plant is torn down later, so the
        // library's own time can be longer than the kept one.
        const auto start = std::chrono::steady_clock::now();
        QStringList messages;
        CopySpectrumRecords(&definition, buffer.get(), cell, 2, &messages, nullptr, 0, 100);
        Keep("CopySpectrumRecords", spectra, SecondsSince(start));
        // The transfer reports trouble through its messages, so a single message marks the run as
        // failed.
        if (!messages.isEmpty())
            state.SkipWithError(messages.first().toStdString().c_str());
    }
}

// The same done bare: the data file read in one call, each record's lines turned
// into the 9-byte stored items (amplitude as float, phase as float, status),
// compressed at level 1 behind the 68-byte header and inserted with raw
// statements, committing every ten.
void BM_InsertSpectrumBlobs(benchmark::State& state)
{
    const int spectra = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tmp;
        const QString folder = tmp.path() + QStringLiteral("/Data");
        QDir().mkpath(folder);
        WriteDataFile(folder, 4, spectra, [](int i, uint32_t& n, QByteArray& b) {
            n = kLines;
            b = SpectrumBlock(i);
        });
        const QByteArray path = (tmp.path() + QStringLiteral("/raw.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        // With WAL and synchronous=NORMAL, SQLite syncs at checkpoints rather than at each commit,
        // so the frequent commits below stay cheap. These settings match the ones BareOpen
        // applies, apart from the busy timeout.
        sqlite3_exec(db,
                     "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL; PRAGMA temp_store=MEMORY; "
                     "CREATE TABLE t(ID INTEGER PRIMARY KEY, CellId INTEGER, Time REAL, "
                     "Data BLOB, Size INTEGER, DataLength INTEGER, DataStep REAL, Speed_Hz REAL, Type INTEGER, "
                     "Instrument INTEGER);",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The records point into bytes instead of owning their blocks, so this vector must stay
        // alive and unresized until the last spectrum is converted.
        std::vector<uint8_t> bytes;
        std::vector<BareRecord> records;
        if (!BareReadDataFile(k6200::DataFilePath(4, folder), bytes, records) || int(records.size()) != spectra) {
            state.SkipWithError("read failed");
            return;
        }
        sqlite3_stmt* insert = nullptr;
        // One statement serves all rows. Only the time, the blob, the blob's size and the line
        // count are bound; the other columns are constants in the SQL text.
        sqlite3_prepare_v2(db,
                           "INSERT INTO t(CellId, Time, Data, Size, DataLength, DataStep, Speed_Hz, Type, "
                           "Instrument) VALUES(2, ?, ?, ?, ?, 1.0, 25.0, 1, 2)",
                           -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        std::vector<uint8_t> raw;
        std::vector<uint8_t> blob;
        for (int i = 0; i < spectra; ++i) {
            const BareRecord& r = records[size_t(i)];
            const uint32_t lines = r.values;
            raw.resize(size_t(lines) * 9);
            for (uint32_t k = 0; k < lines; ++k) {
                double amplitude = 0, phase = 0;
                std::memcpy(&amplitude, r.block + 8 * k, 8);
                // Phases begin after the whole amplitude array, as SpectrumBlock lays them out,
                // hence the offset by lines.
                std::memcpy(&phase, r.block + 8 * (lines + k), 8);
                const float a = float(amplitude), p = float(phase);
                std::memcpy(raw.data() + 9 * k, &a, 4);
                std::memcpy(raw.data() + 9 * k + 4, &p, 4);
                raw[9 * k + 8] = 0;
            }
            BarePack(raw, blob);
            // A double holds tick counts of this size in steps of 16, far finer than the
            // 10,000,000 ticks between two records, so the times stay distinct.
            sqlite3_bind_double(insert, 1, double(r.ticks));
            // SQLITE_STATIC makes SQLite use the buffer without copying it, so blob may not change
            // until the step is done. The next BarePack comes only after the reset.
            sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, int(blob.size()));
            sqlite3_bind_int(insert, 4, int(lines));
            sqlite3_step(insert);
            sqlite3_reset(insert);
            // With 100 spectra this commits after records 10, 20 and so on up to 100. The
            // transaction begun after the last of these is empty and is closed by the COMMIT
            // behind the loop, which would also take up a remainder if the count were not a
            // multiple of ten.
            if ((i + 1) % 10 == 0) {
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The statement has to go before the connection, because sqlite3_close refuses to close
        // while a prepared statement is left.
        sqlite3_finalize(insert);
        Keep("InsertSpectrumBlobs", spectra, SecondsSince(start));
        // Closing the last connection to a WAL database checkpoints it, and that work stays out of
        // both the kept seconds and the library's time.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// A static cell holding kStoredValues values, one a second.
CDataCell* FilledStaticCell(BenchPlant& plant)
{
    // The cell is put into the plant's tree and not deleted by the benchmarks, so the returned
    // pointer is good only as long as the plant and its tree exist.
    auto* cell = new CDataCellManual(plant.db.get(), plant.db->TreeRoot.Get());
    cell->Name = QStringLiteral("Static");
    cell->SetUnit(UnitDesc(UR_G, UP_None));
    plant.db->TreeRoot.Get()->AddChild(cell);
    plant.db->SaveCellRow(cell);
    std::vector<StatValue> values(kStoredValues);
    for (int i = 0; i < kStoredValues; ++i) {
        // The step of 1000 is one second, so the million values span 999,999 seconds, about 11.6
        // days from time value zero.
        values[size_t(i)].SetTimeValue(1000.0 * i);
        values[size_t(i)].Value = 1.0 + (i % 100);
        values[size_t(i)].SpeedHz = 25.0;
    }
    int count = kStoredValues;
    CDbTransaction tr(plant.db.get());
    plant.db->SaveStatValues(cell, values.data(), count, nullptr, 0, 100);
    return cell;
}

void WriteNewValues(const QString& folder, int count)
{
    // Item 1 must agree with the definition in BM_CopyStaticValues and with the path the bare side
    // opens. The block arrives empty, so it is resized to the 8 bytes of one double before the
    // value is written into it.
    WriteDataFile(folder, 1, count, [](int i, uint32_t& n, QByteArray& b) {
        n = 1;
        b.resize(8);
        k6200::PutF64(reinterpret_cast<uint8_t*>(b.data()), 2.0 + i);
    });
}

void BM_CopyStaticValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A new plant with its own million values is built per run, so the run with 1,000 new
        // values does not start on top of the 100 stored by the earlier one.
        BenchPlant plant;
        CDataCell* cell = FilledStaticCell(plant);
        const QString folder = plant.Folder(QStringLiteral("Data"));
        WriteNewValues(folder, count);
        k6200::MeasItem definition;
        definition.InitLevel(3);
        definition.SetItemNumber(1);
        k6200::MeasParams params;
        params.SetType(k6200::Stat);
        params.SetUnit(UnitDesc(UR_G, UP_None));
        definition.SetParams(params);
        auto buffer = k6200::DataBuffer::CreateDataBuffer(&definition);
        if (!plant.ok || !buffer || !buffer->Open(folder) || buffer->GetRecordCount() != unsigned(count)) {
            state.SkipWithError("set-up failed");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            // The braces end the transaction object before Keep reads the clock, so the end of the
            // transaction is part of the figure.
            CDbTransaction tr(plant.db.get());
            if (CopyStaticValues(&definition, buffer.get(), cell, 2, nullptr) != 1)
                state.SkipWithError("transfer failed");
        }
        Keep("CopyStaticValues", count, SecondsSince(start));
    }
}

// The same done bare on a plain connection to the same file: the data file read
// in one call, the last stored time looked up (the new values go after it), the
// values' block packed and inserted, in one transaction.
void BM_BareStaticValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlant plant;
        CDataCell* cell = FilledStaticCell(plant);
        const QString folder = plant.Folder(QStringLiteral("Data"));
        WriteNewValues(folder, count);
        const QByteArray insertSql = BareStatInsertSql(*plant.db, cell);
        // The query has no filter on the cell. That is enough even when the table carries a CellId
        // column, because this cell is the only one given values in this database.
        const QByteArray lastSql =
            QStringLiteral("SELECT MAX(TimeTo) FROM %1").arg(plant.db->GetStatTableName(cell)).toUtf8();
        // This is a second connection to the file while the plant's own stays open, so the insert
        // goes into the same filled table the transfer would use.
        sqlite3* db = BareOpen(plant.path);
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* last = nullptr;
        if (!db || sqlite3_prepare_v2(db, insertSql.constData(), -1, &insert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, lastSql.constData(), -1, &last, nullptr) != SQLITE_OK) {
            state.SkipWithError("set-up failed");
            sqlite3_close(db);
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // IMMEDIATE takes the write lock at once, so no other writer can get between looking up
        // the last time and inserting after it.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        double stored = 0;
        // MAX without GROUP BY yields one row even for an empty table; its NULL then reads as 0.0,
        // so the new block would start at 1.
        if (sqlite3_step(last) == SQLITE_ROW)
            stored = sqlite3_column_double(last, 0);
        sqlite3_reset(last);
        std::vector<uint8_t> bytes;
        std::vector<BareRecord> records;
        bool ok = BareReadDataFile(k6200::DataFilePath(1, folder), bytes, records) && int(records.size()) == count;
        std::vector<uint8_t> raw(records.size() * 64);
        // ok is tested in the loop condition so that no block pointer is followed after a failed
        // or incomplete read.
        for (size_t i = 0; ok && i < records.size(); ++i) {
            double value = 0;
            std::memcpy(&value, records[i].block, 8);
            BareStatValue(int64_t(records[i].ticks), value, 25.0, 2, raw.data() + 64 * i);
        }
        std::vector<uint8_t> blob;
        // The row's time range is counted on from the last stored time: with 100 new values it
        // runs from stored + 1 to stored + 100. A failed read skips the insert.
        ok = ok && BareInsertStatBlock(insert, raw, count, stored + 1.0, stored + count, blob);
        // COMMIT stands on the left of && so that it runs even after a failure and leaves no
        // transaction open, while ok on the right keeps the earlier failure.
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        Keep("BareStaticValues", count, SecondsSince(start));
        state.PauseTiming();
        sqlite3_finalize(insert);
        sqlite3_finalize(last);
        sqlite3_close(db);
        // The timer must be running again before the loop goes on, since the next pass begins by
        // pausing it.
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("bare store failed");
            return;
        }
    }
}

// The landed store of the merged array the transfer stores.
void BM_StoreMergedStaticValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlant plant;
        CDataCell* cell = FilledStaticCell(plant);
        StatValue* stored = nullptr;
        int storedCount = 0;
        // The read hands over an array that is released here with delete[], so the values are
        // copied into merged first.
        plant.db->ReadAllStatValues(cell, stored, storedCount, nullptr, 0, 100);
        std::vector<StatValue> merged(stored, stored + storedCount);
        delete[] stored;
        const FILETIME base = TimeValueToFileTime(0.0);
        for (int i = 0; i < count; ++i) {
            StatValue v;
            // The first factor is widened to 64 bits because 8000 days are 6,912,000,000,000,000
            // ticks, far beyond an int. This places the new values well after the stored ones, so
            // appending them keeps the array in time order.
            v.Time = int64_t(FileTimeToTicks(base)) + int64_t(8000) * 24 * 3600 * 10000000 + int64_t(i) * 10000000;
            v.Value = 2.0 + i;
            v.SpeedHz = 25.0;
            v.Mark = 2;
            merged.push_back(v);
        }
        int total = int(merged.size());
        // Reading and merging are finished by now, so the figure covers only storing the full
        // array, 1,000,100 values for the smaller size.
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            CDbTransaction tr(plant.db.get());
            plant.db->SaveStatValues(cell, merged.data(), total, nullptr, 0, 100);
        }
        Keep("StoreMergedStaticValues", count, SecondsSince(start));
    }
}

// A single iteration is fixed because a run needs its own filled database, and it means the kept
// seconds are those of one run, not a mean.
BENCHMARK(BM_CopySpectrumRecords)->Arg(kSpectra)->Arg(kSpectra * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSpectrumBlobs)->Arg(kSpectra)->Arg(kSpectra * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyStaticValues)->Arg(kNewValues)->Arg(kNewValues * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStaticValues)->Arg(kNewValues)->Arg(kNewValues * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreMergedStaticValues)
    ->Arg(kNewValues)
    ->Arg(kNewValues * 10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Reads four kept figures, ours and the baseline at the given size and at ten times that size,
    // so it may be called only after the benchmarks have run.
    auto print = [](const char* what, const char* ours, const char* base, long long size, const char* goal) {
        PrintComparison({what, Seconds(ours, size), Seconds(base, size), Seconds(ours, size * 10),
                         Seconds(base, size * 10), "s", goal});
    };
    print("spectra of 6 400 lines, transfer against bare zlib and SQLite, 100 spectra", "CopySpectrumRecords",
          "InsertSpectrumBlobs", kSpectra, "ratio within 2");
    print("static values into 1 000 000, transfer against bare zlib and SQLite, 100 values", "CopyStaticValues",
          "BareStaticValues", kNewValues, "ratio within 1.5");
    // This comparison is shown for information beside the one above, with the same baseline, and
    // passes no goal.
    print("static values into 1 000 000, landed store of the merged array against bare, 100 values",
          "StoreMergedStaticValues", "BareStaticValues", kNewValues, nullptr);
    return 0;
}
