#include "collector/CollectorHost.h"

#include "calc/CellAlarmEvaluation.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db/SqliteDb.h"
#include "db/SqliteMemory.h"
#include "db_server/DbMsSql.h"
#include "db_server/ServerBind.h"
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

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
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

// A log that cannot be written is said once on standard error (whatever it
// is: a plain file or a pipe as well), the service goes on without it.
void SayLogProblem(const QString& text)
{
    std::fprintf(stderr, "QOX: %s; the service goes on without it\n", text.toLocal8Bit().constData());
}

// Keeps a second service off a database, wherever it is started: a write
// lock on a file that goes with the database, held while this process lives.
// The kernel drops it when the process ends however it ends (a killed service
// blocks no later start), and names the process that holds it.
class CollectionLock
{
public:
    enum class Result { Taken, Held, Failed };
    CollectionLock() = default;
    CollectionLock(const CollectionLock&) = delete;
    CollectionLock& operator=(const CollectionLock&) = delete;
    ~CollectionLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // lockPath: the lock file, made with the permission bits mode when missing
    // (whoever may write the database may take its lock); key: what names the
    // database, written into the file for a person who looks.
    Result Take(const QString& lockPath, const QString& key, mode_t mode)
    {
        path = lockPath;
        const QByteArray native = QFile::encodeName(path);
        // A holder that ends between the refusal and the question is tried again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                // Not masked by the umask, unlike the mode of the open.
                if (::fchmod(fd, mode | S_IRUSR | S_IWUSR) != 0) {
                    // Then it is the owner's alone, as made.
                }
            } else if (errno == EEXIST) {
                fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            }
            if (fd < 0) {
                error = QString::fromLocal8Bit(std::strerror(errno));
                return Result::Failed;
            }
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (::fcntl(fd, F_SETLK, &whole) == 0) {
                m_fd = fd;
                const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' + key.toUtf8() + '\n';
                if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) < 0) {
                    // The lock holds without its text.
                }
                return Result::Taken;
            }
            const int refused = errno;
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            const bool asked = refused != EACCES && refused != EAGAIN ? false : ::fcntl(fd, F_GETLK, &probe) == 0;
            ::close(fd);
            if (refused != EACCES && refused != EAGAIN) {
                error = QString::fromLocal8Bit(std::strerror(refused));
                return Result::Failed;
            }
            if (asked && probe.l_type != F_UNLCK) {
                holder = long(probe.l_pid);
                return Result::Held;
            }
        }
        holder = 0;
        return Result::Held;
    }

    QString path;
    QString error;
    long holder = 0; // Held: the process (0: not known)

private:
    int m_fd = -1;
};

// The command line of a process of this user, for the message that names it.
QString CommandLineOf(long pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.read(4096);
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    bytes.replace('\0', ' ');
    return QString::fromLocal8Bit(bytes);
}

// A server database's lock: a named lock of the server (GET_LOCK of MariaDB
// and MySQL), keyed by the database's name there, held by a connection of its
// own while this process lives. The server drops it when that connection
// ends, however the process ends.
class ServerLock : public IDbError
{
public:
    CollectionLock::Result Take(DB_MySql& db)
    {
        m_holder.reset(dynamic_cast<DB_MySql*>(db.CreateInstance(db.GetName(), this)));
        if (!m_holder)
            return CollectionLock::Result::Failed;
        m_holder->Name = db.Name;
        m_holder->Server = db.Server;
        m_holder->User = db.User;
        m_holder->Password = db.Password;
        m_holder->Trusted = db.Trusted;
        // The server takes names of up to 64 characters.
        name = QStringLiteral("QOX ") + db.Name;
        if (name.size() > 64)
            name = QStringLiteral("QOX ") +
                   QString::fromLatin1(QCryptographicHash::hash(db.Name.toUtf8(), QCryptographicHash::Sha256).toHex());
        if (!m_holder->ConnectToServer(nullptr))
            return Failed(QStringLiteral("no connection"));
        std::int32_t got = -1;
        if (m_holder->SelectRowBound(QStringLiteral("SELECT COALESCE(GET_LOCK(?, 0), -1);"), {srv::Text(name)},
                                     {srv::IntCol(got)}) != 1 ||
            got < 0)
            return Failed(QStringLiteral("the server did not grant it"));
        if (got == 0)
            return CollectionLock::Result::Held;
        return CollectionLock::Result::Taken;
    }
    void ShowError(const QString& text) override { error = text; }
    void SetLogFile(const QString&) override {}

    QString name;
    QString error;

private:
    CollectionLock::Result Failed(const QString& reason)
    {
        if (error.isEmpty())
            error = reason;
        m_holder.reset();
        return CollectionLock::Result::Failed;
    }

    std::unique_ptr<DB_MySql> m_holder;
};

// Where a database's lock lives. For a SQLite file: beside the file, hidden,
// under the file's own name with links resolved (".Plant.wqd.QOX.lock"), so
// that every path or link that names the file, from any data folder or
// account, meets the same lock. A file of its own, not the database: SQLite's
// locks on the database are POSIX locks, which any close of another descriptor
// of that file in this process would drop. It gets the database file's
// permission bits. Else, and when the file's folder takes no lock file, in the
// data folder's "run" folder (0700) under a name made from the key: that keeps
// off a second service of the same data folder only.
struct LockPlace
{
    QString path;
    QString key;
    mode_t mode = 0600;
};

std::optional<LockPlace> BesideTheFile(I_Db& db)
{
    auto* sqlite = dynamic_cast<DB_SQLite*>(&db);
    if (!sqlite || sqlite->GetDbFilePath().isEmpty())
        return std::nullopt;
    const QFileInfo file(sqlite->GetDbFilePath());
    const QString canonical = file.canonicalFilePath();
    LockPlace place;
    const QString full = canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
    place.key = QStringLiteral("file:") + full;
    const int slash = int(full.lastIndexOf(QLatin1Char('/')));
    place.path = full.left(slash + 1) + QLatin1Char('.') + full.mid(slash + 1) + QStringLiteral(".QOX.lock");
    struct stat st {};
    if (::stat(QFile::encodeName(full).constData(), &st) == 0)
        place.mode = st.st_mode & 0666;
    return place;
}

LockPlace InTheRunFolder(const QString& key)
{
    LockPlace place;
    place.key = key;
    place.path = GetDataFolder() + QStringLiteral("/run/QOX-") +
                 QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32)) +
                 QStringLiteral(".lock");
    return place;
}

// Takes the lock of the database (said when it cannot be had where it belongs).
CollectionLock::Result TakeCollectionLock(CollectionLock& lock, ServerLock& serverLock, I_Db& db, const QString& name)
{
    if (auto* server = dynamic_cast<DB_MySql*>(&db)) {
        const CollectionLock::Result result = serverLock.Take(*server);
        if (result != CollectionLock::Result::Failed)
            return result;
    }
    const std::optional<LockPlace> beside = BesideTheFile(db);
    if (beside) {
        const CollectionLock::Result result = lock.Take(beside->path, beside->key, beside->mode);
        if (result != CollectionLock::Result::Failed)
            return result;
    }
    // The lock where it belongs, which could not be had.
    QString missed;
    if (beside)
        missed = QStringLiteral("The lock file %1 cannot be made (%2)").arg(lock.path, lock.error);
    else if (!serverLock.name.isEmpty())
        missed = QStringLiteral("The server's lock \"%1\" cannot be had (%2)").arg(serverLock.name, serverLock.error);
    const LockPlace run = InTheRunFolder(beside ? beside->key : QStringLiteral("db:") + name);
    CollectionLock::Result result = CollectionLock::Result::Failed;
    if (platform::CreateFolderPath(GetDataFolder() + QStringLiteral("/run")))
        result = lock.Take(run.path, run.key, run.mode);
    else
        lock.error = QStringLiteral("its folder cannot be made");
    if (!missed.isEmpty() && result == CollectionLock::Result::Taken)
        EndingLine(QStringLiteral("%s; only a second service of this data folder is kept off this database"), {missed});
    else if (result == CollectionLock::Result::Failed)
        EndingLine(QStringLiteral("The lock file %s cannot be made (%s); a second service on this database is not "
                                  "kept off"),
                   {lock.path, lock.error});
    return result;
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
    ServiceLog().SetProblemHandler(SayLogProblem);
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
    auto dbLog = std::make_unique<CDbErrorLogger>();
    // Every line of the database log has its time stamp, also the messages the
    // database layer meant for a box; one it cannot write is said in JX.log too.
    dbLog->SetStampShownLines(true);
    dbLog->SetProblemHandler([](const QString& text) {
        ServiceLog().ReportError(QStringLiteral("%s"), {text});
        SayLogProblem(text);
    });
    InitDbRegistry(std::move(dbLog));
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
    // One service a database: a second one would fetch and clear the same units.
    CollectionLock lock;
    ServerLock serverLock;
    if (TakeCollectionLock(lock, serverLock, *db, dbName) == CollectionLock::Result::Held) {
        const QString command = CommandLineOf(lock.holder);
        if (lock.holder > 0)
            EndingLine(QStringLiteral("DB '%s' is collected already by process %d%s; this service ends"),
                       {dbName, int(lock.holder), command.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(command)});
        else
            EndingLine(QStringLiteral("DB '%s' is collected already by another process; this service ends"), {dbName});
        FreeDbRegistry();
        return kExitAlreadyCollected;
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
