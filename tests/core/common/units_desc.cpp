/*
 * Checks unit descriptors against fixed expected values: stored bytes, symbols, equality, legacy
 * codes, unit lists and the units chosen for display. Expected bytes are put together here by Le32
 * and ExpectedBytes, so ToBytes is not measured against itself. Lists of units are turned into
 * joined symbols by Texts, which checks order and count in one comparison. The display units are
 * shared state that outlives a test, so the tests that use them run in a fixture that puts the
 * defaults back.
 */
#include "common/Units.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds the bytes by shifting, so the result does not depend on the byte order of the machine:
// 1250 is 0x04E2 and gives E2 04 00 00. The cast to unsigned keeps the shift well defined for
// negative values.
QByteArray Le32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return b;
}

// The text has to fit in kTextSize bytes, because memcpy copies its whole length; the rest of the
// field stays zero, as the comparison needs every padding byte to match.
QByteArray ExpectedBytes(int32_t row, int32_t prefix, const char* text, int32_t codePage)
{
    QByteArray textField(UnitDesc::kTextSize, '\0');
    std::memcpy(textField.data(), text, std::strlen(text));
    // The leading number equals the length of the whole record: 4 + 4 + 4 + 20 + 4 = 36.
    return Le32(36) + Le32(row) + Le32(prefix) + textField + Le32(codePage);
}

TEST(UnitDescLayout, StoredFormIsThirtySixLittleEndianBytes)
{
    // The empty descriptor is not all zeros: its prefix is stored as 4, the value of UP_None.
    EXPECT_EQ(EmptyUnitDesc().ToBytes(), ExpectedBytes(0, 4, "", 0));
    EXPECT_EQ(UnitDesc(UR_MeterPerSec, UP_Milli).ToBytes(), ExpectedBytes(5, 5, "", 0));

    UnitDesc user;
    // SetUserUnit also sets row and prefix, which is why 1 and 4 are expected below although the
    // test passes neither.
    user.SetUserUnit("bar(g)", 1250);
    const QByteArray bytes = user.ToBytes();
    ASSERT_EQ(bytes.size(), 36);
    EXPECT_EQ(bytes, ExpectedBytes(1, 4, "bar(g)", 1250));

    UnitDesc back;
    ASSERT_TRUE(back.FromBytes(bytes));
    EXPECT_EQ(back.ToBytes(), bytes);
    EXPECT_TRUE(back.IsEqual(user));
}

TEST(UnitDescLayout, WrongSizedBlobIsRefusedAndLeavesTheDescriptor)
{
    UnitDesc unit(UR_G, UP_None);
    // 35 and 37 lie on both sides of the valid 36. The fill byte is 1, so even a partial copy
    // would change row or prefix and be noticed.
    for (int size : {0, 35, 37}) {
        EXPECT_FALSE(unit.FromBytes(QByteArray(size, '\x01'))) << size;
        EXPECT_EQ(unit.row, UR_G);
        EXPECT_EQ(unit.prefix, UP_None);
    }
}

TEST(UnitDescLayout, UserTextIsCutToNineteenBytes)
{
    UnitDesc user;
    // Of the 26 letters 19 are kept, "a" to "s"; the 20th byte of the field remains the
    // terminator.
    user.SetUserUnit("abcdefghijklmnopqrstuvwxyz", 0);
    EXPECT_EQ(user.UserText(), QByteArray("abcdefghijklmnopqrs"));
    EXPECT_EQ(user.text[19], '\0');
    EXPECT_EQ(user.row, UR_User);
    EXPECT_EQ(user.prefix, UP_None);
}

TEST(UnitDescText, SymbolsOfRowsAndPrefixes)
{
    struct Case {
        int row;
        int prefix;
        QString text;
    };
    // Prefix 9 shows as a blank before the symbol, where UP_None shows nothing. Rows outside the
    // table, above it or negative, give "not unit" instead of an index error.
    const std::vector<Case> cases = {
        {UR_MeterPerSec, UP_Milli, "mm/s"},
        {UR_Meter, UP_Micro, QString::fromUtf8("µm")},
        {UR_Pascal, UP_Kilo, "kPa"},
        {UR_Volt, UP_Milli, "mV"},
        {UR_Celsius, UP_None, QString::fromUtf8("°C")},
        {UR_Degree, UP_None, QString::fromUtf8("°")},
        {UR_Watt, UP_Mega, "MW"},
        {UR_Hz, 9, " Hz"},
        {40, UP_None, "not unit"},
        {-3, UP_None, "not unit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUnitText(UnitDesc(c.row, c.prefix)), c.text) << c.row << "/" << c.prefix;

    UnitDesc user;
    user.SetUserUnit("rev", 0);
    EXPECT_EQ(GetUnitText(user), "rev");
}

TEST(UnitDescText, OutOfTableRowBehavesAsNoUnit)
{
    // An unknown row or prefix falls back to neutral values, with 1.0 and not 0 as reference and
    // factor.
    const UnitDesc unit(40, UP_None);
    EXPECT_EQ(unit.GetQuantity(), UQ_None);
    EXPECT_DOUBLE_EQ(unit.GetDbReference(), 1.0);
    EXPECT_DOUBLE_EQ(GetUnitPrefixFactor(9), 1.0);
}

TEST(UnitDescCompare, Equality)
{
    UnitDesc userA;
    userA.SetUserUnit("rev", 1252);
    UnitDesc userB = userA;
    UnitDesc userOtherPage;
    userOtherPage.SetUserUnit("rev", 1250);
    UnitDesc userOtherText;
    userOtherText.SetUserUnit("revs", 1252);

    struct Case {
        UnitDesc a;
        UnitDesc b;
        bool equal;
    };
    // Equality covers row, prefix, user text and code page. Neither a shared symbol nor a shared
    // conversion factor makes two units equal.
    const std::vector<Case> cases = {
        {{UR_G, UP_None}, {UR_G, UP_None}, true},
        {{UR_G, UP_None}, {UR_Gram, UP_None}, false},  // same symbol, other row
        {{UR_RPS, UP_None}, {UR_CPS, UP_None}, false},  // equal factors, other rows
        {{UR_Meter, UP_Milli}, {UR_Meter, UP_Micro}, false},
        {userA, userB, true},
        {userA, userOtherPage, false},
        {userA, userOtherText, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.a.row << " " << c.b.row;
}

TEST(UnitDescProperties, DbReferenceAndSystem)
{
    EXPECT_DOUBLE_EQ(UnitDesc(UR_MeterPerSec, UP_Milli).GetDbReference(), 1e-06);
    EXPECT_DOUBLE_EQ(UnitDesc(UR_Pascal, UP_None).GetDbReference(), 2e-05);
    EXPECT_DOUBLE_EQ(UnitDesc(UR_G, 12).GetDbReference(), 1e-07);

    // US_Both accepts a unit that belongs to only one system, so mil passes for it and for
    // imperial but not for metric.
    EXPECT_TRUE(UnitDesc(UR_Mil, UP_None).IsInSystem(US_Imperial));
    EXPECT_FALSE(UnitDesc(UR_Mil, UP_None).IsInSystem(US_Metric));
    EXPECT_TRUE(UnitDesc(UR_Mil, UP_None).IsInSystem(US_Both));
    EXPECT_TRUE(UnitDesc(UR_G, UP_None).IsInSystem(US_Imperial));
    EXPECT_FALSE(UnitDesc(UR_Meter, UP_None).IsInSystem(US_Imperial));
}

TEST(UnitDescLegacy, FirstRowWithTheLegacyCode)
{
    struct Case {
        int code;
        int prefix;
        int row;
        int expectedPrefix;
    };
    // A known code keeps the prefix passed in. The unknown code 99 gives UR_None and drops the
    // prefix as well, so UP_Milli goes in and UP_None comes out.
    const std::vector<Case> cases = {
        {0, UP_None, UR_None, UP_None}, {14, UP_None, UR_Hz, UP_None},   {15, UP_Kilo, UR_RPM, UP_Kilo},
        {24, UP_None, UR_G, UP_None},   {6, UP_Milli, UR_MeterPerSec, UP_Milli}, {85, UP_None, UR_Degree, UP_None},
        {99, UP_Milli, UR_None, UP_None},
    };
    for (const Case& c : cases) {
        const UnitDesc unit = MakeUnitDescFromLegacyId(c.code, c.prefix);
        EXPECT_EQ(unit.row, c.row) << c.code;
        EXPECT_EQ(unit.prefix, c.expectedPrefix) << c.code;
    }
}

QStringList Texts(const std::vector<UnitDesc>& list)
{
    QStringList texts;
    for (const UnitDesc& unit : list)
        texts << GetUnitText(unit);
    return texts;
}

TEST(UnitLists, PredefinedAndSensorUnitsInDisplayOrder)
{
    // Starts with three entries to show that the call replaces the contents: had it appended, the
    // joined text would not begin with CPS.
    std::vector<UnitDesc> list(3);
    GetAllUnitDescs(list);
    EXPECT_EQ(Texts(list).join(','),
              QString::fromUtf8("CPS,Hz,CPM,RPM,g,m/s^2,mm/s,in/s,mm,µm,in,mil,V,mV,A,mA,MW,kW,W,kPa,Pa,bar,atm,"
                                "PSI,°C,K,°F"));
    // UR_G and UR_Gram share the symbol "g", so the text alone cannot tell which row stands at
    // index 4.
    EXPECT_EQ(list[4].row, UR_G);

    GetSensorUnitDescs(list);
    EXPECT_EQ(Texts(list).join(','),
              QString::fromUtf8("g,m/s^2,mm/s,in/s,µm,mil,V,mV,A,mA,W,Pa,°C,K,°F"));
}

TEST(UnitLists, FindBySymbol)
{
    UnitDesc unit;
    ASSERT_TRUE(FindUnitDescBySymbol(QString::fromUtf8("µm"), unit));
    EXPECT_EQ(unit.row, UR_Meter);
    EXPECT_EQ(unit.prefix, UP_Micro);

    unit = UnitDesc(UR_Volt, UP_None);
    // The lists above hold m/s^2 but not mm/s^2, so the search fails, and a failed search must
    // leave the caller's unit alone.
    EXPECT_FALSE(FindUnitDescBySymbol("mm/s^2", unit));
    EXPECT_EQ(unit.row, UR_Volt);
}

TEST(UnitLists, CompatibleUnits)
{
    struct Case {
        UnitDesc unit;
        int system;
        bool integration;
        bool derivation;
        QString texts;
    };
    // Carries the symbol of a predefined unit. The empty list expected for it shows that
    // compatibility goes by row and not by text.
    UnitDesc user;
    user.SetUserUnit("mm/s", 0);
    // Integration adds the units reached from acceleration towards displacement, derivation those
    // in the other direction. The system filter applies to the given unit too: mm/s in the
    // imperial system with integration gives in/s, in and mil, without mm/s itself.
    const std::vector<Case> cases = {
        {{UR_MeterPerSec, UP_Milli}, US_Metric, false, false, "mm/s"},
        {{UR_MeterPerSec, UP_Milli}, US_Both, false, false, "mm/s,in/s"},
        {{UR_MeterPerSec, UP_Milli}, US_Imperial, true, false, "in/s,in,mil"},
        {{UR_G, UP_None}, US_Metric, true, false, "g,m/s^2,mm/s,mm,µm"},
        {{UR_Meter, UP_Micro}, US_Metric, false, true, "g,m/s^2,mm/s,mm,µm"},
        {{UR_Celsius, UP_None}, US_Both, true, true, "°C,K,°F"},
        {user, US_Both, true, true, ""},
        {{UR_None, UP_None}, US_Both, true, true, ""},
    };
    for (const Case& c : cases) {
        std::vector<UnitDesc> list;
        GetCompatibleUnits(c.unit, c.system, list, c.integration, c.derivation);
        EXPECT_EQ(Texts(list).join(QLatin1Char(',')), c.texts) << c.unit.row;
    }
}

class UserDisplayUnitsTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so changed units do not leak into the next test.
    void TearDown() override { SetUserDisplayUnits(UserDisplayUnits()); }
};

TEST_F(UserDisplayUnitsTest, DefaultsUntilTheSettingsSetThem)
{
    struct Case {
        void (*getter)(UnitDesc&);
        QString text;
    };
    const std::vector<Case> cases = {
        {GetDefaultSpeedUnit, "RPM"},         {GetDefaultFrequencyUnit, "Hz"},
        {GetUserAccelerationUnit, "g"},       {GetUserVelocityUnit, "mm/s"},
        {GetUserDisplacementUnit, QString::fromUtf8("µm")}, {GetUserCurrentUnit, "mA"},
        {GetUserVoltageUnit, "mV"},           {GetUserPowerUnit, "W"},
        {GetUserPressureUnit, "Pa"},          {GetUserTemperatureUnit, QString::fromUtf8("°C")},
    };
    for (const Case& c : cases) {
        UnitDesc unit;
        c.getter(unit);
        EXPECT_EQ(GetUnitText(unit), c.text);
    }
    UnitDesc acceleration;
    GetUserAccelerationUnit(acceleration);
    EXPECT_EQ(acceleration.row, UR_G);
    EXPECT_EQ(GetUserUnitsSystem(), US_Metric);

    // Starts from the defaults and changes two members, since SetUserDisplayUnits takes the whole
    // set at once.
    UserDisplayUnits units;
    units.Velocity = UnitDesc(UR_InchPerSec, UP_None);
    units.UnitsSystem = US_Imperial;
    SetUserDisplayUnits(units);
    UnitDesc velocity;
    GetUserVelocityUnit(velocity);
    EXPECT_EQ(velocity.row, UR_InchPerSec);
    EXPECT_EQ(GetUserUnitsSystem(), US_Imperial);
}

TEST_F(UserDisplayUnitsTest, DisplayUnitByQuantity)
{
    const UnitDesc cellUnit(UR_Newton, UP_Kilo);
    UnitDesc user;
    user.SetUserUnit("rev", 0);
    struct Case {
        const UnitDesc* unit;
        bool speedCell;
        const UnitDesc* cell;
        QString text;
    };
    const UnitDesc hz(UR_Hz, UP_None);
    const UnitDesc meter(UR_Meter, UP_None);
    const UnitDesc force(UR_Newton, UP_None);
    const UnitDesc bar(UR_Bar, UP_None);
    // A user unit is shown as it is; a quantity with a user setting takes that setting, so bar
    // becomes Pa. Force has no such setting and takes the cell's unit, or none without a cell. A
    // null unit gives "not unit" even when a cell unit is there.
    const std::vector<Case> cases = {
        {nullptr, false, &cellUnit, "not unit"},
        {&user, false, nullptr, "rev"},
        {&meter, false, nullptr, QString::fromUtf8("µm")},
        {&hz, false, nullptr, "Hz"},
        {&hz, true, nullptr, "RPM"},
        {&bar, false, nullptr, "Pa"},
        {&force, false, &cellUnit, "kN"},
        {&force, false, nullptr, "not unit"},
    };
    for (const Case& c : cases) {
        // Preset to volts, so a call that wrote nothing would show up as "V", which no case
        // expects.
        UnitDesc out(UR_Volt, UP_None);
        GetUserDisplayUnit(c.unit, c.speedCell, c.cell, out);
        EXPECT_EQ(GetUnitText(out), c.text);
    }
}

} // namespace
