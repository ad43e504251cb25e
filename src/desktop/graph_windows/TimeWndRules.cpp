/*
 * Holds the calculations behind the time-signal windows: dividing the area into panes, finding
 * axis ranges over several lines, placing and stepping cursors, and composing label texts. The
 * functions keep no state; results go out through reference parameters, and the bool tells whether
 * a result was produced or a value changed. Several leave the output untouched on false, so the
 * caller's earlier value stays in force.
 */
#include "graph_windows/TimeWndRules.h"

#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/Units.h"
#include "graph/GraphLayout.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

bool TimePicturePanes(int count, const PixelRect& area, std::vector<PixelRect>& panes)
{
    panes.clear();
    // The pane count is compared as well, so on true the caller can index one pane per picture.
    return SplitRectIntoPanes(count, area, panes, true) && int(panes.size()) == count;
}

bool TimeLayoutPanes(int view, int count, int columns, const PixelRect& area, std::vector<PixelRect>& panes)
{
    panes.clear();
    const bool grid = view == 3 ? SplitStackedGrid(columns, count, area, panes) : SplitRectIntoGrid(0, count, area, panes);
    return grid && int(panes.size()) == count;
}

// Only lines of the given kind count towards the range. A null line makes the result false, yet
// the scale is still computed from the others. Records with ranges [-2, 3] and [-4, 1] give a
// largest magnitude of 4, hence [-4, 4] before widening; spectra with the same ranges give [0, 4]
// before ApplyRange.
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
        m = std::max({m, std::fabs(range.min), std::fabs(range.max)});
    }
    // Record lines (time waveforms, KRYL records) are symmetric about 0; only
    // spectra start at 0.
    if (kind != kLineKindSpectrum) {
        // With no range found or only zeros, a record scale keeps its previous ends, as [-0, 0]
        // would have no height.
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
    // Start values that were never replaced mean no line contributed a range; infinite ends are
    // refused too. The scale is then left unchanged.
    if (!(std::isfinite(low) && std::isfinite(high) && low < DBL_MAX && high > -DBL_MAX))
        return false;
    scale.min = low;
    scale.max = high;
    scale.isAuto = 0;
    return true;
}

// The fixed range applies only when the view shows exactly the user's unit, because the stored
// numbers are not converted here. v is written only on true.
bool FixedYRange(const cUserGlobalSettings& settings, const UnitDesc& viewUnit, const UnitDesc& userUnit,
                 bool envelope, double& v)
{
    if (!settings.FixScaleYEnable || viewUnit.row == UR_None || !viewUnit.IsEqual(userUnit))
        return false;
    const int quantity = userUnit.GetQuantity();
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

namespace {

double TruncateToStep(double v, double step)
{
    // Written as a negated comparison so that a NaN step is caught along with zero and negative
    // ones; all fall back to 1. With step 0.5, 7.8 becomes 7.5.
    if (!(step > 0.0))
        step = 1.0;
    return std::trunc(v / step) * step;
}

} // namespace

bool PlaceCursorInRange(double& x, double a, double b, bool snap, double step)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    // Both comparisons are strict, so a cursor exactly on an end is moved as well. For 0 to 200 it
    // lands at 20, a tenth of the way in.
    if (x > lo && x < hi)
        return false;
    const double placed = lo + 0.1 * (hi - lo);
    x = snap ? TruncateToStep(placed, step) : placed;
    return true;
}

// A positive width is the user's or an earlier default and is kept. Ends 0 and 50 with step 2 give
// 5, cut to 4.
bool DefaultCursorWidth(double& width, double a, double b, double step)
{
    if (width > 0.0)
        return false;
    width = TruncateToStep(0.1 * std::fabs(b - a), step);
    return true;
}

double StepCursorX(double x, double step, bool ctrl, bool left)
{
    if (ctrl)
        step /= 10.0;
    if (!(step > 0.0))
        return x;
    // Rounds to the nearest multiple first, so a cursor off the grid returns to it: 10.3 with step
    // 1 goes to 11 on the right and 9 on the left.
    const double n = RoundHalfAway(x / step);
    return left ? n * step - step : n * step + step;
}

bool IsDeltaCursorType(int type) { return type == 4 || type == 7 || type == 8 || type == 9; }

bool FrequencyOfWidth(double widthMs, const UnitDesc& unit, double& frequency)
{
    frequency = 0.0;
    // A zero width would divide by zero below. A width of 20 ms gives 50 Hz.
    if (widthMs == 0.0 || !std::isfinite(widthMs))
        return false;
    double factor = 1.0;
    double offset = 0.0;
    const double hz = 1000.0 / widthMs;
    // Without a conversion to the wanted unit the value stays in Hz, and the call still returns
    // true.
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset)) {
        frequency = hz;
        return true;
    }
    frequency = hz * factor + offset;
    return true;
}

QString ProposedTimeLabelText(double x, const QString& xUnit, double y, const QString& yUnit)
{
    return FormatNumber(x, 4) + QLatin1Char(' ') + xUnit + QStringLiteral("; ") + QStringLiteral("\r\n") +
           FormatNumber(y, 4) + QLatin1Char(' ') + yUnit;
}

QString KRYLCursorLabelText(double x, const QString& xUnit, double lo, double hi, const QString& yUnit)
{
    return FormatNumber(x, 4) + QLatin1Char(' ') + xUnit + QStringLiteral("\r\n") + QStringLiteral("< ") +
           FormatNumber(lo, 4) + QStringLiteral("; ") + FormatNumber(hi, 4) + QStringLiteral(" > ") + yUnit;
}

QString ProposedOrbitLabelText(double x, double y, const QString& unit)
{
    return QStringLiteral("X: ") + FormatNumber(x, 4) + QLatin1Char(' ') + unit + QStringLiteral("\r\n") +
           QStringLiteral("Y: ") + FormatNumber(y, 4) + QLatin1Char(' ') + unit;
}

// The ends may come in either order, as for an inverted axis: 0 and 10 give 9 both ways.
double LabelBoxNearTop(double a, double b)
{
    const double top = std::max(a, b);
    return top - 0.1 * std::fabs(a - b);
}

double LabelBoxMiddle(double a, double b) { return std::min(a, b) + 0.5 * std::fabs(a - b); }
