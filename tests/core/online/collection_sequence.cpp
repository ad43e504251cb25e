/*
 * Drives CollectionSequence through starting and stopping data collection with a fake service
 * manager, a fake pipe and a real database in a temporary folder. Each table row arranges the
 * fake, runs one mode through the fixture's Run and states the outcome: the lines reported, the
 * lock left in the database, whether the service is still installed and, for a start, the order of
 * service calls. Run collects lines and pending marks in the fixture, where the loops compare
 * them. Two further tests cover a lock that cannot be written and a missing database.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "online/CollectionSequence.h"
#include "online/CollectorService.h"
#include "platform/ServiceManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::ServiceConfig;
namespace ServiceError = platform::ServiceError;
namespace ServiceState = platform::ServiceState;

// A service manager whose steps do what the case says.
class FakeServices : public platform::ServiceManager
{
public:
    // With a code of 0 the step succeeds; another value makes it fail with that code.
    uint32_t reachCode = 0;
    uint32_t installCode = 0;
    uint32_t launchCode = 0;
    uint32_t removeCode = 0;
    bool comesUp = true;   // running once launched
    bool stopsOnRequest = true;
    bool installed = false;
    bool automatic = false;
    ServiceConfig config;
    // Nothing moves a pending state on. With comesUp or stopsOnRequest false the service therefore
    // stays pending, and the sequence runs into its time limit.
    int state = ServiceState::Stopped;
    // A step is noted before it can fail, so a failed one is listed too: the row "create fails"
    // expects {"install"}.
    QStringList steps;

    QString BackendName() const override { return QStringLiteral("fake"); }
    bool Reach(uint32_t& code) override { return Fails(reachCode, code); }
    bool Exists(const QString&) override { return installed; }
    // Overwrites a service that is already there, which the row "someone else's exists" relies on,
    // and puts automatic start back to off.
    bool Install(const QString&, const ServiceConfig& c, uint32_t& code) override
    {
        steps << QStringLiteral("install");
        if (!Fails(installCode, code))
            return false;
        installed = true;
        automatic = false;
        config = c;
        return true;
    }
    bool ReadConfig(const QString&, ServiceConfig& c) override
    {
        c = config;
        return installed;
    }
    // Leaves the notice when automatic start is asked for. Its row expects the notice after "Start
    // service" and before the pipe lines, so the sequence must set the start type between the two.
    bool SetStartType(const QString&, bool a, uint32_t&) override
    {
        automatic = a;
        if (a && !startNotice.isEmpty())
            SetNotice(startNotice);
        return true;
    }
    QString startNotice; // left by automatic start, as lingering refused leaves one
    bool Launch(const QString&, uint32_t& code) override
    {
        steps << QStringLiteral("launch");
        if (!Fails(launchCode, code))
            return false;
        state = comesUp ? ServiceState::Running : ServiceState::StartPending;
        return true;
    }
    // A stopped service answers NotActive and false. The row "installed, not running" still
    // expects a successful stop, so this answer must not end the sequence.
    bool RequestStop(const QString&, uint32_t& code) override
    {
        steps << QStringLiteral("stop");
        if (state == ServiceState::Stopped) {
            code = ServiceError::NotActive;
            return false;
        }
        state = stopsOnRequest ? ServiceState::Stopped : ServiceState::StopPending;
        return true;
    }
    // The state is filled in even when nothing is installed; the return value tells the
    // difference.
    bool State(const QString&, int& s) override
    {
        s = state;
        return installed;
    }
    bool Remove(const QString&, uint32_t& code) override
    {
        steps << QStringLiteral("remove");
        if (!Fails(removeCode, code))
            return false;
        installed = false;
        return true;
    }
    // Returns at once, so waits that go through it cost no time.
    void Pause(int) override {}

private:
    // Returns true when the wanted code is 0, that is, when the step succeeds, and so its callers
    // leave on false. With launchCode 0x420 it sets code to 0x420 and returns false.
    static bool Fails(uint32_t wanted, uint32_t& code)
    {
        code = wanted;
        return wanted == 0;
    }
};

class FakePipe : public ICollectionPipe
{
public:
    FakePipe(bool connects, QStringList messages) : m_connects(connects), m_messages(std::move(messages)) {}
    bool Connect() override { return m_connects; }
    // Hands out the messages in order; once they are used up, false stands for the end of the
    // pipe.
    bool ReadMessage(QString& text) override
    {
        if (m_messages.isEmpty())
            return false;
        text = m_messages.takeFirst();
        return true;
    }
    QString GetErrorText() const override { return QStringLiteral("Could not connect to pipe server"); }

private:
    bool m_connects;
    QStringList m_messages;
};

const QString kDashes(49, u'-');
const QString kProgram = QStringLiteral("/opt/pvx/QOX");

class Sequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath("Plant.wqd")));
        ASSERT_TRUE(db.SetOnlineDb(1)); // the info row that holds the lock
        program = dir.filePath("QOX");
        QFile file(program);
        // Opening for writing creates the file. An empty one will do, since the sequence looks for
        // the program and the fake never runs it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The defaults describe a run with nothing in its way, so a row names just what differs, as in
    // {.right = false}.
    struct Setup
    {
        bool right = true;
        bool program = true;
        bool pipeConnects = true;
        // The second message is the closing marker. With it the sequence reports the communication
        // as finished; the marker itself does not appear as a JX line.
        QStringList messages{QStringLiteral("Db Connecting.."), QStringLiteral("#!exit!#")};
    };

    bool Run(int mode, const Setup& setup)
    {
        // Emptied for each run, because a test calls Run once per row and compares complete lists.
        lines.clear();
        marks.clear();
        CollectionSequence sequence(&db, services, [this](const QString& line) { lines << line; });
        sequence.SetRightCheck([&] { return setup.right; });
        sequence.SetProgramPath(setup.program ? program : dir.filePath("missing/QOX"));
        // The maker captures setup by reference, which holds because the sequence ends with this
        // call.
        sequence.SetPipeMaker([&](const QString& name) {
            pipeName = name;
            return std::make_unique<FakePipe>(setup.pipeConnects, setup.messages);
        });
        sequence.SetPendingMark([this](int m) { marks << m; });
        sequence.SetStartWait(30);
        services.SetStopTimeout(30);
        return sequence.Run(mode);
    }
    QString Lock()
    {
        // If a read fails and leaves the text alone, the comparison shows <unread> and not an
        // empty, free lock.
        QString lock = QStringLiteral("<unread>");
        db.ReadOnlineLock(lock);
        return lock;
    }

    QTemporaryDir dir;
    dbtest::RecordingSink sink;
    // Declared after dir and sink, so it is destroyed before the sink it reports to and the folder
    // its file is in.
    DB_SQLite db{QStringLiteral("Plant"), &sink};
    QString program;
    FakeServices services;
    QStringList lines;
    QList<int> marks;
    QString pipeName;
};

TEST_F(Sequence, StartStepsAndTheirFailures)
{
    const QString me = GetLocalComputerName();
    // The loop below puts the program path in for %1. The line shows quotes around Plant, while
    // the stored argument is -DB:Plant without them.
    const QString commandLine = QStringLiteral("\"%1\" -DB:\"Plant\"");
    const QStringList checks{"Checking DB", "Checking user rights", "Checking if exist QOX.exe",
                             "Checking service rights"};
    const QStringList upToStart = checks + QStringList{"Lock DB", "Create service", commandLine, "Start service"};
    const QStringList pipeRead{"Trying connect to JX", "Communication PVX <-> JX began", "JX: Db Connecting..",
                               "Communications PVX <-> JX has been finished", kDashes,
                               "Data collection has been start"};
    struct Case
    {
        const char* label;
        Setup setup;
        std::function<void(FakeServices&)> arrange;
        bool result;
        QStringList lines;
        QString lock;        // afterwards; "me" for this computer
        bool installed;      // afterwards
        QStringList steps;   // of the fake, in order
    };
    // The settings the sequence itself would install with. A service found with them is launched
    // without a new install.
    const ServiceConfig ours = CollectionSequence::ServiceFor(program, "VelkoJX_Plant", "Plant");
    // How much a failed start undoes depends on the step. After a failed create or launch the lock
    // stays, after a failed launch the service too. A service that does not come up is stopped and
    // deleted and the lock freed, but if it does not stop either, both stay. A failing pipe is
    // reported and the start still succeeds. Codes are shown in hexadecimal, so 0x420 reads 420.
    // Texts are compared letter for letter, so the spelling here must match the sequence's.
    const Case cases[] = {
        {"no right", {.right = false}, {}, false,
         {"Checking DB", "Checking user rights", "Access denied! Insufficient access rights."}, "", false, {}},
        {"program missing", {.program = false}, {}, false,
         {"Checking DB", "Checking user rights", "Checking if exist QOX.exe", "File %1 not found!"}, "", false, {}},
        {"manager refuses access", {}, [](FakeServices& s) { s.reachCode = ServiceError::AccessDenied; }, false,
         checks + QStringList{"Windows account allowed to create or run service. Run PVX as Administrator or "
                              "contact your network administrator."},
         "", false, {}},
        {"manager fails otherwise", {}, [](FakeServices& s) { s.reachCode = 0x57; }, false,
         checks + QStringList{"Check service reghts error 57"}, "", false, {}},
        {"new service", {}, {}, true, upToStart + pipeRead, "me", true, {"install", "launch"}},
        {"ours exists already", {}, [&](FakeServices& s) { s.installed = true; s.config = ours; }, true,
         upToStart + pipeRead, "me", true, {"launch"}},
        {"someone else's exists", {},
         [](FakeServices& s) {
             s.installed = true;
             s.config.program = "/usr/bin/other";
             s.config.arguments = QStringList{"-DB:Plant"};
         },
         true, upToStart + pipeRead, "me", true, {"install", "launch"}},
        {"create fails", {}, [](FakeServices& s) { s.installCode = 0x20; }, false,
         checks + QStringList{"Lock DB", "Create service", commandLine, "Create service error 20"}, "me", false,
         {"install"}},
        {"start fails", {}, [](FakeServices& s) { s.launchCode = 0x420; }, false,
         upToStart + QStringList{"Start service error 420"}, "me", true, {"install", "launch"}},
        {"does not come up", {}, [](FakeServices& s) { s.comesUp = false; }, false,
         upToStart + QStringList{"Timeout JX service start", "Stop service", "Delete service", "Unlock DB"}, "",
         false, {"install", "launch", "stop", "remove"}},
        {"does not come up nor stop", {},
         [](FakeServices& s) {
             s.comesUp = false;
             s.stopsOnRequest = false;
         },
         false, upToStart + QStringList{"Timeout JX service start", "Stop service", "Stop service error 41D"}, "me",
         true, {"install", "launch", "stop"}},
        {"automatic start only until log-out", {},
         [](FakeServices& s) { s.startNotice = "Lingering for user u was refused (loginctl enable-linger: no)"; },
         true, upToStart + QStringList{"Lingering for user u was refused (loginctl enable-linger: no)"} + pipeRead,
         "me", true, {"install", "launch"}},
        {"pipe not usable", {.pipeConnects = false}, {}, true,
         upToStart + QStringList{"Trying connect to JX",
                                 "Communication PVX <-> JX error: Could not connect to pipe server", kDashes,
                                 "Data collection has been start"},
         "me", true, {"install", "launch"}},
        {"pipe ends without marker", {.messages = {"Db Connecting.."}}, {}, true,
         upToStart + QStringList{"Trying connect to JX", "Communication PVX <-> JX began", "JX: Db Connecting..",
                                 kDashes, "Data collection has been start"},
         "me", true, {"install", "launch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture lives through the whole loop, so each row needs a fresh fake and an emptied
        // lock; otherwise the service left by one row would change the next.
        services = FakeServices();
        ASSERT_TRUE(db.SetOnlineLock(QString()));
        if (c.arrange)
            c.arrange(services);
        EXPECT_EQ(Run(CollectionSequence::kModeStart, c.setup), c.result);
        QStringList expected = c.lines;
        // The line that begins with "File" belongs to the missing program and gets the missing
        // path; the command line gets the path of the file made in SetUp.
        for (QString& line : expected)
            line = line.replace("%1", line.startsWith("File") ? dir.filePath("missing/QOX") : program);
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(Lock(), c.lock == "me" ? me : c.lock);
        EXPECT_EQ(services.installed, c.installed);
        EXPECT_EQ(services.steps, c.steps);
        if (c.installed) {
            EXPECT_EQ(services.config.program, program);
            EXPECT_EQ(services.config.arguments, QStringList{"-DB:Plant"});
            EXPECT_EQ(services.config.displayName, "VelkoJX_Plant");
        }
        // A service that did not come up is never left to start by itself.
        if (c.label == std::string("does not come up")) {
            // Holds because automatic start is asked for after the service runs, not at install.
            EXPECT_FALSE(services.automatic);
        }
        // The mark is set once the lock step is reached. A run that ends in the checks before it
        // leaves none.
        EXPECT_EQ(marks, c.lines.contains("Lock DB") ? QList<int>{1} : QList<int>{});
    }
    // Not cleared between rows, so this is the name from the last row that asked for a pipe. It is
    // the database name behind the pipe prefix.
    EXPECT_EQ(pipeName, "\\\\.\\pipe\\Plant");
}

TEST_F(Sequence, StopStepsAndTheirFailures)
{
    const QStringList checks{"Checking user rights", "Checking if exist QOX.exe", "Checking service rights"};
    const QStringList done{"Unlock DB", "Unlock K2316 unit(s)", kDashes, "Data collection has been stop"};
    struct Case
    {
        const char* label;
        Setup setup;
        std::function<void(FakeServices&)> arrange;
        bool result;
        QStringList lines;
        bool unlocked;
        bool installed;
    };
    // Kept apart so that the rows for a failing stop and a failing delete can start from it and
    // change one setting more.
    auto running = [](FakeServices& s) {
        s.installed = true;
        s.state = ServiceState::Running;
    };
    // The lock is freed only after the service has been stopped and deleted: if either fails, the
    // run ends there with the lock still held. A service that is missing or not running counts as
    // stopped, and the run goes on to the end.
    const Case cases[] = {
        {"no right", {.right = false}, running, false, {"Checking user rights",
                                                         "Access denied! Insufficient access rights."},
         false, true},
        {"running", {}, running, true, checks + QStringList{"Stop service", "Delete service"} + done, true, false},
        {"never installed", {}, {}, true, checks + QStringList{"Stop service", "Delete service"} + done, true, false},
        {"installed, not running", {}, [](FakeServices& s) { s.installed = true; }, true,
         checks + QStringList{"Stop service", "Delete service"} + done, true, false},
        {"does not stop in time", {},
         [&](FakeServices& s) {
             running(s);
             s.stopsOnRequest = false;
         },
         false, checks + QStringList{"Stop service", "Stop service error 41D"}, false, true},
        {"delete fails", {},
         [&](FakeServices& s) {
             running(s);
             s.removeCode = 0x430;
         },
         false, checks + QStringList{"Stop service", "Delete service", "Delete service error 430"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        services = FakeServices();
        // Held by this computer beforehand, so a row can show whether the stop frees it.
        ASSERT_TRUE(db.SetOnlineLock(GetLocalComputerName()));
        if (c.arrange)
            c.arrange(services);
        EXPECT_EQ(Run(CollectionSequence::kModeStop, c.setup), c.result);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(Lock(), c.unlocked ? QString() : GetLocalComputerName());
        EXPECT_EQ(services.installed, c.installed);
        // Stopping sets mark 2, and not before the checks have passed.
        EXPECT_EQ(marks, c.lines.contains("Stop service") ? QList<int>{2} : QList<int>{});
    }
}

TEST_F(Sequence, ALockThatCannotBeWrittenEndsTheStartBeforeAnyService)
{
    // Removes the info row that SetUp made for the lock, so writing the lock has nothing to
    // update.
    ASSERT_EQ(dbtest::Exec(dir.filePath("Plant.wqd"), "DELETE FROM Tbl_Info;"), QString());
    EXPECT_FALSE(Run(CollectionSequence::kModeStart, {}));
    // Compares just the end, as the lines of the checks before it are covered by the table above.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"Lock DB", "Lock DB error"}));
    EXPECT_TRUE(services.steps.isEmpty());
    EXPECT_FALSE(services.installed);
}

TEST_F(Sequence, WithoutDatabaseNothingHappens)
{
    for (int mode : {CollectionSequence::kModeStart, CollectionSequence::kModeStop}) {
        QStringList seen;
        // Without a database both modes have to return false with the error as their last line,
        // before they touch the service manager.
        CollectionSequence sequence(nullptr, services, [&](const QString& line) { seen << line; });
        EXPECT_FALSE(sequence.Run(mode));
        EXPECT_EQ(seen.last(), "#PVX: DB error ..");
        EXPECT_TRUE(services.steps.isEmpty());
    }
    // The opening lines come from a static function and not from Run, which is why the tables
    // above do not list them. 1 gives the wording for a start, 2 that for a stop.
    EXPECT_EQ(CollectionSequence::OpeningLines(1), (QStringList{"Starting data collection", kDashes, "Please wait .."}));
    EXPECT_EQ(CollectionSequence::OpeningLines(2), (QStringList{"Stopping data collection", kDashes, "Please wait .."}));
}

} // namespace
