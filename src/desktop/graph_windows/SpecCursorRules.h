#pragma once

#include <vector>

struct GraphRibbonEntry;

// The widget-free rules of the spectrum window's cursor: its types, where it
// lands when switched on, how keys move it and the records, which items the
// cursor bar holds. x values are in the window's x-axis mode (1 Hz, 2 RPM,
// 3 CPS, 4 CPM, 5 orders); steps are the line's frequency step in that mode.

inline constexpr int kSpecCursorNone = 0;
inline constexpr int kSpecCursorSingle = 1;
inline constexpr int kSpecCursorHarmonic = 2;
inline constexpr int kSpecCursorSideband = 3;
inline constexpr int kSpecCursorDeltaRms = 4;
inline constexpr int kSpecCursorDeltaMax = 5;
inline constexpr int kSpecCursorBand = 6;

// The seven types in menu order, the command id in commandId.
std::vector<GraphRibbonEntry> SpecCursorTypeList();

// Choosing the active type again switches the cursor off.
int SpecToggledCursorType(int current, int chosen);

// Where a cursor switched on (types 1 to 5) lands: the old x while it lies
// strictly inside [min, max]; else the 1x speed (speedX; not above 0 means
// none) when inside, else min + 10 % of the span; snapped down to whole steps
// (a step not above 0 counts as 1). moved tells whether x changed.
double SpecCursorStartX(double x, double min, double max, double step, double speedX, bool& moved);

// The marker spacing of types 2 to 5 when not yet set (not above 0): 10 % of
// the span, snapped down to whole steps; a set spacing is kept.
double SpecCursorSpacing(double spacing, double min, double max, double step);

// Left/Right: x rounded to whole steps, then one step (a tenth with Ctrl)
// down or up; false when the result leaves [min, max].
bool SpecCursorKeyX(double x, double step, bool ctrl, bool right, double min, double max, double& newX);

// The band a Band cursor binds to: the first whose centre lies strictly inside
// [min, max], else the first; -1 without bands.
int SpecFirstBand(const std::vector<double>& centres, double min, double max);
// Left/Right on a Band cursor: the other band whose centre is nearest to the
// bound band's on that side (at or below for left, at or above for right);
// -1 when none.
int SpecNeighbourBand(const std::vector<double>& centres, int bound, bool right);

// The record step of Up, Down, Page Up and Page Down.
enum class SpecRecordStep
{
    None,
    Previous,
    Next,
    Back,    // StepRecords(-StackedGraphCnt)
    Forward, // StepRecords(+StackedGraphCnt)
};
enum class SpecKey
{
    Up,
    Down,
    PageUp,
    PageDown,
};
// The waterfall runs the other way: Up is the next record there.
SpecRecordStep SpecRecordKeyStep(SpecKey key, int mode);
// Shift with the same keys steps the current cell by this much; 0 with
// fewer than two cells.
int SpecCellKeyStep(SpecKey key, int mode, int cellCount, int stackedCount);

// The items of the cursor bar, in order.
enum class SpecBarItem
{
    X,          // "f:"
    Order,      // "Order:"
    Value,      // "Value:" of one line
    Phase,      // "Phase"
    Delta,      // "Δ" delta
    HarmDelta,  // "Δ" harmonic spacing
    BandMin,    // "f:" band start
    BandMax,    // " -" band end
    BandValue,  // "Value:" of the band
};
// lineCount: the shown lines in mode 6; hasOrder: the record has a speed.
std::vector<SpecBarItem> SpecCursorBarItems(int type, int mode, int lineCount, bool hasOrder);
