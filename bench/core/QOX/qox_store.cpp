// QOX storing the queues of simulated units into SQLite with Transfer 0 (passes
// back to back), against two baselines: the same records through I_Db in one
// process and one transaction (goal: within 2x at 100 units), and bare SQLite
// inserts of exactly the rows QOX stored, read back from its file and replayed
// with prepared statements in one transaction (a floor without the fetch over
// loopback and the packing; goal: within 6x). Each unit serves 30 records: static
// values, 800-line spectra and 1,024-sample waveforms. The pass time is printed
// for 1, 10, 50 and 100 units with the growth of the per-unit cost (goal: flat
// from 50 to 100). QOX and the unit stand-ins are whole processes; the pass is
// timed by the status pipe, from "Connected.." to the pass's end marker.
// A second case: two units, the first holding a backlog of 4,000 blocks; printed
// is how long after the pass's start the second unit's newest block was stored.
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/SensorRec.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"
#include "online/StatusPipe.h"
#include "platform/Paths.h"
#include "settings/UserGlobalSettings.h"
#include "shared/QoxUnits.h"
#include "shared/RawSqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kPerKind = 10; // records of each of the three kinds per unit

struct Run
{
    double passMs = -1;
    int records = 0;
    double prepareMs = 0; // connecting, locks, clock and setup of the units
    double saveMs = 0;    // fetching, storing and clearing their queues
    double bareMs = -1;   // bare inserts of the rows the pass stored
    double secondUnitMs = -1; // backlog case: pass start to the second unit's data saved
};

// The log's stamp "yyyy/mm/dd-hh.mm.ss(mmm) - " in milliseconds of the day.
double Stamp(const QString& line)
{
    return line.mid(11, 2).toDouble() * 3600000 + line.mid(14, 2).toDouble() * 60000 +
           line.mid(17, 2).toDouble() * 1000 + line.mid(20, 3).toDouble();
}

// The rows of the tables QOX wrote, replayed with bare SQLite into an empty copy
// of the file's schema: one transaction, one prepared INSERT per table. -1 when
// the file cannot be read.
double BareInserts(const QString& qoxFile, const QStringList& tables, const QString& target)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    if (sqlite3_open_v2(qoxFile.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open(target.toUtf8().constData(), &to) != SQLITE_OK) {
        sqlite3_close(from);
        sqlite3_close(to);
        return -1;
    }
    // The connection settings of ours.
    sqlite3_exec(to, "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL; PRAGMA temp_store=MEMORY;", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* schema = nullptr;
    sqlite3_prepare_v2(from, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                             "ORDER BY type DESC;", -1, &schema, nullptr);
    while (sqlite3_step(schema) == SQLITE_ROW)
        sqlite3_exec(to, reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)), nullptr, nullptr, nullptr);
    sqlite3_finalize(schema);
    // Read first, untimed: the values of every row.
    struct Table
    {
        QString name;
        int columns = 0;
        std::vector<sqlite3_value*> values;
    };
    std::vector<Table> data;
    for (const QString& name : tables) {
        Table t;
        t.name = name;
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(from, ("SELECT * FROM \"" + name + "\";").toUtf8().constData(), -1, &read, nullptr) !=
            SQLITE_OK)
            continue;
        t.columns = sqlite3_column_count(read);
        while (sqlite3_step(read) == SQLITE_ROW)
            for (int c = 0; c < t.columns; ++c)
                t.values.push_back(sqlite3_value_dup(sqlite3_column_value(read, c)));
        sqlite3_finalize(read);
        data.push_back(std::move(t));
    }
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(to, "BEGIN;", nullptr, nullptr, nullptr);
    for (const Table& t : data) {
        QString sql = "INSERT INTO \"" + t.name + "\" VALUES(";
        for (int c = 0; c < t.columns; ++c)
            sql += c ? ",?" : "?";
        sql += ");";
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(to, sql.toUtf8().constData(), -1, &insert, nullptr);
        for (size_t row = 0; row + size_t(t.columns) <= t.values.size(); row += size_t(t.columns)) {
            for (int c = 0; c < t.columns; ++c)
                sqlite3_bind_value(insert, c + 1, t.values[row + size_t(c)]);
            Step(insert);
        }
        sqlite3_finalize(insert);
    }
    sqlite3_exec(to, "COMMIT;", nullptr, nullptr, nullptr);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    for (Table& t : data)
        for (sqlite3_value* v : t.values)
            sqlite3_value_free(v);
    sqlite3_close(from);
    sqlite3_close(to);
    return ms;
}

// One database with units stand-ins, QOX over it, one timed pass. backlog > 0:
// the first unit serves that many one-record blocks before the usual block.
Run StoreWithQox(int units, int backlog = 0)
{
    Run run;
    BenchDataHome home;
    GetUserSettings().Transfer = 0;
    GetUserSettings().Save();
    const QString name = QStringLiteral("Store%1").arg(units);
    const QString file = GetDbFolder() + "/" + name + ".wqd";
    QuietDbSink sink;
    QStringList names;
    if (!MakeUnitsPlant(name, file, units, {DCK_Wideband, DCK_Spec, DCK_Time}, names))
        return run;
    // Every unit serves the same block.
    QByteArray block;
    const float v = 1.25f;
    for (int i = 0; i < kPerKind; ++i) {
        block += UnitRecord(names[0], 0, QByteArray(reinterpret_cast<const char*>(&v), 4), uint32_t(3 * i));
        block += UnitRecord(names[1], 800, QByteArray(800 * 4, '\1'), uint32_t(3 * i + 1));
        block += UnitRecord(names[2], 1024, QByteArray(1024 * 5, '\2'), uint32_t(3 * i + 2));
    }
    const QString queue = home.filePath("queue.bin");
    const QString backlogQueue = home.filePath("backlog.bin");
    {
        QFile q(queue);
        q.open(QIODevice::WriteOnly);
        q.write(QueuedBlock(block));
        QFile b(backlogQueue);
        b.open(QIODevice::WriteOnly);
        for (int i = 0; i < backlog; ++i)
            b.write(QueuedBlock(UnitRecord(names[0], 0, QByteArray(reinterpret_cast<const char*>(&v), 4),
                                           uint32_t(1000 + i))));
        b.write(QueuedBlock(block));
    }
    std::vector<std::unique_ptr<QProcess>> sims;
    for (int u = 0; u < units; ++u) {
        std::unique_ptr<QProcess> sim =
            StartUnitSim(QStringLiteral(PVX_UNITSIM), u + 1, u == 0 && backlog > 0 ? backlogQueue : queue);
        if (!sim)
            return run;
        sims.push_back(std::move(sim));
    }

    QProcess qox;
    StartQox(qox, QStringLiteral(PVX_QOX), home.path(), name);
    CPipeClient desktop("\\\\.\\pipe\\" + name);
    desktop.SetReadTimeout(120000);
    QElapsedTimer timer;
    QString text;
    if (desktop.Connect()) {
        while (desktop.ReadMessage(text)) {
            if (text == "Connected..")
                timer.start();
            if (text == kPipeEndMarker && timer.isValid()) {
                run.passMs = double(timer.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    ::kill(pid_t(qox.processId()), SIGTERM);
    qox.waitForFinished(30000);
    EndUnitSims(sims);
    // Counted in the file: a pass that stored less is not a faster one.
    QStringList tables;
    {
        DB_SQLite db(name, &sink);
        db.SetDbFilePath(file);
        int code = 0;
        if (db.Open(code, false, nullptr)) {
            for (I_DB_TreeItem* point : db.TreeRoot.Get()->GetChildren()) {
                for (I_DB_TreeItem* item : point->GetChildren()) {
                    auto* cell = dynamic_cast<CDataCell*>(item);
                    if (!cell)
                        continue;
                    int count = 0;
                    tables << db.GetStatTableName(cell) << db.GetDynTableName(cell);
                    if (cell->GetKind() == DCK_Wideband) {
                        StatValue* values = nullptr;
                        if (db.ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0))
                            run.records += count;
                        delete[] values;
                    } else if (db.CountDynRecords(cell, count)) {
                        run.records += count;
                    }
                }
            }
        }
    }
    // Where the pass went: preparing newly connected units (locks, clock, setup)
    // against fetching and storing their data, from the stamps of the database log.
    {
        QFile log(GetDbFolder() + "/" + name + ".log");
        if (log.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = log.readAll().mid(2);
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
            const auto stamp = Stamp;
            double prepare = 0, save = 0, passStart = -1;
            // Per unit: the lines of the units of one group and the next interleave.
            std::map<QString, double> start;
            const auto unitOf = [](const QString& line) {
                const qsizetype from = line.indexOf(QLatin1Char('\'')) + 1;
                return line.mid(from, line.indexOf(QLatin1Char('\''), from) - from);
            };
            const QString secondSaved = QStringLiteral("Unit '%1' data saved").arg(QString::fromLatin1(UnitAddress(2)));
            for (const QString& line : text.split("\r\n")) {
                if (line.contains(" - Save loop start") && passStart < 0)
                    passStart = stamp(line);
                if (backlog > 0 && run.secondUnitMs < 0 && passStart >= 0 && line.contains(secondSaved))
                    run.secondUnitMs = stamp(line) - passStart;
                const bool connecting = line.contains(" - Connecting unit '");
                const bool asked = line.contains("' rq save data");
                const bool saved = line.contains("' data saved");
                if (!connecting && !asked && !saved)
                    continue;
                const QString unit = unitOf(line);
                const auto at = start.find(unit);
                if (connecting) {
                    start[unit] = stamp(line);
                } else if (at != start.end() && asked) {
                    prepare += stamp(line) - at->second;
                    at->second = stamp(line);
                } else if (at != start.end() && saved) {
                    save += stamp(line) - at->second;
                    start.erase(at);
                }
            }
            run.prepareMs = prepare;
            run.saveMs = save;
        }
    }
    if (backlog == 0)
        run.bareMs = BareInserts(file, tables, home.filePath("bare.wqd"));
    const int expected = units * 3 * kPerKind + backlog;
    if (run.records != expected)
        std::printf("%d units: %d of %d records stored\n", units, run.records, expected);
    return run;
}

// The same records straight through I_Db, one transaction.
double StoreDirect(int units)
{
    QTemporaryDir dir;
    QuietDbSink sink;
    const QString file = dir.filePath("direct.wqd");
    {
        DB_SQLite maker("Direct", &sink);
        maker.CreateDbFile(file);
        maker.CSqliteDb::Close();
    }
    DB_SQLite db("Direct", &sink);
    db.SetDbFilePath(file);
    int code = 0;
    db.Open(code, false, nullptr);
    db.SaveTreeItem(new CBranch(&db, nullptr, 0));
    db.CreateDefaultSeverities();
    std::vector<std::array<CDataCell*, 3>> cells;
    for (int u = 0; u < units; ++u) {
        std::array<CDataCell*, 3> c{};
        int k = 0;
        for (int kind : {DCK_Wideband, DCK_Spec, DCK_Time}) {
            c[size_t(k)] = CreateDataCell(kind, &db, db.TreeRoot.Get());
            db.TreeRoot.Get()->AddChild(c[size_t(k)]);
            db.SaveCellRow(c[size_t(k++)]);
        }
        cells.push_back(c);
    }
    // Packed as QOX packs them (CompressEnabled, on by default).
    DynCompress = GetUserSettings().CompressEnabled != 0;
    QElapsedTimer timer;
    timer.start();
    db.BeginTransaction();
    for (const auto& c : cells) {
        std::vector<StatValue> statics;
        for (int i = 0; i < kPerKind; ++i) {
            const FILETIME ft = UnitRecordTime(uint32_t(3 * i));
            StatValue v;
            v.Value = 1.25;
            v.Mark = 7;
            std::memcpy(&v.Time, &ft, 8);
            statics.push_back(v);
            int id = 0;
            DynRecordHeader header;
            header.Instrument = 7;
            header.DataLength = 800;
            std::vector<ValueItem> lines(800);
            db.SaveSpectrumRecord(c[1], id, ft, header, lines.data());
            header.DataLength = 1024;
            std::vector<ValueItem> samples(1024);
            db.SaveTimeRecord(c[2], id, ft, header, samples.data());
        }
        int n = int(statics.size());
        db.AppendStatValues(c[0], statics.data(), n);
    }
    db.CommitTransaction();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Every repetition's figures; the summary takes their medians, as the
// benchmark's own median rows do.
std::map<int, std::vector<Run>> g_qoxRuns;
std::map<int, std::vector<double>> g_directRuns;
std::map<int, Run> g_qox;
std::map<int, double> g_direct;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The medians of each figure over the repetitions.
void TakeMedians()
{
    for (const auto& [units, runs] : g_qoxRuns) {
        auto median = [&runs](double Run::*field) {
            std::vector<double> values;
            for (const Run& run : runs)
                values.push_back(run.*field);
            return Median(values);
        };
        Run m = runs.back();
        m.passMs = median(&Run::passMs);
        m.bareMs = median(&Run::bareMs);
        m.prepareMs = median(&Run::prepareMs);
        m.saveMs = median(&Run::saveMs);
        g_qox[units] = m;
    }
    for (const auto& [units, runs] : g_directRuns)
        g_direct[units] = Median(runs);
}
Run g_backlog;

void BM_QoxPass(benchmark::State& state)
{
    const int units = int(state.range(0));
    for (auto _ : state) {
        const Run run = StoreWithQox(units);
        if (run.passMs < 0) {
            state.SkipWithError("the pass did not complete");
            return;
        }
        g_qoxRuns[units].push_back(run);
        state.SetIterationTime(run.passMs / 1000.0);
        state.counters["records_per_s"] = run.records / (run.passMs / 1000.0);
        // The floor of the same rows, beside each pass: the host's speed varies
        // from pass to pass, so the ratio is taken within one.
        state.counters["bare_ms"] = run.bareMs;
        state.counters["x_bare"] = run.bareMs > 0 ? run.passMs / run.bareMs : -1;
    }
}

void BM_DirectStore(benchmark::State& state)
{
    const int units = int(state.range(0));
    for (auto _ : state) {
        const double ms = StoreDirect(units);
        g_directRuns[units].push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        state.counters["records_per_s"] = units * 3 * kPerKind / (ms / 1000.0);
    }
}

void BM_TwoUnitsOneBacklog(benchmark::State& state)
{
    for (auto _ : state) {
        g_backlog = StoreWithQox(2, int(state.range(0)));
        if (g_backlog.passMs < 0) {
            state.SkipWithError("the pass did not complete");
            return;
        }
        state.SetIterationTime(g_backlog.passMs / 1000.0);
    }
    state.counters["second_unit_ms"] = g_backlog.secondUnitMs;
}

BENCHMARK(BM_QoxPass)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectStore)->Arg(10)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoUnitsOneBacklog)->Arg(4000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The files are made as the desktop program makes them (with its version),
    // so that the service's open finds nothing to upgrade.
    QCoreApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TakeMedians();
    for (const auto& [units, run] : g_qox)
        std::printf("pass with %3d units: %9.1f ms (%.2f ms per unit; summed over units: preparing %.0f ms, storing %.0f ms; "
                    "bare inserts of its rows %.1f ms)\n",
                    units, run.passMs, run.passMs / units, run.prepareMs, run.saveMs, run.bareMs);
    if (g_qox.count(100) && g_direct.count(100) && g_direct[100] > 0) {
        const Run& ours = g_qox[100];
        std::printf("100 units: ours %.1f ms, direct I_Db %.1f ms, ratio %.2f (goal <= 2); bare inserts %.1f ms, "
                    "ratio %.2f (goal <= 6)\n",
                    ours.passMs, g_direct[100], ours.passMs / g_direct[100], ours.bareMs, ours.passMs / ours.bareMs);
    }
    if (g_qox.count(10) && g_qox.count(100) && g_direct.count(10) && g_direct.count(100))
        std::printf("growth 10 -> 100 units (10x work): ours %.2fx, direct %.2fx, bare %.2fx\n",
                    g_qox[100].passMs / g_qox[10].passMs, g_direct[100] / g_direct[10],
                    g_qox[100].bareMs / g_qox[10].bareMs);
    if (g_qox.count(50) && g_qox.count(100))
        std::printf("per-unit cost 50 -> 100 units: %.2f ms -> %.2f ms (goal: flat)\n", g_qox[50].passMs / 50,
                    g_qox[100].passMs / 100);
    // Read from the log, so also when the whole backlog took longer than the wait.
    if (g_backlog.secondUnitMs >= 0)
        std::printf("two units, the first with 4000 blocks queued: second unit's newest block stored %.0f ms after "
                    "the pass began (whole pass %.0f ms, -1: not within the wait)\n",
                    g_backlog.secondUnitMs, g_backlog.passMs);
    return 0;
}
