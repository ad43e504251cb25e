/*
 * Computes the common reflected CRC-32, eight bytes per step through lookup tables and the last
 * few bytes singly.
 */
#include "online/UnitCrc32.h"

#include <array>

namespace {

// Slicing by eight: eight tables, one step per 8 input bytes.
struct Tables
{
    std::array<std::array<uint32_t, 256>, 8> t{};
    Tables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Entry t[s][i] is the effect of byte i followed by s zero bytes. Each table builds on the
        // one before, so t[0] must be complete first.
        for (uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const Tables& CrcTables()
{
    static const Tables tables;
    return tables;
}

} // namespace

uint32_t ComputeUnitCrc32(const void* data, size_t length)
{
    // Zero also matches the formula for no bytes: 0xFFFFFFFF ^ 0xFFFFFFFF.
    if (!data || length == 0)
        return 0;
    const auto& t = CrcTables().t;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    while (length >= 8) {
        // Assembled bytewise, so neither alignment nor the machine's byte order matters. The first
        // byte has seven after it and uses t[7], the last uses t[0].
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length--)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
