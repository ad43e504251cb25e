/*
 * Runs the bearings page on a machine with two measuring points, first inside the tree dialog and
 * then as a page of its own for two branches. The fixture stores bearings on all three branches,
 * so the page has to deal with inherited, shared and distinct entries. What the user sees is
 * checked through the table model, and what was stored through a separate read of the database
 * file. Messages are captured by a dialog hook in the first test and by the scripted prompts in
 * the second.
 */
#include "PlantFixture.h"
#include "support/AccountsTestSupport.h"
#include "desktop/tree/BearingPromptsScript.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/OneValueDialogs.h"
#include "model/BearingLibrary.h"
#include "tree/itemdlg/TreeBearingsPage.h"
#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableView>

namespace {

// Showing the widget and processing events happens in every run, as the tests go on with the
// visible page. A picture is written only when PVX_RENDER_DIR names a folder.
void Render(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

BearingRec Bearing(const char* name, double nb, double bd, double pd, double ca, int fixed = 0)
{
    BearingRec b;
    b.Name = QString::fromLatin1(name);
    b.NB = nb;
    b.BD = bd;
    b.PD = pd;
    b.CA = ca;
    b.Fixed = fixed;
    // Calculated last, after geometry and fixed ring are set; changing those fields later would
    // leave the factors stale.
    CalcFTF(b);
    CalcBSF(b);
    CalcBPFO(b);
    CalcBPFI(b);
    return b;
}

class BearingsPageWidget : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        machine = AddBranch(Root(), kBranchMachine, QStringLiteral("Pump"));
        point = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("Pump DE"));
        other = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("Pump NDE"));
        // Sits on the machine, so the points below show it as an inherited entry.
        ASSERT_TRUE(machine->SetBearings({Bearing("6205", 9, 7.94, 39.04, 0)}));
        BearingRec direct;
        direct.Name = QStringLiteral("SKF 22216");
        // Ver 1 with the factors alone: this bearing has no geometry to show.
        direct.Ver = 1;
        direct.FTF = 0.43;
        direct.BSF = 3.1;
        direct.BPFO = 8.2;
        direct.BPFI = 10.8;
        ASSERT_TRUE(point->SetBearings({Bearing("6305", 8, 11.5, 43.5, 0, 1), direct}));
        // The same 6305 as on the first point, but a record of its own, so a change at one point
        // can be checked against the other.
        ASSERT_TRUE(other->SetBearings({Bearing("6305", 8, 11.5, 43.5, 0, 1), Bearing("NU210", 14, 10, 70, 0)}));
    }
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CBranch* other = nullptr;
};

TEST_F(BearingsPageWidget, PageInTheTreeDialogWritesOnOk)
{
    accountstest::ScopedAccountStore accounts;
    QStringList shown;
    // Collects messages instead of opening boxes, which would block the test. The lambda refers to
    // the local list, so the hook is taken out again before the test ends.
    SetDialogMessageHook([&](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
        shown << caption + ": " + text;
    });
    CTreeDlg dialog(nullptr, db.get(), {point});
    dialog.show();
    dialog.Tabs()->SelectPage(QStringLiteral("Bearings"));
    auto* page = dialog.findChild<CTreeBearings*>();
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    QTableView* list = page->List();
    // The point's own two bearings and, last, the 6205 of the machine.
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("6205"));
    // The inherited row is drawn in another colour than the point's own rows.
    EXPECT_NE(list->model()->index(2, 0).data(Qt::ForegroundRole), list->model()->index(0, 0).data(Qt::ForegroundRole));
    EXPECT_EQ(list->model()->index(1, 1).data().toString(), QStringLiteral("< None >"));
    Render(dialog, "bearings_page_one_branch.png");

    // An inherited bearing cannot be removed from the point, only one of its own.
    list->selectRow(2);
    EXPECT_FALSE(page->RemoveButton()->isEnabled());
    list->selectRow(0);
    EXPECT_TRUE(page->RemoveButton()->isEnabled());
    page->SetFixedRing(0);
    EXPECT_EQ(list->model()->index(0, 9).data().toString(), QStringLiteral("Inner"));
    dialog.accept();
    SetDialogMessageHook({});
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    dbtest::RawFile raw(path);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT Fixed FROM Tbl_Tree_Bearings WHERE TreeId = %1 AND Name = '6305';").arg(point->ID)), 0);
    // The other point keeps fixed ring 1: the edit reached only the branch in the dialog.
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT Fixed FROM Tbl_Tree_Bearings WHERE TreeId = %1 AND Name = '6305';").arg(other->ID)), 1);
    // Still two rows, so OK did not copy the inherited 6205 to the point.
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree_Bearings WHERE TreeId = %1;").arg(point->ID)), 2);
}

TEST_F(BearingsPageWidget, TwoBranchesAndAddFromTheLibrary)
{
    // Moves the library path into the test folder, which is why the library starts out empty.
    // ClearTestFolders takes this back at the end.
    ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
    BearingPromptsScript prompts;
    {
        CTreeBearings page({point, other}, nullptr, &prompts);
        page.resize(720, 260);
        Render(page, "bearings_page_two_branches.png");
        // 6305, NU210 and SKF 22216: the shared bearing counts once, and with two branches the
        // machine's 6205 is not listed.
        ASSERT_EQ(page.List()->model()->rowCount(), 3);
        EXPECT_TRUE(page.Model().Rows()[0].inAll); // 6305 in both
        EXPECT_FALSE(page.Model().Rows()[1].inAll);

        page.OnAdd();
        EXPECT_EQ(prompts.told, QStringList{"Info: Bearings library is empty. Go to main menu Tools/Bearings and add some bearings."});
        EXPECT_TRUE(prompts.importPaths.isEmpty());

        std::vector<BearingLibraryRecord> records{BearingToRecord(Bearing("6310", 8, 19, 80, 0))};
        // The page looks at the file again on each add, so a library saved meanwhile is found
        // without reopening the page.
        ASSERT_EQ(SaveBearingLibrary(records, GetBearingLibraryPath()), BLC_Ok);
        prompts.told.clear();
        // One new bearing and one already listed: the first is added, giving 3 + 1 = 4 rows, and
        // the second is only named in the message.
        prompts.importChosen = {Bearing("6310", 8, 19, 80, 0), Bearing("6305", 8, 11.5, 43.5, 0)};
        page.OnAdd();
        EXPECT_EQ(prompts.importCaptions, QStringList{"User Bearing Database"});
        EXPECT_EQ(prompts.told, QStringList{"Info: Following bearings already exist in list: \n\n6305"});
        EXPECT_EQ(page.List()->model()->rowCount(), 4);
        // The added bearing becomes the selected row.
        EXPECT_EQ(page.List()->selectionModel()->selectedRows().front().row(), 3);
        // Closing without apply is a Cancel: nothing new is stored.
    }
    dbtest::RawFile raw(path);
    EXPECT_EQ(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree_Bearings WHERE Name = '6310';")), 0);
    dbtest::ClearTestFolders();
}

} // namespace
