// Runs under the locale that PVX_TEST_LOCALE names (set by the test
// registration): the reals of cfg.ini under a real process locale, C library
// included. The locales are made in PVX_TEST_LOCALE_DIR by the set-up test.
#include "settings/UserGlobalSettings.h"

#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct LocaleForm
{
    std::string name;
    QString decimal;
    QString group;
};

const std::vector<LocaleForm> kLocales = {
    {"de_DE.UTF-8", QStringLiteral(","), QStringLiteral(".")},
    {"C.UTF-8", QStringLiteral("."), QStringLiteral(",")},
};

const LocaleForm* NamedLocale()
{
    const char* name = std::getenv("PVX_TEST_LOCALE");
    for (const LocaleForm& form : kLocales) {
        if (name && form.name == name)
            return &form;
    }
    return nullptr;
}

// Before main: the application object takes the C library's locale from the
// environment, and Qt its system locale.
const bool kLocaleApplied = [] {
    if (const char* name = std::getenv("PVX_TEST_LOCALE")) {
        setenv("LC_ALL", name, 1);
        setenv("LOCPATH", PVX_TEST_LOCALE_DIR, 1);
    }
    return true;
}();

using Member = float cUserGlobalSettings::*;

// Every real key. older: the text an older file holds, "d" standing for the
// locale's decimal separator and "g" for its grouping; value: what it means;
// cForm: what Save writes.
struct RealKey
{
    const char* section;
    const char* key;
    Member member;
    const char* older;
    float value;
    const char* cForm;
};

const std::vector<RealKey> kRealKeys = {
    {"Spec_Graph_v2", "FixScaleYAcc", &cUserGlobalSettings::FixScaleYAcc, "1g000", 1000.0f, "1000"},
    {"Spec_Graph_v2", "FixScaleYVel", &cUserGlobalSettings::FixScaleYVel, "2d5", 2.5f, "2.5"},
    {"Spec_Graph_v2", "FixScaleYDisp", &cUserGlobalSettings::FixScaleYDisp, "12g500", 12500.0f, "12500"},
    {"Spec_Graph_v2", "FixScaleYDmdAcc", &cUserGlobalSettings::FixScaleYDmdAcc, "0d125", 0.125f, "0.125"},
    {"Spec_Graph_v2", "FixScaleYDmdVolt", &cUserGlobalSettings::FixScaleYDmdVolt, "1g234d5", 1234.5f, "1234.5"},
    {"Other_v2", "TreeWndRelSize", &cUserGlobalSettings::TreeWndRelSize, "0d25", 0.25f, "0.25"},
    {"Other_v2", "DataListWndRelSize", &cUserGlobalSettings::DataListWndRelSize, "0d666", 0.666f, "0.666"},
    {"JX", "CompressCrest", &cUserGlobalSettings::CompressCrest, "3d5", 3.5f, "3.5"},
};

class RealsUnderLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        form = NamedLocale();
        ASSERT_NE(form, nullptr) << "PVX_TEST_LOCALE names no locale this test knows; run it through ctest";
        ASSERT_TRUE(tmp.isValid());
        platform::SetCommonAppDataOverride(tmp.path());
        ResetDataFolderForTests();
        ReloadNumberSeparators();
        ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
        cfg = GetCfgIniPath();
    }
    void TearDown() override
    {
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }

    void Put(const char* section, const char* key, const QString& text)
    {
        ASSERT_TRUE(platform::WriteProfileString(cfg, QString::fromLatin1(section), QString::fromLatin1(key), text));
    }
    QString Raw(const char* section, const char* key) const
    {
        return platform::ReadProfileString(cfg, QString::fromLatin1(section), QString::fromLatin1(key), QString(),
                                           1024);
    }
    QString OlderText(const char* pattern) const
    {
        QString text;
        for (const char* p = pattern; *p; ++p)
            text += *p == 'd' ? form->decimal : *p == 'g' ? form->group : QString(QLatin1Char(*p));
        return text;
    }

    const LocaleForm* form = nullptr;
    QTemporaryDir tmp;
    QString cfg;
};

// The locale is really the process's: Qt's and the C library's numbers follow it.
TEST_F(RealsUnderLocale, TheProcessRunsUnderTheNamedLocale)
{
    EXPECT_EQ(QLocale::system().decimalPoint(), form->decimal);
    EXPECT_EQ(QLocale::system().groupSeparator(), form->group);
    EXPECT_EQ(QString::fromLatin1(std::localeconv()->decimal_point), form->decimal)
        << "the C library runs in " << std::setlocale(LC_NUMERIC, nullptr);
}

TEST_F(RealsUnderLocale, OlderFileIsReadInTheLocaleFormAndSavedInTheCForm)
{
    for (const RealKey& k : kRealKeys)
        Put(k.section, k.key, OlderText(k.older));
    cUserGlobalSettings older;
    older.Load();
    for (const RealKey& k : kRealKeys)
        EXPECT_EQ(older.*k.member, k.value) << k.key << " = " << OlderText(k.older).toStdString();

    ASSERT_TRUE(older.Save());
    EXPECT_EQ(Raw("FileFormat_v2", "NumberFormat"), QStringLiteral("C"));
    for (const RealKey& k : kRealKeys)
        EXPECT_EQ(Raw(k.section, k.key).toStdString(), k.cForm) << k.key;

    cUserGlobalSettings saved;
    saved.Load();
    for (const RealKey& k : kRealKeys)
        EXPECT_EQ(saved.*k.member, k.value) << k.key;
}

// In a marked file "1.000" is one whatever the locale, and a locale-form text
// is no C form: the default stays.
TEST_F(RealsUnderLocale, MarkedFileIsReadInTheCForm)
{
    Put("FileFormat_v2", "NumberFormat", QStringLiteral("C"));
    for (const RealKey& k : kRealKeys)
        Put(k.section, k.key, QString::fromLatin1(k.cForm));
    Put("Spec_Graph_v2", "FixScaleYAcc", QStringLiteral("1.000"));
    Put("JX", "CompressCrest", QStringLiteral("3,5"));
    cUserGlobalSettings s;
    s.Load();
    for (const RealKey& k : kRealKeys) {
        if (k.member == &cUserGlobalSettings::FixScaleYAcc)
            EXPECT_EQ(s.FixScaleYAcc, 1.0f);
        else if (k.member == &cUserGlobalSettings::CompressCrest)
            EXPECT_EQ(s.CompressCrest, 3.0f); // the built-in default
        else
            EXPECT_EQ(s.*k.member, k.value) << k.key;
    }
}

} // namespace
