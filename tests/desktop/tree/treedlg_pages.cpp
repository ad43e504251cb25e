/*
 * Drives the speed, groups, labels and notes models directly, without the OK step: text goes in as
 * typed, and the tests compare the text shown, the values held and the error messages. The models
 * work on copies, so a branch or the database changes only at ApplyChanges, and several tests look
 * at both sides of that call. The notes model is tested on its list alone. Where a comma in a
 * number matters, the locale is pinned so that the result does not depend on the machine.
 */
#include "PlantFixture.h"
#include "support/PinnedLocale.h"

#include "tree/itemdlg/TreeGroupsModel.h"
#include "tree/itemdlg/TreeMarksModel.h"
#include "tree/itemdlg/TreeNotesModel.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include "app/controls/NoteEditRules.h"
#include "common/NumberText.h"
#include "model/TreeParams.h"
#include "model/dbinterface/TreeMarkRec.h"

namespace {

// One hertz is 60 RPM, so 3000 typed is held as 50.
const UnitDesc kRpm{UR_RPM, UP_None};

// The branches form a chain from machine through gear to two points. This gives the points two
// levels above them to inherit a speed from, and gives the member paths of a group a folder to
// show.
class TreeDlgPagesTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        machine = AddBranch(Root(), kBranchMachine, "Pump");
        gear = AddBranch(machine, kBranchPlain, "Gearbox");
        point = AddBranch(gear, kBranchMeasPoint1D, "P1");
        other = AddBranch(gear, kBranchMeasPoint2D, "P2");
    }
    CBranch* machine = nullptr;
    CBranch* gear = nullptr;
    CBranch* point = nullptr;
    CBranch* other = nullptr;
};

// Noon on the given day of one month, so a larger number is always a later time. The day must
// exist in January.
FILETIME At(int day)
{
    FILETIME ft;
    EXPECT_TRUE(NoteEditRules::CombineNoteTime(QDate(2024, 1, day), QTime(12, 0), ft));
    return ft;
}

} // namespace

TEST_F(TreeDlgPagesTest, SpeedIsShownInTheUserUnitAndTypedSpeedsAreStoredInHertz)
{
    point->Speed_Hz = 25.0;
    TreeSpeedModel speed({point}, kRpm);
    speed.Init();
    EXPECT_EQ(speed.SpeedRowName(), "Default Speed [RPM]");
    EXPECT_EQ(speed.SpeedText(), FormatNumber(1500.0, 10));
    EXPECT_EQ(speed.InheritedText(), "");
    struct Case
    {
        const char* typed;
        double hz;
        const char* shown; // null: the number in RPM
    };
    // Zero means no speed, so "0" reads back as "< None >", and that text is accepted as input
    // too. Blanks around a number are ignored. The last case leaves 1 Hz behind, which
    // ApplyChanges stores and the refusals below expect to find unchanged.
    const Case cases[] = {
        {"3000", 50.0, nullptr},
        {"0", 0.0, "< None >"},
        {"< None >", 0.0, "< None >"},
        {" 60 ", 1.0, nullptr},
    };
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(speed.SetTexts(QString::fromUtf8(c.typed), "1", "1", error)) << c.typed;
        EXPECT_DOUBLE_EQ(speed.Speed(), c.hz) << c.typed;
        EXPECT_EQ(speed.SpeedText(), c.shown ? QString::fromUtf8(c.shown) : FormatNumber(c.hz * 60.0, 10)) << c.typed;
    }
    ASSERT_TRUE(speed.ApplyChanges());
    EXPECT_DOUBLE_EQ(point->Speed_Hz, 1.0);

    // Text, an empty cell, a negative speed, one beyond every real and a comma
    // that groups thousands here are refused, and the speed before stays: none
    // of them is taken for "no speed".
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    for (const char* typed : {"abc", "", "-120", "60 rpm", "2,5", "1e400", "-1e400", "inf", "nan"}) {
        QString error;
        // Both factors are valid, so the refusal can only come from the speed.
        EXPECT_FALSE(speed.SetTexts(QString::fromUtf8(typed), "1", "1", error)) << typed;
        EXPECT_EQ(error, QStringLiteral("Not a valid value '%1' in property 'Default Speed [RPM]'.").arg(typed));
        EXPECT_DOUBLE_EQ(speed.Speed(), 1.0) << typed;
    }
}

TEST_F(TreeDlgPagesTest, FactorsMustBeNumbersAboveZeroAndTheOldValuesStay)
{
    point->Speed_Factor = 2.0;
    TreeSpeedModel speed({point}, kRpm);
    speed.Init();
    struct Case
    {
        const char* gear;
        const char* tacho;
        const char* error;
    };
    // SetTexts takes all three texts or none. With gear "3" and an empty tacho factor the gear is
    // fine, yet Gear() must still be 2.0 afterwards.
    const Case cases[] = {
        {"abc", "1", "Not a valid value 'abc' in property 'Gear Ratio'."},
        {"0", "1", "Not a valid value '0' in property 'Gear Ratio'."},
        {"-2", "1", "Not a valid value '-2' in property 'Gear Ratio'."},
        {"3", "", "Not a valid value '' in property 'Tacho Factor'."},
        {"3", "---", "Not a valid value '---' in property 'Tacho Factor'."}, // no difference to keep
        // No finite number: the branch could not compute a speed with it.
        {"1e400", "1", "Not a valid value '1e400' in property 'Gear Ratio'."},
        {"inf", "1", "Not a valid value 'inf' in property 'Gear Ratio'."},
        {"nan", "1", "Not a valid value 'nan' in property 'Gear Ratio'."},
        {"3", "1e400", "Not a valid value '1e400' in property 'Tacho Factor'."},
        // The comma groups thousands here: no decimal mark to drop.
        {"2,5", "1", "Not a valid value '2,5' in property 'Gear Ratio'."},
        {"", "1", "Not a valid value '' in property 'Gear Ratio'."},
        {"3", "1x", "Not a valid value '1x' in property 'Tacho Factor'."},
    };
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(speed.SetTexts("1500", QString::fromUtf8(c.gear), QString::fromUtf8(c.tacho), error)) << c.gear;
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_DOUBLE_EQ(speed.Gear(), 2.0);
        EXPECT_DOUBLE_EQ(speed.Tacho(), 1.0);
    }
    QString error;
    // The pinned locale is still in force here, so the point is the decimal mark.
    ASSERT_TRUE(speed.SetTexts("1500", "3.5", "0.25", error));
    ASSERT_TRUE(speed.ApplyChanges());
    EXPECT_DOUBLE_EQ(point->Speed_Factor, 3.5);
    EXPECT_DOUBLE_EQ(point->Tacho_Factor, 0.25);
}

TEST_F(TreeDlgPagesTest, DifferingValuesShowDashesAndAreKeptPerBranch)
{
    point->Speed_Hz = 10.0;
    other->Speed_Hz = 20.0;
    TreeSpeedModel speed({point, other}, kRpm);
    speed.Init();
    EXPECT_EQ(speed.SpeedText(), "---");
    EXPECT_EQ(speed.GearText(), FormatNumber(1.0, 10));
    EXPECT_EQ(speed.InheritedText(), "");
    QString error;
    // Dashes left in the speed cell mean that each branch keeps its own speed, 10 and 20 Hz. The
    // gear ratio was the same on both, so it was shown as a number, and the typed 4 goes to both.
    ASSERT_TRUE(speed.SetTexts("---", "4", "1", error));
    ASSERT_TRUE(speed.ApplyChanges());
    EXPECT_DOUBLE_EQ(point->Speed_Hz, 10.0);
    EXPECT_DOUBLE_EQ(other->Speed_Hz, 20.0);
    EXPECT_DOUBLE_EQ(point->Speed_Factor, 4.0);
    EXPECT_DOUBLE_EQ(other->Speed_Factor, 4.0);
}

TEST_F(TreeDlgPagesTest, InheritedSpeedIsShownOnlyWhileTheSpeedReadsNone)
{
    machine->Speed_Hz = 10.0;
    gear->Speed_Factor = 2.0;
    int undefined = 0;
    // The expected speed is asked of the branch itself, so the test does not repeat how the gear's
    // factor enters into it.
    const double hz = point->GetSpeedHz(undefined);
    TreeSpeedModel speed({point}, kRpm);
    speed.Init();
    EXPECT_EQ(speed.SpeedText(), "< None >");
    // The path names the branch that holds the speed, the machine, and not the gear that lies
    // between.
    const QString inherited = FormatNumber(hz * 60.0, 4) + " [RPM] Speed Inherited From: Plant\\Pump";
    EXPECT_EQ(speed.InheritedText(), inherited);
    QString error;
    // A typed speed hides the inherited one, and going back to none brings the same text back
    // without another Init.
    ASSERT_TRUE(speed.SetTexts("900", "1", "1", error));
    EXPECT_EQ(speed.InheritedText(), "");
    ASSERT_TRUE(speed.SetTexts("< None >", "1", "1", error));
    EXPECT_EQ(speed.InheritedText(), inherited);

    // Worked out only at opening: a branch with its own speed then has none to show.
    point->Speed_Hz = 5.0;
    TreeSpeedModel own({point}, kRpm);
    own.Init();
    ASSERT_TRUE(own.SetTexts("0", "1", "1", error));
    EXPECT_EQ(own.SpeedText(), "< None >");
    EXPECT_EQ(own.InheritedText(), "");
}

TEST_F(TreeDlgPagesTest, GroupsListMembersThatRemainAndDeleteOnlyTheCopy)
{
    machine->Groups = std::make_unique<GroupsXml>();
    for (const char* name : {"Drive", "Fan side", "All"}) {
        GroupXml* g = machine->Groups->GroupVect.AddNew();
        g->GroupName = QString::fromUtf8(name);
        // No branch has the ID 99999; it takes the place of a point that a group still lists after
        // the point is gone.
        for (int id : {point->ID, 99999, other->ID})
            g->MPoints.Add(new SDS_INT(id));
    }
    TreeGroupsModel groups(machine);
    EXPECT_EQ(groups.Names(), (QStringList{"Drive", "Fan side", "All"}));
    // Paths start below the machine that owns the groups, and each member ends with its own line
    // break.
    EXPECT_EQ(groups.MembersText(0), "Gearbox\\P1\r\nGearbox\\P2\r\n"); // the deleted point is left out
    EXPECT_EQ(groups.MembersText(-1), "");
    struct Step
    {
        int row;
        // The row to select after the deletion, or -1 when the list is empty.
        int selected;
        QStringList left;
    };
    const Step steps[] = {
        {0, 0, {"Fan side", "All"}}, // the former second takes its place
        {1, 0, {"Fan side"}},        // the last: the new last
        {0, -1, {}},
        {0, -1, {}},                 // nothing left to delete
    };
    for (const Step& s : steps) {
        EXPECT_EQ(groups.Delete(s.row), s.selected);
        EXPECT_EQ(groups.Names(), s.left);
    }
    EXPECT_EQ(machine->Groups->GroupVect.GetCount(), 3); // Cancel keeps them
    groups.ApplyChanges();
    EXPECT_EQ(machine->Groups->GroupVect.GetCount(), 0);

    // A branch without any groups gives an empty list, and deleting from it does nothing but
    // return -1.
    TreeGroupsModel none(gear);
    EXPECT_TRUE(none.Names().isEmpty());
    EXPECT_EQ(none.Delete(0), -1);
}

TEST_F(TreeDlgPagesTest, MarksAreEditedPerGroupAndStoredOnlyOnApply)
{
    TreeMarkRec stored;
    stored.Name = "Mesh";
    stored.Value = 12.5;
    stored.Unit = UnitDesc(UR_Hz, UP_None);
    stored.IdGroup = 1;
    ASSERT_TRUE(db->SaveTreeMark(machine, stored));
    // The same record is saved a second time under another name and group, and this adds a second
    // row instead of changing the first.
    stored.Name = "Belt";
    stored.IdGroup = 0;
    ASSERT_TRUE(db->SaveTreeMark(machine, stored));

    TreeMarksModel marks(db.get(), machine);
    ASSERT_EQ(marks.Marks().size(), 2u);
    // Row numbers count within the chosen group, not over all marks: both marks are loaded, but
    // only "Mesh" is row 0 here.
    marks.SetGroup(1);
    ASSERT_EQ(marks.RowCount(), 1);
    EXPECT_EQ(marks.Row(0)->Name, "Mesh");
    // A new mark goes into the group on show, which is why it disappears when the group changes.
    marks.Add("Pinion");
    EXPECT_EQ(marks.RowCount(), 2);
    EXPECT_EQ(marks.Row(1)->IdGroup, 1);
    marks.SetGroup(0);
    EXPECT_EQ(marks.RowCount(), 1); // invisible in General
    marks.SetGroup(1);

    struct Case
    {
        const char* typed;
        bool ok;
        double value;
        const char* error;
    };
    // Every case works on "Pinion", and the order matters: "0" is accepted second, so the 0.0
    // after each refusal is that kept value. A negative number is readable but out of range and
    // has a message of its own.
    const Case cases[] = {
        {"3.5", true, 3.5, ""},
        {"0", true, 0.0, ""},
        {"-1", false, 0.0, "Wrong value"},
        {"abc", false, 0.0, "Not a valid value 'abc' in property 'Value'."},
        {"", false, 0.0, "Not a valid value '' in property 'Value'."},
        {"2,5", false, 0.0, "Not a valid value '2,5' in property 'Value'."},
        {"1e400", false, 0.0, "Not a valid value '1e400' in property 'Value'."},
    };
    const PinnedLocale locale(QStringLiteral("."), QStringLiteral(","));
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(marks.SetValueText(1, QString::fromUtf8(c.typed), error), c.ok) << c.typed;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.typed;
        EXPECT_DOUBLE_EQ(marks.Row(1)->Value, c.value) << c.typed;
    }
    // Each unit text on offer must survive the way into the record and back.
    for (const QString& unit : TreeMarksModel::UnitTexts()) {
        ASSERT_TRUE(marks.SetUnitText(1, unit));
        EXPECT_EQ(TreeMarksModel::UnitText(marks.Row(1)->Unit), unit);
    }
    // An unknown unit is not refused; it falls back to CPM.
    ASSERT_TRUE(marks.SetUnitText(1, "furlongs"));
    EXPECT_EQ(TreeMarksModel::UnitText(marks.Row(1)->Unit), "CPM");

    // Deleting the stored mark reaches the database only on apply.
    marks.Delete({0});
    EXPECT_EQ(marks.RowCount(), 1);
    std::vector<TreeMarkRec> read;
    ASSERT_TRUE(db->ReadTreeMarks(machine, read));
    // The database still has "Mesh" and "Belt", and "Pinion" is not there yet.
    EXPECT_EQ(read.size(), 2u);
    ASSERT_TRUE(marks.ApplyChanges());
    read.clear();
    ASSERT_TRUE(db->ReadTreeMarks(machine, read));
    // The count is 2 again because one mark went and one came, so only the names below tell the
    // two states apart.
    ASSERT_EQ(read.size(), 2u);
    QStringList names;
    for (const TreeMarkRec& m : read)
        names << m.Name;
    // Sorted so that the order in which the rows are read does not matter.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Belt", "Pinion"}));
}

TEST_F(TreeDlgPagesTest, AMarkAddedAndDeletedBeforeApplyIsNeverWritten)
{
    TreeMarksModel marks(db.get(), machine);
    marks.Add("A");
    marks.Add("B");
    marks.Add("C");
    // The rows are those before the call, in any order. Removed one after the other as listed, 2
    // and then 0 would leave a single mark and row 1 would no longer exist.
    marks.Delete({2, 0, 1});
    EXPECT_EQ(marks.RowCount(), 0);
    ASSERT_TRUE(marks.ApplyChanges());
    std::vector<TreeMarkRec> read;
    db->ReadTreeMarks(machine, read);
    EXPECT_TRUE(read.empty());
}

TEST_F(TreeDlgPagesTest, NotesStaySortedAndAreEditedOnTheCopy)
{
    // Given with the later note first, so the model has to sort them itself.
    std::vector<NoteRec> given(2);
    given[0].Time = At(10);
    given[0].Text = "later";
    given[1].Time = At(5);
    given[1].Text = "earlier";
    TreeNotesModel notes;
    notes.SetNotes(given);
    EXPECT_EQ(notes.Text(0), "earlier");
    EXPECT_EQ(notes.DateText(0), FormatFileTimeDate(At(5)));

    NoteRec first = NoteEditRules::NewPlainNote(machine->ID, At(1));
    first.Text = "first of all";
    // Add returns the row where the note ended up: day 1 comes before days 5 and 10, so it is row
    // 0.
    EXPECT_EQ(notes.Add(first), 0);
    NoteRec moved = given[0];
    moved.Time = At(2);
    // Row 2 is the note of day 10. With its time set to day 2 it moves between days 1 and 5, and
    // Replace returns its new row, 1.
    EXPECT_EQ(notes.Replace(2, moved), 1);
    EXPECT_EQ(notes.Text(1), "later");

    // A note's state is spread over two fields: Confirm sets Type 0 with Confirm 1, and Plain sets
    // Type 1 with Confirm 0.
    notes.SetConfirmation({0, 2}, TreeNotesModel::Confirmation::Confirm);
    EXPECT_EQ(notes.Notes()[0].Type, 0);
    EXPECT_EQ(notes.Notes()[0].Confirm, 1);
    notes.SetConfirmation({0}, TreeNotesModel::Confirmation::Plain);
    EXPECT_EQ(notes.Notes()[0].Type, 1);
    EXPECT_EQ(notes.Notes()[0].Confirm, 0);
    // Row 2 was confirmed together with row 0 above, so there is a confirmation to take back.
    notes.SetConfirmation({2}, TreeNotesModel::Confirmation::Unconfirm);
    EXPECT_EQ(notes.Notes()[2].Confirm, 0);

    struct Buttons
    {
        int selected;
        bool edit, del;
    };
    // Editing needs exactly one selected note, deleting at least one.
    for (const Buttons& b : {Buttons{0, false, false}, Buttons{1, true, true}, Buttons{3, false, true}}) {
        EXPECT_EQ(TreeNotesModel::EditEnabled(b.selected), b.edit) << b.selected;
        EXPECT_EQ(TreeNotesModel::DeleteEnabled(b.selected), b.del) << b.selected;
    }
    notes.Delete({0, 2, 1});
    EXPECT_EQ(notes.RowCount(), 0);
    EXPECT_EQ(given.size(), 2u); // the caller's list is a copy
}
