/*
 * Converts one static value to and from its 64-byte stored form and derives its magnitude and
 * time. WriteTo and ReadFrom must use the same offsets, because stored data is read back by
 * position alone. The helpers fix the byte order, so the bytes do not depend on the machine.
 */
#include "model/dbinterface/StatValue.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace {

void PutU32(unsigned char* out, uint32_t v) { qToLittleEndian(v, out); }
void PutU64(unsigned char* out, uint64_t v) { qToLittleEndian(v, out); }
// The bit pattern is copied, not the number converted, so a marker value or NaN payload is stored
// as it is.
void PutDouble(unsigned char* out, double v) { PutU64(out, std::bit_cast<uint64_t>(v)); }
uint32_t GetU32(const unsigned char* in) { return qFromLittleEndian<uint32_t>(in); }
uint64_t GetU64(const unsigned char* in) { return qFromLittleEndian<uint64_t>(in); }
double GetDouble(const unsigned char* in) { return std::bit_cast<double>(GetU64(in)); }

} // namespace

double StatValue::GetMagnitude() const
{
    // Returns Value with its sign: -3 stays -3, where the root below would give 3. With 3 and 4
    // the result is 5.
    if (Value2 == 0.0)
        return Value;
    return std::sqrt(Value * Value + Value2 * Value2);
}

TimeValue StatValue::GetTimeValue() const
{
    return FileTimeToTimeValue(GetFileTime());
}

void StatValue::SetTimeValue(TimeValue time)
{
    Time = int64_t(FileTimeToTicks(TimeValueToFileTime(time)));
}

FILETIME StatValue::GetFileTime() const
{
    return TicksToFileTime(uint64_t(Time));
}

void StatValue::WriteTo(unsigned char* out) const
{
    PutU64(out + 0, uint64_t(Time));
    PutDouble(out + 8, Value);
    PutDouble(out + 16, Value2);
    PutDouble(out + 24, SpeedHz);
    PutDouble(out + 32, DcA);
    PutDouble(out + 40, DcB);
    PutU32(out + 48, Flags);
    PutU32(out + 52, uint32_t(AlarmId));
    out[56] = Mark;
    std::memcpy(out + 57, Reserved, kReservedSize);
}

StatValue StatValue::ReadFrom(const unsigned char* in)
{
    StatValue v;
    v.Time = int64_t(GetU64(in + 0));
    v.Value = GetDouble(in + 8);
    v.Value2 = GetDouble(in + 16);
    v.SpeedHz = GetDouble(in + 24);
    v.DcA = GetDouble(in + 32);
    v.DcB = GetDouble(in + 40);
    v.Flags = GetU32(in + 48);
    v.AlarmId = int32_t(GetU32(in + 52));
    v.Mark = in[56];
    std::memcpy(v.Reserved, in + 57, kReservedSize);
    return v;
}

QByteArray StatValue::ToBytes() const
{
    QByteArray bytes(kStoredSize, '\0');
    WriteTo(reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

bool StatValue::FromBytes(const QByteArray& bytes)
{
    // The size test also protects ReadFrom, which takes a bare pointer and reads 64 bytes without
    // a check.
    if (bytes.size() != kStoredSize)
        return false;
    *this = ReadFrom(reinterpret_cast<const unsigned char*>(bytes.constData()));
    return true;
}

// Adds the widths as written, 8 + 40 + 8 + 1 + 7 = 64, so a changed reserved or stored size stops
// the build.
static_assert(sizeof(int64_t) + 5 * sizeof(double) + 2 * sizeof(uint32_t) + 1 + StatValue::kReservedSize
              == StatValue::kStoredSize);
