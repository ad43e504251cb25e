/*
 * Checks how a collection service is created, started, stopped and deleted, first with small shell
 * scripts in its place and then with the real program. The fixture prepares temporary folders,
 * environment variables and a fifo; child processes inherit the variables, so these must be set
 * before any start. A script writes its pid and first argument into the fifo, and the tests
 * compare that line with what the supervisor reports. In the last test CollectionSequence drives
 * the supervisor, and the results are read back from the database, the service's log file and the
 * simulated units.
 */
#include "ServicePlant.h"
#include "core/online/UnitSim.h"
#include "support/DbTestSupport.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/StatValue.h"
#include "online/CollectionSequence.h"
#include "online/K2316Unit.h"
#include "online/StatusPipe.h"
#include "platform/Paths.h"
#include "platform/ServiceSupervisor.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <latch>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ServiceConfig;
using platform::ServiceSupervisor;
namespace ServiceError = platform::ServiceError;
namespace ServiceState = platform::ServiceState;

// Drops the first two bytes, the place of a byte order mark, and decodes the rest as 16-bit units:
// a file of 8 bytes gives (8 - 2) / 2 = 3 units. A file that cannot be opened or is shorter than 2
// bytes gives an empty string, so a caller looking for a text in it simply does not find it.
QString ReadUtf16(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return bytes.size() < 2 ? QString()
                            : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                 (bytes.size() - 2) / 2);
}

// Spins until the condition holds or the time is up (no sleeping: the thing
// waited for is another process's exit, which has no event to wait on here).
bool WaitUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms =
    // 0.
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

// Folders of the test for both processes: the child finds its data under
// XDG_DATA_HOME and its pipe under XDG_RUNTIME_DIR, which it inherits.
class Control : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetCommonAppDataOverride(dir.path() + "/PVX2014");
        platform::SetProgramFolderOverride(dir.path() + "/prog");
        ResetDataFolderForTests();
        ASSERT_TRUE(QDir().mkpath(GetDbFolder()));
        const QString runtime = dir.path() + "/run";
        ASSERT_TRUE(QDir().mkpath(runtime));
        // The XDG rules want the runtime folder to be accessible to its owner alone, hence mode
        // 0700.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The old values have to be read before the qputenv calls below replace them; TearDown
        // writes them back.
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "STUB_FIFO"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        fifo = dir.filePath("fifo");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        qputenv("STUB_FIFO", QFile::encodeName(fifo));
        // Opened before any stub runs, so no "up" is ever missed.
        fifoFd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fifoFd, 0);
        // The test keeps a writing end of its own. Without it the fifo would have no writer once a
        // stub's echo has closed it, and poll would then report a hang-up at once instead of
        // waiting for the next line. The reading end must be opened first, because opening a fifo
        // for writing only blocks until there is a reader.
        keepOpen = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(keepOpen, 0);
    }
    void TearDown() override
    {
        // Whatever a failed test left running (only while its lock says it lives).
        ServiceSupervisor services(Folder());
        // The test for a pid above 0 matters: kill with pid 0 would signal the whole process group
        // of the test program itself.
        if (const long pid = services.RunningPid("VelkoJX_Plant"); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        for (const auto& [name, value] : saved)
            qputenv(name, value);
        ::close(fifoFd);
        ::close(keepOpen);
        dbtest::ClearTestFolders();
    }

    // A stand-in program: reports "running", tells the test, then waits.
    QString Stub(const char* name, bool ignoreTerm)
    {
        // Writes a shell script and returns its path. Because of exec, sleep takes over the
        // shell's process, so the pid printed as $$ stays the pid of the running program and a
        // signal reaches it directly. An ignored signal stays ignored across exec, so with
        // ignoreTerm the sleep is deaf to SIGTERM too. The fifo line comes after the trap and the
        // status line, so whoever has read it knows that both are done.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\n") + (ignoreTerm ? "trap '' TERM\n" : "")
                   + "printf 'running\\n' > \"$PVX_SUPERVISOR_STATUS\"\n"
                     "echo \"up $$ $1\" > \"$STUB_FIFO\"\n"
                     "exec sleep 600\n");
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // The lines the stubs wrote so far, waiting at most ms for the first.
    QStringList FifoLines(int ms)
    {
        // One poll and one read: a time-out or an error gives an empty list, otherwise whatever is
        // in the fifo by then, up to 512 bytes, is split into lines. Lines that arrive later are
        // left for the next call.
        pollfd p{fifoFd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return {};
        char buffer[512];
        const ssize_t n = ::read(fifoFd, buffer, sizeof buffer);
        return n > 0 ? QString::fromLatin1(buffer, int(n)).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    // The display name equals the service name the tests and TearDown use, so TearDown finds a
    // service that a failed test left running.
    ServiceConfig Config(const QString& program, const QString& argument = "-DB:Plant")
    {
        ServiceConfig config;
        config.displayName = "VelkoJX_Plant";
        config.program = program;
        config.arguments = QStringList{argument};
        return config;
    }
    QString Folder() const { return dir.filePath("services"); }

    QTemporaryDir dir;
    // Only the pointers to the names are kept; they point to string literals, which live as long
    // as the program.
    std::vector<std::pair<const char*, QByteArray>> saved;
    QString fifo;
    int fifoFd = -1;
    int keepOpen = -1;
};

TEST_F(Control, SupervisorRunsStopsAndDeletesAStub)
{
    ServiceSupervisor services(Folder());
    const QString name = "VelkoJX_Plant";
    uint32_t code = 0;
    ASSERT_TRUE(services.CheckScmAccess(code));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(Folder()).constData(), &info), 0);
    // The mask removes the file type bits of st_mode, leaving the permissions: the services'
    // folder is for its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The argument holds a space, a dollar sign, a percent sign and both kinds of quotes, so
    // splitting, expansion or unquoting on the way to the program would change the line the stub
    // echoes.
    ASSERT_TRUE(services.CreateCollectorService(name, Config(Stub("stub", false), "-DB:Plant A$%\"'"), code));
    EXPECT_EQ(code, 0u);
    int state = 0;
    ASSERT_TRUE(services.QueryServiceState(name, state));
    EXPECT_EQ(state, ServiceState::Stopped);
    EXPECT_FALSE(services.IsAutoStart(name));

    ASSERT_TRUE(services.StartCollectorService(name, code)) << code;
    const QStringList up = FifoLines(10000);
    ASSERT_EQ(up.size(), 1);
    const long pid = services.RunningPid(name);
    // The argument arrives whole, however it looks.
    EXPECT_EQ(up[0], QString("up %1 -DB:Plant A$%\"'").arg(pid));
    // Auto start follows what was last asked for: off after creation, on after a start, off again
    // after a stop.
    EXPECT_TRUE(services.IsAutoStart(name));
    EXPECT_TRUE(services.IsServiceRunning(name));
    EXPECT_NE(::getsid(pid_t(pid)), ::getsid(0)) << "in a session of its own";
    EXPECT_FALSE(services.StartCollectorService(name, code));
    EXPECT_EQ(code, ServiceError::AlreadyRunning);
    EXPECT_FALSE(services.DeleteCollectorService(name, code));
    EXPECT_EQ(code, ServiceError::StillRunning);

    ASSERT_TRUE(services.StopCollectorService(name, code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(services.RunningPid(name), 0);
    EXPECT_FALSE(services.IsAutoStart(name));
    EXPECT_TRUE(services.StopCollectorService(name, code)) << "not running is success";
    EXPECT_EQ(code, ServiceError::NotActive);
    ASSERT_TRUE(services.DeleteCollectorService(name, code));
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    // With an unknown name, delete and stop return true while start returns false, yet all three
    // set NoSuchService. The code alone therefore does not tell success from failure.
    EXPECT_TRUE(services.DeleteCollectorService(name, code));
    EXPECT_EQ(code, ServiceError::NoSuchService);
    EXPECT_TRUE(services.StopCollectorService(name, code));
    EXPECT_EQ(code, ServiceError::NoSuchService);
    EXPECT_FALSE(services.StartCollectorService(name, code));
    EXPECT_EQ(code, ServiceError::NoSuchService);
}

TEST_F(Control, SupervisorStopOfAProgramIgnoringSigtermFailsAfterTenSeconds)
{
    ServiceSupervisor services(Folder());
    const QString name = "VelkoJX_Plant";
    uint32_t code = 0;
    ASSERT_TRUE(services.CreateCollectorService(name, Config(Stub("deaf", true)), code));
    ASSERT_TRUE(services.StartCollectorService(name, code));
    // Waiting for the stub's line is needed here: before its trap is set, a SIGTERM would still
    // end it and the stop would succeed.
    ASSERT_EQ(FifoLines(10000).size(), 1);
    const long pid = services.RunningPid(name);
    ASSERT_GT(pid, 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(services.StopCollectorService(name, code));
    EXPECT_GE(clock.elapsed(), ServiceSupervisor::kStopTimeoutMs);
    EXPECT_EQ(code, ServiceError::RequestTimeout);
    // The same pid shows that a stop which timed out leaves the program running and does not go on
    // to kill it. The service stays registered as well, since the delete that follows is refused.
    EXPECT_EQ(services.RunningPid(name), pid);
    EXPECT_FALSE(services.DeleteCollectorService(name, code));
    EXPECT_TRUE(services.Exists(name));
    ::kill(pid_t(pid), SIGKILL);
    // SIGKILL takes effect some time after kill returns, so the delete must wait until the
    // supervisor no longer sees the process.
    EXPECT_TRUE(WaitUntil([&] { return services.RunningPid(name) == 0; }, 10000));
    EXPECT_TRUE(services.DeleteCollectorService(name, code));
}

TEST_F(Control, SupervisorStalePidFileAndTwoStartsAtOnce)
{
    const QString name = "VelkoJX_Plant";
    ServiceSupervisor first(Folder());
    uint32_t code = 0;
    ASSERT_TRUE(first.CreateCollectorService(name, Config(Stub("stub", false)), code));
    // A pid file left behind, naming a process that lives (this one): not ours.
    QFile stale(first.RecordPath(name, ".pid"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The pid is that of the test program: a supervisor that believed the file would report it as
    // running and send the stop signal to the test itself.
    stale.write(QByteArray::number(qint64(::getpid())) + '\n');
    stale.close();
    EXPECT_EQ(first.RunningPid(name), 0);
    EXPECT_FALSE(first.IsServiceRunning(name));
    EXPECT_TRUE(first.StopCollectorService(name, code));
    EXPECT_EQ(code, ServiceError::NotActive) << "nothing is signalled on a stale pid";

    // A second object on the same folder acts like a second program: the two share nothing but the
    // files there.
    ServiceSupervisor second(Folder());
    // The latch lets neither thread go on until both have arrived, so that the two starts really
    // compete.
    std::latch go(2);
    // Each thread writes only its own element and the results are read after both joins, so no
    // lock is needed.
    bool ok[2] = {};
    uint32_t codes[2] = {};
    auto start = [&](ServiceSupervisor& services, int i) {
        go.arrive_and_wait();
        ok[i] = services.StartCollectorService(name, codes[i]);
    };
    std::thread a(start, std::ref(first), 0);
    std::thread b(start, std::ref(second), 1);
    a.join();
    b.join();
    EXPECT_NE(ok[0], ok[1]) << codes[0] << " " << codes[1];
    // Picks the code of the start that lost: with ok = {true, false} the index is 1, with {false,
    // true} it is 0.
    EXPECT_EQ(codes[ok[0] ? 1 : 0], ServiceError::AlreadyRunning);
    const QStringList up = FifoLines(10000);
    // Both starts have returned by now; a single line means that just one program was launched.
    ASSERT_EQ(up.size(), 1);
    const long pid = first.RunningPid(name);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(up[0].startsWith(QString("up %1 ").arg(pid)));
    // The stop goes through the second object and the delete through the first, whichever of them
    // won the start.
    EXPECT_TRUE(second.StopCollectorService(name, code));
    EXPECT_TRUE(first.DeleteCollectorService(name, code));
}

// The real collection program under the supervisor, driven by the start and
// stop sequences as the desktop runs them: three units on stand-ins.
TEST_F(Control, StartAndStopSequencesRunTheRealServiceEndToEnd)
{
    constexpr int kUnits = 3;
    std::vector<std::unique_ptr<UnitSim>> sims;
    QList<QByteArray> addresses;
    // These first simulators only supply addresses for making the plant. Their queues cannot be
    // filled yet, because the records are made from the finished plant.
    for (int i = 0; i < kUnits; ++i) {
        sims.push_back(std::make_unique<UnitSim>());
        ASSERT_TRUE(sims.back()->Ready());
        addresses << sims.back()->Address();
    }
    const QString file = GetDbFolder() + "/Plant.wqd";
    dbtest::RecordingSink sink;
    ServicePlant plant;
    ASSERT_TRUE(plant.Make(file, "Plant", addresses, &sink)) << plant.error.toStdString();
    // Each unit has two records queued; then the stand-ins serve them.
    for (int i = 0; i < kUnits; ++i) {
        const QString queue = dir.filePath(QString("queue%1.bin").arg(i));
        // Unit i queues the values 1.5 + i and 2.5 + i at seconds 1 and 2, so unit 2 holds 3.5 and
        // 4.5.
        ASSERT_TRUE(ServicePlant::WriteQueue(queue, {plant.Record(1.5f + float(i), 1, i),
                                                     plant.Record(2.5f + float(i), 2, i)}));
        sims[size_t(i)] = std::make_unique<UnitSim>(QStringList{"--queue", queue});
        ASSERT_TRUE(sims[size_t(i)]->Ready());
        // The new simulator has its own address, so the unit's row, written with the old one, is
        // changed to match. Exec returns an empty string on success.
        ASSERT_EQ(dbtest::Exec(file, QString("UPDATE Tbl_OnlineUnits SET Params = replace(Params, '%1', '%2');")
                                         .arg(QString::fromLatin1(addresses[i]),
                                              QString::fromLatin1(sims[size_t(i)]->Address()))),
                  QString());
        addresses[i] = sims[size_t(i)]->Address();
    }
    DB_SQLite entry("Plant", &sink);
    entry.SetDbFilePath(file);
    // The command line of the service names only the database, not its file, so the entry with the
    // path is saved before the start.
    ASSERT_TRUE(entry.SaveSettings());

    auto db = dbtest::OpenDbFile("Plant", file, &sink);
    ASSERT_TRUE(db);
    RegisterOnlineUnits();
    GetUserSettings().K23UnlockAfterStopJX = 1;
    ServiceSupervisor services(Folder());
    QStringList log;
    CollectionSequence sequence(db.get(), services, [&](const QString& line) { log << line; });
    // The answer is fixed, so the outcome does not depend on the rights of the account running the
    // test.
    sequence.SetRightCheck([] { return true; });
    sequence.SetProgramPath(PVX_QOX);
    // The sanitizer build of the service needs longer than 5 s to come up on a busy machine.
    sequence.SetStartWait(30000);

    ASSERT_TRUE(sequence.RunStart()) << log.join("\n").toStdString();
    const long pid = services.RunningPid("VelkoJX_Plant");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(log.contains(QString("\"%1\" -DB:\"Plant\"").arg(PVX_QOX)));
    EXPECT_TRUE(log.contains("Communication PVX <-> JX began")) << log.join("\n").toStdString();
    // The service's texts may arrive merged into one read; the first one leads its line.
    EXPECT_FALSE(log.filter(QRegularExpression("^JX: Db Connecting\\.\\.")).isEmpty()) << log.join("\n").toStdString();
    EXPECT_EQ(log.last(), "Data collection has been start");
    QString lock;
    ASSERT_TRUE(db->ReadOnlineLock(lock));
    EXPECT_FALSE(lock.isEmpty());

    // While the service collects, the desktop program opens the same file
    // offscreen, and the stored values are read through the same open path.
    {
        QProcess desktop;
        // The copy includes the XDG variables set by the fixture. HOME and the configuration
        // folder are redirected as well, so the desktop program does not touch the real user's
        // settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        desktop.setProcessEnvironment(env);
        desktop.start(PVX_PROGRAM, {"--exit-after-start", file});
        ASSERT_TRUE(desktop.waitForFinished(120000));
        EXPECT_EQ(desktop.exitCode(), 0) << desktop.readAllStandardError().toStdString();
        EXPECT_TRUE(desktop.readAllStandardOutput().contains("database open"));
    }
    {
        auto reader = dbtest::OpenDbFile("Plant", file, &sink);
        ASSERT_TRUE(reader);
        for (int i = 0; i < kUnits; ++i) {
            CDataCell* cell = FindDataCellById(reader->TreeRoot.Get(), plant.cellIds[size_t(i)]);
            ASSERT_TRUE(cell);
            StatValue* values = nullptr;
            int count = 0;
            ASSERT_TRUE(reader->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0));
            delete[] values;
            // The service is still collecting, so 0, 1 or 2 values are all correct here; the exact
            // count is checked after the stop.
            EXPECT_LE(count, 2);
        }
    }

    // Emptied so that the checks below see the lines of the stop alone.
    log.clear();
    ASSERT_TRUE(sequence.RunStop()) << log.join("\n").toStdString();
    EXPECT_EQ(log.last(), "Data collection has been stop");
    for (const QString& line : log)
        EXPECT_FALSE(line.startsWith("Can't unlock") || line.endsWith("no response")) << line.toStdString();
    EXPECT_EQ(services.RunningPid("VelkoJX_Plant"), 0);
    EXPECT_FALSE(services.Exists("VelkoJX_Plant"));
    // The stop sequence also deletes the service: no record file may remain in its folder.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList());
    ASSERT_TRUE(db->ReadOnlineLock(lock));
    EXPECT_TRUE(lock.isEmpty());
    EXPECT_TRUE(ReadUtf16(GetDataFolder() + "/log/JX.log").contains(" - WorkerThread stopped\r\n"));

    // Opened anew after the service has ended, so the tree and the values come from what it left
    // in the file.
    auto after = dbtest::OpenDbFile("Plant", file, &sink);
    ASSERT_TRUE(after);
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE(i);
        CDataCell* cell = FindDataCellById(after->TreeRoot.Get(), plant.cellIds[size_t(i)]);
        ASSERT_TRUE(cell);
        StatValue* values = nullptr;
        int count = 0;
        ASSERT_TRUE(after->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0));
        delete[] values;
        // Fewer than 2 would mean a lost record, more would mean one stored twice.
        EXPECT_EQ(count, 2) << "every queued record once";
        // The service locked the unit; the stop took both locks off again.
        std::vector<IOnlineUnit*> units;
        after->GetOnlineUnits()->GetUnitsOfType1(units);
        ASSERT_EQ(units.size(), size_t(kUnits));
        // Relies on the list giving the units in the order the plant was made with, so that index
        // i means the same unit in units, sims and cellIds.
        auto* k23 = dynamic_cast<CK2316_Unit*>(units[size_t(i)]);
        ASSERT_TRUE(k23);
        // The locks are read from the unit again before the two getters are asked, so the empty
        // strings describe its state after the stop.
        ASSERT_TRUE(k23->ReadLocks());
        EXPECT_EQ(k23->GetComputerLock(), QString());
        EXPECT_EQ(k23->GetDbLock(), QString());
        EXPECT_GE(sims[size_t(i)]->LogOf("cmd 25").size(), 2) << "both lock files removed";
    }
}

} // namespace
