// The stored-records page over one static cell of 100 000 and of 1 000 000
// values, each against bare SQLite doing the same work on the same file:
// - Load: the rows read and stable-sorted by time, against the cell's value
//   blobs selected in id order, inflated, decoded into values and
//   std::stable_sort by time.
// - Apply of one edited and one deleted row (read, merge, save), against the
//   same bare read, the merge on the array, and each 10 000-value block made
//   again, checked against its stored checksum and, when changed, compressed
//   and updated in place (the last one deleted when it empties) in one
//   transaction.
// Prints ours, the baseline, the ratio at both sizes and the growth (goal: within 2x).
#include "shared/TimeReporter.h"

#include "celldlg/StoredRecordRows.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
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
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The smaller size; the larger is ten times this. Both numbers also serve as keys into
// Store::cells, so a benchmark may only be registered with a size that TheStore builds.
constexpr int kValues = 100000;
constexpr int kBlock = 10000;       // values a stored block holds
constexpr int kValueBytes = 64;     // one value's stored form
constexpr int kBlobHeader = 68;     // before the compressed stream
// Times count in ticks of 100 ns, so a second is 10 000 000 ticks and a millisecond 10 000.
constexpr std::int64_t kMinuteTicks = 60LL * 10000000LL;
constexpr double kTicksPerMs = 10000.0;

// Sends database errors to stderr, which keeps them out of the figures on stdout.
class PrintingSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

struct Store
{
    // Members are destroyed in reverse order: db goes before the sink it was given and before the
    // folder that holds its file. Keep dir and sink above db.
    QTemporaryDir dir;
    PrintingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::map<int, CDataCell*> cells; // by values
    sqlite3* raw = nullptr;          // the bare side's connection to the same file
};

// 7305 days are 20 years with five leap days, which leads from the start of 2000 to the start of
// 2020.
const std::int64_t kStart = kFileTimeEpoch2000 + 7305LL * 86400LL * 10000000LL;

// Times rise by one minute per value and never repeat, so sorting by time keeps row i at index i.
// Value cycles through 977 steps from 2.0 to 2.976.
std::vector<StatValue> Values(int count)
{
    std::vector<StatValue> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        v[size_t(i)].Time = kStart + i * kMinuteTicks;
        v[size_t(i)].Value = 2.0 + (i % 977) * 0.001;
        v[size_t(i)].SpeedHz = 24.5;
    }
    return v;
}

// Writes the full set of values for the cell of that size. The Apply benchmarks call it before
// each pass to undo the edit and the deletion of the pass before.
bool SaveAll(Store& s, int count)
{
    std::vector<StatValue> values = Values(count);
    int n = count;
    return s.db->SaveStatValues(s.cells[count], values.data(), n, nullptr, 0.0, 100.0);
}

// Builds the store on the first call and hands out the same one afterwards; a set db marks it as
// built. The first caller pays for saving 1 100 000 values, so the benchmarks call it before their
// timed loop.
Store& TheStore()
{
    static Store s;
    if (s.db)
        return s;
    const QString base = s.dir.path();
    QDir().mkpath(base + QStringLiteral("/prog"));
    QDir().mkpath(base + QStringLiteral("/common"));
    platform::SetProgramFolderOverride(base + QStringLiteral("/prog"));
    platform::SetCommonAppDataOverride(base + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    const QString path = base + QStringLiteral("/page.wqd");
    s.db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), &s.sink);
    s.db->CreateDbFile(path);
    // The qualified name runs the CSqliteDb version of Close even if DB_SQLite overrides it. The
    // file is then opened again by its path.
    s.db->CSqliteDb::Close();
    s.db->SetDbFilePath(path);
    int code = 0;
    s.db->Open(code, false, nullptr);
    s.db->Route_Format = 1;
    auto* root = new CBranch(s.db.get(), nullptr, 0);
    if (!s.db->SaveTreeItem(root)) {
        delete root;
        return s;
    }
    for (int count : {kValues, 10 * kValues}) {
        CDataCell* cell = CreateDataCell(DCK_Wideband, s.db.get(), root);
        root->AddChild(cell);
        // The cell's row is saved before its values because stored blocks point to their cell
        // through CellId.
        s.db->SaveCellRow(cell);
        s.cells[count] = cell;
        SaveAll(s, count);
    }
    // The connection settings of our own connections.
    sqlite3_open16(path.utf16(), &s.raw);
    // In WAL mode, NORMAL syncs at checkpoints and not at each commit. Another setting here would
    // change what the commit in BareApply costs and so shift the ratio.
    sqlite3_exec(s.raw, "PRAGMA synchronous=NORMAL;PRAGMA journal_mode=WAL;PRAGMA temp_store=MEMORY;", nullptr,
                 nullptr, nullptr);
    return s;
}

// The stored form, field by field, little-endian as the file keeps it.
void Decode(const unsigned char* in, StatValue& v)
{
    // Six 8-byte fields fill bytes 0 to 47, two 4-byte fields 48 to 55, Mark is byte 56 and
    // Reserved starts at 57. The plain copies rely on a little-endian host.
    std::memcpy(&v.Time, in, 8);
    std::memcpy(&v.Value, in + 8, 8);
    std::memcpy(&v.Value2, in + 16, 8);
    std::memcpy(&v.SpeedHz, in + 24, 8);
    std::memcpy(&v.DcA, in + 32, 8);
    std::memcpy(&v.DcB, in + 40, 8);
    std::memcpy(&v.Flags, in + 48, 4);
    std::memcpy(&v.AlarmId, in + 52, 4);
    v.Mark = in[56];
    std::memcpy(v.Reserved, in + 57, StatValue::kReservedSize);
}

// Must mirror Decode byte for byte: the checksum is taken over this output, so one field out of
// place would make unchanged blocks look changed.
void Encode(const StatValue& v, unsigned char* out)
{
    std::memcpy(out, &v.Time, 8);
    std::memcpy(out + 8, &v.Value, 8);
    std::memcpy(out + 16, &v.Value2, 8);
    std::memcpy(out + 24, &v.SpeedHz, 8);
    std::memcpy(out + 32, &v.DcA, 8);
    std::memcpy(out + 40, &v.DcB, 8);
    std::memcpy(out + 48, &v.Flags, 4);
    std::memcpy(out + 52, &v.AlarmId, 4);
    out[56] = v.Mark;
    std::memcpy(out + 57, v.Reserved, StatValue::kReservedSize);
}

struct BareBlock
{
    int id = 0;
    std::int64_t crc = 0;
};

// Every block of the cell in id order: ids and checksums into blocks, the
// values decoded into values.
bool BareRead(sqlite3* raw, int cellId, std::vector<BareBlock>& blocks, std::vector<StatValue>& values)
{
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(raw, "SELECT ID, CRC, Data FROM Tbl_Cell_Stats WHERE CellId=? ORDER BY ID;", -1, &select,
                       nullptr);
    sqlite3_bind_int(select, 1, cellId);
    // Room for one full block, 10 000 x 64 = 640 000 bytes, reused for each row. A block that
    // inflates to more makes uncompress fail, and the read with it.
    std::vector<unsigned char> bytes(size_t(kBlock) * kValueBytes);
    bool ok = select != nullptr;
    while (ok && sqlite3_step(select) == SQLITE_ROW) {
        blocks.push_back({sqlite3_column_int(select, 0), sqlite3_column_int64(select, 1)});
        const auto* blob = static_cast<const Bytef*>(sqlite3_column_blob(select, 2));
        const int size = sqlite3_column_bytes(select, 2);
        // Goes in as the room available and comes back as the bytes inflated, so it has to be set
        // again for each row.
        uLongf length = uLongf(bytes.size());
        ok = blob && size > kBlobHeader && uncompress(bytes.data(), &length, blob + kBlobHeader,
                                                       uLong(size - kBlobHeader)) == Z_OK;
        const size_t first = values.size();
        values.resize(first + length / kValueBytes);
        for (size_t i = 0; ok && i < length / kValueBytes; ++i)
            Decode(bytes.data() + i * kValueBytes, values[first + i]);
    }
    sqlite3_finalize(select);
    return ok;
}

void PageLoad(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    for (auto _ : state) {
        // A new object in each pass, so no pass can profit from rows loaded by an earlier one.
        StoredRecordRows rows({s.cells[count]});
        rows.Load();
        if (rows.Count() != count)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BareLoad(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<BareBlock> blocks;
        std::vector<StatValue> v;
        v.reserve(size_t(count));
        // The count is compared too, because a cell with no blocks still reads as a success.
        if (!BareRead(s.raw, s.cells[count]->ID, blocks, v) || int(v.size()) != count)
            state.SkipWithError("bare read failed");
        // Stable, so values with equal times would stay in id order, as the page's own sort is
        // meant to keep them.
        std::stable_sort(v.begin(), v.end(), [](const StatValue& a, const StatValue& b) { return a.Time < b.Time; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void PageApply(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SaveAll(s, count);
        StoredRecordRows rows({s.cells[count]});
        rows.Load();
        StatValue edited = rows.Rows()[size_t(count / 2)].value;
        // 9 lies outside the generated range of 2.0 to 2.976, so the edit is a real change.
        edited.Value = 9;
        // The edit comes before the deletion, while count / 2 still names the row copied above.
        rows.ApplyEdit({count / 2}, edited, 1, false);
        rows.Delete({10});
        state.ResumeTiming();
        bool changed = false;
        if (!rows.ApplyChanges(0, 100, nullptr, changed) || !changed)
            state.SkipWithError("apply failed");
    }
}

void BareApply(benchmark::State& state)
{
    Store& s = TheStore();
    const int count = int(state.range(0));
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(s.raw,
                       "UPDATE Tbl_Cell_Stats SET TimeFrom=?, TimeTo=?, Data=?, Size=?, Count=?, CRC=?, Flags=1 "
                       "WHERE ID=?;",
                       -1, &update, nullptr);
    sqlite3_prepare_v2(s.raw, "DELETE FROM Tbl_Cell_Stats WHERE ID=?;", -1, &remove, nullptr);
    std::vector<unsigned char> block(size_t(kBlock) * kValueBytes);
    // compressBound gives the worst case for a full block, so packing cannot run out of room even
    // when the data does not shrink.
    std::vector<Bytef> packed(kBlobHeader + compressBound(uLong(block.size())));
    for (auto _ : state) {
        state.PauseTiming();
        SaveAll(s, count);
        state.ResumeTiming();
        std::vector<BareBlock> blocks;
        std::vector<StatValue> read;
        read.reserve(size_t(count));
        if (!BareRead(s.raw, s.cells[count]->ID, blocks, read)) {
            state.SkipWithError("bare read failed");
            break;
        }
        // The merge: row 10 gone, the middle row edited.
        std::vector<StatValue> v;
        v.reserve(read.size());
        for (size_t i = 0; i < read.size(); ++i) {
            if (i != 10)
                v.push_back(read[i]);
        }
        // Row 10 lay before the middle, so the edited row has moved down by one: of 100 000
        // values, row 50 000 is now at 49 999.
        v[size_t(count / 2 - 1)].Value = 9;
        // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
        // halfway through the updates.
        bool ok = sqlite3_exec(s.raw, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
        size_t b = 0;
        // Without row 10, each later value moves up one place, so the change reaches every block.
        // 99 999 values make nine full blocks and one of 9 999.
        for (size_t first = 0; ok && first < v.size(); first += kBlock, ++b) {
            const size_t n = std::min(v.size() - first, size_t(kBlock));
            for (size_t i = 0; i < n; ++i)
                Encode(v[first + i], block.data() + i * kValueBytes);
            const uLong bytes = uLong(n * kValueBytes);
            // The unsigned checksum is narrowed to a signed 32-bit number before widening, to
            // match the stored form: 0xFFFFFFFF compares as -1, not as 4294967295.
            const std::int64_t crc = std::int32_t(crc32(0, block.data(), uInt(bytes)));
            // The merge only shrinks the values: every block has a row to update.
            if (b >= blocks.size()) {
                ok = false;
                break;
            }
            if (crc == blocks[b].crc)
                continue;
            // The buffer is reused, so the header is cleared first; its first four bytes then take
            // the uncompressed length.
            std::memset(packed.data(), 0, kBlobHeader);
            const std::uint32_t length = std::uint32_t(bytes);
            std::memcpy(packed.data(), &length, 4);
            uLongf size = uLongf(packed.size() - kBlobHeader);
            ok = compress2(packed.data() + kBlobHeader, &size, block.data(), bytes, 1) == Z_OK;
            // The time range comes from the block's first and last value, so v must be in time
            // order. The first generated time becomes 631 152 000 000 ms.
            sqlite3_bind_double(update, 1, double(v[first].Time - kFileTimeEpoch2000) / kTicksPerMs);
            sqlite3_bind_double(update, 2, double(v[first + n - 1].Time - kFileTimeEpoch2000) / kTicksPerMs);
            // SQLITE_STATIC makes no copy: packed must stay untouched until the step below has
            // run.
            sqlite3_bind_blob(update, 3, packed.data(), int(size + kBlobHeader), SQLITE_STATIC);
            sqlite3_bind_int(update, 4, int(size + kBlobHeader));
            sqlite3_bind_int(update, 5, int(n));
            sqlite3_bind_int64(update, 6, crc);
            sqlite3_bind_int(update, 7, blocks[b].id);
            ok = ok && sqlite3_step(update) == SQLITE_DONE;
            sqlite3_reset(update);
        }
        // Blocks left over after the last one written are now empty. 10 001 values less one would
        // leave a second block to delete; at the sizes used here none is left.
        for (; ok && b < blocks.size(); ++b) {
            sqlite3_bind_int(remove, 1, blocks[b].id);
            ok = sqlite3_step(remove) == SQLITE_DONE;
            sqlite3_reset(remove);
        }
        // The old ok is combined with the result, so a rollback that succeeds still counts as a
        // failed save.
        ok = sqlite3_exec(s.raw, ok ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        if (!ok) {
            state.SkipWithError("bare save failed");
            break;
        }
    }
    // Both error exits break out of the loop to reach this point. Statements left open would make
    // sqlite3_close in main refuse with SQLITE_BUSY.
    sqlite3_finalize(update);
    sqlite3_finalize(remove);
}

} // namespace

BENCHMARK(PageLoad)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BareLoad)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->Iterations(5);
// The pass count is fixed because each pass also saves the whole cell untimed; a count chosen from
// the timed part alone could repeat that save many times.
BENCHMARK(PageApply)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareApply)->Arg(kValues)->Arg(10 * kValues)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Results are looked up by name, so these strings must match the functions registered above.
    PrintComparison(reporter, "records page load of 100 000 values vs bare SQLite read and stable_sort", "PageLoad",
                    "BareLoad", kValues, "ratio within 2");
    PrintComparison(reporter, "records page apply (one edit, one delete) of 100 000 values vs bare SQLite",
                    "PageApply", "BareApply", kValues, "ratio within 2");
    // Close raw before resetting db: once db is null, the next TheStore call would build the whole
    // store again and overwrite raw.
    sqlite3_close(TheStore().raw);
    TheStore().db.reset();
    benchmark::Shutdown();
    return 0;
}
