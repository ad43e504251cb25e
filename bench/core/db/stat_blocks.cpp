// Storing static values through the static-value store of DB_SQLite against
// the bare work underneath: zlib level-1 compression of the same value bytes
// and raw SQLite blob inserts on one prepared statement, at 100 000 values
// (10 blocks) and 1 000 000 values (100 blocks). Save, unchanged re-save (the
// bare side, too, makes each block's bytes, compares their checksum with the
// stored one and skips the unchanged block), append of one value and read of
// all (decoded into values on both sides); prints each pair at both sizes
// (goals: re-save, read and append within 1.5x).
#include "shared/TimeReporter.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/StatValue.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 1000000; // the larger size; the smaller is a tenth
// Values per block on the raw side. Both sizes are whole multiples of it, so the division into
// blocks leaves no remainder: 100 000 / 10 000 = 10.
constexpr int kBlock = 10000;
constexpr int kBlockBytes = kBlock * StatValue::kStoredSize;
// One hour in units of 100 ns: 3600 times 10 000 000 is 36 000 000 000. This does not fit in 32
// bits, hence the LL suffixes.
constexpr std::int64_t kHourTicks = 3600LL * 10000000LL;

class PrintingSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The one data set behind both sides. It is built on first use and then shared read-only, so the
// store and the raw code handle identical values.
const std::vector<StatValue>& Values()
{
    static const std::vector<StatValue> values = [] {
        std::vector<StatValue> v(kValues);
        // 2020-01-01, one value an hour, a slowly varying level.
        const std::int64_t start = kFileTimeEpoch2000 + 7305LL * 86400LL * 10000000LL;
        // The start lies 7305 days after 2000-01-01: 20 years of 365 days make 7300, and the leap
        // days of 2000, 2004, 2008, 2012 and 2016 add 5. Times rise strictly by one hour for each
        // index.
        for (int i = 0; i < kValues; ++i) {
            v[i].Time = start + i * kHourTicks;
            // The level climbs from 2.0 to 2.976 and starts over every 977 values, so value 1000
            // is 2.0 + 23 * 0.001 = 2.023. The speed below has a shorter cycle of 13.
            v[i].Value = 2.0 + (i % 977) * 0.001;
            v[i].SpeedHz = 24.5 + (i % 13) * 0.01;
            v[i].DcA = -8.0;
            v[i].AlarmId = 1;
        }
        return v;
    }();
    return values;
}

// The same values as the bytes the store keeps, per block.
const std::vector<unsigned char>& ValueBytes()
{
    // Encoded once for the whole set, value i at offset i * kStoredSize. RawWriteBlocks therefore
    // does not pay for the encoding, whereas RawResave encodes again inside its timed loop.
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(std::size_t(kValues) * StatValue::kStoredSize);
        for (int i = 0; i < kValues; ++i)
            Values()[i].WriteTo(b.data() + std::size_t(i) * StatValue::kStoredSize);
        return b;
    }();
    return bytes;
}

// The sink is declared before db, so it is destroyed after the database that keeps its address.
// The cell hangs in the database's tree and is not deleted through this pointer.
struct Store
{
    PrintingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
};

void OpenStore(Store& s)
{
    const QString base = Folder().path();
    QDir().mkpath(base + QStringLiteral("/prog"));
    QDir().mkpath(base + QStringLiteral("/common"));
    // The overrides come before the data folder is reset and asked for, so that it is worked out
    // from the temporary folder and not from the folders of a real installation.
    platform::SetProgramFolderOverride(base + QStringLiteral("/prog"));
    platform::SetCommonAppDataOverride(base + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    const QString path = base + QStringLiteral("/store.wqd");
    s.db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), &s.sink);
    s.db->CreateDbFile(path);
    // The qualified name calls the base class's Close directly, whatever DB_SQLite may override.
    // This ends the bare connection used to create the file, and the file is then opened again
    // through DB_SQLite::Open.
    s.db->CSqliteDb::Close();
    s.db->SetDbFilePath(path);
    int code = 0;
    s.db->Open(code, false, nullptr);
    s.db->Route_Format = 1;
    auto* root = new CBranch(s.db.get(), nullptr, 0);
    // The root needs its row before a cell can be put under it. If saving fails, the branch is
    // deleted here and cell stays null; otherwise it is left to the database.
    if (!s.db->SaveTreeItem(root)) {
        delete root;
        return;
    }
    // Every store benchmark saves to and reads from this one cell, so each must first bring it to
    // the state it needs.
    s.cell = CreateDataCell(DCK_Wideband, s.db.get(), root);
    root->AddChild(s.cell);
    s.db->SaveCellRow(s.cell);
}

// Opens the store when db is null, which is on the first call. Benchmarks call this before their
// timed loops, so the opening is not measured.
Store& TheStore()
{
    static Store store;
    if (!store.db)
        OpenStore(store);
    return store;
}

// Saves the first count values on the cell and is used only for untimed preparation. StoreSave
// passes 0 to clear the cell. The data is copied first because the shared set is const and the
// save takes a pointer it could write through.
bool SaveAll(Store& s, int count)
{
    std::vector<StatValue> values(Values().begin(), Values().begin() + count);
    int n = count;
    return s.db->SaveStatValues(s.cell, values.data(), n, nullptr, 0.0, 100.0);
}

// The first count values.
std::vector<StatValue> FirstValues(int count)
{
    return std::vector<StatValue>(Values().begin(), Values().begin() + count);
}

// Only the save itself is timed. Clearing the cell and copying the values happen while the clock
// is paused, so each pass starts from a cleared cell.
void StoreSave(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SaveAll(s, 0);
        std::vector<StatValue> values = FirstValues(count);
        int n = count;
        state.ResumeTiming();
        if (!s.db->SaveStatValues(s.cell, values.data(), n, nullptr, 0.0, 100.0))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StoreResave(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    // This first save gives every timed pass the same stored blocks to compare with, so even the
    // first pass is an unchanged re-save.
    SaveAll(s, count);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<StatValue> values = FirstValues(count);
        int n = count;
        state.ResumeTiming();
        if (!s.db->SaveStatValues(s.cell, values.data(), n, nullptr, 0.0, 100.0))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StoreAppend(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Brings the cell back to exactly count values; without it each pass would append after
        // the value added by the pass before.
        SaveAll(s, count);
        // Copies the last stored value and moves it one hour on, so the new value is the latest.
        // For 100 000 values the copy is of index 99 999.
        StatValue next = Values()[std::size_t(count) - 1];
        next.Time += kHourTicks;
        int n = 1;
        state.ResumeTiming();
        if (!s.db->AppendStatValues(s.cell, &next, n))
            state.SkipWithError("append failed");
    }
}

void StoreRead(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    SaveAll(s, count);
    for (auto _ : state) {
        // The read allocates the array and the caller releases it with delete[]. Both fall inside
        // the timed loop, as the allocation and release do in RawRead.
        StatValue* values = nullptr;
        int n = 0;
        if (!s.db->ReadAllStatValues(s.cell, values, n, nullptr, 0.0, 100.0) || n != count)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(values);
        delete[] values;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The baseline: one table of blobs on a raw connection with the same settings.
sqlite3* Raw()
{
    // Runs once for the whole program, which is why a plain CREATE TABLE is enough. The benchmarks
    // share table b and each clears it before filling it.
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        const QString path = Folder().filePath(QStringLiteral("raw.wqd"));
        sqlite3_open16(path.utf16(), &h);
        sqlite3_exec(h, "PRAGMA synchronous=NORMAL;PRAGMA busy_timeout=3000;PRAGMA journal_mode=WAL;"
                        "PRAGMA temp_store=MEMORY;"
                        "CREATE TABLE b (ID INTEGER PRIMARY KEY ASC, Data BLOB, CRC INTEGER);",
                     nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

struct Compressor
{
    // compressBound gives the largest size a full block can compress to, so any input of up to
    // kBlockBytes fits. Each Pack overwrites the buffer, so earlier output has to be written to
    // the database first.
    std::vector<Bytef> out = std::vector<Bytef>(compressBound(kBlockBytes));
    uLongf Pack(const unsigned char* raw, uLong length)
    {
        // Goes in as the room in the buffer and comes back as the compressed length.
        uLongf size = out.size();
        compress2(out.data(), &size, raw, length, 1);
        return size;
    }
};

// Compresses the first blocks and writes them with sql (one blob parameter,
// the block's checksum, then the id for an update).
void RawWriteBlocks(benchmark::State& state, int blocks, const char* sql, bool withId)
{
    sqlite3* db = Raw();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    Compressor z;
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    for (int b = 0; b < blocks; ++b) {
        // Block b covers values b * 10 000 onwards, so block 3 starts at value 30 000. The cast
        // makes the multiplication run in size_t.
        const unsigned char* block = ValueBytes().data() + std::size_t(b) * kBlockBytes;
        const uLongf size = z.Pack(block, kBlockBytes);
        // SQLite reads the buffer in place, so it must stay unchanged until the step below is
        // done. The next Pack comes only after that.
        sqlite3_bind_blob(stmt, 1, z.out.data(), int(size), SQLITE_STATIC);
        // The checksum is taken over the uncompressed bytes, so RawResave can compare without
        // unpacking anything. It is an unsigned 32-bit number, and 64 bits keep values above 2 147
        // 483 647 positive.
        sqlite3_bind_int64(stmt, 2, std::int64_t(crc32(0, block, kBlockBytes)));
        if (withId)
            sqlite3_bind_int(stmt, 3, b + 1);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            state.SkipWithError("write failed");
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

void RawSave(benchmark::State& state)
{
    const int blocks = int(state.range(0)) / kBlock;
    for (auto _ : state) {
        state.PauseTiming();
        // Once the table is empty, a NULL ID starts at 1 again, so the blocks always get the IDs 1
        // to blocks. RawAppend finds its newest block that way.
        sqlite3_exec(Raw(), "DELETE FROM b;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        RawWriteBlocks(state, blocks, "INSERT INTO b(ID, Data, CRC) VALUES(NULL, ?, ?);", false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RawResave(benchmark::State& state)
{
    const int blocks = int(state.range(0)) / kBlock;
    sqlite3_exec(Raw(), "DELETE FROM b;", nullptr, nullptr, nullptr);
    // Filled before the timed loop, and from the same values the loop encodes, so each checksum
    // should match.
    RawWriteBlocks(state, blocks, "INSERT INTO b(ID, Data, CRC) VALUES(NULL, ?, ?);", false);
    // As the store does: each block's bytes made from the values, their
    // checksum compared with the stored one, and only changed blocks written
    // (none here).
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(Raw(), "SELECT ID, CRC FROM b ORDER BY ID;", -1, &list, nullptr);
    std::vector<unsigned char> block(kBlockBytes);
    for (auto _ : state) {
        std::vector<std::int64_t> stored;
        // The list is read anew in each pass, so the cost of fetching the stored checksums is
        // measured too. Row order by ID makes entry b the checksum of block b.
        while (sqlite3_step(list) == SQLITE_ROW)
            stored.push_back(sqlite3_column_int64(list, 1));
        sqlite3_reset(list);
        int changed = 0;
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < kBlock; ++i)
                Values()[std::size_t(b) * kBlock + i].WriteTo(block.data() + std::size_t(i) * StatValue::kStoredSize);
            // The size is checked first, so a block with no stored row counts as changed and is
            // never looked up past the end of the list.
            if (std::size_t(b) >= stored.size() || std::int64_t(crc32(0, block.data(), kBlockBytes)) != stored[b])
                ++changed;
        }
        if (changed != 0)
            state.SkipWithError("blocks changed");
        benchmark::DoNotOptimize(changed);
    }
    sqlite3_finalize(list);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The append to a full last block: that block is read, unpacked, packed and updated, and the added
// value becomes a block of its own. At 100 000 values this touches block 10 and inserts block 11.
void RawAppend(benchmark::State& state)
{
    const int blocks = int(state.range(0)) / kBlock;
    sqlite3* db = Raw();
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "SELECT Data FROM b WHERE ID = ?;", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE b SET Data = ?, CRC = ? WHERE ID = ?;", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO b(ID, Data, CRC) VALUES(NULL, ?, ?);", -1, &insert, nullptr);
    Compressor z;
    // Room for one full block and one more value. The unpacked block fills the front, and the new
    // value always lands at offset kBlockBytes.
    std::vector<unsigned char> merged(kBlockBytes + StatValue::kStoredSize);
    StatValue next = Values()[std::size_t(state.range(0)) - 1];
    next.Time += kHourTicks;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM b;", nullptr, nullptr, nullptr);
        // Rebuilds the table before each pass, because the timed part leaves an extra block
        // behind. This work is not timed.
        RawWriteBlocks(state, blocks, "INSERT INTO b(ID, Data, CRC) VALUES(NULL, ?, ?);", false);
        state.ResumeTiming();
        // Read and unpack the newest block, add the value, write it back and
        // the new one-value block after it.
        sqlite3_bind_int(read, 1, blocks);
        // Tells uncompress how much room it may fill. The buffer is one value longer, but a stored
        // block never unpacks to more than this.
        uLongf length = kBlockBytes;
        if (sqlite3_step(read) != SQLITE_ROW ||
            uncompress(merged.data(), &length, static_cast<const Bytef*>(sqlite3_column_blob(read, 0)),
                       uLong(sqlite3_column_bytes(read, 0))) != Z_OK)
            state.SkipWithError("read failed");
        // Comes after the unpacking because the blob pointer is valid only until the statement is
        // reset or stepped.
        sqlite3_reset(read);
        next.WriteTo(merged.data() + kBlockBytes);
        // Packs only the first kBlockBytes, so the block is rewritten with the content it already
        // had.
        uLongf size = z.Pack(merged.data(), kBlockBytes);
        sqlite3_bind_blob(update, 1, z.out.data(), int(size), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, std::int64_t(crc32(0, merged.data(), kBlockBytes)));
        sqlite3_bind_int(update, 3, blocks);
        // The update has to run before the next Pack, which reuses the buffer bound to it.
        sqlite3_step(update);
        sqlite3_reset(update);
        size = z.Pack(merged.data() + kBlockBytes, StatValue::kStoredSize);
        sqlite3_bind_blob(insert, 1, z.out.data(), int(size), SQLITE_STATIC);
        // Both pointer and length cover only the added value, so this checksum belongs to the
        // one-value block.
        sqlite3_bind_int64(insert, 2, std::int64_t(crc32(0, merged.data() + kBlockBytes, StatValue::kStoredSize)));
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
}

void RawRead(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int blocks = count / kBlock;
    sqlite3* db = Raw();
    sqlite3_exec(db, "DELETE FROM b;", nullptr, nullptr, nullptr);
    RawWriteBlocks(state, blocks, "INSERT INTO b(ID, Data, CRC) VALUES(NULL, ?, ?);", false);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT Data FROM b ORDER BY ID;", -1, &stmt, nullptr);
    // Allocated once for the full set and reused, so growing the buffer is not part of the timed
    // work.
    std::vector<unsigned char> all(std::size_t(count) * StatValue::kStoredSize);
    for (auto _ : state) {
        std::size_t offset = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Each block may use only the room that is left, and offset then moves on by the
            // length actually unpacked. After 10 full blocks it should stand at the size for 100
            // 000 values.
            uLongf length = all.size() - offset;
            if (uncompress(all.data() + offset, &length, static_cast<const Bytef*>(sqlite3_column_blob(stmt, 0)),
                           uLong(sqlite3_column_bytes(stmt, 0))) != Z_OK)
                state.SkipWithError("uncompress failed");
            offset += length;
        }
        // Takes the statement back to the first block for the next pass.
        sqlite3_reset(stmt);
        if (offset != all.size())
            state.SkipWithError("read failed");
        // Decoded into values, as the store hands them over.
        auto* values = new StatValue[std::size_t(count)];
        for (int i = 0; i < count; ++i)
            values[i] = StatValue::ReadFrom(all.data() + std::size_t(i) * StatValue::kStoredSize);
        // Using a decoded value keeps the compiler from dropping the decoding loop as dead code.
        benchmark::DoNotOptimize(values[count - 1].Value);
        delete[] values;
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * count);
}

// A fixed count of 5 keeps the library from repeating the costly untimed preparation many times.
// It also becomes part of the benchmark's name, which MedianTime spells out, so the two must
// change together.
BENCHMARK(StoreSave)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawSave)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StoreResave)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawResave)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StoreAppend)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawAppend)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StoreRead)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawRead)->Arg(kValues / 10)->Arg(kValues)->Unit(benchmark::kMillisecond)->Iterations(5);

// The median of the repetitions when there were several, else the one run.
double MedianTime(const TimeReporter& reporter, const std::string& name, long long size)
{
    // For StoreSave at 100 000 values the key is "StoreSave/100000/iterations:5", and "_median" is
    // added when the benchmark was repeated.
    const std::string run = name + "/" + std::to_string(size) + "/iterations:5";
    const auto median = reporter.times.find(run + "_median");
    if (median != reporter.times.end())
        return median->second;
    const auto once = reporter.times.find(run);
    // A benchmark that did not run, for example because a filter left it out, gives 0.0.
    return once != reporter.times.end() ? once->second : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The kind is joined to "Store" and "Raw" to form the two benchmark names, so it must match
    // the function names. The goal may be null, as it is for the plain save.
    struct Pair
    {
        const char* kind;
        const char* what;
        const char* goal;
    };
    const Pair pairs[] = {
        {"Save", "save, 100 000 values", nullptr},
        {"Resave", "unchanged re-save, 100 000 values", "ratio within 1.5"},
        {"Append", "append of one value to 100 000 values", "ratio within 1.5"},
        {"Read", "read of 100 000 values", "ratio within 1.5"},
    };
    for (const Pair& pair : pairs) {
        BenchComparison c{pair.what};
        // The first two times are for 100 000 values, the next two for 1 000 000, so the growth is
        // over a tenfold step.
        c.ours = MedianTime(reporter, std::string("Store") + pair.kind, kValues / 10);
        c.baseline = MedianTime(reporter, std::string("Raw") + pair.kind, kValues / 10);
        c.ours10 = MedianTime(reporter, std::string("Store") + pair.kind, kValues);
        c.baseline10 = MedianTime(reporter, std::string("Raw") + pair.kind, kValues);
        c.goal = pair.goal;
        PrintComparison(c);
    }
    // Closes the database while the temporary folder still exists. In a full run the folder object
    // is created after the static store and would be destroyed before it at exit, removing the
    // file under an open connection.
    TheStore().db.reset();
    benchmark::Shutdown();
    return 0;
}
