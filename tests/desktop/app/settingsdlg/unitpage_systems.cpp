// The units page: the units each quantity offers per unit system, and a change
// of unit system with its question, its answers and the units it moves.
#include "SettingsFixture.h"

#include "app/settingsdlg/SettingsUnitPage.h"

#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"

namespace {

using Page = CSettingsPageSet::Page;

// Keeps the order of the descriptors, so comparing two lists also checks the order in which the
// drop-down offers its units.
QStringList Texts(const std::vector<UnitDesc>& units)
{
    QStringList texts;
    for (const UnitDesc& unit : units)
        texts << GetUnitText(unit);
    return texts;
}

// The table below is matched to the page's rows by position, not by name, so a new, removed or
// moved quantity has to change at the same place in both.
TEST(UnitChoices, EachQuantityOffersItsUnitsOfTheSystem)
{
    struct Case
    {
        const char* quantity;
        QStringList metric, imperial, both;
    };
    // Speed and Frequency share this list, and it is the same in the three systems.
    const QStringList frequencies = {"CPS", "Hz", "CPM", "RPM"};
    const Case cases[] = {
        {"Speed", frequencies, frequencies, frequencies},
        {"Frequency", frequencies, frequencies, frequencies},
        {"Acceleration", {"g", "m/s^2"}, {"g"}, {"g", "m/s^2"}},
        {"Velocity", {"mm/s"}, {"in/s"}, {"mm/s", "in/s"}},
        {"Displacement", {"mm", QString::fromUtf8("µm")}, {"in", "mil"}, {"mm", QString::fromUtf8("µm"), "in", "mil"}},
        {"Current", {"A", "mA"}, {"A", "mA"}, {"A", "mA"}},
        {"Voltage", {"V", "mV"}, {"V", "mV"}, {"V", "mV"}},
        {"Power", {"MW", "kW", "W"}, {"MW", "kW", "W"}, {"MW", "kW", "W"}},
        {"Pressure", {"kPa", "Pa", "bar", "atm"}, {"kPa", "Pa", "bar", "atm", "PSI"}, {"kPa", "Pa", "bar", "atm", "PSI"}},
        {"Temperature",
         {QString::fromUtf8("°C"), "K", QString::fromUtf8("°F")},
         {QString::fromUtf8("°C"), "K", QString::fromUtf8("°F")},
         {QString::fromUtf8("°C"), "K", QString::fromUtf8("°F")}},
    };
    const std::vector<UnitQuantityRow> rows = UnitQuantityRows();
    // Fatal, because the loop runs over the rows and indexes the table: with more rows than cases,
    // cases[i] would read past the end of the array.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.quantity);
        EXPECT_EQ(rows[i].caption, QString::fromLatin1(c.quantity));
        EXPECT_EQ(Texts(UnitChoices(rows[i].reference, US_Metric)), c.metric);
        EXPECT_EQ(Texts(UnitChoices(rows[i].reference, US_Imperial)), c.imperial);
        // The list for both systems is a union without repeats, metric units first. For
        // Acceleration, g and m/s^2 from metric plus g from imperial give two entries, not three;
        // for Pressure, four plus five give five, with PSI last.
        EXPECT_EQ(Texts(UnitChoices(rows[i].reference, US_Both)), c.both);
    }
}

// Short ways to the rows of the units page. The helpers look a row up again at each call instead
// of keeping a pointer, so a check made after a change of system reads the row the page has then.
// They go through pages, so a test opens the pages first.
class UnitPage : public SettingsFixture
{
public:
    CSettingsUnitDlg* Units() { return pages->GetUnitPage(); }
    CComboTextDataProperty* SystemRow() { return Row<CComboTextDataProperty>(Page::Units, g_strGlobalSettings.UnitsSys); }
    // The user picks a system in the drop-down, which then closes.
    void ChooseSystem(const QString& entry)
    {
        CComboTextDataProperty* row = SystemRow();
        // A fatal check leaves just this helper, not the test that called it; the test goes on
        // with the system unchanged and its own checks then fail too.
        ASSERT_NE(row, nullptr);
        row->OnEditorText(entry);
        row->OnEditorClosed();
    }
    QStringList Offered(const QString& caption)
    {
        auto* row = Row<CComboUnitProperty>(Page::Units, caption);
        // A missing row gives a marker text instead of a null access or an empty list, so the
        // failed comparison says that the row was not there.
        return row ? Texts(row->units) : QStringList{"<no row>"};
    }
};

TEST_F(UnitPage, ChangingTheSystemAsksAboutTheUnitsOutsideItAndMovesThemOnYes)
{
    // The same descriptors serve as start values and as expected results, so the table reads as
    // moves: mmps to inps and micron to mil, and back again, with psi going to kPa.
    const UnitDesc g(UR_G, UP_None), mmps(UR_MeterPerSec, UP_Milli), micron(UR_Meter, UP_Micro);
    const UnitDesc inps(UR_InchPerSec, UP_None), mil(UR_Mil, UP_None), psi(UR_PSI, UP_None), kPa(UR_Pascal, UP_Kilo);
    struct Case
    {
        const char* name;
        int from;
        UnitDesc acc, vel, disp, press;
        QString chosen;
        // Set for the case without a question too. "Metric to both" holds false and still ends in
        // US_Both, which shows that no refusal was taken into account.
        bool answer;
        // The captions of the quantities whose present unit the new system does not offer, in the
        // order of the rows. Acceleration in g and Pressure in Pa are offered by imperial as well,
        // so a change from metric names neither of them.
        QString affected; // empty: no question
        int system;
        UnitDesc accAfter, velAfter, dispAfter, pressAfter;
        QStringList velocityOffers;
    };
    // The unit a quantity moves to need not be the first of its new list: micrometres become mil
    // although "in" stands first, and mil goes back to micrometres although "mm" does. On a "no"
    // the system, the units and the offered lists stay as they were.
    const Case cases[] = {
        {"metric to imperial, yes", US_Metric, g, mmps, micron, UnitDesc(UR_Pascal, UP_None), g_strCommon.Imperial,
         true, "Velocity, Displacement", US_Imperial, g, inps, mil, UnitDesc(UR_Pascal, UP_None), {"in/s"}},
        {"metric to imperial, no", US_Metric, g, mmps, micron, UnitDesc(UR_Pascal, UP_None), g_strCommon.Imperial,
         false, "Velocity, Displacement", US_Metric, g, mmps, micron, UnitDesc(UR_Pascal, UP_None), {"mm/s"}},
        {"metric to both", US_Metric, UnitDesc(UR_MeterPerSec2, UP_None), mmps, micron, UnitDesc(UR_Pascal, UP_None),
         g_strCommon.Both, false, QString(), US_Both, UnitDesc(UR_MeterPerSec2, UP_None), mmps, micron,
         UnitDesc(UR_Pascal, UP_None), {"mm/s", "in/s"}},
        {"imperial with PSI to metric, yes", US_Imperial, g, inps, mil, psi, g_strCommon.Metric, true,
         "Velocity, Displacement, Pressure", US_Metric, g, mmps, micron, kPa, {"mm/s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start values go in before the pages open, so that the page is built from them; a new
        // set for each case keeps one case from changing the next.
        Reset([&](cUserGlobalSettings& s) {
            s.UnitsSystem = c.from;
            s.Acceleration = c.acc;
            s.Velocity = c.vel;
            s.Displacement = c.disp;
            s.Press = c.press;
        });
        OpenPages();
        // Has to be in place before the choice, because the question is asked and answered while
        // ChooseSystem runs.
        prompts.answers = {c.answer};
        ChooseSystem(c.chosen);
        if (c.affected.isEmpty()) {
            EXPECT_TRUE(prompts.questions.isEmpty());
        } else {
            // Fatal because entry 0 is read next. A count of one also shows that two or three
            // affected quantities share a single question.
            ASSERT_EQ(prompts.questions.size(), 1);
            EXPECT_EQ(prompts.questions[0], g_strCommon.Confirm + ": " + g_strGlobalSettings.Msg_PreChangeUnitSys
                                                + "\n\n" + c.affected + "\n" + g_strGlobalSettings.Msg_ConfirmChange);
            EXPECT_FALSE(prompts.warningIcons[0]);
        }
        // The row is checked besides the settings: after a "no" the drop-down has to go back to
        // the old system, although the user's pick had already been entered in it.
        EXPECT_EQ(SystemRow()->data, c.system);
        EXPECT_EQ(settings.UnitsSystem, c.system);
        EXPECT_TRUE(settings.Acceleration.IsEqual(c.accAfter));
        EXPECT_TRUE(settings.Velocity.IsEqual(c.velAfter));
        EXPECT_TRUE(settings.Displacement.IsEqual(c.dispAfter));
        EXPECT_TRUE(settings.Press.IsEqual(c.pressAfter));
        EXPECT_EQ(Offered(g_strUnits.Velocity), c.velocityOffers);
        // Nothing reaches the file before OK.
        EXPECT_EQ(Bytes(), openedBytes);
    }
}

TEST_F(UnitPage, CancelAfterAConfirmedChangePutsSystemAndUnitsBack)
{
    OpenPages();
    prompts.answers = {true};
    ChooseSystem(g_strCommon.Imperial);
    // The confirmed change is in the settings before the page is closed, so Cancel has something
    // to undo. Without this check the test would also pass if the change had never happened.
    ASSERT_EQ(settings.UnitsSystem, US_Imperial);
    pages->Cancel(Page::Units);
    EXPECT_EQ(settings.UnitsSystem, US_Metric);
    EXPECT_TRUE(settings.Velocity.IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    EXPECT_TRUE(settings.Displacement.IsEqual(UnitDesc(UR_Meter, UP_Micro)));
    EXPECT_EQ(Bytes(), openedBytes);
}

TEST_F(UnitPage, OkAfterAConfirmedChangeWritesTheMovedUnits)
{
    OpenPages();
    prompts.answers = {true};
    ChooseSystem(g_strCommon.Imperial);
    ASSERT_TRUE(pages->Ok(Page::Units));
    // Exactly three keys may differ, so units that imperial offers too are not rewritten. The
    // system is spelled out as its stored number, while the units go through the program's own
    // formatter, which leaves their text form open here.
    EXPECT_EQ(ChangedKeys(), (KeyValues{{"Unit_v2/UnitsSystem", "1"},
                                        {"Unit_v2/Velocity", cIniRW::FormatUnit(UnitDesc(UR_InchPerSec, UP_None))},
                                        {"Unit_v2/Displacement", cIniRW::FormatUnit(UnitDesc(UR_Mil, UP_None))}}));
}

TEST_F(UnitPage, UnitsChosenBeforeTheSystemChangeSurviveTheRebuild)
{
    OpenPages();
    // kW is in the Power list of each system but is not its first entry, so a rebuilt row that
    // fell back to the first would show MW. The choice has not been confirmed with OK when the
    // system changes.
    Row<CComboUnitProperty>(Page::Units, g_strUnits.Power)->OnEditorText(QStringLiteral("kW"));
    ChooseSystem(g_strCommon.Both);
    EXPECT_EQ(Row<CComboUnitProperty>(Page::Units, g_strUnits.Power)->DisplayText(), QStringLiteral("kW"));
}

TEST_F(UnitPage, StoredUnitOutsideTheListShowsTheFirstAndOkStoresIt)
{
    // in/s is not in the metric Velocity list, which holds mm/s alone, so the stored unit has no
    // entry the row could show.
    Reset([](cUserGlobalSettings& s) { s.Velocity = UnitDesc(UR_InchPerSec, UP_None); });
    OpenPages();
    EXPECT_EQ(Row<CComboUnitProperty>(Page::Units, g_strUnits.Velocity)->DisplayText(), QStringLiteral("mm/s"));
    EXPECT_TRUE(Units()->GetChosenUnit(g_strUnits.Velocity).IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    // A caption the page does not have gives the no-unit descriptor.
    EXPECT_TRUE(Units()->GetChosenUnit(QStringLiteral("Flow")).IsEqual(EmptyUnitDesc()));
    // Nothing was edited, yet OK changes the Velocity key: the page stores what it shows, so in/s
    // in the file is replaced by mm/s.
    ASSERT_TRUE(pages->Ok(Page::Units));
    EXPECT_EQ(ChangedKeys(),
              (KeyValues{{"Unit_v2/Velocity", cIniRW::FormatUnit(UnitDesc(UR_MeterPerSec, UP_Milli))}}));
}

} // namespace
