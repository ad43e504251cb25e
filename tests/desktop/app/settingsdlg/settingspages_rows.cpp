// The rows of the settings pages over a cfg.ini fixture: what OK writes, what
// Cancel leaves, and the rules of single rows (language list, replay folder,
// display interval, online limits, fixed-scale unit suffixes, the tab shown).
#include "SettingsFixture.h"
#include "support/PinnedLocale.h"

#include "app/settingsdlg/SettingsGeneralPages.h"
#include "app/settingsdlg/SettingsGraphPages.h"
#include "app/settingsdlg/SettingsUnitPage.h"

#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"

#include <functional>
#include <string>

namespace {

using Page = CSettingsPageSet::Page;

// Works on the page set and its row lists without any widget. Row<Kind> returns null both for a
// missing row and for a row of another kind, so a test that names the wrong kind fails as if the
// row were absent.
class SettingsPages : public SettingsFixture
{
public:
    // Picks the entry of a drop-down row by its text, as the editor does.
    void Choose(int page, const QString& row, const QString& entry)
    {
        // Serves rows of this one kind. The language, unit and number-with-text drop-downs are
        // other types, and the tests fetch those with Row directly.
        auto* combo = Row<CComboTextDataProperty>(page, row);
        ASSERT_NE(combo, nullptr) << row.toStdString();
        combo->OnEditorText(entry);
    }
};

// One edit on one page, together with the complete set of keys that OK may change because of it.
struct PageEdit
{
    const char* name;
    int page;
    // Run twice per case, each time over newly made rows, so it has to look its rows up itself and
    // must not keep pointers to them.
    std::function<void(SettingsPages&)> edit;
    KeyValues written;
};

// Each case starts twice from the same file: once ending with OK, where the changed keys must
// match exactly, and once with Cancel, where neither the file nor the settings object may keep the
// edit.
TEST_F(SettingsPages, OkWritesExactlyTheEditedKeysAndCancelLeavesFileAndSettings)
{
    const std::vector<PageEdit> cases = {
        {"general", Page::General,
         [](SettingsPages& t) {
             t.Choose(Page::General, g_strGlobalSettings.ReportFormat, g_strGlobalSettings.ReportFmt_Letter);
             t.Choose(Page::General, g_strGlobalSettings.AlarmEvalFrom, g_strGlobalSettings.AlEvalLastMeas);
             auto* language = t.Row<CComboNameTextProperty>(Page::General, g_strGlobalSettings.Language);
             ASSERT_NE(language, nullptr);
             // The editor is not closed with OnEditorClosed, so the restart question does not come
             // and the language reaches the file through OK like any other row.
             language->OnEditorText(QStringLiteral("Deutsch"));
         },
         {{"Other_v2/ReportPageFormat", "4"}, {"Other_v2/AlarmEvalType", "2"}, {"Other_v2/Language", "Deutsch;de.lng"}}},
        {"all graphs", Page::AllGraphs,
         [](SettingsPages& t) {
             t.Row<CComboIntTextProperty>(Page::AllGraphs, g_strGlobalSettings.HarmonicLine)->OnEditorText(g_strCommon.Auto);
             // One row writes two keys: a week is stored as type 2 with size 1.
             t.Row<CComboIntTextProperty>(Page::AllGraphs, g_strGlobalSettings.DispRecInt)->OnEditorText(g_strCommon.Week);
             t.Row<CEditDblProperty>(Page::AllGraphs, g_strUnits.Acceleration)->OnEditorText(QStringLiteral("5.5"));
         },
         {{"Cursor_v2/HarmonicCount", "-1"},
          {"All_Graph_v2/DispTimeIntType", "2"},
          {"All_Graph_v2/DispTimeIntSize", "1"},
          {"Spec_Graph_v2/FixScaleYAcc", "5.5"}}},
        {"static graphs", Page::StaticGraphs,
         [](SettingsPages& t) {
             // "Display Limits" No stores 2, not 0.
             t.Choose(Page::StaticGraphs, g_strGlobalSettings.LimitViewType, g_strCommon.No);
             // The fixture writes LimitView as 1, so the 2 stored for No shows up as a change.
             // Polar is stored as 5.
             t.Choose(Page::StaticGraphs, g_strDataType.APS, g_strGraphViewType.Polar);
         },
         {{"Trend_Graph_v2/LimitView", "2"}, {"APS_Graph_v2/ViewType", "5"}}},
        {"dynamic graphs", Page::DynamicGraphs,
         [](SettingsPages& t) {
             // Off stores 0 for generated labels but 1 for the band view.
             t.Choose(Page::DynamicGraphs, g_strGlobalSettings.DispGenLabel, g_strCommon.Off);
             t.Choose(Page::DynamicGraphs, g_strGlobalSettings.BandViewType, g_strCommon.Off);
         },
         {{"Spec_Graph_v2/DispGenLabelTp", "0"}, {"Spec_Graph_v2/BandViewType", "1"}}},
        {"units", Page::Units,
         [](SettingsPages& t) {
             auto* power = t.Row<CComboUnitProperty>(Page::Units, g_strUnits.Power);
             ASSERT_NE(power, nullptr);
             power->OnEditorText(QStringLiteral("kW"));
         },
         {{"Unit_v2/Power", cIniRW::FormatUnit(UnitDesc(UR_Watt, UP_Kilo))}}},
        {"skin", Page::Skin,
         [](SettingsPages& t) {
             // The low byte is red: 0x030201 is written as RGB(1,2,3), and 0x0000FF below as
             // RGB(255,0,0). Swapped bytes would show in the first value.
             t.Row<CColorProperty>(Page::Skin, g_strGlobalSettings.GraphSignal)->colour = 0x030201;
             // Changing just the colour of a font row must write the colour key and no key for the
             // font itself.
             t.Row<CFontProperty>(Page::Skin, g_strGlobalSettings.GraphAxe)->colour = 0x0000FF;
         },
         {{"Color_v2/signal", "RGB(1,2,3)"}, {"Color_v2/axe", "RGB(255,0,0)"}}},
        {"route", Page::Route,
         [](SettingsPages& t) {
             // "Don't show dialog again" Yes stores false in the ask setting.
             t.Choose(Page::Route, g_strRouteParamsDlg.DontAskAgain, g_strCommon.Yes);
             t.Row<CEditIntProperty>(Page::Route, g_strCellDlg.Interval)->OnEditorText(QStringLiteral("30"));
         },
         {{"Other_v2/AskRouteRefExp", "0"}, {"Other_v2/RouteIntSize", "30"}}},
        {"online", Page::Online,
         [](SettingsPages& t) {
             // 120 and 7200 lie above the lower limits of 15 and 60 seconds that can apply to
             // these rows, so they are stored as typed. The second one goes to a section of its
             // own.
             t.Row<CEditIntProperty>(Page::Online, g_strGlobalSettings.AutoRefreshInt)->OnEditorText("120");
             t.Row<CEditIntProperty>(Page::Online, g_strGlobalSettings.TimeSynchroInt)->OnEditorText("7200");
         },
         {{"Online/AutoRefreshInt", "120"}, {"JX/SetTime", "7200"}}},
    };
    for (const PageEdit& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        OpenPages();
        c.edit(*this);
        EXPECT_TRUE(pages->Ok(c.page));
        EXPECT_EQ(ChangedKeys(), c.written);

        // The OK above has saved the edit, so the file and the settings must be put back first.
        // Otherwise the same edit would change nothing and Cancel would have nothing to undo.
        Reset();
        OpenPages();
        c.edit(*this);
        pages->Cancel(c.page);
        EXPECT_EQ(Bytes(), openedBytes);
        // What the object holds now is what it held when the dialog opened.
        ASSERT_TRUE(settings.Save());
        // A value the edit had left in memory would reach the file with the Save above and appear
        // here.
        EXPECT_EQ(ChangedKeys(), KeyValues());
    }
}

TEST_F(SettingsPages, LanguageRowListsNamedFilesAndAsksForARestartOnARealChange)
{
    // An empty name stands for a language file that does not say what it is called. The list is
    // built when the pages open, so the file has to exist before that.
    AddLanguage(QStringLiteral("xx.lng"), QString());
    Reset([](cUserGlobalSettings& s) { s.Language = {QStringLiteral("Deutsch"), QStringLiteral("de.lng")}; });
    OpenPages();
    auto* row = Row<CComboNameTextProperty>(Page::General, g_strGlobalSettings.Language);
    ASSERT_NE(row, nullptr);
    // In the order of the file system; the file without a name is left out.
    QStringList listed;
    for (const CStringPair& language : row->list)
        listed << language.first + "=" + language.second;
    // Sorted because the order of the files is not fixed.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Deutsch=de.lng", "English=eng.lng"}));
    CStringPair shown;
    ASSERT_TRUE(row->GetSelectedItem(shown));
    EXPECT_EQ(shown.second, QStringLiteral("de.lng"));

    // The current language again: no question.
    row->OnEditorText(QStringLiteral("Deutsch"));
    // OnEditorText makes the choice and OnEditorClosed compares it with the stored language, so a
    // question could come from this call.
    row->OnEditorClosed();
    EXPECT_TRUE(prompts.questions.isEmpty());

    // Another one, answered No: nothing saved, the choice stays for OK.
    row->OnEditorText(QStringLiteral("English"));
    // No answer is queued, and the scripted prompts then answer No.
    row->OnEditorClosed();
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(prompts.questions[0], g_strCommon.Info + ": " + g_strGlobalSettings.Msg_LngReqRestart);
    EXPECT_TRUE(prompts.warningIcons[0]);
    EXPECT_EQ(prompts.restarts, 0);
    EXPECT_EQ(Bytes(), openedBytes);

    // Yes: the general page is saved at once and the restart asked for; a
    // Cancel afterwards keeps what was saved.
    prompts.answers = {true};
    // The row still holds English from before, so closing the editor again is enough to bring the
    // question back.
    row->OnEditorClosed();
    EXPECT_EQ(prompts.restarts, 1);
    EXPECT_EQ(ChangedKeys(), (KeyValues{{"Other_v2/Language", "English;eng.lng"}}));
    // After the save, Cancel has to return to the saved state and not to the one at opening, or
    // de.lng would come back in memory while the file says eng.lng.
    pages->Cancel(0);
    EXPECT_EQ(settings.Language.second, QStringLiteral("eng.lng"));
}

TEST_F(SettingsPages, WithoutNamedLanguageFilesTheLanguageRowIsLeftOut)
{
    // Removes the two language files that SetUp made.
    QDir(prog + QStringLiteral("/lng")).removeRecursively();
    OpenPages();
    EXPECT_EQ(Row<CComboNameTextProperty>(Page::General, g_strGlobalSettings.Language), nullptr);
    // OK has to work without the row and leave the stored language as it is.
    EXPECT_TRUE(pages->Ok(0));
    EXPECT_EQ(ChangedKeys(), KeyValues());
}

// Every number row of the pages refuses text, an empty cell, numbers no type
// holds, a number outside its range and a comma that groups thousands here,
// by the row's name as the grid shows it; OK then stores what the row held.
TEST_F(SettingsPages, NumberRowsRefuseWhatTheyCannotTakeByName)
{
    // Fixes the decimal point and the grouping comma, so that "2,5" is refused on every machine.
    // With a decimal comma it would be a valid number.
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    // The getter returns double so that whole-number and decimal settings fit one table. The
    // caption serves both to find the row and to label a failure.
    struct Field
    {
        int page;
        const QString* caption;
        std::function<double(const cUserGlobalSettings&)> stored;
    };
    const Field fields[] = {
        {Page::AllGraphs, &g_strGlobalSettings.WaterfallAngle, [](const cUserGlobalSettings& s) { return s.WaterfallAngle; }},
        {Page::AllGraphs, &g_strGlobalSettings.WatrefallOverlap, [](const cUserGlobalSettings& s) { return s.WaterfallOverlap; }},
        {Page::AllGraphs, &g_strGlobalSettings.WaterfallMaxSigCnt, [](const cUserGlobalSettings& s) { return s.WaterfallMaxGraphCnt; }},
        {Page::AllGraphs, &g_strGlobalSettings.StackedMaxGrphCnt, [](const cUserGlobalSettings& s) { return s.StackedGraphCnt; }},
        {Page::AllGraphs, &g_strGlobalSettings.HarmonicLine, [](const cUserGlobalSettings& s) { return s.HarmonicCount; }},
        {Page::AllGraphs, &g_strUnits.Acceleration, [](const cUserGlobalSettings& s) { return s.FixScaleYAcc; }},
        {Page::Route, &g_strCellDlg.Interval, [](const cUserGlobalSettings& s) { return s.RouteIntSize; }},
        {Page::Online, &g_strGlobalSettings.AutoRefreshInt, [](const cUserGlobalSettings& s) { return s.AutoRefreshInt; }},
    };
    for (const Field& field : fields) {
        // "1e400" is too large for a double. "-5" does parse and fails on the range instead, which
        // is why it expects another message. Seven texts over eight rows make 56 runs.
        for (const char* typed : {"abc", "", "1e400", "inf", "nan", "-5", "2,5"}) {
            SCOPED_TRACE(field.caption->toStdString() + " " + typed);
            Reset();
            // New row lists start with no warnings, so the count of one below belongs to this
            // entry.
            OpenPages();
            IPropertyItem* row = grids[size_t(field.page)]->FindProperty(*field.caption);
            ASSERT_NE(row, nullptr);
            const double before = field.stored(settings);
            // The table mixes several kinds of row, so the text goes through the callback
            // interface they share. The cast crosses from one base of the row to the other and
            // needs the real object type.
            dynamic_cast<ICallBack*>(row)->OnEditorText(QString::fromLatin1(typed));
            const QStringList& warnings = grids[size_t(field.page)]->warnings;
            ASSERT_EQ(warnings.size(), 1);
            // The message names the row with its unit, as the grid shows it, while the lookup
            // above uses the name without it.
            const QString name = row->GetName() + row->GetNameSuffix();
            const QString why = QString::fromLatin1(typed) == QStringLiteral("-5")
                                    ? QStringLiteral("Value must be between <")
                                    : QStringLiteral("'%1' is not a number!").arg(typed);
            // Compares the beginning alone, because the range message goes on with the limits,
            // which differ from row to row.
            EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("Warning: %1 - %2").arg(name, why)))
                << warnings.front().toStdString();
            pages->Ok(field.page);
            // The refused text must leave the row's old value in place, and OK then stores that
            // value again unchanged.
            EXPECT_EQ(field.stored(settings), before);
        }
    }
}

TEST_F(SettingsPages, ReplayFolderMustBeAnExistingFolder)
{
    const QString existing = tmp.path() + QStringLiteral("/simulo");
    ASSERT_TRUE(QDir().mkpath(existing));
    struct Case
    {
        const char* name;
        QString chosen;
        QString stored;
        int warnings;
    };
    // An empty path is a valid choice and clears the stored folder without a warning. A path that
    // does not exist is turned down with one warning, and the earlier "/opt/old" stays.
    const Case cases[] = {
        {"existing folder", existing, existing, 0},
        {"no folder", QString(), QString(), 0},
        {"missing folder", tmp.path() + QStringLiteral("/gone"), QStringLiteral("/opt/old"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset([](cUserGlobalSettings& s) { s.SimuloFolder = QStringLiteral("/opt/old"); });
        OpenPages();
        // Set on the row directly, so the folder is checked when OK is pressed. The warning
        // therefore goes to the prompts and not to the row list.
        Row<CDirectoryProperty>(Page::General, g_strGlobalSettings.ZR8ProPath)->path = c.chosen;
        pages->Ok(0);
        EXPECT_EQ(settings.SimuloFolder, c.stored);
        EXPECT_EQ(prompts.warnings.size(), c.warnings);
    }
}

TEST_F(SettingsPages, DropDownOfAnUnknownStoredValueWritesZero)
{
    // 1 matches no entry of this drop-down, so the row shows an empty text. OK then writes 0 even
    // though nobody touched the row.
    Reset([](cUserGlobalSettings& s) { s.ReportPageFormat = 1; });
    OpenPages();
    EXPECT_EQ(Row<CComboTextDataProperty>(Page::General, g_strGlobalSettings.ReportFormat)->DisplayText(), QString());
    EXPECT_TRUE(pages->Ok(0));
    EXPECT_EQ(ChangedKeys(), (KeyValues{{"Other_v2/ReportPageFormat", "0"}}));
}

TEST_F(SettingsPages, DisplayIntervalRowShowsTheStoredPairAndStoresTheChosenOne)
{
    struct Case
    {
        const char* name;
        int type, size;
        // What the row holds: a positive number is a count of readings, a negative one stands for
        // a named entry. Here -5 is six months and -7 is all.
        int shown;
        QString typed; // empty: no edit
        int storedType, storedSize;
    };
    // The first case loads type 3 with size 6, shows -5, and stores 2 and 1 after Week is picked.
    // Two months has the same type 3, but size 2 has no entry, so it shows as all and OK stores 0
    // and -1 without any edit.
    const Case cases[] = {
        {"six months, then a week", 3, 6, -5, g_strCommon.Week, 2, 1},
        {"250 readings", 5, 250, 250, QString(), 5, 250},
        {"the largest count", 5, 250, 250, QStringLiteral("10000"), 5, 10000},
        {"a count too large is refused", 5, 250, 250, QStringLiteral("20000"), 5, 250},
        {"all", 0, -1, -7, QString(), 0, -1},
        {"a type the row cannot show", 1, 7, -7, QString(), 0, -1},
        {"two months", 3, 2, -7, QString(), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset([&](cUserGlobalSettings& s) {
            s.DispTimeIntType = c.type;
            s.DispTimeIntSize = c.size;
        });
        OpenPages();
        auto* row = Row<CComboIntTextProperty>(Page::AllGraphs, g_strGlobalSettings.DispRecInt);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, c.shown);
        // A pair the row cannot show is not written while the dialog is open.
        EXPECT_EQ(Bytes(), openedBytes);
        if (!c.typed.isEmpty())
            row->OnEditorText(c.typed);
        pages->Ok(1);
        EXPECT_EQ(settings.DispTimeIntType, c.storedType);
        EXPECT_EQ(settings.DispTimeIntSize, c.storedSize);
        // 10000 readings are still accepted. 20000 gives one warning, and the 250 from the file
        // stays in the row and is stored.
        EXPECT_EQ(grids[Page::AllGraphs]->warnings.size(), c.typed == QStringLiteral("20000") ? 1 : 0);
    }
}

TEST_F(SettingsPages, ResetDisplayIntervalIsUndoneByCancel)
{
    // The row cannot show this pair and falls back to all, as in the table above, where OK stores
    // 0 and -1. Cancel must bring back 1 and 7 instead.
    Reset([](cUserGlobalSettings& s) {
        s.DispTimeIntType = 1;
        s.DispTimeIntSize = 7;
    });
    OpenPages();
    pages->Cancel(1);
    EXPECT_EQ(settings.DispTimeIntType, 1);
    EXPECT_EQ(settings.DispTimeIntSize, 7);
    EXPECT_EQ(Bytes(), openedBytes);
}

TEST_F(SettingsPages, LineCountRowsTakeAutoAndRefuseZero)
{
    OpenPages();
    auto* row = Row<CComboIntTextProperty>(Page::AllGraphs, g_strGlobalSettings.HarmonicLine);
    ASSERT_NE(row, nullptr);
    row->OnEditorText(QStringLiteral("0"));
    EXPECT_EQ(grids[Page::AllGraphs]->warnings.size(), 1);
    // The refused 0 leaves the row at its loaded value of 8.
    EXPECT_EQ(row->value, 8);
    row->OnEditorText(g_strCommon.Auto);
    pages->Ok(1);
    // Auto is stored as -1. A typed negative number is refused, so the word is the way to reach
    // this value.
    EXPECT_EQ(settings.HarmonicCount, -1);
}

TEST_F(SettingsPages, OnlinePeriodsAreClampedToTheirLimitsWhileTheLimitIsOn)
{
    struct Case
    {
        const char* name;
        int limit;
        int stored;
        int refresh, transfer, setTime;
    };
    // With the limit on, a stored 5 is raised to each period's own minimum: 15, 30 and 60 seconds.
    // With it off, 5 stays, but 0 still becomes 1.
    const Case cases[] = {
        {"limit on", 1, 5, 15, 30, 60},
        {"limit off", 0, 5, 5, 5, 5},
        {"limit off, zero", 0, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset([&](cUserGlobalSettings& s) {
            s.LimitOnlineInt = c.limit;
            s.AutoRefreshInt = s.Transfer = s.SetTime = c.stored;
        });
        OpenPages();
        // The row already shows the raised value when the page opens, before OK stores it.
        EXPECT_EQ(Row<CEditIntProperty>(Page::Online, g_strGlobalSettings.AutoRefreshInt)->value, c.refresh);
        pages->Ok(7);
        EXPECT_EQ(settings.AutoRefreshInt, c.refresh);
        EXPECT_EQ(settings.Transfer, c.transfer);
        EXPECT_EQ(settings.SetTime, c.setTime);
    }
}

TEST_F(SettingsPages, FixedScaleRowsShowTheUnitsChosenOnTheUnitsPage)
{
    OpenPages();
    auto* acc = Row<CEditDblProperty>(Page::AllGraphs, g_strUnits.Acceleration);
    auto* demodAcc = Row<CEditDblProperty>(Page::AllGraphs, g_strGlobalSettings.DemodAcc);
    auto* demodVolt = Row<CEditDblProperty>(Page::AllGraphs, g_strGlobalSettings.DemodVolt);
    ASSERT_TRUE(acc && demodAcc && demodVolt);
    EXPECT_EQ(acc->GetNameSuffix(), QStringLiteral(" [g]"));
    EXPECT_EQ(demodVolt->GetNameSuffix(), QStringLiteral(" [mV]"));

    Row<CComboUnitProperty>(Page::Units, g_strUnits.Acceleration)->OnEditorText(QStringLiteral("m/s^2"));
    Row<CComboUnitProperty>(Page::Units, g_strUnits.Voltage)->OnEditorText(QStringLiteral("V"));
    // Picking a unit does not reach the other page at once. Its suffixes are brought up to date
    // when its tab is activated, which the next call does.
    EXPECT_EQ(acc->GetNameSuffix(), QStringLiteral(" [g]"));
    pages->TabActivated(Page::AllGraphs);
    EXPECT_EQ(acc->GetNameSuffix(), QStringLiteral(" [m/s^2]"));
    // The demodulated acceleration has no unit row of its own in this test and follows the unit
    // picked for acceleration.
    EXPECT_EQ(demodAcc->GetNameSuffix(), QStringLiteral(" [m/s^2]"));
    EXPECT_EQ(demodVolt->GetNameSuffix(), QStringLiteral(" [V]"));
    // The name a page finds the row by keeps no suffix; the value is not converted.
    EXPECT_EQ(grids[Page::AllGraphs]->FindProperty(g_strUnits.Acceleration), acc);
    // The number stays 3.0 under [g] and under [m/s^2] alike.
    EXPECT_DOUBLE_EQ(acc->value, 3.0);
}

TEST_F(SettingsPages, DialogOpensOnTheTabLastClosed)
{
    OpenPages();
    EXPECT_EQ(pages->FirstTab(), 0);
    // The argument is the tab shown at closing. OpenPages makes a new page set, so the number has
    // to survive in the settings object that both runs share.
    pages->Cancel(5);
    OpenPages();
    EXPECT_EQ(pages->FirstTab(), 5);
    pages->Ok(3);
    OpenPages();
    EXPECT_EQ(pages->FirstTab(), 3);
    // Not a setting of the file.
    EXPECT_EQ(ChangedKeys(), KeyValues());
}

// Needs neither a file nor pages: it asks the settings object directly for the seconds a timer may
// use.
TEST(SettingsPeriods, TimersNeverGetAZeroOrOverlongPeriod)
{
    struct Case
    {
        int limit;
        int stored;
        int refresh, transfer, setTime;
    };
    // This upper bound holds with the limit off as well, as the last case shows: the largest int
    // is cut down to it for all three periods.
    const int longest = cUserGlobalSettings::kMaxPeriodSeconds;
    // The minimums of 15, 30 and 60 apply while the limit is on. With it off the lowest result is
    // 1, for a stored 0 as well as for -40.
    const Case cases[] = {
        {1, 90, 90, 90, 90},
        {1, 0, 15, 30, 60},
        {0, 0, 1, 1, 1},
        {0, -40, 1, 1, 1},
        {0, 2147483647, longest, longest, longest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        cUserGlobalSettings s;
        s.LimitOnlineInt = c.limit;
        s.AutoRefreshInt = s.Transfer = s.SetTime = c.stored;
        EXPECT_EQ(s.UsableAutoRefreshSeconds(), c.refresh);
        EXPECT_EQ(s.UsableTransferSeconds(), c.transfer);
        EXPECT_EQ(s.UsableSetTimeSeconds(), c.setTime);
    }
}

} // namespace
