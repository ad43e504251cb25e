#pragma once

#include "graph_windows/GraphMenu.h"

#include <QPointF>
#include <QString>

#include <vector>

class CNUnitScalesBase;
class CScale;
class GraphView;
class INTrendProvider;
struct GraphRibbonEntry;

// The widget-free rules of the shaft centre-line window (GraphWnd_CentLine) and,
// where the phase-shift window shares them, of that window: display modes, the
// range fits of its scale stage, the placement and text of a new label and the
// context menu as data.

// Display modes: 1 gap B against gap A (X-Y), 2 gap A and gap B over time.
inline constexpr int kCentLineModePair = 1;
inline constexpr int kCentLineModeGaps = 2;
// Commands of the graph-type list ("A B", "Centerline").
inline constexpr int kCmdCentLineGaps = 33805;
inline constexpr int kCmdCentLinePair = 33821;
// Canvas ids: the gap-A and gap-B trends, the X-Y pair.
inline constexpr int kCentLineCanvasGapA = 7;
inline constexpr int kCentLineCanvasGapB = 8;
inline constexpr int kCentLineCanvasPair = 9;

// The mode in force: ViewType when 1 or 2, else the Centln_Graph_v2 setting
// (itself 1 when outside 1 and 2). view may be null.
int CentLineViewType(const GraphView* view);
// What ApplyViewType stores: mode when 1 or 2, else the setting's value.
int CentLineStoredViewType(int mode);
// {"A B", 2, 33805, 29}, {"Centerline", 1, 33821, 29}; the list is emptied first.
void CentLineModeList(std::vector<GraphRibbonEntry>& entries);

// The union of the lines' time (x) ranges: false, and the scale 0 to 1, when
// no line gives one. The scale's flag is left as it is.
bool LinesTimeRange(const std::vector<INTrendProvider*>& lines, CScale& scale);
// The union of the lines' value (y) ranges, then applied with the lower end at
// 0 when every value is above 0 (else automatic) and the upper end automatic;
// false, and the scale 0 to 1, without a range.
bool LinesValueRange(const std::vector<INTrendProvider*>& lines, CScale& scale);
// The union of the time ranges of the lines that are combined pairs.
bool PairsTimeRange(const std::vector<INTrendProvider*>& lines, CScale& scale);

// Mode 2 of the scale stage after the canvases are bound: the automatic time
// scale is fitted to both gap lists; the gap scale of the gap unit, when
// automatic, to both lists' value ranges. False when a list is empty or the
// first gap-A and gap-B lines differ in unit (nothing of the gaps is fitted then).
bool FitGapScales(const std::vector<INTrendProvider*>& gapA, const std::vector<INTrendProvider*>& gapB,
                  CScale& time, CNUnitScalesBase& gaps);
// Mode 1: the automatic time scale to the pairs' times; the X scale of the
// first pair's X unit and the Y scale of its Y unit, when either is automatic,
// to its X and Y ranges widened to nice numbers. False without a pair or when
// the first is not a combined pair.
bool FitPairScales(const std::vector<INTrendProvider*>& pairs, CScale& time, CNUnitScalesBase& pairX,
                   CNUnitScalesBase& pairY);
// A line's x or y range written into a scratch scale (DBL_MIN to DBL_MAX) and
// widened about its centre to a nice span; false when the line gives none.
bool NiceLineRange(INTrendProvider* line, bool y, CScale& range);

// Where a new label goes for an anchor at x on a canvas showing xRange and
// yRange: y one tenth of the span below the top; x the anchor, moved t right
// when it lies within t of the left end and 5t left when it then lies within t
// of the right end (t = 2 % of the x span).
QPointF PlaceNewLabel(double x, const CScale& xRange, const CScale& yRange);
// The proposed text of a label on a curve (time, value) and on a pair (X, Y).
QString CurveLabelText(double time, double value, const QString& unit);
QString PairLabelText(double x, double y, const QString& xUnit, const QString& yUnit);

// What the context menus show.
struct SpeedDomainMenuState
{
    bool hasData = false;
    // Kind of the overlay under the click (IMovable kinds), 0 for none.
    int overlayKind = 0;
    int mode = 0;
    std::vector<GraphRibbonEntry> modes;
    std::vector<GraphRibbonEntry> cursorTypes;
    int cursorType = 0;
    int grid = 4;
    bool labelsShown = false;
    // The legend exists and the graph holds more than one cell.
    bool legendOffered = false;
    int legendPos = 1;
    int phaseType = 1;
};

// The label, grid, export, legend-position and page-position submenus.
void AppendGridSubmenu(CGraphMenu& menu, int grid);
void AppendLabelsSubmenu(CGraphMenu& menu, bool labelsShown);
void AppendExportSubmenu(CGraphMenu& menu);
void AppendLegendSubmenu(CGraphMenu& menu, int legendPos);
void AppendPositionSubmenu(CGraphMenu& menu);
// The cursor submenu of the state's types.
void AppendCursorSubmenu(CGraphMenu& menu, const SpeedDomainMenuState& state);
// What every context menu of the speed-domain windows ends with: grid,
// automatic scales, zoom, labels, export, the legend position when offered,
// page position, close.
void AppendMenuTail(CGraphMenu& menu, int grid, bool labelsShown, bool legendOffered, int legendPos);
// The phase-type submenu: 33744 (type 2, -180 to 180) and 33745 (type 1, 0 to
// 360), checked on phaseType.
void AppendPhaseTypeSubmenu(CGraphMenu& menu, int phaseType);
// The menus of a window without data and of a label under the click; false
// when state asks for neither (empty: another overlay kind).
bool BuildSpecialMenu(const SpeedDomainMenuState& state, CGraphMenu& menu);

CGraphMenu BuildCentLineMenu(const SpeedDomainMenuState& state);
