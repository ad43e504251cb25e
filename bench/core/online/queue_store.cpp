// Storing a queue block of 10,000 mixed records (static values, 800-line spectra,
// 1,024-sample waveforms) fetched from the unit stand-in and decoded into SQLite,
// against storing the same decoded records through I_Db directly in one
// transaction (goal: within 1.5x), and against bare SQL: the same number of rows
// with blobs packed as the store packs them (zlib level 1), inserted with one
// prepared statement per table into a file of its own in one transaction.
// Prints each side and the ratios.
#include "shared/QoxUnits.h"
#include "shared/TimeReporter.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/OnlineStruct.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "online/K2300Client.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 10000;

// Every record of the block at the same time (2023, the low half 0).
QByteArray Record(const QString& name, int32_t count, const QByteArray& data)
{
    FILETIME time;
    time.dwHighDateTime = 0x01D9A000u;
    return UnitRecord(name, count, data, time);
}

struct Plant
{
    QTemporaryDir dir;
    QuietDbSink sink;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* wide = nullptr;
    CDataCell* spectrum = nullptr;
    CDataCell* time = nullptr;
    std::unique_ptr<CK2316_Unit> unit;
    QByteArray block;
    QString queueFile;

    Plant()
    {
        RegisterOnlineUnits();
        const QString path = dir.filePath("bench.wqd");
        auto maker = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        maker->CreateDbFile(path);
        maker->CSqliteDb::Close();
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        db->SetDbFilePath(path);
        int code = 0;
        db->Open(code, false, nullptr);
        db->SaveTreeItem(new CBranch(db.get(), nullptr, 0));
        auto add = [&](int kind) {
            CDataCell* cell = CreateDataCell(kind, db.get(), db->TreeRoot.Get());
            db->TreeRoot.Get()->AddChild(cell);
            db->SaveCellRow(cell);
            return cell;
        };
        wide = add(DCK_Wideband);
        spectrum = add(DCK_Spec);
        time = add(DCK_Time);
        OnlineStruct p;
        p.GUID = "{B}";
        p.Type = 1;
        unit = std::make_unique<CK2316_Unit>(db.get(), p.ToText());
        std::map<CDataCell*, QString> names;
        uint32_t number = 1;
        for (CDataCell* cell : {wide, spectrum, time}) {
            K23Item item;
            item.CellId = cell->ID;
            item.Cell = cell;
            item.Definition.InitLevel(3);
            item.Definition.SetItemNumber(number++);
            item.Meas = std::make_shared<CK23ClientMeas>(item.Definition);
            names[cell] = item.Meas->GetName();
            unit->Items().push_back(item);
        }
        const float v = 1.25f;
        for (int i = 0; i < kRecords; ++i) {
            if (i % 3 == 0)
                block += Record(names[wide], 0, QByteArray(reinterpret_cast<const char*>(&v), 4));
            else if (i % 3 == 1)
                block += Record(names[spectrum], 800, QByteArray(800 * 4, '\1'));
            else
                block += Record(names[time], 1024, QByteArray(1024 * 5, '\2'));
        }
        queueFile = dir.filePath("queue.bin");
        QFile file(queueFile);
        file.open(QIODevice::WriteOnly);
        file.write(QueuedBlock(block));
    }
};

Plant& GetPlant()
{
    static Plant plant;
    return plant;
}

int g_sims = 0;

void ThroughUnit(benchmark::State& state)
{
    Plant& plant = GetPlant();
    for (auto _ : state) {
        state.PauseTiming();
        const unsigned pid = unsigned(getpid());
        const QString address = QString("127.%1.%2.%3").arg((pid >> 8) & 255).arg(pid & 255).arg(++g_sims % 250 + 1);
        QProcess sim;
        sim.start(QStringLiteral(PVX_UNITSIM), {"--address", address, "--queue", plant.queueFile});
        sim.waitForStarted();
        while (!sim.canReadLine() && sim.waitForReadyRead(10000)) {
        }
        sim.readLine();
        OnlineStruct p;
        p.GUID = "{B}";
        p.Name = address;
        p.Type = 1;
        CK2316_Unit unit(plant.db.get(), p.ToText());
        unit.Items() = plant.unit->Items();
        unit.Connect();
        state.ResumeTiming();
        plant.db->BeginTransaction();
        if (!unit.SaveQueuedData())
            state.SkipWithError("queue not stored");
        plant.db->CommitTransaction();
        state.PauseTiming();
        sim.closeWriteChannel();
        sim.waitForFinished();
        state.ResumeTiming();
    }
}

void Direct(benchmark::State& state)
{
    Plant& plant = GetPlant();
    for (auto _ : state) {
        plant.db->BeginTransaction();
        std::vector<StatValue> statics;
        FILETIME ft;
        ft.dwHighDateTime = 0x01D9A000u;
        for (int i = 0; i < kRecords; ++i) {
            int id = 0;
            DynRecordHeader header;
            header.Instrument = 7;
            if (i % 3 == 0) {
                StatValue v;
                v.Value = 1.25;
                v.Mark = 7;
                statics.push_back(v);
            } else if (i % 3 == 1) {
                std::vector<ValueItem> lines(800);
                header.DataLength = 800;
                plant.db->SaveSpectrumRecord(plant.spectrum, id, ft, header, lines.data());
            } else {
                std::vector<ValueItem> samples(1024);
                header.DataLength = 1024;
                plant.db->SaveTimeRecord(plant.time, id, ft, header, samples.data());
            }
        }
        int n = int(statics.size());
        plant.db->AppendStatValues(plant.wide, statics.data(), n);
        plant.db->CommitTransaction();
    }
}

// Bare SQL: a record table and a value-block table with the columns the store
// fills, the same rows as Direct, each blob packed on the way in.
void BareSql(benchmark::State& state)
{
    Plant& plant = GetPlant();
    sqlite3* raw = nullptr;
    const QString path = plant.dir.filePath("bare.wqd");
    if (sqlite3_open16(path.utf16(), &raw) != SQLITE_OK) {
        state.SkipWithError("no raw file");
        return;
    }
    sqlite3_exec(raw,
                 "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL; PRAGMA temp_store=MEMORY;"
                 "CREATE TABLE IF NOT EXISTS d(ID INTEGER PRIMARY KEY ASC, CellId INTEGER, Time DATETIME, "
                 "Instrument INTEGER, DataLength INTEGER, Data BLOB);"
                 "CREATE TABLE IF NOT EXISTS s(ID INTEGER PRIMARY KEY ASC, CellId INTEGER, TimeFrom DATETIME, "
                 "TimeTo DATETIME, Data BLOB, Size INTEGER, Count INTEGER, CRC INTEGER, Flags INTEGER);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* dyn = nullptr;
    sqlite3_stmt* stat = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO d(CellId, Time, Instrument, DataLength, Data) VALUES(?, ?, 7, ?, ?)", -1,
                       &dyn, nullptr);
    sqlite3_prepare_v2(raw,
                       "INSERT INTO s(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                       "VALUES(?, 0, 0, ?, ?, ?, 0, 1)",
                       -1, &stat, nullptr);
    const std::vector<unsigned char> lines(800 * 4, 0);
    const std::vector<unsigned char> samples(1024 * 4, 0);
    std::vector<Bytef> packed(compressBound(uLong(kRecords * 64)));
    for (auto _ : state) {
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        int statics = 0;
        bool ok = true;
        for (int i = 0; i < kRecords && ok; ++i) {
            if (i % 3 == 0) {
                ++statics;
                continue;
            }
            const std::vector<unsigned char>& bytes = i % 3 == 1 ? lines : samples;
            uLongf size = uLongf(packed.size());
            compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), 1);
            sqlite3_bind_int(dyn, 1, i % 3 == 1 ? plant.spectrum->ID : plant.time->ID);
            sqlite3_bind_double(dyn, 2, 1000.0 * i);
            sqlite3_bind_int(dyn, 3, int(bytes.size() / 4));
            sqlite3_bind_blob(dyn, 4, packed.data(), int(size), SQLITE_STATIC);
            ok = sqlite3_step(dyn) == SQLITE_DONE;
            sqlite3_reset(dyn);
        }
        const std::vector<unsigned char> values(size_t(statics) * 64, 0);
        uLongf size = uLongf(packed.size());
        compress2(packed.data(), &size, values.data(), uLong(values.size()), 1);
        sqlite3_bind_int(stat, 1, plant.wide->ID);
        sqlite3_bind_blob(stat, 2, packed.data(), int(size), SQLITE_STATIC);
        sqlite3_bind_int(stat, 3, int(size));
        sqlite3_bind_int(stat, 4, statics);
        ok = ok && sqlite3_step(stat) == SQLITE_DONE;
        sqlite3_reset(stat);
        ok = ok && sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            state.SkipWithError("bare insert failed");
    }
    sqlite3_finalize(dyn);
    sqlite3_finalize(stat);
    sqlite3_close(raw);
}

BENCHMARK(ThroughUnit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Direct)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareSql)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("ThroughUnit/iterations:3");
    const auto base = reporter.times.find("Direct/iterations:3");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0)
        std::printf("queue block of %d records: through the unit %.1f ms, direct %.1f ms, ratio %.2f (goal 1.5)\n",
                    kRecords, ours->second, base->second, ours->second / base->second);
    const auto bare = reporter.times.find("BareSql/iterations:3");
    if (ours != reporter.times.end() && base != reporter.times.end() && bare != reporter.times.end() &&
        bare->second > 0)
        std::printf("queue block of %d records: bare SQL inserts %.1f ms; through the unit %.2fx, direct %.2fx\n",
                    kRecords, bare->second, ours->second / bare->second, base->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
