/*
 * Checks the conversions between integer codes and their display words for data cell kinds,
 * instrument types, detection types, windows and channels. Naming and parsing are tested from
 * separate tables because they are not exact inverses: unknown codes get a placeholder, and
 * unknown words get a fallback code. The first two tests rely on the built-in words. The last one
 * loads a translation into the global string tables that the conversions read, so it must bring
 * the built-in words back before it ends.
 */
#include "settings/EnumTexts.h"

#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

struct NameCase
{
    int value;
    const char* name;
};

struct ParseCase
{
    const char* text;
    int value;
};

// A failure is reported at the line in this helper, not at the caller's table, so the message
// carries the enumeration name and the code.
void ExpectNames(QString (*name)(int), std::initializer_list<NameCase> cases, const char* what)
{
    for (const NameCase& c : cases)
        EXPECT_EQ(name(c.value), QString::fromUtf8(c.name)) << what << " " << c.value;
}

void ExpectParses(int (*parse)(const QString&), std::initializer_list<ParseCase> cases, const char* what)
{
    for (const ParseCase& c : cases)
        EXPECT_EQ(parse(QString::fromUtf8(c.text)), c.value) << what << " '" << c.text << "'";
}

} // namespace

TEST(EnumTextsTest, DataCellKindNames)
{
    struct Case
    {
        int kind;
        const char* longName;
        const char* shortName;
    };
    // Code -1 has its own text "---" and 0 is the undefined kind. Other codes outside 1 to 20,
    // here 21 and -2, give "<Unknown>" in both forms.
    const Case cases[] = {
        {-1, "---", "---"},
        {0, "<Undefined>", "<Undef>"},
        {1, "Wideband", "Wb"},
        {2, "Demod-Wideband", "Dmd-Wb"},
        {3, "Manual", "Man"},
        {4, "DC", "DC"},
        {5, "Smax", "Smax"},
        {6, "Speed", "Speed"},
        {7, "Spectrum", "Spec"},
        {8, "Demod-Spectrum", "Dmd-Spec"},
        {9, "Time", "Time"},
        {10, "Demod-Time", "Dmd-Time"},
        {11, "Speed Proc", "Speed Proc"},
        {12, "Orbit", "Orbit"},
        {13, "Order", "Order"},
        {14, "APS", "APS"},
        {15, "KRYL", "KRYL"},
        {16, "Record", "Rec"},
        {17, "Centerline", "Centln"},
        {18, "Phase Shift", "PShift"},
        {19, "Image", "Img"},
        {20, "Binary Input", "BInput"},
        {21, "<Unknown>", "<Unknown>"},
        {-2, "<Unknown>", "<Unknown>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDataTypeName(c.kind), QString::fromUtf8(c.longName)) << c.kind;
        EXPECT_EQ(GetDataTypeShortName(c.kind), QString::fromUtf8(c.shortName)) << c.kind;
    }
}

TEST(EnumTextsTest, NamesAndParsersOfTheSmallEnumerations)
{
    ExpectNames(GetInstrumentTypeName,
                {{1, "K8100 M"}, {2, "K6200"}, {3, "K6100_OLD"}, {4, "K6001"}, {5, "K2200"}, {6, "K6100"},
                 {7, "K2316"}, {0, "Undefined"}, {8, "Undefined"}},
                "instrument");
    // Words must match whole and in case: "K6100_OLD" gives 3 and not 6, and "k6200" gives 0
    // although "K6200" names code 2.
    ExpectParses(ParseInstrumentTypeName,
                 {{"K8100 M", 1}, {"K6100", 6}, {"K6100_OLD", 3}, {"K2316", 7}, {"K2300", 0}, {"k6200", 0},
                  {"Undefined", 0}, {"", 0}},
                 "instrument");
    ExpectNames(GetDetectTypeName,
                {{1, "RMS"}, {2, "0-P"}, {3, "P-P"}, {4, "Crest"}, {5, "Kurtosis"}, {6, "Avg"}, {0, "< None >"},
                 {7, "< None >"}, {-1, "< None >"}},
                "detect");
    ExpectParses(ParseDetectTypeName, {{"RMS", 1}, {"P-P", 3}, {"Avg", 6}, {"rms", 0}, {"< None >", 0}}, "detect");
    // The fallback here is 1, not 0: codes 0 and 3 are both named "Rectangular", so 0 comes back
    // from a round trip as 1.
    ExpectNames(GetWindowTypeName, {{2, "Hanning"}, {1, "Rectangular"}, {0, "Rectangular"}, {3, "Rectangular"}},
                "window");
    ExpectParses(ParseWindowTypeName, {{"Hanning", 2}, {"Rectangular", 1}, {"", 1}, {"hanning", 1}}, "window");
    ExpectNames(GetChannelName,
                {{1, "1D"}, {2, "A"}, {3, "B"}, {4, "X"}, {5, "Y"}, {6, "Z"}, {0, "---"}, {7, "---"}}, "channel");
    ExpectParses(ParseChannelName, {{"1D", 1}, {"B", 3}, {"Z", 6}, {"---", 0}, {"x", 0}}, "channel");
}

// The words follow the loaded language; the parsers then accept the new words only,
// and two types sharing one translation parse as the first in the parse order.
TEST(EnumTextsTest, ParsersFollowTheLoadedLanguage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cz.lng"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[InstrumentType]\nK6100_OLD=K6100 stary\nK6100_NEW=K6100 stary\n"
                       "[Common]\nWT_Hanning=Hann\nRMS=Efektivni\n[ChannelSensors]\nChannel_2D_A=Kanal A\n"));
    // The text must be on disk before the manager opens the file by its path.
    f.close();
    CStrManager manager;
    // The tables are registered before the load, and they cover the three sections of the file.
    manager.Register(&g_strCommon);
    manager.Register(&g_strInstrType);
    manager.Register(&g_strChannelSensors);
    manager.LoadLanguage(file);

    EXPECT_EQ(GetInstrumentTypeName(3), QStringLiteral("K6100 stary"));
    // Codes 3 and 6 now share one word, and 6 wins, so code 3 does not survive a round trip here.
    EXPECT_EQ(ParseInstrumentTypeName(QStringLiteral("K6100 stary")), 6);
    EXPECT_EQ(ParseWindowTypeName(QStringLiteral("Hann")), 2);
    // The built-in word is unknown now and falls back to 1, while the detection parser below falls
    // back to 0.
    EXPECT_EQ(ParseWindowTypeName(QStringLiteral("Hanning")), 1);
    EXPECT_EQ(ParseDetectTypeName(QStringLiteral("Efektivni")), 1);
    EXPECT_EQ(ParseDetectTypeName(QStringLiteral("RMS")), 0);
    EXPECT_EQ(ParseChannelName(QStringLiteral("Kanal A")), 2);
    EXPECT_EQ(ParseChannelName(QStringLiteral("A")), 0);

    // Loading a file that does not exist restores the built-in words. The tables are global and
    // would otherwise stay translated for later tests in the same process.
    manager.LoadLanguage(dir.filePath(QStringLiteral("missing.lng")));
    EXPECT_EQ(ParseDetectTypeName(QStringLiteral("RMS")), 1);
}
