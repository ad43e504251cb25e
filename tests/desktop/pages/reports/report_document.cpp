/*
 * Compares, character for character, the text that a ReportDocument builds: its style element, the
 * empty page around it and the place where each report lands. The constants and EmptyWith spell
 * out the expected markup, so a changed blank or line feed there makes a test fail. Where the
 * first two constructor arguments are null strings, the object makes its own style element and
 * empty page, taking the style from the file named third or else from the built-in one. StyleFile
 * writes such files for the tests that need them.
 */
#include "pages/reports/ReportDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The print rules from "@media" on carry no line feeds, so they form one long line up to the last
// one before "</style>". Nothing follows the closing tag, whereas a style read from a file ends in
// a line feed.
const char* const kBuiltInStyle =
    "\n<style type=\"text/css\">\n"
    "\t\t\t\tbody{font-family:\"Helvetica Neue\", Arial, sans-serif; font-size: 13px;}\n"
    "\t\t\t\ttable{border: 1px solid black;border-collapse:collapse; margin: 0px 0px 0px 0px;}\n"
    "\t\t\t\tth,td{border: 1px solid black;}\n"
    "\t\t\t\tth{background: #E9E9E9;}\n"
    "\t\t\t\ttd{padding-left: 3px;}\n"
    "\t\t\t\t.myH1 {font-size: 30px; margin: 20px 0px 0px 0px;}\n"
    "\t\t\t\t.myH2 {font-size: 25px; margin: 17px 0px 0px 0px;}\n"
    "\t\t\t\t.myH3 {font-size: 15px; margin: 10px 0px 0px 0px; font-weight: bold;}\n"
    "\t\t\t\tp{margin: 5px 0px 0px 0px;}\n"
    "\t\t\t\ttable, li, ul{font-size: 13px;}\n"
    "\t\t\t\ttable{margin: 0px 0px 5px 0px;}\n"
    "\t\t\t\tthead{display: table-header-group;}\n"
    "\t\t\t\t@media print\t\t\t\t{\t\t\t\ttable { page-break-after:auto;}"
    "\t\t\t\ttr { page-break-inside:avoid; page-break-after:auto }"
    "\t\t\t\ttd { page-break-inside:avoid; page-break-after:auto }"
    "\t\t\t\tthead { display:table-header-group }"
    "\t\t\t\ttfoot { display:table-footer-group }"
    "\t\t\t\t.noprint {display: none;} \t\t\t}\t\t\t\n</style>";

// The style brings its own leading line feed, so none is added after "<head>". The body holds a
// single line feed, and a first report therefore lands after it, right before "</body>".
QString EmptyWith(const QString& style)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>") + style +
           QStringLiteral("\n<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n<title>\n</title>\n"
                          "</head>\n<body>\n</body>\n</html>");
}

// The rule has the class "noprint", which the built-in style hides in print: paper gets the page
// break, the screen gets the line.
const QString kBreak = QStringLiteral("\n<div style=\"page-break-before: always;\"></div>"
                                      "\n<hr width=\"50%\" align=\"center\" style=\"margin-top:30px\" class=\"noprint\" />");

class StyleFile : public testing::Test
{
protected:
    // The file name is fixed, so a second call in one test overwrites the first file. The bytes
    // are flushed when the local QFile is destroyed on return, before the caller's ReportDocument
    // opens the path.
    QString Write(const QByteArray& bytes)
    {
        const QString path = dir.path() + QStringLiteral("/reportStyle.css");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST(ReportDocument, WithoutAStyleFileTheBuiltInStyleIsUsed)
{
    const ReportDocument doc(QString(), QString(), QStringLiteral("/nonexistent/reportStyle.css"));
    EXPECT_EQ(doc.StyleElement(), QString::fromUtf8(kBuiltInStyle));
    EXPECT_EQ(doc.EmptyDocument(), EmptyWith(QString::fromUtf8(kBuiltInStyle)));
    EXPECT_EQ(doc.Text(), doc.EmptyDocument());
    EXPECT_TRUE(doc.IsEmpty());
}

TEST_F(StyleFile, AStyleFileReplacesTheBuiltInStyle)
{
    // windows-1252 0xE9 is e acute; CR LF lines come back as LF.
    const ReportDocument doc(QString(), QString(), Write("p{color:red;}\r\n.caf\xE9{}\r\n"));
    EXPECT_EQ(doc.StyleElement(),
              QString::fromUtf8("\n<style type=\"text/css\">\np{color:red;}\n.caf\u00E9{}\n</style>\n"));
    // An empty file still counts as a style file: the result is an element without rules, not the
    // built-in style.
    const ReportDocument empty(QString(), QString(), Write(""));
    EXPECT_EQ(empty.StyleElement(), QStringLiteral("\n<style type=\"text/css\">\n</style>\n"));
}

TEST_F(StyleFile, ALongStyleFileIsCutAfterTheLineThatPassesTheLimit)
{
    // 60 lines of 99 characters and a line feed: 6,000 characters.
    QByteArray bytes;
    for (int i = 0; i < 60; ++i)
        bytes += QByteArray(99, char('a' + i % 26)) + '\n';
    const ReportDocument doc(QString(), QString(), Write(bytes));
    // 51 lines make 5,049 characters read, the first count past 5,042.
    QString expected;
    for (int i = 0; i < 51; ++i)
        expected += QString(99, QLatin1Char(char('a' + i % 26))) + QLatin1Char('\n');
    EXPECT_EQ(doc.StyleElement(), QStringLiteral("\n<style type=\"text/css\">\n") + expected + QStringLiteral("</style>\n"));
}

TEST_F(StyleFile, AStyleFileThatClosesTheStyleElementIsNotUsed)
{
    // An end tag inside the file would close the element early and turn the rest into page markup.
    // The samples show that case is ignored and that "</style" counts even without its ">".
    for (const QByteArray& bytes : {QByteArray("p{}\n</STYLE><script>x()</script>\n"), QByteArray("</style\n")}) {
        const ReportDocument doc(QString(), QString(), Write(bytes));
        EXPECT_EQ(doc.StyleElement(), QString::fromUtf8(kBuiltInStyle)) << bytes.constData();
    }
}

TEST(ReportDocument, ReportsFollowEachOtherWithBreakAndRuleInOrder)
{
    ReportDocument doc(QString(), QString(), QStringLiteral(""));
    doc.AppendReport(QStringLiteral("<p>one</p>"));
    EXPECT_FALSE(doc.IsEmpty());
    const QString style = QString::fromUtf8(kBuiltInStyle);
    EXPECT_EQ(doc.Text(), EmptyWith(style).replace(QStringLiteral("</body>"), QStringLiteral("<p>one</p></body>")));
    doc.AppendReport(QStringLiteral("<p>two</p>"));
    doc.AppendReport(QStringLiteral("<p>three</p>"));
    EXPECT_EQ(doc.Text(), EmptyWith(style).replace(QStringLiteral("</body>"),
                                                   QStringLiteral("<p>one</p>") + kBreak + QStringLiteral("<p>two</p>") +
                                                       kBreak + QStringLiteral("<p>three</p></body>")));
    // Clearing also forgets that a report was there, so the next one again goes in without a
    // separator.
    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.Text(), EmptyWith(style));
    doc.AppendReport(QStringLiteral("<p>again</p>"));
    // The built-in style mentions only page-break-after and page-break-inside, so this search can
    // hit nothing but the separator.
    EXPECT_FALSE(doc.Text().contains(QStringLiteral("page-break-before")));
}

TEST(ReportDocument, UpperCaseBodyEndIsFoundAfterTheFirstReport)
{
    const QString empty = QStringLiteral("<html><BODY>\n</BODY></html>");
    ReportDocument doc(QStringLiteral("<style></style>"), empty, QString());
    EXPECT_EQ(doc.StyleElement(), QStringLiteral("<style></style>"));
    // The first search respects case: without "</body>" the report goes first.
    doc.InsertReport(QStringLiteral("A"));
    EXPECT_EQ(doc.Text(), QStringLiteral("A<html><BODY>\n</BODY></html>"));
    // With a report present, the search ignores case and finds "</BODY>". InsertReport adds the
    // bare text; the separator comes from AppendReport alone.
    doc.InsertReport(QStringLiteral("B"));
    EXPECT_EQ(doc.Text(), QStringLiteral("A<html><BODY>\nB</BODY></html>"));
}

TEST(ReportDocument, LettersThatChangeLengthWhenLowerCasedDoNotMoveTheInsertion)
{
    ReportDocument doc(QString(), QString(), QStringLiteral(""));
    // U+0130 lower-cases to two characters; the place must not shift.
    const QString first = QString::fromUtf8("<p>\u0130stanbul \u010Cerpadlo \u0130\u0130\u0130</p>");
    // Four of these letters each grow by one character, so a position taken from a lower-cased
    // copy would lie four too far and split "</body>" after "</bo".
    doc.AppendReport(first);
    doc.AppendReport(QStringLiteral("<p>next</p>"));
    EXPECT_TRUE(doc.Text().contains(first + kBreak + QStringLiteral("<p>next</p></body>\n</html>")));
}

} // namespace
