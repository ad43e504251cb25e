/*
 * Runs the main frame's commands against a fake host and fake database windows, then compares what
 * those recorded. The host plays the dialogs, questions, files and window list: a test sets its
 * answers beforehand, the command object calls it, and each recorded call adds a line to a log
 * whose order counts. User rights come from an account store made for the test, and view switches
 * and alarm settings from the global user settings, which a guard puts back. Most tests are tables
 * with one fresh host per row.
 */
#include "app/DbWindow.h"
#include "app/MainFrameCommands.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include "support/AccountsTestSupport.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using accountstest::ScopedAccountStore;

// A fake database whose view-only answer is fixed when it is made.
class ViewOnlyDb : public FakeDb
{
public:
    explicit ViewOnlyDb(bool viewOnly) : m_viewOnly(viewOnly) {}
    bool IsViewOnly() override { return m_viewOnly; }

private:
    bool m_viewOnly;
};

// Records what the frame's commands ask of a database window.
class FakeDbWindow : public IDbWindow
{
public:
    // The database is borrowed, not owned, and has to outlive the window. It may be null, which
    // suits tests that don't look at databases.
    explicit FakeDbWindow(I_Db* db = nullptr) : m_db(db) {}
    I_Db* GetDb() const override { return m_db; }
    void ShowRouteWindow(bool) override {}
    bool IsRouteWindowShown() const override { return false; }
    void OnOpened() override {}
    void RefreshOnlineData() override {}
    void ShowPreview(bool on) override { calls.push_back(on ? "preview on" : "preview off"); }
    void ShowNotesPage(bool on) override { calls.push_back(on ? "notes on" : "notes off"); }
    void ShowDataList(bool on) override { calls.push_back(on ? "list on" : "list off"); }
    void ApplyChangedSettings(bool alarms) override { calls.push_back(alarms ? "settings+alarms" : "settings"); }
    void RefreshAll() override { calls.push_back("refresh"); }

    // Holds the calls in the order they came. Route, opening and online data calls leave no trace
    // here.
    std::vector<std::string> calls;

private:
    I_Db* m_db;
};

// Answers with the values set in its public fields and logs most requests. Calls that merely ask
// for a state, and the wait cursor, aren't logged, so they don't disturb the expected logs.
class FakeHost : public IMainFrameCommandHost
{
public:
    // Builds a new list on each call and skips the slots emptied by closing, so a caller can walk
    // its list while windows are being closed.
    std::vector<IDbWindow*> GetDbWindows() override
    {
        std::vector<IDbWindow*> out;
        for (auto& w : windows)
            if (w)
                out.push_back(w.get());
        return out;
    }
    // Counts the instrument window as one more child beside the open database windows.
    int GetChildCount() override { return int(GetDbWindows().size()) + (instrumentOpen ? 1 : 0); }
    bool HasInstrumentWindow() override { return instrumentOpen; }
    void WarnNoPermission() override { log.push_back("no right"); }
    // The question is logged before the answer, so a log with "ask" alone shows that the command
    // stopped there.
    bool AskYesNo(const QString&, const QString&) override
    {
        log.push_back("ask");
        return yes;
    }
    void ShowInfo(const QString& text, const QString&) override { log.push_back("info " + text.toStdString()); }
    void SetWaitCursor(bool) override {}
    void RunUserAccountsDlg() override { log.push_back("accounts dialog"); }
    void RunLogInDlg() override { log.push_back("log-in dialog"); }
    void UpdateTitle() override { log.push_back("title"); }
    // Destroys the window but keeps its empty slot, so the positions of the others don't shift.
    // Pointers to the closed window are dangling from here on.
    void CloseDbWindow(IDbWindow* window) override
    {
        for (auto& w : windows)
            if (w.get() == window)
                w.reset();
        log.push_back("close");
    }
    std::vector<I_Db*> GetBackends() override { return backends; }
    // Logs the number of back ends, not which ones.
    void ShowBackendMenu(const std::vector<I_Db*>& list) override
    {
        log.push_back("menu of " + std::to_string(list.size()));
    }
    bool CreateNewDatabase(I_Db*) override
    {
        log.push_back("create");
        return created;
    }
    void UpdateDatabaseList() override { log.push_back("list"); }
    void RunOpenDbDlg() override { log.push_back("open dialog"); }
    // Plays a user who changes the alarm evaluation before pressing OK: 1 becomes 2, and any other
    // value becomes 1. A cancelled dialog leaves the setting alone even if a change was asked for.
    bool RunSettingsDlg() override
    {
        log.push_back("settings dialog");
        if (settingsOk && changeAlarmEval)
            GetUserSettings().AlarmEvalType = GetUserSettings().AlarmEvalType == 1 ? 2 : 1;
        return settingsOk;
    }
    void OpenInstrumentWindow(int id) override { log.push_back("instrument " + std::to_string(id)); }
    // Looks in the set given by the test, never on the disk, so made-up paths will do.
    bool FileExists(const QString& path) override { return existing.count(path) != 0; }
    void ShowHelpPage(const QString& path) override { log.push_back("help " + path.toStdString()); }
    void OpenUrl(const QString& address) override { log.push_back("url " + address.toStdString()); }
    void RunWindowListDlg() override { log.push_back("window list"); }

    // The host owns the windows; once one is closed, its recorded calls are gone with it.
    std::vector<std::unique_ptr<FakeDbWindow>> windows;
    std::vector<I_Db*> backends;
    std::set<QString> existing;
    std::vector<std::string> log;
    bool instrumentOpen = false;
    bool yes = true;
    bool created = true;
    bool settingsOk = true;
    bool changeAlarmEval = false;
};

// The settings these commands touch, put back when a test ends.
struct SettingsGuard
{
    // The reference comes first because the members after it are initialised through it, in the
    // order of declaration.
    cUserGlobalSettings& s = GetUserSettings();
    int preview = s.PreviewTab, notes = s.NotesTab, list = s.DisplayDataList, alarms = s.AlarmEvalType;
    CStringPair language = s.Language;
    // Runs on an early return from a failed ASSERT too, so a failing test doesn't pass its
    // settings on to the next. It restores memory and saves nothing.
    ~SettingsGuard()
    {
        s.PreviewTab = preview;
        s.NotesTab = notes;
        s.DisplayDataList = list;
        s.AlarmEvalType = alarms;
        s.Language = language;
    }
};

using Log = std::vector<std::string>;

TEST(MainFrameCommands, EnableRulesFollowAccountsAndWindows)
{
    struct Row
    {
        const char* what;
        bool accountsOn;
        // Empty means that nobody is logged in, which differs from accounts being off: managing is
        // allowed in the second case and refused in the first.
        QString user; // logged in
        bool instrumentOpen;
        int id;
        bool enabled;
    } rows[] = {
        {"manage, accounts off", false, {}, false, CMainFrameCommands::kManage, true},
        {"manage, admin", true, QStringLiteral("admin"), false, CMainFrameCommands::kManage, true},
        {"manage, view", true, QStringLiteral("view"), false, CMainFrameCommands::kManage, false},
        {"manage, nobody", true, {}, false, CMainFrameCommands::kManage, false},
        {"log in, accounts off", false, {}, false, CMainFrameCommands::kLogIn, false},
        {"log in, accounts on", true, {}, false, CMainFrameCommands::kLogIn, true},
        {"log out, nobody", true, {}, false, CMainFrameCommands::kLogOut, false},
        {"log out, route", true, QStringLiteral("route"), false, CMainFrameCommands::kLogOut, true},
        {"log out, accounts off", false, {}, false, CMainFrameCommands::kLogOut, false},
        {"instrument, none open", false, {}, false, 32865, true},
        {"instrument, one open", false, {}, true, 32868, false},
        {"instrument, another open", false, {}, true, 32866, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new store for each row, so no log-in carries over.
        ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
        if (!row.user.isEmpty()) {
            ASSERT_TRUE(store.LogIn(row.user));
        }
        // Set after the log-in, which takes place while accounts are still on.
        store.Store().SetAccountsEnabled(row.accountsOn ? 1 : 0);
        FakeHost host;
        host.instrumentOpen = row.instrumentOpen;
        CMainFrameCommands commands(host);
        bool enabled = false;
        // Starts as true, the opposite of what is expected, so the check below proves that
        // GetState wrote it.
        bool checked = true;
        ASSERT_TRUE(commands.GetState(row.id, enabled, checked));
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_FALSE(checked);
    }
    FakeHost host;
    CMainFrameCommands commands(host);
    bool enabled = false;
    bool checked = false;
    // False means that the id isn't handled here, and the caller has to look elsewhere.
    EXPECT_FALSE(commands.GetState(33315, enabled, checked)); // the frame's own
}

TEST(MainFrameCommands, ActionsByRightsAndAnswers)
{
    // Two plain fakes: with one back end the command creates at once, with two it shows a menu
    // first.
    FakeDb sqlite;
    FakeDb server;
    struct Row
    {
        const char* what;
        QString user; // empty: accounts off
        int id;
        std::vector<I_Db*> backends;
        bool yes;
        // The full log in order; an extra, missing or swapped call fails the row.
        Log expected;
        int windowsLeft;
    } rows[] = {
        {"new, one back end", {}, CMainFrameCommands::kNew, {&sqlite}, true, {"create", "list"}, 2},
        {"new, two back ends", {}, CMainFrameCommands::kNew, {&sqlite, &server}, true, {"menu of 2"}, 2},
        {"open, allowed", {}, CMainFrameCommands::kOpen, {}, true, {"open dialog", "list"}, 2},
        {"manage, admin", QStringLiteral("admin"), CMainFrameCommands::kManage, {}, true, {"accounts dialog"}, 2},
        {"manage, view", QStringLiteral("view"), CMainFrameCommands::kManage, {}, true, {}, 2},
        {"log in", QStringLiteral("view"), CMainFrameCommands::kLogIn, {}, true, {"log-in dialog", "title"}, 2},
        {"log out, yes", QStringLiteral("route"), CMainFrameCommands::kLogOut, {}, true,
         {"ask", "close", "close", "title"}, 0},
        {"log out, no", QStringLiteral("route"), CMainFrameCommands::kLogOut, {}, false, {"ask"}, 2},
        {"log out, accounts off", {}, CMainFrameCommands::kLogOut, {}, true, {"ask"}, 2},
        {"instrument, route right", QStringLiteral("route"), 32867, {}, true, {"instrument 32867"}, 2},
        {"instrument, view", QStringLiteral("view"), 32867, {}, true, {"no right"}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An empty user selects a store with accounts off, the others one with accounts on.
        ScopedAccountStore store(row.user.isEmpty() ? ScopedAccountStore::Mode::AccountsOff
                                                    : ScopedAccountStore::Mode::AccountsOn);
        if (!row.user.isEmpty()) {
            ASSERT_TRUE(store.LogIn(row.user));
        }
        FakeHost host;
        host.backends = row.backends;
        host.yes = row.yes;
        // Two windows, so a log-out must close both: the log then holds "close" twice before
        // "title".
        host.windows.push_back(std::make_unique<FakeDbWindow>());
        host.windows.push_back(std::make_unique<FakeDbWindow>());
        CMainFrameCommands commands(host);
        // True says that the command is known, not that it did something: "manage" for the view
        // user logs nothing and still returns true.
        ASSERT_TRUE(commands.Run(row.id));
        EXPECT_EQ(host.log, row.expected);
        EXPECT_EQ(int(host.GetDbWindows().size()), row.windowsLeft);
        // Picks the log-out that went through. The user has to be gone from the store, not just
        // from the title.
        if (row.id == CMainFrameCommands::kLogOut && row.windowsLeft == 0) {
            EXPECT_EQ(store.Store().GetCurrentUser(), nullptr);
        }
    }
}

TEST(MainFrameCommands, ViewSwitchesToggleTheSettingAndEveryWindow)
{
    // Made before the first change, so it holds the values from before the test.
    SettingsGuard guard;
    struct Switch
    {
        int id;
        // A pointer to a member, so that one loop body serves three different settings.
        int cUserGlobalSettings::*flag;
        std::string on;
        std::string off;
    } switches[] = {
        {CMainFrameCommands::kPreview, &cUserGlobalSettings::PreviewTab, "preview on", "preview off"},
        {CMainFrameCommands::kNotes, &cUserGlobalSettings::NotesTab, "notes on", "notes off"},
        {CMainFrameCommands::kDataList, &cUserGlobalSettings::DisplayDataList, "list on", "list off"},
    };
    for (const Switch& s : switches) {
        // Starts from a known 0; the two runs below then take the flag to 1 and back to 0.
        GetUserSettings().*s.flag = 0;
        FakeHost host;
        host.windows.push_back(std::make_unique<FakeDbWindow>());
        host.windows.push_back(std::make_unique<FakeDbWindow>());
        CMainFrameCommands commands(host);
        bool enabled = false;
        // Again the opposite of the expected value, to show that GetState fills it in.
        bool checked = true;
        ASSERT_TRUE(commands.GetState(s.id, enabled, checked));
        EXPECT_TRUE(enabled);
        EXPECT_FALSE(checked);
        commands.Run(s.id);
        EXPECT_EQ(GetUserSettings().*s.flag, 1);
        commands.GetState(s.id, enabled, checked);
        EXPECT_TRUE(checked);
        commands.Run(s.id);
        EXPECT_EQ(GetUserSettings().*s.flag, 0);
        // Each window was told of both switches in turn, first on and then off.
        for (auto& window : host.windows)
            EXPECT_EQ(window->calls, (std::vector<std::string>{s.on, s.off}));
    }
}

TEST(MainFrameCommands, SettingsAndRefreshSkipViewOnlyDatabasesWhereAsked)
{
    SettingsGuard guard;
    // Both databases are declared ahead of the hosts that use them, so they outlive the windows
    // that point to them.
    ViewOnlyDb viewOnly(true);
    ViewOnlyDb editable(false);
    struct Row
    {
        bool ok;
        bool alarmChanged;
        // What the editable window should be told. In the third row the dialog is cancelled, so
        // the list is empty although an alarm change was prepared.
        std::vector<std::string> editableCalls;
    } rows[] = {
        {true, true, {"settings+alarms"}},
        {true, false, {"settings"}},
        {false, true, {}},
    };
    // The setting carries over from row to row. If it starts at 1, the first row makes it 2 and
    // the second keeps 2; that one expects plain "settings", so a change counts against the value
    // just before its own dialog.
    for (const Row& row : rows) {
        FakeHost host;
        host.settingsOk = row.ok;
        host.changeAlarmEval = row.alarmChanged;
        host.windows.push_back(std::make_unique<FakeDbWindow>(&viewOnly));
        host.windows.push_back(std::make_unique<FakeDbWindow>(&editable));
        CMainFrameCommands commands(host);
        commands.Run(CMainFrameCommands::kSettings);
        // The view-only window hears nothing of changed settings, in any of the rows.
        EXPECT_TRUE(host.windows[0]->calls.empty());
        EXPECT_EQ(host.windows[1]->calls, row.editableCalls);
    }
    FakeHost host;
    host.windows.push_back(std::make_unique<FakeDbWindow>(&viewOnly));
    host.windows.push_back(std::make_unique<FakeDbWindow>(&editable));
    // A refresh goes to both windows, the view-only one included, unlike the settings above.
    CMainFrameCommands(host).Run(CMainFrameCommands::kManualRefresh);
    for (auto& window : host.windows)
        EXPECT_EQ(window->calls, std::vector<std::string>{"refresh"});
}

TEST(MainFrameCommands, HelpPageFromAPlainLanguageCode)
{
    // No such folder is needed, since the host answers from the set of each row.
    const QString folder = QStringLiteral("/prog/help");
    const QString eng = folder + QStringLiteral("/eng/index.htm");
    const QString deu = folder + QStringLiteral("/deu/index.htm");
    struct Row
    {
        QString languageFile;
        std::set<QString> existing;
        QString page;
    } rows[] = {
        {QStringLiteral("deu.lng"), {eng, deu}, deu},
        {QStringLiteral("cze.lng"), {eng, deu}, eng},
        {QStringLiteral("eng.lng"), {eng}, eng},
        {QStringLiteral("deu.lng"), {}, QString()},
        // Codes that would leave the language folder fall back to English.
        {QStringLiteral("../deu.lng"), {eng, folder + QStringLiteral("/../deu/index.htm")}, eng},
        {QStringLiteral("..lng"), {eng, folder + QStringLiteral("/./index.htm")}, eng},
        {QStringLiteral("a/b.lng"), {eng, folder + QStringLiteral("/a/b/index.htm")}, eng},
        {QString(), {eng}, eng},
    };
    // The language file's base name picks the folder: "deu.lng" leads to /prog/help/deu/index.htm.
    // "cze.lng" has no page in the set and ends at the English one. The fallback rows offer the
    // path outside the language folder as existing, so they would fail if it were taken.
    for (const Row& row : rows) {
        FakeHost host;
        host.existing = row.existing;
        QString missing;
        EXPECT_EQ(CMainFrameCommands::HelpPage(folder, row.languageFile, host, &missing), row.page)
            << row.languageFile.toStdString();
        // With no page at all the result is empty, and the path reported as missing is the English
        // one, not the German one asked for.
        if (row.page.isEmpty()) {
            EXPECT_EQ(missing, eng);
        }
    }

    SettingsGuard guard;
    // The host knows no files, so both the page of this language and the English one are missing
    // and the command reports the English path.
    GetUserSettings().Language.second = QStringLiteral("xyz.lng");
    FakeHost host;
    CMainFrameCommands(host).Run(CMainFrameCommands::kHelp);
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "info File " + (CMainFrameCommands::HelpFolder() + "/eng/index.htm").toStdString() + " not found!");
}

TEST(MainFrameCommands, DownloadPageOnlyAsAWebAddress)
{
    const struct
    {
        const char* configured;
        const char* page;
    } rows[] = {
        {"https://example.org/download", "https://example.org/download"},
        {"  http://example.org/a?b=1  ", "http://example.org/a?b=1"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"example.org/download", ""},
        {"https://", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CMainFrameCommands::DownloadPage(QString::fromUtf8(row.configured)), QString::fromUtf8(row.page))
            << row.configured;

    // The test build has no download page: Update is disabled and opens nothing.
    ASSERT_TRUE(CMainFrameCommands::DownloadPage().isEmpty());
    FakeHost host;
    CMainFrameCommands commands(host);
    // Starts as true, so the false below must come from GetState.
    bool enabled = true;
    bool checked = true;
    ASSERT_TRUE(commands.GetState(CMainFrameCommands::kUpdate, enabled, checked));
    EXPECT_FALSE(enabled);
    // The command is still known and returns true; the empty log shows that it stopped there.
    EXPECT_TRUE(commands.Run(CMainFrameCommands::kUpdate));
    EXPECT_TRUE(host.log.empty());

    // The same host is used on, so its log, empty until now, must hold just the window list
    // afterwards.
    ASSERT_TRUE(commands.GetState(CMainFrameCommands::kWindowList, enabled, checked));
    EXPECT_TRUE(enabled);
    commands.Run(CMainFrameCommands::kWindowList);
    EXPECT_EQ(host.log, Log{"window list"});
}

} // namespace
