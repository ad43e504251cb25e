#include "common/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, HashText)
{
    const struct {
        QString text;
        std::uint32_t hash;
    } cases[] = {
        {"", 0x518A96B3u},
        {"a", 0x518A96D2u},
        {"abc", 0x518A8D02u},
        // Index 8 shifts by 24: only the low byte of 0x1234 counts, so 0x34.
        {QString("AAAAAAAA") + QChar(0x1234), 0x518A96B3u ^ 0x09000009u ^ 0x34000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashText(c.text), c.hash) << c.text.toStdString();
    // Index 9 is not shifted again, so the first and tenth letters may swap.
    EXPECT_EQ(HashText("ABCDEFGHIJ"), HashText("JBCDEFGHIA"));
    EXPECT_NE(HashText("Abc"), HashText("abc"));
}

TEST(TextHelpers, ReplaceAllText)
{
    struct Case {
        QString search, replacement, text, expected;
    };
    const std::vector<Case> cases = {
        {"<", "&$&lt##", "a<b", "a&$&lt##b"},
        {"&$&lt##", "<", "a&$&lt##b", "a<b"},
        {"aa", "a", "aaaa", "a"},
        // Each removal joins its neighbours into a new occurrence.
        {"ab", "", "aaabbb", ""},
        {"", "x", "abc", "abc"},
        {"z", "y", "abc", "abc"},
        // A replacement holding the search text is done in one pass instead of never ending.
        {"a", "ab", "aa", "abab"},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        ReplaceAllText(c.search, c.replacement, text);
        EXPECT_EQ(text, c.expected) << c.search.toStdString() << " in " << c.text.toStdString();
    }
}

TEST(TextHelpers, FindLastText)
{
    struct Case {
        QString text, search;
        int expected;
    };
    const std::vector<Case> cases = {
        {"<A>x</A></A>", "</A>", 8},
        {"aaa", "aa", 1},
        {"abc", "d", -1},
        {"abc", "", -1},
        {"", "a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLastText(c.text, c.search), c.expected) << c.text.toStdString();
}

TEST(TextHelpers, ParseTagPairs)
{
    struct Case {
        QString text;
        bool ok;
        std::vector<std::pair<QString, QString>> elements;
    };
    const std::vector<Case> cases = {
        {"<a>1</a> x <b>2</b>", true, {{"a", "1"}, {"b", "2"}}},
        {"<a>1", false, {}},
        {"<a>1</a><b>2", false, {{"a", "1"}}},
        {"plain text", true, {}},
        {"", true, {}},
        {"tail <open", true, {}},
        {"<a></a>", true, {{"a", ""}}},
        {"< x >y</ x >", true, {{" x ", "y"}}},
        // Closing tags match by depth.
        {"<a><a>1</a></a><b>2</b>", true, {{"a", "<a>1</a>"}, {"b", "2"}}},
        {"<a><b>1</b><c>2</c></a>", true, {{"a", "<b>1</b><c>2</c>"}}},
    };
    for (const Case& c : cases) {
        std::vector<CStringPair> list;
        EXPECT_EQ(ParseTagPairs(c.text, list), c.ok) << c.text.toStdString();
        ASSERT_EQ(list.size(), c.elements.size()) << c.text.toStdString();
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].first, c.elements[i].first);
            EXPECT_EQ(list[i].second, c.elements[i].second);
        }
    }

    std::vector<CStringPair> list = {{"old", "kept"}};
    EXPECT_TRUE(ParseTagPairs("<n>v</n>", list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, "old");
}

TEST(TextHelpers, SplitText)
{
    struct Case {
        QString separators, text;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"\\", "C:\\data\\db", {"C:", "data", "db"}},
        {",", "a, ,b", {"a", "", "b"}},
        {"\\", "\\\\server\\share", {"server", "share"}},
        {"\\", "x\\\\y\\z", {"x", "y\\z"}},
        {";", " a ; b ;", {"a", "b"}},
        {",", "single", {"single"}},
        // Separators are trimmed before spaces, so one survives and gives an empty part.
        {",", " , ", {""}},
        {",", "1,2,3,4", {"1", "2", "3", "4"}},
        // Only spaces are blanks: a tab stays in the part.
        {";", "a\t;b", {"a\t", "b"}},
    };
    for (const Case& c : cases) {
        QStringList parts = {"stale"};
        EXPECT_TRUE(SplitText(c.separators, c.text, parts)) << c.text.toStdString();
        EXPECT_EQ(parts, c.expected) << c.text.toStdString();
    }

    QStringList parts = {"stale"};
    EXPECT_FALSE(SplitText(",", QString(), parts));
    EXPECT_EQ(parts, QStringList{"stale"});
}

TEST(TextHelpers, SplitAtFirst)
{
    struct Case {
        QString text, separator;
        bool ok;
        QString before, after;
    };
    const std::vector<Case> cases = {
        {"name=value", "=", true, "name", "value"},
        {"a=b=c", "=", true, "a", "b=c"},
        {"=x", "=", true, "", "x"},
        // Only the separator's first character is cut off.
        {"a=>b", "=>", true, "a", ">b"},
        {"abc", "=", false, "in", "out"},
        {"abc", "", false, "in", "out"},
    };
    for (const Case& c : cases) {
        QString before = "in";
        QString after = "out";
        EXPECT_EQ(SplitAtFirst(c.text, c.separator, before, after), c.ok) << c.text.toStdString();
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
    }
}

TEST(TextHelpers, IsBlankText)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {"", true}, {" \t\r\n", true}, {" x ", false}, {"\v", false}, {QString(QChar(0xA0)), false},
    };
    for (const auto& [text, blank] : cases)
        EXPECT_EQ(IsBlankText(text), blank) << text.toStdString();
}

TEST(TextHelpers, WideBufferToString)
{
    const char16_t data[] = u"abc";
    struct Case {
        const char16_t* data;
        int bytes;
        bool ok;
        QString text;
    };
    const std::vector<Case> cases = {
        {data, 6, true, "abc"},
        {data, 5, true, "ab"},
        {data, 1, true, ""},
        {data, 0, false, ""},
        {data, -4, false, ""},
        {nullptr, 6, false, ""},
    };
    for (const Case& c : cases) {
        QString text = "stale";
        EXPECT_EQ(WideBufferToString(c.data, c.bytes, text), c.ok) << c.bytes;
        EXPECT_EQ(text, c.text);
    }
}

TEST(TextHelpers, CodePageConversionEndsAtFirstZero)
{
    const QString umlauts = QString::fromUtf8("Gr\u00FC\u00DFe");
    EXPECT_EQ(WideToMultiByte(umlauts, 1252), QByteArray("Gr\xFC\xDF" "e"));
    EXPECT_EQ(WideToMultiByte(umlauts, 65001), umlauts.toUtf8());
    EXPECT_EQ(MultiByteToWide(QByteArray("Gr\xFC\xDF" "e"), 1252), umlauts);

    const QString withZero = QString::fromUtf16(u"ab\0cd", 5);
    EXPECT_EQ(WideToMultiByte(withZero, 1252), QByteArray("ab"));
    EXPECT_EQ(MultiByteToWide(QByteArray("ab\0cd", 5), 1252), QString("ab"));
    EXPECT_TRUE(WideToMultiByte(QString(), 1252).isEmpty());
}

TEST(TextHelpers, FormatText)
{
    EXPECT_EQ(FormatText("<%s>%d</%s>", "a", 5, "a"), "<a>5</a>");
    EXPECT_EQ(FormatText("%02X", 0xAB), "AB");
    const QString longText(5000, QLatin1Char('x'));
    EXPECT_EQ(FormatText("%s", qUtf8Printable(longText)).size(), 4095);
}

} // namespace
