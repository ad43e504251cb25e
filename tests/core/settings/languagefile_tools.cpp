/*
 * Exercises CompareLanguageFiles and CleanLanguageFile on small language files that each test
 * writes into its own temporary folder. Inputs go out as UTF-16LE through WriteFile, and the
 * functions' listings and logs come back through Text, which expects UTF-8 with a mark. One
 * reference file, kReference, serves both tools, so the same key can be seen listed by the
 * comparison and removed by the cleaning. Failure cases check the return value and also that
 * nothing was left behind or altered on disk.
 */
#include "settings/LanguageFileTools.h"

#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the exact bytes of a UTF-16LE file with its mark, so tests can use it both to write an
// input and to compare a file byte for byte afterwards.
QByteArray Utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        // The low byte goes first: 'ž' is U+017E and becomes 7E 01.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Replaces the whole file if it exists. A failed ASSERT leaves only this helper, not the calling
// test, which then runs on with the file missing or stale.
void WriteFile(const QString& path, const QString& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Utf16(content));
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    // The placeholder keeps a file that can't be opened apart from one that is merely empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A written listing or log as text; the UTF-8 byte-order mark is required.
QString Text(const QString& path)
{
    // A file that can't be opened also ends as "<no mark>", because the placeholder from Bytes
    // doesn't start with the mark.
    const QByteArray bytes = Bytes(path);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return "<no mark>";
    return QString::fromUtf8(bytes.mid(3));
}

// Five keys in three sections. "Empty" has a line but no value: the comparison still lists it,
// while the cleaning treats it as a key the reference lacks.
const char* const kReference = "[strGSettings]\r\nThisLang=English\r\n"
                               "[Common]\r\nOK=OK\r\nEmpty=\r\nCancel=Cancel\r\n"
                               "[Menu]\r\nTree=Tree\r\n";

class LanguageToolsTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LanguageToolsTest, CompareListsEveryReferenceKeyBesideTheOtherFilesValue)
{
    WriteFile(path("eng.lng"), kReference);
    // Cancel is missing, OK changed, Extra only here: only reference keys are listed.
    WriteFile(path("cz.lng"), "[Common]\r\nOK=Budiž\r\nExtra=navíc\r\n[Menu]\r\nTree=Strom\r\n[Other]\r\nX=1\r\n");
    ASSERT_TRUE(CompareLanguageFiles(path("eng.lng"), path("cz.lng"), path("out.lng")));
    // Each row is the reference value, the other file's value and the key, in the order of the
    // reference. A missing key and an empty value both show as blank, so "Empty" has two blanks
    // and "Cancel" only the second.
    EXPECT_EQ(Text(path("out.lng")), "English; ; [ThisLang]\n"
                                     "OK; Budiž; [OK]\n"
                                     "; ; [Empty]\n"
                                     "Cancel; ; [Cancel]\n"
                                     "Tree; Strom; [Tree]\n");

    // A second run rewrites the listing.
    WriteFile(path("cz.lng"), kReference);
    ASSERT_TRUE(CompareLanguageFiles(path("eng.lng"), path("cz.lng"), path("out.lng")));
    // Had the second run appended, the text would still begin with the old row "English; ;
    // [ThisLang]".
    EXPECT_TRUE(Text(path("out.lng")).startsWith("English; English; [ThisLang]\nOK; OK; [OK]\n"));
}

TEST_F(LanguageToolsTest, CompareRefusesMissingInputsAndOutputs)
{
    // Both inputs exist, so each row below fails for one reason only: a missing reference, a
    // missing other file, a folder that doesn't exist, or an empty output path.
    WriteFile(path("eng.lng"), kReference);
    WriteFile(path("cz.lng"), kReference);
    struct Case
    {
        const char* reference;
        const char* other;
        QString output;
    };
    const Case cases[] = {
        {"missing.lng", "cz.lng", path("out.lng")},
        {"eng.lng", "missing.lng", path("out.lng")},
        {"eng.lng", "cz.lng", path("no-folder/out.lng")},
        {"eng.lng", "cz.lng", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " " + c.other + " " + c.output.toStdString());
        EXPECT_FALSE(CompareLanguageFiles(path(c.reference), path(c.other), c.output));
        // A refused comparison must not leave an empty or partial listing, even when the output
        // path itself was usable, as in the first two rows.
        EXPECT_FALSE(QFile::exists(path("out.lng")));
    }
}

TEST_F(LanguageToolsTest, CleanRemovesWhatTheReferenceLacksAndLogsIt)
{
    WriteFile(path("eng.lng"), kReference);
    // An unknown section, one that differs from the reference's only in letter case
    // (names match exactly, so it goes too), a key whose reference value is empty
    // and a key the reference lacks.
    WriteFile(path("cz.lng"), "[strGSettings]\r\nThisLang=Čeština\r\n"
                              "[Old]\r\nA=1\r\n"
                              "[Common]\r\nOK=Budiž\r\nEmpty=prázdné\r\nGone=pryč\r\nCancel=Zrušit\r\n"
                              "[MENU]\r\nTree=Strom\r\n");
    ASSERT_TRUE(CleanLanguageFile(path("eng.lng"), path("cz.lng"), path("cleanLngLog.txt")));
    // Deleted sections come first, then the separator, then deleted keys. Keys that went with
    // their section, such as "A" of "Old", get no line of their own.
    EXPECT_EQ(Text(path("cleanLngLog.txt")), "#0 Section Old - has been deleted\n"
                                             "#1 Section MENU - has been deleted\n"
                                             "---------------------------\n"
                                             "#2 Section Common, Key Empty - has been deleted\n"
                                             "#3 Section Common, Key Gone - has been deleted\n");
    // The names are compared as ordered lists, so the survivors must also keep their order in the
    // file.
    EXPECT_EQ(platform::ProfileSectionNames(path("cz.lng")), (QStringList{"strGSettings", "Common"}));
    EXPECT_EQ(platform::ProfileSectionKeys(path("cz.lng"), "Common"), (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(platform::ReadProfileString(path("cz.lng"), "Common", "Cancel", "", 100), "Zrušit");
    EXPECT_EQ(platform::ReadProfileString(path("cz.lng"), "strGSettings", "ThisLang", "", 100), "Čeština");
}

TEST_F(LanguageToolsTest, CleanOfACompleteFileChangesNothingAndLogsOnlyTheSeparator)
{
    WriteFile(path("eng.lng"), kReference);
    // Complete here means holding nothing the reference lacks. The file has no strGSettings
    // section and no "Empty" key, and its keys stand in another order; cleaning neither adds nor
    // sorts.
    const QString complete = "[Common]\r\nCancel=Zrušit\r\nOK=Budiž\r\n[Menu]\r\nTree=Strom\r\n";
    WriteFile(path("cz.lng"), complete);
    // An older log is replaced.
    WriteFile(path("cleanLngLog.txt"), "#0 Section Old - has been deleted\r\n");
    ASSERT_TRUE(CleanLanguageFile(path("eng.lng"), path("cz.lng"), path("cleanLngLog.txt")));
    EXPECT_EQ(Text(path("cleanLngLog.txt")), "---------------------------\n");
    // Comparing raw bytes catches even a rewrite that keeps the values but changes order, line
    // ends or encoding.
    EXPECT_EQ(Bytes(path("cz.lng")), Utf16(complete));
}

TEST_F(LanguageToolsTest, CleanThatCannotStartLeavesTheTargetAsItWas)
{
    WriteFile(path("eng.lng"), kReference);
    // The section "Old" is unknown to the reference, so any cleaning that did begin would show as
    // a change to these bytes.
    const QString target = "[Old]\r\nA=1\r\n";
    WriteFile(path("cz.lng"), target);
    struct Case
    {
        const char* reference;
        const char* target;
        const char* log;
    };
    // In the last row both language files are fine and only the log can't be created. The target
    // must still be untouched, so a log that fails to open has to stop the work before the first
    // deletion.
    const Case cases[] = {
        {"missing.lng", "cz.lng", "cleanLngLog.txt"},
        {"eng.lng", "missing.lng", "cleanLngLog.txt"},
        {"eng.lng", "cz.lng", "no-folder/cleanLngLog.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " " + c.target + " " + c.log);
        EXPECT_FALSE(CleanLanguageFile(path(c.reference), path(c.target), path(c.log)));
        EXPECT_EQ(Bytes(path("cz.lng")), Utf16(target));
    }
}

TEST_F(LanguageToolsTest, CountsRunOverSectionsIntoKeys)
{
    WriteFile(path("eng.lng"), kReference);
    WriteFile(path("cz.lng"), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[Common]\r\nZ=3\r\nOK=Budiž\r\n");
    ASSERT_TRUE(CleanLanguageFile(path("eng.lng"), path("cz.lng"), path("log.txt")));
    // The number isn't restarted after the separator: sections A and B take 0 and 1, so the first
    // deleted key is 2.
    EXPECT_EQ(Text(path("log.txt")), "#0 Section A - has been deleted\n"
                                     "#1 Section B - has been deleted\n"
                                     "---------------------------\n"
                                     "#2 Section Common, Key Z - has been deleted\n");
}

TEST(LanguageDeveloperTools, TheFixedPathComparisonStaysOutOfTheUserBuild)
{
    // The test build is a user build.
    EXPECT_FALSE(LanguageDeveloperToolsBuilt());
    // With no fixed output path in this build, the comparison that would use it has to report
    // failure.
    EXPECT_TRUE(DeveloperCompareOutputPath().isEmpty());
    EXPECT_FALSE(CompareDeveloperLanguageFiles());
}
