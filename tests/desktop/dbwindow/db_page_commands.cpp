/*
 * Drives DbPageCommands with command ids and checks what it does to a fake database and a fake
 * window host. The host answers questions from fields and queues that a test fills beforehand, and
 * writes the calls that act on the window into one text log. Comparing that log with an expected
 * list checks the choice of calls and their order at once. Tests with a case table reuse one
 * fixture for all rows, so each loop pass sets the page and clears the log before it issues the
 * command.
 */
#include "dbwindow/DbPageCommands.h"

#include "support/AccountsTestSupport.h"
#include "support/FakeDb.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/Protocol.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// Replaces the row writes with counters and flags. The stored pages live in the inherited
// TabTemplates list, which the tests fill and read directly.
class PageDb : public FakeDb
{
public:
    // Gives the page an ID but does not add it to TabTemplates, so a new name in Names() shows
    // that the calling code updated the list itself. A refused store returns before the ID is
    // touched.
    bool SaveTabTemplateRow(Protocol* p) override
    {
        if (refuseStore)
            return false;
        p->ID = nextId++;
        return true;
    }
    bool DeleteTabTemplateRow(Protocol*) override { return true; }
    // Puts a page into the list without going through SaveTabTemplateRow, so a case can have
    // stored pages and refuseStore together.
    void AddStored(const char* name)
    {
        auto* p = new Protocol();
        p->ID = nextId++;
        p->Name = QString::fromLatin1(name);
        TabTemplates.emplace_back(p);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& p : TabTemplates)
            names.push_back(p->Name.toStdString());
        return names;
    }
    bool refuseStore = false;
    // Counts on across the cases of a test, so a page stored later never shares an ID with an
    // earlier one. It starts at 1, which leaves 0 free to mean "nothing stored".
    int nextId = 1;
};

// Methods that do something to the window or ask the user write a line into calls; plain queries
// such as ActivePage or ReportPageBusy answer silently. AskReportSpan is silent too, so a
// cancelled span shows up as a log without a build line.
class FakePageHost : public IDbPageHost
{
public:
    explicit FakePageHost(I_Db* db) : db(db) {}

    I_Db* CommandDb() override { return db; }
    bool HasTree() override { return true; }
    ActivePageFacts ActivePage() override { return page; }
    void ActivatePage(int index) override { Log("activate " + std::to_string(index)); }
    void TreeFocus() override { Log("tree focus"); }
    void DoPageOp(PageOp op) override { Log("op " + std::to_string(int(op))); }
    void AddPageBox(PageBox box, int x, int y, int w, int h) override
    {
        Log("box " + std::to_string(int(box)) + " " + std::to_string(x) + "," + std::to_string(y) + ","
            + std::to_string(w) + "," + std::to_string(h));
    }
    void PageWindowSize(int& w, int& h) override
    {
        w = 600;
        h = 400;
    }
    void RunStoredPagesDialog(int mode) override { Log("stored " + std::to_string(mode)); }
    // The result carries the name of the active page and nothing else. The log line tells whether
    // a page or a template was requested, which the returned object does not show.
    std::unique_ptr<Protocol> SerializeActivePage(bool asTemplate) override
    {
        Log(asTemplate ? "serialize template" : "serialize page");
        auto p = std::make_unique<Protocol>();
        p->Name = page.name;
        return p;
    }
    // Answers one page for whatever it is given, so the storing tests cover protocols with a
    // single page.
    int ProtocolPageCount(const Protocol&) override { return 1; }
    void RenameSinglePage(Protocol&, const QString& name) override { Log("page name " + name.toStdString()); }
    // An empty queue plays the user's Cancel: it returns false and leaves text alone. The title
    // and the length limit go into the log, which is how the tests see 100 for pages and 17 for
    // templates.
    bool AskText(const QString& title, int maxLength, QString& text) override
    {
        Log("ask " + title.toStdString() + " " + std::to_string(maxLength));
        if (names.empty())
            return false;
        text = QString::fromLatin1(names.front());
        names.pop_front();
        return true;
    }
    // Takes one answer per question without checking for an empty queue, so a case must supply at
    // least as many answers as the questions it provokes.
    YesNoCancel AskYesNoCancel(const QString& text) override
    {
        Log(text.toStdString());
        const YesNoCancel answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowInfo(const QString& text, const QString&) override { Log("info " + text.toStdString()); }
    void ShowWarning(const QString& text, const QString&) override { Log("warn " + text.toStdString()); }
    bool ActivateReportPage() override { return true; }
    bool AskReportSpan() override { return spanOk; }
    // Returns the prepared reportHtml whatever the kind; an empty string plays a report without
    // findings. A compact build would add a suffix, so an expected "build 0" also states that
    // compact was off.
    QString BuildReport(ReportKind kind, bool compact) override
    {
        Log("build " + std::to_string(int(kind)) + (compact ? " compact" : ""));
        return reportHtml;
    }
    void AppendReport(const QString&) override { Log("append"); }
    bool ReportPageBusy() override { return reportBusy; }
    void SelectedCells(std::vector<CDataCell*>& out) override { out = cells; }
    bool CanShowTogether(const std::vector<CDataCell*>&) override { return true; }
    // Always offers a target; quickView decides whether the graphs go to the quick view or
    // elsewhere.
    bool MultiGraphTarget(bool& quick) override
    {
        quick = quickView;
        return true;
    }
    void ClearQuickView() override { Log("clear quick view"); }
    // Logs just the number of cells. Which cells remain is checked on the result of
    // MultiGraphCells instead.
    void AddGraphWindow(const std::vector<CDataCell*>& shown) override { Log("window " + std::to_string(shown.size())); }
    void PrepareSelectionPages() override { Log("prepare"); }
    void CloseGeneratedPages() override { Log("close generated"); }

    void Log(const std::string& line) { calls.push_back(line); }

    I_Db* db;
    ActivePageFacts page;
    std::deque<const char*> names;
    std::deque<YesNoCancel> answers;
    bool spanOk = true;
    bool reportBusy = false;
    QString reportHtml;
    bool quickView = false;
    std::vector<CDataCell*> cells;
    std::vector<std::string> calls;
};

// Sets the four facts that make a normal page and leaves the others at their defaults, so a test
// turns it into a report, a plus tab or notes by setting one flag. Without further arguments it is
// the first and single page.
ActivePageFacts Ordinary(const char* name, int index = 0, int count = 1)
{
    ActivePageFacts page;
    page.exists = true;
    page.name = QString::fromLatin1(name);
    page.index = index;
    page.count = count;
    return page;
}

// The declaration order matters: host receives the address of db and commands is built on host, so
// each is constructed after what it uses and destroyed before it.
class PageTest : public ::testing::Test
{
protected:
    accountstest::ScopedAccountStore accounts;
    PageDb db;
    FakePageHost host{&db};
    DbPageCommands commands{host};
};

// Follows a store from serializing through the name questions to the list. For "exists, No, new
// name" the box gives "Fan", which is taken; No brings the box back, "Fan 2" is free, and the page
// is renamed and added after the two stored ones.
TEST_F(PageTest, StoringThePageAsksForFreeNames)
{
    using A = YesNoCancel;
    // stored, names and answers are the input: pages already in the list, texts typed into the
    // name box and replies to the overwrite question. result holds the names in the list
    // afterwards, in order, and calls the host log.
    struct Case
    {
        const char* what;
        int id;
        std::vector<const char*> stored;
        std::vector<const char*> names;
        std::vector<A> answers;
        bool refuse;
        std::vector<std::string> result;
        std::vector<std::string> calls;
    };
    // Names are compared with case, so "Pump" is stored next to "pump" without a question.
    // PageSave tries the page's own name first, while PageSaveAs and PageSaveAsTemplate open the
    // name box at once.
    const Case cases[] = {
        {"save keeps the page name", DbPageCmd::PageSave, {}, {}, {}, false, {"Pump"},
         {"serialize page", "page name Pump"}},
        {"other case is another name", DbPageCmd::PageSave, {"pump"}, {}, {}, false, {"pump", "Pump"},
         {"serialize page", "page name Pump"}},
        {"exists, No, then Cancel", DbPageCmd::PageSave, {"Pump"}, {}, {A::No}, false, {"Pump"},
         {"serialize page", "Overwrite Page 'Pump'?", "ask Edit Page Name 100"}},
        {"exists, No, new name", DbPageCmd::PageSaveAs, {"Pump", "Fan"}, {"Fan", "Fan 2"}, {A::No}, false,
         {"Pump", "Fan", "Fan 2"},
         {"serialize page", "ask Edit Page Name 100", "Overwrite Page 'Fan'?", "ask Edit Page Name 100",
          "page name Fan 2"}},
        {"exists, Yes replaces", DbPageCmd::PageSave, {"Pump"}, {}, {A::Yes}, false, {"Pump"},
         {"serialize page", "Overwrite Page 'Pump'?", "page name Pump"}},
        {"refused store keeps the old one", DbPageCmd::PageSave, {"Pump"}, {}, {A::Yes}, true, {"Pump"},
         {"serialize page", "Overwrite Page 'Pump'?", "page name Pump"}},
        {"template name box", DbPageCmd::PageSaveAsTemplate, {}, {"17 characters ok"}, {}, false,
         {"17 characters ok"}, {"serialize template", "ask Edit Template Name 17", "page name 17 characters ok"}},
        {"cancel of the name box", DbPageCmd::PageSaveAs, {}, {}, {}, false, {}, {"serialize page",
                                                                                  "ask Edit Page Name 100"}},
    };
    for (const Case& c : cases) {
        db.TabTemplates.clear();
        for (const char* name : c.stored)
            db.AddStored(name);
        // A replaced page and a kept one both read "Pump" in the name list. The ID tells them
        // apart when the store is refused.
        const int oldId = db.TabTemplates.empty() ? 0 : db.TabTemplates.front()->ID;
        db.refuseStore = c.refuse;
        host.page = Ordinary("Pump");
        host.names.assign(c.names.begin(), c.names.end());
        host.answers.assign(c.answers.begin(), c.answers.end());
        host.calls.clear();
        commands.OnCommand(c.id);
        EXPECT_EQ(db.Names(), c.result) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
        if (c.refuse) {
            EXPECT_EQ(db.TabTemplates.front()->ID, oldId) << c.what;
        }
    }
}

// The right is checked before any other logged step: the warning is the sole entry, with no
// serializing and no name box.
TEST_F(PageTest, StoringNeedsTheDataRight)
{
    accountstest::ScopedAccountStore store(accountstest::ScopedAccountStore::Mode::AccountsOn);
    // Asserted, because a failed login could also lead to a denial and the test would then pass
    // for the wrong reason.
    ASSERT_TRUE(store.LogIn(QStringLiteral("view")));
    host.page = Ordinary("Pump");
    commands.OnCommand(DbPageCmd::PageSave);
    EXPECT_EQ(host.calls, std::vector<std::string>{"warn Access denied! Insufficient access rights."});
    EXPECT_TRUE(db.TabTemplates.empty());
}

// Checks which commands are available for which kind of page. Opening and deleting depend on
// stored pages, not on an active one: with no page, PageDelete is enabled as soon as the list has
// an entry. Notes can be saved but not printed, a report printed but not closed.
TEST_F(PageTest, EnableRulesOfPageCommands)
{
    ActivePageFacts none;
    ActivePageFacts report = Ordinary("Report");
    report.isReport = true;
    ActivePageFacts plus = Ordinary("+");
    plus.isPlusTab = true;
    ActivePageFacts notes = Ordinary("Notes");
    notes.isNotes = true;
    ActivePageFacts freeLayout = Ordinary("Free");
    // Differs from an ordinary page in the format alone, which is enough to disable the text box.
    freeLayout.pageFormat = 1;
    struct Case
    {
        int id;
        ActivePageFacts page;
        bool templates;
        bool enabled;
    };
    const Case cases[] = {
        {DbPageCmd::PageOpen, none, false, false},
        {DbPageCmd::PageDelete, none, true, true},
        {DbPageCmd::PageClose, Ordinary("a"), false, true},
        {DbPageCmd::PageClose, report, false, false},
        {DbPageCmd::PageClose, plus, false, false},
        {DbPageCmd::PageSave, notes, false, true},
        {DbPageCmd::PageSave, none, false, false},
        {DbPageCmd::PagePrint, report, false, true},
        {DbPageCmd::PagePrint, notes, false, false},
        {DbPageCmd::PageTextBox, Ordinary("a"), false, true},
        {DbPageCmd::PageTextBox, freeLayout, false, false},
        {DbPageCmd::PageImage, notes, false, false},
        {DbPageCmd::ReportBasic, none, false, true},
    };
    for (const Case& c : cases) {
        db.TabTemplates.clear();
        if (c.templates)
            db.AddStored("t");
        host.page = c.page;
        // Starts at the opposite of the expected value, so an OnUpdate that leaves it untouched
        // fails the case.
        bool enabled = !c.enabled;
        bool checked = false;
        EXPECT_TRUE(commands.OnUpdate(c.id, enabled, checked));
        EXPECT_EQ(enabled, c.enabled) << c.id << " " << c.page.name.toStdString();
    }
}

// Covers stepping through pages, inserting boxes and building reports. A step past either end
// activates nothing but still gives the tree the focus.
TEST_F(PageTest, PageStepsBoxesAndReports)
{
    struct Case
    {
        int id;
        ActivePageFacts page;
        QString html;
        bool spanOk;
        std::vector<std::string> calls;
    };
    ActivePageFacts none;
    // Pages exist but none of them is active; Next then goes to index 0.
    none.count = 3;
    // Empty HTML makes the alarm report (build 0) and the reading report (build 2) show a message,
    // whereas the structure report (build 1) is appended even when empty. A cancelled span ends
    // ReportBasic before anything is built.
    const Case cases[] = {
        {DbPageCmd::PagePrevious, Ordinary("a", 0, 3), {}, true, {"tree focus"}},
        {DbPageCmd::PageNext, Ordinary("c", 2, 3), {}, true, {"tree focus"}},
        {DbPageCmd::PageNext, Ordinary("a", 0, 3), {}, true, {"activate 1", "tree focus"}},
        {DbPageCmd::PageNext, none, {}, true, {"activate 0", "tree focus"}},
        {DbPageCmd::PagePrevious, Ordinary("b", 1, 3), {}, true, {"activate 0", "tree focus"}},
        {DbPageCmd::PageTextBox, Ordinary("a"), {}, true, {"box 0 30,20,200,100"}},
        {DbPageCmd::PageTimeBox, Ordinary("a"), {}, true, {"box 1 0,0,140,40"}},
        {DbPageCmd::ReportAlarm, none, {}, true, {"build 0", "info No Alarm found"}},
        {DbPageCmd::ReportAlarm, none, QStringLiteral("<p>"), true, {"build 0", "append"}},
        {DbPageCmd::ReportBasic, none, {}, false, {}},
        {DbPageCmd::ReportBasic, none, {}, true, {"build 2", "info No Reading found"}},
        {DbPageCmd::ReportStructure, none, {}, true, {"build 1", "append"}},
    };
    for (const Case& c : cases) {
        host.page = c.page;
        host.reportHtml = c.html;
        host.spanOk = c.spanOk;
        host.calls.clear();
        // True means the id was recognised, not that something happened: the cancelled report
        // expects it as well.
        EXPECT_TRUE(commands.OnCommand(c.id));
        EXPECT_EQ(host.calls, c.calls) << c.id;
    }
}

TEST_F(PageTest, ReportCommandsWaitWhileTheReportPageLoads)
{
    host.reportHtml = QStringLiteral("<p>");
    for (const int id : {DbPageCmd::ReportAlarm, DbPageCmd::ReportStructure, DbPageCmd::ReportBasic}) {
        for (const bool busy : {true, false}) {
            host.reportBusy = busy;
            host.calls.clear();
            // Again the wrong value to begin with: while busy the command must end up disabled,
            // otherwise enabled.
            bool enabled = busy;
            bool checked = true;
            ASSERT_TRUE(commands.OnUpdate(id, enabled, checked));
            EXPECT_EQ(enabled, !busy) << id;
            EXPECT_TRUE(commands.OnCommand(id));
            // A command that arrives while the page is busy is still reported as handled but
            // leaves the log empty, so the guard does not depend on the disabled button.
            EXPECT_EQ(host.calls.empty(), busy) << id;
        }
    }
}

// Of the kinds 9, 1, 7, 9, 6 the 7 is dropped. The rest keep their order, and the second 9 stays,
// so a repeated kind is no reason to leave a cell out.
TEST_F(PageTest, MultiGraphKeepsStaticCellsAndTheFirstDynamicKind)
{
    // Keeps the cells alive while host.cells and kept refer to them by plain pointers.
    std::vector<std::unique_ptr<CDataCell>> owned;
    for (int kind : {9, 1, 7, 9, 6})
        owned.emplace_back(CreateDataCell(kind, &db, nullptr));
    for (auto& cell : owned)
        host.cells.push_back(cell.get());
    const auto kept = DbPageCommands::MultiGraphCells(host.cells);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0]->GetKind(), 9);
    EXPECT_EQ(kept[1]->GetKind(), 1);
    EXPECT_EQ(kept[2]->GetKind(), 9);
    EXPECT_EQ(kept[3]->GetKind(), 6);

    // The selection still has five cells, so "window 4" shows that the command applies the same
    // filter itself. The quick view has to be cleared before the new graphs are added.
    host.quickView = true;
    commands.OnCommand(DbPageCmd::MultiGraph);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear quick view", "window 4"}));
}

// The setting is global, so it is set to 0 first. One toggle prepares the pages, the second closes
// them and brings the setting back to 0.
TEST_F(PageTest, SummaryToggle)
{
    GetUserSettings().AutoGenItemSummary = 0;
    commands.OnCommand(DbPageCmd::Summary);
    commands.OnCommand(DbPageCmd::Summary);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"prepare", "close generated"}));
    EXPECT_EQ(GetUserSettings().AutoGenItemSummary, 0);
}

} // namespace
