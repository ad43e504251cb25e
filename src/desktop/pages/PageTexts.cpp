/*
 * Holds the user-visible page texts as three global sections and fills a value into a translatable
 * format. Each table row joins a text key, the member that holds the text and its English default,
 * and the constructors hand their table to AddTexts. FillOnePlaceholder checks a format with
 * CountPlaceholders before Fill replaces anything, so an unsuitable translation gives way to the
 * caller's English default.
 */
#include "pages/PageTexts.h"

#include <QRegularExpression>

namespace {

// TabFmt and DefNamePlot serve as name patterns in PageStrip::ProposeName, which needs exactly one
// %d or %s in them; any other translation is passed over in favour of the English pattern.
const StrTextRow<strTab> kTabTexts[] = {
    {u"EditTabName", &strTab::EditTabName, u"Enter Name"},
    {u"FastView", &strTab::FastView, u"Preview"},
    {u"TabExists", &strTab::TabExists, u"Page with this name exists!"},
    {u"TabFmt", &strTab::TabFmt, u"Report_%d"},
    {u"DefNamePlot", &strTab::DefNamePlot, u"Plot_%d"},
    {u"EndPageFmt", &strTab::EndPageFmt, u"End of report %d"},
    {u"Close", &strTab::Close, u"Close"},
    {u"CloseAll", &strTab::CloseAll, u"Close All"},
    {u"PrintProtocol", &strTab::PrintProtocol, u"Print"},
    {u"ProtocolName", &strTab::ProtocolName, u"Type View name"},
    {u"SelTab", &strTab::SelTab, u"Select new report type:"},
    {u"TabType", &strTab::TabType, u"Report type"},
    {u"TabNote", &strTab::TabNote, u"Notes"},
    {u"Protokol", &strTab::Protokol, u"Report"},
    {u"Tab", &strTab::Tab, u"New tab"},
    {u"AddText", &strTab::AddText, u"Add text box"},
    {u"AddTime", &strTab::AddTime, u"Add time box"},
    {u"DCNFound", &strTab::DCNFound, u"Data cell not found."},
    {u"ClearTab", &strTab::ClearTab, u"Clear"},
    {u"ProtocolTab", &strTab::ProtocolTab, u"Report"},
    {u"TemplateTabSign", &strTab::TemplateTabSign, u"(T)"},
    {u"PageOpenedAlreadyFmt", &strTab::PageOpenedAlreadyFmt, u"Page '%s' opened already.\nDo you want to close it?"},
};

const StrTextRow<strTabImage> kTabImageTexts[] = {
    {u"ImageNoteDefined", &strTabImage::ImageNoteDefined, u"No image"},
    {u"ImageNotFoundFmt", &strTabImage::ImageNotFoundFmt, u"Image '%s' not found"},
    {u"KeepRatio", &strTabImage::KeepRatio, u"Keep ratio"},
};

const StrTextRow<strTreeProtocol> kTreeProtocolTexts[] = {
    {u"OverwritePageFmt", &strTreeProtocol::OverwritePageFmt, u"Overwrite Page '%s'?"},
    {u"DeletePageFmtPrompt", &strTreeProtocol::DeletePageFmtPrompt, u"Delete Page '%s' ?"},
    {u"EditPageName", &strTreeProtocol::EditPageName, u"Edit Page Name"},
    {u"EditTemplatePageName", &strTreeProtocol::EditTemplatePageName, u"Edit Template Name"},
    {u"TemplateOrReport", &strTreeProtocol::TemplateOrReport, u"Type"},
    {u"Template", &strTreeProtocol::Template, u"Template"},
    {u"Report", &strTreeProtocol::Report, u"Report"},
    {u"Plot", &strTreeProtocol::Plot, u"Plot"},
};

int CountPlaceholders(const QString& text)
{
    // Any conversion letter counts, not only d and s, and a blank is a valid flag. "5% of %d"
    // therefore counts two, "% o" and "%d", and FillOnePlaceholder rejects it.
    static const QRegularExpression placeholder(QStringLiteral("%[-+ #0]*\\d*(?:\\.\\d+)?[a-zA-Z]"));
    int count = 0;
    // Doubled percent signs stand for a literal one and are removed from a copy first, so "%d%%"
    // counts one.
    auto it = placeholder.globalMatch(QString(text).replace(QLatin1String("%%"), QString()));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QString Fill(const QString& format, const QString& value)
{
    static const QRegularExpression placeholder(QStringLiteral("%[-+ #0]*\\d*(?:\\.\\d+)?[ds]"));
    QString out = format;
    // The whole first match is replaced by the value as text, so width and flags have no effect:
    // "%03d" with "7" gives "7".
    const QRegularExpressionMatch m = placeholder.match(out);
    if (m.hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(), value);
    // Doubled signs are reduced last: "%d%% done" with "40" becomes "40%% done" and then "40%
    // done". Without a match, this is the only change.
    return out.replace(QLatin1String("%%"), QLatin1String("%"));
}

} // namespace

// These globals stand below the tables because objects of one source file are initialised in order
// of definition. Static initialisers in other source files cannot count on the texts being there
// yet.
strTab g_strTab;
strTabImage g_strTabImage;
strTreeProtocol g_strTreeProtocol;

strTab::strTab() : CStrSection(QStringLiteral("Tab")) { AddTexts(this, kTabTexts); }

strTabImage::strTabImage() : CStrSection(QStringLiteral("strTabImage")) { AddTexts(this, kTabImageTexts); }

strTreeProtocol::strTreeProtocol() : CStrSection(QStringLiteral("strTreePage ")) { AddTexts(this, kTreeProtocolTexts); }

QString FillOnePlaceholder(const QString& format, const QString& englishDefault, const QString& value)
{
    static const QRegularExpression oneOf(QStringLiteral("%[-+ #0]*\\d*(?:\\.\\d+)?[ds]"));
    // The format must hold a single placeholder and that one must be %d or %s; "%f" passes the
    // count but fails the match. "Page %d" with 3 gives "Page 3", while plain "Page" with the
    // default "Report_%d" gives "Report_3". The default itself is not checked.
    const QString& use =
        CountPlaceholders(format) == 1 && oneOf.match(QString(format).replace(QLatin1String("%%"), QString())).hasMatch()
            ? format
            : englishDefault;
    return Fill(use, value);
}
