/*
 * Checks how typed values are written to an ini file and read back: integers, flags, reals, texts,
 * pairs, colours, pen styles, fonts, units and date ranges. Most tests put a raw text or a typed
 * value under one key, read it, and compare both the returned flag and the output variable,
 * because a failed read may still change the output. What a failure leaves there differs by type:
 * the default, a partial result or the caller's old value. Number texts also depend on the
 * process-wide locale override, which the fixture sets before each test and removes afterwards.
 */
#include "settings/IniRW.h"

#include "common/TimeValue.h"
#include "common/Units.h"
#include "platform/CodePage.h"
#include "platform/Locale.h"
#include "common/NumberText.h"
#include "support/IniAtPath.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cfloat>
#include <cstring>
#include <vector>

namespace {

using TestIni = IniAtPath;

const QString kSec = QStringLiteral("Other_v2");

class IniRWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Fixes the separators, so the expected number texts do not depend on the locale of the
        // machine.
        UseLocale(QStringLiteral("."), QStringLiteral(","));
    }
    void TearDown() override
    {
        platform::SetLocaleOverride(nullptr);
        // The separators are reloaded after each change of the override; without this, number
        // conversion would go on with the old ones.
        ReloadNumberSeparators();
    }
    void UseLocale(const QString& decimal, const QString& thousands)
    {
        platform::LocaleInfo info;
        info.decimalSeparator = decimal;
        info.thousandSeparator = thousands;
        platform::SetLocaleOverride(&info);
        ReloadNumberSeparators();
    }
    // Stores a raw text, or nothing for nullptr (the key stays absent).
    void Put(const char* text)
    {
        if (text) {
            ASSERT_TRUE(ini_.WriteString(kSec, QStringLiteral("Key"), QString::fromUtf8(text)));
        }
    }

    // Must stay declared before ini_, whose initializer takes its path from this folder; members
    // are built in declaration order.
    QTemporaryDir dir_;
    TestIni ini_{dir_.filePath(QStringLiteral("cfg.ini"))};
    const QString key_ = QStringLiteral("Key");
};

// The value is what the output variable must hold afterwards, also when the read reports failure.
struct IntCase
{
    const char* text;  // nullptr: absent
    bool ok;
    int value;
};

TEST_F(IniRWTest, IntegerAndFlagTexts)
{
    // Absent and empty texts give the default 77, but "12abc" fails with 0. Grouping by space or
    // comma is dropped, so "1 024" is 1024. "1E3" is accepted, yet only the digit before the E
    // counts, giving 1.
    const std::vector<IntCase> ints = {
        {nullptr, false, 77}, {"", false, 77}, {"12abc", false, 0}, {"1 024", true, 1024},
        {"-5", true, -5}, {"1E3", true, 1}, {"1,024", true, 1024},
    };
    for (const auto& c : ints) {
        // The index of the case goes into the file name, so no case sees a key written by an
        // earlier one and an absent key is really absent.
        TestIni ini(dir_.filePath(QStringLiteral("int%1.ini").arg(&c - ints.data())));
        if (c.text) {
            ASSERT_TRUE(ini.WriteString(kSec, key_, QString::fromUtf8(c.text)));
        }
        // 123 is neither a default nor an expected value in these tables, so a read that leaves
        // the variable untouched shows up.
        int v = 123;
        EXPECT_EQ(ini.ReadInt(kSec, key_, v, 77), c.ok) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(v, c.value) << (c.text ? c.text : "(absent)");
    }

    // Only the text "1" reads as 1; the other numbers "2", "-1" and "0" succeed with 0. The
    // integer default 5 is handed back as it is, not reduced to 0 or 1, and "yes" gets it too.
    const std::vector<IntCase> flags = {
        {nullptr, false, 5}, {"", false, 5}, {"yes", false, 5}, {"1", true, 1}, {"2", true, 0},
        {"-1", true, 0}, {"0", true, 0},
    };
    for (const auto& c : flags) {
        TestIni ini(dir_.filePath(QStringLiteral("flag%1.ini").arg(&c - flags.data())));
        if (c.text) {
            ASSERT_TRUE(ini.WriteString(kSec, key_, QString::fromUtf8(c.text)));
        }
        int v = 123;
        EXPECT_EQ(ini.ReadBool(kSec, key_, v, 5), c.ok) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(v, c.value) << (c.text ? c.text : "(absent)");
    }

    // A raw "2" read as 0 above, so a nonzero value has to become 1 before it is stored for this
    // to read back as true.
    ASSERT_TRUE(ini_.WriteBool(kSec, key_, 7));
    bool b = false;
    EXPECT_TRUE(ini_.ReadBool(kSec, key_, b, false));
    EXPECT_TRUE(b);
    // The magnitude of INT_MIN does not fit a positive int, so parsing the digits first and
    // negating afterwards would overflow.
    ASSERT_TRUE(ini_.WriteInt(kSec, key_, INT_MIN));
    int v = 0;
    EXPECT_TRUE(ini_.ReadInt(kSec, key_, v, 0));
    EXPECT_EQ(v, INT_MIN);
}

TEST_F(IniRWTest, RealsRoundTripInTheCForm)
{
    // The comparison below is exact, so the stored text needs enough digits, up to nine for a
    // float. The list includes the largest finite float, the smallest normal one negated, and a
    // third, which has no finite decimal form.
    const std::vector<float> values = {0.666f, 1e-5f, 0.00005f, -123456.79f, 3.0f, FLT_MAX, -FLT_MIN, 0.0f, 1.0f / 3};
    // The marker switches the file to the C form and has to be there before the first real is
    // written.
    ASSERT_TRUE(ini_.WriteCNumberFormatMarker());
    ASSERT_TRUE(ini_.HasCNumberFormat());
    for (const QString& decimal : {QStringLiteral("."), QStringLiteral(",")}) {
        // With a decimal comma the point becomes the grouping mark. Read by that locale, "0.666"
        // would lose its point and turn into 666, so the marker must take precedence over the
        // locale.
        UseLocale(decimal, decimal == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(","));
        for (const float x : values) {
            ASSERT_TRUE(ini_.WriteFloat(kSec, key_, x));
            QString text;
            ini_.ReadString(kSec, key_, text, QString());
            EXPECT_FALSE(text.contains(QLatin1Char(','))) << text.toStdString();
            float back = 99;
            EXPECT_TRUE(ini_.ReadFloat(kSec, key_, back, 99)) << x;
            EXPECT_EQ(back, x) << text.toStdString();
        }
    }
}

// A file without the marker keeps the locale form with 4 significant digits
// and grouping, so that its older reals and the new ones read alike.
TEST_F(IniRWTest, RealsOfAnUnmarkedFileKeepTheLocaleForm)
{
    struct Case
    {
        const char* decimal;
        const char* thousands;
        float value;
        const char* text;
        float back;
    };
    // In the first case the point is a grouping mark: "2.500" means 2500, where the C form would
    // mean 2.5. The value 12345 keeps its five integer digits.
    const std::vector<Case> cases = {
        {",", ".", 2500.0f, "2.500", 2500.0f},
        {",", ".", 0.666f, "0,666", 0.666f},
        {".", ",", 12345.0f, "12,345", 12345.0f},
    };
    for (const Case& c : cases) {
        UseLocale(QString::fromLatin1(c.decimal), QString::fromLatin1(c.thousands));
        ASSERT_TRUE(ini_.WriteFloat(kSec, key_, c.value));
        // Writing a real does not add the marker by itself, so the file stays in the locale form.
        EXPECT_FALSE(ini_.HasCNumberFormat());
        QString text;
        ini_.ReadString(kSec, key_, text, QString());
        EXPECT_EQ(text.toStdString(), c.text);
        float back = 0;
        EXPECT_TRUE(ini_.ReadFloat(kSec, key_, back, 99));
        EXPECT_EQ(back, c.back);
    }
}

struct RealCase
{
    const char* decimal;
    const char* thousands;
    const char* text;
    bool ok;
    float value;
};

TEST_F(IniRWTest, RealsOfOlderFilesAndMalformedTexts)
{
    // Each of the four failing texts leaves the default 7.5, even "1.5x", whereas a malformed
    // integer leaves 0. Exponents combine with the locale's decimal mark: "234,6e-06" is
    // 0.0002346.
    const std::vector<RealCase> cases = {
        {".", ",", nullptr, false, 7.5f},
        {".", ",", "", false, 7.5f},
        {".", ",", "abc", false, 7.5f},
        {".", ",", "1.5x", false, 7.5f},
        {",", ".", "0,666", true, 0.666f},         // locale form of an older file
        {",", " ", "2 346", true, 2346.0f},
        {".", ",", "1,234.5", true, 1234.5f},
        {".", ",", "23.46e+06", true, 23.46e6f},
        {",", ".", "234,6e-06", true, 234.6e-6f},
        {".", ",", "1e-05", true, 1e-5f},
    };
    for (const auto& c : cases) {
        UseLocale(QString::fromLatin1(c.decimal), QString::fromLatin1(c.thousands));
        // These files get no marker, so their texts are read by the separators of the case.
        TestIni ini(dir_.filePath(QStringLiteral("real%1.ini").arg(&c - cases.data())));
        if (c.text) {
            ASSERT_TRUE(ini.WriteString(kSec, key_, QString::fromUtf8(c.text)));
        }
        float v = 0;
        EXPECT_EQ(ini.ReadFloat(kSec, key_, v, 7.5f), c.ok) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(v, c.value) << (c.text ? c.text : "(absent)");
    }
}

TEST_F(IniRWTest, TextsAreReadWhole)
{
    QString field = QStringLiteral("x");
    EXPECT_FALSE(ini_.ReadString(kSec, key_, field, QStringLiteral("def")));
    EXPECT_EQ(field, QStringLiteral("def"));

    // 306 characters, more than a 256-character buffer would hold. The semicolon, which often
    // starts a comment in ini files, must come back as part of the text.
    const QString longText = QString(300, QLatin1Char('a')) + QStringLiteral("\u00e9\u4e2d;end");
    ASSERT_TRUE(ini_.WriteString(kSec, key_, longText));
    EXPECT_TRUE(ini_.ReadString(kSec, key_, field, QString()));
    EXPECT_EQ(field, longText);

    ASSERT_TRUE(ini_.WriteString(kSec, key_, QString()));
    // A stored empty text reads like an absent key: the result is false and the default is
    // returned.
    EXPECT_FALSE(ini_.ReadString(kSec, key_, field, QStringLiteral("def")));
    EXPECT_EQ(field, QStringLiteral("def"));
}

TEST_F(IniRWTest, StringPairs)
{
    const CStringPair def(QStringLiteral("English"), QStringLiteral("en.lng"));
    CStringPair p(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(ini_.ReadStringPair(kSec, key_, p, def));
    EXPECT_EQ(p, def);

    ASSERT_TRUE(ini_.WriteStringPair(kSec, key_, CStringPair(QStringLiteral("Deutsch"), QStringLiteral("de.lng"))));
    EXPECT_TRUE(ini_.ReadStringPair(kSec, key_, p, def));
    EXPECT_EQ(p, CStringPair(QStringLiteral("Deutsch"), QStringLiteral("de.lng")));

    // Empty pieces are skipped and the first two others are taken, here "only" and "x"; the "y" is
    // ignored.
    Put(";;only;x;y");
    p = CStringPair(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_TRUE(ini_.ReadStringPair(kSec, key_, p, def));
    EXPECT_EQ(p, CStringPair(QStringLiteral("only"), QStringLiteral("x")));

    // With a single piece the read still succeeds and sets just the first half. The second keeps
    // the caller's "b" and does not take "en.lng" from the default.
    Put(";solo");
    p = CStringPair(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_TRUE(ini_.ReadStringPair(kSec, key_, p, def));
    EXPECT_EQ(p, CStringPair(QStringLiteral("solo"), QStringLiteral("b")));
}

struct ColorCase
{
    const char* text;
    bool ok;
    COLORREF color;
};

TEST_F(IniRWTest, ColoursAndPenStyles)
{
    // Red is in the low byte. The default serves only absent and empty texts. Otherwise a missing
    // component becomes 255 and fails the read, while a component that is not a number becomes 0.
    // Large numbers keep their low byte: 300 - 256 = 44.
    const std::vector<ColorCase> colours = {
        {nullptr, false, 0x123456}, {"", false, 0x123456},
        {"RGB(10,20,30)", true, 10u | 20u << 8 | 30u << 16},
        {"RGB(10,20)", false, 10u | 20u << 8 | 255u << 16},
        {"RGB( 300 , 0 , 0 )", true, 44u},
        {"RGB(a,b,c)", true, 0u},
        {"nonsense", false, 0u | 255u << 8 | 255u << 16},
    };
    for (const auto& c : colours) {
        TestIni ini(dir_.filePath(QStringLiteral("col%1.ini").arg(&c - colours.data())));
        if (c.text) {
            ASSERT_TRUE(ini.WriteString(kSec, key_, QString::fromUtf8(c.text)));
        }
        COLORREF v = 1;
        EXPECT_EQ(ini.ReadColor(kSec, key_, v, 0x123456), c.ok) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(v, c.color) << (c.text ? c.text : "(absent)");
    }
    // From the low byte up: 0x01 is red 1, 0x80 is green 128 and 0xFF is blue 255.
    ASSERT_TRUE(ini_.WriteColor(kSec, key_, 0x00FF8001));
    QString text;
    ini_.ReadString(kSec, key_, text, QString());
    EXPECT_EQ(text, QStringLiteral("RGB(1,128,255)"));

    int style = -1;
    EXPECT_FALSE(ini_.ReadPenStyle(kSec, QStringLiteral("Pen"), style, 3));
    EXPECT_EQ(style, 3);
    for (int s = 0; s <= 6; ++s) {
        ASSERT_TRUE(ini_.WritePenStyle(kSec, key_, s));
        EXPECT_TRUE(ini_.ReadPenStyle(kSec, key_, style, -1));
        EXPECT_EQ(style, s);
    }
    // A style outside 0 to 6 is stored as "UNDEF". It reads back as 0 with success, so the default
    // 4 is not used.
    ASSERT_TRUE(ini_.WritePenStyle(kSec, key_, 9));
    ini_.ReadString(kSec, key_, text, QString());
    EXPECT_EQ(text, QStringLiteral("UNDEF"));
    EXPECT_TRUE(ini_.ReadPenStyle(kSec, key_, style, 4));
    EXPECT_EQ(style, 0);
    // Lower case is not matched and counts as an unknown word, which gives 0; the Windows constant
    // PS_DASH is 1.
    Put("ps_dash");
    EXPECT_TRUE(ini_.ReadPenStyle(kSec, key_, style, 4));
    EXPECT_EQ(style, 0);
}

TEST_F(IniRWTest, Fonts)
{
    LOGFONT def;
    def.lfHeight = -11;
    def.lfWeight = 400;
    // The size of the literal includes its terminating zero, so the face name is ended by the
    // copy.
    std::memcpy(def.lfFaceName, u"Arial", sizeof(u"Arial"));

    LOGFONT f;
    f.lfHeight = 99;
    EXPECT_FALSE(ini_.ReadLogFont(kSec, key_, f, def));
    // Fonts are compared by their formatted text, which leaves out whatever follows the terminator
    // in the face name array.
    EXPECT_EQ(cIniRW::FormatLogFont(f), cIniRW::FormatLogFont(def));

    LOGFONT g;
    g.lfHeight = -13;
    g.lfWidth = 2;
    g.lfWeight = 700;
    g.lfItalic = 1;
    g.lfCharSet = 238;
    g.lfPitchAndFamily = 34;
    std::memcpy(g.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    ASSERT_TRUE(ini_.WriteLogFont(kSec, key_, g));
    QString text;
    ini_.ReadString(kSec, key_, text, QString());
    // Fourteen pieces in the order of the LOGFONT fields: weight 700 is fifth, character set 238
    // ninth, and the face name last.
    EXPECT_EQ(text, QStringLiteral("-13, 2, 0, 0, 700, 1, 0, 0, 238, 0, 0, 0, 34, DejaVu Sans"));
    EXPECT_TRUE(ini_.ReadLogFont(kSec, key_, f, def));
    EXPECT_EQ(cIniRW::FormatLogFont(f), text);

    // Malformed: 13 pieces, an empty face name, a face name with a comma.
    for (const char* bad : {"1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13",
                            "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, ",
                            "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, Foo, Bar"}) {
        Put(bad);
        // A malformed text leaves the caller's font as it was, so h must still equal g. Only the
        // absent key above gave the default.
        LOGFONT h = g;
        EXPECT_FALSE(ini_.ReadLogFont(kSec, key_, h, def)) << bad;
        EXPECT_EQ(cIniRW::FormatLogFont(h), cIniRW::FormatLogFont(g)) << bad;
    }

    // 262 is 256 + 6, so the one-byte italic field gets 6. The face name has 36 characters, of
    // which 31 fit before the terminator.
    Put("1, 2, 3, 4, 5, 262, 7, 8, 9, 10, 11, 12, 13, ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_TRUE(ini_.ReadLogFont(kSec, key_, f, def));
    EXPECT_EQ(f.lfItalic, 6);  // low byte only
    EXPECT_EQ(QString::fromUtf16(f.lfFaceName), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));
}

TEST_F(IniRWTest, Units)
{
    const UnitDesc def(UR_G, UP_None);
    UnitDesc u(UR_Hz, UP_Kilo);
    EXPECT_FALSE(ini_.ReadUnit(kSec, key_, u, def));
    EXPECT_TRUE(u.IsEqual(def));

    const UnitDesc mmps(UR_MeterPerSec, UP_Milli);
    ASSERT_TRUE(ini_.WriteUnit(kSec, key_, mmps));
    QString text;
    ini_.ReadString(kSec, key_, text, QString());
    // The pieces are row, prefix, text and code page; a built-in unit has an empty text and code
    // page 0.
    EXPECT_EQ(text, QStringLiteral("5, 5, , 0"));
    EXPECT_TRUE(ini_.ReadUnit(kSec, key_, u, def));
    EXPECT_EQ(u.row, 5);
    EXPECT_EQ(u.prefix, 5);
    EXPECT_EQ(u.text[0], 0);
    EXPECT_EQ(u.codePage, 0);

    UnitDesc user;
    user.row = UR_User;
    user.prefix = UP_None;
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape. The four bytes are the sign, two letters and the terminating zero.
    std::memcpy(user.text, "\xb0" "Bq", 4);  // degree sign in windows-1252
    user.codePage = 1252;
    ASSERT_TRUE(ini_.WriteUnit(kSec, key_, user));
    ini_.ReadString(kSec, key_, text, QString());
    // The file holds the text as Unicode, converted by the unit's code page. Reading turns it back
    // into the same bytes, as the comparison below shows.
    EXPECT_EQ(text, QStringLiteral("1, 4, \u00b0Bq, 1252"));
    EXPECT_TRUE(ini_.ReadUnit(kSec, key_, u, def));
    EXPECT_TRUE(u.IsEqual(user));

    // This read succeeds and takes the row, but the text comes back empty, although u still held
    // one from the read before.
    Put("1, 4, a?b, 0");
    EXPECT_TRUE(ini_.ReadUnit(kSec, key_, u, def));
    EXPECT_EQ(u.row, 1);
    EXPECT_EQ(u.text[0], 0);

    // Exactly four pieces are needed; these have five, two and none. Unlike a malformed font, a
    // malformed unit overwrites the variable with the default.
    for (const char* bad : {"5, 5, , 0, 9", "5, 5", ""}) {
        Put(bad);
        u = mmps;
        EXPECT_FALSE(ini_.ReadUnit(kSec, key_, u, def)) << bad;
        EXPECT_TRUE(u.IsEqual(def)) << bad;
    }
}

// Gives midnight of the day, since the time fields stay zero. It uses EXPECT because a fatal
// ASSERT cannot return from a function with a result.
TimeValue DateValue(int y, int m, int d)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<std::uint16_t>(y);
    st.wMonth = static_cast<std::uint16_t>(m);
    st.wDay = static_cast<std::uint16_t>(d);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(st, ft));
    return FileTimeToTimeValue(ft);
}

struct RangeCase
{
    const char* text;
    bool ok;
    TimeValue from;
    TimeValue to;
};

TEST_F(IniRWTest, DateRanges)
{
    const TimeValue defFrom = 1000.0;
    const TimeValue defTo = 2000.0;
    // A dash is an open end, and 1.1.2000 is time zero. Month 13 and day 0 are rejected, but
    // 31.2.2015 is accepted and gives 0.0. The start is stored before the end is parsed, so a bad
    // second date leaves the parsed start beside the default end. A wrong number of pieces gives
    // both defaults.
    const std::vector<RangeCase> cases = {
        {nullptr, false, defFrom, defTo},
        {"", false, defFrom, defTo},
        {"-;-", true, -DBL_MAX, DBL_MAX},
        {"1.1.2000;-", true, 0.0, DBL_MAX},
        {"5.3.2015;6.3.2015", true, DateValue(2015, 3, 5), DateValue(2015, 3, 6)},
        {"31.2.2015;-", true, 0.0, DBL_MAX},
        {"1.13.2015;-", false, defFrom, defTo},
        {"5.3.2015;1.13.2015", false, DateValue(2015, 3, 5), defTo},
        {"5.3.2015", false, defFrom, defTo},
        {"-;-;-", false, defFrom, defTo},
        {"0.1.2015;-", false, defFrom, defTo},
    };
    for (const auto& c : cases) {
        TestIni ini(dir_.filePath(QStringLiteral("range%1.ini").arg(&c - cases.data())));
        if (c.text) {
            ASSERT_TRUE(ini.WriteString(kSec, key_, QString::fromUtf8(c.text)));
        }
        // 1 and 2 are not expected results in the table, so an output left unset is noticed.
        TimeValue from = 1, to = 2;
        EXPECT_EQ(ini.ReadDateRange(kSec, key_, from, to, defFrom, defTo), c.ok) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(from, c.from) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(to, c.to) << (c.text ? c.text : "(absent)");
    }

    QString text;
    ASSERT_TRUE(ini_.WriteDateRange(kSec, key_, -DBL_MAX, DBL_MAX));
    ini_.ReadString(kSec, key_, text, QString());
    EXPECT_EQ(text, QStringLiteral("-;-"));
    // The time of day is not kept.
    ASSERT_TRUE(ini_.WriteDateRange(kSec, key_, DateValue(2015, 3, 5) + 3600000.0, DateValue(2021, 12, 24)));
    ini_.ReadString(kSec, key_, text, QString());
    // Days and months are written without leading zeros. The start had one hour added, as time
    // values count milliseconds.
    EXPECT_EQ(text, QStringLiteral("5.3.2015;24.12.2021"));
}

TEST_F(IniRWTest, WriteToAnUnwritablePlaceFails)
{
    // The parent folders do not exist and the write does not create them, so it has to return
    // false.
    TestIni ini(dir_.filePath(QStringLiteral("missing/folder/cfg.ini")));
    EXPECT_FALSE(ini.WriteInt(kSec, key_, 1));
}

} // namespace
