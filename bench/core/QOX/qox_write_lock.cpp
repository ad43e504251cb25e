// The write lock of the plant file while QOX's worker drains a backlog of 40
// units (each stand-in holds 300 queued blocks of one static value), with
// another program writing beside it as the sqlite3 shell does (BEGIN IMMEDIATE
// with a 5 s busy time-out, one short write transaction at a time).
// Printed: the longest hold of the write lock by the worker's transactions
// (BEGIN to the end of COMMIT; goal: about a quarter of a second), their
// count and mean hold, and the other program's writes: how many failed (goal:
// none) and the longest and median time each waited for the lock (goal: mostly
// within a second). Measured until three quarters of all blocks are cleared;
// the stored values are checked to be exactly the blocks the units cleared.
// The worker runs in this process on the service's clock, so that each
// transaction can be timed; the unit stand-ins are whole processes.
// Baseline: the same worker without the other program (its blocks per second).
#include "shared/QoxUnits.h"

#include "collector/CollectionWorker.h"
#include "collector/WorkerControl.h"
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/StatValue.h"
#include "platform/Clock.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kUnits = 40;
constexpr int kBlocks = 300;               // queued a unit
constexpr int kMeasured = kBlocks * 3 / 4; // cleared a unit when the run ends

// The plant's database, each transaction of the worker timed.
class TimedDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    // The outermost transaction only (a cell's save inside it nests).
    bool BeginTransaction() override
    {
        if (!IsInTransaction())
            m_began = platform::SteadyMilliseconds();
        return DB_SQLite::BeginTransaction();
    }
    bool CommitTransaction() override
    {
        const bool open = IsInTransaction();
        const bool committed = DB_SQLite::CommitTransaction();
        if (open && !IsInTransaction()) {
            const int64_t held = platform::SteadyMilliseconds() - m_began;
            std::lock_guard lock(mutex);
            holds.push_back(held);
        }
        return committed;
    }
    std::mutex mutex;
    std::vector<int64_t> holds; // ms
private:
    int64_t m_began = 0;
};

// The "queue 2 1" lines (clears of a block) of a stand-in's log so far.
int ClearsIn(const QString& log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("queue 2 1")) : 0;
}

struct LockRun
{
    double ms = -1;           // to three quarters of the blocks cleared
    int blocks = 0;           // cleared then
    bool sameValues = false;  // every unit's cell holds exactly the blocks it cleared
    int64_t longestHold = 0;  // ms
    double meanHold = 0;      // ms
    size_t transactions = 0;
    int writes = 0;           // of the other program
    int refused = 0;
    int64_t longestWait = 0;  // ms, of a write that got the lock
    int64_t medianWait = 0;
    double BlocksPerSecond() const { return ms > 0 ? blocks * 1000.0 / ms : 0.0; }
};

LockRun Backlog(bool writer)
{
    LockRun run;
    BenchDataHome home;
    const QString name = QStringLiteral("Locked");
    const QString file = GetDbFolder() + "/" + name + ".wqd";
    QStringList measNames;
    if (!MakeUnitsPlant(name, file, kUnits, {DCK_Wideband}, measNames))
        return run;
    std::vector<std::unique_ptr<QProcess>> sims;
    QStringList logs;
    for (int u = 0; u < kUnits; ++u) {
        const QString queue = home.filePath(QStringLiteral("queue%1.bin").arg(u));
        logs << home.filePath(QStringLiteral("unit%1.log").arg(u));
        QFile q(queue);
        q.open(QIODevice::WriteOnly);
        for (int i = 0; i < kBlocks; ++i) {
            const float value = float(i);
            q.write(QueuedBlock(UnitRecord(measNames[0], 0, QByteArray(reinterpret_cast<const char*>(&value), 4),
                                           uint32_t(i + 1))));
        }
        q.close();
        std::unique_ptr<QProcess> sim = StartUnitSim(QStringLiteral(PVX_UNITSIM), u + 1, queue, logs.back());
        if (!sim)
            return run;
        sims.push_back(std::move(sim));
    }

    QuietDbSink sink;
    TimedDb db(name, &sink);
    db.SetDbFilePath(file);
    WorkerControl control;
    SteadyWorkerClock clock;
    CollectionWorker worker(db, control, clock);
    worker.SetPipeWait(0);
    std::unique_ptr<QThread> thread(QThread::create([&] { worker.Run(); }));

    std::atomic<bool> done{false};
    std::vector<int64_t> waits;
    std::thread other;
    if (writer) {
        other = std::thread([&] {
            sqlite3* beside = nullptr;
            if (sqlite3_open16(file.utf16(), &beside) != SQLITE_OK)
                return;
            sqlite3_busy_timeout(beside, 5000);
            sqlite3_exec(beside, "CREATE TABLE IF NOT EXISTS beside (n INTEGER);", nullptr, nullptr, nullptr);
            while (!done) {
                const int64_t asked = platform::SteadyMilliseconds();
                const bool ok = sqlite3_exec(beside, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
                const int64_t waited = platform::SteadyMilliseconds() - asked;
                ++run.writes;
                if (ok) {
                    waits.push_back(waited);
                    sqlite3_exec(beside, "INSERT INTO beside VALUES (1); COMMIT;", nullptr, nullptr, nullptr);
                } else {
                    ++run.refused;
                }
                // As a person's program writes now and then, not in a loop.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            sqlite3_close(beside);
        });
    }
    QElapsedTimer timer;
    timer.start();
    thread->start();
    const int wanted = kUnits * kMeasured;
    for (int waited = 0; waited < 600000; waited += 20) {
        int cleared = 0;
        for (const QString& log : logs)
            cleared += ClearsIn(log);
        if (cleared >= wanted) {
            run.ms = double(timer.nsecsElapsed()) / 1e6;
            run.blocks = cleared;
            break;
        }
        QThread::msleep(20);
    }
    done = true;
    if (other.joinable())
        other.join();
    control.RequestStop();
    control.WaitForEnd(std::chrono::seconds(30));
    thread->wait();
    EndUnitSims(sims);

    {
        std::lock_guard lock(db.mutex);
        run.transactions = db.holds.size();
        for (const int64_t held : db.holds) {
            run.longestHold = std::max(run.longestHold, held);
            run.meanHold += double(held);
        }
        if (!db.holds.empty())
            run.meanHold /= double(db.holds.size());
    }
    if (!waits.empty()) {
        std::sort(waits.begin(), waits.end());
        run.longestWait = waits.back();
        run.medianWait = waits[waits.size() / 2];
    }
    // Exactly the blocks each unit cleared, in order.
    run.sameValues = true;
    QuietDbSink checkSink;
    DB_SQLite check(name, &checkSink);
    check.SetDbFilePath(file);
    int code = 0;
    if (!check.Open(code, false, nullptr)) {
        run.sameValues = false;
        return run;
    }
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* point : check.TreeRoot.Get()->GetChildren())
        for (I_DB_TreeItem* child : point->GetChildren())
            if (auto* cell = dynamic_cast<CDataCell*>(child))
                cells.push_back(cell);
    for (int u = 0; u < kUnits && run.sameValues; ++u) {
        StatValue* values = nullptr;
        int count = 0;
        const bool read = u < int(cells.size()) && check.ReadAllStatValues(cells[size_t(u)], values, count, nullptr, 0, 100);
        run.sameValues = read && count == ClearsIn(logs[u]);
        for (int i = 0; run.sameValues && i < count; ++i)
            run.sameValues = values[i].Value == double(i);
        delete[] values;
    }
    check.CSqliteDb::Close();
    return run;
}

std::map<int, LockRun> g_runs;

// Arg 1: another program writes beside the backlog; 0: the backlog alone.
void BM_WriteLockDuringBacklog(benchmark::State& state)
{
    const bool writer = state.range(0) != 0;
    for (auto _ : state) {
        const LockRun run = Backlog(writer);
        if (run.ms < 0) {
            state.SkipWithError("the backlog was not drained");
            return;
        }
        if (!run.sameValues) {
            state.SkipWithError("the stored values are not the blocks the units cleared");
            return;
        }
        g_runs[int(writer)] = run;
        state.SetIterationTime(run.ms / 1000.0);
        state.counters["blocks_per_s"] = run.BlocksPerSecond();
        state.counters["longest_hold_ms"] = double(run.longestHold);
        state.counters["refused_writes"] = run.refused;
    }
}

BENCHMARK(BM_WriteLockDuringBacklog)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PVX_PROGRAM_VERSION));
    GetUserSettings().Transfer = 3;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [writer, run] : g_runs) {
        std::printf("%d units x %d blocks%s: longest hold of the write lock %lld ms (goal: about %lld), %zu "
                    "transactions, mean hold %.1f ms, %.0f blocks/s\n",
                    kUnits, kBlocks, writer ? " beside another program's writes" : ", alone",
                    static_cast<long long>(run.longestHold), static_cast<long long>(CollectionWorker::kHoldBudgetMs),
                    run.transactions, run.meanHold, run.BlocksPerSecond());
        if (writer)
            std::printf("  the other program: %d writes, %d refused (goal: none), waited at most %lld ms, median "
                        "%lld ms (goal: mostly within a second)\n",
                        run.writes, run.refused, static_cast<long long>(run.longestWait),
                        static_cast<long long>(run.medianWait));
    }
    if (g_runs.count(0) && g_runs.count(1) && g_runs[1].BlocksPerSecond() > 0)
        std::printf("blocks/s alone against beside the writer: ratio %.2f\n",
                    g_runs[0].BlocksPerSecond() / g_runs[1].BlocksPerSecond());
    return 0;
}
