#include "collector/CollectorHost.h"

#include "calc/CellAlarmEvaluation.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "db/DbRegistry.h"
#include "db/SqliteDb.h"
#include "db/SqliteMemory.h"
#include "db_server/DbMsSql.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/I_Db.h"
#include "online/K2316Unit.h"
#include "platform/FileCreate.h"
#include "platform/Pipe.h"
#include "platform/ServiceHost.h"
#include "platform/TcpLink.h"
#include "collector/CollectionWorker.h"
#include "collector/WorkerControl.h"
#include "settings/StrManager.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QThread>

#include <cstdio>
#include <memory>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Under the desktop's 10 s wait for a stopped service.
constexpr auto kStopDeadline = std::chrono::milliseconds(8000);
constexpr int kHeapStep = 16 * 1024 * 1024;

// The host's own wait: for a stop request or for the worker to end by itself.
struct HostWait
{
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool workerEnded = false;
};

CDbErrorLogger& ServiceLog()
{
    static CDbErrorLogger log;
    return log;
}

// Set once at the start, before any other thread: the service log's lines also
// go to standard error when someone reads it there.
bool g_echo = false;

void ServiceLine(const QString& format, const QList<PrintfArg>& values = {})
{
    ServiceLog().ReportError(format, values);
    if (g_echo)
        std::fprintf(stderr, "QOX: %s\n", FormatPrintf(format, values).toLocal8Bit().constData());
}

// A line that ends the service: on standard error also when that is a plain
// file or a pipe, where the running log's lines do not go.
void EndingLine(const QString& format, const QList<PrintfArg>& values = {})
{
    ServiceLine(format, values);
    if (!g_echo)
        std::fprintf(stderr, "QOX: %s\n", FormatPrintf(format, values).toLocal8Bit().constData());
}

const char kUsage[] = "Usage: QOX -DB:<database name>\n"
                      "Collects the data of the online units of a registered database until SIGTERM.\n";

enum class CommandLine { Run, Help, Missing, Unknown };

// The one argument "-DB:<name>" with a name; "--help" or "-h" alone asks for the usage.
CommandLine ParseCommandLine(const QStringList& args, QString& dbName)
{
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")))
        return CommandLine::Help;
    if (args.size() < 2)
        return CommandLine::Missing;
    if (args.size() > 2 || !args.at(1).startsWith(QLatin1String("-DB:")) || args.at(1).size() == 4)
        return CommandLine::Unknown;
    dbName = args.at(1).mid(4);
    return CommandLine::Run;
}

void DbLine(const QString& format, const QList<PrintfArg>& values = {})
{
    if (IDbError* sink = GetDbErrorSink())
        sink->ReportError(format, values);
}

} // namespace

int RunCollectorHost(platform::ServiceHost& host, const QStringList& args)
{
    QString dbName;
    const CommandLine commandLine = ParseCommandLine(args, dbName);
    if (commandLine == CommandLine::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    g_echo = platform::StandardErrorIsConsoleOrJournal();
    HostWait wait;
    // First, before any thread: SIGTERM becomes the stop request.
    host.InstallStopHandler([&wait] {
        // A worker still waiting for a desktop on its pipe goes on at once.
        platform::StopPipeWaits();
        {
            std::lock_guard lock(wait.mutex);
            wait.stop = true;
        }
        wait.changed.notify_all();
    });

    platform::StartSockets();
    CSqliteDb::StopMemoryCounting();
    CSqliteMemory::Install();
    // A pass's heap (statements, page cache, blocks and packed records) grows
    // a few MiB at a time instead of a page at a time: each step is a system
    // call on the worker's serial path, some thousands of them a pass.
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, kHeapStep);
#endif
    GetUserSettings().Load();
    // The program folder is not writable once installed: the log lives with the data.
    const QString logFolder = GetDataFolder() + QStringLiteral("/log");
    platform::CreateFolderPath(logFolder);
    ServiceLog().SetLogFile(logFolder + QStringLiteral("/JX.log"));
    ServiceLine(QStringLiteral("==============="));
    ServiceLine(QStringLiteral("QOX Start"));
    int major = 0, minor = 0, build = 0;
    if (GetFileVersion(GetModuleFilePath(), major, minor, build))
        ServiceLine(QStringLiteral("%s - version %d.%d.%d"), {GetModuleFilePath(), major, minor, build});
    if (commandLine != CommandLine::Run) {
        if (commandLine == CommandLine::Missing)
            EndingLine(QStringLiteral("Wrong nmb of parameters(%d) exiting"), {int(args.size())});
        else
            EndingLine(QStringLiteral("Wrong parameters(%s) exiting"), {args.mid(1).join(QLatin1Char(' '))});
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    ServiceLine(QStringLiteral("Db:%s"), {dbName});

    // The server back ends first: the registry makes its prototypes of the back
    // ends known when it starts, so those registered later would find no database.
    // The registry's sink is the database log; the worker gives it its file.
    RegisterServerBackends();
    InitDbRegistry(std::make_unique<CDbErrorLogger>());
    RegisterOnlineUnits();
    RegisterCellAlarmEvaluator();
    host.ReportStatus(platform::ServiceHost::Status::Starting);
    const bool service = host.IsService();
    DbLine(service ? QStringLiteral("ServiceMain: Starting main loop") : QStringLiteral("Starting Main Loop"));

    // StartWorkerThread
    ServiceLine(QStringLiteral("Starting Sockets"));
    if (!platform::StartSockets())
        ServiceLine(QStringLiteral("ERROR !!!"));
    ServiceLine(QStringLiteral("Reading DB drivers & sources"));
    GetDbBackendList();
    LoadDbRegistry();
    I_Db* db = FindRegisteredDb(dbName);
    if (!db) {
        EndingLine(QStringLiteral("DB '%s' not found?"), {dbName});
        FreeDbRegistry();
        return kExitNotRegistered;
    }
    WorkerControl control;
    SteadyWorkerClock clock;
    CollectionWorker worker(*db, control, clock);
    worker.OnStoreError = [](const QString& line) { EndingLine(QStringLiteral("%s"), {line}); };
    int workerResult = CollectionWorker::kEnded;
    // A QThread: the status pipe's sockets need its event dispatcher.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        workerResult = worker.Run();
        {
            std::lock_guard lock(wait.mutex);
            wait.workerEnded = true;
        }
        wait.changed.notify_all();
    }));
    control.SetRunning(true); // before the thread runs: a stop right now still waits for it
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        EndingLine(QStringLiteral("WorkerThread error(%d) !!!!"), {int(errno)});
        FreeDbRegistry();
        return kExitWorkerFailed;
    }
    ServiceLine(QStringLiteral("Start WorkerThread"));
    host.ReportStatus(platform::ServiceHost::Status::Running);
    DbLine(service ? QStringLiteral("Running...") : QStringLiteral("..."));

    {
        std::unique_lock lock(wait.mutex);
        wait.changed.wait(lock, [&] { return wait.stop || wait.workerEnded; });
    }
    int exitCode = 0;
    bool stopped = false;
    {
        std::lock_guard lock(wait.mutex);
        stopped = wait.stop;
    }
    if (stopped) {
        DbLine(QStringLiteral("Exit Rq..."));
        host.ReportStatus(platform::ServiceHost::Status::Stopping);
        DbLine(QStringLiteral("Stopping seervice..."));
        // StopWorkerThread
        ServiceLine(QStringLiteral("WorkerThread - Stop RQ"));
        control.RequestStop();
        if (!control.WaitForEnd(kStopDeadline)) {
            // The pass's transaction stays uncommitted: the database drops it.
            EndingLine(QStringLiteral("WorkerThread did not stop in time"));
            DbLine(QStringLiteral("WorkerThread did not stop in time"));
            ::_exit(kExitStopTimedOut);
        }
        ServiceLine(QStringLiteral("WorkerThread stopped"));
        DbLine(QStringLiteral("Service stopped"));
        host.ReportStatus(platform::ServiceHost::Status::Stopped);
        DbLine(QStringLiteral("Exit"));
    }
    thread->wait();
    if (workerResult == CollectionWorker::kVersionRefused) {
        EndingLine(QStringLiteral("Database has a lower version and is locked for online.."));
        exitCode = kExitVersionRefused;
    }
    DbLine(service ? QStringLiteral("Exiting...") : QStringLiteral("App exit"));
    FreeDbRegistry();
    return exitCode;
}
