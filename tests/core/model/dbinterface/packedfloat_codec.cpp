/*
 * Checks the packed float codec, the part list container and the item packers that build on both.
 * Encoding maps each value to a code within a range m to M, after an optional root that spends
 * more codes on small values; decoding reverses this with a power. The item packers store a count,
 * one or two such streams and the status bytes as parts of one block, and the unpackers accept
 * that form or plain raw records. Helpers lay out streams and parts by hand, so damaged input can
 * be described byte by byte. The crest tests change a global setting, which their fixture
 * restores.
 */
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first whatever the host's own byte order: 0x40800000, the bits of 4.0f,
// becomes 00 00 80 40. Negative counts pass through the unsigned cast with their bits intact, so
// -1 becomes four FF bytes.
void AppendU32(Bytes& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(std::uint8_t(v >> (8 * k)));
}

// A KPF0 stream written by hand: header words, then the bit-stream bytes.
Bytes Stream(float m, float M, std::int32_t n, const Bytes& bits)
{
    Bytes out = {'K', 'P', 'F', '0'};
    AppendU32(out, std::bit_cast<std::uint32_t>(m));
    AppendU32(out, std::bit_cast<std::uint32_t>(M));
    AppendU32(out, std::uint32_t(n));
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
// caller goes on with whatever stream there is, so it should check the size before indexing.
Bytes Encode(const std::vector<float>& values, int exponent)
{
    Bytes stream;
    EXPECT_TRUE(EncodePackedFloats(values.data(), int(values.size()), exponent, stream));
    return stream;
}

std::vector<float> Decode(const Bytes& stream)
{
    std::vector<float> values;
    QString error;
    EXPECT_TRUE(DecodePackedFloats(stream.data(), std::uint32_t(stream.size()), values, &error)) << error.toStdString();
    return values;
}

// Skips the 16 header bytes (magic, m, M, count) and the nibble byte. The stream must hold at
// least 17 bytes, and one byte equals one code only at width 8.
Bytes Codes(const Bytes& stream)
{
    return Bytes(stream.begin() + 17, stream.end());
}

// Packs by the container's own code, so the payloads of the later tests have correct lengths and
// only the content of the parts is at fault.
Bytes PartList(const std::vector<Bytes>& parts)
{
    BlobPartList list;
    for (const Bytes& p : parts)
        list.Add(p);
    return list.Pack();
}

Bytes CountPart(std::int32_t n)
{
    Bytes out;
    AppendU32(out, std::uint32_t(n));
    return out;
}

} // namespace

TEST(PackedFloat, WorkedExamples)
{
    struct Case {
        std::vector<float> values;
        int exponent;
        std::uint8_t nibbles;
        Bytes codes;
        std::vector<float> decoded;
    };
    // The nibble byte holds width - 1 in its low half and exponent - 1 in its high half: 0x77 is
    // width 8 with exponent 8. In the first row 1/4 * 255 = 63.75 rounds to 64 and comes back as
    // 64/255 * 4 = 1.0039216. With exponent 8 the root of 1/4 is about 0.841, which gives code 214
    // (0xD6) and comes back as 0.9841216.
    const std::vector<Case> cases = {
        {{0.0f, 1.0f, 4.0f}, 1, 0x07, {0x00, 0x40, 0xFF}, {0.0f, 1.0039216f, 4.0f}},
        {{0.0f, 1.0f, 4.0f}, 8, 0x77, {0x00, 0xD6, 0xFF}, {0.0f, 0.9841216f, 4.0f}},
        {{-2.0f, 0.0f, 4.0f}, 1, 0x07, {0, 128, 255}, {-2.0f, -0.0f, 4.0f}},
        // 1/256 and 5/256 of m times 128 are 0.5 and 2.5: half away from zero;
        // codes 127 and 125 come back as 1/128 and 3/128 of m.
        {{-256.0f, -1.0f, -5.0f, 0.0f}, 1, 0x07, {0, 127, 125, 128}, {-256.0f, -2.0f, -6.0f, -0.0f}},
        // all negative up to 0: zeros code as 128 and come back as zero
        {{-4.0f, -1.0f, 0.0f}, 1, 0x07, {0, 96, 128}, {-4.0f, -1.0f, -0.0f}},
        // 2/3 of M: (2/3)^(1/2) * 127 = 103.69 -> 128 + 104; back (104/127)^2 * 3
        {{-1.0f, 2.0f, 3.0f}, 2, 0x17, {0, 232, 255}, {-1.0f, 2.0117803f, 3.0f}},
        {{0.0f, 0.0f, 0.0f}, 1, 0x07, {0, 0, 0}, {0.0f, 0.0f, 0.0f}},
        {{}, 16, 0xF7, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.size() << " values, exponent " << c.exponent);
        const Bytes stream = Encode(c.values, c.exponent);
        // An assertion, since the next line reads byte 16. With no values the stream is exactly 17
        // bytes long.
        ASSERT_EQ(stream.size(), 17 + c.values.size());
        EXPECT_EQ(stream[16], c.nibbles);
        EXPECT_EQ(Codes(stream), c.codes);
        const std::vector<float> back = Decode(stream);
        ASSERT_EQ(back.size(), c.decoded.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_FLOAT_EQ(back[i], c.decoded[i]) << i;
            // Compared separately because -0.0f equals 0.0f: when m is negative, the zero code 128
            // decodes to negative zero.
            EXPECT_EQ(std::signbit(back[i]), std::signbit(c.decoded[i])) << i;
        }
    }
}

// Fixes the whole layout and not only the codes, so that encoder and decoder cannot drift together
// to another format and still agree with each other.
TEST(PackedFloat, StreamBytesOfWorkedExample)
{
    const Bytes expected = {'K', 'P', 'F', '0', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40,
                            0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x40, 0xFF};
    EXPECT_EQ(Encode({0.0f, 1.0f, 4.0f}, 1), expected);
}

// With m at 0 the codes run from 0 to 255 over M. With a negative m, 128 stands for zero, negative
// values go down from there to 0 and positive ones up to 255. Values outside the range are held at
// its ends, and NaN gives 0.
TEST(PackedFloat, QuantiseEdgeValues)
{
    struct Case { double v, m, M; int exponent; int code; };
    const std::vector<Case> cases = {
        {0.0, 0.0, 0.0, 1, 0},      // empty range
        {0.0, -3.0, 0.0, 1, 128},   // M 0: only zero can be non-negative
        {-3.0, -3.0, 0.0, 8, 0},
        {5.0, 0.0, 5.0, 8, 255},
        {1.0, 0.0, 510.0, 1, 1},    // 1/510 * 255 is exactly 0.5 in single precision
        {127.5, 0.0, 255.0, 1, 128}, // exactly half way: away from zero
        {7.0, 0.0, 5.0, 1, 255},    // above the range
        {-1.0, 0.0, 2.0, 1, 0},     // below it
        {std::numeric_limits<double>::infinity(), 0.0, 1.0, 1, 255},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " in [" << c.m << ", " << c.M << "]");
        EXPECT_EQ(QuantisePackedFloat(c.v, c.m, c.M, c.exponent), c.code);
    }
}

TEST(PackedFloat, EighthRootCodesFollowThePowerLawAtEveryCodeBoundary)
{
    // Values at and around each boundary between two codes, where another root
    // rounded differently would give the neighbouring code.
    struct Range { double m, M; float scale; int limit; int base; double sign; };
    // Each row covers one branch of the code scale: 255 steps up from 0, 127 steps up from 128 and
    // 128 steps down from 128. Together that is 510 boundaries, each tried with five values.
    const Range ranges[] = {{0.0, 3.0, 255.0f, 255, 0, 1.0}, {-2.0, 5.0, 127.0f, 127, 128, 1.0},
                            {-2.0, 5.0, 128.0f, 128, 128, -1.0}};
    for (const Range& r : ranges) {
        // Dividing by the end on the same side of zero keeps v / end positive, also for negative
        // values.
        const double end = r.sign > 0 ? r.M : r.m;
        for (int code = 0; code < r.limit; ++code) {
            // The value whose root lies half way between two codes. For the first range and code
            // 127 it is 3 * (127.5 / 255)^8 = 3/256; its root 0.5 times 255 is 127.5, which rounds
            // up to 128.
            const double boundary = end * std::pow((code + 0.5) / r.limit, 8.0);
            for (const double step : {-4.0, -1.0, 0.0, 1.0, 4.0}) {
                const double v = boundary * (1.0 + step * std::numeric_limits<double>::epsilon());
                // The rounding order matters: the power is taken in double, narrowed to float and
                // scaled in float before 0.5 is added in double. Scaling in double could move a
                // boundary value to the neighbouring code.
                const float root = static_cast<float>(std::pow(v / end, 1.0 / 8.0));
                const int expected = std::clamp(int(std::floor(double(root * r.scale) + 0.5)), 0, r.limit);
                SCOPED_TRACE(testing::Message() << "v " << v << " in [" << r.m << ", " << r.M << "]");
                // On the negative side a larger magnitude means a smaller code, so the step count
                // is subtracted from 128.
                EXPECT_EQ(QuantisePackedFloat(v, r.m, r.M, 8), r.base + (r.sign > 0 ? expected : -expected));
            }
        }
    }
}

// The tests' encoder output is always 8 bits wide, so other widths need streams built by hand.
// Codes fill each byte from its lowest bit: 0b00111000 at width 2 reads as 0, 2, 3, and the top
// two bits are padding.
TEST(PackedFloat, DecodesOtherWidths)
{
    struct Case { const char* name; Bytes stream; std::vector<float> values; };
    const std::vector<Case> cases = {
        // width 4: codes 1, 15, 7 packed two to a byte, low nibble first
        {"width 4", Stream(0.0f, 15.0f, 3, {0x03, 0xF1, 0x07}), {1.0f, 15.0f, 7.0f}},
        // width 12: 0xABC and 0x123 share the middle byte
        {"width 12", Stream(0.0f, 4095.0f, 2, {0x0B, 0xBC, 0x3A, 0x12}), {2748.0f, 291.0f}},
        // width 1 with a negative minimum: code 0 is m, code 1 is zero
        {"width 1", Stream(-2.0f, 5.0f, 2, {0x00, 0x02}), {-2.0f, -0.0f}},
        // width 2, m < 0: h = 2, code 3 is above h: (3 - 2) / 1 of M
        {"width 2", Stream(-2.0f, 5.0f, 3, {0x01, 0b00111000}), {-2.0f, -0.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This comparison does not tell -0.0f from 0.0f; the worked examples check the sign of
        // zero.
        EXPECT_EQ(Decode(c.stream), c.values);
    }
}

// Streams are copied into blocks of their exact length, so a read past the end
// shows up under the address sanitizer.
TEST(PackedFloat, DecodeRefusesDamagedStreams)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Twenty bytes: 16 of header, the nibble byte and three codes. The cut at 14 therefore falls
    // inside the count word, and the cut at 16 falls just before the nibble byte.
    const Bytes good = Encode({1.0f, 2.0f, 3.0f}, 1);
    Bytes badMagic = good;
    badMagic[3] = '1';
    struct Case { const char* name; Bytes stream; const char* error; };
    const std::vector<Case> cases = {
        {"bad magic", badMagic, "the input does not begin with correct magic bytes"},
        {"three bytes", Bytes{'K', 'P', 'F'}, "the input does not begin with correct magic bytes"},
        {"cut in the count", Bytes(good.begin(), good.begin() + 14), "could not read 32-bit int: not enough bytes"},
        {"no nibble byte", Bytes(good.begin(), good.begin() + 16), "could not read bits: not enough bytes"},
        {"one code missing", Bytes(good.begin(), good.end() - 1), "could not read bits: not enough bytes"},
        {"count far beyond the data", Stream(0.0f, 1.0f, 0x7FFFFFFF, {0x07, 0x00}),
         "could not read bits: not enough bytes"},
        {"negative count", Stream(0.0f, 1.0f, -1, {0x07}), "the count is invalid"},
        {"infinite minimum", Stream(-inf, 1.0f, 1, {0x07, 0x00}), "the minimum is invalid"},
        {"NaN maximum", Stream(0.0f, nan, 1, {0x07, 0x00}), "the minimum is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes exact(c.stream);
        // Holds a value beforehand, so the later check for emptiness proves that a refused stream
        // clears the output.
        std::vector<float> values = {9.0f};
        QString error;
        EXPECT_FALSE(DecodePackedFloats(exact.data(), std::uint32_t(exact.size()), values, &error));
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_TRUE(values.empty());
    }
}

TEST(BlobPartList, PackAndUnpack)
{
    const std::vector<Bytes> parts = {{1, 2, 3, 4}, {}, {9}};
    const Bytes block = PartList(parts);
    // A part count, then for each part its length and its bytes, all words low byte first. The
    // empty part still takes its length word, so the block has 4 + 8 + 4 + 5 = 21 bytes.
    const Bytes expected = {3, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 9};
    EXPECT_EQ(block, expected);

    BlobPartList list;
    // An existing part must be replaced by Unpack, not kept in front of the new ones.
    list.Add({7});
    ASSERT_TRUE(list.Unpack(block.data(), std::uint32_t(block.size())));
    EXPECT_EQ(list.Parts(), parts);

    struct Case { const char* name; Bytes block; };
    Bytes negativeLength = block;
    // Byte 7 is the top byte of the first length word; setting its high bit makes the length
    // negative when read as a signed number.
    negativeLength[7] = 0x80;
    const std::vector<Case> bad = {
        {"under four bytes", {3, 0, 0}},
        {"last part cut", Bytes(block.begin(), block.end() - 1)},
        {"length word cut", Bytes(block.begin(), block.begin() + 14)},
        {"part claims more than the block", {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 2}},
        {"negative length", negativeLength},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        const Bytes exact(c.block);
        EXPECT_FALSE(list.Unpack(exact.data(), std::uint32_t(exact.size())));
    }
}

// The exponents are read back from the high half of each stream's nibble byte, which stores
// exponent - 1. Pair items give four parts in a fixed order: count, first values, second values,
// status bytes.
TEST(PackedItems, PackersUseTheirExponents)
{
    using PairPacker = bool (*)(const PairItem*, int, Bytes&, int&);
    struct Case { const char* name; PairPacker pack; int first; int second; };
    const std::vector<Case> cases = {
        {"spectrum with phase", PackSpectrumPhaseItems, 8, 1},
        {"KRYL", PackKRYLItems, 8, 8},
        {"orbit", PackOrbitItems, 1, 1},
    };
    const std::vector<PairItem> items = {{1.0f, -1.0f, 3}, {4.0f, 2.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block;
        // Not a form used by these tests, so the packer has to set it.
        int form = -1;
        ASSERT_TRUE(c.pack(items.data(), int(items.size()), block, form));
        EXPECT_EQ(form, kDynFormPartList);
        BlobPartList list;
        ASSERT_TRUE(list.Unpack(block.data(), std::uint32_t(block.size())));
        ASSERT_EQ(list.Parts().size(), 4u);
        EXPECT_EQ(list.Parts()[0], CountPart(2));
        EXPECT_EQ(list.Parts()[1][16] >> 4, c.first - 1);
        EXPECT_EQ(list.Parts()[2][16] >> 4, c.second - 1);
        EXPECT_EQ(list.Parts()[3], (Bytes{3, 4}));
    }

    Bytes block;
    int form = -1;
    const std::vector<ValueItem> lines = {{1.0f, 0}, {4.0f, 5}};
    ASSERT_TRUE(PackSpectrumItems(lines.data(), 2, block, form));
    BlobPartList list;
    ASSERT_TRUE(list.Unpack(block.data(), std::uint32_t(block.size())));
    ASSERT_EQ(list.Parts().size(), 3u);
    // 7 stands for exponent 8, the same as for the first values of the spectrum with phase.
    EXPECT_EQ(list.Parts()[1][16] >> 4, 7);
    EXPECT_EQ(list.Parts()[2], (Bytes{0, 5}));
}

// CompressCrest belongs to the global user settings, so the fixture puts the old value back after
// each test and later tests are not affected by the last threshold.
class PackTimeItemsTest : public testing::Test
{
protected:
    void SetUp() override { m_saved = GetUserSettings().CompressCrest; }
    void TearDown() override { GetUserSettings().CompressCrest = m_saved; }

    // One peak p among n samples has an rms of |p| / sqrt(n), so its crest factor is sqrt(n)
    // whatever the height: 8 zeros give exactly 3 and 9 zeros about 3.16.
    static std::vector<ValueItem> Spike(float peak, int zeros)
    {
        std::vector<ValueItem> items(1 + zeros);
        items[0].Value = peak;
        return items;
    }

private:
    float m_saved = 0.0f;
};

TEST_F(PackTimeItemsTest, CrestThresholdChoosesTheExponent)
{
    EXPECT_FALSE(DynCompress.load());
    struct Case { const char* name; std::vector<ValueItem> items; float threshold; int exponent; };
    // Exponent 8 is chosen only when the crest is strictly above the threshold, so 3 against 3
    // stays at 1. The samples 1, 0, -1, 0 have an rms of 0.707 and a crest of 1.41, which is above
    // 1. No samples at all give exponent 1 even under a threshold of -1.
    const std::vector<Case> cases = {
        {"crest exactly 3 (rms 1)", Spike(3.0f, 8), 3.0f, 1},
        {"crest 3.16", Spike(3.0f, 9), 3.0f, 8},
        {"negative peak, crest 3.16", Spike(-3.0f, 9), 3.0f, 8},
        {"crest 3.16 under threshold 4", Spike(3.0f, 9), 4.0f, 1},
        {"sine-like, crest 1.41", {{1.0f, 0}, {0.0f, 0}, {-1.0f, 0}, {0.0f, 0}}, 1.0f, 8},
        {"all zeros: rms 0 gives crest 0", Spike(0.0f, 4), -1.0f, 8},
        {"all zeros under threshold 0", Spike(0.0f, 4), 0.0f, 1},
        {"no samples", {}, -1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetUserSettings().CompressCrest = c.threshold;
        Bytes block;
        int form = -1;
        ASSERT_TRUE(PackTimeItems(c.items.data(), int(c.items.size()), block, form));
        EXPECT_EQ(form, kDynFormPartList);
        BlobPartList list;
        ASSERT_TRUE(list.Unpack(block.data(), std::uint32_t(block.size())));
        ASSERT_EQ(list.Parts().size(), 3u);
        // Guards the next access: even a stream without values has its nibble byte at index 16.
        ASSERT_GE(list.Parts()[1].size(), 17u);
        // The shift binds tighter than the bitwise or, so exponent 8 gives 7 | 0x70 = 0x77 and
        // exponent 1 gives 0x07.
        EXPECT_EQ(list.Parts()[1][16], std::uint8_t(7 | (c.exponent - 1) << 4));
    }
}

// Packed values come back only as near as their codes allow, while raw records come back exactly.
// Status bytes are unchanged in both forms.
TEST(PackedItems, UnpackBothForms)
{
    const std::vector<ValueItem> lines = {{0.0f, 1}, {1.0f, 2}, {4.0f, 3}};
    Bytes packed;
    int form = -1;
    ASSERT_TRUE(PackSpectrumItems(lines.data(), 3, packed, form));
    std::vector<ValueItem> items;
    ASSERT_TRUE(UnpackValueItems(form, packed.data(), std::uint32_t(packed.size()), items));
    ASSERT_EQ(items.size(), 3u);
    const float expected[] = {0.0f, 0.9841216f, 4.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(items[i].Value, expected[i]);
        EXPECT_EQ(items[i].Status, lines[i].Status);
    }

    const Bytes raw = ValueItemsToRaw(lines.data(), 3);
    // Raw value records take 5 bytes, a float and its status byte, with no padding between them;
    // raw pairs take 9. The second record thus starts at byte 5 and begins with 1.0f, low byte
    // first.
    ASSERT_EQ(raw.size(), 15u);
    EXPECT_EQ(Bytes(raw.begin() + 5, raw.begin() + 10), (Bytes{0x00, 0x00, 0x80, 0x3F, 2}));
    ASSERT_TRUE(UnpackValueItems(kDynFormRaw, raw.data(), 15, items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Value, 4.0f);
    EXPECT_EQ(items[2].Status, 3);

    const std::vector<PairItem> points = {{-1.5f, 2.25f, 7}, {3.0f, -4.0f, 8}};
    const Bytes rawPairs = PairItemsToRaw(points.data(), 2);
    ASSERT_EQ(rawPairs.size(), 18u);
    std::vector<PairItem> pairs;
    ASSERT_TRUE(UnpackPairItems(kDynFormRaw, rawPairs.data(), 18, pairs));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].Value1, 3.0f);
    EXPECT_EQ(pairs[1].Value2, -4.0f);
    EXPECT_EQ(pairs[1].Status, 8);

    // Orbit extremes come back exactly (codes 0 and 255).
    ASSERT_TRUE(PackOrbitItems(points.data(), 2, packed, form));
    ASSERT_TRUE(UnpackPairItems(form, packed.data(), std::uint32_t(packed.size()), pairs));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].Value1, -1.5f);
    EXPECT_EQ(pairs[1].Value1, 3.0f);
    EXPECT_EQ(pairs[0].Value2, 2.25f);
    EXPECT_EQ(pairs[1].Value2, -4.0f);
    EXPECT_EQ(pairs[0].Status, 7);
}

// Wrapping is done on unpacking: -90 and 720 are the ends of the packed range and survive exactly,
// then turn into 270 and 0. The middle phase 90 is coded as 16 of 127 steps, comes back as about
// 90.7 and is not compared.
TEST(PackedItems, PackedPhasesAreBroughtIntoOneTurn)
{
    const std::vector<PairItem> lines = {{1.0f, -90.0f, 0}, {2.0f, 720.0f, 0}, {3.0f, 90.0f, 0}};
    Bytes packed;
    int form = -1;
    ASSERT_TRUE(PackSpectrumPhaseItems(lines.data(), 3, packed, form));
    std::vector<PairItem> items;
    ASSERT_TRUE(UnpackSpectrumPhaseItems(form, packed.data(), std::uint32_t(packed.size()), items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FLOAT_EQ(items[0].Value2, 270.0f);
    EXPECT_FLOAT_EQ(items[1].Value2, 0.0f);

    // The same phases stored raw stay as stored; UnpackPairItems keeps them too.
    const Bytes raw = PairItemsToRaw(lines.data(), 3);
    ASSERT_TRUE(UnpackSpectrumPhaseItems(kDynFormRaw, raw.data(), std::uint32_t(raw.size()), items));
    EXPECT_EQ(items[0].Value2, -90.0f);
    // Reads the same packed block as above, so the stored phase is still -90 and only the phase
    // unpacker changes it.
    ASSERT_TRUE(UnpackPairItems(form, packed.data(), std::uint32_t(packed.size()), items));
    EXPECT_FLOAT_EQ(items[0].Value2, -90.0f);
}

TEST(PackedItems, MalformedPayloadsFail)
{
    const Bytes values3 = Encode({1.0f, 2.0f, 3.0f}, 8);
    const Bytes values2 = Encode({1.0f, 2.0f}, 8);
    const Bytes status3 = {0, 0, 0};
    struct Case { const char* name; int form; Bytes payload; bool pairs; };
    // Each row breaks one rule: record size, form, number of parts, or agreement between the count
    // part, the stream counts and the status length. The cut part list announces a first part of 4
    // bytes but holds only one.
    const std::vector<Case> cases = {
        {"raw length not a multiple of 5", kDynFormRaw, Bytes(12, 0), false},
        {"raw length not a multiple of 9", kDynFormRaw, Bytes(10, 0), true},
        {"unknown form", 2, PartList({CountPart(3), values3, status3}), false},
        {"four parts for value items", kDynFormPartList, PartList({CountPart(3), values3, values3, status3}), false},
        {"three parts for pair items", kDynFormPartList, PartList({CountPart(3), values3, status3}), true},
        {"stream count differs from n", kDynFormPartList, PartList({CountPart(3), values2, status3}), false},
        {"second stream count differs", kDynFormPartList, PartList({CountPart(3), values3, values2, status3}), true},
        {"status part too short", kDynFormPartList, PartList({CountPart(3), values3, Bytes{0, 0}}), false},
        {"count part of 8 bytes", kDynFormPartList, PartList({Bytes(8, 0), values3, status3}), false},
        {"negative n", kDynFormPartList, PartList({CountPart(-3), values3, status3}), false},
        {"part list cut short", kDynFormPartList, Bytes{3, 0, 0, 0, 4, 0, 0, 0, 3}, false},
        {"damaged stream", kDynFormPartList, PartList({CountPart(3), Bytes(values3.begin(), values3.end() - 1), status3}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the payload's size, so that a read past the end leaves the allocation
        // instead of landing in spare room.
        const Bytes exact(c.payload);
        QString error;
        if (c.pairs) {
            std::vector<PairItem> items;
            EXPECT_FALSE(UnpackPairItems(c.form, exact.data(), std::uint32_t(exact.size()), items, &error));
            EXPECT_TRUE(items.empty());
        } else {
            std::vector<ValueItem> items;
            EXPECT_FALSE(UnpackValueItems(c.form, exact.data(), std::uint32_t(exact.size()), items, &error));
            EXPECT_TRUE(items.empty());
        }
        // Every refusal has to come with a reason, whichever layer found it; the wording is left
        // open here.
        EXPECT_FALSE(error.isEmpty());
    }
}
