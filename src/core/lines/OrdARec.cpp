/*
 * Unpacks the stored order items of a record into amplitude and phase points and decides which
 * records a plot of them shows. CRecOrdA::LoadLines reads the payload, converts it to the unit,
 * detector and phase type of the view and hands one point array to each of the record's two
 * providers. The providers answer ranges, snapping and cursor values from copies of those points,
 * and ask the record to load again when the view settings differ from the loaded ones. The buffer
 * takes its settings from the view or else from the user settings, builds the list of shown
 * records, thinned for large waterfalls, and derives a trend by asking the amplitude lines for
 * their value at the cursor.
 */
#include "lines/OrdARec.h"

#include "calc/Scale.h"
#include "lines/TrendBuffer.h"
#include "lines/TrendProvider.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "graph/Cursors.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kPi = 3.14159265358979323846;
constexpr int kItemSize = 21; // stored size of one order item
// Byte offsets inside one item. Items follow each other without padding, so item 2 starts at byte
// 42 and its order is read at byte 58.
constexpr int kOffsetAmplitude = 0;
constexpr int kOffsetPhase = 4;
constexpr int kOffsetOrder = 16;

// The bytes are put together one by one, so neither the host's byte order nor the address matters;
// with a stride of 21 bytes most floats are not aligned. memcpy then reinterprets the bits without
// an invalid pointer cast.
float ReadFloatLE(const unsigned char* p)
{
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// RMS to the detector's scale: 0-P and P-P.
double DetectorFactor(int detector)
{
    // An RMS value of 10 becomes 14.14 for detector 2 and 28.28 for detector 3. Other detectors
    // leave it as it is.
    return detector == 2 ? kSqrt2 : detector == 3 ? 2.0 * kSqrt2 : 1.0;
}

// DBL_MAX stands for a missing phase and passes through unchanged. Type 2 moves the upper half
// turn below zero: 270 becomes -90 and 180 becomes -180, while 90 stays.
double PhaseByType(double phase, int phaseType)
{
    if (phase >= DBL_MAX)
        return DBL_MAX;
    double rest = std::fmod(phase, 360.0);
    if (phaseType == 2 && rest >= 180.0)
        rest -= 360.0;
    return rest;
}

} // namespace

// Returns the cell's parent if that is a measuring point itself, otherwise the one found above it.
// The result is null without a cell, without a branch as parent, or when no measuring point is
// found.
CBranch* FindCellMeasPoint(const CDataCell* cell)
{
    auto* branch = cell ? dynamic_cast<CBranch*>(cell->GetParent()) : nullptr;
    if (!branch)
        return nullptr;
    if (branch->IsMeasPoint())
        return branch;
    CBranch* point = nullptr;
    return branch->FindParentMeasPoint(point) ? point : nullptr;
}

// Scans the whole list, so the points need not be sorted. Only a strictly smaller distance
// replaces the best one, so the earlier point wins a tie: orders 1 and 2 with x = 1.5 give index
// 0. An empty list gives -1.
int FindNearestOrderIndex(const std::vector<OrderPoint>& points, double x)
{
    int best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double distance = std::fabs(double(points[i].first) - x);
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
            if (distance == 0.0)
                break;
        }
    }
    return best;
}

// Picks indices spread evenly over the z range, not over the index, and expects z to run in one
// direction. The result is ascending and contains both ends. For z = 0, 1, ... 10 and maxCount = 3
// the step is 5 and the result is 0, 5, 10.
std::vector<int> ThinByZ(const std::vector<double>& z, int maxCount)
{
    const int n = int(z.size());
    std::vector<int> kept;
    if (n == 0)
        return kept;
    if (n <= maxCount || n < 3) {
        kept.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            kept[size_t(i)] = i;
        return kept;
    }
    // One slot is kept for each end, so fewer than two slots still keep both.
    const double z0 = z.front();
    const double zL = z.back();
    const double step = std::fabs(zL - z0) / double(std::max(maxCount, 2) - 1);
    const bool ascending = zL > z0;
    double grid = z0;
    // When the ends differ, an inner point that already has the last z can use up the last step,
    // and the end is added after it. That is why there is room for one more than maxCount.
    kept.reserve(size_t(std::min(n, maxCount + 1)));
    kept.push_back(0);
    for (int j = 1; j <= n - 2; ++j) {
        const double value = z[size_t(j)];
        if (ascending ? value >= grid + step : value <= grid - step) {
            kept.push_back(j);
            // The grid moves on by one step and not to the value just kept, so uneven spacing does
            // not add up to a drift along the axis.
            grid = ascending ? grid + step : grid - step;
        }
    }
    if (kept.back() != n - 1)
        kept.push_back(n - 1);
    return kept;
}

// fmod keeps the sign of its input, so a negative rest is moved up by one turn: -90 gives 270, and
// 370 gives 10. DBL_MAX, the mark for a missing phase, is returned as it is.
double NormalizePhase360(double phase)
{
    if (phase >= DBL_MAX)
        return DBL_MAX;
    double rest = std::fmod(phase, 360.0);
    if (rest < 0.0)
        rest += 360.0;
    return rest;
}

void SetNormalizedPhase(double& stored, float phase)
{
    stored = NormalizePhase360(double(phase));
}

// ---------------------------------------------------------------------------

CRecOrdA::CRecOrdA(const RecIndexItem& item, CBuffer_OrdA* buffer, COrdARecVector* vector)
    : CDynRec(item, buffer, vector), m_buffer(buffer), m_vector(vector)
{
    if (buffer)
        m_currentUnit = buffer->GetCurrentCellUnit();
    // Both providers exist from here on, and LoadLines relies on that by using them without a
    // test.
    m_amplitude = std::make_unique<CProviderOrdAAmplitude>(this);
    m_phase = std::make_unique<CProviderOrdAPhase>(this);
}

CRecOrdA::~CRecOrdA() = default;

UnitDesc CRecOrdA::GetCurrentUnit()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_currentUnit;
}

bool CRecOrdA::GetAmplitudeProvider(CProviderOrdAAmplitude*& provider)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_amplitude)
        m_amplitude = std::make_unique<CProviderOrdAAmplitude>(this);
    // The record keeps ownership, so the pointer handed out is valid only as long as the record
    // lives.
    provider = m_amplitude.get();
    return provider != nullptr;
}

bool CRecOrdA::GetPhaseProvider(CProviderOrdAPhase*& provider)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_phase)
        m_phase = std::make_unique<CProviderOrdAPhase>(this);
    provider = m_phase.get();
    return provider != nullptr;
}

// Fills both providers from one read, so amplitude and phase come from the same payload. Each
// failure returns before SetMemory, which leaves the points loaded earlier in place.
bool CRecOrdA::LoadLines()
{
    if (!Cell || !Cell->GetDb())
        return false;
    FILETIME time{};
    DynRecordHeader header;
    unsigned char* payload = nullptr;
    int length = 0;
    int form = 0;
    if (!Cell->GetDb()->ReadDynRecordData(Cell, Header.Id, time, header, payload, length, form))
        return false;
    // The payload is a malloc block that belongs to this method after the read; the guard frees it
    // on every way out.
    const std::unique_ptr<unsigned char, decltype(&std::free)> guard(payload, &std::free);
    if (!payload || length < 0)
        return false;
    // The item count is what the read holds, never the header's claim.
    const int count = length / kItemSize;

    UnitDesc source;
    Cell->GetUnit(source, 0);
    // Without a buffer the values stay in the cell's unit, as RMS and with phase type 1.
    const UnitDesc target = m_buffer ? m_buffer->GetViewUnit() : source;
    const int detector = m_buffer ? m_buffer->GetDetectType() : 1;
    const int phaseType = m_buffer ? m_buffer->GetPhaseType() : 1;

    double factor = 1.0;
    double offset = 0.0;
    int steps = 0;
    bool convert = false;
    // Equal units still pass through here when the detector is not 1, because the detector factor
    // has to be applied. A positive steps value counts integrations and a negative one
    // differentiations, and the switch below handles up to two of either.
    if (!(source.IsEqual(target) && detector == 1) && GetUnitConversionEx(source, target, factor, offset, steps) &&
        steps >= -2 && steps <= 2) {
        convert = true;
        factor *= DetectorFactor(detector);
    }
    // Integration uses the machine speed with its tacho factor; 0 stays 0.
    const double speedHz = GetRecordSpeed(Cell, Header);
    const double speed = speedHz > 0.0 && speedHz < DBL_MAX ? speedHz : 0.0;

    // At least one element is requested, because malloc may return null for zero bytes and an
    // empty record would then look like a lack of memory. On success the blocks go to the
    // providers through SetMemory and are not freed here.
    auto* amplitudes = static_cast<OrderPoint*>(std::malloc(size_t(std::max(count, 1)) * sizeof(OrderPoint)));
    auto* phases = static_cast<OrderPoint*>(std::malloc(size_t(std::max(count, 1)) * sizeof(OrderPoint)));
    if (!amplitudes || !phases) {
        std::free(amplitudes);
        std::free(phases);
        return false;
    }
    // This start value means that no usable amplitude was found; GetRangeY turns it into 0.
    float largest = -FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const unsigned char* item = payload + size_t(i) * kItemSize;
        const float order = ReadFloatLE(item + kOffsetOrder);
        double amplitude = ReadFloatLE(item + kOffsetAmplitude);
        const float storedPhase = ReadFloatLE(item + kOffsetPhase);
        // The missing mark is widened with the type, since the tests below compare against
        // DBL_MAX, which a plain conversion of FLT_MAX would not reach.
        double phase = storedPhase >= FLT_MAX ? DBL_MAX : double(storedPhase);
        if (convert) {
            // Angular frequency of this order: order 2 at 50 Hz is 100 Hz, so omega is about 628.3
            // per second.
            const double omega = 2.0 * kPi * double(order) * speed;
            switch (steps) {
            // Each differentiation multiplies by omega and turns the phase forward by 90 degrees,
            // each integration divides and turns it back. A phase of 300 after one differentiation
            // is 390, which is normalized to 30.
            case -2:
                amplitude = amplitude * omega * omega * factor;
                phase = phase < DBL_MAX ? NormalizePhase360(phase + 180.0) : phase;
                break;
            case -1:
                amplitude = amplitude * omega * factor;
                phase = phase < DBL_MAX ? NormalizePhase360(phase + 90.0) : phase;
                break;
            case 1:
                // omega is 0 for order 0 or an unknown speed. The amplitude is then set to 0
                // because the division has no usable result.
                amplitude = omega > 0.0 ? amplitude * factor / omega : 0.0;
                phase = phase < DBL_MAX ? NormalizePhase360(phase - 90.0) : phase;
                break;
            case 2:
                amplitude = omega > 0.0 ? amplitude * factor / (omega * omega) : 0.0;
                phase = phase < DBL_MAX ? NormalizePhase360(phase - 180.0) : phase;
                break;
            default:
                // Only the plain conversion between units uses the offset; a value that is
                // integrated or differentiated is just scaled.
                amplitude = amplitude * factor + offset;
                break;
            }
        }
        const float narrowed = DoubleToFloat(amplitude);
        amplitudes[i] = {order, narrowed};
        // A value at FLT_MAX stays among the points but does not count for the maximum, or it
        // would set the whole Y axis.
        if (narrowed < FLT_MAX)
            largest = std::max(largest, narrowed);
        // The phase type is applied last, after the turns above: a phase shifted to 270 is stored
        // as -90 for type 2.
        phases[i] = {order, DoubleToFloat(PhaseByType(phase, phaseType))};
    }
    m_amplitude->SetMemory(amplitudes, count * int(sizeof(OrderPoint)));
    // Remembers the detector these points were made with. NeedsReload compares it with the view,
    // so it must be set together with the points; the same holds for the phase type and the unit
    // below.
    m_amplitude->SetLoaded(largest, detector);
    m_phase->SetMemory(phases, count * int(sizeof(OrderPoint)));
    m_phase->SetLoaded(phaseType);
    std::lock_guard<std::mutex> lock(m_lock);
    m_currentUnit = target;
    return true;
}

// ---------------------------------------------------------------------------

CProvideOrdALine::CProvideOrdALine(CRecOrdA* record) : m_record(record) {}

CProvideOrdALine::~CProvideOrdALine()
{
    FreeLabels();
}

CBuffer_OrdA* CProvideOrdALine::GetBuffer() const { return m_record ? m_record->GetOrdABuffer() : nullptr; }

bool CProvideOrdALine::LoadMemory() { return m_record && m_record->LoadLines(); }

int CProvideOrdALine::GetKind() { return 3; }

// CopyMemory hands out a malloc block that is freed here once its content is in the vector. The
// caller can then use the points while the line is loaded again or freed. The size is in bytes,
// and no points is still a success.
bool CProvideOrdALine::CopyPoints(std::vector<OrderPoint>& points)
{
    points.clear();
    void* block = nullptr;
    int size = 0;
    if (!CopyMemory(block, size))
        return false;
    const size_t count = size_t(std::max(size, 0)) / sizeof(OrderPoint);
    points.resize(count);
    if (count)
        std::memcpy(static_cast<void*>(points.data()), block, count * sizeof(OrderPoint));
    std::free(block);
    return true;
}

// Points that are held but no longer fit the view settings are loaded again before the copy. This
// is why the methods below call it each time and do not keep points themselves.
bool CProvideOrdALine::GetOrderPoints(std::vector<OrderPoint>& points)
{
    points.clear();
    if (!m_record)
        return false;
    if (HoldsMemory() && NeedsReload() && !m_record->LoadLines())
        return false;
    return CopyPoints(points);
}

bool CProvideOrdALine::GetRangeX(CScale& scale)
{
    std::vector<OrderPoint> points;
    if (!GetOrderPoints(points))
        return false;
    float largest = 0.0f;
    for (const OrderPoint& point : points)
        largest = std::max(largest, point.first);
    scale.min = 0.0;
    // The extra 1 keeps the last order off the edge of the plot: orders up to 10 give 0 to 11, and
    // a line without points gives 0 to 1.
    scale.max = double(largest) + 1.0;
    return true;
}

// Moves x onto the nearest order and passes scale through unchanged. Without points x keeps its
// value.
CScale& CProvideOrdALine::SnapX(CScale& scale, double& x)
{
    std::vector<OrderPoint> points;
    GetOrderPoints(points);
    const int nearest = FindNearestOrderIndex(points, x);
    if (nearest >= 0)
        x = points[size_t(nearest)].first;
    return scale;
}

// The three results are written only on success, so the caller's values survive a line without
// points.
bool CProvideOrdALine::FindNearestOrder(double x, double& order, double& value, int& index)
{
    std::vector<OrderPoint> points;
    GetOrderPoints(points);
    const int nearest = FindNearestOrderIndex(points, x);
    if (nearest < 0)
        return false;
    order = points[size_t(nearest)].first;
    value = points[size_t(nearest)].second;
    index = nearest;
    return true;
}

// Goes one point back from the nearest one, not to the nearest order below x: orders 1, 2, 3 and x
// = 2.8 give 2, and x = 2.2 gives 1. At the first point or without points x comes back unchanged.
double CProvideOrdALine::SnapToPreviousOrder(double x)
{
    std::vector<OrderPoint> points;
    GetOrderPoints(points);
    const int nearest = FindNearestOrderIndex(points, x);
    return nearest > 0 ? double(points[size_t(nearest - 1)].first) : x;
}

double CProvideOrdALine::SnapToNextOrder(double x)
{
    std::vector<OrderPoint> points;
    GetOrderPoints(points);
    const int nearest = FindNearestOrderIndex(points, x);
    // Mirrors SnapToPreviousOrder: x = 2.2 among the orders 1, 2, 3 gives 3, and at the last point
    // x stays.
    return nearest >= 0 && nearest + 1 < int(points.size()) ? double(points[size_t(nearest + 1)].first) : x;
}

void CProvideOrdALine::GetUnitTextX(QString& text) { text = g_strUnits.xOrd; }

void CProvideOrdALine::GetLegendText(QString& text)
{
    text.clear();
    if (!m_record)
        return;
    bool undefined = false;
    const double speedHz = GetRecordSpeed(m_record->Cell, m_record->Header, &undefined);
    // The legend stays empty when the speed is unknown, so no number is shown that was not
    // measured.
    if (undefined || speedHz >= DBL_MAX)
        return;
    const UnitDesc speedUnit = GetUserSettings().Speed;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), speedUnit, factor, offset))
        return;
    // The speed is held in Hz and converted for display: 25 Hz with a factor of 60 reads as 1500.
    text = g_strUnits.SpeedShort + QLatin1Char(' ') + FormatNumber(speedHz * factor + offset, 4) +
           GetUnitText(speedUnit);
}

bool CProvideOrdALine::GetZValue(double& z)
{
    if (!m_record)
        return false;
    CBuffer_OrdA* buffer = GetBuffer();
    // With a single vector the records differ by their own z value. With two or more, the lines
    // come from different vectors and are placed by the position of their cell.
    if (!buffer || buffer->GetVectorCount() < 2 || !m_record->Owner)
        z = GetRecordZValue(m_record);
    else
        z = m_record->Owner->GetCellPosition();
    return true;
}

void CProvideOrdALine::GetInfoText(QString& text)
{
    text.clear();
    CBuffer_OrdA* buffer = GetBuffer();
    CDataCell* cell = GetCell();
    if (!m_record)
        return;
    // The path is needed only when several vectors are shown, since the records of one vector need
    // not be told apart by cell.
    if (buffer && buffer->GetVectorCount() >= 2 && cell) {
        const CBranch* point = FindCellMeasPoint(cell);
        if (point)
            text = point->Name + QLatin1Char('\\') + cell->GetPathFrom(point);
        else
            text = cell->Name;
        text += QStringLiteral(";   ");
    }
    // Without a buffer the axis kind is unknown and the record's time is used.
    switch (buffer ? buffer->GetZAxisKind() : kZAxisTime) {
    case kZAxisOrdinal:
        // Ordinal counts from 0, the text from 1.
        text += FormatInteger(m_record->Ordinal + 1);
        break;
    case kZAxisSpeed: {
        const double speed = GetRecordSpeed(cell, m_record->Header);
        if (speed > 0.0 && speed < DBL_MAX)
            text += FormatNumber(speed, 4) + QLatin1Char(' ') + GetUnitText(UnitDesc(UR_Hz, UP_None));
        break;
    }
    default:
        text += FormatFileTimeMs(TimestampToFileTime(m_record->Header.Time));
        break;
    }
}

void CProvideOrdALine::GetStackText(QString& text)
{
    text.clear();
    CBuffer_OrdA* buffer = GetBuffer();
    // Only the stacked view uses this text; in other views it stays empty.
    if (!m_record || !buffer || buffer->GetViewType() != kOrdAViewStacked)
        return;
    const QString time = FormatFileTimeMs(TimestampToFileTime(m_record->Header.Time));
    if (buffer->GetVectorCount() < 2 || !GetCell())
        text = time;
    else
        text = GetCell()->GetPath(true) + QStringLiteral("   ") + time;
}

double CProvideOrdALine::GetValueAtCursor(ICCursor* cursor)
{
    return cursor ? GetValueAtX(cursor->GetX()) : 0.0;
}

CDataCell* CProvideOrdALine::GetCell() { return m_record ? m_record->Cell : nullptr; }

bool CProvideOrdALine::IsCurrentRecord()
{
    CBuffer_OrdA* buffer = GetBuffer();
    return buffer && m_record && buffer->GetCurrentRecord() == m_record;
}

int CProvideOrdALine::GetLabelKind() { return 0; }

bool CProvideOrdALine::MakeCurrent()
{
    CBuffer_OrdA* buffer = GetBuffer();
    return buffer && buffer->MakeRecordCurrent(m_record);
}

bool CProvideOrdALine::GetConfirmTime(double& time)
{
    CDataCell* cell = GetCell();
    if (!cell)
        return false;
    TimeValue confirmed = 0.0;
    // The negated comparison also rejects NaN, which a test for <= 0 would let through. time is
    // written only when the confirm time is usable.
    if (!cell->QueryConfirmTime(confirmed) || !(confirmed > 0.0) || confirmed >= DBL_MAX)
        return false;
    time = confirmed;
    return true;
}

bool CProvideOrdALine::SaveLabelsAgain() { return SaveLabels(); }

// ---------------------------------------------------------------------------

void CProviderOrdAmplitude::SetLoaded(float maxAmplitude, int detector)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_maxAmplitude = maxAmplitude;
    m_detector = detector;
}

// The points are stale when the unit or the detector differs from the view. Without a buffer there
// is nothing to compare with and they count as current.
bool CProviderOrdAmplitude::NeedsReload()
{
    CBuffer_OrdA* buffer = GetBuffer();
    if (!buffer || !m_record)
        return false;
    int detector = 0;
    {
        // The detector is copied inside this small block, so m_stateLock is free again before
        // GetCurrentUnit takes the record's own lock.
        std::lock_guard<std::mutex> guard(m_stateLock);
        detector = m_detector;
    }
    return !m_record->GetCurrentUnit().IsEqual(buffer->GetViewUnit()) || detector != buffer->GetDetectType();
}

// Tries the cheapest source that fits. Current points supply their loaded maximum; otherwise the
// maximum in the record header is converted, which needs no load; only if that cannot be used are
// the lines read.
bool CProviderOrdAmplitude::GetRangeY(CScale& scale)
{
    CBuffer_OrdA* buffer = GetBuffer();
    if (!m_record || !buffer)
        return false;
    const int detector = buffer->GetDetectType();
    float largest = -FLT_MAX;
    auto loadedLargest = [&] {
        std::lock_guard<std::mutex> guard(m_stateLock);
        return m_maxAmplitude;
    };
    if (HoldsMemory() && !NeedsReload()) {
        largest = loadedLargest();
    } else {
        UnitDesc source;
        if (m_record->Cell)
            m_record->Cell->GetUnit(source, 0);
        double factor = 1.0;
        double offset = 0.0;
        const double max1 = m_record->Header.Header.Max1;
        if (m_record->Cell && GetUnitConversion(source, buffer->GetViewUnit(), factor, offset) && max1 > 0.0) {
            scale.min = 0.0;
            // The header maximum is scaled like the RMS amplitudes: 10 with detector 2 and a unit
            // factor of 1 gives 14.14.
            scale.max = max1 * DetectorFactor(detector) * factor + offset;
            return true;
        }
        if (!m_record->LoadLines())
            return false;
        largest = loadedLargest();
    }
    scale.min = 0.0;
    scale.max = largest > -FLT_MAX ? double(largest) : 0.0;
    return true;
}

void CProviderOrdAmplitude::GetUnitTextY(QString& text)
{
    text = m_record ? GetUnitText(m_record->GetCurrentUnit()) : QString();
    int detector = 0;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        detector = m_detector;
    }
    // With no detector remembered, the view's setting names the scale. Detectors other than 1 to 3
    // add no name to the unit.
    if (detector == 0 && GetBuffer())
        detector = GetBuffer()->GetDetectType();
    const QString name = detector == 1   ? g_strCommon.RMS
                         : detector == 2 ? g_strCommon.ZeroPeak
                         : detector == 3 ? g_strCommon.PeakPeak
                                         : QString();
    if (!name.isEmpty())
        text += QStringLiteral(" (") + name + QLatin1Char(')');
}

double CProviderOrdAmplitude::GetValueAtX(double x)
{
    std::vector<OrderPoint> points;
    GetOrderPoints(points);
    // The comparison below is exact, which works for an x taken from SnapX because both sides
    // widen the same stored float. An x of 1.5 between the orders 1 and 2 gives 0.
    const int nearest = FindNearestOrderIndex(points, x);
    // Between orders there is no amplitude.
    return nearest >= 0 && double(points[size_t(nearest)].first) == x ? double(points[size_t(nearest)].second)
                                                                       : 0.0;
}

int CProviderOrdAmplitude::GetLabelKind() { return 1; }

void CProviderOrdPhase::SetLoaded(int phaseType)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_phaseType = phaseType;
}

int CProviderOrdPhase::GetLoadedPhaseType()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_phaseType;
}

bool CProviderOrdPhase::NeedsReload()
{
    CBuffer_OrdA* buffer = GetBuffer();
    return buffer && GetLoadedPhaseType() != buffer->GetPhaseType();
}

// The phase axis is fixed by the phase type, so no points have to be loaded. The type of the view
// goes first, and the loaded one serves only when there is no buffer.
bool CProviderOrdPhase::GetRangeY(CScale& scale)
{
    CBuffer_OrdA* buffer = GetBuffer();
    const int type = buffer ? buffer->GetPhaseType() : GetLoadedPhaseType();
    scale.min = type == 2 ? -180.0 : 0.0;
    scale.max = type == 2 ? 180.0 : 360.0;
    return true;
}

void CProviderOrdPhase::GetUnitTextY(QString& text) { text = QString(QChar(0x00B0)); }

double CProviderOrdPhase::GetValueAtX(double x)
{
    std::vector<OrderPoint> points;
    GetOrderPoints(points);
    const int nearest = FindNearestOrderIndex(points, x);
    // Unlike the amplitude, the phase of the nearest order is returned however far away x is; 0 is
    // returned only without points or when that phase is 0.
    return nearest >= 0 ? double(points[size_t(nearest)].second) : 0.0;
}

int CProviderOrdPhase::GetLabelKind() { return 2; }

// ---------------------------------------------------------------------------

CBuffer_OrdA::CBuffer_OrdA(I_Db* db, GraphParams* params, const std::atomic<int32_t>* cancelFlag, ICCursor* cursor)
    : CBuffer_Dyn(db, params, cancelFlag), m_cursor(cursor), m_trend(std::make_unique<CBufferTrendGenData>(this))
{
}

CBuffer_OrdA::~CBuffer_OrdA() = default;

// Takes the view's type if it is in the valid range, then the user's setting, then the amplitude
// view, so callers always get a type the switch in ReloadShown can handle.
int CBuffer_OrdA::GetViewType()
{
    const GraphView* view = GetView();
    const int type = view ? view->ViewType : 0;
    if (type >= kOrdAViewAmplitude && type <= kOrdAViewStacked)
        return type;
    const int user = GetUserSettings().OrdaViewType;
    return user >= kOrdAViewAmplitude && user <= kOrdAViewStacked ? user : kOrdAViewAmplitude;
}

int CBuffer_OrdA::GetDetectType()
{
    const GraphView* view = GetView();
    const int type = view ? view->ViewDetectTp : 0;
    return type >= 1 && type <= 7 ? type : GetUserSettings().DetectType;
}

int CBuffer_OrdA::GetPhaseType()
{
    const GraphView* view = GetView();
    const int type = view ? view->PhaseType : 0;
    if (type == 1 || type == 2)
        return type;
    return GetUserSettings().PhaseType == 2 ? 2 : 1;
}

bool CBuffer_OrdA::IsRecordListMode() { return m_thinned; }

bool CBuffer_OrdA::IsStackedView() { return GetViewType() == kOrdAViewStacked; }

bool CBuffer_OrdA::ReloadShown()
{
    // Cleared before each reload, because only the waterfall path sets it again and a change of
    // view would otherwise keep the old state.
    m_thinned = false;
    SetShown({});
    switch (GetViewType()) {
    case kOrdAViewTrend: {
        std::lock_guard<std::recursive_mutex> lock(GetLock());
        std::vector<CDynRec*> shown;
        CRecVectorBase* vector = GetCurrentVector();
        if (vector && vector->EnsureLoaded()) {
            const int count = vector->GetCount();
            for (int i = 0; i < count; ++i) {
                if (IsCancelled()) {
                    // A cancelled reload still publishes the records collected so far and reports
                    // false, so the caller can tell a partial list from a full one.
                    SetShown(std::move(shown));
                    return false;
                }
                CDynRec* record = nullptr;
                if (vector->GetRecord(i, record) && record)
                    shown.push_back(record);
            }
        }
        SetShown(std::move(shown));
        return true;
    }
    case kOrdAViewWaterfall:
    case kOrdAViewWaterfall2:
        return ReloadShownWaterfall();
    case kOrdAViewStacked:
        return ReloadShownStacked(true);
    default:
        return ReloadShownStacked(false);
    }
}

// Works in two ways. With two or more vectors it shows the current record of each; with one it
// shows that vector's records, thinned when there are more than the user's limit.
bool CBuffer_OrdA::ReloadShownWaterfall()
{
    std::lock_guard<std::recursive_mutex> lock(GetLock());
    std::vector<CDynRec*> shown;
    const int vectors = GetVectorCount();
    if (vectors >= 2) {
        for (int v = 0; v < vectors; ++v) {
            if (IsCancelled()) {
                SetShown(std::move(shown));
                return false;
            }
            CRecVectorBase* vector = GetRecVectorBase(v);
            CDynRec* record = nullptr;
            // The index is tested against the count because a vector can be loaded and still hold
            // no record; such a vector adds no line.
            if (vector && vector->EnsureLoaded() && vector->GetCurrentIndex() < vector->GetCount() &&
                vector->GetRecord(vector->GetCurrentIndex(), record) && record)
                shown.push_back(record);
        }
        SetShown(std::move(shown));
        return true;
    }
    CRecVectorBase* vector = GetCurrentVector();
    if (!vector || !vector->EnsureLoaded()) {
        SetShown({});
        return true;
    }
    // Held until the end, so that the count, the current record and the picked indices keep
    // describing the same list. It is taken after the buffer's own lock.
    std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
    const int n = vector->GetCount();
    const int maxCount = GetUserSettings().WaterfallMaxGraphCnt;
    CDynRec* current = vector->GetCurrentRecord();
    std::vector<int> picked;
    if (n > maxCount && current) {
        m_thinned = true;
        std::vector<double> z(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            CDynRec* record = nullptr;
            // Only headers are needed: z comes from the index item.
            z[size_t(i)] = vector->GetRecord(i, record) && record ? GetRecordZValue(record) : 0.0;
        }
        picked = ThinByZ(z, maxCount);
    } else {
        picked.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            picked[size_t(i)] = i;
    }
    for (int index : picked) {
        if (IsCancelled()) {
            SetShown(std::move(shown));
            return false;
        }
        CDynRec* record = nullptr;
        if (vector->GetRecord(index, record) && record)
            shown.push_back(record);
    }
    if (m_thinned && current && std::find(shown.begin(), shown.end(), current) == shown.end() && !shown.empty()) {
        // The current record was thinned away: the nearest shown one takes over.
        const double z = GetRecordZValue(current);
        CDynRec* nearest = shown.front();
        double best = std::fabs(GetRecordZValue(nearest) - z);
        // With a current z of 7 and shown records at 0, 5 and 10, the one at 5 wins by a distance
        // of 2 against 3. On a tie the earlier record stays.
        for (CDynRec* record : shown) {
            const double distance = std::fabs(GetRecordZValue(record) - z);
            if (distance < best) {
                best = distance;
                nearest = record;
            }
        }
        // Without this step no shown line would answer true in IsCurrentRecord.
        vector->SetCurrentRecord(nearest);
    }
    SetShown(std::move(shown));
    return true;
}

CProviderOrdAAmplitude* CBuffer_OrdA::GetCurrentAmplitudeLine()
{
    CRecOrdA* record = GetCurrentRecord();
    CProviderOrdAAmplitude* line = nullptr;
    return record && record->GetAmplitudeProvider(line) ? line : nullptr;
}

bool CBuffer_OrdA::GetAmplitudeLines(std::vector<IProviderOrdALine*>& lines)
{
    lines.clear();
    for (CRecOrdA* record : GetShown()) {
        CProviderOrdAAmplitude* line = nullptr;
        if (record && record->GetAmplitudeProvider(line))
            lines.push_back(line);
    }
    return !lines.empty();
}

// Gives null in every view type other than the one with phase, so a caller can use the result to
// decide whether a phase plot is needed.
CProviderOrdAPhase* CBuffer_OrdA::GetPhaseLine()
{
    if (GetViewType() != kOrdAViewWithPhase)
        return nullptr;
    CRecOrdA* record = GetCurrentRecord();
    CProviderOrdAPhase* line = nullptr;
    return record && record->GetPhaseProvider(line) ? line : nullptr;
}

bool CBuffer_OrdA::GetTrendProviders(std::vector<IProviderTrend*>& providers)
{
    providers.clear();
    // The view type is tested first, so the trend buffer is not asked in the other views.
    return GetViewType() == kOrdAViewTrend && m_trend->GetShownProviders(providers);
}

void CBuffer_OrdA::FreeTrendData()
{
    std::vector<IProviderTrend*> providers;
    if (!m_trend->GetShownProviders(providers))
        return;
    for (IProviderTrend* provider : providers) {
        if (provider)
            provider->FreeMemory();
    }
}

void CBuffer_OrdA::SetDisplayLabel(int mode)
{
    if (GraphView* view = GetView())
        view->DisplayLabel = mode >= 0 && mode <= 6 ? mode : 0;
}

int CBuffer_OrdA::GetDisplayLabel()
{
    const GraphView* view = GetView();
    const int mode = view ? view->DisplayLabel : 0;
    return mode >= 2 && mode <= 6 ? mode : 0;
}

bool CBuffer_OrdA::HasMultipleRecords()
{
    // Several vectors settle the answer at once, without loading any records.
    if (GetVectorCount() >= 2)
        return true;
    CRecVectorBase* vector = GetCurrentVector();
    return vector && vector->EnsureLoaded() && vector->GetCount() >= 2;
}

bool CBuffer_OrdA::MakeRecordCurrent(CRecOrdA* record)
{
    if (!record || !record->GetVector())
        return false;
    // Vector and record change under one lock, so code holding it does not meet the new vector
    // with its old current record. The vector goes first because the record is looked up within
    // it.
    std::lock_guard<std::recursive_mutex> lock(GetLock());
    SetCurrentVector(record->GetVector());
    return record->GetVector()->SetCurrentRecord(record);
}

// The trend of the value at the bound cursor over the shown records.

int CBuffer_OrdA::GetTrendCount()
{
    return m_cursor && (m_cursor->GetType() == 0 || m_cursor->GetType() == 1) ? 1 : 0;
}

// Builds one value for each shown record that has an amplitude line, in the order shown, with the
// record's time and its amplitude at the cursor.
bool CBuffer_OrdA::GetTrendData(int index, std::vector<StatValue>& records)
{
    records.clear();
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_cursor);
    if (!cursor || cursor->GetType() >= 2)
        return false;
    // A cursor of type 0 stands for order 1; type 1 uses its own position.
    const double x = cursor->GetType() == 0 ? 1.0 : cursor->GetX();
    const std::vector<CRecOrdA*> shown = GetShown();
    records.reserve(shown.size());
    for (CRecOrdA* record : shown) {
        if (IsCancelled()) {
            // Unlike the reload of the shown records, a cancelled trend is thrown away, so no
            // shortened curve is passed on.
            records.clear();
            return false;
        }
        StatValue value = MakeGeneratorRecord();
        CProviderOrdAAmplitude* line = nullptr;
        if (!record || !record->GetAmplitudeProvider(line))
            continue;
        value.Time = int64_t(FileTimeToTicks(TimestampToFileTime(record->Header.Time)));
        // A record without a point exactly at x stays in the trend with the value 0.
        value.Value = line->GetValueAtX(x);
        records.push_back(value);
    }
    // An index outside the available trends selects none. As GetTrendCount gives at most 1, only
    // index 0 can be selected.
    m_trend->SetCurrentIndex(index >= 0 && index < GetTrendCount() ? index : -1);
    return true;
}

// The trend values come from amplitude lines that are loaded in the view unit, so that unit
// applies to them too.
void CBuffer_OrdA::GetTrendUnit(UnitDesc& unit) { unit = GetViewUnit(); }

QString CBuffer_OrdA::GetTrendName(int)
{
    if (!m_cursor || m_cursor->GetType() >= 2 || GetShownRecords().empty())
        return QString();
    return g_strCommon.FreqShort + QStringLiteral(": 1") + g_strUnits.xOrd;
}

QString CBuffer_OrdA::GetTrendValuePrefix(int) { return QString(); }
