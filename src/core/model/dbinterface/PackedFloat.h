#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Items of stored spectra, time waveforms, orbits and KRYL records. Stored
// packed and little-endian: ValueItem 5 bytes {float32, uint8}, PairItem 9
// bytes {float32, float32, uint8}; read and written field by field, never as
// the in-memory struct. The status byte is carried through unchanged.
struct ValueItem
{
    float Value = 0.0f;
    std::uint8_t Status = 0;
};

struct PairItem
{
    float Value1 = 0.0f; // amplitude, orbit x or first KRYL value
    float Value2 = 0.0f; // phase in degrees, orbit y or second KRYL value
    std::uint8_t Status = 0;
};

inline constexpr std::uint32_t kValueItemSize = 5;
inline constexpr std::uint32_t kPairItemSize = 9;

// Form value of a stored dynamic record payload (the record's Flags column).
inline constexpr int kDynFormRaw = 0;
inline constexpr int kDynFormPartList = 1;

// Process-wide packing switch: off at start; only the collection service turns
// it on (from the user setting CompressEnabled) when its save loop starts. The
// dynamic-record writers pack only while it is on; readers accept both forms.
extern std::atomic<bool> DynCompress;

// KPF0 stream of one float array: "KPF0", float32 minimum m (<= 0), float32
// maximum M (>= 0), int32 count n, then an LSB-first bit stream: 4 bits
// width - 1, 4 bits exponent - 1, n codes of width bits, zero padding. The
// encoder always writes width 8 (17 + n bytes); exponent 1..16, larger values
// keep more resolution near zero.
bool EncodePackedFloats(const float* values, int count, int exponent, std::vector<std::uint8_t>& stream);
// Accepts any width and exponent 1..16. False (with an error text) for a wrong
// magic, a non-finite m or M, a negative count, or a stream shorter than its
// count needs; nothing is read past block + length.
bool DecodePackedFloats(const std::uint8_t* block, std::uint32_t length, std::vector<float>& values,
                        QString* error = nullptr);

// Code 0..255 of value v in [m, M]: with m < 0, codes 0..128 cover [m, 0] and
// 128..255 cover [0, M]; otherwise 0..255 cover [0, M]. Power law of 1/exponent,
// products in single precision, rounded half away from zero.
int QuantisePackedFloat(double value, double m, double M, int exponent);
// Inverse for a code of width bits (1..16).
float DequantisePackedFloat(int code, int width, float m, int exponent, float M);

// Ordered list of byte parts; serialised as int32 count, then per part int32
// length and its bytes.
class BlobPartList
{
public:
    void Add(std::vector<std::uint8_t> part) { m_parts.push_back(std::move(part)); }
    std::vector<std::uint8_t> Pack() const;
    // Empties the list first. False when the block is shorter than 4 bytes or
    // than a length it declares, or declares a negative count or length; the
    // list then holds the parts read so far.
    bool Unpack(const std::uint8_t* block, std::uint32_t length);
    void Clear() { m_parts.clear(); }
    const std::vector<std::vector<std::uint8_t>>& Parts() const { return m_parts; }

private:
    std::vector<std::vector<std::uint8_t>> m_parts;
};

// Packers: a part list block {int32 n, KPF0 of the first values, [KPF0 of the
// second values,] n status bytes}, and form kDynFormPartList. Exponents:
// spectrum 8; spectrum with phase 8 and 1; KRYL 8 and 8; orbit 1 and 1; time
// samples 8 when the crest factor exceeds the user setting CompressCrest
// (section JX), else 1.
bool PackSpectrumItems(const ValueItem* items, int count, std::vector<std::uint8_t>& block, int& form);
bool PackTimeItems(const ValueItem* items, int count, std::vector<std::uint8_t>& block, int& form);
bool PackSpectrumPhaseItems(const PairItem* items, int count, std::vector<std::uint8_t>& block, int& form);
bool PackKRYLItems(const PairItem* items, int count, std::vector<std::uint8_t>& block, int& form);
bool PackOrbitItems(const PairItem* items, int count, std::vector<std::uint8_t>& block, int& form);

// The raw form (kDynFormRaw): count x 5 or count x 9 bytes.
std::vector<std::uint8_t> ValueItemsToRaw(const ValueItem* items, int count);
std::vector<std::uint8_t> PairItemsToRaw(const PairItem* items, int count);

// Unpackers of either form. Raw: the length must be a multiple of the item
// size. Part list: exactly 3 (ValueItem) or 4 (PairItem) parts, the first 4
// bytes long, every float stream and the status part holding exactly its n.
// UnpackSpectrumPhaseItems brings packed phases into [0, 360) degrees (raw
// items are returned as stored).
bool UnpackValueItems(int form, const std::uint8_t* payload, std::uint32_t length, std::vector<ValueItem>& items,
                      QString* error = nullptr);
bool UnpackSpectrumPhaseItems(int form, const std::uint8_t* payload, std::uint32_t length,
                              std::vector<PairItem>& items, QString* error = nullptr);
bool UnpackPairItems(int form, const std::uint8_t* payload, std::uint32_t length, std::vector<PairItem>& items,
                     QString* error = nullptr);
// The same, decoded straight into a new[] array of max(count, 1) items.
bool UnpackValueItems(int form, const std::uint8_t* payload, std::uint32_t length,
                      std::unique_ptr<ValueItem[]>& items, int& count, QString* error = nullptr);
bool UnpackSpectrumPhaseItems(int form, const std::uint8_t* payload, std::uint32_t length,
                              std::unique_ptr<PairItem[]>& items, int& count, QString* error = nullptr);
bool UnpackPairItems(int form, const std::uint8_t* payload, std::uint32_t length, std::unique_ptr<PairItem[]>& items,
                     int& count, QString* error = nullptr);
