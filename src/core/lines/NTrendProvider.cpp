/*
 * Turns the generator's measured values into point arrays with x, y and time, and answers range,
 * nearest-point, cursor, label and polar queries on them. A query on a line first runs Validate,
 * which drops points made under an older view, and then loads if no snapshot is left. Value lines
 * get their points through the generator's Load and their own Fill, while combined lines merge two
 * source lines and may convert the pairs to plane coordinates before publishing. The load lock is
 * taken before the data lock, and the data lock is not recursive, so code holding it must not call
 * Publish, Snapshot or FreePoints. DBL_MAX marks a missing value in the speed and polar
 * calculations.
 */
#include "lines/NTrendProvider.h"

#include "calc/Movable.h"
#include "lines/NTrendGen.h"
#include "lines/OrdARec.h"
#include "common/NumericHelpers.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/SensorRec.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr int64_t kTicksTo2000 = 125911584000000000LL;
constexpr int64_t kTicksPerMs = 10000;

// min at the largest double, max at the lowest: widened by the first value.
void ResetRange(CScale& scale)
{
    scale.min = DBL_MAX;
    scale.max = -DBL_MAX;
}

void Widen(CScale& scale, double v)
{
    scale.min = std::min(scale.min, v);
    scale.max = std::max(scale.max, v);
}

CScale InitialRange()
{
    // Placeholder limits for a combined line until its first Publish writes real ones.
    return CScale(2.2250738585072014e-308, DBL_MAX, 0);
}

void CopyRange(const CScale& from, CScale& to)
{
    to.min = from.min;
    to.max = from.max;
    to.isAuto = from.isAuto;
}

// Brings an angle into one turn by whole multiples of 360. 725 loses 2 * 360 and gives 5. For -30
// the truncated factor is 2, so -30 + 720 - 360 gives 330. An exact negative multiple such as -360
// comes out as 360.
double ReduceDegrees(double angle)
{
    if (angle >= 360.0)
        angle -= std::trunc(angle / 360.0) * 360.0;
    if (angle < 0.0)
        angle = angle + std::trunc((angle - 360.0) / -360.0 + 1.0) * 360.0 - 360.0;
    return angle;
}

} // namespace

// A line's range once its points are there: ensure runs under the load lock,
// the copy under the data lock.
template <class Ensure>
bool CopyLoadedRange(std::recursive_mutex& loadLock, std::mutex& dataLock, Ensure ensure, const CScale& range,
                     CScale& scale)
{
    std::lock_guard<std::recursive_mutex> guard(loadLock);
    // ensure has to run before the data lock is taken, because it locks the same non-recursive
    // mutex itself when it looks at or replaces the points.
    if (!ensure())
        return false;
    std::lock_guard<std::mutex> data(dataLock);
    // range refers to the line's own member, so it is read only here, under the data lock, after
    // any reload has replaced it.
    CopyRange(range, scale);
    return true;
}

// Binary search, so the points must ascend by t. With times 10, 20, 20, 30, t = 15 is equally far
// from 10 and 20 and gives index 0. t = 24 finds 30 and the second 20, prefers 20 and steps back
// to index 1.
int FindNearestPointByTime(const std::vector<NTrendPoint>& points, double t)
{
    if (points.empty())
        return -1;
    // First point not before t; the nearest is it or the point before it.
    const auto at = std::lower_bound(points.begin(), points.end(), t,
                                     [](const NTrendPoint& p, double key) { return p.t < key; });
    // Goes back to the first point with the same time, so that duplicates give the same index from
    // whichever side t comes. The search ends at it, which is the answer when no earlier point
    // shares its time.
    auto firstOfRun = [&points](std::vector<NTrendPoint>::const_iterator it) {
        const double key = it->t;
        return std::lower_bound(points.begin(), it, key, [](const NTrendPoint& p, double k) { return p.t < k; });
    };
    if (at == points.end())
        return int(firstOfRun(points.end() - 1) - points.begin());
    if (at == points.begin())
        return 0;
    const auto before = at - 1;
    // The <= gives a tie to the earlier point.
    if (std::fabs(t - before->t) <= std::fabs(at->t - t))
        return int(firstOfRun(before) - points.begin());
    // lower_bound already returned the first point of its run, so no step back is needed here.
    return int(at - points.begin());
}

// INTrendProvider ----------------------------------------------------------------

INTrendProvider::INTrendProvider(INTrendGen* generator) : m_generator(generator) {}

INTrendProvider::~INTrendProvider() = default;

int INTrendProvider::GetKind() { return 0; }

// Drops the points merged from this line; the combined lines compute them again at their next
// query. Callers must not hold this line's data lock, since FreePoints on the line itself usually
// follows.
void INTrendProvider::FreeDependants()
{
    for (CNTrendProvider_Combined* line : m_dependants)
        line->FreePoints();
}

// Each output may be null. Those given are set to 0, 0 and -1 first, so a failed call leaves these
// defaults and not old values.
bool INTrendProvider::FindNearestPoint(double t, double* x, double* y, int* index)
{
    if (x)
        *x = 0.0;
    if (y)
        *y = 0.0;
    if (index)
        *index = -1;
    NTrendPoints points;
    // The search and the reads below use this one snapshot, so the index fits the array even if
    // another thread reloads meanwhile.
    if (!GetPoints(points) || !points)
        return false;
    const int best = FindNearestPointByTime(*points, t);
    if (best < 0)
        return false;
    if (x)
        *x = (*points)[size_t(best)].x;
    if (y)
        *y = (*points)[size_t(best)].y;
    if (index)
        *index = best;
    return true;
}

bool INTrendProvider::GetPoint(int index, double& x, double& y, double* t)
{
    NTrendPoints points;
    if (!GetPoints(points) || !points || points->empty())
        return false;
    // An index of -1 gives the first point and one past the end gives the last. The empty case
    // must be refused above, since clamp needs an upper bound not below 0.
    const NTrendPoint& p = (*points)[size_t(std::clamp(index, 0, int(points->size()) - 1))];
    x = p.x;
    y = p.y;
    if (t)
        *t = p.t;
    return true;
}

// The cursor's x is taken as a time and compared with the points' t, for combined and polar lines
// too, where the point's own x is a component.
bool INTrendProvider::GetIndexAtCursor(ICCursor* cursor, int& index)
{
    return cursor && FindNearestPoint(cursor->GetX(), nullptr, nullptr, &index);
}

bool INTrendProvider::GetPointAtCursor(ICCursor* cursor, double& x, double& y)
{
    return cursor && FindNearestPoint(cursor->GetX(), &x, &y, nullptr);
}

bool INTrendProvider::MoveCursorNext(ICCursor* cursor)
{
    int index = -1;
    double x = 0.0;
    double y = 0.0;
    double t = 0.0;
    // The index and the point come from two separate queries, and a reload between them may
    // shorten the array; GetPoint's clamp covers that. On the last point the clamp returns the
    // same point, so the cursor stays and the call still succeeds.
    if (!GetIndexAtCursor(cursor, index) || !GetPoint(index + 1, x, y, &t))
        return false;
    cursor->SetX(t, 1);
    return true;
}

bool INTrendProvider::MoveCursorPrev(ICCursor* cursor)
{
    int index = -1;
    double x = 0.0;
    double y = 0.0;
    double t = 0.0;
    // At index 0 the clamp turns -1 back into 0, so the cursor is set to the first point again.
    if (!GetIndexAtCursor(cursor, index) || !GetPoint(index - 1, x, y, &t))
        return false;
    cursor->SetX(t, 1);
    return true;
}

QString INTrendProvider::GetUnitTextX() { return QString(); }

QString INTrendProvider::GetUnitTextY()
{
    const UnitDesc unit = GetUnit();
    return unit.row == UR_None ? QString() : GetUnitText(unit);
}

QString INTrendProvider::GetName() { return m_generator ? m_generator->GetCellName() : QString(); }

// Labels are held by the generator, not by the line. The label calls pass this line as the key,
// and without a generator they answer false or null.
bool INTrendProvider::SaveLabels() { return m_generator && m_generator->SaveLineLabels(this); }

MovableList* INTrendProvider::GetLabels() { return m_generator ? m_generator->GetLineLabels(this) : nullptr; }

bool INTrendProvider::IsActive() { return m_generator && m_generator->GetActiveLine() == this; }

bool INTrendProvider::AddLabel(double x, const QString& text, int flag, double y, int offsetX, int offsetY)
{
    return m_generator && m_generator->AddLabel(this, text, x, y, flag, offsetX, offsetY);
}

bool INTrendProvider::AddLabelAt(const QString& text, int flag, double labelX, double labelY, double anchorX,
                                 double anchorY)
{
    return m_generator && m_generator->AddLabelAt(this, text, flag, labelX, labelY, anchorX, anchorY);
}

bool INTrendProvider::DeleteLabel(const QString& guid)
{
    return m_generator && m_generator->DeleteLabel(this, guid);
}

// This base form does not use the window and copies every point, including those that carry
// DBL_MAX.
bool INTrendProvider::GetPolarPoints(std::vector<QPointF>& points, const CScale*)
{
    points.clear();
    NTrendPoints held;
    if (!GetPoints(held) || !held)
        return false;
    points.reserve(held->size());
    for (const NTrendPoint& p : *held)
        points.emplace_back(p.x, p.y);
    return true;
}

// Scans all points by time, and the strict < keeps the first of equal distances. A point without a
// value can be the nearest, so x and y may come back as DBL_MAX with a true result.
bool INTrendProvider::GetPolarPointAt(double t, double& x, double& y)
{
    NTrendPoints held;
    if (!GetPoints(held) || !held || held->empty())
        return false;
    size_t best = 0;
    double bestDistance = std::fabs((*held)[0].t - t);
    for (size_t i = 1; i < held->size(); ++i) {
        const double distance = std::fabs((*held)[i].t - t);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    x = (*held)[best].x;
    y = (*held)[best].y;
    return true;
}

// Finds the time of the point nearest to a place in the plane. The window is not used, so points
// of any time count.
bool INTrendProvider::FindTimeAt(const CScale*, double x, double y, double& t)
{
    NTrendPoints held;
    if (!GetPoints(held) || !held || held->empty())
        return false;
    size_t best = 0;
    double bestDistance = DBL_MAX;
    bool found = false;
    for (size_t i = 0; i < held->size(); ++i) {
        const NTrendPoint& p = (*held)[i];
        // A no-value point has no place in the plane, and squaring its coordinates would overflow.
        if (p.x >= DBL_MAX || p.y >= DBL_MAX)
            continue;
        // The squared distance orders points just as the distance does, so no root is needed.
        const double distance = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
        // found lets the first usable point in even when its squared distance is not below
        // DBL_MAX.
        if (!found || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            found = true;
        }
    }
    if (!found)
        return false;
    t = (*held)[best].t;
    return true;
}

// Value lines -----------------------------------------------------------------------

double CNTrendProvider::TimeOf(const StatValue& value)
{
    // The result is in milliseconds: a Time 25000000 ticks past kTicksTo2000 gives 2500.
    return double((value.Time - kTicksTo2000) / kTicksPerMs);
}

// Ranges and points change under one lock, so a reader of the data lock never sees the range of
// one load with the points of another. An empty input still publishes a non-null array, which
// counts as loaded and stops a reload at each query; its ranges stay inverted, with min above max.
void CNTrendProvider::Publish(std::vector<NTrendPoint> points)
{
    std::lock_guard<std::mutex> guard(m_dataLock);
    CScale x;
    CScale y;
    ResetRange(x);
    ResetRange(y);
    for (const NTrendPoint& p : points) {
        Widen(x, p.x);
        Widen(y, p.y);
    }
    m_rangeX = CScale(x.min, x.max, 1);
    m_rangeY = CScale(y.min, y.max, 1);
    m_points = std::make_shared<const std::vector<NTrendPoint>>(std::move(points));
}

void CNTrendProvider::FreePoints()
{
    std::lock_guard<std::mutex> guard(m_dataLock);
    // Readers that took the snapshot keep it alive.
    m_points.reset();
    // The limits themselves stay as they were. The range getters that copy them load the points
    // first and fail if that fails.
    m_rangeX.isAuto = 1;
    m_rangeY.isAuto = 1;
}

bool CNTrendProvider::EnsurePoints()
{
    // Called with the load lock held; the generator's load fills every value
    // line, each under its own data lock only.
    Validate();
    // Validate's result can be ignored: if the view changed it has dropped the points, and the
    // missing snapshot leads to the load.
    if (Snapshot())
        return true;
    // The last Snapshot is needed because a load may leave this line without points, for instance
    // a phase line with an unsupported type or a speed line without a unit conversion.
    return m_generator && m_generator->Load(m_lineIndex) && Snapshot();
}

NTrendPoints CNTrendProvider::Snapshot()
{
    std::lock_guard<std::mutex> guard(m_dataLock);
    return m_points;
}

// The range argument is ignored here, so a value line hands out its whole array. On failure points
// is left null.
bool CNTrendProvider::GetPoints(NTrendPoints& points, const CScale*)
{
    points.reset();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!EnsurePoints())
        return false;
    points = Snapshot();
    // FreePoints takes only the data lock, so another thread can drop the points after
    // EnsurePoints succeeded; the pointer is therefore tested again.
    return points != nullptr;
}

bool CNTrendProvider::GetRangeX(CScale& scale)
{
    return CopyLoadedRange(m_lock, m_dataLock, [this] { return EnsurePoints(); }, m_rangeX, scale);
}

bool CNTrendProvider::GetRangeY(CScale& scale)
{
    return CopyLoadedRange(m_lock, m_dataLock, [this] { return EnsurePoints(); }, m_rangeY, scale);
}

// held is copied under the data lock, and the lock is released before the comparison because
// FreePoints takes it again.
bool CNTrendProvider::KeepWhileUnitHolds(const UnitDesc& held, const UnitDesc& now)
{
    UnitDesc unit;
    {
        std::lock_guard<std::mutex> guard(m_dataLock);
        unit = held;
    }
    if (now.IsEqual(unit))
        return true;
    FreeDependants();
    FreePoints();
    return false;
}

bool CNTrendProvider_Ampl::Fill(const std::vector<StatValue>& values)
{
    // A plain amplitude keeps its sign; a phasor gives its length.
    PublishOverTime(values, [](const StatValue& v) {
        // Value 3 with Value2 4 gives 5, while Value -2 with Value2 0 stays -2.
        return v.Value2 != 0.0 ? std::sqrt(v.Value * v.Value + v.Value2 * v.Value2) : v.Value;
    });
    // Locked only after publishing, since Publish takes this same mutex and would block on it
    // forever.
    std::lock_guard<std::mutex> guard(m_dataLock);
    if (m_generator) {
        m_generator->GetAmplitudeUnit(m_unit, false);
        m_detector = m_generator->GetDetectorType(false);
    }
    return true;
}

// Compares the unit and detector type recorded by Fill with those the generator reports now; a
// difference in either drops the points. Without a generator there is nothing to compare, and the
// points stand.
bool CNTrendProvider_Ampl::Validate()
{
    if (!m_generator)
        return true;
    UnitDesc unit;
    m_generator->GetAmplitudeUnit(unit, false);
    UnitDesc held;
    int detector = 0;
    {
        std::lock_guard<std::mutex> guard(m_dataLock);
        held = m_unit;
        detector = m_detector;
    }
    const bool unitSame = unit.IsEqual(held);
    if (!unitSame)
        FreeDependants();
    if (unitSame && m_generator->GetDetectorType(false) == detector)
        return true;
    FreePoints();
    return false;
}

UnitDesc CNTrendProvider_Ampl::GetUnit()
{
    UnitDesc unit;
    if (m_generator)
        m_generator->GetValuesUnit(unit);
    return unit;
}

// Gives the angle of the vector (Value, Value2) in degrees, from 0 up to 360 for type 1 and from
// -180 up to 180 for type 2. Value 0 with Value2 -1 is -90, which becomes 270 for type 1 and
// returns to -90 for type 2.
bool CNTrendProvider_Phase::Fill(const std::vector<StatValue>& values)
{
    const int type = m_generator ? m_generator->GetPhaseType(false) : 1;
    {
        std::lock_guard<std::mutex> guard(m_dataLock);
        // Recorded even when the type is refused below, so that Validate compares against the type
        // last tried.
        m_phaseType = type;
    }
    if (type != 1 && type != 2) {
        FreePoints();
        return false;
    }
    PublishOverTime(values, [type](const StatValue& v) {
        double y = std::atan2(v.Value2, v.Value) * kDegPerRad;
        if (y >= DBL_MAX) {
            y = DBL_MAX;
        } else if (y < 0.0 || y >= 360.0) {
            y = std::fmod(y, 360.0);
            if (y < 0.0)
                y += 360.0;
            // A tiny negative angle plus 360 can round to exactly 360, which belongs at 0.
            if (y >= 360.0)
                y -= 360.0;
        }
        // The upper end is excluded: exactly 180 becomes -180.
        if (type == 2 && y < DBL_MAX && y >= 180.0)
            y -= 360.0;
        return y;
    });
    return true;
}

bool CNTrendProvider_Phase::Validate()
{
    if (!m_generator)
        return true;
    int type = 0;
    {
        std::lock_guard<std::mutex> guard(m_dataLock);
        type = m_phaseType;
    }
    if (m_generator->GetPhaseType(false) == type)
        return true;
    FreePoints();
    return false;
}

UnitDesc CNTrendProvider_Phase::GetUnit() { return UnitDesc(UR_Degree, UP_None); }

// The axis is a fixed full turn that depends on the phase type and not on the data, so it needs no
// load and succeeds without points. Validate still runs, to drop points made for another type.
bool CNTrendProvider_Phase::GetRangeY(CScale& scale)
{
    Validate();
    const int type = m_generator ? m_generator->GetPhaseType(false) : 1;
    scale.min = type == 2 ? -180.0 : 0.0;
    scale.max = type == 2 ? 180.0 : 360.0;
    return true;
}

bool CNTrendProvider_Speed::Fill(const std::vector<StatValue>& values)
{
    UnitDesc unit;
    if (m_generator)
        m_generator->GetSpeedUnit(unit, false);
    double factor = 1.0;
    double offset = 0.0;
    // The values arrive in hertz. Without a conversion to the chosen unit the line has no points,
    // rather than points in the wrong unit.
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset)) {
        FreePoints();
        return false;
    }
    PublishOverTime(values, [factor, offset](const StatValue& v) {
        // With a factor of 60 and an offset of 0, 25 Hz gives 1500. The marker passes through
        // unscaled, as scaling could turn it into infinity or an ordinary number.
        return v.SpeedHz >= DBL_MAX ? DBL_MAX : v.SpeedHz * factor + offset;
    });
    std::lock_guard<std::mutex> guard(m_dataLock);
    // The unit used for the conversion is stored, not one asked for again, so Validate compares
    // with what the points were really made in.
    m_unit = unit;
    return true;
}

bool CNTrendProvider_Speed::Validate() { return KeepWhileUnitHolds(m_unit, GetUnit()); }

UnitDesc CNTrendProvider_Speed::GetUnit()
{
    UnitDesc unit;
    if (m_generator)
        m_generator->GetSpeedUnit(unit, false);
    return unit;
}

bool CNTrendProvider_DC::Fill(const std::vector<StatValue>& values)
{
    // The values come already converted, so DcA or DcB is taken as it is; the unit recorded below
    // is what shows Validate that they have become outdated.
    PublishOverTime(values, [this](const StatValue& v) { return m_second ? v.DcB : v.DcA; });
    std::lock_guard<std::mutex> guard(m_dataLock);
    if (m_generator)
        m_generator->GetAmplitudeUnit(m_unit, false);
    return true;
}

bool CNTrendProvider_DC::Validate()
{
    UnitDesc now;
    if (m_generator)
        m_generator->GetAmplitudeUnit(now, false);
    return KeepWhileUnitHolds(m_unit, now);
}

UnitDesc CNTrendProvider_DC::GetUnit()
{
    UnitDesc unit;
    if (m_generator)
        m_generator->GetValuesUnit(unit);
    return unit;
}

// Combined lines ------------------------------------------------------------------

CNTrendProvider_Combined::CNTrendProvider_Combined(INTrendGen* generator, INTrendProvider* first,
                                                   INTrendProvider* second)
    : INTrendProvider(generator), m_first(first), m_second(second), m_rangeX(InitialRange()),
      m_rangeY(InitialRange()), m_rangeZ(0.0, 1.0, 0)
{
    // A null source is accepted, but Merge then fails and the line never gets points.
    if (first)
        first->AddDependant(this);
    if (second)
        second->AddDependant(this);
}

// Takes the data lock only. A source may call this with its own load lock held, and waiting here
// for this line's load lock could deadlock with a query that holds it and is asking that source.
void CNTrendProvider_Combined::FreePoints()
{
    std::lock_guard<std::mutex> guard(m_dataLock);
    m_points.reset();
}

bool CNTrendProvider_Combined::Validate()
{
    bool valid = true;
    if (m_first && !m_first->Validate())
        valid = false;
    // The second source is asked even if the first has failed, so that both drop their outdated
    // points in one pass.
    if (m_second && !m_second->Validate())
        valid = false;
    if (!valid)
        FreePoints();
    return valid;
}

// Walks both arrays once, which needs both ascending in x with x being the time, as value lines
// have it. Times 10, 20, 30 against 20, 30, 40 give two points, at 20 and 30. Repeated times pair
// one to one: 20, 20 against a single 20 gives one point. Having no common time is a success with
// an empty result.
bool CNTrendProvider_Combined::Merge(std::vector<NTrendPoint>& points)
{
    points.clear();
    NTrendPoints first;
    NTrendPoints second;
    if (!m_first || !m_second || !m_first->GetPoints(first) || !m_second->GetPoints(second) || !first || !second)
        return false;
    points.reserve(std::max(first->size(), second->size()));
    size_t i = 0;
    size_t j = 0;
    // Only equal times pair; there is no tolerance.
    while (i < first->size() && j < second->size()) {
        const NTrendPoint& a = (*first)[i];
        const NTrendPoint& b = (*second)[j];
        if (a.x == b.x) {
            points.push_back({a.y, b.y, b.x, 0.0});
            ++i;
            ++j;
        } else if (a.x < b.x) {
            ++i;
        } else {
            ++j;
        }
    }
    return true;
}

void CNTrendProvider_Combined::Publish(std::vector<NTrendPoint> points, bool widenZ)
{
    std::lock_guard<std::mutex> guard(m_dataLock);
    CScale x;
    CScale y;
    CScale z;
    ResetRange(x);
    ResetRange(y);
    ResetRange(z);
    for (const NTrendPoint& p : points) {
        // No-value polar points stay in the array but widen no range.
        if (!(p.x >= DBL_MAX && p.y >= DBL_MAX)) {
            Widen(x, p.x);
            Widen(y, p.y);
        }
        // The times of no-value points do count, since those points can still be reached by time.
        if (widenZ)
            Widen(z, p.t);
    }
    m_rangeX.min = x.min;
    m_rangeX.max = x.max;
    m_rangeY.min = y.min;
    m_rangeY.max = y.max;
    m_rangeZ.min = z.min;
    m_rangeZ.max = z.max;
    m_points = std::make_shared<const std::vector<NTrendPoint>>(std::move(points));
}

// The plain pairing. Derived lines override this to convert the merged pairs before publishing
// them, and EnsurePoints calls whichever applies.
bool CNTrendProvider_Combined::Compute()
{
    std::vector<NTrendPoint> points;
    if (!Merge(points))
        return false;
    Publish(std::move(points), true);
    return true;
}

bool CNTrendProvider_Combined::EnsurePoints()
{
    // Called with the load lock held; the sources are asked under their own.
    Validate();
    if (Snapshot())
        return true;
    return Compute() && Snapshot();
}

NTrendPoints CNTrendProvider_Combined::Snapshot()
{
    std::lock_guard<std::mutex> guard(m_dataLock);
    return m_points;
}

bool CNTrendProvider_Combined::GetPoints(NTrendPoints& points, const CScale* range)
{
    points.reset();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!EnsurePoints())
        return false;
    const NTrendPoints all = Snapshot();
    if (!all)
        return false;
    // Without a range the shared array itself is handed out, with no copy.
    if (!range) {
        points = all;
        return true;
    }
    if (range->min > range->max)
        return false;
    // The filter goes by time and includes both ends: times 10, 20, 30 with a range of 20 to 30
    // keep two points. If nothing fits, the result is an empty array and the call succeeds.
    auto kept = std::make_shared<std::vector<NTrendPoint>>();
    for (const NTrendPoint& p : *all) {
        if (p.t >= range->min && p.t <= range->max)
            kept->push_back(p);
    }
    points = std::move(kept);
    return true;
}

// The second source supplies y, so its unit is the line's unit; the first source's unit belongs to
// x.
UnitDesc CNTrendProvider_Combined::GetUnit() { return m_second ? m_second->GetUnit() : UnitDesc(); }

QString CNTrendProvider_Combined::GetUnitTextX()
{
    return m_first ? GetUnitText(m_first->GetUnit()) : QString();
}

bool CNTrendProvider_Combined::GetRangeX(CScale& scale)
{
    return CopyLoadedRange(m_lock, m_dataLock, [this] { return EnsurePoints(); }, m_rangeX, scale);
}

bool CNTrendProvider_Combined::GetRangeY(CScale& scale)
{
    return CopyLoadedRange(m_lock, m_dataLock, [this] { return EnsurePoints(); }, m_rangeY, scale);
}

bool CNTrendProvider_Combined::GetRangeZ(CScale& scale)
{
    return CopyLoadedRange(m_lock, m_dataLock, [this] { return EnsurePoints(); }, m_rangeZ, scale);
}

// Polar lines ---------------------------------------------------------------------

bool CAPNTrendPolarProvider::Compute()
{
    std::vector<NTrendPoint> points;
    if (!Merge(points))
        return false;
    // Expects the amplitude from the first source and the phase in degrees from the second.
    // Amplitude 2 at 90 degrees becomes about (0, 2).
    for (NTrendPoint& p : points) {
        const double amplitude = p.x;
        const double phase = p.y;
        if (amplitude < DBL_MAX && phase < DBL_MAX) {
            p.x = amplitude * std::cos(phase * kRadPerDeg);
            p.y = amplitude * std::sin(phase * kRadPerDeg);
        } else {
            // One missing part spoils the whole point, and both coordinates must carry the marker
            // because Publish leaves a point out of the ranges only when both do.
            p.x = DBL_MAX;
            p.y = DBL_MAX;
        }
    }
    Publish(std::move(points), true);
    return true;
}

bool CAPNTrendPolarProvider::GetPolarPoints(std::vector<QPointF>& points, const CScale* window)
{
    points.clear();
    NTrendPoints held;
    // Unlike the base form, this one passes the window on, so only points whose time lies inside
    // it are returned.
    if (!GetPoints(held, window) || !held)
        return false;
    points.reserve(held->size());
    for (const NTrendPoint& p : *held)
        points.emplace_back(p.x, p.y);
    return true;
}

bool CAPNTrendPolarProvider::GetPolarPointAt(double t, double& x, double& y)
{
    return INTrendProvider::GetPolarPointAt(t, x, y);
}

bool CAPNTrendPolarProvider::FindTimeAt(const CScale* window, double x, double y, double& t)
{
    return INTrendProvider::FindTimeAt(window, x, y, t);
}

bool CAPNTrendPolarProvider::GetRangeX(CScale& scale) { return CNTrendProvider_Combined::GetRangeX(scale); }

bool CAPNTrendPolarProvider::GetRangeY(CScale& scale) { return CNTrendProvider_Combined::GetRangeY(scale); }

void CAPNTrendPolarProvider::GetUnitTextY(QString& text)
{
    // Both plane axes are parts of the amplitude, so the text comes from the first source; GetUnit
    // would give the unit of the phase.
    text = m_first ? GetUnitText(m_first->GetUnit()) : QString();
}

void CAPNTrendPolarProvider::GetName(QString& text) { text = INTrendProvider::GetName(); }

// An amplitude and phase line has no probes, and the caller's angles are left as they were.
bool CAPNTrendPolarProvider::GetProbeAngles(double&, double&) { return false; }

bool CAPNTrendPolarProvider::SaveLabels() { return INTrendProvider::SaveLabels(); }

bool CCLNTrendPolarProvider::GetProbeAngles(double& angleA, double& angleB)
{
    // Held through the tree search as well, so two threads cannot fill the stored angles at once.
    std::lock_guard<std::mutex> guard(m_angleLock);
    // Angles found once are kept for the life of this object and returned without another search.
    if (m_angleA < DBL_MAX && m_angleB < DBL_MAX) {
        angleA = m_angleA;
        angleB = m_angleB;
        return true;
    }
    // This return leaves the outputs untouched, so callers set 0 and 90 beforehand. The later
    // failures write those defaults themselves.
    if (!dynamic_cast<CINTrendGen_StaticDC*>(m_generator))
        return false;
    angleA = 0.0;
    angleB = 90.0;
    CDataCell* cell = m_generator->GetCell();
    CBranch* point = FindCellMeasPoint(cell);
    if (!point)
        return false;
    TreeSensorRec first;
    TreeSensorRec second;
    CBranch* owner = nullptr;
    // A missing sensor stores nothing, so the next call searches again.
    if (!point->FindInheritedSensor(cell->GetChannel(0), owner, first) ||
        !point->FindInheritedSensor(cell->GetChannel(1), owner, second))
        return false;
    // Two probes at one angle measure the same direction and cannot fix a position, so 0 and 90
    // are stored in place of the sensor angles.
    if (first.Angle == second.Angle || first.Angle >= DBL_MAX || second.Angle >= DBL_MAX) {
        m_angleA = angleA = 0.0;
        m_angleB = angleB = 90.0;
        return false;
    }
    m_angleA = angleA = double(DoubleToFloat(first.Angle));
    m_angleB = angleB = double(DoubleToFloat(second.Angle));
    return true;
}

void CCLNTrendPolarProvider::DCToPosition(double a, double b, double& x, double& y)
{
    double alpha = 0.0;
    double beta = 90.0;
    // The result is not tested, because the angles preset above serve when no sensor angles are
    // found.
    GetProbeAngles(alpha, beta);
    GapsToPosition(a, b, alpha, beta, x, y);
}

// Solves x sin(angle) + y cos(angle) = -gap for both probes, with angles counted from the y axis
// towards x. For alpha 0 and beta 90, d is -1, so gaps a = 3 and b = 5 give about x = -5 and y =
// -3: a growing gap moves the point away from its probe.
void CCLNTrendPolarProvider::GapsToPosition(double a, double b, double alpha, double beta, double& x, double& y)
{
    const double ra = ReduceDegrees(alpha) * 3.141592653589793 / 180.0;
    const double rb = ReduceDegrees(beta) * 3.141592653589793 / 180.0;
    const double d = std::sin(ra - rb);
    // Equal angles make the two equations parallel; the raw gaps are returned rather than dividing
    // by zero.
    if (d == 0.0) {
        x = a;
        y = b;
        return;
    }
    x = (b * std::cos(ra) - a * std::cos(rb)) / d;
    y = (a * std::sin(rb) - b * std::sin(ra)) / d;
}

bool CCLNTrendPolarProvider::Compute()
{
    std::vector<NTrendPoint> points;
    if (!Merge(points))
        return false;
    // The probe angles once per computation, not once per point (without
    // sensors each query searches the tree again).
    double alpha = 0.0;
    double beta = 90.0;
    GetProbeAngles(alpha, beta);
    for (NTrendPoint& p : points) {
        double x = 0.0;
        double y = 0.0;
        GapsToPosition(p.x, p.y, alpha, beta, x, y);
        p.x = x;
        p.y = y;
    }
    // Only x and y were replaced. t still holds the merged time, on which windows and cursor
    // lookups depend.
    Publish(std::move(points), true);
    return true;
}
