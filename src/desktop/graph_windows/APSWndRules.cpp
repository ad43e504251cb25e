/*
 * Decides what the amplitude, phase and speed window shows, without touching a widget: the display
 * mode, its canvases, the axis ranges, label text and place, and the context menu. One table of
 * modes feeds both the graph-type entries and the way back from a command to its mode, so the two
 * agree. The menu is built purely from a state struct, with the shared submenus coming from the
 * centre-line rules.
 */
#include "graph_windows/APSWndRules.h"

#include "calc/Movable.h"
#include "calc/Scale.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/CentLineRules.h"
#include "graph_windows/GraphWndRules.h"
#include "graph_windows/StaticWndRules.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"

#include <cfloat>
#include <cmath>

namespace {

struct ModeRow
{
    int mode;
    const char* key;
    const char* english;
    int command;
};

// Each row ties a mode to its text key, fallback text and command. Row order is the order of the
// menu entries, while the command ids follow no order, so look them up through APSModeOfCommand.
constexpr ModeRow kModes[] = {
    {kAPSModeAmpPhsSpdTime, "AmpPhsSpd_Time", "Amplitude Phase Speed / Time", 33812},
    {kAPSModeAmpPhsTime, "AmpPhs_Time", "Amplitude Phase / Time", 33816},
    {kAPSModeAmpPhsSpeed, "AmpPhs_Speed", "Amplitude Phase / Speed", 33819},
    {kAPSModeAmpSpeed, "Amp_Speed", "Amplitude / Speed", 33818},
    {kAPSModePolar, "Polar", "Polar", 33821},
};

QString Text(const char* section, const char* key, const char* english)
{
    return GraphWndText(section, key, english);
}

} // namespace

int APSViewType(const GraphParams* params, int userSetting)
{
    // Without params the stored type counts as 0, which is out of range and lets the user setting
    // decide. A stored 0 with setting 7 ends at mode 1.
    const int own = params ? params->ViewParams.ViewType : 0;
    if (own >= 1 && own <= 5)
        return own;
    return userSetting >= 1 && userSetting <= 5 ? userSetting : 1;
}

std::vector<GraphRibbonEntry> APSGraphTypes()
{
    std::vector<GraphRibbonEntry> entries;
    for (const ModeRow& row : kModes) {
        GraphRibbonEntry entry;
        entry.text = Text("GraphViewType", row.key, row.english);
        entry.value = row.mode;
        entry.commandId = row.command;
        entry.image = 29;
        entries.push_back(entry);
    }
    return entries;
}

int APSModeOfCommand(int id)
{
    for (const ModeRow& row : kModes) {
        if (row.command == id)
            return row.mode;
    }
    return 0;
}

std::vector<int> APSCanvasIds(int mode)
{
    switch (mode) {
    case kAPSModeAmpPhsSpdTime:
        return {1, 2, 3};
    case kAPSModeAmpPhsTime:
        return {1, 2};
    case kAPSModeAmpPhsSpeed:
        return {5, 6};
    case kAPSModeAmpSpeed:
        return {5};
    case kAPSModePolar:
        return {4};
    // An unknown mode gives an empty list, so no canvas is shown for it.
    default:
        return {};
    }
}

bool FitPhaseRange(int phaseType, CScale& scale)
{
    if (phaseType == 1) {
        scale.min = 0.0;
        scale.max = 360.0;
        return true;
    }
    if (phaseType == 2) {
        scale.min = -180.0;
        scale.max = 180.0;
        return true;
    }
    return false;
}

CScale FitValueRange(double lo, double hi, bool lowerAuto)
{
    CScale scale(lo, hi, 0);
    // A lo of exactly 0 takes the second branch. There -DBL_MAX as the lower bound leaves that end
    // open, while passing lo pins it.
    if (lo > 0.0)
        scale.ApplyRange(0.0, DBL_MAX);
    else
        scale.ApplyRange(lowerAuto ? -DBL_MAX : lo, DBL_MAX);
    return scale;
}

QPointF APSLabelPlace(double x, double xmin, double xmax, double ymin, double ymax)
{
    // With x from 0 to 100, t is 2: an anchor at 1 moves to 3, one at 99 moves to 89, and one at
    // 50 stays. With y from 0 to 10 the label sits at 9. An x range of zero width makes t 0, so x
    // is not moved.
    const double t = 0.02 * std::fabs(xmax - xmin);
    double lx = x <= xmin + t ? x + t : x;
    if (lx >= xmax - t)
        lx -= 5.0 * t;
    const double ly = ymax - 0.1 * std::fabs(ymax - ymin);
    return QPointF(lx, ly);
}

bool APSLabelText(int xKind, double time, double x, double y, const QString& xUnit, const QString& yUnit,
                  QString& text)
{
    // Kind 1 ignores x and xUnit, and kind 2 ignores time. For other kinds text is left as the
    // caller passed it, so check the result before using it.
    const QString crlf = QStringLiteral("\r\n");
    if (xKind == 1) {
        text = FormatFileTimeMs(TimeValueToFileTime(time)) + QStringLiteral("; ") + crlf + FormatNumber(y, 4) +
               QLatin1Char(' ') + yUnit;
        return true;
    }
    if (xKind == 2) {
        text = Text("Common", "XShort", "X") + QStringLiteral(": ") + FormatNumber(x, 4) + xUnit +
               QStringLiteral("; ") + crlf + Text("Common", "YShort", "Y") + QStringLiteral(": ") +
               FormatNumber(y, 4) + QLatin1Char(' ') + yUnit;
        return true;
    }
    return false;
}

int APSLegendPosOfCommand(int id) { return LegendPosOfCommand(id); }


CGraphMenu BuildAPSMenu(const APSMenuState& s)
{
    CGraphMenu menu;
    // Without data there is nothing to scale, label or export, so only closing and stacking are
    // offered.
    if (!s.hasData) {
        menu.AppendItem(Text("Common", "Close", "Close"), 33581);
        AppendPositionSubmenu(menu);
        return menu;
    }
    // A click on an overlay never reaches the normal menu. For kinds other than a label the result
    // is an empty menu.
    if (s.overlayKind >= 0) {
        if (s.overlayKind == IMovable::kKindLabel) {
            menu.AppendItem(Text("Common", "Edit", "Edit"), 33566);
            menu.AppendItem(Text("Common", "Delete", "Delete"), 33564);
            menu.AppendItem(Text("Labels", "DeleteAllLbl", "Delete All User"), 33657);
        }
        return menu;
    }

    CGraphMenu types;
    // The tick compares the entry's mode, not its command id, with the current mode.
    for (const GraphRibbonEntry& entry : s.graphTypes)
        types.AppendItem(entry.text, entry.commandId, true, true, entry.value == s.mode);
    menu.AppendSubmenu(Text("Common", "GraphType", "Graph Type"), types);

    CGraphMenu cursor;
    AddCursorMenuItems(cursor, s.cursorTypes, s.cursorType);
    menu.AppendSubmenu(Text("Common", "Cursor", "Cursor"), cursor);

    menu.AppendItem(Text("Common", "AmplitudeUnit", "Amplitude Unit"), 33583, s.amplitudeUnitEnabled, true);

    AppendPhaseTypeSubmenu(menu, s.phaseType);

    // Modes 2 and 5 show no speed axis, so there the entry is greyed out but keeps its place.
    const bool speedUnit = s.mode == kAPSModeAmpPhsSpdTime || s.mode == kAPSModeAmpPhsSpeed ||
                           s.mode == kAPSModeAmpSpeed;
    menu.AppendItem(Text("Common", "SpeedUnit", "Speed Unit"), 33823, speedUnit, true);

    AppendMenuTail(menu, s.grid, s.labelsShown, s.legendOffered, s.legendPos);
    return menu;
}
