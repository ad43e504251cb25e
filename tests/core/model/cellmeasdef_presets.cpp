/*
 * Compares the ready-made measurement definitions byte by byte with forms put together by hand,
 * and checks their names. The Expected class writes numbers at fixed offsets, and one helper
 * function per kind of measurement fills in the fields its presets share, so each table row lists
 * only what differs. The remaining tests cover unknown preset numbers, reading a preset through
 * the accessors, and the noise bandwidth of windows.
 */
#include "model/CellMeasDef.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// Builds the expected 2052 stored bytes by hand; offsets are stored-form
// offsets (block offset + 4).
class Expected
{
public:
    // All bytes start at zero, so any field a helper does not set is expected to be zero in the
    // preset.
    explicit Expected(int32_t kind) : m_bytes(CellMeasDef::kStoredSize, '\0') { Int(0, kind); }

    Expected& Int(int offset, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Expected& Float(int offset, float v) { return Int(offset, std::bit_cast<int32_t>(v)); }
    // A unit takes up 36 bytes: three integers, the text from 12 to 31 and the code page at 32.
    // What follows it starts 36 further on, as in Spectrum, where the unit at 32 is followed by
    // the window at 68.
    Expected& Unit(int offset, int32_t row, int32_t prefix)
    {
        Int(offset, 36);
        Int(offset + 4, row);
        Int(offset + 8, prefix);
        return Int(offset + 32, 0);  // empty text, code page 0
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

Expected Wideband(int32_t detector, float fmin, float fmax, int32_t row, int32_t prefix)
{
    Expected e(1);
    e.Int(4, detector).Int(8, 0).Int(12, 1).Int(16, 1).Float(20, fmin).Float(24, fmax).Float(28, 1.0f);
    e.Unit(32, row, prefix);
    return e;
}

Expected Time(float fmin, float fmax, float duration, int32_t row, int32_t prefix)
{
    Expected e(9);
    e.Int(4, 0).Int(8, 1).Float(12, fmin).Float(16, fmax).Float(20, duration).Unit(24, row, prefix);
    return e;
}

// The window at 68 is block offset 64. Its value 2 is the Hanning window.
Expected Spectrum(int32_t averages, float fmin, float range, int32_t row, int32_t prefix)
{
    Expected e(7);
    e.Int(4, 0).Int(8, averages).Int(12, 1).Float(16, 0.0f).Int(20, 1600).Float(24, fmin).Float(28, range);
    e.Unit(32, row, prefix).Int(68, 2);
    return e;
}

Expected Speed()
{
    Expected e(6);
    e.Int(4, 1).Int(8, 1).Unit(12, 14, 4).Int(48, 0);
    return e;
}

// The expected numbers are written out instead of using the enum names, so a changed enum value,
// which would alter stored data, makes the test fail.
TEST(CellMeasDefPreset, BytesAndNamesOfEveryPreset)
{
    const int32_t mms = 5, milli = 5, g = 8, none = 4;
    struct Case {
        int preset;
        QString name;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {1, "Speed", Speed()},
        {2, "ISO RMS", Wideband(1, 10.0f, 1000.0f, mms, milli)},
        {3, "BEARING RMS", Wideband(1, 5000.0f, 25600.0f, g, none)},
        {4, "LBEARING RMS", Wideband(1, 500.0f, 25600.0f, g, none)},
        {5, "OVERALL RMS", Wideband(1, 0.0f, 25600.0f, g, none)},
        {6, "ISO 0-P", Wideband(2, 10.0f, 1000.0f, mms, milli)},
        {7, "BEARING 0-P", Wideband(2, 5000.0f, 25600.0f, g, none)},
        {8, "LBEARING 0-P", Wideband(2, 500.0f, 25600.0f, g, none)},
        {9, "OVERALL 0-P", Wideband(2, 0.0f, 25600.0f, g, none)},
        {10, "ISO TIME", Time(10.0f, 1000.0f, 1.0f, mms, milli)},
        {11, "BEARING TIME", Time(5000.0f, 25600.0f, 0.5f, g, none)},
        {12, "LBEARING TIME", Time(500.0f, 25600.0f, 0.5f, g, none)},
        {13, "OVERALL TIME", Time(0.0f, 25600.0f, 1.0f, g, none)},
        {14, "ISO SPEC", Spectrum(4, 10.0f, 1600.0f, mms, milli)},
        {15, "OVERALL SPEC", Spectrum(16, 0.0f, 25600.0f, g, none)},
    };
    for (const Case& c : cases) {
        CellMeasDef def;
        QString name;
        ASSERT_TRUE(GetCellMeasDefPreset(c.preset, def, name)) << c.preset;
        EXPECT_EQ(name, c.name);
        const QByteArray bytes = def.ToBytes();
        ASSERT_EQ(bytes.size(), 2052);
        // Comparing single bytes names the preset and the offset, and the assertion stops at the
        // first difference.
        for (int i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], c.expected.Bytes()[i]) << "preset " << c.preset << " byte " << i;
    }
}

// Tries the numbers next to the valid range of 1 to 15 and a negative one. Both outputs are filled
// beforehand to show that a failed call leaves them alone.
TEST(CellMeasDefPreset, UnknownPresetChangesNothing)
{
    for (int preset : {0, 16, -1}) {
        CellMeasDef def;
        def.kind = 3;
        def.block[10] = 0x5A;
        const QByteArray before = def.ToBytes();
        QString name = "keep";
        EXPECT_FALSE(GetCellMeasDefPreset(preset, def, name)) << preset;
        EXPECT_EQ(def.ToBytes(), before);
        EXPECT_EQ(name, "keep");
    }
}

TEST(CellMeasDefPreset, PresetsReadBackThroughTheAccessors)
{
    CellMeasDef def;
    QString name;
    ASSERT_TRUE(GetCellMeasDefPreset(14, def, name));
    const MeasSpec spectrum = ReadMeasBlock<MeasSpec>(def);
    EXPECT_EQ(spectrum.lines, 1600);
    EXPECT_EQ(spectrum.window, kFftWindowHanning);
    // The upper frequency is the stored range itself; the lower limit of 10 Hz is not added to it.
    EXPECT_EQ(def.GetFreqMax(), 1600.0f);
    EXPECT_EQ(def.GetAverages(), 4);
    EXPECT_TRUE(def.GetUnit().IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
}

// Only the Hanning window, 2, has a factor of 1.5. Other ids, including negative ones, give 1,
// which leaves a value unchanged when multiplied or divided by it.
TEST(CellMeasDefWindow, NoiseBandwidth)
{
    const std::vector<std::pair<int, double>> cases = {{2, 1.5}, {0, 1.0}, {1, 1.0}, {7, 1.0}, {-2, 1.0}};
    for (const auto& [window, bandwidth] : cases)
        EXPECT_EQ(GetWindowNoiseBandwidth(window), bandwidth) << window;
}

} // namespace
