/*
 * Turns the samples of a source line into an amplitude spectrum and answers questions about its
 * lines, ranges, units and values. Calculate does the work and keeps the result; most getters call
 * it on first need, and Reset drops the result so that the next getter calculates afresh. Negative
 * m_lines, m_step and m_maximum mean "not calculated", so a failed attempt is tried again at the
 * next question. The lock is recursive because getters already hold it when they call Calculate.
 */
#include "calc/SpecCalc.h"

#include "calc/Fft.h"
#include "calc/Movable.h"
#include "calc/Scale.h"
#include "settings/EnumTexts.h"

#include <cmath>
#include <limits>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr double kNoValue = std::numeric_limits<double>::max();

// Halves kFftMaxSize until it fits into count, ending at 1 at the lowest. If the maximum were
// 4096, 1000 samples would give 4096, 2048, 1024 and then 512.
int32_t FftSize(int32_t count)
{
    int32_t n = kFftMaxSize;
    while (n > 1 && count < n)
        n /= 2;
    return n;
}

} // namespace

CSpecCalcBase::CSpecCalcBase(IProviderLine* source) : m_source(source) {}

// In a destructor the call reaches this class's own RebuildLabels, which deletes the labels still
// held.
CSpecCalcBase::~CSpecCalcBase() { RebuildLabels(); }

void CSpecCalcBase::Reset()
{
    Lock lock(m_lock);
    ResetLocked();
}

void CSpecCalcBase::ResetLocked()
{
    m_values.clear();
    m_lines = -1;
    m_step = -1.0;
    m_maximum = -1.0;
    m_frequencyUnit = UnitDesc();
}

bool CSpecCalcBase::Calculate()
{
    Lock lock(m_lock);
    ResetLocked();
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

    const auto count = int32_t(std::min<size_t>(samples.size(), size_t(std::numeric_limits<int32_t>::max())));
    // Multiplies by 1 - cos, which runs from 0 to 2 and averages 1, so the mean level is kept.
    // Samples beyond n stay as they are.
    if (WindowType == 2) {
        // Over exactly the n samples the transform sees.
        const int32_t n = FftSize(count);
        const auto delta = float(6.283185307 / n);
        float phase = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            samples[size_t(i)] *= float(1.0 - std::cos(double(phase)));
            phase += delta;
        }
    }
    std::vector<float> amplitudes;
    int32_t bins = 0;
    if (!AmplitudeSpectrum(samples.data(), count, amplitudes, bins)) {
        ResetLocked();
        return false;
    }
    // Clears the constant part and its neighbour before the maximum is taken, so an offset in the
    // signal does not set the Y range.
    if (bins > 2) {
        amplitudes[0] = 0.0f;
        amplitudes[1] = 0.0f;
    }
    // Keeps 100 of every 128 bins: 512 bins give 400 lines.
    const int32_t lines = bins * 100 / 128;
    // No line (fewer than 4 samples): no step either.
    const double step = lines > 0 ? ((std::floor(1000.0 / dt / 2.56) + 0.5) / lines) * factor + offset : 0.0;
    const float sqrt2 = float(std::sqrt(2.0));
    std::vector<float> values(static_cast<size_t>(lines));
    double maximum = 0.0;
    for (int32_t i = 0; i < lines; ++i) {
        float a = amplitudes[size_t(i)];
        // An amplitude of 10 becomes 20 in mode 3, stays 10 in mode 2 and becomes about 7.07 in
        // any other mode.
        if (AmplitudeMode == 3)
            a = a * 2.0f;
        else if (AmplitudeMode != 2)
            a = a / sqrt2;
        values[size_t(i)] = a;
        if (a > maximum)
            maximum = a;
    }
    m_values = std::move(values);
    m_lines = lines;
    m_step = step;
    m_maximum = maximum;
    m_frequencyUnit = unit;
    return true;
}

// Reads m_lines without locking, so the caller must hold m_lock.
bool CSpecCalcBase::EnsureCalculated() { return m_lines >= 0 || Calculate(); }

bool CSpecCalcBase::IsCalculated()
{
    Lock lock(m_lock);
    return m_lines >= 0;
}

int CSpecCalcBase::GetLineCount()
{
    Lock lock(m_lock);
    return EnsureCalculated() ? m_lines : 0;
}

bool CSpecCalcBase::GetRangeX(CScale& scale)
{
    Lock lock(m_lock);
    if (m_step < 0.0 && !Calculate())
        return false;
    scale.min = 0.0;
    scale.max = m_lines * m_step;
    return true;
}

bool CSpecCalcBase::GetRangeY(CScale& scale)
{
    Lock lock(m_lock);
    if (m_maximum < 0.0 && !Calculate())
        return false;
    scale.min = 0.0;
    scale.max = m_maximum;
    return true;
}

bool CSpecCalcBase::GetStepX(double& step)
{
    Lock lock(m_lock);
    if (!EnsureCalculated())
        return false;
    step = m_step;
    return true;
}

bool CSpecCalcBase::GetFirstX(double& x)
{
    x = 0.0;
    return true;
}

bool CSpecCalcBase::GetValues(std::vector<float>& values)
{
    Lock lock(m_lock);
    if (!EnsureCalculated())
        return false;
    values = m_values;
    return true;
}

void CSpecCalcBase::GetUnitTextX(QString& text)
{
    Lock lock(m_lock);
    text.clear();
    if (m_frequencyUnit.row == UR_None && !Calculate())
        return;
    text = GetUnitText(m_frequencyUnit);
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
    Lock lock(m_lock);
    if (!EnsureCalculated() || !(m_step > 0.0))
        return 0.0;
    const double q = std::trunc(x / m_step);
    if (!(q >= 0.0 && q < m_lines))
        return 0.0;
    return m_values[size_t(q)];
}

double CSpecCalcBase::GetValueAtCursor(ICCursor* cursor) { return cursor ? GetValueAtX(cursor->GetX()) : 0.0; }

CDataCell* CSpecCalcBase::GetCell() { return m_source ? m_source->GetCell() : nullptr; }

bool CSpecCalcBase::GetDbReference(double& reference)
{
    reference = 1.0;
    return true;
}

double CSpecCalcBase::GetSpeed(const UnitDesc&) { return kNoValue; }

// Deletes the labels, which this class owns, and makes no new ones, hence false.
bool CSpecCalcBase::RebuildLabels()
{
    Lock lock(m_lock);
    for (IMovable* label : m_labels)
        delete label;
    m_labels.clear();
    return false;
}
