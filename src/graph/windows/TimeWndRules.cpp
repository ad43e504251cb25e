/*
 * Turns line ranges, pane counts and user settings into results written to reference parameters,
 * with a bool as the verdict. The functions keep no state and can be called in any order. On false
 * the outputs differ: a pane list may hold the rejected split, ComputeYScaleOfLines may still have
 * set the scale from the lines present, and the X range and the fixed value stay as they were.
 */
#include "graph/windows/TimeWndRules.h"

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/Units.h"
#include "graph/GraphLayout.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

bool TimePicturePanes(int count, const PixelRect& area, std::vector<PixelRect>& panes)
{
    panes.clear();
    // A split counts only when it yields exactly count panes, so after true a caller can index the
    // panes by canvas number.
    return SplitRectIntoPanes(count, area, panes, true) && int(panes.size()) == count;
}

bool TimeLayoutPanes(int view, int count, int columns, const PixelRect& area, std::vector<PixelRect>& panes)
{
    panes.clear();
    return SplitRectIntoGrid(view == 3 ? columns : 0, count, area, panes) && int(panes.size()) == count;
}

bool ComputeYScaleOfLines(const std::vector<IProviderLine*>& lines, int kind, CScale& scale)
{
    bool ok = true;
    double m = 0.0;
    for (IProviderLine* line : lines) {
        if (!line) {
            ok = false;
            continue;
        }
        if (line->GetKind() != kind)
            continue;
        CScale range;
        if (!line->GetRangeY(range))
            continue;
        // Ranges [-3, 2] and [-1, 5] give m = 5: time lines then start from [-5, 5], spectrum
        // lines from [0, 5].
        m = std::max({m, std::fabs(range.min), std::fabs(range.max)});
    }
    if (kind == kLineKindTime) {
        if (m > 0.0) {
            scale.min = -m;
            scale.max = m;
            scale.ExpandSymmetric(0.0, 0.1);
        }
    } else {
        scale.min = 0.0;
        scale.max = m;
        scale.ApplyRange(0.0, DBL_MAX);
    }
    return ok;
}

bool ComputeXScaleOfLines(const std::vector<IProviderLine*>& lines, int kind, CScale& scale)
{
    // The limits start inverted so the first range replaces both. If no line matches they keep
    // these values, and the check after the loop returns false before the scale is touched.
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (IProviderLine* line : lines) {
        if (!line || line->GetKind() != kind)
            continue;
        CScale range;
        if (!line->GetRangeX(range))
            continue;
        low = std::min(low, range.min);
        high = std::max(high, range.max);
    }
    if (!(std::isfinite(low) && std::isfinite(high) && low < DBL_MAX && high > -DBL_MAX))
        return false;
    scale.min = low;
    scale.max = high;
    scale.isAuto = 0;
    return true;
}

bool FixedYRange(const cUserGlobalSettings& settings, const UnitDesc& viewUnit, const UnitDesc& userUnit,
                 bool envelope, double& v)
{
    if (!settings.FixScaleYEnable || viewUnit.row == UR_None || !viewUnit.IsEqual(userUnit))
        return false;
    const int quantity = userUnit.GetQuantity();
    // Envelope cells accept only quantities 4 and 6; 2 and 3 fail here although the switch below
    // serves them for other cells.
    if (envelope) {
        if (quantity == 4)
            v = settings.FixScaleYDmdAcc;
        else if (quantity == 6)
            v = settings.FixScaleYDmdVolt;
        else
            return false;
        return true;
    }
    switch (quantity) {
    case 2:
        v = settings.FixScaleYDisp;
        return true;
    case 3:
        v = settings.FixScaleYVel;
        return true;
    case 4:
        v = settings.FixScaleYAcc;
        return true;
    default:
        return false;
    }
}
