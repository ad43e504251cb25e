/*
 * Checks that each accessor of CellMeasDef reads and writes the right bytes for each kind of
 * measurement. The fields share one raw block, and the kind decides where a field lies or whether
 * it exists at all. Tables of offsets by kind drive the tests, which build the expected bytes with
 * PutInt, independently of the accessors, and compare. Further tests cover the typed blocks and
 * the stored form.
 */
#include "model/CellMeasDef.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>

namespace {

// Writes the lowest byte first whatever the byte order of the host, so 0x01020304 becomes 04 03 02
// 01. The cast to unsigned keeps the shifts well defined for negative values.
void PutInt(CellMeasDef& def, int offset, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        def.block[offset + i] = static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// One accessor: where the field lies by kind (block offsets) and the value a
// getter gives for kinds without it.
struct Accessor {
    const char* name;
    std::map<int, int> offsets;
    std::function<int32_t(const CellMeasDef&)> get;  // null for setter-only fields
    std::function<void(CellMeasDef&, int32_t)> set;
    int32_t absent;
};

// Floats travel as their bit patterns so one table serves ints and floats.
float AsFloat(int32_t bits) { return std::bit_cast<float>(bits); }
int32_t AsBits(float v) { return std::bit_cast<int32_t>(v); }

// The three channel entries differ by kind. Kinds 5, 12, 17 and 18 have a second channel at offset
// 4 and no third, while the others listed keep one channel and return it for every index. The
// averaging type is the only field whose value for kinds without it is 1 instead of 0.
std::vector<Accessor> Accessors()
{
    return {
        {"FreqMax", {{1, 20}, {7, 24}, {9, 12}, {12, 12}},
         [](const CellMeasDef& d) { return AsBits(d.GetFreqMax()); },
         [](CellMeasDef& d, int32_t v) { d.SetFreqMax(AsFloat(v)); }, AsBits(0.0f)},
        {"FreqMin", {{1, 16}, {7, 20}, {9, 8}}, nullptr,
         [](CellMeasDef& d, int32_t v) { d.SetFreqMin(AsFloat(v)); }, 0},
        {"EnvFilterHigh", {{2, 20}, {8, 28}, {10, 8}},
         [](const CellMeasDef& d) { return AsBits(d.GetEnvFilterHigh()); },
         [](CellMeasDef& d, int32_t v) { d.SetEnvFilterHigh(AsFloat(v)); }, AsBits(0.0f)},
        {"EnvFilterLow", {{2, 16}, {8, 24}, {10, 4}},
         [](const CellMeasDef& d) { return AsBits(d.GetEnvFilterLow()); },
         [](CellMeasDef& d, int32_t v) { d.SetEnvFilterLow(AsFloat(v)); }, AsBits(0.0f)},
        {"Channel(0)",
         {{1, 4}, {2, 4}, {4, 0}, {5, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0},
          {17, 0}, {18, 0}},
         [](const CellMeasDef& d) { return d.GetChannel(0); },
         [](CellMeasDef& d, int32_t v) { d.SetChannel(v, 0); }, 0},
        {"Channel(1)",
         {{1, 4}, {2, 4}, {4, 0}, {5, 4}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {12, 4}, {13, 0}, {14, 0}, {15, 0},
          {17, 4}, {18, 4}},
         [](const CellMeasDef& d) { return d.GetChannel(1); },
         [](CellMeasDef& d, int32_t v) { d.SetChannel(v, 1); }, 0},
        {"Channel(2)", {{1, 4}, {2, 4}, {4, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {13, 0}, {14, 0}, {15, 0}},
         [](const CellMeasDef& d) { return d.GetChannel(2); },
         [](CellMeasDef& d, int32_t v) { d.SetChannel(v, 2); }, 0},
        {"Duration", {{1, 24}, {2, 24}, {5, 20}, {9, 16}, {10, 12}, {12, 16}, {15, 48}},
         [](const CellMeasDef& d) { return AsBits(d.GetDuration()); },
         [](CellMeasDef& d, int32_t v) { d.SetDuration(AsFloat(v)); }, AsBits(0.0f)},
        {"FftWindow", {{7, 64}, {8, 68}}, nullptr, [](CellMeasDef& d, int32_t v) { d.SetFftWindow(v); }, 0},
        {"Averages",
         {{1, 8}, {2, 8}, {4, 4}, {5, 8}, {6, 0}, {7, 4}, {8, 4}, {9, 4}, {11, 4}, {12, 8}, {13, 4}, {17, 8},
          {18, 8}},
         [](const CellMeasDef& d) { return d.GetAverages(); },
         [](CellMeasDef& d, int32_t v) { d.SetAverages(v); }, 0},
        {"AveragingType",
         {{1, 12}, {2, 12}, {4, 8}, {5, 12}, {6, 4}, {7, 8}, {8, 8}, {13, 8}, {14, 44}, {17, 12}},
         [](const CellMeasDef& d) { return d.GetAveragingType(); },
         [](CellMeasDef& d, int32_t v) { d.SetAveragingType(v); }, 1},
    };
}

TEST(CellMeasDefAccessors, GettersReadTheFieldOfTheStoredKind)
{
    for (const Accessor& a : Accessors()) {
        if (!a.get)
            continue;
        // The range goes beyond the kinds in the tables on both sides, so ids without any of the
        // fields are tried too.
        for (int kind = 0; kind <= 21; ++kind) {
            CellMeasDef def;
            def.kind = kind;
            def.block.fill(0x41);  // no field of another kind may leak through
            // Adding the kind to the bit pattern gives each kind its own value, which is still an
            // ordinary float and passes unchanged through the float getters.
            const int32_t value = AsBits(1234.5f) + kind;
            const auto it = a.offsets.find(kind);
            if (it != a.offsets.end())
                PutInt(def, it->second, value);
            EXPECT_EQ(a.get(def), it != a.offsets.end() ? value : a.absent) << a.name << " kind " << kind;
        }
    }
}

// Whole stored forms are compared, not just the field, so a write to a wrong place or to a kind
// without the field shows up.
TEST(CellMeasDefAccessors, SettersWriteOnlyTheFieldOfTheStoredKind)
{
    for (const Accessor& a : Accessors()) {
        for (int kind = 0; kind <= 21; ++kind) {
            CellMeasDef def;
            def.kind = kind;
            // Four different bytes, so a wrong byte order cannot go unnoticed.
            const int32_t value = 0x01020304 + kind;
            a.set(def, value);
            CellMeasDef expected;
            expected.kind = kind;
            const auto it = a.offsets.find(kind);
            if (it != a.offsets.end())
                PutInt(expected, it->second, value);
            EXPECT_EQ(def.ToBytes(), expected.ToBytes()) << a.name << " kind " << kind;
        }
    }
}

// Kinds 0, 16 and 18 to 21 have no unit: setting one changes nothing, and reading gives the empty
// unit.
TEST(CellMeasDefAccessors, UnitOfEveryKind)
{
    const std::map<int, int> offsets = {{1, 28},  {2, 28},  {3, 0},   {4, 12},  {5, 24},  {6, 8},
                                        {7, 28},  {8, 32},  {9, 20},  {10, 16}, {11, 12}, {12, 20},
                                        {13, 16}, {14, 4},  {15, 4},  {17, 16}};
    UnitDesc unit;
    // A user unit has a text and a code page besides row and prefix, so the round trip covers
    // these as well.
    unit.SetUserUnit("kgf", 1250);
    for (int kind = 0; kind <= 21; ++kind) {
        CellMeasDef def;
        def.kind = kind;
        def.SetUnit(unit);
        CellMeasDef expected;
        expected.kind = kind;
        const auto it = offsets.find(kind);
        if (it != offsets.end())
            unit.WriteTo(expected.block.data() + it->second);
        EXPECT_EQ(def.ToBytes(), expected.ToBytes()) << "kind " << kind;

        const UnitDesc back = def.GetUnit();
        if (it != offsets.end())
            EXPECT_EQ(back.ToBytes(), unit.ToBytes()) << "kind " << kind;
        else
            EXPECT_EQ(back.ToBytes(), EmptyUnitDesc().ToBytes()) << "kind " << kind;
    }
}

// An orbit has exactly two channels, so index 2 gives 0. A time block has no averaging type and
// reports 1, the value used for kinds without one.
TEST(CellMeasDefAccessors, EdgeCasesOfTheKinds)
{
    CellMeasDef orbit;
    WriteMeasBlock(MeasOrbit{3, 4, 1, 500.0f, 2.0f, UnitDesc(UR_Meter, UP_Micro)}, orbit);
    EXPECT_EQ(orbit.GetChannel(0), 3);
    EXPECT_EQ(orbit.GetChannel(1), 4);
    EXPECT_EQ(orbit.GetChannel(2), 0);

    CellMeasDef order;
    order.kind = DCK_Order;
    order.SetChannel(5, 0);
    EXPECT_EQ(order.GetIntAt(0), 5);
    EXPECT_EQ(order.GetChannel(0), 5);

    CellMeasDef time;
    WriteMeasBlock(MeasTime{}, time);
    EXPECT_EQ(time.GetAveragingType(), 1);
}

// Fields follow each other without padding. The double at 12 is not aligned to 8 bytes and ends at
// 19, so the next integer lies at 20.
TEST(CellMeasDefBlocks, FieldsAreStoredAtTheirOffsets)
{
    CellMeasDef def;
    MeasPhaseShift shift;
    shift.channel1 = 1;
    shift.channel2 = 2;
    shift.averages = 8;
    shift.frequency = 49.75;
    shift.resolution = 3;
    WriteMeasBlock(shift, def);
    EXPECT_EQ(def.kind, DCK_PhaseShift);
    EXPECT_EQ(def.GetIntAt(8), 8);
    EXPECT_EQ(def.GetDoubleAt(12), 49.75);
    EXPECT_EQ(def.GetIntAt(20), 3);
    EXPECT_EQ(def.GetIntAt(24), 0);

    CellMeasDef record;
    MeasRecord rec;
    // Each flag takes one byte, so the eight of them fill offsets 0 to 7 and the duration follows
    // at 8.
    rec.inputFlags = {1, 0, 1, 1, 0, 0, 0, 1};
    rec.duration = 12.5f;
    rec.samplingFrequency = 65536;
    WriteMeasBlock(rec, record);
    EXPECT_EQ(record.block[0], 1);
    EXPECT_EQ(record.block[3], 1);
    EXPECT_EQ(record.block[7], 1);
    EXPECT_EQ(record.GetFloatAt(8), 12.5f);
    EXPECT_EQ(record.GetIntAt(12), 65536);

    // A cell reads its own kind's block whatever the stored kind id says.
    record.kind = 0;
    const MeasRecord back = ReadMeasBlock<MeasRecord>(record);
    EXPECT_EQ(back.inputFlags, rec.inputFlags);
    EXPECT_EQ(back.duration, 12.5f);
    EXPECT_EQ(back.samplingFrequency, 65536);
}

// The stored form is 2052 bytes, the 4 bytes of the kind followed by the block of 2048. FromBytes
// accepts no other length.
TEST(CellMeasDefBlocks, StoredFormRoundTripAndSizeCheck)
{
    CellMeasDef def;
    QString name;
    ASSERT_TRUE(GetCellMeasDefPreset(3, def, name));
    const QByteArray bytes = def.ToBytes();
    ASSERT_EQ(bytes.size(), CellMeasDef::kStoredSize);

    CellMeasDef back;
    ASSERT_TRUE(back.FromBytes(bytes));
    EXPECT_EQ(back.ToBytes(), bytes);
    EXPECT_EQ(back.kind, DCK_Wideband);

    // Includes the block without its kind and one byte too few or too many. A rejected input must
    // leave the earlier content as it was.
    for (int size : {0, 2048, 2051, 2053}) {
        EXPECT_FALSE(back.FromBytes(QByteArray(size, '\x7F'))) << size;
        EXPECT_EQ(back.ToBytes(), bytes);
    }

    // Four bytes from here would run two past the end, so the read gives 0.
    EXPECT_EQ(def.GetIntAt(CellMeasDef::kBlockSize - 2), 0);  // outside the block
    // In the stored form this offset would land on the kind, which lies just before the block. The
    // write is ignored.
    def.SetIntAt(-4, 9);
    EXPECT_EQ(def.ToBytes(), bytes);
}

} // namespace
