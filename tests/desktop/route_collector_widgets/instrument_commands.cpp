// The instrument window's commands and project list without a window: a fake
// instrument with fake projects, a recording view and scripted prompts.
#include "instruments/Instrument.h"
#include "instruments/StrInstr.h"
#include "route_collector_widgets/InstrumentWnd.h"
#include "route_collector_widgets/InstrumentWndRules.h"
#include "route_collector_widgets/ProjectListRules.h"
#include "model/TreeItem.h"
#include "model/dbinterface/Route.h"
#include "platform/InfoWnd.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

class FakeInstrument;

// A project whose type and date are whatever the test hands in. In these tests type 0 stands for a
// route and type 1 for an analyser project. The fields are public, so a test can still change them
// after the project is in the list.
class FakeProject : public CInstrumentProject
{
public:
    FakeProject(CInstrument* i, const QString& name, int type, QString date = {})
        : CInstrumentProject(i, name), type(type), date(std::move(date))
    {
    }
    int GetType() const override { return type; }
    QString GetDateText() const override { return date; }
    bool HasData() override { return hasData; }
    int type;
    QString date;
    bool hasData = false;
};

// A route with scripted answers. It writes its calls into the instrument's own log, so calls on
// the routes and calls on the instrument end up in one vector in the order they happened. The log
// pointer is borrowed and must stay valid as long as the route.
class FakeRoute : public CInstrumentRoute
{
public:
    FakeRoute(CInstrument* i, const QString& name, std::vector<QString>* log)
        : CInstrumentRoute(i, name), log(log)
    {
    }
    bool HasData() override { return hasData; }
    bool CheckBeforeSend() override { return checks; }
    // Logs the progress range it was given as well as the name. A single route gets "store R0
    // 0-100"; with two routes the first gets 0-50 and the second 50-100. The line is written
    // before the result is returned, so a failing store is logged too.
    bool StoreToTree(I_InfoWnd*, double from, double to) override
    {
        log->push_back(QStringLiteral("store %1 %2-%3").arg(GetName()).arg(from).arg(to));
        return stores;
    }
    // Overwrites the caller's list and returns true only if there is at least one text. The
    // commands put these texts in brackets behind the route name, as in "F0(no cell)".
    bool GetProblems(QStringList& texts) const override
    {
        texts = problems;
        return !problems.isEmpty();
    }
    void AddTreeItems(const std::vector<I_DB_TreeItem*>& items) override
    {
        log->push_back(QStringLiteral("tree items %1").arg(items.size()));
    }
    void AddStoredRoute(const CRoute& route) override
    {
        log->push_back(QStringLiteral("stored route %1").arg(route.GetName()));
        fromStored = true;
    }
    std::vector<QString>* log;
    bool hasData = false;
    bool checks = true;
    bool stores = true;
    bool fromStored = false;
    QStringList problems;
};

// An instrument that owns its projects and answers from plain fields. The defaults describe the
// good case: it connects, is ready and receives, so a test sets only what it wants to go wrong.
class FakeInstrument : public CInstrument
{
public:
    // The body of a destructor runs before the members are destroyed, so the routes are deleted
    // while the log they point to still exists.
    ~FakeInstrument() override
    {
        for (CInstrumentProject* p : projects)
            delete p;
    }
    // Only makes the route and does not put it in the list. The code under test has to add it,
    // which the drop tests see as the second entry of projects. AddRoute, in contrast, does both.
    CInstrumentRoute* NewRoute(const QString& name) override { return new FakeRoute(this, name, &log); }
    // The attempt is logged before the result is known, so a refused connection still leaves
    // "connect" in the log. Receive works the same way.
    bool Connect() override
    {
        log.push_back(QStringLiteral("connect"));
        return connects;
    }
    bool Disconnect() override
    {
        log.push_back(QStringLiteral("disconnect"));
        return true;
    }
    bool IsReady() const override { return ready; }
    QString GetName() const override { return QStringLiteral("Sondo"); }
    bool Receive() override
    {
        log.push_back(QStringLiteral("receive"));
        return receives;
    }
    bool ReceiveAfterConnect() const override { return receiveAfterConnect; }
    bool IsSingleRoute() const override { return single; }
    // The name is logged first because p is gone after the delete. p must be in the list:
    // std::find would otherwise return end(), which erase does not accept.
    void RemoveProject(CInstrumentProject* p) override
    {
        log.push_back(QStringLiteral("remove %1").arg(p->GetName()));
        projects.erase(std::find(projects.begin(), projects.end(), p));
        delete p;
    }
    // Looks in a separate list of names and not in projects, so a test can pretend that a route is
    // already in the instrument's memory, as with "C" in the test with several routes.
    bool RouteExists(CInstrumentProject* p) override { return existing.contains(p->GetName()); }
    // Counts only type 0, so an analyser project with the same name does not block a new route's
    // name.
    bool FindProject(const QString& name) override
    {
        return std::any_of(projects.begin(), projects.end(),
                           [&](CInstrumentProject* p) { return p->GetType() == 0 && p->GetName() == name; });
    }
    bool UsesReferenceValues() const override { return references; }
    // A failing send is logged like a good one and leaves a message behind. The message turns up
    // in the error box before the route's own problems: "D(link lost;p1, p2)".
    bool SendRoute(CInstrumentRoute* route) override
    {
        log.push_back(QStringLiteral("send %1").arg(route->GetName()));
        if (failSend.contains(route->GetName())) {
            AddMessage(QStringLiteral("link lost"));
            return false;
        }
        return true;
    }
    // Hands out the live vector, so the code under test can sort it, add to it and take projects
    // out without any other call on the instrument.
    std::vector<CInstrumentProject*>* GetProjects() override { return &projects; }

    FakeRoute* AddRoute(const QString& name)
    {
        auto* r = new FakeRoute(this, name, &log);
        projects.push_back(r);
        return r;
    }
    FakeProject* AddProject(const QString& name, int type)
    {
        auto* p = new FakeProject(this, name, type);
        projects.push_back(p);
        return p;
    }

    std::vector<CInstrumentProject*> projects;
    // Calls of the instrument and of its routes in order. Tests compare the whole vector, so an
    // extra or missing call fails them as surely as a wrong one.
    std::vector<QString> log;
    bool connects = true, ready = true, receives = true, receiveAfterConnect = false, single = false;
    bool references = false;
    // Both hold route names: those RouteExists answers true for, and those SendRoute fails for.
    QStringList existing, failSend;
};

// Counts what the commands ask of the window and shows nothing. The selection is a plain vector
// that the test fills, in the order the commands are to work through it.
class FakeView : public IInstrumentView
{
public:
    std::vector<CInstrumentProject*> SelectedProjects() const override { return selected; }
    void ShowEmptyPane() override
    {
        ++emptyShown;
        shown = nullptr;
    }
    void DeleteRows() override { ++rowsDeleted; }
    // Emptying the selection here means that a command which reads it again after a refill finds
    // nothing, so it has to take its projects beforehand.
    void Refill() override
    {
        ++refills;
        // The rows are gone: so is the selection.
        selected.clear();
    }
    void Repaint() override { ++repaints; }
    bool IsContentShown(CInstrumentProject* p) const override { return p == shown; }
    // Adds one entry per call: the number of entries tells how often the windows were told, and
    // each value how many boxes had been shown by then. Without a counter function the value is 0.
    void TakeInStoredData() override { takenIn.push_back(boxesSoFar ? boxesSoFar() : 0); }

    std::vector<CInstrumentProject*> selected;
    CInstrumentProject* shown = nullptr;
    // The boxes shown when the windows were told to take in stored data.
    std::function<int()> boxesSoFar;
    std::vector<int> takenIn;
    int emptyShown = 0, rowsDeleted = 0, refills = 0, repaints = 0;
};

// Answers in order; every box is written down as "caption: text".
class ScriptedPrompts : public IInstrumentPrompts
{
public:
    // Writes into the prompts object and keeps nothing itself, because the command owns the window
    // and may destroy it before the test looks. The prompts must outlive every window they made.
    class Info : public I_InfoWnd
    {
    public:
        explicit Info(ScriptedPrompts* p) : m_p(p) {}
        void SetProgress(double percent) override { m_p->progress.push_back(percent); }
        void SetText(const QString& text) override { m_p->infoTexts << text; }

    private:
        ScriptedPrompts* m_p;
    };

    // The question is written down whatever the answer. With no answer left in the queue it is
    // Yes, so a test has to script only the No.
    bool AskYesNo(const QString& caption, const QString& text) override
    {
        boxes << caption + QStringLiteral(": ") + text;
        return Next(yesNo, true);
    }
    void ShowInfo(const QString& caption, const QString& text) override
    {
        boxes << caption + QStringLiteral(": ") + text;
    }
    void ShowError(const QString& caption, const QString& text) override
    {
        boxes << caption + QStringLiteral(": ") + text;
    }
    // text goes both ways: it arrives with the proposed name, which is written down in brackets,
    // and leaves with the scripted one. An empty queue acts as Cancel and leaves text as it was.
    bool AskForString(const QString& prompt, int maxLength, QString& text) override
    {
        asked << prompt + QStringLiteral(" [") + text + QStringLiteral("]");
        EXPECT_EQ(maxLength, 50);
        if (names.empty())
            return false;
        text = names.front();
        names.pop_front();
        return true;
    }
    // Writes down the two modes as they came in, for example "2/2", and changes neither. A route
    // made afterwards therefore carries the values the commands proposed.
    bool EditRouteParams(int& expireMode, int& referenceMode) override
    {
        params << QStringLiteral("%1/%2").arg(expireMode).arg(referenceMode);
        return Next(paramsOk, true);
    }
    std::unique_ptr<I_InfoWnd> CreateInfoWindow(const QString& caption) override
    {
        infoCaptions << caption;
        return std::make_unique<Info>(this);
    }
    // Adds up the time and does not wait, so the tests stay fast and can still check the total
    // pause.
    void Sleep(int ms) override { slept += ms; }

    // Takes the next answer out of the queue, or gives the fallback once the queue is empty. With
    // {false} the first question gets No and the second gets Yes, which is how one test covers a
    // refused and an accepted delete.
    static bool Next(std::deque<bool>& answers, bool otherwise)
    {
        if (answers.empty())
            return otherwise;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }

    std::deque<bool> yesNo, paramsOk;
    std::deque<QString> names;
    QStringList boxes, asked, params, infoCaptions, infoTexts;
    std::vector<double> progress;
    int slept = 0;
};

// commands is declared last because it is given the addresses of the other three. Members are
// destroyed in reverse order, so it goes first, while the objects it points to still exist.
struct Fixture
{
    // The user settings are global and survive from one test to the next, so each fixture sets
    // them back. A test that wants another value has to set it after making its fixture.
    explicit Fixture(bool storeNeedsInstrument = true)
        : commands(&instrument, &view, &prompts, storeNeedsInstrument)
    {
        GetUserSettings().AskRouteRefExp = 0;
        GetUserSettings().SendExp = 2;
        GetUserSettings().SendRef = 2;
    }
    FakeInstrument instrument;
    FakeView view;
    ScriptedPrompts prompts;
    CInstrumentCommands commands;
};

// Err and Info build a box as ScriptedPrompts writes it down, "caption: text", so the expected
// lists stay short.
QString Err(const QString& text) { return QStringLiteral("Error: ") + text; }
QString Info(const QString& text) { return QStringLiteral("Info: ") + text; }

} // namespace

// Runs through the enable rules one row at a time, then checks that Run refuses what IsEnabled
// refuses.
TEST(InstrumentCommands, EnableRules)
{
    using namespace InstrumentCommand;
    // selection: r route with data, e route without data, a analyser project.
    struct Row
    {
        int command;
        // One letter for each selected project, in order. An empty string means nothing is
        // selected.
        const char* selection;
        bool ready;
        bool storeNeedsInstrument;
        bool enabled;
    };
    // Send does not ask for data ("re" is enabled), but a selected analyser project blocks it.
    // Store needs at least one route with data, so "er" passes and "e" does not. The two rows with
    // Store and "r" without a ready instrument differ only in storeNeedsInstrument, which decides
    // the result. An unknown command, 12345, is disabled.
    const Row rows[] = {
        {Connect, "", false, true, true},       {Find, "", false, true, true},
        {Import, "", false, true, true},        {Disconnect, "", false, true, false},
        {Disconnect, "", true, true, true},     {Receive, "", false, true, false},
        {Receive, "a", true, true, true},       {Send, "", true, true, false},
        {Send, "re", true, true, true},         {Send, "ra", true, true, false},
        {Send, "r", false, true, false},        {Store, "r", false, true, false},
        {Store, "r", false, false, true},       {Store, "e", true, true, false},
        {Store, "er", true, true, true},        {Store, "ra", true, false, false},
        {Delete, "", true, true, false},        {Delete, "a", false, true, true},
        {Export, "", true, true, false},        {Export, "e", false, true, true},
        {Export, "ea", false, true, false},     {12345, "r", true, true, false},
    };
    for (const Row& row : rows) {
        Fixture f(row.storeNeedsInstrument);
        f.instrument.ready = row.ready;
        for (const char* c = row.selection; *c; ++c) {
            if (*c == 'a') {
                f.view.selected.push_back(f.instrument.AddProject(QStringLiteral("A"), 1));
            } else {
                // The letter becomes the route's name, and only 'r' gives it data; 'e' stays
                // empty.
                FakeRoute* r = f.instrument.AddRoute(QString(QChar(*c)));
                r->hasData = *c == 'r';
                f.view.selected.push_back(r);
            }
        }
        EXPECT_EQ(f.commands.IsEnabled(row.command), row.enabled)
            << row.command << " selection '" << row.selection << "' ready " << row.ready;
        // A disabled command does nothing.
        if (!row.enabled) {
            // The size is compared and not the content, since all that matters is that Run added
            // no call.
            const size_t before = f.instrument.log.size();
            EXPECT_FALSE(f.commands.Run(row.command));
            EXPECT_EQ(f.instrument.log.size(), before);
        }
    }
}

TEST(InstrumentCommands, ConnectAndReceive)
{
    const QString failed = Err(QStringLiteral("Can't connect Sondo"));
    struct Row
    {
        bool connects, receiveAfterConnect, receives;
        std::vector<QString> log;
        QStringList boxes;
    };
    // In the last row the connection works but the receive behind it fails: the link is closed
    // again, and the user gets the same text as for a failed connection.
    const Row rows[] = {
        {true, false, true, {"connect"}, {}},
        {true, true, true, {"connect", "receive"}, {}},
        {false, true, true, {"connect"}, {failed}},
        {true, true, false, {"connect", "receive", "disconnect"}, {failed}},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.instrument.connects = row.connects;
        f.instrument.receiveAfterConnect = row.receiveAfterConnect;
        f.instrument.receives = row.receives;
        // True even in the rows where the connection fails. The result tells that the command was
        // carried out, not that it succeeded; the failure shows in the boxes.
        EXPECT_TRUE(f.commands.Run(InstrumentCommand::Connect));
        EXPECT_EQ(f.instrument.log, row.log);
        EXPECT_EQ(f.prompts.boxes, row.boxes);
        // A receive, good or failed, empties the list, shows the empty pane and refills.
        const bool received = row.log.size() > 1;
        // One refill exactly, but the empty pane only "at least once", so the test does not fix
        // how often the pane is reset on the way.
        EXPECT_EQ(f.view.refills, received ? 1 : 0);
        EXPECT_EQ(f.view.emptyShown > 0, received);
    }
}

TEST(InstrumentCommands, SingleRouteInstrumentSendsOneRouteAfterTheWarning)
{
    Fixture f;
    f.instrument.single = true;
    FakeRoute* a = f.instrument.AddRoute(QStringLiteral("A"));
    FakeRoute* b = f.instrument.AddRoute(QStringLiteral("B"));

    // Two routes on a single-route instrument are refused with one error, before the warning and
    // before any contact with the instrument.
    f.view.selected = {a, b};
    f.commands.Send();
    EXPECT_EQ(f.prompts.boxes, QStringList{Err(g_strInstr.ErrorSingleRouteOnly)});
    EXPECT_TRUE(f.instrument.log.empty());

    // No to the memory warning, then a failed check: nothing sent, nothing said.
    f.prompts.boxes.clear();
    f.view.selected = {a};
    // Only one answer is queued, for the first Send. The second Send would get Yes, but the list
    // below holds a single question: a route that fails its check is dropped before the user is
    // asked about the memory.
    f.prompts.yesNo = {false};
    f.commands.Send();
    a->checks = false;
    f.commands.Send();
    EXPECT_EQ(f.prompts.boxes, QStringList{QStringLiteral("Confirm: ") + g_strInstr.InstrumentMemoryDeleteWarning});
    EXPECT_TRUE(f.instrument.log.empty());

    a->checks = true;
    f.prompts.boxes.clear();
    f.commands.Send();
    EXPECT_EQ(f.instrument.log, (std::vector<QString>{"send A"}));
    // Only the last box is compared, because the memory warning comes before it.
    EXPECT_EQ(f.prompts.boxes.last(), Info(g_strInstr.RouteSent));
    // A single-route send opens no progress window, unlike the send of several routes in the next
    // test.
    EXPECT_TRUE(f.prompts.infoCaptions.isEmpty());
    EXPECT_EQ(f.prompts.slept, 200);
}

TEST(InstrumentCommands, SeveralRoutesWithProgressSkipsAndFailures)
{
    Fixture f;
    FakeRoute* a = f.instrument.AddRoute(QStringLiteral("A"));
    FakeRoute* b = f.instrument.AddRoute(QStringLiteral("B"));
    FakeRoute* c = f.instrument.AddRoute(QStringLiteral("C"));
    FakeProject* analyser = f.instrument.AddProject(QStringLiteral("Off"), 1);
    FakeRoute* d = f.instrument.AddRoute(QStringLiteral("D"));
    b->checks = false;                                 // skipped silently
    f.instrument.existing = {QStringLiteral("C")};     // asked, answered No
    f.instrument.failSend = {QStringLiteral("D")};
    d->problems = {QStringLiteral("p1"), QStringLiteral("p2")};
    f.prompts.yesNo = {false};
    // Five projects, each with a different outcome: A is sent, B fails its check, C is refused by
    // the user, the analyser project is no route, and D fails in the instrument.
    f.view.selected = {a, b, c, analyser, d};
    f.commands.Send();

    EXPECT_EQ(f.prompts.infoCaptions, QStringList{QStringLiteral("Sondo")});
    // The first quarter is used up before the first route, and the other 75 percent are shared by
    // all selected projects, skipped ones too: 75 / 5 = 15, so 25, 40, 55, 70 and 85.
    EXPECT_EQ(f.prompts.progress, (std::vector<double>{25.0, 40.0, 55.0, 70.0, 85.0}));
    // B is missing because its check comes before the text is set. C is there because its text is
    // set before the overwrite question is answered.
    EXPECT_EQ(f.prompts.infoTexts,
              (QStringList{g_strInstr.SendingRoute + "A", g_strInstr.SendingRoute + "C", g_strInstr.SendingRoute + "D"}));
    // The link is closed once at the end, even though the last route failed.
    EXPECT_EQ(f.instrument.log, (std::vector<QString>{"send A", "send D", "disconnect"}));
    // The question comes while the routes are being sent; the two summaries follow at the end, the
    // sent routes before the failed ones. B and C, which were skipped, appear in neither.
    EXPECT_EQ(f.prompts.boxes, (QStringList{QStringLiteral("Confirm: Overwrite route 'C'?"),
                                            Info(g_strInstr.RoutesSent + "\nA"),
                                            Err(g_strInstr.RoutesStoreFailed + "\nD(link lost;p1, p2)")}));
    EXPECT_EQ(f.prompts.slept, 1000);
    // One repaint for the whole run, not one for each route.
    EXPECT_EQ(f.view.repaints, 1);
}

// Same sum as above with three projects: 75 / 3 = 25, so the steps begin at 25, 50 and 75.
TEST(InstrumentCommands, ThreeRoutesStartAtTwentyFiveFiftyAndSeventyFivePercent)
{
    Fixture f;
    for (const char* name : {"A", "B", "C"})
        f.view.selected.push_back(f.instrument.AddRoute(QString::fromLatin1(name)));
    f.commands.Send();
    EXPECT_EQ(f.prompts.progress, (std::vector<double>{25.0, 50.0, 75.0}));
}

TEST(InstrumentCommands, StoreToTree)
{
    struct Row
    {
        const char* selection; // r route stores, f route fails, a analyser project
        std::vector<QString> log;
        QStringList boxes;
        // The open windows take in the stored data once, before any box: the
        // boxes shown by then.
        std::vector<int> takenIn;
    };
    // An analyser project takes no share of the progress: "rar" gives its two routes 0-50 and
    // 50-100. The short text "Route was stored to tree" appears only for a selection of one route;
    // "rf" uses the list form although just one route was stored. If nothing was stored, as with
    // "f", the windows are not told at all.
    const Row rows[] = {
        {"a", {}, {Info(QStringLiteral("Select routes to store!"))}, {}},
        {"r", {"store R0 0-100"}, {Info(QStringLiteral("Route was stored to tree"))}, {0}},
        {"rar",
         {"store R0 0-50", "store R2 50-100"},
         {Info(QStringLiteral("Following routes were stored to tree\nR0\nR2"))},
         {0}},
        {"rf",
         {"store R0 0-50", "store F1 50-100"},
         {Info(QStringLiteral("Following routes were stored to tree\nR0")),
          Err(QStringLiteral("Can't store following routes\nF1(no cell)"))},
         {0}},
        {"f", {"store F0 0-100"}, {Err(QStringLiteral("Can't store following routes\nF0(no cell)"))}, {}},
    };
    for (const Row& row : rows) {
        Fixture f;
        // Lets the view see the number of boxes at the moment it is called. The reference to f is
        // good for the whole row, since the view is part of f.
        f.view.boxesSoFar = [&f] { return int(f.prompts.boxes.size()); };
        int i = 0;
        // i also counts the analyser projects, because the loop's own step runs after the
        // continue. In "rar" the second route is therefore called R2.
        for (const char* c = row.selection; *c; ++c, ++i) {
            const QString name = QString(QChar(*c).toUpper()) + QString::number(i);
            if (*c == 'a') {
                f.view.selected.push_back(f.instrument.AddProject(name, 1));
                continue;
            }
            FakeRoute* route = f.instrument.AddRoute(name);
            route->stores = *c == 'r';
            if (!route->stores)
                route->problems = {QStringLiteral("no cell")};
            f.view.selected.push_back(route);
        }
        f.commands.Store();
        EXPECT_EQ(f.instrument.log, row.log) << row.selection;
        EXPECT_EQ(f.prompts.boxes, row.boxes) << row.selection;
        EXPECT_EQ(f.view.takenIn, row.takenIn) << row.selection;
    }
}

TEST(InstrumentCommands, DeleteAsksAndTheDeleteKeyDoesNot)
{
    Fixture f;
    FakeRoute* a = f.instrument.AddRoute(QStringLiteral("A"));
    FakeRoute* b = f.instrument.AddRoute(QStringLiteral("B"));
    f.instrument.AddRoute(QStringLiteral("C"));

    f.view.selected = {a, b};
    // One No for the first Delete. The second finds the queue empty and gets Yes.
    f.prompts.yesNo = {false};
    f.commands.Delete();
    EXPECT_EQ(f.prompts.boxes, QStringList{QStringLiteral("Confirm: Do you really want to delete item(s)?")});
    EXPECT_EQ(f.instrument.projects.size(), 3u);

    // The selection is still in place, since a refused delete does not refill the list. After this
    // call a and b are deleted and must not be used.
    f.commands.Delete();
    EXPECT_EQ(f.instrument.log, (std::vector<QString>{"remove A", "remove B"}));
    ASSERT_EQ(f.instrument.projects.size(), 1u);
    // Two projects removed, one refill.
    EXPECT_EQ(f.view.refills, 1);

    // The key: out of the list without a question and without the instrument.
    FakeRoute* d = f.instrument.AddRoute(QStringLiteral("D"));
    // Marks d as the project on display, so that its removal also has to clear the pane.
    f.view.shown = d;
    f.prompts.boxes.clear();
    f.instrument.log.clear();
    // Remembered because the delete above may already have shown the empty pane; only the increase
    // counts.
    const int empties = f.view.emptyShown;
    f.commands.RemoveFromList({d});
    EXPECT_TRUE(f.prompts.boxes.isEmpty());
    // The project left the vector without RemoveProject, which would have logged "remove D".
    EXPECT_TRUE(f.instrument.log.empty());
    ASSERT_EQ(f.instrument.projects.size(), 1u);
    EXPECT_EQ(f.instrument.projects[0]->GetName(), QStringLiteral("C"));
    EXPECT_EQ(f.view.emptyShown, empties + 1);
}

TEST(InstrumentCommands, DropOfTreeItemsAsksForAFreshName)
{
    struct Row
    {
        std::deque<QString> names;
        bool askParams;
        bool references;
        bool created;
        QStringList boxes;
        QString route;
        QString params;
    };
    // In "New 2/0" the 2 is SendExp from the fixture. The reference mode is 0 although SendRef is
    // 2, because this instrument uses no reference values; the last row switches them on and gets
    // 2/2. The row without names stands for Cancel at the name question.
    const Row rows[] = {
        // Blanks ask again, an existing route name is refused and asked again.
        {{" \t\r\n", "Old", "New"}, false, false, true, {Err(QStringLiteral("Route with this name already exists!"))}, "New 2/0", ""},
        {{}, false, false, false, {}, "", ""},
        {{"New"}, true, true, true, {}, "New 2/2", "2/2"},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.instrument.AddRoute(QStringLiteral("Old"));
        f.instrument.references = row.references;
        // Has to come after the fixture, whose constructor sets it to 0.
        GetUserSettings().AskRouteRefExp = row.askParams ? 1 : 0;
        f.prompts.names = row.names;
        // The first dragged item's name is proposed: a stand-in item.
        class Item : public I_DB_TreeItem
        {
        public:
            Item() : I_DB_TreeItem(nullptr) { Name = QStringLiteral("Pump"); }
        } dragged;
        EXPECT_EQ(f.commands.DropTreeItems({&dragged}), row.created);
        EXPECT_EQ(f.prompts.boxes, row.boxes);
        // value(0) gives an empty string if no question was asked, so the check fails cleanly
        // without reading past the end.
        EXPECT_EQ(f.prompts.asked.value(0), QStringLiteral("Enter Route Name [Pump]"));
        EXPECT_EQ(f.prompts.params.join(","), row.params);
        if (!row.created) {
            EXPECT_EQ(f.instrument.projects.size(), 1u);
            continue;
        }
        ASSERT_EQ(f.instrument.projects.size(), 2u);
        // The cast holds because every route of this instrument comes from its NewRoute or
        // AddRoute. Index 0 is "Old", so the new route is at 1.
        auto* route = static_cast<FakeRoute*>(f.instrument.projects[1]);
        EXPECT_EQ(QStringLiteral("%1 %2/%3").arg(route->GetName()).arg(route->ExpireMode).arg(route->ReferenceMode),
                  row.route);
        EXPECT_EQ(f.instrument.log, (std::vector<QString>{"tree items 1"}));
    }
}

// Drops "Weekly", which is already in the list, and "Daily", which is not, once with No and once
// with Yes.
TEST(InstrumentCommands, DropOfStoredRoutesOverwritesOnlyOnYes)
{
    for (bool overwrite : {false, true}) {
        Fixture f;
        FakeRoute* old = f.instrument.AddRoute(QStringLiteral("Weekly"));
        // The test keeps ownership of the stored routes and passes plain pointers, so the drop may
        // read them but must not delete them.
        std::unique_ptr<CRoute> weekly(CRoute::CreateNew(QStringLiteral("Weekly"), nullptr));
        std::unique_ptr<CRoute> daily(CRoute::CreateNew(QStringLiteral("Daily"), nullptr));
        f.prompts.yesNo = {overwrite};
        EXPECT_TRUE(f.commands.DropStoredRoutes({weekly.get(), daily.get()}));
        EXPECT_EQ(f.prompts.boxes, QStringList{g_strCommon.Title + QStringLiteral(": Overwrite route 'Weekly'?")});
        ASSERT_EQ(f.instrument.projects.size(), 2u);
        // With No the old "Weekly" stays in front and "Daily" is added. With Yes the old one is
        // taken out, and the new "Weekly" ends up behind "Daily" although it was dropped first.
        EXPECT_EQ(f.instrument.projects[0]->GetName(), overwrite ? QStringLiteral("Daily") : QStringLiteral("Weekly"));
        EXPECT_EQ(f.instrument.projects[1]->GetName(), overwrite ? QStringLiteral("Weekly") : QStringLiteral("Daily"));
        if (!overwrite) {
            // Compares the object and not just the name. With Yes the old route has left the list,
            // so its pointer is no longer of use.
            EXPECT_EQ(f.instrument.projects[0], old);
        }
        // One line for each route taken over. Two lines for Yes also show that the old route was
        // not removed through RemoveProject, which would have added a third.
        EXPECT_EQ(f.instrument.log.size(), overwrite ? 2u : 1u);
    }
    // Cancel in the route-parameters dialog makes nothing.
    Fixture f;
    GetUserSettings().AskRouteRefExp = 1;
    f.prompts.paramsOk = {false};
    std::unique_ptr<CRoute> daily(CRoute::CreateNew(QStringLiteral("Daily"), nullptr));
    EXPECT_FALSE(f.commands.DropStoredRoutes({daily.get()}));
    EXPECT_TRUE(f.instrument.projects.empty());
}

TEST(ProjectListRules, TypesStatusPicturesAndRows)
{
    struct Row
    {
        int value;
        QString type;
        int bitmap;
    };
    // Each value is tried as a type and, separately, as a status; the two have nothing to do with
    // each other. Types outside 0 to 3 read "<?>". Statuses 2 and 4 share a picture, and a status
    // outside the known ones, such as -1, gets 0.
    const Row rows[] = {{0, "Route", 0}, {1, "Analyzer", 388}, {2, "Runup", 361}, {3, "Balancer", 359},
                        {4, "<?>", 361}, {5, "<?>", 360},      {-1, "<?>", 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(ProjectTypeText(row.value), row.type) << row.value;
        EXPECT_EQ(ProjectStatusBitmap(row.value), row.bitmap) << row.value;
    }
    FakeInstrument instrument;
    FakeRoute* empty = instrument.AddRoute(QStringLiteral("R"));
    FakeRoute* full = instrument.AddRoute(QStringLiteral("S"));
    full->hasData = true;
    full->SetStatus(5);
    FakeProject* analyser = instrument.AddProject(QStringLiteral("A"), 1);
    const std::vector<ProjectRow> made = MakeProjectRows({empty, full, analyser});
    ASSERT_EQ(made.size(), 3u);
    // Grey: routes without data only.
    EXPECT_TRUE(made[0].grey);
    EXPECT_FALSE(made[1].grey);
    EXPECT_FALSE(made[2].grey);
    EXPECT_EQ(made[1].statusBitmap, 360);
    EXPECT_EQ(made[2].type, QStringLiteral("Analyzer"));
}

TEST(ProjectListRules, HeaderClicksSortTheProjectVector)
{
    FakeInstrument instrument;
    auto* b = instrument.AddProject(QStringLiteral("b"), 0);
    // The variable and the project name differ: a is called "B" and c is called "a". The orders
    // below are written with the names.
    auto* a = instrument.AddProject(QStringLiteral("B"), 1);
    auto* c = instrument.AddProject(QStringLiteral("a"), 0);
    // Two equal dates and one earlier, so that sorting by date has to fall back on the names.
    b->date = QStringLiteral("2026-01-02");
    a->date = QStringLiteral("2026-01-02");
    c->date = QStringLiteral("2026-01-01");
    auto names = [&] {
        QStringList out;
        for (CInstrumentProject* p : instrument.projects)
            out << p->GetName();
        return out.join(QLatin1Char(' '));
    };
    struct Row
    {
        int column;
        QString order;
    };
    // Case-sensitive code units: "B" before "a" before "b"; ties by name in the
    // same direction.
    const Row rows[] = {{0, "B a b"}, {0, "b a B"}, {0, "B a b"}, {1, "B a b"},
                        {1, "b a B"}, {3, "a B b"}, {3, "b B a"}, {2, "B a b"}};
    // Kept outside the loop, so the rows build on each other: a second click on the same column
    // turns the order round, and a click on another column starts ascending again. By date that
    // gives "a B b", then "b B a", the tie turned round as well. All statuses are equal, so column
    // 2 sorts by name alone.
    ProjectSortState state;
    for (const Row& row : rows) {
        state.Click(row.column);
        // Sorts the instrument's own vector. Only the pointers move; the projects stay where they
        // are.
        SortProjects(instrument.projects, state.Column(), state.Descending());
        EXPECT_EQ(names(), row.order) << row.column << (state.Descending() ? " desc" : " asc");
    }
}

TEST(ProjectListRules, ColumnWidths)
{
    // Ten pixels a character.
    auto measure = [](const QString& text) { return int(text.size()) * 10; };
    struct Row
    {
        int client;
        std::vector<QString> dates;
        QString typeHeading;
        bool withMeasure;
        ProjectColumnWidths widths;
    };
    // First row: type 80 + 8 = 88, status 65, date 47. Each column is set one pixel narrower, to
    // 87, 64 and 46, and the name takes the rest, 400 - 47 - 65 - 88 - 1 = 199. A date of 16
    // characters needs 160 and wins over the heading's 47. At a client width of 100 the rest would
    // be negative, so the name gets 0. Without a measuring function all four get 99.
    const Row rows[] = {
        // "Balancer" 80 + 8; "Status" 60 + 5; "Date" 40 + 7 against the dates.
        {400, {}, "Type", true, {400 - 47 - 65 - 88 - 1, 87, 64, 46}},
        {400, {"2026-03-04 05:06"}, "Type", true, {400 - 160 - 65 - 88 - 1, 87, 64, 159}},
        // A long translated heading widens the column.
        {400, {}, "Typ of the project", true, {400 - 47 - 65 - 188 - 1, 187, 64, 46}},
        {100, {}, "Type", true, {0, 87, 64, 46}},
        {400, {}, "Type", false, {99, 99, 99, 99}},
    };
    // The heading is a global text that other tests read, so it is remembered here and put back
    // after the loop.
    const QString heading = g_strInstr.Type;
    for (const Row& row : rows) {
        g_strInstr.Type = row.typeHeading;
        // -1 means not measured yet. Each row starts afresh, so no row depends on the one before.
        int cached = -1;
        const ProjectColumnWidths w = ComputeProjectColumnWidths(
            row.client, row.dates, row.withMeasure ? std::function<int(const QString&)>(measure) : nullptr, cached);
        EXPECT_EQ(w.name, row.widths.name) << row.client;
        EXPECT_EQ(w.type, row.widths.type) << row.client;
        EXPECT_EQ(w.status, row.widths.status) << row.client;
        EXPECT_EQ(w.date, row.widths.date) << row.client;
    }
    g_strInstr.Type = heading;
    // The widest type text is measured once.
    int cached = -1, calls = 0;
    auto counting = [&](const QString& text) {
        ++calls;
        return measure(text);
    };
    ComputeProjectColumnWidths(300, {}, counting, cached);
    const int first = calls;
    ComputeProjectColumnWidths(300, {}, counting, cached);
    // The second run measures five texts fewer, as many as there are different type texts: Route,
    // Analyzer, Runup, Balancer and "<?>". Headings are measured again each time, since they can
    // change with the language.
    EXPECT_EQ(calls - first, first - 5);
    // The widest type text has eight characters, at ten pixels each.
    EXPECT_EQ(cached, 80);
}
