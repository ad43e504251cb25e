/*
 * Drives DbNavCommands by command id against a small in-memory tree and checks the boxes, tree
 * actions and stored values that result. A test first sets the answers in NavDb and FakeNavHost,
 * then calls OnUpdate or OnCommand, then compares host.calls or the tree. The collection state,
 * the clock and the tree persist within a test, so later steps and table rows often build on
 * earlier ones. The user settings are shared beyond a single test and are set explicitly where
 * they matter.
 */
#include "dbwindow/DbNavCommands.h"
#include "db/DbOpen.h"

#include "support/AccountsTestSupport.h"
#include "support/FakeDb.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Database whose answers come from plain fields that a test sets beforehand. The read functions
// fill their output even when they report failure, so a command that ignores the return value
// would work with the wrong value and be noticed.
class NavDb : public FakeDb
{
public:
    bool ReadOnlineLock(QString& lock) override
    {
        // Failed reads count too, which lets a test see whether a failing read is repeated.
        ++lockReads;
        lock = lockText;
        return lockReadable;
    }
    bool GetReleasableMB(double& mb) override
    {
        mb = releasable;
        return canShrink;
    }
    bool GetFileSizeMB(double& mb) override
    {
        mb = size;
        return true;
    }
    bool IsOpen() override { return open; }
    bool Open(int& result, bool, I_InfoWnd*) override
    {
        // A successful open reports 1 whatever openResult holds. The open flag follows the
        // outcome, so a later IsOpen in the same test agrees with it.
        result = opens ? 1 : openResult;
        open = opens;
        return opens;
    }
    // The list gets raw pointers; the units stay owned by this object and must outlive any use of
    // the list.
    void CopyOnlineUnits(std::vector<IOnlineUnit*>& list) override
    {
        list.clear();
        for (auto& unit : units)
            list.push_back(unit.get());
    }

    QString lockText;
    bool lockReadable = true;
    int lockReads = 0;
    double releasable = 0.0;
    double size = 0.0;
    bool canShrink = true;
    bool open = true;
    bool opens = true;
    int openResult = 1; // the code of an open that fails
    std::vector<std::unique_ptr<IOnlineUnit>> units;
};

// Plays the window around the commands: it gives prepared answers and logs what the user would
// see, one line per call. Box titles are dropped, and some calls leave no line, among them the
// date range, the choice and the tab icons. One answer field serves all the questions, so a test
// cannot accept one box and refuse the next within a single command.
class FakeNavHost : public IDbNavHost
{
public:
    explicit FakeNavHost(I_Db* db) : db(db) {}

    I_Db* CommandDb() override { return db; }
    bool HasTree() override { return true; }
    bool HasActivePage() override { return true; }
    void SelectedItems(std::vector<I_DB_TreeItem*>& items) override { items = selection; }
    void SelectedSubtrees(std::vector<I_DB_TreeItem*>& items) override
    {
        items.clear();
        for (I_DB_TreeItem* item : selection)
            item->CollectSubtree(items);
    }
    void ShowWarning(const QString& text, const QString&) override { Log("warn " + text.toStdString()); }
    void ShowInfo(const QString& text, const QString&) override { Log("info " + text.toStdString()); }
    void ShowError(const QString& text, const QString&) override { Log("error " + text.toStdString()); }
    bool AskOkCancel(const QString& text, const QString&) override
    {
        Log("ask " + text.toStdString());
        return answer;
    }
    bool AskDateTime(const QString&, TimeValue& time) override
    {
        Log("ask time");
        // The time is filled in even when the answer is no, so a command that skips the return
        // value would store 5000 after a cancel.
        time = typedTime;
        return answer;
    }
    bool AskDateRange(const QString&, TimeValueRange& range) override
    {
        range = {1.0, 2.0};
        return answer;
    }
    bool AskChoice(const QString&, const QString&, const std::vector<std::pair<QString, int>>& choices,
                   QString& text, int& value) override
    {
        // Kept so that a test can check the entries put before the user, not just the effect of
        // the one chosen.
        offered = choices;
        text = chosenText;
        value = chosenValue;
        return answer;
    }
    void SetWaitCursor(bool) override {}
    I_InfoWnd* Progress() override { return nullptr; }
    bool ActiveGraphRecordTime(TimeValue& time) override
    {
        time = graphTime;
        return graphHasTime;
    }
    void FocusActiveGraph() override { Log("focus graph"); }
    // Logs the jump but leaves the selection as it is, so the next command starts from the same
    // row again.
    void TreeGoTo(I_DB_TreeItem* item) override { Log("go " + item->GetName().toStdString()); }
    void TreeRepaint() override { Log("repaint"); }
    void RecalcTabIcons() override {}
    void ReloadActivePageGraphs() override { Log("reload"); }
    bool RouteListCan(RouteListOp) override { return true; }
    void RouteListDo(RouteListOp op) override { Log("route " + std::to_string(int(op))); }
    bool IsServiceRunning(const QString& name) override
    {
        serviceAsked = name.toStdString();
        return running;
    }
    // A lock text of "HERE" therefore means this computer holds the collection, and another text
    // means a different one does.
    QString ComputerName() override { return QStringLiteral("HERE"); }
    TimeValue Now() override { return now; }
    bool RunCollectionLog(int mode, const QString&) override
    {
        Log("log " + std::to_string(mode));
        return logRuns;
    }
    bool RunOnlineUnitsDialog() override { return answer; }
    bool RunCompress(const QString&) override
    {
        Log("compress");
        return compressWorks;
    }
    void CloseWindow() override {}

    void Log(const std::string& line) { calls.push_back(line); }

    I_Db* db;
    std::vector<I_DB_TreeItem*> selection;
    bool answer = true;
    TimeValue typedTime = 5000.0;
    TimeValue graphTime = 0.0;
    bool graphHasTime = false;
    bool running = false;
    bool logRuns = true;
    bool compressWorks = true;
    // In milliseconds. Tests move it by hand, so the polling interval is checked without waiting.
    TimeValue now = 100000.0;
    QString chosenText;
    int chosenValue = -1;
    std::vector<std::pair<QString, int>> offered;
    std::string serviceAsked;
    std::vector<std::string> calls;
};

// Fixture with two machines under one root, each with one point and one cell. The two points
// differ in type, 1D and 2D, so commands on the root have to cover both.
class NavTest : public ::testing::Test
{
protected:
    NavTest()
    {
        root = new CBranch(&db, nullptr, kBranchPlain);
        root->SetName(QStringLiteral("root"));
        db.TreeRoot.Reset(root);
        machine = Add(root, kBranchMachine, "machine");
        point = Add(machine, kBranchMeasPoint1D, "point");
        machine2 = Add(root, kBranchMachine, "machine2");
        point2 = Add(machine2, kBranchMeasPoint2D, "point2");
        for (CBranch* parent : {point, point2}) {
            CDataCell* cell = CreateDataCell(1, &db, parent);
            cell->SetName(QStringLiteral("cell"));
            parent->AddChild(cell);
            // cells[0] lies under point and cells[1] under point2; the tests rely on this order.
            cells.push_back(cell);
        }
    }
    CBranch* Add(CBranch* parent, int type, const char* name)
    {
        auto* branch = new CBranch(&db, parent, type);
        branch->SetName(QString::fromLatin1(name));
        parent->AddChild(branch);
        return branch;
    }

    // Member order matters here: members are built from top to bottom and destroyed in reverse.
    // The host takes the address of db, and the commands work on host and state, so those three
    // have to be declared before commands.
    accountstest::ScopedAccountStore accounts;
    NavDb db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CBranch* machine2 = nullptr;
    CBranch* point2 = nullptr;
    std::vector<CDataCell*> cells;
    FakeNavHost host{&db};
    CollectionState state;
    DbNavCommands commands{host, state};
};

// The rows run in order on one state and one clock. The clock starts at 100000 and seven steps of
// 5000 bring it to 135000. "Too soon" at 136000 keeps the earlier flags, the failed read at 141000
// keeps them too, and 140900 lies before the last poll, which counts as due and reads the foreign
// lock.
TEST_F(NavTest, StartAndStopFollowTheCollectionState)
{
    struct Case
    {
        const char* what;
        const char* lock;
        bool readable;
        bool running;
        int startPending;
        int stopPending;
        double afterMs; // since the previous poll
        bool start;
        bool stop;
    };
    const Case cases[] = {
        {"idle", "", true, false, 0, 0, 5000, true, false},
        {"running here", "HERE", true, true, 0, 0, 5000, false, true},
        {"locked elsewhere", "THERE", true, true, 0, 0, 5000, false, false},
        {"start pending, service not yet up", "", true, false, 1, 0, 5000, false, false},
        {"start pending cleared once it runs", "HERE", true, true, 1, 0, 5000, false, true},
        {"stop pending, still running", "HERE", true, true, 0, 1, 5000, false, false},
        {"stop pending cleared once stopped", "", true, false, 0, 1, 5000, true, false},
        // Within 3 s the flags of the last poll ("stop pending cleared") stay.
        {"too soon", "THERE", true, true, 0, 0, 1000, true, false},
        {"lock unreadable", "THERE", false, true, 0, 0, 5000, true, false},
        {"clock went back", "THERE", true, true, 0, 0, -100, false, false},
    };
    for (const Case& c : cases) {
        db.lockText = QString::fromLatin1(c.lock);
        db.lockReadable = c.readable;
        host.running = c.running;
        // Set anew for each row, so a pending flag does not leak into the next one. The flags from
        // the last poll do carry over, and three of the last rows depend on that or on the clock.
        state.startPending = c.startPending;
        state.stopPending = c.stopPending;
        host.now += c.afterMs;
        bool start = false;
        bool stop = false;
        bool checked = false;
        // Both updates happen at the same clock time, so the second one is answered from the poll
        // that the first one made.
        commands.OnUpdate(DbNavCmd::Start, start, checked);
        commands.OnUpdate(DbNavCmd::Stop, stop, checked);
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(stop, c.stop) << c.what;
    }
    EXPECT_EQ(host.serviceAsked, "VelkoJX_fake");
}

// The ribbon asks at every focus change and idle update: a read that fails (its
// error box takes the focus) is not tried again at once, and a database whose
// connection is gone is not asked at all.
TEST_F(NavTest, FailedOrImpossibleReadsOfTheCollectionStateWaitForTheInterval)
{
    // Stands for one refresh of the ribbon. The flags are thrown away because the number of lock
    // reads is what counts here.
    const auto ask = [&] {
        bool enabled = false;
        bool checked = false;
        commands.OnUpdate(DbNavCmd::Start, enabled, checked);
        commands.OnUpdate(DbNavCmd::Stop, enabled, checked);
    };
    db.lockReadable = false;
    ask();
    ask();
    host.now += 1000;
    ask();
    EXPECT_EQ(db.lockReads, 1);
    // Now 3500 ms after the failed read, which is past the 3 s interval, so one new read is made.
    host.now += 2500;
    ask();
    EXPECT_EQ(db.lockReads, 2);
    db.open = false;
    db.lockReadable = true;
    // The interval has passed, so the closed connection alone holds back the read.
    host.now += 5000;
    ask();
    EXPECT_EQ(db.lockReads, 2);
    // Open again (the database reopened): read at once.
    db.open = true;
    // The clock has not moved since the ask on the closed database. That ask must not count as a
    // poll, or this read would have to wait for another interval.
    ask();
    EXPECT_EQ(db.lockReads, 3);
}

TEST_F(NavTest, ConfirmationCommands)
{
    // No or several rows: the boxes and nothing else.
    host.selection = {};
    commands.OnCommand(DbNavCmd::Confirm);
    host.selection = {point, point2};
    commands.OnCommand(DbNavCmd::ConfirmUndo);
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"info Not selected tree item", "info Select only one tree item"}));

    // A graph showing a reading gives the time without asking.
    host.calls.clear();
    // The root stands for everything below it, so both cells get the time.
    host.selection = {root};
    host.graphHasTime = true;
    host.graphTime = 1000.0;
    commands.OnCommand(DbNavCmd::Confirm);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"repaint", "reload", "focus graph"}));
    for (CDataCell* cell : cells)
        EXPECT_EQ(cell->GetConfirmDtTm(), 1000.0);

    // Without one, the typed time; a cell alone.
    host.calls.clear();
    host.graphHasTime = false;
    host.selection = {cells[0]};
    commands.OnCommand(DbNavCmd::Confirm);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ask time", "repaint", "reload"}));
    EXPECT_EQ(cells[0]->GetConfirmDtTm(), 5000.0);
    EXPECT_EQ(cells[1]->GetConfirmDtTm(), 1000.0);

    // Undo on the cell's point gives back the previous time; twice restores again.
    host.selection = {cells[0]};
    // Undo swaps the current and the previous time: 5000 and 1000 change places, and a second undo
    // swaps them back.
    commands.OnCommand(DbNavCmd::ConfirmUndo);
    EXPECT_EQ(cells[0]->GetConfirmDtTm(), 1000.0);
    commands.OnCommand(DbNavCmd::ConfirmUndo);
    EXPECT_EQ(cells[0]->GetConfirmDtTm(), 5000.0);

    // Cancel of the time dialog changes nothing.
    host.answer = false;
    // The dialog still hands over 5000 here, so the 1000 that remains shows that the command heeds
    // the cancel.
    host.selection = {root};
    commands.OnCommand(DbNavCmd::Confirm);
    EXPECT_EQ(cells[1]->GetConfirmDtTm(), 1000.0);

    // A note that cannot be written ends removal without a change.
    db.FailNotes = true;
    // The note has to succeed before the time is cleared; otherwise the cell would lose its
    // confirmation with no note of it.
    commands.OnCommand(DbNavCmd::ConfirmCancel);
    EXPECT_EQ(cells[1]->GetConfirmDtTm(), 1000.0);
    db.FailNotes = false;
    // host.answer is still false, so the removal does not depend on a yes from the user. A time of
    // 0.0 means not confirmed.
    commands.OnCommand(DbNavCmd::ConfirmCancel);
    for (CDataCell* cell : cells)
        EXPECT_EQ(cell->GetConfirmDtTm(), 0.0);
}

// Checks that a missing right yields the warning and nothing else, even with a valid selection.
// OnCommand returns true in the refused rows as well, so a refusal still counts as handled.
TEST_F(NavTest, RightsRefuseBeforeAnything)
{
    struct Case
    {
        int id;
        const char* user;
        std::vector<std::string> calls;
    };
    const std::string noRight = "warn Access denied! Insufficient access rights.";
    const Case cases[] = {
        {DbNavCmd::RouteNew, "view", {noRight}},
        {DbNavCmd::RouteRename, "route", {"route 3"}},
        {DbNavCmd::Start, "route", {noRight}},
        {DbNavCmd::Stop, "view", {noRight}},
        {DbNavCmd::Confirm, "view", {noRight}},
        {DbNavCmd::Compress, "route", {noRight}},
        {DbNavCmd::AssignOnlineUnit, "poweruser", {}}, // DATA and ONLINE allowed: the dialog
        {DbNavCmd::AssignOnlineUnit, "view", {noRight}},
    };
    for (const Case& c : cases) {
        // Lives for one row and puts accounts in force, so each login starts from a fresh store.
        accountstest::ScopedAccountStore store(accountstest::ScopedAccountStore::Mode::AccountsOn);
        ASSERT_TRUE(store.LogIn(QString::fromLatin1(c.user)));
        host.calls.clear();
        // An allowed command stops at its first question. The "poweruser" row thus has no lines:
        // the choice box is reached, is not logged, and is declined.
        host.answer = false;
        host.selection = {point};
        EXPECT_TRUE(commands.OnCommand(c.id));
        EXPECT_EQ(host.calls, c.calls) << c.id << " " << c.user;
    }
}

// A start that works runs the collection log in mode 1 and shows no box; one that fails adds a
// single error. Three lines in all therefore prove that neither call did anything more.
TEST_F(NavTest, StartNeverRestartsTheProgram)
{
    commands.OnCommand(DbNavCmd::Start);
    host.logRuns = false;
    commands.OnCommand(DbNavCmd::Start);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0], "log 1");
    EXPECT_EQ(host.calls[1], "log 1");
    // Compares the beginning of the line, so the wording of the error stays free.
    EXPECT_EQ(host.calls[2].rfind("error ", 0), 0u);
}

// Follows the command through its stages: open the database, ask what can be released, compare,
// ask the user, compress. Each row stops at a different stage or for a different reason, and the
// lines show that no later stage ran.
TEST_F(NavTest, CompressAsksAndReports)
{
    struct Case
    {
        bool canShrink;
        bool opens;
        double releasable;
        bool answer;
        bool works;
        std::vector<std::string> calls;
        // Last and with a default, so rows that do not care about the code can leave it out. The
        // value 1 on a failed open leads to the general message.
        int openResult = 1;
    };
    const Case cases[] = {
        {false, true, 5.0, true, true, {"error #DB can't be shrinked"}},
        // A failed open in the user's words; none after the open's own
        // refusal (an empty, foreign or damaged file), a declined upgrade or a
        // running collection.
        {true, false, 5.0, true, true, {"error Connecting failed..."}},
        {true, false, 5.0, true, true, {"error Can't open database created in higher version PVX!"}, 5},
        {true, false, 5.0, true, true, {}, kResultNotADatabase},
        {true, false, 5.0, true, true, {}, 8},
        {true, false, 5.0, true, true, {}, 9},
        {true, true, 0.1, true, true, {"info No compress is needed. Database has smallest possible size (12.3MB)."}},
        {true, true, 2.0, false, true,
         {"ask Compression can release 2.0MB. Actual size of database is 12.3MB. Do you want compress?"}},
        {true, true, 2.0, true, true,
         {"ask Compression can release 2.0MB. Actual size of database is 12.3MB. Do you want compress?",
          "compress"}},
        {true, true, 2.0, true, false,
         {"ask Compression can release 2.0MB. Actual size of database is 12.3MB. Do you want compress?", "compress",
          "error #Shrink error"}},
    };
    for (const Case& c : cases) {
        db.canShrink = c.canShrink;
        // A row that opened the database leaves it open, so it is closed again to make the command
        // go through Open each time.
        db.open = false;
        db.opens = c.opens;
        db.openResult = c.openResult;
        db.releasable = c.releasable;
        // Shows the rounding in the messages: 12.34 appears as 12.3MB.
        db.size = 12.34;
        host.answer = c.answer;
        host.compressWorks = c.works;
        host.calls.clear();
        commands.OnCommand(DbNavCmd::Compress);
        EXPECT_EQ(host.calls, c.calls) << c.releasable;
    }
}

// Online unit with a fixed name and guid. The command offers the name to the user and stores the
// guid in the points, so these two are enough.
class NamedUnit : public IOnlineUnit
{
public:
    NamedUnit(const char* name, const char* guid)
        : IOnlineUnit(nullptr, QString()), m_name(QString::fromLatin1(name)), m_guid(QString::fromLatin1(guid))
    {
    }
    QString GetName() const override { return m_name; }
    QString GetGuid() const override { return m_guid; }

private:
    QString m_name;
    QString m_guid;
};

// The choice returns a text and an index, and both have to fit the same unit. "renamed meanwhile"
// with index 0 does not match "unit A", so the points keep "{B}" from the row before. Index -1
// clears the guid.
TEST_F(NavTest, AssignOnlineUnitToPointsOfTheSubtrees)
{
    db.units.push_back(std::make_unique<NamedUnit>("unit A", "{A}"));
    db.units.push_back(std::make_unique<NamedUnit>("unit B", "{B}"));
    struct Case
    {
        const char* text;
        int value;
        const char* point;
        const char* point2;
    };
    const Case cases[] = {
        {"unit B", 1, "{B}", "{B}"},
        {"renamed meanwhile", 0, "{B}", "{B}"},
        {"< None >", -1, "", ""},
        {"unit A", 0, "{A}", "{A}"},
    };
    host.selection = {root};
    for (const Case& c : cases) {
        host.chosenText = QString::fromLatin1(c.text);
        host.chosenValue = c.value;
        commands.OnCommand(DbNavCmd::AssignOnlineUnit);
        EXPECT_EQ(point->GetOnlineInstrumentGuid(), QString::fromLatin1(c.point)) << c.text;
        EXPECT_EQ(point2->GetOnlineInstrumentGuid(), QString::fromLatin1(c.point2)) << c.text;
    }
    // The entry for no unit comes first with value -1, followed by the two units, so "unit B" with
    // index 1 sits at position 2.
    ASSERT_EQ(host.offered.size(), 3u);
    EXPECT_EQ(host.offered[0].second, -1);
    EXPECT_EQ(host.offered[2].first, QStringLiteral("unit B"));

    // Only cells selected: nothing changes, still repainted.
    host.calls.clear();
    host.selection = {cells[0]};
    host.chosenText = QStringLiteral("unit B");
    host.chosenValue = 1;
    commands.OnCommand(DbNavCmd::AssignOnlineUnit);
    // The selected cell does not stand for the point above it, so the point keeps "{A}" from the
    // last row.
    EXPECT_EQ(point->GetOnlineInstrumentGuid(), QStringLiteral("{A}"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"repaint"});
}

// The selection stays on point throughout, so both jumps are counted from there: machine2, then
// point2.
TEST_F(NavTest, NextMachineAndPoint)
{
    GetUserSettings().EnableNextMachDateInt = 0;
    host.selection = {point};
    commands.OnCommand(DbNavCmd::NextMachine);
    commands.OnCommand(DbNavCmd::NextPoint);
    // No machine has data in the interval: the selection stays.
    commands.OnCommand(DbNavCmd::DateIntervalOn);
    // The fake range runs from 1.0 to 2.0 and matches no data, so with the interval on there is no
    // further "go" line.
    commands.OnCommand(DbNavCmd::NextMachine);
    // The same command switches the interval off again, which also leaves the shared user setting
    // at 0 for other tests.
    commands.OnCommand(DbNavCmd::DateIntervalOn);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"go machine2", "go point2"}));
    EXPECT_EQ(GetUserSettings().EnableNextMachDateInt, 0);
}

} // namespace
