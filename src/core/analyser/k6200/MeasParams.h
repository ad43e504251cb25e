#pragma once

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/Record.h"
#include "common/Units.h"

#include <cstdint>

// The measurement type and its parameter record: the heart of a measurement
// definition. Kept as its 99-byte little-endian image (size, type, sub-type and
// the type's parameter record of at most 87 bytes at offset 12); offsets in the
// accessors below are those of the parameter record, i.e. image offset - 12.
// Frequencies are in Hz, durations in seconds, channels 0-based.
namespace k6200 {

enum MeasType : uint32_t {
    Stat = 1,
    Time = 2,
    Orbit = 3,
    Spectrum = 4,
    Spec2 = 5,
    Speed = 6,
    Kryl = 7,
    Kryl2 = 8,
    Orda = 9,
    Aps = 10,
    Fresp = 11,
    EStat = 12,
    ESpec = 13,
    ETime = 14,
    Dc = 15,
    CenterLine = 16,
    SMax = 17,
    Binary = 18,
    Octave = 19,
    LevelFraction = 20,
    LevelFractionTimed = 21,
    Ceps = 22,
    Tharn = 23,
    PhaseShift = 24,
    Record = 25,
};

constexpr uint32_t kSubTypeManual = 1000;
constexpr int kParamsOffset = 12;
constexpr int kMaxParamRecord = 87;

// Nested parameter records.
extern const Layout kAnalysisParamsLayout; // 20 bytes
extern const Layout kOrdersParamLayout;    // 6 bytes
extern const Layout kRecorderParamsLayout; // 34 bytes
extern const Layout kRecorderOptionsLayout; // 21 bytes

// The parameter record layout of a type; null outside 1..25.
const Layout* GetParamLayout(uint32_t type);
// The keyword of a type's names ("stat", "L", ...); null outside 1..25.
const char* GetMeasTypeKeyword(uint32_t type);

// Sampling rate for a highest frequency: 32 .. 65536 Hz, 196608 above 25600 Hz;
// 0 when none fits (not a number).
uint32_t RateFromFrequency(double hz);
// The recorder rates are the thirteen rates above.
bool IsValidRate(uint32_t rate);
// FFT size for a number of lines: 64 x 2^k for the first 25 x 2^k >= lines.
uint32_t FftSizeForLines(uint32_t lines);

class MeasParams : public StoredBlock<MeasParams, 12 + kMaxParamRecord>
{
public:
    // The reader default: type 1 with its parameter defaults.
    MeasParams();

    uint32_t GetType() const { return U32(4); }
    uint32_t GetSubType() const { return U32(8); }
    void SetSubType(uint32_t v) { SetU32(8, v); }
    // Sets the type and replaces the parameter record by its default (a type
    // outside 1..25: a zero record).
    void SetType(uint32_t type);
    // Parameter-record access (offset within the type's record).
    uint8_t P8(int o) const { return U8(kParamsOffset + o); }
    void SetP8(int o, uint8_t v) { SetU8(kParamsOffset + o, v); }
    uint32_t P32(int o) const { return U32(kParamsOffset + o); }
    void SetP32(int o, uint32_t v) { SetU32(kParamsOffset + o, v); }
    float PF32(int o) const { return F32(kParamsOffset + o); }
    void SetPF32(int o, float v) { SetF32(kParamsOffset + o, v); }
    double PF64(int o) const { return F64(kParamsOffset + o); }
    void SetPF64(int o, double v) { SetF64(kParamsOffset + o, v); }
    UnitDesc PUnit(int o) const { return UnitFromBytes(data() + kParamsOffset + o); }
    void SetPUnit(int o, const UnitDesc& u) { UnitToBytes(u, data() + kParamsOffset + o); }

    // Offsets of the type's fields in its record, -1 when the type has none.
    int UnitOffset() const;
    int ChannelOffset() const;
    int SecondChannelOffset() const;
    int AveragesOffset() const;
    int OverlapOffset() const;
    int SamplesOffset() const;
    int LinesOffset() const;
    int FMinOffset() const;
    int FMaxOffset() const;
    int KrylRateOffset() const;
    int AnalysisOffset() const;
    int RFlagOffset() const;

    // Pointers into the image (null when the type has the field not).
    uint8_t* GetChannelPtr();
    uint8_t* GetSecondChannelPtr();
    uint8_t* GetAveragesPtr();
    bool GetUnit(UnitDesc& unit) const;
    UnitDesc GetUnit() const;
    bool SetUnit(const UnitDesc& unit);
    int GetChannelCount() const;
    int GetAverages() const; // -1 without
    bool GetRFlag() const;
    bool GetValueKind(uint32_t& kind) const;
    bool IsManualValue() const { return GetType() == Stat && GetSubType() == kSubTypeManual; }
    int GetInlineValueCount() const;
    uint32_t GetValueCount() const;
    uint32_t GetSampleRate() const;
    // Both values of the rate pair are equal.
    uint32_t GetRatePair() const;
    double GetAxisStep() const;
    double GetDuration() const;
    bool IsExtendedRange() const;
    // Spectrum window in zoom mode (type 4): start and end in Hz.
    double GetZoomStart() const;
    // The frequency of a stored spectrum's first line: the zoom start for a
    // plain spectrum measurement (type 4), 0 for every other type.
    double GetFirstLineFreq() const;
    double GetZoomEnd() const;
    // Band fraction of the octave and level types: 3, 12, 24 or 1.
    int GetBandFraction() const;

    // The stored form of a 99-byte image, also inside a larger one. Stored size:
    // 12 + the type's record (12 for a type outside 1..25); reading resets to the
    // type-1 default first.
    static uint32_t StoredSizeAt(const uint8_t* image);
    static bool WriteAt(Stream& stream, uint8_t* image);
    static bool ReadAt(Stream& stream, uint8_t* image);
    // Type and the type's default record (zeros outside 1..25); the size stays.
    static void SetTypeAt(uint8_t* image, uint32_t type);

private:
    double FloatAt(int o) const { return o < 0 ? 0.0 : double(PF32(o)); }
    uint32_t RModeCount() const;
};

static_assert(MeasParams::kSize == 99);

} // namespace k6200
