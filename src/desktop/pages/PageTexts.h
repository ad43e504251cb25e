#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the graph pages.
class strTab : public CStrSection
{
public:
    strTab();

    QString EditTabName; // title of the name prompt
    QString FastView;    // name of the fast-view page
    QString TabExists;
    QString TabFmt;      // default names of new paper pages; %d a number
    QString DefNamePlot; // default names of new free pages; %d a number
    QString EndPageFmt;  // label on a sheet's end; %d the sheet number
    QString Close;
    QString CloseAll;
    QString PrintProtocol;
    QString ProtocolName;
    QString SelTab;
    QString TabType;
    QString TabNote; // name of the notes page
    QString Protokol;
    QString Tab;
    QString AddText;
    QString AddTime;
    QString DCNFound;
    QString ClearTab;
    QString ProtocolTab;     // name of the report page
    QString TemplateTabSign; // label suffix of template pages
    QString PageOpenedAlreadyFmt; // %s the page name
};

// Texts of the page's image item.
class strTabImage : public CStrSection
{
public:
    strTabImage();

    QString ImageNoteDefined;
    QString ImageNotFoundFmt; // %s the image name
    QString KeepRatio;
};

// Texts of the saved pages list and its name prompts; the section's name in
// language files keeps its trailing blank ("strTreePage ").
class strTreeProtocol : public CStrSection
{
public:
    strTreeProtocol();

    QString OverwritePageFmt;    // %s the record's name
    QString DeletePageFmtPrompt; // %s the record's name
    QString EditPageName;
    QString EditTemplatePageName;
    QString TemplateOrReport; // heading of the kind column
    QString Template;
    QString Report;
    QString Plot;
};

extern strTab g_strTab;
extern strTreeProtocol g_strTreeProtocol;
extern strTabImage g_strTabImage;

// A language text with one printf placeholder (%d or %s) filled with value;
// a text without exactly one placeholder falls back to the English default,
// so an exchanged language file cannot break the format.
QString FillOnePlaceholder(const QString& format, const QString& englishDefault, const QString& value);
