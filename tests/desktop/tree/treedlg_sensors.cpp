/*
 * Checks the page of the item dialog that edits sensor placements, through its model and without
 * widgets. Placement records are loaded into columns of text, changed through the model's On…
 * calls or in the column itself, and stored back into records. Two tests go on through
 * TreeDlgOk::Run and look at the database rows. The fixture's plant, library sensor and message
 * list are shared, and a placement must be loaded before its column is edited or stored.
 */
#include "PlantFixture.h"
#include "support/PinnedLocale.h"

#include "tree/itemdlg/TreeDlgKinds.h"
#include "tree/itemdlg/TreeDlgOk.h"
#include "tree/itemdlg/TreeSensorsModel.h"
#include "tree/itemdlg/TreeSensorsTexts.h"

#include "model/dbinterface/I_Db.h"

#include <limits>

namespace {

// The largest double means "no value" in sensor offsets and angles. The page shows it as a text
// and turns "< None >" back into it.
constexpr double kNone = std::numeric_limits<double>::max();

// Gives each test a machine "Pump" with one 1D point below it and a library sensor "Acc 50". The
// tests add sensors to the branches themselves, so at the start nothing is inherited.
class PlacementsTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: Root() and db are used right after it.
        PlantFixture::SetUp();
        machine = AddBranch(Root(), kBranchMachine, QStringLiteral("Pump"));
        point = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("P1"));
        SensorRec acc;
        acc.Name = QStringLiteral("Acc 50");
        acc.K = 50;
        // With no offset in the library record, the offset row has to show the "undefined" text
        // instead of a number.
        acc.Q = kNone;
        acc.Powering = 1;
        acc.Type = 1;
        ASSERT_TRUE(db->SaveSensor(acc));
        // Saving fills in the row id, so it can be taken only after SaveSensor. StorePlacements is
        // later checked against it.
        accId = acc.ID;
    }
    // A model whose refusals are recorded.
    std::unique_ptr<TreeSensorsModel> Page(std::vector<CBranch*> sel, int group)
    {
        // The group selects the placements: 1 has position 1, 2 has positions 2 and 3, 3 has
        // positions 4 to 6. The callback holds this fixture's pointer, so a model must not outlive
        // the test.
        return std::make_unique<TreeSensorsModel>(db.get(), sel, group, [this](const QString& m) { messages << m; });
    }
    // Puts a user-defined sensor on the machine's position 1, both in the database and in the
    // branch in memory. Channels count from 0 here, so 2 is what the page shows as "3".
    void GiveMachineSensor()
    {
        TreeSensorSet set;
        TreeSensorRec* p = set.GetPos(1);
        p->SensorId = kSensorIdUser;
        p->Sensor.K = 25;
        p->Channel = 2;
        ASSERT_TRUE(db->SaveTreeSensors(machine, set));
        machine->Sensors.Assign(set);
        // Marks the placements in memory as loaded, to match the rows just written. Tests that
        // write rows without updating the branch set this to 0 instead.
        machine->SensorsLoaded = 1;
    }

    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    int accId = 0;
    QStringList messages;
};

// Loads an empty placement for a point whose machine has a sensor. The values shown can then come
// only from the machine, and they must not be editable.
TEST_F(PlacementsTest, PointInheritsTheMachinesSensorReadOnly)
{
    GiveMachineSensor();
    auto page = Page({point}, 1);
    EXPECT_TRUE(page->Inherit());
    EXPECT_EQ(page->sensorChoices.first(), g_strTreeSensorsDlg.Inherited);
    // A fresh set holds no sensor, as for a point that was never given one.
    TreeSensorSet own;
    page->LoadPlacements(own.GetPos(1), nullptr, nullptr);
    EXPECT_EQ(page->Column(0).sensor, g_strTreeSensorsDlg.Inherited);
    EXPECT_EQ(page->Column(0).sensitivity, QStringLiteral("25"));
    // Stored channel 2 is shown one higher, as channels are numbered from 1 on the page.
    EXPECT_EQ(page->Column(0).channel, QStringLiteral("3"));
    EXPECT_FALSE(page->InputAllowed());
    EXPECT_EQ(page->InheritedFromText(), g_strTreeSensorsDlg.InheritedFrom + machine->GetPath(true));
    EXPECT_EQ(page->SensitivityRowName(), QStringLiteral("Sensitivity [mV/-]"));

    // Without a sensor above, the first choice is "< None >".
    auto folderPage = Page({machine}, 1);
    // The machine has a sensor of its own at this moment, and still its page inherits nothing:
    // what counts is a sensor on a branch above.
    EXPECT_FALSE(folderPage->Inherit());
    EXPECT_EQ(folderPage->sensorChoices.first(), g_strTreeSensorsDlg.SensorNone);
}

// Guards against data loss when several branches are edited at once: a page left at "< Ignore >"
// must leave every placement row as it was, even though OK reports that it has written.
TEST_F(PlacementsTest, SeveralBranchesStartAtIgnoreAndKeepTheirOwn)
{
    CBranch* second = AddBranch(machine, kBranchMeasPoint3D, QStringLiteral("P3"));
    auto page1 = Page({point, second}, 1);
    auto page3 = Page({point, second}, 3);
    EXPECT_EQ(page1->sensorChoices.first(), g_strTreeSensorsDlg.SensorIgnore);
    TreeSensorSet undefined;
    // An undefined set differs from an empty one: its placements show "< Ignore >", while an empty
    // placement shows the inherited sensor or none.
    undefined.SetUndefined();
    page3->LoadPlacements(undefined.GetPos(4), undefined.GetPos(5), undefined.GetPos(6));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(page3->Column(c).sensor, g_strTreeSensorsDlg.SensorIgnore);
    EXPECT_FALSE(page3->InputAllowed());

    // Each branch's own placements, then OK with every page at "< Ignore >".
    TreeSensorSet pointOwn;
    pointOwn.GetPos(1)->SensorId = kSensorIdUser;
    // The sensitivities all differ, 11 here and 14, 15 and 16 for positions 4 to 6, so a row
    // copied to another branch or position would change the query's result.
    pointOwn.GetPos(1)->Sensor.K = 11;
    ASSERT_TRUE(db->SaveTreeSensors(point, pointOwn));
    TreeSensorSet secondOwn;
    for (int pos = 4; pos <= 6; ++pos) {
        secondOwn.GetPos(pos)->SensorId = kSensorIdUser;
        secondOwn.GetPos(pos)->Sensor.K = 10 + pos;
    }
    ASSERT_TRUE(db->SaveTreeSensors(second, secondOwn));
    // The rows were written from local sets, which the branches in memory don't know of. Clearing
    // the flags makes them read the rows again when next asked.
    point->SensorsLoaded = 0;
    second->SensorsLoaded = 0;
    // Taken before OK as the reference. The ORDER BY makes the two lists comparable line by line.
    const QStringList before = dbtest::Query(path, QStringLiteral("SELECT TreeId, TreePos, SensorId, K FROM Tbl_Tree_Sensors ORDER BY TreeId, TreePos"));

    std::vector<CBranch*> sel{point, second};
    TreeDlgKinds kinds(sel, [](int) { return -1; });
    kinds.Init();
    // This page gets no LoadPlacements call, so it enters OK just as its constructor left it.
    auto page2 = Page(sel, 2);
    page1->LoadPlacements(undefined.GetPos(1), nullptr, nullptr);
    TreeDlgOk::Pages pages;
    // The text the dialog has in its name field when several branches are selected.
    pages.name = QStringLiteral("---");
    pages.kinds = &kinds;
    pages.sensorPages = {page1.get(), page2.get(), page3.get()};
    ASSERT_EQ(TreeDlgOk::Run(sel, pages, true), TreeDlgOk::Result::Written);
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT TreeId, TreePos, SensorId, K FROM Tbl_Tree_Sensors ORDER BY TreeId, TreePos")),
              before);
}

// Follows a library sensor from the choice by name to the stored records. Sensor and type apply to
// the whole group, while sensitivity and direction belong to one column.
TEST_F(PlacementsTest, LibrarySensorFillsTheGroupAndColumnsStaySeparate)
{
    CBranch* p2 = AddBranch(machine, kBranchMeasPoint2D, QStringLiteral("P2"));
    auto page = Page({p2}, 2);
    TreeSensorSet own;
    // A 2D point has two placements, so the third pointer is null. StorePlacements below follows
    // the same pattern.
    page->LoadPlacements(own.GetPos(2), own.GetPos(3), nullptr);
    // One call sets both columns, and copies the library's values into them as texts that can
    // still be edited.
    page->OnSensor(QStringLiteral("Acc 50"));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(page->Column(c).sensor, QStringLiteral("Acc 50"));
        EXPECT_EQ(page->Column(c).sensitivity, QStringLiteral("50"));
        EXPECT_EQ(page->Column(c).type, g_strTreeSensorsDlg.Type_Current);
        EXPECT_EQ(page->Column(c).offset, g_strTreeSensorsDlg.Undefined);
    }
    EXPECT_TRUE(page->InputAllowed());
    // The unit in the row name follows the sensor: a current sensor gives mA, and the point
    // without a library sensor above gave mV.
    EXPECT_EQ(page->SensitivityRowName(), QStringLiteral("Sensitivity [mA/g]"));
    // Changes column 1 alone. Column 0 must keep the library's 50 when the records are stored.
    EXPECT_TRUE(page->OnSensitivity(1, QStringLiteral("40")));
    page->Column(1).direction = QStringLiteral("45 deg left");
    // Called last, to show that a change of type leaves the sensitivity typed before in place.
    page->OnType(g_strTreeSensorsDlg.Type_Voltage);
    // Empty records, so whatever is found in them was put there by StorePlacements.
    TreeSensorRec a, b;
    page->StorePlacements(&a, &b, nullptr);
    EXPECT_EQ(a.SensorId, accId);
    EXPECT_EQ(b.SensorId, accId);
    EXPECT_EQ(a.Sensor.K, 50);
    EXPECT_EQ(b.Sensor.K, 40);
    EXPECT_EQ(a.Sensor.Type, 0);
    EXPECT_EQ(b.Sensor.Type, 0) << "type is common to the group";
    EXPECT_EQ(b.Pos, QStringLiteral("45 deg left")) << "a typed direction is stored as typed";
    EXPECT_TRUE(a.Pos.isEmpty()) << "< None > is no direction";
    EXPECT_TRUE(messages.isEmpty());
}

// Each typed number is one number alone that the analyser's float holds and
// that means something there: refusals name the row, restore its text and
// keep the stored value.
TEST_F(PlacementsTest, TypedNumbersAreCheckedAndRestored)
{
    // The separators decide which texts are numbers, so they are fixed for the test: "10.5" is
    // accepted and "2,5" is refused, whatever the machine's settings are.
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    auto page = Page({point}, 1);
    TreeSensorSet own;
    // A user-defined sensor starts with channel 1 and sensitivity 100. These are the texts the
    // first refusals have to restore.
    own.GetPos(1)->SensorId = kSensorIdUser;
    page->LoadPlacements(own.GetPos(1), nullptr, nullptr);
    // The cases run in this order on one page, so the text shown after a refusal is the last one
    // accepted. "two" as offset gives "-2", because "-2" was accepted two cases earlier.
    struct Case
    {
        int field; // 0 channel, 1 sensitivity, 2 offset
        QString text;
        bool accepted;
        QString shown;
    } cases[] = {
        {0, QStringLiteral("0"), false, QStringLiteral("1")},
        {0, QStringLiteral("-3"), false, QStringLiteral("1")},
        {0, QStringLiteral("A"), false, QStringLiteral("1")},
        {0, QStringLiteral(""), false, QStringLiteral("1")},
        {0, QStringLiteral("2,5"), false, QStringLiteral("1")},
        {0, QStringLiteral("1E3"), false, QStringLiteral("1")},
        {0, QStringLiteral("40"), true, QStringLiteral("40")},
        {1, QStringLiteral("0"), false, QStringLiteral("100")},
        {1, QStringLiteral("x"), false, QStringLiteral("100")},
        {1, QStringLiteral("-100"), false, QStringLiteral("100")},
        {1, QStringLiteral("1e300"), false, QStringLiteral("100")},
        {1, QStringLiteral("1e400"), false, QStringLiteral("100")},
        {1, QStringLiteral("nan"), false, QStringLiteral("100")},
        {1, QStringLiteral(""), false, QStringLiteral("100")},
        {1, QStringLiteral("2,5"), false, QStringLiteral("100")},
        {1, QStringLiteral("10.5"), true, QStringLiteral("10.5")},
        {2, QStringLiteral("< None >"), true, QStringLiteral("< None >")},
        {2, QStringLiteral("-2"), true, QStringLiteral("-2")},
        {2, QStringLiteral("two"), false, QStringLiteral("-2")},
        {2, QStringLiteral(""), false, QStringLiteral("-2")},
        {2, QStringLiteral("1e300"), false, QStringLiteral("-2")},
        {2, QStringLiteral("-inf"), false, QStringLiteral("-2")},
    };
    // Several texts are numbers and still refused: 1e300 fits a double but not a float, 1e400 fits
    // neither, and 1E3 is no plain whole number for a channel. A negative value is refused as
    // sensitivity but accepted as offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Emptied for each case, so that the list compared below holds this case's message alone.
        messages.clear();
        bool ok = false;
        QString shown;
        QString row;
        if (c.field == 0) {
            ok = page->OnChannel(0, c.text);
            shown = page->Column(0).channel;
            row = QStringLiteral("Channel");
        } else if (c.field == 1) {
            ok = page->OnSensitivity(0, c.text);
            shown = page->Column(0).sensitivity;
            row = page->SensitivityRowName();
        } else {
            ok = page->OnOffset(0, c.text);
            shown = page->Column(0).offset;
            row = page->OffsetRowName();
        }
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(shown, c.shown);
        // A refusal gives exactly one message with the typed text and the row's name. An accepted
        // text gives none.
        const QStringList expected =
            c.accepted ? QStringList() : QStringList{QStringLiteral("Not a valid value '%1' in property '%2'.").arg(c.text, row)};
        EXPECT_EQ(messages, expected);
    }
    TreeSensorRec out;
    page->StorePlacements(&out, nullptr, nullptr);
    // What is stored are the last accepted values. Channel "40" becomes 39, as the record counts
    // from 0.
    EXPECT_EQ(out.Channel, 39);
    EXPECT_EQ(out.Sensor.K, 10.5);
    EXPECT_EQ(out.Sensor.Q, -2);
    // The angle is read when the placements are stored: a text that is no
    // number is refused by name and the angle before stays.
    page->Column(0).angle = QStringLiteral("-30");
    // The same record is used for all the stores that follow. That is how a refused angle can be
    // seen to leave the earlier -30 in it.
    page->StorePlacements(&out, nullptr, nullptr);
    EXPECT_EQ(out.Angle, -30);
    for (const char* typed : {"up", "", "1e300", "nan", "2,5"}) {
        SCOPED_TRACE(typed);
        messages.clear();
        // Set straight into the column, as angles have no On… call that could refuse them while
        // they are typed.
        page->Column(0).angle = QString::fromLatin1(typed);
        page->StorePlacements(&out, nullptr, nullptr);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Not a valid value '%1' in property 'Angle [°]'.").arg(typed)});
        EXPECT_EQ(out.Angle, -30);
        EXPECT_EQ(page->Column(0).angle, QStringLiteral("-30"));
    }
    // Not a number either, but a valid choice: it stores the "no value" number in place of -30.
    page->Column(0).angle = QStringLiteral("< None >");
    page->StorePlacements(&out, nullptr, nullptr);
    EXPECT_EQ(out.Angle, kNone);
}

// Takes one branch through OK: the page's columns must reach the database row and the branch in
// memory.
TEST_F(PlacementsTest, OkWritesTheEditedPlacementsOfOneBranch)
{
    std::vector<CBranch*> sel{point};
    TreeDlgKinds kinds(sel, [](int) { return -1; });
    kinds.Init();
    auto page = Page(sel, 1);
    // The dialog edits a copy of the branch's placements, row ids included.
    TreeSensorSet edited;
    ASSERT_TRUE(point->GetSensors(edited, false));
    page->LoadPlacements(edited.GetPos(1), nullptr, nullptr);
    page->OnSensor(g_strTreeSensorsDlg.SensorUser);
    page->OnChannel(0, QStringLiteral("4"));
    TreeDlgOk::Pages pages;
    pages.name = point->Name;
    pages.kinds = &kinds;
    // Groups without a page are null, and OK has to pass over them.
    pages.sensorPages = {page.get(), nullptr, nullptr};
    // The same set the page was loaded from. OK works on it through the pointer, so it must live
    // until Run returns.
    pages.placements = &edited;
    ASSERT_EQ(TreeDlgOk::Run(sel, pages, true), TreeDlgOk::Result::Written);
    // The user-defined sensor is stored as id -1, and channel "4" as 3. The query joins the
    // columns of a row with "|".
    EXPECT_EQ(dbtest::Query(path, QStringLiteral("SELECT SensorId, Channel FROM Tbl_Tree_Sensors WHERE TreeId = %1 AND TreePos = 1")
                                      .arg(point->ID)),
              QStringList{QStringLiteral("-1|3")});
    // The branch in memory must agree with the row without being read again.
    EXPECT_EQ(point->Sensors.GetPos(1)->Channel, 3);
}

} // namespace

namespace {

// A branch the dialog turns into a point (a new one is a folder until it is
// saved): the page takes the kind being edited, and offers the online rows
// with the branch's own texts; a repeated call keeps what was chosen.
TEST_F(PlacementsTest, OnlineRowsFollowTheKindBeingEdited)
{
    // A plain branch, so the page starts without the online rows and their texts are still empty.
    CBranch* fresh = AddBranch(machine, kBranchPlain, QStringLiteral("New"));
    auto page = Page({fresh}, 1);
    EXPECT_FALSE(page->OnlineRowsShown());
    EXPECT_TRUE(page->onlineUnit.isEmpty());

    page->ShowOnlineRows(true);
    EXPECT_TRUE(page->OnlineRowsShown());
    EXPECT_EQ(page->onlineUnit, "< None >");
    EXPECT_EQ(page->onlineUnitChoices, QStringList{"< None >"});
    EXPECT_EQ(page->onlineChannel, "On");
    EXPECT_EQ(page->onlineChannelChoices, (QStringList{"On", "Off"}));
    EXPECT_EQ(page->channelChoices.size(), 4);

    page->onlineChannel = "Off";
    page->ShowOnlineRows(true);
    EXPECT_EQ(page->onlineChannel, "Off");
    // Starts at a value that is neither on nor off, so the 0 below must come from the call, which
    // turns "Off" into it.
    int flag = -1;
    ASSERT_TRUE(page->GetEnableInOnline(flag));
    EXPECT_EQ(flag, 0);

    // Back to a folder: no rows, nothing for OK to write.
    page->ShowOnlineRows(false);
    EXPECT_FALSE(page->OnlineRowsShown());
    EXPECT_FALSE(page->GetEnableInOnline(flag));
    QString guid;
    EXPECT_FALSE(page->GetOnlineInstrument(guid));
}

} // namespace
