/*
 * Computes what the static-value trend window shows, without touching a widget: scale groups, axis
 * ranges, label text and position, and the context menu. Trend ranges come in as plain structs and
 * scales go out through references or as values. The group class instead keeps pointers to the
 * caller's trends and scales, so changing a group writes straight into the caller's scales, which
 * must stay in place while the groups are used. The number codes for grid and legend position
 * returned by the command translators are the ones the menu compares against to set its tick
 * marks.
 */
#include "graph_windows/StaticWndRules.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndRules.h"

#include <algorithm>
#include <cfloat>

// Takes the first remaining trend as the head of a new group, then moves every other trend with an
// equal unit into it, until none remain. Units A, B, A, C give the groups A (first and third
// trend), B and C.
ScaleGroups::ScaleGroups(const std::vector<IProviderTrend*>& trends, const std::vector<CScale*>& scales,
                         const std::vector<UnitDesc>& units)
{
    if (trends.size() != scales.size() || trends.size() != units.size())
        return;
    struct Pair
    {
        IProviderTrend* trend;
        CScale* scale;
        UnitDesc unit;
    };
    std::vector<Pair> remaining;
    for (size_t i = 0; i < trends.size(); ++i) {
        if (trends[i])
            remaining.push_back({trends[i], scales[i], units[i]});
    }
    while (!remaining.empty()) {
        Group group;
        group.unit = remaining.front().unit;
        group.trends.push_back(remaining.front().trend);
        group.scales.push_back(remaining.front().scale);
        remaining.erase(remaining.begin());
        // Visited from the back so that removing keeps the indices still to visit.
        std::vector<Pair> joined;
        for (int i = int(remaining.size()) - 1; i >= 0; --i) {
            if (remaining[size_t(i)].unit.IsEqual(group.unit)) {
                joined.push_back(remaining[size_t(i)]);
                remaining.erase(remaining.begin() + i);
            }
        }
        // The matches were collected back to front, so reading them in reverse restores the order
        // of the input list.
        for (auto it = joined.rbegin(); it != joined.rend(); ++it) {
            group.trends.push_back(it->trend);
            group.scales.push_back(it->scale);
        }
        m_groups.push_back(std::move(group));
    }
}

// Two scales of [0, 5] and [2, 9] both become [0, 9]. Only the ends are written; the automatic
// flags stay as they were.
void ScaleGroups::UnifyRanges()
{
    for (Group& group : m_groups) {
        if (group.scales.empty())
            continue;
        double lo = DBL_MAX;
        double hi = -DBL_MAX;
        for (const CScale* s : group.scales) {
            lo = std::min(lo, s->min);
            hi = std::max(hi, s->max);
        }
        for (CScale* s : group.scales) {
            s->min = lo;
            s->max = hi;
        }
    }
}

void ScaleGroups::SetGroupRange(int group, const CScale& scale)
{
    if (group < 0 || group >= Count())
        return;
    for (CScale* s : m_groups[size_t(group)].scales) {
        s->min = scale.min;
        s->max = scale.max;
        s->isAuto = scale.isAuto;
    }
}

// The first scale stands for the whole group, which represents the others once they share one
// range. Null for an index out of range.
CScale* ScaleGroups::GetGroupScale(int group) const
{
    if (group < 0 || group >= Count() || m_groups[size_t(group)].scales.empty())
        return nullptr;
    return m_groups[size_t(group)].scales.front();
}

IProviderTrend* ScaleGroups::GetGroupTrend(int group) const
{
    if (group < 0 || group >= Count() || m_groups[size_t(group)].trends.empty())
        return nullptr;
    return m_groups[size_t(group)].trends.front();
}

// Returns -1 for a null or ungrouped trend. The other methods taking a group index reject -1, so
// the result can be passed on unchecked.
int ScaleGroups::FindGroup(const IProviderTrend* trend) const
{
    if (!trend)
        return -1;
    for (int g = 0; g < Count(); ++g) {
        const auto& trends = m_groups[size_t(g)].trends;
        if (std::find(trends.begin(), trends.end(), trend) != trends.end())
            return g;
    }
    return -1;
}

CScale StaticTimeRange(const std::vector<StaticTrendRange>& trends)
{
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    for (const StaticTrendRange& t : trends) {
        if (!t.hasPoints)
            continue;
        lo = std::min(lo, t.x.min);
        hi = std::max(hi, t.x.max);
    }
    // Equal ends mean that all points lie at one instant, which would give an axis of no width, so
    // it is widened by 1 on both sides: 500 becomes [499, 501]. With no points, lo keeps its start
    // value above hi and the result is [0, 1].
    if (lo >= hi)
        return lo == hi && lo < DBL_MAX ? CScale(lo - 1.0, hi + 1.0, 0) : CScale(0.0, 1.0, 0);
    return CScale(lo, hi, 0);
}

namespace {

// The union of the value ranges with its maximum starting at 0; false for no
// trend or an inverted union.
bool ValueUnion(const std::vector<StaticTrendRange>& trends, double& lo, double& hi)
{
    lo = DBL_MAX;
    // Starting at 0 rather than -DBL_MAX keeps zero in view for purely negative data: values from
    // -5 to -2 give [-5, 0].
    hi = 0.0;
    bool any = false;
    for (const StaticTrendRange& t : trends) {
        if (!t.hasPoints)
            continue;
        any = true;
        lo = std::min(lo, t.y.min);
        hi = std::max(hi, t.y.max);
    }
    return any && lo <= hi;
}

// Negative values keep their lower end only when negativeAutomatic is set. Otherwise the axis
// starts at 0, and a maximum of 0 or less is replaced by 1 so that the range has a height: -5 to
// -2 then enters ApplyRange as [0, 1].
CScale ApplyWithLowerEnd(double lo, double hi, bool negativeAutomatic)
{
    CScale scale(lo, hi, 0);
    if (negativeAutomatic && lo < 0.0) {
        scale.ApplyRange(-DBL_MAX, DBL_MAX);
    } else {
        scale.min = 0.0;
        if (scale.max <= 0.0)
            scale.max = 1.0;
        scale.ApplyRange(0.0, DBL_MAX);
    }
    return scale;
}

} // namespace

CScale StaticDataRange(const std::vector<StaticTrendRange>& trends, bool negativeAutomatic)
{
    double lo = 0.0;
    double hi = 0.0;
    // On failure lo and hi may still hold the start values of the search, so both are reset before
    // use.
    if (!ValueUnion(trends, lo, hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    return ApplyWithLowerEnd(lo, hi, negativeAutomatic);
}

void ComputeStaticValueScales(const std::vector<StaticTrendRange>& trends, bool sameUnit,
                              std::vector<CScale>& scales)
{
    // Also true for an empty list. Leaving here keeps the scales untouched, even if their number
    // no longer matches the trends.
    if (std::none_of(trends.begin(), trends.end(), [](const StaticTrendRange& t) { return t.hasPoints; }))
        return;
    bool rebuilt = false;
    if (scales.size() != trends.size()) {
        // The third argument marks the new scales as automatic, so the per-trend branch below
        // computes each of them. It also brings both lists to equal length, which the indexing of
        // trends[i] relies on.
        scales.assign(trends.size(), CScale(0.0, 1.0, 1));
        rebuilt = true;
    }
    if (sameUnit) {
        // One automatic scale is enough to recompute the shared range, and it then overwrites the
        // fixed scales too, since trends of one unit share one axis.
        const bool anyAuto = std::any_of(scales.begin(), scales.end(), [](const CScale& s) { return s.isAuto; });
        if (!anyAuto && !rebuilt)
            return;
        const CScale range = StaticDataRange(trends, true);
        for (CScale& s : scales) {
            s = range;
            s.isAuto = 0;
        }
        return;
    }
    // With differing units, each scale stands alone: those with a cleared flag keep their range,
    // and the flag is cleared after computing. A later call therefore leaves the scale alone until
    // someone sets the flag again or the trend count changes.
    for (size_t i = 0; i < scales.size(); ++i) {
        if (!scales[i].isAuto)
            continue;
        const StaticTrendRange& t = trends[i];
        scales[i] = t.hasPoints ? ApplyWithLowerEnd(t.y.min, t.y.max, false) : CScale(0.0, 1.0, 0);
        scales[i].isAuto = 0;
    }
}

void ApplyFixedValueScales(double max, int count, std::vector<CScale>& scales)
{
    // A negative count never equals the size, so it ends in an empty list instead of a huge
    // unsigned length.
    if (int(scales.size()) != count)
        scales.assign(size_t(std::max(count, 0)), CScale());
    for (CScale& s : scales)
        s = CScale(0.0, max, 0);
}

bool StaticWindowTime(int cursorType, double cursorTime, const CScale& timeScale, double& time)
{
    // The output is written even when the function returns false, so the caller never reads an
    // unset time.
    time = 0.0;
    if (cursorType == 0) {
        time = timeScale.max;
        return true;
    }
    if (cursorType == 1) {
        time = cursorTime;
        return true;
    }
    return false;
}

double ClampToRange(double time, double min, double max)
{
    // std::clamp has undefined behaviour when its lower bound exceeds the upper one, so reversed
    // ends are swapped first.
    if (min > max)
        std::swap(min, max);
    return std::clamp(time, min, max);
}

QString StaticLabelText(double time, double value, const QString& unitText)
{
    return FormatFileTime(TimeValueToFileTime(time)) + QStringLiteral("; \r\n") + FormatNumber(value, 4) +
           QLatin1Char(' ') + unitText;
}

// For a time range of 0 to 100 the edge is 2: a label at 1 has its text moved to 3, and one at 99
// to 89. With values from 0 to 10 the text sits at 9. The second test uses the time already moved
// by the first.
void StaticLabelPlacement(double time, const CScale& valueRange, const CScale& timeRange, double& textTime,
                          double& textValue)
{
    const double valueSpan = valueRange.max - valueRange.min;
    const double timeSpan = timeRange.max - timeRange.min;
    textValue = valueRange.max - 0.1 * valueSpan;
    textTime = time;
    const double edge = 0.02 * timeSpan;
    if (textTime - timeRange.min < edge)
        textTime += edge;
    if (timeRange.max - textTime < edge)
        textTime -= 5.0 * edge;
}

// 0 tells the caller that the command is not a grid command; "no grid" is 1, so the two cannot be
// confused.
int GridOfCommand(int command)
{
    switch (command) {
    case StaticCmd::GridNone:
        return 1;
    case StaticCmd::GridHorizontal:
        return 2;
    case StaticCmd::GridVertical:
        return 3;
    case StaticCmd::GridBoth:
        return 4;
    default:
        return 0;
    }
}

// The command ids do not follow the order of the positions, so they are mapped one by one. As with
// the grid, "off" is 1 and 0 means a foreign command.
int LegendPosOfCommand(int command)
{
    switch (command) {
    case StaticCmd::LegendOff:
        return 1;
    case StaticCmd::LegendLeftTop:
        return 2;
    case StaticCmd::LegendCenterTop:
        return 3;
    case StaticCmd::LegendRightTop:
        return 4;
    case StaticCmd::LegendRightMiddle:
        return 5;
    default:
        return 0;
    }
}

namespace {

void AppendPosition(CGraphMenu& menu)
{
    CGraphMenu position;
    position.AppendItem(GraphWndText("PageItems", "MoveToBack", "Move To Back"), kCmdMoveToBack);
    position.AppendItem(GraphWndText("PageItems", "MoveToFront", "Move To Front"), kCmdMoveToFront);
    position.AppendItem(GraphWndText("PageItems", "MoveBackward", "Move Backward"), kCmdMoveBackward);
    position.AppendItem(GraphWndText("PageItems", "MoveForward", "Move Forward"), kCmdMoveForward);
    menu.AppendSubmenu(GraphWndText("PageItems", "Position", "Position"), position);
}

void Checked(CGraphMenu& menu, const QString& text, int id, bool checked)
{
    menu.AppendItem(text, id, true, true, checked);
}

} // namespace

// The cases are checked in order of precedence: a window without points gets only Close and
// Position, whatever overlay was hit; a label gets its own short menu; any other overlay leaves
// the menu empty. Only a click on the plain graph reaches the full menu.
void BuildStaticContextMenu(const StaticMenuFacts& f, CGraphMenu& menu)
{
    if (!f.hasPoints) {
        menu.AppendItem(GraphWndText("Common", "Close", "Close"), StaticCmd::Close);
        AppendPosition(menu);
        return;
    }
    if (f.overlayKind == 5) {
        menu.AppendItem(GraphWndText("Common", "Edit", "Edit"), StaticCmd::EditLabel);
        menu.AppendItem(GraphWndText("Common", "Delete", "Delete"), StaticCmd::DeleteLabel);
        menu.AppendItem(GraphWndText("Labels", "DeleteAllLbl", "Delete All User"), StaticCmd::DeleteAllUser);
        return;
    }
    if (f.overlayKind != 0)
        return;
    CGraphMenu graphType;
    for (const GraphRibbonEntry& e : f.graphTypes)
        Checked(graphType, e.text, e.commandId, e.value == f.viewType);
    CGraphMenu cursor;
    FillCursorTypeMenu(cursor, f.cursorTypes, f.cursorType);
    CGraphMenu grid;
    // The compared numbers are those GridOfCommand returns for the same command, so both places
    // must change together. A stored value outside 1 to 4 ticks nothing.
    Checked(grid, GraphWndText("GridType", "Comlete", "Horizontal + Vertical"), StaticCmd::GridBoth, f.grid == 4);
    Checked(grid, GraphWndText("GridType", "Horizontal", "Horizontal"), StaticCmd::GridHorizontal, f.grid == 2);
    Checked(grid, GraphWndText("GridType", "Vertical", "Vertical"), StaticCmd::GridVertical, f.grid == 3);
    Checked(grid, GraphWndText("GridType", "None", "None"), StaticCmd::GridNone, f.grid == 1);
    CGraphMenu limits;
    Checked(limits, GraphWndText("Common", "On", "On"), StaticCmd::LimitsOn, f.limitView == 1);
    Checked(limits, GraphWndText("Common", "Off", "Off"), StaticCmd::LimitsOff, f.limitView == 2);
    CGraphMenu labels;
    labels.AppendItem(GraphWndText("Labels", "AddLabel", "Add Label"), StaticCmd::AddLabel);
    labels.AppendItem(GraphWndText("Labels", "DeleteAllLbl", "Delete All User"), StaticCmd::DeleteAllUser);
    labels.AppendSeparator();
    Checked(labels, GraphWndText("Labels", "DisplayUser", "Display User"), StaticCmd::DisplayUser, f.labelsShown);
    CGraphMenu output;
    output.AppendItem(GraphWndText("Common", "CopyToClipbrd", "Copy to clipboard"), StaticCmd::Copy);
    output.AppendItem(GraphWndText("Common", "SaveAsImage", "Save as image"), StaticCmd::SaveAsImage);
    output.AppendItem(GraphWndText("Common", "Print", "Print"), StaticCmd::Print);
    output.AppendItem(GraphWndText("Common", "Export", "Export"), StaticCmd::Export);
    CGraphMenu legend;
    // These numbers must agree with LegendPosOfCommand in the same way.
    Checked(legend, GraphWndText("Common", "LeftTop", "Left Top"), StaticCmd::LegendLeftTop, f.legendPos == 2);
    Checked(legend, GraphWndText("Common", "CenterTop", "Center Top"), StaticCmd::LegendCenterTop, f.legendPos == 3);
    Checked(legend, GraphWndText("Common", "RightTop", "Right Top"), StaticCmd::LegendRightTop, f.legendPos == 4);
    Checked(legend, GraphWndText("Common", "RightMiddle", "Right Middle"), StaticCmd::LegendRightMiddle,
            f.legendPos == 5);
    Checked(legend, GraphWndText("Common", "Off", "Off"), StaticCmd::LegendOff, f.legendPos == 1);

    // The submenus are filled first and attached here, so this block alone decides the order and
    // which entries appear. The labels and legend submenus are always built but may be left out.
    menu.AppendSubmenu(GraphWndText("Common", "GraphType", "Graph Type"), graphType);
    menu.AppendSubmenu(GraphWndText("Common", "Cursor", "Cursor"), cursor);
    if (f.sameUnit)
        menu.AppendItem(GraphWndText("Common", "UnitY", "Unit Y"), StaticCmd::UnitY);
    menu.AppendSubmenu(GraphWndText("Common", "Grid", "Grid"), grid);
    menu.AppendItem(GraphWndText("Common", "AutoScale", "Auto Scale"), StaticCmd::AutoScale);
    menu.AppendItem(GraphWndText("Common", "Zoom", "Zoom"), StaticCmd::Zoom);
    menu.AppendSubmenu(GraphWndText("Common", "Limits", "Limits"), limits);
    // With two or more trends, the label commands are offered only in view type 3.
    if (f.trendCount < 2 || f.viewType == 3)
        menu.AppendSubmenu(GraphWndText("Common", "Labels", "Labels"), labels);
    menu.AppendSubmenu(GraphWndText("Common", "ExportPrint", "Export / Print"), output);
    if (f.legendExists && f.viewType == 1)
        menu.AppendSubmenu(GraphWndText("Common", "LegendPos", "Legend Position"), legend);
    AppendPosition(menu);
    menu.AppendItem(GraphWndText("Common", "Close", "Close"), StaticCmd::Close);
}
