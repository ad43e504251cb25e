/*
 * Turns the state of a graph window into plain facts for the graph commands, and turns a graph
 * operation with its value into a call on that window. Operations with a method of their own in
 * IGraphWnd are called directly, while the others travel as command ids through OnCommand. Neither
 * direction keeps any state between calls.
 */
#include "dbwindow/ActiveGraphBridge.h"

#include "graph/IGraphWnd.h"
#include "model/GraphView.h"
#include "common/Units.h"

#include <vector>

namespace {

// The ribbon ids a spectrum window handles in its own OnCommand.
constexpr int kBandViewOff = 33626;
constexpr int kBandViewBasic = 33627;
constexpr int kBandViewLimits = 33628;
constexpr int kQuantityAcc = 33223;
constexpr int kQuantityVel = 33225;
constexpr int kQuantityDisp = 33224;
constexpr int kQuantityChoice = 33222;
constexpr int kEnterSpeed = 33231;
constexpr int kPeakJump = 33236;
constexpr int kChangeLayer = 33179;
constexpr int kScrollLine = 33181;
constexpr int kDataSelection = 33680;

// Returns 0 for a value without a command, which ForwardGraphOp takes as "send nothing".
int BandViewCommand(int value)
{
    switch (value) {
    case 1: return kBandViewOff;
    case 2: return kBandViewBasic;
    case 3: return kBandViewLimits;
    default: return 0;
    }
}

// The ids do not follow the order of the values, so they cannot be computed from them: 4 gives
// 33223, 3 gives 33225 and 2 gives 33224.
int QuantityCommand(int value)
{
    switch (value) {
    case 4: return kQuantityAcc;
    case 3: return kQuantityVel;
    case 2: return kQuantityDisp;
    default: return 0;
    }
}

} // namespace

ActiveGraphFacts ReadActiveGraphFacts(IGraphWnd* graph)
{
    ActiveGraphFacts facts;
    if (!graph)
        return facts;
    facts.exists = true;
    facts.hasData = graph->HasData();
    const int kind = graph->GetGraphWndKind();
    // Both flags stay false for a window of any other kind.
    facts.isSpectrum = kind == kGraphWndSpec;
    facts.isTrend = kind == kGraphWndStatic;
    facts.hasUserMarks = graph->HasLabels();
    // Marks count as shown only where there are some, so userMarksShown implies hasUserMarks.
    facts.userMarksShown = facts.hasUserMarks && graph->AreLabelsShown();
    facts.cursorMarksPossible = graph->CanAddCursorLabel();
    facts.hasXUnitChoice = graph->HasXUnit();
    facts.offersDataSelection = graph->CanSelectData();
    facts.quantityChangeable = graph->CanSwitchQuantity();
    // A mode of zero or below leaves the default of ActiveGraphFacts in place.
    if (const int mode = graph->GetAxisXMode(); mode > 0)
        facts.xAxisMode = mode;
    facts.cursorMode = graph->GetCursorMode();
    facts.marksScrollable = graph->CanScrollLine();
    UnitDesc unit;
    // Only the yes or no is kept; the unit itself is dropped.
    facts.hasYUnitChoice = graph->GetStaticDisplayUnit(unit);
    // Without a view, limitView keeps its default.
    if (const GraphView* view = graph->GetGraphView())
        facts.limitView = view->LimitViewType;
    std::vector<GraphRibbonEntry> types;
    graph->GetGraphTypeList(types);
    facts.graphTypeListFilled = !types.empty();
    return facts;
}

// True means the operation belongs here, not that the window changed anything, as results of the
// calls are not looked at.
bool ForwardGraphOp(IGraphWnd& graph, GraphOp op, int value)
{
    switch (op) {
    case GraphOp::CursorMode: graph.SetCursorType(value); return true;
    case GraphOp::Grid: graph.SetGrid(value); return true;
    case GraphOp::Zoom: graph.OpenZoomDialog(); return true;
    case GraphOp::AutoScale: graph.AutoScale(); return true;
    case GraphOp::YUnitChoice: graph.OpenUnitDialog(); return true;
    case GraphOp::XUnitChoice: graph.ChangeXUnit(); return true;
    case GraphOp::ToggleUserMarks: graph.ShowLabels(value != 0); return true;
    case GraphOp::AddCursorMarks: graph.AddCursorLabel(); return true;
    case GraphOp::SendTime: graph.SendTimeToPage(); return true;
    case GraphOp::DataSelection: graph.OnCommand(kDataSelection); return true;
    // The spectrum's own settings are its ribbon commands.
    case GraphOp::BandView:
        // A value such as 7 maps to 0: no command is sent, yet the operation still counts as
        // handled, so the caller does not try it again.
        if (const int id = BandViewCommand(value))
            graph.OnCommand(id);
        return true;
    case GraphOp::Quantity:
        if (const int id = QuantityCommand(value))
            graph.OnCommand(id);
        return true;
    case GraphOp::QuantityChoice: graph.OnCommand(kQuantityChoice); return true;
    case GraphOp::EnterSpeed: graph.OnCommand(kEnterSpeed); return true;
    case GraphOp::PeakJump: graph.OnCommand(kPeakJump); return true;
    case GraphOp::ChangeMarkGroup: graph.OnCommand(kChangeLayer); return true;
    case GraphOp::ScrollLines: graph.OnCommand(kScrollLine); return true;
    // Named one by one instead of under a default label, so that a compiler can warn when a new
    // GraphOp has no case.
    case GraphOp::TrendLimitView:
    case GraphOp::MinMax:
    case GraphOp::SendCursor: return false;
    }
    return false;
}
