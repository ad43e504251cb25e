// The English language file the build ships beside the program, against the
// text sections the program registers: every section, every key with its
// English text, nothing else, and the language's own name.
#include "AppTestFolders.h"

#include "app/IntroDlg.h"
#include "app/settingsdlg/SettingsGeneralPages.h"
#include "platform/Profile.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

QString ShippedFile()
{
    return apptest::BuiltProgramFolder() + QStringLiteral("/lng/eng.lng");
}

// Keys of a section as a file holds them: the file matches keys without regard
// to case, so a second key differing only in case shares the first one's line
// (shared lists the keys of such lines).
QStringList FileKeys(const CStrSection& section, QSet<QString>* shared = nullptr)
{
    QStringList keys;
    QSet<QString> seen;
    for (const QString& key : section.GetKeys()) {
        if (!seen.contains(key.toLower()))
            keys << key;
        else if (shared)
            shared->insert(key.toLower());
        seen.insert(key.toLower());
    }
    return keys;
}

TEST(LanguageFile, ShippedEnglishFileHoldsEveryRegisteredSectionAndKey)
{
    const QString file = ShippedFile();
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    CStrManager manager;
    QStringList messages;
    manager.SetMessageFunction([&messages](const QString& text, const QString&) { messages << text; });
    RegisterStringSections(manager);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // Every section of the registration order lives in the program.
    const QStringList order = GetStrSectionOrder();
    for (const QString& name : order)
        EXPECT_NE(CStrSection::FindLiving(name), nullptr) << name.toStdString();
    ASSERT_EQ(manager.GetSectionCount(), order.size());

    QStringList expectedSections;
    for (const CStrSection* section : manager.GetSections())
        expectedSections << section->GetName().trimmed(); // the file drops the blank of "strTreePage "
    expectedSections << QStringLiteral("strGSettings");
    EXPECT_EQ(platform::ProfileSectionNames(file), expectedSections);
    EXPECT_EQ(platform::ProfileSectionKeys(file, QStringLiteral("strGSettings")), QStringList{"ThisLang"});
    EXPECT_EQ(platform::ReadProfileString(file, QStringLiteral("strGSettings"), QStringLiteral("ThisLang"), QString(),
                                          512),
              QStringLiteral("English"));

    platform::ProfileDocument document(file);
    ASSERT_TRUE(document.Exists());
    for (CStrSection* section : manager.GetSections()) {
        SCOPED_TRACE(section->GetName().toStdString());
        QSet<QString> shared;
        const QStringList keys = FileKeys(*section, &shared);
        EXPECT_EQ(platform::ProfileSectionKeys(file, section->GetName()), keys);
        // The English texts as they stand: none marked as still to be
        // translated, and loading the file gives every text its English
        // default, with the file's line-break marks as line breaks.
        QStringList english;
        for (const QString& key : keys) {
            english << section->GetEnglishDefault(key)
                           .replace(QStringLiteral("<CR>"), QStringLiteral("\r"))
                           .replace(QStringLiteral("<LF>"), QStringLiteral("\n"));
        }
        section->LoadTexts(document);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString raw = document.ReadString(section->GetName(), keys[i], QStringLiteral("<missing>"), 4096);
            EXPECT_FALSE(raw.startsWith(QStringLiteral("##"))) << keys[i].toStdString() << ": " << raw.toStdString();
            if (!shared.contains(keys[i].toLower())) {
                EXPECT_EQ(section->GetText(keys[i]), english[i]) << keys[i].toStdString();
            }
        }
    }
}

// The first-start dialog and the General page offer the shipped file under
// its own name.
TEST(LanguageFile, LanguageListsOfferEnglishByName)
{
    const QString folder = apptest::BuiltProgramFolder() + QStringLiteral("/lng");
    const std::vector<LanguageEntry> entries = ListLanguageEntries(folder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].displayName, QStringLiteral("English"));
    EXPECT_EQ(entries[0].fileName, QStringLiteral("eng.lng"));
    const std::vector<CStringPair> choices = ListLanguageFiles(folder);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].first, QStringLiteral("English"));
    EXPECT_EQ(choices[0].second, QStringLiteral("eng.lng"));
}

} // namespace
