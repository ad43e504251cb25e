/*
 * Follows texts from their English defaults through loading and updating language files.
 * TestSection registers six texts with CStrSection, CStrManager fills them from a file written by
 * WriteLng, and Read looks at the file after an update. Loading must refuse translations whose
 * placeholders disagree, and must go back to the default for anything absent or refused. Updating
 * must keep usable translations, mark what is still untranslated with "##", and cope with keys
 * that differ only in case.
 */
#include "settings/StrManager.h"

#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// AddText receives the address of each member and puts the default there at once, so the members
// can be read before any file is loaded.
class TestSection : public CStrSection
{
public:
    explicit TestSection(const QString& name = "TestTexts") : CStrSection(name)
    {
        AddText("Plain", &Plain, "Hello");
        AddText("TwoArgs", &TwoArgs, "%s of %d");
        AddText("Lines", &Lines, "first<CR><LF>second");
        AddText("Percent", &Percent, "100%% done");
        // "MAX" and "Max" are two texts to the section but one line to a language file, where case
        // is ignored.
        AddText("MAX", &MaxUpper, "Maximum");
        AddText("Max", &MaxLower, "max");
    }
    QString Plain, TwoArgs, Lines, Percent, MaxUpper, MaxLower;
};

// Writes a language file as a translator's editor would: UTF-16LE with its mark.
void WriteLng(const QString& path, const QString& content)
{
    // As ASSERT returns only from this helper, a failed open lets the test go on and fail later on
    // its expectations.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : content) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    f.write(bytes);
}

// The default "<absent>" tells a key without a line from one whose value is empty.
QString Read(const QString& file, const QString& section, const QString& key)
{
    return platform::ReadProfileString(file, section, key, "<absent>", 4096);
}

class LanguageTest : public ::testing::Test
{
protected:
    // The manager works on the very section object given here: tests load through the manager and
    // read the members of section. The section is declared before the manager, so it is destroyed
    // after it.
    void SetUp() override { manager.Register(&section); }
    QString path(const char* name = "cz.lng") const { return dir.filePath(name); }

    QTemporaryDir dir;
    TestSection section;
    CStrManager manager;
};

} // namespace

TEST_F(LanguageTest, TranslationsReplaceDefaultsOnlyWhenTheirPlaceholdersAgree)
{
    struct Case { const char* value; const char* expected; };
    // Each row is the file's value for the key TwoArgs (nullptr: no such line).
    const std::vector<Case> cases = {
        {"%s z %d", "%s z %d"},
        {nullptr, "%s of %d"},
        {"", "%s of %d"},
        {"##%s ze %d", "%s ze %d"},
        {"%s", "%s of %d"},                          // one placeholder fewer
        {"%s z %d %%", "%s of %d"},                  // "%%" counts as two '%'
        {"%d z %s", "%s of %d"},                     // same count, other kinds: refused
        {"%s%n z %d", "%s of %d"},
        {"%999s z %-5d", "%999s z %-5d"},            // same kinds: accepted, formatting caps it
    };
    for (const Case& c : cases) {
        QString content = "[TestTexts]\r\n";
        // The null row writes the section header alone. arg fills %1 once and doesn't look at the
        // inserted text again, so the value's own %s and %d survive.
        if (c.value)
            content += QString("TwoArgs=%1\r\n").arg(QString::fromUtf8(c.value));
        WriteLng(path(), content);
        manager.LoadLanguage(path());
        EXPECT_EQ(section.TwoArgs, QString::fromUtf8(c.expected)) << (c.value ? c.value : "(absent)");
    }
}

TEST_F(LanguageTest, ValuesLoseMarkAndEscapesAndKeysMatchAnyCase)
{
    // The mark is exactly two '#' at the start: "#Ahoj" keeps its single one, and the "##" at the
    // end of LINES is ordinary text.
    WriteLng(path(), "[testtexts]\r\n"
                     "plain=#Ahoj\r\n"
                     "LINES=##prvni<CR><LF>druha ##\r\n"
                     "Percent=100%% hotovo\r\n"
                     "max=maximum\r\n");
    manager.LoadLanguage(path());
    EXPECT_EQ(manager.GetCurrentFile(), path());
    EXPECT_EQ(section.Plain, "#Ahoj");
    EXPECT_EQ(section.Lines, "prvni\r\ndruha ##");
    EXPECT_EQ(section.Percent, "100%% hotovo");
    // Both keys that differ only in case read the one line the file has.
    EXPECT_EQ(section.MaxUpper, "maximum");
    EXPECT_EQ(section.MaxLower, "maximum");

    // An update writes the line breaks back as escapes and drops the mark.
    manager.UpdateLanguageFile(path());
    EXPECT_EQ(Read(path(), "TestTexts", "Lines"), "prvni<CR><LF>druha ##");
}

TEST_F(LanguageTest, LongValueIsCutTo511Characters)
{
    WriteLng(path(), "[TestTexts]\r\nPlain=" + QString(600, u'x') + "\r\n");
    manager.LoadLanguage(path());
    // The file holds 600 characters; the first 511 are kept and the rest is dropped without
    // refusing the value.
    EXPECT_EQ(section.Plain, QString(511, u'x'));
}

TEST_F(LanguageTest, MissingFileGivesEveryDefaultWithEscapesReplaced)
{
    // A translation is loaded first, so that the defaults seen afterwards prove a reset and not
    // just untouched members.
    WriteLng(path(), "[TestTexts]\r\nPlain=Ahoj\r\nTwoArgs=%s z %d\r\n");
    manager.LoadLanguage(path());
    ASSERT_EQ(section.Plain, "Ahoj");

    manager.LoadLanguage(path("missing.lng"));
    EXPECT_EQ(manager.GetCurrentFile(), QString());
    EXPECT_EQ(section.Plain, "Hello");
    EXPECT_EQ(section.TwoArgs, "%s of %d");
    // Even without a file the escapes in the defaults are turned into real line breaks, which the
    // constructor alone doesn't do.
    EXPECT_EQ(section.Lines, "first\r\nsecond");
}

TEST_F(LanguageTest, HostileTranslationCannotBreakFormatting)
{
    WriteLng(path(), "[TestTexts]\r\n"
                     "TwoArgs=%n%n%s%s%s%s%p\r\n"
                     "Plain=%999999999s\r\n");
    manager.LoadLanguage(path());
    EXPECT_EQ(section.TwoArgs, "%s of %d");
    // The refused text left the default in place, so the two values still meet the placeholders
    // they were meant for.
    EXPECT_EQ(FormatPrintf(section.TwoArgs, {"3", 4}), "3 of 4");
    // A placeholder where the default has none is refused too; formatting such a
    // text anyway stays bounded.
    EXPECT_EQ(section.Plain, "Hello");
    EXPECT_EQ(FormatPrintf("%999999999s", {"x"}).size(), 1024);
}

TEST_F(LanguageTest, UpdateOfNewFileMarksEveryKey)
{
    const QString file = path("new.lng");
    CStrManager empty;
    // A manager without sections still creates the file, holding only the two bytes of the
    // UTF-16LE mark.
    empty.UpdateLanguageFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xFF\xFE", 2));
    f.close();

    manager.UpdateLanguageFile(file);
    // The mark shows that the value is the English default and still needs translating.
    EXPECT_EQ(Read(file, "TestTexts", "Plain"), "##Hello");
    EXPECT_EQ(Read(file, "TestTexts", "TwoArgs"), "##%s of %d");
    EXPECT_EQ(Read(file, "TestTexts", "Lines"), "##first<CR><LF>second");
    // "MAX" and "Max" share one line of the file; the later key wrote it last and
    // found it present.
    EXPECT_EQ(Read(file, "TestTexts", "MAX"), "max");
    // Six texts give five lines because of the shared one.
    EXPECT_EQ(platform::ProfileSectionKeys(file, "TestTexts").size(), 5);
}

TEST_F(LanguageTest, UpdateDropsReviewedMarksAndRefillsProbeValues)
{
    // Each line stands for one case of the update: a marked translation, one with swapped
    // placeholders, the probe text and an empty value. "MAX" and "Max" have no line at all.
    WriteLng(path(), "[TestTexts]\r\n"
                     "Plain=##Ahoj\r\n"
                     "TwoArgs=%d z %s\r\n"
                     "Lines=aaaaaaa\r\n"
                     "Percent=\r\n");
    manager.LoadLanguage(path());
    manager.UpdateLanguageFile(path());
    // The mark goes because the file already held a usable value for this key.
    EXPECT_EQ(Read(path(), "TestTexts", "Plain"), "Ahoj");
    EXPECT_EQ(Read(path(), "TestTexts", "TwoArgs"), "%s of %d");       // refused one replaced
    EXPECT_EQ(Read(path(), "TestTexts", "Lines"), "##aaaaaaa");       // the probe text counts as missing
    EXPECT_EQ(Read(path(), "TestTexts", "Percent"), "##100%% done");   // empty counts as missing
}

TEST(StrSection, RegistrationKeepsFirstTextOfAKeyAndCountsSections)
{
    // The count covers sections constructed anywhere in the program, so only the difference is
    // checked.
    const int before = CStrSection::GetConstructedCount();
    TestSection section;
    EXPECT_EQ(CStrSection::GetConstructedCount(), before + 1);
    EXPECT_EQ(section.GetTextCount(), 6);
    EXPECT_EQ(section.Lines, "first<CR><LF>second");   // escapes stay until a file is loaded

    QString second = "untouched";
    // A second registration of a key is ignored as a whole: the count stays at 6, and the new
    // target isn't even given its default.
    section.AddText("Plain", &second, "Other");
    EXPECT_EQ(section.GetTextCount(), 6);
    EXPECT_EQ(second, "untouched");
    EXPECT_EQ(section.Plain, "Hello");
}

TEST(StrManagerRegister, SecondSectionOfSameNameIsReportedAndKept)
{
    CStrManager manager;
    QStringList messages;
    // Set before the first Register, so that a report from any of the calls would be collected.
    manager.SetMessageFunction([&](const QString& text, const QString& caption) {
        messages.append(caption + "|" + text);
    });
    TestSection common("Common"), other("Other"), again("Common");
    manager.Register(&common);
    manager.Register(&other);
    EXPECT_TRUE(messages.isEmpty());
    manager.Register(&again);
    EXPECT_EQ(messages, QStringList({"ERROR|TEXTS - 2nd reg section Common"}));
    // The duplicate is reported but still added, so all three sections count.
    EXPECT_EQ(manager.GetSectionCount(), 3);
}
