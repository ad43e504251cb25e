/*
 * Turns the source's records into a block of time-sorted points and answers the graphs' questions
 * from it. Entry points that may load publish the buffer's units first, then read the block
 * through CopyMemory or ReadMemory, or call Reload. Both LoadMemory and Reload end in the
 * LoadPoints of the line kind: the amplitude kind converts units and sets colours, ranges and
 * labels, the phase kind only computes angles. Ranges and unit live outside the block under
 * m_stateLock, so they outlast a dropped block.
 */
#include "lines/TrendProvider.h"

#include "lines/TrendBuffer.h"
#include "lines/TrendSource.h"
#include "calc/Movable.h"
#include "graph/ColorScheme.h"
#include "graph/MovableOverlays.h"
#include "graph/ShapeRenderers.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kFileTime2000 = 125911584000000000LL;
constexpr double kDegreesPerRadian = 57.29577951308232;

// FILETIME ticks are 100 ns long, so the result is whole milliseconds since kFileTime2000. The
// integer division cuts off the rest before the conversion to double: 25000 ticks after the base
// give 2.0, not 2.5.
double PointTime(const StatValue& record)
{
    return double((record.Time - kFileTime2000) / 10000);
}

uint32_t BackgroundColour()
{
    return GetGraphColorScheme()->Color(SchemeEntry::grph_bg);
}

} // namespace

IProviderTrend::IProviderTrend(CAPTrend* source) : m_source(source) {}

IProviderTrend::~IProviderTrend()
{
    DeleteAllLabels();
}

int IProviderTrend::GetKind() { return kLineKindNone; }

// Loads even when a block is already held, so it also serves to refresh the points.
bool IProviderTrend::Reload()
{
    EnsureUnitsPublished();
    return LoadPoints();
}

bool IProviderTrend::LoadPoints() { return false; }

bool IProviderTrend::LoadMemory() { return LoadPoints(); }

void IProviderTrend::EnsureUnitsPublished()
{
    CBufferTrend* buffer = GetBuffer();
    if (buffer && !buffer->AreUnitsPublished())
        buffer->PublishUnits();
}

// One linear scan spares the sort for records already in order. Equal times do not count as
// disorder: 10, 20, 20, 30 stays as it is, while 10, 30, 20 is sorted. std::sort is not stable, so
// points of equal time may then swap places. The search in FindNearestPoint depends on this order.
void IProviderTrend::SortPoints(std::vector<TrendPoint>& points)
{
    const auto later = [](const TrendPoint& a, const TrendPoint& b) { return a.time > b.time; };
    if (std::adjacent_find(points.begin(), points.end(), later) == points.end())
        return;
    std::sort(points.begin(), points.end(),
              [](const TrendPoint& a, const TrendPoint& b) { return a.time < b.time; });
}

void IProviderTrend::StorePoints(const std::vector<TrendPoint>& points)
{
    const size_t bytes = points.size() * sizeof(TrendPoint);
    // malloc(0) may return null, which would look like a failed allocation; asking for one byte
    // keeps "no points" apart from "no memory". The size passed on is still 0.
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) {
        FreeMemory();
        return;
    }
    if (bytes)
        std::memcpy(block, points.data(), bytes);
    SetMemory(block, int(bytes));
}

void IProviderTrend::DropPoints()
{
    FreeMemory();
}

// isAuto is deliberately not copied from the arguments: GetRangeX and GetRangeY use the stored
// flag to decide whether to load. A null unit keeps the present one.
void IProviderTrend::SetRanges(const CScale& x, const CScale& y, const UnitDesc* unit)
{
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    m_rangeX.min = x.min;
    m_rangeX.max = x.max;
    m_rangeY.min = y.min;
    m_rangeY.max = y.max;
    if (unit)
        m_unit = *unit;
}

bool IProviderTrend::GetPoints(std::vector<TrendPoint>& points)
{
    points.clear();
    EnsureUnitsPublished();
    void* block = nullptr;
    int size = 0;
    if (!CopyMemory(block, size))
        return false;
    const size_t count = size_t(size) / sizeof(TrendPoint);
    points.resize(count);
    if (count)
        std::memcpy(points.data(), block, count * sizeof(TrendPoint));
    std::free(block);
    return true;
}

bool IProviderTrend::GetPoint(int index, double& time, double& value)
{
    EnsureUnitsPublished();
    bool found = false;
    ReadMemory([&](const void* block, int size) {
        const int count = size / int(sizeof(TrendPoint));
        // std::clamp needs a lower bound not above the upper one, so an empty block must leave
        // here. With 5 points, index 9 becomes 4 and index -3 becomes 0.
        if (count <= 0)
            return;
        const auto* points = static_cast<const TrendPoint*>(block);
        const int i = std::clamp(index, 0, count - 1);
        time = points[i].time;
        value = points[i].value;
        found = true;
    });
    return found;
}

bool IProviderTrend::FindNearestPoint(double x, double* time, double* value, int* index)
{
    EnsureUnitsPublished();
    bool found = false;
    ReadMemory([&](const void* block, int size) {
        const auto* points = static_cast<const TrendPoint*>(block);
        int at = -1;
        // This return leaves only the lambda; found carries the result out. The outputs stay
        // untouched on failure, which is why the cursor methods set theirs to 0 beforehand.
        if (!FindNearestTrendPoint(points, size / int(sizeof(TrendPoint)), x, at))
            return;
        if (time)
            *time = points[at].time;
        if (value)
            *value = points[at].value;
        if (index)
            *index = at;
        found = true;
    });
    return found;
}

bool IProviderTrend::GetPointAtCursor(ICCursor* cursor, double& time, double& value)
{
    time = 0.0;
    value = 0.0;
    if (!cursor)
        return false;
    return FindNearestPoint(cursor->GetX(), &time, &value, nullptr);
}

bool IProviderTrend::GetValueAtCursor(ICCursor* cursor, double& value)
{
    value = 0.0;
    if (!cursor)
        return false;
    return FindNearestPoint(cursor->GetX(), nullptr, &value, nullptr);
}

bool IProviderTrend::GetConfirmTime(double& time)
{
    return m_source && m_source->GetConfirmTime(time);
}

QString IProviderTrend::GetValueUnitText()
{
    const QString prefix = m_source ? m_source->GetValuePrefix(true) : QString();
    return prefix + GetUnitText(GetUnit());
}

QString IProviderTrend::GetName()
{
    return m_source ? m_source->GetName() : QString();
}

QString IProviderTrend::GetStackTitle()
{
    CBufferTrend* buffer = GetBuffer();
    if (!buffer || buffer->GetViewType() != 3 || !m_source || !m_source->GetCell())
        return QString();
    return m_source->GetCell()->GetPath(true);
}

// The flag is read in a lock scope of its own, because Reload takes other locks and m_stateLock
// must not be held then. When the reload fails, scale is left unchanged.
bool IProviderTrend::GetRangeX(CScale& scale)
{
    bool automatic = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_stateLock);
        automatic = m_rangeX.isAuto != 0;
    }
    if (automatic && !HoldsMemory()) {
        if (!Reload())
            return false;
    }
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    scale.min = m_rangeX.min;
    scale.max = m_rangeX.max;
    scale.isAuto = m_rangeX.isAuto;
    return true;
}

bool IProviderTrend::GetRangeY(CScale& scale)
{
    bool automatic = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_stateLock);
        automatic = m_rangeY.isAuto != 0;
    }
    if (automatic && !HoldsMemory()) {
        if (!Reload())
            return false;
    }
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    scale.min = m_rangeY.min;
    scale.max = m_rangeY.max;
    scale.isAuto = m_rangeY.isAuto;
    return true;
}

UnitDesc IProviderTrend::GetUnit()
{
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    return m_unit;
}

CAPTrend* IProviderTrend::GetTrend() { return m_source; }

CBufferTrend* IProviderTrend::GetBuffer() { return m_source ? m_source->GetBuffer() : nullptr; }

bool IProviderTrend::IsAmplitude() { return false; }
bool IProviderTrend::IsPhase() { return false; }

UnitDesc IProviderTrend::GetSourceUnit() { return m_source ? m_source->GetUnit() : UnitDesc(); }

bool IProviderTrend::IsCurrent()
{
    CBufferTrend* buffer = GetBuffer();
    return buffer && buffer->IsCurrentTrend(m_source);
}

int IProviderTrend::GetBufferTrendCount()
{
    CBufferTrend* buffer = GetBuffer();
    return buffer ? buffer->GetTrendCount() : 0;
}

void IProviderTrend::SetCurrent()
{
    if (CBufferTrend* buffer = GetBuffer())
        buffer->SetCurrentProvider(this);
}

// The result is also the graphType under which StoreLabels finds this line's labels, so changing a
// value would detach labels already stored.
int IProviderTrend::GetLineKind()
{
    if (IsAmplitude())
        return kTrendLineAmplitude;
    if (IsPhase())
        return kTrendLinePhase;
    return kTrendLineOther;
}

bool IProviderTrendAmpl::IsAmplitude() { return true; }

bool IProviderTrendAmpl::LoadPoints()
{
    std::vector<StatValue> records;
    if (!m_source || !m_source->GetData(records) || records.empty()) {
        // The values may have been deleted: what was shown must go too.
        DropPoints();
        return false;
    }

    // The unit: the buffer's display unit, else the source's.
    const UnitDesc source = GetSourceUnit();
    UnitDesc target;
    CBufferTrend* buffer = GetBuffer();
    if (!buffer || !buffer->GetPublishedDisplayUnit(target, this) || target.row == UR_None)
        target = source;
    bool convert = false;
    bool unitKnown = false;
    double factor = 1.0;
    double offset = 0.0;
    if (target.IsEqual(source)) {
        unitKnown = true;
    } else if (GetUnitConversion(source, target, factor, offset)) {
        convert = true;
        unitKnown = true;
    }
    UnitDesc shownUnit = unitKnown ? target : GetUnit();

    auto* cellTrend = dynamic_cast<CAPTrendCell*>(m_source);
    I_Db* db = nullptr;
    if (cellTrend) {
        // Needs the unit settled above, so that the limits are built in the unit passed on for the
        // curve.
        cellTrend->BuildLimitOverlay(shownUnit);
        db = cellTrend->GetDb();
    }

    const uint32_t background = BackgroundColour();
    // Inverted bounds let the first record set both ends; the check for empty records above
    // ensures there is one.
    CScale x(DBL_MAX, -DBL_MAX);
    CScale y(DBL_MAX, -DBL_MAX);
    std::vector<TrendPoint> points(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const StatValue& record = records[i];
        TrendPoint& point = points[i];
        point.time = PointTime(record);
        const double a = record.Value;
        const double b = record.Value2;
        // A second component makes the value a magnitude: 3 and 4 give 5. A plain value skips the
        // root and so keeps its sign, -3 staying -3. The conversion follows the magnitude, since
        // an offset must be added once to the result and not to each component.
        point.value = b != 0.0 ? std::sqrt(a * a + b * b) : a;
        point.severityId = -1;
        point.colour = background;
        if (convert)
            point.value = point.value * factor + offset;
        if (cellTrend && db) {
            point.severityId = record.AlarmId;
            int colour = 0;
            // Without a colour for the severity the point keeps the background colour, but its
            // severity id remains.
            if (db->GetSeverityColor(record.AlarmId, colour))
                point.colour = uint32_t(colour);
        }
        x.min = std::min(x.min, point.time);
        x.max = std::max(x.max, point.time);
        // The running bound comes first in min and max, so a NaN value compares false and leaves
        // the bound as it was.
        y.min = std::min(y.min, point.value);
        y.max = std::max(y.max, point.value);
    }
    SortPoints(points);
    StorePoints(points);
    SetRanges(x, y, &shownUnit);
    // Must follow SetRanges, because the labels are loaded with the m_unit stored there.
    LoadLabels();
    return true;
}

bool IProviderTrendPhase::IsPhase() { return true; }

bool IProviderTrendPhase::LoadPoints()
{
    std::vector<StatValue> records;
    // Unlike the amplitude, an empty record list is no failure here: it is stored as an empty
    // block and the answer is true.
    if (!m_source || !m_source->GetData(records)) {
        DropPoints();
        return false;
    }
    const uint32_t background = BackgroundColour();
    std::vector<TrendPoint> points(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        points[i].time = PointTime(records[i]);
        // Value is the real part and Value2 the imaginary one: 0 and 1 give 90 degrees, 1 and 0
        // give 0. Two zeros also give 0.
        points[i].value = std::atan2(records[i].Value2, records[i].Value) * kDegreesPerRadian;
        points[i].severityId = -1;
        points[i].colour = background;
    }
    SortPoints(points);
    StorePoints(points);
    return true;
}

bool IProviderTrend::GetLimitZones(std::vector<ValueZone>& zones)
{
    zones.clear();
    auto* cellTrend = dynamic_cast<CAPTrendCell*>(m_source);
    CMovableTrendLimit* overlay = cellTrend ? cellTrend->GetLimitOverlay() : nullptr;
    if (!overlay)
        return false;
    const int levels = static_cast<int>(overlay->m_thresholds.ids.size());
    for (int level = 0; level < levels; ++level)
    {
        TrendLimitZone zone;
        // Levels without a zone are skipped, so zones can hold fewer entries than there are
        // levels, and an entry's position is not its level.
        if (overlay->GetZone(level, zone))
            zones.push_back({zone.low, zone.high, static_cast<COLORREF>(zone.severity.Color)});
    }
    return !zones.empty();
}
