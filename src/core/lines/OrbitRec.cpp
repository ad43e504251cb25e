/*
 * Turns one stored record of paired probe values into three drawable lines: a time line per probe
 * and the orbit they trace together. One load reads the pairs, converts them to the buffer's view
 * unit, maps each pair through the probe frame and hands a separate block and its ranges to each
 * line. The lines point back to the record that owns them and ask it to load again when their data
 * is in another unit. Samples are read through callbacks while the block is locked, and ranges sit
 * behind a mutex of their own. The buffer part picks the current record and hands out its lines.
 */
#include "lines/OrbitRec.h"

#include "calc/Scale.h"
#include "lines/OrdARec.h"
#include "lines/TimeRec.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/Cursors.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/SensorRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultAngleA = 0.0;
constexpr double kDefaultAngleB = 90.0;

// Wraps into 0..360 first, so equal directions give identical radians: -90 becomes 270, and a
// frame built from -90 and 270 gets a difference of exactly 0.
double Radians(double degrees)
{
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0.0)
        turn += 360.0;
    return turn * kPi / 180.0;
}

// Index of time in the samples, clamped into 0..count-1.
int ClampedIndex(double time, double step, int count)
{
    // The quotient stays a double until it is known to fit, because casting an out-of-range double
    // to int is undefined. With step 5, time 12.7 gives 2.54 and so index 2. Callers must rule out
    // a zero step and a count of 0.
    const double q = std::trunc(time / step);
    // Written as a negated test so that a NaN quotient also ends at index 0.
    if (!(q > 0.0))
        return 0;
    return q >= double(count - 1) ? count - 1 : int(q);
}

// A range of a line of the record: held is whether its memory is there in the
// view unit, else the record's lines are loaded first; -1..1 when they cannot be.
bool ReadLoadedRange(bool held, CRecOrbit* record, std::mutex& lock, const double& min, const double& max,
                     CScale& scale)
{
    // Set before anything can fail, so a caller that ignores the result still has a drawable
    // scale.
    scale.min = -1.0;
    scale.max = 1.0;
    if (!held && !(record && record->LoadLines()))
        return false;
    // Taken only after LoadLines has returned: loading stores new ranges under this same
    // non-recursive mutex and would deadlock if it were already held. For the same reason min and
    // max come in as references, since copies made at the call would hold the values from before
    // the load.
    std::lock_guard<std::mutex> guard(lock);
    scale.min = min;
    scale.max = max;
    return true;
}

} // namespace

OrbitFrame OrbitFrame::FromDegrees(double angleA, double angleB)
{
    OrbitFrame frame;
    const double a = Radians(angleA);
    const double b = Radians(angleB);
    frame.cosA = std::cos(a);
    frame.sinA = std::sin(a);
    frame.cosB = std::cos(b);
    frame.sinB = std::sin(b);
    frame.s = std::sin(a - b);
    // Equal directions leave the frame without an inverse. Setting s to 1 keeps the divisions
    // finite, and the flag lets callers pass the inputs through instead.
    if (frame.s == 0.0) {
        frame.s = 1.0;
        frame.degenerate = true;
    }
    return frame;
}

void OrbitFrame::ProbeToOrbit(double a, double b, double& x, double& y) const
{
    // With the default angles 0 and 90, s is -1, cos B is nearly 0 and sin B is 1, so the point is
    // x = -b, y = -a: probe values 3 and 4 plot at about (-4, -3).
    x = (b * cosA - a * cosB) / s;
    y = (a * sinB - b * sinA) / s;
}

void OrbitFrame::OrbitToProbe(double x, double y, double& a, double& b) const
{
    // x s = b cosA - a cosB and y s = a sinB - b sinA, solved for a and b.
    const double det = cosB * sinA - cosA * sinB;
    // The determinant is sin(A - B) written out, so it vanishes when both probes point the same
    // way. The outputs then keep what the caller put in them.
    if (det == 0.0)
        return;
    a = (-sinA * s * x - cosA * s * y) / det;
    b = (-sinB * s * x - cosB * s * y) / det;
}

// Mind the parameter order: b comes last, after the two outputs. Without a record the default
// angles apply.
void ProbeToOrbit(CRecOrbit* record, double a, double& x, double& y, double b)
{
    const OrbitFrame frame = record ? record->GetFrame() : OrbitFrame::FromDegrees(kDefaultAngleA, kDefaultAngleB);
    if (frame.degenerate) {
        x = a;
        y = b;
        return;
    }
    frame.ProbeToOrbit(a, b, x, y);
}

// Does not write a and b when the frame has no inverse, so callers that need a result in that case
// must preset them.
void OrbitToProbe(CRecOrbit* record, double x, double y, double& a, double& b)
{
    const OrbitFrame frame = record ? record->GetFrame() : OrbitFrame::FromDegrees(kDefaultAngleA, kDefaultAngleB);
    frame.OrbitToProbe(x, y, a, b);
}

// ---------------------------------------------------------------------------

CRecOrbit::CRecOrbit(const RecIndexItem& item, CBuffer_Orbit* buffer, CRecOrbitVector* vector)
    : CDynRec(item, buffer, vector), m_buffer(buffer), m_vector(vector)
{
    if (buffer)
        m_currentUnit = buffer->GetCurrentCellUnit();
    // Each line keeps a plain pointer to this record, which owns it and so outlives it.
    m_orbit = std::make_unique<CProviderCellOrbit>(this);
    m_signalA = std::make_unique<COrbitTimeLine>(this, kOrbitSignalA);
    m_signalB = std::make_unique<COrbitTimeLine>(this, kOrbitSignalB);
}

CRecOrbit::~CRecOrbit() = default;

UnitDesc CRecOrbit::GetCurrentUnit()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_currentUnit;
}

bool CRecOrbit::IsLoadedInViewUnit()
{
    // Compares units only. Whether the blocks are still in memory is a separate question that
    // callers put to HoldsMemory. Without a buffer there is no view unit to differ from.
    return !m_buffer || GetCurrentUnit().IsEqual(m_buffer->GetViewUnit());
}

bool CRecOrbit::GetProbeAngles(double& angleA, double& angleB)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // DBL_MAX marks angles that have not been worked out yet.
    if (m_angleA < DBL_MAX && m_angleB < DBL_MAX) {
        angleA = m_angleA;
        angleB = m_angleB;
        return true;
    }
    // The defaults are stored before the lookup, so a failed lookup is remembered as well and is
    // not repeated on later calls.
    m_angleA = kDefaultAngleA;
    m_angleB = kDefaultAngleB;
    if (CBranch* point = FindCellMeasPoint(Cell)) {
        TreeSensorRec first;
        TreeSensorRec second;
        CBranch* owner = nullptr;
        const bool found = point->FindInheritedSensor(Cell->GetChannel(0), owner, first) &&
                           point->FindInheritedSensor(Cell->GetChannel(1), owner, second);
        // Both angles are replaced together or not at all; a placed angle is never combined with a
        // default one. Unset (DBL_MAX) or equal angles keep 0 and 90.
        if (found && first.Angle < DBL_MAX && second.Angle < DBL_MAX && first.Angle != second.Angle) {
            // The detour through float rounds to single precision, so 45.1 is kept as about
            // 45.0999985.
            m_angleA = double(float(first.Angle));
            m_angleB = double(float(second.Angle));
        }
    }
    angleA = m_angleA;
    angleB = m_angleB;
    return true;
}

OrbitFrame CRecOrbit::GetFrame()
{
    double a = 0.0;
    double b = 0.0;
    GetProbeAngles(a, b);
    return OrbitFrame::FromDegrees(a, b);
}

// Every failure returns before the first SetMemory, so a failed load leaves the lines with the
// blocks and ranges they had.
bool CRecOrbit::LoadLines()
{
    if (!Cell || !Cell->GetDb())
        return false;
    UnitDesc source;
    Cell->GetUnit(source, 0);
    const UnitDesc target = m_buffer ? m_buffer->GetViewUnit() : source;
    double factor = 1.0;
    double offset = 0.0;
    int steps = 0;
    // One factor and offset serve both probe values, so the two signals and the orbit end up in
    // the same unit.
    if (!GetUnitConversionEx(source, target, factor, offset, steps))
        return false;
    FILETIME time{};
    DynRecordHeader header;
    PairItem* read = nullptr;
    if (!Cell->GetDb()->ReadOrbitRecord(Cell, Header.Id, time, header, read))
        return false;
    // Takes ownership at once, so the array is released on each of the returns below.
    const std::unique_ptr<PairItem[]> items(read);
    // The reader refuses a header that claims more items than it read.
    const int count = read ? std::max(header.DataLength, 0) : 0;
    const OrbitFrame frame = GetFrame();

    // Room for at least one element, because malloc(0) may return null and an empty record would
    // then look like a failed allocation.
    const size_t n = size_t(std::max(count, 1));
    auto* a = static_cast<float*>(std::malloc(n * sizeof(float)));
    auto* b = static_cast<float*>(std::malloc(n * sizeof(float)));
    auto* points = static_cast<QPointF*>(std::malloc(n * sizeof(QPointF)));
    if (!a || !b || !points) {
        std::free(a);
        std::free(b);
        std::free(points);
        return false;
    }
    // The limits start inverted so that the first sample replaces both ends.
    double minA = DBL_MAX, maxA = -DBL_MAX, minB = DBL_MAX, maxB = -DBL_MAX;
    double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, maxY = -DBL_MAX;
    for (int i = 0; i < count; ++i) {
        const double va = items[size_t(i)].Value1 * factor + offset;
        const double vb = items[size_t(i)].Value2 * factor + offset;
        double x = 0.0;
        double y = 0.0;
        frame.ProbeToOrbit(va, vb, x, y);
        a[i] = DoubleToFloat(va);
        b[i] = DoubleToFloat(vb);
        // The memory from malloc is raw, so each point is constructed in place. Coordinates are
        // rounded to float first, and the ranges below are taken from the stored values, so they
        // match what is drawn.
        new (&points[i]) QPointF(double(DoubleToFloat(x)), double(DoubleToFloat(y)));
        minA = std::min(minA, double(a[i]));
        maxA = std::max(maxA, double(a[i]));
        minB = std::min(minB, double(b[i]));
        maxB = std::max(maxB, double(b[i]));
        minX = std::min(minX, points[i].x());
        maxX = std::max(maxX, points[i].x());
        minY = std::min(minY, points[i].y());
        maxY = std::max(maxY, points[i].y());
    }
    // The last sample's time, not the record's length: 1024 samples with a step of 0.5 end at
    // 511.5.
    const double maxTime = count > 0 ? double(count - 1) * header.DataStep : 0.0;
    // From here on the blocks belong to the lines and are no longer freed here. Sizes are passed
    // in bytes, and readers divide them back into counts.
    m_signalA->SetMemory(a, count * int(sizeof(float)));
    m_signalA->SetRangeY(minA, maxA);
    m_signalB->SetMemory(b, count * int(sizeof(float)));
    m_signalB->SetRangeY(minB, maxB);
    m_orbit->SetMemory(points, count * int(sizeof(QPointF)));
    m_orbit->SetRanges(minX, maxX, minY, maxY, maxTime);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Recorded last. Set earlier, it could let another thread find the units equal while a line
    // still held values in the old unit.
    m_currentUnit = target;
    return true;
}

bool CRecOrbit::EnsureLinesLoaded()
{
    // One missing block is enough to reload all three, since they are filled together from a
    // single read.
    if (IsLoadedInViewUnit() && m_signalA->HoldsMemory() && m_signalB->HoldsMemory() && m_orbit->HoldsMemory())
        return true;
    return LoadLines();
}

// ---------------------------------------------------------------------------

CProviderCellOrbit::CProviderCellOrbit(CRecOrbit* record) : m_record(record) {}

CProviderCellOrbit::~CProviderCellOrbit()
{
    // A virtual call inside a destructor runs this class's own version, even if a further class
    // derives from it.
    DeleteAllOverlays();
}

int CProviderCellOrbit::GetKind() { return 5; }

// Loading for the orbit also refills both time lines, because the record reads them as a set.
bool CProviderCellOrbit::LoadMemory() { return m_record && m_record->LoadLines(); }

void CProviderCellOrbit::SetRanges(double minX, double maxX, double minY, double maxY, double maxTime)
{
    // All limits change under one lock, so a reader cannot pair a minimum from one load with a
    // maximum from another.
    std::lock_guard<std::mutex> guard(m_rangeLock);
    m_minX = minX;
    m_maxX = maxX;
    m_minY = minY;
    m_maxY = maxY;
    m_minT = 0.0;
    m_maxT = maxTime;
}

bool CProviderCellOrbit::ReadPoints(const std::function<void(const QPointF* points, int count)>& read)
{
    if (!m_record)
        return false;
    // A block in another unit is replaced before reading, so the callback sees values in the view
    // unit.
    if (!m_record->IsLoadedInViewUnit() && !m_record->LoadLines())
        return false;
    return ReadMemory([&](const void* block, int size) {
        // A negative size is raised to 0 before the cast to size_t, which would otherwise turn it
        // into a huge count. The callback may therefore get a count of 0.
        read(static_cast<const QPointF*>(block), int(size_t(std::max(size, 0)) / sizeof(QPointF)));
    });
}

bool CProviderCellOrbit::GetKeyStep(double& step)
{
    if (!m_record)
        return false;
    step = m_record->Header.Header.DataStep;
    return true;
}

// Returns false for an empty record, and for a window when the step is 0. Without a window the
// step is not needed and all points are copied.
bool CProviderCellOrbit::GetPolarPoints(std::vector<QPointF>& points, const CScale* window)
{
    points.clear();
    double step = 0.0;
    GetKeyStep(step);
    bool result = false;
    // Only the window's part is copied out of the block.
    const bool read = ReadPoints([&](const QPointF* all, int n) {
        if (n == 0)
            return;
        result = true;
        if (!window) {
            points.assign(all, all + n);
            return;
        }
        if (step == 0.0) {
            result = false;
            return;
        }
        // Both ends are clamped: a window of 10..20 with step 2 copies indices 5 to 10, six
        // points, while a window wholly past the end yields just the last point. A reversed window
        // can return true with no points.
        const int first = ClampedIndex(window->min, step, n);
        const int last = ClampedIndex(window->max, step, n);
        if (last >= first)
            points.assign(all + first, all + last + 1);
    });
    return read && result;
}

bool CProviderCellOrbit::GetPolarPointAt(double time, double& x, double& y)
{
    double step = 0.0;
    if (!GetKeyStep(step) || step == 0.0)
        return false;
    bool found = false;
    const bool read = ReadPoints([&](const QPointF* points, int n) {
        if (n == 0)
            return;
        // Takes the sample at or before the time, without interpolating: with step 2, time 5.9
        // gives index 2, the point at time 4.
        const QPointF& point = points[ClampedIndex(time, step, n)];
        x = point.x();
        y = point.y();
        found = true;
    });
    return read && found;
}

// Searches for the sample nearest to a plotted position and returns that sample's own time. Time
// is left alone when no sample qualifies.
bool CProviderCellOrbit::FindTimeAt(const CScale* window, double x, double y, double& time)
{
    double step = 0.0;
    if (!GetKeyStep(step) || step == 0.0)
        return false;
    int best = -1;
    const bool read = ReadPoints([&](const QPointF* points, int n) {
        int first = 0;
        int last = n - 1;
        if (window) {
            // The window is widened by one step on each side, so samples next to its edges still
            // count: 10..20 with step 2 searches indices 4 to 11.
            const double low = std::trunc(window->min / step - 1.0);
            const double high = std::trunc(window->max / step + 1.0);
            // Limited to n before the cast. A start of n leaves the loop empty, so a window well
            // past the data finds nothing, whereas GetPolarPoints would clamp to the last point.
            first = low > 0.0 ? int(std::min(low, double(n))) : 0;
            last = high < double(n - 1) ? int(std::max(high, -1.0)) : n - 1;
        }
        double bestDistance = 0.0;
        for (int i = first; i <= last; ++i) {
            const double dx = points[i].x() - x;
            const double dy = points[i].y() - y;
            const double distance = dx * dx + dy * dy;
            // Squared distances order the same way as real ones, so no root is needed. The strict
            // comparison keeps the earliest sample on a tie, for instance where the path crosses
            // itself.
            if (best < 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
    });
    if (!read || best < 0)
        return false;
    time = best * step;
    return true;
}

bool CProviderCellOrbit::GetRangeX(CScale& scale)
{
    // Stored limits outlast the block they were computed from, so they are used directly only
    // while that block is held in the view unit.
    const bool held = HoldsMemory() && m_record->IsLoadedInViewUnit();
    return ReadLoadedRange(held, m_record, m_rangeLock, m_minX, m_maxX, scale);
}

bool CProviderCellOrbit::GetRangeY(CScale& scale)
{
    const bool held = HoldsMemory() && m_record->IsLoadedInViewUnit();
    return ReadLoadedRange(held, m_record, m_rangeLock, m_minY, m_maxY, scale);
}

bool CProviderCellOrbit::GetTimeRange(CScale& scale)
{
    const bool held = HoldsMemory() && m_record->IsLoadedInViewUnit();
    return ReadLoadedRange(held, m_record, m_rangeLock, m_minT, m_maxT, scale);
}

void CProviderCellOrbit::GetTimeUnitText(QString& text) { text = QStringLiteral("ms"); }

void CProviderCellOrbit::GetUnitTextY(QString& text)
{
    // Names the unit the values were last loaded in, so the text belongs to the numbers held
    // rather than to a unit still to be loaded.
    text = m_record ? GetUnitText(m_record->GetCurrentUnit()) : QString();
}

void CProviderCellOrbit::GetLegendText(QString& text)
{
    text.clear();
    if (!m_record)
        return;
    bool undefined = false;
    const double speedHz = GetRecordSpeed(m_record->Cell, m_record->Header, &undefined);
    // The negated comparison also rejects NaN, and DBL_MAX counts as no speed; the legend is then
    // empty.
    if (undefined || !(speedHz > 0.0) || speedHz >= DBL_MAX)
        return;
    const UnitDesc speedUnit = GetUserSettings().Speed;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), speedUnit, factor, offset))
        return;
    // With a speed unit of revolutions per minute, factor 60 and offset 0, 25 Hz is shown as 1500.
    text = g_strUnits.SpeedShort + QLatin1Char(' ') + FormatNumber(speedHz * factor + offset, 4) +
           GetUnitText(speedUnit);
}

bool CProviderCellOrbit::GetProbeAngles(double& angleA, double& angleB)
{
    return m_record && m_record->GetProbeAngles(angleA, angleB);
}

bool CProviderCellOrbit::IsCurrentRecord()
{
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    return buffer && buffer->GetCurrentRecord() == m_record;
}

bool CProviderCellOrbit::GetConfirmTime(double& time)
{
    CDataCell* cell = m_record ? m_record->Cell : nullptr;
    TimeValue confirmed = 0.0;
    // Zero, negative, NaN and DBL_MAX all count as not confirmed, and time is then not written.
    if (!cell || !cell->QueryConfirmTime(confirmed) || !(confirmed > 0.0) || confirmed >= DBL_MAX)
        return false;
    time = confirmed;
    return true;
}

void CProviderCellOrbit::OrbitToProbe(double& x, double& y)
{
    // Preset to the inputs because the conversion writes nothing for a frame without an inverse;
    // the point then comes back unchanged.
    double a = x;
    double b = y;
    ::OrbitToProbe(m_record, x, y, a, b);
    x = a;
    y = b;
}

void CProviderCellOrbit::ProbeToOrbit(double& x, double& y)
{
    double ox = x;
    double oy = y;
    ::ProbeToOrbit(m_record, x, ox, oy, y);
    x = ox;
    y = oy;
}

// ---------------------------------------------------------------------------

COrbitTimeLine::COrbitTimeLine(CRecOrbit* record, int signal) : m_record(record), m_signal(signal) {}

COrbitTimeLine::~COrbitTimeLine()
{
    FreeLabels();
}

int COrbitTimeLine::GetKind() { return kLineKindTime; }

bool COrbitTimeLine::LoadMemory() { return m_record && m_record->LoadLines(); }

void COrbitTimeLine::SetRangeY(double low, double high)
{
    std::lock_guard<std::mutex> guard(m_rangeLock);
    m_minY = low;
    m_maxY = high;
}

bool COrbitTimeLine::ReadSamples(const std::function<void(const float* samples, int count)>& read)
{
    if (!m_record)
        return false;
    if (!m_record->IsLoadedInViewUnit() && !m_record->LoadLines())
        return false;
    return ReadMemory([&](const void* block, int size) {
        read(static_cast<const float*>(block), int(size_t(std::max(size, 0)) / sizeof(float)));
    });
}

bool COrbitTimeLine::EnsureSamples(std::vector<float>& values)
{
    // Cleared first, so a failed read leaves an empty vector rather than old samples. The copy
    // stays valid after the block's lock is released.
    values.clear();
    return ReadSamples([&](const float* samples, int count) { values.assign(samples, samples + count); });
}

bool COrbitTimeLine::GetStepX(double& step)
{
    // Reports success even without a record, giving step 0, so callers cannot use the result to
    // detect that case.
    step = m_record ? m_record->Header.Header.DataStep : 0.0;
    return true;
}

bool COrbitTimeLine::GetRangeX(CScale& scale)
{
    scale.min = -1.0;
    scale.max = 1.0;
    int count = 0;
    // Only the count is wanted, but asking for it may load the record. Both an empty line and a
    // single sample give 0..0.
    if (!ReadSamples([&](const float*, int n) { count = n; }))
        return false;
    double step = 0.0;
    GetStepX(step);
    scale.min = 0.0;
    scale.max = count == 0 ? 0.0 : double(count - 1) * step;
    return true;
}

bool COrbitTimeLine::GetRangeY(CScale& scale)
{
    const bool held = HoldsMemory() && m_record->IsLoadedInViewUnit();
    return ReadLoadedRange(held, m_record, m_rangeLock, m_minY, m_maxY, scale);
}

bool COrbitTimeLine::GetValues(std::vector<float>& values) { return EnsureSamples(values); }

bool COrbitTimeLine::GetSamples(std::vector<float>& values) { return EnsureSamples(values); }

void COrbitTimeLine::GetUnitTextX(QString& text) { text = QStringLiteral("ms"); }

void COrbitTimeLine::GetUnitTextY(QString& text)
{
    text = m_record ? GetUnitText(m_record->GetCurrentUnit()) : QString();
}

bool COrbitTimeLine::GetRmsInRange(double x1, double x2, float& rms)
{
    rms = 0.0f;
    double step = 0.0;
    GetStepX(step);
    bool result = false;
    const bool read = ReadSamples([&](const float* samples, int count) {
        int first = 0;
        int last = 0;
        // The RMS is computed only if the x range maps to a valid span of samples. The read result
        // is kept apart, since a read can succeed while the span is rejected.
        result = GetSampleSpan(x1, x2, step, count, first, last) && GetRangeRms(samples, count, first, last, rms);
    });
    return read && result;
}

void COrbitTimeLine::GetLegendText(QString& text)
{
    text.clear();
    QString unit;
    GetUnitTextY(unit);
    CScale full;
    float rms = 0.0f;
    // The overall value covers the whole line. It and the speed are independent parts: either may
    // be absent, and the separator is added only when both appear.
    if (GetRangeX(full) && GetRmsInRange(full.min, full.max, rms))
        text = g_strCommon.TOT + QLatin1Char(' ') + FormatNumber(rms, 4) + unit;
    if (!m_record)
        return;
    bool undefined = false;
    const double speedHz = GetRecordSpeed(m_record->Cell, m_record->Header, &undefined);
    if (undefined)
        return;
    const UnitDesc speedUnit = GetUserSettings().Speed;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), speedUnit, factor, offset))
        return;
    if (!text.isEmpty())
        text += QStringLiteral("; ");
    text += g_strUnits.SpeedShort + QLatin1Char(' ') + FormatNumber(speedHz * factor + offset, 4) +
            GetUnitText(speedUnit);
}

bool COrbitTimeLine::GetZValue(double& z)
{
    if (!m_record)
        return false;
    CBuffer_Orbit* buffer = m_record->GetOrbitBuffer();
    // With fewer than two vectors in the buffer, or no owner, the record's own z value is used.
    // Otherwise depth comes from the cell's position, which all records of that owner share.
    if (!buffer || buffer->GetVectorCount() < 2 || !m_record->Owner)
        z = GetRecordZValue(m_record);
    else
        z = m_record->Owner->GetCellPosition();
    return true;
}

void COrbitTimeLine::GetStackText(QString& text)
{
    text = m_signal == kOrbitSignalA ? g_strGraphViewType.SignalA : g_strGraphViewType.SignalB;
}

double COrbitTimeLine::GetValueAtX(double x)
{
    double step = 0.0;
    GetStepX(step);
    double value = 0.0;
    // A failed read gives 0.0, which the caller cannot tell from a real sample of 0.
    if (!ReadSamples([&](const float* samples, int count) { value = GetSampleAtX(samples, count, step, x); }))
        return 0.0;
    return value;
}

double COrbitTimeLine::GetValueAtCursor(ICCursor* cursor)
{
    return cursor ? GetValueAtX(cursor->GetX()) : 0.0;
}

CDataCell* COrbitTimeLine::GetCell() { return m_record ? m_record->Cell : nullptr; }

bool COrbitTimeLine::IsCurrentRecord()
{
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    return buffer && buffer->GetCurrentRecord() == m_record;
}

bool COrbitTimeLine::MakeCurrent()
{
    CBuffer_Orbit* buffer = m_record ? m_record->GetOrbitBuffer() : nullptr;
    return buffer && buffer->MakeRecordCurrent(m_record);
}

// DBL_MAX stands for no value, as it does for the angles and the orbit's legend speed; the
// requested unit plays no part.
double COrbitTimeLine::GetSpeed(const UnitDesc&) { return DBL_MAX; }

// ---------------------------------------------------------------------------

int CBuffer_Orbit::GetViewType()
{
    const GraphView* view = GetView();
    const int type = view ? view->ViewType : 0;
    // The view's own setting wins, then the user's, then the orbit: a view type of 0 with a user
    // setting of 5 gives 5, and with a user setting of 9 it gives 4.
    if (type >= 1 && type <= 5)
        return type;
    const int user = GetUserSettings().OrbitViewType;
    return user >= 1 && user <= 5 ? user : kOrbitViewOrbit;
}

bool CBuffer_Orbit::ReloadShown()
{
    CDynRec* record = GetCurrentRecordBase();
    // Without a current record the shown set is emptied, so a previous record does not stay in it.
    SetShown(record ? std::vector<CDynRec*>{record} : std::vector<CDynRec*>{});
    return record != nullptr;
}

bool CBuffer_Orbit::GetSignalALine(std::vector<IProviderLine*>& lines)
{
    // Brings the shown set in line with the current record before its line is handed out. The line
    // is appended to the caller's list and stays owned by the record; without a record the list is
    // untouched.
    ReloadShown();
    CRecOrbit* record = GetCurrentRecord();
    if (!record)
        return false;
    lines.push_back(record->GetSignalA());
    return true;
}

bool CBuffer_Orbit::GetSignalBLine(std::vector<IProviderLine*>& lines)
{
    ReloadShown();
    CRecOrbit* record = GetCurrentRecord();
    if (!record)
        return false;
    lines.push_back(record->GetSignalB());
    return true;
}

bool CBuffer_Orbit::GetOrbitProvider(std::vector<IProviderOrbit*>& providers)
{
    ReloadShown();
    CRecOrbit* record = GetCurrentRecord();
    if (!record)
        return false;
    providers.push_back(record->GetOrbit());
    return true;
}

bool CBuffer_Orbit::LoadCurrentLines()
{
    CRecOrbit* record = GetCurrentRecord();
    return record && record->EnsureLinesLoaded();
}

bool CBuffer_Orbit::MakeRecordCurrent(CRecOrbit* record)
{
    if (!record || !record->GetVector())
        return false;
    // Held across both steps, so no other holder of this lock sees the new vector before its
    // current record is set.
    std::lock_guard<std::recursive_mutex> lock(GetLock());
    SetCurrentVector(record->GetVector());
    return record->GetVector()->SetCurrentRecord(record);
}
