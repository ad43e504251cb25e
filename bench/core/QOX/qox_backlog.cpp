// QOX draining a backlog of many units (Transfer 3 s): every unit's stand-in
// holds 500 queued blocks of one static value each, as a unit does after a
// long time without its service. Measured from the status pipe's "Connected.."
// until three quarters of all blocks are cleared: the pass time per block, at 4,
// 10 and 40 units (goal: linear, the same time per block at every size), and
// the largest size of the write-ahead log seen meanwhile (goal: under its limit
// of about 16 MB at every size, not growing with the work). Then SIGTERM, that
// late in the pass: the time until QOX has ended (goal: within a second).
// Baseline: the same blocks stored through I_Db in one process, a commit per
// 16 of them as QOX commits its groups, the library copying its log itself
// (the floor of the storing, without the units' exchanges).
// A unit that never answers: 20 units, the first of which takes the connection
// and never replies (its exchange ends only with its 30 s time-out), the other
// 19 draining the same backlog; against the same pass of the 19 without it.
// Measured: the 19 units' blocks stored per second until three quarters of
// them are cleared (goal: the two within 1.2x, the silent unit holding up
// neither the database nor the others); each run's stored values are checked
// to be exactly the blocks its units cleared, so both stored the same.
// A backlog that fills the cells: 4 units of 8000 queued blocks of one static
// value each, into one cell a unit. Measured: the blocks stored per second
// while the cells hold 500 to 1500 values and while they hold 6000 to 7000
// (goal: the two within 1.5x, storing that does not slow as a cell's newest
// block fills); each cell's stored values are checked to be exactly the
// blocks its unit cleared, value for value and time for time, as the
// baseline stores them: the same blocks appended through I_Db in one
// process, a commit per round of the 4 cells, its rates printed beside.
// QOX and the unit stand-ins are whole processes.
#include "shared/QoxUnits.h"
#include "shared/TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/StatValue.h"
#include "online/StatusPipe.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBlocks = 500;                 // queued a unit
constexpr int kMeasured = kBlocks * 3 / 4;   // cleared a unit when the stop is sent
constexpr int kGroup = 16;                   // blocks a commit, as QOX's groups

// The time of the record of that second: UnitRecordTime's, carried into the
// high word, so that it keeps rising past the 429 s its low word holds.
FILETIME RisingRecordTime(uint32_t second)
{
    const FILETIME start = UnitRecordTime(0);
    const uint64_t ticks = (uint64_t(start.dwHighDateTime) << 32 | start.dwLowDateTime) + uint64_t(second) * 10000000u;
    FILETIME ft;
    ft.dwHighDateTime = uint32_t(ticks >> 32);
    ft.dwLowDateTime = uint32_t(ticks);
    return ft;
}

// One static value record of the measurement name.
QByteArray StaticRecord(const QString& name, float value, uint32_t second)
{
    return UnitRecord(name, 0, QByteArray(reinterpret_cast<const char*>(&value), 4), RisingRecordTime(second));
}

struct Run
{
    double ms = -1;        // to three quarters of the blocks cleared
    double logMB = 0;      // largest write-ahead log seen meanwhile
    double stopMs = -1;    // SIGTERM to the end of QOX
    int exitCode = -1;
};

// The "queue 2" lines (clears) a stand-in's log holds, read on from where the
// last call stopped.
class ClearCount
{
public:
    explicit ClearCount(const QString& path) : m_file(path) {}
    int Read()
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return m_count;
        m_rest += m_file.readAll();
        qsizetype end = m_rest.lastIndexOf('\n');
        if (end < 0)
            return m_count;
        m_count += int(QByteArray::fromRawData(m_rest.constData(), end + 1).count("queue 2 "));
        m_rest.remove(0, end + 1);
        return m_count;
    }

private:
    QFile m_file;
    QByteArray m_rest;
    int m_count = 0;
};

// Each unit's stand-in started with a queue of kBlocks static values, unit u
// as unit number firstNumber + u, with a count of its clears; false when one
// does not start.
bool StartQueuedUnits(const BenchDataHome& home, int units, int firstNumber, const QString& measName,
                      std::vector<std::unique_ptr<QProcess>>& sims, std::vector<std::unique_ptr<ClearCount>>& clears,
                      int blocks = kBlocks)
{
    for (int u = 0; u < units; ++u) {
        const QString queue = home.filePath(QStringLiteral("queue%1.bin").arg(u));
        const QString log = home.filePath(QStringLiteral("unit%1.log").arg(u));
        QFile q(queue);
        q.open(QIODevice::WriteOnly);
        for (int i = 0; i < blocks; ++i)
            q.write(QueuedBlock(StaticRecord(measName, float(i), uint32_t(i + 1))));
        q.close();
        std::unique_ptr<QProcess> sim = StartUnitSim(QStringLiteral(PVX_UNITSIM), firstNumber + u, queue, log);
        if (!sim)
            return false;
        sims.push_back(std::move(sim));
        clears.push_back(std::make_unique<ClearCount>(log));
    }
    return true;
}

// The desktop's side of the status pipe, read on a thread of its own so that
// the service never waits for it; the time starts with the open database.
class DesktopPipe
{
public:
    explicit DesktopPipe(const QString& name) : m_thread([this, name] { Read(name); }) {}
    ~DesktopPipe() { Join(); }
    DesktopPipe(const DesktopPipe&) = delete;
    DesktopPipe& operator=(const DesktopPipe&) = delete;

    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Connected() const { return m_connected; }
    double Ms() const { return double(m_timer.nsecsElapsed()) / 1e6; }

private:
    void Read(const QString& name)
    {
        CPipeClient client("\\\\.\\pipe\\" + name);
        client.SetReadTimeout(120000);
        QString text;
        if (!client.Connect())
            return;
        while (client.ReadMessage(text)) {
            if (text == "Connected.." && !m_connected) {
                m_timer.start();
                m_connected = true;
            }
        }
    }

    QElapsedTimer m_timer;
    std::atomic<bool> m_connected{false};
    std::thread m_thread; // last: it starts once the others are made
};

Run BacklogWithQox(int units)
{
    Run run;
    BenchDataHome home;
    GetUserSettings().Transfer = 3;
    GetUserSettings().Save();
    const QString name = QStringLiteral("Backlog%1").arg(units);
    const QString file = GetDbFolder() + "/" + name + ".wqd";
    QStringList measNames;
    if (!MakeUnitsPlant(name, file, units, {DCK_Wideband}, measNames))
        return run;
    std::vector<std::unique_ptr<QProcess>> sims;
    std::vector<std::unique_ptr<ClearCount>> clears;
    if (!StartQueuedUnits(home, units, 1, measNames[0], sims, clears))
        return run;

    QProcess qox;
    StartQox(qox, QStringLiteral(PVX_QOX), home.path(), name);
    DesktopPipe desktop(name);
    const QString wal = file + "-wal";
    qint64 largest = 0;
    const int wanted = units * kMeasured;
    for (int waited = 0; waited < 600000; waited += 10) {
        largest = std::max(largest, QFileInfo(wal).size());
        int cleared = 0;
        for (auto& count : clears)
            cleared += count->Read();
        if (cleared >= wanted && desktop.Connected())
            break;
        QThread::msleep(10);
    }
    if (desktop.Connected())
        run.ms = desktop.Ms();
    run.logMB = double(largest) / 1048576.0;
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(qox.processId()), SIGTERM);
    if (qox.waitForFinished(30000)) {
        run.stopMs = double(stopping.nsecsElapsed()) / 1e6;
        run.exitCode = qox.exitCode();
    }
    desktop.Join();
    EndUnitSims(sims);
    return run;
}

// The same blocks (three quarters of them) through I_Db, a commit per group.
Run BacklogDirect(int units)
{
    Run run;
    BenchDataHome home;
    const QString file = GetDbFolder() + "/Direct.wqd";
    QuietDbSink sink;
    DB_SQLite db("Direct", &sink);
    std::vector<CDataCell*> cells;
    QStringList measNames;
    if (MakeUnitsPlant("Direct", file, units, {DCK_Wideband}, measNames, &cells, &db)) {
        const QString wal = file + "-wal";
        qint64 largest = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMeasured; ++i) {
            for (size_t first = 0; first < cells.size(); first += kGroup) {
                db.BeginTransaction();
                for (size_t c = first; c < std::min(cells.size(), first + kGroup); ++c) {
                    const FILETIME ft = RisingRecordTime(uint32_t(i + 1));
                    StatValue v;
                    v.Value = double(i);
                    std::memcpy(&v.Time, &ft, 8);
                    int n = 1;
                    db.AppendStatValues(cells[c], &v, n);
                }
                db.CommitTransaction();
                largest = std::max(largest, QFileInfo(wal).size());
            }
        }
        run.ms = double(timer.nsecsElapsed()) / 1e6;
        run.logMB = double(largest) / 1048576.0;
        db.CSqliteDb::Close();
    }
    return run;
}

constexpr int kLiveUnits = 19;

// A unit that takes the connections of both channels (the kernel accepts them
// for the listening sockets) and never answers a request.
class SilentUnit
{
public:
    explicit SilentUnit(const QByteArray& address)
    {
        for (const uint16_t port : {uint16_t(37160), uint16_t(37161)}) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ok = ok && fd >= 0 && ::inet_pton(AF_INET, address.constData(), &a.sin_addr) == 1 &&
                 ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0;
            m_fds.push_back(fd);
        }
    }
    ~SilentUnit()
    {
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    bool ok = true;

private:
    std::vector<int> m_fds;
};

struct HungRun
{
    double ms = -1;         // to three quarters of the live units' blocks cleared
    int blocks = 0;         // cleared by the live units then
    bool sameValues = false; // each live unit's cell holds exactly the blocks it cleared
    double stopMs = -1;
    int exitCode = -1;
    double BlocksPerSecond() const { return ms > 0 ? blocks * 1000.0 / ms : 0.0; }
};

// The 19 live units draining kBlocks each, with (withSilent) a 20th first in
// the list that never answers.
HungRun HungUnitPass(bool withSilent)
{
    HungRun run;
    BenchDataHome home;
    GetUserSettings().Transfer = 3;
    GetUserSettings().Save();
    const QString name = withSilent ? QStringLiteral("WithSilent") : QStringLiteral("LiveOnly");
    const QString file = GetDbFolder() + "/" + name + ".wqd";
    const int units = kLiveUnits + (withSilent ? 1 : 0);
    QStringList measNames;
    std::vector<int> cellIds; // a cell a unit, in the units' order
    {
        QuietDbSink sink;
        DB_SQLite maker(name, &sink);
        std::vector<CDataCell*> cells;
        if (!MakeUnitsPlant(name, file, units, {DCK_Wideband}, measNames, &cells, &maker))
            return run;
        for (CDataCell* cell : cells)
            cellIds.push_back(cell->ID);
        maker.CSqliteDb::Close();
    }
    // Unit u of the plant is at UnitAddress(u + 1): the silent one first.
    std::unique_ptr<SilentUnit> silent;
    if (withSilent) {
        silent = std::make_unique<SilentUnit>(UnitAddress(1));
        if (!silent->ok)
            return run;
    }
    const int firstLive = withSilent ? 2 : 1;
    std::vector<std::unique_ptr<QProcess>> sims;
    std::vector<std::unique_ptr<ClearCount>> clears;
    if (!StartQueuedUnits(home, kLiveUnits, firstLive, measNames[0], sims, clears))
        return run;

    QProcess qox;
    StartQox(qox, QStringLiteral(PVX_QOX), home.path(), name);
    DesktopPipe desktop(name);
    const int wanted = kLiveUnits * kMeasured;
    int cleared = 0;
    for (int waited = 0; waited < 600000; waited += 5) {
        cleared = 0;
        for (auto& count : clears)
            cleared += count->Read();
        if (cleared >= wanted && desktop.Connected())
            break;
        QThread::msleep(5);
    }
    if (desktop.Connected() && cleared >= wanted) {
        run.ms = desktop.Ms();
        run.blocks = cleared;
    }
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(qox.processId()), SIGTERM);
    if (qox.waitForFinished(40000)) {
        run.stopMs = double(stopping.nsecsElapsed()) / 1e6;
        run.exitCode = qox.exitCode();
    }
    desktop.Join();
    EndUnitSims(sims);

    // What was stored: every live unit's cleared blocks, in order, once.
    QuietDbSink sink;
    DB_SQLite check(name, &sink);
    check.SetDbFilePath(file);
    int code = 0;
    if (check.Open(code, false, nullptr)) {
        run.sameValues = true;
        for (int u = 0; u < kLiveUnits; ++u) {
            CDataCell* cell = FindDataCellById(check.TreeRoot.Get(), cellIds[size_t(u + (withSilent ? 1 : 0))]);
            StatValue* values = nullptr;
            int count = 0;
            const bool read = cell && check.ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0);
            bool inOrder = read && count == clears[size_t(u)]->Read();
            for (int i = 0; inOrder && i < count; ++i)
                inOrder = values[i].Value == double(i);
            delete[] values;
            run.sameValues = run.sameValues && inOrder;
        }
        check.CSqliteDb::Close();
    }
    return run;
}

constexpr int kFillUnits = 4;
constexpr int kFillBlocks = 8000;
// The ranges of values a cell holds over which the rate is taken.
constexpr int kLowFrom = 500, kLowTo = 1500, kHighFrom = 6000, kHighTo = 7000;

struct FillRun
{
    double lowRate = 0;  // blocks stored per second while the cells hold 500-1500
    double highRate = 0; // ... 6000-7000
    int stored = 0;      // values stored in all cells
    bool sameValues = false;
    int exitCode = -1;
};

// Value i of a cell: the unit's block i (value i, at second i + 1).
bool HoldsTheBlocks(DB_SQLite& db, int cellId, int count)
{
    CDataCell* cell = FindDataCellById(db.TreeRoot.Get(), cellId);
    StatValue* values = nullptr;
    int n = 0;
    bool same = cell && db.ReadAllStatValues(cell, values, n, nullptr, 0.0, 100.0) && n == count;
    for (int i = 0; same && i < n; ++i) {
        const FILETIME ft = RisingRecordTime(uint32_t(i + 1));
        int64_t time = 0;
        std::memcpy(&time, &ft, 8);
        same = values[i].Value == double(float(i)) && values[i].Time == time;
    }
    delete[] values;
    return same;
}

// The stored values of the cells, checked block for block; their sum in stored.
bool CheckFilledCells(const QString& name, const QString& file, const std::vector<int>& cellIds,
                      const std::vector<int>& counts, int& stored)
{
    QuietDbSink sink;
    DB_SQLite check(name, &sink);
    check.SetDbFilePath(file);
    int code = 0;
    if (!check.Open(code, false, nullptr))
        return false;
    bool same = true;
    stored = 0;
    for (size_t c = 0; c < cellIds.size(); ++c) {
        same = HoldsTheBlocks(check, cellIds[c], counts[c]) && same;
        stored += counts[c];
    }
    check.CSqliteDb::Close();
    return same;
}

FillRun FillWithQox()
{
    FillRun run;
    BenchDataHome home;
    GetUserSettings().Transfer = 3;
    GetUserSettings().Save();
    const QString name = QStringLiteral("Fill");
    const QString file = GetDbFolder() + "/" + name + ".wqd";
    QStringList measNames;
    std::vector<int> cellIds;
    {
        QuietDbSink sink;
        DB_SQLite maker(name, &sink);
        std::vector<CDataCell*> cells;
        if (!MakeUnitsPlant(name, file, kFillUnits, {DCK_Wideband}, measNames, &cells, &maker))
            return run;
        for (CDataCell* cell : cells)
            cellIds.push_back(cell->ID);
        maker.CSqliteDb::Close();
    }
    std::vector<std::unique_ptr<QProcess>> sims;
    std::vector<std::unique_ptr<ClearCount>> clears;
    if (!StartQueuedUnits(home, kFillUnits, 1, measNames[0], sims, clears, kFillBlocks))
        return run;
    QProcess qox;
    StartQox(qox, QStringLiteral(PVX_QOX), home.path(), name);
    DesktopPipe desktop(name);
    // The time each mark of blocks a cell (on average over the cells) is passed.
    const int marks[] = {kLowFrom, kLowTo, kHighFrom, kHighTo};
    double at[4] = {-1, -1, -1, -1};
    QElapsedTimer timer;
    timer.start();
    for (int waited = 0; waited < 900000 && at[3] < 0; waited += 2) {
        int cleared = 0;
        for (auto& count : clears)
            cleared += count->Read();
        const double now = double(timer.nsecsElapsed()) / 1e9;
        for (int m = 0; m < 4; ++m)
            if (at[m] < 0 && cleared >= marks[m] * kFillUnits)
                at[m] = now;
        QThread::msleep(2);
    }
    ::kill(pid_t(qox.processId()), SIGTERM);
    if (qox.waitForFinished(60000))
        run.exitCode = qox.exitCode();
    desktop.Join();
    EndUnitSims(sims);
    if (at[3] < 0)
        return run;
    run.lowRate = (kLowTo - kLowFrom) * kFillUnits / (at[1] - at[0]);
    run.highRate = (kHighTo - kHighFrom) * kFillUnits / (at[3] - at[2]);
    std::vector<int> counts;
    for (auto& count : clears)
        counts.push_back(count->Read());
    run.sameValues = CheckFilledCells(name, file, cellIds, counts, run.stored);
    return run;
}

// The baseline: the same blocks through I_Db, one value an append, a commit
// per round of the cells (QOX commits the blocks of the units that answered).
FillRun FillDirect()
{
    FillRun run;
    BenchDataHome home;
    const QString name = QStringLiteral("FillDirect");
    const QString file = GetDbFolder() + "/" + name + ".wqd";
    QuietDbSink sink;
    std::vector<int> cellIds;
    {
        DB_SQLite db(name, &sink);
        std::vector<CDataCell*> cells;
        QStringList measNames;
        if (!MakeUnitsPlant(name, file, kFillUnits, {DCK_Wideband}, measNames, &cells, &db))
            return run;
        double at[4] = {-1, -1, -1, -1};
        const int marks[] = {kLowFrom, kLowTo, kHighFrom, kHighTo};
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kFillBlocks; ++i) {
            for (int m = 0; m < 4; ++m)
                if (i == marks[m])
                    at[m] = double(timer.nsecsElapsed()) / 1e9;
            db.BeginTransaction();
            for (CDataCell* cell : cells) {
                const FILETIME ft = RisingRecordTime(uint32_t(i + 1));
                StatValue v;
                v.Value = double(float(i));
                std::memcpy(&v.Time, &ft, 8);
                int n = 1;
                db.AppendStatValues(cell, &v, n);
            }
            db.CommitTransaction();
        }
        run.lowRate = (kLowTo - kLowFrom) * kFillUnits / (at[1] - at[0]);
        run.highRate = (kHighTo - kHighFrom) * kFillUnits / (at[3] - at[2]);
        for (CDataCell* cell : cells)
            cellIds.push_back(cell->ID);
        db.CSqliteDb::Close();
    }
    run.sameValues = CheckFilledCells(name, file, cellIds, std::vector<int>(kFillUnits, kFillBlocks), run.stored);
    return run;
}

FillRun g_fillQox;
FillRun g_fillDirect;

void BM_QoxBacklogFill(benchmark::State& state)
{
    for (auto _ : state) {
        const FillRun run = FillWithQox();
        if (run.highRate <= 0) {
            state.SkipWithError("the backlog was not drained to 7000 blocks a unit");
            return;
        }
        if (!run.sameValues) {
            state.SkipWithError("the stored values are not the blocks the units cleared");
            return;
        }
        g_fillQox = run;
        state.SetIterationTime(run.stored / run.highRate);
        state.counters["low_blocks_per_s"] = run.lowRate;
        state.counters["high_blocks_per_s"] = run.highRate;
    }
}

void BM_DirectBacklogFill(benchmark::State& state)
{
    for (auto _ : state) {
        const FillRun run = FillDirect();
        if (run.highRate <= 0 || !run.sameValues) {
            state.SkipWithError("the baseline did not store the blocks");
            return;
        }
        g_fillDirect = run;
        state.SetIterationTime(run.stored / run.highRate);
        state.counters["low_blocks_per_s"] = run.lowRate;
        state.counters["high_blocks_per_s"] = run.highRate;
    }
}

std::map<int, Run> g_qox;
std::map<int, Run> g_direct;
std::map<int, HungRun> g_hung;

void BM_QoxBacklog(benchmark::State& state)
{
    const int units = int(state.range(0));
    for (auto _ : state) {
        const Run run = BacklogWithQox(units);
        if (run.ms < 0) {
            state.SkipWithError("the backlog was not drained");
            return;
        }
        g_qox[units] = run;
        state.SetIterationTime(run.ms / 1000.0);
        state.counters["us_per_block"] = run.ms * 1000.0 / (units * kMeasured);
        state.counters["wal_MB"] = run.logMB;
        state.counters["stop_ms"] = run.stopMs;
    }
}

void BM_DirectBacklog(benchmark::State& state)
{
    const int units = int(state.range(0));
    for (auto _ : state) {
        const Run run = BacklogDirect(units);
        if (run.ms < 0) {
            state.SkipWithError("the plant was not made");
            return;
        }
        g_direct[units] = run;
        state.SetIterationTime(run.ms / 1000.0);
        state.counters["us_per_block"] = run.ms * 1000.0 / (units * kMeasured);
        state.counters["wal_MB"] = run.logMB;
    }
}

// Arg 1: with the unit that never answers; 0: the live units alone.
void BM_QoxSilentUnit(benchmark::State& state)
{
    const bool withSilent = state.range(0) != 0;
    for (auto _ : state) {
        const HungRun run = HungUnitPass(withSilent);
        if (run.ms < 0) {
            state.SkipWithError("the live units' backlog was not drained");
            return;
        }
        if (!run.sameValues) {
            state.SkipWithError("the stored values are not the blocks the units cleared");
            return;
        }
        g_hung[int(withSilent)] = run;
        state.SetIterationTime(run.ms / 1000.0);
        state.counters["blocks_per_s"] = run.BlocksPerSecond();
        state.counters["stop_ms"] = run.stopMs;
        state.counters["exit"] = run.exitCode;
    }
}

BENCHMARK(BM_QoxBacklog)->Arg(4)->Arg(10)->Arg(40)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectBacklog)->Arg(4)->Arg(10)->Arg(40)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QoxBacklogFill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectBacklogFill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QoxSilentUnit)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The files are made as the desktop program makes them (with its version),
    // so that the service's open finds nothing to upgrade.
    QCoreApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintComparison(reporter, "backlog of 500 blocks a unit, 4 units", "BM_QoxBacklog", "BM_DirectBacklog", 4,
                    "linear: growth near 10x on both sides");
    for (const int units : {10, 40}) {
        if (!g_qox.count(units))
            continue;
        const Run& ours = g_qox[units];
        const Run& direct = g_direct[units];
        const int blocks = units * kMeasured;
        std::printf("%2d units: ours %.1f us per block, log at most %.1f MB, stop late in the pass %.0f ms (exit %d); "
                    "direct I_Db %.1f us per block, log at most %.1f MB\n",
                    units, ours.ms * 1000.0 / blocks, ours.logMB, ours.stopMs, ours.exitCode,
                    direct.ms * 1000.0 / blocks, direct.logMB);
    }
    if (g_qox.count(10) && g_qox.count(40) && g_qox[10].ms > 0)
        std::printf("10 -> 40 units (4x the blocks): ours %.2fx the time (goal near 4x), log %.1f -> %.1f MB "
                    "(goal: under about 16 MB at both)\n",
                    g_qox[40].ms / g_qox[10].ms, g_qox[10].logMB, g_qox[40].logMB);
    if (g_hung.count(0) && g_hung.count(1) && g_hung[1].BlocksPerSecond() > 0)
        std::printf("%d live units beside one that never answers: %.0f blocks/s, alone %.0f blocks/s: ratio %.2f "
                    "(goal: at most 1.2); the stop with it %.0f ms (exit %d), without %.0f ms (exit %d)\n",
                    kLiveUnits, g_hung[1].BlocksPerSecond(), g_hung[0].BlocksPerSecond(),
                    g_hung[0].BlocksPerSecond() / g_hung[1].BlocksPerSecond(), g_hung[1].stopMs, g_hung[1].exitCode,
                    g_hung[0].stopMs, g_hung[0].exitCode);
    if (g_fillQox.highRate > 0)
        std::printf("%d units x %d one-value blocks into a cell each: %.0f blocks/s while the cells hold %d-%d values, "
                    "%.0f blocks/s at %d-%d: ratio %.2f (goal: at most 1.5); %d values stored, each the block its "
                    "unit cleared\n",
                    kFillUnits, kFillBlocks, g_fillQox.lowRate, kLowFrom, kLowTo, g_fillQox.highRate, kHighFrom,
                    kHighTo, g_fillQox.lowRate / g_fillQox.highRate, g_fillQox.stored);
    if (g_fillDirect.highRate > 0)
        std::printf("baseline, the same blocks through I_Db: %.0f blocks/s at %d-%d values, %.0f blocks/s at %d-%d: "
                    "ratio %.2f; %d values stored, each its block\n",
                    g_fillDirect.lowRate, kLowFrom, kLowTo, g_fillDirect.highRate, kHighFrom, kHighTo,
                    g_fillDirect.lowRate / g_fillDirect.highRate, g_fillDirect.stored);
    return 0;
}
