/*
 * Checks how measurement items and their parameters turn into stored bytes, generated names and a
 * fixed-size memory image, and how rates, value counts and durations follow from the parameters.
 * The storage tests push items through an in-memory stream and compare sizes, error codes and
 * fields, and several write the item read back a second time to prove the bytes equal. Place,
 * setup and parameters are edited as local copies, so a change counts only once the copy is set
 * back, parameters into setup and setup into item. Writing also updates size fields inside the
 * item, which some later checks rely on.
 */
#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasParams.h"
#include "analyser/k6200/Stream.h"
#include "platform/CodePage.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace k6200;

namespace {

// Takes the item by non-const reference because writing stores sizes in it. The result is cut at
// the stream position, so a refused write returns only what was put out before the refusal;
// callers that care pass ok and code.
QByteArray WriteItem(MeasItem& item, bool* ok = nullptr, int* code = nullptr)
{
    // The block must hold the largest item written here; the stream gets a fixed size and the
    // vector does not grow.
    std::vector<uint8_t> block(8192);
    StreamMem mem(block.data(), uint32_t(block.size()));
    const bool written = item.Write(mem);
    if (ok)
        *ok = written;
    if (code)
        *code = mem.GetError();
    return QByteArray(reinterpret_cast<const char*>(block.data()), int(mem.Tell()));
}

// Reads from a private copy, so the caller's bytes can be patched and read again. The end position
// lets a caller prove that the whole record was consumed, not just that the read succeeded.
bool ReadItem(const QByteArray& bytes, MeasItem& item, int* code = nullptr, int64_t* pos = nullptr)
{
    QByteArray copy = bytes;
    StreamMem mem(copy.data(), uint32_t(copy.size()));
    const bool ok = item.Read(mem);
    if (code)
        *code = mem.GetError();
    if (pos)
        *pos = mem.Tell();
    return ok;
}

// Builds a level 3 item whose parameters hold what SetType gives for the type. The default number
// 7 is what puts "007" in front of the expected names below, and code page 1252 decides their
// encoding.
MeasItem Measurement(uint32_t type, uint32_t number = 7)
{
    MeasItem item;
    item.SetItemNumber(number);
    item.SetCodePage(1252);
    item.InitLevel(3);
    MeasParams p;
    p.SetType(type);
    item.SetParams(p);
    return item;
}

} // namespace

TEST(AnalyserMeasItem, EveryTypeAndLevelRoundTrips)
{
    for (uint32_t type = 1; type <= 25; ++type) {
        MeasItem item = Measurement(type);
        item.SetName(QStringLiteral("item %1").arg(type));
        item.SetParentNumber(3);
        // The top bit is set, so the number is negative as int32_t and a lossy conversion on the
        // way to the file or back would show.
        item.SetDbId(int32_t(0x80000001u));
        item.SetTreeItemId(42);
        MeasSetup setup = item.GetSetup();
        // A local copy: the pointers below write into p, not into the item, until SetParams and
        // SetSetup hand it back. The same p later serves as the expected value.
        MeasParams p = setup.GetParams();
        // These pointers are null for types without such a field, for example the channel of a
        // manual value, so each one is tested before use.
        if (uint8_t* ch = p.GetChannelPtr())
            *ch = 2;
        if (uint8_t* ch = p.GetSecondChannelPtr())
            *ch = 3;
        if (uint8_t* av = p.GetAveragesPtr())
            *av = 9;
        p.SetUnit(UnitDesc(UR_Volt, UP_Milli));
        setup.SetParams(p);
        setup.SetDetectionCode(2);
        // Set after SetParams on the same setup copy, and before SetSetup carries both into the
        // item.
        setup.SetF64(MeasSetup::kState + 13, 12.5); // speed of the last record
        item.SetSetup(setup);

        bool ok = false;
        const QByteArray bytes = WriteItem(item, &ok);
        ASSERT_TRUE(ok) << type;
        // StoredSize is compared after writing, and the next check demands the same number in the
        // first word of the record.
        EXPECT_EQ(uint32_t(bytes.size()), item.StoredSize()) << type;
        EXPECT_EQ(GetU32(reinterpret_cast<const uint8_t*>(bytes.data())), uint32_t(bytes.size())) << type;
        // Level block: 180 + parameters of 12 + the type's record.
        EXPECT_EQ(item.LevelBlockSize(), 180 + 12 + uint32_t(GetParamLayout(type)->size)) << type;

        MeasItem back;
        int64_t pos = 0;
        ASSERT_TRUE(ReadItem(bytes, back, nullptr, &pos)) << type;
        EXPECT_EQ(pos, bytes.size()) << type;
        EXPECT_EQ(back.GetName(), QStringLiteral("item %1").arg(type));
        EXPECT_EQ(back.GetDbId(), int32_t(0x80000001u));
        const MeasParams q = back.GetParams();
        EXPECT_EQ(q.GetType(), type);
        // The comparison skips the first four bytes, the parameters' own size word, which is
        // checked for Binary in StoredSizes. Octave passes only because its fields at 5 and 9 keep
        // their defaults here; they do not survive storage.
        EXPECT_TRUE(std::equal(q.b.begin() + 4, q.b.end(), p.b.begin() + 4)) << "parameters of type " << type;
        EXPECT_EQ(back.GetSetup().GetDetectionCode(), 2u);
        EXPECT_EQ(back.GetSetup().F64(MeasSetup::kState + 13), 12.5);
        // Writing the item read back must give identical bytes, which also covers fields that have
        // no check of their own here.
        EXPECT_EQ(WriteItem(back), bytes) << type;
    }

    // Levels 0 to 2, a measuring point with texts and sensors, and an extension.
    for (uint32_t level = 0; level <= 2; ++level) {
        MeasItem item;
        item.SetItemNumber(level + 1);
        item.InitLevel(level);
        if (level == 2) {
            // The place is a copy too, so the text and the sensor and input values reach the item
            // only through SetPlace.
            MeasPlace place = item.GetPlace();
            place.SetComponentText(1, QStringLiteral("bearing A"));
            place.SetF32(MeasPlace::SensorOffset(2) + 9, 10.5f);
            place.SetF32(MeasPlace::InputOffset(3) + 8, 0.25f);
            item.SetPlace(place);
        }
        // The flag announces the extension; with it set, the record ends in a block of values and
        // entries instead of a single flag byte.
        item.SetExtensionFlag(1);
        item.Entries.resize(2);
        item.Entries[1].SetU8(8, 7);
        item.SetExtensionValue(3, -1.5);
        bool ok = false;
        const QByteArray bytes = WriteItem(item, &ok);
        ASSERT_TRUE(ok) << level;
        MeasItem back;
        ASSERT_TRUE(ReadItem(bytes, back)) << level;
        EXPECT_EQ(back.GetLevel(), level);
        ASSERT_EQ(back.Entries.size(), 2u);
        EXPECT_EQ(back.Entries[1].U8(8), 7);
        EXPECT_EQ(back.GetExtensionValue(3), -1.5);
        if (level == 2) {
            EXPECT_EQ(back.GetPlace().GetComponentText(1), QStringLiteral("bearing A"));
            EXPECT_EQ(back.GetPlace().F32(MeasPlace::SensorOffset(2) + 9), 10.5f);
            EXPECT_EQ(back.GetPlace().F32(MeasPlace::InputOffset(3) + 8), 0.25f);
        }
        EXPECT_EQ(WriteItem(back), bytes) << level;
    }
}

TEST(AnalyserMeasItem, StoredSizes)
{
    // Starts each row from a fresh item, so no size or flag carries over from the row before.
    auto sized = [](std::function<void(MeasItem&)> make) {
        MeasItem item;
        make(item);
        return WriteItem(item).size();
    };
    struct Row {
        const char* what;
        std::function<void(MeasItem&)> make;
        int size;
    };
    // The sizes are sums: 78 bytes of header, the level block, then one flag byte. Root and
    // machine have a block of 12, giving 90 + 1. An extension adds 44 bytes after the flag and 13
    // for each entry, so three entries give 90 + 45 + 39 = 174. Component text takes two bytes a
    // character, so "abcd" adds 8.
    const Row rows[] = {
        {"root", [](MeasItem& i) { i.InitLevel(0); }, 90 + 1},
        {"machine", [](MeasItem& i) { i.InitLevel(1); }, 90 + 1},
        {"machine with three extension entries",
         [](MeasItem& i) {
             i.InitLevel(1);
             i.SetExtensionFlag(1);
             i.Entries.resize(3);
         },
         90 + 45 + 3 * 13},
        {"measuring point without texts", [](MeasItem& i) { i.InitLevel(2); }, 78 + 877 + 1},
        {"measuring point, a text of 4 characters",
         [](MeasItem& i) {
             i.InitLevel(2);
             MeasPlace p = i.GetPlace();
             p.SetComponentText(3, QStringLiteral("abcd"));
             i.SetPlace(p);
         },
         78 + 877 + 8 + 1},
        {"binary input", [](MeasItem& i) { i = Measurement(Binary); }, 78 + 197 + 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sized(row.make), row.size) << row.what;
    MeasItem binary = Measurement(Binary);
    WriteItem(binary);
    // After writing, the first parameter word holds the stored length: 12 bytes of parameter
    // header plus the 5-byte Binary record make 17. With the 180 bytes before it the level block
    // is 197.
    EXPECT_EQ(binary.GetSetup().GetParams().U32(0), 17u);
    EXPECT_EQ(binary.LevelBlockSize(), 197u);
}

TEST(AnalyserMeasItem, HandMadeRootRecordAndItsCodes)
{
    QByteArray bytes;
    // Appends the lowest byte first, which fixes the byte order of the file independently of the
    // code under test.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += char(v >> (8 * i));
    };
    // The total size comes first and counts itself: 78 bytes of header, 12 of level block and 1
    // flag byte make 91.
    u32(91);
    u32(5);
    // The name field is 50 bytes wide, filled up with zeros.
    bytes += QByteArray("root") + QByteArray(46, '\0');
    u32(0xFFFFFFFF); // parent
    u32(0x11223344); // database hash
    u32(0);
    u32(0);
    // Counts the three words that follow: level 0, the 4 and the code page. The block starts at
    // offset 78, where the patch below puts a bad level.
    u32(12); // level block
    u32(0);
    u32(4);
    u32(1252);
    // Extension flag 0, so the record ends here.
    bytes += char(0);
    ASSERT_EQ(bytes.size(), 91);

    MeasItem item;
    ASSERT_TRUE(ReadItem(bytes, item));
    EXPECT_EQ(item.GetItemNumber(), 5u);
    EXPECT_EQ(item.GetName(), QStringLiteral("root"));
    // The stored 0xFFFFFFFF comes back as a signed -1.
    EXPECT_EQ(item.GetParentNumber(), -1);
    EXPECT_EQ(item.GetDbId(), 0x11223344);
    EXPECT_EQ(item.GetCodePage(), 1252u);
    EXPECT_EQ(item.MakeName(), QByteArray("005_root"));
    EXPECT_EQ(WriteItem(item), bytes);

    struct Row {
        const char* what;
        int offset;   // of the patched uint32
        uint32_t value;
        int code;
    };
    // Each row breaks one word of the good record. Level 5 lies above the highest level, 3; an
    // item size of 60 ends before the 78 bytes of header are complete.
    const Row rows[] = {
        {"level 5", 78, 5, ErrBadLevel},
        {"item size cut into the header words", 0, 60, ErrLength},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row, so the patches do not add up.
        QByteArray patched = bytes;
        PutU32(reinterpret_cast<uint8_t*>(patched.data()) + row.offset, row.value);
        MeasItem bad;
        int code = 0;
        EXPECT_FALSE(ReadItem(patched, bad, &code)) << row.what;
        EXPECT_EQ(code, row.code) << row.what;
    }

    // A level outside 0..3 and a type outside 1..25 are refused on writing too.
    MeasItem level4;
    level4.SetLevel(4);
    int code = 0;
    // Starts as true so that the refusal has to change it.
    bool ok = true;
    WriteItem(level4, &ok, &code);
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, ErrBadLevel);
    MeasItem type26 = Measurement(Stat);
    MeasParams p = type26.GetParams();
    // Writes the type word at byte 4 of the parameters directly, leaving the rest as Stat set it
    // up.
    p.SetU32(4, 26);
    type26.SetParams(p);
    WriteItem(type26, &ok, &code);
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, ErrBadMeasType);
    // A stored type 26: the type word of a written type-1 item patched.
    MeasItem stat = Measurement(Stat);
    QByteArray stored = WriteItem(stat);
    // The parameters start at 0x58 in a stored measurement, and their type word is 4 bytes further
    // on, at 0x5C.
    PutU32(reinterpret_cast<uint8_t*>(stored.data()) + 0x5C, 26);
    MeasItem back;
    EXPECT_FALSE(ReadItem(stored, back, &code));
    EXPECT_EQ(code, ErrBadMeasType);
}

TEST(AnalyserMeasItem, OctaveMemoryOnlyFieldsAndClampedOptions)
{
    MeasItem item = Measurement(Octave);
    MeasParams p = item.GetParams();
    p.SetP32(5, 2);  // one twelfth
    p.SetP32(9, 1);  // 4096 Hz
    p.SetP32(13, 7); // beyond 0..4
    p.SetP32(17, 2);
    item.SetParams(p);
    // The name is made from the fields in memory, so it still shows 1/12 before the item is
    // stored.
    EXPECT_EQ(item.MakeName(), QByteArray("007_octave_1/12_ch:1_Pa"));
    const QByteArray bytes = WriteItem(item);
    MeasItem back;
    ASSERT_TRUE(ReadItem(bytes, back));
    const MeasParams q = back.GetParams();
    // The fields at 5 and 9 are not kept in the file and read back as 0. The 7 at offset 13 is out
    // of range and becomes 0, not the nearest limit 4, while the valid 2 at 17 survives.
    EXPECT_EQ(q.P32(5), 0u);
    EXPECT_EQ(q.P32(9), 0u);
    EXPECT_EQ(q.P32(13), 0u);
    EXPECT_EQ(q.P32(17), 2u);
    // With the band width field back at 0, the same item is now named 1/1 instead of 1/12. A name
    // made after reading can therefore differ from the one made before writing.
    EXPECT_EQ(back.MakeName(), QByteArray("007_octave_1/1_ch:1_Pa"));

    // Stored options above their limits read as 0: option offsets in the file are
    // 0x58 + 12 + 13 and + 17.
    QByteArray stored = bytes;
    // 4 is the upper limit at offset 13 and must be kept; 3 at offset 17 is one above its limit of
    // 2 and must read as 0.
    PutU32(reinterpret_cast<uint8_t*>(stored.data()) + 0x58 + 12 + 13, 4);
    PutU32(reinterpret_cast<uint8_t*>(stored.data()) + 0x58 + 12 + 17, 3);
    ASSERT_TRUE(ReadItem(stored, back));
    EXPECT_EQ(back.GetParams().P32(13), 4u);
    EXPECT_EQ(back.GetParams().P32(17), 0u);
    PutU32(reinterpret_cast<uint8_t*>(stored.data()) + 0x58 + 12 + 13, 7);
    ASSERT_TRUE(ReadItem(stored, back));
    EXPECT_EQ(back.GetParams().P32(13), 0u);
}

TEST(AnalyserMeasItem, NamesOfEveryType)
{
    // Indexed by type - 1, so the order must follow the type numbers. The last entry belongs to
    // type 26, which is outside 1 to 25 and yields the number alone.
    const char* expected[] = {
        "007_stat_ch:1_B:10-1000_NS:4096_mm/s", "007_time_ch:1_B:10-1000_NS:4096_mm/s",
        "007_orbit_ch:1;2_B:1000_NS:4096_um",   "007_spec_ch:1_B:10-1600_L:1600_mm/s",
        "007_spec2_ch:1;2_B:10-6400_L:1600_g",  "007_speed_ch:1_RPM",
        "007_kryl_ch:1_FS:1024_NS:4096_g",      "007_kryl2_ch:1;2_FS:1024_NS:4096_g",
        "007_orda_ch:1_g",                      "007_aps_ch:1_g",
        "007_fresp_ch:1;2_B:800_L:800",         "007_estat_ch:1_B:500-25600_NS:4096_g",
        "007_espec_ch:1_B:500-25600_L:1600_g",  "007_etime_ch:1_B:500-25600_NS:4096_g",
        "007_dc_ch:1_mV",                       "007_centerline_ch:1;2_um",
        "007_smax_ch:1;2_B:1000_NS:4096_um",    "007_binary_ch:1",
        "007_octave_1/1_ch:1_Pa",               "007_L_1/1_ch:1_Pa",
        "007_L_1/1_ch:1_Pa",                    "007_ceps_ch:1_B:10-1600_L:1600_mm/s",
        "007_tharn_ch:1",                       "007_phaseshift_ch:1;2_f:speed",
        "007_record",                           "007",
    };
    for (uint32_t type = 1; type <= 26; ++type) {
        MeasItem item = Measurement(type);
        if (type == 26) {
            MeasParams p = item.GetParams();
            // Puts 26 into the type word itself, so the name check does not depend on how SetType
            // treats a number out of range.
            p.SetU32(4, 26);
            item.SetParams(p);
        }
        EXPECT_EQ(item.MakeName(), QByteArray(expected[type - 1])) << type;
    }

    struct Row {
        const char* what;
        std::function<void(MeasItem&)> change;
        const char* name;
    };
    // Each row changes a Stat item or replaces it. At level 3 the name follows the parameters; at
    // the lower levels no row sets a name, so the word after the number comes from the level.
    // Numbers are padded to three digits but not cut, hence 1234_root.
    const Row rows[] = {
        {"R flag of a static value",
         [](MeasItem& i) {
             MeasParams p = i.GetParams();
             // With this flag set the name shows R: and the count at offset 17 in place of NS: and
             // the sample count.
             p.SetP8(58, 1);
             p.SetP32(17, 3);
             i.SetParams(p);
         },
         "007_stat_ch:1_B:10-1000_R:3_mm/s"},
        {"DC on channel index 2",
         [](MeasItem& i) {
             i = Measurement(Dc);
             MeasParams p = i.GetParams();
             // Channels are stored from 0 and shown from 1, so index 2 becomes ch:3.
             p.SetP8(4, 2);
             i.SetParams(p);
         },
         "007_dc_ch:3_mV"},
        {"phase shift at a frequency",
         [](MeasItem& i) {
             i = Measurement(PhaseShift);
             MeasParams p = i.GetParams();
             // A value here replaces the word "speed" after f: in the name.
             p.SetPF64(8, 12.5);
             i.SetParams(p);
         },
         "007_phaseshift_ch:1;2_f:12.5"},
        {"root of a four-digit number", [](MeasItem& i) { i.SetItemNumber(1234), i.InitLevel(0); }, "1234_root"},
        {"machine", [](MeasItem& i) { i.InitLevel(1); }, "007_machine"},
        {"measuring point", [](MeasItem& i) { i.InitLevel(2); }, "007_measplace"},
    };
    for (const Row& row : rows) {
        MeasItem item = Measurement(Stat);
        row.change(item);
        EXPECT_EQ(item.MakeName(), QByteArray(row.name)) << row.what;
    }

    // A level above 3 leaves the buffer as it was.
    MeasItem odd;
    odd.SetLevel(4);
    // Preset text, so that even writing just a terminator would be noticed.
    char buffer[256] = "untouched";
    odd.MakeName(buffer);
    EXPECT_STREQ(buffer, "untouched");
}

TEST(AnalyserMeasItem, NamesWithMicroAndDegreeSigns)
{
    struct Row {
        const char* what;
        QByteArray unitText;
        int unitCodePage;
        uint32_t itemCodePage;
        QByteArray tail;
    };
    // Micro signs become u and degree signs become o; other letters keep the bytes of the item's
    // code page. The unit carries a code page of its own, so the third row has a UTF-8 unit in a
    // windows-1252 item.
    const Row rows[] = {
        {"windows-1252 unit, windows-1252 item", QByteArray("\xB5m\xB0"), 1252, 1252, QByteArray("_umo")},
        {"UTF-8 unit, UTF-8 item", QByteArray("\xC2\xB5m\xC2\xB0"), 65001, 65001, QByteArray("_umo")},
        {"UTF-8 unit, windows-1252 item", QByteArray("\xC2\xB5m\xC2\xB0"), 65001, 1252, QByteArray("_umo")},
        {"other letters stay valid UTF-8", QByteArray("\xC2\xB5\xC3\xA9"), 65001, 65001, QByteArray("_u\xC3\xA9")},
        {"other letters in windows-1252", QByteArray("\xB5\xE9"), 1252, 1252, QByteArray("_u\xE9")},
    };
    for (const Row& row : rows) {
        MeasItem item = Measurement(Dc);
        item.SetCodePage(row.itemCodePage);
        MeasParams p = item.GetParams();
        UnitDesc unit;
        unit.SetUserUnit(row.unitText, row.unitCodePage);
        p.SetUnit(unit);
        item.SetParams(p);
        EXPECT_EQ(item.MakeName(), QByteArray("007_dc_ch:1") + row.tail) << row.what;
    }
    // The same for a table unit: micrometres.
    MeasItem orbit = Measurement(Orbit);
    char buffer[256];
    orbit.MakeName(buffer);
    EXPECT_STREQ(buffer, "007_orbit_ch:1;2_B:1000_NS:4096_um");

    // Item names are cut to 49 bytes at a character boundary.
    MeasItem named;
    named.SetCodePage(65001);
    // Thirty letters of two bytes each make 60 bytes. The limit of 49 would split the 25th letter,
    // so 24 whole letters remain, 48 bytes.
    named.SetName(QString(30, QChar(0x00E9)));
    EXPECT_EQ(named.GetNameBytes().size(), 48);
    EXPECT_EQ(named.GetName(), QString(24, QChar(0x00E9)));
}

TEST(AnalyserMeasItem, EncodeCutPerCodePage)
{
    struct Row {
        QString text;
        unsigned codePage;
        int maxBytes;
        QByteArray expected;
    };
    // The limit counts bytes, not characters: in UTF-16 (1200) 5 bytes hold two characters, and in
    // UTF-8 2 bytes hold only the "a" before a two-byte letter. The UTF-16 results state their
    // length because a plain literal would end at its first zero byte.
    const Row rows[] = {
        {"007_dc_ch:1_mm/s", 1252, 255, QByteArray("007_dc_ch:1_mm/s")},
        {"007_dc_ch:1_mm/s", 1252, 6, QByteArray("007_dc")},
        {"007_dc", 0, 255, QByteArray("007_dc")}, // the program's code page: windows-1252
        {"007_dc", 65001, 3, QByteArray("007")},
        {"007_dc", 28592, 255, QByteArray("007_dc")},
        {"abc", 1252, 0, QByteArray()},
        // Two bytes a character: the cut keeps whole characters.
        {"AB", 1200, 255, QByteArray("A\0B\0", 4)},
        {"ABC", 1200, 5, QByteArray("A\0B\0", 4)},
        // A control character or a letter beyond ASCII goes through the converter.
        {"a\tb", 1252, 255, QByteArray("a\tb")},
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9"), 1252, 255, QByteArray("\xE9t\xE9")},
        {QString::fromUtf8("a\xC3\xA9"), 65001, 2, QByteArray("a")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EncodeCut(row.text, row.codePage, row.maxBytes), row.expected)
            << row.text.toStdString() << " in " << row.codePage << " to " << row.maxBytes;
}

TEST(AnalyserMeasItem, ImageKeepsItsOffsets)
{
    MeasItem item = Measurement(Spectrum, 0x01020304);
    item.SetName(QStringLiteral("spec"));
    item.SetParentNumber(9);
    item.SetExtensionFlag(1);
    item.Entries.resize(3);
    WriteItem(item); // the record size in memory is now the stored size
    ASSERT_NE(item.GetRecordSize(), 1504u);
    uint8_t image[MeasItem::kImageSize];
    // Fills the image with a value that is not zero, so a byte that ToImage leaves unwritten would
    // fail the zero checks below.
    std::fill(std::begin(image), std::end(image), uint8_t(0xEE));
    item.ToImage(image);
    // The image states its own fixed size of 1504, not the shorter stored size the item now holds
    // in memory.
    EXPECT_EQ(GetU32(image), 1504u);
    EXPECT_EQ(GetU32(image + 0x004), 0x01020304u);
    EXPECT_EQ(image[0x008], 's');
    EXPECT_EQ(GetU32(image + 0x03A), 9u);
    EXPECT_EQ(GetU32(image + 0x04E), 3u);
    EXPECT_EQ(image[0x056], 1);             // flag byte of a new measurement
    EXPECT_EQ(GetU32(image + 0x05C), 4u);   // type
    EXPECT_EQ(GetU32(image + 0x5A7), 1252u);
    EXPECT_EQ(image[0x5AB], 1);
    // The extension size for three entries: 44 + 39 = 83, without the flag byte just before it.
    EXPECT_EQ(GetU32(image + 0x5AC), 44u + 3 * 13);
    // The twelve bytes of the entry list are written as zeros although the item holds three
    // entries; the entries themselves do not travel in the image.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(image[0x5B0 + i], 0) << i;
    // The values record states its size, 36, and so runs from 0x5BC to the end of the image at
    // 1504.
    EXPECT_EQ(GetU32(image + 0x5BC), 36u);

    // Received with stray list bytes: the list is empty.
    std::fill_n(image + 0x5B0, 12, uint8_t(0xFF));
    MeasItem received;
    received.FromImage(image);
    // The list stays empty even though the extension size in the image still counts three entries.
    EXPECT_TRUE(received.Entries.empty());
    EXPECT_EQ(received.GetParams().GetType(), 4u);
    EXPECT_EQ(received.ToImage().mid(0x5B0, 12), QByteArray(12, '\0'));

    // A default definition holds no stray byte: everything but the values record is zero.
    const QByteArray blank = MeasItem().ToImage();
    // Starts at 8 to leave out the size and the item number, and stops before the size word of the
    // values record. The next check covers the 32 bytes after that word.
    EXPECT_EQ(blank.mid(8, 0x5BC - 8), QByteArray(0x5BC - 8, '\0'));
    EXPECT_EQ(blank.mid(0x5C0), QByteArray(32, '\0'));
}

TEST(AnalyserMeasParams, RateSizeAndDurationRules)
{
    // The limit table decides: 1000 Hz lies under the limit 1600, whose rate is 4096.
    EXPECT_EQ(RateFromFrequency(1000), 4096u);
    EXPECT_EQ(RateFromFrequency(800), 2048u);
    EXPECT_EQ(RateFromFrequency(25600.5), 196608u);
    EXPECT_EQ(RateFromFrequency(25600), 65536u);
    EXPECT_EQ(RateFromFrequency(12.5), 32u);
    EXPECT_EQ(RateFromFrequency(std::nan("")), 0u);
    // The size is the next power of two at or above 2.56 times the lines: 1600 needs exactly 4096,
    // 1601 already 8192. The last check shows the cap, since 3276801 lines would need more than
    // 8388608.
    EXPECT_EQ(FftSizeForLines(1600), 4096u);
    EXPECT_EQ(FftSizeForLines(1601), 8192u);
    EXPECT_EQ(FftSizeForLines(25), 64u);
    EXPECT_EQ(FftSizeForLines(3276801), 8388608u);

    // The type is set first, so that f changes the fields of a complete default record.
    auto with = [](uint32_t type, std::function<void(MeasParams&)> f) {
        MeasParams p;
        p.SetType(type);
        f(p);
        return p;
    };
    struct Row {
        const char* what;
        MeasParams p;
        uint32_t rate;
        // The rate the step and duration build on can be lower than the sampling rate: KRYL
        // samples at 65536 but steps by 1/1024, and its 4096 values last 4 s. Speed has no such
        // rate and gives 0.
        uint32_t ratePair;
        // Spectra count their lines plus one, 1601 for 1600 lines. At 51,200 Hz the range ends the
        // list sooner: 51200 / 6 is 8533.3, so 8533 + 1 values. In R mode a count of 3 gives 3 *
        // 8192 values, and 1000 stops at 819200.
        uint32_t values;
        // Spectra step by rate over FFT size. For 12800 lines the size is 32768, so 196608 / 32768
        // = 6 Hz; time signals step by one over the rate.
        double step;
        // Zero in the R mode, recording, manual and speed rows. Spectra take FFT size over rate,
        // for example 2048 / 4096 = 0.5 s for the envelope spectrum of 800 lines.
        double duration;
        bool extended;
    };
    const Row rows[] = {
        {"spectrum", with(Spectrum, [](MeasParams&) {}), 4096, 4096, 1601, 1.0, 1.0, false},
        {"spectrum zoomed", with(Spectrum, [](MeasParams& p) { p.SetP8(79, 1), p.SetPF32(80, 25500); }), 65536, 2048,
         1601, 1.0, 1.0, false},
        {"spectrum of 51,200 Hz",
         with(Spectrum, [](MeasParams& p) { p.SetPF32(8, 51200), p.SetP32(13, 12800); }), 196608, 196608, 8534, 6.0,
         32768.0 / 196608, true},
        {"time in R mode", with(Time, [](MeasParams& p) { p.SetP8(54, 1), p.SetP32(13, 3); }), 4096, 4096,
         3 * 8192, 1.0 / 4096, 0.0, false},
        {"time in R mode capped",
         with(Time, [](MeasParams& p) { p.SetP8(54, 1), p.SetP32(13, 1000), p.SetPF32(8, 25600); }), 65536, 65536,
         819200, 1.0 / 65536, 0.0, false},
        {"time", with(Time, [](MeasParams&) {}), 4096, 4096, 4096, 1.0 / 4096, 1.0, false},
        {"KRYL", with(Kryl, [](MeasParams&) {}), 65536, 1024, 4096, 1.0 / 1024, 4.0, false},
        {"two-channel spectrum", with(Spec2, [](MeasParams&) {}), 16384, 16384, 1601, 4.0, 0.25, false},
        {"envelope spectrum", with(ESpec, [](MeasParams& p) { p.SetP32(21, 800); }), 65536, 4096, 801, 2.0, 0.5,
         false},
        {"cepstrum", with(Ceps, [](MeasParams&) {}), 4096, 4096, 2048, 1.0 / 4096, 1.0, false},
        {"octave of twelfths at 4096 Hz", with(Octave, [](MeasParams& p) { p.SetP32(5, 2), p.SetP32(9, 1); }),
         4096, 4096, 132, 1.0, 2.0, false},
        {"timed level", with(LevelFractionTimed, [](MeasParams& p) { p.SetP32(18, 7); }), 65536, 65536, 1, 1.0,
         7.0, false},
        {"recording at 131,072 Hz", with(Record, [](MeasParams& p) { p.SetP32(8, 131072); }), 65536, 131072, 1,
         1.0 / 131072, 0.0, true},
        {"manual value", with(Stat, [](MeasParams& p) { p.SetSubType(kSubTypeManual), p.SetPF32(12, 30000); }),
         196608, 196608, 1, 1.0, 0.0, false},
        {"speed", with(Speed, [](MeasParams&) {}), 65536, 0, 1, 1.0, 0.0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.p.GetSampleRate(), row.rate) << row.what;
        EXPECT_EQ(row.p.GetRatePair(), row.ratePair) << row.what;
        EXPECT_EQ(row.p.GetValueCount(), row.values) << row.what;
        EXPECT_DOUBLE_EQ(row.p.GetAxisStep(), row.step) << row.what;
        EXPECT_DOUBLE_EQ(row.p.GetDuration(), row.duration) << row.what;
        EXPECT_EQ(row.p.IsExtendedRange(), row.extended) << row.what;
    }

    // The zoom window.
    const MeasParams high = with(Spectrum, [](MeasParams& p) { p.SetP8(79, 1), p.SetPF32(80, 25500); });
    EXPECT_EQ(high.GetZoomStart(), 24000.0);
    EXPECT_EQ(high.GetZoomEnd(), 25600.0);
    const MeasParams low = with(Spectrum, [](MeasParams& p) { p.SetP8(79, 1), p.SetPF32(80, 300); });
    EXPECT_EQ(low.GetZoomStart(), 0.0);
    EXPECT_EQ(low.GetZoomEnd(), 1600.0);

    // A manual value has no channel.
    MeasParams manual = with(Stat, [](MeasParams& p) { p.SetSubType(kSubTypeManual); });
    // Callers must test this pointer, because the subtype alone decides whether a static value has
    // a channel.
    EXPECT_EQ(manual.GetChannelPtr(), nullptr);
    EXPECT_EQ(manual.GetChannelCount(), 0);
}
