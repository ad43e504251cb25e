/*
 * Turns arrays of ValueItem and PairItem into byte blocks and back, either raw or packed to one
 * byte per float. Packing splits the items into float and status arrays, scales each float array
 * to its own extremes, and joins count, streams and statuses through BlobPartList. Unpacking works
 * in two stages: part sizes, headers and counts are checked first, and only then is room allocated
 * and the codes decoded straight into the items. An allocator callback lets the vector and array
 * overloads share one decoder. No state is kept between calls, but PackTimeItems also depends on a
 * user setting.
 */
#include "model/dbinterface/PackedFloat.h"

#include "common/NumericHelpers.h"
#include "settings/UserGlobalSettings.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

// The functions below do not consult this switch: calling a packer packs whatever its value, so
// the choice between raw and packed belongs to the caller.
std::atomic<bool> DynCompress{false};

namespace {

// Magic, m, M and count at 4 bytes each. The byte with width and exponent follows and is not
// counted here, so the codes start at byte 17.
constexpr std::uint32_t kStreamHeaderSize = 16;
constexpr std::uint8_t kMagic[4] = {'K', 'P', 'F', '0'};

// The public functions pass their optional error pointer down unchanged, so null is normal here
// and drops the text.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The byte order is fixed here, so blocks are the same whatever the byte order of the host.
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendFloat(std::vector<std::uint8_t>& out, float value)
{
    AppendU32(out, std::bit_cast<std::uint32_t>(value));
}

// Goes through the bytes instead of casting the pointer, because floats in 5-byte and 9-byte raw
// items are mostly not aligned to 4.
float ReadFloat(const std::uint8_t* p)
{
    return std::bit_cast<float>(qFromLittleEndian<quint32>(p));
}

// Bits are taken from the least significant bit of each byte upward.
class BitReader
{
public:
    // length is 64 bits wide, so the product cannot overflow for the 32-bit lengths passed in this
    // code.
    BitReader(const std::uint8_t* data, std::uint64_t length) : m_data(data), m_bitCount(length * 8) {}
    std::uint64_t BitsLeft() const { return m_bitCount - m_bitPos; }
    // All or nothing: when fewer than width bits are left, neither value nor the position changes.
    bool Read(int width, std::uint32_t& value)
    {
        if (BitsLeft() < std::uint64_t(width))
            return false;
        value = 0;
        for (int k = 0; k < width; ++k, ++m_bitPos) {
            // Bit position 13, for example, is byte 1 (13 >> 3), bit 5 (13 & 7).
            const std::uint32_t bit = (m_data[m_bitPos >> 3] >> (m_bitPos & 7)) & 1u;
            value |= bit << k;
        }
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::uint64_t m_bitCount;
    std::uint64_t m_bitPos = 0;
};

// Single-precision product, rounded half away from zero and kept in 0..limit
// (non-finite input, which the encoder does not refuse, gives 0 or the limit).
int ScaledCode(double ratio, int exponent, float scale, int limit)
{
    // x to the power 1 is x itself: the common linear case needs no pow. The
    // spectra's eighth root is three square roots, a fifth of pow's time and
    // the same single-precision root (pow's double differs by an ulp at most).
    const double root = exponent == 1                   ? ratio
                        : exponent == 8 && ratio >= 0.0 ? std::sqrt(std::sqrt(std::sqrt(ratio)))
                                                        : std::pow(ratio, 1.0 / exponent);
    // With exponent 1 and scale 255, a ratio of 0.5 gives 127.5, which becomes code 128 below.
    const float product = static_cast<float>(root) * scale;
    // Within 0..limit, half away from zero is a truncation of x + 0.5 (exact in
    // double for a float x): the general rounding's floor is a library call.
    const double x = product;
    // A product equal to limit still works: 255.5 truncates to 255. NaN fails both comparisons and
    // takes the general path.
    if (x >= 0.0 && x <= double(limit))
        return int(x + 0.5);
    // The clamp keeps the code within its half of the range, so the later narrowing to a byte
    // cannot wrap it.
    return std::clamp(RoundToInt(product), 0, limit);
}

// The one place where the packers set form, so a packer that fails leaves the caller's form
// untouched. The parts are taken by value so that their buffers can be moved into the list.
bool PackParts(std::vector<std::vector<std::uint8_t>> parts, std::vector<std::uint8_t>& block, int& form)
{
    BlobPartList list;
    for (auto& part : parts)
        list.Add(std::move(part));
    block = list.Pack();
    form = kDynFormPartList;
    return true;
}

// OpenPartList insists on exactly 4 bytes for this part.
std::vector<std::uint8_t> CountPart(int count)
{
    std::vector<std::uint8_t> part;
    AppendU32(part, std::uint32_t(count));
    return part;
}

// An empty array is valid, even with a null pointer, and gives a block of 37 bytes. In general n
// items take 37 + 2n bytes against 5n raw, so packing starts to save space at 13 items (63 against
// 65 bytes).
bool PackValues(const ValueItem* items, int count, int exponent, std::vector<std::uint8_t>& block, int& form)
{
    block.clear();
    if (count < 0 || (!items && count > 0))
        return false;
    std::vector<float> values(count);
    std::vector<std::uint8_t> status(count);
    for (int i = 0; i < count; ++i) {
        values[i] = items[i].Value;
        status[i] = items[i].Status;
    }
    std::vector<std::uint8_t> stream;
    if (!EncodePackedFloats(values.data(), count, exponent, stream))
        return false;
    // The order is part of the format: OpenPartList looks for the count in the first part and the
    // statuses in the last.
    return PackParts({CountPart(count), std::move(stream), std::move(status)}, block, form);
}

// Each member becomes a stream of its own with its own range and exponent, so a large Value1 costs
// Value2 no resolution. The block takes 58 + 3n bytes against 9n raw.
bool PackPairs(const PairItem* items, int count, int exponent1, int exponent2, std::vector<std::uint8_t>& block,
               int& form)
{
    block.clear();
    if (count < 0 || (!items && count > 0))
        return false;
    std::vector<float> first(count);
    std::vector<float> second(count);
    std::vector<std::uint8_t> status(count);
    for (int i = 0; i < count; ++i) {
        first[i] = items[i].Value1;
        second[i] = items[i].Value2;
        status[i] = items[i].Status;
    }
    std::vector<std::uint8_t> stream1;
    std::vector<std::uint8_t> stream2;
    if (!EncodePackedFloats(first.data(), count, exponent1, stream1)
        || !EncodePackedFloats(second.data(), count, exponent2, stream2))
        return false;
    return PackParts({CountPart(count), std::move(stream1), std::move(stream2), std::move(status)}, block, form);
}

// One part of a part-list payload, inside the payload.
struct PartView
{
    // Points into the payload and owns nothing, so the payload must outlive the view.
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
};

// Walks the parts of a part-list block (the part count, then each part's
// length and bytes), handing each to take(data, size). False at the first
// part that does not fit; the parts before it have been taken.
template <class Take>
bool ForEachPart(const std::uint8_t* block, std::uint32_t length, Take take)
{
    if (!block || length < 4)
        return false;
    const std::int32_t count = qFromLittleEndian<qint32>(block);
    if (count < 0)
        return false;
    std::uint32_t pos = 4;
    // A huge declared count does no harm by itself: each part needs at least its 4 length bytes,
    // so the loop stops at the first one missing.
    for (std::int32_t k = 0; k < count; ++k) {
        // pos never passes length, because each advance is checked beforehand. That keeps this
        // unsigned subtraction from wrapping.
        if (length - pos < 4)
            return false;
        const std::int32_t partLength = qFromLittleEndian<qint32>(block + pos);
        pos += 4;
        if (partLength < 0 || length - pos < std::uint32_t(partLength))
            return false;
        take(block + pos, std::uint32_t(partLength));
        pos += std::uint32_t(partLength);
    }
    // Bytes after the last declared part are ignored, and a count of 0 succeeds without calling
    // take.
    return true;
}

// The parts of a part-list block, as BlobPartList::Unpack reads them but
// without copying their bytes.
bool SplitParts(const std::uint8_t* block, std::uint32_t length, std::vector<PartView>& parts)
{
    parts.clear();
    return ForEachPart(block, length,
                       [&parts](const std::uint8_t* data, std::uint32_t size) { parts.push_back({data, size}); });
}

// Checks the part list of a packed payload and gives n; the float parts are
// checked by the caller as it decodes them.
bool OpenPartList(const std::uint8_t* payload, std::uint32_t length, std::size_t partCount,
                  std::vector<PartView>& parts, int& count, QString* error)
{
    // A failure partway leaves some views in parts, so callers must go by the return value and not
    // by what parts holds.
    if (!SplitParts(payload, length, parts)) {
        SetError(error, QStringLiteral("#packed items: the part list is shorter than it declares"));
        return false;
    }
    // Must come before front() and back() below, which are undefined on an empty vector. Callers
    // pass 3 or 4.
    if (parts.size() != partCount) {
        SetError(error, QStringLiteral("#packed items: %1 parts instead of %2").arg(parts.size()).arg(partCount));
        return false;
    }
    if (parts.front().size != 4) {
        SetError(error, QStringLiteral("#packed items: the count part has %1 bytes").arg(parts.front().size));
        return false;
    }
    count = qFromLittleEndian<qint32>(parts.front().data);
    // This match is what lets the decoders read status[i] for every i below count without a
    // further check. It also ties count to bytes really present, so the later allocation stays in
    // proportion to the payload.
    if (count < 0 || parts.back().size != std::uint32_t(count)) {
        SetError(error, QStringLiteral("#packed items: %1 status bytes for %2 items").arg(parts.back().size).arg(count));
        return false;
    }
    return true;
}

// The header of a KPF0 stream, checked; the codes follow in bits.
struct FloatStream
{
    float m = 0.0f;
    float M = 0.0f;
    std::int32_t count = 0;
    // The stored nibble plus one, hence 1..16; exponent is formed the same way.
    int width = 0;
    int exponent = 0;
    // Still inside the caller's block, which must stay alive until decoding is done.
    const std::uint8_t* codes = nullptr; // the byte after the header
    std::uint32_t codeBytes = 0;
};

bool OpenFloatStream(const std::uint8_t* block, std::uint32_t length, FloatStream& s, QString* error)
{
    // A null block is treated as empty, so the length test below rejects it before memcmp can
    // touch the pointer.
    if (!block && length > 0)
        length = 0;
    if (length < 4 || std::memcmp(block, kMagic, 4) != 0) {
        SetError(error, QStringLiteral("the input does not begin with correct magic bytes"));
        return false;
    }
    if (length < kStreamHeaderSize) {
        SetError(error, QStringLiteral("could not read 32-bit int: not enough bytes"));
        return false;
    }
    s.m = ReadFloat(block + 4);
    s.M = ReadFloat(block + 8);
    s.count = qFromLittleEndian<qint32>(block + 12);
    // Starts at the byte with width and exponent. A block of exactly 16 bytes passes the test
    // above and fails at the first Read.
    BitReader bits(block + kStreamHeaderSize, length - kStreamHeaderSize);
    std::uint32_t widthField = 0;
    std::uint32_t exponentField = 0;
    if (!bits.Read(4, widthField) || !bits.Read(4, exponentField)) {
        SetError(error, QStringLiteral("could not read bits: not enough bytes"));
        return false;
    }
    s.width = int(widthField) + 1;
    s.exponent = int(exponentField) + 1;
    if (!std::isfinite(s.m) || !std::isfinite(s.M)) {
        SetError(error, QStringLiteral("the minimum is invalid"));
        return false;
    }
    if (s.count < 0) {
        SetError(error, QStringLiteral("the count is invalid"));
        return false;
    }
    // Checked before anything is allocated, so a corrupt count cannot ask for gigabytes.
    if (bits.BitsLeft() < std::uint64_t(s.count) * std::uint64_t(s.width)) {
        SetError(error, QStringLiteral("could not read bits: not enough bytes"));
        return false;
    }
    // The two nibbles fill exactly one byte. Having read them proves length is at least 17, so the
    // subtraction below cannot wrap.
    s.codes = block + kStreamHeaderSize + 1;
    s.codeBytes = length - kStreamHeaderSize - 1;
    return true;
}

// Calls put(i, value) for every value of an opened stream. Codes of at most 8
// bits go through a table of their values, computed by the same function, so
// the results are the same bits; width 8 (what the encoder writes) reads whole bytes.
template <class Put>
void DecodeFloatStream(const FloatStream& s, Put put)
{
    // The table pays off only when there are more values than codes: at width 8 that means more
    // than 256, while 200 values are cheaper to compute one by one. A code of width bits is below
    // 1 << width, so the unfilled rest of the table is never read.
    if (s.width <= 8 && s.count > (1 << s.width)) {
        float table[256];
        for (int code = 0; code < (1 << s.width); ++code)
            table[code] = DequantisePackedFloat(code, s.width, s.m, s.exponent, s.M);
        if (s.width == 8) {
            for (std::int32_t i = 0; i < s.count; ++i)
                put(i, table[s.codes[i]]);
            return;
        }
        BitReader bits(s.codes, s.codeBytes);
        for (std::int32_t i = 0; i < s.count; ++i) {
            std::uint32_t code = 0;
            // The result can be ignored because OpenFloatStream has already made sure that count
            // times width bits are present.
            bits.Read(s.width, code);
            put(i, table[code]);
        }
        return;
    }
    // Reached for widths above 8 and for short streams of any width.
    BitReader bits(s.codes, s.codeBytes);
    for (std::int32_t i = 0; i < s.count; ++i) {
        std::uint32_t code = 0;
        bits.Read(s.width, code);
        put(i, DequantisePackedFloat(int(code), s.width, s.m, s.exponent, s.M));
    }
}

// The stream carries its own count. It must equal the payload's, since the output has room for
// exactly that many items and put writes one for each code.
bool OpenPart(const PartView& part, int count, FloatStream& s, QString* error)
{
    if (!OpenFloatStream(part.data, part.size, s, error))
        return false;
    if (s.count != count) {
        SetError(error, QStringLiteral("#packed items: %1 values for %2 items").arg(s.count).arg(count));
        return false;
    }
    return true;
}

// Only checks; the caller does the division. 12 bytes of 5-byte items leave a remainder of 2 and
// are refused, while length 0 passes even with a null payload.
bool RawItemCount(std::uint32_t length, std::uint32_t itemSize, const std::uint8_t* payload, QString* error)
{
    if (length % itemSize != 0) {
        SetError(error, QStringLiteral("#raw items: %1 bytes are no whole number of %2-byte items").arg(length).arg(itemSize));
        return false;
    }
    if (!payload && length > 0) {
        SetError(error, QStringLiteral("#raw items: no payload"));
        return false;
    }
    return true;
}

// Items of a raw payload, itemSize bytes each, read by read(bytes) straight
// into the room alloc(n) gives.
template <class Alloc, class Read>
bool UnpackRawInto(const std::uint8_t* payload, std::uint32_t length, std::uint32_t itemSize, Alloc alloc, Read read,
                   QString* error)
{
    if (!RawItemCount(length, itemSize, payload, error))
        return false;
    const std::uint32_t n = length / itemSize;
    // Called only after the check and also for n = 0, so an empty payload still sets up the
    // caller's output.
    auto* items = alloc(std::size_t(n));
    for (std::uint32_t i = 0; i < n; ++i)
        items[i] = read(payload + std::size_t(i) * itemSize);
    return true;
}

// Callers deal with kDynFormRaw first, so any value other than kDynFormPartList is unknown here.
bool IsPartListForm(int form, QString* error)
{
    if (form == kDynFormPartList)
        return true;
    SetError(error, QStringLiteral("#packed items: unknown form %1").arg(form));
    return false;
}

// alloc(n) gives room for n items; the items are written straight into it.
template <class Alloc>
bool UnpackValuesInto(int form, const std::uint8_t* payload, std::uint32_t length, Alloc alloc, QString* error)
{
    if (form == kDynFormRaw) {
        return UnpackRawInto(payload, length, kValueItemSize, alloc,
                             [](const std::uint8_t* p) { return ValueItem{ReadFloat(p), p[4]}; }, error);
    }
    if (!IsPartListForm(form, error))
        return false;
    std::vector<PartView> parts;
    int count = 0;
    FloatStream values;
    // The order of the two tests matters: parts[1] may be touched only once OpenPartList has
    // confirmed three parts.
    if (!OpenPartList(payload, length, 3, parts, count, error) || !OpenPart(parts[1], count, values, error))
        return false;
    // Nothing can fail after this point, so output is allocated only for a payload that has passed
    // every check.
    ValueItem* items = alloc(std::size_t(count));
    const std::uint8_t* status = parts[2].data;
    DecodeFloatStream(values, [&](std::int32_t i, float v) { items[i] = {v, status[i]}; });
    return true;
}

template <class Alloc>
bool UnpackPairsInto(int form, const std::uint8_t* payload, std::uint32_t length, Alloc alloc, bool normalisePhase,
                     QString* error)
{
    if (form == kDynFormRaw) {
        return UnpackRawInto(payload, length, kPairItemSize, alloc,
                             [](const std::uint8_t* p) { return PairItem{ReadFloat(p), ReadFloat(p + 4), p[8]}; },
                             error);
    }
    if (!IsPartListForm(form, error))
        return false;
    std::vector<PartView> parts;
    int count = 0;
    FloatStream first;
    FloatStream second;
    if (!OpenPartList(payload, length, 4, parts, count, error) || !OpenPart(parts[1], count, first, error)
        || !OpenPart(parts[2], count, second, error))
        return false;
    PairItem* items = alloc(std::size_t(count));
    const std::uint8_t* status = parts[3].data;
    // Items are filled in two passes, Value1 here, Value2 and Status in the next. Both streams
    // were checked against the same count, so no item stays half written.
    DecodeFloatStream(first, [&](std::int32_t i, float v) { items[i].Value1 = v; });
    DecodeFloatStream(second, [&](std::int32_t i, float phase) {
        // Phases already in range skip the fmod, and non-finite ones pass through unchanged.
        // Otherwise whole turns are removed and negatives shifted: 725 becomes 5, and -90 becomes
        // 270.
        if (normalisePhase && std::isfinite(phase) && !(phase >= 0.0f && phase < 360.0f)) {
            double r = std::fmod(double(phase), 360.0);
            if (r < 0.0)
                r += 360.0;
            phase = static_cast<float>(r);
        }
        items[i].Value2 = phase;
        items[i].Status = status[i];
    });
    return true;
}

// The callback refers to the caller's vector, so it must not be kept beyond that vector's life;
// here it is used within a single call.
template <class Item>
auto VectorAlloc(std::vector<Item>& items)
{
    return [&items](std::size_t n) {
        items.resize(n);
        return items.data();
    };
}

template <class Item>
auto ArrayAlloc(std::unique_ptr<Item[]>& items, int& count)
{
    return [&items, &count](std::size_t n) {
        // At least one item is allocated, so an empty payload gives a non-null array with count 0,
        // which differs from the null array left by a failure.
        items.reset(new Item[std::max<std::size_t>(n, 1)]);
        // n fits an int: it comes either from an int count or from a 32-bit length divided by at
        // least 5, at most 858993459.
        count = int(n);
        return items.get();
    };
}

// The raw form: itemSize bytes per item, written by append; empty for none.
template <class Item, class Append>
std::vector<std::uint8_t> ItemsToRaw(const Item* items, int count, std::size_t itemSize, Append append)
{
    // Null items or a count of 0 or less give an empty vector instead of an error, unlike the
    // packers. append must write exactly itemSize bytes, or the unpacker would find the wrong item
    // boundaries.
    std::vector<std::uint8_t> raw;
    if (!items || count <= 0)
        return raw;
    raw.reserve(std::size_t(count) * itemSize);
    for (int i = 0; i < count; ++i)
        append(raw, items[i]);
    return raw;
}

} // namespace

int QuantisePackedFloat(double value, double m, double M, int exponent)
{
    // One-sided range: all codes serve 0..M. If M is 0 too, every value gets code 0, which also
    // avoids dividing by zero.
    if (m >= 0.0)
        return M <= 0.0 ? 0 : ScaledCode(value / M, exponent, 255.0f, 255);
    // Both operands are negative, so the ratio is positive. With m = -2, M = 4 and exponent 1, the
    // value -1 gives 128 - 64 = 64, which decodes to exactly -1.
    if (value < 0.0)
        return 128 - ScaledCode(value / m, exponent, 128.0f, 128);
    // With no positive values there is no upper scale to divide by; zero sits at code 128.
    if (M == 0.0)
        return 128;
    // In the same range the value 2 gives 63.5, rounded to 64, so code 192. It decodes to 64 / 127
    // * 4, about 2.016.
    return 128 + ScaledCode(value / M, exponent, 127.0f, 127);
}

// Must choose its branches by the same sign tests on m and M as QuantisePackedFloat, because the
// stream does not record which layout was used.
float DequantisePackedFloat(int code, int width, float m, int exponent, float M)
{
    if (m >= 0.0f) {
        if (M <= 0.0f)
            return 0.0f;
        // At width 8 and exponent 8, code 128 gives (128 / 255)^8, about 0.004 of M: half of the
        // codes lie below half a percent of the maximum.
        const float g = float(code) / float((1 << width) - 1);
        return static_cast<float>(std::pow(double(g), exponent)) * M;
    }
    const int h = 1 << (width - 1);
    // Width 1 has h = 1, and the upper branch would divide by h - 1 = 0. Its two codes therefore
    // mean m and 0.
    if (width == 1 || code <= h) {
        const float g = 1.0f - float(code) / float(h);
        return static_cast<float>(std::pow(double(g), exponent)) * m;
    }
    // The upper half has one step fewer: at width 8, code 255 gives 127 / 127 and so exactly M.
    const float g = (float(code) - float(h)) / float(h - 1);
    return static_cast<float>(std::pow(double(g), exponent)) * M;
}

bool EncodePackedFloats(const float* values, int count, int exponent, std::vector<std::uint8_t>& stream)
{
    stream.clear();
    // The exponent is stored as exponent - 1 in 4 bits, which limits it to 1..16.
    if (count < 0 || (!values && count > 0) || exponent < 1 || exponent > 16)
        return false;
    // Starting both at 0 guarantees m <= 0 <= M, as the quantiser expects. The values 3 and 5 are
    // thus scaled over 0..5, and 3 gets code 153. A NaN compares false and moves neither limit.
    float m = 0.0f;
    float M = 0.0f;
    for (int i = 0; i < count; ++i) {
        m = std::min(m, values[i]);
        M = std::max(M, values[i]);
    }
    // 17 is the header plus the byte for width and exponent, which is 0x07 for exponent 1 and 0x77
    // for exponent 8.
    stream.reserve(17 + std::size_t(count));
    stream.insert(stream.end(), kMagic, kMagic + 4);
    AppendFloat(stream, m);
    AppendFloat(stream, M);
    AppendU32(stream, std::uint32_t(count));
    // Width 8 keeps every code on a whole byte after the nibble pair.
    stream.push_back(std::uint8_t(7 | ((exponent - 1) << 4)));
    for (int i = 0; i < count; ++i)
        stream.push_back(std::uint8_t(QuantisePackedFloat(values[i], m, M, exponent)));
    return true;
}

// values is emptied first and resized only after the header checks, so it is empty on failure.
bool DecodePackedFloats(const std::uint8_t* block, std::uint32_t length, std::vector<float>& values, QString* error)
{
    values.clear();
    FloatStream s;
    if (!OpenFloatStream(block, length, s, error))
        return false;
    values.resize(std::size_t(s.count));
    DecodeFloatStream(s, [&](std::int32_t i, float v) { values[std::size_t(i)] = v; });
    return true;
}

// A list without parts still gives 4 bytes, a count of 0, which Unpack accepts.
std::vector<std::uint8_t> BlobPartList::Pack() const
{
    std::vector<std::uint8_t> block;
    std::size_t total = 4;
    for (const auto& part : m_parts)
        total += 4 + part.size();
    block.reserve(total);
    AppendU32(block, std::uint32_t(m_parts.size()));
    for (const auto& part : m_parts) {
        AppendU32(block, std::uint32_t(part.size()));
        block.insert(block.end(), part.begin(), part.end());
    }
    return block;
}

// The bytes are copied, so block may be freed afterwards. It must not point into a part of this
// same list, because Clear runs before anything is read.
bool BlobPartList::Unpack(const std::uint8_t* block, std::uint32_t length)
{
    Clear();
    return ForEachPart(block, length, [this](const std::uint8_t* data, std::uint32_t size) {
        m_parts.emplace_back(data, data + size);
    });
}

// Exponent 8 keeps small lines visible beside a large peak: a value of 0.001 M gets code 108,
// where a linear scale would round it to 0.
bool PackSpectrumItems(const ValueItem* items, int count, std::vector<std::uint8_t>& block, int& form)
{
    return PackValues(items, count, 8, block, form);
}

bool PackTimeItems(const ValueItem* items, int count, std::vector<std::uint8_t>& block, int& form)
{
    int exponent = 1;
    // Null or empty input skips the crest estimate and is left to PackValues to accept or refuse.
    if (items && count > 0) {
        std::vector<float> values(count);
        float m = 0.0f;
        float M = 0.0f;
        for (int i = 0; i < count; ++i) {
            values[i] = items[i].Value;
            m = std::min(m, values[i]);
            M = std::max(M, values[i]);
        }
        float rms = 0.0f;
        GetRangeRms(values.data(), count, 0, count - 1, rms);
        // Takes the extreme with the larger magnitude. A peak of -10 with an rms of 2 gives a
        // crest of 5.
        const float peak = std::fabs(M) >= std::fabs(m) ? M : m;
        // An rms of 0 would mean dividing by zero, so the crest is set to 0 instead.
        const double crest = rms == 0.0f ? 0.0 : std::fabs(double(peak)) / double(rms);
        // Spiky waveforms keep resolution near zero with the steeper power law.
        if (crest > double(GetUserSettings().CompressCrest))
            exponent = 8;
    }
    // The chosen exponent travels in the stream, so readers need not know the crest or the setting
    // in force when it was packed.
    return PackValues(items, count, exponent, block, form);
}

// Phase uses exponent 1 for even steps: a range of 0..360 degrees is resolved to about 1.4 degrees
// everywhere.
bool PackSpectrumPhaseItems(const PairItem* items, int count, std::vector<std::uint8_t>& block, int& form)
{
    return PackPairs(items, count, 8, 1, block, form);
}

bool PackKRYLItems(const PairItem* items, int count, std::vector<std::uint8_t>& block, int& form)
{
    return PackPairs(items, count, 8, 8, block, form);
}

// Linear codes for both coordinates, but each is scaled to its own extremes, so their step sizes
// can differ.
bool PackOrbitItems(const PairItem* items, int count, std::vector<std::uint8_t>& block, int& form)
{
    return PackPairs(items, count, 1, 1, block, form);
}

std::vector<std::uint8_t> ValueItemsToRaw(const ValueItem* items, int count)
{
    // The order must match the reader in UnpackValuesInto: float at offset 0, status at offset 4.
    return ItemsToRaw(items, count, kValueItemSize, [](std::vector<std::uint8_t>& raw, const ValueItem& item) {
        AppendFloat(raw, item.Value);
        raw.push_back(item.Status);
    });
}

std::vector<std::uint8_t> PairItemsToRaw(const PairItem* items, int count)
{
    // UnpackPairsInto reads these fields back at offsets 0, 4 and 8.
    return ItemsToRaw(items, count, kPairItemSize, [](std::vector<std::uint8_t>& raw, const PairItem& item) {
        AppendFloat(raw, item.Value1);
        AppendFloat(raw, item.Value2);
        raw.push_back(item.Status);
    });
}

bool UnpackValueItems(int form, const std::uint8_t* payload, std::uint32_t length, std::vector<ValueItem>& items,
                      QString* error)
{
    // Cleared up front so that a failed call leaves no items of an earlier one.
    items.clear();
    return UnpackValuesInto(form, payload, length, VectorAlloc(items), error);
}

bool UnpackSpectrumPhaseItems(int form, const std::uint8_t* payload, std::uint32_t length,
                              std::vector<PairItem>& items, QString* error)
{
    items.clear();
    return UnpackPairsInto(form, payload, length, VectorAlloc(items), true, error);
}

bool UnpackPairItems(int form, const std::uint8_t* payload, std::uint32_t length, std::vector<PairItem>& items,
                     QString* error)
{
    items.clear();
    // No phase wrapping here: Value2 may be an orbit coordinate, and -5 must not come back as 355.
    return UnpackPairsInto(form, payload, length, VectorAlloc(items), false, error);
}

bool UnpackValueItems(int form, const std::uint8_t* payload, std::uint32_t length,
                      std::unique_ptr<ValueItem[]>& items, int& count, QString* error)
{
    // The old array is released before decoding, so a failure leaves a null pointer and count 0,
    // and pointers into the old array are invalid either way.
    items.reset();
    count = 0;
    return UnpackValuesInto(form, payload, length, ArrayAlloc(items, count), error);
}

bool UnpackSpectrumPhaseItems(int form, const std::uint8_t* payload, std::uint32_t length,
                              std::unique_ptr<PairItem[]>& items, int& count, QString* error)
{
    items.reset();
    count = 0;
    return UnpackPairsInto(form, payload, length, ArrayAlloc(items, count), true, error);
}

bool UnpackPairItems(int form, const std::uint8_t* payload, std::uint32_t length, std::unique_ptr<PairItem[]>& items,
                     int& count, QString* error)
{
    // Reset together so that pointer and count agree even when the payload is refused.
    items.reset();
    count = 0;
    return UnpackPairsInto(form, payload, length, ArrayAlloc(items, count), false, error);
}
