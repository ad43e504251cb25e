/*
 * Loads a stored time waveform into a float block in the view's unit and answers range, cursor and
 * legend questions from it. LoadData reads and converts the samples; GetValues reloads them when
 * the view unit has changed and hands out a copy, on which the cursor, RMS and value methods work.
 * Positions in ms become sample indexes through GetSampleSpan for ranges and GetSampleAtX for
 * single points, so these two decide which samples count. Failures end in false, 0 or DBL_MAX,
 * depending on the method.
 */
#include "lines/TimeRec.h"

#include "calc/BandValues.h"
#include "calc/Scale.h"
#include "calc/SpecCalc.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "graph/Cursors.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Within this fraction of a step a position counts as the sample itself.
constexpr double kSnapFraction = 0.05;

// Delta cursors read from their place to place + span (ms).
double CursorSpan(ICCursor* cursor)
{
    // Other cursors, and a null pointer, get a span of 0, which leaves a single position to look
    // up.
    auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
    return dynamic ? dynamic->m_span : 0.0;
}

} // namespace

int GetTimeViewType(const GraphView* view)
{
    // The user setting is returned unchecked, so callers can still get a value outside 1 to 3.
    const int type = view ? view->ViewType : 0;
    return type >= kTimeViewCurrent && type <= kTimeViewStacked ? type : GetUserSettings().TimeViewType;
}

bool GetSampleSpan(double x1, double x2, double step, int count, int& first, int& last)
{
    first = 0;
    last = -1;
    // A NaN step passes this test and is caught by the isfinite test below.
    if (count <= 0 || !(step != 0.0))
        return false;
    if (x1 > x2)
        std::swap(x1, x2);
    const double q1 = x1 / step;
    const double q2 = x2 / step;
    if (!std::isfinite(q1) || !std::isfinite(q2))
        return false;
    // The start rounds up and the end rounds down unless within the snap fraction. With a step of
    // 0.5, x1 = 1.02 is position 2.04 and keeps sample 2, while 1.03 is 2.06 and starts at 3; x2 =
    // 1.98 is 3.96 and ends at 4, while 1.97 ends at 3.
    double i1 = std::trunc(q1);
    if (q1 - i1 > kSnapFraction)
        i1 += 1.0;
    double i2 = std::trunc(q2);
    if (q2 - i2 > 1.0 - kSnapFraction)
        i2 += 1.0;
    // Clamping happens in double, before the casts, so a far position can't overflow int. A span
    // lying between two samples leaves i1 above i2 and is refused.
    i1 = std::max(i1, 0.0);
    i2 = std::min(i2, double(count - 1));
    if (i1 > i2)
        return false;
    first = int(i1);
    last = int(i2);
    return true;
}

double GetSampleAtX(const float* samples, int count, double step, double x)
{
    if (!samples || count <= 0 || step == 0.0)
        return 0.0;
    const double q = x / step;
    // The limit lies below the largest int, so the cast and i + 1 below can't overflow.
    if (!std::isfinite(q) || std::fabs(q) > 2.0e9)
        return 0.0;
    const double whole = std::trunc(q);
    const double r = q - whole;
    const int i = int(whole);
    if (r < kSnapFraction || r > 1.0 - kSnapFraction) {
        const int snapped = r < kSnapFraction ? i : i + 1;
        return snapped >= 0 && snapped < count ? samples[snapped] : 0.0;
    }
    // Position 3.25 between samples 2 and 6 gives 2 + 4 * 0.25 = 3. Past the last sample there is
    // no right neighbour, so the result is 0.
    if (i >= 0 && i <= count - 2)
        return samples[i] + (samples[i + 1] - samples[i]) * r;
    return 0.0;
}

CRecTime::CRecTime(const RecIndexItem& item, CBuffer_Time* buffer, CTimeRecVector* vector)
    : CWaveRec(item, buffer, vector)
{
    // The record owns its line, and the line keeps a plain pointer back to the record.
    m_line = std::make_unique<CTimeRecLine>(this);
}

CRecTime::~CRecTime() = default;

// The conversion is settled before the read, and SetLoaded comes last, so a failure on the way
// leaves the block loaded earlier in place.
bool CRecTime::LoadData()
{
    UnitDesc target;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetLoadConversion(target, factor, offset))
        return false;

    FILETIME time{};
    DynRecordHeader header;
    ValueItem* read = nullptr;
    if (!Cell->GetDb()->ReadTimeRecord(Cell, Header.Id, time, header, read))
        return false;
    // Takes over the array at once, so it is released on the failed allocation too.
    const std::unique_ptr<ValueItem[]> samples(read);
    // The count is what the read delivered, not the cached header's.
    const int count = read ? std::max(header.DataLength, 0) : 0;
    // An empty record still asks for one byte, because malloc(0) may return null and would look
    // like a failed allocation.
    auto* values = static_cast<float*>(std::malloc(count ? size_t(count) * sizeof(float) : 1));
    if (!values)
        return false;
    for (int i = 0; i < count; ++i)
        values[i] = float(samples[size_t(i)].Value * factor + offset);
    // The size is passed in bytes; CopySamples divides it back into a sample count.
    SetLoaded(values, count * int(sizeof(float)), target);
    return true;
}

CTimeRecLine::CTimeRecLine(CRecTime* record) : m_record(record) {}

CTimeRecLine::~CTimeRecLine() = default;

CBuffer_Time* CTimeRecLine::GetBuffer() { return m_record ? m_record->GetTimeBuffer() : nullptr; }

CDataCell* CTimeRecLine::GetRecordCell() { return m_record ? m_record->Cell : nullptr; }

bool CTimeRecLine::LoadMemory()
{
    // The spectrum was computed from the samples about to be replaced, so it goes first.
    ResetSpectrum();
    return m_record && m_record->LoadData();
}

// CopyMemory hands over a block that must be freed here. An empty block is a success with no
// samples, so callers must cope with an empty vector.
bool CTimeRecLine::CopySamples(std::vector<float>& samples)
{
    samples.clear();
    void* block = nullptr;
    int size = 0;
    if (!CopyMemory(block, size))
        return false;
    const size_t count = size_t(size) / sizeof(float);
    samples.resize(count);
    if (count)
        std::memcpy(samples.data(), block, count * sizeof(float));
    std::free(block);
    return true;
}

bool CTimeRecLine::GetValues(std::vector<float>& values)
{
    values.clear();
    if (!m_record)
        return false;
    CBuffer_Time* buffer = GetBuffer();
    // Without a buffer there is no view unit to compare, and the samples keep their current unit.
    // LoadData is called directly here, so the spectrum reset done by LoadMemory has to be
    // repeated.
    if (buffer && !m_record->GetCurrentUnit().IsEqual(buffer->GetViewUnit())) {
        ResetSpectrum();
        if (!m_record->LoadData())
            return false;
    }
    return CopySamples(values);
}

// Appends the lowest and then the highest sample of the span to points, without clearing what is
// there.
bool CTimeRecLine::GetCursorMarks(ICCursor* cursor, std::vector<QPointF>& points)
{
    if (!cursor || cursor->GetType() != 9)
        return false;
    std::vector<float> samples;
    double step = 0.0;
    GetStepX(step);
    if (!GetValues(samples))
        return false;
    const double x = cursor->GetX();
    int first = 0;
    int last = 0;
    if (!GetSampleSpan(x, x + CursorSpan(cursor), step, int(samples.size()), first, last))
        return false;
    const auto begin = samples.begin() + first;
    const auto end = samples.begin() + last + 1;
    // The span holds at least one sample once GetSampleSpan succeeds, so both iterators can be
    // read. Among equal values this picks the first lowest and the last highest.
    const auto [low, high] = std::minmax_element(begin, end);
    points.emplace_back(double(low - samples.begin()) * step, double(*low));
    points.emplace_back(double(high - samples.begin()) * step, double(*high));
    return true;
}

bool CTimeRecLine::GetRmsInRange(double x1, double x2, float& rms)
{
    rms = 0.0f;
    std::vector<float> samples;
    double step = 0.0;
    GetStepX(step);
    if (!GetValues(samples))
        return false;
    int first = 0;
    int last = 0;
    if (!GetSampleSpan(x1, x2, step, int(samples.size()), first, last))
        return false;
    float sum = 0.0f;
    if (!SumSquaresInRange(samples.data(), int(samples.size()), first, last, sum))
        return false;
    // Both ends count: samples 2 to 5 are 4 values, so a sum of 64 gives sqrt(16) = 4.
    rms = float(std::sqrt(double(sum) / double(last - first + 1)));
    return true;
}

void CTimeRecLine::GetLegendText(QString& text) { GetLegendText(text, nullptr); }

void CTimeRecLine::GetLegendText(QString& text, const CScale* shown)
{
    text.clear();
    QString unit;
    GetUnitTextY(unit);
    CScale full;
    const bool hasRange = GetRangeX(full);
    float rms = 0.0f;
    // The zoomed RMS appears only if the shown range differs from the full one; otherwise the same
    // value would stand in the legend twice.
    if (shown && hasRange && (shown->min != full.min || shown->max != full.max) &&
        GetRmsInRange(shown->min, shown->max, rms))
        text = g_strCommon.ZOOMTOT + QLatin1Char(' ') + FormatNumber(rms, 4) + unit;
    if (hasRange && GetRmsInRange(full.min, full.max, rms)) {
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += g_strCommon.TOT + QLatin1Char(' ') + FormatNumber(rms, 4) + unit;
    }
    QString speed;
    // Without a speed the RMS parts already in text remain.
    if (!waveline::GetSpeedLegend(*this, speed))
        return;
    if (!text.isEmpty())
        text += QStringLiteral("; ");
    text += speed;
}

void CTimeRecLine::GetStackText(QString& text) { waveline::GetStackText(*this, kTimeViewStacked, text); }

// Returns 0 when there are no samples as well, so callers can't tell that from a real 0.
double CTimeRecLine::GetValueAtX(double x)
{
    std::vector<float> samples;
    double step = 0.0;
    GetStepX(step);
    if (!GetValues(samples))
        return 0.0;
    return GetSampleAtX(samples.data(), int(samples.size()), step, x);
}

// Types 1 and 7 read the interpolated value at one position. Types 4, 8 and 9 evaluate the samples
// of the cursor's span: RMS, absolute peak and highest minus lowest, so -3 and 5 give 8 for type
// 9.
double CTimeRecLine::GetValueAtCursor(ICCursor* cursor)
{
    if (!cursor)
        return 0.0;
    const int type = cursor->GetType();
    const double x = cursor->GetX();
    if (type == 1 || type == 7)
        return GetValueAtX(x);
    // Other types leave before the samples are copied.
    if (type != 4 && type != 8 && type != 9)
        return 0.0;
    std::vector<float> samples;
    double step = 0.0;
    GetStepX(step);
    if (!GetValues(samples))
        return 0.0;
    int first = 0;
    int last = 0;
    if (!GetSampleSpan(x, x + CursorSpan(cursor), step, int(samples.size()), first, last))
        return 0.0;
    const int count = int(samples.size());
    float value = 0.0f;
    if (type == 4) {
        GetRangeRms(samples.data(), count, first, last, value);
    } else if (type == 8) {
        GetRangeAbsPeak(samples.data(), count, first, last, value);
    } else {
        float low = 0.0f;
        float high = 0.0f;
        if (GetRangeMinMax(samples.data(), count, first, last, low, high))
            value = high - low;
    }
    return value;
}

int CTimeRecLine::GetLabelKind()
{
    CBuffer_Time* buffer = GetBuffer();
    const int type = buffer ? buffer->GetViewType() : GetTimeViewType(nullptr);
    // The range is tested again because the type may come unchecked from the user setting.
    return type >= kTimeViewCurrent && type <= kTimeViewStacked ? 1 : 0;
}

// DBL_MAX stands for an unknown speed, both from GetRecordSpeed and in the result. With a factor
// of 60 and an offset of 0, 25 Hz becomes 1500.
double CTimeRecLine::GetSpeed(const UnitDesc& unit)
{
    if (!m_record)
        return DBL_MAX;
    const double speedHz = GetRecordSpeed(GetRecordCell(), m_record->Header);
    if (speedHz < 0.0 || speedHz >= DBL_MAX)
        return DBL_MAX;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset))
        return DBL_MAX;
    return speedHz * factor + offset;
}

int CBuffer_Time::GetViewType() { return GetTimeViewType(GetView()); }
