#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// Little-endian access to the byte images of the analyser records. Every stored
// field goes through these, whatever the byte order of the machine.
namespace k6200 {

inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32; }
inline void PutU64(uint8_t* p, uint64_t v)
{
    PutU32(p, uint32_t(v));
    PutU32(p + 4, uint32_t(v >> 32));
}
inline int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
inline void PutI32(uint8_t* p, int32_t v) { PutU32(p, uint32_t(v)); }
inline float GetF32(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }
inline void PutF32(uint8_t* p, float v) { PutU32(p, std::bit_cast<uint32_t>(v)); }
inline double GetF64(const uint8_t* p) { return std::bit_cast<double>(GetU64(p)); }
inline void PutF64(uint8_t* p, double v) { PutU64(p, std::bit_cast<uint64_t>(v)); }

// A fixed-size little-endian byte image with typed access at byte offsets.
// Offsets are those of the format tables; an access outside the image is a
// programming error caught by the tests, not input-dependent.
template <int N>
struct ByteBlock
{
    static constexpr int kSize = N;
    std::array<uint8_t, N> b{};

    uint8_t* data() { return b.data(); }
    const uint8_t* data() const { return b.data(); }
    uint8_t U8(int o) const { return b[std::size_t(o)]; }
    void SetU8(int o, uint8_t v) { b[std::size_t(o)] = v; }
    uint32_t U32(int o) const { return GetU32(b.data() + o); }
    void SetU32(int o, uint32_t v) { PutU32(b.data() + o, v); }
    int32_t I32(int o) const { return GetI32(b.data() + o); }
    void SetI32(int o, int32_t v) { PutI32(b.data() + o, v); }
    uint64_t U64(int o) const { return GetU64(b.data() + o); }
    void SetU64(int o, uint64_t v) { PutU64(b.data() + o, v); }
    float F32(int o) const { return GetF32(b.data() + o); }
    void SetF32(int o, float v) { PutF32(b.data() + o, v); }
    double F64(int o) const { return GetF64(b.data() + o); }
    void SetF64(int o, double v) { PutF64(b.data() + o, v); }
    bool operator==(const ByteBlock&) const = default;
};

} // namespace k6200
