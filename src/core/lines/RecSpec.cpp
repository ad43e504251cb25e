/*
 * Turns a stored spectrum record into the amplitudes and phases its lines show, in the unit,
 * detector, y type and phase type of a given view. LoadData drives this: it reads the record
 * through the cell's database, ConvertSpecLines scales and integrates or derives the lines in
 * place, SpecLinesToDb follows for a dB axis, and the results go to the line objects the record
 * owns. m_lock covers the making of those lines, the current unit and the last view. It is not
 * recursive, so LoadData calls the getters that lock it before locking it itself, and reads the
 * database without holding it.
 */
#include "lines/RecSpec.h"

#include "lines/BufferSpec.h"
#include "common/NumericHelpers.h"
#include "graph/GraphUnits.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserGlobalSettings.h"

#include <cmath>
#include <limits>

namespace {

// The marker is the largest double; tests use >= so that infinity counts as no value too.
constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr double kTwoPi = 6.283185307179586;

// Amplitude and phase shift of one line i for s integration steps.
double ScaleLine(double a, int i, double f0, double df, double k, int s)
{
    // At 50 Hz omega is about 314.16, so one integration divides the amplitude by that and one
    // derivation multiplies by it. A line at 0 Hz has omega 0; integrating it gives 0 instead of
    // dividing by zero.
    const double omega = kTwoPi * (i * df + f0);
    switch (s) {
    case -2: return a * omega * omega * k;
    case -1: return a * omega * k;
    case 1: return omega <= 0.0 ? 0.0 : a * k / omega;
    case 2: return omega <= 0.0 ? 0.0 : a * k / (omega * omega);
    default: return a * k;
    }
}

double PhaseShift(int s) { return -90.0 * s; }

} // namespace

double WrapPhase360(double phase)
{
    if (phase >= kNoValue)
        return kNoValue;
    if (phase < 0.0 || phase >= 360.0) {
        phase = std::fmod(phase, 360.0);
        // fmod keeps the sign of its argument: -90 stays -90 here and becomes 270, while 450 has
        // already become 90.
        if (phase < 0.0)
            phase += 360.0;
        // A tiny negative remainder plus 360 can round to exactly 360, which lies outside the
        // range; this brings it to 0.
        if (phase >= 360.0)
            phase -= 360.0;
    }
    return phase;
}

void ConvertSpecLines(ValueItem* items, int count, double f0, double df, double k, int s)
{
    // For s outside -2..2 ScaleLine would take its default case and scale by k alone, so such
    // calls leave the items untouched.
    if (!items || s < -2 || s > 2)
        return;
    for (int i = 0; i < count; ++i)
        items[i].Value = DoubleToFloat(ScaleLine(FloatToDouble(items[i].Value), i, f0, df, k, s));
}

void ConvertSpecLines(PairItem* items, int count, double f0, double df, double k, int s)
{
    if (!items || s < -2 || s > 2)
        return;
    for (int i = 0; i < count; ++i) {
        items[i].Value1 = DoubleToFloat(ScaleLine(FloatToDouble(items[i].Value1), i, f0, df, k, s));
        // Without an integration step the phases stay as read, not even wrapped. With s = 1 a
        // phase of 30 becomes -60 and wraps to 300; the no-value marker is kept as it is.
        if (s != 0) {
            const double phase = FloatToDouble(items[i].Value2);
            items[i].Value2 = DoubleToFloat(phase >= kNoValue ? kNoValue : WrapPhase360(phase + PhaseShift(s)));
        }
    }
}

// Works in place, so a second call would take the logarithm of dB values. With reference 1 an
// amplitude of 10 becomes 20 dB.
void SpecLinesToDb(float* values, int count, double reference)
{
    if (!values || reference == 0.0)
        return;
    for (int i = 0; i < count; ++i) {
        const double quotient = double(values[i]) / reference;
        // The logarithm of 0 is minus infinity, so zeros are left alone; fabs lets negative
        // amplitudes through.
        if (values[i] != 0.0f && quotient != 0.0)
            values[i] = float(20.0 * std::log10(std::fabs(quotient)));
    }
}

int DefaultAxisUnit() { return GetFreqUnitType(); }

// Peak factors of a sine: an RMS amplitude of 1 is about 1.41 zero-peak and 2.83 peak-peak.
double SpecDetectorFactor(int detector)
{
    if (detector == 2)
        return std::sqrt(2.0);
    if (detector == 3)
        return 2.0 * std::sqrt(2.0);
    return 1.0;
}

CRecSpec::CRecSpec(const RecIndexItem& item, CBuffer_Spec* buffer, CSpecRecVector* vector)
    : CDynRec(item, buffer, vector), SpecBuffer(buffer), SpecVector(vector)
{
    // The cell's measurement unit until the first load; the lines hold no
    // data before it, so the unit only seeds the comparison.
    if (buffer && buffer->GetGraphParams() && Cell)
        Cell->GetUnit(m_currentUnit, 0);
    // Records are made under their vector's lock, which the buffer's lock
    // must not follow: the view unit is not asked here.
    m_lastView.unit = m_currentUnit;
    m_lastView.axisUnit = GetAxisUnit();
    m_amplitude = std::make_unique<CProviderSpecAmplitude>(this);
    if (HasPhase())
        m_phase = std::make_unique<CProviderSpecPhase>(this);
}

// Defined here because the unique_ptr members need the complete line types to delete them.
CRecSpec::~CRecSpec() = default;

bool CRecSpec::HasPhase() const { return (Header.Header.Type & DynRecordHeader::kTypePhase) != 0; }

bool CRecSpec::GetAmplitudeProvider(CProviderSpecAmplitude*& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_amplitude)
        m_amplitude = std::make_unique<CProviderSpecAmplitude>(this);
    line = m_amplitude.get();
    return line != nullptr;
}

// The record keeps ownership of the returned line. On false, line is null.
bool CRecSpec::GetPhaseProvider(CProviderSpecPhase*& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    line = nullptr;
    if (!HasPhase())
        return false;
    if (!m_phase)
        m_phase = std::make_unique<CProviderSpecPhase>(this);
    line = m_phase.get();
    return true;
}

SpecLineView CRecSpec::GetLineView() const
{
    if (SpecBuffer)
        return SpecBuffer->GetLineView();
    SpecLineView view;
    view.unit = EmptyUnitDesc();
    const cUserGlobalSettings& settings = GetUserSettings();
    // Settings outside the known codes fall back to 1, so the view holds valid codes without a
    // buffer too.
    view.yType = settings.SpecTpAxeTypeY >= 1 && settings.SpecTpAxeTypeY <= 3 ? settings.SpecTpAxeTypeY : 1;
    view.detector = settings.DetectType >= 1 && settings.DetectType <= 7 ? settings.DetectType : 1;
    view.phaseType = settings.PhaseType == 2 ? 2 : 1;
    view.axisUnit = DefaultAxisUnit();
    return view;
}

int CRecSpec::GetAxisUnit() const { return SpecBuffer ? SpecBuffer->GetAxisXUnit() : DefaultAxisUnit(); }

SpecLineView CRecSpec::GetLastView()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastView;
}

UnitDesc CRecSpec::GetCurrentUnit()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_currentUnit;
}

bool CRecSpec::LoadData() { return LoadData(GetLineView()); }

bool CRecSpec::LoadData(const SpecLineView& view)
{
    CProviderSpecAmplitude* amplitude = nullptr;
    CProviderSpecPhase* phase = nullptr;
    GetAmplitudeProvider(amplitude);
    GetPhaseProvider(phase);
    I_Db* db = Cell ? Cell->GetDb() : nullptr;
    if (!db || !amplitude)
        return false;

    UnitDesc cellUnit;
    Cell->GetUnit(cellUnit, 0);
    FILETIME time{};
    DynRecordHeader header;
    std::vector<float> amplitudes;
    std::vector<double> phases;
    const bool withPhase = HasPhase();
    bool read = false;
    // The lines as read into the view's unit and detector.
    const auto convert = [&](auto* items, int count) {
        double scale = 1.0, offset = 0.0;
        int steps = 0;
        // Equal units alone are not enough to skip the conversion: detectors 2 and 3 still need
        // their factor.
        const bool same = cellUnit.IsEqual(view.unit) && view.detector == 1;
        if (!same && GetUnitConversionEx(cellUnit, view.unit, scale, offset, steps)) {
            // First frequency and line spacing come from the header just read, not from the
            // record's own Header.
            ConvertSpecLines(items, count, header.FirstLineFreq, header.DataStep,
                             scale * SpecDetectorFactor(view.detector), steps);
        }
    };
    if (withPhase) {
        PairItem* items = nullptr;
        read = db->ReadSpectrumRecordEx(Cell, Header.Id, time, header, items);
        if (read) {
            // The count is what the read returned.
            const int count = std::max(0, header.DataLength);
            convert(items, count);
            amplitudes.resize(size_t(count));
            phases.resize(size_t(count));
            for (int i = 0; i < count; ++i) {
                amplitudes[size_t(i)] = items[i].Value1;
                phases[size_t(i)] = FloatToDouble(items[i].Value2);
            }
        }
        // Runs after a failed read as well; items starts as null, which delete[] accepts.
        delete[] items;
    } else {
        ValueItem* items = nullptr;
        read = db->ReadSpectrumRecord(Cell, Header.Id, time, header, items);
        if (read) {
            const int count = std::max(0, header.DataLength);
            convert(items, count);
            amplitudes.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                amplitudes[size_t(i)] = items[i].Value;
        }
        delete[] items;
    }
    if (!read)
        return false;
    // The dB step comes last, since unit and detector factors must multiply linear amplitudes.
    if (view.yType == 3)
        SpecLinesToDb(amplitudes.data(), int(amplitudes.size()), view.unit.row == UR_None ? 1.0 : view.unit.GetDbReference());
    {
        // Reached only after a successful read, so a failed load keeps the previous unit and view.
        // The lock ends before the lines store their data.
        std::lock_guard<std::mutex> lock(m_lock);
        m_currentUnit = view.unit;
        m_lastView = view;
    }
    amplitude->StoreAmplitudeData(std::move(amplitudes), view);
    if (withPhase && phase)
        phase->StorePhaseData(phases, view.phaseType);
    return true;
}

double CRecSpec::GetSpeedHz(bool* undefined) const { return GetRecordSpeed(Cell, Header, undefined); }

bool CRecSpec::SetRecordSpeed(double value, const UnitDesc& unit)
{
    if (value < 0.0 || value >= kNoValue)
        return ::SetRecordSpeed(this, kNoValue);
    // With factor 1/60 and offset 0, a speed of 1500 is stored as 25 Hz. When the units cannot be
    // converted nothing is stored.
    double factor = 1.0, offset = 0.0;
    if (!GetUnitConversion(unit, UnitDesc(UR_Hz, UP_None), factor, offset))
        return false;
    // The :: is needed because this method's name hides the free function.
    return ::SetRecordSpeed(this, value * factor + offset);
}
