/*
 * Tests the packing of raw bytes into blobs, the way back, and a variant of CRC-32. A blob is a
 * four-byte little-endian length, 64 zero bytes and a zlib stream; the tests pack generated data,
 * check that layout with zlib itself, and damage copies to see them refused. The checksum tests
 * hold ComputeCrc32 against a slow reference worked out here bit by bit. The helpers keep no
 * state, so the tests do not depend on their order.
 */
#include "model/dbinterface/MeasBlob.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The same seed gives the same bytes on each run. Bits 16 to 23 are taken because the lowest bits
// of such a generator repeat after a few steps.
Bytes Pattern(std::size_t n, std::uint32_t seed)
{
    Bytes out(n);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = std::uint8_t(seed >> 16);
    }
    return out;
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes Packed(const Bytes& raw)
{
    Bytes blob;
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning Bytes cannot do.
    EXPECT_TRUE(PackBlob(raw.data(), std::uint32_t(raw.size()), blob));
    return blob;
}

// Overwrites the length field, low byte first; blob must hold at least four bytes. 3001 is 0xBB9
// and becomes B9 0B 00 00.
void PutU32(Bytes& blob, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        blob[k] = std::uint8_t(v >> (8 * k));
}

// Bit by bit, table entry made on the fly; the running value is shifted by
// eight with bit 31 copied in, as the stored checksums were made.
std::uint32_t ReferenceChecksum(const Bytes& data)
{
    if (data.empty())
        return 0;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t x : data) {
        std::uint32_t t = (c ^ x) & 0xFFu;
        for (int k = 0; k < 8; ++k)
            t = (t >> 1) ^ ((t & 1u) ? 0xEDB88320u : 0u);
        // The starting value has bit 31 set, so the copied bits count from the first byte on and
        // even a one-byte input differs from the standard CRC-32.
        const std::uint32_t sign = (c & 0x80000000u) ? 0xFF000000u : 0u;
        c = ((c >> 8) | sign) ^ t;
    }
    return ~c;
}

} // namespace

TEST(MeasBlob, PackUnpackRoundTripAndHeader)
{
    const std::vector<Bytes> inputs = {Bytes{}, Text("abc"), Bytes(1000, 0), Pattern(4096, 7), Pattern(100000, 1)};
    for (const Bytes& raw : inputs) {
        SCOPED_TRACE(raw.size());
        const Bytes blob = Packed(raw);
        ASSERT_GE(blob.size(), 68u);
        ASSERT_LE(blob.size(), GetPackBlobBound(std::uint32_t(raw.size())));
        // The top byte is cast before the shift, since as a promoted int it would run into the
        // sign bit from 0x80 up.
        const std::uint32_t stored = blob[0] | blob[1] << 8 | blob[2] << 16 | std::uint32_t(blob[3]) << 24;
        EXPECT_EQ(stored, raw.size());
        EXPECT_EQ(Bytes(blob.begin() + 4, blob.begin() + 68), Bytes(64, 0));

        // A plain zlib stream at level 1 (header 78 01), readable by zlib itself.
        EXPECT_EQ(blob[68], 0x78);
        EXPECT_EQ(blob[69], 0x01);
        // The spare byte lets a stream that yields too much show up in zlen, and keeps the buffer
        // from being empty for the empty input.
        Bytes viaZlib(raw.size() + 1);
        uLongf zlen = uLongf(viaZlib.size());
        ASSERT_EQ(uncompress(viaZlib.data(), &zlen, blob.data() + 68, uLong(blob.size() - 68)), Z_OK);
        EXPECT_EQ(zlen, raw.size());

        Bytes back;
        QString error;
        ASSERT_TRUE(UnpackBlob(blob.data(), std::uint32_t(blob.size()), back, &error)) << error.toStdString();
        EXPECT_EQ(back, raw);
    }
}

TEST(MeasBlob, EmptyInputGivesHeaderAndEmptyLevel1Stream)
{
    Bytes expected(68, 0);
    // 78 01 is the stream header, 03 00 a final block without data, and 00 00 00 01 the Adler-32
    // of no bytes: 76 bytes in all with the header.
    for (std::uint8_t b : {0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01})
        expected.push_back(b);
    EXPECT_EQ(Packed({}), expected);
}

TEST(MeasBlob, BoundFollowsOldZlibFormula)
{
    EXPECT_EQ(GetPackBlobBound(0), 81u);
    // 640000 + 156 (n >> 12) + 39 (n >> 14) + 13, and 68 for the header, make 640276. For
    // 0xFFFFFF00 the sum no longer fits 32 bits, and 0 stands for that.
    EXPECT_EQ(GetPackBlobBound(640000), 640276u);
    EXPECT_EQ(GetPackBlobBound(0xFFFFFF00u), 0u);

    const Bytes raw = Pattern(500, 3);
    // 580 bytes, one under the bound of 500 + 13 + 68. The length starts at 1 so that its reset to
    // 0 on failure can be seen.
    Bytes small(GetPackBlobBound(500) - 1);
    std::uint32_t length = 1;
    QString error;
    EXPECT_FALSE(PackBlobInto(raw.data(), 500, small.data(), std::uint32_t(small.size()), length, &error));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(error.isEmpty());
}

TEST(MeasBlob, CapacityMustHoldTheHeaderLength)
{
    const Bytes raw = Pattern(1000, 5);
    const Bytes blob = Packed(raw);
    struct Case { std::uint32_t capacity; bool ok; };
    for (const Case& c : {Case{999, false}, Case{1000, true}, Case{1500, true}}) {
        SCOPED_TRACE(c.capacity);
        Bytes dest(c.capacity);
        // Goes in as the room in dest and comes back as the unpacked length: 1500 turns into 1000.
        std::uint32_t capacity = c.capacity;
        QString error;
        EXPECT_EQ(UnpackBlob(blob.data(), std::uint32_t(blob.size()), dest.data(), capacity, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(capacity, 1000u);
            EXPECT_TRUE(std::equal(raw.begin(), raw.end(), dest.begin()));
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// Every blob is handed over in a block of exactly its length, so a read past
// the end shows up under the address sanitizer.
TEST(MeasBlob, DamagedBlobsAreRefusedWithAnError)
{
    const Bytes good = Packed(Pattern(3000, 9));
    struct Case { const char* name; Bytes blob; };
    std::vector<Case> cases;
    cases.push_back({"shorter than header", Bytes(good.begin(), good.begin() + 67)});
    // A length of 0 does not excuse a missing stream: an empty input still packs to eight stream
    // bytes.
    cases.push_back({"header only", Bytes(68, 0)});
    Bytes noData = good;
    PutU32(noData, 0xFFFFFFFFu);
    cases.push_back({"no-data marker", noData});
    cases.push_back({"truncated stream", Bytes(good.begin(), good.end() - 10)});
    cases.push_back({"stream cut to two bytes", Bytes(good.begin(), good.begin() + 70)});
    Bytes flipped = good;
    flipped[good.size() / 2] ^= 0x5A;
    cases.push_back({"corrupt deflate data", flipped});
    Bytes badAdler = good;
    badAdler.back() ^= 0x01;
    cases.push_back({"corrupt trailer", badAdler});
    Bytes claimsMore = good;
    PutU32(claimsMore, 3001);
    cases.push_back({"header claims one byte more", claimsMore});
    Bytes claimsLess = good;
    PutU32(claimsLess, 2999);
    cases.push_back({"header claims one byte less", claimsLess});
    Bytes claimsHuge = good;
    PutU32(claimsHuge, 0xFFFFFFFEu);
    cases.push_back({"header claims 4 GiB", claimsHuge});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto exact = std::make_unique<std::uint8_t[]>(c.blob.size());
        std::memcpy(exact.get(), c.blob.data(), c.blob.size());
        Bytes out;
        QString error;
        EXPECT_FALSE(UnpackBlob(exact.get(), std::uint32_t(c.blob.size()), out, &error));
        EXPECT_FALSE(error.isEmpty());
        // A failure found late, as in the trailer, must not leave the bytes unpacked so far in
        // out.
        EXPECT_TRUE(out.empty());
    }
}

TEST(MeasBlob, UnpackedLengthIsCheckedAgainstTheStream)
{
    const Bytes blob = Packed(Bytes(50000, 0));
    std::uint32_t length = 0;
    EXPECT_TRUE(ReadBlobUnpackedLength(blob.data(), std::uint32_t(blob.size()), length));
    EXPECT_EQ(length, 50000u);

    // One stream byte is left after the header. Deflate expands by at most 1032 to 1, so a claimed
    // length of 1033 cannot be true.
    Bytes tiny(69, 0);
    PutU32(tiny, 1033);
    QString error;
    EXPECT_FALSE(ReadBlobUnpackedLength(tiny.data(), 69, length, &error));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ComputeCrc32, MatchesArithmeticShiftReference)
{
    const std::vector<Bytes> inputs = {Text("abc"),     Text("123456789"), Bytes{0x00},     Bytes{0xFF},
                                       Bytes(32, 0xFF), Pattern(1000, 11), Pattern(64000, 2)};
    for (const Bytes& data : inputs) {
        SCOPED_TRACE(data.size());
        EXPECT_EQ(ComputeCrc32(data.data(), std::uint32_t(data.size())), ReferenceChecksum(data));
    }
}

// The byte groups against the byte loop: every length up to 4096 and
// every start offset within a group, so each tail length and each alignment
// is met with random running values.
TEST(ComputeCrc32, GroupsOfEightEqualTheByteLoop)
{
    const Bytes data = Pattern(4096 + 8, 77);
    for (std::size_t length = 0; length <= 4096; ++length) {
        // Tail length and offset move together: length 13 starts at offset 5. The 8 extra bytes in
        // data keep the furthest read, 7 + 4095, inside it.
        const std::size_t offset = length % 8;
        const Bytes part(data.begin() + offset, data.begin() + offset + length);
        ASSERT_EQ(ComputeCrc32(data.data() + offset, std::uint32_t(length)), ReferenceChecksum(part))
            << "length " << length;
    }
    const Bytes ones(4096, 0xFF);
    EXPECT_EQ(ComputeCrc32(ones.data(), 4096), ReferenceChecksum(ones));
}

TEST(ComputeCrc32, KnownValuesDifferFromStandardCrc)
{
    const Bytes abc = Text("abc");
    // Against the standard value below, the upper three bytes are inverted and the low byte C2 is
    // the same.
    EXPECT_EQ(ComputeCrc32(abc.data(), 3), 0xCADBBEC2u);
    EXPECT_EQ(crc32(0, abc.data(), 3), 0x352441C2u);

    const Bytes check = Text("123456789");
    EXPECT_NE(ComputeCrc32(check.data(), 9), std::uint32_t(crc32(0, check.data(), 9)));

    EXPECT_EQ(ComputeCrc32(nullptr, 10), 0u);
    EXPECT_EQ(ComputeCrc32(abc.data(), 0), 0u);
}
