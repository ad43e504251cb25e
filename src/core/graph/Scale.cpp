/*
 * Converts between axis values and pixels and keeps a scale for each unit. MakeTransform picks a
 * linear or logarithmic mapping by axis type; the logarithmic one wraps a linear one that works on
 * powers of ten. CNUnitScalesBase stores the scales, and UnitTransforms::Build makes one linear
 * transform per entry, all onto the same pixel range. Lookups go through the entries in order, so
 * the first equal unit wins.
 */
#include "graph/Scale.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <new>

CLinearTransform::CLinearTransform(double x1, double x2, double p1, double p2)
{
    // Either difference is a divisor below. The inverse answers x1 for any pixel.
    if (x1 == x2 || p1 == p2) {
        // Every value to the middle of the pixel range, whichever way it runs.
        m_k = 0.0;
        m_q = (p1 + p2) * 0.5;
        m_ki = 0.0;
        m_qi = x1;
        return;
    }
    // Values 0..10 on pixels 300..100 give k = -20 and q = 300, so 5 lands on 200; back, ki =
    // -0.05 and qi = 15 turn 200 into 5.
    m_k = (p2 - p1) / (x2 - x1);
    m_q = p1 - m_k * x1;
    m_ki = (x2 - x1) / (p2 - p1);
    m_qi = x1 - m_ki * p1;
}

CLogarithmTransform::CLogarithmTransform(double x1, double x2, double p1, double p2,
                                         double floor)
{
    m_floor = floor > 0.0 ? floor : x1;
    if (!(m_floor > 0.0))
        return; // no mapping: both directions give 0
    if (x1 <= 0.0)
        x1 = m_floor;
    if (x2 <= 0.0)
        x2 = m_floor;
    // The inner range counts decades above the floor: 1..1000 with floor 1 becomes 0..3. If the
    // allocation fails, both directions give 0 as well.
    m_inner.reset(new (std::nothrow) CLinearTransform(std::log10(x1 / m_floor),
                                                      std::log10(x2 / m_floor), p1, p2));
}

double CLogarithmTransform::ToPixel(double value) const
{
    if (!m_inner)
        return 0.0;
    // Zero and negative values have no logarithm and are drawn at the floor.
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
    // Cleared first, so an unknown axis type leaves the slot empty.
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

// The entries are held by pointer, so the result stays valid while others are added, until its own
// entry is removed.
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

// Does not look for an equal unit; SetScale does that before calling it.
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
    // Runs backwards, so an erase shifts just the entries already visited.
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
    // A unit without an entry counts as automatic; among several equal ones, a single automatic
    // entry is enough.
    return !matched;
}

void CNUnitScalesBase::SetAllAuto()
{
    for (const auto& entry : m_entries)
        entry->scale.isAuto = 1;
}

bool UnitTransforms::Build(double pixelFrom, double pixelTo, const CNUnitScalesBase* scales)
{
    Clear();
    if (!scales)
        return false;
    for (int i = 0; i < scales->GetCount(); ++i) {
        const CNUnitScalesBase::Entry* entry = scales->GetAt(i);
        Element element;
        element.unit = entry->unit;
        element.transform = std::make_unique<CLinearTransform>(entry->scale.min, entry->scale.max,
                                                               pixelFrom, pixelTo);
        m_items.push_back(std::move(element));
    }
    return true;
}

// The transform stays owned by this object, so the pointer must not be kept across another Build.
ITransform* UnitTransforms::Find(const UnitDesc& unit) const
{
    for (const Element& element : m_items) {
        if (element.unit.IsEqual(unit))
            return element.transform.get();
    }
    return nullptr;
}
