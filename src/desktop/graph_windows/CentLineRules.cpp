/*
 * Holds the rules of the centre-line window, which shows either two gap curves or pairs plotted
 * against each other: the modes, the axis fitting, label texts and menus. Axis fitting gathers the
 * ranges of several lines into one and writes only to scales still marked automatic, then marks
 * them manual so that later calls keep them. The submenu builders each append one block to a menu
 * passed in, which lets other windows, such as the amplitude and phase one, reuse them.
 */
#include "graph_windows/CentLineRules.h"

#include "calc/Scale.h"
#include "lines/NTrendProvider.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "calc/Movable.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndRules.h"
#include "graph_windows/SpeedDomainRules.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <functional>

// A missing view is treated like a stored type of 0.
int CentLineViewType(const GraphView* view) { return CentLineStoredViewType(view ? view->ViewType : 0); }

int CentLineStoredViewType(int mode)
{
    return ChooseOfTwoModes(mode, kCentLineModePair, kCentLineModeGaps, GetUserSettings().CentlnViewType);
}

void CentLineModeList(std::vector<GraphRibbonEntry>& entries)
{
    // The caller's list is replaced, not extended, so repeated calls do not pile up entries.
    entries.clear();
    GraphRibbonEntry gaps;
    // The two channel names are joined with a blank; the fallback texts give "A B".
    gaps.text = GraphWndText("ChannelSensors", "Channel_2D_A", "A") + QLatin1Char(' ') +
                GraphWndText("ChannelSensors", "Channel_2D_B", "B");
    gaps.value = kCentLineModeGaps;
    gaps.commandId = kCmdCentLineGaps;
    gaps.image = 29;
    entries.push_back(gaps);
    GraphRibbonEntry pair;
    pair.text = GraphWndText("DataType", "Centerline", "Centerline");
    pair.value = kCentLineModePair;
    pair.commandId = kCmdCentLinePair;
    pair.image = 29;
    entries.push_back(pair);
}

namespace {

// The union of what range gives for each line; an empty line's range (start
// above end) adds nothing.
bool UnionOfRanges(const std::vector<INTrendProvider*>& lines,
                   const std::function<bool(INTrendProvider*, CScale&)>& range, double& low, double& high)
{
    // The limits start reversed so that the first usable range replaces both. Ranges 2 to 5 and 4
    // to 9 give 2 to 9; if no line adds anything, low stays above high and the result is false.
    low = DBL_MAX;
    high = -DBL_MAX;
    for (INTrendProvider* line : lines) {
        if (!line)
            continue;
        // Each line gets a fresh scale, so nothing left by the previous line can enter the union.
        CScale scratch(DBL_MIN, DBL_MAX, 0);
        if (!range(line, scratch) || scratch.min > scratch.max)
            continue;
        low = std::min(low, scratch.min);
        high = std::max(high, scratch.max);
    }
    return low <= high;
}

bool StoreOrReset(bool found, double low, double high, CScale& scale)
{
    // When nothing was found the scale still gets a drawable 0 to 1; the result tells the caller
    // that these are not data limits.
    if (!found) {
        scale.min = 0.0;
        scale.max = 1.0;
        return false;
    }
    scale.min = low;
    scale.max = high;
    return true;
}

} // namespace

bool LinesTimeRange(const std::vector<INTrendProvider*>& lines, CScale& scale)
{
    double low = 0.0;
    double high = 0.0;
    // The limits found are stored exactly, without the rounding that LinesValueRange adds for
    // values.
    const bool found =
        UnionOfRanges(lines, [](INTrendProvider* line, CScale& s) { return line->GetRangeX(s); }, low, high);
    return StoreOrReset(found, low, high, scale);
}

bool LinesValueRange(const std::vector<INTrendProvider*>& lines, CScale& scale)
{
    double low = 0.0;
    double high = 0.0;
    const bool found =
        UnionOfRanges(lines, [](INTrendProvider* line, CScale& s) { return line->GetRangeY(s); }, low, high);
    if (!StoreOrReset(found, low, high, scale))
        return false;
    // Data wholly above zero gets an axis that starts at 0, so 3 to 50 begins at 0. Data reaching
    // 0 or below leaves both ends open. The 0 to 1 fallback returns earlier and is not widened.
    scale.ApplyRange(low > 0.0 ? 0.0 : -DBL_MAX, DBL_MAX);
    return true;
}

bool PairsTimeRange(const std::vector<INTrendProvider*>& lines, CScale& scale)
{
    double low = 0.0;
    double high = 0.0;
    const bool found = UnionOfRanges(
        lines,
        [](INTrendProvider* line, CScale& s) {
            // A line that is not a combined provider has no pair range and is skipped like an
            // empty one.
            auto* pair = dynamic_cast<CNTrendProvider_Combined*>(line);
            return pair && pair->GetRangeZ(s);
        },
        low, high);
    return StoreOrReset(found, low, high, scale);
}

bool FitGapScales(const std::vector<INTrendProvider*>& gapA, const std::vector<INTrendProvider*>& gapB,
                  CScale& time, CNUnitScalesBase& gaps)
{
    // The time axis is fitted before the checks below, so it may have changed even when the result
    // is false.
    if (time.isAuto) {
        CScale a;
        CScale b;
        LinesTimeRange(gapA, a);
        LinesTimeRange(gapB, b);
        time.FitValues(a.min, a.max, b.min, b.max);
        // Clearing the flag keeps this range on the next call, until something sets the scale back
        // to automatic.
        time.isAuto = 0;
    }
    // The size tests must come first, since front() may not be called on an empty vector.
    if (gapA.empty() || gapB.empty() || !gapA.front() || !gapB.front())
        return false;
    const UnitDesc unit = gapA.front()->GetUnit();
    // Both curves share one value scale that is looked up by unit, so curves in different units
    // cannot be fitted together.
    if (!unit.IsEqual(gapB.front()->GetUnit()))
        return false;
    // Only a scale still automatic is replaced; limits set by hand for this unit survive.
    if (gaps.IsAuto(unit)) {
        CScale a;
        CScale b;
        LinesValueRange(gapA, a);
        LinesValueRange(gapB, b);
        CScale fitted;
        fitted.FitValues(a.min, a.max, b.min, b.max);
        gaps.SetScale(unit, fitted);
        gaps.SetManual(unit);
    }
    return true;
}

bool NiceLineRange(INTrendProvider* line, bool y, CScale& range)
{
    range = CScale(DBL_MIN, DBL_MAX, 0);
    // The y flag picks the value range, otherwise the x range. The caller's range has already been
    // overwritten at this point, so its content means nothing after a false result.
    if (!line || !(y ? line->GetRangeY(range) : line->GetRangeX(range)) || range.min > range.max)
        return false;
    // The range is made fixed before it is widened to round limits.
    range.isAuto = 0;
    range.ZoomOutNice();
    return true;
}

bool FitPairScales(const std::vector<INTrendProvider*>& pairs, CScale& time, CNUnitScalesBase& pairX,
                   CNUnitScalesBase& pairY)
{
    if (pairs.empty())
        return false;
    // Units and value scales come from the first pair alone, while the time range below covers all
    // pairs.
    auto* first = dynamic_cast<CNTrendProvider_Combined*>(pairs.front());
    if (!first || !first->GetFirst())
        return false;
    const UnitDesc xUnit = first->GetFirst()->GetUnit();
    const UnitDesc yUnit = first->GetUnit();
    // Time stays automatic while no pair has a range, so a later call with data can still fit it.
    if (time.isAuto && PairsTimeRange(pairs, time))
        time.isAuto = 0;
    // One automatic axis is enough to refit both, so x and y always come from the same curve. A
    // manual range on the other axis is replaced too.
    if (pairX.IsAuto(xUnit) || pairY.IsAuto(yUnit)) {
        CScale x;
        CScale y;
        // A pair without points keeps the scales it had.
        if (NiceLineRange(first, false, x) && NiceLineRange(first, true, y)) {
            // Both ranges are known to be valid before either scale is written, so a failure on
            // one axis cannot leave only the other one changed.
            pairX.SetScale(xUnit, x);
            pairY.SetScale(yUnit, y);
            pairX.SetManual(xUnit);
            pairY.SetManual(yUnit);
        }
    }
    // True says that the units could be determined, not that any scale was changed.
    return true;
}

QPointF PlaceNewLabel(double x, const CScale& xRange, const CScale& yRange)
{
    // With x from 0 to 50, t is 1: an anchor at 0.5 moves to 1.5 and one at 49.5 moves to 44.5,
    // which keeps the label off both edges. With y from 0 to 20 the label sits at 18.
    const double y = yRange.max - 0.1 * std::fabs(yRange.max - yRange.min);
    const double t = 0.02 * std::fabs(xRange.max - xRange.min);
    double labelX = x <= xRange.min + t ? x + t : x;
    if (labelX >= xRange.max - t)
        labelX -= 5.0 * t;
    return QPointF(labelX, y);
}

QString CurveLabelText(double time, double value, const QString& unit)
{
    return FormatFileTimeMs(TimeValueToFileTime(time)) + QStringLiteral("; \r\n") + FormatNumber(value, 4) +
           QLatin1Char(' ') + unit;
}

QString PairLabelText(double x, double y, const QString& xUnit, const QString& yUnit)
{
    // A blank stands before both units here, whereas APSLabelText puts x and its unit together.
    return QStringLiteral("X: ") + FormatNumber(x, 4) + QLatin1Char(' ') + xUnit + QStringLiteral("; \r\nY: ") +
           FormatNumber(y, 4) + QLatin1Char(' ') + yUnit;
}

// Menus

void AppendGridSubmenu(CGraphMenu& menu, int grid)
{
    // A value outside 1 to 4 counts as 4, so one entry is always ticked: grid 0 ticks "Horizontal
    // + Vertical".
    const int g = grid >= 1 && grid <= 4 ? grid : 4;
    CGraphMenu sub;
    sub.AppendItem(GraphWndText("GridType", "Comlete", "Horizontal + Vertical"), 33551, true, true, g == 4);
    sub.AppendItem(GraphWndText("GridType", "Horizontal", "Horizontal"), 33549, true, true, g == 2);
    sub.AppendItem(GraphWndText("GridType", "Vertical", "Vertical"), 33550, true, true, g == 3);
    sub.AppendItem(GraphWndText("GridType", "None", "None"), 33544, true, true, g == 1);
    menu.AppendSubmenu(GraphWndText("Common", "Grid", "Grid"), sub);
}

void AppendLabelsSubmenu(CGraphMenu& menu, bool labelsShown)
{
    CGraphMenu sub;
    sub.AppendItem(GraphWndText("Labels", "AddLabel", "Add Label"), 33560);
    sub.AppendItem(GraphWndText("Labels", "DeleteAllLbl", "Delete All User"), 33657);
    sub.AppendSeparator();
    sub.AppendItem(GraphWndText("Labels", "DisplayUser", "Display User"), 33641, true, true, labelsShown);
    menu.AppendSubmenu(GraphWndText("Common", "Labels", "Labels"), sub);
}

void AppendExportSubmenu(CGraphMenu& menu)
{
    CGraphMenu sub;
    sub.AppendItem(GraphWndText("Common", "CopyToClipbrd", "Copy to clipboard"), 33569);
    sub.AppendItem(GraphWndText("Common", "SaveAsImage", "Save as image"), 33630);
    sub.AppendItem(GraphWndText("Common", "Print", "Print"), 33632);
    menu.AppendSubmenu(GraphWndText("Common", "ExportPrint", "Export / Print"), sub);
}

// The position is not corrected as the grid is: a value outside 1 to 5 leaves every entry without
// a tick.
void AppendLegendSubmenu(CGraphMenu& menu, int legendPos)
{
    CGraphMenu sub;
    sub.AppendItem(GraphWndText("Common", "LeftTop", "Left Top"), 33809, true, true, legendPos == 2);
    sub.AppendItem(GraphWndText("Common", "CenterTop", "Center Top"), 33789, true, true, legendPos == 3);
    sub.AppendItem(GraphWndText("Common", "RightTop", "Right Top"), 33790, true, true, legendPos == 4);
    sub.AppendItem(GraphWndText("Common", "RightMiddle", "Right Middle"), 33791, true, true, legendPos == 5);
    sub.AppendItem(GraphWndText("Common", "Off", "Off"), 33792, true, true, legendPos == 1);
    menu.AppendSubmenu(GraphWndText("Common", "LegendPos", "Legend Position"), sub);
}

void AppendPositionSubmenu(CGraphMenu& menu)
{
    CGraphMenu sub;
    sub.AppendItem(GraphWndText("PageItems", "MoveToBack", "Move To Back"), kCmdMoveToBack);
    sub.AppendItem(GraphWndText("PageItems", "MoveToFront", "Move To Front"), kCmdMoveToFront);
    sub.AppendItem(GraphWndText("PageItems", "MoveBackward", "Move Backward"), kCmdMoveBackward);
    sub.AppendItem(GraphWndText("PageItems", "MoveForward", "Move Forward"), kCmdMoveForward);
    menu.AppendSubmenu(GraphWndText("PageItems", "Position", "Position"), sub);
}

void AppendCursorSubmenu(CGraphMenu& menu, const SpeedDomainMenuState& state)
{
    CGraphMenu cursor;
    AddCursorMenuItems(cursor, state.cursorTypes, state.cursorType);
    menu.AppendSubmenu(GraphWndText("Common", "Cursor", "Cursor"), cursor);
}

// The common end of the menus built by BuildAPSMenu and BuildCentLineMenu, so a change here shows
// in both. Leaving out the legend block does not alter the order of the rest.
void AppendMenuTail(CGraphMenu& menu, int grid, bool labelsShown, bool legendOffered, int legendPos)
{
    AppendGridSubmenu(menu, grid);
    menu.AppendItem(GraphWndText("Common", "AutoScale", "Auto Scale"), 33621);
    menu.AppendItem(GraphWndText("Common", "Zoom", "Zoom"), 33691);
    AppendLabelsSubmenu(menu, labelsShown);
    AppendExportSubmenu(menu);
    if (legendOffered)
        AppendLegendSubmenu(menu, legendPos);
    AppendPositionSubmenu(menu);
    menu.AppendItem(GraphWndText("Common", "Close", "Close"), 33581);
}

// The entries are listed in the reverse order of the type numbers: the first one stands for type
// 2, the second for type 1.
void AppendPhaseTypeSubmenu(CGraphMenu& menu, int phaseType)
{
    CGraphMenu phase;
    phase.AppendItem(GraphWndText("Common", "Phase_180", "<-180\u00B0, 180\u00B0>"), 33744, true, true,
                     phaseType == 2);
    phase.AppendItem(GraphWndText("Common", "Phase_360", "<0\u00B0, 360\u00B0>"), 33745, true, true,
                     phaseType == 1);
    menu.AppendSubmenu(GraphWndText("Common", "PhaseType", "Phase Type"), phase);
}

// True means the menu is complete as it stands, even when empty, and the caller must return it
// without adding more. The data test comes first, so without data the overlay is not looked at.
// Past the label case, only an overlayKind of 0 lets the caller go on.
bool BuildSpecialMenu(const SpeedDomainMenuState& state, CGraphMenu& menu)
{
    if (!state.hasData) {
        menu.AppendItem(GraphWndText("Common", "Close", "Close"), 33581);
        AppendPositionSubmenu(menu);
        return true;
    }
    if (state.overlayKind == IMovable::kKindLabel) {
        menu.AppendItem(GraphWndText("Common", "Edit", "Edit"), 33566);
        menu.AppendItem(GraphWndText("Common", "Delete", "Delete"), 33564);
        menu.AppendItem(GraphWndText("Labels", "DeleteAllLbl", "Delete All User"), 33657);
        return true;
    }
    // Another overlay under the click: the menu stays empty.
    return state.overlayKind != 0;
}

CGraphMenu BuildCentLineMenu(const SpeedDomainMenuState& state)
{
    CGraphMenu menu;
    // The special cases write into the same menu, so it is either finished here or still empty
    // when the normal entries begin.
    if (BuildSpecialMenu(state, menu))
        return menu;
    CGraphMenu modes;
    for (const GraphRibbonEntry& entry : state.modes)
        modes.AppendItem(entry.text, entry.commandId, true, true, entry.value == state.mode);
    menu.AppendSubmenu(GraphWndText("Common", "GraphType", "Graph Type"), modes);
    AppendCursorSubmenu(menu, state);
    menu.AppendItem(GraphWndText("Common", "AmplitudeUnit", "Amplitude Unit"), 33583);
    AppendMenuTail(menu, state.grid, state.labelsShown, state.legendOffered, state.legendPos);
    return menu;
}
