// Start-up of PVX2014 to its shown main frame with the sample database opened,
// offscreen, as a whole process (--exit-after-start), against a bare Qt Widgets
// program that shows an empty QMainWindow (this program itself, started with
// --bare-main-window), also a whole process. Each side runs 1 and 10 starts in
// sequence. A later start reuses one home that a first start made beforehand
// (goal: within 3x the bare window); a first start gets a fresh home each time
// (sample copy, new accounts with their passwords hashed; goal: within 2x a
// later start). The phases a later start reports (settings, language,
// accounts, frame and ribbon, database open, exit) are counters in ms per start.

#include "shared/TimeReporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

QProcessEnvironment Environment(const QString& root)
{
    QDir().mkpath(root + "/run");
    QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root);
    env.insert("XDG_DATA_HOME", root + "/share");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    return env;
}

// Runs the program in the home; false when it fails. stdout is kept for the phases.
bool RunProcess(const QString& home, const QString& program, const QStringList& args, QByteArray& out)
{
    QProcess process;
    process.setProcessEnvironment(Environment(home));
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return false;
    out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Adds the lines "phase <name> <ms> ms" of one start (names may hold blanks).
void AddPhases(const QByteArray& out, std::map<std::string, double>& phases)
{
    for (const QByteArray& line : out.split('\n')) {
        if (!line.startsWith("phase "))
            continue;
        const QList<QByteArray> words = line.mid(6).simplified().split(' ');
        if (words.size() < 3)
            continue;
        QByteArray name;
        for (int i = 0; i + 2 < words.size(); ++i)
            name += (i ? "_" : "") + words[i];
        phases[name.toStdString()] += words[words.size() - 2].toDouble();
    }
}

const QString kProgram = QStringLiteral(PVX_PROGRAM_FILE);
const QStringList kStart = {QStringLiteral("--exit-after-start")};

void BM_BareMainWindow(benchmark::State& state)
{
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    QByteArray out;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            if (!RunProcess(home.path(), self, {"--bare-main-window"}, out)) {
                state.SkipWithError("bare program failed");
                return;
            }
        }
    }
}

void BM_LaterStart(benchmark::State& state)
{
    QTemporaryDir home;
    QByteArray out;
    // The first start restores the sample and makes the accounts; not timed.
    if (!RunProcess(home.path(), kProgram, kStart, out)) {
        state.SkipWithError("PVX2014 did not start and open its database");
        return;
    }
    std::map<std::string, double> phases;
    int starts = 0;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            if (!RunProcess(home.path(), kProgram, kStart, out)) {
                state.SkipWithError("PVX2014 did not start and open its database");
                return;
            }
            ++starts;
            AddPhases(out, phases);
        }
    }
    for (const auto& [name, ms] : phases)
        state.counters[name + "_ms"] = ms / std::max(1, starts);
}

void BM_FirstStart(benchmark::State& state)
{
    QByteArray out;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            state.PauseTiming();
            auto home = std::make_unique<QTemporaryDir>();
            state.ResumeTiming();
            if (!RunProcess(home->path(), kProgram, kStart, out)) {
                state.SkipWithError("PVX2014 did not make its first start");
                return;
            }
            state.PauseTiming();
            home.reset();
            state.ResumeTiming();
        }
    }
}

} // namespace

BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Iterations(3);
BENCHMARK(BM_LaterStart)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Iterations(3);
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(10)->Iterations(3);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-main-window") == 0) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "later start vs empty QMainWindow process, starts", "BM_LaterStart",
                    "BM_BareMainWindow", 1, "later start <= 3x");
    PrintComparison(reporter, "first start vs empty QMainWindow process, starts", "BM_FirstStart",
                    "BM_BareMainWindow", 1);
    PrintComparison(reporter, "first start vs later start, starts", "BM_FirstStart", "BM_LaterStart", 1,
                    "first start <= 2x");
    benchmark::Shutdown();
    return 0;
}
