// CPU time of an idle QOX between passes over 30 s (a registered database without
// units, the default transfer interval), against a bare process that waits on a
// condition variable for the same time (this program, started with --idle), both
// counted after their start has settled.
// Goal: within 2x (no polling). Both are whole processes; their CPU time is read
// from /proc before they are stopped. Prints both and the ratio.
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

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

constexpr int kIdleSeconds = 30;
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

// Runs the program for kIdleSeconds and gives its CPU time; -1 on failure.
double IdleCpu(const QString& program, const QStringList& args, const QProcessEnvironment& env)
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
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const double after = process.state() == QProcess::Running ? CpuMs(process.processId()) : -1;
    const double ms = before >= 0 && after >= 0 ? after - before : -1;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000))
        process.kill();
    return ms;
}

double g_qox = -1;
double g_bare = -1;

void BM_QoxIdle(benchmark::State& state)
{
    QProcessEnvironment env;
    if (!PrepareData(env)) {
        state.SkipWithError("no data folder");
        return;
    }
    for (auto _ : state)
        g_qox = IdleCpu(QStringLiteral(PVX_QOX), {"-DB:Idle"}, env);
    if (g_qox < 0)
        state.SkipWithError("QOX did not stay up");
    state.counters["cpu_ms"] = g_qox;
}

void BM_BareWait(benchmark::State& state)
{
    for (auto _ : state)
        g_bare = IdleCpu(QCoreApplication::applicationFilePath(), {"--idle"}, QProcessEnvironment::systemEnvironment());
    if (g_bare < 0)
        state.SkipWithError("bare process failed");
    state.counters["cpu_ms"] = g_bare;
}

BENCHMARK(BM_QoxIdle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWait)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    std::printf("idle CPU over %d s: QOX %.1f ms, bare wait %.1f ms, ratio %.2f (goal <= 2, tick %.0f ms)\n",
                kIdleSeconds, g_qox, g_bare, g_qox / std::max(g_bare, tick), tick);
    return 0;
}
