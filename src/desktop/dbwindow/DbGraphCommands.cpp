/*
 * Decides when a graph command is enabled or checked and turns a chosen one into a GraphOp with a
 * value for the active graph window. OnUpdate takes a snapshot of facts about that window from the
 * port and applies the rule of the id; OnCommand runs the same rule again before it forwards, so a
 * stale ribbon state does not reach a graph that does not fit. The two align toggles stand apart:
 * they live in the user settings and work without a graph. Ids of the cursor-type and graph-type
 * lists get an enable state here, but OnCommand reports them as not handled.
 */
#include "dbwindow/DbGraphCommands.h"

#include "settings/UserGlobalSettings.h"

#include <cstddef>

namespace {

// One row ties a command id to a fixed operation and value, so these commands need no case of
// their own in OnCommand: 33223 is sent as Quantity with 4.
struct ValueCommand
{
    int id;
    GraphOp op;
    int value;
};

// Cursor modes 0 to 9, grids 1 to 4, band views 1 to 3, quantities 4, 3, 2.
constexpr ValueCommand kValueCommands[] = {
    {33555, GraphOp::CursorMode, 0}, {33556, GraphOp::CursorMode, 1}, {33579, GraphOp::CursorMode, 2},
    {33572, GraphOp::CursorMode, 3}, {33574, GraphOp::CursorMode, 4}, {33576, GraphOp::CursorMode, 5},
    {33578, GraphOp::CursorMode, 6}, {33697, GraphOp::CursorMode, 7}, {33700, GraphOp::CursorMode, 8},
    {33701, GraphOp::CursorMode, 9}, {33544, GraphOp::Grid, 1},       {33549, GraphOp::Grid, 2},
    {33550, GraphOp::Grid, 3},       {33551, GraphOp::Grid, 4},       {33626, GraphOp::BandView, 1},
    {33627, GraphOp::BandView, 2},   {33628, GraphOp::BandView, 3},   {33223, GraphOp::Quantity, 4},
    {33225, GraphOp::Quantity, 3},   {33224, GraphOp::Quantity, 2},
};

constexpr int kQuantityChoice = 33222;
constexpr int kEnterSpeed = 33231;
constexpr int kPeakJump = 33236;
constexpr int kChangeLayer = 33179;
constexpr int kScrollLine = 33181;
constexpr int kShowMarks = 33180;
constexpr int kAddCursorMarks = 33242;
constexpr int kXUnit = 33188;
constexpr int kYUnit = 32939;
constexpr int kZoom = 33691;
constexpr int kAutoScale = 33621;
constexpr int kDataSelection = 33680;
constexpr int kTrendLimits = 33352;
constexpr int kMinMax = 33876;
constexpr int kCursorAlign = 33014;
constexpr int kTimeAlign = 33016;
constexpr int kCursorTypeList = 33229;
constexpr int kGraphTypeList = 33334;
// Entries of the graph-type lists: the first need a filled list, the others a window.
constexpr int kFilledListEntries[] = {32928, 32930, 32932, 33043, 33044};
constexpr int kWindowListEntries[] = {33734, 33736, 33740, 33741, 33742, 33796, 33803, 33804, 33805,
                                      33807, 33812, 33816, 33818, 33819, 33821, 33825};
// Peak jumping is disabled in this cursor mode, as it is in mode 0.
constexpr int kBandViewCursor = 6;
// The xAxisMode of an axis in orders, where entering a speed is disabled.
constexpr int kOrders = 5;

// Takes the array by reference so that its length is deduced; a list can grow without a count to
// keep in step.
template <size_t N>
bool Contains(const int (&ids)[N], int id)
{
    for (int known : ids)
        if (known == id)
            return true;
    return false;
}

// The list ids have no handler here: the window's command hook passes them on.
bool IsListCommand(int id)
{
    return id == kCursorTypeList || id == kGraphTypeList || Contains(kFilledListEntries, id)
           || Contains(kWindowListEntries, id);
}

// The result points into the constant table and stays valid; null means that the id has no fixed
// value.
const ValueCommand* FindValueCommand(int id)
{
    for (const ValueCommand& command : kValueCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

// The window's own state wins when it is 1 or 2. For another value, such as 0, the user setting
// decides, and there everything but 1 counts as 2. The result is thus 1 or 2, which the check mark
// and the toggle both rely on.
int TrendLimitView(const ActiveGraphFacts& graph)
{
    if (graph.limitView == 1 || graph.limitView == 2)
        return graph.limitView;
    const int setting = GetUserSettings().LimitView;
    return setting == 1 ? 1 : 2;
}

// known: false for an id that is none of the graph commands.
bool Enabled(int id, const ActiveGraphFacts& g, bool& known)
{
    known = true;
    const bool data = g.exists && g.hasData;
    const bool spectrumData = data && g.isSpectrum;
    // Table commands are settled by their operation; cursor modes and grids take the default and
    // need just a graph with data.
    if (const ValueCommand* command = FindValueCommand(id)) {
        switch (command->op) {
        case GraphOp::BandView: return spectrumData;
        case GraphOp::Quantity: return spectrumData && g.quantityChangeable;
        default: return data;
        }
    }
    switch (id) {
    case kQuantityChoice: return spectrumData && g.quantityChangeable;
    case kEnterSpeed: return spectrumData && g.xAxisMode != kOrders;
    // On a spectrum, cursor modes 1 to 5 and 7 to 9 allow the jump.
    case kPeakJump: return g.exists && g.isSpectrum && g.cursorMode != 0 && g.cursorMode != kBandViewCursor;
    case kChangeLayer: return spectrumData && g.hasUserMarks;
    case kScrollLine: return spectrumData && g.hasUserMarks && g.marksScrollable;
    case kShowMarks: return data && g.hasUserMarks;
    case kAddCursorMarks: return data && g.hasUserMarks && g.cursorMarksPossible;
    case kXUnit: return data && g.hasXUnitChoice;
    // A trend window must also offer a unit choice; for other graphs data is enough.
    case kYUnit: return g.isTrend ? data && g.hasYUnitChoice : data;
    case kZoom:
    case kAutoScale: return data;
    case kDataSelection: return data && g.offersDataSelection;
    case kTrendLimits: return data && g.isTrend;
    case kMinMax: return g.exists;
    case kCursorTypeList: return data;
    case kGraphTypeList: return data && g.graphTypeListFilled;
    default:
        if (Contains(kFilledListEntries, id))
            return data && g.graphTypeListFilled;
        if (Contains(kWindowListEntries, id))
            return g.exists;
        // OnUpdate passes this on as its own false, so the caller can tell a foreign id from a
        // disabled command.
        known = false;
        return false;
    }
}

} // namespace

bool DbGraphCommands::OnUpdate(int id, bool& enabled, bool& checked)
{
    enabled = false;
    checked = false;
    if (id == kCursorAlign || id == kTimeAlign) {
        enabled = true;
        checked = (id == kCursorAlign ? GetUserSettings().LockCursor : GetUserSettings().AlignTime) != 0;
        return true;
    }
    const ActiveGraphFacts graph = m_port.ActiveGraph();
    bool known = false;
    enabled = Enabled(id, graph, known);
    if (!known)
        return false;
    if (id == kShowMarks)
        checked = enabled && graph.userMarksShown;
    if (id == kTrendLimits)
        checked = enabled && TrendLimitView(graph) == 1;
    return true;
}

bool DbGraphCommands::OnCommand(int id)
{
    if (id == kCursorAlign || id == kTimeAlign) {
        // The reference writes straight into the user settings. Switching on also sends an
        // operation to an existing graph; switching off just clears the flag.
        int& flag = id == kCursorAlign ? GetUserSettings().LockCursor : GetUserSettings().AlignTime;
        const bool wasOff = flag == 0;
        flag = wasOff ? 1 : 0;
        if (wasOff && m_port.ActiveGraph().exists)
            m_port.ApplyToActiveGraph(id == kCursorAlign ? GraphOp::SendCursor : GraphOp::SendTime, 0);
        return true;
    }
    // Must come before OnUpdate, which knows the list ids: they would otherwise end here as
    // handled and not be passed on.
    if (IsListCommand(id))
        return false;
    bool enabled = false;
    bool checked = false;
    if (!OnUpdate(id, enabled, checked))
        return false;
    // A command for a window that is missing or of the other class does nothing.
    if (!enabled)
        return true;
    if (const ValueCommand* command = FindValueCommand(id)) {
        m_port.ApplyToActiveGraph(command->op, command->value);
        return true;
    }
    // Read for the two toggles below, which send the opposite of the graph's present state.
    const ActiveGraphFacts graph = m_port.ActiveGraph();
    switch (id) {
    case kQuantityChoice: m_port.ApplyToActiveGraph(GraphOp::QuantityChoice, 0); break;
    case kEnterSpeed: m_port.ApplyToActiveGraph(GraphOp::EnterSpeed, 0); break;
    case kPeakJump: m_port.ApplyToActiveGraph(GraphOp::PeakJump, 0); break;
    case kChangeLayer: m_port.ApplyToActiveGraph(GraphOp::ChangeMarkGroup, 0); break;
    case kScrollLine: m_port.ApplyToActiveGraph(GraphOp::ScrollLines, 0); break;
    // Marks that are shown send 0, hidden ones send 1.
    case kShowMarks: m_port.ApplyToActiveGraph(GraphOp::ToggleUserMarks, graph.userMarksShown ? 0 : 1); break;
    case kAddCursorMarks: m_port.ApplyToActiveGraph(GraphOp::AddCursorMarks, 0); break;
    case kXUnit: m_port.ApplyToActiveGraph(GraphOp::XUnitChoice, 0); break;
    case kYUnit: m_port.ApplyToActiveGraph(GraphOp::YUnitChoice, 0); break;
    case kZoom: m_port.ApplyToActiveGraph(GraphOp::Zoom, 0); break;
    case kAutoScale: m_port.ApplyToActiveGraph(GraphOp::AutoScale, 0); break;
    case kDataSelection: m_port.ApplyToActiveGraph(GraphOp::DataSelection, 0); break;
    case kTrendLimits:
        // With a limitView of 0 and a user setting of 1 the view counts as 1, so 2 is sent.
        m_port.ApplyToActiveGraph(GraphOp::TrendLimitView, TrendLimitView(graph) == 1 ? 2 : 1);
        break;
    case kMinMax: m_port.ApplyToActiveGraph(GraphOp::MinMax, 0); break;
    default: break;
    }
    return true;
}
