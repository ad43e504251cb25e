/*
 * Checks the path between the database window's graph commands and the active graph window, in
 * both directions. ReadActiveGraphFacts turns a window's answers into a plain ActiveGraphFacts,
 * and ForwardGraphOp turns a GraphOp back into a call on the window. BridgePort puts both behind
 * IGraphCommandPort, so that DbGraphCommands can run on top of them. A command id then travels
 * through DbGraphCommands, the port and ForwardGraphOp into the log of FakeGraph, which the tests
 * compare with the text they expect.
 */
#include "dbwindow/ActiveGraphBridge.h"

#include "common/Units.h"
#include "graph/IGraphWnd.h"
#include "model/GraphView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A graph window that answers what it is told to and logs what it is asked to do.
class FakeGraph : public IGraphWnd
{
public:
    // The defaults describe a window that has data and offers nothing optional, so a test sets
    // only the answers its case is about.
    int kind = kGraphWndOther;
    bool data = true;
    bool labels = false;
    bool labelsShown = false;
    bool cursorLabel = false;
    bool xUnit = false;
    bool selectData = false;
    bool staticUnit = false;
    bool graphTypes = false;
    bool quantity = false;
    int axisX = 0;
    int cursor = 0;
    bool scroll = false;
    // Not owned: the test that sets it keeps the GraphView alive for as long as the fake is read.
    GraphView* view = nullptr;
    // Filled by the methods that act on the window, in call order. The queries write nothing here,
    // so an empty log proves that no action was requested, however many facts were read.
    std::vector<std::string> log;

    int GetGraphWndKind() override { return kind; }
    bool HasData() override { return data; }
    bool HasLabels() override { return labels; }
    bool AreLabelsShown() override { return labelsShown; }
    bool CanAddCursorLabel() override { return cursorLabel; }
    bool HasXUnit() override { return xUnit; }
    bool CanSelectData() override { return selectData; }
    // Leaves the UnitDesc untouched; the return value alone decides whether a unit choice is
    // reported for a trend.
    bool GetStaticDisplayUnit(UnitDesc&) override { return staticUnit; }
    GraphView* GetGraphView() override { return view; }
    bool CanSwitchQuantity() override { return quantity; }
    int GetAxisXMode() override { return axisX; }
    int GetCursorMode() override { return cursor; }
    bool CanScrollLine() override { return scroll; }
    // Clears the list before filling it, so entries the caller had before cannot pass for the
    // window's own. With graphTypes false it comes back empty.
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override
    {
        entries.clear();
        if (graphTypes)
            entries.push_back({QStringLiteral("Trend"), 0, 33734, 0});
    }

    void SetCursorType(int type) override { log.push_back("cursor " + std::to_string(type)); }
    void SetGrid(int grid) override { log.push_back("grid " + std::to_string(grid)); }
    void OpenZoomDialog() override { log.push_back("zoom"); }
    void AutoScale() override { log.push_back("autoscale"); }
    void OpenUnitDialog() override { log.push_back("y unit"); }
    void ChangeXUnit() override { log.push_back("x unit"); }
    void ShowLabels(bool show) override { log.push_back(show ? "labels on" : "labels off"); }
    void AddCursorLabel() override { log.push_back("cursor label"); }
    void SendTimeToPage() override { log.push_back("send time"); }
    // Claims every id as handled, so the result says nothing about whether an id was right; the
    // logged number does.
    bool OnCommand(int id) override
    {
        log.push_back("command " + std::to_string(id));
        return true;
    }
};

// The database window's port, reduced to the bridge.
class BridgePort : public IGraphCommandPort
{
public:
    explicit BridgePort(IGraphWnd* graph) : m_graph(graph) {}
    // Reads the window again on each call and caches nothing, so a changed answer shows at the
    // next query.
    ActiveGraphFacts ActiveGraph() override { return ReadActiveGraphFacts(m_graph); }
    void ApplyToActiveGraph(GraphOp op, int value) override
    {
        // Without a window the operation is dropped silently. The result of ForwardGraphOp ends
        // here too, because the port's method returns nothing.
        if (m_graph)
            ForwardGraphOp(*m_graph, op, value);
    }

private:
    // Not owned, and it may be null; the window has to outlive the port.
    IGraphWnd* m_graph;
};

TEST(ActiveGraphBridge, FactsAreTheWindowsOwnAnswers)
{
    // A missing window is a valid input: the facts come back with exists false, and nothing is
    // dereferenced.
    EXPECT_FALSE(ReadActiveGraphFacts(nullptr).exists);

    GraphView view;
    view.LimitViewType = 1;
    FakeGraph trend;
    trend.kind = kGraphWndStatic;
    trend.labels = true;
    trend.labelsShown = true;
    trend.staticUnit = true;
    trend.graphTypes = true;
    trend.view = &view;
    const ActiveGraphFacts t = ReadActiveGraphFacts(&trend);
    // Here the trend answers yes to its own features; the next check makes sure that none of the
    // spectrum's facts are set along with them.
    EXPECT_TRUE(t.exists && t.hasData && t.isTrend && t.hasUserMarks && t.userMarksShown && t.hasYUnitChoice
                && t.graphTypeListFilled);
    EXPECT_FALSE(t.isSpectrum || t.cursorMarksPossible || t.hasXUnitChoice || t.offersDataSelection);
    // The value comes from the LimitViewType of the GraphView the window hands out, set to 1
    // above.
    EXPECT_EQ(t.limitView, 1);

    // Labels reported shown without any labels count as not shown.
    FakeGraph spectrum;
    spectrum.kind = kGraphWndSpec;
    // Differs from the default, so hasData is seen to follow the window's answer and not merely
    // its existence.
    spectrum.data = false;
    spectrum.labelsShown = true;
    spectrum.cursorLabel = true;
    spectrum.xUnit = true;
    spectrum.selectData = true;
    const ActiveGraphFacts s = ReadActiveGraphFacts(&spectrum);
    EXPECT_TRUE(s.exists && s.isSpectrum && s.cursorMarksPossible && s.hasXUnitChoice && s.offersDataSelection);
    EXPECT_FALSE(s.hasData || s.isTrend || s.userMarksShown || s.graphTypeListFilled);
}

TEST(ActiveGraphBridge, RibbonCommandsReachTheWindow)
{
    struct Case
    {
        int kind;
        bool labels;
        bool labelsShown;
        int id;
        bool enabled;
        std::string done; // "" when the window is asked nothing
        // The spectrum's own answers.
        bool quantity = false;
        // Decides over 33231 on a spectrum: the rows expect it enabled for 0 and 4 and disabled
        // for 5.
        int axisX = 0;
        // Decides over 33236: enabled for 1, disabled for 0 and 6, and disabled on a time window
        // even with 1.
        int cursor = 0;
        // Not enough alone: 33181 needs labels as well, so of its three rows only the one with
        // both set is enabled.
        bool scroll = false;
    };
    // The trailing fields are positional, so a row that sets axisX must also spell out quantity,
    // and one that sets scroll must spell out all three before it.
    const Case cases[] = {
        {kGraphWndTime, false, false, 33572, true, "cursor 3"},
        {kGraphWndOrbit, false, false, 33549, true, "grid 2"},
        {kGraphWndStatic, false, false, 33691, true, "zoom"},
        {kGraphWndStatic, false, false, 33621, true, "autoscale"},
        {kGraphWndTime, false, false, 32939, true, "y unit"},
        {kGraphWndStatic, false, false, 32939, false, ""}, // a trend without a unit to choose
        {kGraphWndTime, true, true, 33180, true, "labels off"},
        {kGraphWndTime, true, false, 33180, true, "labels on"},
        {kGraphWndTime, false, false, 33180, false, ""},
        {kGraphWndSpec, false, false, 33627, true, "command 33627"},   // basic band view
        {kGraphWndStatic, false, false, 33627, false, ""},             // not a spectrum
        {kGraphWndSpec, false, false, 33231, true, "command 33231"},   // enter speed
        {kGraphWndSpec, true, false, 33179, true, "command 33179"},    // change mark group
        {kGraphWndTime, true, false, 33179, false, ""},
        // Quantity, Enter Speed, Peak Jump and Scroll Lines follow the spectrum window.
        {kGraphWndSpec, false, false, 33223, true, "command 33223", true},
        {kGraphWndSpec, false, false, 33222, true, "command 33222", true},
        {kGraphWndSpec, false, false, 33224, false, ""},
        {kGraphWndStatic, false, false, 33223, false, "", true},
        {kGraphWndSpec, false, false, 33231, true, "command 33231", false, 4},
        {kGraphWndSpec, false, false, 33231, false, "", false, 5},
        {kGraphWndSpec, false, false, 33236, true, "command 33236", false, 0, 1},
        {kGraphWndSpec, false, false, 33236, false, "", false, 0, 6},
        {kGraphWndSpec, false, false, 33236, false, ""},
        {kGraphWndTime, false, false, 33236, false, "", false, 0, 1},
        {kGraphWndSpec, true, false, 33181, true, "command 33181", false, 0, 0, true},
        {kGraphWndSpec, true, false, 33181, false, ""},
        {kGraphWndSpec, false, false, 33181, false, "", false, 0, 0, true},
    };
    for (const Case& c : cases) {
        // A new window, port and command object for each row keep the log down to the calls of
        // that row.
        FakeGraph graph;
        graph.kind = c.kind;
        graph.labels = c.labels;
        graph.labelsShown = c.labelsShown;
        graph.quantity = c.quantity;
        graph.axisX = c.axisX;
        graph.cursor = c.cursor;
        graph.scroll = c.scroll;
        BridgePort port(&graph);
        DbGraphCommands commands(port);
        // Starts as the opposite of the expected answer, so an OnUpdate that leaves the flag alone
        // fails the check below.
        bool enabled = !c.enabled;
        bool checked = false;
        // True means that the id is known, not that it is enabled; the rows that expect a disabled
        // command need it as well.
        ASSERT_TRUE(commands.OnUpdate(c.id, enabled, checked)) << c.id;
        EXPECT_EQ(enabled, c.enabled) << c.id;
        // Sent even where the command was reported disabled: those rows expect an empty log, so
        // running has to refuse on its own and not rely on a greyed button.
        commands.OnCommand(c.id);
        // Compares the whole log, so a second, unexpected call fails a row just as a missing one
        // does.
        EXPECT_EQ(graph.log, c.done.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.done})
            << c.id << " on kind " << c.kind;
    }
}

TEST(ActiveGraphBridge, CallerKeepsWhatNeedsTheWindowClass)
{
    FakeGraph graph;
    // False hands the operation back: the bridge has done nothing, and the caller must carry it
    // out itself.
    EXPECT_FALSE(ForwardGraphOp(graph, GraphOp::MinMax, 0));
    EXPECT_FALSE(ForwardGraphOp(graph, GraphOp::TrendLimitView, 1));
    EXPECT_FALSE(ForwardGraphOp(graph, GraphOp::SendCursor, 0));
    EXPECT_TRUE(graph.log.empty());
    // True although nothing is sent: a value out of range counts as dealt with, so the caller does
    // not take the operation for one it has to do itself.
    EXPECT_TRUE(ForwardGraphOp(graph, GraphOp::Quantity, 7)); // no such quantity: nothing sent
    EXPECT_TRUE(graph.log.empty());
}

} // namespace
