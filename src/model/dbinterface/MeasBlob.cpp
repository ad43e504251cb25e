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
    const int rc = compress2(buffer + MeasBlob::kHeaderSize, &packed,
                             raw ? static_cast<const Bytef*>(raw) : &empty, rawLength, 1);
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
    const int rc = uncompress(dest ? static_cast<Bytef*>(dest) : &spare, &produced,
                              bytes + MeasBlob::kHeaderSize, blobLength - MeasBlob::kHeaderSize);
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
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int32_t c = -1;
    for (std::uint32_t k = 0; k < length; ++k) {
        const std::uint32_t i = (std::uint32_t(c) ^ bytes[k]) & 0xFFu;
        // C++20 defines >> of a negative value as arithmetic.
        c = (c >> 8) ^ std::int32_t(kCrcTable[i]);
    }
    return ~std::uint32_t(c);
}
