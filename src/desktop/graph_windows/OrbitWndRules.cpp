/*
 * Holds the orbit window's rules as free functions without shared state: the view type to use, the
 * pane split, axis ranges and the cursor's key step.
 */
#include "graph_windows/OrbitWndRules.h"

#include "calc/Scale.h"
#include "graph/GraphLayout.h"

#include <cmath>

int OrbitViewType(int stored, int setting)
{
    // A stored type from 1 to 5 wins, then the setting, then 4: stored 0 with setting 9 gives 4.
    if (stored >= 1 && stored <= 5)
        return stored;
    return setting >= 1 && setting <= 5 ? setting : 4;
}

bool OrbitThreePanes(const PixelRect& area, std::vector<PixelRect>& panes)
{
    panes.clear();
    return SplitRectThreePanes(area, panes) && panes.size() == 3;
}

void EqualCentredOrbitScales(CScale& x, CScale& y)
{
    x.CenterOn(0.0);
    y.CenterOn(0.0);
    // The wider axis sets both: x of -3 to 3 and y of -1 to 1 both become -3 to 3.
    if (std::fabs(x.max - x.min) >= std::fabs(y.max - y.min)) {
        y.min = x.min;
        y.max = x.max;
    } else {
        x.min = y.min;
        x.max = y.max;
    }
}

void SymmetricOrbitRange(CScale& range)
{
    const double lo = std::fabs(range.min);
    const double hi = std::fabs(range.max);
    // The end farther from zero is mirrored: -2 to 5 becomes -5 to 5 before the margin is added.
    if (lo != hi) {
        if (lo > hi)
            range.max = range.min + 2.0 * lo;
        else
            range.min = range.max - 2.0 * hi;
    }
    range.ExpandSymmetric(0.0, 0.1);
}

bool OrbitKeyStep(const double* orbitStep, const double* stepA, const double* stepB, double& step)
{
    step = 1.0;
    // The first step present wins; with none, step is 1.0 and the result false.
    if (orbitStep)
        step = *orbitStep;
    else if (stepA)
        step = *stepA;
    else if (stepB)
        step = *stepB;
    else
        return false;
    return true;
}
