#pragma once

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/Stream.h"
#include "common/Units.h"

#include <QString>

#include <array>
#include <cstdint>

// The framing of every analyser record: a uint32 size (counting itself) followed
// by fields that are read only while the reader is still inside the record. A
// shorter stored record leaves the later fields at their defaults; a longer one
// has its unknown tail skipped by End. Both scopes are short-lived and used by one
// thread; the stream's code tells why a step failed.
namespace k6200 {

// A short text in memory: at most 63 UTF-16 characters and a NUL.
using ShortText = std::array<char16_t, 64>;
constexpr int kShortTextMax = 63;

class RecordWriter
{
public:
    // size: the whole record, size field included, computed by the owner.
    bool Begin(Stream& stream, uint32_t size);
    bool End();

    bool WriteU8(uint8_t v);
    bool WriteU32(uint32_t v);
    bool WriteI32(int32_t v) { return WriteU32(uint32_t(v)); }
    bool WriteU64(uint64_t v);
    bool WriteF32(float v);
    bool WriteF64(double v);
    // Fixed 8-bit texts and other byte runs, one byte per call.
    bool WriteBytes(const uint8_t* bytes, int count);
    // Counted text: byte length, then UTF-16LE.
    bool WriteText(const QString& text);
    // The characters up to the NUL, at most 63, as a counted text.
    bool WriteShortText(const ShortText& text);
    // The value when below limit, else 0.
    bool WriteClamped(uint32_t value, uint32_t limit) { return WriteU32(value < limit ? value : 0); }
    // Begin for an owner that writes the size itself, together with the first fields.
    bool Open(Stream& stream, uint32_t size);

    Stream* GetStream() const { return m_stream; }

private:
    Stream* m_stream = nullptr;
    int64_t m_end = 0;
};

class RecordReader
{
public:
    bool Begin(Stream& stream);
    bool End();

    // Each leaves the value untouched (and succeeds) when the record has ended.
    bool ReadU8(uint8_t& v);
    bool ReadU32(uint32_t& v);
    bool ReadI32(int32_t& v);
    bool ReadU64(uint64_t& v);
    bool ReadF32(float& v);
    bool ReadF64(double& v);
    bool ReadBytes(uint8_t* bytes, int count);
    // A value above limit reads as 0.
    bool ReadU32Max(uint32_t& v, uint32_t limit);
    // Skips a placeholder record; a stored size of 1 to 3 fails with code 25.
    bool SkipNested();
    // Keeps the first 63 characters of a longer stored text and skips the rest,
    // so that the following fields are read from their place.
    bool ReadShortText(ShortText& text);

    // True when the position lies before the record's end (a nested record or
    // an optional part is present); false also when the position is unknown,
    // with ok false then.
    bool Inside(bool& ok);
    // Calls read() for a nested record that starts inside this one.
    template <class F>
    bool ReadNested(F&& read)
    {
        bool ok = true;
        if (!Inside(ok))
            return ok;
        return read();
    }

    Stream* GetStream() const { return m_stream; }
    int64_t GetEnd() const { return m_end; }

private:
    // -1: failed; 0: the record has ended; 1: read the field.
    int Prepare();
    bool ReadRaw(void* data, uint32_t count);
    // The stream's position; false with code ErrRead when it is unknown.
    bool Tell(int64_t& pos);
    // A 4- or 8-byte little-endian field as T.
    template <class T>
    bool ReadWord(T& v);

    Stream* m_stream = nullptr;
    int64_t m_end = 0;
};

// The 36-byte unit descriptor as a nested record. Reading resets it to no unit.
bool WriteUnitRecord(Stream& stream, const UnitDesc& unit);
bool ReadUnitRecord(Stream& stream, UnitDesc& unit);
// The same in the 36-byte image of a record.
UnitDesc UnitFromBytes(const uint8_t* p);
void UnitToBytes(const UnitDesc& unit, uint8_t* p);

QString ShortTextToString(const ShortText& text);
// The first 63 characters.
ShortText ShortTextFromString(const QString& text);
int ShortTextLength(const ShortText& text);

// Fixed records described as a table of fields in stored order; the first four
// bytes of each image are its size. The same table gives the default image, the
// stored size and the reader and writer, so the three cannot disagree.
struct Layout;

enum class FieldKind : uint8_t {
    U8,          // def: value
    U32,         // def: value (also int32 as two's complement)
    F32,         // def: value
    F64,         // def: value
    U64,         // def: 0 (a FILETIME)
    Unit,        // a: row, b: prefix of the enclosing record's default
    Placeholder, // a bare size of 4, skipped on reading
    Nested,      // nested: its layout
    MemOnly32,   // written as 0, read and set to 0
    Clamp32,     // a: limit; written as 0 when at or above a, read as 0 above a - 1
    Count32,     // def: the value always written (and stored before writing)
};

struct Field
{
    FieldKind kind;
    double def = 0;
    int a = 0;
    int b = 0;
    const Layout* nested = nullptr;
};

struct Layout
{
    const Field* fields;
    int count;
    int size;   // stored and in-memory size, size field included
    bool plain; // only numbers: the stored record is the image itself
};

constexpr int FieldWidth(const Field& f);

constexpr int LayoutSize(const Field* fields, int count)
{
    int size = 4;
    for (int i = 0; i < count; ++i)
        size += FieldWidth(fields[i]);
    return size;
}

constexpr int FieldWidth(const Field& f)
{
    switch (f.kind) {
    case FieldKind::U8:
        return 1;
    case FieldKind::U64:
    case FieldKind::F64:
        return 8;
    case FieldKind::Unit:
        return UnitDesc::kStoredSize;
    case FieldKind::Nested:
        return f.nested->size;
    default:
        return 4;
    }
}

constexpr bool LayoutPlain(const Field* fields, int count)
{
    for (int i = 0; i < count; ++i)
        switch (fields[i].kind) {
        case FieldKind::U8:
        case FieldKind::U32:
        case FieldKind::F32:
        case FieldKind::F64:
        case FieldKind::U64:
            break;
        default:
            return false;
        }
    return true;
}

template <size_t N>
constexpr Layout MakeLayout(const Field (&fields)[N])
{
    return Layout{fields, int(N), LayoutSize(fields, int(N)), LayoutPlain(fields, int(N))};
}

// Field constructors for the tables.
constexpr Field FU8(double def = 0) { return Field{FieldKind::U8, def}; }
constexpr Field FU32(double def = 0) { return Field{FieldKind::U32, def}; }
constexpr Field FF32(double def = 0) { return Field{FieldKind::F32, def}; }
constexpr Field FF64(double def = 0) { return Field{FieldKind::F64, def}; }
constexpr Field FU64() { return Field{FieldKind::U64}; }
constexpr Field FUnit(int row, int prefix) { return Field{FieldKind::Unit, 0, row, prefix}; }
constexpr Field FPlaceholder() { return Field{FieldKind::Placeholder}; }
constexpr Field FNested(const Layout& layout) { return Field{FieldKind::Nested, 0, 0, 0, &layout}; }
constexpr Field FMemOnly32() { return Field{FieldKind::MemOnly32}; }
constexpr Field FClamp32(int limit) { return Field{FieldKind::Clamp32, 0, limit}; }
constexpr Field FCount32(double value) { return Field{FieldKind::Count32, value}; }

// The default image (size at offset 0, every field's default).
void ApplyDefault(const Layout& layout, uint8_t* image);
// Stores the size, sets the fixed counts and writes the record.
bool WriteLayout(Stream& stream, const Layout& layout, uint8_t* image);
// Resets the image to its default and reads the stored record over it.
bool ReadLayout(Stream& stream, const Layout& layout, uint8_t* image);

// A byte image stored as a record: the member forms run the block's static
// ones (StoredSizeAt, WriteAt, ReadAt, which also serve the image inside a
// larger one) on its own bytes.
template <class Self, int N>
struct StoredBlock : ByteBlock<N>
{
    uint32_t StoredSize() const { return Self::StoredSizeAt(this->data()); }
    bool Write(Stream& stream) { return Self::WriteAt(stream, this->data()); }
    bool Read(Stream& stream) { return Self::ReadAt(stream, this->data()); }
};

} // namespace k6200
