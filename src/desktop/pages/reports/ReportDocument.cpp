/*
 * Builds an empty HTML page with its style once, then grows the page's text by inserting report
 * fragments in front of the closing body tag. AppendReport puts a separator before later reports
 * and leaves the placing to InsertReport. The m_empty flag tells whether the next fragment starts
 * from the empty page, and Clear restores that state.
 */
#include "pages/reports/ReportDocument.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"

namespace {

const QLatin1String kBodyEnd("</body>");

} // namespace

ReportDocument::ReportDocument(const QString& styleElement, const QString& emptyDocument, const QString& stylePath)
{
    // The empty page text alone decides: without it styleElement is ignored, with it stylePath is
    // not read.
    if (emptyDocument.isEmpty()) {
        m_style = BuildStyleElement(stylePath);
        m_emptyDocument = BuildEmptyDocument(m_style);
    } else {
        m_style = styleElement;
        m_emptyDocument = emptyDocument;
    }
    m_text = m_emptyDocument;
}

ReportDocument::ReportDocument() : ReportDocument(QString(), QString(), DefaultStylePath()) {}

QString ReportDocument::DefaultStylePath() { return GetExeDataFolder() + QStringLiteral("/reportStyle.css"); }

QString ReportDocument::BuiltInStyleElement()
{
    // Order matters: the later table rule overrides the margin of the first one and leaves 5px
    // below each table.
    static const char* const kRules[] = {
        "body{font-family:\"Helvetica Neue\", Arial, sans-serif; font-size: 13px;}",
        "table{border: 1px solid black;border-collapse:collapse; margin: 0px 0px 0px 0px;}",
        "th,td{border: 1px solid black;}",
        "th{background: #E9E9E9;}",
        "td{padding-left: 3px;}",
        ".myH1 {font-size: 30px; margin: 20px 0px 0px 0px;}",
        ".myH2 {font-size: 25px; margin: 17px 0px 0px 0px;}",
        ".myH3 {font-size: 15px; margin: 10px 0px 0px 0px; font-weight: bold;}",
        "p{margin: 5px 0px 0px 0px;}",
        "table, li, ul{font-size: 13px;}",
        "table{margin: 0px 0px 5px 0px;}",
        "thead{display: table-header-group;}",
    };
    // The block's closing brace is not in this list; it comes with the text appended last.
    static const char* const kPrint[] = {
        "@media print",
        "{",
        "table { page-break-after:auto;}",
        "tr { page-break-inside:avoid; page-break-after:auto }",
        "td { page-break-inside:avoid; page-break-after:auto }",
        "thead { display:table-header-group }",
        "tfoot { display:table-footer-group }",
        ".noprint {display: none;} ",
    };
    const QLatin1String tabs4("\t\t\t\t");
    QString style = QStringLiteral("\n<style type=\"text/css\">\n");
    for (const char* rule : kRules)
        style += tabs4 + QLatin1String(rule) + QLatin1Char('\n');
    style += tabs4;
    for (size_t i = 0; i < std::size(kPrint); ++i) {
        if (i)
            style += tabs4;
        style += QLatin1String(kPrint[i]);
    }
    // Closes the "@media print" block before the style element ends; without the brace the block
    // would stay open.
    style += QLatin1String("\t\t\t}\t\t\t\n</style>");
    return style;
}

QString ReportDocument::BuildStyleElement(const QString& stylePath)
{
    QString text;
    if (stylePath.isEmpty() || !ReadTextFile(stylePath, text, kStyleCharLimit))
        return BuiltInStyleElement();
    // A sheet that could end the style element would put its rest into the
    // document as markup.
    if (text.contains(QLatin1String("</style"), Qt::CaseInsensitive))
        return BuiltInStyleElement();
    return QStringLiteral("\n<style type=\"text/css\">\n") + text + QLatin1String("</style>\n");
}

QString ReportDocument::BuildEmptyDocument(const QString& styleElement)
{
    // The body must contain "</body>", the mark InsertReport looks for.
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>") +
           styleElement + QLatin1String("\n<meta http-equiv=\"content-type\" content=\"text/html; charset=") +
           QLatin1String("UTF-8") +
           QLatin1String("\">\n<title>\n</title>\n</head>\n<body>\n</body>\n</html>");
}

void ReportDocument::InsertReport(const QString& fragment)
{
    if (m_empty) {
        m_empty = false;
        m_text = m_emptyDocument;
        const qsizetype at = m_text.indexOf(kBodyEnd);
        m_text.insert(at < 0 ? 0 : at, fragment);
        return;
    }
    // Searched ignoring case in the text itself: a lower-cased copy can
    // differ in length (U+0130) and would move the place.
    const qsizetype at = m_text.indexOf(kBodyEnd, 0, Qt::CaseInsensitive);
    // Inserting before the tag puts the fragment behind the earlier reports, so they keep their
    // order. The first match counts, so a fragment must not contain a closing body tag itself;
    // escaped text cannot, as its '<' is an entity.
    m_text.insert(at < 0 ? 0 : at, fragment);
}

void ReportDocument::AppendReport(const QString& fragment)
{
    // An empty fragment gets no separator, which would otherwise print as a blank page. The
    // separator and the report go in as one piece, so nothing can come between them.
    if (!m_empty && !fragment.isEmpty()) {
        InsertReport(QStringLiteral("\n<div style=\"page-break-before: always;\"></div>") +
                     QLatin1String("\n<hr width=\"50%\" align=\"center\" style=\"margin-top:30px\" class=\"noprint\" />") +
                     fragment);
        return;
    }
    InsertReport(fragment);
}

void ReportDocument::Clear()
{
    // Reuses the page built at construction; a style file changed since then is not read again.
    m_text = m_emptyDocument;
    m_empty = true;
}
