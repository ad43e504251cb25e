/*
 * Fills four settings pages from the settings object and the graph colour scheme, and copies their
 * rows back on request. FillGrid and ApplyToSettings of a page meet only through the row captions:
 * a row is found again by the text it was made with, so both must use the same caption and row
 * kind. The look page reads and writes the colour scheme instead of settings fields and hands the
 * settings a writer for it. On the general page a new language takes a second path, from the row's
 * callback through a delayed call and a question to a restart.
 */
#include "app/settingsdlg/SettingsGeneralPages.h"

#include "app/settingsdlg/SettingsPageSet.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "graph/ColorScheme.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrGlobalSettings.h"
#include "settings/StrMenu.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFileInfo>

#include <climits>

// Each pair holds the display name first and the file name second, as listed and without the
// folder. A folder that cannot be listed gives an empty result, which makes the general page leave
// out its Language row.
std::vector<CStringPair> ListLanguageFiles(const QString& folder)
{
    std::vector<CStringPair> languages;
    QStringList files;
    if (!ListFiles(folder, QStringLiteral("*.lng"), files))
        return languages;
    for (const QString& file : files) {
        QString name;
        ReadIniStringDefault(QDir(folder).filePath(file), QStringLiteral("strGSettings"), QStringLiteral("ThisLang"),
                             QString(), name);
        if (!file.isEmpty() && !name.isEmpty())
            languages.emplace_back(name, file);
    }
    return languages;
}

// General page

void CSettingsGeneralDlg::FillGrid()
{
    const cUserGlobalSettings& s = Settings();
    AddSeparator(g_strCommon.Application);

    const std::vector<CStringPair> languages = ListLanguageFiles(GetLngFolder());
    // Without a language file there is no row at all. ApplyToSettings then finds none and leaves
    // the stored language alone.
    if (!languages.empty()) {
        // The match is made on the file name, not on the display name. When the stored file is not
        // in the list, the first entry is shown.
        int selected = 0;
        for (size_t i = 0; i < languages.size(); ++i)
            if (languages[i].second == s.Language.second) {
                selected = static_cast<int>(i);
                break;
            }
        // Passing this as the callback is what brings OnPropertyChanged into play; the other rows
        // of this page are made without one.
        Grid()->AddProperty(
            new CComboNameTextProperty(Ctrl(), g_strGlobalSettings.Language, languages, selected, this));
    }
    Grid()->AddProperty(new CDirectoryProperty(Ctrl(), g_strGlobalSettings.ZR8ProPath, s.SimuloFolder));

    AddSeparator(g_strMenu.Toolbar_Page);
    // The numbers are the values stored in the setting, not positions in the list: Legal comes
    // third but stands for 5, and Letter comes last but stands for 4.
    AddCombo(g_strGlobalSettings.ReportFormat,
             {{g_strGlobalSettings.ReportFmt_A4, 2},
              {g_strGlobalSettings.ReportFmt_A5, 3},
              {g_strGlobalSettings.ReportFmt_Legal, 5},
              {g_strGlobalSettings.ReportFmt_Letter, 4}},
             s.ReportPageFormat);
    AddYesNo(g_strGlobalSettings.ReportCompactMode, s.ReportCompackMode);

    AddSeparator(g_strCommon.Other);
    AddCombo(g_strGlobalSettings.AlarmEvalFrom,
             {{g_strGlobalSettings.AlEvalFromConfirm, 1}, {g_strGlobalSettings.AlEvalLastMeas, 2}}, s.AlarmEvalType);
    AddYesNo(g_strGlobalSettings.AutoSwitchRibbonTab, s.AutoSwitchRibbTab);
    Grid()->Focus();
}

// Runs for the restart path in LanguageChosen as well as for OK, so it must cope with being called
// while the dialog is open. A refused folder only brings a warning; the other rows are still
// copied and the result is still true.
bool CSettingsGeneralDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    cUserGlobalSettings& s = Settings();
    if (const auto* row = FindRow<CComboNameTextProperty>(g_strGlobalSettings.Language)) {
        CStringPair language;
        if (row->GetSelectedItem(language))
            s.Language = language;
    }
    // A refused path is reported only when it differs from the stored one, so a stored folder that
    // has since disappeared does not bring up a message each time the page is applied. An empty
    // path clears the setting.
    if (const auto* row = FindRow<CDirectoryProperty>(g_strGlobalSettings.ZR8ProPath)) {
        // The folder later starts a program: only an existing folder (or none) is
        // taken; anything else keeps the setting as it was.
        if (row->path.isEmpty() || QFileInfo(row->path).isDir())
            s.SimuloFolder = row->path;
        else if (row->path != s.SimuloFolder)
            Prompts().ShowWarning(g_strCommon.msgFilePathNoExist + QStringLiteral("\n") + row->path,
                                  g_strCommon.Warning);
    }
    ReadCombo(g_strGlobalSettings.ReportFormat, s.ReportPageFormat);
    ReadCombo(g_strGlobalSettings.ReportCompactMode, s.ReportCompackMode);
    ReadCombo(g_strGlobalSettings.AlarmEvalFrom, s.AlarmEvalType);
    ReadCombo(g_strGlobalSettings.AutoSwitchRibbonTab, s.AutoSwitchRibbTab);
    return true;
}

void CSettingsGeneralDlg::OnPropertyChanged(IPropertyItem* property, int)
{
    if (!property || property->GetName() != g_strGlobalSettings.Language || !Grid())
        return;
    // The call captures the page but not the property. LanguageChosen looks the row up again, so
    // no row pointer has to stay valid until the call runs.
    Grid()->RunLater([this] { LanguageChosen(); });
}

void CSettingsGeneralDlg::LanguageChosen()
{
    const auto* row = FindRow<CComboNameTextProperty>(g_strGlobalSettings.Language);
    CStringPair chosen;
    // Choosing the language that is already stored asks nothing. The comparison again uses the
    // file name, the second part of the pair.
    if (!row || !row->GetSelectedItem(chosen) || chosen.second == Settings().Language.second)
        return;
    if (!Prompts().AskYesNo(g_strGlobalSettings.Msg_LngReqRestart, g_strCommon.Info, true))
        return;
    // Copies the whole page, not just the language, so that the other edits made here are in the
    // settings object before SaveForRestart is called.
    ApplyToSettings();
    GetOwnerDialog()->SaveForRestart();
}

// Look page

namespace {

struct ColourRow
{
    // A member pointer instead of a text: the table can be constant, and the caption is read from
    // g_strGlobalSettings at the moment a row is made or looked up.
    QString strGlobalSettings::*caption;
    SchemeEntry entry;
};

// FillGrid and ApplyToSettings both walk this table, so a new colour needs only a new line here.
// Its caption must differ from the other captions of the page, because a lookup returns the first
// row of that name.
const ColourRow kColourRows[] = {
    {&strGlobalSettings::GraphBackground, SchemeEntry::grph_bg},
    {&strGlobalSettings::GraphSignal, SchemeEntry::signal},
    {&strGlobalSettings::GraphSignalSec, SchemeEntry::signalSecond},
    {&strGlobalSettings::GraphGrid, SchemeEntry::grid},
    {&strGlobalSettings::GraphCursor, SchemeEntry::cursor},
    {&strGlobalSettings::GraphSecCursor, SchemeEntry::cursorSecond},
    {&strGlobalSettings::GraphBandContour, SchemeEntry::band},
    {&strGlobalSettings::GraphZoomContour, SchemeEntry::zoomAxe},
    {&strGlobalSettings::GraphLabelBorder, SchemeEntry::label},
};

// A font row: the entry whose font it edits and the one whose colour it edits.
struct FontRow
{
    // A plain pointer, since the captions come from two different text objects, which one
    // member-pointer type could not cover.
    const QString* caption;
    SchemeEntry font;
    SchemeEntry colour;
};

// Only the label row splits its entries: the font belongs to label and the text colour to
// labelFont, because the colour of label itself is edited by the GraphLabelBorder row.
std::vector<FontRow> FontRows()
{
    return {
        {&g_strGlobalSettings.GraphAxe, SchemeEntry::axe, SchemeEntry::axe},
        {&g_strGlobalSettings.GraphLabelFont, SchemeEntry::label, SchemeEntry::labelFont},
        {&g_strGlobalSettings.TreeItem, SchemeEntry::treeBranch, SchemeEntry::treeBranch},
        {&g_strCommon.DataCell, SchemeEntry::treeDtCell, SchemeEntry::treeDtCell},
    };
}

} // namespace

void CSettingsSkinDlg::FillGrid()
{
    // Holding the shared pointer keeps this scheme object alive until all rows have been built
    // from it.
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    AddSeparator(g_strGlobalSettings.Color);
    for (const ColourRow& row : kColourRows)
        Grid()->AddProperty(new CColorProperty(Ctrl(), g_strGlobalSettings.*row.caption, scheme->Color(row.entry)));
    AddSeparator(g_strGlobalSettings.Font);
    for (const FontRow& row : FontRows())
        Grid()->AddProperty(
            new CFontProperty(Ctrl(), *row.caption, scheme->LogFont(row.font), scheme->Color(row.colour)));
    Grid()->Focus();
}

bool CSettingsSkinDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    for (const ColourRow& row : kColourRows) {
        const auto* colour = FindRow<CColorProperty>(g_strGlobalSettings.*row.caption);
        if (!colour)
            continue;
        // The band colour has its own setter; every other entry of the table goes through
        // SetGraphColor.
        if (row.entry == SchemeEntry::band)
            SetBandColor(colour->colour);
        else
            SetGraphColor(row.entry, colour->colour);
    }
    for (const FontRow& row : FontRows()) {
        const auto* font = FindRow<CFontProperty>(*row.caption);
        if (!font)
            continue;
        // The axis row hands over colour and font in one call, so the separate setters below are
        // skipped for it.
        if (row.font == SchemeEntry::axe) {
            SetAxeColorAndFont(font->colour, font->font);
            continue;
        }
        SetGraphFont(row.font, font->font);
        SetGraphColor(row.colour, font->colour);
    }
    // The scheme goes into the file with the settings, in the same atomic save.
    Settings().SetGraphColorsWriter([](const cIniRW& ini) { return SaveGraphColors(ini); });
    return true;
}

// Route page

void CSettingsRouteDlg::FillGrid()
{
    const cUserGlobalSettings& s = Settings();
    AddSeparator(g_strGlobalSettings.Route_DataCellProps);
    // This setting stores 1 for Yes and 2 for No, not the default 1 and 0, so a test for non-zero
    // would take No for Yes.
    AddYesNo(g_strCellDlg.TransferToRoute, s.ToRoute, 1, 2);
    AddCombo(g_strCellDlg.IntervalType,
             {{g_strCellDlg.Interval_Day, 1}, {g_strCellDlg.Interval_Week, 2}, {g_strCellDlg.Interval_Month, 3}},
             s.RouteIntType);
    AddInt(g_strCellDlg.Interval, s.RouteIntSize, 0, 1000);

    AddSeparator(g_strRouteParamsDlg.Title);
    // Yes means: do not ask again, so it stores false in the ask setting.
    AddYesNo(g_strRouteParamsDlg.DontAskAgain, s.AskRouteRefExp, 0, 1);
    AddCombo(g_strRouteParamsDlg.ExpireBox,
             {{g_strRouteParamsDlg.ExpireAll, 1}, {g_strRouteParamsDlg.ExpiredOnly, 2}}, s.SendExp);
    AddCombo(g_strRouteParamsDlg.ReferBox, {{g_strRouteParamsDlg.ReferNone, 1}, {g_strRouteParamsDlg.ReferLast, 2}},
             s.SendRef);
    Grid()->Focus();
}

bool CSettingsRouteDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    cUserGlobalSettings& s = Settings();
    ReadCombo(g_strCellDlg.TransferToRoute, s.ToRoute);
    ReadCombo(g_strCellDlg.IntervalType, s.RouteIntType);
    ReadInt(g_strCellDlg.Interval, s.RouteIntSize);
    // No inversion is needed here, because the row returns the stored value and not the answer:
    // choosing Yes gives 0, choosing No gives 1.
    ReadCombo(g_strRouteParamsDlg.DontAskAgain, s.AskRouteRefExp);
    ReadCombo(g_strRouteParamsDlg.ExpireBox, s.SendExp);
    ReadCombo(g_strRouteParamsDlg.ReferBox, s.SendRef);
    return true;
}

// Online page

void CSettingsOnlineDlg::FillGrid()
{
    const cUserGlobalSettings& s = Settings();
    // Decides the lower bound of the three periods below: the constants of cUserGlobalSettings
    // when the limit is on, otherwise 1 second-field unit. It is read once, while the rows are
    // made.
    const bool limited = s.LimitOnlineInt != 0;
    AddYesNo(g_strGlobalSettings.AutoRefresh, s.AutoResfresh);
    AddInt(g_strGlobalSettings.AutoRefreshInt, s.AutoRefreshInt,
           limited ? cUserGlobalSettings::kMinAutoRefreshSeconds : 1, INT_MAX);
    AddInt(g_strGlobalSettings.DataTransferInt, s.Transfer, limited ? cUserGlobalSettings::kMinTransferSeconds : 1,
           INT_MAX);
    AddInt(g_strGlobalSettings.TimeSynchroInt, s.SetTime, limited ? cUserGlobalSettings::kMinSetTimeSeconds : 1,
           INT_MAX);
    Grid()->Focus();
}

bool CSettingsOnlineDlg::ApplyToSettings()
{
    if (!Grid())
        return false;
    cUserGlobalSettings& s = Settings();
    ReadCombo(g_strGlobalSettings.AutoRefresh, s.AutoResfresh);
    // ReadInt copies the number without a range check of its own; the bounds are those given to
    // the row in FillGrid.
    ReadInt(g_strGlobalSettings.AutoRefreshInt, s.AutoRefreshInt);
    ReadInt(g_strGlobalSettings.DataTransferInt, s.Transfer);
    ReadInt(g_strGlobalSettings.TimeSynchroInt, s.SetTime);
    return true;
}
