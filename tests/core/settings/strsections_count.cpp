/*
 * Shows what happens when a section was constructed but isn't in the registration order.
 * RegisterStringSections must report the wrong count once, leave the section out and still
 * register the known ones. Loading a file then changes a registered text but not the forgotten
 * one.
 */
#include "settings/StrCommon.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A section that exists in the program but is missing from the registration order.
class ForgottenSection : public CStrSection
{
public:
    ForgottenSection() : CStrSection(QStringLiteral("Forgotten"))
    {
        AddText(QStringLiteral("Word"), &Word, QStringLiteral("English"));
    }
    QString Word;
};

// Built during static initialisation, so it's already among the constructed sections when the test
// registers the known ones.
ForgottenSection g_forgotten;

} // namespace

TEST(SectionCountTest, ForgottenSectionIsReportedOnceAndStaysEnglish)
{
    QStringList messages;
    CStrManager manager;
    manager.SetMessageFunction([&](const QString& text, const QString& caption) {
        messages.append(caption + QLatin1Char('|') + text);
    });
    RegisterStringSections(manager);
    EXPECT_EQ(messages, QStringList({QStringLiteral("Chyba|Spatny pocet zareg. textových sekci !!!!")}));
    EXPECT_FALSE(manager.GetSections().contains(&g_forgotten));
    EXPECT_TRUE(manager.GetSections().contains(&g_strCommon));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cz.lng"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain bytes without a mark and with bare line feeds. Both sections have a translation here,
    // so the forgotten text stays English only because its section isn't registered.
    f.write(QByteArray("[Forgotten]\nWord=Cesky\n[Common]\nYes=Ano\n"));
    f.close();
    manager.LoadLanguage(file);
    EXPECT_EQ(g_forgotten.Word, QStringLiteral("English"));
    // Proves that the file was really read; without this the check before it would pass on a
    // failed load too.
    EXPECT_EQ(g_strCommon.Yes, QStringLiteral("Ano"));
}
