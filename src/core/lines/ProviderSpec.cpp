/*
 * Answers what a graph asks of a spectrum record's amplitude and phase lines: values, axis ranges,
 * texts and results at a cursor. Each line holds its values as a block of floats already converted
 * for one view. GetData drops that block when the view no longer matches, has the record load it
 * again and hands out a copy, which the band calculations may change freely. Positions turn into
 * line indexes through GetFirstX and GetStepX, which have to agree on the axis unit. An unknown
 * number is reported as kNoValue or by a false answer, so callers test before they calculate.
 */
#include "lines/RecSpec.h"

#include "calc/BandValues.h"
#include "calc/LimitThresholds.h"
#include "calc/Scale.h"
#include "lines/BufferSpec.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "graph/Cursors.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCellDynamic.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

// Truncation goes towards zero, so a negative v has a negative fraction (-2.3 gives -0.3) and
// RoundedIndex does not move it up for a positive threshold.
double Frac(double v) { return v - std::trunc(v); }

// Index of x by the rounding rule of the band edges: up when the fraction
// passes the threshold.
int RoundedIndex(double q, double threshold) { return int(std::trunc(q)) + (Frac(q) > threshold ? 1 : 0); }

// The result is used as a divisor, so a unit without a row or with a reference of 0 counts as 1.0.
double DbReference(const UnitDesc& unit)
{
    const double reference = unit.row == UR_None ? 1.0 : unit.GetDbReference();
    return reference == 0.0 ? 1.0 : reference;
}

} // namespace

// ---- shared part ------------------------------------------------------------

CProvideSpecLine::CProvideSpecLine(CRecSpec* record) : m_record(record) {}

CProvideSpecLine::~CProvideSpecLine() { DeleteLabels(); }

void CProvideSpecLine::DeleteLabels()
{
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
}

bool CProvideSpecLine::LoadMemory()
{
    // Called under this line's block lock: the view of the last load is used,
    // never the buffer (whose lock must not follow a line's).
    return m_record && m_record->LoadData(m_record->GetLastView());
}

// Values are empty whenever the answer is false. The result is the caller's own copy, which
// BandValueOfLine and InUnit rely on when they turn dB into linear values in place.
bool CProvideSpecLine::GetData(std::vector<float>& values)
{
    values.clear();
    if (!m_record)
        return false;
    const SpecLineView view = m_record->GetLineView();
    // Freeing comes before the HoldsMemory test, because that test is what triggers the load for
    // the new view.
    if (NeedsReload(view))
        FreeMemory();
    if (!HoldsMemory() && !m_record->LoadData(view))
        return false;
    void* block = nullptr;
    int size = 0;
    if (!CopyMemory(block, size))
        return false;
    // CopyMemory reports bytes: a size of 4096 makes 1024 floats.
    values.resize(size_t(size) / sizeof(float));
    if (!values.empty())
        std::memcpy(values.data(), block, values.size() * sizeof(float));
    // The copied block belongs to this method and is released here once its contents are in the
    // vector.
    std::free(block);
    return true;
}

// Units 2 and 4 count per minute and unit 5 in multiples of the speed: a first frequency of 10
// with a speed of 25 gives 600 or 0.4. It fails only without a record, so callers that have
// already passed GetStepX ignore its answer.
bool CProvideSpecLine::GetFirstX(double& x)
{
    x = 0.0;
    if (!m_record)
        return false;
    const int unit = m_record->GetAxisUnit();
    const double f0 = m_record->Header.Header.FirstLineFreq;
    if (unit == 2 || unit == 4) {
        x = f0 * 60.0;
    } else if (unit == 5) {
        const double speed = m_record->GetSpeedHz();
        x = speed > 0.0 && speed < kNoValue ? f0 / speed : 0.0;
    } else {
        x = f0;
    }
    return true;
}

bool CProvideSpecLine::GetStepX(double& step)
{
    step = 0.0;
    if (!m_record)
        return false;
    const int unit = m_record->GetAxisUnit();
    if (unit < 1 || unit > 5)
        return false;
    const double df = m_record->Header.Header.DataStep;
    if (unit == 2 || unit == 4) {
        step = df * 60.0;
    } else if (unit == 5) {
        const double speed = m_record->GetSpeedHz();
        // Without a usable speed the step is 0 and the answer still true, which is why callers
        // that divide by the step test it for 0 first.
        step = speed > 0.0 && speed < kNoValue ? df / speed : 0.0;
    } else {
        step = df;
    }
    return true;
}

bool CProvideSpecLine::GetRangeX(CScale& scale)
{
    double first = 0.0;
    double step = 0.0;
    if (!m_record || !GetStepX(step))
        return false;
    GetFirstX(first);
    // Without data the header's count; with data what the read returned.
    const int n = HoldsMemory() && m_readCount.load() >= 0 ? m_readCount.load() : std::max(0, m_record->Header.Header.DataLength);
    scale.min = first;
    // There is one step fewer than there are lines: 801 lines from 0 with step 0.5 end at 400.
    scale.max = first + (n - 1) * step;
    return true;
}

void CProvideSpecLine::GetUnitTextX(QString& text)
{
    text = m_record ? GetBandUnitText(m_record->GetAxisUnit()) : QString();
}

QString CProvideSpecLine::GetSpeedText()
{
    // Asked in Hz just to learn whether the speed is known. A missing record also ends here, since
    // GetSpeed then answers kNoValue.
    const double speedHz = GetSpeed(UnitDesc(UR_Hz, UP_None));
    if (speedHz >= kNoValue || !m_record)
        return QString();
    UnitDesc speedUnit;
    GetDefaultSpeedUnit(speedUnit);
    const UnitDesc axis = GetFreqUnitDescriptor(m_record->GetAxisUnit());
    const double inSpeed = GetSpeed(speedUnit);
    const QString speedPart = FormatNumber(inSpeed, 4) + GetUnitText(speedUnit);
    // One number is enough when the axis has no unit of its own or already uses the default speed
    // unit. Otherwise the speed in the axis unit comes first and the default unit follows in
    // brackets.
    if (axis.row == UR_None || axis.IsEqual(speedUnit))
        return g_strUnits.SpeedShort + QStringLiteral(" ") + speedPart;
    return g_strUnits.SpeedShort + QStringLiteral(" ") + FormatNumber(GetSpeed(axis), 4) + GetUnitText(axis) +
           QStringLiteral(" (") + speedPart + QStringLiteral(")");
}

void CProvideSpecLine::GetLegendText(QString& text) { text = GetSpeedText(); }

bool CProvideSpecLine::GetZValue(double& z)
{
    z = 0.0;
    if (!m_record)
        return false;
    CBuffer_Spec* buffer = m_record->SpecBuffer;
    // With one cell the records are spread by their own z value. With several, z is the position
    // of the cell, so records sharing a SpecVector share one z.
    if (!buffer || buffer->GetCellCount() < 2)
        z = GetRecordZValue(m_record);
    else
        z = m_record->SpecVector ? m_record->SpecVector->GetCellPosition() : 0;
    return true;
}

void CProvideSpecLine::GetInfoText(QString& text)
{
    text.clear();
    if (!m_record)
        return;
    CBuffer_Spec* buffer = m_record->SpecBuffer;
    CDataCell* cell = m_record->Cell;
    if (buffer && cell && buffer->GetCellCount() >= 2) {
        // The path starts at the measuring point while one machine holds all cells, and at the
        // machine otherwise, so that cells of different machines can be told apart.
        CBranch* anchor = buffer->AllCellsUnderOneMachine() ? GetMeasuringPoint(cell) : GetMachine(cell);
        if (anchor)
            text = anchor->Name + QStringLiteral("\\") + cell->GetPathFrom(anchor) + QStringLiteral(";   ");
        else
            text = cell->Name + QStringLiteral(";   ");
    }
    // A record without a buffer is described by its time.
    switch (buffer ? buffer->GetZAxisKind() : kZAxisTime) {
    case kZAxisOrdinal:
        // Ordinal counts from 0, the text from 1.
        text += QString::number(m_record->Ordinal + 1);
        break;
    case kZAxisSpeed: {
        const int axisUnit = m_record->GetAxisUnit();
        // On axis unit 5 the speed is the unit itself and would read as 1 for each record, so it
        // is given in Hz instead.
        const UnitDesc unit = axisUnit == 5 ? UnitDesc(UR_Hz, UP_None) : GetFreqUnitDescriptor(axisUnit);
        const double speed = GetSpeed(unit);
        // An unknown or zero speed adds nothing, which can leave the text empty or with just the
        // cell part.
        if (speed > 0.0 && speed < kNoValue)
            text += FormatNumber(speed, 4) + QStringLiteral(" ") + GetUnitText(unit);
        break;
    }
    default:
        text += FormatFileTimeMs(TimestampToFileTime(m_record->Header.Time));
        break;
    }
}

void CProvideSpecLine::GetStackText(QString& text)
{
    text.clear();
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    if (!buffer || buffer->GetViewType() != kSpecViewStacked)
        return;
    const QString time = FormatFileTimeMs(TimestampToFileTime(m_record->Header.Time));
    if (buffer->GetCellCount() < 2 || !m_record->Cell)
        text = time;
    else
        text = m_record->Cell->GetPath(true) + QStringLiteral("   ") + time;
}

CDataCell* CProvideSpecLine::GetCell() { return m_record ? m_record->Cell : nullptr; }

bool CProvideSpecLine::GetConfirmTime(double& time)
{
    TimeValue confirmed = 0.0;
    CDataCell* cell = GetCell();
    // The negated comparison also turns away NaN. On a false answer time keeps the value the
    // caller gave it.
    if (!cell || !cell->QueryConfirmTime(confirmed) || !(double(confirmed) > 0.0) || double(confirmed) >= kNoValue)
        return false;
    time = confirmed;
    return true;
}

bool CProvideSpecLine::IsCurrentRecord()
{
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    return buffer && buffer->GetCurrentRecord() == m_record;
}

bool CProvideSpecLine::MakeCurrent()
{
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    return buffer && buffer->MakeRecordCurrent(m_record);
}

// Answers true even without a record or buffer, with a reference of 1.0.
bool CProvideSpecLine::GetDbReference(double& reference)
{
    CBuffer_Spec* buffer = m_record ? m_record->SpecBuffer : nullptr;
    reference = buffer ? DbReference(buffer->GetViewUnit()) : 1.0;
    return true;
}

double CProvideSpecLine::GetSpeed(const UnitDesc& unit)
{
    if (!m_record)
        return kNoValue;
    bool undefined = false;
    const double hz = m_record->GetSpeedHz(&undefined);
    // A speed of 0 is a valid answer here. Callers that divide by it, such as GetOrderAtCursor,
    // have to refuse it themselves.
    if (undefined || hz < 0.0 || hz >= kNoValue)
        return kNoValue;
    double factor = 1.0, offset = 0.0;
    // If the units cannot be converted, the speed comes back in Hz, not as kNoValue.
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset))
        return hz;
    return hz * factor + offset;
}

bool CProvideSpecLine::GetOrderAtCursor(ICCursor* cursor, double& order)
{
    order = kNoValue;
    if (!cursor || !m_record)
        return false;
    const double speed = GetSpeed(UnitDesc(UR_Hz, UP_None));
    if (!(speed > 0.0) || speed >= kNoValue)
        return false;
    double p = cursor->GetX();
    const int unit = m_record->GetAxisUnit();
    // The cursor position is brought from the axis unit to unit 1, the unscaled frequency, before
    // the division. At speed 25, a cursor at 3000 on a per-minute axis becomes 50 and so order 2.
    if (unit < 1 || unit > 5 || !ConvertFrequencyMode(p, unit, speed, 1))
        return false;
    order = p / speed;
    return true;
}

MovableList* CProvideSpecLine::GetLabelList() { return &m_labels; }

double CProvideSpecLine::ValueAtX(double x, double lowFraction, double highFraction)
{
    std::vector<float> values;
    double step = 0.0;
    double first = 0.0;
    if (!GetData(values) || !GetStepX(step) || step == 0.0)
        return 0.0;
    GetFirstX(first);
    const int n = int(values.size());
    const double q = (x - first) / step;
    const double truncated = std::trunc(q);
    // Written as a negation so that NaN is refused too. The limit keeps the conversion to int
    // within its range.
    if (!(std::fabs(truncated) < 2.0e9))
        return 0.0;
    const int i = int(truncated);
    const double phi = q - truncated;
    auto line = [&](int index) { return index >= 0 && index < n ? double(values[size_t(index)]) : 0.0; };
    // A position left of the first line has a negative phi and ends here: q -0.4 truncates to
    // index 0 and yields the first value, q -1.4 to index -1 and yields 0.
    if (phi < lowFraction)
        return line(i);
    if (phi > highFraction)
        return line(i + 1);
    if (i >= 0 && i <= n - 2)
        return line(i) + (line(i + 1) - line(i)) * phi;
    return 0.0;
}

// ---- amplitude ------------------------------------------------------------------

bool CProviderAmplitude::NeedsReload(const SpecLineView& view)
{
    // Unit, detector and y type are already worked into the held values, so a change in any of
    // them calls for a new load. The record must exist, which the callers check beforehand.
    return !m_record->GetCurrentUnit().IsEqual(view.unit) || m_preparedDetector.load() != view.detector ||
           m_preparedY.load() != view.yType;
}

void CProviderAmplitude::StoreAmplitudeData(std::vector<float> values, const SpecLineView& view)
{
    // Starts at the lowest float rather than 0, since dB values may all be negative: a line from
    // -80 to -20 has the maximum -20.
    float largest = -3.4028235e38f;
    for (float v : values)
        largest = std::max(largest, v);
    m_largest.store(largest);
    m_preparedDetector.store(view.detector);
    m_preparedY.store(view.yType);
    m_readCount.store(int(values.size()));
    const int size = int(values.size() * sizeof(float));
    // The extra byte keeps the request above zero, because malloc(0) may return null and an empty
    // spectrum would then look like a failed allocation.
    void* block = std::malloc(size_t(size) + 1);
    if (!block)
        return;
    if (size > 0)
        std::memcpy(block, values.data(), size_t(size));
    // The block is handed over here and must not be freed afterwards in this method.
    SetMemory(block, size);
}

bool CProviderAmplitude::GetValues(std::vector<float>& values) { return GetData(values); }

// Takes the range from the cheapest source that fits: the held values, then the header's limits
// converted to the view, and a full load last.
bool CProviderAmplitude::GetRangeY(CScale& scale)
{
    if (!m_record)
        return false;
    const SpecLineView view = m_record->GetLineView();
    double minimum = 0.0;
    double maximum = 0.0;
    if (HoldsMemory() && !NeedsReload(view)) {
        maximum = m_largest.load();
    } else {
        UnitDesc cellUnit;
        if (m_record->Cell)
            m_record->Cell->GetUnit(cellUnit, 0);
        double factor = 1.0, offset = 0.0;
        const DynRecordHeader& header = m_record->Header.Header;
        // The header serves only with a positive maximum and a known conversion. Otherwise the
        // values themselves have to be read.
        if (GetUnitConversion(cellUnit, view.unit, factor, offset) && header.Max1 > 0.0f) {
            const double k = SpecDetectorFactor(view.detector);
            maximum = header.Max1 * factor * k + offset;
            minimum = header.Min1 * factor * k + offset;
            if (view.yType == 3) {
                const double r = view.unit.row == UR_None ? 1.0 : view.unit.GetDbReference();
                if (r != 0.0) {
                    const double low = minimum / r;
                    // Anything below the reference counts as 0 dB at the lower end. With a
                    // reference of 0.001, limits of 0.0005 and 1 become 0 and 60 dB.
                    minimum = low < 1.0 ? 0.0 : 20.0 * std::log10(low);
                    // A maximum of 0 has no logarithm and stays 0.
                    if (maximum / r != 0.0)
                        maximum = 20.0 * std::log10(std::fabs(maximum / r));
                }
            }
            // The limits can change places in dB: a maximum at a tenth of the reference gives -20
            // while the minimum was set to 0, so the range becomes -20 to 0.
            if (maximum < minimum)
                std::swap(minimum, maximum);
        } else {
            std::vector<float> values;
            // Called for its effect on m_largest, which StoreAmplitudeData sets during the load;
            // the copy itself is not used.
            if (!GetData(values))
                return false;
            minimum = 0.0;
            maximum = m_largest.load();
        }
    }
    const int bandView = m_record->SpecBuffer ? m_record->SpecBuffer->GetBandViewType() : 1;
    double bandMax = 0.0;
    // Raises the top so that a band value higher than the line still fits. bandMax counts only
    // after a true answer, as GetMaxBandValue may leave kNoValue in it.
    if ((bandView == 2 || bandView == 3) && GetMaxBandValue(bandMax) && bandMax > maximum)
        maximum = bandMax;
    scale.min = minimum;
    scale.max = maximum;
    return true;
}

void CProviderAmplitude::GetUnitTextY(QString& text)
{
    text.clear();
    if (!m_record)
        return;
    const SpecLineView view = m_record->GetLineView();
    const UnitDesc unit = m_record->GetCurrentUnit();
    if (view.yType == 3) {
        // All four parts go into one arg call, which fills the places in a single pass, so a
        // percent sign inside the unit text is not taken for another place.
        text = QStringLiteral("%1%2%3%4")
                   .arg(QStringLiteral("dB"), QStringLiteral("/"), FormatNumber(DbReference(unit), 4),
                        GetUnitText(unit));
        return;
    }
    text = GetUnitText(unit);
    switch (view.detector) {
    case 1: text += QStringLiteral(" (") + g_strCommon.RMS + QStringLiteral(")"); break;
    case 2: text += QStringLiteral(" (") + g_strCommon.ZeroPeak + QStringLiteral(")"); break;
    case 3: text += QStringLiteral(" (") + g_strCommon.PeakPeak + QStringLiteral(")"); break;
    default: break;
    }
}

void CProviderAmplitude::GetLegendText(QString& text) { GetLegendTextInRange(text, nullptr); }

// A null range asks for the speed alone. Otherwise the text lists the total of the zoomed part,
// the total of the whole line and the speed, leaving out whatever cannot be calculated.
void CProviderAmplitude::GetLegendTextInRange(QString& text, const CScale* visible)
{
    const QString speed = GetSpeedText();
    if (!visible) {
        text = speed;
        return;
    }
    QString unitText;
    GetUnitTextY(unitText);
    CScale whole;
    QString values;
    double value = 0.0;
    if (GetRangeX(whole)) {
        // Compared exactly with the full range, so an unzoomed graph does not show the same total
        // twice.
        if ((visible->min != whole.min || visible->max != whole.max) &&
            BandValueOfLine(visible->min, visible->max, value))
            values = g_strCommon.ZOOMTOT + QStringLiteral(" ") + FormatNumber(value, 4) + unitText;
        if (BandValueOfLine(whole.min, whole.max, value)) {
            const QString total = g_strCommon.TOT + QStringLiteral(" ") + FormatNumber(value, 4) + unitText;
            values = values.isEmpty() ? total : values + QStringLiteral("; ") + total;
        }
    }
    // With one side empty, plain joining yields the other side without a stray separator.
    if (values.isEmpty() || speed.isEmpty())
        text = values + speed;
    else
        text = values + QStringLiteral("; ") + speed;
}

// Snaps within 5 percent of a step around a line; the phase line uses 1 percent.
double CProviderAmplitude::GetValueAtX(double x) { return ValueAtX(x, 0.05, 0.95); }

int CProviderAmplitude::GetLabelKind() { return 1; }

// Divides a sum of squares before the root is taken: with window 2 a sum of 6 gives the root of 4,
// which is 2.
double CProviderAmplitude::WindowFactor() const { return m_record && m_record->Header.Header.FFTWindow == 2 ? 1.5 : 1.0; }

bool CProviderAmplitude::RangeIndexes(double x1, double x2, int count, int& first, int& last)
{
    double step = 0.0;
    double x0 = 0.0;
    if (!GetStepX(step) || step == 0.0 || count <= 0)
        return false;
    GetFirstX(x0);
    double g = (x1 - x0) / step;
    double h = (x2 - x0) / step;
    // Accepts the limits in either order, so a cursor span may be negative.
    if (g > h)
        std::swap(g, h);
    // Keeps the later conversion to int in range, yet lets a limit stay just outside the data. A
    // range beyond the last line therefore ends with first above last, and the answer is still
    // true.
    g = std::clamp(g, -1.0, double(count) + 1.0);
    h = std::clamp(h, -1.0, double(count) + 1.0);
    first = std::max(0, RoundedIndex(g, 0.05));
    last = std::min(count - 1, RoundedIndex(h, 0.95));
    return true;
}

bool CProviderAmplitude::BandValueOfLine(double x1, double x2, double& value)
{
    value = 0.0;
    std::vector<float> values;
    int first = 0, last = -1;
    if (!GetData(values) || !RangeIndexes(x1, x2, int(values.size()), first, last))
        return false;
    // The view of the last load is taken because it describes the copied values; the current view
    // may have moved on.
    const SpecLineView view = m_record->GetLastView();
    const bool db = view.yType == 3;
    const double reference = DbReference(m_record->GetCurrentUnit());
    // Squares can only be summed in linear values, so the lines in range leave dB first and the
    // result returns to it below. Linear lines of 3 and 4 give 5 with a window factor of 1.
    if (db)
        DbToLinear(values.data(), int(values.size()), first, last, float(reference));
    float sum = 0.0f;
    if (!SumSquaresInRange(values.data(), int(values.size()), first, last, sum))
        return false;
    value = float(std::sqrt(sum / WindowFactor()));
    // A result of 0 has no logarithm and stays 0.
    if (db && value != 0.0 && value / reference != 0.0)
        value = 20.0 * std::log10(value / reference);
    return true;
}

// Works on the shown values even in dB, since the logarithm does not change which line is highest.
bool CProviderAmplitude::MaxOfLine(double x1, double x2, double& value)
{
    value = 0.0;
    std::vector<float> values;
    int first = 0, last = -1;
    if (!GetData(values) || !RangeIndexes(x1, x2, int(values.size()), first, last))
        return false;
    float highest = 0.0f;
    if (!GetRangeMax(values.data(), int(values.size()), first, last, highest))
        return false;
    value = highest;
    return true;
}

// The index may lie outside the data, so callers limit it themselves. The clamp only keeps it
// within int.
bool CProviderAmplitude::LineIndexAt(double x, int& index)
{
    double step = 0.0;
    double x0 = 0.0;
    index = 0;
    if (!GetStepX(step) || step == 0.0)
        return false;
    GetFirstX(x0);
    const double q = std::clamp((x - x0) / step, -2.0e9, 2.0e9);
    index = RoundedIndex(q, 0.05);
    return true;
}

// Finds the highest line or the band total between x1 and x2 in a unit and detector chosen by the
// caller, independent of the view. The order matters: dB to linear, conversion by frequency,
// maximum or sum, and only then factor, offset and detector.
bool CProviderAmplitude::InUnit(bool highest, int detector, const UnitDesc& unit, double x1, double x2,
                                double& value)
{
    value = 0.0;
    std::vector<float> values;
    int first = 0, last = 0;
    double step = 0.0, x0 = 0.0;
    if (!GetData(values) || values.empty() || !LineIndexAt(x1, first) || !LineIndexAt(x2, last))
        return false;
    GetStepX(step);
    GetFirstX(x0);
    const int n = int(values.size());
    first = std::clamp(first, 0, n - 1);
    // A negative last is left as it is, so it falls below first and the range is refused.
    last = std::min(last, n - 1);
    if (last < first)
        return false;
    const SpecLineView view = m_record->GetLastView();
    const UnitDesc shown = m_record->GetCurrentUnit();
    // The displayed values may be in dB; the limits are linear.
    if (view.yType == 3)
        DbToLinear(values.data(), n, first, last, float(DbReference(shown)));
    double factor = 1.0, offset = 0.0;
    int steps = 0;
    if (!GetUnitConversionEx(shown, unit, factor, offset, steps))
        return false;
    std::vector<float> part(values.begin() + first, values.begin() + last + 1);
    // This conversion weighs each line by its frequency, so it has to come before the sum or
    // maximum. The part begins at line first: with x0 0, step 0.5 and first 20 its frequencies
    // start at 10.
    if (steps != 0)
        ConvertSpectrumByFrequency(StepsToSpectrumConversion(steps), int(part.size()), x0 + first * step, part.data(),
                                   step);
    double result = 0.0;
    if (highest) {
        float top = 0.0f;
        // Indexes now count within part, not within the whole line.
        if (!GetRangeMax(part.data(), int(part.size()), 0, int(part.size()) - 1, top))
            return false;
        result = top;
    } else {
        float sum = 0.0f;
        if (!SumSquaresInRange(part.data(), int(part.size()), 0, int(part.size()) - 1, sum))
            return false;
        result = std::sqrt(sum / WindowFactor());
    }
    result = result * factor + offset;
    double detectorFactor = 1.0;
    // Leads from the detector the values were loaded with to the requested one.
    GetDetectorFactor(view.detector, detector, detectorFactor);
    if (detectorFactor != 1.0)
        result *= detectorFactor;
    value = result;
    return true;
}

bool CProviderAmplitude::BandValueInUnit(int detector, const UnitDesc& unit, double x1, double x2, double& value)
{
    return InUnit(false, detector, unit, x1, x2, value);
}

bool CProviderAmplitude::BandMaxInUnit(int detector, const UnitDesc& unit, double x1, double x2, double& value)
{
    return InUnit(true, detector, unit, x1, x2, value);
}

double CProviderAmplitude::GetValueAtCursor(ICCursor* cursor)
{
    if (!cursor)
        return 0.0;
    const int type = cursor->GetType();
    const double x = cursor->GetX();
    auto* dynamic = dynamic_cast<CCursorDynamic*>(cursor);
    // Other cursor classes carry no span, so their range starts and ends at x.
    const double span = dynamic ? dynamic->m_span : 0.0;
    double value = 0.0;
    switch (type) {
    case kCursorSingle:
    case kCursorHarmonic:
    case kCursorSideband:
        return GetValueAtX(x);
    case kCursorDeltaRms:
        return BandValueOfLine(x, x + span, value) ? value : 0.0;
    case kCursorDeltaMax:
        return MaxOfLine(x, x + span, value) ? value : 0.0;
    case kCursorBand:
        // A band cursor is evaluated by the GUID of its band, not by its position. Without one the
        // answer is kNoValue, unlike the 0.0 for unknown types.
        return dynamic ? GetBandValueByGuid(dynamic->GetBandGuid()) : kNoValue;
    default:
        return 0.0;
    }
}

bool CProviderAmplitude::GetMaxBandValue(double& value)
{
    // Reports that there is no band value, so GetRangeY keeps the maximum of the line.
    value = kNoValue;
    return false;
}

double CProviderAmplitude::GetBandValueByGuid(const QString&) { return kNoValue; }

double CProviderAmplitude::GetBandValueOfOverlay(CMovableBand*) { return kNoValue; }

// ---- phase -----------------------------------------------------------------

bool CProviderPhase::NeedsReload(const SpecLineView& view) { return m_preparedPhase.load() != view.phaseType; }

void CProviderPhase::StorePhaseData(const std::vector<double>& phases, int phaseType)
{
    // Any type other than 2 is treated and remembered as 1.
    const int type = phaseType == 2 ? 2 : 1;
    m_preparedPhase.store(type);
    m_readCount.store(int(phases.size()));
    const int size = int(phases.size() * sizeof(float));
    auto* block = static_cast<float*>(std::malloc(size_t(size) + 1));
    if (!block)
        return;
    for (size_t i = 0; i < phases.size(); ++i) {
        double p = WrapPhase360(phases[i]);
        // Type 2 shows the upper half of the circle as negative angles: 270 becomes -90 and 180
        // becomes -180, while 179 stays. The no-value marker is not an angle and is not shifted.
        if (p < kNoValue && type == 2 && p >= 180.0)
            p -= 360.0;
        block[i] = DoubleToFloat(p);
    }
    SetMemory(block, size);
}

bool CProviderPhase::GetValues(std::vector<float>& values) { return GetData(values); }

bool CProviderPhase::GetRangeY(CScale& scale)
{
    // The range follows from the phase type alone, so no values are loaded, and without a record
    // it is 0 to 360.
    const bool signedRange = m_record && m_record->GetLineView().phaseType == 2;
    scale.min = signedRange ? -180.0 : 0.0;
    scale.max = signedRange ? 180.0 : 360.0;
    return true;
}

void CProviderPhase::GetUnitTextY(QString& text) { text = QStringLiteral("\u00B0"); }

double CProviderPhase::GetValueAtX(double x) { return ValueAtX(x, 0.01, 0.99); }

double CProviderPhase::GetValueAtCursor(ICCursor* cursor)
{
    if (!cursor)
        return 0.0;
    const int type = cursor->GetType();
    // Sums and maxima are not formed for a phase, so delta and band cursors also read the value at
    // their x. The test relies on the cursor constants from kCursorSingle to kCursorBand staying
    // one closed range.
    return type >= kCursorSingle && type <= kCursorBand ? GetValueAtX(cursor->GetX()) : 0.0;
}

int CProviderPhase::GetLabelKind() { return 2; }
