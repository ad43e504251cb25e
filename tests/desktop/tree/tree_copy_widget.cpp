/*
 * Exercises copying, pasting, cutting and moving of tree items, inside one database and into a
 * second one, and the control states of the copy/move dialog. SetUp builds a plant with a machine,
 * points, folders and cells, and replaces message boxes, questions and the copy/move dialog with
 * hooks that record what was asked and answer from fields of the fixture. A test sets those
 * fields, calls the tree view, then checks the items in memory and the rows read from the database
 * file by SQL. The last test needs neither a database nor a view.
 */
#include "PlantFixture.h"
#include "RecordingHost.h"
#include "support/AccountsTestSupport.h"

#include "tree/CopyMoveDlg.h"
#include "tree/DBTree.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeCopy.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "common/TimeValue.h"
#include "model/BandXml.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/StatValue.h"
#include "model/dbinterface/TreeMarkRec.h"

#include <QImage>

#include <functional>

namespace {

// The caller chooses the guid, because limit packs refer to a band by it.
std::unique_ptr<BandXml> Band(const QString& guid, const QString& name)
{
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->name = name;
    band->min = 10.0;
    band->max = 20.0;
    band->unit = 1;
    return band;
}

// Builds a pack with one alarm ID more than limits: two ids give the single limit 1.0 and both
// alarm IDs, an empty list gives neither. The guid is set to the name, so a test can tell whether
// a copy received a new one.
std::unique_ptr<LimitsPack> Pack(const QString& name, const QString& bandGuid, std::vector<int> ids)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = name;
    pack->name = name;
    pack->bandGuid = bandGuid;
    // Counting from 1 avoids ids.size() - 1, which would wrap round for an empty list because the
    // size is unsigned.
    for (size_t i = 1; i < ids.size(); ++i)
        pack->limits.Add(new SDS_DOUBLE(double(i)));
    for (int id : ids)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

// Plant / Pump (machine: band "1x", bearing, mark, note, icon, group G of P1)
//          / P1 (point) / Wide (values, note, label, alarm state)
//                       / Spec (pack on Pump's band, an empty pack)
//       / Hall (folder) / L1, L2, L3 (cells)
//       / Shed (folder) / Bay (point)
// and a second database Other / Store (folder).
class TreeCopyTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        // The counter outlives a single test, so every test starts from 0 here.
        TreeCopier::CopyCounter() = 0;
        // This hook and the two below capture the fixture, so TearDown has to take them out before
        // the object goes.
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        });
        TreeDlgPrompts::SetQuestion([this](QWidget*, const QString&, const QString& text) {
            questions << text;
            return answer;
        });
        TreeCopyPrompts::SetAskCopyMove([this](QWidget*, CopyMoveRules& rules) {
            // The rules are stored before anything is changed, so offered shows the state in which
            // the dialog would have opened.
            offered.push_back(rules);
            if (!accept)
                return false;
            // A null typedName means that nothing was typed and keeps the offered name; an empty
            // but non-null one would still be set.
            if (!typedName.isNull())
                rules.SetName(typedName);
            if (chooseMove)
                rules.ClickMove();
            if (!readings)
                rules.SetReadingsChecked(false);
            return true;
        });
        // The levels have to exist before the cells, which store IDs out of this list; indexes 0
        // to 2 are used.
        ASSERT_TRUE(db->CreateDefaultSeverities());
        db->GetSeverities(levels);

        pump = AddBranch(Root(), kBranchMachine, "Pump");
        pump->Bands->BandVect.Add(Band("{band-1x}", "1x").release());
        BearingRec bearing;
        bearing.Name = "6205";
        pump->Bearings = {bearing};
        pump->BearingsLoaded = 1;
        iconId = StoreImage(*db, "pump icon", 16);
        pump->IcoId = iconId;
        ASSERT_TRUE(pump->SaveToDb());
        ASSERT_TRUE(pump->SetBearings(pump->Bearings));
        TreeMarkRec mark;
        mark.Name = "Mark A";
        mark.Value = 2.5;
        ASSERT_TRUE(db->SaveTreeMark(pump, mark));
        const DbTimestamp stamp = TimeValueToTimestamp(4.0e11);
        ASSERT_TRUE(db->SaveTreeNote(pump, 0, stamp, stamp, "Pump note", 0, false));
        p1 = AddBranch(pump, kBranchMeasPoint1D, "P1");
        GroupXml* group = pump->Groups->GroupVect.AddNew();
        group->GroupName = "G";
        // The group refers to P1 by ID, so P1 is created first and the pump is saved once more
        // afterwards.
        group->MPoints.Add(new SDS_INT(p1->ID));
        ASSERT_TRUE(pump->SaveToDb());

        wide = AddCell(p1, DCK_Wideband, "Wide");
        StatValue values[3];
        for (int i = 0; i < 3; ++i) {
            // Three readings, 1.0 to 3.0, at times 1000 apart; the copy with readings is expected
            // to hold all three.
            values[i].SetTimeValue(4.0e11 + i * 1000.0);
            values[i].Value = i + 1.0;
        }
        int count = 3;
        ASSERT_TRUE(db->SaveStatValues(wide, values, count, nullptr, 0.0, 100.0));
        ASSERT_TRUE(db->SaveCellNote(wide, 0, stamp, "Wide note"));
        auto* label = wide->UserLabels->vLabels.AddNew();
        label->guid = "{label}";
        wide->SeverityId = levels[1].ID;
        ASSERT_TRUE(wide->SaveToDb());

        spec = AddCell(p1, DCK_Spec, "Spec");
        std::vector<std::unique_ptr<LimitsPack>> packs;
        // Levels 0 and 2 are used and 1 is left out, so that matching by rank can be told apart
        // from matching by position in the pack.
        packs.push_back(Pack("on 1x", "{band-1x}", {levels[0].ID, levels[2].ID}));
        packs.push_back(Pack("empty", "{band-1x}", {}));
        spec->SetLimitPacks(std::move(packs));
        ASSERT_TRUE(spec->SaveToDb());

        hall = AddBranch(Root(), kBranchPlain, "Hall");
        l1 = AddCell(hall, DCK_Wideband, "L1");
        l2 = AddCell(hall, DCK_Wideband, "L2");
        l3 = AddCell(hall, DCK_Wideband, "L3");
        shed = AddBranch(Root(), kBranchPlain, "Shed");
        // Bay hangs directly below the root, so the root's children are Pump, Hall, Shed and Bay,
        // in this order.
        bay = AddBranch(Root(), kBranchMeasPoint1D, "Bay");

        // The view is built once the items exist and is then fully expanded, because Select finds
        // items by their shown rows.
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(320, 600);
        tree->Reload();
        tree->ExpandAll(Root());
    }
    void TearDown() override
    {
        // The clipboard is one shared instance that was given items and a view of this test, so it
        // is emptied before they go. The views follow, then the second database whose items one of
        // them shows. The base class comes last, as the first database belongs to it.
        TreeClipboard::Instance().Clear();
        tree.reset();
        otherTree.reset();
        if (other) {
            other->FreeTree();
            other->Close();
        }
        SetDialogMessageHook({});
        TreeDlgPrompts::SetQuestion({});
        TreeCopyPrompts::SetAskCopyMove({});
        PlantFixture::TearDown();
    }
    // Saves a red square of the given size and returns the ID that SaveImage put into the record.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    static int StoreImage(I_Db& target, const QString& name, int size)
    {
        tImage image;
        image.Name = name;
        image.Type = 1;
        image.Picture = std::make_unique<QImage>(size, size, QImage::Format_ARGB32);
        image.Picture->fill(Qt::red);
        EXPECT_TRUE(target.SaveImage(image));
        return image.ID;
    }
    // Builds the second database with the root Other and its folder Store, together with a view of
    // its own. Tests that do not call this have other, otherTree and store as null.
    void OpenOther()
    {
        otherPath = dir.filePath("other.wqd");
        other = std::make_unique<DB_SQLite>("other", &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*other, otherPath));
        other->Route_Format = 1;
        auto* root = new CBranch(other.get(), nullptr, kBranchPlain);
        root->Name = "Other";
        // The root is saved before Store, so that Store has a stored parent to refer to.
        ASSERT_TRUE(root->SaveToDb());
        ASSERT_TRUE(other->CreateDefaultSeverities());
        store = new CBranch(other.get(), root, kBranchPlain);
        store->Name = "Store";
        root->AddChild(store);
        ASSERT_TRUE(store->SaveToDb());
        otherTree = std::make_unique<CDBTree>(other->TreeRoot.Get(), &otherHost);
        otherTree->resize(320, 400);
        otherTree->Reload();
        otherTree->ExpandAll(other->TreeRoot.Get());
    }
    // Selects exactly the given items and puts the caret on the first one. An item below a
    // collapsed branch has no row, and the helper then stops with a failure.
    void Select(CDBTree& view, std::initializer_list<I_DB_TreeItem*> items)
    {
        view.Rows().ClearSelection();
        bool first = true;
        for (I_DB_TreeItem* item : items) {
            const int row = view.FindItemIndex(item);
            ASSERT_GE(row, 0) << item->Name.toStdString();
            view.Rows().SetRowSelected(row, true);
            if (first)
                view.Rows().SetCaretRow(row);
            first = false;
        }
    }
    static QStringList Names(const I_DB_TreeItem* parent)
    {
        QStringList names;
        for (const I_DB_TreeItem* child : parent->GetChildren())
            names << child->Name;
        return names;
    }
    // Finds a direct child by name. skip passes over that many matches, so with two children named
    // Hall, 0 gives the first, 1 the second and 2 gives null.
    static I_DB_TreeItem* Child(const I_DB_TreeItem* parent, const QString& name, int skip = 0)
    {
        for (I_DB_TreeItem* child : parent->GetChildren()) {
            // skip counts down only on a matching name, since && does not reach it otherwise.
            if (child->Name == name && skip-- == 0)
                return child;
        }
        return nullptr;
    }
    // Takes the file path and so shows what is stored, not what the items hold in memory. The
    // columns of a row come joined by a bar, as in "Mark A|2.5".
    QStringList Sql(const QString& query) const { return dbtest::Query(path, query); }
    QStringList OtherSql(const QString& query) const { return dbtest::Query(otherPath, query); }

    accountstest::ScopedAccountStore accounts;
    RecordingHost host, otherHost;
    std::unique_ptr<CDBTree> tree, otherTree;
    std::unique_ptr<DB_SQLite> other;
    QString otherPath;
    std::vector<SeverityRec> levels;
    QStringList messages, questions;
    std::vector<CopyMoveRules> offered;
    // With these defaults the hooks answer yes and accept the dialog as a copy with readings;
    // accept = false plays a cancelled dialog.
    bool answer = true, accept = true, chooseMove = false, readings = true;
    QString typedName;
    int iconId = 0;
    // Only store is initialised here. SetUp assigns the other branches, and store stays null until
    // OpenOther runs.
    CBranch *pump, *p1, *hall, *shed, *bay, *store = nullptr;
    CDataCell *wide, *spec, *l1, *l2, *l3;
};

TEST_F(TreeCopyTest, PasteIsOfferedOnlyForOneAcceptingBranch)
{
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> clipboard;
        // The lists written into the table live as long as the table, because it is initialised as
        // an aggregate. A Case copied out of it would still point to the table's lists.
        std::initializer_list<I_DB_TreeItem*> selection;
        bool canPaste;
    };
    const Case cases[] = {
        {"empty clipboard", {}, {bay}, false},
        {"one branch selected", {l1}, {bay}, true},
        {"two selected", {l1}, {bay, hall}, false},
        {"onto a data cell", {l1}, {l2}, false},
        {"onto a folder, which takes no cells", {l1}, {shed}, false},
        {"onto itself", {hall}, {hall}, false},
        {"into its own subtree", {pump}, {p1}, false},
    };
    for (const Case& c : cases) {
        TreeClipboard::Instance().Set(c.clipboard, tree.get(), TreeClipboard::Copy);
        Select(*tree, c.selection);
        EXPECT_EQ(tree->CanPaste(), c.canPaste) << c.what;
        // The accepted case adds an L1 to Bay, so the names are taken anew in each round.
        const QStringList before = Names(bay);
        // Called even where paste is not offered, since it has to refuse by itself as well.
        tree->PasteClipboard();
        if (!c.canPaste) {
            EXPECT_EQ(Names(bay), before) << c.what;
        }
    }
}

TEST_F(TreeCopyTest, CopyPastesTwiceAndCutPastesOnce)
{
    TreeClipboard::Instance().Set({hall}, tree.get(), TreeClipboard::Copy);
    Select(*tree, {shed});
    tree->PasteClipboard();
    tree->PasteClipboard();
    EXPECT_EQ(Names(shed), (QStringList{"Hall", "Hall"}));
    // The original and two copies, and the cells of Hall came along each time.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'Hall'"), QStringList{"3"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_Cell WHERE Name = 'L1'"), QStringList{"3"});
    EXPECT_NE(Child(shed, "Hall", 0)->ID, Child(shed, "Hall", 1)->ID);
    EXPECT_FALSE(TreeClipboard::Instance().IsEmpty());

    TreeClipboard::Instance().Set({l1}, tree.get(), TreeClipboard::Cut);
    Select(*tree, {bay});
    tree->PasteClipboard();
    // A cut moves the item itself: l1 is still the same object, now below Bay.
    EXPECT_EQ(l1->GetParent(), bay);
    EXPECT_TRUE(TreeClipboard::Instance().IsEmpty());
    EXPECT_FALSE(tree->CanPaste());
    EXPECT_EQ(Sql(QStringLiteral("SELECT Parent FROM Tbl_Cell WHERE ID = %1").arg(l1->ID)),
              QStringList{QString::number(bay->ID)});
}

TEST_F(TreeCopyTest, OneItemOffersItsNameAndOnlyTheTopCopyTakesTheNewOne)
{
    typedName = "Pump B";
    // The result tells success and is no count of items: it is 1 here, 1 again for the two cells
    // below, and 0 for the cancelled dialog.
    ASSERT_EQ(tree->PasteCopy(shed, {pump}, true), 1);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].Name, "Pump");
    EXPECT_TRUE(offered[0].NameEnabled);
    EXPECT_FALSE(offered[0].RadiosEnabled);
    EXPECT_EQ(offered[0].Caption(), "Paste Tree Item(s)");
    EXPECT_EQ(Names(shed), QStringList{"Pump B"});
    EXPECT_EQ(Names(shed->GetChildren()[0]), QStringList{"P1"});

    offered.clear();
    // The hook sets this name although the field is disabled for two items; the copies must still
    // be called L1 and L2.
    typedName = "Renamed";
    ASSERT_EQ(tree->PasteCopy(shed, {l1, l2}, true), 1);
    EXPECT_EQ(offered[0].Name, "");
    EXPECT_FALSE(offered[0].NameEnabled);
    EXPECT_EQ(Names(shed), (QStringList{"Pump B", "L1", "L2"}));

    offered.clear();
    accept = false;
    EXPECT_EQ(tree->PasteCopy(shed, {l3}, true), 0);
    EXPECT_EQ(Names(shed).size(), 3);
}

TEST_F(TreeCopyTest, ABranchWithItemsBelowItIsCopiedOnce)
{
    // P1 and Wide lie below the pump and come along with it, so copying them on their own as well
    // would double them.
    ASSERT_EQ(tree->PasteCopy(Root(), {pump, p1, wide}, true), 1);
    EXPECT_EQ(Names(Root()), (QStringList{"Pump", "Hall", "Shed", "Bay", "Pump"}));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_Cell WHERE Name = 'Wide'"), QStringList{"2"});
    // The row of the copy is shown below the expanded root, collapsed.
    I_DB_TreeItem* copy = Root()->GetChildren().back();
    EXPECT_GE(tree->FindItemIndex(copy), 0);
    EXPECT_FALSE(copy->IsExpanded());
    EXPECT_LT(tree->FindItemIndex(copy->GetChildren()[0]), 0);
}

TEST_F(TreeCopyTest, WithoutReadingsKeepsStructureButNoNotesLabelsOrStates)
{
    struct Case
    {
        bool readings;
        QString values, cellNotes, treeNotes, severity;
        bool labels;
    };
    // Without readings the copied cell has to be stored with -1 as its severity, although Wide
    // itself has a state.
    const Case cases[] = {
        {false, "0", "0", "0", "-1", false},
        {true, "3", "1", "1", QString::number(levels[1].ID), true},
    };
    for (const Case& c : cases) {
        readings = c.readings;
        ASSERT_EQ(tree->PasteCopy(shed, {pump}, true), 1);
        // Both rounds paste into Shed under the same name, so the copy of this round is the last
        // child.
        auto* copy = static_cast<CBranch*>(shed->GetChildren().back());
        auto* point = static_cast<CBranch*>(Child(copy, "P1"));
        auto* cell = static_cast<CDataCell*>(Child(point, "Wide"));
        auto* spectrum = static_cast<CDataCell*>(Child(point, "Spec"));
        ASSERT_TRUE(cell && spectrum);
        const QString id = QString::number(cell->ID);
        const QString branchId = QString::number(copy->ID);
        // Starts at -1, so that a count left unset cannot pass for the expected 0.
        int count = -1;
        ASSERT_TRUE(cell->GetDataCount(count));
        EXPECT_EQ(QString::number(count), c.values) << c.readings;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_CellNotes WHERE CellId = " + id), QStringList{c.cellNotes});
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_TreeNotes WHERE TreeId = " + branchId), QStringList{c.treeNotes});
        EXPECT_EQ(Sql("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = " + id), QStringList{c.severity});
        EXPECT_EQ(cell->GetLabels() && cell->GetLabels()->vLabels.GetCount() > 0, c.labels);
        // Always copied: marks, bearings, bands (new guids), groups, packs.
        EXPECT_EQ(Sql("SELECT Name, Value FROM Tbl_TreeMarks WHERE TreeId = " + branchId),
                  QStringList{"Mark A|2.5"});
        EXPECT_EQ(Sql("SELECT Name FROM Tbl_Tree_Bearings WHERE TreeId = " + branchId), QStringList{"6205"});
        ASSERT_EQ(copy->Bands->BandVect.GetCount(), 1);
        const QString newBand = copy->Bands->BandVect.GetAt(0)->guid;
        EXPECT_NE(newBand, "{band-1x}");
        EXPECT_EQ(copy->Bands->BandVect.GetAt(0)->name, "1x");
        ASSERT_EQ(copy->Groups->GroupVect.GetCount(), 1);
        ASSERT_EQ(copy->Groups->GroupVect.GetAt(0)->MPoints.GetCount(), 1);
        // The group in the copy must name the copied point and not the original P1.
        EXPECT_EQ(copy->Groups->GroupVect.GetAt(0)->MPoints.GetAt(0)->iVal, point->ID);
        // The pack follows the copied band; the empty pack stays behind.
        ASSERT_EQ(spectrum->GetLimits()->limVect.GetCount(), 1);
        const LimitsPack* pack = spectrum->GetLimits()->limVect.GetAt(0);
        EXPECT_EQ(pack->bandGuid, newBand);
        EXPECT_NE(pack->guid, "on 1x");
        // Inside one database the alarm ID stays as it is; a copy into another one has to map it.
        EXPECT_EQ(pack->alarmId.GetAt(1)->iVal, levels[2].ID);
    }
    // The band was part of the copy, so there was no link to ask about.
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(TreeCopyTest, ACellUnderABranchThatInheritsTheBandKeepsTheReference)
{
    // The new parent is the branch that owns the band, so the old guid still finds it: no band is
    // copied and no question comes.
    ASSERT_EQ(tree->PasteCopy(pump, {spec}, true), 1);
    auto* copy = static_cast<CDataCell*>(pump->GetChildren().back());
    ASSERT_EQ(copy->Name, "Spec");
    ASSERT_EQ(copy->GetLimits()->limVect.GetCount(), 1);
    EXPECT_EQ(copy->GetLimits()->limVect.GetAt(0)->bandGuid, "{band-1x}");
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(TreeCopyTest, ALinkToABandOutsideTheCopyAsksOncePerCellIntoAnotherDatabase)
{
    OpenOther();
    struct Case
    {
        bool yes;
        int packs;
        QString bandName;
    };
    const Case cases[] = {{true, 1, "1x(#copy)"}, {false, 0, ""}};
    for (const Case& c : cases) {
        questions.clear();
        answer = c.yes;
        // Spec has two packs on the same band and L1 has none, yet a single question is expected.
        ASSERT_EQ(otherTree->PasteCopy(store, {spec, l1}, true), 1);
        ASSERT_EQ(questions.size(), 1) << c.yes;
        EXPECT_EQ(questions[0],
                  "Copied Limits Pack has a link to non copied band. You can create local copy. If no, Limits Pack "
                  "can't be copied.");
        // The Spec of the first round is still in Store, so the copy of the second round is the
        // second child of that name.
        auto* copy = static_cast<CDataCell*>(Child(store, "Spec", c.yes ? 0 : 1));
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->GetLimits()->limVect.GetCount(), c.packs) << c.yes;
        if (!c.yes)
            continue;
        // After a yes the cell gets a band of its own, and its pack is linked to that one.
        ASSERT_EQ(copy->GetBandsXml()->BandVect.GetCount(), 1);
        const BandXml* band = copy->GetBandsXml()->BandVect.GetAt(0);
        EXPECT_EQ(band->name, c.bandName);
        const LimitsPack* pack = copy->GetLimits()->limVect.GetAt(0);
        EXPECT_EQ(pack->bandGuid, band->guid);
        // Alarm ids by level: the destination's ids of the same ranks.
        std::vector<SeverityRec> theirs;
        other->GetSeverities(theirs);
        EXPECT_EQ(pack->alarmId.GetAt(0)->iVal, theirs[0].ID);
        EXPECT_EQ(pack->alarmId.GetAt(1)->iVal, theirs[2].ID);
    }
}

TEST_F(TreeCopyTest, IconsGoIntoTheOtherDatabaseOnceAndAreReused)
{
    OpenOther();
    // Two images with the same name but 16 and 32 pixels wide. The pump's icon has 16, so the
    // first one must be reused and the number of such images stays 2.
    const int same = StoreImage(*other, "pump icon", 16);
    StoreImage(*other, "pump icon", 32);
    ASSERT_EQ(otherTree->PasteCopy(store, {pump}, true), 1);
    EXPECT_EQ(store->GetChildren().back()->IcoId, same);
    EXPECT_EQ(OtherSql("SELECT COUNT(*) FROM Tbl_Images WHERE Name = 'pump icon'"), QStringList{"2"});

    // Counted before the delete: one image goes and the paste stores one, which gives the same
    // total. The 32 pixel image that is left is not taken in spite of its name.
    const int before = OtherSql("SELECT COUNT(*) FROM Tbl_Images").front().toInt();
    other->DeleteImage(same);
    ASSERT_EQ(otherTree->PasteCopy(store, {pump}, true), 1);
    const int newId = store->GetChildren().back()->IcoId;
    EXPECT_NE(newId, same);
    EXPECT_EQ(OtherSql("SELECT COUNT(*) FROM Tbl_Images").front().toInt(), before);
    EXPECT_EQ(OtherSql(QStringLiteral("SELECT Name FROM Tbl_Images WHERE ID = %1").arg(newId)),
              QStringList{"pump icon"});
}

TEST_F(TreeCopyTest, AFailedSaveRollsBackTheOpenStageAfterThe50thCommit)
{
    auto* crate = AddBranch(hall, kBranchPlain, "Crate");
    for (const char* name : {"C1", "C2", "C3", "Boom", "C5"})
        AddCell(crate, DCK_Wideband, name);
    // The trigger is created after the originals are stored, because it would reject the original
    // Boom as well.
    ASSERT_EQ(dbtest::Exec(path, "CREATE TRIGGER boom BEFORE INSERT ON Tbl_Cell WHEN NEW.Name = 'Boom' "
                                 "BEGIN SELECT RAISE(ABORT, 'boom'); END;"),
              "");
    // Crate is the 49th copy of the run, C1 the 50th: the stage with Crate is
    // committed before C1; C1..C3 go back with the failing Boom.
    TreeCopier::CopyCounter() = 48;
    EXPECT_EQ(tree->PasteCopy(shed, {crate}, true), 0);
    // The copy of Crate was committed, which makes two rows. The copy of C1 was rolled back, so
    // only its original is left.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'Crate'"), QStringList{"2"});
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Tbl_Cell WHERE Name = 'C1'"), QStringList{"1"});
    ASSERT_EQ(Names(shed), QStringList{"Crate"});
    EXPECT_EQ(Names(shed->GetChildren()[0]), QStringList{});
    // No row is left for a copy that went.
    for (int row = 0; row < tree->Rows().RowCount(); ++row)
        EXPECT_NE(tree->GetItemAt(row)->GetName(), "C1") << row;
    // 48 plus Crate, C1, C2, C3 and Boom makes 53. C5 is not tried any more, and the rollback does
    // not turn the counter back.
    EXPECT_EQ(TreeCopier::CopyCounter(), 53);
}

TEST_F(TreeCopyTest, MovesInsideOneDatabase)
{
    // Pairs of name and key in child order, so that one comparison covers both the order and the
    // renumbering.
    auto sortIds = [](const I_DB_TreeItem* parent) {
        QStringList out;
        for (const I_DB_TreeItem* child : parent->GetChildren())
            out << QStringLiteral("%1=%2").arg(child->Name).arg(child->SortId);
        return out;
    };
    const int k1 = l1->SortId, k2 = l2->SortId, k3 = l3->SortId;

    // Onto its own parent: first child, the others keep their order.
    ASSERT_EQ(tree->MoveItems(hall, {l3}, tree.get()), 1);
    EXPECT_EQ(sortIds(hall), (QStringList{"L3=0", QStringLiteral("L1=%1").arg(k1 + 1),
                                          QStringLiteral("L2=%1").arg(k2 + 1)}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT SortId FROM Tbl_Cell WHERE ID = %1").arg(l1->ID)),
              QStringList{QString::number(k1 + 1)});

    // Onto a sibling cell: right behind it, the later ones renumbered.
    ASSERT_EQ(tree->MoveItems(l1, {l3}, tree.get()), 1);
    EXPECT_EQ(Names(hall), (QStringList{"L1", "L3", "L2"}));
    // L1 has had k1 + 1 since the first move, so L3 behind it gets k1 + 2 and L2 follows with k1 +
    // 3.
    EXPECT_EQ(l3->SortId, k1 + 2);
    EXPECT_EQ(l2->SortId, k1 + 3);

    // Onto a sibling branch: its last child; nothing else renumbered.
    const QStringList rootKeys = sortIds(Root());
    ASSERT_EQ(tree->MoveItems(shed, {hall}, tree.get()), 1);
    EXPECT_EQ(hall->GetParent(), shed);
    EXPECT_EQ(hall->SortId, 1000);
    // Taking Hall out of the old list is enough, since the remaining children keep their keys and
    // leave a gap.
    QStringList expected = rootKeys;
    expected.removeIf([](const QString& s) { return s.startsWith("Hall="); });
    EXPECT_EQ(sortIds(Root()), expected);
    EXPECT_EQ(Sql(QStringLiteral("SELECT Parent FROM Tbl_Tree WHERE ID = %1").arg(hall->ID)),
              QStringList{QString::number(shed->ID)});
    static_cast<void>(k3);
}

TEST_F(TreeCopyTest, InsertBesideKeepsOrderBeforeAndReversesAfter)
{
    auto* m1 = AddCell(shed, DCK_Wideband, "M1");
    auto* m2 = AddCell(shed, DCK_Wideband, "M2");
    // M1 and M2 were added after SetUp filled the view, so it has to be read again to show them.
    tree->Reload();
    tree->ExpandAll(Root());
    // Each item in turn goes right behind L2: first L2, M1, then L2, M2, M1. Inserting before L1
    // works the same way but keeps the order: M1, L1, then M1, M2, L1. Success is 0 here, whereas
    // MoveItems returns 1.
    EXPECT_EQ(tree->InsertBeside(l2, {m1, m2}, tree.get(), false), 0);
    EXPECT_EQ(Names(hall), (QStringList{"L1", "L2", "M2", "M1", "L3"}));
    EXPECT_EQ(tree->InsertBeside(l1, {m1, m2}, tree.get(), true), 0);
    EXPECT_EQ(Names(hall), (QStringList{"M1", "M2", "L1", "L2", "L3"}));
    // The stored keys give the same order.
    EXPECT_EQ(Sql(QStringLiteral("SELECT Name FROM Tbl_Cell WHERE Parent = %1 ORDER BY SortId").arg(hall->ID)),
              (QStringList{"M1", "M2", "L1", "L2", "L3"}));
    EXPECT_TRUE(Names(shed).isEmpty());
}

TEST_F(TreeCopyTest, AMoveBetweenDatabasesTakesOnlyWhatMayLeave)
{
    OpenOther();
    // A limit group of L1 refers to a state of Wide: Wide stays.
    int stateId = 0;
    // The call puts the ID of the new state into stateId, which the limit group below needs.
    ASSERT_TRUE(db->SaveCellState(wide, stateId, "Running", 1.0, 2.0));
    LimitGroupRec group;
    group.DataCellId = l1->ID;
    group.StateId = stateId;
    ASSERT_TRUE(db->SaveLimitGroup(group));
    // The IDs are taken now because the move deletes Spec, and spec must not be used after it.
    const int specId = spec->ID;
    const int wideId = wide->ID;
    chooseMove = true;
    // P1 is given as a whole, but Wide cannot leave. Only Spec is taken and lands directly below
    // Store, while P1 stays with Wide; the call still returns 1.
    ASSERT_EQ(otherTree->MoveItems(store, {p1}, tree.get()), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Warning: ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Wide")) << messages[0].toStdString();
    // Spec moved (copied and deleted), Wide kept where it was.
    EXPECT_EQ(Names(store), QStringList{"Spec"});
    EXPECT_EQ(Names(p1), QStringList{"Wide"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(specId)), QStringList{"0"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(wideId)), QStringList{"1"});
    EXPECT_EQ(OtherSql("SELECT COUNT(*) FROM Tbl_Cell WHERE Name = 'Spec'"), QStringList{"1"});
    EXPECT_EQ(OtherSql("SELECT COUNT(*) FROM Tbl_Cell WHERE Name = 'Wide'"), QStringList{"0"});
    EXPECT_LT(tree->FindItemIndex(Child(p1, "Spec")), 0);
}

TEST_F(TreeCopyTest, KeysRefuseWithoutTheRightAndKeyboardCopyRefusesMixedSelections)
{
    struct Case
    {
        const char* what;
        std::function<void()> key;
        std::initializer_list<I_DB_TreeItem*> selection;
        bool accountsOn;
        QString message;
        bool marked;
    };
    // Two kinds of selection are refused: Hall together with its own cell L1, and a machine with a
    // folder and a cell whose parent is not selected.
    const Case cases[] = {
        {"copy without right", [&] { tree->CopySelection(); }, {hall}, true,
         "Warning: Access denied! Insufficient access rights.", false},
        {"cut without right", [&] { tree->CutSelection(); }, {hall}, true,
         "Warning: Access denied! Insufficient access rights.", false},
        {"paste without right", [&] { tree->PasteSelection(); }, {shed}, true,
         "Warning: Access denied! Insufficient access rights.", false},
        {"nested selection", [&] { tree->CopySelection(); }, {hall, l1}, false, "Warning: Command unavailable", false},
        {"machine with a point", [&] { tree->CopySelection(); }, {pump, shed, l2}, false,
         "Warning: Command unavailable", false},
        {"a clean selection", [&] { tree->CopySelection(); }, {hall, shed}, false, "", true},
    };
    for (const Case& c : cases) {
        accounts.Store().SetAccountsEnabled(c.accountsOn ? 1 : 0);
        // Emptied in each round, so that a marked clipboard can only come from the key just
        // called.
        TreeClipboard::Instance().Clear();
        Select(*tree, c.selection);
        messages.clear();
        c.key();
        EXPECT_EQ(messages.join("|"), c.message) << c.what;
        EXPECT_EQ(!TreeClipboard::Instance().IsEmpty(), c.marked) << c.what;
    }
    // With accounts off the access check cannot answer first. The last row of the table left Hall
    // and Shed marked, which would spoil the check for an empty clipboard at the end.
    accounts.Store().SetAccountsEnabled(0);
    TreeClipboard::Instance().Clear();
    // Cut of a locked online database.
    ASSERT_TRUE(db->SetOnlineDb(1));
    ASSERT_TRUE(db->SetOnlineLock("host-a"));
    Select(*tree, {hall});
    messages.clear();
    tree->CutSelection();
    EXPECT_EQ(messages, QStringList{"Warning: Can not delete or move tree item when running online data collection "
                                    "(database is lock)."});
    EXPECT_TRUE(TreeClipboard::Instance().IsEmpty());
}

TEST(CopyMoveRules, ControlStates)
{
    struct Case
    {
        const char* what;
        int action;
        bool paste, readings;
        QString name;
        bool nameEnabled, copyChecked, radios, boxEnabled, boxChecked, withReadings;
    };
    // In this table a paste disables the radio buttons, and an empty name, as for several items,
    // disables the name field. A move disables both the name and the readings box and takes the
    // readings even when the box is unchecked.
    const Case cases[] = {
        {"copy with readings", 1, false, true, "P", true, true, true, true, true, true},
        {"copy without readings", 1, false, false, "P", true, true, true, false, false, false},
        {"paste of several", 1, true, true, "", false, true, false, true, true, true},
        {"paste of one", 1, true, false, "P", true, true, false, false, false, false},
        {"move", 2, false, true, "P", false, false, true, false, true, true},
        {"move without readings", 2, false, false, "P", false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        CopyMoveRules r(c.name, c.action, c.paste, c.readings);
        EXPECT_EQ(r.NameEnabled, c.nameEnabled) << c.what;
        EXPECT_EQ(r.CopyChecked, c.copyChecked) << c.what;
        EXPECT_EQ(r.MoveChecked, !c.copyChecked) << c.what;
        EXPECT_EQ(r.RadiosEnabled, c.radios) << c.what;
        EXPECT_EQ(r.ReadingsEnabled, c.boxEnabled) << c.what;
        EXPECT_EQ(r.ReadingsChecked, c.boxChecked) << c.what;
        EXPECT_EQ(r.WithReadings, c.withReadings) << c.what;
        EXPECT_EQ(r.Caption(), c.paste ? "Paste Tree Item(s)" : "Copy / Move Tree Item(s)") << c.what;
    }
    // A move takes the readings whatever the box showed before.
    CopyMoveRules r("P", 1, false, true);
    r.SetReadingsChecked(false);
    r.ClickMove();
    EXPECT_EQ(r.Action, 2);
    EXPECT_TRUE(r.WithReadings);
    EXPECT_FALSE(r.NameEnabled);
    // Going back to copy has to enable the name field again, which the move had disabled.
    r.ClickCopy();
    EXPECT_EQ(r.Action, 1);
    EXPECT_TRUE(r.NameEnabled);
}

} // namespace
