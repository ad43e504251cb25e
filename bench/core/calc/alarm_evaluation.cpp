// The alarm evaluation of a spectrum cell with 1 000 and 10 000 stored spectra of
// 1 600 lines against 5 bands with 2 limit packs each, against the same done
// bare: the records' blobs selected with a plain SQLite statement, inflated with
// zlib and decoded, each band's value taken and compared with its packs' limits,
// and each record's severity written back, in one transaction. Beside it, the
// read and decode of the same spectra with ReadSpectrumRecord alone against the
// bare select, inflate and decode. Prints each pair at both sizes and the growth.
#include "shared/TimeReporter.h"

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
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Main builds one plant for this count and one for ten times it. The same two numbers are the
// benchmarks' arguments and the keys of g_plants, so a third size has to be added in all these
// places.
constexpr int kRecords = 1000; // and 10x
// With a step of 1.0 the lines lie at 0 to 1599. The last band ends at 300 + 300 * 4 = 1500, so
// each band falls wholly inside the spectrum.
constexpr int kLines = 1600;
constexpr int kBands = 5;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One band as the bare side sees it. In limits[p][l], p is the pack and l the level; values must
// rise with l, because Bare searches from the highest down and stops at the first limit reached.
struct BareBand
{
    double min = 0, max = 0;
    bool rms = false;
    double limits[2][3] = {};
};

// One database with one spectrum cell, in a temporary directory of its own. Members are destroyed
// in reverse order, so db goes before tmp and the file is closed before its directory is removed.
struct Plant
{
    QTemporaryDir tmp;
    QString path;
    std::unique_ptr<DB_SQLite> db;
    CDataCellSpec* cell = nullptr;
    // Record ids in the order they were saved; BM_ReadSpectrumRecordAlone walks them.
    std::vector<int> ids;
    std::vector<BareBand> bands; // what the bare side evaluates
    // Indexed by the worst level found: 0 when no limit is reached, l + 1 when limit l is the
    // highest one reached.
    int severities[4] = {};

    // Builds the folders, the database, the cell with its bands and packs, and then the records.
    // It returns false at the first step that fails, and main then ends without running a
    // benchmark.
    bool Make(int records)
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
        // The qualified name calls CSqliteDb's own Close, even where DB_SQLite overrides it. The
        // database is opened again through Open below.
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        // The checks run left to right, so severities are created only in an opened database, and
        // the size test covers the four entries indexed further down.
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
        std::copy(std::begin(levels), std::end(levels), severities);
        // Each pass describes the same band twice, once for Bare and once for the cell. Ranges,
        // limits and the peak or RMS choice must be changed on both sides together, or the two
        // benchmarks no longer do the same work. Band 0 spans 100 to 300, band 1 spans 400 to 600.
        for (int b = 0; b < kBands; ++b) {
            BareBand bare;
            bare.min = 100.0 + 300.0 * b;
            bare.max = 300.0 + 300.0 * b;
            bare.rms = b % 2 != 0;
            // Pack 0 gets the limits 1, 2, 3 and pack 1 gets 2, 3, 4, the same numbers the
            // LimitsPack objects receive below.
            for (int p = 0; p < 2; ++p)
                for (int l = 0; l < 3; ++l)
                    bare.limits[p][l] = 1.0 + p + l;
            // The local BandList named bands hides the member, hence this->.
            this->bands.push_back(bare);
            auto band = std::make_unique<BandXml>();
            band->guid = QStringLiteral("band%1").arg(b);
            band->name = band->guid;
            band->min = 100.0 + 300.0 * b;
            band->max = 300.0 + 300.0 * b;
            band->unit = FAM_Hz;
            band->detectTp = b % 2 ? 7 : 1;
            for (int p = 0; p < 2; ++p) {
                auto pack = std::make_unique<LimitsPack>();
                // The guid ties the pack to its band, since packs are handed to the cell in one
                // flat list.
                pack->bandGuid = band->guid;
                pack->unit = unit;
                pack->detectTp = 1;
                for (double limit : {1.0 + p, 2.0 + p, 3.0 + p})
                    pack->limits.Add(new SDS_DOUBLE(limit));
                // Three limits divide the values into four ranges, so there is one more severity
                // id than there are limits. The first id stands for a value below all three.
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
        for (int i = 0; i < records; ++i) {
            // The factor 1 + i % 4 caps a record's lines at 1.2, 2.2, 3.2 or 4.2. Measured against
            // pack 0's limits 1, 2 and 3, those caps allow levels 1, 2, 3 and 3, so the severities
            // to be written differ from record to record.
            for (int k = 0; k < kLines; ++k)
                lines[size_t(k)] = ValueItem{float(0.2 + std::fabs(std::sin(0.01 * k + i)) * (1 + i % 4)), 0};
            DynRecordHeader header;
            // DataLength has to equal the number of items behind lines.data(). The step is stored
            // with the record, and Bare reads it back to turn band edges into line indexes.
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

// Keyed by record count. Main fills it before the benchmarks run and clears it before returning,
// so the databases are closed there and not during static destruction.
std::map<int, std::unique_ptr<Plant>> g_plants;

// Each run's seconds by benchmark name and size.
std::map<std::string, double> g_seconds;

// The key is name and size, such as "Evaluate/1000". A run that was filtered out has no entry, and
// operator[] then creates one holding 0.
double SecondsOf(const char* name, long long size) { return g_seconds[std::string(name) + "/" + std::to_string(size)]; }
// Overwrites the earlier value, so of the two iterations the second one's time is what gets
// printed.
void Keep(const char* name, long long size, double seconds)
{
    g_seconds[std::string(name) + "/" + std::to_string(size)] = seconds;
}

void BM_EvaluateDynamicCellAlarms(benchmark::State& state)
{
    // The argument must be a size that main has built; for another one operator[] would insert an
    // empty pointer.
    Plant* g_plant = g_plants[int(state.range(0))].get();
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the clock paused and in the same way as in Bare, so both evaluations start
        // from reset severities.
        g_plant->db->ResetDynSeverities(g_plant->cell);
        // The reset's pages are written back before the clock starts.
        g_plant->db->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        g_plant->cell->DropDataCache();
        state.ResumeTiming();
        // A separate clock beside the library's, because the closing comparison is printed from
        // g_seconds.
        const auto start = std::chrono::steady_clock::now();
        int alarmId = -1;
        QString bandGuid;
        bool failed = false;
        {
            // The inner block ends the transaction before Keep reads the clock, so the cost of
            // ending it is part of the time.
            CDbTransaction scope(g_plant->db.get());
            EvaluateDynamicCellAlarms(g_plant->cell, alarmId, bandGuid, nullptr, 0.0, 100.0, &failed);
        }
        Keep("Evaluate", state.range(0), Seconds(start));
        if (failed) {
            state.SkipWithError("evaluation failed");
            return;
        }
    }
    // Based on the last iteration alone: 1000 records in 0.5 s give 2000.
    state.counters["records_per_s"] = double(state.range(0)) / SecondsOf("Evaluate", state.range(0));
}

void BM_ReadSpectrumRecordAlone(benchmark::State& state)
{
    Plant* g_plant = g_plants[int(state.range(0))].get();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            // One transaction spans all the reads, as the bare side's BEGIN and COMMIT do.
            CDbTransaction scope(g_plant->db.get());
            for (int id : g_plant->ids) {
                FILETIME time;
                DynRecordHeader header;
                // ReadSpectrumRecord hands back an array that the caller must release with
                // delete[].
                ValueItem* lines = nullptr;
                if (!g_plant->db->ReadSpectrumRecord(g_plant->cell, id, time, header, lines)) {
                    state.SkipWithError("read failed");
                    return;
                }
                benchmark::DoNotOptimize(lines[kLines - 1].Value);
                delete[] lines;
            }
        }
        Keep("Read", state.range(0), Seconds(start));
    }
    state.counters["records_per_s"] = double(state.range(0)) / SecondsOf("Read", state.range(0));
}

// The bare work on a plain connection: the cell's record blobs selected, each
// inflated and its 5-byte items decoded; with evaluate, each band's peak or RMS
// taken over its lines, compared with both packs' limits, and the record's
// severity written back.
void Bare(benchmark::State& state, bool evaluate, const char* name)
{
    Plant* plant = g_plants[int(state.range(0))].get();
    sqlite3* raw = nullptr;
    // A second connection to the file that plant->db still holds open. sqlite3_open16 takes the
    // path in UTF-16, which is how QString stores it.
    sqlite3_open16(plant->path.utf16(), &raw);
    // The busy timeout makes this connection wait up to 3000 ms for a lock held by the plant's own
    // connection before it gives up.
    sqlite3_exec(raw,
                 "PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=3000; PRAGMA journal_mode=WAL; "
                 "PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    // Both statements are prepared once, outside the timed part, and reused after a reset.
    sqlite3_prepare_v2(raw, "SELECT ID, Data, DataStep FROM Tbl_Cell_Dyns WHERE CellId = ? ORDER BY ID", -1, &select,
                       nullptr);
    sqlite3_prepare_v2(raw, "UPDATE Tbl_Cell_Dyns SET MaxSeverityId = ? WHERE ID = ?", -1, &update, nullptr);
    // The buffers live outside the loops, so after the first record a resize to the same length
    // allocates nothing.
    std::vector<std::uint8_t> unpacked;
    std::vector<float> values;
    for (auto _ : state) {
        if (evaluate) {
            state.PauseTiming();
            plant->db->ResetDynSeverities(plant->cell);
            plant->db->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        // IMMEDIATE takes the write lock at the start. A plain BEGIN would start as a reader and
        // could be refused the lock at the first UPDATE.
        sqlite3_exec(raw, evaluate ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_int(select, 1, plant->cell->ID);
        int records = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const int id = sqlite3_column_int(select, 0);
            // The blob belongs to SQLite and is valid until the next step or reset, so it is
            // inflated within this pass.
            const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 1));
            const int length = sqlite3_column_bytes(select, 1);
            const double step = sqlite3_column_double(select, 2);
            std::uint32_t size = 0;
            // The first 4 bytes hold the unpacked size and the zlib stream starts at byte 68, so a
            // shorter blob cannot be decoded. Leaving the loop here keeps records below the
            // expected count, which is reported after the commit.
            if (!blob || length < 68)
                break;
            std::memcpy(&size, blob, 4);
            unpacked.resize(size);
            // Goes in as the room in the buffer and comes out as the number of bytes written.
            uLongf produced = size;
            if (uncompress(unpacked.data(), &produced, blob + 68, uLong(length - 68)) != Z_OK)
                break;
            // 1600 lines unpack to 8000 bytes, which gives n = 1600.
            const size_t n = produced / 5;
            values.resize(n);
            // Item k starts at byte 5 * k, which is often unaligned for a float, hence memcpy. The
            // fifth byte of each item is skipped.
            for (size_t k = 0; k < n; ++k)
                std::memcpy(&values[k], unpacked.data() + 5 * k, 4);
            ++records;
            if (!evaluate) {
                benchmark::DoNotOptimize(values.data());
                continue;
            }
            int worst = 0;
            for (const BareBand& band : plant->bands) {
                double peak = 0, sum = 0;
                int lines = 0;
                // With a step of 1.0, band 0 runs from k = 100 to k = 300 inclusive, 201 lines.
                // The test against n stops a band that reaches past the stored lines.
                for (size_t k = size_t(band.min / step); k < n && double(k) * step <= band.max; ++k) {
                    peak = std::max(peak, double(values[k]));
                    sum += double(values[k]) * values[k];
                    ++lines;
                }
                // The floor of 1 avoids dividing by zero; a band without lines yields 0.
                const double value = band.rms ? std::sqrt(sum / std::max(lines, 1)) : peak;
                // A value of 2.5 reaches limit 2 of pack 0 (level 2) and limit 2 of pack 1 (level
                // 1), so worst becomes 2. The break leaves the level loop only, and the next pack
                // is still tested.
                for (const auto& limits : band.limits)
                    for (int l = 2; l >= 0; --l)
                        if (value >= limits[l]) {
                            worst = std::max(worst, l + 1);
                            break;
                        }
            }
            // The update runs while the select is still stepping. It changes neither ID nor
            // CellId, the columns the select orders and filters by.
            sqlite3_bind_int(update, 1, plant->severities[worst]);
            sqlite3_bind_int(update, 2, id);
            sqlite3_step(update);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(update);
        }
        // Ends the read before COMMIT and readies the statement for the next iteration.
        sqlite3_reset(select);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        Keep(name, state.range(0), Seconds(start));
        // Catches a failed select as well as a blob that stopped the loop. It breaks instead of
        // returning so that the statements and the connection are still released.
        if (records != state.range(0)) {
            state.SkipWithError("records missing");
            break;
        }
    }
    // sqlite3_close refuses to close a connection that has unfinalized statements.
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    sqlite3_close(raw);
}

// The name passed here is the key main later looks up, so the two must agree.
void BM_BareReadAndDecode(benchmark::State& state) { Bare(state, false, "BareRead"); }
void BM_BareEvaluate(benchmark::State& state) { Bare(state, true, "BareEvaluate"); }

BENCHMARK(BM_ReadSpectrumRecordAlone)->Arg(kRecords)->Arg(kRecords * 10)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadAndDecode)->Arg(kRecords)->Arg(kRecords * 10)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateDynamicCellAlarms)
    ->Arg(kRecords)
    ->Arg(kRecords * 10)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEvaluate)->Arg(kRecords)->Arg(kRecords * 10)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

// Builds both plants before the first benchmark, so no set-up falls into a run, then prints from
// the seconds that Keep collected.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (int records : {kRecords, kRecords * 10}) {
        auto plant = std::make_unique<Plant>();
        if (!plant->Make(records)) {
            std::fprintf(stderr, "the database could not be made\n");
            return 1;
        }
        g_plants[records] = std::move(plant);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto print = [](const char* what, const char* ours, const char* base, const char* goal) {
        PrintComparison({what, SecondsOf(ours, kRecords), SecondsOf(base, kRecords), SecondsOf(ours, kRecords * 10),
                         SecondsOf(base, kRecords * 10), "s", goal});
    };
    print("alarm evaluation against the bare evaluation, 1 000 spectra of 1 600 lines", "Evaluate", "BareEvaluate",
          nullptr);
    print("ReadSpectrumRecord against the bare read and decode, 1 000 spectra", "Read", "BareRead", nullptr);
    // The floor of 1e-9 keeps the division defined when the read benchmark did not run.
    std::printf("alarm evaluation against ReadSpectrumRecord alone, 10 000 spectra: %.2fx (goal within 1.5x)\n",
                SecondsOf("Evaluate", kRecords * 10) / std::max(SecondsOf("Read", kRecords * 10), 1e-9));
    g_plants.clear();
    return 0;
}
