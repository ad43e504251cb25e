// Start-up of PVX2014 to its shown main frame with the sample database opened,
// offscreen, as a whole process (--exit-after-start), against a bare Qt Widgets
// program that shows an empty QMainWindow (this program itself, started with
// --bare-main-window), also a whole process. Goal: within 3x. The phases the
// program reports (settings, language, accounts, frame and ribbon, database
// open) are shown as counters in ms, averaged over the runs. Both measure a
// later start: the program's first start (sample copy, new accounts) runs once
// before the timed runs.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

// One home for every run: the first run restores the sample, later runs open it
// as a user's later starts do.
QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

QProcessEnvironment Environment()
{
    const QString root = Home().path();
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

// Runs the program; false when it fails. stdout is kept for the phases.
bool RunProcess(const QString& program, const QStringList& args, QByteArray& out)
{
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return false;
    out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_BareMainWindow(benchmark::State& state)
{
    const QString self = QCoreApplication::applicationFilePath();
    QByteArray out;
    for (auto _ : state) {
        if (!RunProcess(self, {"--bare-main-window"}, out)) {
            state.SkipWithError("bare program failed");
            return;
        }
    }
}

void BM_ProgramStartup(benchmark::State& state)
{
    QByteArray out;
    std::map<std::string, double> phases;
    int runs = 0;
    // The first start restores the sample and creates the accounts (hashing
    // their passwords); it is not timed: the runs measure a user's later starts.
    if (!RunProcess(QStringLiteral(PVX_PROGRAM_FILE), {"--exit-after-start"}, out)) {
        state.SkipWithError("PVX2014 did not start and open its database");
        return;
    }
    for (auto _ : state) {
        if (!RunProcess(QStringLiteral(PVX_PROGRAM_FILE), {"--exit-after-start"}, out)) {
            state.SkipWithError("PVX2014 did not start and open its database");
            return;
        }
        ++runs;
        // Lines "phase <name> <ms> ms"; names may hold blanks.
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
    for (const auto& [name, ms] : phases)
        state.counters[name + "_ms"] = ms / std::max(1, runs);
}

} // namespace

BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramStartup)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
