#pragma once

#include <vector>

class CScale;
class GraphParams;
class QRect;
struct PixelRect;

// The widget-free rules the speed-domain windows (amplitude and phase against
// speed, shaft centre line, phase shift) share.

// The stored grid type when 1 (none) to 4 (horizontal and vertical), else 4.
int SpeedDomainGrid(int stored);

// 1 when the graph's user labels are shown: its own DisplayUserLabel when 0 or
// 1, else userSetting (0 or 1); 0 without graph parameters.
int SpeedDomainLabelsShown(const GraphParams* params, int userSetting);

// The time a window reports to its page and the data list (time value, ms):
// cursor off (type 0) the time scale's maximum, cursor single (1) the cursor
// position; false for any other type. time is 0 whenever the answer is false.
bool SpeedDomainTime(int cursorType, double cursorX, const CScale& timeScale, double& time);

// The mode of a window with two: mode when it is usual or other; else other
// when the user setting asks for it, else usual.
int ChooseOfTwoModes(int mode, int usual, int other, int setting);

// Both polar axes centred on 0 (each widened outward, CScale::CenterOn), then
// the one with the smaller span widened about its own centre to the larger
// span, so both show the same span.
void CentreAndEqualise(CScale& x, CScale& y);

// The same pixels as a QRect (left, top, width, height) and as a PixelRect
// (right and bottom exclusive).
QRect ToQRect(const PixelRect& r);
PixelRect ToPixelRect(const QRect& r);

// n rows of equal height over area, top to bottom, as SplitRectIntoPanes
// splits them; false with rows empty for n < 1 or when the split does not give
// n panes.
bool SplitRows(int n, const QRect& area, std::vector<QRect>& rows);
