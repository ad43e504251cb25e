#pragma once

#include "graph/GraphLayout.h"

#include <QPoint>

#include <vector>

class GraphView;

// The depth geometry of a waterfall, without a canvas: where the oblique depth
// axis ends and the panel of each spectrum. Pixel rectangles are inclusive.
struct WaterfallPanel
{
    PixelRect rect;
};

class WaterfallGeometry
{
public:
    // The view's angle (0..90 degrees) and overlap (0..100 %), else the user's.
    static double AngleOf(const GraphView* view);
    static double OverlapOf(const GraphView* view);

    // The end of the depth axis for the plot: h = height x (1 - overlap), x =
    // h / tan(angle) from the left (0 for h = 0), y = h above the bottom, x at
    // most right - 100 and y at least top + 10, computed in doubles and only
    // then truncated (an angle of 0 lands on right - 100). Fewer than two
    // spectra: (left, bottom).
    static QPoint DepthEnd(const PixelRect& plot, double angle, double overlap, int spectra);

    // Panels of spectra at the depth values, the depth range [zMin, zMax]
    // spread over the depth axis; a range of no span puts every panel in front.
    static std::vector<WaterfallPanel> Panels(const PixelRect& plot, QPoint end, double zMin, double zMax,
                                              const std::vector<double>& z);
    // The depth-axis point of depth value z (truncated).
    static QPoint DepthPoint(const PixelRect& plot, QPoint end, double zMin, double zMax, double z);
};
