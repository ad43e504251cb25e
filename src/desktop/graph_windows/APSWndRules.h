#pragma once

#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"

#include <QPointF>
#include <QString>

#include <vector>

class CScale;
class GraphParams;

// The widget-free rules of the amplitude-and-phase-against-speed window.

// Display modes: 1 amplitude, phase and speed over time; 2 amplitude and phase
// over time; 3 amplitude and phase against speed; 4 amplitude against speed;
// 5 the polar plot of the current cell.
inline constexpr int kAPSModeAmpPhsSpdTime = 1;
inline constexpr int kAPSModeAmpPhsTime = 2;
inline constexpr int kAPSModeAmpPhsSpeed = 3;
inline constexpr int kAPSModeAmpSpeed = 4;
inline constexpr int kAPSModePolar = 5;

// The mode in use: the graph's ViewType when 1 to 5, else userSetting (the
// APS_Graph_v2 ViewType, itself 1 when out of range).
int APSViewType(const GraphParams* params, int userSetting);

// The five graph-type entries in mode order: {text, mode, command id, image 29}.
// Mode 3 is command 33819 and mode 4 33818.
std::vector<GraphRibbonEntry> APSGraphTypes();
// The mode of a graph-type command; 0 for any other id.
int APSModeOfCommand(int id);
// Canvas ids top to bottom: trend canvases 1 amplitude, 2 phase, 3 speed over
// time, 5 amplitude and 6 phase against speed; 4 the polar canvas.
std::vector<int> APSCanvasIds(int mode);

// The phase axis of a phase type: 1 gives 0 to 360, 2 gives -180 to 180;
// false (scale unchanged) for any other type.
bool FitPhaseRange(int phaseType, CScale& scale);
// A value axis over the union [lo, hi] of the data: the upper end automatic
// (10 % more, rounded to a nice number); the lower end 0 when lo is above 0,
// else lo kept (lowerAuto: made automatic as well).
CScale FitValueRange(double lo, double hi, bool lowerAuto);

// Where a new label goes beside its anchor (x, y) on a canvas showing the x
// range [xmin, xmax] and the y range [ymin, ymax]: t = 2 % of the x span;
// x + t when x lies within t of the left end, then moved left by 5t when
// within t of the right end; y 10 % of the span below the top.
QPointF APSLabelPlace(double x, double xmin, double xmax, double ymin, double ymax);

// The proposed label text of a point. Over time (x kind 1): the time with
// milliseconds, "; ", CR LF, y with 4 significant digits, a blank and yUnit.
// A pair (x kind 2): "X: " x and xUnit "; " CR LF "Y: " y, a blank and yUnit.
// False for any other kind.
bool APSLabelText(int xKind, double time, double x, double y, const QString& xUnit, const QString& yUnit,
                  QString& text);

// The legend-position commands and the LegendPos they store (2 left top,
// 3 centre top, 4 right top, 5 right middle, 1 off); 0 for other ids.
int APSLegendPosOfCommand(int id);

// What the context menu shows (read from the window when it opens).
struct APSMenuState
{
    bool hasData = false;
    // -1: no overlay under the point; else its IMovable kind.
    int overlayKind = -1;
    int mode = 1;
    std::vector<GraphRibbonEntry> graphTypes;
    std::vector<GraphRibbonEntry> cursorTypes;
    int cursorType = 0;
    bool amplitudeUnitEnabled = false;
    int phaseType = 1;
    int grid = 4;
    bool labelsShown = false;
    // The legend exists and the window shows more than one cell.
    bool legendOffered = false;
    int legendPos = 4;
};
// The menu as data (see the command table of the window).
CGraphMenu BuildAPSMenu(const APSMenuState& state);
