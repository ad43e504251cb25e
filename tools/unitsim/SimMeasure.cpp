/*
 * Reads the items out of a setup image and builds queue blocks of computed measurements for them.
 * ReadSetupItems walks the image record by record and keeps each item's name, type, count and
 * number; MakeMeasBlock later has MakeData produce the values for each item and frames them with a
 * name and an info part. The two clock functions supply file times for stamping a block. Nothing
 * is remembered between calls, so the caller holds the item list and the clock.
 */
#include "SimMeasure.h"

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasParams.h"
#include "analyser/k6200/Stream.h"
#include "common/TimeValue.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr int kNameField = 128;
// Size of a record's info part; the next four constants are byte offsets into it. The time takes
// bytes 12 to 19, the speed 41 to 48, its unit 49 to 52 and the count 53 to 56, so the fields do
// not overlap. MakeMeasBlock leaves all other bytes zero.
constexpr int kInfoSize = 131;
constexpr int kInfoTime = 12;
constexpr int kInfoSpeed = 41;
constexpr int kInfoSpeedUnit = 49;
constexpr int kInfoCount = 53;
constexpr uint32_t kSpeedUnitHz = 13;
constexpr double kSpeedHz = 24.75; // a machine at 1485 RPM
constexpr uint32_t kMaxArray = 1u << 20;

// Appends one little-endian word.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    // The pointer is taken after the resize, because growing the vector may move its storage.
    b.resize(b.size() + 4);
    k6200::PutU32(b.data() + b.size() - 4, v);
}

void PutFloat(std::vector<uint8_t>& b, float f) { Put32(b, std::bit_cast<uint32_t>(f)); }

bool Read32(k6200::Stream& s, uint32_t& v)
{
    uint8_t b[4];
    if (!s.Read(b, 4))
        return false;
    v = k6200::GetU32(b);
    return true;
}

// Skips a size-framed record (its size counts its own word).
bool SkipRecord(k6200::Stream& s)
{
    const int64_t at = s.Tell();
    uint32_t size = 0;
    // A size below 4 could not even cover its own word; with 0 the seek would return to the same
    // record and the walk would make no progress.
    return Read32(s, size) && size >= 4 && s.Seek(at + size);
}

bool IsTimeType(uint32_t t) { return t == k6200::Time || t == k6200::ETime; }
bool IsSpectrumType(uint32_t t) { return t == k6200::Spectrum || t == k6200::Spec2 || t == k6200::ESpec; }
bool IsPairArrayType(uint32_t t)
{
    return t == k6200::Orbit || t == k6200::Kryl || t == k6200::Kryl2 || t == k6200::Orda;
}

int InlineCount(uint32_t type)
{
    k6200::MeasParams params;
    params.SetType(type);
    return params.GetInlineValueCount();
}

// The data of one record: the inline values, or an array of count items.
bool MakeData(const SimItem& item, std::vector<uint8_t>& data, uint32_t& count)
{
    const float level = 1.0f + 0.5f * float(item.number); // the item's steady value
    const double pi = 3.14159265358979323846;
    data.clear();
    count = 0;
    if (item.type == k6200::Speed) {
        PutFloat(data, float(kSpeedHz));
        return true;
    }
    if (item.type == k6200::CenterLine) {
        PutFloat(data, -8.0f);
        PutFloat(data, -8.5f);
        return true;
    }
    if (const int n = InlineCount(item.type); n > 0) {
        const float values[3] = {level, 45.0f, 0.5f * level}; // amplitude, phase in degrees, a third value
        for (int i = 0; i < n; ++i)
            PutFloat(data, values[i]);
        return true;
    }
    count = item.count;
    // A count of zero or above 1048576 yields no data, so MakeMeasBlock leaves the item out.
    if (count == 0 || count > kMaxArray)
        return false;
    if (IsSpectrumType(item.type)) {
        // A low floor with the running speed's line standing out.
        const uint32_t peak = std::max<uint32_t>(1, count / 40);
        for (uint32_t i = 0; i < count; ++i)
            PutFloat(data, i == peak ? level : 0.02f * level);
        return true;
    }
    if (IsTimeType(item.type)) {
        // Samples, then one flag byte a sample.
        for (uint32_t i = 0; i < count; ++i)
            PutFloat(data, float(level * std::sin(2 * pi * 8 * double(i) / double(count))));
        // A sample thus takes five bytes in all, but the flags follow as one run: 1024 samples
        // give 4096 bytes of floats and then 1024 flags.
        data.insert(data.end(), count, uint8_t(0));
        return true;
    }
    if (IsPairArrayType(item.type)) {
        // All first values come before all second values, not interleaved. Orda gets level, level
        // / 2, level / 3 and so on with a constant 30; the other kinds trace one circle of radius
        // level.
        for (uint32_t i = 0; i < count; ++i)
            PutFloat(data, item.type == k6200::Orda ? level / float(i + 1)
                                                    : float(level * std::cos(2 * pi * double(i) / double(count))));
        for (uint32_t i = 0; i < count; ++i)
            PutFloat(data, item.type == k6200::Orda ? 30.0f : float(level * std::sin(2 * pi * double(i) / double(count))));
        return true;
    }
    return false;
}

} // namespace

// When item i cannot be read, the i items before it remain in the list, so a caller must not use
// the list after false; TakeSetup clears it.
bool ReadSetupItems(const std::vector<uint8_t>& image, std::vector<SimItem>& items, std::string& error)
{
    items.clear();
    std::vector<uint8_t> copy = image; // the stream wants a block it may write
    k6200::StreamMem s(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()));
    uint32_t one = 0, headerSize = 0, blocks = 0, entries = 0;
    // The header size counts from its own word at offset 4, so the header ends at 4 + headerSize,
    // and the three words from there on need at least 12 bytes. The 64-bit sum keeps a huge size
    // from wrapping to a small offset.
    if (!Read32(s, one) || !Read32(s, headerSize) || !Read32(s, blocks) || !Read32(s, entries) || headerSize < 12 ||
        !s.Seek(4 + int64_t(headerSize))) {
        error = "setup header unreadable";
        return false;
    }
    for (uint32_t i = 0; i < blocks; ++i)
        if (!SkipRecord(s)) {
            error = "point block " + std::to_string(i) + " unreadable";
            return false;
        }
    for (uint32_t i = 0; i < entries; ++i) {
        const int64_t at = s.Tell();
        uint32_t size = 0;
        k6200::MeasItem def;
        // The next item is found from the stored size, not from where def.Read stopped, so bytes
        // it left unread are passed over.
        if (!Read32(s, size) || !def.Read(s) || !s.Seek(at + size)) {
            error = "item " + std::to_string(i) + " unreadable";
            return false;
        }
        const k6200::MeasParams params = def.GetParams();
        SimItem item;
        const QByteArray name = def.MakeName();
        item.name.assign(name.constData(), size_t(name.size()));
        item.type = params.GetType();
        item.count = params.GetValueCount();
        item.number = def.GetItemNumber();
        items.push_back(std::move(item));
    }
    return true;
}

std::vector<uint8_t> MakeMeasBlock(const std::vector<SimItem>& items, uint64_t fileTime)
{
    std::vector<uint8_t> block;
    std::vector<uint8_t> data;
    for (const SimItem& item : items) {
        uint32_t count = 0;
        // A name must be shorter than the 128-byte field, which leaves at least one zero after it.
        // Items that are skipped here add nothing, so the block can end up empty.
        if (item.name.empty() || item.name.size() >= size_t(kNameField) || !MakeData(item, data, count))
            continue;
        std::vector<uint8_t> info(kInfoSize, 0);
        k6200::PutU64(info.data() + kInfoTime, fileTime);
        k6200::PutF64(info.data() + kInfoSpeed, kSpeedHz);
        k6200::PutU32(info.data() + kInfoSpeedUnit, kSpeedUnitHz);
        k6200::PutU32(info.data() + kInfoCount, count);
        // Unlike the sizes in the setup image, this one leaves out its own word. A Speed item has
        // 4 data bytes, so the size is 128 + 4 + 131 + 4 + 4 = 271 and the record takes 275 bytes.
        Put32(block, uint32_t(kNameField + 4 + kInfoSize + 4 + data.size()));
        const size_t nameAt = block.size();
        block.resize(nameAt + kNameField, 0);
        std::memcpy(block.data() + nameAt, item.name.data(), item.name.size());
        Put32(block, uint32_t(kInfoSize));
        block.insert(block.end(), info.begin(), info.end());
        Put32(block, uint32_t(data.size()));
        block.insert(block.end(), data.begin(), data.end());
    }
    return block;
}

// Writes fileTime on success alone. HandleCommand depends on this: it passes the running clock's
// base directly, and a rejected time must leave that untouched.
bool FileTimeOfSystemTime(const uint8_t* p, uint64_t& fileTime)
{
    uint16_t f[8];
    // Joins two bytes, low one first: E8 07 becomes 0x07E8, the year 2024 in the first word.
    for (int i = 0; i < 8; ++i)
        f[i] = uint16_t(p[2 * i] | p[2 * i + 1] << 8);
    const SYSTEMTIME st{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
    FILETIME ft;
    if (!SystemTimeToFileTime(st, ft))
        return false;
    fileTime = FileTimeToTicks(ft);
    return true;
}

uint64_t LocalFileTimeNow() { return FileTimeToTicks(GetLocalFileTime()); }
