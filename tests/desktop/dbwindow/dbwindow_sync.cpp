/*
 * Checks how CDbWindowSync passes selections, times, keys and commands between the tree, the data
 * list and the graph pages, and tests the split bar arithmetic on its own. The sync object sees
 * just three ports, each played by a fake that returns preset values or records what it was told.
 * The list fake also remembers its bound graph, since the next decision depends on that state.
 */
#include "dbwindow/DbWindowSync.h"
#include "dbwindow/SplitMath.h"
#include "graph/IGraphWnd.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
#include "settings/UserGlobalSettings.h"

#include <QPoint>
#include <QRect>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the active graph window: the cell, time and drop-down entries it reports are set
// by the test.
class FakeGraph : public IGraphWnd
{
public:
    CDataCell* GetCurrentCell() override { return cell; }
    bool GetCurrentRecordTime(double& t) override
    {
        t = time;
        return hasTime;
    }
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& list) override { list = types; }
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& list) override { list = cursors; }
    // Records the id before deciding, so a refused command still shows that it reached the graph.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return id != refused;
    }

    CDataCell* cell = nullptr;
    double time = 0.0;
    bool hasTime = true;
    std::vector<GraphRibbonEntry> types;
    std::vector<GraphRibbonEntry> cursors;
    int refused = 0;
    std::vector<int> commands;
};

// Logs each change and keeps the binding. ShowGraph writes "graph" and SetBoundGraph writes "bind"
// or "unbind", so a test can tell by which way a graph came or went.
class FakeList : public IDataListPort
{
public:
    // Showing no cell also drops the bound graph, without an "unbind" entry of its own.
    bool ShowCell(CDataCell* cell, bool force) override
    {
        calls.push_back("cell " + Name(cell) + (force ? " forced" : ""));
        if (!cell)
            graph = nullptr;
        return true;
    }
    void ShowGraph(IGraphWnd* g, bool) override
    {
        graph = g;
        calls.push_back("graph");
    }
    // Makes up a row from the time, one per ten units: 40 gives row 4. The return value can thus
    // be traced back to the time passed in.
    int SelectTimeRow(TimeValue time) override
    {
        calls.push_back("time " + std::to_string(int(time)));
        return int(time) / 10;
    }
    IGraphWnd* GetBoundGraph() const override { return graph; }
    void SetBoundGraph(IGraphWnd* g) override
    {
        graph = g;
        calls.push_back(g ? "bind" : "unbind");
    }
    static std::string Name(CDataCell* cell) { return cell ? cell->Name.toStdString() : "none"; }

    IGraphWnd* graph = nullptr;
    std::vector<std::string> calls;
};

class FakeTree : public IDbWindowTreePort
{
public:
    I_DB_TreeItem* GetFirstSelectedItem() override { return selected.empty() ? nullptr : selected.front(); }
    // Cleared first, since CollectCells adds to the vector. A selected branch yields all its cells
    // here, while GetFirstSelectedItem returns the branch itself.
    void GetSelectedCells(std::vector<CDataCell*>& out) override
    {
        out.clear();
        for (I_DB_TreeItem* item : selected)
            item->CollectCells(out);
    }
    std::vector<I_DB_TreeItem*> selected;
};

class FakePages : public IDbWindowPagesPort
{
public:
    IGraphWnd* GetActiveGraph() override { return active; }
    int GetPageCount() override { return count; }
    void ActivatePage(int index) override { activated.push_back(index); }
    IGraphWnd* active = nullptr;
    int count = 0;
    std::vector<int> activated;
};

// A machine with two cells; the fakes stand for tree, list and graph pane.
class WindowSync : public testing::Test
{
protected:
    WindowSync()
    {
        a = new CDataCellWideband(nullptr, &machine);
        a->Name = "A";
        machine.AddChild(a);
        b = new CDataCellWideband(nullptr, &machine);
        b->Name = "B";
        machine.AddChild(b);
        GetUserSettings().DisplayDataList = 1;
    }
    // The setting is global and the last selection case leaves the list hidden, so it is switched
    // on again for later tests.
    ~WindowSync() override { GetUserSettings().DisplayDataList = 1; }

    CBranch machine{nullptr, nullptr, kBranchMachine};
    CDataCell* a = nullptr;
    CDataCell* b = nullptr;
    FakeTree tree;
    FakeList list;
    FakePages pages;
    FakeGraph graph;
    // Declared last, so the ports it points to are constructed before it and outlive it.
    CDbWindowSync sync{&tree, &list, &pages};
};

// The list shows the selected cell, unless the active graph already shows that very cell; then the
// list is bound to the graph and moved to the graph's time. A binding to a graph of another cell
// is released before the new cell is shown.
TEST_F(WindowSync, TreeSelectionDrivesTheDataList)
{
    struct Case
    {
        const char* name;
        bool displayList;
        bool selectBranch;
        bool graphShowsA;
        bool listBoundToGraph;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a cell the active graph does not show", true, false, false, false, {"cell A"}},
        {"the very cell of the active graph: bound, at its time", true, false, true, false, {"graph", "time 70"}},
        {"a bound graph of another cell lets go", true, false, false, true, {"unbind", "cell A"}},
        {"a branch empties the list", true, true, false, false, {"cell none"}},
        {"the list hidden: nothing happens", false, false, true, false, {}},
    };
    for (const Case& c : cases) {
        GetUserSettings().DisplayDataList = c.displayList ? 1 : 0;
        // The cast gives both alternatives one type, as a branch and a cell share just the tree
        // item base.
        tree.selected = {c.selectBranch ? static_cast<I_DB_TreeItem*>(&machine) : a};
        graph.cell = c.graphShowsA ? a : b;
        graph.time = 70.0;
        pages.active = &graph;
        list.graph = c.listBoundToGraph ? &graph : nullptr;
        list.calls.clear();
        sync.OnTreeSelectionChanged();
        EXPECT_EQ(list.calls, c.calls) << c.name;
    }
}

// Selecting the machine in the tree empties the list, but switching the list on with the same
// selection looks inside the branch and shows its first cell, A.
TEST_F(WindowSync, DataListSwitchedOnShowsTheFirstCellOfTheSelection)
{
    tree.selected = {&machine};
    sync.ShowSelectedCellInDataList();
    EXPECT_EQ(list.calls, std::vector<std::string>({"cell A"}));
    // A graph that moves selects through the window; the list answers the row.
    EXPECT_EQ(sync.SelectDataListTime(40.0), 4);
}

// Digit n stands for page index n - 1. Ctrl with 1 to 9 counts as handled even if no such page
// exists, so the key goes no further; Ctrl+0 and digits without Ctrl are left to others.
TEST_F(WindowSync, CtrlDigitsActivateExistingPages)
{
    struct Case
    {
        int pages;
        int key;
        bool ctrl;
        bool handled;
        std::vector<int> activated;
    };
    const Case cases[] = {
        {2, Qt::Key_1, true, true, {0}},
        {2, Qt::Key_2, true, true, {1}},
        {2, Qt::Key_9, true, true, {}}, // fewer than nine pages: no change
        {9, Qt::Key_9, true, true, {8}},
        {2, Qt::Key_1, false, false, {}},
        {2, Qt::Key_0, true, false, {}},
        {0, Qt::Key_1, true, true, {}},
    };
    for (const Case& c : cases) {
        pages.count = c.pages;
        pages.activated.clear();
        EXPECT_EQ(sync.OnKey(c.key, c.ctrl), c.handled) << c.key << " ctrl " << c.ctrl;
        EXPECT_EQ(pages.activated, c.activated) << c.key << " ctrl " << c.ctrl;
    }
}

TEST_F(WindowSync, DropDownEntriesReachTheActiveGraphsCommandHandler)
{
    // Graph types carry their own command; cursor entries are types 0 to 9
    // whose commands the drop-down gives (Band 33578, Delta Max 33576).
    graph.types = {{"Spectrum", 0, 33805, 0}, {"Waterfall", 0, 33807, 1}};
    graph.cursors = {{"Band", 6, 0, 0}, {"Delta Max", 5, 0, 0}, {"Out of range", 12, 0, 0}};
    // Listed above as a cursor entry, so it is passed on and then turned down by the graph.
    graph.refused = 33576;
    // Has to run before the graph becomes active. It leaves no trace in graph.commands, which is
    // compared as a whole at the end.
    EXPECT_FALSE(sync.RouteGraphCommand(33807)); // no active graph yet
    pages.active = &graph;
    struct Case
    {
        unsigned command;
        bool routed;
    };
    const Case cases[] = {
        {33807, true},
        {0x10000u | 33805u, true}, // only the low 16 bits count
        {33578, true},
        {33576, false}, // listed, but the window does not take it
        {33555, false}, // cursor None is not in this window's list
        {33600, false},
        {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sync.RouteGraphCommand(c.command), c.routed) << c.command;
    // Ids not found in either list never reach the graph, but the refused 33576 does. The id with
    // the extra high bit arrives as plain 33805.
    EXPECT_EQ(graph.commands, std::vector<int>({33807, 33805, 33578, 33576}));
}

// A graph the list is not bound to may go without any effect. For the bound one the list first
// lets go of the pointer and is then emptied, with force.
TEST_F(WindowSync, AGraphThatGoesAwayIsLetGo)
{
    FakeGraph other;
    list.graph = &graph;
    sync.OnGraphDestroyed(&other);
    EXPECT_TRUE(list.calls.empty());
    sync.OnGraphDestroyed(&graph);
    EXPECT_EQ(list.graph, nullptr);
    EXPECT_EQ(list.calls, std::vector<std::string>({"unbind", "cell none forced"}));
}

// The bar is 4 pixels thick and centred on ratio times extent: 0.25 of 1000 is 250, so it spans
// 248 to 252 and the panes take what lies on either side.
TEST(SplitMath, BarRectanglesAndRatios)
{
    struct Case
    {
        SplitOrientation orientation;
        double ratio;
        int width, height;
        // The four numbers are left, top, right and bottom edges, not sizes. At ratio 0 the bar
        // therefore runs from -2 to 2 and the first pane ends at -2.
        SplitRect first, bar, second;
    };
    const Case cases[] = {
        {SplitOrientation::Upright, 0.25, 1000, 600, {0, 0, 248, 600}, {248, 0, 252, 600}, {252, 0, 1000, 600}},
        // Edges truncated toward zero.
        {SplitOrientation::Upright, 1.0 / 3.0, 100, 50, {0, 0, 31, 50}, {31, 0, 35, 50}, {35, 0, 100, 50}},
        {SplitOrientation::Lying, 0.666, 300, 400, {0, 0, 300, 264}, {0, 264, 300, 268}, {0, 268, 300, 400}},
        // The list hidden: the lower pane's bottom lies above its top.
        {SplitOrientation::Lying, 1.0, 300, 400, {0, 0, 300, 398}, {0, 398, 300, 402}, {0, 402, 300, 400}},
        {SplitOrientation::Upright, 0.0, 100, 50, {0, 0, -2, 50}, {-2, 0, 2, 50}, {2, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        const SplitRects r = GetSplitRects(c.orientation, c.ratio, c.width, c.height);
        EXPECT_EQ(r.first, c.first) << c.ratio;
        EXPECT_EQ(r.bar, c.bar) << c.ratio;
        EXPECT_EQ(r.second, c.second) << c.ratio;
    }
    // The bottom edge 400 lies above the top 402; the conversion gives height 0 instead of -2.
    EXPECT_EQ(SplitRect({0, 402, 300, 400}).ToQRect(), QRect(0, 402, 300, 0));

    // The point is measured from the parent's corner: (350 - 100) / 1000 and (150 - 50) / 400 both
    // give 0.25. An empty parent gives 0 rather than a division by zero.
    const QRect parent(100, 50, 1000, 400);
    EXPECT_DOUBLE_EQ(SplitRatioFromPoint(SplitOrientation::Upright, QPoint(350, 0), parent), 0.25);
    EXPECT_DOUBLE_EQ(SplitRatioFromPoint(SplitOrientation::Lying, QPoint(0, 150), parent), 0.25);
    EXPECT_DOUBLE_EQ(SplitRatioFromPoint(SplitOrientation::Upright, QPoint(5, 5), QRect()), 0.0);

    // Stored ratios stay within 0.05 and 0.95, both limits included, so neither pane is restored
    // with no share at all.
    const std::pair<double, double> clamps[] = {{-1.0, 0.05}, {0.0, 0.05}, {0.05, 0.05}, {0.4, 0.4},
                                                {0.95, 0.95}, {1.0, 0.95}, {7.0, 0.95}};
    for (const auto& [ratio, stored] : clamps)
        EXPECT_DOUBLE_EQ(ClampStoredSplitRatio(ratio), stored) << ratio;
}

} // namespace
