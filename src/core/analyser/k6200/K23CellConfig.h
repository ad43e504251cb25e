#pragma once

#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/Stream.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The configuration block of an online unit: a header with the unit's settings
// and tables, four measuring-point blocks and one entry per measurement. The
// online-unit code fills it and writes it into a memory stream; it is never read
// back. Every field starts at a defined value (zero where nothing else is given),
// so no byte of a block depends on leftover memory. One thread builds, writes and
// destroys a configuration.

struct K23Options
{
    static constexpr uint32_t kStoredSize = 223;
    static constexpr uint32_t kBytes = 200;
    int32_t Word1 = -1;
    uint32_t Word2 = 0;
    uint8_t Byte1 = 0;
    uint32_t Word3 = 0;
    uint8_t Byte2 = 0;
    uint8_t Byte3 = 0;
    uint32_t ByteCount = kBytes; // written as 200 whatever it holds
    std::array<uint8_t, kBytes> Bytes{};
};
static_assert(4 + 4 + 4 + 1 + 4 + 1 + 1 + 4 + K23Options::kBytes == K23Options::kStoredSize);

struct K23RelayEntry
{
    static constexpr uint32_t kFixedSize = 29; // stored, text excluded
    uint32_t Index = 0;
    uint32_t Word1 = 0;
    uint32_t Word2 = 0;
    uint8_t Byte = 0;
    uint32_t Word3 = 1;
    uint32_t Word4 = 1;
    QString Text;
    uint32_t StoredSize() const { return kFixedSize + 2 * uint32_t(Text.size()); }
};
static_assert(4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 == K23RelayEntry::kFixedSize);

struct K23LoopEntry
{
    static constexpr uint32_t kFixedSize = 65;
    uint8_t Byte = 0;
    uint32_t Index = 0;
    uint32_t Word = 0;
    std::array<double, 6> Values{0, 32, 4, 20, 3.5, 24};
    QString Text;
    uint32_t StoredSize() const { return kFixedSize + 2 * uint32_t(Text.size()); }
};
static_assert(4 + 1 + 4 + 4 + 6 * 8 + 4 == K23LoopEntry::kFixedSize);

struct K23DefTail
{
    static constexpr uint32_t kFixedSize = 20;
    QString Text;
    double Value = 0;
    uint32_t Word = 0;
    uint32_t StoredSize() const { return kFixedSize + 2 * uint32_t(Text.size()); }
};
static_assert(4 + 4 + 8 + 4 == K23DefTail::kFixedSize);

struct K23DefEntry
{
    k6200::MeasItem Item;
    K23DefTail Tail;
    uint32_t StoredSize() const { return 4 + Item.StoredSize() + Tail.StoredSize(); }
};

struct K23PointBlock
{
    static constexpr uint32_t kFixedSize = 570; // stored, the components' part excluded
    k6200::MeasPlace Place;
    std::array<uint8_t, 4> Flags1{};
    std::array<uint8_t, 4> Flags2{};
    uint8_t Byte = 0;
    std::array<uint8_t, 32> Bytes{};
    uint32_t StoredSize() const { return 45 + Place.StoredSize(); }
};
// In memory as in the unit: size, the 1365-byte measuring point, 4 + 4 flags, a byte, 32 bytes.
static_assert(4 + k6200::MeasPlace::kSize + 4 + 4 + 1 + 32 == 1410);
static_assert(4 + 525 + 4 + 4 + 1 + 32 == K23PointBlock::kFixedSize);

struct K23MeasEntry
{
    k6200::MeasItem Item;
    uint32_t StoredSize() const { return 4 + Item.StoredSize(); }
};
static_assert(4 + k6200::MeasItem::kImageSize == 1508);

class K23CellConfig
{
public:
    // The header's fixed part: size, three words, 4 bytes, 32 bytes, the options,
    // the byte and the text's length word.
    static constexpr uint32_t kHeaderFixed = 280;
    // Entry counts from here on would not fit the unit's 32-bit array size.
    static constexpr uint32_t kMaxEntries = 2848122;

    K23CellConfig();
    ~K23CellConfig();
    K23CellConfig(const K23CellConfig&) = delete;
    K23CellConfig& operator=(const K23CellConfig&) = delete;

    // Four zeroed point blocks and entryCount default entries; false (and no
    // arrays) for kMaxEntries or more.
    bool AllocateArrays(uint32_t entryCount);
    void FreeArrays();

    uint32_t HeaderSize() const;
    // The bytes Write writes: the whole image.
    uint32_t StoredSize() const;
    // 0 on success, else the stream's code.
    int Write(k6200::Stream& stream);

    uint32_t PointBlockCount = 0;
    uint32_t EntryCount = 0;
    uint32_t Word = 0;
    std::array<uint8_t, 4> Bytes4{};
    std::array<uint8_t, 32> Bytes32{};
    K23Options Options;
    std::vector<K23RelayEntry> Relays;
    std::vector<K23LoopEntry> Loops;
    std::vector<K23DefEntry> Definitions;
    uint8_t Byte = 0;
    QString Text;
    std::unique_ptr<K23PointBlock[]> PointBlocks;
    std::unique_ptr<K23MeasEntry[]> Entries;

private:
    uint32_t m_allocated = 0;
};
