/*
 * Runs delete, point-group, add-branch and command dispatch on a real CDBTree over a plant held in
 * a test database, and checks the tree in memory, the stored rows and the calls made to the host
 * window. The fixture replaces message boxes and questions with hooks that append to messages and
 * questions, so no test waits for a user and the exact texts can be compared. The host logs its
 * calls in order, and a test empties that log with TakeCalls just before the action it measures.
 * The hooks capture the fixture, so they are set before any command runs and taken out again in
 * TearDown.
 */
#include "PlantFixture.h"
#include "RecordingHost.h"

#include "support/AccountsTestSupport.h"

#include "tree/DBTree.h"
#include "tree/TreeCommands.h"
#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "model/TreeParams.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/dbinterface/TreeMarkRec.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// A branch whose deletion fails after the marks were deleted in its transaction.
class FailingBranch : public CBranch
{
public:
    using CBranch::CBranch;
    // Returns false without touching the database itself, so whatever is undone afterwards was
    // done by the caller in the same transaction.
    bool DeleteFromDb(I_InfoWnd*, double, double) override { return false; }
};

class CommandHost : public RecordingHost
{
public:
    // Accepts any id, so a command forwarded to the window counts as handled; the log keeps the
    // number, such as "host 57634".
    bool OnTreeHostCommand(int id) override
    {
        calls << QStringLiteral("host %1").arg(id);
        return true;
    }
    // The name goes into the log at once, because the deletion that leads to this call may free
    // the cell before the test reads the log.
    void CloseCellWindows(CDataCell* cell) override { calls << "close " + cell->Name; }
    void RemoveRouteCellItems(I_DB_TreeItem* item) override { calls << "route " + item->Name; }
};

class TreeCommandsWidgetTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        });
        // answer is read when the question comes up, so a test can switch to "no" after SetUp.
        TreeDlgPrompts::SetQuestion([this](QWidget*, const QString&, const QString& text) {
            questions << text;
            return answer;
        });
        // Built by hand and not with AddBranch, because the test needs this subclass in the tree.
        failing = new FailingBranch(db.get(), Root(), kBranchPlain);
        failing->Name = "Stuck";
        Root()->AddChild(failing);
        // The branch is saved before its mark, which is stored for this branch and is looked up
        // through it later.
        ASSERT_TRUE(failing->SaveToDb());
        TreeMarkRec mark;
        mark.Name = "Kept";
        ASSERT_TRUE(db->SaveTreeMark(failing, mark));
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        p1 = AddBranch(pump, kBranchMeasPoint1D, "P1");
        p2 = AddBranch(pump, kBranchMeasPoint1D, "P2");
        AddCell(p1, 7, "Velocity");
        hall = AddBranch(Root(), kBranchPlain, "Hall");
        AddCell(hall, 1, "Level");
        // The tree is made once the plant is complete, then expanded, so that nested items such as
        // P1 have a row for FindItemIndex to find.
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(320, 400);
        tree->Reload();
        tree->ExpandAll(Root());
    }
    void TearDown() override
    {
        // The tree goes first, while the root and the host it was built on still exist.
        tree.reset();
        SetDialogMessageHook({});
        TreeDlgPrompts::SetQuestion({});
        // A test's name prompt captures that test's local variables by reference, so it must not
        // outlive the test.
        TreeDlgPrompts::SetAskName({});
        PlantFixture::TearDown();
    }
    // Replaces the selection and puts the caret on the first item given. A failed ASSERT leaves
    // only this helper; the calling test goes on with a partial selection.
    void Select(std::initializer_list<I_DB_TreeItem*> items)
    {
        tree->Rows().ClearSelection();
        bool first = true;
        for (I_DB_TreeItem* item : items) {
            const int row = tree->FindItemIndex(item);
            ASSERT_GE(row, 0) << item->Name.toStdString();
            tree->Rows().SetRowSelected(row, true);
            if (first)
                tree->Rows().SetCaretRow(row);
            first = false;
        }
    }
    // Reads the names from the database, not from the tree in memory, so a change that was never
    // stored shows up. The caller frees the array that ReadBranches hands out, and sorting makes
    // the result independent of the read order.
    QStringList StoredBranches()
    {
        TreeItemRec* rows = nullptr;
        int count = 0;
        EXPECT_TRUE(db->ReadBranches(rows, count, nullptr, 0, 100));
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << rows[i].Name;
        delete[] rows;
        names.sort();
        return names;
    }
    // Not sorted, so comparisons also check the order of the root's children.
    QStringList Children() const
    {
        QStringList names;
        for (I_DB_TreeItem* child : Root()->GetChildren())
            names << child->Name;
        return names;
    }

    accountstest::ScopedAccountStore accounts;
    CommandHost host;
    // Declared after host and therefore destroyed before it, even if TearDown did not reset it.
    std::unique_ptr<CDBTree> tree;
    QStringList messages, questions;
    bool answer = true;
    // Plain pointers into the plant; do not use one after a test has deleted its branch.
    CBranch *failing{}, *pump{}, *p1{}, *p2{}, *hall{};
};

} // namespace

TEST_F(TreeCommandsWidgetTest, DeleteCommitsEachItemAndRollsBackOnlyTheFailingOne)
{
    Select({failing, pump, hall});
    // Drops what building and selecting logged, so the later comparison sees the deletion alone.
    host.TakeCalls();
    tree->DeleteSelection();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              "Do you really want to delete following items?\nPlant\\Stuck\nPlant\\Pump\nPlant\\Hall\n");
    EXPECT_EQ(Children(), QStringList{"Stuck"});
    // P1 and P2 were not selected, yet their rows are gone too: deleting Pump takes its whole
    // subtree.
    EXPECT_EQ(StoredBranches(), (QStringList{"Plant", "Stuck"}));
    std::vector<TreeMarkRec> marks;
    ASSERT_TRUE(db->ReadTreeMarks(failing, marks));
    EXPECT_EQ(marks.size(), 1u); // its marks came back with its rollback
    // All cell windows close before the first route entry is removed. Items go in the reverse of
    // the order in the question, Hall, Pump, Stuck, and Stuck is taken off the routes although its
    // deletion then fails.
    EXPECT_EQ(host.TakeCalls(), (QStringList{"close Level", "close Velocity", "route Hall", "route Level", "route Pump",
                                             "route Velocity", "route Stuck"}));
    EXPECT_GE(tree->FindItemIndex(failing), 0); // still shown
}

TEST_F(TreeCommandsWidgetTest, DeleteRefusesWithoutRightWhileOnlineOrForTheRootAlone)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        std::vector<I_DB_TreeItem*> select;
        QStringList messages;
        int questions;
    };
    // The cases share one fixture and build on each other: the second switches accounts off again,
    // the third clears the online lock, and the last needs both of these to get as far as the
    // question.
    const Case cases[] = {
        {"no right: accounts on, nobody logged in", [&] { accounts.Store().SetAccountsEnabled(1); },
         {hall}, {"Warning: Access denied! Insufficient access rights."}, 0},
        {"online collection runs",
         [&] {
             accounts.Store().SetAccountsEnabled(0);
             ASSERT_TRUE(db->SetOnlineDb(1));
             ASSERT_TRUE(db->SetOnlineLock("host-a"));
         },
         {hall},
         {"Warning: Can not delete or move tree item when running online data collection (database is lock)."}, 0},
        {"the root alone", [&] { ASSERT_TRUE(db->SetOnlineLock("")); }, {Root()}, {}, 0},
        {"the user says no", [&] { answer = false; }, {hall}, {}, 1},
    };
    for (const Case& c : cases) {
        c.prepare();
        tree->Rows().ClearSelection();
        for (I_DB_TreeItem* item : c.select)
            tree->Rows().SetRowSelected(tree->FindItemIndex(item), true);
        messages.clear();
        questions.clear();
        tree->DeleteSelection();
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(questions.size(), c.questions) << c.what;
        // No case may delete anything; this also keeps hall valid for the cases that follow.
        EXPECT_EQ(Children(), (QStringList{"Stuck", "Pump", "Hall"})) << c.what;
    }
}

TEST_F(TreeCommandsWidgetTest, TheRootSelectedWithOthersStays)
{
    Select({Root(), hall});
    tree->DeleteSelection();
    ASSERT_EQ(questions.size(), 1);
    // The root is dropped from the list without a message, and the rest of the selection is
    // deleted as usual.
    EXPECT_EQ(questions[0], "Do you really want to delete following items?\nPlant\\Hall\n");
    EXPECT_EQ(Children(), (QStringList{"Stuck", "Pump"}));
    EXPECT_GE(tree->FindItemIndex(Root()), 0);
}

TEST_F(TreeCommandsWidgetTest, PointGroupAsksUntilTheNameIsFreeAndSavesTheMachine)
{
    pump->Groups = std::make_unique<GroupsXml>();
    // Takes number 1, so the first proposed name has to be "Group of Points 2".
    pump->Groups->GroupVect.AddNew()->GroupName = "Group of Points 1";
    QStringList proposals;
    // Blanks lead to a new prompt without a message, the taken name to a new prompt with an error,
    // and the third name is accepted. Each new prompt proposes the previous answer.
    QStringList answers{"   ", "Group of Points 1", "Drive side"};
    TreeDlgPrompts::SetAskName([&](QWidget*, const QString& caption, const QString&, QString& name) {
        EXPECT_EQ(caption, "Create Group of Points");
        proposals << name;
        // Cancels once the answers run out, so a loop that asks too often ends instead of hanging.
        if (answers.isEmpty())
            return false;
        name = answers.takeFirst();
        return true;
    });
    Select({p1, p2});
    EXPECT_TRUE(tree->OnCommand(TreeCmd::PointGroup));
    EXPECT_EQ(proposals, (QStringList{"Group of Points 2", "   ", "Group of Points 1"}));
    EXPECT_EQ(messages, QStringList{"Error: Group of Points 'Group of Points 1' exists already!"});
    // Drops the copy in memory, so the groups checked below can only come from the database.
    pump->Groups.reset();
    ASSERT_TRUE(db->RereadTreeItem(pump));
    ASSERT_TRUE(pump->Groups);
    ASSERT_EQ(pump->Groups->GroupVect.GetCount(), 2);
    const GroupXml* group = pump->Groups->GroupVect.GetAt(1);
    EXPECT_EQ(group->GroupName, "Drive side");
    ASSERT_EQ(group->MPoints.GetCount(), 2);
    EXPECT_EQ(group->MPoints.GetAt(0)->iVal, p1->ID);

    // A selection that does not qualify does nothing.
    proposals.clear();
    Select({p1, hall});
    tree->CreatePointGroup();
    EXPECT_TRUE(proposals.isEmpty());
}

TEST_F(TreeCommandsWidgetTest, AddBranchSavesTheNewFolderOnlyOnOk)
{
    for (bool ok : {false, true}) {
        // AddBranch blocks in its modal dialog, so the click is queued beforehand and runs inside
        // the dialog's own event loop.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<CTreeDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->TabCaptions(),
                      (QStringList{"1D", "2D", "3D", "Speed", "Notes", "Bearings", "Labels", "Bands"}));
            dialog->NameEdit()->setText("Annex");
            ok ? dialog->accept() : dialog->reject();
        });
        Select({hall});
        tree->AddBranch();
        // Cancel runs first, while hall has no children; the check for empty keeps back() from
        // being called on an empty list.
        const bool added = !hall->GetChildren().empty() && hall->GetChildren().back()->Name == "Annex";
        EXPECT_EQ(added, ok);
    }
    I_DB_TreeItem* annex = hall->GetChildren().back();
    EXPECT_GT(annex->ID, 0);
    EXPECT_GE(tree->FindItemIndex(annex), 0);
    EXPECT_TRUE(StoredBranches().contains("Annex"));
}

TEST_F(TreeCommandsWidgetTest, CommandsReachTheWindowAndTheKeyLeftOfOneAddsDeveloperItems)
{
    Select({p1});
    host.TakeCalls();
    for (int id : {TreeCmd::AddItem, TreeCmd::Copy, 32888})
        EXPECT_TRUE(tree->OnCommand(id));
    EXPECT_EQ(host.TakeCalls(), (QStringList{"host 32808", "host 57634", "host 32888"}));
    EXPECT_FALSE(tree->OnCommand(32787)); // not bound

    // Builds the menu anew on each call, so the answer reflects the key state at that moment.
    const auto has = [this](int id) {
        for (const TreeMenuItem& item : tree->BuildContextMenu()) {
            if (item.id == id)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(has(TreeCmd::ForceEval));
    // Pressed without a release, so the key counts as held until keyRelease below.
    QTest::keyPress(tree.get(), Qt::Key_QuoteLeft);
    EXPECT_TRUE(has(TreeCmd::ForceEval));
    EXPECT_TRUE(has(33917));
    QTest::keyRelease(tree.get(), Qt::Key_QuoteLeft);
    EXPECT_FALSE(has(TreeCmd::ForceEval));
}
