/*
 * Checks what the tree asks of its window for generated pages, fast view, notes and ribbon menus.
 * PagesHost answers the state questions from plain fields and logs each request as text, so a test
 * sets the state, selects rows, calls the tree and compares the log. Because the log keeps its
 * order, it also proves the sequence of the steps. TakeCalls hands over the log and empties it,
 * and is therefore called after Select to drop whatever the setup caused. The tab settings are
 * shared by the process, so the fixture saves and restores them.
 */
#include "PlantFixture.h"
#include "RecordingHost.h"

#include "tree/DBTree.h"
#include "tree/FastView.h"

#include "graph/IGraphWnd.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/NoteRec.h"
#include "settings/StrCommon.h"

#include <QStringList>

#include <array>
#include <memory>

namespace {

// A graph window that only answers its ribbon lists.
class ListGraph : public IGraphWnd
{
public:
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override { entries = graphTypes; }
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override { entries = cursors; }
    std::vector<GraphRibbonEntry> graphTypes;
    std::vector<GraphRibbonEntry> cursors;
};

// The database window as the page code sees it: a strip with a "+" tab at
// newPageTab, an optional fast-view page, and a log of what was asked.
class PagesHost : public RecordingHost
{
public:
    bool HasGraphTabs() const override { return strip; }
    void ClearGeneratedPages() override { calls << "clear generated"; }
    int GetNewPageTabIndex() const override { return newPageTab; }
    // The position goes in and out: it moves on only when the page is new. A new "Man" at 2
    // therefore puts the next page at 3, while a name already present leaves the position alone.
    void EnsureGeneratedPage(const QString& name, int& position) override
    {
        calls << QString("page %1 at %2").arg(name).arg(position);
        if (!pages.contains(name)) {
            pages << name;
            ++position;
        }
    }
    // Logs the cells and returns no window, so the page code has to manage without one.
    IGraphWnd* AddGraphToPage(const QString& name, const std::vector<CDataCell*>& cells) override
    {
        QStringList names;
        for (const CDataCell* cell : cells)
            names << cell->GetName();
        calls << QString("window on %1: %2").arg(name, names.join(','));
        return nullptr;
    }
    void TileGraphPage(const QString& name) override { calls << "tile " + name; }
    void FinishGeneratedPages() override { calls << "finish"; }
    void ShowInformation(const QString& caption, const QString& text) override { calls << caption + ": " + text; }

    bool HasFastviewPage() const override { return fastview; }
    // Creating the page also makes it active, so later unforced updates are let through.
    void EnsureFastviewPage() override
    {
        calls << "make fast view";
        fastview = true;
        fastviewActive = true;
    }
    bool IsFastviewPageActive() const override { return fastviewActive; }
    bool IsRouteCategoryActive() const override { return route; }
    void ClearFastviewPage() override { calls << "clear fast view"; }
    void ShowFastviewCells(const std::vector<CDataCell*>& cells) override
    {
        QStringList names;
        for (const CDataCell* cell : cells)
            names << cell->GetName();
        calls << "fast view: " + names.join(',');
    }
    void ActivateFastviewPage() override { calls << "activate fast view"; }
    void CloseFastviewPage() override { calls << "close fast view"; }
    // Reports success, after which the tree is expected to restart the timer.
    bool StopAutoRefresh() override
    {
        calls << "timer stopped";
        return true;
    }
    void RestartAutoRefresh() override { calls << "timer restarted"; }
    bool HasNotesPage() const override { return notes; }
    void FillNotesPage(const std::vector<FastView::NoteRow>& rows) override
    {
        calls << QString("notes %1").arg(rows.size());
    }
    void RefreshTemplatePages() override { calls << "templates"; }
    IGraphWnd* GetActiveGraphWindow() const override { return active; }
    void SetGraphRibbonMenus(const std::vector<GraphRibbonEntry>& graphTypes,
                             const std::vector<GraphRibbonEntry>& cursors) override
    {
        calls << QString("menus %1/%2").arg(graphTypes.size()).arg(cursors.size());
    }

    bool strip = true;
    int newPageTab = 2;
    // Two ordinary pages at 0 and 1, which puts the "+" tab at index 2 and makes that the first
    // position for generated pages.
    QStringList pages{"Plot", "Other"};
    bool fastview = false;
    bool fastviewActive = false;
    bool route = false;
    bool notes = false;
    IGraphWnd* active = nullptr;
};

// Plant / M / P (Spec S1, S2 with data; Wideband W1 without), Q (Manual Man1).
class TreePages : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        // The order matters: TearDown restores the values by index.
        saved = {Settings().PreviewTab, Settings().NotesTab, Settings().AutoGenItemSummary, Settings().AutoResfresh};
        Settings().PreviewTab = 1;
        Settings().NotesTab = 0;
        Settings().AutoGenItemSummary = 0;
        Settings().AutoResfresh = 0;
        machine = AddBranch(Root(), kBranchMachine, "M");
        point = AddBranch(machine, kBranchMeasPoint1D, "P");
        s1 = AddCell(point, DCK_Spec, "S1");
        s2 = AddCell(point, DCK_Spec, "S2");
        w1 = AddCell(point, DCK_Wideband, "W1");
        q = AddBranch(machine, kBranchMeasPoint1D, "Q");
        man = AddCell(q, DCK_Manual, "Man1");
        // W1 stays without data, so the item summary leaves it out while the fast view still lists
        // it.
        for (CDataCell* cell : {s1, s2})
            ASSERT_TRUE(cell->SetHasDataFlag(true));
        tree = std::make_unique<CDBTree>(Root(), &host);
        // Everything is expanded so that Select finds a row for each item it is given.
        tree->ExpandAll(Root());
    }
    void TearDown() override
    {
        // The tree refers to the plant's root and the host, so it goes before the base class takes
        // the plant down.
        tree.reset();
        Settings().PreviewTab = saved[0];
        Settings().NotesTab = saved[1];
        Settings().AutoGenItemSummary = saved[2];
        Settings().AutoResfresh = saved[3];
        PlantFixture::TearDown();
    }
    // Replaces the selection without calling OnSelectionChanged or an update; the tests trigger
    // those themselves.
    void Select(std::initializer_list<I_DB_TreeItem*> items)
    {
        tree->Rows().ClearSelection();
        for (I_DB_TreeItem* item : items)
            tree->Rows().SetRowSelected(tree->FindItemIndex(item), true);
    }

    PagesHost host;
    std::unique_ptr<CDBTree> tree;
    CBranch *machine{}, *point{}, *q{};
    CDataCell *s1{}, *s2{}, *w1{}, *man{};
    std::array<int, 4> saved{};
};

TEST_F(TreePages, ItemSummaryMakesPagesBeforeTheNewPageTab)
{
    Select({point, q});
    host.TakeCalls();
    tree->PrepareTabs();
    // The manual page comes first although its branch is second in the selection. The "+" tab
    // starts at 2, so the pages land at 2 and 3, each filled and tiled before the next is made.
    const QStringList expected{
        "clear generated",   "page Man at 2", "window on Man: Man1", "tile Man", "page Spec - VEL at 3",
        "window on Spec - VEL: S1,S2", "tile Spec - VEL", "finish",
    };
    EXPECT_EQ(host.TakeCalls(), expected) << "a manual page (uncounted), then the spectra (velocity); the wideband has no data";

    Select({q});
    tree->PrepareTabs();
    const QStringList calls = host.TakeCalls();
    ASSERT_FALSE(calls.isEmpty());
    // Manual cells do not count as cells with data, so the message appears even though a page was
    // generated.
    EXPECT_EQ(calls.last(), g_strCommon.Info + ": " + g_strCommon.msgNFoundDCellWithData);
    EXPECT_TRUE(calls.contains("window on Man: Man1")) << "the manual page is still made";

    host.strip = false;
    tree->PrepareTabs();
    EXPECT_TRUE(host.TakeCalls().isEmpty()) << "no tab strip: nothing";
}

TEST_F(TreePages, SelectionChangesFollowTheSettings)
{
    Select({s1});
    host.TakeCalls();
    tree->OnSelectionChanged();
    EXPECT_EQ(host.TakeCalls(), (QStringList{"selection", "templates"}))
        << "no fast-view page: data list and template pages only";

    Settings().AutoGenItemSummary = 1;
    tree->OnSelectionChanged();
    const QStringList summary = host.TakeCalls();
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(summary.first(), "clear generated");
    EXPECT_FALSE(summary.contains("selection")) << "only the item summary runs";
}

TEST_F(TreePages, FastViewIsRebuiltOnlyForAnotherListOrWhenForced)
{
    Select({point});
    host.TakeCalls();
    tree->UpdateFastview(true);
    QStringList calls = host.TakeCalls();
    // A forced update creates the missing page, and a selected point stands for all its cells, W1
    // without data included.
    EXPECT_EQ(calls, (QStringList{"make fast view", "clear fast view", "fast view: S1,S2,W1", "activate fast view"}));

    tree->UpdateFastview(false);
    EXPECT_EQ(host.TakeCalls(), QStringList{"activate fast view"}) << "same cells, same order: not rebuilt";

    Select({s2});
    tree->UpdateFastview(false);
    EXPECT_EQ(host.TakeCalls(), (QStringList{"clear fast view", "fast view: S2", "activate fast view"}));

    tree->UpdateFastview(true);
    EXPECT_EQ(host.TakeCalls(), (QStringList{"clear fast view", "fast view: S2", "activate fast view"}))
        << "forced: rebuilt for the same list";

    // From here on each condition is tried alone and put back before the next, so that an empty
    // log has a single possible cause. The setting is the last one and stays off.
    host.route = true;
    Select({point});
    tree->UpdateFastview(false);
    EXPECT_TRUE(host.TakeCalls().isEmpty()) << "the Route category leaves the fast view as it is";
    host.route = false;
    host.fastviewActive = false;
    tree->UpdateFastview(false);
    EXPECT_TRUE(host.TakeCalls().isEmpty()) << "another page is active";
    host.fastviewActive = true;
    Settings().PreviewTab = 0;
    tree->UpdateFastview(false);
    EXPECT_TRUE(host.TakeCalls().isEmpty()) << "the fast view is off";
    // The point is selected, but the skipped updates left the list at the last cells really shown.
    EXPECT_EQ(tree->GetFastviewCells(), std::vector<CDataCell*>{s2});

    tree->CloseFastview();
    EXPECT_EQ(host.TakeCalls(), QStringList{"close fast view"});
    EXPECT_TRUE(tree->GetFastviewCells().empty());
}

TEST_F(TreePages, FastViewLoadsRecordIndexesWithTheRefreshTimerStopped)
{
    Settings().AutoResfresh = 1;
    Select({s1, s2});
    host.TakeCalls();
    tree->UpdateFastview(true);
    // The timer stands still only while the record indexes are loaded, and runs again before the
    // cells are shown.
    EXPECT_EQ(host.TakeCalls(), (QStringList{"make fast view", "clear fast view", "timer stopped", "timer restarted",
                                             "fast view: S1,S2", "activate fast view"}));
    for (CDataCell* cell : {s1, s2})
        EXPECT_TRUE(cell->IsDataCacheValid()) << cell->GetName().toStdString() << ": index loaded by the task";

    // Loaded indexes are not loaded again, so the timer keeps running.
    Select({s1});
    tree->UpdateFastview(false);
    EXPECT_EQ(host.TakeCalls(), (QStringList{"clear fast view", "fast view: S1", "activate fast view"}));
}

TEST_F(TreePages, NotesPageIsRefilledWhenItExists)
{
    const DbTimestamp when = TimeValueToTimestamp(8.0e11);
    // Saved on the machine, not on the cell that is selected below.
    ASSERT_TRUE(db->SaveTreeNote(machine, -1, when, DbTimestamp{}, "bearing noise", 0, false));
    host.notes = true;
    Settings().NotesTab = 1;
    Select({s1});
    host.TakeCalls();
    tree->UpdateFastview(false);
    // There is no fast-view page, and an unforced update does not create one; the notes are
    // refilled all the same.
    EXPECT_EQ(host.TakeCalls(), QStringList{"notes 1"}) << "the machine's note for a cell below it";

    Select({s1});
    tree->RefreshNotesPage();
    EXPECT_TRUE(host.TakeCalls().isEmpty()) << "no branch selected: the page keeps what it shows";
    Select({machine});
    tree->RefreshNotesPage();
    EXPECT_EQ(host.TakeCalls(), QStringList{"notes 1"});
}

TEST_F(TreePages, RibbonMenusFollowTheActiveGraph)
{
    ListGraph graph;
    GraphRibbonEntry type;
    type.text = "Amplitude";
    type.commandId = 33734;
    graph.graphTypes = {type};
    GraphRibbonEntry cursor;
    // Only a value and no text, and the value matches no known cursor type.
    cursor.value = 42;
    graph.cursors = {cursor};
    // The host keeps a plain pointer to the local graph, so it is cleared before the test ends.
    host.active = &graph;
    tree->UpdateGraphRibbonMenus();
    EXPECT_EQ(host.TakeCalls(), QStringList{"menus 1/0"}) << "an unknown cursor type is skipped";
    // Both flags follow the entries that were passed on, not those the graph offered: the one
    // cursor entry was dropped.
    EXPECT_TRUE(tree->IsGraphTypeMenuFilled());
    EXPECT_FALSE(tree->IsCursorMenuFilled());

    host.active = nullptr;
    tree->UpdateGraphRibbonMenus();
    // Without an active graph the host is not asked to change its menus.
    EXPECT_TRUE(host.TakeCalls().isEmpty());
}

TEST_F(TreePages, TemplateCellsComeFromTheSelection)
{
    GraphParams params;
    params.FillFromCell(s2);
    // A name that no cell bears, so the match has to come from the measuring parameters. S1 and S2
    // share them, and the first one is taken although the parameters came from S2.
    params.Cells.GetAt(0)->DCName = "gone";
    Select({machine});
    CDataCell* cell = nullptr;
    EXPECT_FALSE(tree->MatchTemplateCell(&params, 0, cell)) << "a machine offers no cells";
    Select({point});
    ASSERT_TRUE(tree->MatchTemplateCell(&params, 0, cell));
    EXPECT_EQ(cell, s1) << "the first spectrum of the point with the same parameters";
}

} // namespace
