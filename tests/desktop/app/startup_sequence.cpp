/*
 * Runs the start-up sequence against a fake platform that writes its steps into a list, then
 * compares that list, the run flag and the exit code with a table of situations. Each case first
 * sets the fake's fields, which decide the answers the sequence gets and so the branch it takes. A
 * new fake is made for each case, so nothing carries over. The later tests call the opening of the
 * start-up database and the check of language file names directly.
 */
#include "app/StartupSequence.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <set>

namespace {

// Records the calls of the start-up in order; the answers come from the case.
class FakePlatform : public IStartupPlatform
{
public:
    // The answer of CreateUserSettingsIfMissing. True adds the language choice and a second
    // reading of the settings before a language is loaded.
    bool firstStart = false;
    // Matched as exact text, without resolving "..", so a case has to list a path just as the
    // sequence would build it. Empty by default, which means that not even the English file
    // exists.
    std::set<QString> files; // existing files
    // Display name and file name. With the folder "/prog/lng" the default leads to the path in
    // kGerman.
    CStringPair language{QStringLiteral("Deutsch"), QStringLiteral("deu.lng")};
    bool oneInstance = true;
    // Running ends the start-up after the hand-off; First and Failed both let it go on.
    InstanceState instance = InstanceState::First;
    QString commandLineFile;
    bool accountsLoaded = true;
    bool accountsOn = false;
    bool loggedIn = false;
    // What loggedIn becomes once the log-in has been shown; false plays a user who cancels.
    bool logInSucceeds = false;
    // The result of OpenDatabaseFile. With 0 the sequence goes on to the default database, with 1
    // it stops there.
    int fileOpens = 0;
    bool defaultOpens = true;
    bool frameCreated = true;
    bool splash = true;

    // Holds actions, not plain queries: FileExists, IsSplashOn, GetCommandLineFile and the account
    // queries leave no entry. The sequence may therefore ask for them at other points or more
    // often without breaking a case, as long as its actions keep their order.
    QStringList calls;

    void EnsureDataFolders() override { calls << "folders"; }
    void BeginAccountsLoad() override { calls << "begin accounts"; }
    void RestoreSampleDatabase() override { calls << "sample"; }
    void LoadGraphColors() override { calls << "colours"; }
    void RegisterStringSections() override { calls << "sections"; }
    bool CreateUserSettingsIfMissing() override
    {
        // Entered whatever the answer is, so this step is part of the head shared by the cases.
        calls << "create settings";
        return firstStart;
    }
    void LoadSettings() override { calls << "load settings"; }
    bool SaveSettings() override
    {
        calls << "save settings";
        return true;
    }
    void ShowLanguageChoice() override { calls << "language choice"; }
    CStringPair GetLanguageSetting() override { return language; }
    void SetLanguageSetting(const CStringPair& l) override
    {
        // The new value is kept, so a later GetLanguageSetting returns the replacement. Just the
        // display name goes into the list; the file name stored with it is not checked.
        language = l;
        calls << "set language " + l.first;
    }
    QString GetLanguageFolder() override { return QStringLiteral("/prog/lng"); }
    bool FileExists(const QString& path) override { return files.count(path) > 0; }
    void LoadLanguage(const QString& path) override { calls << "load " + path; }
    // The caption comes first, so an error shows up in the list as "Error: " and its text.
    void ShowMessage(const QString& text, const QString& caption) override { calls << caption + ": " + text; }
    bool IsOneInstanceOn() override { return oneInstance; }
    InstanceState AcquireSingleInstance() override
    {
        calls << "instance";
        return instance;
    }
    void HandOffToRunningInstance(const QString& file) override { calls << "hand off '" + file + "'"; }
    void LoadDbRegistry() override { calls << "registry"; }
    void RegisterDragFormats() override { calls << "drag formats"; }
    void PrepareFrameSupport() override { calls << "frame support"; }
    bool IsSplashOn() override { return splash; }
    void ShowSplash(int ms) override { calls << "splash " + QString::number(ms); }
    QString GetCommandLineFile() override { return commandLineFile; }
    void LoadUserAccounts() override { calls << "accounts"; }
    bool CreateMainFrame(const QString& file) override
    {
        // The quotes make an empty name visible: a start without a file gives "frame ''".
        calls << "frame '" + file + "'";
        return frameCreated;
    }
    bool AreAccountsLoaded() override { return accountsLoaded; }
    bool AreAccountsOn() override { return accountsOn; }
    bool IsUserLoggedIn() override { return loggedIn; }
    void ShowLogIn() override
    {
        calls << "log in";
        // Set after the log-in was shown, so the sequence has to ask IsUserLoggedIn again to learn
        // how it ended.
        loggedIn = logInSucceeds;
    }
    void UpdateMainFrameTitle() override { calls << "title"; }
    int OpenDatabaseFile(const QString& path) override
    {
        calls << "open file '" + path + "'";
        return fileOpens;
    }
    bool OpenDefaultDatabase() override
    {
        calls << "open default";
        return defaultOpens;
    }
};

// Needed even when another language is chosen. It is the replacement for a missing language file,
// and after the registry step its absence ends the start-up, although the German file may already
// have been loaded by then.
const QString kEnglish = QStringLiteral("/prog/lng/eng.lng");
const QString kGerman = QStringLiteral("/prog/lng/deu.lng");

// The steps each case begins with. They end at the creation of the settings, whose answer is the
// first that can change the path.
const QStringList kHead = {"folders", "begin accounts", "sample", "colours", "sections", "create settings"};

// One situation: what to change in a default fake, the full list of steps it must give, and the
// outcome. The run flag and the exit code are separate because ending is not always a failure: a
// hand-off gives false with code 0.
struct StartupCase
{
    const char* name;
    std::function<void(FakePlatform&)> arrange;
    QStringList calls;
    bool run;
    int exitCode;
};

// Puts shared and case-specific pieces together into one flat list, in the order given.
QStringList Join(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList& p : parts)
        all += p;
    return all;
}

TEST(StartupSequence, RunsItsStepsInOrderForEachSituation)
{
    // The steps from the taken lock to the main frame on the usual path. The splash is among them,
    // so a case without it has to write its steps out.
    const QStringList tail = {"registry", "drag formats", "frame support", "splash 4000", "accounts"};
    const std::vector<StartupCase> cases = {
        {"chosen language present, default database opens",
         [](FakePlatform& f) { f.files = {kEnglish, kGerman}; },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail, {"frame ''", "open file ''", "open default"}}),
         true, 0},
        {"first start: settings copied and the language chosen before they are read again",
         [](FakePlatform& f) {
             // The fake's language choice changes nothing, so German is still the language when
             // the settings have been read a second time.
             f.firstStart = true;
             f.files = {kEnglish, kGerman};
         },
         Join({kHead, {"load settings", "language choice", "load settings", "load " + kGerman, "instance"}, tail,
               {"frame ''", "open file ''", "open default"}}),
         true, 0},
        {"chosen language missing: English is loaded and stored",
         [](FakePlatform& f) { f.files = {kEnglish}; },
         Join({kHead, {"load settings", "load " + kEnglish, "set language English", "save settings", "instance"}, tail,
               {"frame ''", "open file ''", "open default"}}),
         true, 0},
        {"a language file name with a folder in it is not joined",
         [](FakePlatform& f) {
             // The file is placed exactly where joining folder and name would lead. A sequence
             // that joined them would find it and load it, so the load of English proves that the
             // name was refused and not merely missing.
             f.files = {kEnglish, QStringLiteral("/prog/lng/../secret.lng")};
             f.language = CStringPair(QStringLiteral("X"), QStringLiteral("../secret.lng"));
         },
         Join({kHead, {"load settings", "load " + kEnglish, "set language English", "save settings", "instance"}, tail,
               {"frame ''", "open file ''", "open default"}}),
         true, 0},
        {"no language file at all: the program ends with a failure code",
         [](FakePlatform&) {},
         Join({kHead,
               {"load settings", "Error: Language file '/prog/lng/eng.lng' not found! Using english.",
                "set language ---", "save settings", "instance", "registry",
                "Error: Language file '/prog/lng/eng.lng' for found!"}}),
         false, CStartupSequence::kExitNoEnglishFile},
        {"English file missing while the chosen one exists: still ends",
         [](FakePlatform& f) { f.files = {kGerman}; },
         Join({kHead, {"load settings", "load " + kGerman, "instance", "registry",
                       "Error: Language file '/prog/lng/eng.lng' for found!"}}),
         false, CStartupSequence::kExitNoEnglishFile},
        {"second instance hands its file over and ends",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // The hand-off comes after the language is loaded but before the registry, so a
             // second start opens no database and makes no frame.
             f.instance = IStartupPlatform::InstanceState::Running;
             f.commandLineFile = QStringLiteral("/data/plant.wqd");
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance", "hand off '/data/plant.wqd'"}}), false, 0},
        {"single instance off: no lock is taken",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // Neither "instance" nor, with the splash off as well, "splash 4000" may appear,
             // which is why this case does not use the shared tail.
             f.oneInstance = false;
             f.splash = false;
         },
         Join({kHead, {"load settings", "load " + kGerman, "registry", "drag formats", "frame support", "accounts",
                       "frame ''", "open file ''", "open default"}}),
         true, 0},
        {"lock unavailable: the program runs without it",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // Gives the same steps as a First result: failing to get the lock does not keep the
             // program from starting.
             f.instance = IStartupPlatform::InstanceState::Failed;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail, {"frame ''", "open file ''", "open default"}}),
         true, 0},
        {"file on the command line opens instead of the default database",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             f.commandLineFile = QStringLiteral("/data/plant.wqd");
             // A result of 1 means the file was opened, so "open default" is missing from the
             // list. The other cases that reach "open file" keep 0 and go on to the default
             // database.
             f.fileOpens = 1;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail,
               {"frame '/data/plant.wqd'", "open file '/data/plant.wqd'"}}),
         true, 0},
        {"accounts on and nobody logged in: log-in first, the command-line file is ignored",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // The name still reaches the main frame, but no "open file" step follows it; after
             // the log-in the default database is opened.
             f.commandLineFile = QStringLiteral("/data/plant.wqd");
             f.accountsOn = true;
             f.logInSucceeds = true;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail,
               {"frame '/data/plant.wqd'", "log in", "title", "open default"}}),
         true, 0},
        {"accounts on and the log-in cancelled: nothing opens",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // Both log-in fields stay false, so the user is still logged out afterwards. The
             // title is updated all the same, and the program keeps running with nothing open.
             f.accountsOn = true;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail, {"frame ''", "log in", "title"}}), true, 0},
        {"accounts on and a user logged in: the default database opens at once",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             f.accountsOn = true;
             // With a user already there, both the log-in and the title update are skipped, and so
             // is the attempt to open a command-line file.
             f.loggedIn = true;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail, {"frame ''", "open default"}}), true, 0},
        {"account store not loaded: nothing opens",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // Accounts are off here, and still no database is opened: whether the store was
             // loaded is decisive by itself. The program keeps running with its frame.
             f.accountsLoaded = false;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail, {"frame ''"}}), true, 0},
        {"main frame not made: start-up ends with a failure code",
         [](FakePlatform& f) {
             f.files = {kEnglish, kGerman};
             // The attempt is still in the list, but nothing may follow it. The steps match the
             // case above, so the run flag and the exit code are what tells the two apart.
             f.frameCreated = false;
         },
         Join({kHead, {"load settings", "load " + kGerman, "instance"}, tail, {"frame ''"}}), false,
         CStartupSequence::kExitFrameFailed},
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        // The answers are set before the sequence runs, since its very first steps already depend
        // on them.
        c.arrange(platform);
        CStartupSequence sequence(platform);
        const StartupOutcome outcome = sequence.Run();
        // Joined into one text, a missing, extra or misplaced step shows in the failure message
        // next to its neighbours.
        EXPECT_EQ(platform.calls.join(" | ").toStdString(), c.calls.join(" | ").toStdString());
        EXPECT_EQ(outcome.run, c.run);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
    }
}

// Calls the last part of the start-up alone, without the steps before it. The account store counts
// as loaded in each case, as the fake's default says.
TEST(StartupSequence, StartupDatabaseResult)
{
    struct Case
    {
        const char* name;
        bool accountsOn, loggedIn, logIn;
        int fileOpens;
        bool defaultOpens;
        int result;
    };
    // With accounts off, a file result of 1 gives 1 although the default would fail; with 0 the
    // default decides, giving 1 or 0. With accounts on, a cancelled log-in gives 1 even though
    // nothing is opened, so 1 does not prove that a database is open.
    const Case cases[] = {
        {"file opened", false, false, false, 1, false, 1},
        {"default opened", false, false, false, 0, true, 1},
        {"nothing opened", false, false, false, 0, false, 0},
        {"logged in, default fails", true, true, false, 0, false, 0},
        {"log-in cancelled counts as done", true, false, false, 0, true, 1},
        {"log-in, default opens", true, false, true, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.accountsOn = c.accountsOn;
        platform.loggedIn = c.loggedIn;
        // Matters just when accounts are on and nobody is logged in; otherwise no log-in is shown.
        platform.logInSucceeds = c.logIn;
        platform.fileOpens = c.fileOpens;
        platform.defaultOpens = c.defaultOpens;
        CStartupSequence sequence(platform);
        EXPECT_EQ(sequence.OpenStartupDatabase(QStringLiteral("/x.wqd")), c.result);
    }
}

TEST(StartupSequence, PlainLanguageFileNames)
{
    // A plain name stays within the language folder when joined to it. Empty, "." and ".." are
    // refused, as is a name with a slash, a backslash or a colon, even though Linux allows the
    // last two in file names. A space is accepted.
    const std::pair<const char*, bool> cases[] = {
        {"eng.lng", true}, {"deu.lng", true}, {"", false},          {".", false},         {"..", false},
        {"../eng.lng", false}, {"/etc/passwd", false}, {"a\\b.lng", false}, {"c:eng.lng", false}, {"my lang.lng", true},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(IsPlainLanguageFileName(QString::fromUtf8(name)), plain) << name;
}

} // namespace
