/*
 * Fills the page models of the tree item dialog as a user would, passes them to TreeDlgOk::Run
 * over a test database, and checks the result code, the branches in memory and the stored rows. A
 * Dialog builds its models from the branches as they are at that moment, so each test prepares the
 * branches first, then edits the models and calls Ok. Reread then overwrites a branch with its
 * database row, so checks placed before it look at memory and checks after it look at what was
 * stored.
 */
#include "PlantFixture.h"

#include "tree/itemdlg/TreeDlgKinds.h"
#include "tree/itemdlg/TreeDlgOk.h"
#include "tree/itemdlg/TreeGroupsModel.h"
#include "tree/itemdlg/TreeMarksModel.h"
#include "tree/itemdlg/TreeNotesModel.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include "app/controls/NoteEditRules.h"
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"

#include <memory>

namespace {

// Speeds are typed in RPM but kept in hertz, a factor of 60: 1500 typed is 25.0 stored.
const UnitDesc kRpm{UR_RPM, UP_None};

// The pages of a dialog over a selection, as the dialog makes them.
struct Dialog
{
    // The callback handed to kinds answers -1 for every number, so no test depends on a real
    // lookup.
    explicit Dialog(I_Db* db, std::vector<CBranch*> sel)
        : selection(sel), kinds(sel, [](int) { return -1; }), speed(sel, kRpm)
    {
        kinds.Init();
        speed.Init();
        // Labels, groups and notes belong to one branch. For a larger selection these three
        // pointers stay null, and Ok passes the nulls on to Run.
        if (sel.size() == 1) {
            marks = std::make_unique<TreeMarksModel>(db, sel.front());
            groups = std::make_unique<TreeGroupsModel>(sel.front());
            notes = std::make_unique<TreeNotesModel>();
            std::vector<NoteRec> stored;
            // A new branch has an ID below 1 and so no note rows to read; its notes page starts
            // from an empty list.
            if (sel.front()->ID > 0)
                db->ReadTreeNotes(sel.front(), stored);
            notes->SetNotes(stored);
        }
    }
    // The two flags are separate permissions: without right the whole OK is refused, while
    // treeRight matters only when the kind changes. Run gets bare pointers to the pages, which
    // this Dialog goes on owning.
    TreeDlgOk::Result Ok(const QString& name, bool right = true, bool treeRight = true)
    {
        TreeDlgOk::Pages pages;
        pages.treeRight = treeRight;
        pages.name = name;
        pages.kinds = &kinds;
        pages.speed = &speed;
        pages.marks = marks.get();
        pages.groups = groups.get();
        pages.notes = notes.get();
        return TreeDlgOk::Run(selection, pages, right);
    }
    std::vector<CBranch*> selection;
    TreeDlgKinds kinds;
    TreeSpeedModel speed;
    std::unique_ptr<TreeMarksModel> marks;
    std::unique_ptr<TreeGroupsModel> groups;
    std::unique_ptr<TreeNotesModel> notes;
};

class TreeDlgOkTest : public PlantFixture
{
protected:
    // The base SetUp has to come first, since AddBranch and Root work on the plant it prepares.
    void SetUp() override
    {
        PlantFixture::SetUp();
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        fan = AddBranch(Root(), kBranchMachine, "Fan");
        folder = AddBranch(Root(), kBranchPlain, "Hall");
        point = AddBranch(folder, kBranchMeasPoint2D, "P2");
    }
    // What the database holds for the branch, read over the one in memory.
    void Reread(CBranch* b)
    {
        // These values match no expectation, so a row that did not reach the branch shows up as a
        // wrong name or type. Other fields are not spoiled here; a test that checks them through
        // the database has to change them itself. A failed assertion leaves only this helper, not
        // the calling test.
        b->Name = "?";
        b->Type = 0;
        ASSERT_TRUE(db->RereadTreeItem(b));
    }
    CBranch* pump = nullptr;
    CBranch* fan = nullptr;
    CBranch* folder = nullptr;
    CBranch* point = nullptr;
};

} // namespace

// Dashes keep every name, even with a single branch selected, while a name of nothing but white
// space is refused just like an empty one.
TEST_F(TreeDlgOkTest, NamesFollowTheEditUnlessItStillShowsDashes)
{
    struct Case
    {
        std::vector<CBranch*> sel;
        const char* name;
        TreeDlgOk::Result result;
        QStringList names; // pump, fan, folder as stored afterwards
    };
    const Case cases[] = {
        {{pump, fan}, "---", TreeDlgOk::Result::Written, {"Pump", "Fan", "Hall"}},
        {{pump}, "---", TreeDlgOk::Result::Written, {"Pump", "Fan", "Hall"}},
        {{pump}, "   \t", TreeDlgOk::Result::BlankName, {"Pump", "Fan", "Hall"}},
        {{pump, fan}, "", TreeDlgOk::Result::BlankName, {"Pump", "Fan", "Hall"}},
        {{pump, fan}, "Unit A", TreeDlgOk::Result::Written, {"Unit A", "Unit A", "Hall"}},
    };
    for (const Case& c : cases) {
        // Both names are put back and saved for every case, so no case sees the names an earlier
        // one wrote.
        pump->Name = "Pump";
        fan->Name = "Fan";
        ASSERT_TRUE(pump->SaveToDb());
        ASSERT_TRUE(fan->SaveToDb());
        Dialog d(db.get(), c.sel);
        EXPECT_EQ(d.Ok(QString::fromUtf8(c.name)), c.result) << c.name;
        Reread(pump);
        Reread(fan);
        // The folder is never selected; its name shows that a rename stays within the selection.
        Reread(folder);
        EXPECT_EQ((QStringList{pump->Name, fan->Name, folder->Name}), c.names) << c.name;
    }
}

// Every page holds a pending change here, so a write that slipped through from any one of them
// would be noticed.
TEST_F(TreeDlgOkTest, ARefusedRightWritesNothing)
{
    TreeMarkRec mark;
    mark.Name = "Mesh";
    ASSERT_TRUE(db->SaveTreeMark(pump, mark));
    Dialog d(db.get(), {pump});
    QString message;
    ASSERT_TRUE(d.kinds.OnMachine(message)); // to a folder
    QString error;
    ASSERT_TRUE(d.speed.SetTexts("600", "2", "1", error));
    // Row 0 is the stored "Mesh", which has to survive the refusal.
    d.marks->Delete({0});
    d.marks->Add("New");
    NoteRec note = NoteEditRules::NewPlainNote(pump->ID, GetLocalFileTime());
    note.Text = "x";
    d.notes->Add(note);
    EXPECT_EQ(d.Ok("Renamed", false), TreeDlgOk::Result::NoRight);
    // Checked before Reread on purpose: a refusal must leave the objects in memory alone too, not
    // just the rows. The typed gear ratio of 2 therefore never arrives and the factor stays 1.0.
    EXPECT_EQ(pump->Name, "Pump");
    EXPECT_EQ(pump->Type, kBranchMachine);
    EXPECT_EQ(pump->Speed_Factor, 1.0);
    Reread(pump);
    EXPECT_EQ(pump->Name, "Pump");
    EXPECT_EQ(pump->Type, kBranchMachine);
    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(db->ReadTreeMarks(pump, marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Name, "Mesh");
    std::vector<NoteRec> notes;
    db->ReadTreeNotes(pump, notes);
    EXPECT_TRUE(notes.empty());
}

TEST_F(TreeDlgOkTest, AKindChangeAlsoNeedsTheTreeRight)
{
    struct Case
    {
        const char* what;
        bool toFolder;
        TreeDlgOk::Result result;
        const char* name;
        int type;
    };
    // The cases depend on their order: the second expects the name "Pump A" that the first one
    // stored.
    const Case cases[] = {
        {"same kind, renamed", false, TreeDlgOk::Result::Written, "Pump A", kBranchMachine},
        {"machine to folder", true, TreeDlgOk::Result::NoRight, "Pump A", kBranchMachine},
    };
    for (const Case& c : cases) {
        Dialog d(db.get(), {pump});
        QString message;
        if (c.toFolder) {
            ASSERT_TRUE(d.kinds.OnMachine(message));
        }
        // In the refused case "Pump B" must not be stored either: a missing tree right drops the
        // whole OK, not just the change of kind.
        EXPECT_EQ(d.Ok(c.toFolder ? "Pump B" : "Pump A", true, false), c.result) << c.what;
        Reread(pump);
        EXPECT_EQ(pump->Name, c.name) << c.what;
        EXPECT_EQ(pump->Type, c.type) << c.what;
    }
}

TEST_F(TreeDlgOkTest, OneBranchGetsKindRunningSpeedGroupsLabelsAndNotes)
{
    pump->Groups = std::make_unique<GroupsXml>();
    pump->Groups->GroupVect.AddNew()->GroupName = "Drive";
    pump->Groups->GroupVect.AddNew()->GroupName = "Pump side";
    Dialog d(db.get(), {pump});
    d.kinds.OnRunning(); // stopped
    QString error;
    ASSERT_TRUE(d.speed.SetTexts("1500", "1", "1", error));
    // Removes "Drive", so "Pump side" moves up to index 0.
    d.groups->Delete(0);
    d.marks->Add("Blade pass");
    NoteRec note = NoteEditRules::NewPlainNote(pump->ID, GetLocalFileTime());
    note.Text = "Overhauled";
    d.notes->Add(note);
    ASSERT_EQ(d.Ok("Pump 1"), TreeDlgOk::Result::Written);

    // Set to the opposite of what is expected, 1 against 0 and 0 against 25.0, so that the values
    // checked below can only come from the database.
    pump->Running = 1;
    pump->Speed_Hz = 0;
    Reread(pump);
    EXPECT_EQ(pump->Name, "Pump 1");
    EXPECT_EQ(pump->Type, kBranchMachine);
    EXPECT_EQ(pump->Running, 0);
    EXPECT_DOUBLE_EQ(pump->Speed_Hz, 25.0);
    ASSERT_TRUE(pump->Groups);
    ASSERT_EQ(pump->Groups->GroupVect.GetCount(), 1);
    EXPECT_EQ(pump->Groups->GroupVect.GetAt(0)->GroupName, "Pump side");
    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(db->ReadTreeMarks(pump, marks));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Name, "Blade pass");
    std::vector<NoteRec> notes;
    ASSERT_TRUE(db->ReadTreeNotes(pump, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text, "Overhauled");
}

TEST_F(TreeDlgOkTest, SeveralBranchesGetTheSharedKindAndRunningUnlessMixed)
{
    pump->Running = 1;
    fan->Running = 0;
    struct Case
    {
        const char* what;
        std::vector<CBranch*> sel;
        // With one machine running and one stopped the box starts indeterminate; the first click
        // makes it checked, which turns {1, 0} into {1, 1}.
        int clicksOnRunning;
        std::vector<int> types;   // pump, fan, folder, point
        std::vector<int> running; // pump, fan
    };
    const Case cases[] = {
        {"indeterminate Running keeps each machine's flag", {pump, fan}, 0, {2, 2, 1, 4}, {1, 0}},
        {"checked Running starts every machine", {pump, fan}, 1, {2, 2, 1, 4}, {1, 1}},
        {"mixed kinds keep every type", {pump, folder, point}, 0, {2, 2, 1, 4}, {1, 0}},
    };
    for (const Case& c : cases) {
        // The second case leaves both machines running, so the mixed state is restored before each
        // one.
        pump->Running = 1;
        fan->Running = 0;
        ASSERT_TRUE(pump->SaveToDb());
        ASSERT_TRUE(fan->SaveToDb());
        Dialog d(db.get(), c.sel);
        for (int i = 0; i < c.clicksOnRunning; ++i)
            d.kinds.OnRunning();
        ASSERT_EQ(d.Ok("---"), TreeDlgOk::Result::Written) << c.what;
        for (CBranch* b : {pump, fan, folder, point})
            Reread(b);
        EXPECT_EQ((std::vector<int>{pump->Type, fan->Type, folder->Type, point->Type}), c.types) << c.what;
        EXPECT_EQ((std::vector<int>{pump->Running, fan->Running}), c.running) << c.what;
    }
}

TEST_F(TreeDlgOkTest, IconsOfSeveralBranchesStayUnlessOneWasChosen)
{
    pump->IcoId = 3;
    fan->IcoId = 4;
    ASSERT_TRUE(pump->SaveToDb());
    ASSERT_TRUE(fan->SaveToDb());
    {
        Dialog d(db.get(), {pump, fan});
        ASSERT_EQ(d.Ok("---"), TreeDlgOk::Result::Written);
        EXPECT_EQ(pump->IcoId, 3);
        EXPECT_EQ(fan->IcoId, 4);
    }
    {
        Dialog d(db.get(), {pump, fan});
        // An explicit choice replaces both icons, 3 and 4 alike; without it, as in the block
        // above, each branch keeps its own.
        d.kinds.SetIconId(9);
        ASSERT_EQ(d.Ok("---"), TreeDlgOk::Result::Written);
        EXPECT_EQ(pump->IcoId, 9);
        EXPECT_EQ(fan->IcoId, 9);
    }
    {
        // A single branch takes the icon id as it is, also -1.
        CBranch* empty = AddBranch(Root(), kBranchPlain, "Empty");
        empty->IcoId = 6;
        Dialog d(db.get(), {empty});
        QString message;
        ASSERT_TRUE(d.kinds.OnMeasPoint(message));
        // Picks the 2D point, the type expected in the stored row below.
        d.kinds.OnPoint(4);
        ASSERT_EQ(d.kinds.IconId(), -1);
        ASSERT_EQ(d.Ok("---"), TreeDlgOk::Result::Written);
        Reread(empty);
        EXPECT_EQ(empty->IcoId, -1);
        EXPECT_EQ(empty->Type, kBranchMeasPoint2D);
    }
}

TEST_F(TreeDlgOkTest, ANewBranchGetsItsIdPlacementRowIdsLabelsAndNotes)
{
    auto* added = new CBranch(db.get(), Root(), kBranchPlain);
    Root()->AddChild(added);
    ASSERT_LT(added->ID, 1);
    Dialog d(db.get(), {added});
    EXPECT_EQ(d.kinds.Tabs(),
              (QStringList{"1D", "2D", "3D", "Speed", "Notes", "Bearings", "Labels", "Bands"}));
    d.marks->Add("Order 1");
    // The branch has no ID yet, so the note is made with 0. Finding it below under the new ID
    // shows that OK inserts the branch first and then files the note under it.
    NoteRec note = NoteEditRules::NewPlainNote(0, GetLocalFileTime());
    note.Text = "Installed";
    d.notes->Add(note);
    ASSERT_EQ(d.Ok("Compressor"), TreeDlgOk::Result::Written);
    ASSERT_GT(added->ID, 0);
    // Sensor positions count from 1, and each of the six must have received a row ID of its own.
    for (int n = 1; n <= 6; ++n)
        EXPECT_GT(added->Sensors.GetPos(n)->ID, 0) << n;
    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(db->ReadTreeMarks(added, marks));
    EXPECT_EQ(marks.size(), 1u);
    std::vector<NoteRec> notes;
    ASSERT_TRUE(db->ReadTreeNotes(added, notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text, "Installed");
}
