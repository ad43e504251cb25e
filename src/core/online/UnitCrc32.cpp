/*
 * Computes the CRC-32 of a byte block with tables built once on first use: 16 bytes at a time are
 * folded in one step and the remainder byte by byte, with the same result as a purely bytewise
 * run.
 */
#include "online/UnitCrc32.h"

#include <array>

namespace {

// Slicing by sixteen: sixteen tables, one step per 16 input bytes.
struct Tables
{
    std::array<std::array<uint32_t, 256>, 16> t{};
    Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // t[s][i] is t[s - 1][i] advanced by one more zero byte, so t[0] must be complete first.
        for (uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 16; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const Tables& CrcTables()
{
    // Concurrent first calls wait until the tables are built.
    static const Tables tables;
    return tables;
}

} // namespace

uint32_t ComputeUnitCrc32(const void* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    const auto& t = CrcTables().t;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    auto word = [](const uint8_t* q) {
        return uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    };
    while (length >= 16) {
        const uint32_t w0 = c ^ word(p);
        const uint32_t w1 = word(p + 4);
        const uint32_t w2 = word(p + 8);
        const uint32_t w3 = word(p + 12);
        // The block's first byte has 15 more behind it, hence t[15]; the last has none, hence
        // t[0].
        c = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
            t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
            t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
            t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        p += 16;
        length -= 16;
    }
    // 20 bytes make one block and leave 4 for this loop; the nine bytes "123456789" run only here
    // and give 0xCBF43926.
    while (length--)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
