/*
 * Computes axis ranges, converts between values and pixels, and keeps scales and transforms by
 * unit. The rounding helpers NiceAbove and NiceBelow give the ends for automatic ranges and
 * zooming out. Transforms take their range when they are built, so a changed scale needs a new
 * transform. The unit collections search linearly with UnitDesc::IsEqual, and their lookups return
 * the first match.
 */
#include "graph/Scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <new>

namespace {

// Must stay ascending, start at 1 and remain below 10: NiceAbove scans it forwards and NiceBelow
// backwards, and both stop at the first hit.
constexpr double kNiceMantissas[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 3.25,
                                     4.0, 5.0, 7.5, 8.0, 8.5, 9.0};

// The power of ten at or below x: 250 gives 100, 0.03 gives 0.01. x must be positive.
double Decade(double x)
{
    return std::pow(10.0, std::floor(std::log10(x)));
}

} // namespace

// The result is strictly greater than x, so a value already in the table moves on: 250 gives 300.
// Negative input mirrors NiceBelow: -3 gives -2.5. Zero gives 1.
double CScale::NiceAbove(double x)
{
    if (x == 0.0)
        return kNiceMantissas[0];
    if (x < 0.0)
        return -NiceBelow(-x);
    const double c = Decade(x);
    const double r = x / c;
    for (double m : kNiceMantissas) {
        if (r < m)
            return m * c;
    }
    // Reached for a ratio of 9 or more: 950 gives 1000.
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
    // A ratio of exactly 1 has no smaller entry, so 100 gives 0.
    return 0.0;
}

// Equal ends, or a NaN, leave the scale untouched and give false.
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
    return false;
}

// Accepts a reversed scale too; both ends count as inside.
bool CScale::Contains(double v) const
{
    const double lo = std::min(min, max);
    const double hi = std::max(min, max);
    return v >= lo && v <= hi;
}

// Only widens: the end farther from v stays and the other moves. For 0 to 10 and v = 7 the range
// becomes 0 to 14; for v = 2 it becomes -6 to 10.
void CScale::CenterOn(double v)
{
    const double dmin = std::fabs(v - min);
    const double dmax = std::fabs(max - v);
    if (dmin == dmax)
        return;
    if (dmin > dmax)
        max = min + 2.0 * dmin;
    else
        min = max - 2.0 * dmax;
}

// Four equal values give a range of zero width, which CLinearTransform maps to the middle of its
// pixels.
bool CScale::FitValues(double a, double b, double c, double d)
{
    min = std::min({a, b, c, d});
    max = std::max({a, b, c, d});
    return true;
}

// Keeps v at the same relative place. From 0 to 10 with t = 0.2 and v = 5 the width becomes 8 and
// the range 1 to 9. A negative t widens it.
void CScale::ZoomAbout(double t, double v, bool keepMin)
{
    const double d = std::fabs(max - min);
    if (!(d > 0.0))
        return;
    const double e = d * (1.0 - t);
    const double c = (v - min) / d * e;
    const double newMin = v - c;
    // With keepMin only max moves, so the example gives 0 to 9 and v no longer keeps its place.
    if (!keepMin)
        min = newMin;
    max = newMin + e;
}

void CScale::ApplyRange(double a, double b)
{
    // An end at or beyond the largest double means automatic. Such an end is taken from the
    // present scale plus a tenth as margin, then rounded outwards.
    const bool autoMin = a <= -DBL_MAX;
    const bool autoMax = b >= DBL_MAX;
    if (!autoMin && !autoMax) {
        min = a;
        max = b;
    } else if (!autoMin) {
        // With a = 0 and an old max of 50, the margin gives 55 and rounding gives 75.
        const double oldMax = max;
        min = a;
        max = NiceAbove(oldMax + std::fabs(oldMax - a) * 0.1);
    } else if (!autoMax) {
        const double oldMin = min;
        max = b;
        min = NiceBelow(oldMin - std::fabs(b - oldMin) * 0.1);
    } else {
        // Both ends automatic: 0 to 100 becomes -12.5 to 125.
        const double w = std::fabs(max - min) * 0.1;
        const double lo = NiceBelow(min - w);
        const double hi = NiceAbove(max + w);
        min = lo;
        max = hi;
    }
}

// Widens about the middle: 0 to 10 has span 10, grown to 12.1 and rounded to 12.5, giving -1.25 to
// 11.25. A zero span becomes 1.
void CScale::ZoomOutNice()
{
    const double span = std::fabs(max - min);
    const double n = NiceAbove(span * 1.1 * 1.1);
    const double m = min + span * 0.5;
    min = m - n / 2.0;
    max = m + n / 2.0;
}

// The end farther from centre after widening is rounded and the other mirrored. With centre 0,
// factor 0.1 and -4 to 10, the ends move to -5 and 11, then to -12.5 and 12.5.
void CScale::ExpandSymmetric(double centre, double factor)
{
    const double g = std::fabs(centre - std::max(min, max)) * factor;
    min -= g;
    max += g;
    if (std::fabs(max - centre) > std::fabs(centre - min)) {
        max = NiceAbove(max);
        min = centre - std::fabs(max - centre);
    } else {
        min = NiceBelow(min);
        max = centre + std::fabs(centre - min);
    }
}

CLinearTransform::CLinearTransform(double x1, double x2, double p1, double p2)
{
    // Either equality would cause a division by zero below, in one direction or the other. The way
    // back then gives x1 for every pixel.
    if (x1 == x2 || p1 == p2) {
        // Every value to the middle of the pixel range, whichever way it runs.
        m_k = 0.0;
        m_q = (p1 + p2) * 0.5;
        m_ki = 0.0;
        m_qi = x1;
        return;
    }
    // Values 0 to 10 on pixels 100 to 300 give slope 20 and offset 100, so 5 lands on 200. With p1
    // above p2 the slope is negative and the axis runs the other way.
    m_k = (p2 - p1) / (x2 - x1);
    m_q = p1 - m_k * x1;
    m_ki = (x2 - x1) / (p2 - p1);
    m_qi = x1 - m_ki * p1;
}

CLogarithmTransform::CLogarithmTransform(double x1, double x2, double p1, double p2,
                                         double floor)
{
    // Without a positive floor the lower end serves as reference; ends at or below 0 are raised to
    // it, as they have no logarithm.
    m_floor = floor > 0.0 ? floor : x1;
    if (!(m_floor > 0.0))
        return; // no mapping: both directions give 0
    if (x1 <= 0.0)
        x1 = m_floor;
    if (x2 <= 0.0)
        x2 = m_floor;
    // Works on decades above the floor: with floor 1, values 1 to 1000 become 0 to 3. If the
    // allocation fails, m_inner stays null and both directions give 0.
    m_inner.reset(new (std::nothrow) CLinearTransform(std::log10(x1 / m_floor),
                                                      std::log10(x2 / m_floor), p1, p2));
}

double CLogarithmTransform::ToPixel(double value) const
{
    if (!m_inner)
        return 0.0;
    // Zero and negative values are placed at the floor.
    if (value <= 0.0)
        value = m_floor;
    return m_inner->ToPixel(std::log10(value / m_floor));
}

double CLogarithmTransform::ToValue(double pixel) const
{
    if (!m_inner)
        return 0.0;
    return m_floor * std::pow(10.0, m_inner->ToValue(pixel));
}

bool MakeTransform(std::unique_ptr<ITransform>& slot, int axisType, double x1, double x2,
                   double p1, double p2, double floor)
{
    // Emptied first, so an unknown axis type leaves no old transform behind.
    slot.reset();
    switch (axisType) {
    case 1:
    case 3:
        slot.reset(new (std::nothrow) CLinearTransform(x1, x2, p1, p2));
        return true;
    case 2:
        slot.reset(new (std::nothrow) CLogarithmTransform(x1, x2, p1, p2, floor));
        return true;
    default:
        return false;
    }
}

// The entries are held by pointer, so the result survives later additions, but not the removal of
// its entry.
CScale* CNUnitScalesBase::Find(const UnitDesc& unit) const
{
    for (const auto& entry : m_entries) {
        if (entry->unit.IsEqual(unit))
            return &entry->scale;
    }
    return nullptr;
}

CNUnitScalesBase::Entry* CNUnitScalesBase::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        return nullptr;
    return m_entries[static_cast<std::size_t>(i)].get();
}

// Does not look for an existing entry; SetScale does that before it adds.
void CNUnitScalesBase::Add(const UnitDesc& unit, const CScale& scale)
{
    auto entry = std::make_unique<Entry>();
    entry->unit = unit;
    entry->scale.min = scale.min;
    entry->scale.max = scale.max;
    entry->scale.isAuto = scale.isAuto;
    m_entries.push_back(std::move(entry));
}

void CNUnitScalesBase::SetScale(const UnitDesc& unit, const CScale& scale)
{
    CScale* target = Find(unit);
    if (!target) {
        Add(unit, scale);
        return;
    }
    target->min = scale.min;
    target->max = scale.max;
    target->isAuto = scale.isAuto;
}

void CNUnitScalesBase::Remove(const UnitDesc& unit)
{
    // Runs backwards so that erasing does not shift entries still to be visited, and removes
    // duplicates as well.
    for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i]->unit.IsEqual(unit))
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CNUnitScalesBase::SetManual(const UnitDesc& unit)
{
    for (const auto& entry : m_entries) {
        if (entry->unit.IsEqual(unit))
            entry->scale.isAuto = 0;
    }
}

// One automatic match is enough, and a unit without an entry counts as automatic.
bool CNUnitScalesBase::IsAuto(const UnitDesc& unit) const
{
    bool matched = false;
    for (const auto& entry : m_entries) {
        if (!entry->unit.IsEqual(unit))
            continue;
        matched = true;
        if (entry->scale.isAuto != 0)
            return true;
    }
    return !matched;
}

void CNUnitScalesBase::SetAllAuto()
{
    for (const auto& entry : m_entries)
        entry->scale.isAuto = 1;
}

bool UnitTransforms::Build(double pixelFrom, double pixelTo, const CNUnitScalesBase* scales)
{
    // Destroys the earlier transforms, so pointers obtained from Find before this call must no
    // longer be used.
    Clear();
    if (!scales)
        return false;
    for (int i = 0; i < scales->GetCount(); ++i) {
        const CNUnitScalesBase::Entry* entry = scales->GetAt(i);
        Element element;
        element.unit = entry->unit;
        // min falls on pixelFrom and max on pixelTo, so the order of the pixels sets the axis
        // direction.
        element.transform = std::make_unique<CLinearTransform>(entry->scale.min, entry->scale.max,
                                                               pixelFrom, pixelTo);
        m_items.push_back(std::move(element));
    }
    return true;
}

ITransform* UnitTransforms::Find(const UnitDesc& unit) const
{
    for (const Element& element : m_items) {
        if (element.unit.IsEqual(unit))
            return element.transform.get();
    }
    return nullptr;
}
