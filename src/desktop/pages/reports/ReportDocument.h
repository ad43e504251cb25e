#pragma once

#include <QString>

// The report page's document: an HTML 4.01 page in UTF-8 whose body collects
// the reports one after another. It keeps the document's text itself; the
// view only shows what it holds. Widget free.
class ReportDocument
{
public:
    // With an empty document text both texts are built (style from the style
    // file at stylePath, else the built-in one); otherwise both are used as given.
    ReportDocument(const QString& styleElement, const QString& emptyDocument, const QString& stylePath);
    // The report page's: style from "reportStyle.css" of the program's data folder.
    ReportDocument();

    static QString DefaultStylePath();
    static QString BuiltInStyleElement();
    // The style element made from the file: its text read as 8-bit text in the
    // ANSI code page, cut after the line that passes 5042 characters. A file
    // that cannot be read, or whose text could close the style element early,
    // gives the built-in style.
    static QString BuildStyleElement(const QString& stylePath);
    static QString BuildEmptyDocument(const QString& styleElement);

    // Inserts the fragment before the closing body tag (at the start when
    // there is none); the first one goes into the empty document.
    void InsertReport(const QString& fragment);
    // A report after the first is preceded by a page break and a rule that is
    // not printed.
    void AppendReport(const QString& fragment);
    // Back to the empty document.
    void Clear();

    const QString& Text() const { return m_text; }
    bool IsEmpty() const { return m_empty; }
    const QString& StyleElement() const { return m_style; }
    const QString& EmptyDocument() const { return m_emptyDocument; }

    static constexpr int kStyleCharLimit = 5042;

private:
    QString m_style;
    QString m_emptyDocument;
    QString m_text;
    bool m_empty = true;
};
