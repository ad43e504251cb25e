/*
 * Converts a split ratio into pixel rectangles for two panes and the bar between them, and a
 * dragged point back into a ratio. The functions keep no state, and only ClampStoredSplitRatio
 * limits the ratio.
 */
#include "dbwindow/SplitMath.h"

#include <QPoint>
#include <QRect>

#include <algorithm>

namespace {

int Truncate(double value)
{
    // Toward zero, not down: -1.5 becomes -1.
    return static_cast<int>(value);
}

} // namespace

QRect SplitRect::ToQRect() const
{
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

SplitRects GetSplitRects(SplitOrientation orientation, double ratio, int width, int height)
{
    SplitRects rects;
    if (orientation == SplitOrientation::Upright) {
        // Width 101 at ratio 0.5 gives 48.5 and 52.5, so the bar runs from 48 to 52. At ratio 0
        // the edges are -2 and 2, and ToQRect makes the first pane 0 wide.
        const int before = Truncate(width * ratio - kSplitBarHalf);
        const int after = Truncate(width * ratio + kSplitBarHalf);
        rects.first = {0, 0, before, height};
        rects.bar = {before, 0, after, height};
        rects.second = {after, 0, width, height};
    } else {
        const int before = Truncate(height * ratio - kSplitBarHalf);
        const int after = Truncate(height * ratio + kSplitBarHalf);
        rects.first = {0, 0, width, before};
        rects.bar = {0, before, width, after};
        rects.second = {0, after, width, height};
    }
    return rects;
}

double SplitRatioFromPoint(SplitOrientation orientation, const QPoint& point, const QRect& parent)
{
    // Window rectangles of the platform: right and bottom exclusive.
    if (orientation == SplitOrientation::Upright) {
        // A double, so the division keeps its fraction.
        const double span = parent.width();
        return span > 0 ? (point.x() - parent.left()) / span : 0.0;
    }
    const double span = parent.height();
    return span > 0 ? (point.y() - parent.top()) / span : 0.0;
}

double ClampStoredSplitRatio(double ratio)
{
    return std::clamp(ratio, 0.05, 0.95);
}
