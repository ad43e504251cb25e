/*
 * Checks the conversion between QString text and the bytes of a numbered code page, in both
 * directions. WideToMultiByte also reports through a flag whether a character had to be replaced,
 * and the tests compare that flag together with the bytes. The code page behind CP_ACP is a
 * setting that outlasts the call, so the test that changes it returns to the default of 1252 at
 * its end.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip
{
    unsigned codePage;
    QString text;
    QByteArray bytes;
};

TEST(CodePage, RoundTrips)
{
    // Two literals are split because a hex escape swallows every hex digit after it: in "\xB0" "C"
    // the C would otherwise become part of the escape. The second row holds the five 1252 bytes
    // without a printable character, which map to the control characters of the same number and so
    // survive the trip.
    const RoundTrip cases[] = {
        {1252, QStringLiteral("µm °C € äöü"), QByteArray("\xB5m \xB0" "C \x80 \xE4\xF6\xFC")},
        {1252, QStringLiteral("\u0081\u008D\u008F\u0090\u009D"), QByteArray("\x81\x8D\x8F\x90\x9D")},
        {1250, QStringLiteral("Łódź"), QByteArray("\xA3\xF3" "d\x9F")},
        {1251, QStringLiteral("Привет"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")},
        {1253, QStringLiteral("Ωμ"), QByteArray("\xD9\xEC")},
        {437, QStringLiteral("°±"), QByteArray("\xF8\xF1")},
        {850, QStringLiteral("ü"), QByteArray("\x81")},
        {874, QStringLiteral("ก"), QByteArray("\xA1")},
        {932, QStringLiteral("日本"), QByteArray("\x93\xFA\x96\x7B")},
        {936, QStringLiteral("中文"), QByteArray("\xD6\xD0\xCE\xC4")},
        {949, QStringLiteral("한"), QByteArray("\xC7\xD1")},
        {950, QStringLiteral("中"), QByteArray("\xA4\xA4")},
        {28591, QStringLiteral("µ"), QByteArray("\xB5")},
        {20127, QStringLiteral("plain"), QByteArray("plain")},
        {platform::CP_UTF8, QStringLiteral("µ€\U0001F600"), QStringLiteral("µ€\U0001F600").toUtf8()},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Starts as true, so the check also proves that the call clears the flag when nothing was
        // replaced.
        bool usedDefault = true;
        EXPECT_EQ(platform::WideToMultiByte(c.text, c.codePage, &usedDefault), c.bytes);
        EXPECT_FALSE(usedDefault);
        EXPECT_EQ(platform::MultiByteToWide(c.bytes, c.codePage), c.text);
    }
}

// Every ASCII byte, controls included, is its own character in the code pages
// that extend ASCII; a byte above them in the same text is still converted.
TEST(CodePage, AsciiTextDecodesToItself)
{
    QByteArray ascii;
    QString text;
    for (int b = 1; b < 0x80; ++b) {
        ascii += char(b);
        text += QChar(b);
    }
    for (const unsigned codePage : {874u, 1250u, 1251u, 1252u, 1253u, 1257u, 1258u, 20127u, 28591u, 28605u}) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(platform::MultiByteToWide(ascii, codePage), text);
    }
    // One high byte after 127 ASCII bytes shows that a shortcut for plain ASCII may not take the
    // whole text. The euro sign is 0x80 in 1252 but 0xA4 in 28605.
    EXPECT_EQ(platform::MultiByteToWide(ascii + "\x80", 1252), text + QStringLiteral("\u20AC"));
    EXPECT_EQ(platform::MultiByteToWide(ascii + "\xA4", 28605), text + QStringLiteral("\u20AC"));
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    // One replaced character is enough to set the flag: in 1251 the euro sign has its own byte,
    // 0x88, and only the ü becomes a question mark.
    const RoundTrip cases[] = {
        {1252, QStringLiteral("aЖb"), QByteArray("a?b")},
        {1252, QStringLiteral("x\U0001F600y"), QByteArray("x?y")}, // a surrogate pair is one character
        {1251, QStringLiteral("€ü"), QByteArray("\x88?")},
        {20127, QStringLiteral("µm"), QByteArray("?m")},
        {1252, QString(QChar(0xD800)) + QLatin1Char('z'), QByteArray("?z")}, // lone surrogate
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.codePage);
        bool usedDefault = false;
        EXPECT_EQ(platform::WideToMultiByte(c.text, c.codePage, &usedDefault), c.bytes);
        EXPECT_TRUE(usedDefault);
    }
}

TEST(CodePage, UndecodableBytesBecomeReplacementCharacters)
{
    // 0x81 has no character in 1253, so it alone is replaced and the z after it is kept. In 932,
    // 0x93 opens a two-byte character whose second byte is absent here.
    EXPECT_EQ(platform::MultiByteToWide(QByteArray("a\x81z"), 1253), QStringLiteral("a\uFFFDz"));
    EXPECT_EQ(platform::MultiByteToWide(QByteArray("a\x93"), 932), QStringLiteral("a\uFFFD")); // cut pair
}

TEST(CodePage, AnsiCodePageIsTheSettingNotTheLocale)
{
    // Relies on no earlier test having left another code page set.
    EXPECT_EQ(platform::AnsiCodePage(), 1252u);
    EXPECT_EQ(platform::WideToMultiByte(QStringLiteral("°"), platform::CP_ACP), QByteArray("\xB0"));
    platform::SetAnsiCodePage(1251);
    EXPECT_EQ(platform::WideToMultiByte(QStringLiteral("Ж"), platform::CP_ACP), QByteArray("\xC6"));
    EXPECT_EQ(platform::MultiByteToWide(QByteArray("\xC6"), platform::CP_ACP), QStringLiteral("Ж"));
    // Passing CP_ACP itself restores the default; it does not name a code page to use.
    platform::SetAnsiCodePage(platform::CP_ACP);
    EXPECT_EQ(platform::AnsiCodePage(), 1252u);
}

TEST(CodePage, UnknownCodePageKeepsAscii)
{
    bool usedDefault = false;
    // An unknown number is no error: ASCII passes, and the rest becomes a question mark here and
    // U+FFFD in the other direction.
    EXPECT_EQ(platform::WideToMultiByte(QStringLiteral("ab°"), 12345, &usedDefault), QByteArray("ab?"));
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(platform::MultiByteToWide(QByteArray("ab\xB0"), 12345), QStringLiteral("ab\uFFFD"));
}

TEST(CodePage, LongTextConvertsWhole)
{
    // Both characters take one byte in 1251, so 5000 pairs make exactly 10000 bytes. A conversion
    // that works in blocks may neither lose nor double a character at a block's edge.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("Ж€");
    const QByteArray bytes = platform::WideToMultiByte(text, 1251);
    EXPECT_EQ(bytes.size(), 10000);
    EXPECT_EQ(platform::MultiByteToWide(bytes, 1251), text);
}

} // namespace
