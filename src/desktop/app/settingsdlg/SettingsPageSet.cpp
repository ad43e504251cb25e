/*
 * Builds the settings pages on demand and runs what the dialog's tabs, OK, Cancel and language
 * restart do to one shared settings object. Pages are made one at a time through CreatePage, so
 * every loop and lookup here copes with slots that are still null. OK collects the rows of the
 * made pages and then saves; Cancel restores the copy taken in the constructor and saves nothing.
 */
#include "app/settingsdlg/SettingsPageSet.h"

#include "app/settingsdlg/SettingsGeneralPages.h"
#include "app/settingsdlg/SettingsGraphPages.h"
#include "app/settingsdlg/SettingsUnitPage.h"

#include "settings/StrCommon.h"
#include "settings/StrGlobalSettings.h"
#include "settings/StrMenu.h"

#include <QDir>

#include <algorithm>

namespace {

std::unique_ptr<ISettingsDlg> MakePage(int index)
{
    switch (index) {
    case CSettingsPageSet::General:
        return std::make_unique<CSettingsGeneralDlg>();
    case CSettingsPageSet::AllGraphs:
        return std::make_unique<CSettingsAllGrphDlg>();
    case CSettingsPageSet::StaticGraphs:
        return std::make_unique<CSettingsStaticGrphDlg>();
    case CSettingsPageSet::DynamicGraphs:
        return std::make_unique<CSettingsDynamicGrphDlg>();
    case CSettingsPageSet::Units:
        return std::make_unique<CSettingsUnitDlg>();
    case CSettingsPageSet::Skin:
        return std::make_unique<CSettingsSkinDlg>();
    case CSettingsPageSet::Route:
        return std::make_unique<CSettingsRouteDlg>();
    case CSettingsPageSet::Online:
        return std::make_unique<CSettingsOnlineDlg>();
    // CreatePage checks the index before it calls here, so null is not reached from there. A new
    // Page value needs a case here and in PageLabel, and a higher kPageCount.
    default:
        return nullptr;
    }
}

} // namespace

CSettingsPageSet::CSettingsPageSet(cUserGlobalSettings& settings, ISettingsPrompts& prompts)
    : m_settings(settings), m_prompts(prompts), m_opened(settings)
{
}

CSettingsPageSet::~CSettingsPageSet()
{
    // In tab order, as they were made.
    for (auto& page : m_pages)
        page.reset();
}

QString CSettingsPageSet::PageLabel(int index)
{
    switch (index) {
    case General:
        return g_strCommon.General;
    case AllGraphs:
        return g_strGlobalSettings.AllGraphs;
    case StaticGraphs:
        return g_strGlobalSettings.StatGraphs;
    case DynamicGraphs:
        return g_strGlobalSettings.DynGraphs;
    case Units:
        return g_strCommon.Unit;
    case Skin:
        return g_strGlobalSettings.Skin;
    case Route:
        return g_strMenu.Route;
    case Online:
        return g_strMenu.Online;
    default:
        return QString();
    }
}

bool CSettingsPageSet::CreatePage(int index, ISettingsGrid* grid)
{
    if (index < 0 || index >= kPageCount || !grid || m_pages[size_t(index)])
        return false;
    // The page is stored before Create runs, so GetPage already finds it while it fills its grid.
    m_pages[size_t(index)] = MakePage(index);
    return m_pages[size_t(index)]->Create(grid, this);
}

ISettingsDlg* CSettingsPageSet::GetPage(int index) const
{
    return index >= 0 && index < kPageCount ? m_pages[size_t(index)].get() : nullptr;
}

CSettingsUnitDlg* CSettingsPageSet::GetUnitPage() const
{
    // The cast holds because MakePage puts nothing but a CSettingsUnitDlg in the Units slot; a
    // page not yet made stays null.
    return static_cast<CSettingsUnitDlg*>(GetPage(Units));
}

int CSettingsPageSet::FirstTab() const
{
    // A stored number outside the tabs is pulled to the nearest one: -1 opens tab 0 and 9 opens
    // tab 7.
    return std::clamp(m_settings.LastSettingsPage, 0, kPageCount - 1);
}

void CSettingsPageSet::TabActivated(int index)
{
    if (ISettingsDlg* page = GetPage(index))
        page->OnPageActivated();
}

bool CSettingsPageSet::Ok(int activeTab)
{
    // Rows must reach the settings object before Save, or the file would get the old values. Pages
    // never made have no rows and leave their settings alone.
    for (auto& page : m_pages)
        if (page)
            page->ApplyToSettings();
    m_settings.LastSettingsPage = activeTab;
    if (m_settings.Save())
        return true;
    ReportSaveFailure();
    return false;
}

void CSettingsPageSet::Cancel(int activeTab)
{
    // The assignment overwrites the shared object, not the reference. The tab number comes after
    // it, since the copy carries the number from when the dialog opened.
    m_settings = m_opened;
    m_settings.LastSettingsPage = activeTab;
}

void CSettingsPageSet::SaveForRestart()
{
    // A failed save gives a warning but does not stop the restart request. The copy is renewed in
    // both cases, so a later Cancel keeps the new language.
    if (!m_settings.Save())
        ReportSaveFailure();
    m_opened = m_settings;
    m_prompts.RequestRestart();
}

void CSettingsPageSet::ReportSaveFailure()
{
    m_prompts.ShowWarning(g_strCommon.msgNoSave + QStringLiteral("\n") + QDir::toNativeSeparators(m_settings.GetFilePath()),
                          g_strCommon.Warning);
}
