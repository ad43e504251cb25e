#pragma once

#include "common/TimeValue.h"

#include <QByteArray>

#include <cstdint>

// One stored value of a static data cell. Stored as exactly 64 bytes,
// little-endian, written and read field by field (this is also the layout of
// the values inside the stored blocks):
//   0 int64 Time, 8 double Value, 16 double Value2, 24 double SpeedHz,
//   32 double DcA, 40 double DcB, 48 uint32 Flags, 52 int32 AlarmId,
//   56 uint8 Mark, 57 seven reserved bytes (zero).
struct StatValue
{
    static constexpr int kStoredSize = 64;
    static constexpr int kReservedSize = 7;
    // Bit 30 of Flags (bit 6 of the byte at offset 51): the value is a phasor.
    static constexpr uint32_t kFlagPhasor = 1u << 30;

    int64_t Time = 0;        // FILETIME ticks, local wall-clock time
    double Value = 0.0;      // in the cell's unit; real part of a phasor
    double Value2 = 0.0;     // imaginary part of a phasor, else 0.0
    double SpeedHz = 0.0;    // machine speed in Hz; the no-value marker when not measured
    double DcA = 0.0;        // DC value (centre line: gap) of the first input, cell's unit
    double DcB = 0.0;        // DC value of the second input
    uint32_t Flags = 0;
    int32_t AlarmId = 0;     // Tbl_Severity id; 0 or -1 none
    uint8_t Mark = 0;        // set by the writer (the route collector writes 1)
    uint8_t Reserved[kReservedSize] = {};

    // Value alone when Value2 is 0.0, else the length of the phasor.
    double GetMagnitude() const;
    // Milliseconds since 2000-01-01 00:00 local time.
    TimeValue GetTimeValue() const;
    void SetTimeValue(TimeValue time);
    FILETIME GetFileTime() const;

    void WriteTo(unsigned char* out) const;
    static StatValue ReadFrom(const unsigned char* in);
    QByteArray ToBytes() const;
    // False (and the value unchanged) unless bytes holds exactly 64 bytes.
    bool FromBytes(const QByteArray& bytes);
};
