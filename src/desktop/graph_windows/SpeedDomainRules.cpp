/*
 * Settles small questions for the speed-domain windows from the arguments alone: which stored or
 * user setting wins, which time is reported, and how scales and pane areas are fitted. No state is
 * kept between calls. SplitRows works in PixelRect, so its area and panes pass through the two
 * rectangle conversions.
 */
#include "graph_windows/SpeedDomainRules.h"

#include "calc/Scale.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphLayout.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"

#include <QRect>

#include <cmath>

int SpeedDomainGrid(int stored) { return stored >= 1 && stored <= 4 ? stored : 4; }

int SpeedDomainLabelsShown(const GraphParams* params, int userSetting)
{
    if (!params)
        return 0;
    // Any value but 0 and 1 leaves the choice to the user setting: 2 with a setting of 5 gives 1.
    const int own = params->ViewParams.DisplayUserLabel;
    if (own == 0 || own == 1)
        return own;
    return userSetting != 0 ? 1 : 0;
}

bool SpeedDomainTime(int cursorType, double cursorX, const CScale& timeScale, double& time)
{
    time = 0.0;
    if (cursorType == 0) {
        time = timeScale.max;
        return true;
    }
    if (cursorType == 1) {
        time = cursorX;
        return true;
    }
    return false;
}

int ChooseOfTwoModes(int mode, int usual, int other, int setting)
{
    if (mode == usual || mode == other)
        return mode;
    return setting == other ? other : usual;
}

void CentreAndEqualise(CScale& x, CScale& y)
{
    x.CenterOn(0.0);
    y.CenterOn(0.0);
    const double spanX = std::fabs(x.max - x.min);
    const double spanY = std::fabs(y.max - y.min);
    // A reference, so the caller's scale is changed; x at -2 to 2 beside y at -5 to 5 becomes -5
    // to 5.
    CScale& narrow = spanX < spanY ? x : y;
    const double wide = std::max(spanX, spanY);
    const double centre = 0.5 * (narrow.min + narrow.max);
    // Keep the scale's orientation: its smaller end stays the smaller one.
    if (narrow.min <= narrow.max) {
        narrow.min = centre - 0.5 * wide;
        narrow.max = centre + 0.5 * wide;
    } else {
        narrow.min = centre + 0.5 * wide;
        narrow.max = centre - 0.5 * wide;
    }
}

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// QRect::right() is left + width - 1, so the exclusive edge comes from the width: left 10, width 5
// gives 15.
PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

bool SplitRows(int n, const QRect& area, std::vector<QRect>& rows)
{
    rows.clear();
    std::vector<PixelRect> panes;
    if (n < 1 || !SplitRectIntoPanes(n, ToPixelRect(area), panes, true) || int(panes.size()) != n)
        return false;
    for (const PixelRect& pane : panes)
        rows.push_back(ToQRect(pane));
    return true;
}
