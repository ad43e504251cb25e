#pragma once

#include "settings/UserGlobalSettings.h"

#include <QString>

#include <array>
#include <memory>

class ISettingsDlg;
class ISettingsGrid;
class ISettingsPrompts;
class CSettingsUnitDlg;

// The rules of the settings dialog: its eight pages in tab order, the tab it
// opens on, OK and Cancel. The pages edit the settings object directly while
// the dialog runs (the units page rebuilds its rows from it); the set keeps a
// copy made when it was built, and Cancel puts that copy back, so the
// settings object and cfg.ini stay as they were. OK has every page write its
// rows and saves the settings (with the colour scheme) in one atomic save.
// User-interface thread only.
class CSettingsPageSet
{
public:
    static constexpr int kPageCount = 8;
    // Tab order.
    enum Page
    {
        General,
        AllGraphs,
        StaticGraphs,
        DynamicGraphs,
        Units,
        Skin,
        Route,
        Online,
    };

    CSettingsPageSet(cUserGlobalSettings& settings, ISettingsPrompts& prompts);
    ~CSettingsPageSet();
    CSettingsPageSet(const CSettingsPageSet&) = delete;
    CSettingsPageSet& operator=(const CSettingsPageSet&) = delete;

    // The tab label of a page (also before it is made); empty outside 0..7.
    static QString PageLabel(int index);
    // Makes the page and fills it into its grid; false when it exists or the
    // index or grid is not valid.
    bool CreatePage(int index, ISettingsGrid* grid);
    // A made page, or null.
    ISettingsDlg* GetPage(int index) const;
    CSettingsUnitDlg* GetUnitPage() const;

    // The tab the dialog opens on: the one last closed in this program run.
    int FirstTab() const;
    // The page of that tab became active.
    void TabActivated(int index);
    // False when cfg.ini could not be written; the settings object holds the
    // new values either way.
    bool Ok(int activeTab);
    void Cancel(int activeTab);
    // A confirmed change of language: the settings are saved as they stand now
    // and become what Cancel returns to; then the restart is asked for.
    void SaveForRestart();

    cUserGlobalSettings& Settings() const { return m_settings; }
    ISettingsPrompts& Prompts() const { return m_prompts; }

private:
    void ReportSaveFailure();

    cUserGlobalSettings& m_settings;
    ISettingsPrompts& m_prompts;
    cUserGlobalSettings m_opened;
    std::array<std::unique_ptr<ISettingsDlg>, kPageCount> m_pages;
};
