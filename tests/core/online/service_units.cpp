/*
 * Exercises the systemd back end without changing real services: each SystemdServices object works
 * on a temporary directory and hands its systemctl calls to a fake runner. The tests compare what
 * comes back, namely unit names, file texts, argument lists, result codes and notices, with fixed
 * expectations. FakeSystemctl records the calls and plays out a script of unit states, while
 * CountingSystemd replaces the pause between polls, so stop sequences run without sleeping. A real
 * systemd tool is started only to verify unit files, and only where it is installed. The last test
 * picks the back end through an environment variable and puts the old value back.
 */
#include "online/CollectionSequence.h"
#include "platform/ServiceManager.h"
#include "platform/SystemdServices.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using platform::ServiceConfig;
using platform::SystemdServices;

// Part of the ExecStart line, so the golden unit files hold this path too and must change together
// with it. It need not exist, because the fake never starts it.
const QString kProgram = QStringLiteral("/opt/pvx/QOX");

// A fixture that cannot be opened gives a null string, so the comparison with the generated text
// fails instead of being skipped.
QString Golden(const char* label)
{
    QFile file(QStringLiteral(PVX_ONLINE_FIXTURES "/units/%1.service").arg(QLatin1String(label)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Stands in for systemctl: records each argument list, answers ActiveState
// from a script of values.
struct FakeSystemctl
{
    std::vector<QStringList> calls;
    QStringList states; // answers to "show -p ActiveState", in turn; the last one repeats
    // Counts from zero. A call is recorded before this check, so the failing one is in the list as
    // well, and -1 can match no call.
    int failOn = -1;    // index of the call that exits 1

    // The runner keeps a pointer to this object, so the fake must outlive every SystemdServices
    // that uses it and must not be moved. Runners taken from one fake share its call list and
    // state script.
    platform::ServiceProcessRunner Runner()
    {
        return [this](const QStringList& args, QString& output) {
            calls.push_back(args);
            if (int(calls.size()) - 1 == failOn)
                return 1;
            if (args.contains(QStringLiteral("ActiveState"))) {
                // With no script a unit counts as stopped, which lets tests that don't care about
                // states leave the list empty.
                const QString state = states.isEmpty() ? QStringLiteral("inactive") : states.front();
                // The last entry stays: "active", "deactivating", "inactive" answers in that order
                // and then "inactive" for good, while a single entry is a state that never
                // changes.
                if (states.size() > 1)
                    states.pop_front();
                output = QStringLiteral("ActiveState=") + state + u'\n';
            } else if (args.contains(QStringLiteral("Version"))) {
                output = QStringLiteral("Version=252\n");
            }
            return 0;
        };
    }
};

// Counts pauses instead of waiting.
class CountingSystemd : public SystemdServices
{
public:
    using SystemdServices::SystemdServices;
    void Pause(int) override { ++pauses; }
    int pauses = 0;
};

} // namespace

TEST(SystemdUnits, NamesAndTextsFollowSystemdsEscaping)
{
    struct Case
    {
        // Also the name of the golden file: "blank" is compared with units/blank.service.
        const char* label;
        QString db;
        QString unitName;
    };
    // Escaping goes by UTF-8 byte, not by character: the first letter of the last row is the two
    // bytes c4 8c and becomes \xc4\x8c, while plain letters and the underscore stay as they are.
    const Case cases[] = {
        {"blank", QStringLiteral("Plant A"), QStringLiteral("VelkoJX_Plant\\x20A.service")},
        {"percent", QStringLiteral("100%"), QStringLiteral("VelkoJX_100\\x25.service")},
        {"dollar", QStringLiteral("Cost$"), QStringLiteral("VelkoJX_Cost\\x24.service")},
        {"quote", QStringLiteral("Say \"hi\""), QStringLiteral("VelkoJX_Say\\x20\\x22hi\\x22.service")},
        {"backslash", QStringLiteral("back\\slash"), QStringLiteral("VelkoJX_back\\x5cslash.service")},
        {"letters", QStringLiteral("Čerpadlo Žilina"),
         QStringLiteral("VelkoJX_\\xc4\\x8cerpadlo\\x20\\xc5\\xbdilina.service")},
    };
    // Where the tool is missing, only the verify step drops out; the other checks of each row
    // still run.
    const bool canVerify = !QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString service = QStringLiteral("VelkoJX_") + c.db;
        EXPECT_EQ(SystemdServices::UnitName(service), c.unitName);
        const ServiceConfig config = CollectionSequence::ServiceFor(kProgram, service, c.db);
        const QString text = SystemdServices::UnitText(config);
        EXPECT_EQ(text, Golden(c.label));
        // What systemd would hand the program: exactly our two words.
        const QString exec = text.section(QStringLiteral("ExecStart="), 1).section(u'\n', 0, 0);
        // Splitting has to undo the quoting of the unit text: "-DB:Plant A" must come back as one
        // word, or the program would get the database name in pieces.
        EXPECT_EQ(SystemdServices::SplitWords(exec), (QStringList{kProgram, QStringLiteral("-DB:") + c.db}));

        FakeSystemctl systemctl;
        SystemdServices units(dir.path(), systemctl.Runner());
        uint32_t code = 0;
        ASSERT_TRUE(units.CreateCollectorService(service, config, code));
        ServiceConfig back;
        // Reads the command back from the unit created just above, so writer and reader must agree
        // on the escaping of every row.
        ASSERT_TRUE(units.ReadConfig(service, back));
        EXPECT_TRUE(back.SameCommand(config));
        EXPECT_EQ(back.displayName, service);
        if (canVerify) {
            // systemd checks the program too: one that exists stands in for ours.
            QTemporaryDir verifyDir;
            // A directory of its own keeps this variant, which names another program, apart from
            // the unit checked above.
            SystemdServices checked(verifyDir.path(), systemctl.Runner());
            const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
            ASSERT_TRUE(checked.Install(service, CollectionSequence::ServiceFor(program, service, c.db), code));
            QProcess verify;
            verify.start(QStringLiteral("systemd-analyze"),
                         {QStringLiteral("verify"), checked.UnitPath(service)});
            // Also false when the process could not be started, so the exit code is read only
            // after a completed run.
            ASSERT_TRUE(verify.waitForFinished(30000));
            EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().toStdString();
        }
    }
    // A name past systemd's limit is still one valid unit name.
    const QString longName = SystemdServices::UnitName(QStringLiteral("VelkoJX_") + QString(300, u'é'));
    // Escaped in full, each of the 300 letters would take two bytes of four characters, 2400 in
    // all, so the name has to be shortened.
    EXPECT_LE(longName.size(), 255);
    EXPECT_TRUE(longName.startsWith(QStringLiteral("VelkoJX_")));
}

// The rows form a sequence over one directory: "create" writes the unit that the following rows
// need, "delete" removes it, and the last two rows rely on its absence. Reordering them changes
// the expected results.
TEST(SystemdUnits, EveryOperationCallsSystemctlWithItsArgumentList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString service = QStringLiteral("VelkoJX_Plant A");
    const QString unit = QStringLiteral("VelkoJX_Plant\\x20A.service");
    const QString user = QStringLiteral("--user");
    const ServiceConfig config = CollectionSequence::ServiceFor(kProgram, service, QStringLiteral("Plant A"));

    struct Case
    {
        const char* label;
        std::function<bool(CountingSystemd&, uint32_t&)> operation;
        QStringList states;
        bool result;
        // Independent of the result: stopping a stopped unit or deleting an absent one succeeds,
        // yet the code tells why there was nothing to do.
        uint32_t code;
        std::vector<QStringList> calls;
    };
    // The state query as it must appear each time. In the "stop" row the first one answers
    // "active", so a stop is sent without blocking; the next two answer "deactivating" and
    // "inactive", which ends the polling.
    const QStringList show{user, "show", "-p", "ActiveState", unit};
    const Case cases[] = {
        {"access", [](CountingSystemd& s, uint32_t& code) { return s.CheckScmAccess(code); }, {}, true, 0,
         {{user, "show", "-p", "Version"}}},
        {"create", [&](CountingSystemd& s, uint32_t& code) { return s.CreateCollectorService(service, config, code); },
         {}, true, 0, {{user, "daemon-reload"}}},
        {"start", [&](CountingSystemd& s, uint32_t& code) { return s.StartCollectorService(service, code); }, {}, true,
         0, {{user, "enable", unit}, {user, "start", unit}}},
        {"query", [&](CountingSystemd& s, uint32_t&) { return s.IsServiceRunning(service); }, {"active"}, true, 0,
         {show}},
        {"stop", [&](CountingSystemd& s, uint32_t& code) { return s.StopCollectorService(service, code); },
         {"active", "deactivating", "inactive"}, true, 0,
         {{user, "disable", unit}, show, {user, "stop", "--no-block", unit}, show, show}},
        {"stop when not running", [&](CountingSystemd& s, uint32_t& code) { return s.StopCollectorService(service, code); },
         {"inactive"}, true, platform::ServiceError::NotActive, {{user, "disable", unit}, show}},
        {"delete", [&](CountingSystemd& s, uint32_t& code) { return s.DeleteCollectorService(service, code); },
         {"inactive"}, true, 0, {show, {user, "disable", unit}, {user, "daemon-reload"}}},
        {"delete again", [&](CountingSystemd& s, uint32_t& code) { return s.DeleteCollectorService(service, code); },
         {}, true, platform::ServiceError::NoSuchService, {}},
        {"start without unit", [&](CountingSystemd& s, uint32_t& code) { return s.StartCollectorService(service, code); },
         {}, false, platform::ServiceError::NoSuchService, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fake and a fresh service object for each row, so only the unit files carry over.
        FakeSystemctl systemctl;
        systemctl.states = c.states;
        CountingSystemd units(dir.path(), systemctl.Runner());
        uint32_t code = 0;
        EXPECT_EQ(c.operation(units, code), c.result);
        EXPECT_EQ(code, c.code);
        // Compares order and number too, so an extra poll or a swapped disable and stop fails the
        // row.
        EXPECT_EQ(systemctl.calls, c.calls);
    }
}

// A user unit stops at log-out unless the user lingers: automatic start asks
// loginctl for it, and a refusal is a notice for the log, not a failed start.
TEST(SystemdUnits, AutomaticStartAsksForLingeringAndSaysWhenItIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString service = QStringLiteral("VelkoJX_Plant");
    struct Case
    {
        const char* label;
        QString linger;  // the show-user answer
        int enableExit;  // of enable-linger
        QString refusal; // its output
        // One call when the user lingers already, two when lingering has to be requested, whether
        // or not it is granted.
        int loginctlCalls;
        QStringList notice; // texts the notice holds; empty: no notice
    };
    const Case cases[] = {
        {"lingers already", "Linger=yes\n", 0, "", 1, {}},
        {"granted", "Linger=no\n", 0, "", 2, {}},
        {"refused", "Linger=no\n", 1, "Could not enable linger: Access denied\n", 2,
         {"Lingering for user ", "was refused", "Access denied", "stops at log-out"}},
        {"refused without a word", "Linger=no\n", 4, "", 2, {"exit code 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeSystemctl systemctl;
        std::vector<QStringList> loginctlCalls;
        auto loginctl = [&](const QStringList& args, QString& output) {
            loginctlCalls.push_back(args);
            if (args.value(0) == "show-user") {
                output = c.linger;
                return 0;
            }
            output = c.refusal;
            return c.enableExit;
        };
        CountingSystemd units(dir.path(), systemctl.Runner(), loginctl);
        uint32_t code = 0;
        // The unit of the previous row is still in the directory, so from the second row on this
        // also checks that creating over an existing unit succeeds.
        ASSERT_TRUE(units.CreateCollectorService(service, CollectionSequence::ServiceFor(kProgram, service, "Plant"), code));
        EXPECT_TRUE(units.StartCollectorService(service, code));
        // Must end the test on a mismatch, since the lines below index into the list.
        ASSERT_EQ(int(loginctlCalls.size()), c.loginctlCalls);
        EXPECT_EQ(loginctlCalls[0].value(0), "show-user");
        if (c.loginctlCalls > 1) {
            EXPECT_EQ(loginctlCalls[1].value(0), "enable-linger");
        }
        // A user name, the same in both calls.
        EXPECT_FALSE(loginctlCalls[0].value(1).isEmpty());
        EXPECT_EQ(loginctlCalls.back().value(1), loginctlCalls[0].value(1));
        const QString notice = units.TakeNotice();
        EXPECT_EQ(notice.isEmpty(), c.notice.isEmpty()) << notice.toStdString();
        // Only fragments are compared, because the user name in the notice depends on the machine.
        for (const QString& part : c.notice)
            EXPECT_TRUE(notice.contains(part)) << notice.toStdString();
        EXPECT_TRUE(units.TakeNotice().isEmpty()); // taken once
        // Start on demand asks for nothing.
        loginctlCalls.clear();
        ASSERT_TRUE(units.StopCollectorService(service, code));
        EXPECT_TRUE(loginctlCalls.empty());
    }
}

TEST(SystemdUnits, AStopThatNeverEndsFailsAndKeepsTheUnit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString service = QStringLiteral("VelkoJX_Plant");
    FakeSystemctl systemctl;
    CountingSystemd units(dir.path(), systemctl.Runner());
    uint32_t code = 0;
    ASSERT_TRUE(units.CreateCollectorService(service, CollectionSequence::ServiceFor(kProgram, service, "Plant"), code));
    // Set after the creation; as the only entry it repeats, so every poll finds the unit still
    // stopping until the time limit ends the wait.
    systemctl.states = {QStringLiteral("deactivating")};
    units.SetStopTimeout(50);
    EXPECT_FALSE(units.StopCollectorService(service, code));
    EXPECT_EQ(code, platform::ServiceError::RequestTimeout);
    EXPECT_GT(units.pauses, 0);
    EXPECT_TRUE(units.Exists(service));
    // The fake still answers "deactivating", which delete must not take for stopped.
    EXPECT_FALSE(units.DeleteCollectorService(service, code)) << "a unit that may still run is kept";
    EXPECT_EQ(code, platform::ServiceError::StillRunning);
}

TEST(ServiceManagerChoice, TheEnvironmentChoosesTheBackEnd)
{
    const QByteArray saved = qgetenv("PVX_SERVICE_MANAGER");
    // Pairs of the variable's value and the expected back end name. The check in the loop does not
    // end the test on a mismatch, so the saved value is still put back for tests that run later in
    // this process.
    for (const auto& [choice, backend] : {std::pair{"supervisor", "supervisor"}, std::pair{"systemd", "systemd"}}) {
        qputenv("PVX_SERVICE_MANAGER", choice);
        EXPECT_EQ(platform::CreateServiceManager(QStringLiteral("/nonexistent"))->BackendName(), QString(backend));
    }
    qputenv("PVX_SERVICE_MANAGER", saved);
}
