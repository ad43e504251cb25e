// Storing and reading 1 000 and 10 000 spectra of 1 600 lines in one transaction
// through the record writers and readers, against the same work done bare: the
// same stored form compressed, the same header columns stored and read, the
// items decoded into an array (goal: within 1.5x). Prints store and read at
// both sizes and the growth.
#include "shared/TimeReporter.h"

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
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// main looks the results up by this value and ten times it, so the Arg sizes registered below have
// to stay the same two. The printed titles spell out 1 000 and 1 600 as text and do not follow the
// constants.
constexpr int kRecords = 1000; // and 10x
constexpr int kLines = 1600;

// Builds the same input on each call, so both sides compress identical data. Values run from 0 to
// just over 3 and are never negative, and the status alternates 0 and 1: item 18 is sin(0.18) *
// 3.0 + 0.001, about 0.538, with status 0.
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

// Seconds for a whole batch of records, not for one.
struct Totals
{
    double store = 0.0;
    double read = 0.0;
};
// Keyed by record count, filled by the two benchmarks and read in main after they have run.
// Indexing a size that did not run adds an entry of zeros.
std::map<int, Totals> g_records;
std::map<int, Totals> g_raw;
std::size_t g_blobBytes = 0;

void BM_RecordWritersAndReaders(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::vector<ValueItem> lines = MakeLines();
    for (auto _ : state) {
        state.PauseTiming();
        // Made anew in each pass, so a run starts from an empty database. It is declared before db
        // and therefore outlives it on every way out of the loop body.
        QTemporaryDir tmp;
        QDir().mkpath(tmp.path() + QStringLiteral("/prog"));
        QDir().mkpath(tmp.path() + QStringLiteral("/common"));
        // Both overrides point into tmp. A completed pass clears them again with empty strings
        // before tmp deletes the folders they name.
        platform::SetProgramFolderOverride(tmp.path() + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(tmp.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        const QString path = tmp.path() + QStringLiteral("/Bench.wqd");
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->CreateDbFile(path);
        // The qualified name calls the base class's Close directly, without virtual dispatch. The
        // file just created is then opened again through Open, the path whose result is checked.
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
        // The zeros are only placeholders. The read loop passes these same elements back as record
        // ids, so it depends on the store call having put each new id in its element.
        std::vector<int> ids(records, 0);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        {
            // The block ends before Seconds(start) is taken, so whatever the transaction does in
            // its destructor counts as store time, just as COMMIT does on the bare side.
            CDbTransaction tr(db.get());
            for (int i = 0; i < records; ++i) {
                DynRecordHeader h;
                // Has to match the number of items behind lines.data(). With a step of 0.625 the 1
                // 600 lines span 1 000; the bare side binds the same two values.
                h.DataLength = kLines;
                h.DataStep = 0.625;
                if (!db->SaveSpectrumRecord(cell, ids[i], TimeValueToFileTime(1000.0 * i), h, lines.data())) {
                    state.SkipWithError("store failed");
                    return;
                }
            }
        }
        g_records[records].store = Seconds(start);

        start = std::chrono::steady_clock::now();
        {
            CDbTransaction tr(db.get());
            for (int i = 0; i < records; ++i) {
                FILETIME ft;
                DynRecordHeader h;
                // The reader hands over a new array that this loop must free with delete[].
                // Freeing it per record keeps memory flat and puts the cost in the read time, as
                // on the bare side.
                ValueItem* back = nullptr;
                if (!db->ReadSpectrumRecord(cell, ids[i], ft, h, back)) {
                    state.SkipWithError("read failed");
                    return;
                }
                // Using the last item, index 1 599, keeps the compiler from dropping the decoded
                // result.
                benchmark::DoNotOptimize(back[kLines - 1].Value);
                delete[] back;
            }
        }
        g_records[records].read = Seconds(start);

        state.PauseTiming();
        // The database object goes first, while the folder overrides still hold and before tmp
        // removes its files.
        db.reset();
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
        state.ResumeTiming();
    }
    state.counters["store_s"] = g_records[records].store;
    state.counters["read_s"] = g_records[records].read;
}

// The same work done bare, on a connection with the settings of ours: the lines
// turned into their 5-byte stored form, compressed at level 1 behind a 68-byte
// header, and inserted with the same header columns; read back by id with those
// columns, inflated and decoded into a new array of items.
void BM_RawSqliteBlobs(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::vector<ValueItem> lines = MakeLines();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tmp;
        const QByteArray path = (tmp.path() + QStringLiteral("/raw.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
        // transaction. ID is an alias of the rowid: the inserts leave it out, and in this fresh
        // table it counts 1, 2, 3 and so on, which the read loop relies on.
        sqlite3_exec(db,
                     "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL; PRAGMA temp_store=MEMORY; "
                     "CREATE TABLE t(ID INTEGER PRIMARY KEY, CellId INTEGER, Time REAL, "
                     "Data BLOB, Size INTEGER, DataLength INTEGER, DataStep REAL, Min1 REAL, Min2 REAL, Max1 REAL, "
                     "Max2 REAL, DC_A REAL, DC_B REAL, Avg INTEGER, FFTWindow INTEGER, Speed_Hz REAL, Flags INTEGER, "
                     "MaxSeverityId INTEGER, Type INTEGER, Instrument INTEGER);",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO t(CellId, Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, "
                           "DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags, MaxSeverityId, Type, Instrument) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        // One buffer serves all records, as each pass overwrites every byte of it.
        std::vector<std::uint8_t> raw(std::size_t(kLines) * kValueItemSize);
        std::vector<std::uint8_t> blob;
        for (int i = 0; i < records; ++i) {
            float largest = 0.0f;
            for (int k = 0; k < kLines; ++k) {
                // Shifting fixes the byte order as lowest first on any machine: 1.0f, bits
                // 0x3F800000, is stored as 00 00 80 3F, followed by the status byte. Item 2 fills
                // bytes 10 to 14.
                std::uint32_t bits = 0;
                std::memcpy(&bits, &lines[k].Value, 4);
                for (int b = 0; b < 4; ++b)
                    raw[std::size_t(k) * 5 + b] = std::uint8_t(bits >> (8 * b));
                raw[std::size_t(k) * 5 + 4] = lines[k].Status;
                largest = std::max(largest, lines[k].Value);
            }
            // Holds the room available going into compress2 and the bytes really written coming
            // out. The bound is taken for slightly more than the raw data, so the output fits.
            uLongf packed = compressBound(uLong(raw.size() + MeasBlob::kHeaderSize));
            blob.assign(MeasBlob::kHeaderSize + packed, 0);
            // The unpacked length, 1 600 * 5 = 8 000 bytes, goes into the first four bytes of the
            // header so the reader can size its buffer; the rest of the header stays zero.
            const std::uint32_t length = std::uint32_t(raw.size());
            std::memcpy(blob.data(), &length, 4);
            compress2(blob.data() + MeasBlob::kHeaderSize, &packed, raw.data(), uLong(raw.size()), 1);
            // Worked out after compress2 has updated packed, so the unused tail of the buffer is
            // not stored.
            const int size = int(MeasBlob::kHeaderSize + packed);
            // SQLite numbers parameters from 1, and the binds below must follow the column order
            // of the INSERT.
            int column = 1;
            sqlite3_bind_int(insert, column++, 2);
            sqlite3_bind_double(insert, column++, 1000.0 * i);
            // SQLITE_STATIC makes SQLite use the buffer without copying it, so blob must stay
            // untouched until the step is done. It is next rewritten only after the reset.
            sqlite3_bind_blob(insert, column++, blob.data(), size, SQLITE_STATIC);
            sqlite3_bind_int(insert, column++, size);
            sqlite3_bind_int(insert, column++, kLines);
            sqlite3_bind_double(insert, column++, 0.625);
            // Parameters 7 to 12, Min1 to DC_B; the largest value is third and so lands in Max1.
            for (double v : {0.0, 0.0, double(largest), 0.0, 0.0, 0.0})
                sqlite3_bind_double(insert, column++, v);
            for (int v : {0, 0})
                sqlite3_bind_int(insert, column++, v);
            sqlite3_bind_double(insert, column++, 0.0);
            for (int v : {0, 0, 0, 0})
                sqlite3_bind_int(insert, column++, v);
            sqlite3_step(insert);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        // Taken after COMMIT, so the cost of committing is included.
        g_raw[records].store = Seconds(start);
        g_blobBytes = blob.size();

        start = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, "
                           "FFTWindow, Speed_Hz, Flags, MaxSeverityId, Type, Instrument FROM t WHERE ID = ?",
                           -1, &select, nullptr);
        for (int i = 1; i <= records; ++i) {
            sqlite3_bind_int(select, 1, i);
            if (sqlite3_step(select) == SQLITE_ROW) {
                double header = 0.0;
                // Result columns count from 0: 3 to 17 are DataLength to Instrument. Summing them
                // forces each to be fetched, as a reader filling a header would have to.
                for (int c = 3; c < 18; ++c)
                    header += sqlite3_column_double(select, c);
                benchmark::DoNotOptimize(header);
                // This pointer belongs to the statement and is valid only until the next step or
                // reset, so the data is unpacked before the reset below.
                const auto* stored = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 1));
                const int storedLength = sqlite3_column_bytes(select, 1);
                std::uint32_t length = 0;
                std::memcpy(&length, stored, 4);
                std::vector<std::uint8_t> unpacked(length);
                uLongf produced = length;
                uncompress(unpacked.data(), &produced, stored + MeasBlob::kHeaderSize,
                           uLong(storedLength - int(MeasBlob::kHeaderSize)));
                const int n = int(produced / kValueItemSize);
                auto* items = new ValueItem[std::max(n, 1)];
                for (int k = 0; k < n; ++k) {
                    std::uint32_t bits = 0;
                    // Reverses the packing above, lowest byte first.
                    for (int b = 0; b < 4; ++b)
                        bits |= std::uint32_t(unpacked[std::size_t(k) * 5 + b]) << (8 * b);
                    std::memcpy(&items[k].Value, &bits, 4);
                    items[k].Status = unpacked[std::size_t(k) * 5 + 4];
                }
                benchmark::DoNotOptimize(items[n - 1].Value);
                delete[] items;
            }
            sqlite3_reset(select);
        }
        sqlite3_finalize(select);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        g_raw[records].read = Seconds(start);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["store_s"] = g_raw[records].store;
    state.counters["read_s"] = g_raw[records].read;
}

// A single iteration per size, so each map entry holds the times of exactly that run.
BENCHMARK(BM_RecordWritersAndReaders)->Arg(kRecords)->Arg(kRecords * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteBlobs)->Arg(kRecords)->Arg(kRecords * 10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // References into a std::map stay valid when the later lookups insert entries.
    const Totals& ours = g_records[kRecords];
    const Totals& bare = g_raw[kRecords];
    const Totals& ours10 = g_records[kRecords * 10];
    const Totals& bare10 = g_raw[kRecords * 10];
    std::printf("blob of %zu bytes\n", g_blobBytes);
    PrintComparison({"storing spectra of 1 600 lines, writers against bare zlib and SQLite, 1 000 spectra", ours.store,
                     bare.store, ours10.store, bare10.store, "s"});
    PrintComparison({"reading spectra of 1 600 lines, readers against bare zlib and SQLite, 1 000 spectra", ours.read,
                     bare.read, ours10.read, bare10.read, "s", "ratio within 1.5"});
    return 0;
}
