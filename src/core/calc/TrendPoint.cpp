#include "calc/TrendPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool FindNearestTrendPointLinear(const TrendPoint* points, int count, double x, int& index)
{
    index = -1;
    if (!points || count <= 0)
        return false;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
        const double d = std::fabs(x - points[i].time);
        if (index < 0 || d < best) {
            best = d;
            index = i;
        }
    }
    return true;
}

bool FindNearestTrendPoint(const TrendPoint* points, int count, double x, int& index)
{
    index = -1;
    if (!points || count <= 0)
        return false;
    if (std::isnan(x)) {
        index = 0;
        return true;
    }
    // First point not before x; the nearest is it or the last point before it.
    const TrendPoint* end = points + count;
    const TrendPoint* at =
        std::lower_bound(points, end, x, [](const TrendPoint& p, double t) { return p.time < t; });
    if (at == end) {
        // Every time lies before x: the nearest time is the last one, and of a run
        // of equal last times the first counts.
        const double last = points[count - 1].time;
        const TrendPoint* first =
            std::lower_bound(points, end, last, [](const TrendPoint& p, double t) { return p.time < t; });
        index = int(first - points);
        return true;
    }
    if (at == points) {
        index = 0;
        return true;
    }
    const TrendPoint* before = at - 1;
    const double below = std::fabs(x - before->time);
    const double above = std::fabs(at->time - x);
    if (below <= above) {
        // The first of the run of equal times that ends at before.
        const TrendPoint* first = std::lower_bound(points, at, before->time,
                                                   [](const TrendPoint& p, double t) { return p.time < t; });
        index = int(first - points);
    } else {
        index = int(at - points);
    }
    return true;
}
