#pragma once

#include "graph/DrawPrimitives.h"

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
// automatic), view 2 in the automatic count (one column up to four panes).
bool TimeLayoutPanes(int view, int count, int columns, const PixelRect& area, std::vector<PixelRect>& panes);

// The largest magnitude m of the Y ranges of the lines of that kind (1 time, 2
// spectrum; others are skipped). Time lines: [-m, m] widened symmetrically by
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
