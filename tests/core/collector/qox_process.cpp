#include "ServicePlant.h"
#include "core/online/UnitSim.h"
#include "core/db_server/MariaDbServer.h"
#include "support/DbTestSupport.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "db_server/DbMsSql.h"
#include "model/dbinterface/StatValue.h"
#include "online/StatusPipe.h"
#include "platform/Paths.h"
#include "platform/Pipe.h"
#include "platform/Profile.h"
#include "collector/CollectorHost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <utility>

#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString ReadUtf16(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// The real program, in console mode, on data folders of its own.
class Qox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The child finds its data under XDG_DATA_HOME; this process looks at the same place.
        platform::SetCommonAppDataOverride(dir.path() + "/PVX2014");
        platform::SetProgramFolderOverride(dir.path() + "/prog");
        ResetDataFolderForTests();
        ASSERT_TRUE(QDir().mkpath(GetDbFolder()));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/prog"));
        // A runtime folder of this test alone: the pipe of "Plant" is ours only,
        // also when other tests of this program run at the same time.
        const QString runtime = dir.path() + "/run";
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        dbtest::ClearTestFolders();
    }

    // A second service that must end by itself at once, refused: how it ended and
    // what it said on standard error (a fatal failure when it still ran after 20 s).
    struct Refusal
    {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int code = -1;
        QString err;
    };
    static void RunRefused(const QProcessEnvironment& env, const QStringList& args, Refusal& refusal)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(PVX_QOX), args);
        ASSERT_TRUE(second.waitForStarted(10000));
        const bool refused = second.waitForFinished(20000);
        if (!refused) {
            second.kill();
            second.waitForFinished(10000);
        }
        ASSERT_TRUE(refused);
        refusal.status = second.exitStatus();
        refusal.code = second.exitCode();
        refusal.err = QString::fromLocal8Bit(second.readAllStandardError());
    }

    void Start(const QStringList& args, const QStringList& extraEnv = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.path());
        env.remove("NOTIFY_SOCKET");
        env.remove("PVX_SUPERVISOR_STATUS");
        for (const QString& pair : extraEnv)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(PVX_QOX));
        process.setArguments(args);
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // The next start's standard error into a fresh file errPath; stream gets
    // the JOURNAL_STREAM setting that names that file as the journal's stream
    // (journal) or names none.
    testing::AssertionResult ErrorsToFile(const QString& errPath, bool journal, QString& stream)
    {
        QFile::remove(errPath);
        {
            QFile make(errPath);
            if (!make.open(QIODevice::WriteOnly))
                return testing::AssertionFailure() << "cannot make " << errPath.toStdString();
        }
        struct stat st {};
        if (::stat(QFile::encodeName(errPath).constData(), &st) != 0)
            return testing::AssertionFailure() << "cannot stat " << errPath.toStdString();
        process.setStandardErrorFile(errPath);
        stream = journal ? QString("JOURNAL_STREAM=%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino))
                         : QString("JOURNAL_STREAM=0:0");
        return testing::AssertionSuccess();
    }
    // The plant, registered in db.ini, its unit on a stand-in serving one value.
    // blocks: the queue the stand-in serves (one value by default); simArgs: its faults.
    void Register(std::function<QList<QByteArray>(const ServicePlant&)> blocks = {}, const QStringList& simArgs = {})
    {
        const QString file = GetDbFolder() + "/Plant.wqd";
        sim = std::make_unique<UnitSim>();
        ASSERT_TRUE(sim->Ready());
        ASSERT_TRUE(plant.Make(file, "Plant", sim->Address(), &sink)) << plant.error.toStdString();
        const QString queue = dir.filePath("queue.bin");
        ASSERT_TRUE(ServicePlant::WriteQueue(queue, blocks ? blocks(plant) : QList<QByteArray>{plant.Record(4.25f, 1)}));
        const QByteArray first = sim->Address();
        sim = std::make_unique<UnitSim>(QStringList{"--queue", queue} + simArgs);
        ASSERT_TRUE(sim->Ready());
        ASSERT_EQ(dbtest::Exec(file, QString("UPDATE Tbl_OnlineUnits SET Params = replace(Params, '%1', '%2');")
                                         .arg(QString::fromLatin1(first), QString::fromLatin1(sim->Address()))),
                  QString());
        DB_SQLite entry("Plant", &sink);
        entry.SetDbFilePath(file);
        ASSERT_TRUE(entry.SaveSettings());
    }
    // A fresh stand-in serving the queue file as it was, in place of the one there.
    void ReplaceSim(const QStringList& args = {})
    {
        const QByteArray old = sim->Address();
        sim = std::make_unique<UnitSim>(QStringList{"--queue", dir.filePath("queue.bin")} + args);
        ASSERT_TRUE(sim->Ready());
        ASSERT_EQ(dbtest::Exec(GetDbFolder() + "/Plant.wqd",
                               QString("UPDATE Tbl_OnlineUnits SET Params = replace(Params, '%1', '%2');")
                                   .arg(QString::fromLatin1(old), QString::fromLatin1(sim->Address()))),
                  QString());
    }
    // Reads the pipe as the desktop does until the text; false when it never came.
    bool ReadUntil(CPipeClient& client, const QString& text)
    {
        QString got;
        while (client.ReadMessage(got)) {
            seen << got;
            if (got == text)
                return true;
        }
        return false;
    }
    // Starts the service (with those variables added to its environment),
    // follows its pipe to the end of the start, then stops it as the desktop's
    // Stop does: it must end with 0.
    void RunAPassAndStop(const QStringList& extraEnv = {})
    {
        Start({"-DB:Plant"}, extraEnv);
        CPipeClient desktop("\\\\.\\pipe\\Plant");
        ASSERT_TRUE(desktop.Connect());
        ASSERT_TRUE(ReadUntil(desktop, kPipeEndMarker)) << seen.join(" | ").toStdString();
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(12000));
        EXPECT_EQ(process.exitCode(), 0);
    }
    std::vector<double> Values()
    {
        std::vector<double> out;
        auto db = dbtest::OpenDbFile("Plant", GetDbFolder() + "/Plant.wqd", nullptr);
        CDataCell* cell = db ? FindDataCellById(db->TreeRoot.Get(), plant.cellId) : nullptr;
        StatValue* values = nullptr;
        int count = 0;
        if (cell && db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0)) {
            for (int i = 0; i < count; ++i)
                out.push_back(values[i].Value);
        }
        delete[] values;
        return out;
    }
    size_t StoredValues()
    {
        auto db = dbtest::OpenDbFile("Plant", GetDbFolder() + "/Plant.wqd", nullptr);
        if (!db)
            return 0;
        CDataCell* cell = FindDataCellById(db->TreeRoot.Get(), plant.cellId);
        StatValue* values = nullptr;
        int count = 0;
        if (!cell || !db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0))
            return 0;
        delete[] values;
        return size_t(count);
    }
    QString ServiceLog() const { return ReadUtf16(GetDataFolder() + "/log/JX.log"); }
    QString DbLog() const { return ReadUtf16(GetDbFolder() + "/Plant.log"); }

    QTemporaryDir dir;
    QByteArray savedRuntime;
    QProcess process;
    dbtest::RecordingSink sink;
    ServicePlant plant;
    std::unique_ptr<UnitSim> sim;
    QStringList seen;
};

// The records' times rise by a second each, also past the 32 bits of the
// time's low word (after record 426).
TEST(ServicePlantRecords, TimesRiseAcrossTheLowWordsWrap)
{
    const ServicePlant plant;
    const auto time = [&](uint32_t second) {
        const QByteArray r = plant.Record(1.0f, second);
        uint64_t t = 0;
        for (int i = 7; i >= 0; --i)
            t = t << 8 | uint8_t(r[4 + 128 + 4 + 12 + i]);
        return t;
    };
    for (const uint32_t second : {1u, 426u, 427u, 4000u})
        EXPECT_EQ(time(second) - time(second - 1), 10000000u) << second;
}

TEST_F(Qox, WithoutUsableDatabaseItEndsAtOnce)
{
    struct Case
    {
        const char* label;
        QStringList args;
        int exitCode;
        const char* line;
    };
    const Case cases[] = {
        {"no argument", {}, kExitUsage, "Wrong nmb of parameters(1) exiting"},
        {"not registered", {"-DB:Nowhere"}, kExitNotRegistered, "DB 'Nowhere' not found?"},
        {"another switch", {"xxxxNowhere"}, kExitUsage, "Wrong parameters(xxxxNowhere) exiting"},
        {"too short", {"-DB"}, kExitUsage, "Wrong parameters(-DB) exiting"},
        {"no name", {"-DB:"}, kExitUsage, "Wrong parameters(-DB:) exiting"},
        {"two arguments", {"-DB:Plant", "-x"}, kExitUsage, "Wrong parameters(-DB:Plant -x) exiting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(GetDataFolder() + "/log/JX.log");
        Start(c.args);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString log = ServiceLog();
        EXPECT_TRUE(log.contains(" - ===============\r\n")) << log.toStdString();
        EXPECT_TRUE(log.contains(" - QOX Start\r\n"));
        EXPECT_TRUE(log.contains(QString(" - %1\r\n").arg(c.line))) << log.toStdString();
    }
}

// A database on a server is found like a file database: the service goes on to
// connect (here to a closed port) instead of ending as not registered, and says
// why it cannot.
TEST_F(Qox, ServerDatabaseIsFoundInTheRegistry)
{
    const QString odbc = dir.filePath("odbc");
    ASSERT_TRUE(QDir().mkpath(odbc));
    QFile drivers(odbc + "/odbcinst.ini");
    ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
    drivers.write("[MySQL ODBC 5.3 Unicode Driver]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n");
    drivers.close();
    const QString ini = GetDbIniPath();
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"Type", "MySQL ODBC 5.3 Unicode Driver"},
                                     {"Dbase", "Remote"}, {"Server", "127.0.0.1:1"}, {"User", "nobody"}})
        ASSERT_TRUE(platform::WriteProfileString(ini, "Remote", key, value));
    Start({"-DB:Remote"}, {"ODBCSYSINI=" + odbc});
    const bool ended = process.waitForFinished(8000);
    if (!ended) {
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
    } else {
        EXPECT_NE(process.exitCode(), kExitNotRegistered);
    }
    const QString log = ServiceLog();
    EXPECT_TRUE(log.contains(" - Db:Remote\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("not found?")) << log.toStdString();
    // The line that says storing stopped names the server and the database,
    // with the driver's reason.
    const QString stopped = "Db Remote - storing stopped: the server 127.0.0.1:1, database Remote: ";
    const qsizetype at = log.indexOf(stopped);
    ASSERT_GE(at, 0) << log.toStdString();
    EXPECT_TRUE(log.mid(at, log.indexOf('\n', at) - at).contains("Can't connect to server on '127.0.0.1'"))
        << log.toStdString();
}

// Run by hand the program says what it wants; under systemd (stderr is the
// stream JOURNAL_STREAM names) the journal gets the service log's lines.
TEST_F(Qox, UsageAndServiceLogLinesOnStandardError)
{
    struct Case
    {
        const char* label;
        QStringList args;
        bool journal;
        int exitCode;
        QStringList out;  // texts on standard output
        QStringList err;  // texts on standard error
        QStringList none; // texts on neither
    };
    const QString usage = "Usage: QOX -DB:<database name>";
    const Case cases[] = {
        {"help", {"--help"}, false, 0, {usage}, {}, {"QOX Start"}},
        {"missing", {}, false, kExitUsage, {}, {usage}, {}},
        {"unknown", {"--verbose"}, false, kExitUsage, {}, {usage}, {}},
        {"not registered, journal", {"-DB:nosuch"}, true, kExitNotRegistered, {},
         {"QOX: QOX Start", "QOX: DB 'nosuch' not found?"}, {usage}},
        // The error that ends the run is there whatever stderr is; the running
        // log's lines are not.
        {"not registered, a plain file", {"-DB:nosuch"}, false, kExitNotRegistered, {},
         {"QOX: DB 'nosuch' not found?"}, {"QOX Start", usage}},
        {"missing, a plain file", {}, false, kExitUsage, {}, {"QOX: Wrong nmb of parameters(1) exiting", usage},
         {"QOX Start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString errPath = dir.filePath("stderr.txt");
        QString stream;
        ASSERT_TRUE(ErrorsToFile(errPath, c.journal, stream));
        Start(c.args, {stream});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        QFile errFile(errPath);
        ASSERT_TRUE(errFile.open(QIODevice::ReadOnly));
        const QString err = QString::fromLocal8Bit(errFile.readAll());
        for (const QString& t : c.out)
            EXPECT_TRUE(out.contains(t)) << t.toStdString() << " in\n" << out.toStdString();
        for (const QString& t : c.err)
            EXPECT_TRUE(err.contains(t)) << t.toStdString() << " in\n" << err.toStdString();
        for (const QString& t : c.none)
            EXPECT_FALSE(out.contains(t) || err.contains(t)) << t.toStdString();
    }
}

TEST_F(Qox, RegisteredDatabaseIsCollectedUntilSigterm)
{
    struct Case
    {
        const char* label;
        QString stopAfter; // the pipe text after which SIGTERM is sent
        size_t values;
    };
    // Between passes (after the first pass's end marker) and inside the first pass
    // (after the setup went out, before the data are fetched): the pass ends, its
    // data are stored, and the program ends well within the deadline.
    const Case cases[] = {
        {"between passes", kPipeEndMarker, 1},
        {"in a pass", "Sending configuration OK..", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        seen.clear();
        QFile::remove(GetDbFolder() + "/Plant.wqd");
        Register();
        Start({"-DB:Plant"});
        CPipeClient desktop("\\\\.\\pipe\\Plant");
        ASSERT_TRUE(desktop.Connect());
        ASSERT_TRUE(ReadUntil(desktop, c.stopAfter)) << seen.join(" | ").toStdString();
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(12000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(StoredValues(), c.values);
        EXPECT_EQ(sim->LogOf("queue 2").size(), 1); // cleared once, after the commit
        const QString db = DbLog();
        for (const char* line : {"JX Start(Plant)", "Connected Plant", "Save loop end", "Exit Rq...",
                                 "Service stopped", "Exit thread", "App exit"})
            EXPECT_TRUE(db.contains(QString(" - %1\r\n").arg(line))) << line << "\n" << db.toStdString();
        EXPECT_TRUE(ServiceLog().contains(" - WorkerThread stopped\r\n"));
        EXPECT_TRUE(seen.contains("Db Connecting..")) << seen.join(" | ").toStdString();
    }
}

// A file without the writing program's version is upgraded at its open; the
// service writes its own version then, so that the next open does not upgrade
// the file again (an upgrade rewrites every cell's row).
TEST_F(Qox, AnUpgradedFileGetsTheServicesVersion)
{
    Register();
    const QString file = GetDbFolder() + "/Plant.wqd";
    ASSERT_EQ(dbtest::Exec(file, "UPDATE Tbl_Info SET PVX_Version = 0"), QString());
    RunAPassAndStop();
    const QStringList version = dbtest::Query(file, "SELECT PVX_Version FROM Tbl_Info");
    ASSERT_EQ(version.size(), 1);
    EXPECT_GT(version.front().toInt(), 0);
}

// A garbage block in the unit's queue, the log folder made by the service's own
// start: after its attempts the block is kept in a file there, byte for byte,
// and the unit's later blocks are stored.
TEST_F(Qox, AMalformedBlockIsKeptInTheLogFolderAndTheLaterBlocksComeIn)
{
    const QByteArray garbage("garbage that frames no record");
    Register([&](const ServicePlant& p) {
        QList<QByteArray> blocks{p.Record(1.0f, 1), garbage};
        for (uint32_t i = 2; i <= 9; ++i)
            blocks << p.Record(float(i), i);
        return blocks;
    });
    // A pass a second, so that the attempts at the block come quickly.
    const QString cfg = GetCfgIniPath();
    ASSERT_TRUE(platform::WriteProfileString(cfg, "Online", "LimitOnlineInt", "0"));
    ASSERT_TRUE(platform::WriteProfileString(cfg, "JX", "Transfer", "1"));
    Start({"-DB:Plant"});
    // Every block cleared: the two before the garbage, then the seven after it.
    const bool allCleared = sim->WaitForLogged("queue 2", 10, 120000);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(allCleared) << DbLog().right(3000).toStdString();
    EXPECT_EQ(Values(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const QDir logFolder(GetDataFolder() + "/log");
    const QStringList kept = logFolder.entryList({"*_block*.bin"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << DbLog().right(3000).toStdString();
    QFile file(logFolder.filePath(kept[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
    EXPECT_TRUE(DbLog().contains(QString(" kept in %1 and cleared\r\n").arg(logFolder.filePath(kept[0]))));
    EXPECT_FALSE(DbLog().contains("could not be kept"));
}

// The registered file emptied or replaced by a text: the service says so once
// in its log, naming the file, and writes nothing, neither to the file nor over
// the backup beside it.
TEST_F(Qox, AnEmptyOrForeignDatabaseFileIsReportedAndLeftAsItIs)
{
    struct Case
    {
        const char* what;
        QByteArray content;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "is empty"},
        {"text", "a text where the plant was\n", "is not a SQLite database"},
    };
    Register();
    const QString file = GetDbFolder() + "/Plant.wqd";
    const QByteArray backup = "an earlier backup";
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(GetDbFolder() + "/Plant.log");
        ASSERT_TRUE(write(file, c.content));
        ASSERT_TRUE(write(file + ".bkp", backup));
        const QString message = QString("Database Plant: the file %1 %2. It is not opened and is left as it is.")
                                    .arg(QDir::toNativeSeparators(file), c.problem);
        Start({"-DB:Plant"});
        QElapsedTimer waited;
        waited.start();
        while (!DbLog().contains(message) && waited.elapsed() < 20000)
            QThread::msleep(50);
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(12000));
        EXPECT_EQ(process.exitCode(), 0);
        const QString log = DbLog();
        EXPECT_EQ(log.count(message), 1) << log.toStdString();
        EXPECT_FALSE(log.contains("file is not a database")) << log.toStdString();
        EXPECT_FALSE(log.contains("Connected Plant"));
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.content);
        QFile old(file + ".bkp");
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), backup);
        EXPECT_EQ(QDir(GetDbFolder()).entryList({"Plant.wqd*"}, QDir::Files | QDir::Hidden),
                  (QStringList{"Plant.wqd", "Plant.wqd.bkp"}));
    }
}

// A stop while the worker still waits for a desktop on its pipe ends that wait:
// a desktop that comes once the stop is under way is no longer taken in (while
// the wait went on it was, and read the run's end marker).
TEST_F(Qox, AStopRightAfterTheStartEndsThePipesWaitForADesktop)
{
    Register();
    Start({"-DB:Plant"});
    const QString socket = platform::PipeSocketPath("\\\\.\\pipe\\Plant");
    ASSERT_FALSE(socket.isEmpty());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket) && waited.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(socket));
    ::kill(pid_t(process.processId()), SIGTERM);
    while (!ServiceLog().contains(" - WorkerThread - Stop RQ\r\n") && process.state() != QProcess::NotRunning &&
           waited.elapsed() < 40000)
        QThread::msleep(10);
    ASSERT_TRUE(ServiceLog().contains(" - WorkerThread - Stop RQ\r\n")) << ServiceLog().toStdString();
    CPipeClient late("\\\\.\\pipe\\Plant");
    late.SetReadTimeout(10000);
    QString text;
    EXPECT_FALSE(late.Connect() && late.ReadMessage(text)) << text.toStdString();
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(ServiceLog().contains(" - WorkerThread stopped\r\n"));
    EXPECT_EQ(StoredValues(), 0u);
}

// Killed in the middle of a pass and started again: the block that was not
// cleared is fetched again and stored; nothing is lost.
TEST_F(Qox, KilledInAPassLosesNothing)
{
    Register();
    Start({"-DB:Plant"});
    {
        CPipeClient desktop("\\\\.\\pipe\\Plant");
        ASSERT_TRUE(desktop.Connect());
        ASSERT_TRUE(ReadUntil(desktop, "Sending configuration OK..")) << seen.join(" | ").toStdString();
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10000));
    }
    ASSERT_NO_FATAL_FAILURE(RunAPassAndStop());
    EXPECT_EQ(StoredValues(), 1u);
    EXPECT_GE(sim->LogOf("queue 2").size(), 1);
}

// SIGTERM while a unit holds a long backlog: the program ends after the block
// in hand, with its usual stop, and the next start goes on from the first block
// not cleared (stopped again inside the backlog: every value once, in order).
TEST_F(Qox, StopDuringABacklogOf4000BlocksEndsWellAndTheNextStartResumes)
{
    constexpr int kBacklog = 4000;
    Register([](const ServicePlant& p) {
        QList<QByteArray> blocks;
        for (int i = 0; i < kBacklog; ++i)
            blocks << p.Record(float(i), uint32_t(i + 1));
        return blocks;
    });
    Start({"-DB:Plant"});
    {
        CPipeClient desktop("\\\\.\\pipe\\Plant");
        ASSERT_TRUE(desktop.Connect());
        ASSERT_TRUE(ReadUntil(desktop, "Sending configuration OK..")) << seen.join(" | ").toStdString();
        ASSERT_TRUE(sim->WaitForLogged("queue 2", 50, 20000));
        QElapsedTimer stopping;
        stopping.start();
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(12000));
        EXPECT_LT(stopping.elapsed(), 1000);
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const QString db = DbLog();
    EXPECT_TRUE(db.contains(" - Service stopped\r\n")) << db.right(2000).toStdString();
    EXPECT_FALSE(ServiceLog().contains("did not stop in time"));
    const qsizetype cleared = sim->LogOf("queue 2").size();
    EXPECT_LT(cleared, kBacklog);
    EXPECT_EQ(StoredValues(), size_t(cleared));

    Start({"-DB:Plant"});
    ASSERT_TRUE(sim->WaitForLogged("queue 2", cleared + 30, 30000));
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_EQ(process.exitCode(), 0);
    const qsizetype total = sim->LogOf("queue 2").size();
    EXPECT_LT(total, kBacklog);
    const std::vector<double> values = Values();
    ASSERT_EQ(values.size(), size_t(total));
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], double(i)) << i;
}

// SIGTERM while the unit holds its answer back in the middle of an exchange:
// the stop ends that exchange, the program ends within a second with 0 (not
// after the host's wait with "did not stop in time"), and the unit's block is
// neither cleared nor stored; the next start stores it once.
TEST_F(Qox, AStopDuringAHungExchangeEndsWithinASecondWith0AndClearsNothing)
{
    Register({}, {"--qfault", "1=hold"});
    Start({"-DB:Plant"});
    ASSERT_TRUE(sim->WaitForLogged("queue 1", 1, 20000));
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_LT(stopping.elapsed(), 1000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(ServiceLog().contains("did not stop in time")) << ServiceLog().toStdString();
    EXPECT_TRUE(DbLog().contains(" - Service stopped\r\n")) << DbLog().right(2000).toStdString();
    EXPECT_TRUE(sim->LogOf("queue 2").isEmpty());
    EXPECT_EQ(StoredValues(), 0u);

    sim->Release();
    ASSERT_NO_FATAL_FAILURE(RunAPassAndStop());
    EXPECT_EQ(StoredValues(), 1u);
    EXPECT_EQ(sim->LogOf("queue 2 1").size(), 1);
}

// Killed after a commit, before the unit answered the clear: the new start is
// served the same blocks again and stores none of them twice.
TEST_F(Qox, KilledBetweenACommitAndTheClearStoresNothingTwice)
{
    Register([](const ServicePlant& p) {
        return QList<QByteArray>{p.Record(1.0f, 1), p.Record(2.0f, 2), p.Record(3.0f, 3)};
    }, {"--qfault", "2=stall"});
    Start({"-DB:Plant"});
    // The clear is asked (and stalled) only after the block's commit.
    ASSERT_TRUE(sim->WaitUntilLogged([&] { return !sim->LogOf("queue 2").isEmpty() && StoredValues() >= 1; }, 20000));
    ASSERT_EQ(StoredValues(), 1u);
    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    ReplaceSim();
    ASSERT_NO_FATAL_FAILURE(RunAPassAndStop());
    EXPECT_EQ(StoredValues(), 3u);
    EXPECT_EQ(sim->LogOf("queue 2").size(), 3);
}

// A database that cannot be written (a folder stands where its write-ahead log
// must go, which stops root as well as anyone): the service log and standard
// error (the journal under systemd, or a plain file) say so once, with the
// reason, and once more at the stop with the count of passes it lasted;
// nothing is stored and nothing leaves the unit, and the program ends with 0.
TEST_F(Qox, DatabaseThatCannotBeWrittenIsReportedInTheServiceLogAndOnStandardError)
{
    Register();
    const QString log = GetDbFolder() + "/Plant.wqd-wal";
    ASSERT_FALSE(QFileInfo::exists(log));
    ASSERT_TRUE(QDir().mkpath(log));
    const QString stopped = "Db Plant - storing stopped: ";
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "journal" : "a plain file");
        QFile::remove(GetDataFolder() + "/log/JX.log");
        const QString errPath = dir.filePath("stderr.txt");
        QString stream;
        ASSERT_TRUE(ErrorsToFile(errPath, journal, stream));
        Start({"-DB:Plant"}, {stream});
        // The service keeps trying to open the database; it is stopped once it said why it cannot.
        for (int i = 0; i < 400 && !ServiceLog().contains(stopped); ++i)
            QThread::msleep(50);
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(12000));
        EXPECT_EQ(process.exitCode(), 0);

        QFile errFile(errPath);
        ASSERT_TRUE(errFile.open(QIODevice::ReadOnly));
        const QString err = QString::fromLocal8Bit(errFile.readAll());
        for (const auto& [where, text] : {std::pair{"JX.log", ServiceLog()}, std::pair{"standard error", err}}) {
            SCOPED_TRACE(where);
            EXPECT_EQ(text.count(stopped), 1) << text.toStdString();
            EXPECT_EQ(text.count("Db Plant - passes with this error: 1"), 1) << text.toStdString();
            const qsizetype at = text.indexOf(stopped);
            ASSERT_GE(at, 0);
            EXPECT_TRUE(text.mid(at, text.indexOf('\n', at) - at).contains("unable to open database file"))
                << text.toStdString();
        }
        EXPECT_TRUE(err.contains("QOX: " + stopped)) << err.toStdString();
    }
    EXPECT_TRUE(sim->LogOf("queue").isEmpty());
    ASSERT_TRUE(QDir().rmdir(log));
    EXPECT_EQ(StoredValues(), 0u);
}

// Under a service manager the program says when it is ready and when it stops:
// to systemd's notify socket, or in the built-in supervisor's status file.
TEST_F(Qox, ServiceModesReportTheirState)
{
    // systemd: a datagram socket of our own stands for the manager.
    const QString socketPath = dir.filePath("notify");
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(native.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    auto receive = [fd] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 15000) != 1)
            return QByteArray();
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    };

    Register();
    Start({"-DB:Plant"}, {"NOTIFY_SOCKET=" + socketPath});
    QList<QByteArray> messages;
    while (messages.isEmpty() || !messages.last().contains("READY=1")) {
        const QByteArray m = receive();
        ASSERT_FALSE(m.isEmpty()) << "no READY";
        messages << m;
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    while (!messages.last().contains("STOPPING=1")) {
        const QByteArray m = receive();
        ASSERT_FALSE(m.isEmpty()) << "no STOPPING";
        messages << m;
    }
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_EQ(process.exitCode(), 0);
    ::close(fd);
    // The service's start lines come before the worker gives the log its file, so
    // they are dropped; its end lines are kept.
    EXPECT_TRUE(DbLog().contains(" - Exiting...\r\n"));

    // The supervisor reads its status file.
    const QString status = dir.filePath("status");
    Start({"-DB:Plant"}, {"PVX_SUPERVISOR_STATUS=" + status});
    CPipeClient desktop("\\\\.\\pipe\\Plant");
    ASSERT_TRUE(desktop.Connect());
    ASSERT_TRUE(ReadUntil(desktop, kPipeEndMarker));
    QFile running(status);
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    EXPECT_EQ(running.readAll(), "running\n");
    running.close();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_EQ(process.exitCode(), 0);
    QFile stopped(status);
    ASSERT_TRUE(stopped.open(QIODevice::ReadOnly));
    EXPECT_EQ(stopped.readAll(), "stopped\n");
}

// A plain file where the service's log folder must be (which stops root as
// well as anyone): standard error says once which log cannot be written and
// why, and the service collects all the same.
TEST_F(Qox, AnUnwritableLogFolderIsSaidOnStandardErrorAndCollectingGoesOn)
{
    Register();
    const QString logFolder = GetDataFolder() + "/log";
    ASSERT_FALSE(QFileInfo::exists(logFolder));
    {
        QFile plain(logFolder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString errPath = dir.filePath("stderr.txt");
    QString stream;
    ASSERT_TRUE(ErrorsToFile(errPath, false, stream));
    ASSERT_NO_FATAL_FAILURE(RunAPassAndStop({stream}));
    QFile errFile(errPath);
    ASSERT_TRUE(errFile.open(QIODevice::ReadOnly));
    const QString err = QString::fromLocal8Bit(errFile.readAll());
    const QString said = QString("QOX: the log %1/JX.log cannot be written: Not a directory").arg(logFolder);
    EXPECT_EQ(err.count(said), 1) << err.toStdString();
    EXPECT_EQ(StoredValues(), 1u);
    EXPECT_EQ(sim->LogOf("queue 2 1").size(), 1);
}

// The registered file emptied, and the database folder made read-only (the
// service run without root's right to write anywhere, so that the folder's
// mode counts): the line on standard error that says storing stopped names the
// file and says in words what is wrong with it.
TEST_F(Qox, StoringStoppedOnStandardErrorNamesTheFileAndTheReason)
{
    const QString file = GetDbFolder() + "/Plant.wqd";
    struct Case
    {
        const char* label;
        bool readOnlyFolder; // else the file emptied
        QString said;
    };
    const Case cases[] = {
        {"empty file", false, QString("QOX: Db Plant - storing stopped: the file %1 is empty").arg(file)},
        {"read-only folder", true,
         QString("QOX: Db Plant - storing stopped: the folder %1 of the file %2 cannot be written (Permission denied)")
             .arg(GetDbFolder(), file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* suffix : {"", "-wal", "-shm", ".log"})
            QFile::remove(file + suffix);
        Register();
        if (c.readOnlyFolder) {
            ASSERT_TRUE(QFile::setPermissions(GetDbFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // Root's rights that pass over a folder's mode are not handed on.
            process.setChildProcessModifier([] {
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            });
        } else {
            QFile emptied(file);
            ASSERT_TRUE(emptied.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        Start({"-DB:Plant"});
        process.setChildProcessModifier({});
        process.setReadChannel(QProcess::StandardError);
        QString err;
        while (!err.contains(c.said) && process.waitForReadyRead(30000))
            err += QString::fromLocal8Bit(process.readAllStandardError());
        ::kill(pid_t(process.processId()), SIGTERM);
        const bool ended = process.waitForFinished(12000);
        err += QString::fromLocal8Bit(process.readAllStandardError());
        QFile::setPermissions(GetDbFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(ended);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(err.count(c.said), 1) << err.toStdString();
        EXPECT_EQ(err.count("storing stopped"), 1) << err.toStdString();
        EXPECT_TRUE(sim->LogOf("queue").isEmpty());
        if (!c.readOnlyFolder) {
            // Every line of the database log has its time stamp, also the
            // database layer's own message about the empty file.
            const QStringList lines = DbLog().split("\r\n", Qt::SkipEmptyParts);
            const QRegularExpression stamp("^\\d{4}/\\d\\d/\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\(\\d{3}\\) - ");
            EXPECT_FALSE(lines.filter(" is empty. It is not opened and is left as it is.").isEmpty());
            for (const QString& line : lines)
                EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        }
    }
}

// The lock goes with the plant file, not with the data folder: a service
// started from another data folder (another account's, another HOME's) whose
// db.ini names the same file, by its path or through a symbolic link, under
// a name of its own, is refused as one of the same folder is. The first one
// killed, that second data folder collects the file.
TEST_F(Qox, AServiceFromAnotherDataFolderNamingTheSameFileIsRefused)
{
    Register();
    const QString file = GetDbFolder() + "/Plant.wqd";
    // A file its group may write: so may the group take its lock.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    Start({"-DB:Plant"});
    {
        CPipeClient desktop("\\\\.\\pipe\\Plant");
        ASSERT_TRUE(desktop.Connect());
        ASSERT_TRUE(ReadUntil(desktop, kPipeEndMarker)) << seen.join(" | ").toStdString();
    }
    struct stat lockFile {};
    ASSERT_EQ(::stat(QFile::encodeName(GetDbFolder() + "/.Plant.wqd.QOX.lock").constData(), &lockFile), 0);
    EXPECT_EQ(lockFile.st_mode & 0777, 0660u);
    const qsizetype asked = sim->LogOf("queue 1").size();
    struct Case
    {
        const char* label;
        bool link;
    };
    const Case cases[] = {{"the same path", false}, {"through a symbolic link", true}};
    QString lastHome;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The other data folder as its own start-up makes it, its db.ini naming the file.
        const QString home = dir.filePath(c.link ? "other-link" : "other-path");
        lastHome = home;
        platform::SetCommonAppDataOverride(home + "/PVX2014");
        ResetDataFolderForTests();
        ASSERT_TRUE(QDir().mkpath(GetDbFolder()));
        QString named = file;
        if (c.link) {
            named = home + "/plant-link.wqd";
            ASSERT_TRUE(QFile::link(file, named));
        }
        {
            DB_SQLite entry("Same", &sink);
            entry.SetDbFilePath(named);
            ASSERT_TRUE(entry.SaveSettings());
        }
        platform::SetCommonAppDataOverride(dir.path() + "/PVX2014");
        ResetDataFolderForTests();

        QProcessEnvironment env = process.processEnvironment();
        env.insert("XDG_DATA_HOME", home);
        Refusal second;
        ASSERT_NO_FATAL_FAILURE(RunRefused(env, {"-DB:Same"}, second));
        EXPECT_EQ(second.status, QProcess::NormalExit);
        EXPECT_EQ(second.code, kExitAlreadyCollected);
        const QString& err = second.err;
        const QString said =
            QString("QOX: DB 'Same' is collected already by process %1 (%2 -DB:Plant); this service ends")
                .arg(process.processId())
                .arg(QStringLiteral(PVX_QOX));
        EXPECT_TRUE(err.contains(said)) << err.toStdString();
        EXPECT_EQ(sim->LogOf("queue 1").size(), asked);
    }

    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    QProcessEnvironment env = process.processEnvironment();
    env.insert("XDG_DATA_HOME", lastHome);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PVX_QOX), {"-DB:Same"});
    ASSERT_TRUE(process.waitForStarted(10000));
    {
        CPipeClient desktop("\\\\.\\pipe\\Same");
        ASSERT_TRUE(desktop.Connect());
        seen.clear();
        ASSERT_TRUE(ReadUntil(desktop, kPipeEndMarker)) << seen.join(" | ").toStdString();
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(12000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(StoredValues(), 1u);
}

// A database on a server is kept by a named lock of the server: a second
// service from another data folder whose db.ini names the same database is
// refused; once the first is killed the server has dropped its lock, and the
// second data folder's service runs.
TEST_F(Qox, AServerDatabaseIsCollectedByOneServiceWhereverItIsStarted)
{
    dbtest::MariaDbServer& server = dbtest::SharedMariaDb();
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    const QString name = QStringLiteral("qox_lock_%1").arg(::getpid());
    ASSERT_TRUE(server.Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(name)));
    const QString otherHome = dir.filePath("other");
    // Each data folder registers the database as the program's dialog would.
    for (const QString& home : {dir.path(), otherHome}) {
        platform::SetCommonAppDataOverride(home + "/PVX2014");
        ResetDataFolderForTests();
        ASSERT_TRUE(QDir().mkpath(GetDbFolder()));
        DB_MySql entry(name, &sink);
        entry.Server = dbtest::TestServerName();
        entry.User = QString::fromLatin1(dbtest::kTestUser);
        entry.Password = QString::fromLatin1(dbtest::kTestPassword);
        ASSERT_TRUE(entry.SaveSettings());
    }
    platform::SetCommonAppDataOverride(dir.path() + "/PVX2014");
    ResetDataFolderForTests();
    // The data folder of a home, as this one's lies in dir.
    const QString below = GetDataFolder().mid(dir.path().size());
    const auto logOf = [&](const QString& home) { return ReadUtf16(home + below + "/log/JX.log"); };
    const auto runs = [&](const QString& home) {
        QElapsedTimer waited;
        waited.start();
        while (!logOf(home).contains(" - Start WorkerThread\r\n") && waited.elapsed() < 30000)
            QThread::msleep(20);
        return logOf(home).contains(" - Start WorkerThread\r\n");
    };

    Start({"-DB:" + name});
    ASSERT_TRUE(runs(dir.path())) << logOf(dir.path()).toStdString();
    QProcessEnvironment env = process.processEnvironment();
    env.insert("XDG_DATA_HOME", otherHome);
    Refusal refusal;
    ASSERT_NO_FATAL_FAILURE(RunRefused(env, {"-DB:" + name}, refusal));
    EXPECT_EQ(refusal.code, kExitAlreadyCollected);
    const QString& err = refusal.err;
    EXPECT_TRUE(err.contains(QString("QOX: DB '%1' is collected already by another process; this service ends")
                                 .arg(name)))
        << err.toStdString();

    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    QFile::remove(otherHome + below + "/log/JX.log");
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(PVX_QOX), {"-DB:" + name});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(runs(otherHome)) << logOf(otherHome).toStdString();
    ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(logOf(otherHome).contains("is collected already")) << logOf(otherHome).toStdString();
    server.Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
}

// A second service for a database that one collects already ends at once
// with its own exit code, naming the process that holds it, and asks no unit.
// The first one killed, the next start collects as usual: the kernel dropped
// its lock with it.
TEST_F(Qox, ASecondServiceOnOneDatabaseIsRefusedAndAKilledOneBlocksNoLaterStart)
{
    Register();
    Start({"-DB:Plant"});
    {
        CPipeClient desktop("\\\\.\\pipe\\Plant");
        ASSERT_TRUE(desktop.Connect());
        ASSERT_TRUE(ReadUntil(desktop, kPipeEndMarker)) << seen.join(" | ").toStdString();
    }
    const qsizetype asked = sim->LogOf("queue 1").size();
    Refusal second;
    ASSERT_NO_FATAL_FAILURE(RunRefused(process.processEnvironment(), {"-DB:Plant"}, second));
    EXPECT_EQ(second.status, QProcess::NormalExit);
    EXPECT_EQ(second.code, kExitAlreadyCollected);
    const QString& err = second.err;
    const QString said = QString("QOX: DB 'Plant' is collected already by process %1 (%2 -DB:Plant); this service ends")
                             .arg(process.processId())
                             .arg(QStringLiteral(PVX_QOX));
    EXPECT_TRUE(err.contains(said)) << err.toStdString();
    EXPECT_TRUE(ServiceLog().contains(said.mid(5) + "\r\n")) << ServiceLog().toStdString();
    EXPECT_EQ(sim->LogOf("queue 1").size(), asked);

    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(RunAPassAndStop());
    EXPECT_EQ(StoredValues(), 1u);
}

} // namespace
