/*
 * Moves, widens and rounds the two ends of an axis range. NiceAbove and NiceBelow are the base of
 * the rounding: they work on positive numbers and pass a negative one to each other by its
 * absolute value. ApplyRange, for its automatic ends, and the two widening methods after it round
 * through them. CenterOn and ZoomAbout leave their results unrounded.
 */
#include "calc/Scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

constexpr double kNiceMantissas[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 3.25,
                                     4.0, 5.0, 7.5, 8.0, 8.5, 9.0};

// x must be above 0. Dividing x by the result leaves a mantissa from 1 up to 10: 0.03 gives 0.01,
// hence 3.
double Decade(double x)
{
    return std::pow(10.0, std::floor(std::log10(x)));
}

} // namespace

double CScale::NiceAbove(double x)
{
    if (x == 0.0)
        return kNiceMantissas[0];
    if (x < 0.0)
        return -NiceBelow(-x);
    const double c = Decade(x);
    const double r = x / c;
    for (double m : kNiceMantissas) {
        // Strictly less, so a value already in the table moves on: 2 gives 2.5, and 9 falls
        // through to 10.
        if (r < m)
            return m * c;
    }
    return 10.0 * c;
}

double CScale::NiceBelow(double x)
{
    if (x == 0.0)
        return -kNiceMantissas[0];
    if (x < 0.0)
        return -NiceAbove(-x);
    const double c = Decade(x);
    const double r = x / c;
    for (auto it = std::rbegin(kNiceMantissas); it != std::rend(kNiceMantissas); ++it) {
        if (r > *it)
            return *it * c;
    }
    return 0.0;
}

bool CScale::SetOrdered(double a, double b)
{
    if (a < b) {
        min = a;
        max = b;
        return true;
    }
    if (a > b) {
        min = b;
        max = a;
        return true;
    }
    // A NaN end fails both comparisons and lands here too.
    return false;
}

bool CScale::Contains(double v) const
{
    const double lo = std::min(min, max);
    const double hi = std::max(min, max);
    return v >= lo && v <= hi;
}

void CScale::CenterOn(double v)
{
    const double dmin = std::fabs(v - min);
    const double dmax = std::fabs(max - v);
    if (dmin == dmax)
        return;
    // For 3 in [0, 10] the distances are 3 and 7, so min becomes 10 - 14 = -4.
    if (dmin > dmax)
        max = min + 2.0 * dmin;
    else
        min = max - 2.0 * dmax;
}

bool CScale::FitValues(double a, double b, double c, double d)
{
    min = std::min({a, b, c, d});
    max = std::max({a, b, c, d});
    return true;
}

void CScale::ZoomAbout(double t, double v, bool keepMin)
{
    const double d = std::fabs(max - min);
    if (!(d > 0.0))
        return;
    const double e = d * (1.0 - t);
    const double c = (v - min) / d * e;
    const double newMin = v - c;
    if (!keepMin)
        min = newMin;
    // Counted from newMin even when min stays: [0, 10] with t 0.5 about 2.5 gives newMin 1.25 and
    // max 6.25.
    max = newMin + e;
}

void CScale::ApplyRange(double a, double b)
{
    const bool autoMin = a <= -DBL_MAX;
    const bool autoMax = b >= DBL_MAX;
    if (!autoMin && !autoMax) {
        min = a;
        max = b;
    } else if (!autoMin) {
        const double oldMax = max;
        min = a;
        max = NiceAbove(oldMax + std::fabs(oldMax - a) * 0.1);
    } else if (!autoMax) {
        const double oldMin = min;
        max = b;
        min = NiceBelow(oldMin - std::fabs(b - oldMin) * 0.1);
    } else {
        // For [0, 100] the margin is 10: -10 rounds to -12.5 and 110 to 125.
        const double w = std::fabs(max - min) * 0.1;
        const double lo = NiceBelow(min - w);
        const double hi = NiceAbove(max + w);
        min = lo;
        max = hi;
    }
}

void CScale::ZoomOutNice()
{
    const double span = std::fabs(max - min);
    const double n = NiceAbove(span * 1.1 * 1.1);
    const double m = min + span * 0.5;
    min = m - n / 2.0;
    max = m + n / 2.0;
}

void CScale::ExpandSymmetric(double centre, double factor)
{
    const double g = std::fabs(centre - std::max(min, max)) * factor;
    min -= g;
    max += g;
    // Only the end farther from centre is rounded and the other mirrors it: [-6, 11] about 0
    // becomes [-12.5, 12.5].
    if (std::fabs(max - centre) > std::fabs(centre - min)) {
        max = NiceAbove(max);
        min = centre - std::fabs(max - centre);
    } else {
        min = NiceBelow(min);
        max = centre + std::fabs(centre - min);
    }
}
