/*
 * Fits the axis ranges of the phase, ratio and coherence trends, and resolves the window's mode
 * and phase type against the user settings. Each range function resets its scale with StartRange
 * and folds its lines in with GatherRanges; a found flag owned by the caller carries over from one
 * list to the next. The ratio and coherence fits then adjust the ends, so that step has to come
 * after the gathering.
 */
#include "graph_windows/PShiftRules.h"

#include "calc/Scale.h"
#include "lines/NTrendProvider.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/SpeedDomainRules.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

// A null view is passed on as 0, which is neither of the two modes, so the choice falls to the
// user setting.
int PShiftViewType(const GraphView* view) { return PShiftStoredViewType(view ? view->ViewType : 0); }

int PShiftStoredViewType(int mode)
{
    return ChooseOfTwoModes(mode, kPShiftModeTrends, kPShiftModeEmpty, GetUserSettings().PShiftViewType);
}

void PShiftModeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.clear();
    GraphRibbonEntry entry;
    entry.text = GraphWndText("GraphViewType", "PhsDiffAmplFracCoher", "\u03A6B-\u03A6A; B/A; Coherence");
    entry.value = kPShiftModeTrends;
    entry.commandId = kCmdPShiftTrends;
    entry.image = 29;
    entries.push_back(entry);
}

namespace {

// Starts at 0 to 1; the first range found replaces it, later ones widen it.
bool GatherRanges(const std::vector<INTrendProvider*>& lines, bool y, CScale& scale, bool& found)
{
    for (INTrendProvider* line : lines) {
        CScale r(DBL_MIN, DBL_MAX, 0);
        // Null lines, lines without a range and inverted ranges are skipped, so they neither widen
        // the scale nor set found.
        if (!line || !(y ? line->GetRangeY(r) : line->GetRangeX(r)) || r.min > r.max)
            continue;
        // The first range must replace the starting 0 to 1, or that would stay in the fit: lines
        // of 5 to 8 and 6 to 9 give 5 to 9, not 0 to 9.
        if (!found) {
            scale.min = r.min;
            scale.max = r.max;
            found = true;
        } else {
            scale.min = std::min(scale.min, r.min);
            scale.max = std::max(scale.max, r.max);
        }
    }
    return found;
}

void StartRange(CScale& scale)
{
    scale.min = 0.0;
    scale.max = 1.0;
}

} // namespace

bool TimeRangeAll(const std::vector<INTrendProvider*>& phase, const std::vector<INTrendProvider*>& ratio,
                  const std::vector<INTrendProvider*>& coherence, CScale& scale)
{
    StartRange(scale);
    bool found = false;
    // The return values can be ignored because found stays true once a line of any list has set
    // it.
    GatherRanges(phase, false, scale, found);
    GatherRanges(ratio, false, scale, found);
    GatherRanges(coherence, false, scale, found);
    return found;
}

bool PhaseRange(const std::vector<INTrendProvider*>& lines, CScale& scale)
{
    StartRange(scale);
    bool found = false;
    return GatherRanges(lines, true, scale, found);
}

bool RatioRange(const std::vector<INTrendProvider*>& lines, CScale& scale)
{
    StartRange(scale);
    bool found = false;
    // On failure the scale is left at the starting 0 to 1.
    if (!GatherRanges(lines, true, scale, found))
        return false;
    // Values of 0.4 to 2.1 get the lower end 0, while -0.2 to 2.1 keeps -0.2.
    scale.ApplyRange(scale.min > 0.0 ? 0.0 : scale.min, DBL_MAX);
    return true;
}

bool CoherenceRange(const std::vector<INTrendProvider*>& lines, CScale& scale)
{
    StartRange(scale);
    bool found = false;
    // Gathered only for the found flag; both ends are overwritten next.
    GatherRanges(lines, true, scale, found);
    scale.min = 0.0;
    scale.max = kCoherenceTop;
    return found;
}

int PShiftPhaseType(const GraphView* view)
{
    if (view && (view->PhaseType == 1 || view->PhaseType == 2))
        return view->PhaseType;
    return GetUserSettings().PhaseType == 2 ? 2 : 1;
}

CGraphMenu BuildPShiftMenu(const SpeedDomainMenuState& state)
{
    CGraphMenu menu;
    // True means the menu is already complete, so none of the usual entries may follow.
    if (BuildSpecialMenu(state, menu))
        return menu;
    AppendCursorSubmenu(menu, state);
    AppendPhaseTypeSubmenu(menu, state.phaseType);
    AppendMenuTail(menu, state.grid, state.labelsShown, state.legendOffered, state.legendPos);
    return menu;
}
