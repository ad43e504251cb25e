#include "settings/StrBearings.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"
#include "settings/StrManager.h"
#include "settings/StrMenu.h"
#include "settings/StrSections.h"
#include "settings/StrTreeNotesDlg.h"

#include "platform/Profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The sections of the dialogs and the database live in libraries above this one;
// stand-ins with their names take their places here, as the program's would.
class StandIn : public CStrSection
{
public:
    // One text is enough: key "Text", with the section's own name as its default, so files written
    // from these sections have something to hold.
    explicit StandIn(const QString& name) : CStrSection(name) { AddText(QStringLiteral("Text"), &Text, name); }
    QString Text;
};

// The expected order, written out apart from the one GetStrSectionOrder returns, so a change there
// shows up as a difference. Names count character for character, including the blank at the end of
// "strTreePage ".
const char* const kOrder[] = {
    "Common", "CellDlg", "strBearings", "strOrdaTexts", "strNotes", "Cursors", "GridType", "DataType",
    "InstrumentType", "BearingsDlg", "Database", "Menu", "NewDbMsSqlDlg", "NewDbSQLiteDlg",
    "AttacheDbSQLiteDlg", "OpenDbDlg", "Ribbon", "Route", "SensorDlg", "Tab", "strTreePage ", "TreeDlg",
    "TreeNotesDlg", "TreeMarksDlg", "TreeGroupsDlg", "TreeSensorsDlg", "TreePopup", "RouteName",
    "TreeSpeedDlg", "Instr", "ChannelSensors", "TreeCopy", "ConfirmVal", "ActReference", "History", "K8100",
    "IconsDlg", "AlertsDlg", "TreeFilterDlg", "AboutDlg", "strTabImage", "HTML_Protocol", "PageItems",
    "TimeSelectDlg", "TreeAdditInfo", "Bands", "Units", "LimitsPack", "GlobalSettings", "GraphViewType",
    "Labels", "ImportDlg", "RouteParamsDlg", "ZR8Instr", "K2316InstrDlg", "PvxJxCom",
};

// Sections built here, with their number of texts.
struct OwnSection
{
    const CStrSection* section;
    int texts;
};
// 29 of the 56 sections. The numbers are fixed by hand, so a text added to or dropped from a
// section needs its number changed here too.
const OwnSection kOwn[] = {
    {&g_strCommon, 281},        {&g_strCellDlg, 45},       {&g_strBearings, 50},     {&g_strOrdaTexts, 6},
    {&g_strNotes, 7},           {&g_strCursors, 23},       {&g_strGridType, 4},      {&g_strDataType, 43},
    {&g_strInstrType, 7},       {&g_strBearingsDlg, 16},   {&g_strMenu, 133},        {&g_strRibbon, 40},
    {&g_strChannelSensors, 9},  {&g_strConfirmVal, 5},     {&g_strActReference, 2},  {&g_strHistory, 7},
    {&g_strIconsDld, 19},       {&g_strTreeFilterDlg, 36}, {&g_strInfoDlg, 2},       {&g_strPageItems, 9},
    {&g_strBands, 21},          {&g_strUnits, 15},         {&g_strLimitsPack, 13},   {&g_strGlobalSettings, 65},
    {&g_strGraphViewType, 20},  {&g_strLabel, 17},         {&g_strImportDlg, 11},    {&g_strRouteParamsDlg, 9},
    {&g_strTreeNotesDlg, 21},
};

// The caller owns the sections and must keep them alive for as long as any manager uses them.
std::vector<std::unique_ptr<StandIn>> MakeStandIns()
{
    std::vector<std::unique_ptr<StandIn>> standIns;
    for (const char* name : kOrder) {
        // A name that already has a section is skipped. A second one would be a duplicate and
        // would also raise the constructed count above 56, so the registration would report a
        // wrong number.
        if (!CStrSection::FindLiving(QString::fromUtf8(name)))
            standIns.push_back(std::make_unique<StandIn>(QString::fromUtf8(name)));
    }
    return standIns;
}

// Every test registers all 56 sections with its own manager; leaving, it loads no
// file, which puts every text back to English.
class SectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made once, after static initialisation, so that the sections of this
        // library are already there.
        static const std::vector<std::unique_ptr<StandIn>> standIns = MakeStandIns();
        // Set before registering, because the count is checked during the registration and a
        // report would otherwise not reach messages.
        manager.SetMessageFunction([this](const QString& text, const QString& caption) {
            messages.append(caption + QLatin1Char('|') + text);
        });
        RegisterStringSections(manager);
    }
    // The temporary folder holds no "none.lng". Loading a missing file resets every registered
    // text, which matters because the sections outlive this test while its manager doesn't.
    void TearDown() override { manager.LoadLanguage(dir.filePath(QStringLiteral("none.lng"))); }

    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    CStrManager manager;
    QStringList messages;
};

// Writes UTF-16LE with its mark, low byte first: 'ů' is U+016F and becomes 6F 01. If the file
// can't be opened, only this helper stops.
void WriteLng(const QString& path, const QString& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : content) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    f.write(bytes);
}

} // namespace

TEST_F(SectionsTest, AllSectionsRegisterInTheFixedOrderAndTheCountAgrees)
{
    QStringList expected;
    for (const char* name : kOrder)
        expected.append(QString::fromUtf8(name));
    ASSERT_EQ(expected.size(), 56);
    EXPECT_EQ(GetStrSectionOrder(), expected);
    QStringList registered;
    for (const CStrSection* section : manager.GetSections())
        registered.append(section->GetName());
    EXPECT_EQ(registered, expected);
    // Equal numbers mean that no constructed section was left unregistered and none was registered
    // twice, given that the lists above already agree.
    EXPECT_EQ(manager.GetSectionCount(), CStrSection::GetConstructedCount());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    for (const OwnSection& own : kOwn)
        EXPECT_EQ(own.section->GetTextCount(), own.texts) << own.section->GetName().toStdString();
}

// Defaults character for character where the texts are easy to get wrong.
TEST_F(SectionsTest, DefaultsKeepTheirExactWording)
{
    struct Case
    {
        const CStrSection* section;
        const char* key;
        const char* text;
    };
    // Keys and texts are compared exactly as spelt, including odd spellings such as
    // "InheritedFroml" or "Comlete". A key is what a language file is searched for, so respelling
    // one would cut it off from the translations already written under it.
    const Case cases[] = {
        {&g_strCommon, "Title", "PVX 2014"},
        {&g_strCommon, "Warning", "Warning"},               // no default given: the key itself
        {&g_strCommon, "MAX", "MAX"},
        {&g_strCommon, "Max", "Max"},
        {&g_strCommon, "PrevValues", "    "},
        {&g_strCommon, "Phase_180", "<-180°, 180°>"},
        {&g_strCommon, "DeltaShort", "Δ"},
        {&g_strCommon, "InheritedFroml", "Inherited From"},
        {&g_strCommon, "msgNoPremision", "Access denied! Insufficient access rights."},
        {&g_strCommon, "msgValMustBeBetweanDbl", "Value must be between <%2.3f, %2.3f>"},
        {&g_strTreeNotesDlg, "VerNo", "Yes"},               // crossed on purpose
        {&g_strTreeNotesDlg, "VerYes", "No"},
        {&g_strTreeNotesDlg, "VerValueNVU", " --- "},
        {&g_strCellDlg, "InfDeleteSubtype", "Do you really want to delete \"%s\" reading template?"},
        {&g_strCellDlg, "Loop_Loop", "Loop : "},
        {&g_strCellDlg, "SubtypeDeleteUsed",
         "You can delete only unused reading template. \nTemplate is used in following data cells:"},
        {&g_strBands, "Msg_CantDelBndIsUsed", "Following bands can't be deleted. Some Limits Pack(s) use them: <LF><LF>"},
        {&g_strGridType, "Comlete", "Horizontal + Vertical"},
        {&g_strGraphViewType, "AmplitudeSpectrum", "Amplitude + Spectrum "},
        {&g_strInstrType, "K2300", "K2316"},
        {&g_strIconsDld, "SetAs", "Set as "},
        {&g_strRouteParamsDlg, "Title", "Route Parameters"},
        {&g_strGlobalSettings, "WatrefallOverlap", "Graph Height [%]"},
        {&g_strGlobalSettings, "Msg_LngReqRestart", "Language will be changed after appliaction restart.\nRestart?"},
        {&g_strMenu, "Graphs_Deploy", "Tile"},
        {&g_strRibbon, "CD_BTN_SHOW_QAT", "S&how Quick Access Toolbar below the Ribbon"},
        {&g_strInfoDlg, "Version", "Version"},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(c.section->GetEnglishDefault(key), QString::fromUtf8(c.text)) << c.key;
        EXPECT_EQ(c.section->GetText(key), QString::fromUtf8(c.text)) << c.key;
    }
    // These two go through the members, which shows that the keys are tied to the right variables
    // and not only that the defaults are stored.
    EXPECT_EQ(g_strCommon.ConfirmUndo, QStringLiteral("Undo confirmation"));
    EXPECT_EQ(g_strConfirmVal.DcNotesConfirmText, QStringLiteral("Confirmed value %s in Data Cell %s"));
}

TEST_F(SectionsTest, EnglishFileListsEveryKeyInOrderAndReadsBack)
{
    const QString file = Path("eng.lng");
    // The file doesn't exist yet, so every key counts as untranslated and is written as "##" and
    // its default.
    manager.UpdateLanguageFile(file);

    QStringList expectedSections;
    for (const CStrSection* section : manager.GetSections())
        expectedSections.append(section->GetName().trimmed()); // the file drops the blank of "strTreePage "
    EXPECT_EQ(platform::ProfileSectionNames(file), expectedSections);

    for (const CStrSection* section : manager.GetSections()) {
        // The keys come in the order of registration, and the file must list them in that same
        // order.
        QStringList keys = section->GetKeys();
        // The file matches keys without regard to case: "Max" lands on the line of "MAX".
        if (section == &g_strCommon)
            keys.removeOne(QStringLiteral("Max"));
        // The name is passed with its end blank although the file's header has none, so the lookup
        // has to find "[strTreePage]" for "strTreePage " as well.
        ASSERT_EQ(platform::ProfileSectionKeys(file, section->GetName()), keys) << section->GetName().toStdString();
        for (const QString& key : std::as_const(keys)) {
            // Its line doesn't hold its own default. "MAX" writes the line first, then "Max" finds
            // it present and overwrites it with its own text, without the mark.
            if (section == &g_strCommon && key == QStringLiteral("MAX"))
                continue;
            QString written = section->GetEnglishDefault(key);
            // A line of the file can't hold a line break, so it is written as an escape. Defaults
            // that already contain "<LF>" pass through unchanged, and both kinds look the same in
            // the file.
            written.replace(u'\n', QStringLiteral("<LF>"));
            const QString read = platform::ReadProfileString(file, section->GetName(), key, QStringLiteral("?"), 4096);
            // Texts with blanks at an end ("Set as ", four blanks) are written in
            // quotes, which the profile routines remove.
            EXPECT_EQ(read, QStringLiteral("##") + written) << key.toStdString();
        }
    }

    // The file is pure English but fully marked, so reading it back tests that marks are removed
    // and escapes are undone.
    manager.LoadLanguage(file);
    EXPECT_EQ(manager.GetCurrentFile(), file);
    for (const CStrSection* section : manager.GetSections()) {
        for (const QString& key : section->GetKeys()) {
            // Loading turns "<LF>" into a real line break. A default written with the escape
            // therefore differs from its loaded text, while one written with a line break comes
            // back as it was.
            QString expected = section->GetEnglishDefault(key).replace(QStringLiteral("<LF>"), QStringLiteral("\n"));
            if (section == &g_strCommon && key == QStringLiteral("MAX"))
                expected = QStringLiteral("Max"); // the entry the file holds for both
            EXPECT_EQ(section->GetText(key), expected) << section->GetName().toStdString() << "/" << key.toStdString();
        }
    }
}

// Translations go through the placeholder check of the manager: the same kinds in
// the same order, the same number of '%'.
TEST_F(SectionsTest, TranslationsWithOtherPlaceholdersAreRefusedPerKey)
{
    const QString file = Path("cz.lng");
    // Each line tries one rule. "msgCompressInfo" has two placeholders like its default, but a
    // text and a real in place of two reals. "WatrefallOverlap" takes no values in either version
    // and differs only in its number of '%': two against one.
    WriteLng(file, QStringLiteral("[Common]\r\n"
                                  "Warning=Varování\r\n"
                                  "Yes=##\r\n"
                                  "msgValMustBeBetweanInt=Hodnota mezi <%d a %d>\r\n"
                                  "msgCompressInfo=Zmenšeno z %s na %2.2f MB\r\n"
                                  "msgFileNotFound=Soubor %d nenalezen\r\n"
                                  "[ConfirmVal]\r\n"
                                  "DcNotesConfirmText=##V buňce %s potvrzeno %s\r\n"
                                  "[GlobalSettings]\r\n"
                                  "WatrefallOverlap=Výška grafu [%%]\r\n"
                                  "[Bands]\r\n"
                                  "Msg_CantDelBndIsUsed=Nelze smazat:<LF><LF>\r\n"));
    // Keys are judged one by one: the refusals in "Common" don't stop "Warning" from being taken
    // over from the same section.
    manager.LoadLanguage(file);
    struct Case
    {
        const QString* text;
        const char* expected;
    };
    // The pointers lead to the live members, so the texts are read as the load left them.
    // "Msg_ChangeOrLocCpy" has no line in the file although its section does, and so shows its
    // default.
    const Case cases[] = {
        {&g_strCommon.Warning, "Varování"},
        {&g_strCommon.Yes, "Yes"}, // the mark alone counts as empty
        {&g_strCommon.msgValMustBeBetweanInt, "Hodnota mezi <%d a %d>"},
        {&g_strCommon.msgCompressInfo, "Database shrinked from %2.2fMB to %2.2fMB"}, // a text where a real goes
        {&g_strCommon.msgFileNotFound, "File %s not found!"},                       // a number where a text goes
        {&g_strConfirmVal.DcNotesConfirmText, "V buňce %s potvrzeno %s"},
        {&g_strGlobalSettings.WatrefallOverlap, "Graph Height [%]"},               // two '%' for one
        {&g_strBands.Msg_CantDelBndIsUsed, "Nelze smazat:\n\n"},
        {&g_strBands.Msg_ChangeOrLocCpy,
         "This band is inherited from %s.\n You can change Band in original location(push Yes) or make copy to "
         "actual Data Cell(push No)."},
    };
    // The marked "DcNotesConfirmText" arrives without "##", and the "<LF><LF>" of
    // "Msg_CantDelBndIsUsed" arrives as two line breaks.
    for (const Case& c : cases)
        EXPECT_EQ(*c.text, QString::fromUtf8(c.expected));
}
