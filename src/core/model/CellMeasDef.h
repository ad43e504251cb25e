#pragma once

#include "common/Units.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <tuple>
#include <type_traits>

// Measurement conditions of a data cell: the cell's kind id followed by a
// 2048-byte parameter block whose layout depends on the kind. The same 2052
// bytes are stored in Tbl_Cell.MeasConditions and Tbl_SubTypes.Data.
// Frequencies are in Hz, durations in seconds; all fields little-endian.
class CellMeasDef
{
public:
    static constexpr int kStoredSize = 2052;
    static constexpr int kBlockSize = 2048;

    // Kind id 0 and a zero block.
    CellMeasDef() = default;

    int32_t kind = 0;
    std::array<unsigned char, kBlockSize> block{};

    void Clear();

    void WriteTo(unsigned char* out) const;
    void ReadFrom(const unsigned char* in);
    QByteArray ToBytes() const;
    // False (and the definition unchanged) unless bytes holds exactly 2052 bytes.
    bool FromBytes(const QByteArray& bytes);

    // Accessors address a field by the stored kind id; kinds without the
    // field give the value named beside the getter and ignore the setter.
    UnitDesc GetUnit() const;  // kinds without a unit: the empty unit
    void SetUnit(const UnitDesc& unit);
    float GetFreqMax() const;  // 0
    void SetFreqMax(float value);
    void SetFreqMin(float value);
    float GetEnvFilterHigh() const;  // 0
    void SetEnvFilterHigh(float value);
    float GetEnvFilterLow() const;  // 0
    void SetEnvFilterLow(float value);
    // secondChannel selects the channel of the two-channel kinds (0 first,
    // 1 second); single-channel kinds ignore it. 0 when absent.
    int32_t GetChannel(int secondChannel) const;
    void SetChannel(int32_t value, int secondChannel);
    float GetDuration() const;  // 0
    void SetDuration(float value);
    void SetFftWindow(int32_t window);
    int32_t GetAverages() const;  // 0
    void SetAverages(int32_t value);
    int32_t GetAveragingType() const;  // 1
    void SetAveragingType(int32_t value);

    // Raw block access; offsets outside the block read 0 and write nothing.
    int32_t GetIntAt(int offset) const;
    void SetIntAt(int offset, int32_t value);
    float GetFloatAt(int offset) const;
    void SetFloatAt(int offset, float value);
    double GetDoubleAt(int offset) const;
    void SetDoubleAt(int offset, double value);
    UnitDesc GetUnitAt(int offset) const;
    void SetUnitAt(int offset, const UnitDesc& unit);
};

static_assert(sizeof(int32_t) + CellMeasDef::kBlockSize == CellMeasDef::kStoredSize);

// Kind ids of data cells.
enum DataCellKind : int32_t {
    DCK_Wideband = 1,
    DCK_EnvWideband = 2,
    DCK_Manual = 3,
    DCK_DC = 4,
    DCK_SMAX = 5,
    DCK_Speed = 6,
    DCK_Spec = 7,
    DCK_EnvSpec = 8,
    DCK_Time = 9,
    DCK_EnvTime = 10,
    DCK_SpeedProc = 11,
    DCK_Orbit = 12,
    DCK_Order = 13,
    DCK_APS = 14,
    DCK_KRYL = 15,
    DCK_Record = 16,
    DCK_CL = 17,
    DCK_PhaseShift = 18,
    DCK_Img = 19,
    DCK_BinInput = 20,
};

// FFT window codes of the spectrum kinds used here.
constexpr int32_t kFftWindowHanning = 2;

// Noise bandwidth of an FFT window: 1.5 for Hanning, 1.0 for any other code.
double GetWindowNoiseBandwidth(int window);

// Fills a zeroed definition and the template's name (a language text) for
// presets 1 to 15; false and nothing changed for other numbers.
bool GetCellMeasDefPreset(int preset, CellMeasDef& def, QString& name);

// Field-by-field access to the parameter block of each kind. A block type is
// a plain aggregate whose data members are its fields in stored order; it
// states kKind, kSize (the layout's bytes) and kFields (the member count; a
// wrong count does not compile). The layout size is checked at compile time.
namespace measblock {

using Bytes8 = std::array<uint8_t, 8>;

struct Counter {
    int pos = 0;
    constexpr void operator()(const int32_t&) { pos += 4; }
    constexpr void operator()(const float&) { pos += 4; }
    constexpr void operator()(const double&) { pos += 8; }
    constexpr void operator()(const UnitDesc&) { pos += UnitDesc::kStoredSize; }
    constexpr void operator()(const Bytes8&) { pos += 8; }
};

struct Writer {
    unsigned char* out;
    int pos = 0;
    void operator()(const int32_t& value);
    void operator()(const float& value);
    void operator()(const double& value);
    void operator()(const UnitDesc& value);
    void operator()(const Bytes8& value);
};

struct Reader {
    const unsigned char* in;
    int pos = 0;
    void operator()(int32_t& value);
    void operator()(float& value);
    void operator()(double& value);
    void operator()(UnitDesc& value);
    void operator()(Bytes8& value);
};

// The block's members as a tuple of references, in declaration order. One
// binding per member count: the blocks have one to ten fields.
template <class Block>
constexpr auto Tie(Block& b)
{
    constexpr int n = std::remove_const_t<Block>::kFields;
    static_assert(n >= 1 && n <= 10, "a block has one to ten fields");
    if constexpr (n == 1) { auto& [f1] = b; return std::tie(f1); }
    else if constexpr (n == 2) { auto& [f1, f2] = b; return std::tie(f1, f2); }
    else if constexpr (n == 3) { auto& [f1, f2, f3] = b; return std::tie(f1, f2, f3); }
    else if constexpr (n == 4) { auto& [f1, f2, f3, f4] = b; return std::tie(f1, f2, f3, f4); }
    else if constexpr (n == 5) { auto& [f1, f2, f3, f4, f5] = b; return std::tie(f1, f2, f3, f4, f5); }
    else if constexpr (n == 6) { auto& [f1, f2, f3, f4, f5, f6] = b; return std::tie(f1, f2, f3, f4, f5, f6); }
    else if constexpr (n == 7) {
        auto& [f1, f2, f3, f4, f5, f6, f7] = b;
        return std::tie(f1, f2, f3, f4, f5, f6, f7);
    } else if constexpr (n == 8) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8] = b;
        return std::tie(f1, f2, f3, f4, f5, f6, f7, f8);
    } else if constexpr (n == 9) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9] = b;
        return std::tie(f1, f2, f3, f4, f5, f6, f7, f8, f9);
    } else {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10] = b;
        return std::tie(f1, f2, f3, f4, f5, f6, f7, f8, f9, f10);
    }
}

// Calls visit on each field of block in stored order.
template <class Block, class Visit>
constexpr void ForEachField(Block& block, Visit& visit)
{
    std::apply([&visit](auto&... field) { (visit(field), ...); }, Tie(block));
}

template <class Block>
constexpr int LayoutSize()
{
    Block block{};
    Counter counter;
    ForEachField(block, counter);
    return counter.pos;
}

template <class... Blocks>
constexpr bool LayoutsMatch()
{
    return ((LayoutSize<Blocks>() == Blocks::kSize) && ...);
}

} // namespace measblock

// Writes the block's kind id and fields and zeros the rest of the definition.
template <class Block>
void WriteMeasBlock(const Block& block, CellMeasDef& def)
{
    def.Clear();
    def.kind = Block::kKind;
    measblock::Writer writer{def.block.data()};
    measblock::ForEachField(block, writer);
}

// Reads the block of Block's kind from offset 4, whatever the stored kind id.
template <class Block>
Block ReadMeasBlock(const CellMeasDef& def)
{
    Block block{};
    measblock::Reader reader{def.block.data()};
    measblock::ForEachField(block, reader);
    return block;
}

// Block layouts by kind: fields in stored order, neighbours of one type on one
// line. Each layout size is checked at the end of this file.
struct MeasWideband {
    static constexpr int32_t kKind = DCK_Wideband, kSize = 64, kFields = 8;
    int32_t detector = 0;  // 1 RMS, 2 peak, 3 peak-to-peak
    int32_t channel = 0, averages = 0, averagingType = 0;
    float freqMin = 0, freqMax = 0, duration = 0;
    UnitDesc unit;
};

struct MeasEnvWideband {
    static constexpr int32_t kKind = DCK_EnvWideband, kSize = 64, kFields = 8;
    int32_t detector = 0, channel = 0, averages = 0, averagingType = 0;
    float envFilterLow = 0, envFilterHigh = 0, duration = 0;
    UnitDesc unit;
};

struct MeasManual {
    static constexpr int32_t kKind = DCK_Manual, kSize = 36, kFields = 1;
    UnitDesc unit;
};

struct MeasDC {
    static constexpr int32_t kKind = DCK_DC, kSize = 48, kFields = 4;
    int32_t channel = 0, averages = 0, averagingType = 0;
    UnitDesc unit;
};

struct MeasSMAX {
    static constexpr int32_t kKind = DCK_SMAX, kSize = 60, kFields = 7;
    int32_t channel1 = 0, channel2 = 0, averages = 0, averagingType = 0;
    float freqMax = 0, duration = 0;
    UnitDesc unit;
};

struct MeasSpeed {
    static constexpr int32_t kKind = DCK_Speed, kSize = 48, kFields = 4;
    int32_t averages = 0, averagingType = 0;
    UnitDesc unit;
    int32_t speedChannel = 0;
};

struct MeasSpec {
    static constexpr int32_t kKind = DCK_Spec, kSize = 68, kFields = 9;
    int32_t channel = 0, averages = 0, averagingType = 0;
    float overlap = 0;
    int32_t lines = 0;
    float freqMin = 0;
    float freqRange = 0;  // the upper frequency
    UnitDesc unit;
    int32_t window = 0;
};

struct MeasEnvSpec {
    static constexpr int32_t kKind = DCK_EnvSpec, kSize = 72, kFields = 10;
    int32_t channel = 0, averages = 0, averagingType = 0;
    float overlap = 0;
    int32_t lines = 0;
    float freqRange = 0, envFilterLow = 0, envFilterHigh = 0;
    UnitDesc unit;
    int32_t window = 0;
};

struct MeasTime {
    static constexpr int32_t kKind = DCK_Time, kSize = 56, kFields = 6;
    int32_t channel = 0, averages = 0;
    float freqMin = 0, freqMax = 0, duration = 0;
    UnitDesc unit;
};

struct MeasEnvTime {
    static constexpr int32_t kKind = DCK_EnvTime, kSize = 52, kFields = 5;
    int32_t channel = 0;
    float envFilterLow = 0, envFilterHigh = 0, duration = 0;
    UnitDesc unit;
};

struct MeasSpeedProc {
    static constexpr int32_t kKind = DCK_SpeedProc, kSize = 48, kFields = 4;
    int32_t dcChannel = 0;  // where DC keeps its channel; not read for this kind
    int32_t averages = 0, averagingType = 0;
    UnitDesc unit;
};

struct MeasOrbit {
    static constexpr int32_t kKind = DCK_Orbit, kSize = 56, kFields = 6;
    int32_t channel1 = 0, channel2 = 0, averages = 0;
    float freqMax = 0, duration = 0;
    UnitDesc unit;
};

struct MeasOrder {
    static constexpr int32_t kKind = DCK_Order, kSize = 52, kFields = 5;
    int32_t channel = 0, averages = 0, averagingType = 0, orders = 0;
    UnitDesc unit;
};

struct MeasAPS {
    static constexpr int32_t kKind = DCK_APS, kSize = 52, kFields = 5;
    int32_t channel = 0;
    UnitDesc unit;
    int32_t averages = 0, averagingType = 0, resolution = 0;
};

struct MeasKRYL {
    static constexpr int32_t kKind = DCK_KRYL, kSize = 52, kFields = 5;
    int32_t channel = 0;
    UnitDesc unit;
    float freqMin = 0, samplingFrequency = 0, duration = 0;
};

struct MeasRecord {
    static constexpr int32_t kKind = DCK_Record, kSize = 16, kFields = 3;
    // Inputs 1 to 4, for each the AC flag then the DC flag; 1 on, 0 off.
    measblock::Bytes8 inputFlags{};
    float duration = 0;
    int32_t samplingFrequency = 0;
};

struct MeasCL {
    static constexpr int32_t kKind = DCK_CL, kSize = 52, kFields = 5;
    int32_t channel1 = 0, channel2 = 0, averages = 0, averagingType = 0;
    UnitDesc unit;
};

struct MeasPhaseShift {
    static constexpr int32_t kKind = DCK_PhaseShift, kSize = 24, kFields = 5;
    int32_t channel1 = 0, channel2 = 0, averages = 0;
    double frequency = 0;
    int32_t resolution = 0;
};

struct MeasImg {
    static constexpr int32_t kKind = DCK_Img, kSize = 4, kFields = 1;
    int32_t param = 0;
};

struct MeasBinInput {
    static constexpr int32_t kKind = DCK_BinInput, kSize = 4, kFields = 1;
    int32_t param = 0;
};

static_assert(measblock::LayoutsMatch<MeasWideband, MeasEnvWideband, MeasManual, MeasDC, MeasSMAX, MeasSpeed,
                                      MeasSpec, MeasEnvSpec, MeasTime, MeasEnvTime, MeasSpeedProc, MeasOrbit,
                                      MeasOrder, MeasAPS, MeasKRYL, MeasRecord, MeasCL, MeasPhaseShift, MeasImg,
                                      MeasBinInput>());
