/*
 * Gives a cell's measurement conditions an in-memory form and gives their raw parameter block a
 * typed meaning. CellMeasDef carries a kind id and an opaque 2048-byte block; one Meas struct per
 * kind names the fields of that block and lists them in stored order through Fields(). That one
 * list drives three visitors: Counter adds up the layout size at compile time, Writer packs the
 * fields and Reader unpacks them. WriteMeasBlock and ReadMeasBlock connect the two halves, so a
 * typed struct can be turned into a storable definition and back without hand-written offsets.
 */
#pragma once

#include "common/Units.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// Measurement conditions of a data cell: the cell's kind id followed by a
// 2048-byte parameter block whose layout depends on the kind. The same 2052
// bytes are stored in Tbl_Cell.MeasConditions and Tbl_SubTypes.Data.
// Frequencies are in Hz, durations in seconds; all fields little-endian.
class CellMeasDef
{
public:
    // The kind id takes the first 4 stored bytes, so a field at block offset 28 is byte 32 of the
    // stored form.
    static constexpr int kStoredSize = 2052;
    static constexpr int kBlockSize = 2048;

    // Kind id 0 and a zero block.
    CellMeasDef() = default;

    // Decides how the block is interpreted. Changing it alone leaves the old bytes in place, and
    // they would then be taken in the new kind's layout.
    int32_t kind = 0;
    std::array<unsigned char, kBlockSize> block{};

    void Clear();

    // Both raw pointers carry no length, so the caller must provide kStoredSize bytes behind them.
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
    // Like the lower frequency, the window has a setter but no getter here; code that needs it
    // back can read the typed block, for example MeasSpec::window.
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

// Ties the constants together: 4 + 2048 = 2052. Changing one without the other stops the build
// here.
static_assert(sizeof(int32_t) + CellMeasDef::kBlockSize == CellMeasDef::kStoredSize);

// Kind ids of data cells.
enum DataCellKind : int32_t {
    // The ids are stored as part of each definition, so renumbering or reusing one would change
    // the meaning of existing data. The fixed int32_t type matches CellMeasDef::kind.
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

// Field-by-field access to the parameter block of each kind. Each block type
// lists its fields in stored order through Fields(); the layout size is
// checked at compile time against the kind's block size.
namespace measblock {

using Bytes8 = std::array<uint8_t, 8>;

// Looks at field types and ignores their values. The overloads are constexpr so that the size can
// be used in a static_assert; a new field type needs an overload here, in Writer and in Reader.
struct Counter {
    int pos = 0;
    constexpr void operator()(const int32_t&) { pos += 4; }
    constexpr void operator()(const float&) { pos += 4; }
    constexpr void operator()(const double&) { pos += 8; }
    // A unit counts with its packed size of 36 bytes, which need not equal sizeof(UnitDesc).
    constexpr void operator()(const UnitDesc&) { pos += UnitDesc::kStoredSize; }
    constexpr void operator()(const Bytes8&) { pos += 8; }
};

// Keeps its place in pos from one field to the next, so each block needs a fresh instance that
// starts at 0.
struct Writer {
    // Borrowed and without a length. The largest layout listed below takes 72 bytes, well inside
    // the 2048-byte block.
    unsigned char* out;
    int pos = 0;
    void operator()(const int32_t& value);
    void operator()(const float& value);
    void operator()(const double& value);
    void operator()(const UnitDesc& value);
    void operator()(const Bytes8& value);
};

// Has to advance by the same amounts as Counter and Writer, or the fields after the first
// difference would shift. The parameters are non-const references, so a field of an unlisted type
// such as int16_t fails to compile instead of being converted silently.
struct Reader {
    const unsigned char* in;
    int pos = 0;
    void operator()(int32_t& value);
    void operator()(float& value);
    void operator()(double& value);
    void operator()(UnitDesc& value);
    void operator()(Bytes8& value);
};

// Runs Fields() over a default block with a Counter. To work at compile time it needs the block
// and its members, UnitDesc included, to be constructible in a constant expression.
template <class Block>
constexpr int LayoutSize()
{
    Block block{};
    Counter counter;
    Block::Fields(block, counter);
    return counter.pos;
}

} // namespace measblock

// Writes the block's kind id and fields and zeros the rest of the definition.
template <class Block>
void WriteMeasBlock(const Block& block, CellMeasDef& def)
{
    // Must come first: clearing after the next lines would wipe what they set. It also keeps bytes
    // of an earlier, longer layout from remaining behind a shorter one.
    def.Clear();
    def.kind = Block::kKind;
    measblock::Writer writer{def.block.data()};
    Block::Fields(block, writer);
}

// Reads the block of Block's kind from offset 4, whatever the stored kind id.
template <class Block>
Block ReadMeasBlock(const CellMeasDef& def)
{
    Block block{};
    // The offset 4 above counts from the start of the stored form; block begins after the kind id,
    // so reading starts at its byte 0. The caller has to choose Block by def.kind: a MeasOrder
    // definition read as MeasDC would give the right channel and averages, but its unit would
    // start 4 bytes early, at the orders field.
    measblock::Reader reader{def.block.data()};
    Block::Fields(block, reader);
    return block;
}

// Block layouts by kind; each layout size is checked at the end of this file.
struct MeasWideband {
    static constexpr int32_t kKind = DCK_Wideband;
    // Stated by hand so that the checks below notice a changed field list: seven 4-byte fields and
    // a 36-byte unit give 28 + 36 = 64.
    static constexpr int kSize = 64;
    int32_t detector = 0;  // 1 RMS, 2 peak, 3 peak-to-peak
    int32_t channel = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    float freqMin = 0;
    float freqMax = 0;
    float duration = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        // The comma operator evaluates from left to right, which fixes the stored order. This
        // list, not the order of the member declarations, defines the format. S is a const type
        // when writing and a plain one when reading, so one list serves both.
        f(s.detector), f(s.channel), f(s.averages), f(s.averagingType), f(s.freqMin), f(s.freqMax),
            f(s.duration), f(s.unit);
    }
};

// Same shape as MeasWideband, with the filter limits at offsets 16 and 20 where that one keeps its
// frequency limits. The equal size means a size check cannot tell the two apart.
struct MeasEnvWideband {
    static constexpr int32_t kKind = DCK_EnvWideband;
    static constexpr int kSize = 64;
    int32_t detector = 0;
    int32_t channel = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    float envFilterLow = 0;
    float envFilterHigh = 0;
    float duration = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.detector), f(s.channel), f(s.averages), f(s.averagingType), f(s.envFilterLow),
            f(s.envFilterHigh), f(s.duration), f(s.unit);
    }
};

struct MeasManual {
    static constexpr int32_t kKind = DCK_Manual;
    static constexpr int kSize = 36;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.unit);
    }
};

struct MeasDC {
    static constexpr int32_t kKind = DCK_DC;
    static constexpr int kSize = 48;
    int32_t channel = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.averages), f(s.averagingType), f(s.unit);
    }
};

struct MeasSMAX {
    static constexpr int32_t kKind = DCK_SMAX;
    static constexpr int kSize = 60;
    int32_t channel1 = 0;
    int32_t channel2 = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    float freqMax = 0;
    float duration = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel1), f(s.channel2), f(s.averages), f(s.averagingType), f(s.freqMax), f(s.duration),
            f(s.unit);
    }
};

// The channel comes last, at offset 4 + 4 + 36 = 44, while MeasDC of the same size starts with its
// channel.
struct MeasSpeed {
    static constexpr int32_t kKind = DCK_Speed;
    static constexpr int kSize = 48;
    int32_t averages = 0;
    int32_t averagingType = 0;
    UnitDesc unit;
    int32_t speedChannel = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.averages), f(s.averagingType), f(s.unit), f(s.speedChannel);
    }
};

struct MeasSpec {
    static constexpr int32_t kKind = DCK_Spec;
    static constexpr int kSize = 68;
    int32_t channel = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    float overlap = 0;
    int32_t lines = 0;
    float freqMin = 0;
    float freqRange = 0;  // the upper frequency
    UnitDesc unit;
    // Follows seven 4-byte fields and the unit, so it is stored at block offset 28 + 36 = 64.
    int32_t window = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.averages), f(s.averagingType), f(s.overlap), f(s.lines), f(s.freqMin),
            f(s.freqRange), f(s.unit), f(s.window);
    }
};

// Has no lower frequency, but two filter limits ahead of the unit. This moves the unit to offset
// 32 and the window to 68, against 28 and 64 in MeasSpec.
struct MeasEnvSpec {
    static constexpr int32_t kKind = DCK_EnvSpec;
    static constexpr int kSize = 72;
    int32_t channel = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    float overlap = 0;
    int32_t lines = 0;
    float freqRange = 0;
    float envFilterLow = 0;
    float envFilterHigh = 0;
    UnitDesc unit;
    int32_t window = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.averages), f(s.averagingType), f(s.overlap), f(s.lines), f(s.freqRange),
            f(s.envFilterLow), f(s.envFilterHigh), f(s.unit), f(s.window);
    }
};

// No averaging type is stored, so freqMin directly follows averages, at offset 8.
struct MeasTime {
    static constexpr int32_t kKind = DCK_Time;
    static constexpr int kSize = 56;
    int32_t channel = 0;
    int32_t averages = 0;
    float freqMin = 0;
    float freqMax = 0;
    float duration = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.averages), f(s.freqMin), f(s.freqMax), f(s.duration), f(s.unit);
    }
};

struct MeasEnvTime {
    static constexpr int32_t kKind = DCK_EnvTime;
    static constexpr int kSize = 52;
    int32_t channel = 0;
    float envFilterLow = 0;
    float envFilterHigh = 0;
    float duration = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.envFilterLow), f(s.envFilterHigh), f(s.duration), f(s.unit);
    }
};

struct MeasSpeedProc {
    static constexpr int32_t kKind = DCK_SpeedProc;
    static constexpr int kSize = 48;
    int32_t dcChannel = 0;  // where DC keeps its channel; not read for this kind
    int32_t averages = 0;
    int32_t averagingType = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.dcChannel), f(s.averages), f(s.averagingType), f(s.unit);
    }
};

struct MeasOrbit {
    static constexpr int32_t kKind = DCK_Orbit;
    static constexpr int kSize = 56;
    int32_t channel1 = 0;
    int32_t channel2 = 0;
    int32_t averages = 0;
    float freqMax = 0;
    float duration = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel1), f(s.channel2), f(s.averages), f(s.freqMax), f(s.duration), f(s.unit);
    }
};

struct MeasOrder {
    static constexpr int32_t kKind = DCK_Order;
    static constexpr int kSize = 52;
    int32_t channel = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    int32_t orders = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.averages), f(s.averagingType), f(s.orders), f(s.unit);
    }
};

// The unit comes right after the channel, at offset 4, which puts averages at offset 40.
struct MeasAPS {
    static constexpr int32_t kKind = DCK_APS;
    static constexpr int kSize = 52;
    int32_t channel = 0;
    UnitDesc unit;
    int32_t averages = 0;
    int32_t averagingType = 0;
    int32_t resolution = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.unit), f(s.averages), f(s.averagingType), f(s.resolution);
    }
};

struct MeasKRYL {
    static constexpr int32_t kKind = DCK_KRYL;
    static constexpr int kSize = 52;
    int32_t channel = 0;
    UnitDesc unit;
    float freqMin = 0;
    float samplingFrequency = 0;
    float duration = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel), f(s.unit), f(s.freqMin), f(s.samplingFrequency), f(s.duration);
    }
};

// A layout without a unit. The AC flag of input n is at index 2 * (n - 1) and its DC flag follows,
// so input 3 uses flag bytes 4 and 5.
struct MeasRecord {
    static constexpr int32_t kKind = DCK_Record;
    static constexpr int kSize = 16;
    // Inputs 1 to 4, for each the AC flag then the DC flag; 1 on, 0 off.
    measblock::Bytes8 inputFlags{};
    float duration = 0;
    // An integer here, while MeasKRYL stores its sampling frequency as a float; the two bit
    // patterns are not interchangeable.
    int32_t samplingFrequency = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.inputFlags), f(s.duration), f(s.samplingFrequency);
    }
};

struct MeasCL {
    static constexpr int32_t kKind = DCK_CL;
    static constexpr int kSize = 52;
    int32_t channel1 = 0;
    int32_t channel2 = 0;
    int32_t averages = 0;
    int32_t averagingType = 0;
    UnitDesc unit;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel1), f(s.channel2), f(s.averages), f(s.averagingType), f(s.unit);
    }
};

// The double is stored at offset 12, right behind three integers. In memory a compiler usually
// aligns it to 8 bytes and adds padding, so copying the struct as a whole would not give the 24
// stored bytes.
struct MeasPhaseShift {
    static constexpr int32_t kKind = DCK_PhaseShift;
    static constexpr int kSize = 24;
    int32_t channel1 = 0;
    int32_t channel2 = 0;
    int32_t averages = 0;
    double frequency = 0;
    int32_t resolution = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.channel1), f(s.channel2), f(s.averages), f(s.frequency), f(s.resolution);
    }
};

struct MeasImg {
    static constexpr int32_t kKind = DCK_Img;
    static constexpr int kSize = 4;
    int32_t param = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.param);
    }
};

// Byte for byte the same layout as MeasImg; the kind id is what separates them.
struct MeasBinInput {
    static constexpr int32_t kKind = DCK_BinInput;
    static constexpr int kSize = 4;
    int32_t param = 0;
    template <class S, class F>
    static constexpr void Fields(S& s, F& f)
    {
        f(s.param);
    }
};

// A new Meas struct needs its own line here. The check compares totals, so swapping two 4-byte
// fields still passes although it changes the stored format.
static_assert(measblock::LayoutSize<MeasWideband>() == MeasWideband::kSize);
static_assert(measblock::LayoutSize<MeasEnvWideband>() == MeasEnvWideband::kSize);
static_assert(measblock::LayoutSize<MeasManual>() == MeasManual::kSize);
static_assert(measblock::LayoutSize<MeasDC>() == MeasDC::kSize);
static_assert(measblock::LayoutSize<MeasSMAX>() == MeasSMAX::kSize);
static_assert(measblock::LayoutSize<MeasSpeed>() == MeasSpeed::kSize);
static_assert(measblock::LayoutSize<MeasSpec>() == MeasSpec::kSize);
static_assert(measblock::LayoutSize<MeasEnvSpec>() == MeasEnvSpec::kSize);
static_assert(measblock::LayoutSize<MeasTime>() == MeasTime::kSize);
static_assert(measblock::LayoutSize<MeasEnvTime>() == MeasEnvTime::kSize);
static_assert(measblock::LayoutSize<MeasSpeedProc>() == MeasSpeedProc::kSize);
static_assert(measblock::LayoutSize<MeasOrbit>() == MeasOrbit::kSize);
static_assert(measblock::LayoutSize<MeasOrder>() == MeasOrder::kSize);
static_assert(measblock::LayoutSize<MeasAPS>() == MeasAPS::kSize);
static_assert(measblock::LayoutSize<MeasKRYL>() == MeasKRYL::kSize);
static_assert(measblock::LayoutSize<MeasRecord>() == MeasRecord::kSize);
static_assert(measblock::LayoutSize<MeasCL>() == MeasCL::kSize);
static_assert(measblock::LayoutSize<MeasPhaseShift>() == MeasPhaseShift::kSize);
static_assert(measblock::LayoutSize<MeasImg>() == MeasImg::kSize);
static_assert(measblock::LayoutSize<MeasBinInput>() == MeasBinInput::kSize);
