/*
 * Reads and writes size-framed binary records over a Stream, either call by call or from a Layout
 * table that describes a whole byte image. RecordWriter and RecordReader remember the stream and
 * the position where the record must end, so Begin (or the writer's Open) has to come first, and
 * End compares the final position with that mark. The layout functions walk one table with a
 * running offset that starts at 4, behind the size. Small records pass through a stack buffer,
 * larger or unusual ones go field by field, and both paths must agree on the bytes and the image.
 */
#include "analyser/k6200/Record.h"

#include "analyser/k6200/ByteOrder.h"

#include <algorithm>

namespace k6200 {

bool RecordWriter::Begin(Stream& stream, uint32_t size)
{
    m_stream = &stream;
    const int64_t pos = stream.Tell();
    if (pos < 0) {
        stream.SetError(ErrWrite);
        return false;
    }
    // The end is counted from before the size field, because the size includes its own 4 bytes: a
    // 36-byte record begun at 100 must end at 136.
    m_end = pos + int64_t(size);
    return WriteU32(size);
}

// Sets the same end mark as Begin but writes nothing. The caller's own size field then counts
// towards the bytes End expects, so it must be written after this call.
bool RecordWriter::Open(Stream& stream, uint32_t size)
{
    m_stream = &stream;
    const int64_t pos = stream.Tell();
    if (pos < 0) {
        stream.SetError(ErrWrite);
        return false;
    }
    m_end = pos + int64_t(size);
    return true;
}

bool RecordWriter::End()
{
    const int64_t pos = m_stream->Tell();
    if (pos < 0) {
        m_stream->SetError(ErrWrite);
        return false;
    }
    // The writer never pads or seeks to the end: one byte too few or too many means the announced
    // size does not match the fields written.
    if (pos != m_end) {
        m_stream->SetError(ErrLength);
        return false;
    }
    return true;
}

bool RecordWriter::WriteU8(uint8_t v) { return m_stream->Write(&v, 1); }

bool RecordWriter::WriteU32(uint32_t v)
{
    uint8_t bytes[4];
    PutU32(bytes, v);
    return m_stream->Write(bytes, 4);
}

bool RecordWriter::WriteU64(uint64_t v)
{
    uint8_t bytes[8];
    PutU64(bytes, v);
    return m_stream->Write(bytes, 8);
}

bool RecordWriter::WriteF32(float v) { return WriteU32(std::bit_cast<uint32_t>(v)); }
bool RecordWriter::WriteF64(double v) { return WriteU64(std::bit_cast<uint64_t>(v)); }

bool RecordWriter::WriteBytes(const uint8_t* bytes, int count)
{
    // One call for the run: the stream ends up exactly as after one call per byte.
    return count <= 0 || m_stream->Write(bytes, uint32_t(count));
}

// The length prefix counts bytes, not characters: 300 characters store 600, followed by one chunk
// of 256 characters and one of 44. No NUL is stored.
bool RecordWriter::WriteText(const QString& text)
{
    const qsizetype n = text.size();
    if (!WriteU32(uint32_t(n) * 2))
        return false;
    // UTF-16LE in chunks, whatever the machine's byte order.
    uint8_t chunk[512];
    qsizetype i = 0;
    while (i < n) {
        const qsizetype part = std::min<qsizetype>(n - i, qsizetype(sizeof chunk / 2));
        for (qsizetype k = 0; k < part; ++k) {
            const char16_t c = text.at(i + k).unicode();
            chunk[2 * k] = uint8_t(c);
            chunk[2 * k + 1] = uint8_t(c >> 8);
        }
        if (!m_stream->Write(chunk, uint32_t(part * 2)))
            return false;
        i += part;
    }
    return true;
}

bool RecordWriter::WriteShortText(const ShortText& text)
{
    const int n = ShortTextLength(text);
    if (!WriteU32(uint32_t(n) * 2))
        return false;
    uint8_t bytes[2 * kShortTextMax];
    for (int i = 0; i < n; ++i) {
        bytes[2 * i] = uint8_t(text[size_t(i)]);
        bytes[2 * i + 1] = uint8_t(text[size_t(i)] >> 8);
    }
    // An empty text must not reach the stream: StreamMem fails even a zero-length write once its
    // block is full.
    return n == 0 || m_stream->Write(bytes, uint32_t(n) * 2);
}

bool RecordReader::Tell(int64_t& pos)
{
    pos = m_stream->Tell();
    if (pos >= 0)
        return true;
    m_stream->SetError(ErrRead);
    return false;
}

bool RecordReader::Begin(Stream& stream)
{
    m_stream = &stream;
    int64_t pos = 0;
    if (!Tell(pos))
        return false;
    uint8_t bytes[4];
    if (!stream.Read(bytes, 4))
        return false;
    // GetU32 yields the stored size including these 4 bytes, hence the position taken before the
    // read. A size below 4 puts the end behind the reader already, so no field is read and End
    // reports ErrLength.
    m_end = pos + int64_t(GetU32(bytes));
    return true;
}

// Closes the record whatever its stored length was. With 36 known bytes in a record of 50, the
// seek skips the other 14, so the next record starts at its place.
bool RecordReader::End()
{
    int64_t pos = 0;
    if (!Tell(pos))
        return false;
    // A field is tested only at its start, so it can run over the end: 4 bytes read at 8 in a
    // record ending at 10 leave the position at 12, which is caught here.
    if (pos > m_end) {
        m_stream->SetError(ErrLength);
        return false;
    }
    return m_stream->Seek(m_end);
}

// Every typed read asks this first. State 0 counts as success for the caller, which is how a
// shorter record keeps the defaults already in the variables.
int RecordReader::Prepare()
{
    int64_t pos = 0;
    if (!Tell(pos))
        return -1;
    return pos >= m_end ? 0 : 1;
}

bool RecordReader::ReadRaw(void* data, uint32_t count)
{
    if (m_stream->Read(data, count))
        return true;
    // The record's size promised these bytes, so running out of data here is reported as a length
    // error instead of a plain end of data. Other codes pass through unchanged.
    if (m_stream->GetError() == ErrEndOfData)
        m_stream->SetError(ErrLength);
    return false;
}

bool RecordReader::Inside(bool& ok)
{
    const int state = Prepare();
    ok = state >= 0;
    return state > 0;
}

bool RecordReader::ReadU8(uint8_t& v)
{
    const int state = Prepare();
    if (state <= 0)
        return state == 0;
    return ReadRaw(&v, 1);
}

// One body serves integers and floating-point types: the bytes are assembled as an unsigned word
// and its bit pattern is reinterpreted, not converted. The value is assigned only after a full
// read, so a failure leaves it as it was.
template <class T>
bool RecordReader::ReadWord(T& v)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    const int state = Prepare();
    if (state <= 0)
        return state == 0;
    uint8_t bytes[sizeof(T)];
    if (!ReadRaw(bytes, sizeof(T)))
        return false;
    if constexpr (sizeof(T) == 4)
        v = std::bit_cast<T>(GetU32(bytes));
    else
        v = std::bit_cast<T>(GetU64(bytes));
    return true;
}

bool RecordReader::ReadU32(uint32_t& v) { return ReadWord(v); }
bool RecordReader::ReadI32(int32_t& v) { return ReadWord(v); }
bool RecordReader::ReadU64(uint64_t& v) { return ReadWord(v); }
bool RecordReader::ReadF32(float& v) { return ReadWord(v); }
bool RecordReader::ReadF64(double& v) { return ReadWord(v); }

bool RecordReader::ReadBytes(uint8_t* bytes, int count)
{
    // As byte by byte: the bytes before the record's end are read, the rest keep
    // their defaults.
    int64_t pos = 0;
    if (!Tell(pos))
        return false;
    const int64_t room = m_end - pos;
    if (room <= 0 || count <= 0)
        return true;
    // With 3 bytes left in the record and 8 asked for, 3 are read and the last 5 keep their
    // content.
    return ReadRaw(bytes, uint32_t(std::min<int64_t>(room, count)));
}

// The limit itself is still accepted. The check also covers a value kept from before the call when
// the record has ended, so callers pass in a start value within the limit, such as 0.
bool RecordReader::ReadU32Max(uint32_t& v, uint32_t limit)
{
    if (!ReadU32(v))
        return false;
    if (v > limit)
        v = 0;
    return true;
}

bool RecordReader::SkipNested()
{
    uint32_t n = 0;
    if (!ReadU32(n))
        return false;
    // The size has been read already, so only the remainder is skipped: 10 skips 6 more bytes, 4
    // skips none.
    if (n > 3)
        return m_stream->SeekRelative(int64_t(n) - 4);
    // Zero is also what n keeps when the record has ended, so a missing placeholder succeeds
    // without moving.
    if (n == 0)
        return true;
    m_stream->SetError(ErrRead);
    return false;
}

// Unlike the number reads, this clears the text even when the record has ended: c then stays 0 and
// the result is empty. The characters are read without regard to the record's end; End rejects a
// text that ran past it.
bool RecordReader::ReadShortText(ShortText& text)
{
    uint32_t c = 0;
    if (!ReadU32(c))
        return false;
    // c is a byte length, and 126 bytes fill the 63 characters. A stored 200 gives 63 characters
    // and leaves 74 bytes to skip; a stored 7 gives 3 characters and leaves 1.
    const uint32_t count = c > 127 ? uint32_t(kShortTextMax) : c / 2;
    // Clearing all 64 slots first leaves a NUL behind the last character, also for 63 characters.
    text.fill(0);
    if (c > 1) {
        uint8_t bytes[2 * kShortTextMax];
        if (!m_stream->Read(bytes, count * 2))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    // A longer (or odd) stored text: skip what was not taken.
    if (c > count * 2)
        return m_stream->SeekRelative(int64_t(c - count * 2));
    return true;
}

// Offsets in the 36 bytes: size 0, row 4, prefix 8, text 12 to 31, code page 32. UnitToBytes must
// keep the same ones.
UnitDesc UnitFromBytes(const uint8_t* p)
{
    UnitDesc unit;
    unit.size = GetI32(p);
    unit.row = GetI32(p + 4);
    unit.prefix = GetI32(p + 8);
    std::copy_n(p + 12, UnitDesc::kTextSize, reinterpret_cast<uint8_t*>(unit.text));
    unit.codePage = GetI32(p + 32);
    return unit;
}

void UnitToBytes(const UnitDesc& unit, uint8_t* p)
{
    PutI32(p, unit.size);
    PutI32(p + 4, unit.row);
    PutI32(p + 8, unit.prefix);
    std::copy_n(reinterpret_cast<const uint8_t*>(unit.text), UnitDesc::kTextSize, p + 12);
    PutI32(p + 32, unit.codePage);
}

bool WriteUnitRecord(Stream& stream, const UnitDesc& unit)
{
    RecordWriter w;
    // The size written is the fixed kStoredSize, not unit.size, because End checks the position
    // against what is really written.
    return w.Begin(stream, UnitDesc::kStoredSize) && w.WriteI32(unit.row) && w.WriteI32(unit.prefix) &&
           w.WriteBytes(reinterpret_cast<const uint8_t*>(unit.text), UnitDesc::kTextSize) &&
           w.WriteI32(unit.codePage) && w.End();
}

bool ReadUnitRecord(Stream& stream, UnitDesc& unit)
{
    // The reset comes first so that a short record leaves the later members at their UnitDesc
    // defaults, not at values from an earlier use. The stored size only frames the record and is
    // not copied to unit.size.
    unit = UnitDesc();
    RecordReader r;
    return r.Begin(stream) && r.ReadI32(unit.row) && r.ReadI32(unit.prefix) &&
           r.ReadBytes(reinterpret_cast<uint8_t*>(unit.text), UnitDesc::kTextSize) && r.ReadI32(unit.codePage) &&
           r.End();
}

QString ShortTextToString(const ShortText& text)
{
    return QString::fromUtf16(text.data(), ShortTextLength(text));
}

ShortText ShortTextFromString(const QString& text)
{
    ShortText out{};
    // Stopping at 63 leaves the zero from the initialiser in the last slot, so the result ends
    // with a NUL even when the text is cut.
    const qsizetype n = std::min<qsizetype>(text.size(), kShortTextMax);
    for (qsizetype i = 0; i < n; ++i)
        out[size_t(i)] = text.at(i).unicode();
    return out;
}

int ShortTextLength(const ShortText& text)
{
    int n = 0;
    // The bound is tested before the slot, so an array without a NUL gives 63.
    while (n < kShortTextMax && text[size_t(n)] != 0)
        ++n;
    return n;
}

// Fills the image in table order; a nested layout is filled by recursion and writes its own size
// at its own start.
void ApplyDefault(const Layout& layout, uint8_t* image)
{
    PutU32(image, uint32_t(layout.size));
    // Fields follow each other without padding: a U8 at 4 puts the next field at 5. That is why
    // values go through the byte-wise Put and Get helpers and not through typed pointers.
    int o = 4;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        uint8_t* p = image + o;
        switch (f.kind) {
        case FieldKind::U8:
            *p = uint8_t(f.def);
            break;
        case FieldKind::U32:
        case FieldKind::Count32:
            // Converting a negative double straight to an unsigned type is undefined, so it passes
            // through int32_t: -1 becomes 0xFFFFFFFF. Values of 0 and above convert directly,
            // which keeps those beyond the int32_t range.
            PutU32(p, f.def < 0 ? uint32_t(int32_t(f.def)) : uint32_t(f.def));
            break;
        case FieldKind::F32:
            PutF32(p, float(f.def));
            break;
        case FieldKind::F64:
            PutF64(p, f.def);
            break;
        case FieldKind::U64:
            PutU64(p, 0);
            break;
        case FieldKind::Unit:
            UnitToBytes(UnitDesc(f.a, f.b), p);
            break;
        case FieldKind::Placeholder:
            PutU32(p, 4);
            break;
        case FieldKind::Nested:
            ApplyDefault(*f.nested, p);
            break;
        case FieldKind::MemOnly32:
        case FieldKind::Clamp32:
            PutU32(p, 0);
            break;
        }
        o += FieldWidth(f);
    }
}

namespace {

// The stored form of a fixed record into out (layout.size bytes), with the same
// in-memory updates the field writer makes (sizes, counts, placeholders).
void SerializeLayout(const Layout& layout, uint8_t* image, uint8_t* out)
{
    PutU32(image, uint32_t(layout.size));
    // The copy handles every field that is stored as it stands; the loop then only patches the
    // kinds whose stored form differs from memory.
    std::copy_n(image, layout.size, out);
    if (layout.plain)
        return;
    int o = 4;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        uint8_t* p = image + o;
        uint8_t* q = out + o;
        switch (f.kind) {
        case FieldKind::U8:
        case FieldKind::U32:
        case FieldKind::F32:
        case FieldKind::F64:
        case FieldKind::U64:
            break;
        case FieldKind::Unit:
            // Only the output gets the fixed size; the size inside the image's unit stays as the
            // owner left it.
            PutU32(q, UnitDesc::kStoredSize);
            break;
        case FieldKind::Placeholder:
            PutU32(p, 4);
            PutU32(q, 4);
            break;
        case FieldKind::Nested:
            SerializeLayout(*f.nested, p, q);
            break;
        case FieldKind::MemOnly32:
            PutU32(q, 0);
            break;
        case FieldKind::Clamp32: {
            const uint32_t v = GetU32(p);
            // The image keeps its out-of-range value and only the stored one becomes 0. With a
            // limit of 10, 9 is stored as 9 and 10 as 0.
            PutU32(q, v < uint32_t(f.a) ? v : 0);
            break;
        }
        case FieldKind::Count32:
            PutU32(p, uint32_t(f.def));
            PutU32(q, uint32_t(f.def));
            break;
        }
        o += FieldWidth(f);
    }
}

// A stored record of exactly our shape (every nested size as we write it) reads
// as its own bytes, with the memory-only and clamped fields fixed up; false for
// any other shape, which the field reader takes.
bool CanonicalShape(const Layout& layout, const uint8_t* stored)
{
    // This test comes first because it also proves that all offsets of the layout lie inside the
    // stored bytes. A caller only has to supply as many bytes as the stored size says.
    if (GetU32(stored) != uint32_t(layout.size))
        return false;
    if (layout.plain)
        return true;
    int o = 4;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        if (f.kind == FieldKind::Unit && GetU32(stored + o) != uint32_t(UnitDesc::kStoredSize))
            return false;
        if (f.kind == FieldKind::Placeholder && GetU32(stored + o) != 4)
            return false;
        if (f.kind == FieldKind::Nested && !CanonicalShape(*f.nested, stored + o))
            return false;
        o += FieldWidth(f);
    }
    return true;
}

void TakeCanonical(const Layout& layout, uint8_t* image, const uint8_t* stored)
{
    std::copy_n(stored, layout.size, image);
    if (layout.plain)
        return;
    int o = 4;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        uint8_t* p = image + o;
        if (f.kind == FieldKind::MemOnly32)
            PutU32(p, 0);
        else if (f.kind == FieldKind::Clamp32 && GetU32(p) > uint32_t(f.a - 1))
            PutU32(p, 0);
        else if (f.kind == FieldKind::Nested)
            TakeCanonical(*f.nested, p, stored + o);
        o += FieldWidth(f);
    }
}

// Largest record, in bytes, that takes the buffered path, and the size of the stack buffers in
// both WriteLayout and ReadLayout. A record of exactly 512 bytes still fits.
constexpr int kBulkLimit = 512;

} // namespace

// The image is not const: its size, placeholders and fixed counts are refreshed on the way out, in
// both branches.
bool WriteLayout(Stream& stream, const Layout& layout, uint8_t* image)
{
    if (layout.size <= kBulkLimit) {
        // A fixed record is written in one call; the stream ends as after one call
        // per field, also when it runs out of room.
        uint8_t out[kBulkLimit];
        SerializeLayout(layout, image, out);
        return stream.Write(out, uint32_t(layout.size));
    }
    PutU32(image, uint32_t(layout.size));
    RecordWriter w;
    if (!w.Begin(stream, uint32_t(layout.size)))
        return false;
    int o = 4;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        uint8_t* p = image + o;
        bool ok = true;
        switch (f.kind) {
        case FieldKind::U8:
            ok = w.WriteU8(*p);
            break;
        case FieldKind::U32:
        case FieldKind::F32:
            ok = w.WriteU32(GetU32(p));
            break;
        case FieldKind::F64:
        case FieldKind::U64:
            ok = w.WriteU64(GetU64(p));
            break;
        case FieldKind::Unit:
            // Writes to the stream directly, behind the back of w. This works because w keeps only
            // the end mark and asks the stream for its position in End.
            ok = WriteUnitRecord(stream, UnitFromBytes(p));
            break;
        case FieldKind::Placeholder:
            PutU32(p, 4);
            ok = w.WriteU32(4);
            break;
        case FieldKind::Nested:
            ok = WriteLayout(stream, *f.nested, p);
            break;
        case FieldKind::MemOnly32:
            ok = w.WriteU32(0);
            break;
        case FieldKind::Clamp32:
            ok = w.WriteClamped(GetU32(p), uint32_t(f.a));
            break;
        case FieldKind::Count32:
            PutU32(p, uint32_t(f.def));
            ok = w.WriteU32(uint32_t(f.def));
            break;
        }
        if (!ok)
            return false;
        o += FieldWidth(f);
    }
    return w.End();
}

namespace {
// Declared ahead because the two functions call each other: ReadLayout falls back to the field
// reader, which calls ReadLayout for nested records.
bool ReadLayoutFields(Stream& stream, const Layout& layout, uint8_t* image);
}

bool ReadLayout(Stream& stream, const Layout& layout, uint8_t* image)
{
    // The whole stored record is fetched with one read and its fields taken from
    // memory by the same reader; a record that does not fit in the buffer, or a
    // file that ends inside it, goes field by field on the stream itself.
    const int64_t start = stream.Tell();
    // Kept because the trial read below may set an error that the second attempt has to forget.
    const int32_t code = stream.GetError();
    uint8_t bytes[kBulkLimit];
    if (start >= 0 && stream.Read(bytes, 4)) {
        const uint32_t size = GetU32(bytes);
        // The size is checked before it is used as a length, so the read cannot overrun the
        // buffer. A size of 4 has no further bytes, and asking for none would fail at the end of a
        // StreamMem.
        if (size >= 4 && size <= uint32_t(kBulkLimit) && (size == 4 || stream.Read(bytes + 4, size - 4))) {
            if (CanonicalShape(layout, bytes)) {
                TakeCanonical(layout, image, bytes);
                return true;
            }
            // Reached by a record of another length or with other nested sizes. A bare size of 4,
            // for example, gives the full default image. The stream already stands behind the
            // record, so only the memory copy is walked.
            StreamMem record(bytes, size);
            if (ReadLayoutFields(record, layout, image))
                return true;
            // Running out of the record's own bytes means its sizes disagree.
            stream.SetError(record.GetError() == ErrEndOfData ? int32_t(ErrLength) : record.GetError());
            return false;
        }
    }
    // Goes back to the size field, since the field reader reads it again. Without this seek it
    // would take the first field for the size.
    if (start < 0 || !stream.Seek(start)) {
        stream.SetError(ErrRead);
        return false;
    }
    stream.SetError(code);
    return ReadLayoutFields(stream, layout, image);
}

namespace {

bool ReadLayoutFields(Stream& stream, const Layout& layout, uint8_t* image)
{
    // Must come before the reads: a field past the end of a short record keeps what is written
    // here.
    ApplyDefault(layout, image);
    RecordReader r;
    if (!r.Begin(stream))
        return false;
    int o = 4;
    for (int i = 0; i < layout.count; ++i) {
        const Field& f = layout.fields[i];
        uint8_t* p = image + o;
        bool ok = true;
        switch (f.kind) {
        case FieldKind::U8:
            ok = r.ReadU8(*p);
            break;
        case FieldKind::U32:
        case FieldKind::F32:
        case FieldKind::Count32: {
            // Loaded with the default first, because ReadU32 leaves v alone when the record has
            // ended and v is stored back in any case.
            uint32_t v = GetU32(p);
            ok = r.ReadU32(v);
            PutU32(p, v);
            break;
        }
        case FieldKind::F64:
        case FieldKind::U64: {
            uint64_t v = GetU64(p);
            ok = r.ReadU64(v);
            PutU64(p, v);
            break;
        }
        case FieldKind::Unit:
            // A missing unit keeps the default row and prefix from the table. A unit that is
            // present replaces them entirely, and what it lacks comes from UnitDesc, not from the
            // table.
            ok = r.ReadNested([&] {
                UnitDesc unit;
                const bool read = ReadUnitRecord(stream, unit);
                UnitToBytes(unit, p);
                return read;
            });
            break;
        case FieldKind::Placeholder:
            // The image is not touched, so the 4 set by ApplyDefault stays.
            ok = r.SkipNested();
            break;
        case FieldKind::Nested:
            ok = r.ReadNested([&] { return ReadLayout(stream, *f.nested, p); });
            break;
        case FieldKind::MemOnly32: {
            uint32_t v = 0;
            // The stored value is read only to move past it.
            ok = r.ReadU32(v);
            PutU32(p, 0);
            break;
        }
        case FieldKind::Clamp32: {
            uint32_t v = 0;
            // ReadU32Max accepts its limit, while the writer's limit is exclusive, hence the minus
            // one: for 10, both sides keep 9 and turn 10 into 0.
            ok = r.ReadU32Max(v, uint32_t(f.a - 1));
            PutU32(p, v);
            break;
        }
        }
        if (!ok)
            return false;
        o += FieldWidth(f);
    }
    return r.End();
}

} // namespace

} // namespace k6200
