/*
 * Turns the samples of a source line into an amplitude spectrum and answers a graph's questions
 * about it from one kept result. Compute does the work on local data, GetResult runs it when
 * nothing is kept and hands out a copy, and the range, step, value and x unit getters go through
 * GetResult. Texts such as the legend's z-value or stack text come straight from the source.
 * Changing WindowType or AmplitudeMode does not drop a kept result, so the new setting reaches the
 * amplitudes only after Reset or Calculate.
 */
#include "calc/SpecCalc.h"

#include "calc/Fft.h"
#include "calc/Movable.h"
#include "calc/Scale.h"
#include "settings/EnumTexts.h"

#include <cmath>
#include <limits>

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr double kNoValue = std::numeric_limits<double>::max();

// Halves down from the maximum until the size fits: 1000 samples give 512. The window must span
// exactly this many samples, or it would not close at the end of the transformed block.
int32_t FftSize(int32_t count)
{
    int32_t n = kFftMaxSize;
    while (n > 1 && count < n)
        n /= 2;
    return n;
}

} // namespace

CSpecCalcBase::CSpecCalcBase(IProviderLine* source) : m_source(source) {}

CSpecCalcBase::~CSpecCalcBase() { RebuildLabels(); }

// A fresh Result has lines -1, the mark for "not computed"; 0 lines is a valid, kept result.
void CSpecCalcBase::Reset()
{
    Lock lock(m_lock);
    m_result = Result();
}

// Every failing return comes before the first write to result, so a failed call leaves the
// caller's result as it was.
bool CSpecCalcBase::Compute(Result& result)
{
    std::vector<float> samples;
    if (!m_source || !GetSourceSamples(samples) || samples.empty())
        return false;
    double dt = 0.0;
    // A step of 0 or less has no sample rate.
    if (!m_source->GetStepX(dt) || !(dt > 0.0))
        return false;
    UnitDesc unit;
    GetDefaultFrequencyUnit(unit);
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), unit, factor, offset))
        return false;

    // Capped because the count goes on as a 32-bit number.
    const auto count = int32_t(std::min<size_t>(samples.size(), size_t(std::numeric_limits<int32_t>::max())));
    if (WindowType == 2) {
        // Over exactly the n samples the transform sees.
        const int32_t n = FftSize(count);
        const auto delta = float(6.283185307 / n);
        float phase = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            // For n = 4 the weights are 0, 1, 2, 1, which is the mean of 1 that keeps the
            // amplitudes unscaled.
            samples[size_t(i)] *= float(1.0 - std::cos(double(phase)));
            phase += delta;
        }
    }
    std::vector<float> amplitudes;
    int32_t bins = 0;
    if (!AmplitudeSpectrum(samples.data(), count, amplitudes, bins))
        return false;
    // A constant offset in the signal lands in bin 0 and, through the Hanning window, in bin 1 as
    // well. Clearing both keeps it from setting the maximum, and with it the y range.
    if (bins > 2) {
        amplitudes[0] = 0.0f;
        amplitudes[1] = 0.0f;
    }
    // 512 bins give 400 lines; the upper bins are dropped. With 1 ms per sample the step is then
    // (390 + 0.5) / 400, about 0.976 Hz, before the unit conversion.
    const int32_t lines = bins * 100 / 128;
    // No line (fewer than 4 samples): no step either.
    const double step = lines > 0 ? ((std::floor(1000.0 / dt / 2.56) + 0.5) / lines) * factor + offset : 0.0;
    const float sqrt2 = float(std::sqrt(2.0));
    result.values.assign(static_cast<size_t>(lines), 0.0f);
    // Starting at 0 gives a silent signal the maximum 0 instead of the -1 of an empty Result.
    double maximum = 0.0;
    for (int32_t i = 0; i < lines; ++i) {
        float a = amplitudes[size_t(i)];
        if (AmplitudeMode == 3)
            a = a * 2.0f;
        else if (AmplitudeMode != 2)
            a = a / sqrt2;
        result.values[size_t(i)] = a;
        if (a > maximum)
            maximum = a;
    }
    result.lines = lines;
    result.step = step;
    result.maximum = maximum;
    result.frequencyUnit = unit;
    return true;
}

bool CSpecCalcBase::Calculate()
{
    // Dropped first, so that a failed computation leaves no older spectrum behind.
    Reset();
    Result result;
    if (!Compute(result))
        return false;
    Lock lock(m_lock);
    m_result = std::move(result);
    return true;
}

bool CSpecCalcBase::GetResult(Result& result)
{
    {
        Lock lock(m_lock);
        if (m_result.lines >= 0) {
            result = m_result;
            return true;
        }
    }
    // Runs unlocked, so two threads that both find nothing kept may each compute. A failure is not
    // remembered: the next request tries again.
    if (!Compute(result))
        return false;
    Lock lock(m_lock);
    m_result = result;
    return true;
}

bool CSpecCalcBase::IsCalculated()
{
    Lock lock(m_lock);
    return m_result.lines >= 0;
}

int CSpecCalcBase::GetLineCount()
{
    Result result;
    return GetResult(result) ? result.lines : 0;
}

bool CSpecCalcBase::GetRangeX(CScale& scale)
{
    Result result;
    if (!GetResult(result))
        return false;
    scale.min = 0.0;
    // One step past the last line, which lies at (lines - 1) * step.
    scale.max = result.lines * result.step;
    return true;
}

bool CSpecCalcBase::GetRangeY(CScale& scale)
{
    Result result;
    if (!GetResult(result))
        return false;
    scale.min = 0.0;
    scale.max = result.maximum;
    return true;
}

bool CSpecCalcBase::GetStepX(double& step)
{
    Result result;
    if (!GetResult(result))
        return false;
    step = result.step;
    return true;
}

bool CSpecCalcBase::GetFirstX(double& x)
{
    x = 0.0;
    return true;
}

bool CSpecCalcBase::GetValues(std::vector<float>& values)
{
    Result result;
    if (!GetResult(result))
        return false;
    // Moves out of the local copy; the kept result stays whole.
    values = std::move(result.values);
    return true;
}

void CSpecCalcBase::GetUnitTextX(QString& text)
{
    text.clear();
    Result result;
    if (GetResult(result))
        text = GetUnitText(result.frequencyUnit);
}

void CSpecCalcBase::GetUnitTextY(QString& text)
{
    QString sourceUnit;
    if (m_source)
        m_source->GetUnitTextY(sourceUnit);
    // Positional: a unit text holding "%1" stays as it is.
    text = QStringLiteral("%1 (%2, %3)").arg(sourceUnit, GetDetectTypeName(AmplitudeMode), GetWindowTypeName(WindowType));
}

void CSpecCalcBase::GetLegendText(QString& text) { text.clear(); }

bool CSpecCalcBase::GetZValue(double& z) { return m_source && m_source->GetZValue(z); }

void CSpecCalcBase::GetInfoText(QString& text)
{
    text.clear();
    if (m_source)
        m_source->GetInfoText(text);
}

void CSpecCalcBase::GetStackText(QString& text)
{
    text.clear();
    if (m_source)
        m_source->GetStackText(text);
}

double CSpecCalcBase::GetValueAtX(double x)
{
    // The computation has to happen before the lock below is taken, since GetResult takes the same
    // non-recursive mutex.
    if (!IsCalculated()) {
        Result computed;
        if (!GetResult(computed))
            return 0.0;
    }
    // Read in place: a cursor asks often and needs one amplitude.
    Lock lock(m_lock);
    const double step = m_result.step;
    // Checked again because another thread may have called Reset since the test above.
    if (m_result.lines < 0 || !(step > 0.0))
        return 0.0;
    const double q = std::trunc(x / step);
    if (!(q >= 0.0 && q < m_result.lines))
        return 0.0;
    return m_result.values[size_t(q)];
}

double CSpecCalcBase::GetValueAtCursor(ICCursor* cursor) { return cursor ? GetValueAtX(cursor->GetX()) : 0.0; }

CDataCell* CSpecCalcBase::GetCell() { return m_source ? m_source->GetCell() : nullptr; }

bool CSpecCalcBase::GetDbReference(double& reference)
{
    reference = 1.0;
    return true;
}

// The largest double stands for "no speed", whatever the unit.
double CSpecCalcBase::GetSpeed(const UnitDesc&) { return kNoValue; }

// Only frees the owned labels and builds none, hence false; the destructor uses it for that.
bool CSpecCalcBase::RebuildLabels()
{
    Lock lock(m_lock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
    return false;
}
