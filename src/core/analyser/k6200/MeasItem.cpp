/*
 * Holds the byte images of measuring places, setups and whole items, and converts them to and from
 * the stored record form. The in-memory image has fixed offsets, while the stored form is shorter
 * because texts are cut to their length; stored sizes are therefore computed from the image before
 * a record is opened. An item nests a level block, which holds a place for level 2 or a setup for
 * level 3, and an optional extension. Reading first lays down defaults and then overwrites them.
 * Names are encoded in the item's code page and cut at whole characters.
 */
#include "analyser/k6200/MeasItem.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <string>

namespace k6200 {

namespace {

// The largest 32-bit float, held as a double because the field helpers take doubles; it converts
// back to a float exactly.
constexpr double kNoAngle = double(FLT_MAX);

// The order of the fields is the stored order, and each layout begins with a 4-byte size word.
// Here 4 + 4 + 1 + 4 + 4 + 36 for the unit + 1 gives the 54 bytes asserted below. Inserting a
// field moves the ones after it, including those addressed by plain offsets elsewhere.
constexpr Field kChannelSensorFields[] = {FU32(0), FU8(0), FF32(1.0), FF32(kNoAngle), FUnit(12, 5), FU8(255)};
constexpr Field kChannelInputFields[] = {FF32(1.0), FF32(0.0), FF32(kNoAngle), FUnit(12, 5)};
constexpr Field kSpeedInputFields[] = {FF32(1.0), FCount32(1), FF64(1.0)};
constexpr Field kPlaceOptionsFields[] = {FU32(1), FU32(0), FU32(0),  FF32(1.0), FU8(0),
                                         FU32(3), FF32(1.0), FF32(1.0), FU32(0), FF32(1.0)};
constexpr Field kPlaceFlagsFields[] = {FU8(0), FU8(0)};
constexpr Field kAcqOptionsFields[] = {
    FU8(1),   FU32(3), FU32(0), FU32(0), FU32(0), FU32(0), FF64(1.0), FF64(1.0), FU32(0), FU32(0),
    FU8(0),   FU32(0), FF64(100.0), FU8(0), FU8(0), FU32(0), FU32(0), FU8(0), FU32(0),
    FU32(0), // the display detection code, offset 77
    FU8(0),   FU8(0),  FF64(120.0), FU8(0), FU8(0), FU8(0), FU8(0), FU8(0), FU8(0),
    FU32(0),  FU32(0), FU32(0), FU32(0)};
constexpr Field kMeasStateFields[] = {FU8(0), FU64(), FF64(0), FF64(0), FF64(0), FF64(0)};
constexpr Field kExtensionEntryFields[] = {FU32(0), FU8(0), FU8(0), FU8(0), FU8(0), FU8(0)};
constexpr Field kExtensionValuesFields[] = {FF64(0), FF64(0), FF64(0), FF64(0)};

constexpr Layout kChannelSensorC = MakeLayout(kChannelSensorFields);
constexpr Layout kChannelInputC = MakeLayout(kChannelInputFields);
constexpr Layout kSpeedInputC = MakeLayout(kSpeedInputFields);
constexpr Layout kPlaceOptionsC = MakeLayout(kPlaceOptionsFields);
constexpr Layout kPlaceFlagsC = MakeLayout(kPlaceFlagsFields);
constexpr Layout kAcqOptionsC = MakeLayout(kAcqOptionsFields);
constexpr Layout kMeasStateC = MakeLayout(kMeasStateFields);
constexpr Layout kExtensionEntryC = MakeLayout(kExtensionEntryFields);
constexpr Layout kExtensionValuesC = MakeLayout(kExtensionValuesFields);

// These checks tie the field tables to the offsets used in the images. A field added to a table
// stops the build here instead of shifting later data unnoticed.
static_assert(kChannelSensorC.size == 54);
static_assert(kChannelInputC.size == 52);
static_assert(kSpeedInputC.size == 20);
static_assert(kPlaceOptionsC.size == 41);
static_assert(kPlaceFlagsC.size == 6);
static_assert(kAcqOptionsC.size == 113);
static_assert(kMeasStateC.size == 45);
static_assert(kExtensionEntryC.size == 13);
static_assert(kExtensionValuesC.size == 36);
// The extra 4 is the count word that stands directly before the next array, which is why code
// below addresses it as kInputs - 4 and kSpeed - 4.
static_assert(MeasPlace::kInputs == MeasPlace::kSensors + 4 * 54 + 4);
static_assert(MeasPlace::kSpeed == MeasPlace::kInputs + 4 * 52 + 4);
static_assert(MeasPlace::kOptions == MeasPlace::kSpeed + 20);
static_assert(MeasPlace::kFlags == MeasPlace::kOptions + 41);
static_assert(MeasPlace::kComponents == MeasPlace::kFlags + 4 * 6);
// Component in memory: size, two bytes, then size, word A, word B, 64 characters, eight doubles.
static_assert(4 + 1 + 1 + 4 + 4 + 4 + 128 + 64 == MeasPlace::kComponentSize);
static_assert(MeasSetup::kAcq == MeasSetup::kParams + MeasParams::kSize);
static_assert(MeasSetup::kState == MeasSetup::kAcq + 113 + 8);
static_assert(MeasSetup::kState + 45 == MeasSetup::kSize);

// Stored: size, two bytes, then size, word A, the text, eight doubles, word B.
constexpr uint32_t kComponentFixed = 86;
// Size word, word A, the text's length word, eight doubles and word B: 4 + 4 + 4 + 64 + 4. The
// enclosing record adds its own size word and two bytes, giving 86.
constexpr uint32_t kComponentDataFixed = 80;
// 4 + 4 for size and count, 4 x 54 sensors, 4 + 4 x 52 inputs, 4 + 20 speed, 41 options and 4 x 6
// flags. The components are added separately because their texts vary.
constexpr uint32_t kPlaceFixed = 525;
// Size and two bytes, 113 of acquisition options, two words and 45 of state: 6 + 113 + 8 + 45. The
// parameters come on top.
constexpr uint32_t kSetupFixed = 172;
// Size, item number, 50 name bytes, four header words and the code page: 4 + 4 + 50 + 16 + 4. The
// extension flag is counted by ExtensionPartSize.
constexpr uint32_t kItemFixed = 78;

// Assembles each character from its low and high byte, so the result does not depend on the
// machine's byte order or on alignment.
ShortText TextAt(const uint8_t* p)
{
    ShortText text{};
    for (int i = 0; i < 64; ++i)
        text[size_t(i)] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    // The image may hold 64 characters without a zero, so the end is forced before the length is
    // taken.
    text[size_t(kShortTextMax)] = 0;
    return text;
}

void PutText(uint8_t* p, const ShortText& text)
{
    for (int i = 0; i < 64; ++i) {
        p[2 * i] = uint8_t(text[size_t(i)]);
        p[2 * i + 1] = uint8_t(text[size_t(i)] >> 8);
    }
}

// Word B sits before the text in the image, at offset 14, but goes out last in the stored record.
// Both size words are recomputed from the text and put into the image as well: a text of 5
// characters gives 96 outside and 90 inside.
bool WriteComponent(Stream& stream, uint8_t* q)
{
    const ShortText text = TextAt(q + MeasPlace::kComponentText);
    const uint32_t chars = uint32_t(ShortTextLength(text));
    const uint32_t size = kComponentFixed + 2 * chars;
    PutU32(q, size);
    PutU32(q + 6, kComponentDataFixed + 2 * chars);
    RecordWriter w;
    if (!w.Begin(stream, size) || !w.WriteU8(q[4]) || !w.WriteU8(q[5]))
        return false;
    RecordWriter d;
    if (!d.Begin(stream, kComponentDataFixed + 2 * chars) || !d.WriteU32(GetU32(q + 10)) ||
        !d.WriteShortText(text))
        return false;
    // Copied as 64-bit patterns, so no floating-point conversion can alter a value.
    for (int i = 0; i < 8; ++i)
        if (!d.WriteU64(GetU64(q + 146 + 8 * i)))
            return false;
    return d.WriteU32(GetU32(q + 14)) && d.End() && w.End();
}

bool ReadComponentData(Stream& stream, uint8_t* q)
{
    RecordReader r;
    // Both words start from what the image holds, so a read that succeeds without assigning keeps
    // the default. B is written back last because it is last in the stored record.
    uint32_t a = GetU32(q + 10);
    uint32_t b = GetU32(q + 14);
    ShortText text{};
    if (!r.Begin(stream) || !r.ReadU32(a) || !r.ReadShortText(text))
        return false;
    PutU32(q + 10, a);
    PutText(q + MeasPlace::kComponentText, text);
    for (int i = 0; i < 8; ++i) {
        uint64_t v = GetU64(q + 146 + 8 * i);
        if (!r.ReadU64(v))
            return false;
        PutU64(q + 146 + 8 * i, v);
    }
    if (!r.ReadU32(b))
        return false;
    PutU32(q + 14, b);
    return r.End();
}

bool ReadComponent(Stream& stream, uint8_t* q)
{
    RecordReader r;
    return r.Begin(stream) && r.ReadU8(q[4]) && r.ReadU8(q[5]) &&
           r.ReadNested([&] { return ReadComponentData(stream, q); }) && r.End();
}

// Goes through a local variable because the image's words may be unaligned. It is preloaded with
// the current value, which therefore survives a read that leaves it unassigned.
bool ReadU32At(RecordReader& r, uint8_t* p)
{
    uint32_t v = GetU32(p);
    if (!r.ReadU32(v))
        return false;
    PutU32(p, v);
    return true;
}

bool ReadLayoutNested(RecordReader& r, Stream& stream, const Layout& layout, uint8_t* p)
{
    return r.ReadNested([&] { return ReadLayout(stream, layout, p); });
}

// Six significant digits without trailing zeros, independent of the locale: 1000 stays 1000 and
// 1000000 becomes 1e+06. The decimal sign is a point on every system, so names come out alike.
std::string FormatG(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

std::string Num(long long v) { return std::to_string(v); }

} // namespace

// Copies of the constexpr layouts for use outside. The code here works with the constexpr ones, so
// the default images do not depend on when these objects are initialised.
const Layout kChannelSensorLayout = kChannelSensorC;
const Layout kChannelInputLayout = kChannelInputC;
const Layout kSpeedInputLayout = kSpeedInputC;
const Layout kPlaceOptionsLayout = kPlaceOptionsC;
const Layout kPlaceFlagsLayout = kPlaceFlagsC;
const Layout kAcqOptionsLayout = kAcqOptionsC;
const Layout kMeasStateLayout = kMeasStateC;
const Layout kExtensionEntryLayout = kExtensionEntryC;
const Layout kExtensionValuesLayout = kExtensionValuesC;

namespace {

const ByteBlock<MeasPlace::kSize>& DefaultPlaceBytes()
{
    using P = MeasPlace;
    // Built once on first use and then only copied, since applying all the layouts for each new
    // place would be repeated work. C++ guarantees that concurrent first calls wait for this
    // initialisation.
    static const ByteBlock<P::kSize> bytes = [] {
        ByteBlock<P::kSize> place;
        // The size in the default image is the in-memory size. WriteAt replaces it with the stored
        // size, which depends on the texts.
        place.SetU32(0, uint32_t(P::kSize));
        place.SetU32(4, 4);
        for (int r = 0; r < 4; ++r)
            ApplyDefault(kChannelSensorC, place.data() + P::SensorOffset(r));
        // Channel 1 is an ICP-powered accelerometer of 100 per g.
        place.SetU8(P::SensorOffset(0) + 8, 1);
        // Offsets 8, 9 and 17 are the byte, the first float and the unit of the sensor layout: 4
        // for the size, 4 for the first word, then 1, 4 and 4. They must follow any change to
        // kChannelSensorFields.
        place.SetF32(P::SensorOffset(0) + 9, 100.0f);
        UnitToBytes(UnitDesc(UR_G, UP_None), place.data() + P::SensorOffset(0) + 17);
        place.SetU32(P::kInputs - 4, 4);
        for (int r = 0; r < 4; ++r)
            ApplyDefault(kChannelInputC, place.data() + P::InputOffset(r));
        place.SetU32(P::kSpeed - 4, 1);
        ApplyDefault(kSpeedInputC, place.data() + P::kSpeed);
        ApplyDefault(kPlaceOptionsC, place.data() + P::kOptions);
        for (int f = 0; f < 4; ++f)
            ApplyDefault(kPlaceFlagsC, place.data() + P::kFlags + 6 * f);
        for (int c = 0; c < 4; ++c) {
            const int q = P::ComponentOffset(c);
            // Sizes for an empty text, the state in which a default component starts. Only the
            // first three of its eight doubles are set to 1.
            place.SetU32(q, kComponentFixed);
            place.SetU8(q + 4, 2);
            place.SetU32(q + 6, kComponentDataFixed);
            for (int i = 0; i < 3; ++i)
                place.SetF64(q + 146 + 8 * i, 1.0);
        }
        return place;
    }();
    return bytes;
}

const ByteBlock<MeasSetup::kSize>& DefaultSetupBytes()
{
    static const ByteBlock<MeasSetup::kSize> bytes = [] {
        ByteBlock<MeasSetup::kSize> b;
        b.SetU32(0, uint32_t(MeasSetup::kSize));
        const MeasParams params;
        // The parameters are a complete image with a size word of their own, so they are copied as
        // a whole and not field by field.
        std::copy(params.b.begin(), params.b.end(), b.b.begin() + MeasSetup::kParams);
        ApplyDefault(kAcqOptionsC, b.data() + MeasSetup::kAcq);
        ApplyDefault(kMeasStateC, b.data() + MeasSetup::kState);
        return b;
    }();
    return bytes;
}

} // namespace

MeasPlace::MeasPlace() { b = DefaultPlaceBytes().b; }

QString MeasPlace::GetComponentText(int c) const
{
    return ShortTextToString(TextAt(data() + ComponentOffset(c) + kComponentText));
}

void MeasPlace::SetComponentText(int c, const QString& text)
{
    PutText(data() + ComponentOffset(c) + kComponentText, ShortTextFromString(text));
}

// Needs a full in-memory image, as it measures the four component texts in it. With all of them
// empty the result is 525 + 4 x 86 = 869, and each character adds 2.
uint32_t MeasPlace::StoredSizeAt(const uint8_t* image)
{
    uint32_t size = kPlaceFixed;
    for (int c = 0; c < 4; ++c)
        size += kComponentFixed + 2 * uint32_t(ShortTextLength(TextAt(image + ComponentOffset(c) + kComponentText)));
    return size;
}

// Alters the image it writes: size and count words are set first, so whatever stood there cannot
// contradict the fixed number of elements that follows. Afterwards the first word holds the stored
// size and no longer the in-memory one.
bool MeasPlace::WriteAt(Stream& stream, uint8_t* image)
{
    const uint32_t size = StoredSizeAt(image);
    PutU32(image, size);
    PutU32(image + 4, 4);
    PutU32(image + kInputs - 4, 4);
    PutU32(image + kSpeed - 4, 1);
    RecordWriter w;
    if (!w.Begin(stream, size) || !w.WriteU32(4))
        return false;
    for (int r = 0; r < 4; ++r)
        if (!WriteLayout(stream, kChannelSensorC, image + SensorOffset(r)))
            return false;
    if (!w.WriteU32(4))
        return false;
    for (int r = 0; r < 4; ++r)
        if (!WriteLayout(stream, kChannelInputC, image + InputOffset(r)))
            return false;
    if (!w.WriteU32(1) || !WriteLayout(stream, kSpeedInputC, image + kSpeed) ||
        !WriteLayout(stream, kPlaceOptionsC, image + kOptions))
        return false;
    // Flags and components have no count word in front, unlike the sensors, inputs and speed
    // input, so their number of four is part of the format.
    for (int f = 0; f < 4; ++f)
        if (!WriteLayout(stream, kPlaceFlagsC, image + kFlags + 6 * f))
            return false;
    for (int c = 0; c < 4; ++c)
        if (!WriteComponent(stream, image + ComponentOffset(c)))
            return false;
    return w.End();
}

bool MeasPlace::ReadAt(Stream& stream, uint8_t* image)
{
    // Everything starts from the default place, so a field that the stored record does not supply
    // keeps a defined value. On failure the image is a mixture of defaults and what had been read.
    std::copy(DefaultPlaceBytes().b.begin(), DefaultPlaceBytes().b.end(), image);
    RecordReader r;
    if (!r.Begin(stream) || !ReadU32At(r, image + 4))
        return false;
    // Always four, four and one elements, whatever the stored counts say.
    for (int i = 0; i < 4; ++i)
        if (!ReadLayoutNested(r, stream, kChannelSensorC, image + SensorOffset(i)))
            return false;
    // The stored count goes into the image as it was read but does not steer the loop. WriteAt
    // puts the fixed count back.
    if (!ReadU32At(r, image + kInputs - 4))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!ReadLayoutNested(r, stream, kChannelInputC, image + InputOffset(i)))
            return false;
    if (!ReadU32At(r, image + kSpeed - 4) || !ReadLayoutNested(r, stream, kSpeedInputC, image + kSpeed) ||
        !ReadLayoutNested(r, stream, kPlaceOptionsC, image + kOptions))
        return false;
    for (int f = 0; f < 4; ++f) {
        ApplyDefault(kPlaceFlagsC, image + kFlags + 6 * f);
        if (!ReadLayoutNested(r, stream, kPlaceFlagsC, image + kFlags + 6 * f))
            return false;
    }
    for (int c = 0; c < 4; ++c)
        if (!r.ReadNested([&] { return ReadComponent(stream, image + ComponentOffset(c)); }))
            return false;
    return r.End();
}

MeasSetup::MeasSetup() { b = DefaultSetupBytes().b; }

MeasParams MeasSetup::GetParams() const
{
    MeasParams params;
    std::copy_n(b.begin() + kParams, MeasParams::kSize, params.b.begin());
    return params;
}

void MeasSetup::SetParams(const MeasParams& params)
{
    std::copy_n(params.b.begin(), MeasParams::kSize, b.begin() + kParams);
}

// Only the parameters vary in size; the other parts of a setup are covered by kSetupFixed.
uint32_t MeasSetup::StoredSizeAt(const uint8_t* image)
{
    return kSetupFixed + MeasParams::StoredSizeAt(image + kParams);
}

bool MeasSetup::WriteAt(Stream& stream, uint8_t* image)
{
    const uint32_t size = StoredSizeAt(image);
    PutU32(image, size);
    // Open is used and not Begin because the size word goes out with the image's first six bytes.
    // It therefore has to be set in the image before the write.
    RecordWriter w;
    // Size and the two bytes, and later the two words, lie together in the image.
    return w.Open(stream, size) && stream.Write(image, 6) && MeasParams::WriteAt(stream, image + kParams) &&
           WriteLayout(stream, kAcqOptionsC, image + kAcq) && stream.Write(image + 218, 8) &&
           WriteLayout(stream, kMeasStateC, image + kState) && w.End();
}

bool MeasSetup::ReadAt(Stream& stream, uint8_t* image)
{
    // Defaults first, as for a place, since the reads below only overwrite what the record
    // delivers. The size word is not read into the image and keeps the in-memory size.
    std::copy(DefaultSetupBytes().b.begin(), DefaultSetupBytes().b.end(), image);
    RecordReader r;
    return r.Begin(stream) && r.ReadU8(image[4]) && r.ReadU8(image[5]) &&
           r.ReadNested([&] { return MeasParams::ReadAt(stream, image + kParams); }) &&
           ReadLayoutNested(r, stream, kAcqOptionsC, image + kAcq) && ReadU32At(r, image + 218) &&
           ReadU32At(r, image + 222) && ReadLayoutNested(r, stream, kMeasStateC, image + kState) && r.End();
}

MeasItem::MeasItem() { ApplyDefault(kExtensionValuesC, m_img.data() + kExtValues); }

QByteArray MeasItem::GetNameBytes() const
{
    const char* p = reinterpret_cast<const char*>(m_img.data() + 8);
    // Stops at the first zero byte, or after kNameSize bytes when the field is full and has no
    // terminator.
    return QByteArray(p, int(std::find(p, p + kNameSize, '\0') - p));
}

QString MeasItem::GetName() const { return platform::MultiByteToWide(GetNameBytes(), GetCodePage()); }

// Encodes in the item's current code page, so the code page has to be set before the name.
// Changing it afterwards leaves the bytes as they are, and GetName would decode them differently.
void MeasItem::SetName(const QString& name)
{
    // One byte is kept back for the terminating zero.
    const QByteArray bytes = EncodeCut(name, GetCodePage(), kNameSize - 1);
    // Clears the whole field, so that a shorter name leaves nothing of the longer one behind it.
    std::fill_n(m_img.b.begin() + 8, kNameSize, uint8_t(0));
    std::copy(bytes.begin(), bytes.end(), m_img.b.begin() + 8);
}

// Discards whatever the level block held. The block is cleared as far as the code page because
// places and setups share the same bytes and differ in length; a setup written over a place would
// otherwise keep the rest of it.
void MeasItem::InitLevel(uint32_t level)
{
    std::fill(m_img.b.begin() + kLevelBlock, m_img.b.begin() + kCodePage, uint8_t(0));
    // 4 for the size, 4 for the level and 1365 for a place, the larger of the two records: the
    // block's size in memory, whatever the level.
    m_img.SetU32(kLevelBlock, 1373);
    SetLevel(level);
    // An empty record is just its own size word. Levels 2 and 3 overwrite it with the first word
    // of their image.
    m_img.SetU32(kLevelRecord, 4);
    if (level == 2) {
        SetPlace(MeasPlace());
    } else if (level == 3) {
        MeasSetup setup;
        setup.SetU8(4, 1);
        SetSetup(setup);
    }
}

// Copies the level record without looking at the level, so the result means something only for
// level 3; for level 2 these bytes belong to a place. The caller gets a copy, and changes take
// effect only through SetSetup.
MeasSetup MeasItem::GetSetup() const
{
    MeasSetup setup;
    std::copy_n(m_img.b.begin() + kLevelRecord, MeasSetup::kSize, setup.b.begin());
    return setup;
}

void MeasItem::SetSetup(const MeasSetup& setup)
{
    std::copy_n(setup.b.begin(), MeasSetup::kSize, m_img.b.begin() + kLevelRecord);
}

MeasParams MeasItem::GetParams() const { return GetSetup().GetParams(); }

void MeasItem::SetParams(const MeasParams& params)
{
    // Reads the setup back first, so that its acquisition options and state stay as they are when
    // only the parameters change.
    MeasSetup setup = GetSetup();
    setup.SetParams(params);
    SetSetup(setup);
}

MeasPlace MeasItem::GetPlace() const
{
    MeasPlace place;
    std::copy_n(m_img.b.begin() + kLevelRecord, MeasPlace::kSize, place.b.begin());
    return place;
}

void MeasItem::SetPlace(const MeasPlace& place)
{
    std::copy_n(place.b.begin(), MeasPlace::kSize, m_img.b.begin() + kLevelRecord);
}

// Size word, level word and the level record. The empty record of levels 0 and 1 is 4 bytes, which
// gives 12. The same 12 is returned for unknown levels, which Write refuses before it uses any
// size.
uint32_t MeasItem::LevelBlockSize() const
{
    switch (GetLevel()) {
    case 0:
    case 1:
        return 12;
    case 2:
        return 8 + MeasPlace::StoredSizeAt(m_img.data() + kLevelRecord);
    case 3:
        return 8 + MeasSetup::StoredSizeAt(m_img.data() + kLevelRecord);
    default:
        return 12;
    }
}

uint32_t MeasItem::ExtensionPartSize() const
{
    // With the flag set: 1 for the flag, 4 for the size, 4 for the count, 36 for the values and 13
    // per entry, so two entries give 71. Without it only the flag byte is stored, and Entries are
    // left out even if there are some.
    return GetExtensionFlag() ? 45 + 13 * uint32_t(Entries.size()) : 1;
}

// A level 0 item without extension takes 78 + 12 + 1 = 91 bytes. A level 2 item with empty
// component texts takes 78 + 877 + 1 = 956.
uint32_t MeasItem::StoredSize() const { return kItemFixed + LevelBlockSize() + ExtensionPartSize(); }

bool MeasItem::WriteLevelBlock(Stream& stream)
{
    const uint32_t size = LevelBlockSize();
    // Has to be in the image before the write below, which sends size and level together as 8
    // bytes straight from it.
    m_img.SetU32(kLevelBlock, size);
    RecordWriter w;
    if (!w.Open(stream, size) || !stream.Write(m_img.data() + kLevelBlock, 8))
        return false;
    bool ok = false;
    switch (GetLevel()) {
    case 0:
    case 1: {
        m_img.SetU32(kLevelRecord, 4);
        RecordWriter empty;
        ok = empty.Begin(stream, 4) && empty.End();
        break;
    }
    case 2:
        ok = MeasPlace::WriteAt(stream, m_img.data() + kLevelRecord);
        break;
    case 3:
        ok = MeasSetup::WriteAt(stream, m_img.data() + kLevelRecord);
        break;
    default:
        stream.SetError(ErrBadLevel);
        return false;
    }
    return ok && w.End();
}

bool MeasItem::ReadLevelBlock(Stream& stream)
{
    // Clears the block first, so that bytes beyond a shorter record are zero and not left from
    // earlier contents. For levels 0 and 1 nothing more is put in than the size word of the empty
    // record.
    std::fill(m_img.b.begin() + kLevelBlock, m_img.b.begin() + kCodePage, uint8_t(0));
    m_img.SetU32(kLevelBlock, 1373);
    m_img.SetU32(kLevelRecord, 4);
    RecordReader r;
    uint32_t level = 0;
    if (!r.Begin(stream) || !r.ReadU32(level))
        return false;
    SetLevel(level);
    bool ok = true;
    switch (level) {
    case 0:
    case 1:
        ok = r.ReadNested([&] {
            RecordReader empty;
            return empty.Begin(stream) && empty.End();
        });
        break;
    case 2:
        ok = r.ReadNested([&] { return MeasPlace::ReadAt(stream, m_img.data() + kLevelRecord); });
        break;
    case 3:
        ok = r.ReadNested([&] { return MeasSetup::ReadAt(stream, m_img.data() + kLevelRecord); });
        break;
    default:
        stream.SetError(ErrBadLevel);
        return false;
    }
    return ok && r.End();
}

bool MeasItem::WriteExtension(Stream& stream)
{
    // One less than ExtensionPartSize, because the flag byte is written by the caller. The two
    // formulas have to be changed together.
    const uint32_t size = 44 + 13 * uint32_t(Entries.size());
    m_img.SetU32(kExtSize, size);
    RecordWriter w;
    if (!w.Begin(stream, size) || !w.WriteU32(uint32_t(Entries.size())))
        return false;
    for (auto& entry : Entries)
        if (!WriteLayout(stream, kExtensionEntryC, entry.data()))
            return false;
    return WriteLayout(stream, kExtensionValuesC, m_img.data() + kExtValues) && w.End();
}

bool MeasItem::ReadExtension(Stream& stream)
{
    Entries.clear();
    RecordReader r;
    uint32_t count = 0;
    if (!r.Begin(stream) || !r.ReadU32(count))
        return false;
    // The stored count is not trusted beyond the stored record: an entry that
    // would start past its end is not added.
    for (uint32_t i = 0; i < count; ++i) {
        bool ok = true;
        // There are two ways to get here. With ok false the query itself failed and the read is
        // given up; otherwise the record is used up, and the entries read so far are kept.
        if (!r.Inside(ok)) {
            if (!ok)
                return false;
            break;
        }
        ByteBlock<13> entry;
        if (!ReadLayout(stream, kExtensionEntryC, entry.data()))
            return false;
        Entries.push_back(entry);
    }
    // The values follow the entries and start from the defaults set by the constructor.
    return ReadLayoutNested(r, stream, kExtensionValuesC, m_img.data() + kExtValues) && r.End();
}

bool MeasItem::Write(Stream& stream)
{
    // Tested before the first byte goes out, so an unknown level leaves the stream's contents as
    // they were.
    if (GetLevel() > 3) {
        stream.SetError(ErrBadLevel);
        return false;
    }
    // Computed once and announced in front of the record, so nothing that affects the size may
    // change while the parts are being written.
    const uint32_t size = StoredSize();
    m_img.SetU32(0, size);
    RecordWriter w;
    // Size, item number, the 50 name bytes and the four header words lie in this
    // order in the image: one call.
    if (!w.Open(stream, size) || !stream.Write(m_img.data(), kLevelBlock) || !WriteLevelBlock(stream))
        return false;
    // The code page follows the level block although the name it applies to stands near the start.
    // The flag byte then tells a reader whether an extension record comes next.
    uint8_t tail[5];
    PutU32(tail, GetCodePage());
    tail[4] = GetExtensionFlag();
    if (!stream.Write(tail, 5))
        return false;
    if (GetExtensionFlag() && !WriteExtension(stream))
        return false;
    return w.End();
}

bool MeasItem::Read(Stream& stream)
{
    *this = MeasItem();
    RecordReader r;
    if (!r.Begin(stream) || !ReadU32At(r, m_img.data() + 4) || !r.ReadBytes(m_img.data() + 8, kNameSize))
        return false;
    // Four words at 58, 62, 66 and 70: the name ends at 8 + 50 = 58. The name was taken as raw
    // bytes just before, because the code page needed to decode it only arrives after the level
    // block.
    for (int o = 0x03A; o < kLevelBlock; o += 4)
        if (!ReadU32At(r, m_img.data() + o))
            return false;
    if (!r.ReadNested([&] { return ReadLevelBlock(stream); }) || !ReadU32At(r, m_img.data() + kCodePage))
        return false;
    uint8_t flag = 0;
    if (!r.ReadU8(flag))
        return false;
    // Keeps the value as stored, not merely zero or one, so writing the item again yields the same
    // byte.
    SetExtensionFlag(flag);
    if (flag != 0 && !r.ReadNested([&] { return ReadExtension(stream); }))
        return false;
    return r.End();
}

// The buffer must have room for kImageSize bytes. The size word is set to the image's own length,
// since m_img may hold the stored size of an earlier Write. Entries live outside the image, so the
// 12 bytes at kExtList go out as zeros and the entries themselves are not carried along.
void MeasItem::ToImage(uint8_t* out) const
{
    std::copy(m_img.b.begin(), m_img.b.end(), out);
    PutU32(out, uint32_t(kImageSize));
    std::fill_n(out + kExtList, 12, uint8_t(0));
}

QByteArray MeasItem::ToImage() const
{
    QByteArray bytes(kImageSize, '\0');
    ToImage(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

// Reads exactly kImageSize bytes and replaces the item completely. Entries are dropped because the
// image cannot supply them, so a round trip through ToImage loses them.
void MeasItem::FromImage(const uint8_t* in)
{
    std::copy_n(in, kImageSize, m_img.b.begin());
    std::fill_n(m_img.b.begin() + kExtList, 12, uint8_t(0));
    Entries.clear();
}

// Builds a name from item number, level and, for level 3, the main parameters of the measurement
// type. An unknown level gives an empty result, an unknown type just the number.
QByteArray MeasItem::MakeName() const
{
    const uint32_t level = GetLevel();
    char number[16];
    const auto res = std::to_chars(number, number + sizeof number, GetItemNumber());
    std::string n(number, res.ptr);
    // At least three digits: 7 becomes 007, while 1234 stays as it is.
    if (n.size() < 3)
        n.insert(0, 3 - n.size(), '0');
    std::string text;
    bool withUnit = false;
    // Fetched whatever the level is, but used only under level 3, where the bytes really are
    // parameters.
    MeasParams p = GetParams();
    if (level == 0) {
        text = n + "_root";
    } else if (level == 1) {
        text = n + "_machine";
    } else if (level == 2) {
        text = n + "_measplace";
    } else if (level == 3) {
        // The arguments of these three helpers are byte offsets into the parameters, and they
        // differ from type to type. Channels are stored from 0 and shown from 1, so a stored 0
        // appears as ch:1.
        auto ch = [&](int o) { return Num(p.P8(o) + 1); };
        auto g = [&](int o) { return FormatG(p.PF32(o)); };
        auto u = [&](int o) { return Num(int32_t(p.P32(o))); };
        const std::string rn = p.GetRFlag() ? "_R:" : "_NS:";
        const uint32_t type = p.GetType();
        const char* kw = GetMeasTypeKeyword(type);
        // A type without a keyword simply loses that part of the name, as a null pointer must not
        // reach the string.
        const std::string k = kw ? std::string("_") + kw : std::string();
        withUnit = true;
        switch (type) {
        // With item 5, channel byte 0 and limits 2 and 1000 this gives 005, the keyword, then
        // _ch:1_B:2-1000. The last number is introduced by _R: or _NS:, depending on the R flag.
        case 1: text = n + k + "_ch:" + ch(16) + "_B:" + g(8) + "-" + g(12) + rn + u(17); break;
        case 2: text = n + k + "_ch:" + ch(12) + "_B:" + g(4) + "-" + g(8) + rn + u(13); break;
        case 3:
        case 17: text = n + k + "_ch:" + ch(8) + ";" + ch(9) + "_B:" + g(4) + rn + u(10); break;
        case 4:
        case 22: text = n + k + "_ch:" + ch(12) + "_B:" + g(4) + "-" + g(8) + "_L:" + u(13); break;
        case 5: text = n + k + "_ch:" + ch(12) + ";" + ch(13) + "_B:" + g(4) + "-" + g(8) + "_L:" + u(14); break;
        case 6:
        case 15: text = n + k + "_ch:" + ch(4); break;
        case 7: text = n + k + "_ch:" + ch(12) + "_FS:" + g(8) + "_NS:" + u(13); break;
        case 8: text = n + k + "_ch:" + ch(12) + ";" + ch(13) + "_FS:" + g(8) + "_NS:" + u(14); break;
        case 9:
        case 10: text = n + k + "_ch:" + ch(8); break;
        case 11:
            text = n + k + "_ch:" + ch(4) + ";" + ch(5) + "_B:" + g(6) + "_L:" + u(10);
            withUnit = false;
            break;
        case 12: text = n + k + "_ch:" + ch(16) + "_B:" + g(8) + "-" + g(12) + "_NS:" + u(17); break;
        case 13: text = n + k + "_ch:" + ch(20) + "_B:" + g(4) + "-" + g(8) + "_L:" + u(21); break;
        case 14: text = n + k + "_ch:" + ch(12) + "_B:" + g(4) + "-" + g(8) + "_NS:" + u(13); break;
        case 16: text = n + k + "_ch:" + ch(4) + ";" + ch(5); break;
        case 18:
        case 23:
            text = n + k + "_ch:" + ch(4);
            withUnit = false;
            break;
        case 19:
        case 20:
        case 21: text = n + k + "_1/" + Num(p.GetBandFraction()) + "_ch:" + ch(4); break;
        case 24: {
            const double f = p.PF64(8);
            // A frequency that is not above zero is shown as the word speed instead of a number.
            text = n + k + "_ch:" + ch(4) + ";" + ch(5) + "_f:" + (f > 0 ? FormatG(f) : std::string("speed"));
            withUnit = false;
            break;
        }
        case 25:
            text = n + k;
            withUnit = false;
            break;
        default:
            text = n;
            withUnit = false;
            break;
        }
    } else {
        return QByteArray();
    }
    QString name = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // Types that cleared withUnit end without a unit. It is appended to the QString and not to the
    // byte text, because a unit symbol may lie outside Latin-1.
    if (withUnit)
        name += QLatin1Char('_') + GetUnitText(p.GetUnit());
    // Plain ASCII for the two signs that unit symbols bring along.
    name.replace(QChar(0x00B5), QLatin1Char('u'));
    // Done before the encoding, so these signs cost one byte each in the length limit and do not
    // depend on the code page.
    name.replace(QChar(0x00B0), QLatin1Char('o'));
    return EncodeCut(name, GetCodePage(), 255);
}

// The buffer must hold 256 bytes: up to 255 of the name and the terminator. For a level above 3 it
// is left untouched, not even terminated, so the caller must not rely on its contents then.
void MeasItem::MakeName(char* buffer) const
{
    if (GetLevel() > 3)
        return;
    const QByteArray name = MakeName();
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = '\0';
}

namespace {

// Code pages that write printable ASCII as itself, one byte a character.
bool KeepsAscii(unsigned codePage)
{
    // CP_ACP stands for the system's own code page, so it is resolved to the actual number before
    // the ranges are tested.
    if (codePage == platform::CP_ACP)
        codePage = platform::AnsiCodePage();
    return codePage == platform::CP_UTF8 || codePage == 20127 || (codePage >= 1250 && codePage <= 1258) ||
           (codePage >= 28591 && codePage <= 28606);
}

// Excludes control characters and DEL. An empty text counts as printable, so EncodeCut tests for
// that case separately.
bool IsPrintableAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

// Returns the longest beginning of text that the search below finds to fit into maxBytes once
// encoded, never a part of a character. No terminator is included in the count, so callers leave
// room for one themselves.
QByteArray EncodeCut(const QString& text, unsigned codePage, int maxBytes)
{
    // The usual names: without a converter set up for each (most of a name's cost).
    if (!text.isEmpty() && maxBytes >= 0 && KeepsAscii(codePage) && IsPrintableAscii(text))
        return text.left(maxBytes).toLatin1();
    QByteArray bytes = platform::WideToMultiByte(text, codePage);
    if (bytes.size() <= maxBytes)
        return bytes;
    // Starts at no more than maxBytes characters to save useless attempts, then drops one at a
    // time. Thirty characters of two bytes each in UTF-8 with a limit of 49 go from 60 bytes down
    // to 48, at 24 characters.
    qsizetype chars = std::min<qsizetype>(text.size(), maxBytes);
    while (chars > 0) {
        // A beginning that ends in a high surrogate would split a pair, and half a pair cannot be
        // encoded properly, so that length is passed over.
        if (text.at(chars - 1).isHighSurrogate()) {
            --chars;
            continue;
        }
        bytes = platform::WideToMultiByte(text.left(chars), codePage);
        if (bytes.size() <= maxBytes)
            return bytes;
        --chars;
    }
    // Reached when not even one character fits, or when maxBytes is zero or negative and the text
    // is not empty.
    return QByteArray();
}

} // namespace k6200
