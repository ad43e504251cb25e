/*
 * Tests the conversion between QTextDocument and RTF in both directions. Documents built in memory
 * are written and read back, and RTF strings in the style of other programs or with deliberate
 * damage are read and compared by their text. Several tests write a second time and require
 * identical output, so that repeated loading and saving cannot slowly alter a document. The last
 * test hands the written form to the external program unrtf, which catches mistakes that the
 * writer and reader here could share.
 */
#include "platform/CodePage.h"
#include "platform/RichText.h"

#include <QColor>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The format of the character at position (0 = first) of the document.
QTextCharFormat FormatAt(const QTextDocument& doc, int position)
{
    // QTextCursor takes only a non-const document. The cast is harmless because the cursor is just
    // moved and read.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    // charFormat describes the character before the cursor, hence the 1. For position 2 the cursor
    // goes to 3 and reports the format of the third character.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// A document of three runs: plain, the attribute under test, plain again.
QTextDocument* Sample(const std::function<void(QTextCharFormat&)>& set)
{
    // The caller owns the document; the test below puts it in a unique_ptr. The text is "abcdef",
    // with the marked run at positions 2 and 3.
    auto* doc = new QTextDocument;
    QTextCursor cursor(doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    cursor.insertText(QStringLiteral("ab"), plain);
    QTextCharFormat marked = plain;
    set(marked);
    cursor.insertText(QStringLiteral("cd"), marked);
    // The plain format is passed explicitly, since otherwise the text would take on the format at
    // the cursor, which is the marked one.
    cursor.insertText(QStringLiteral("ef"), plain);
    return doc;
}

// The text with paragraph ends as line feeds and every other character kept.
QString RawText(const QTextDocument& doc)
{
    // toRawText is needed because toPlainText turns no-break spaces into ordinary ones and line
    // separators into line feeds, which would hide errors the tests look for.
    return doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

TEST(RichText, EachAttributeSurvivesARoundTrip)
{
    struct Case
    {
        const char* name;
        std::function<void(QTextCharFormat&)> set;
        // Must be false for the plain format and true after set has run, because it is used to
        // look for leaks as well as for the attribute itself.
        std::function<bool(const QTextCharFormat&)> has;
    };
    // The size 17.5 is chosen because RTF counts font sizes in half points: it is written as 35,
    // and code that rounded to whole points would lose the half.
    const Case cases[] = {
        {"bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); },
         [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
        {"italic", [](QTextCharFormat& f) { f.setFontItalic(true); },
         [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {"underline", [](QTextCharFormat& f) { f.setFontUnderline(true); },
         [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {"strikeout", [](QTextCharFormat& f) { f.setFontStrikeOut(true); },
         [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
        {"face", [](QTextCharFormat& f) { f.setFontFamilies({QStringLiteral("Courier New")}); },
         [](const QTextCharFormat& f) {
             return f.fontFamilies().toStringList().value(0) == QStringLiteral("Courier New");
         }},
        {"size", [](QTextCharFormat& f) { f.setFontPointSize(17.5); },
         [](const QTextCharFormat& f) { return f.fontPointSize() == 17.5; }},
        {"colour", [](QTextCharFormat& f) { f.setForeground(QColor(200, 10, 30)); },
         [](const QTextCharFormat& f) {
             // The property is checked first because a format without a colour still returns a
             // brush, and that brush has a colour too.
             return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().color() == QColor(200, 10, 30);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QTextDocument> source(Sample(c.set));
        const QString rtf = platform::WriteRtf(*source);
        QTextDocument read;
        ASSERT_TRUE(platform::ReadRtf(rtf, read)) << c.name;
        EXPECT_EQ(read.toPlainText(), QStringLiteral("abcdef")) << c.name;
        // Position 0 is plain text before the run, 2 and 3 are the run itself, and 4 is the first
        // character after it. Together they show that the attribute starts and stops where it
        // should.
        EXPECT_FALSE(c.has(FormatAt(read, 0))) << c.name << " leaks to the text before";
        EXPECT_TRUE(c.has(FormatAt(read, 2))) << c.name << ": " << rtf.toStdString();
        EXPECT_TRUE(c.has(FormatAt(read, 3))) << c.name;
        EXPECT_FALSE(c.has(FormatAt(read, 4))) << c.name << " leaks to the text after";
        // Writing the document just read must give the same string, so nothing is added or lost in
        // a second pass.
        EXPECT_EQ(platform::WriteRtf(read), rtf) << c.name << ": writing again changes the text";
    }
}

TEST(RichText, ParagraphsEscapesAndCharactersRoundTrip)
{
    QTextDocument source;
    const QString text = QStringLiteral("Braces {} and \\ back\tslash\nP\u00e1gina \u010c\u0158 \u65e5\u672c "
                                        "\U0001F600\n\nlast\u2028line");
    source.setPlainText(text);
    const QString rtf = platform::WriteRtf(source);
    // Characters from 0x80 up must have been written as escapes, so the result does not depend on
    // the encoding in which it is stored.
    for (const QChar c : rtf)
        ASSERT_LT(c.unicode(), 0x80) << "the written form is 7-bit";
    QTextDocument read;
    ASSERT_TRUE(platform::ReadRtf(rtf, read));
    // Three line feeds give four paragraphs, one of them empty. The U+2028 must not count as a
    // fifth.
    EXPECT_EQ(read.blockCount(), 4);
    const QString& expected = text;
    EXPECT_EQ(RawText(read), expected);
}

TEST(RichText, ReadsWhatOtherWritersProduce)
{
    struct Case
    {
        const char* name;
        QString rtf;
        QString text;
    };
    const Case cases[] = {
        {"the empty document of a new text item",
         QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset0 Times New "
                        "Roman;}}}"),
         QString()},
        {"code page of the font's character set",
         QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}\\f0 \\'c8esk\\'e1}"),
         QStringLiteral("\u010Cesk\u00e1")},
        {"document code page", QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}"),
         QStringLiteral("\u041F\u0440\u0438")},
        {"unicode with fall-back", QStringLiteral("{\\rtf1\\uc1 a\\u268?b\\uc2\\u-3913\\'3f\\'3fc}"),
         QStringLiteral("a\u010Cb\uF0B7c")},
        {"double-byte code page", QStringLiteral("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}"),
         QStringLiteral("\u65E5\u672C")},
        {"ignorable destination and unknown words",
         QStringLiteral("{\\rtf1{\\*\\generator Msftedit 5.41;}\\viewkind4\\foo12\\bar "
                        "one{\\info{\\title hidden}}\\par two}"),
         QStringLiteral("one\ntwo")},
        {"control symbols", QStringLiteral("{\\rtf1 a\\~b\\-c\\{d\\}\\\\}"), QStringLiteral("a\u00A0bc{d}\\")},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        EXPECT_TRUE(platform::ReadRtf(c.rtf, doc)) << c.name;
        EXPECT_EQ(RawText(doc).toStdString(), c.text.toStdString()) << c.name;
    }
}

TEST(RichText, MalformedInputKeepsTheText)
{
    struct Case
    {
        const char* name;
        QString rtf;
        QString text;
    };
    // A hundred thousand groups that are never closed. A reader that called itself for each brace
    // could run out of stack here.
    QString deep = QStringLiteral("{\\rtf1 ");
    for (int i = 0; i < 100000; ++i)
        deep += QLatin1Char('{');
    deep += QStringLiteral("deep");
    // One control word of 5000 letters. The blank ends it and belongs to it, so only "kept"
    // remains as text.
    const QString longWord = QStringLiteral("{\\rtf1 \\") + QString(5000, QLatin1Char('x')) + QStringLiteral(" kept}");
    // In the row with the huge skip, U+010D is followed by five fall-back characters. Four of them
    // are skipped, the '?' and three \'3f, and the fifth appears as '?' before "end". A broken \'4
    // keeps its digit as text, and text after surplus closing braces is still read.
    const Case cases[] = {
        {"unclosed groups", QStringLiteral("{\\rtf1 {\\b bold {\\i more"), QStringLiteral("bold more")},
        {"extra closing braces", QStringLiteral("{\\rtf1 a}}}} b}"), QStringLiteral("a b")},
        {"huge numbers", QStringLiteral("{\\rtf1 \\fs99999999999999999999 \\f-77777777777 \\cf123456789 "
                                        "\\u99999999999 x y}"),
         QStringLiteral("x y")},
        {"huge unicode skip does not eat the text", QStringLiteral("{\\rtf1\\uc1000 \\u269?\\'3f\\'3f\\'3f\\'3fend}"),
         QStringLiteral("\u010D?end")}, // at most four are skipped
        {"unknown words with parameters", QStringLiteral("{\\rtf1 \\zzz-5 one\\qqq7two}"), QStringLiteral("onetwo")},
        {"truncated escapes", QStringLiteral("{\\rtf1 a\\'4"), QStringLiteral("a4")},
        {"backslash at the end", QStringLiteral("{\\rtf1 a\\"), QStringLiteral("a")},
        {"deep nesting", deep, QStringLiteral("deep")},
        {"an overlong control word", longWord, QStringLiteral("kept")},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        EXPECT_TRUE(platform::ReadRtf(c.rtf, doc)) << c.name;
        EXPECT_EQ(RawText(doc).toStdString(), c.text.toStdString()) << c.name;
    }
    QTextDocument plain;
    // Input that is not RTF returns false, yet the document still receives the string as plain
    // text, so the caller has something to show.
    EXPECT_FALSE(platform::ReadRtf(QStringLiteral("not rich text"), plain));
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("not rich text"));
}

// Reading what was written and writing it again gives the same bytes and the
// same text; the rows are the small inputs a fuzzer found breaking that.
TEST(RichText, WritingWhatWasReadIsStable)
{
    struct Case
    {
        const char* name;
        QString rtf;
        QString text; // what the first reading shows
    };
    const Case cases[] = {
        {"a NUL character", QStringLiteral("{\\rtf1 a\\u0\\'3fb}"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"only a control character at 12 pt", QStringLiteral("{\\rtf1\\f0\\fs24 \\u1\\'3f}"), QString(QChar(1))},
        {"control characters between words", QStringLiteral("{\\rtf1 x\\u31\\'3f\\u127\\'3fy\\u27\\'3f}"),
         QStringLiteral("x\u001f\u007fy\u001b")},
        {"a size and nothing else", QStringLiteral("{\\rtf1\\f0\\fs24 }"), QString()},
        {"an empty paragraph with its own size", QStringLiteral("{\\rtf1\\fs20 a\\par\\fs30 \\par\\fs40 b}"),
         QStringLiteral("a\n\nb")},
        {"a size before italic", QStringLiteral("{\\rtf1\\f0\\fs24 \\u2\\'3f\\i x}"), QString(QChar(2)) + u'x'},
    };
    // Goes read, write, read, write. The first text is compared with the row and the second with
    // the same text, so a fault in the first reading is told apart from one that writing brings
    // in.
    for (const Case& c : cases) {
        QTextDocument first;
        ASSERT_TRUE(platform::ReadRtf(c.rtf, first)) << c.name;
        EXPECT_EQ(RawText(first), c.text) << c.name;
        const QString written = platform::WriteRtf(first);
        QTextDocument second;
        ASSERT_TRUE(platform::ReadRtf(written, second)) << c.name;
        EXPECT_EQ(RawText(second), c.text) << c.name << ": " << written.toStdString();
        EXPECT_EQ(platform::WriteRtf(second).toStdString(), written.toStdString()) << c.name;
    }

    // A document typed at 12 pt holding only a control character keeps its size.
    QTextDocument typed;
    QTextCursor cursor(&typed);
    QTextCharFormat twelve;
    twelve.setFontPointSize(12);
    cursor.insertText(QString(QChar(3)), twelve);
    const QString written = platform::WriteRtf(typed);
    EXPECT_TRUE(written.contains(QStringLiteral("\\fs24 \\u3\\'3f"))) << written.toStdString();
    QTextDocument back;
    ASSERT_TRUE(platform::ReadRtf(written, back));
    EXPECT_EQ(RawText(back), QString(QChar(3)));
    EXPECT_EQ(FormatAt(back, 0).fontPointSize(), 12.0);
    EXPECT_EQ(platform::WriteRtf(back).toStdString(), written.toStdString());
}

// An independent reader: Debian's unrtf turns what we write into HTML.
TEST(RichText, UnrtfReadsTheWrittenDocument)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    // A missing program fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    ASSERT_FALSE(unrtf.isEmpty()) << "unrtf is listed in tools/packages.txt";

    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(12);
    cursor.insertText(QStringLiteral("Plain "), plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("bold"), bold);
    // A plain blank between the two runs, so bold has to end before italic begins.
    cursor.insertText(QStringLiteral(" "), plain);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("italic"), italic);
    cursor.insertBlock();
    QTextCharFormat under = plain;
    under.setFontUnderline(true);
    cursor.insertText(QStringLiteral("under"), under);
    QTextCharFormat strike = plain;
    strike.setFontStrikeOut(true);
    cursor.insertText(QStringLiteral("struck"), strike);
    QTextCharFormat big = plain;
    // Comes straight after the struck text and changes size and colour at once, which makes it the
    // place to see whether strikeout is closed in time. The text mixes characters from different
    // code pages.
    big.setFontPointSize(20);
    big.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral(" caf\u00e9 \u010Cesk\u00e1"), big);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // toLatin1 loses nothing because the written form is pure ASCII, as the round-trip test above
    // requires.
    file.write(platform::WriteRtf(doc).toLatin1());
    // Closing flushes the buffer, so unrtf finds the complete file.
    file.close();

    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), path});
    // Gives up after 30 seconds, so a hanging program cannot block the test run.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const std::string shown = html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Plain "))) << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("<b>bold</b>"))) << shown;
    // Only the opening tag is matched, since the italic run reaches the end of its paragraph and
    // where the closing tag falls is left open.
    EXPECT_TRUE(html.contains(QStringLiteral("<i>italic"))) << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("<u>under</u>"))) << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("<s>struck</s>"))) << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("Arial"))) << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive)) << shown;
    // Either the HTML entity or the character itself is accepted, here and for the two checks that
    // follow.
    EXPECT_TRUE(html.contains(QStringLiteral("caf&eacute;")) || html.contains(QStringLiteral("caf\u00e9")))
        << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("&#268;esk")) || html.contains(QStringLiteral("\u010Cesk"))) << shown;
    EXPECT_TRUE(html.contains(QStringLiteral("&aacute;")) || html.contains(QStringLiteral("\u00e1"))) << shown;
    // A span opened inside the strikeout would mean that the larger red text is struck through as
    // well.
    EXPECT_FALSE(html.contains(QStringLiteral("<s><span"))) << "strikeout ends before the larger text: " << shown;
}
