#pragma once

// A data folder and a program folder in a temporary folder, a cfg.ini written
// once with every key, the settings object and colour scheme loaded from it,
// and the eight pages over plain row lists with scripted answers.
#include "app/settingsdlg/SettingsPage.h"
#include "app/settingsdlg/SettingsPageSet.h"

#include "common/DataPaths.h"
#include "common/Units.h"
#include "graph/ColorScheme.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <memory>

// Answers the questions in order (No when none is left) and records what was shown.
struct ScriptedPrompts : ISettingsPrompts
{
    bool AskYesNo(const QString& text, const QString& caption, bool warning) override
    {
        questions << caption + ": " + text;
        warningIcons << warning;
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowWarning(const QString& text, const QString& caption) override { warnings << caption + ": " + text; }
    void RequestRestart() override { ++restarts; }

    std::deque<bool> answers;
    QStringList questions;
    QList<bool> warningIcons;
    QStringList warnings;
    int restarts = 0;
};

using KeyValues = std::map<QString, QString>;

class SettingsFixture : public testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        prog = tmp.path() + QStringLiteral("/prog");
        common = tmp.path() + QStringLiteral("/common");
        ASSERT_TRUE(QDir().mkpath(prog + QStringLiteral("/lng")));
        ASSERT_TRUE(QDir().mkpath(common));
        platform::SetProgramFolderOverride(prog);
        platform::SetCommonAppDataOverride(common);
        ResetDataFolderForTests();
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        cfg = GetCfgIniPath();
        AddLanguage(QStringLiteral("eng.lng"), QStringLiteral("English"));
        AddLanguage(QStringLiteral("de.lng"), QStringLiteral("Deutsch"));
        Reset();
    }

    void TearDown() override
    {
        pages.reset();
        // The built-in scheme again, from a file that is no longer there.
        QFile::remove(cfg);
        LoadGraphColors(cIniRW());
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
        SetUserDisplayUnits(UserDisplayUnits());
    }

    // A language file with its name, or without one for an empty name.
    void AddLanguage(const QString& file, const QString& name)
    {
        const QString path = prog + QStringLiteral("/lng/") + file;
        ASSERT_TRUE(platform::WriteProfileString(path, QStringLiteral("strGSettings"), QStringLiteral("ThisLang"), name));
    }

    // The fixture file again, loaded into a fresh settings object and scheme;
    // seed may change the values written.
    void Reset(const std::function<void(cUserGlobalSettings&)>& seed = {})
    {
        pages.reset();
        prompts = ScriptedPrompts();
        QFile::remove(cfg);
        LoadGraphColors(cIniRW());
        cUserGlobalSettings written;
        // Values the edits below move away from their defaults.
        written.LimitView = 1;
        written.DispGenLabelTp = 2;
        if (seed)
            seed(written);
        written.SetGraphColorsWriter([](const cIniRW& ini) { return SaveGraphColors(ini); });
        ASSERT_TRUE(written.Save());
        settings = cUserGlobalSettings();
        settings.Load();
        LoadGraphColors(settings);
        opened = Keys();
        openedBytes = Bytes();
    }

    // The pages as a new run of the dialog makes them, over empty grids.
    void OpenPages()
    {
        pages.reset();
        for (auto& grid : grids)
            grid = std::make_unique<CSettingsRowList>();
        pages = std::make_unique<CSettingsPageSet>(settings, prompts);
        for (int i = 0; i < CSettingsPageSet::kPageCount; ++i)
            ASSERT_TRUE(pages->CreatePage(i, grids[size_t(i)].get()));
    }

    template <class Kind>
    Kind* Row(int page, const QString& name)
    {
        return dynamic_cast<Kind*>(grids[size_t(page)]->FindProperty(name));
    }

    KeyValues Keys() const
    {
        KeyValues keys;
        for (const QString& section : platform::ProfileSectionNames(cfg))
            for (const QString& key : platform::ProfileSectionKeys(cfg, section))
                keys[section + QLatin1Char('/') + key] =
                    platform::ReadProfileString(cfg, section, key, QString(), 1 << 20);
        return keys;
    }

    QByteArray Bytes() const
    {
        QFile file(cfg);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Keys whose value differs from the file as the dialog found it.
    KeyValues ChangedKeys() const
    {
        KeyValues changed;
        const KeyValues now = Keys();
        for (const auto& [key, value] : now) {
            const auto was = opened.find(key);
            if (was == opened.end() || was->second != value)
                changed[key] = value;
        }
        for (const auto& [key, value] : opened)
            if (!now.count(key))
                changed[key] = QStringLiteral("<gone>");
        return changed;
    }

    QTemporaryDir tmp;
    QString prog;
    QString common;
    QString cfg;
    cUserGlobalSettings settings;
    ScriptedPrompts prompts;
    std::array<std::unique_ptr<CSettingsRowList>, CSettingsPageSet::kPageCount> grids;
    std::unique_ptr<CSettingsPageSet> pages;
    KeyValues opened;
    QByteArray openedBytes;
};
