// Storing and reading 10 000 spectra of 1 600 lines in one transaction through
// the record writers and readers, against raw SQLite inserts and reads of
// blobs of the same size.
#include "db/DbSqlite.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kLines = 1600;

std::vector<ValueItem> MakeLines()
{
    std::vector<ValueItem> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        lines[i] = ValueItem{float(std::fabs(std::sin(i * 0.01)) * 3.0 + 0.001 * (i % 17)), std::uint8_t(i % 2)};
    return lines;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Seconds taken by hand around the two halves of a run, since the benchmark's own timer would lump
// storing and reading together. The values stay 0.0 when the benchmark did not get that far, which
// main uses as its test.
struct Totals
{
    double store = 0.0;
    double read = 0.0;
};
Totals g_records;
Totals g_raw;
std::size_t g_blobBytes = 0;

// Stores the records one by one, then reads them back through the ids kept from storing. Making
// the folders, the database and the tree happens with the timer paused.
void BM_RecordWritersAndReaders(benchmark::State& state)
{
    const std::vector<ValueItem> lines = MakeLines();
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before db, so that on an early return the database object is destroyed before
        // its folder is removed.
        QTemporaryDir tmp;
        QDir().mkpath(tmp.path() + QStringLiteral("/prog"));
        QDir().mkpath(tmp.path() + QStringLiteral("/common"));
        // Both overrides and the reset come before GetDataFolder is asked, so that the data folder
        // is worked out from the temporary folders.
        platform::SetProgramFolderOverride(tmp.path() + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(tmp.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        const QString path = tmp.path() + QStringLiteral("/Bench.wqd");
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->CreateDbFile(path);
        // The qualified name calls the Close of CSqliteDb itself, not an override in DB_SQLite.
        // The file is then opened again through Open with its path set.
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        if (!db->Open(code, false, nullptr)) {
            state.SkipWithError("cannot open the database");
            return;
        }
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, 1);
        root->Name = QStringLiteral("Plant");
        root->SaveToDb();
        auto* cell = new CDataCellSpec(db.get(), root);
        cell->Name = QStringLiteral("Spectrum");
        root->AddChild(cell);
        cell->SaveToDb();
        // One id per record, starting at 0 and handed to SaveSpectrumRecord. The read loop passes
        // the same elements to find the records again.
        std::vector<int> ids(kRecords, 0);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        {
            // The block ends the transaction object before the clock is read, so the work of its
            // destructor counts as storing, just as COMMIT does on the raw side.
            CDbTransaction tr(db.get());
            for (int i = 0; i < kRecords; ++i) {
                DynRecordHeader h;
                h.DataLength = kLines;
                h.DataStep = 0.625;
                // The time value differs for each record: record 3 gets 3000.0.
                if (!db->SaveSpectrumRecord(cell, ids[i], TimeValueToFileTime(1000.0 * i), h, lines.data())) {
                    state.SkipWithError("store failed");
                    return;
                }
            }
        }
        g_records.store = Seconds(start);

        start = std::chrono::steady_clock::now();
        {
            CDbTransaction tr(db.get());
            for (int i = 0; i < kRecords; ++i) {
                FILETIME ft;
                DynRecordHeader h;
                ValueItem* back = nullptr;
                if (!db->ReadSpectrumRecord(cell, ids[i], ft, h, back)) {
                    state.SkipWithError("read failed");
                    return;
                }
                // Using the last line's value keeps the compiler from treating the read as unused.
                benchmark::DoNotOptimize(back[kLines - 1].Value);
                // The array handed back belongs to this loop. Freeing it here keeps one spectrum
                // in memory at a time, and the cost counts as reading.
                delete[] back;
            }
        }
        g_records.read = Seconds(start);

        state.PauseTiming();
        // The database goes first, while its folder still exists and the overrides still point
        // there.
        db.reset();
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
        state.ResumeTiming();
    }
    state.counters["store_s"] = g_records.store;
    state.counters["read_s"] = g_records.read;
}

// The baseline packs the blob once before the loop, so its times hold SQLite's work and a memory
// copy but no converting or packing.
void BM_RawSqliteBlobs(benchmark::State& state)
{
    const std::vector<ValueItem> lines = MakeLines();
    const std::vector<std::uint8_t> raw = ValueItemsToRaw(lines.data(), kLines);
    std::vector<std::uint8_t> blob;
    PackBlob(raw.data(), static_cast<std::uint32_t>(raw.size()), blob);
    g_blobBytes = blob.size();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tmp;
        const QByteArray path = (tmp.path() + QStringLiteral("/raw.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        // An INTEGER PRIMARY KEY is the row id, so inserts without an ID into this empty table
        // number the rows 1 to kRecords. The read loop counts on that.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(ID INTEGER PRIMARY KEY, Data BLOB);", nullptr,
                     nullptr, nullptr);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t(Data) VALUES(?)", -1, &insert, nullptr);
        for (int i = 0; i < kRecords; ++i) {
            // SQLITE_STATIC makes SQLite use the buffer without copying it, so blob must stay
            // unchanged until the statement is finalized.
            sqlite3_bind_blob(insert, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            // A stepped statement has to be reset before it accepts a new binding.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        g_raw.store = Seconds(start);

        start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT Data FROM t WHERE ID = ?", -1, &select, nullptr);
        std::vector<std::uint8_t> copy(blob.size());
        for (int i = 1; i <= kRecords; ++i) {
            sqlite3_bind_int(select, 1, i);
            // SQLite's pointer is valid until the statement is stepped, reset or finalized, so the
            // copy comes before the reset. Each row holds the same blob, hence the fixed size.
            if (sqlite3_step(select) == SQLITE_ROW)
                std::memcpy(copy.data(), sqlite3_column_blob(select, 0), copy.size());
            sqlite3_reset(select);
            benchmark::DoNotOptimize(copy.data());
        }
        sqlite3_finalize(select);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        g_raw.read = Seconds(start);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["store_s"] = g_raw.store;
    state.counters["read_s"] = g_raw.read;
}

BENCHMARK(BM_RecordWritersAndReaders)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteBlobs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter on the command line can leave a benchmark out and its totals at 0.0. The raw times
    // are divisors below: 0.5 s against 0.25 s prints 2.00x.
    if (g_raw.store > 0.0 && g_raw.read > 0.0 && g_records.store > 0.0) {
        std::printf("\n%d spectra of %d lines (blob %zu bytes), one transaction each way:\n", kRecords, kLines,
                    g_blobBytes);
        std::printf("  record writers/readers: store %.3f s, read %.3f s\n", g_records.store, g_records.read);
        std::printf("  raw SQLite blobs:       store %.3f s, read %.3f s\n", g_raw.store, g_raw.read);
        std::printf("  ratio:                  store %.2fx, read %.2fx\n", g_records.store / g_raw.store,
                    g_records.read / g_raw.read);
    }
    return 0;
}
