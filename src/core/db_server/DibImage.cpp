/*
 * Turns the bytes of a Windows bitmap into a 32-bit QImage. The decoder finds the info header and
 * the start of the pixels, has the number of colour entries worked out from that header, and
 * checks the sizes against the byte count before it builds the table and copies row by row. The
 * little-endian readers test no bounds themselves, so the size checks ahead of them are what keeps
 * each read inside the buffer. Nothing is kept between calls.
 */
#include "db_server/DibImage.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kCoreHeaderSize = 12;
// Larger pictures are no tree icons; the limit keeps a forged size from
// asking for gigabytes.
constexpr std::int64_t kMaxSide = 16384;

// Puts the value together byte by byte, low byte first, so p needs no alignment: 28 00 00 00 in
// hex gives 40. The caller must have made sure of four readable bytes.
std::uint32_t U32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t U16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

int DefaultTableSize(int bits)
{
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

} // namespace

int DibColorTableSize(const unsigned char* header, int size)
{
    if (!header || size < 4)
        return -1;
    const std::uint32_t headerSize = U32(header);
    if (headerSize == kCoreHeaderSize) {
        if (size < kCoreHeaderSize)
            return -1;
        return DefaultTableSize(U16(header + 10));
    }
    // headerSize comes unsigned from the data and may exceed an int, so it is compared with size
    // in 64 bits.
    if (headerSize < kInfoHeaderSize || std::int64_t(headerSize) > size)
        return -1;
    const int bits = U16(header + 14);
    if (headerSize == kInfoHeaderSize) {
        const std::uint32_t used = U32(header + 32);
        if (used != 0)
            return used > 65536 ? -1 : int(used);
    }
    return DefaultTableSize(bits);
}

std::unique_ptr<QImage> CreateBitmapFromDib(const unsigned char* data, int size)
{
    if (!data || size < 4)
        return nullptr;
    std::int64_t infoAt = 0;
    std::int64_t bitsAt = -1;
    // A bare info header that began with these two bytes would claim a size of at least 19778, so
    // the mark tells the two layouts apart in practice.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (size < kFileHeaderSize + 4)
            return nullptr;
        infoAt = kFileHeaderSize;
        bitsAt = U32(data + 10);
    }
    const unsigned char* info = data + infoAt;
    const int infoBytes = int(size - infoAt);
    const int tableSize = DibColorTableSize(info, infoBytes);
    if (tableSize < 0)
        return nullptr;
    const std::uint32_t headerSize = U32(info);
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bits = 0;
    if (headerSize == kCoreHeaderSize) {
        width = U16(info + 4);
        height = U16(info + 6);
        bits = U16(info + 10);
    } else {
        width = std::int32_t(U32(info + 4));
        height = std::int32_t(U32(info + 8));
        bits = U16(info + 14);
        // Only uncompressed pixels (BI_RGB).
        if (U32(info + 16) != 0)
            return nullptr;
    }
    // A negative height marks rows stored top first. In 64 bits even the lowest 32-bit value can
    // be negated.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    // This must come before the decoding loop, where 8 / bits would divide by zero for 0.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    // The colour entries take 4 bytes after a 40-byte header, 3 after any other.
    const int entrySize = headerSize == kInfoHeaderSize ? 4 : 3;
    const std::int64_t tableAt = infoAt + headerSize;
    const std::int64_t tableEnd = tableAt + std::int64_t(tableSize) * entrySize;
    if (tableEnd > size)
        return nullptr;
    if (bitsAt < 0)
        bitsAt = tableEnd;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31)
    // / 32 * 4 gives 16 bytes.
    const std::int64_t stride = (width * bits + 31) / 32 * 4;
    if (bitsAt < 0 || bitsAt > size || stride * height > size - bitsAt)
        return nullptr;

    std::vector<QRgb> table(static_cast<std::size_t>(tableSize));
    for (int i = 0; i < tableSize; ++i) {
        const unsigned char* e = data + tableAt + std::int64_t(i) * entrySize;
        table[std::size_t(i)] = qRgb(e[2], e[1], e[0]);
    }
    auto image = std::make_unique<QImage>(int(width), int(height), QImage::Format_RGB32);
    if (image->isNull())
        return nullptr;
    for (std::int64_t y = 0; y < height; ++y) {
        const unsigned char* row = data + bitsAt + (topDown ? y : height - 1 - y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image->scanLine(int(y)));
        for (std::int64_t x = 0; x < width; ++x) {
            QRgb pixel = qRgb(0, 0, 0);
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 gives shift 4 and
                // x = 1 gives shift 0.
                const int shift = 8 - bits * int(x % perByte + 1);
                const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
                // An index past a short table is black, never a read past it.
                if (index < tableSize)
                    pixel = table[std::size_t(index)];
            } else if (bits == 16) {
                const std::uint16_t v = U16(row + x * 2);
                // Five bits per channel are stretched to the full range: 31 becomes 255 and 16
                // becomes 131.
                pixel = qRgb((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
            } else {
                const unsigned char* p = row + x * (bits / 8);
                pixel = qRgb(p[2], p[1], p[0]);
            }
            out[x] = pixel;
        }
    }
    return image;
}
