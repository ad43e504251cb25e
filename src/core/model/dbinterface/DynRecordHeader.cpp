/*
 * Turns record headers, timed record entries and order items into fixed little-endian byte layouts
 * and back, independent of the host's byte order and struct padding. The small Put and Get helpers
 * convert single values, and each WriteTo is mirrored by a ReadFrom with the same offsets, so a
 * change to one must be made in the other. An entry embeds a whole header behind its id and time.
 * WriteTo and ReadFrom check no length: the caller provides a buffer that holds the full layout.
 */
#include "model/dbinterface/DynRecordHeader.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace {

void PutU16(unsigned char* out, uint16_t v) { qToLittleEndian(v, out); }
void PutU32(unsigned char* out, uint32_t v) { qToLittleEndian(v, out); }
void PutI32(unsigned char* out, int32_t v) { PutU32(out, uint32_t(v)); }
// The bit pattern is stored, not a converted number: 1.0f becomes the bytes 00 00 80 3F.
void PutFloat(unsigned char* out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }
void PutDouble(unsigned char* out, double v) { qToLittleEndian(std::bit_cast<uint64_t>(v), out); }
uint16_t GetU16(const unsigned char* in) { return qFromLittleEndian<uint16_t>(in); }
uint32_t GetU32(const unsigned char* in) { return qFromLittleEndian<uint32_t>(in); }
int32_t GetI32(const unsigned char* in) { return int32_t(GetU32(in)); }
float GetFloat(const unsigned char* in) { return std::bit_cast<float>(GetU32(in)); }
double GetDouble(const unsigned char* in) { return std::bit_cast<double>(qFromLittleEndian<uint64_t>(in)); }

// Exact match down to the fraction; there is no tolerance.
bool SameTimestamp(const DbTimestamp& a, const DbTimestamp& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
        && a.second == b.second && a.fraction == b.fraction;
}

} // namespace

void DynRecordHeader::WriteTo(unsigned char* out) const
{
    PutI32(out + 0, Type);
    PutI32(out + 4, DataLength);
    PutFloat(out + 8, Min1);
    PutFloat(out + 12, Min2);
    PutFloat(out + 16, Max1);
    PutFloat(out + 20, Max2);
    PutFloat(out + 24, FirstLineFreq);
    // Fields are packed without padding, so this double sits at 28, which is no multiple of 8; the
    // byte-wise helpers need no alignment.
    PutDouble(out + 28, DataStep);
    // Copied as raw bytes, without any byte-order conversion.
    std::memcpy(out + 36, Block, kBlockSize);
    PutI32(out + 52, Avg);
    PutI32(out + 56, FFTWindow);
    PutDouble(out + 60, Speed_Hz);
    PutFloat(out + 68, DC_A);
    PutFloat(out + 72, DC_B);
    PutI32(out + 76, Instrument);
    PutI32(out + 80, MaxSeverityId);
}

DynRecordHeader DynRecordHeader::ReadFrom(const unsigned char* in)
{
    DynRecordHeader h;
    h.Type = GetI32(in + 0);
    h.DataLength = GetI32(in + 4);
    h.Min1 = GetFloat(in + 8);
    h.Min2 = GetFloat(in + 12);
    h.Max1 = GetFloat(in + 16);
    h.Max2 = GetFloat(in + 20);
    h.FirstLineFreq = GetFloat(in + 24);
    h.DataStep = GetDouble(in + 28);
    std::memcpy(h.Block, in + 36, kBlockSize);
    h.Avg = GetI32(in + 52);
    h.FFTWindow = GetI32(in + 56);
    h.Speed_Hz = GetDouble(in + 60);
    h.DC_A = GetFloat(in + 68);
    h.DC_B = GetFloat(in + 72);
    h.Instrument = GetI32(in + 76);
    h.MaxSeverityId = GetI32(in + 80);
    return h;
}

QByteArray DynRecordHeader::ToBytes() const
{
    QByteArray bytes(kStoredSize, '\0');
    WriteTo(reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
}

bool DynRecordHeader::FromBytes(const QByteArray& bytes)
{
    // Only the exact length is accepted; otherwise the object keeps its former values.
    if (bytes.size() != kStoredSize)
        return false;
    *this = ReadFrom(reinterpret_cast<const unsigned char*>(bytes.constData()));
    return true;
}

void DynRecordEntry::WriteTo(unsigned char* out) const
{
    PutI32(out + 0, Id);
    // The signed year travels as its 16-bit pattern, and ReadFrom casts it back, so a negative
    // year survives.
    PutU16(out + 4, uint16_t(Time.year));
    PutU16(out + 6, Time.month);
    PutU16(out + 8, Time.day);
    PutU16(out + 10, Time.hour);
    PutU16(out + 12, Time.minute);
    PutU16(out + 14, Time.second);
    PutU32(out + 16, Time.fraction);
    Header.WriteTo(out + 20);
}

DynRecordEntry DynRecordEntry::ReadFrom(const unsigned char* in)
{
    DynRecordEntry e;
    e.Id = GetI32(in + 0);
    e.Time.year = int16_t(GetU16(in + 4));
    e.Time.month = GetU16(in + 6);
    e.Time.day = GetU16(in + 8);
    e.Time.hour = GetU16(in + 10);
    e.Time.minute = GetU16(in + 12);
    e.Time.second = GetU16(in + 14);
    e.Time.fraction = GetU32(in + 16);
    e.Header = DynRecordHeader::ReadFrom(in + 20);
    return e;
}

void OrderItem::WriteTo(unsigned char* out) const
{
    PutFloat(out + 0, Amplitude);
    PutFloat(out + 4, Phase);
    PutU32(out + 8, Member1);
    PutU32(out + 12, Member2);
    PutFloat(out + 16, Frequency);
    // The last byte of a packed 21-byte item.
    out[20] = Status;
}

OrderItem OrderItem::ReadFrom(const unsigned char* in)
{
    OrderItem item;
    item.Amplitude = GetFloat(in + 0);
    item.Phase = GetFloat(in + 4);
    item.Member1 = GetU32(in + 8);
    item.Member2 = GetU32(in + 12);
    item.Frequency = GetFloat(in + 16);
    item.Status = in[20];
    return item;
}

// Linear search: with duplicate times the first entry wins. When nothing matches, recordId is left
// untouched, so callers must look at the result.
bool FindRecordIdByTime(int count, const DynRecordEntry* entries, int& recordId, const FILETIME& time)
{
    if (!entries)
        return false;
    const DbTimestamp wanted = FileTimeToTimestamp(time);
    for (int i = 0; i < count; ++i) {
        if (SameTimestamp(entries[i].Time, wanted)) {
            recordId = entries[i].Id;
            return true;
        }
    }
    return false;
}

// Adds up the header's fields: 28 + 8 + 16 + 8 + 8 + 16 = 84 bytes. It guards the total only, not
// the single offsets.
static_assert(7 * 4 + 8 + DynRecordHeader::kBlockSize + 2 * 4 + 8 + 4 * 4 == DynRecordHeader::kStoredSize);
// 4 bytes of id, 16 of time and the 84 of the header.
static_assert(DynRecordEntry::kStoredSize == 104);
