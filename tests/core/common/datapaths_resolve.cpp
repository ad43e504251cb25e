/*
 * Checks how the data folder is chosen from paths.ini, how the standard paths are joined to their
 * base folders, and how the ini helpers and GUID text behave. The fixture redirects both base
 * folders into a temporary folder, so expected paths can be spelled out exactly. A resolved data
 * folder is kept for the whole process, so paths.ini has to be written before the first getter
 * runs, and a later change shows only after ResetDataFolderForTests.
 */
#include "common/DataPaths.h"

#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Program folder and common application data point into a temporary folder.
class DataPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, so no folders are made below an
        // unusable path.
        ASSERT_TRUE(tmp.isValid());
        prog = tmp.path() + QStringLiteral("/prog");
        common = tmp.path() + QStringLiteral("/common");
        ASSERT_TRUE(QDir().mkpath(prog));
        ASSERT_TRUE(QDir().mkpath(common));
        platform::SetProgramFolderOverride(prog);
        platform::SetCommonAppDataOverride(common);
        // A folder resolved by an earlier test in the same process would otherwise be returned
        // again.
        ResetDataFolderForTests();
    }

    void TearDown() override
    {
        // The overrides outlive the fixture object, while tmp is deleted with it right after
        // TearDown.
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }

    void WritePathsIni(const QString& data)
    {
        // ASSERT_TRUE returns from this helper only; the calling test carries on after a failed
        // write.
        ASSERT_TRUE(platform::WriteProfileString(prog + QStringLiteral("/paths.ini"), QStringLiteral("Paths"),
                                                 QStringLiteral("Data"), data));
    }

    // Replaces <prog>, <common> and <tmp> in a case text.
    QString Expand(const char* text) const
    {
        // The token {commonappdata} is left alone on purpose: resolving it is the job of
        // GetDataFolder.
        QString s = QString::fromUtf8(text);
        s.replace(QStringLiteral("<prog>"), prog);
        s.replace(QStringLiteral("<common>"), common);
        s.replace(QStringLiteral("<tmp>"), tmp.path());
        return s;
    }

    QTemporaryDir tmp;
    QString prog;
    QString common;
};

} // namespace

TEST_F(DataPathsTest, PathsIniChoosesTheDataFolder)
{
    struct Case
    {
        const char* name;
        const char* data;      // nullptr: no paths.ini; "" : paths.ini without the key
        const char* makeFolder; // created before resolving, or nullptr
        const char* expected;
    };
    // A PVX subfolder wins when it already exists: {commonappdata}/Sub gives <common>/Sub, but
    // <common>/Sub/PVX once that folder is there. Without paths.ini the PVX folder is the answer
    // even if it does not exist. The token counts only at the start of the value.
    const std::vector<Case> cases = {
        {"no paths.ini", nullptr, nullptr, "<common>/PVX"},
        {"no paths.ini, PVX exists", nullptr, "<common>/PVX", "<common>/PVX"},
        {"---", "---", nullptr, "<common>"},
        {"--- with PVX", "---", "<common>/PVX", "<common>/PVX"},
        {"key missing", "", nullptr, "<common>"},
        {"program folder", ".", nullptr, "<prog>/"},
        {"token", "{commonappdata}/Sub", nullptr, "<common>/Sub"},
        {"token with backslash", "{commonappdata}\\Sub", nullptr, "<common>/Sub"},
        {"token with PVX", "{commonappdata}/Sub", "<common>/Sub/PVX", "<common>/Sub/PVX"},
        {"token not first", "<tmp>/{commonappdata}/X", nullptr, "<tmp>/{commonappdata}/X"},
        {"absolute", "<tmp>/abs", nullptr, "<tmp>/abs"},
        {"absolute with PVX", "<tmp>/abs2", "<tmp>/abs2/PVX", "<tmp>/abs2/PVX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row; a leftover <common>/PVX would change the result of the "---"
        // row. Folders such as <common>/Sub/PVX are not removed, so rows expecting plain
        // <common>/Sub must come before the row that creates it.
        QFile::remove(prog + QStringLiteral("/paths.ini"));
        QDir(common + QStringLiteral("/PVX")).removeRecursively();
        if (c.data) {
            // An unrelated section makes the file exist without the Data key, which resolves
            // differently from having no file at all.
            if (*c.data)
                WritePathsIni(Expand(c.data));
            else
                ASSERT_TRUE(platform::WriteProfileString(prog + QStringLiteral("/paths.ini"),
                                                         QStringLiteral("Other"), QStringLiteral("X"),
                                                         QStringLiteral("1")));
        }
        if (c.makeFolder) {
            ASSERT_TRUE(QDir().mkpath(Expand(c.makeFolder)));
        }
        // Must come after the file and folder are in place and before the getter, or the previous
        // row's answer would be compared.
        ResetDataFolderForTests();
        EXPECT_EQ(GetDataFolder(), Expand(c.expected));
    }
}

TEST_F(DataPathsTest, DataFolderIsKeptForTheProcess)
{
    WritePathsIni(QStringLiteral("---"));
    EXPECT_EQ(GetDataFolder(), common);
    // The new value is on disk but has no effect until the reset below.
    WritePathsIni(QStringLiteral("."));
    EXPECT_EQ(GetDataFolder(), common);
    ResetDataFolderForTests();
    EXPECT_EQ(GetDataFolder(), prog + QStringLiteral("/"));
}

TEST_F(DataPathsTest, StandardPathsHangOffTheirFolders)
{
    WritePathsIni(QStringLiteral("."));
    EXPECT_EQ(GetModuleFolder(), prog + QStringLiteral("/"));
    // The data folder for "." is "<prog>/" with its slash, and "/db.ini" is appended to that,
    // hence the double slash.
    EXPECT_EQ(GetDbIniPath(), prog + QStringLiteral("//db.ini"));
    EXPECT_EQ(GetCfgIniPath(), prog + QStringLiteral("//cfg.ini"));
    EXPECT_EQ(GetDbFolder(), prog + QStringLiteral("//DB"));
    EXPECT_EQ(GetLngFolder(), prog + QStringLiteral("/lng"));
    EXPECT_EQ(GetHelpFolder(), prog + QStringLiteral("/help"));
    EXPECT_EQ(GetExeDataFolder(), prog + QStringLiteral("/data"));
    EXPECT_EQ(GetDefaultUserCfgPath(), prog + QStringLiteral("/data/defusercfg.ini"));
    // The legacy paths stay below common application data even though the data folder is now the
    // program folder.
    EXPECT_EQ(GetLegacyFolder(), common + QStringLiteral("/WQT"));
    EXPECT_EQ(GetLegacyDbIniPath(), common + QStringLiteral("/WQT/db.ini"));
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));

    // The default data folder has no trailing slash, so the same joins now give single slashes.
    ResetDataFolderForTests();
    QFile::remove(prog + QStringLiteral("/paths.ini"));
    EXPECT_EQ(GetDbFolder(), common + QStringLiteral("/PVX/DB"));
    EXPECT_EQ(GetCfgIniPath(), common + QStringLiteral("/PVX/cfg.ini"));
}

TEST_F(DataPathsTest, IniHelpersReadValuesSectionsAndKeys)
{
    const QString ini = tmp.path() + QStringLiteral("/t.ini");
    auto write = [&](const char* section, const char* key, const QString& value) {
        ASSERT_TRUE(platform::WriteProfileString(ini, QString::fromUtf8(section), QString::fromUtf8(key), value));
    };
    // Beta is written before Alpha so that the section list below can tell file order from sorted
    // order.
    write("Beta", "One", QStringLiteral("1"));
    write("Alpha", "Two", QStringLiteral("hello"));
    write("Alpha", "Empty", QString(""));
    write("Alpha", "Long", QString(5000, QLatin1Char('x')));

    struct Case
    {
        const char* key;
        const char* def;
        bool result;
        int length;
        const char* value; // nullptr: only the length is checked
    };
    // The result tells whether usable text was found: a missing key with default "d" is true,
    // while a key present but empty is false, although value still receives "d". Long values are
    // cut, here from 5000 characters to 511.
    const std::vector<Case> cases = {
        {"Two", "d", true, 5, "hello"},     {"Missing", "d", true, 1, "d"},
        {"Missing", "", false, 0, ""},     {"Empty", "d", false, 1, "d"},
        {"Long", "", true, 511, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QString value = QStringLiteral("old");
        EXPECT_EQ(ReadIniStringDefault(ini, QStringLiteral("Alpha"), QString::fromUtf8(c.key),
                                       QString::fromUtf8(c.def), value),
                  c.result);
        EXPECT_EQ(value.size(), c.length);
        if (c.value) {
            EXPECT_EQ(value, QString::fromUtf8(c.value));
        }
    }

    // Section and key names match regardless of case.
    EXPECT_EQ(ReadIniString(QStringLiteral("alpha"), QStringLiteral("TWO"), ini), QStringLiteral("hello"));
    // This reader has a larger limit than ReadIniStringDefault: 4095 characters instead of 511.
    EXPECT_EQ(ReadIniString(QStringLiteral("Alpha"), QStringLiteral("Long"), ini).size(), 4095);
    EXPECT_TRUE(HasIniValue(QStringLiteral("Beta"), QStringLiteral("One"), ini));
    EXPECT_FALSE(HasIniValue(QStringLiteral("Alpha"), QStringLiteral("Empty"), ini));
    EXPECT_FALSE(HasIniValue(QStringLiteral("Alpha"), QStringLiteral("Missing"), ini));

    QStringList list{QStringLiteral("stale")};
    GetIniSectionNames(ini, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    GetIniSectionKeys(QStringLiteral("Alpha"), ini, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("Two"), QStringLiteral("Empty"), QStringLiteral("Long")}));
    // The list still holds three keys from the call above, so an empty result proves that it is
    // cleared for a missing file.
    GetIniSectionNames(tmp.path() + QStringLiteral("/missing.ini"), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(DataPaths, GuidTextIsLowerCaseRpcForm)
{
    const QString a = CreateGuidString();
    const QString b = CreateGuidString();
    EXPECT_NE(a, b);
    // 32 hex digits and 4 hyphens. The size has to hold before the loop below indexes up to 23.
    ASSERT_EQ(a.size(), 36);
    EXPECT_EQ(a, a.toLower());
    for (int i : {8, 13, 18, 23})
        EXPECT_EQ(a[i], QLatin1Char('-'));
    EXPECT_FALSE(a.contains(QLatin1Char('{')));
}
