// Data cells for collector measurements, and the measurements' values into them.
#include "route_collector/K8100Meas.h"

#include "common/NumericHelpers.h"
#include "route_collector/StrK8100Text.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/StatValue.h"
#include "settings/StrManager.h"

#include <cmath>
#include <limits>

namespace {

// Marks an absent number, such as the speed of a value that has none. Conversion loops have to let
// it pass unscaled, since a scaled marker would read as a measurement.
constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr double kTwoPi = 6.283185307179586;

// The cell a measurement makes: kind and the settings the collector measures with.
struct CellSetup
{
    // Decides both which cell CreateDataCell asks the factory for and which branch of ApplySetup
    // runs, and so which of the fields below are read.
    int kind;
    float fmin;    // lower frequency (wideband, spectrum, waveform)
    float fmax;    // band upper (wideband, waveform) or maximum frequency (spectrum)
    int mode;      // wideband or envelope detector: 1 RMS, 2 peak, 3 peak-to-peak
    int lines;
    float seconds; // waveform duration
    bool demod;    // envelope filters 500 Hz to 16 kHz
};

// By measurement number (K8100MeasInfo::index).
const CellSetup kCells[kK8100MeasCount] = {
    {DCK_Wideband, 10, 1000, 1, 0, 0, false},      // Vel_RMS
    {DCK_Wideband, 10, 1000, 2, 0, 0, false},      // Vel_PEAK
    {DCK_Wideband, 500, 16000, 1, 0, 0, false},    // Acc_RMS
    {DCK_Wideband, 500, 16000, 2, 0, 0, false},    // Acc_PEAK
    {DCK_Wideband, 2, 100, 1, 0, 0, false},        // Disp_RMS
    {DCK_Wideband, 2, 100, 2, 0, 0, false},        // Disp_0P
    {DCK_Wideband, 2, 100, 3, 0, 0, false},        // Disp_PP
    {DCK_EnvWideband, 0, 0, 1, 0, 0, true},        // Demod_RMS
    {DCK_EnvWideband, 0, 0, 2, 0, 0, true},        // Demod_PEAK
    {DCK_Time, 0, 16000, 0, 0, 0.05f, false},      // Acc_Time
    {DCK_Spec, 0, 1000, 0, 800, 0, false},         // Vel_FFT
    {DCK_Spec, 0, 16000, 0, 800, 0, false},        // Acc_FFT
    {DCK_Time, 0, 1000, 0, 0, 0.8f, false},        // Vel_Time
    {DCK_EnvTime, 0, 0, 0, 0, 2.0f, true},         // Demod_Time
    {DCK_EnvSpec, 0, 400, 0, 800, 0, true},        // Demod_FFT
    {DCK_DC, 0, 0, 0, 0, 0, false},                // Temp
    {DCK_Speed, 0, 0, 0, 0, 0, false},             // Speed
    {DCK_Wideband, 2, 100, 1, 0, 0, false},        // Prox_RMS
    {DCK_Wideband, 2, 100, 2, 0, 0, false},        // Prox_0P
    {DCK_Wideband, 2, 100, 3, 0, 0, false},        // Prox_PP
    {DCK_DC, 0, 0, 0, 0, 0, false},                // Prox_VDC
    {DCK_Speed, 0, 0, 0, 0, 0, false},             // Prox_Speed
    {DCK_Time, 0, 1000, 0, 0, 4.0f, false},        // Prox_Time_REV
    {DCK_Spec, 0, 200, 0, 800, 0, false},          // Prox_FFT_200
    {DCK_Spec, 0, 2500, 0, 800, 0, false},         // Prox_FFT_2k5
    {DCK_Wideband, 10, 1000, 1, 0, 0, false},      // Vel_RMS, oil
    {DCK_Wideband, 10, 1000, 2, 0, 0, false},      // Vel_PEAK, oil
    {DCK_Wideband, 500, 16000, 1, 0, 0, false},    // Acc_RMS, oil
};

// Copies just the settings that belong to the kind, so the cell must have been created with the
// same setup.kind. CreateDataCell calls it before the first save, so the saved cell already
// carries the settings.
void ApplySetup(const CellSetup& setup, CDataCell& cell)
{
    switch (setup.kind) {
    case DCK_Wideband:
        cell.SetFmin(setup.fmin);
        cell.SetBandFmax(setup.fmax);
        cell.SetDetectType(setup.mode);
        break;
    case DCK_EnvWideband:
        cell.SetEnvDetectType(setup.mode);
        break;
    case DCK_Spec:
    case DCK_EnvSpec:
        cell.SetFmax(setup.fmax);
        cell.SetLines(setup.lines);
        // Envelope spectra share this branch but get no lower frequency here; their filter band is
        // set in the demod block below.
        if (setup.kind == DCK_Spec)
            cell.SetFmin(setup.fmin);
        break;
    case DCK_Time:
        cell.SetFmin(setup.fmin);
        cell.SetBandFmax(setup.fmax);
        cell.SetLength(setup.seconds);
        break;
    case DCK_EnvTime:
        cell.SetLength(setup.seconds);
        break;
    default:
        // DC and speed cells keep the defaults of their constructors.
        break;
    }
    // Kept outside the switch because three kinds need it: envelope wideband, envelope time and
    // envelope spectrum.
    if (setup.demod) {
        cell.SetDemodFmin(500.0f);
        cell.SetDemodFmax(16000.0f);
    }
}

// Shifted phases back into [0, 360) degrees.
float WrapPhase(double degrees)
{
    // fmod keeps the sign of its input, so a negative result needs one more turn: 30 - 90 = -60
    // stays -60 and becomes 300, while 270 + 180 = 450 gives 90 at once.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    return float(wrapped);
}

} // namespace

bool CK8100Meas::FailUnits(const CDataCell* cell)
{
    // The result is always false, so that a StoreValues can record the reason and leave in one
    // statement. A null cell puts an empty name into the text.
    Problem = FormatPrintf(g_strK8100Text.NoUnitConversionFmt, {GetName(), cell ? cell->Name : QString()});
    return false;
}

CDataCell* CK8100Meas::CreateDataCell(I_Db* db, I_DB_TreeItem* parent)
{
    // The table is read by position: its rows must stay in the order of the measurement numbers,
    // and a new measurement needs its row at the matching place.
    const CellSetup& setup = kCells[m_info.index];
    CDataCell* cell = ::CreateDataCell(setup.kind, db, parent);
    if (!cell)
        return nullptr;
    cell->Name = GetName();
    cell->SetUnit(GetUnit());
    ApplySetup(setup, *cell);
    // The cell joins the parent before it is saved, so a failed save has to take it out again
    // before the delete; otherwise the parent would keep a dangling pointer.
    if (parent)
        parent->AddChild(cell);
    if (!cell->SaveToDb()) {
        if (parent)
            parent->RemoveChild(cell);
        delete cell;
        return nullptr;
    }
    return cell;
}

bool CK8100StatMeas::StoreValues(I_Db* db, CDataCell* cell)
{
    // Clearing first lets the caller tell failures apart: false with an empty Problem means
    // unusable arguments, no values or a failed write, while a text means the units do not
    // convert.
    Problem.clear();
    if (!db || !cell || !cell->IsStatic() || !HasValues())
        return false;
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit);
    double factor = 1.0, offset = 0.0;
    // Nothing stored is no success: the caller hears why.
    if (!GetUnitConversion(GetUnit(), cellUnit, factor, offset))
        return FailUnits(cell);
    std::vector<StatValue> records;
    records.reserve(Values.size());
    for (const auto& value : Values) {
        const auto* v = static_cast<const CK8100StaticValue*>(value.get());
        StatValue record;
        record.Time = int64_t(FileTimeToTicks(v->Time));
        // The offset matters for units with different zero points: with factor 1.8 and offset 32,
        // a reading of 20 is stored as 68.
        record.Value = v->Value * factor + offset;
        record.Value2 = 0.0;
        record.SpeedHz = kNoValue;
        record.Flags = 0;
        record.AlarmId = 0;
        record.Mark = 1;
        records.push_back(record);
    }
    int count = int(records.size());
    return db->AppendStatValues(cell, records.data(), count);
}

void CK8100TimeMeas::AddValue(std::unique_ptr<CK8100TimeValue> value)
{
    if (value)
        Values.push_back(std::move(value));
}

// Turns acceleration samples into velocity before keeping them: a running sum integrates them, the
// unit factor scales them, and a fitted straight line is subtracted. The work is done in place on
// the value handed over, so StoreValues later sees velocity.
void CK8100TimeMeas_Vel_Time::AddValue(std::unique_ptr<CK8100TimeValue> value)
{
    if (!value)
        return;
    double factor = 1.0, offset = 0.0;
    int steps = 0;
    GetUnitConversionEx(UnitDesc(UR_G, UP_None), UnitDesc(UR_MeterPerSec, UP_Milli), factor, offset, steps);
    // The period comes in milliseconds, while the integral needs seconds.
    const float dt = float(value->SamplePeriodMs / 1000.0);
    auto& y = value->Samples;
    const size_t n = y.size();
    // Each sample adds to the already integrated one before it, so the loop must run upwards. With
    // dt = 0.5 the samples 2, 4, 6 become 1, 3, 6.
    for (size_t i = 0; i < n; ++i)
        y[i].Value = dt * y[i].Value + (i > 0 ? y[i - 1].Value : 0.0f);
    for (auto& sample : y)
        sample.Value = DoubleToFloat(double(sample.Value) * factor);
    if (n > 0) {
        // Least-squares line through the points (i + 1, y). A constant error in the acceleration
        // grows into a ramp once summed, and the unknown starting velocity adds a constant;
        // subtracting the line removes both.
        float sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (size_t i = 0; i < n; ++i) {
            const float x = float(i + 1);
            sx += x;
            sy += y[i].Value;
            sxy += x * y[i].Value;
            sxx += x * x;
        }
        const float fn = float(n);
        // Zero for a single sample (1 * 1 - 1 * 1). The slope is then taken as 0, the intercept
        // equals the sample, and the result is 0 instead of a division by zero.
        const float denominator = fn * sxx - sx * sx;
        const float slope = denominator != 0.0f ? (fn * sxy - sy * sx) / denominator : 0.0f;
        const float intercept = (sy - slope * sx) / fn;
        for (size_t i = 0; i < n; ++i)
            y[i].Value -= float(i + 1) * slope + intercept;
    }
    Values.push_back(std::move(value));
}

bool CK8100TimeMeas::StoreValues(I_Db* db, CDataCell* cell)
{
    Problem.clear();
    if (!db || !cell || !cell->IsTimeWave())
        return false;
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit);
    double factor = 1.0, offset = 0.0;
    if (!GetUnitConversion(GetUnit(), cellUnit, factor, offset))
        return FailUnits(cell);
    // True from here on means that the units converted, not that each record was written; with no
    // values the loop does nothing and the result is still true.
    for (const auto& value : Values) {
        const auto* v = static_cast<const CK8100TimeValue*>(value.get());
        // A copy is scaled, not the kept samples, so the same measurement can be stored again or
        // into a cell with another unit.
        std::vector<ValueItem> samples = v->Samples;
        if (factor != 1.0) {
            for (ValueItem& s : samples) {
                const double wide = FloatToDouble(s.Value);
                // Samples without a value keep their marker instead of being scaled into a number.
                if (wide != kNoValue)
                    s.Value = DoubleToFloat(wide * factor + offset);
            }
        }
        DynRecordHeader header;
        header.DataLength = int32_t(samples.size());
        header.DataStep = double(v->SamplePeriodMs);
        header.Speed_Hz = HasSpeed() ? FloatToDouble(v->Speed) : kNoValue;
        header.Instrument = 1;
        int recordId = -1;
        // A failed record does not stop the others.
        db->SaveTimeRecord(cell, recordId, v->Time, header, samples.data());
    }
    return true;
}

// The unit in which the spectrum lines arrive, which can differ from the unit of the measurement
// itself. StoreValues converts from this one, and so may have to integrate or differentiate.
UnitDesc CK8100SpecMeas::GetSourceUnit() const
{
    return GetSensorCode() == 4 ? UnitDesc(UR_Meter, UP_Micro) : UnitDesc(UR_G, UP_None);
}

void CK8100SpecMeas::AddValue(std::unique_ptr<CK8100SpecValue> value)
{
    if (!value)
        return;
    // Clears the amplitude of the two lowest lines, at 0 Hz and one line spacing; their phases
    // stay. Shorter spectra are covered by the size check.
    for (size_t i = 0; i < 2 && i < value->Lines.size(); ++i)
        value->Lines[i].Value1 = 0.0f;
    Values.push_back(std::move(value));
}

void CK8100SpecMeas_Prox_FFT_2k5::AddValue(std::unique_ptr<CK8100SpecValue> value)
{
    // Only spectra reaching beyond 1000 Hz are corrected: 800 lines at 3.125 Hz span 2500 Hz and
    // qualify, 800 lines at 0.25 Hz span 200 Hz and do not.
    if (value && float(value->Lines.size()) * value->LineSpacing > 1000.0f) {
        for (size_t i = 0; i < value->Lines.size(); ++i) {
            const float f = float(i) * value->LineSpacing;
            // The curves below are polynomials in c, not in hertz: 800 Hz gives c = 64 and 1200 Hz
            // gives c = 96.
            const double c = double(float(f / 800.0f * 64.0f));
            double gain = 1.0;
            // Each polynomial is a relative response, and its inverse is the gain. At 800 Hz it is
            // about 0.990, a gain of 1.01; at 1200 Hz both curves give about 0.67, a gain near
            // 1.49, so the seam hardly shows. Lines below 800 Hz keep gain 1.
            if (f >= 800.0f && f < 1200.0f)
                gain = 1.0 / (0.028546429 * c - 0.000241071 * c * c + 0.1504);
            else if (f >= 1200.0f)
                gain = 1.0 / (0.000372105 * c * c - 6.66728e-07 * c * c * c - 0.070555668 * c + 4.604753036);
            value->Lines[i].Value1 = float(double(value->Lines[i].Value1) * gain);
        }
    }
    // The base method still has to clear the lowest lines and take ownership; it also handles a
    // null value.
    CK8100SpecMeas::AddValue(std::move(value));
}

bool CK8100SpecMeas::StoreValues(I_Db* db, CDataCell* cell)
{
    Problem.clear();
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    if (!db || !dynamic || !cell->IsSpectrum())
        return false;
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit);
    double factor = 1.0, offset = 0.0;
    int steps = 0;
    // Besides the factor this yields steps, the number of integrations between the units: positive
    // values integrate, negative ones differentiate, and 0 is plain scaling.
    if (!GetUnitConversionEx(GetSourceUnit(), cellUnit, factor, offset, steps))
        return FailUnits(cell);
    for (const auto& value : Values) {
        const auto* v = static_cast<const CK8100SpecValue*>(value.get());
        std::vector<PairItem> lines = v->Lines;
        if (steps != 0 || factor != 1.0 || offset != 0.0) {
            for (size_t i = 0; i < lines.size(); ++i) {
                // A line carries no frequency of its own; it follows from the index, so lines must
                // stay in order and start at 0 Hz.
                const double f = double(float(i) * v->LineSpacing);
                const double w = kTwoPi * f;
                const double a = double(lines[i].Value1);
                double amplitude = a * factor;
                double phase = double(lines[i].Value2);
                switch (steps) {
                case 1:
                    // Integrating a sine divides its amplitude by w = 2 * pi * f and turns its
                    // phase back by 90 degrees. At 50 Hz w is about 314.16, so a scaled amplitude
                    // of 314.16 becomes 1. The 0 Hz line would divide by zero and is set to 0.
                    amplitude = f == 0.0 ? 0.0 : a * factor / w;
                    phase -= 90.0;
                    break;
                case 2:
                    amplitude = f == 0.0 ? 0.0 : a * factor / (w * w);
                    phase -= 180.0;
                    break;
                case -1:
                    // Differentiation is the reverse: multiply by w for each step and advance the
                    // phase by 90 degrees. The 0 Hz line becomes 0 by itself.
                    amplitude = a * factor * w;
                    phase += 90.0;
                    break;
                case -2:
                    amplitude = a * factor * w * w;
                    phase += 180.0;
                    break;
                default:
                    break;
                }
                lines[i].Value1 = DoubleToFloat(amplitude);
                if (steps != 0)
                    lines[i].Value2 = WrapPhase(phase);
            }
            // Division by a small w magnifies noise in the lowest lines, so after a single
            // integration the first four are dropped.
            if (steps == 1)
                for (size_t i = 0; i < 4 && i < lines.size(); ++i)
                    lines[i].Value1 = 0.0f;
        }
        const double speed = HasSpeed() ? FloatToDouble(v->Speed) : kNoValue;
        // A failed record does not stop the others.
        dynamic->StoreSpectrumAmplitudes(nullptr, int(lines.size()), 0, lines.data(), 0.0f, 0, v->Time,
                                         double(v->LineSpacing), speed);
    }
    return true;
}
