/*
 * Builds measurement blocks byte by byte and checks how CK23ClientMeas loads, borrows, reads and
 * writes them back. Block lays the header length, information header and data length in front of
 * the data, and the tests then vary the count and sizes or spoil a length. Read turns a kind into
 * the accessor to call, so one table of cases can drive them all. The clock test at the end puts
 * fixed local times in place of the platform's clock and compares the milliseconds counted from
 * 2000.
 */
#include "online/K23Meas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The low byte goes first whatever the host's byte order: 0x11223344 becomes 44 33 22 11. The
// caller sizes the array so that at + 3 still lies inside it.
void Put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// A data block: header length h, an info header with the given count, the data
// length field n (the real length unless given) and the data.
QByteArray Block(int32_t count, const QByteArray& data, uint32_t h = 131, int64_t n = -1)
{
    // Four bytes of header length, 131 of information header and four of data length put the data
    // at offset 139.
    QByteArray b(4 + 131 + 4, '\0');
    Put32(b, 0, h);
    Put32(b, 4 + IK23Meas::kInfoCount, uint32_t(count));
    b[4 + 128] = 0x5A; // the carried uint16 and uint8 stay as they are
    // n is 64 bits wide so that 0xFFFFFFFF stays a positive length; in 32 bits it would be -1 and
    // read as "use the real size".
    Put32(b, 135, n < 0 ? uint32_t(data.size()) : uint32_t(n));
    return b + data;
}

// Each call gives an equal definition, so a test can compare a measurement's name or image with
// that of a fresh one.
k6200::MeasItem Definition()
{
    k6200::MeasItem item;
    item.InitLevel(3);
    item.SetItemNumber(7);
    return item;
}

enum class Kind { Value, Pair, Triple, CentreLine, Time, Spectrum, Orbit, Order, Kryl };

// The float results are dropped, since only acceptance matters here. count and phase are passed on
// just to the accessors that take them; for the other kinds they keep the caller's values.
bool Read(const CK23ClientMeas& m, Kind kind, int32_t& count, int& phase)
{
    const uint8_t* data = nullptr;
    float a, b, c;
    switch (kind) {
    case Kind::Value: return m.GetValue(a);
    case Kind::Pair: return m.GetValuePair(a, b);
    case Kind::Triple: return m.GetValueTriple(a, b, c);
    case Kind::CentreLine: return m.GetCentreLineValues(a, b);
    case Kind::Time: return m.GetTimeSamples(data, count);
    case Kind::Spectrum: return m.GetSpectrum(data, count, phase);
    case Kind::Orbit: return m.GetOrbitData(data, count);
    case Kind::Order: return m.GetOrderData(data, count);
    case Kind::Kryl: return m.GetKRYLData(data, count);
    }
    return false;
}

TEST(K23ClientMeas, AccessorsNeedTheShapeOfTheirKind)
{
    struct Case
    {
        const char* label;
        Kind kind;
        int32_t count;
        int bytes;
        bool ok;
        int phase;
    };
    // Time data take 5 bytes a sample (1024 * 5 = 5120), a spectrum 4 or 8 bytes a line, and
    // orbit, order and KRYL 8 bytes an entry. The wrapping count is chosen so that 0x20000001 * 8
    // = 0x100000008, whose low 32 bits are 8, just the size of the data: a product taken in 32
    // bits would accept it.
    const Case cases[] = {
        {"one value", Kind::Value, 0, 4, true, 0},
        {"value with more bytes", Kind::Value, 0, 8, false, 0},
        {"pair", Kind::Pair, 0, 8, true, 0},
        {"pair from 7 bytes", Kind::Pair, 0, 7, false, 0},
        {"triple", Kind::Triple, 0, 16, true, 0},
        {"triple from 8 bytes", Kind::Triple, 0, 8, false, 0},
        {"centre line", Kind::CentreLine, 0, 8, true, 0},
        {"1024 samples", Kind::Time, 1024, 5120, true, 0},
        {"1024 samples one byte short", Kind::Time, 1024, 5119, false, 0},
        {"spectrum with phases", Kind::Spectrum, 400, 3200, true, 1},
        {"spectrum of amplitudes", Kind::Spectrum, 400, 1600, true, 0},
        {"spectrum of neither", Kind::Spectrum, 400, 2000, false, 0},
        {"orbit", Kind::Orbit, 10, 80, true, 0},
        {"orbit with a byte more", Kind::Orbit, 10, 81, false, 0},
        {"orbit count above the data", Kind::Orbit, 11, 80, false, 0},
        {"order", Kind::Order, 4, 32, true, 0},
        {"order count negative", Kind::Order, -4, 32, false, 0},
        {"KRYL", Kind::Kryl, 3, 24, true, 0},
        {"KRYL count that wraps in 32 bits", Kind::Kryl, 0x20000001, 8, false, 0},
        {"spectrum count zero", Kind::Spectrum, 0, 8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CK23ClientMeas meas(Definition());
        // The temporary blocks live to the end of this statement, which is enough because a load
        // makes its own copy; Read runs after they are gone.
        ASSERT_TRUE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(Block(c.count, QByteArray(c.bytes, '\1')).constData()),
                                       size_t(Block(c.count, QByteArray(c.bytes, '\1')).size())));
        int32_t count = -99;
        int phase = -1;
        EXPECT_EQ(Read(meas, c.kind, count, phase), c.ok);
        // Kinds without a count have 0 in the table, and for them count still holds -99.
        if (c.ok && c.count) {
            EXPECT_EQ(count, c.count);
        }
        if (c.ok && c.kind == Kind::Spectrum) {
            EXPECT_EQ(phase, c.phase);
        }
    }
}

// A block of 139 bytes with data length 0 is well formed, so the load succeeds and the refusal has
// to come from the accessors.
TEST(K23ClientMeas, EmptyDataLoadsAndEveryAccessorRefusesIt)
{
    CK23ClientMeas meas(Definition());
    const QByteArray block = Block(0, {});
    ASSERT_TRUE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(block.constData()), block.size()));
    EXPECT_TRUE(meas.IsValid());
    for (Kind k : {Kind::Value, Kind::Pair, Kind::Triple, Kind::CentreLine, Kind::Time, Kind::Spectrum, Kind::Orbit,
                   Kind::Order, Kind::Kryl}) {
        int32_t count = 0;
        int phase = 0;
        EXPECT_FALSE(Read(meas, k, count, phase)) << int(k);
    }
}

// A borrowed block reads in the caller's bytes, as a loaded one reads in its
// copy; after OwnData the values outlive those bytes (the sanitizer build sees
// any read of them once freed).
TEST(K23ClientMeas, ABorrowedBlockReadsInPlaceUntilItsDataAreOwned)
{
    const float values[] = {1.5f, -2.25f};
    // The block is held by pointer so that the test can free it while meas lives on.
    auto bytes = std::make_unique<QByteArray>(Block(2, QByteArray(reinterpret_cast<const char*>(values), 8)));
    CK23ClientMeas meas(Definition());
    ASSERT_TRUE(meas.BorrowDataBlock(reinterpret_cast<const uint8_t*>(bytes->constData()), bytes->size()));
    EXPECT_TRUE(meas.IsValid());
    EXPECT_EQ(meas.InfoCount(), 2);
    EXPECT_EQ(meas.Data().constData(), bytes->constData() + 4 + 131 + 4) << "read where it lies";
    // The order matters: the data must be owned before reset frees the bytes they were borrowed
    // from.
    ASSERT_TRUE(meas.OwnData());
    bytes.reset();
    float a = 0, b = 0;
    ASSERT_TRUE(meas.GetValuePair(a, b));
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, -2.25f);
    // A refused block is refused alike, borrowed or loaded.
    const QByteArray bad = Block(2, QByteArray(4, '\0'), 130);
    // The header length is 130 instead of 131. The refusal must also end the validity of the pair
    // that meas held until now.
    EXPECT_FALSE(meas.BorrowDataBlock(reinterpret_cast<const uint8_t*>(bad.constData()), bad.size()));
    EXPECT_FALSE(meas.IsValid());
}

TEST(K23ClientMeas, MalformedBlocksAreRefusedAndLeaveNoValidData)
{
    struct Case
    {
        const char* label;
        QByteArray bytes;
    };
    // The wrapping lengths would pass a sum made in 32 bits: 0xFFFFFFFD + 4 gives 1, and 139 +
    // 0xFFFFFFFF gives 138, both below the block's 143 bytes. Cutting at 137 leaves two of the
    // four bytes of the length field, which starts at 135.
    const Case cases[] = {
        {"under four bytes", QByteArray(3, '\0')},
        {"header length 130", Block(1, QByteArray(4, '\0'), 130)},
        {"header length 132", Block(1, QByteArray(4, '\0'), 132)},
        {"header length that wraps", Block(1, QByteArray(4, '\0'), 0xFFFFFFFDu)},
        {"no data length", Block(1, QByteArray(4, '\0')).left(137)},
        {"data one byte short", Block(1, QByteArray(10, '\0')).chopped(1)},
        {"data length that wraps", Block(1, QByteArray(4, '\0'), 131, 0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CK23ClientMeas meas(Definition());
        // A good block goes in first, so the checks below show that a refused load leaves nothing
        // of its predecessor in use.
        const QByteArray good = Block(1, QByteArray(4, '\0'));
        ASSERT_TRUE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(good.constData()), good.size()));
        EXPECT_FALSE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(c.bytes.constData()), c.bytes.size()));
        EXPECT_FALSE(meas.IsValid());
        // The array starts with a byte in it to show that a failed call empties it.
        QByteArray out("x");
        EXPECT_FALSE(meas.MakeDataBlock(out));
        EXPECT_TRUE(out.isEmpty());
    }
}

TEST(K23ClientMeas, BlockAndSerialisedFormRoundTrip)
{
    CK23ClientMeas meas(Definition());
    QByteArray out("x");
    EXPECT_FALSE(meas.MakeDataBlock(out));
    EXPECT_FALSE(meas.Serialize(out));
    EXPECT_TRUE(out.isEmpty());

    // The hex is 1.0f and 2.0f, low byte first.
    const QByteArray block = Block(2, QByteArray::fromHex("0000803f00000040"));
    ASSERT_TRUE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(block.constData()), block.size()));
    ASSERT_TRUE(meas.MakeDataBlock(out));
    EXPECT_EQ(out, block);
    ASSERT_TRUE(meas.Serialize(out));
    // The serialised form is the name in a field of 128 bytes, filled up with zeros, followed by
    // the unchanged block.
    ASSERT_EQ(out.size(), 128 + block.size());
    const QByteArray name = Definition().MakeName();
    EXPECT_EQ(out.left(name.size()), name);
    EXPECT_EQ(out.mid(name.size(), 128 - name.size()), QByteArray(128 - name.size(), '\0'));
    EXPECT_EQ(out.mid(128), block);
    EXPECT_EQ(meas.GetName(), QString::fromLatin1(name));

    QByteArray def;
    ASSERT_TRUE(meas.CopyDefinition(def));
    EXPECT_EQ(def.size(), 1504);
    EXPECT_EQ(def, Definition().ToImage());

    // A copy owns data of its own.
    CK23ClientMeas copy(meas);
    // The source gets another block after the copy was made; if the two shared data, the copy
    // would no longer give the first one.
    const QByteArray other = Block(0, {});
    ASSERT_TRUE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(other.constData()), other.size()));
    ASSERT_TRUE(copy.MakeDataBlock(out));
    EXPECT_EQ(out, block);
}

TEST(K23ClientMeas, InformationFieldsAndInvalidMarks)
{
    struct Case
    {
        uint32_t flags;
        bool invalid;
    };
    // Each bit is tried alone, so a mask that is too wide or too narrow fails on the bit
    // concerned.
    const Case cases[] = {{0, false}, {0x1, true}, {0x8, true}, {0x10, false}, {0x80, true}, {0x100, true}, {0x200, false}};
    for (const Case& c : cases) {
        QByteArray block = Block(1, QByteArray(4, '\0'));
        Put32(block, 4 + IK23Meas::kInfoStatus, c.flags);
        Put32(block, 4 + IK23Meas::kInfoSpeedUnit, 14);
        const double speed = 1500.0;
        // Copied as bytes because the field's place in the block need not be aligned for a double.
        memcpy(block.data() + 4 + IK23Meas::kInfoSpeed, &speed, 8);
        Put32(block, 4 + IK23Meas::kInfoTime, 0x11223344u);
        CK23ClientMeas meas(Definition());
        ASSERT_TRUE(meas.LoadDataBlock(reinterpret_cast<const uint8_t*>(block.constData()), block.size()));
        EXPECT_EQ(meas.IsMarkedInvalid(), c.invalid) << c.flags;
        EXPECT_EQ(meas.InfoSpeed(), 1500.0);
        EXPECT_EQ(meas.InfoSpeedUnit(), 14);
        EXPECT_EQ(meas.InfoTime(), 0x11223344u);
        EXPECT_EQ(meas.InfoHeader()[128], 0x5A);
    }
}

} // namespace

#include "online/UnitClock.h"
#include "platform/Clock.h"

namespace {

TEST(UnitClock, MillisecondsSince2000FromTheLocalClock)
{
    struct Case
    {
        platform::LocalDateTime now;
        int64_t ms;
    };
    // The second case is one day of 86400000 plus 1500. The last is 9849 whole days, seven leap
    // days among them, plus 6 h 45 min: 9849 * 86400000 + 24300000 = 850977900000.
    const Case cases[] = {
        {{2000, 1, 1, 0, 0, 0, 0, 6}, 0},
        {{2000, 1, 2, 0, 0, 1, 500, 0}, 86401500},
        {{2000, 3, 1, 0, 0, 0, 0, 3}, 60LL * 86400000}, // 2000 is a leap year
        {{2026, 12, 19, 6, 45, 0, 0, 6}, 850977900000LL},
    };
    for (const Case& c : cases) {
        platform::SetClockOverride([&] { return c.now; });
        EXPECT_EQ(GetNowMilliseconds(), c.ms) << c.now.year << "-" << c.now.month << "-" << c.now.day;
    }
    // The last lambda refers to the loop's c, so it must not stay behind for later callers of the
    // clock.
    platform::SetClockOverride({});
}

} // namespace
