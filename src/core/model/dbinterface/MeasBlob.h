#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Measurement blob: every compressed block the system stores (dynamic record
// data, static value blocks, bearing library, package files). Layout, little-endian:
//   offset 0   uint32 unpacked length (0xFFFFFFFF: a blob without data)
//   offset 4   64 reserved bytes, written as zero, ignored on reading
//   offset 68  zlib stream (compress2, level 1) of the unpacked bytes
// Stored blobs from every writer have this form, so it must not change.
namespace MeasBlob {
inline constexpr std::uint32_t kHeaderSize = 68;
inline constexpr std::uint32_t kNoData = 0xFFFFFFFFu;
}

// Buffer size a blob of rawLength bytes needs: zlib 1.2.3's compressBound of
// rawLength + 68 (81 for 0 bytes). 0 when the size does not fit 32 bits.
std::uint32_t GetPackBlobBound(std::uint32_t rawLength);

// Packs into a buffer of the caller's (e.g. a borrowed scratch buffer); capacity
// must be at least GetPackBlobBound. blobLength is 68 + the compressed length.
bool PackBlobInto(const void* raw, std::uint32_t rawLength, std::uint8_t* buffer, std::uint32_t capacity,
                  std::uint32_t& blobLength, QString* error = nullptr);
// Packs into a new block of exactly the blob's length.
bool PackBlob(const void* raw, std::uint32_t rawLength, std::vector<std::uint8_t>& blob, QString* error = nullptr);

// The unpacked length from the header, for sizing the destination. Refuses a
// blob shorter than its header, the no-data marker, and a length that the
// stream could not possibly expand to (deflate gives at most 1032 bytes a byte),
// so a corrupt header cannot make the caller allocate gigabytes.
bool ReadBlobUnpackedLength(const void* blob, std::uint32_t blobLength, std::uint32_t& unpackedLength,
                            QString* error = nullptr);

// Unpacks into dest, which holds capacity bytes; on success capacity becomes
// the number of bytes produced. Fails for a short blob, the no-data marker, a
// capacity below the header's length, a corrupt or truncated stream, and a
// stream that expands to another length than the header claims. Never writes
// past dest + capacity nor reads past blob + blobLength; dest is undefined after
// a failure.
bool UnpackBlob(const void* blob, std::uint32_t blobLength, void* dest, std::uint32_t& capacity,
                QString* error = nullptr);
// ReadBlobUnpackedLength, then UnpackBlob into a new block of that length.
bool UnpackBlob(const void* blob, std::uint32_t blobLength, std::vector<std::uint8_t>& raw,
                QString* error = nullptr);

// The stored checksum of static value blocks and the bearing library: the
// reflected CRC-32 table (0xEDB88320), start 0xFFFFFFFF, final inversion, but
// the running value is shifted right arithmetically (bit 31 copied in). Stored
// values were computed this way, so it differs from the standard CRC-32
// whenever bit 31 of the running value is set ("abc": 0xCADBBEC2, standard
// 0x352441C2). Not for the online channels, which use the standard one.
// Null or empty input gives 0.
std::uint32_t ComputeCrc32(const void* data, std::uint32_t length);
