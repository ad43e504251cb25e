#pragma once

#include "app/settingsdlg/SettingsPage.h"

#include "common/StringPair.h"

#include <vector>

// The language choices: one (language name, file name) entry per "*.lng" file
// of the folder whose "ThisLang" value in section "strGSettings" is not empty,
// in the order the file system lists them.
std::vector<CStringPair> ListLanguageFiles(const QString& folder);

// The general page: language, replay-program folder, report format, alarm
// evaluation and the ribbon switch. A change of language asks for a restart.
class CSettingsGeneralDlg : public ISettingsDlg, public ICallBack
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
    // The Language row's drop-down closed.
    void OnPropertyChanged(IPropertyItem* property, int reserved) override;

private:
    void LanguageChosen();
};

// The look page: the colours and fonts of the graph colour scheme. OK puts
// them into the process's scheme, which the settings save writes with them.
class CSettingsSkinDlg : public ISettingsDlg
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
};

// The route page: the route settings of new data cells and of the
// route-parameters question.
class CSettingsRouteDlg : public ISettingsDlg
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
};

// The online page: the automatic refresh and the periods of the collection
// service, with their lower limits while LimitOnlineInt is on.
class CSettingsOnlineDlg : public ISettingsDlg
{
public:
    void FillGrid() override;
    bool ApplyToSettings() override;
};
