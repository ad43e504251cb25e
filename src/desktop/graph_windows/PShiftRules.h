#pragma once

#include "graph_windows/CentLineRules.h"

#include <vector>

class CScale;
class GraphView;
class INTrendProvider;
struct GraphRibbonEntry;

// The widget-free rules of the phase-shift window (GraphWnd_PShift): modes,
// the range fits of its three trends and its context menu as data.

// Mode 1: phase difference, amplitude ratio and coherence one above the other;
// mode 2: one empty canvas, for a graph whose cells hold no values yet.
inline constexpr int kPShiftModeTrends = 1;
inline constexpr int kPShiftModeEmpty = 2;
inline constexpr int kCmdPShiftTrends = 33845;
// Canvas ids, top to bottom in mode 1.
inline constexpr int kPShiftCanvasPhase = 2;
inline constexpr int kPShiftCanvasRatio = 1;
inline constexpr int kPShiftCanvasCoherence = 7;
// The coherence axis always spans 0 to this (not 1: the curve stays clear of the top).
inline constexpr double kCoherenceTop = 1.75;

// ViewType when 1 or 2, else the PShift_Graph_v2 setting (1 unless it is 2).
int PShiftViewType(const GraphView* view);
int PShiftStoredViewType(int mode);
// One entry: {"ΦB-ΦA; B/A; Coherence", 1, 33845, 29}; the list is emptied first.
void PShiftModeList(std::vector<GraphRibbonEntry>& entries);

// Each range starts at 0 to 1; the first line giving a range replaces it,
// every further one widens it. False when no line gave one.
// The time ranges of all three lists in turn.
bool TimeRangeAll(const std::vector<INTrendProvider*>& phase, const std::vector<INTrendProvider*>& ratio,
                  const std::vector<INTrendProvider*>& coherence, CScale& scale);
// The phase lines' value ranges as they are.
bool PhaseRange(const std::vector<INTrendProvider*>& lines, CScale& scale);
// The ratio lines' value ranges, then the lower end fixed at 0 when every value
// is above 0, else at the smallest value; the upper end automatic.
bool RatioRange(const std::vector<INTrendProvider*>& lines, CScale& scale);
// Always 0 to kCoherenceTop; the result says whether a line gave a range.
bool CoherenceRange(const std::vector<INTrendProvider*>& lines, CScale& scale);

// The phase type shown in the menu: ViewType's PhaseType when 1 or 2, else the
// All_Graph_v2 setting (1 unless it is 2).
int PShiftPhaseType(const GraphView* view);

// The context menu: no graph-type submenu and no amplitude-unit item; a phase
// type submenu after the cursor.
CGraphMenu BuildPShiftMenu(const SpeedDomainMenuState& state);
