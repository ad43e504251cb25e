#include "model/dbinterface/MeasBlob.h"

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstring>

namespace {

// Deflate codes at most 258 bytes in 2 bits, so no stream byte expands to more.
constexpr std::uint64_t kMaxInflateRatio = 1032;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr std::uint32_t CrcStep(std::uint32_t c, std::uint8_t x)
{
    // C++20 defines >> of a negative value as arithmetic.
    return std::uint32_t(std::int32_t(c) >> 8) ^ kCrcTable[(c ^ x) & 0xFFu];
}

// The step is linear over GF(2) in the running value and the byte (the
// arithmetic shift only copies bit 31), so sixteen steps are the XOR of one
// table entry per input byte: table[k][b] is what byte b at position k of a
// 16-byte group adds, starting from 0. Bytes 0..3 of the running value enter
// like the input bytes they are XORed with, except that bit 31 also spreads
// through the sign copies: signSpread is that extra part. Sixteen bytes a
// group halve the chain of dependent lookups that eight would make.
constexpr int kCrcGroup = 16;

struct CrcSlices
{
    std::array<std::array<std::uint32_t, 256>, kCrcGroup> table{};
    std::uint32_t signSpread = 0;
};

constexpr std::uint32_t RunGroup(std::uint32_t c, const std::uint8_t (&x)[kCrcGroup])
{
    for (int k = 0; k < kCrcGroup; ++k)
        c = CrcStep(c, x[k]);
    return c;
}

constexpr CrcSlices MakeCrcSlices()
{
    CrcSlices s;
    for (int k = 0; k < kCrcGroup; ++k) {
        for (int b = 0; b < 256; ++b) {
            std::uint8_t x[kCrcGroup] = {};
            x[k] = std::uint8_t(b);
            s.table[k][b] = RunGroup(0, x);
        }
    }
    const std::uint8_t zero[kCrcGroup] = {};
    std::uint8_t top[kCrcGroup] = {};
    top[3] = 0x80;
    s.signSpread = RunGroup(0x80000000u, zero) ^ RunGroup(0, top);
    return s;
}

constexpr CrcSlices kCrcSlices = MakeCrcSlices();

// One deflate and one inflate stream per thread, reset between blobs instead
// of set up and torn down for each (compress2 and uncompress do that). The
// deflate parameters are compress2's, so the packed bytes are the same.
class ZStreams
{
public:
    ~ZStreams()
    {
        if (m_deflateReady)
            deflateEnd(&m_deflate);
        if (m_inflateReady)
            inflateEnd(&m_inflate);
    }
    z_stream* Deflate()
    {
        if (m_deflateReady)
            return deflateReset(&m_deflate) == Z_OK ? &m_deflate : nullptr;
        m_deflate = z_stream{};
        m_deflateReady = deflateInit(&m_deflate, 1) == Z_OK;
        return m_deflateReady ? &m_deflate : nullptr;
    }
    z_stream* Inflate()
    {
        if (m_inflateReady)
            return inflateReset(&m_inflate) == Z_OK ? &m_inflate : nullptr;
        m_inflate = z_stream{};
        m_inflateReady = inflateInit(&m_inflate) == Z_OK;
        return m_inflateReady ? &m_inflate : nullptr;
    }

private:
    z_stream m_deflate{};
    z_stream m_inflate{};
    bool m_deflateReady = false;
    bool m_inflateReady = false;
};

ZStreams& ThreadStreams()
{
    thread_local ZStreams streams;
    return streams;
}

// compress2's result codes: Z_OK, or Z_BUF_ERROR when the room ran out.
int DeflateInto(const Bytef* in, std::uint32_t inLength, Bytef* out, uLongf& outLength)
{
    z_stream* z = ThreadStreams().Deflate();
    if (!z)
        return Z_MEM_ERROR;
    z->next_in = const_cast<Bytef*>(in);
    z->avail_in = inLength;
    z->next_out = out;
    z->avail_out = uInt(outLength);
    const int rc = deflate(z, Z_FINISH);
    outLength = z->total_out;
    return rc == Z_STREAM_END ? Z_OK : (rc == Z_OK ? Z_BUF_ERROR : rc);
}

// uncompress's result codes: Z_OK for a whole stream; Z_BUF_ERROR when the
// output is full first; Z_DATA_ERROR for a damaged or truncated stream.
int InflateInto(const Bytef* in, std::uint32_t inLength, Bytef* out, uLongf& outLength)
{
    z_stream* z = ThreadStreams().Inflate();
    if (!z)
        return Z_MEM_ERROR;
    z->next_in = const_cast<Bytef*>(in);
    z->avail_in = inLength;
    z->next_out = out;
    z->avail_out = uInt(outLength);
    const int rc = inflate(z, Z_FINISH);
    outLength = z->total_out;
    if (rc == Z_STREAM_END)
        return Z_OK;
    if (rc == Z_NEED_DICT || (rc == Z_BUF_ERROR && z->avail_out != 0))
        return Z_DATA_ERROR;
    return rc;
}

} // namespace

std::uint32_t GetPackBlobBound(std::uint32_t rawLength)
{
    const std::uint64_t m = std::uint64_t(rawLength) + MeasBlob::kHeaderSize;
    const std::uint64_t bound = m + (m >> 12) + (m >> 14) + (m >> 25) + 13;
    return bound > 0xFFFFFFFFu ? 0u : std::uint32_t(bound);
}

bool PackBlobInto(const void* raw, std::uint32_t rawLength, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& blobLength, QString* error)
{
    blobLength = 0;
    const std::uint32_t bound = GetPackBlobBound(rawLength);
    if (bound == 0) {
        SetError(error, QStringLiteral("#blob: %1 bytes are too many to pack").arg(rawLength));
        return false;
    }
    if (!buffer || capacity < bound || (!raw && rawLength > 0)) {
        SetError(error, QStringLiteral("#blob: no room to pack %1 bytes (%2 of %3)").arg(rawLength).arg(capacity).arg(bound));
        return false;
    }
    std::memset(buffer, 0, MeasBlob::kHeaderSize);
    qToLittleEndian<quint32>(rawLength, buffer);
    static const Bytef empty = 0;
    uLongf packed = capacity - MeasBlob::kHeaderSize;
    const int rc = DeflateInto(raw ? static_cast<const Bytef*>(raw) : &empty, rawLength,
                               buffer + MeasBlob::kHeaderSize, packed);
    if (rc != Z_OK) {
        SetError(error, QStringLiteral("#blob: compression failed (%1)").arg(rc));
        return false;
    }
    blobLength = MeasBlob::kHeaderSize + std::uint32_t(packed);
    return true;
}

bool PackBlob(const void* raw, std::uint32_t rawLength, std::vector<std::uint8_t>& blob, QString* error)
{
    blob.clear();
    const std::uint32_t bound = GetPackBlobBound(rawLength);
    if (bound == 0) {
        SetError(error, QStringLiteral("#blob: %1 bytes are too many to pack").arg(rawLength));
        return false;
    }
    blob.resize(bound);
    std::uint32_t length = 0;
    if (!PackBlobInto(raw, rawLength, blob.data(), bound, length, error)) {
        blob.clear();
        return false;
    }
    blob.resize(length);
    return true;
}

bool ReadBlobUnpackedLength(const void* blob, std::uint32_t blobLength, std::uint32_t& unpackedLength,
                            QString* error)
{
    unpackedLength = 0;
    if (!blob || blobLength < MeasBlob::kHeaderSize) {
        SetError(error, QStringLiteral("#blob: %1 bytes are shorter than the header").arg(blobLength));
        return false;
    }
    const std::uint32_t length = qFromLittleEndian<quint32>(blob);
    if (length == MeasBlob::kNoData) {
        SetError(error, QStringLiteral("#blob: the blob holds no data"));
        return false;
    }
    const std::uint64_t streamLength = blobLength - MeasBlob::kHeaderSize;
    if (length > streamLength * kMaxInflateRatio) {
        SetError(error, QStringLiteral("#blob: the header claims %1 bytes, more than %2 stream bytes can hold")
                            .arg(length)
                            .arg(streamLength));
        return false;
    }
    unpackedLength = length;
    return true;
}

bool UnpackBlob(const void* blob, std::uint32_t blobLength, void* dest, std::uint32_t& capacity, QString* error)
{
    if (!blob || blobLength < MeasBlob::kHeaderSize) {
        SetError(error, QStringLiteral("#blob: %1 bytes are shorter than the header").arg(blobLength));
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(blob);
    const std::uint32_t length = qFromLittleEndian<quint32>(bytes);
    if (length == MeasBlob::kNoData) {
        SetError(error, QStringLiteral("#blob: the blob holds no data"));
        return false;
    }
    if (capacity < length || (!dest && length > 0)) {
        SetError(error, QStringLiteral("#blob: %1 bytes do not fit into %2").arg(length).arg(capacity));
        return false;
    }
    // Output size is the header's length, not the capacity: a stream that
    // expands to more is refused like one that expands to less.
    Bytef spare = 0;
    uLongf produced = length;
    const int rc = InflateInto(bytes + MeasBlob::kHeaderSize, blobLength - MeasBlob::kHeaderSize,
                               dest ? static_cast<Bytef*>(dest) : &spare, produced);
    if (rc != Z_OK) {
        SetError(error, QStringLiteral("#blob: the compressed data is corrupt or incomplete (%1)").arg(rc));
        return false;
    }
    if (produced != length) {
        SetError(error, QStringLiteral("#blob: the header claims %1 bytes, the data holds %2").arg(length).arg(produced));
        return false;
    }
    capacity = std::uint32_t(produced);
    return true;
}

bool UnpackBlob(const void* blob, std::uint32_t blobLength, std::vector<std::uint8_t>& raw, QString* error)
{
    raw.clear();
    std::uint32_t length = 0;
    if (!ReadBlobUnpackedLength(blob, blobLength, length, error))
        return false;
    raw.resize(length);
    std::uint32_t capacity = length;
    if (!UnpackBlob(blob, blobLength, raw.data(), capacity, error)) {
        raw.clear();
        return false;
    }
    return true;
}

std::uint32_t ComputeCrc32(const void* data, std::uint32_t length)
{
    if (!data || length == 0)
        return 0;
    const auto* p = static_cast<const std::uint8_t*>(data);
    const auto& t = kCrcSlices.table;
    std::uint32_t c = 0xFFFFFFFFu;
    for (; length >= kCrcGroup; length -= kCrcGroup, p += kCrcGroup) {
        const std::uint32_t w0 = c ^ qFromLittleEndian<quint32>(p);
        const std::uint32_t w1 = qFromLittleEndian<quint32>(p + 4);
        const std::uint32_t w2 = qFromLittleEndian<quint32>(p + 8);
        const std::uint32_t w3 = qFromLittleEndian<quint32>(p + 12);
        const std::uint32_t spread = (c & 0x80000000u) ? kCrcSlices.signSpread : 0u;
        c = t[0][w0 & 0xFF] ^ t[1][(w0 >> 8) & 0xFF] ^ t[2][(w0 >> 16) & 0xFF] ^ t[3][w0 >> 24] ^
            t[4][w1 & 0xFF] ^ t[5][(w1 >> 8) & 0xFF] ^ t[6][(w1 >> 16) & 0xFF] ^ t[7][w1 >> 24] ^
            t[8][w2 & 0xFF] ^ t[9][(w2 >> 8) & 0xFF] ^ t[10][(w2 >> 16) & 0xFF] ^ t[11][w2 >> 24] ^
            t[12][w3 & 0xFF] ^ t[13][(w3 >> 8) & 0xFF] ^ t[14][(w3 >> 16) & 0xFF] ^ t[15][w3 >> 24] ^ spread;
    }
    for (; length > 0; --length, ++p)
        c = CrcStep(c, *p);
    return ~c;
}
