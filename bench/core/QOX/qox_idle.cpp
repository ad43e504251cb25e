// CPU time of an idle QOX between passes over 3 s and 30 s (a registered database
// without units, the default transfer interval), against a bare process that
// waits on a condition variable for the same time (this program, started with
// --idle), both counted after their start has settled.
// Goal: within 2x (no polling). Both are whole processes; their CPU time is read
// from /proc before they are stopped. Prints both, the ratio at both lengths and
// the growth; CPU time comes in clock ticks, so a side under one tick counts as
// one tick.
#include "shared/TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "platform/Paths.h"
#include "model/Branch.h"
#include "model/dbinterface/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kIdleSeconds = 3; // and 10x
constexpr int kSettleSeconds = 6;

class QuietSink : public IDbError
{
public:
    void ShowError(const QString&) override {}
    void SetLogFile(const QString&) override {}
};

QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

// utime + stime of a live process, in ms; -1 when unreadable.
double CpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The data folder of QOX's runs, with one registered database without units.
bool PrepareData(QProcessEnvironment& env)
{
    // This process writes where the child will look (XDG_DATA_HOME).
    platform::SetCommonAppDataOverride(Home().path() + "/PVX2014");
    ResetDataFolderForTests();
    const QString dbFolder = GetDbFolder();
    if (!QDir().mkpath(dbFolder))
        return false;
    const QString file = dbFolder + "/Idle.wqd";
    QuietSink sink;
    {
        DB_SQLite maker(QStringLiteral("Idle"), &sink);
        if (!maker.CreateDbFile(file))
            return false;
        maker.CSqliteDb::Close();
    }
    // Registered in db.ini as the desktop does it.
    DB_SQLite entry(QStringLiteral("Idle"), &sink);
    entry.SetDbFilePath(file);
    if (!entry.SaveSettings())
        return false;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", Home().path());
    env.remove("NOTIFY_SOCKET");
    env.remove("PVX_SUPERVISOR_STATUS");
    return true;
}

// Runs the program for seconds and gives its CPU time; -1 on failure.
double IdleCpu(const QString& program, const QStringList& args, const QProcessEnvironment& env, int seconds)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return -1;
    // The start (settings, registry, opening the database, the pipe's wait for a
    // desktop) is over after a few seconds; the window that counts comes after it.
    std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    const double before = CpuMs(process.processId());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = process.state() == QProcess::Running ? CpuMs(process.processId()) : -1;
    const double ms = before >= 0 && after >= 0 ? after - before : -1;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000))
        process.kill();
    return ms;
}

std::map<int, double> g_qox;  // CPU ms by idle seconds
std::map<int, double> g_bare;

void BM_QoxIdle(benchmark::State& state)
{
    // The data folder is made once for both lengths.
    static QProcessEnvironment env;
    static const bool prepared = PrepareData(env);
    if (!prepared) {
        state.SkipWithError("no data folder");
        return;
    }
    const int seconds = int(state.range(0));
    double& ms = g_qox[seconds];
    for (auto _ : state)
        ms = IdleCpu(QStringLiteral(PVX_QOX), {"-DB:Idle"}, env, seconds);
    if (ms < 0)
        state.SkipWithError("QOX did not stay up");
    state.counters["cpu_ms"] = ms;
}

void BM_BareWait(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    double& ms = g_bare[seconds];
    for (auto _ : state)
        ms = IdleCpu(QCoreApplication::applicationFilePath(), {"--idle"}, QProcessEnvironment::systemEnvironment(),
                     seconds);
    if (ms < 0)
        state.SkipWithError("bare process failed");
    state.counters["cpu_ms"] = ms;
}

BENCHMARK(BM_QoxIdle)->Arg(kIdleSeconds)->Arg(kIdleSeconds * 10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWait)->Arg(kIdleSeconds)->Arg(kIdleSeconds * 10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--idle") == 0) {
        std::mutex m;
        std::condition_variable never;
        std::unique_lock lock(m);
        never.wait(lock, [] { return false; });
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // CPU time comes in clock ticks; a floor of one tick keeps the ratio finite.
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    auto cpu = [tick](std::map<int, double>& ms, int seconds) {
        const auto it = ms.find(seconds);
        return it == ms.end() || it->second < 0 ? 0.0 : std::max(it->second, tick);
    };
    PrintComparison({"idle CPU time, QOX against a bare wait, 3 s", cpu(g_qox, kIdleSeconds), cpu(g_bare, kIdleSeconds),
                     cpu(g_qox, kIdleSeconds * 10), cpu(g_bare, kIdleSeconds * 10), "ms", "ratio within 2"});
    return 0;
}
