/*
 * Converts measurement conditions between their stored bytes and typed values, and builds the
 * fifteen template definitions. Two routes lead into the same 2048-byte block: the field accessors
 * look up an offset by kind id and read or write there, while WriteMeasBlock and ReadMeasBlock
 * walk a block struct field by field with Writer and Reader. Numbers on both routes end in
 * LoadNumber and StoreNumber, which fix the byte order. The offset table and the structs in the
 * header describe the same layouts, so a moved field must be moved in both.
 */
#include "model/CellMeasDef.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Block offsets of the fields that the accessors reach, by kind id 1..20;
// -1 where the kind has no such field.
struct FieldOffsets {
    // Offsets count from the start of block, so the kind id stored in front is not included. Each
    // is the sum of the sizes before it: in a wideband block seven 4-byte fields precede the unit,
    // so it sits at 28, and in a spectrum the 36-byte unit at 28 puts the window at 64.
    int unit;
    int freqMax;
    int freqMin;
    int envHigh;
    int envLow;
    int channel1;
    int channel2;  // second channel of the two-channel kinds
    int duration;
    int fftWindow;
    int averages;
    int averagingType;
};

// -1 and not 0 marks a missing field, because 0 is a real place: the unit of a manual cell and the
// channel of a DC cell both start there.
constexpr FieldOffsets kNone{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// unit, fmax, fmin, envH, envL, ch1, ch2, duration, window, averages, avgType
constexpr FieldOffsets kOffsets[21] = {
    kNone,
    {28, 20, 16, -1, -1, 4, -1, 24, -1, 8, 12},    // 1 Wideband
    {28, -1, -1, 20, 16, 4, -1, 24, -1, 8, 12},    // 2 EnvWideband
    {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},   // 3 Manual
    {12, -1, -1, -1, -1, 0, -1, -1, -1, 4, 8},     // 4 DC
    {24, -1, -1, -1, -1, 0, 4, 20, -1, 8, 12},     // 5 SMAX
    {8, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4},     // 6 Speed
    {28, 24, 20, -1, -1, 0, -1, -1, 64, 4, 8},     // 7 spectrum
    {32, -1, -1, 28, 24, 0, -1, -1, 68, 4, 8},     // 8 EnvSpec
    {20, 12, 8, -1, -1, 0, -1, 16, -1, 4, -1},     // 9 Time
    {16, -1, -1, 8, 4, 0, -1, 12, -1, -1, -1},     // 10 EnvTime
    {12, -1, -1, -1, -1, -1, -1, -1, -1, 4, -1},   // 11 SpeedProc (its averaging type is not served)
    {20, 12, -1, -1, -1, 0, 4, 16, -1, 8, -1},     // 12 Orbit
    {16, -1, -1, -1, -1, 0, -1, -1, -1, 4, 8},     // 13 Order
    {4, -1, -1, -1, -1, 0, -1, -1, -1, -1, 44},    // 14 APS
    {4, -1, -1, -1, -1, 0, -1, 48, -1, -1, -1},    // 15 KRYL
    kNone,                                         // 16 Record
    {16, -1, -1, -1, -1, 0, 4, -1, -1, 8, 12},     // 17 CL
    {-1, -1, -1, -1, -1, 0, 4, -1, -1, 8, -1},     // 18 PhaseShift
    kNone,                                         // 19 Img
    kNone,                                         // 20 BinInput
};

const FieldOffsets& OffsetsOf(int32_t kind)
{
    // The kind id comes straight from stored bytes and can be any number; ids such as -5 or 21 get
    // the row without fields instead of an index outside the table.
    if (kind < 0 || kind > 20)
        return kOffsets[0];
    return kOffsets[kind];
}

// Must name exactly the kinds whose row has a channel2 offset, which are also the KT_TwoChannel
// kinds in DataCell.cpp: 5, 12, 17 and 18. A kind left out here would answer its first channel for
// both numbers.
bool IsTwoChannelKind(int32_t kind)
{
    return kind == DCK_SMAX || kind == DCK_Orbit || kind == DCK_CL || kind == DCK_PhaseShift;
}

int ChannelOffset(int32_t kind, int secondChannel)
{
    const FieldOffsets& o = OffsetsOf(kind);
    if (!IsTwoChannelKind(kind))
        return o.channel1;
    if (secondChannel == 0)
        return o.channel1;
    if (secondChannel == 1)
        return o.channel2;
    // Any other number finds no field: on an orbit SetChannel(3, 2) writes nothing and
    // GetChannel(2) gives 0.
    return -1;
}

bool InBlock(int offset, int width)
{
    // Subtracting the width from the block size, instead of adding it to the offset, keeps a huge
    // offset from overflowing. A double fits up to 2040; at 2041 its last byte would be outside.
    return offset >= 0 && offset <= CellMeasDef::kBlockSize - width;
}

// Little-endian number of 4 or 8 bytes at at.
template <class T>
T LoadNumber(const unsigned char* at)
{
    using Raw = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    // The bytes are read as an unsigned integer and then reinterpreted, so a float keeps its exact
    // bit pattern. The address needs no alignment: the double of a phase shift block lies at
    // offset 12.
    return std::bit_cast<T>(qFromLittleEndian<Raw>(at));
}

template <class T>
void StoreNumber(T value, unsigned char* at)
{
    using Raw = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    qToLittleEndian<Raw>(std::bit_cast<Raw>(value), at);
}

// A number of the block; absent when the field lies outside (offset -1 for
// a kind without it).
template <class T>
T NumberAt(const std::array<unsigned char, CellMeasDef::kBlockSize>& block, int offset, T absent = T(0))
{
    return InBlock(offset, int(sizeof(T))) ? LoadNumber<T>(block.data() + offset) : absent;
}

template <class T>
void SetNumberAt(std::array<unsigned char, CellMeasDef::kBlockSize>& block, int offset, T value)
{
    if (InBlock(offset, int(sizeof(T))))
        StoreNumber(value, block.data() + offset);
}

} // namespace

void CellMeasDef::Clear()
{
    // WriteMeasBlock relies on this before it writes a shorter layout: a 64-byte wideband block
    // over an old 72-byte envelope spectrum would otherwise keep 8 bytes of the old one.
    kind = 0;
    block.fill(0);
}

void CellMeasDef::WriteTo(unsigned char* out) const
{
    qToLittleEndian<qint32>(kind, out);
    std::memcpy(out + 4, block.data(), kBlockSize);
}

void CellMeasDef::ReadFrom(const unsigned char* in)
{
    kind = qFromLittleEndian<qint32>(in);
    std::memcpy(block.data(), in + 4, kBlockSize);
}

QByteArray CellMeasDef::ToBytes() const
{
    QByteArray bytes(kStoredSize, '\0');
    WriteTo(reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

bool CellMeasDef::FromBytes(const QByteArray& bytes)
{
    // ReadFrom copies a fixed number of bytes, so the size has to be right before it is called.
    if (bytes.size() != kStoredSize)
        return false;
    ReadFrom(reinterpret_cast<const unsigned char*>(bytes.constData()));
    return true;
}

int32_t CellMeasDef::GetIntAt(int offset) const { return NumberAt<int32_t>(block, offset); }
void CellMeasDef::SetIntAt(int offset, int32_t value) { SetNumberAt(block, offset, value); }
float CellMeasDef::GetFloatAt(int offset) const { return NumberAt<float>(block, offset); }
void CellMeasDef::SetFloatAt(int offset, float value) { SetNumberAt(block, offset, value); }
double CellMeasDef::GetDoubleAt(int offset) const { return NumberAt<double>(block, offset); }
void CellMeasDef::SetDoubleAt(int offset, double value) { SetNumberAt(block, offset, value); }

UnitDesc CellMeasDef::GetUnitAt(int offset) const
{
    // A unit takes 36 bytes, so the last offset that works is 2012.
    if (!InBlock(offset, UnitDesc::kStoredSize))
        return EmptyUnitDesc();
    return UnitDesc::ReadFrom(block.data() + offset);
}

void CellMeasDef::SetUnitAt(int offset, const UnitDesc& unit)
{
    if (!InBlock(offset, UnitDesc::kStoredSize))
        return;
    unit.WriteTo(block.data() + offset);
}

// The field accessors lean on the raw ones: an offset of -1 reads as absent
// (0, the empty unit) and writes nothing.
UnitDesc CellMeasDef::GetUnit() const { return GetUnitAt(OffsetsOf(kind).unit); }
void CellMeasDef::SetUnit(const UnitDesc& unit) { SetUnitAt(OffsetsOf(kind).unit, unit); }
float CellMeasDef::GetFreqMax() const { return GetFloatAt(OffsetsOf(kind).freqMax); }
void CellMeasDef::SetFreqMax(float value) { SetFloatAt(OffsetsOf(kind).freqMax, value); }
void CellMeasDef::SetFreqMin(float value) { SetFloatAt(OffsetsOf(kind).freqMin, value); }
float CellMeasDef::GetEnvFilterHigh() const { return GetFloatAt(OffsetsOf(kind).envHigh); }
void CellMeasDef::SetEnvFilterHigh(float value) { SetFloatAt(OffsetsOf(kind).envHigh, value); }
float CellMeasDef::GetEnvFilterLow() const { return GetFloatAt(OffsetsOf(kind).envLow); }
void CellMeasDef::SetEnvFilterLow(float value) { SetFloatAt(OffsetsOf(kind).envLow, value); }
// An SMAX cell reads offset 0 for channel 0 and offset 4 for channel 1; a wideband cell reads
// offset 4 for both.
int32_t CellMeasDef::GetChannel(int secondChannel) const { return GetIntAt(ChannelOffset(kind, secondChannel)); }
void CellMeasDef::SetChannel(int32_t value, int secondChannel) { SetIntAt(ChannelOffset(kind, secondChannel), value); }
float CellMeasDef::GetDuration() const { return GetFloatAt(OffsetsOf(kind).duration); }
void CellMeasDef::SetDuration(float value) { SetFloatAt(OffsetsOf(kind).duration, value); }
void CellMeasDef::SetFftWindow(int32_t window) { SetIntAt(OffsetsOf(kind).fftWindow, window); }
int32_t CellMeasDef::GetAverages() const { return GetIntAt(OffsetsOf(kind).averages); }
void CellMeasDef::SetAverages(int32_t value) { SetIntAt(OffsetsOf(kind).averages, value); }
// Kinds without an averaging type count as linear averaging (1).
int32_t CellMeasDef::GetAveragingType() const { return NumberAt<int32_t>(block, OffsetsOf(kind).averagingType, 1); }
void CellMeasDef::SetAveragingType(int32_t value) { SetIntAt(OffsetsOf(kind).averagingType, value); }

namespace measblock {

// out stays at the start and pos moves on by the field's size, just as in Counter. A step changed
// here has to be changed in Counter and Reader too, or the fields after it shift.
void Writer::operator()(const int32_t& value) { StoreNumber(value, out + pos), pos += 4; }
void Writer::operator()(const float& value) { StoreNumber(value, out + pos), pos += 4; }
void Writer::operator()(const double& value) { StoreNumber(value, out + pos), pos += 8; }

void Writer::operator()(const UnitDesc& value)
{
    value.WriteTo(out + pos);
    pos += UnitDesc::kStoredSize;
}

void Writer::operator()(const Bytes8& value)
{
    std::memcpy(out + pos, value.data(), value.size());
    pos += static_cast<int>(value.size());
}

// Reads in the order Writer wrote, as ForEachField gives both the same member order. There is no
// range check: the largest layout has 72 bytes, well inside the block.
void Reader::operator()(int32_t& value) { value = LoadNumber<int32_t>(in + pos), pos += 4; }
void Reader::operator()(float& value) { value = LoadNumber<float>(in + pos), pos += 4; }
void Reader::operator()(double& value) { value = LoadNumber<double>(in + pos), pos += 8; }

void Reader::operator()(UnitDesc& value)
{
    value = UnitDesc::ReadFrom(in + pos);
    pos += UnitDesc::kStoredSize;
}

void Reader::operator()(Bytes8& value)
{
    std::memcpy(value.data(), in + pos, value.size());
    pos += static_cast<int>(value.size());
}

} // namespace measblock

double GetWindowNoiseBandwidth(int window)
{
    return window == kFftWindowHanning ? 1.5 : 1.0;
}

namespace {

constexpr UnitDesc kMmPerSec{UR_MeterPerSec, UP_Milli};
constexpr UnitDesc kG{UR_G, UP_None};
constexpr UnitDesc kRpm{UR_RPM, UP_None};

struct WidebandPreset {
    int32_t detector;
    float freqMin;
    float freqMax;
    UnitDesc unit;
};

struct TimePreset {
    float freqMin;
    float freqMax;
    float duration;
    UnitDesc unit;
};

// Channel 0, one average, averaging type 1 and one second are the same for the eight wideband
// templates; just detector, band and unit differ.
MeasWideband MakeWideband(const WidebandPreset& p)
{
    MeasWideband b;
    b.detector = p.detector;
    b.channel = 0;
    b.averages = 1;
    b.averagingType = 1;
    b.freqMin = p.freqMin;
    b.freqMax = p.freqMax;
    b.duration = 1.0f;
    b.unit = p.unit;
    return b;
}

MeasTime MakeTime(const TimePreset& p)
{
    MeasTime b;
    b.channel = 0;
    b.averages = 1;
    b.freqMin = p.freqMin;
    b.freqMax = p.freqMax;
    b.duration = p.duration;
    b.unit = p.unit;
    return b;
}

// Both frequencies are stored as given: 10 and 1600 mean a spectrum up to 1600 Hz, not 1610.
MeasSpec MakeSpec(int32_t averages, float freqMin, float freqRange, const UnitDesc& unit)
{
    MeasSpec b;
    b.channel = 0;
    b.averages = averages;
    b.averagingType = 1;
    b.overlap = 0.0f;
    b.lines = 1600;
    b.freqMin = freqMin;
    b.freqRange = freqRange;
    b.unit = unit;
    b.window = kFftWindowHanning;
    return b;
}

// The template names are texts of the language section "Database" (the speed
// preset's of "DataType"); these are their built-in English forms.
QString PresetName(int preset)
{
    // Entry 0 is a filler so that the preset number is the index. There is no check here;
    // GetCellMeasDefPreset lets through just 1 to 15.
    static const char* const kNames[16] = {
        nullptr,        "Speed",          "ISO RMS",      "BEARING RMS",   "LBEARING RMS",  "OVERALL RMS",
        "ISO 0-P",      "BEARING 0-P",    "LBEARING 0-P", "OVERALL 0-P",   "ISO TIME",      "BEARING TIME",
        "LBEARING TIME", "OVERALL TIME",  "ISO SPEC",     "OVERALL SPEC",
    };
    return QString::fromLatin1(kNames[preset]);
}

} // namespace

bool GetCellMeasDefPreset(int preset, CellMeasDef& def, QString& name)
{
    // Each case has to write the whole definition, since def may hold anything on entry;
    // WriteMeasBlock clears it first. An unknown number leaves through default before def or name
    // is touched.
    switch (preset) {
    case 1: {
        MeasSpeed b;
        b.averages = 1;
        b.averagingType = 1;
        b.unit = kRpm;
        b.speedChannel = 0;
        WriteMeasBlock(b, def);
        break;
    }
    // Preset 2 gives kind 1 with detector 1, 10 at offset 16, 1000 at offset 20 and the unit at
    // 28.
    case 2: WriteMeasBlock(MakeWideband({1, 10.0f, 1000.0f, kMmPerSec}), def); break;
    case 3: WriteMeasBlock(MakeWideband({1, 5000.0f, 25600.0f, kG}), def); break;
    case 4: WriteMeasBlock(MakeWideband({1, 500.0f, 25600.0f, kG}), def); break;
    case 5: WriteMeasBlock(MakeWideband({1, 0.0f, 25600.0f, kG}), def); break;
    case 6: WriteMeasBlock(MakeWideband({2, 10.0f, 1000.0f, kMmPerSec}), def); break;
    case 7: WriteMeasBlock(MakeWideband({2, 5000.0f, 25600.0f, kG}), def); break;
    case 8: WriteMeasBlock(MakeWideband({2, 500.0f, 25600.0f, kG}), def); break;
    case 9: WriteMeasBlock(MakeWideband({2, 0.0f, 25600.0f, kG}), def); break;
    case 10: WriteMeasBlock(MakeTime({10.0f, 1000.0f, 1.0f, kMmPerSec}), def); break;
    case 11: WriteMeasBlock(MakeTime({5000.0f, 25600.0f, 0.5f, kG}), def); break;
    case 12: WriteMeasBlock(MakeTime({500.0f, 25600.0f, 0.5f, kG}), def); break;
    case 13: WriteMeasBlock(MakeTime({0.0f, 25600.0f, 1.0f, kG}), def); break;
    case 14: WriteMeasBlock(MakeSpec(4, 10.0f, 1600.0f, kMmPerSec), def); break;
    case 15: WriteMeasBlock(MakeSpec(16, 0.0f, 25600.0f, kG), def); break;
    default: return false;
    }
    name = PresetName(preset);
    return true;
}
