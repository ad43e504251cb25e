// The language-file buttons' rules: the English file made or refreshed from the
// sections, and the current file rewritten.
#include "SettingsFixture.h"

#include "app/settingsdlg/SettingsDeveloperTools.h"

#include "settings/StrGlobalSettings.h"
#include "settings/StrManager.h"

namespace {

class DeveloperTools : public SettingsFixture
{
public:
    QString Lng(const QString& name) const { return prog + QStringLiteral("/lng/") + name; }
    QString Read(const QString& file, const char* section, const char* key) const
    {
        return platform::ReadProfileString(file, QString::fromLatin1(section), QString::fromLatin1(key), QString(),
                                           4096);
    }
};

TEST_F(DeveloperTools, EnglishFileIsMadeFromTheSectionsAndNamed)
{
    struct Case
    {
        const char* name;
        QString current;
        QString written;
        QString languageName;
    };
    const Case cases[] = {
        // Another language loaded: eng.lng of the folder, named English.
        {"other language", QStringLiteral("de.lng"), QStringLiteral("eng.lng"), QStringLiteral("English")},
        // An English file loaded: that very file, its name left as it was.
        {"english loaded", QStringLiteral("us-eng.lng"), QStringLiteral("us-eng.lng"), QStringLiteral("US")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Lng(QStringLiteral("eng.lng")));
        AddLanguage(QStringLiteral("us-eng.lng"), QStringLiteral("US"));
        CStrManager manager;
        manager.Register(&g_strGlobalSettings);
        manager.LoadLanguage(Lng(c.current));
        ASSERT_TRUE(GenerateEnglishLanguageFile(manager));
        const QString written = Lng(c.written);
        // A text the file lacked comes in marked as still to be reviewed.
        EXPECT_EQ(Read(written, "GlobalSettings", "AllGraphs"), QStringLiteral("##All Graphs"));
        EXPECT_EQ(Read(written, "strGSettings", "ThisLang"), c.languageName);
    }
}

TEST_F(DeveloperTools, CurrentFileIsRewrittenWithEverySection)
{
    CStrManager manager;
    manager.Register(&g_strGlobalSettings);
    EXPECT_FALSE(UpdateCurrentLanguageFile(manager));
    manager.LoadLanguage(Lng(QStringLiteral("de.lng")));
    ASSERT_TRUE(UpdateCurrentLanguageFile(manager));
    EXPECT_EQ(Read(Lng(QStringLiteral("de.lng")), "GlobalSettings", "Skin"), QStringLiteral("##Skin"));
    EXPECT_EQ(Read(Lng(QStringLiteral("de.lng")), "strGSettings", "ThisLang"), QStringLiteral("Deutsch"));
}

} // namespace
