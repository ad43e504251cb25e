#pragma once

#include "common/TimeValue.h"

#include <QByteArray>

#include <cstdint>

// The describing numbers of one stored dynamic record (spectrum, time
// waveform, orbit, order analysis, KRYL). Passed and copied whole; stored as
// exactly 84 bytes, little-endian, written and read field by field:
//   0 Type, 4 DataLength, 8 Min1, 12 Min2, 16 Max1, 20 Max2, 24 FirstLineFreq,
//   28 DataStep (double), 36 16 reserved bytes, 52 Avg, 56 FFTWindow,
//   60 Speed_Hz (double), 68 DC_A, 72 DC_B, 76 Instrument, 80 MaxSeverityId.
struct DynRecordHeader
{
    static constexpr int kStoredSize = 84;
    static constexpr int kBlockSize = 16;
    // Bit 0 of Type: the spectrum lines carry phase (PairItems).
    static constexpr int32_t kTypePhase = 0x1;

    int32_t Type = 0;
    int32_t DataLength = 0;      // number of items
    float Min1 = 0.0f;           // bounds of the first and second values
    float Min2 = 0.0f;
    float Max1 = 0.0f;
    float Max2 = 0.0f;
    float FirstLineFreq = 0.0f;  // Hz of a spectrum's first line
    double DataStep = 0.0;       // step of the items' axis
    uint8_t Block[kBlockSize] = {}; // not stored; zero after a read
    int32_t Avg = 0;
    int32_t FFTWindow = 0;
    double Speed_Hz = 0.0;       // machine speed
    float DC_A = 0.0f;           // DC value of channel A
    float DC_B = 0.0f;
    int32_t Instrument = 0;
    int32_t MaxSeverityId = 0;   // 0 not evaluated, -1 evaluated without alarm

    void WriteTo(unsigned char* out) const;
    static DynRecordHeader ReadFrom(const unsigned char* in);
    QByteArray ToBytes() const;
    // False (and the header unchanged) unless bytes holds exactly 84 bytes.
    bool FromBytes(const QByteArray& bytes);
};

// The extremes a time or spectrum record's header bounds are made of, found
// apart from the store (I_Db::TimeRecordBounds, I_Db::SpectrumRecordBounds).
struct DynRecordBounds
{
    float Lowest = 0.0f;
    float Highest = 0.0f;
};

// One record of a cell's record list: id, time, header (104 bytes stored:
// int32 Id, the 16-byte DbTimestamp, the 84-byte header).
struct DynRecordEntry
{
    static constexpr int kStoredSize = 4 + 16 + DynRecordHeader::kStoredSize;

    int32_t Id = 0;
    DbTimestamp Time;
    DynRecordHeader Header;

    void WriteTo(unsigned char* out) const;
    static DynRecordEntry ReadFrom(const unsigned char* in);
};

// One line of an order analysis; stored packed as 21 bytes: float32
// amplitude, float32 phase, two 32-bit members, float32 frequency (Hz),
// uint8 status.
struct OrderItem
{
    static constexpr int kStoredSize = 21;

    float Amplitude = 0.0f;
    float Phase = 0.0f;
    uint32_t Member1 = 0;
    uint32_t Member2 = 0;
    float Frequency = 0.0f;
    uint8_t Status = 0;

    void WriteTo(unsigned char* out) const;
    static OrderItem ReadFrom(const unsigned char* in);
};

// The speed members of a record header that SetRecordSpeedParams changes.
struct DynRecordSpeedParams
{
    double Speed_Hz = 0.0;
    float DC_A = 0.0f;
    float DC_B = 0.0f;
    int32_t Instrument = 0;
};

// The id of the first entry whose time equals the FILETIME (compared as
// DbTimestamps to the millisecond); false when none has it.
bool FindRecordIdByTime(int count, const DynRecordEntry* entries, int& recordId, const FILETIME& time);
