#pragma once

#include "graph/DrawPrimitives.h"

#include <QString>

#include <vector>

class CScale;
class IProviderLine;
class cUserGlobalSettings;
struct UnitDesc;

// The widget-free rules of the time-waveform window: pane layouts, value and
// time ranges over its lines and the fixed value ranges of the user settings.

// The panes of the canvases at creation (views 2 and 3) and in DrawTo (2 and 3):
// n canvases in the forced grid (one column below five, two from five).
bool TimePicturePanes(int count, const PixelRect& area, std::vector<PixelRect>& panes);
// The panes after a resize: view 3 in the user's column count (below 1
// automatic; more when the panes would be too low for their scales), view 2
// in the automatic count (one column up to four panes).
bool TimeLayoutPanes(int view, int count, int columns, const PixelRect& area, std::vector<PixelRect>& panes);

// The largest magnitude m of the Y ranges of the lines of that kind (1 time, 2
// spectrum, 4 KRYL; others are skipped). Time and KRYL lines: [-m, m] widened symmetrically by
// 0.1 about 0; the scale is kept when m is 0. Spectrum lines: [0, m] with the
// upper end made automatic (10 % more, rounded to a nice number). False when a
// line is missing (it is skipped).
bool ComputeYScaleOfLines(const std::vector<IProviderLine*>& lines, int kind, CScale& scale);
// The smallest lower and largest upper end of the X ranges of the lines of that
// kind; when both are finite the scale takes them and is no longer automatic.
bool ComputeXScaleOfLines(const std::vector<IProviderLine*>& lines, int kind, CScale& scale);

// The fixed value range v (the scale then is [-v, v]) of the settings: only when
// FixScaleYEnable is on, the view unit is set and equals the user's display unit
// of the cell's quantity. Envelope cells: acceleration FixScaleYDmdAcc, voltage
// FixScaleYDmdVolt; others: displacement FixScaleYDisp, velocity FixScaleYVel,
// acceleration FixScaleYAcc. Any other quantity: false.
bool FixedYRange(const cUserGlobalSettings& settings, const UnitDesc& viewUnit, const UnitDesc& userUnit,
                 bool envelope, double& v);

// Cursors. A chosen cursor type places the cursor inside the shown range [a, b]
// (either order): x at or beyond either end moves to min + 0.1 |b - a|, and with
// snap that is truncated toward zero to a whole multiple of step (a step of 0 or
// less counts as 1). Answers whether x moved.
bool PlaceCursorInRange(double& x, double a, double b, bool snap, double step);
// A delta or periodic cursor's width of 0 or less becomes 0.1 |b - a| truncated
// in the same way; answers whether it changed.
bool DefaultCursorWidth(double& width, double a, double b, double step);
// Left and Right: x' = round(x / step) (halves away from zero) times step, one
// step less (left) or more; the step is a tenth while Ctrl is held.
double StepCursorX(double x, double step, bool ctrl, bool left);
// The record-window delta group: the cursor types 4, 7, 8 and 9.
bool IsDeltaCursorType(int type);
// The frequency of a width in ms (1000 / width Hz) in unit; false for a width of 0.
bool FrequencyOfWidth(double widthMs, const UnitDesc& unit, double& frequency);

// Label texts (numbers with 4 significant digits).
// "x xUnit; \r\ny yUnit".
QString ProposedTimeLabelText(double x, const QString& xUnit, double y, const QString& yUnit);
// "x xUnit\r\n< lo; hi > yUnit".
QString KRYLCursorLabelText(double x, const QString& xUnit, double lo, double hi, const QString& yUnit);
// "X: x unit\r\nY: y unit".
QString ProposedOrbitLabelText(double x, double y, const QString& unit);
// Where a new label's box goes: top - 0.1 |top - bottom| of a Y range (top the
// larger end), and the middle of it.
double LabelBoxNearTop(double a, double b);
double LabelBoxMiddle(double a, double b);
