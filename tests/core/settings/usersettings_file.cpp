/*
 * Checks how a settings object reads its members from cfg.ini, writes them back and hands some of
 * them to process-wide number and unit code. A fixture moves the program and data folders into a
 * fresh temporary folder; the tests prepare the file as raw text, run Load or Save, and then look
 * at members, raw keys or the bytes of the file. The data folder does not exist at first, so a
 * test that expects Save to succeed has to make it beforehand. Folder overrides, locale, display
 * units and the global settings object outlive a single test, so whatever is changed there must be
 * put back.
 */
#include "settings/UserGlobalSettings.h"

#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The data folder (common application data + "/PVX") and the program folder
// point into a temporary folder; the lower-level stores are restored afterwards.
class UserSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test goes on to write with paths
        // that were not redirected.
        ASSERT_TRUE(tmp.isValid());
        prog = tmp.path() + QStringLiteral("/prog");
        common = tmp.path() + QStringLiteral("/common");
        data = common + QStringLiteral("/PVX");
        ASSERT_TRUE(QDir().mkpath(prog));
        // Only the parent of the data folder is made. The tests for a missing or blocked data
        // folder depend on that path still being free.
        ASSERT_TRUE(QDir().mkpath(common));
        platform::SetProgramFolderOverride(prog);
        platform::SetCommonAppDataOverride(common);
        // Has to follow both overrides; the assertion after it proves that the path of cfg.ini now
        // lies in the temporary folder before a test writes to it.
        ResetDataFolderForTests();
        ASSERT_EQ(GetCfgIniPath(), data + QStringLiteral("/cfg.ini"));
        cfg = GetCfgIniPath();
    }

    // Load and Save also change the display units and the small-values switch for the whole
    // process, so these go back to their defaults along with the folders; otherwise the result of
    // a test would depend on which one ran before it.
    void TearDown() override
    {
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
        SetUserDisplayUnits(UserDisplayUnits());
        SetSmallValuesAsExponent(false);
    }

    // The assertion leaves only this helper when it fails, not the calling test, which then runs
    // on without the folder.
    void MakeDataFolder() { ASSERT_TRUE(QDir().mkpath(data)); }

    // Writes through the profile functions and not through the settings class, so the input of a
    // Load test does not depend on Save being right.
    void Put(const char* section, const char* key, const QString& value)
    {
        ASSERT_TRUE(platform::WriteProfileString(cfg, QString::fromLatin1(section), QString::fromLatin1(key), value));
    }

    // An absent key and a key with an empty value both come back as an empty string; the
    // first-start test uses this to express "key not there" as "".
    QString Raw(const char* section, const char* key) const
    {
        return platform::ReadProfileString(cfg, QString::fromLatin1(section), QString::fromLatin1(key), QString(),
                                           1 << 20);
    }

    // A file that cannot be opened gives the same empty array as an empty file, so equal results
    // alone do not prove that a file exists.
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Hidden and system files are included so that a left-over temporary copy shows up whatever
    // its name; subfolders are not listed.
    QStringList DataFolderEntries() const
    {
        return QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir tmp;
    QString prog;
    QString common;
    QString data;
    QString cfg;
};

// Uses EXPECT_TRUE because the fatal ASSERT macros can only stand in functions that return void.
TimeValue DateValue(int day, int month, int year)
{
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(year);
    st.wMonth = static_cast<std::uint16_t>(month);
    st.wDay = static_cast<std::uint16_t>(day);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(st, ft));
    return FileTimeToTimeValue(ft);
}

// Compares the code page and the user's text besides row and prefix, so two units that differ only
// in a user-defined name do not count as equal.
bool SameUnit(const UnitDesc& a, const UnitDesc& b)
{
    return a.row == b.row && a.prefix == b.prefix && a.codePage == b.codePage && a.UserText() == b.UserText();
}

} // namespace

// Without cfg.ini every member takes its built-in default, and the first Save
// writes every key in its stored form.
TEST_F(UserSettingsTest, MissingFileGivesDefaultsAndSaveWritesThem)
{
    MakeDataFolder();
    cUserGlobalSettings s;
    EXPECT_TRUE(s.Load());

    // One row checks a key twice: holdsDefault looks at the member in memory, stored at the text
    // in the file. A default that changes therefore needs both columns changed.
    struct Case
    {
        const char* section;
        const char* key;
        std::function<bool(const cUserGlobalSettings&)> holdsDefault;
        const char* stored; // the text the first Save writes
    };
    // A unit is stored with its row and prefix numbers first: "5, 5, , 0" is UR_MeterPerSec with
    // UP_Milli, "2, 6, , 0" is UR_Meter with UP_Micro, and 4 is UP_None. An open end of a date
    // interval, -DBL_MAX or DBL_MAX, is stored as "-", which makes the default interval "-;-".
    const std::vector<Case> cases = {
        {"Cursor_v2", "HarmonicCount", [](auto& m) { return m.HarmonicCount == 8; }, "8"},
        {"Cursor_v2", "LockCursor", [](auto& m) { return m.LockCursor == 0; }, "0"},
        {"All_Graph_v2", "Grid", [](auto& m) { return m.Grid == 4; }, "4"},
        {"All_Graph_v2", "WaterfallMaxGraphCnt", [](auto& m) { return m.WaterfallMaxGraphCnt == 512; }, "512"},
        {"All_Graph_v2", "OrderType", [](auto& m) { return m.OrderType == 2; }, "2"},
        {"All_Graph_v2", "DispTimeIntSize", [](auto& m) { return m.DispTimeIntSize == -1; }, "-1"},
        {"Spec_Graph_v2", "FixScaleYDisp", [](auto& m) { return m.FixScaleYDisp == 1000.0f; }, "1000"},
        {"Spec_Graph_v2", "FixScaleYDmdVolt", [](auto& m) { return m.FixScaleYDmdVolt == 300.0f; }, "300"},
        {"Spec_Graph_v2", "ViewType", [](auto& m) { return m.SpecViewType == 1; }, "1"},
        {"Spec_Graph_v2", "BandHarchType", [](auto& m) { return m.BandHarchType == 4; }, "4"},
        {"Trend_Graph_v2", "LimitView", [](auto& m) { return m.LimitView == 2; }, "2"},
        {"Trend_Graph_v2", "DisplayMeasAlarm", [](auto& m) { return m.DisplayMeasAlarm == 1; }, "1"},
        {"Orbit_Graph_v2", "ViewType", [](auto& m) { return m.OrbitViewType == 4; }, "4"},
        {"PShift_Graph_v2", "ViewType", [](auto& m) { return m.PShiftViewType == 1; }, "1"},
        {"Unit_v2", "UnitsSystem", [](auto& m) { return m.UnitsSystem == 0; }, "0"},
        {"Unit_v2", "Speed", [](auto& m) { return SameUnit(m.Speed, UnitDesc(UR_RPM, UP_None)); }, "14, 4, , 0"},
        {"Unit_v2", "Velocity", [](auto& m) { return SameUnit(m.Velocity, UnitDesc(UR_MeterPerSec, UP_Milli)); },
         "5, 5, , 0"},
        {"Unit_v2", "Displacement", [](auto& m) { return SameUnit(m.Displacement, UnitDesc(UR_Meter, UP_Micro)); },
         "2, 6, , 0"},
        {"Unit_v2", "Temperature", [](auto& m) { return SameUnit(m.Temperature, UnitDesc(UR_Celsius, UP_None)); },
         "10, 4, , 0"},
        {"Other_v2", "Language",
         [](auto& m) { return m.Language == CStringPair(QStringLiteral("English"), QStringLiteral("eng.lng")); },
         "English;eng.lng"},
        {"Other_v2", "FiltrCaseSensit", [](auto& m) { return m.FiltrCaseSensit == 1; }, "1"},
        {"Other_v2", "ZR8Folder", [](auto& m) { return m.ZR8Folder.isEmpty(); }, ""},
        {"Other_v2", "MaxTreeIcoSize", [](auto& m) { return m.MaxTreeIcoSize == 128; }, "128"},
        {"Other_v2", "MaxPictureFileMb", [](auto& m) { return m.MaxPictureFileMb == 64; }, "64"},
        {"Other_v2", "TreeWndRelSize", [](auto& m) { return m.TreeWndRelSize == 0.25f; }, "0.25"},
        {"Other_v2", "DataListWndRelSize", [](auto& m) { return m.DataListWndRelSize == 0.666f; }, "0.666"},
        {"Other_v2", "NextMachDateInt",
         [](auto& m) { return m.NextMachDateInt.From == -DBL_MAX && m.NextMachDateInt.To == DBL_MAX; }, "-;-"},
        {"Other_v2", "OneInstance", [](auto& m) { return m.OneInstance == 1; }, "1"},
        {"Online", "AutoRefreshInt", [](auto& m) { return m.AutoRefreshInt == 90; }, "90"},
        {"Online", "K23DBLockFP",
         [](auto& m) { return m.K23DBLockFP == QStringLiteral("C:\\K2316\\data\\lock_db.btx"); },
         "C:\\K2316\\data\\lock_db.btx"},
        {"Online", "LimitOnlineInt", [](auto& m) { return m.LimitOnlineInt == 1; }, "1"},
        {"JX", "Transfer", [](auto& m) { return m.Transfer == 180; }, "180"},
        {"JX", "SetTime", [](auto& m) { return m.SetTime == 3600; }, "3600"},
        {"JX", "CompressEnabled", [](auto& m) { return m.CompressEnabled == 1; }, "1"},
        {"JX", "CompressCrest", [](auto& m) { return m.CompressCrest == 3.0f; }, "3"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holdsDefault(s)) << c.section << "/" << c.key;
    // A settings object that was never loaded holds the same defaults.
    const cUserGlobalSettings fresh;
    for (const Case& c : cases)
        EXPECT_TRUE(c.holdsDefault(fresh)) << "before Load: " << c.section << "/" << c.key;
    // Not a row of the table because the expected folder is only known at run time, from the
    // redirected paths.
    EXPECT_EQ(s.UserDbDir, GetDbFolder());
    EXPECT_EQ(s.LastSettingsPage, 0);
    EXPECT_TRUE(s.LastTreeItemDlgTab.isEmpty());

    ASSERT_TRUE(s.Save());
    for (const Case& c : cases)
        EXPECT_EQ(Raw(c.section, c.key), QString::fromUtf8(c.stored)) << c.section << "/" << c.key;
    EXPECT_EQ(Raw("Other_v2", "UserDbDir"), GetDbFolder());
    // Every stored key of the tables, in fifteen sections, and the marker of
    // the C form of reals in a section of its own.
    EXPECT_EQ(Raw("FileFormat_v2", "NumberFormat"), QStringLiteral("C"));
    // The table above names only some of the keys. Counting all of them in the file also catches
    // one that was added, dropped or moved to a new section elsewhere; such a change means
    // adjusting these totals.
    int keys = 0;
    for (const QString& section : platform::ProfileSectionNames(cfg))
        keys += static_cast<int>(platform::ProfileSectionKeys(cfg, section).size());
    EXPECT_EQ(platform::ProfileSectionNames(cfg).size(), 15 + 1);
    EXPECT_EQ(keys, 106 + 1);
}

// Every kind survives Save and Load unchanged: Load of the saved file, saved
// again, gives the same bytes.
TEST_F(UserSettingsTest, EveryKindRoundTrips)
{
    MakeDataFolder();
    cUserGlobalSettings a;
    a.Load();
    a.HarmonicCount = -3;
    a.StackedGraphColumnCnt = -1;
    a.LockCursor = 1;
    a.PreviewTab = 0;
    a.FixScaleYVel = 12.5f;
    // One third has no finite decimal form, so the stored text needs enough digits to give back
    // exactly the same float; the checks below compare with ==, without a tolerance. The small and
    // the large values that follow put the same demand on other magnitudes.
    a.FixScaleYAcc = 1.0f / 3.0f;
    a.TreeWndRelSize = 0.00005f;  // used to be written as 0
    a.CompressCrest = 1.0e-7f;
    a.DataListWndRelSize = 123456.78f;
    // Long, with a non-ASCII letter and with the characters that have a meaning in an INI file or
    // in the stored pairs: semicolon, equals sign, quotes and blanks.
    a.ZR8Folder = QString(200, QChar(u'x')) + QStringLiteral("/Müller ; = \"end\"");
    a.LastLoggedUser = QStringLiteral("Ærø");
    a.Language = CStringPair(QStringLiteral("Deutsch"), QStringLiteral("deu.lng"));
    a.Velocity = UnitDesc(UR_InchPerSec, UP_None);
    a.Temperature.SetUserUnit(QByteArray("degX"), 1252);
    // One real date and one open end, so each side of the interval has to be converted on its own;
    // the default has both ends open.
    a.NextMachDateInt = {DateValue(1, 2, 2015), DBL_MAX};
    a.UnitsSystem = 2;
    ASSERT_TRUE(a.Save());
    const QByteArray first = Bytes(cfg);

    // A second object, so that every value checked below can only have come through the file and
    // not from the memory of the first.
    cUserGlobalSettings b;
    b.Load();
    EXPECT_EQ(b.HarmonicCount, -3);
    EXPECT_EQ(b.StackedGraphColumnCnt, -1);
    EXPECT_EQ(b.LockCursor, 1);
    EXPECT_EQ(b.PreviewTab, 0);
    EXPECT_EQ(b.FixScaleYVel, 12.5f);
    EXPECT_EQ(b.FixScaleYAcc, 1.0f / 3.0f);
    EXPECT_EQ(b.TreeWndRelSize, 0.00005f);
    EXPECT_EQ(b.CompressCrest, 1.0e-7f);
    EXPECT_EQ(b.DataListWndRelSize, 123456.78f);
    EXPECT_EQ(b.ZR8Folder, a.ZR8Folder);
    EXPECT_EQ(b.LastLoggedUser, a.LastLoggedUser);
    EXPECT_EQ(b.Language, a.Language);
    EXPECT_TRUE(SameUnit(b.Velocity, a.Velocity));
    EXPECT_TRUE(SameUnit(b.Temperature, a.Temperature));
    EXPECT_EQ(b.NextMachDateInt.From, DateValue(1, 2, 2015));
    EXPECT_EQ(b.NextMachDateInt.To, DBL_MAX);
    EXPECT_EQ(b.UnitsSystem, 2);

    ASSERT_TRUE(b.Save());
    EXPECT_EQ(Bytes(cfg), first);
}

// Values the file gives are taken as they are; what the tables do not list
// is kept by Save.
TEST_F(UserSettingsTest, FileValuesAndForeignKeys)
{
    MakeDataFolder();
    Put("Other_v2", "Language", QStringLiteral("Deutsch"));
    // Text that is no number reads as 0 and not as the built-in 90. The Save at the end then
    // stores that 0 in place of the word.
    Put("Online", "AutoRefreshInt", QStringLiteral("often"));
    Put("All_Graph_v2", "Grid", QStringLiteral("9"));
    Put("Other_v2", "TreeWndRelSize", QStringLiteral("0,4")); // an older file, written in a comma locale
    Put("Other_v2", "Foreign", QStringLiteral("keep me"));
    // No colour writer is set in this test, so the colour section counts as foreign to Save and
    // must come through untouched.
    Put("Color_v2", "grph_bg", QStringLiteral("RGB(1,2,3)"));
    Put("Somebody", "Else", QStringLiteral("too"));

    // The override is passed by address, so it has to be taken back while this object still
    // exists. TearDown does not reset the locale; a fatal assertion between the two calls would
    // leave it in force for later tests.
    platform::LocaleInfo comma;
    comma.decimalSeparator = QStringLiteral(",");
    comma.thousandSeparator = QStringLiteral(".");
    platform::SetLocaleOverride(&comma);
    // The separators are loaded again after each change of locale, here and after the override is
    // removed, so that the number code follows it. With the comma as decimal separator "0,4" is
    // read as 0.4.
    ReloadNumberSeparators();
    cUserGlobalSettings s;
    s.Load();
    platform::SetLocaleOverride(nullptr);
    ReloadNumberSeparators();

    // A name without ";" replaces only the name; the file stays as before the load.
    EXPECT_EQ(s.Language.first, QStringLiteral("Deutsch"));
    EXPECT_EQ(s.Language.second, QStringLiteral("eng.lng"));
    EXPECT_EQ(s.AutoRefreshInt, 0);
    EXPECT_EQ(s.Grid, 9);
    EXPECT_EQ(s.TreeWndRelSize, 0.4f);
    // This key is not in the file, so the default stays although the file exists and gives other
    // values.
    EXPECT_EQ(s.HarmonicCount, 8);

    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Raw("Other_v2", "Foreign"), QStringLiteral("keep me"));
    EXPECT_EQ(Raw("Color_v2", "grph_bg"), QStringLiteral("RGB(1,2,3)"));
    EXPECT_EQ(Raw("Somebody", "Else"), QStringLiteral("too"));
    EXPECT_EQ(Raw("Other_v2", "TreeWndRelSize"), QStringLiteral("0.4"));
    EXPECT_EQ(Raw("Online", "AutoRefreshInt"), QStringLiteral("0"));
}

// Save fills a copy beside cfg.ini: a reader meanwhile sees the old file
// whole, the colour scheme writes into the same copy, and a failed save
// leaves the old file and no copy behind.
TEST_F(UserSettingsTest, SaveReplacesTheFileInOneStep)
{
    MakeDataFolder();
    Put("Cursor_v2", "HarmonicCount", QStringLiteral("5"));
    const QByteArray before = Bytes(cfg);

    cUserGlobalSettings s;
    s.Load();
    s.HarmonicCount = 11;
    QString seenByReader;
    // Runs in the middle of Save and gets the copy as ini, while Raw and Bytes still read cfg.ini
    // itself. At that moment the file must hold 5 although the member is already 11. The colour
    // has red in its lowest byte: 0x00030201 becomes RGB(1,2,3).
    s.SetGraphColorsWriter([&](const cIniRW& ini) {
        seenByReader = Raw("Cursor_v2", "HarmonicCount");
        EXPECT_EQ(Bytes(cfg), before);
        return ini.WriteColor(QStringLiteral("Color_v2"), QStringLiteral("grph_bg"), 0x00030201u);
    });
    ASSERT_TRUE(s.Save());
    // The string starts out empty, so this also proves that Save called the writer at all.
    EXPECT_EQ(seenByReader, QStringLiteral("5"));
    EXPECT_EQ(Raw("Cursor_v2", "HarmonicCount"), QStringLiteral("11"));
    EXPECT_EQ(Raw("Color_v2", "grph_bg"), QStringLiteral("RGB(1,2,3)"));
    EXPECT_EQ(DataFolderEntries(), QStringList{QStringLiteral("cfg.ini")});

    // A write that fails part-way keeps the previous file.
    const QByteArray saved = Bytes(cfg);
    s.HarmonicCount = 12;
    // A writer that returns false makes the whole Save fail, which stands in here for a write
    // error after part of the copy has been filled.
    s.SetGraphColorsWriter([](const cIniRW&) { return false; });
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(Bytes(cfg), saved);
    EXPECT_EQ(DataFolderEntries(), QStringList{QStringLiteral("cfg.ini")});
    // A failed Save does not roll back the members: the object keeps the 12 that never reached the
    // file, and it still names cfg.ini as its file, not the copy.
    EXPECT_EQ(s.HarmonicCount, 12);
    EXPECT_EQ(s.GetFilePath(), cfg);
}

// A file that already holds every setting as it is stays the same file (no
// copy, no replacement); one that lacks a setting or holds another value is
// replaced, and keys of other programs survive either way.
TEST_F(UserSettingsTest, SaveLeavesAFileHoldingEverySettingAlone)
{
    // The change is made between two Saves, either to the object or directly to the file; replaced
    // tells whether the second Save has to put a new file in place.
    struct Case
    {
        const char* what;
        std::function<void(cUserGlobalSettings&)> change;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"nothing", [](cUserGlobalSettings&) {}, false},
        {"a foreign key", [this](cUserGlobalSettings&) { Put("Other", "Key", QStringLiteral("x")); }, false},
        {"a setting in memory", [](cUserGlobalSettings& s) { s.HarmonicCount = 13; }, true},
        {"a value in the file",
         [this](cUserGlobalSettings&) { Put("Cursor_v2", "HarmonicCount", QStringLiteral("3")); },
         true},
        {"a key gone from the file",
         [this](cUserGlobalSettings&) {
             // A null string as value removes the key instead of storing an empty text.
             ASSERT_TRUE(platform::WriteProfileString(cfg, QStringLiteral("Cursor_v2"), QStringLiteral("HarmonicCount"),
                                                      QString()));
         },
         true},
    };
    MakeDataFolder();
    for (const Case& c : cases) {
        // Each case starts without a file, so the first Save writes a complete one and nothing of
        // the previous case is left in it.
        QFile::remove(cfg);
        cUserGlobalSettings s;
        s.Load();
        s.HarmonicCount = 9;
        ASSERT_TRUE(s.Save()) << c.what;
        c.change(s);
        // Taken after the change, because writing a key from outside may itself alter the file;
        // only what the second Save does is to be measured.
        struct stat before {};
        ASSERT_EQ(stat(QFile::encodeName(cfg).constData(), &before), 0);
        const QByteArray bytes = Bytes(cfg);
        ASSERT_TRUE(s.Save()) << c.what;
        struct stat after {};
        ASSERT_EQ(stat(QFile::encodeName(cfg).constData(), &after), 0);
        // A new file moved over the old name has another inode number, while a file left alone
        // keeps its own. Rewriting in place would keep the number too, which is why the bytes are
        // compared as well.
        EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << c.what;
        if (!c.replaced) {
            EXPECT_EQ(Bytes(cfg), bytes) << c.what;
        }
        // The object wins over the file: when the file was changed to 3 or lost the key, the 9
        // from memory is back; the case that sets the member gives 13.
        EXPECT_EQ(Raw("Cursor_v2", "HarmonicCount"), QString::number(s.HarmonicCount)) << c.what;
        EXPECT_EQ(DataFolderEntries(), QStringList{QStringLiteral("cfg.ini")}) << c.what;
        if (std::string(c.what) == "a foreign key") {
            EXPECT_EQ(Raw("Other", "Key"), QStringLiteral("x"));
        }
    }
}

// A regular file where the data folder should be: no user, root included, can
// create cfg.ini or its copy below it. The file in the way stays as it was and
// nothing is left beside it.
TEST_F(UserSettingsTest, UnwritableFolderKeepsTheOldFile)
{
    const QByteArray before = "[Cursor_v2]\nHarmonicCount=5\n";
    {
        // The inner block closes the file, and so flushes its text, before the settings object
        // meets it.
        QFile blocker(data);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        ASSERT_EQ(blocker.write(before), before.size());
    }
    cUserGlobalSettings s;
    s.Load();
    s.HarmonicCount = 11;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(Bytes(data), before);
    // Lists the parent folder, since the data path is a file here and has no entries of its own.
    EXPECT_EQ(QDir(common).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("PVX")});
}

// Save does not make the data folder itself: it fails and leaves the path absent. Making the
// folder is the work of CreateUserSettingsIfMissing, tested further down.
TEST_F(UserSettingsTest, NoDataFolderWritesNothing)
{
    cUserGlobalSettings s;
    s.Load();
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(QFileInfo::exists(data));
    EXPECT_EQ(s.HarmonicCount, 8);
}

// Load and Save hand the display units and the small-values switch to the
// number and unit code.
TEST_F(UserSettingsTest, LoadPublishesUnitsAndSmallValues)
{
    MakeDataFolder();
    // Row 6 with prefix 4 is UR_InchPerSec with UP_None, and row 24 is UR_CPM. Displacement is not
    // given, so its default must be published along with them.
    Put("Unit_v2", "Velocity", QStringLiteral("6, 4, , 0"));
    Put("Unit_v2", "Frequency", QStringLiteral("24, 4, , 0"));
    Put("Unit_v2", "UnitsSystem", QStringLiteral("1"));
    Put("Other_v2", "SmallValues", QStringLiteral("1"));
    // Sets the opposite of what the file says, so a true afterwards can only come from Load.
    SetSmallValuesAsExponent(false);

    cUserGlobalSettings s;
    s.Load();
    UserDisplayUnits units = GetUserDisplayUnits();
    EXPECT_TRUE(SameUnit(units.Velocity, UnitDesc(UR_InchPerSec, UP_None)));
    EXPECT_TRUE(SameUnit(units.Frequency, UnitDesc(UR_CPM, UP_None)));
    EXPECT_TRUE(SameUnit(units.Displacement, UnitDesc(UR_Meter, UP_Micro)));
    EXPECT_EQ(GetUserUnitsSystem(), 1);
    EXPECT_TRUE(GetSmallValuesAsExponent());

    // A dialog changes members and saves.
    s.SmallValues = 0;
    s.Acceleration = UnitDesc(UR_MeterPerSec2, UP_None);
    s.Save();
    // The units are held here as a copy, so they have to be fetched again to see what Save
    // published.
    units = GetUserDisplayUnits();
    EXPECT_TRUE(SameUnit(units.Acceleration, UnitDesc(UR_MeterPerSec2, UP_None)));
    EXPECT_FALSE(GetSmallValuesAsExponent());
}

// First start: cfg.ini is made from the shipped defaults, or empty without
// them; an existing cfg.ini is never replaced.
TEST_F(UserSettingsTest, FirstStartCreatesTheFile)
{
    // The last case has both files, with 7 in cfg.ini and 3 in the shipped defaults, which shows
    // that the existing file wins.
    struct Case
    {
        const char* name;
        bool haveCfg;
        bool haveDefaults;
        bool expectCreated;
        const char* expectHarmonic; // HarmonicCount in cfg.ini afterwards ("" absent)
    };
    const std::vector<Case> cases = {
        {"nothing there", false, false, true, ""},
        {"shipped defaults", false, true, true, "3"},
        {"cfg.ini exists", true, true, false, "7"},
    };
    const QString shipped = GetDefaultUserCfgPath();
    for (const Case& c : cases) {
        // Removes the folder as well as the file, so in the first two cases the call under test
        // has to make both.
        QDir(data).removeRecursively();
        QFile::remove(shipped);
        if (c.haveCfg) {
            MakeDataFolder();
            Put("Cursor_v2", "HarmonicCount", QStringLiteral("7"));
        }
        if (c.haveDefaults) {
            ASSERT_TRUE(QDir().mkpath(GetExeDataFolder()));
            ASSERT_TRUE(platform::WriteProfileString(shipped, QStringLiteral("Cursor_v2"),
                                                     QStringLiteral("HarmonicCount"), QStringLiteral("3")));
        }
        EXPECT_EQ(CreateUserSettingsIfMissing(), c.expectCreated) << c.name;
        EXPECT_TRUE(QFileInfo(cfg).isFile()) << c.name;
        EXPECT_EQ(Raw("Cursor_v2", "HarmonicCount"), QString::fromUtf8(c.expectHarmonic)) << c.name;
        if (c.haveDefaults && !c.haveCfg) {
            EXPECT_EQ(Bytes(cfg), Bytes(shipped)) << c.name;
        }
        EXPECT_EQ(DataFolderEntries(), QStringList{QStringLiteral("cfg.ini")}) << c.name;

        cUserGlobalSettings s;
        s.Load();
        // An empty expectation means the key is absent, and Load then gives the built-in 8;
        // otherwise the text itself is the expected number, 3 or 7.
        EXPECT_EQ(s.HarmonicCount, c.expectHarmonic[0] ? QString::fromUtf8(c.expectHarmonic).toInt() : 8) << c.name;
    }
}

TEST_F(UserSettingsTest, FirstStartWithoutDataFolderGoesOnWithDefaults)
{
    // A file where the data folder's parent should be: the folder cannot be made.
    ASSERT_TRUE(QDir(common).removeRecursively());
    QFile blocker(common);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // True although no file came into being: the result must not be taken as proof that cfg.ini
    // exists. The start goes on, and Load below still succeeds with the defaults.
    EXPECT_TRUE(CreateUserSettingsIfMissing());
    EXPECT_FALSE(QFileInfo::exists(cfg));
    cUserGlobalSettings s;
    EXPECT_TRUE(s.Load());
    EXPECT_EQ(s.AutoRefreshInt, 90);
}

TEST_F(UserSettingsTest, LanguageAccessorsWorkOnTheGlobalObject)
{
    // This object is shared by the whole process, so the old values are kept and put back at the
    // end. The checks between are non-fatal for that reason; an early return would skip the
    // restoring.
    cUserGlobalSettings& g = GetUserSettings();
    const CStringPair oldLanguage = g.Language;
    const QString oldSimulo = g.SimuloFolder;
    SetLanguageSetting(CStringPair(QStringLiteral("Čeština"), QStringLiteral("cze.lng")));
    EXPECT_EQ(GetLanguageSetting(), CStringPair(QStringLiteral("Čeština"), QStringLiteral("cze.lng")));
    EXPECT_EQ(g.Language.second, QStringLiteral("cze.lng"));
    SetSimuloFolder(QStringLiteral("/opt/simulo"));
    EXPECT_EQ(g.SimuloFolder, QStringLiteral("/opt/simulo"));
    EXPECT_FALSE(QFileInfo::exists(cfg)); // in memory only
    g.Language = oldLanguage;
    g.SimuloFolder = oldSimulo;
}
