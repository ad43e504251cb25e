/*
 * Turns a plot rectangle, an angle and an overlap into pixel positions for spectra stacked along
 * an oblique axis. DepthEnd fixes the far end of that axis, DepthPoint interpolates between the
 * front corner and that end, and Panels hangs a rectangle on each such point. No state is kept
 * between calls, so markers and panels line up only if both are computed from the same end point
 * and depth range.
 */
#include "graph/WaterfallGeometry.h"

#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRightMargin = 100;
constexpr int kTopMargin = 10;

} // namespace

double WaterfallGeometry::AngleOf(const GraphView* view)
{
    // A value outside the range, NaN included, fails these tests and gives way to the user
    // setting, which is returned unchecked.
    if (view && view->WaterfallAngle >= 0.0 && view->WaterfallAngle <= 90.0)
        return view->WaterfallAngle;
    return GetUserSettings().WaterfallAngle;
}

double WaterfallGeometry::OverlapOf(const GraphView* view)
{
    if (view && view->WaterfallOverlap >= 0.0 && view->WaterfallOverlap <= 100.0)
        return view->WaterfallOverlap;
    return GetUserSettings().WaterfallOverlap;
}

QPoint WaterfallGeometry::DepthEnd(const PixelRect& plot, double angle, double overlap, int spectra)
{
    if (spectra < 2)
        return QPoint(plot.left, plot.bottom);
    const double h = double(plot.bottom - plot.top + 1) * (1.0 - overlap / 100.0);
    // Plot left 50, right 849, top 0, bottom 399 with 50 % overlap and 45 degrees: h = 400 x 0.5 =
    // 200, so the end is (250, 199). Testing h first keeps a full overlap at angle 0 from becoming
    // 0/0, which would end at the right limit instead of the left edge.
    double x = h == 0.0 ? double(plot.left) : h / std::tan(angle * kPi / 180.0) + double(plot.left);
    double y = double(plot.bottom) - h;
    // A tangent of 0 gives infinity and a NaN stays NaN: both take the limit.
    const double maxX = double(plot.right - kRightMargin);
    if (!(x <= maxX))
        x = maxX;
    const double minY = double(plot.top + kTopMargin);
    if (!(y >= minY))
        y = minY;
    return QPoint(int(std::trunc(x)), int(std::trunc(y)));
}

QPoint WaterfallGeometry::DepthPoint(const PixelRect& plot, QPoint end, double zMin, double zMax, double z)
{
    const double span = zMax - zMin;
    if (!(span != 0.0))
        return QPoint(plot.left, plot.bottom);
    // Not clamped: a z outside the range lands beyond the ends of the axis.
    const double f = (z - zMin) / span;
    return QPoint(int(std::trunc(plot.left + f * (end.x() - plot.left))),
                  int(std::trunc(plot.bottom + f * (end.y() - plot.bottom))));
}

std::vector<WaterfallPanel> WaterfallGeometry::Panels(const PixelRect& plot, QPoint end, double zMin, double zMax,
                                                      const std::vector<double>& z)
{
    std::vector<WaterfallPanel> panels(z.size());
    for (size_t i = 0; i < z.size(); ++i) {
        const QPoint p = DepthPoint(plot, end, zMin, zMax, z[i]);
        PixelRect& r = panels[i].rect;
        r.left = p.x();
        r.bottom = p.y();
        // All panels have the same size, chosen so that the one at the axis end touches the plot's
        // top right corner. With the end at (250, 199) in a plot of 50..849 by 0..399, the front
        // panel spans 50..649 by 200..399.
        r.right = plot.right + p.x() - end.x();
        r.top = p.y() + plot.top - end.y();
    }
    return panels;
}
