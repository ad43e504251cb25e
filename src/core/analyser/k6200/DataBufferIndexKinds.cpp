/*
 * Handles records small enough to sit inside their index entry, so loading one or filling a whole
 * trend from them needs no read of the data file. LoadRecord copies the entry's values into the
 * fields, Derive adds what follows from them, and the trend methods append the current values or
 * walk all entries. Summaries can be made from an entry or from the current fields. The two
 * composite kinds also build their own definitions and create a sub-buffer for each; one of them
 * does read a small block from the data file.
 */
#include "analyser/k6200/DataBufferKinds.h"

#include <algorithm>
#include <cmath>

// The kinds whose values the record index holds, and the two kinds made of
// sub-buffers.
namespace k6200 {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
const QByteArray kDegree("\xB0");
const QByteArray kDash("-");

// Converts amplitude and phase in degrees into real and imaginary parts; 2 at 180 degrees gives -2
// and about 0. If either input is missing, both results are missing.
void RealImag(double amplitude, double phase, double& re, double& im)
{
    if (amplitude >= kNoValue || phase >= kNoValue) {
        re = im = kNoValue;
        return;
    }
    re = amplitude * std::cos(phase * kDegToRad);
    im = amplitude * std::sin(phase * kDegToRad);
}

// Converts only if both parameter sets have a unit; otherwise the number comes back unchanged.
double ConvertedTo(double value, const MeasParams& from, const MeasParams& to)
{
    UnitDesc a, b;
    if (from.GetUnit(a) && to.GetUnit(b))
        ConvertUnitValue(value, &a, &b);
    return value;
}

// Sets the type before the parameters are stored, since the field offsets that callers ask for
// afterwards depend on it. Callers copy the parameters out, change the copy and store it again.
MeasItem MakeSubDefinition(uint32_t type)
{
    MeasItem item;
    item.InitLevel(3);
    MeasParams params;
    params.SetType(type);
    item.SetParams(params);
    return item;
}

// The state reset and Reset of each sub-buffer of a kind made of others.
template <size_t N>
void ResetSubBuffers(std::unique_ptr<DataBuffer> (&subs)[N])
{
    for (auto& sub : subs) {
        // A slot can be empty, so each is tested before use.
        if (sub) {
            sub->ResetState();
            sub->Reset();
        }
    }
}

} // namespace

// Binary

void DataBufferBinary::ExportValues(ValueRecord& record)
{
    // The record is one element of one byte, the state itself.
    if (uint8_t* p = record.Allocate(1, 1))
        *p = State;
}

void DataBufferBinary::ImportValues(const ValueRecord& record)
{
    // An empty record leaves the state unchanged.
    if (record.GetCount() >= 1 && record.GetByteSize() >= 1)
        State = record.GetValues()[0];
}

int DataBufferBinary::WriteValues(Stream& stream) { return stream.Write(&State, 1) ? 1 : 0; }

bool DataBufferBinary::LoadRecord(unsigned index)
{
    // The state is the first inline byte of the entry.
    State = m_index.Entries[index].Values[0];
    return true;
}

// The lock is held for the whole decision, so trigger, selection and header are read together.
// Without a trigger, or with mode 0, the test passes; a buffer that is not selected or an invalid
// record fails it.
bool DataBufferBinary::TestTrigger()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_trigger || m_trigger->Mode == 0)
        return true;
    if (!m_selected || IsRecordInvalid(*m_currentHeader))
        return false;
    // A binary input: mode 1 wants the state 0, mode 2 any other state.
    switch (m_trigger->Mode) {
    case 1:
        return State == 0;
    case 2:
        return State != 0;
    default:
        return false;
    }
}

void DataBufferBinary::StoreSummaryOf(const RecordIndexEntry& entry)
{
    // Any state other than 0 is stored as 1.0, and the two remaining summary values are missing.
    WriteSummary(m_definition, entry.Header, entry.Values[0] ? 1.0 : 0.0, kNoValue, kNoValue);
}

void DataBufferBinary::StoreSummary()
{
    WriteSummary(m_definition, m_ownHeader, State ? 1.0 : 0.0, kNoValue, kNoValue);
}

// Tail doubles

DataBufferTailDoubles::DataBufferTailDoubles(MeasItem* definition, std::initializer_list<double*> fields)
    : DataBuffer(definition)
{
    // Keeps the addresses of the derived class's fields. This constructor runs before those fields
    // are initialised, so it must not read through the pointers. The list order decides the order
    // in the index entry, in the file and in exported records.
    m_valueArrays = fields;
}

void DataBufferTailDoubles::ExportValues(ValueRecord& record)
{
    // All fields form one single element; three fields make one of 24 bytes.
    const size_t n = m_valueArrays.size();
    if (uint8_t* p = record.Allocate(1, uint32_t(8 * n)))
        for (size_t i = 0; i < n; ++i)
            PutF64(p + 8 * i, *m_valueArrays[i]);
}

void DataBufferTailDoubles::ImportValues(const ValueRecord& record)
{
    // A record object with fewer bytes than the fields changes none of them.
    const size_t n = m_valueArrays.size();
    // The count is tested as well as the size, because the fields are read from the first element.
    if (record.GetCount() < 1 || record.GetByteSize() < 8 * n)
        return;
    for (size_t i = 0; i < n; ++i)
        *m_valueArrays[i] = GetF64(record.GetValues() + 8 * i);
}

int DataBufferTailDoubles::WriteValues(Stream& stream)
{
    const size_t n = m_valueArrays.size();
    // The buffer is as large as an entry's inline area, so the fields of a kind have to fit there,
    // 8 bytes each.
    uint8_t bytes[RecordIndexEntry::kInlineSize];
    for (size_t i = 0; i < n; ++i)
        PutF64(bytes + 8 * i, *m_valueArrays[i]);
    return stream.Write(bytes, uint32_t(8 * n)) ? int(8 * n) : 0;
}

bool DataBufferTailDoubles::LoadRecord(unsigned index)
{
    const RecordIndexEntry& e = m_index.Entries[index];
    // Field i comes from inline double i, which is why the order given to the constructor must
    // match the stored one.
    for (size_t i = 0; i < m_valueArrays.size(); ++i)
        *m_valueArrays[i] = e.InlineValue(int(i));
    return true;
}

void DataBufferTailDoubles::StoreSummaryOf(const RecordIndexEntry& entry)
{
    // There are three summary values, so a kind may list three fields at most; places without a
    // field stay missing.
    double v[3] = {kNoValue, kNoValue, kNoValue};
    for (size_t i = 0; i < m_valueArrays.size(); ++i)
        v[i] = entry.InlineValue(int(i));
    WriteSummary(m_definition, entry.Header, v[0], v[1], v[2]);
}

void DataBufferTailDoubles::StoreSummary()
{
    // Takes the current fields together with the buffer's own header, whereas StoreSummaryOf works
    // from an index entry and leaves the fields alone.
    double v[3] = {kNoValue, kNoValue, kNoValue};
    for (size_t i = 0; i < m_valueArrays.size(); ++i)
        v[i] = *m_valueArrays[i];
    WriteSummary(m_definition, m_ownHeader, v[0], v[1], v[2]);
}

// Static

double DataBufferStatic::EntryValue(const RecordIndexEntry& entry)
{
    // For the two fraction types a 0 in the header field marks a value in dB, which is made linear
    // here: 40 dB with a reference of 1 becomes 100. A missing value skips the conversion and
    // stays recognisable as missing.
    double v = entry.InlineValue(0);
    const uint32_t type = entry.Params.GetType();
    if ((type == LevelFraction || type == LevelFractionTimed) && entry.Header.U32(127) == 0 && v < kNoValue) {
        UnitDesc unit;
        const double reference = entry.Params.GetUnit(unit) ? unit.GetDbReference() : 1.0;
        v = reference * std::pow(10.0, v / 20.0);
    }
    return v;
}

bool DataBufferStatic::LoadRecord(unsigned index)
{
    const RecordIndexEntry& entry = m_index.Entries[index];
    // Every entry has the definition's type (the index refuses others), so the
    // common case reads only the entry's value.
    const uint32_t type = m_definitionParams.GetType();
    Value = (type == LevelFraction || type == LevelFractionTimed) ? EntryValue(entry) : entry.InlineValue(0);
    return true;
}

void DataBufferStatic::AppendToTrend()
{
    // Value is stored as it stands, without a unit conversion.
    if (TrendSeries* t = StartAppend())
        t->SetValue(0, Value);
}

void DataBufferStatic::FillTrend()
{
    TrendSeries* t = StartFill();
    if (!t)
        return;
    for (const RecordIndexEntry& entry : m_index.Entries) {
        t->AddPoint(entry.Header);
        // Entries may have been recorded with different units, so each value is first made linear
        // where needed and then brought to the current unit. That puts the whole trend on one
        // scale.
        t->SetValue(0, ConvertedTo(EntryValue(entry), entry.Params, *m_currentParams));
    }
}

// Passes without a trigger or with mode 0 and fails when the buffer is not selected. The speed
// case is decided ahead of the validity test, so a standing machine is compared as 0 whatever that
// test would say.
bool DataBufferStatic::TestTrigger()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_trigger || m_trigger->Mode == 0)
        return true;
    if (!m_selected)
        return false;
    // A speed reading flagged 0x80 (no pulses) is a standing machine: speed 0.
    if (m_currentParams->GetType() == Speed && (m_currentHeader->GetFlags() & 0x80u))
        return DecideTrigger(*m_trigger, 0.0);
    if (IsRecordInvalid(*m_currentHeader))
        return false;
    return DecideTrigger(*m_trigger, Value);
}

void DataBufferStatic::StoreSummaryOf(const RecordIndexEntry& entry)
{
    // Goes through EntryValue and not the raw inline double, so that a dB value reaches the
    // summary in linear form.
    WriteSummary(m_definition, entry.Header, EntryValue(entry), kNoValue, kNoValue);
}

// Aps

void DataBufferAps::AppendToTrend()
{
    TrendSeries* t = StartAppend();
    if (!t)
        return;
    // The trend has four channels: amplitude, phase, real and imaginary part.
    double re, im;
    RealImag(Amplitude, Phase, re, im);
    t->SetValues({Amplitude, Phase, re, im});
}

void DataBufferAps::FillTrend()
{
    TrendSeries* t = StartFill();
    if (!t)
        return;
    for (const RecordIndexEntry& entry : m_index.Entries) {
        t->AddPoint(entry.Header);
        // The amplitude is converted before the parts are computed, so that they come out in the
        // same unit. The phase is in degrees and needs no conversion.
        const double amplitude = ConvertedTo(entry.InlineValue(0), entry.Params, *m_currentParams);
        const double phase = entry.InlineValue(1);
        double re, im;
        RealImag(amplitude, phase, re, im);
        t->SetValues({amplitude, phase, re, im});
    }
}

bool DataBufferAps::TestTrigger()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_trigger || m_trigger->Mode == 0)
        return true;
    if (!m_selected || IsRecordInvalid(*m_currentHeader))
        return false;
    // The amplitude alone decides; the phase plays no part.
    return DecideTrigger(*m_trigger, Amplitude);
}

QByteArray DataBufferAps::GetTrendTitle2() { return FormatTitle("phase", &kDegree, false); }

// Gaps

void DataBufferGaps::ProbeAngles(const MeasParams& params, const uint8_t* channels, double& a1, double& a2)
{
    // Channel entries are 52 bytes long with the angle at byte 12 for the two input types, and 54
    // bytes with the angle at byte 13 for the others. The second angle is therefore at byte 64 or
    // 67. The orbit kind uses this method too.
    const uint32_t type = params.GetType();
    const bool input = type == Dc || type == CenterLine;
    const int stride = input ? 52 : 54;
    const int angle = input ? 12 : 13;
    a1 = double(GetF32(channels + angle));
    a2 = double(GetF32(channels + stride + angle));
}

void DataBufferGaps::Derive()
{
    // The record holds only A and B. X and Y come from the probe angles and have to be computed
    // again whenever A, B or the channels change.
    double a1, a2;
    ProbeAngles(*m_currentParams, m_currentChannels, a1, a2);
    m_probes.Compute(a1, a2, A, B, X, Y);
}

void DataBufferGaps::AppendToTrend()
{
    if (TrendSeries* t = StartAppend())
        t->SetValues({A, B, X, Y});
}

void DataBufferGaps::FillTrend()
{
    TrendSeries* t = StartFill();
    if (!t)
        return;
    for (const RecordIndexEntry& entry : m_index.Entries) {
        t->AddPoint(entry.Header);
        const double a = ConvertedTo(entry.InlineValue(0), entry.Params, *m_currentParams);
        const double b = ConvertedTo(entry.InlineValue(1), entry.Params, *m_currentParams);
        double a1, a2, x, y;
        // Uses the entry's own type and channels, not the current ones, because the layout and the
        // angles belong to the record. The results go to local variables, so the current X and Y
        // are not disturbed.
        ProbeAngles(entry.Params, entry.Channels.data(), a1, a2);
        m_probes.Compute(a1, a2, a, b, x, y);
        t->SetValues({a, b, x, y});
    }
}

// PhaseShift

DataBufferPhaseShift::DataBufferPhaseShift(MeasItem* definition)
    : DataBufferTailDoubles(definition, {&Amplitude, &Phase, &Coherence})
{
    // Builds two amplitude and phase definitions that differ in parameter byte 8, which is 0 for
    // the first and 1 for the second.
    for (int i = 0; i < 2; ++i) {
        SubDefinitions[i] = MakeSubDefinition(Aps);
        MeasParams params = SubDefinitions[i].GetParams();
        params.SetP8(8, uint8_t(i));
        params.SetP8(9, 1);
        SubDefinitions[i].SetParams(params);
        // The buffer is created from the address of the member definition, so the parameters must
        // be complete by now.
        SubBuffers[i] = CreateDataBuffer(&SubDefinitions[i]);
    }
}

DataBufferPhaseShift::~DataBufferPhaseShift() = default;

void DataBufferPhaseShift::Reset()
{
    // The buffer's own fields and the sub-buffers are reset together, so no part keeps results of
    // an earlier measurement.
    Amplitude = Phase = Coherence = kNoValue;
    ResetSubBuffers(SubBuffers);
}

void DataBufferPhaseShift::AppendToTrend()
{
    TrendSeries* t = StartAppend();
    if (!t)
        return;
    double re, im;
    RealImag(Amplitude, Phase, re, im);
    // The coherence comes third, ahead of the real and imaginary parts; FillTrend and the trend
    // titles follow the same order.
    t->SetValues({Amplitude, Phase, Coherence, re, im});
}

void DataBufferPhaseShift::FillTrend()
{
    TrendSeries* t = StartFill();
    if (!t)
        return;
    for (const RecordIndexEntry& e : m_index.Entries) {
        t->AddPoint(e.Header);
        double re, im;
        // The inline doubles are amplitude, phase and coherence, and none of them goes through a
        // unit conversion.
        RealImag(e.InlineValue(0), e.InlineValue(1), re, im);
        t->SetValues({e.InlineValue(0), e.InlineValue(1), e.InlineValue(2), re, im});
    }
}

QByteArray DataBufferPhaseShift::GetTrendTitle1() { return FormatTitle("amplitude", &kDash, false); }
QByteArray DataBufferPhaseShift::GetTrendTitle2() { return FormatTitle("phase", &kDegree, false); }
QByteArray DataBufferPhaseShift::GetTrendTitle3() { return FormatTitle("coherence", &kDash, false); }
QByteArray DataBufferPhaseShift::GetTrendTitle4() { return FormatTitle("real", &kDash, false); }
QByteArray DataBufferPhaseShift::GetTrendTitle5() { return FormatTitle("imag", &kDash, false); }

// Tharn

DataBufferTharn::DataBufferTharn(MeasItem* definition) : DataBuffer(definition)
{
    // The block is 21 bytes long whatever the header's count, as nothing is added per value.
    SetBlockRule(0, 21);
    // Velocity 10..1000 Hz, acceleration 500..25600 Hz, a 6400-line spectrum, amplitude and phase.
    SubDefinitions[0] = MakeSubDefinition(Stat);
    SubDefinitions[1] = MakeSubDefinition(Stat);
    SubDefinitions[2] = MakeSubDefinition(Spectrum);
    SubDefinitions[3] = MakeSubDefinition(Aps);
    struct StatSetting
    {
        float low, high;
        uint32_t samples;
        UnitDesc unit;
    };
    const StatSetting stats[2] = {{10.0f, 1000.0f, 16384, UnitDesc(UR_MeterPerSec, 5)},
                                  {500.0f, 25600.0f, 65536, UnitDesc(UR_G, UP_None)}};
    for (int i = 0; i < 2; ++i) {
        // The field offsets are asked from the copied parameters, which already have their type;
        // the changed copy takes effect only through SetParams.
        MeasParams p = SubDefinitions[i].GetParams();
        p.SetPF32(p.FMinOffset(), stats[i].low);
        p.SetPF32(p.FMaxOffset(), stats[i].high);
        p.SetP32(p.SamplesOffset(), stats[i].samples);
        p.SetUnit(stats[i].unit);
        SubDefinitions[i].SetParams(p);
    }
    MeasParams spec = SubDefinitions[2].GetParams();
    spec.SetP32(spec.LinesOffset(), 6400);
    // A negative offset means that the type has no such field, and writing there would land in
    // front of the parameters.
    if (spec.FMinOffset() >= 0)
        spec.SetPF32(spec.FMinOffset(), 10.0f);
    spec.SetPF32(spec.FMaxOffset(), 1600.0f);
    SubDefinitions[2].SetParams(spec);
    // Runs last, so that each sub-buffer is created from a finished definition.
    for (int i = 0; i < 4; ++i)
        SubBuffers[i] = CreateDataBuffer(&SubDefinitions[i]);
}

DataBufferTharn::~DataBufferTharn() = default;

void DataBufferTharn::Reset()
{
    // The raw bytes go back to zero, not to the missing value that the kinds with doubles use.
    ValueBlock.fill(0);
    ResetSubBuffers(SubBuffers);
}

void DataBufferTharn::ExportValues(ValueRecord& record)
{
    // The block is passed on as 21 raw bytes in one element, without any decoding.
    if (uint8_t* p = record.Allocate(1, 21))
        std::copy(ValueBlock.begin(), ValueBlock.end(), p);
}

void DataBufferTharn::ImportValues(const ValueRecord& record)
{
    // A record with fewer than 21 bytes changes nothing.
    if (record.GetCount() >= 1 && record.GetByteSize() >= 21)
        std::copy(record.GetValues(), record.GetValues() + 21, ValueBlock.begin());
}

int DataBufferTharn::WriteValues(Stream& stream) { return stream.Write(ValueBlock.data(), 21) ? 21 : 0; }

bool DataBufferTharn::LoadRecord(unsigned index)
{
    // If the read fails, ValueBlock keeps its previous content.
    if (!ReadBlock(index, 21))
        return false;
    std::copy(BlockBytes(), BlockBytes() + 21, ValueBlock.begin());
    return true;
}

} // namespace k6200
