/*
 * Pins down the lowest layers: the memory and file streams, the reader and writer of size-prefixed
 * records built on them, and the unit record. Most cases are rows of a table with input bytes,
 * expected result, error code and position afterwards. The position matters as much as the values,
 * because the next record is read from where the last one ended. Default values that differ from
 * the stored ones show whether a field was read or left alone.
 */
#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/Record.h"
#include "analyser/k6200/Stream.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace k6200;

namespace {

// A record of three fields: uint32 (7), uint8 (9), uint32 (11) after its size.
constexpr Field kFields[] = {FU32(7), FU8(9), FU32(11)};
// The fields follow the 4-byte size without padding, at offsets 4, 8 and 9, which gives 4 + 4 + 1
// + 4 = 13. The tests below use these offsets.
constexpr Layout kLayout = MakeLayout(kFields);
static_assert(kLayout.size == 13);

// Builds input with the low byte first: 13 becomes 0D 00 00 00.
QByteArray Le32(uint32_t v)
{
    QByteArray b(4, '\0');
    PutU32(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}

// The stream points into data, so data must be declared first: members are initialised in the
// order of their declaration.
struct MemFile
{
    explicit MemFile(const QByteArray& bytes) : data(bytes), stream(data.data(), uint32_t(data.size())) {}
    QByteArray data;
    StreamMem stream;
};

} // namespace

TEST(AnalyserStreamMem, WritesReadsAndSeeksWithinItsBlock)
{
    struct Step {
        const char* what;
        char op;       // 'w' write n, 'r' read n, 's' seek to n, 'e' seek from end n
        int64_t n;
        bool ok;
        int64_t pos;   // position afterwards
        int code;      // code afterwards
    };
    // The steps run on one stream, and a row starts with the position and code left by the row
    // before it. Once the second write has failed, code 2 remains through the later successful
    // seeks, so the returned bool, and not the code, tells whether a step worked.
    const Step steps[] = {
        {"write filling the block", 'w', 8, true, 8, 0},
        {"next write of any length", 'w', 1, false, 8, 2},
        {"seek to the capacity", 's', 8, true, 8, 2},
        {"one byte further", 's', 9, false, 8, 2},
        {"negative target", 's', -1, false, 8, 2},
        {"from the end", 'e', -2, true, 6, 2},
        {"write crossing the end copies what fits", 'w', 4, false, 8, 2},
        {"back to the start", 's', 0, true, 0, 2},
        {"read crossing the end", 'r', 10, false, 8, 2},
    };
    unsigned char block[8] = {};
    StreamMem mem(block, 8);
    // Source of the writes and target of the read alike. A write step added after the read would
    // take its data from what was read.
    unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const Step& s : steps) {
        bool ok = false;
        switch (s.op) {
        case 'w': ok = mem.Write(bytes, uint32_t(s.n)); break;
        case 'r': ok = mem.Read(bytes, uint32_t(s.n)); break;
        case 's': ok = mem.Seek(s.n); break;
        case 'e': ok = mem.SeekFromEnd(s.n); break;
        }
        EXPECT_EQ(ok, s.ok) << s.what;
        EXPECT_EQ(mem.Tell(), s.pos) << s.what;
        EXPECT_EQ(mem.GetError(), s.code) << s.what;
    }
    // The crossing write copied the two bytes that fitted at 6 and 7.
    EXPECT_EQ(block[6], 1);
    EXPECT_EQ(block[7], 2);
    EXPECT_EQ(mem.Size(), 8);
    // Truncate reports success on a memory stream but leaves its size at the 8 bytes of the block.
    EXPECT_TRUE(mem.Truncate(2));
    EXPECT_EQ(mem.Size(), 8);

    StreamMem none(nullptr, 100);
    EXPECT_EQ(none.GetError(), ErrOpen);
    EXPECT_FALSE(none.Write(bytes, 1));
    // A later failure replaces the code: ErrOpen from the null block becomes ErrWrite.
    EXPECT_EQ(none.GetError(), ErrWrite);
}

TEST(AnalyserStreamFile, KeepsPositionsSizesAndCodesThroughItsBuffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    StreamFile f;
    EXPECT_FALSE(f.OpenRead(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(f.GetError(), ErrOpen);

    ASSERT_TRUE(f.OpenWrite(path));
    std::vector<uint8_t> big(200000);
    // Neighbouring bytes differ by 7, so a read that is off by a few positions is noticed. Byte 99
    // is 693 modulo 256, which is 181.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    ASSERT_TRUE(f.Write(big.data(), uint32_t(big.size())));
    EXPECT_EQ(f.Tell(), 200000);
    // Overwrite in the middle, then read back across the change.
    ASSERT_TRUE(f.Seek(100));
    const uint8_t patch[3] = {0xAA, 0xBB, 0xCC};
    // Writing in the middle replaces bytes and inserts none, so the size stays the same.
    ASSERT_TRUE(f.Write(patch, 3));
    EXPECT_EQ(f.Size(), 200000);
    ASSERT_TRUE(f.Seek(99));
    uint8_t got[5] = {};
    ASSERT_TRUE(f.Read(got, 5));
    EXPECT_EQ(got[0], uint8_t(99 * 7));
    EXPECT_EQ(got[1], 0xAA);
    EXPECT_EQ(got[3], 0xCC);
    EXPECT_EQ(got[4], uint8_t(103 * 7));
    // The last read ended at 104, so going back 105 would lead to -1.
    EXPECT_FALSE(f.SeekRelative(-105));
    EXPECT_EQ(f.GetError(), ErrRead);
    EXPECT_TRUE(f.SeekFromEnd(-2));
    EXPECT_EQ(f.Tell(), 199998);
    EXPECT_FALSE(f.Read(got, 5)); // two bytes were there
    EXPECT_EQ(f.GetError(), ErrEndOfData);
    // A short read still consumes the bytes that were there and ends at the end of the file.
    EXPECT_EQ(f.Tell(), 200000);
    EXPECT_TRUE(f.Truncate(10));
    EXPECT_EQ(f.Size(), 10);
    ASSERT_TRUE(f.Close());
    // Asks the file system and not the stream, which shows that closing wrote nothing beyond the
    // new end.
    EXPECT_EQ(QFileInfo(path).size(), 10);

    // A read the system refuses (a folder) is code 25, not the end of data.
    ASSERT_TRUE(f.OpenRead(dir.path()));
    EXPECT_FALSE(f.Read(got, 1));
    EXPECT_EQ(f.GetError(), ErrRead);
}

TEST(AnalyserRecordReader, ReadsWhatTheStoredSizeCovers)
{
    const QByteArray full = Le32(13) + Le32(100) + QByteArray(1, char(5)) + Le32(200);
    struct Row {
        const char* what;
        QByteArray bytes;
        bool ok;
        int code;
        uint32_t a;
        uint8_t b;
        uint32_t c;
        int64_t posAfter;
    };
    // Fields that were not read completely keep their defaults 7, 9 and 11. Code 2 means that the
    // size itself could not be read, code 20 that the record is smaller than its size field or
    // ends too early. In the cut record, 4 + 4 + 1 bytes are read and 2 of the last field remain,
    // so c stays 11 and the position is 11.
    const Row rows[] = {
        {"whole record", full, true, 0, 100, 5, 200, 13},
        {"first field only", Le32(8) + Le32(100), true, 0, 100, 9, 11, 8},
        {"extra fields skipped", Le32(20) + Le32(100) + QByteArray(1, char(5)) + Le32(200) + QByteArray(7, 'x'),
         true, 0, 100, 5, 200, 20},
        {"size 2", Le32(2) + Le32(100), false, 20, 7, 9, 11, 4},
        {"fields cut by the end of data", Le32(13) + Le32(100) + QByteArray(1, char(5)) + QByteArray(2, 'x'), false,
         20, 100, 5, 11, 11},
        {"end of data before the size", QByteArray(), false, 2, 7, 9, 11, 0},
        {"half a size", QByteArray(2, '\0'), false, 2, 7, 9, 11, 2},
    };
    for (const Row& row : rows) {
        MemFile f(row.bytes);
        ByteBlock<13> image;
        const bool ok = ReadLayout(f.stream, kLayout, image.data());
        EXPECT_EQ(ok, row.ok) << row.what;
        EXPECT_EQ(f.stream.GetError(), row.code) << row.what;
        EXPECT_EQ(image.U32(4), row.a) << row.what;
        EXPECT_EQ(image.U8(8), row.b) << row.what;
        EXPECT_EQ(image.U32(9), row.c) << row.what;
        EXPECT_EQ(f.stream.Tell(), row.posAfter) << row.what;
    }
    // The next record starts right after a longer one.
    MemFile two(rows[2].bytes + full);
    ByteBlock<13> image;
    ASSERT_TRUE(ReadLayout(two.stream, kLayout, image.data()));
    // Starts at 20. Had the first call stopped after the 13 known bytes, the filler would now be
    // taken as a size.
    ASSERT_TRUE(ReadLayout(two.stream, kLayout, image.data()));
    EXPECT_EQ(image.U32(9), 200u);
}

TEST(AnalyserRecordReader, PlaceholdersClampsAndShortTexts)
{
    struct Row {
        const char* what;
        QByteArray placeholder;
        bool ok;
        int code;
    };
    const QByteArray after = Le32(42);
    // A nested size counts its own 4 bytes, so 9 means 5 bytes to skip. Size 0 is accepted like a
    // bare 4, while 1 to 3 are errors.
    const Row rows[] = {
        {"bare size 4", Le32(4), true, 0},
        {"with content", Le32(9) + QByteArray(5, 'c'), true, 0},
        {"size 0", Le32(0), true, 0},
        {"size 1", Le32(1), false, 25},
        {"size 2", Le32(2), false, 25},
        {"size 3", Le32(3), false, 25},
    };
    for (const Row& row : rows) {
        const QByteArray body = row.placeholder + after;
        MemFile f(Le32(uint32_t(4 + body.size())) + body);
        RecordReader r;
        uint32_t v = 0;
        ASSERT_TRUE(r.Begin(f.stream));
        // The calls stop at the first failure, so v is only meaningful if the nested record could
        // be skipped.
        const bool ok = r.SkipNested() && r.ReadU32(v) && r.End();
        EXPECT_EQ(ok, row.ok) << row.what;
        EXPECT_EQ(f.stream.GetError(), row.code) << row.what;
        if (row.ok) {
            EXPECT_EQ(v, 42u) << row.what;
        }
    }

    const struct {
        uint32_t stored, limit, read;
    } clamps[] = {{4, 4, 4}, {5, 4, 0}, {7, 4, 0}, {2, 2, 2}, {3, 2, 0}};
    for (const auto& c : clamps) {
        MemFile f(Le32(8) + Le32(c.stored));
        RecordReader r;
        uint32_t v = 99;
        ASSERT_TRUE(r.Begin(f.stream) && r.ReadU32Max(v, c.limit) && r.End());
        EXPECT_EQ(v, c.read) << c.stored << " limit " << c.limit;
    }

    // Short texts: empty, absent, and one of 70 characters followed by a field.
    QString seventy;
    for (int i = 0; i < 70; ++i)
        seventy += QChar(u'A' + i % 26);
    // The length counts bytes, two per UTF-16 character, so 70 characters give 140.
    QByteArray text = Le32(140);
    for (QChar ch : seventy)
        text += char(ch.unicode()) + QByteArray(1, '\0');
    struct TextRow {
        const char* what;
        QByteArray body;
        QString expected;
        uint32_t field;
    };
    // An absent text becomes empty and does not keep its earlier content, while an absent number
    // keeps 77. From the long text 63 characters are kept, and the other 7 must be skipped for the
    // following field to read as 5.
    const TextRow texts[] = {
        {"stored empty", Le32(0) + Le32(5), QString(), 5},
        {"absent", QByteArray(), QString(), 77},
        {"70 characters", text + Le32(5), seventy.left(63), 5},
    };
    for (const TextRow& t : texts) {
        MemFile f(Le32(uint32_t(4 + t.body.size())) + t.body);
        RecordReader r;
        ShortText st = ShortTextFromString(QStringLiteral("default"));
        uint32_t field = 77;
        ASSERT_TRUE(r.Begin(f.stream) && r.ReadShortText(st) && r.ReadU32(field) && r.End()) << t.what;
        EXPECT_EQ(ShortTextToString(st), t.expected) << t.what;
        EXPECT_EQ(field, t.field) << t.what;
    }
}

TEST(AnalyserRecordWriter, StaleSizeFailsAtEnd)
{
    std::vector<uint8_t> block(64);
    StreamMem mem(block.data(), uint32_t(block.size()));
    QString text = QStringLiteral("ab");
    // Two characters give 12 bytes. With the third one 14 are written, and End finds the
    // difference from the size passed to Begin.
    const uint32_t size = 4 + 4 + 2 * uint32_t(text.size());
    text += QStringLiteral("c"); // changed after the size was computed
    RecordWriter w;
    ASSERT_TRUE(w.Begin(mem, size));
    ASSERT_TRUE(w.WriteText(text));
    EXPECT_FALSE(w.End());
    EXPECT_EQ(mem.GetError(), ErrLength);

    // The short text writer stops at 63 characters.
    std::vector<uint8_t> room(200);
    StreamMem again(room.data(), uint32_t(room.size()));
    ShortText st{};
    // Fills the whole array and leaves no terminating zero, so the writer has to stop by its own
    // limit.
    st.fill(u'x');
    RecordWriter s;
    ASSERT_TRUE(s.Begin(again, 0) && s.WriteShortText(st));
    EXPECT_EQ(GetU32(room.data() + 4), 126u);
    EXPECT_EQ(again.Tell(), 4 + 4 + 126);
}

TEST(AnalyserUnitRecord, ThirtySixBytesAndItsDefaults)
{
    UnitDesc unit(UR_User, UP_None);
    unit.SetUserUnit(QByteArray("mm/s"), 1252);
    std::vector<uint8_t> block(64);
    StreamMem mem(block.data(), 64);
    ASSERT_TRUE(WriteUnitRecord(mem, unit));
    EXPECT_EQ(mem.Tell(), 36);
    // The size, two 32-bit numbers and then the text from offset 12; the code page sits in the
    // last 4 bytes at 32.
    const uint8_t expected[16] = {36, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'm', 'm', '/', 's'};
    EXPECT_TRUE(std::equal(expected, expected + 16, block.begin()));
    EXPECT_EQ(GetU32(block.data() + 32), 1252u);

    // A stored descriptor of 12 bytes: the text and code page read as no unit.
    std::fill(block.begin() + 12, block.end(), uint8_t(0x55));
    PutU32(block.data(), 12);
    StreamMem shorter(block.data(), 64);
    UnitDesc read(UR_G, UP_Milli);
    ASSERT_TRUE(ReadUnitRecord(shorter, read));
    EXPECT_EQ(read.row, UR_User);
    EXPECT_EQ(read.prefix, UP_None);
    EXPECT_EQ(read.UserText(), QByteArray());
    EXPECT_EQ(read.codePage, 0);
    EXPECT_EQ(shorter.Tell(), 12);

    // Beyond its record a unit keeps the default of the record that holds it.
    static constexpr Field withUnit[] = {FU32(1), FUnit(UR_G, UP_Milli)};
    static constexpr Layout layout = MakeLayout(withUnit);
    // The record ends after its number, at 8 bytes, just where the unit would begin. The unit then
    // comes from the defaults in the field list and not from those of a unit record.
    MemFile f(Le32(8) + Le32(3));
    ByteBlock<44> image;
    ASSERT_TRUE(ReadLayout(f.stream, layout, image.data()));
    const UnitDesc kept = UnitFromBytes(image.data() + 8);
    EXPECT_EQ(kept.row, UR_G);
    EXPECT_EQ(kept.prefix, UP_Milli);
}
