/*
 * Drives the whole item dialog the way a user does, with clicks, keys and page commands, and then
 * checks widgets, messages and stored rows. The fixture builds one plant with a machine, points,
 * groups, labels and a note. Message boxes and prompts are replaced by hooks, so no test waits for
 * an answer. The hooks are shared by the whole process and have to be cleared after use. Changes
 * stay in the dialog's pages until OK writes them.
 */
#include "PlantFixture.h"

#include "support/AccountsTestSupport.h"

#include "tree/itemdlg/TreeBands.h"
#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/MyTabCtrl.h"
#include "app/controls/NoteEditRules.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropLB.h"
#include "app/controls/PropertyItems.h"
#include "model/BandXml.h"
#include "model/TreeParams.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/TreeMarkRec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Collects the dialogs' messages as "caption: text" instead of showing boxes. The hook keeps a
// pointer to this object, so the tests declare it before their dialogs, which makes it the last to
// be destroyed.
struct Messages
{
    QStringList shown;
    Messages()
    {
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            shown << caption + ": " + text;
        });
    }
    // Takes the hook away before the list it writes to is gone.
    ~Messages() { SetDialogMessageHook({}); }
};

// Two points hang below the machine, one of them through the plain branch "Drive end". That gives
// the tests a value inherited over two levels and a path with two parts. "Hall" stands outside the
// machine.
class TreeDlgWidgetTest : public PlantFixture
{
protected:
    void SetUp() override
    {
        PlantFixture::SetUp();
        // A machine icon in the library: the default of a new machine.
        tImage icon;
        icon.Name = "machine";
        icon.Type = 1;
        icon.SubType = 1;
        icon.Picture = std::make_unique<QImage>(48, 48, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before the drawing.
        icon.Picture->fill(Qt::transparent);
        {
            // The block ends the painter before the picture is saved. A QPainter must not be
            // active on an image any longer than that.
            QPainter p(icon.Picture.get());
            p.setBrush(QColor(40, 110, 200));
            p.drawEllipse(4, 4, 40, 40);
            p.setBrush(Qt::white);
            p.drawRect(18, 18, 12, 12);
        }
        ASSERT_TRUE(db->SaveImage(icon));
        machineIcon = icon.ID;

        pump = AddBranch(Root(), kBranchMachine, "Pump");
        pump->IcoId = machineIcon;
        // The one speed set here. The points below are to inherit it.
        pump->Speed_Hz = 24.5;
        drive = AddBranch(pump, kBranchPlain, "Drive end");
        point = AddBranch(drive, kBranchMeasPoint3D, "Bearing 1");
        point2 = AddBranch(pump, kBranchMeasPoint1D, "Bearing 2");
        hall = AddBranch(Root(), kBranchPlain, "Hall");
        pump->Groups = std::make_unique<GroupsXml>();
        GroupXml* g = pump->Groups->GroupVect.AddNew();
        g->GroupName = "Drive side";
        // Groups refer to their points by id, so the points must have been added before.
        g->MPoints.Add(new SDS_INT(point->ID));
        g->MPoints.Add(new SDS_INT(point2->ID));
        pump->Groups->GroupVect.AddNew()->GroupName = "Non-drive side";
        // Icon, speed and groups were set after the branch was added, so it is saved once more.
        ASSERT_TRUE(pump->SaveToDb());
        // Both labels go into the same group of labels. The page for another group is therefore
        // empty until a test adds one.
        for (const char* name : {"Gear mesh", "Belt"}) {
            TreeMarkRec mark;
            mark.Name = name;
            mark.Value = 31.5;
            mark.Unit = UnitDesc(UR_Hz, UP_None);
            ASSERT_TRUE(db->SaveTreeMark(pump, mark));
        }
        NoteRec note = NoteEditRules::NewPlainNote(pump->ID, GetLocalFileTime());
        note.Text = "Coupling aligned after the overhaul";
        std::vector<NoteRec> notes{note};
        ASSERT_TRUE(db->SaveTreeNotes(pump, notes));
    }
    void TearDown() override
    {
        // The prompt hooks are static and may refer to a test's local variables, so they are
        // cleared before the next test can run into them.
        TreeDlgPrompts::SetQuestion({});
        TreeDlgPrompts::SetAskName({});
        TreeDlgPrompts::SetEditNote({});
        PlantFixture::TearDown();
    }
    // On the box's indicator: a wide box takes clicks only on its indicator and text.
    static void Click(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    // Key presses and focus checks need an active window, so this waits until the window system
    // has made it one.
    static void Show(QDialog& d)
    {
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    // Saves one picture for each tab when PVX_RENDER_DIR is set, and otherwise does nothing. It
    // leaves the last tab selected.
    static void Render(CTreeDlg& d, const QString& name)
    {
        const QByteArray dir = qgetenv("PVX_RENDER_DIR");
        if (dir.isEmpty())
            return;
        for (int i = 0; i < d.Tabs()->TabBar()->count(); ++i) {
            d.Tabs()->SelectPageIndex(i);
            QCoreApplication::processEvents();
            // Blanks in the tab's name become underscores: "Point Groups" of the machine ends up
            // in treedlg_machine_Point_Groups.png.
            d.grab().save(QString::fromLocal8Bit(dir) + "/treedlg_" + name + "_" +
                          d.Tabs()->TabBar()->tabText(i).replace(' ', '_') + ".png");
        }
    }

    accountstest::ScopedAccountStore accounts;
    int machineIcon = 0;
    CBranch* pump = nullptr;
    CBranch* drive = nullptr;
    CBranch* point = nullptr;
    CBranch* point2 = nullptr;
    CBranch* hall = nullptr;
};

} // namespace

// Opens the dialog for a machine, a point and a mixed selection. Each dialog has its own block, so
// it is gone before the next one opens.
TEST_F(TreeDlgWidgetTest, MachinePointAndMixedSelectionShowTheirTabsAndRender)
{
    {
        CTreeDlg dialog(nullptr, db.get(), {pump});
        Show(dialog);
        // A machine can carry sensors for points of every kind, so it has the three placement
        // tabs, and it alone of the three selections has "Point Groups".
        EXPECT_EQ(dialog.TabCaptions(), (QStringList{"1D", "2D", "3D", "Speed", "Notes", "Bearings", "Labels",
                                                     "Bands", "Point Groups"}));
        EXPECT_EQ(dialog.MachineBox()->checkState(), Qt::Checked);
        EXPECT_EQ(dialog.NotesPage()->List()->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.MarksPage()->List()->RowCount(), 2);
        // The members of the first group, with paths that start below the machine: one point lies
        // in "Drive end", the other directly in the machine.
        EXPECT_EQ(dialog.GroupsPage()->Members()->text(), "Drive end\\Bearing 1\nBearing 2\n");
        Render(dialog, "machine");
    }
    {
        CTreeDlg dialog(nullptr, db.get(), {point});
        Show(dialog);
        // A point has just the placement tab of its own kind.
        EXPECT_EQ(dialog.TabCaptions(), (QStringList{"3D", "Speed", "Notes", "Bearings", "Labels", "Bands"}));
        EXPECT_FALSE(dialog.MachineBox()->isEnabled());
        EXPECT_TRUE(dialog.Radio(2)->isChecked());
        // "Drive end" has no speed of its own, so the search goes past it up to the machine.
        EXPECT_TRUE(dialog.SpeedPage()->InheritedCell().endsWith("Speed Inherited From: Plant\\Pump"));
        Render(dialog, "point3d");
    }
    {
        CTreeDlg dialog(nullptr, db.get(), {pump, point, hall});
        Show(dialog);
        // The three names differ, and "---" stands for that. The speed cell below does the same.
        EXPECT_EQ(dialog.NameEdit()->text(), "---");
        // Notes, labels, bands and point groups belong to one branch, so their tabs are missing
        // here.
        EXPECT_EQ(dialog.TabCaptions(), (QStringList{"1D", "2D", "3D", "Speed", "Bearings"}));
        // The selection holds one machine and one point among three branches, so both boxes are in
        // between.
        EXPECT_EQ(dialog.MachineBox()->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dialog.PointBox()->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dialog.SpeedPage()->SpeedCell(), "---");
        Render(dialog, "mixed");
    }
}

// Return has two meanings on this page: inside a cell it ends the editor, and on the list it runs
// the dialog's OK. The test needs both, one after the other.
TEST_F(TreeDlgWidgetTest, EnterOnTheSpeedPageRunsTheWholeOk)
{
    CTreeDlg dialog(nullptr, db.get(), {point2});
    Show(dialog);
    dialog.Tabs()->SelectPage("Speed");
    CPropLB* list = dialog.SpeedPage()->List();
    // The click opens the cell's editor, which takes the focus. That is how the next line gets
    // hold of it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(1, 1).center());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, "2");
    QTest::keyClick(edit, Qt::Key_Return); // ends the cell's editor
    QCoreApplication::sendPostedEvents();
    // A widget released with deleteLater goes away only when its DeferredDelete event is
    // delivered, and a plain sendPostedEvents outside an event loop may leave it waiting. The old
    // editor must be gone before the next key.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first Return must not have closed the dialog.
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Spoils the value in memory, so the 2.0 checked below can come only from the row.
    point2->Speed_Factor = 1.0;
    ASSERT_TRUE(db->RereadTreeItem(point2));
    EXPECT_DOUBLE_EQ(point2->Speed_Factor, 2.0);
    EXPECT_EQ(CTreeDlg::GetTreeDlgLastTab(), "Speed");

    // The next dialog opens on that tab.
    CTreeDlg next(nullptr, db.get(), {hall});
    // The second dialog is for another branch: the last tab is remembered for the dialog as such.
    EXPECT_EQ(next.Tabs()->GetCurrentPageName(), "Speed");
}

// The machine box is followed in both directions on a free branch, and then refused where a
// machine is already above.
TEST_F(TreeDlgWidgetTest, MachineBoxChangesTheTabsAndIconAndRefusalsExplain)
{
    Messages messages;
    CTreeDlg dialog(nullptr, db.get(), {hall});
    Show(dialog);
    EXPECT_FALSE(dialog.TabCaptions().contains("Point Groups"));
    ASSERT_TRUE(dialog.MachineBox()->isEnabled());
    ASSERT_TRUE(dialog.MachineBox()->isVisible());
    Click(dialog.MachineBox());
    EXPECT_EQ(dialog.MachineBox()->checkState(), Qt::Checked);
    // Becoming a machine also switches the running box on.
    EXPECT_EQ(dialog.RunningBox()->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog.TabCaptions().contains("Point Groups"));
    EXPECT_EQ(dialog.Kinds().IconId(), machineIcon); // the library's default machine icon
    // A second click must take everything back without a message.
    Click(dialog.MachineBox());
    EXPECT_EQ(dialog.MachineBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dialog.TabCaptions().contains("Point Groups"));
    EXPECT_TRUE(messages.shown.isEmpty());

    // "Hall" alone could become a machine, but "Drive end" lies inside Pump. One such branch is
    // enough to refuse the whole selection.
    CTreeDlg below(nullptr, db.get(), {hall, drive});
    Show(below);
    Click(below.MachineBox());
    // Stops the test if there is no message, as the next line reads the first one.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith("Info: The Machine was already defined : Plant\\Pump\n"));
    EXPECT_EQ(below.MachineBox()->checkState(), Qt::Unchecked);
}

// Two reasons for OK to fail, a blank name and missing rights. In both cases the dialog stays open
// for the user to go on.
TEST_F(TreeDlgWidgetTest, RefusedRightOrBlankNameKeepTheDialogOpenAndWriteNothing)
{
    Messages messages;
    {
        CTreeDlg dialog(nullptr, db.get(), {hall});
        Show(dialog);
        // Blanks alone count as no name.
        dialog.NameEdit()->setText("   ");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.shown, QStringList{"Error: Tree item must have a name!"});
        // The focus moves to the field that has to be corrected.
        EXPECT_TRUE(dialog.NameEdit()->hasFocus());
    }
    messages.shown.clear();
    // Switches accounts on for the rest of the test, over the fixture's own store. From here on OK
    // lacks the right to write.
    accountstest::ScopedAccountStore locked(accountstest::ScopedAccountStore::Mode::AccountsOn);
    CTreeDlg dialog(nullptr, db.get(), {pump});
    Show(dialog);
    dialog.NameEdit()->setText("Renamed");
    // Answers yes, so the group is deleted on the page without a box that waits.
    TreeDlgPrompts::SetQuestion([](QWidget*, const QString&, const QString&) { return true; });
    dialog.Tabs()->SelectPage("Point Groups");
    dialog.GroupsPage()->OnDelete();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.shown, QStringList{"Warning: Access denied! Insufficient access rights."});
    // The name and both groups in memory are untouched: the dialog works on its own copies until
    // OK is allowed to write.
    EXPECT_EQ(pump->Name, "Pump");
    EXPECT_EQ(pump->Groups->GroupVect.GetCount(), 2);
    dialog.reject();
}

// Deletes labels and notes on their pages, then cancels. There is one question for each deletion,
// however many rows are selected, and the rows in the store stay.
TEST_F(TreeDlgWidgetTest, PagesAskOnceBeforeDeletingAndCancelKeepsTheStore)
{
    QStringList asked;
    // The hook counts the questions as well as answering them, through a reference to the list
    // above.
    TreeDlgPrompts::SetQuestion([&asked](QWidget*, const QString& caption, const QString& text) {
        asked << caption + ": " + text;
        return true;
    });
    CTreeDlg dialog(nullptr, db.get(), {pump});
    Show(dialog);
    dialog.Tabs()->SelectPage("Labels");
    TreeMarksDlg* marks = dialog.MarksPage();
    marks->List()->selectAll();
    marks->OnDelete();
    EXPECT_EQ(marks->List()->RowCount(), 0);
    dialog.Tabs()->SelectPage("Notes");
    dialog.NotesPage()->List()->selectAll();
    dialog.NotesPage()->OnDelete();
    EXPECT_EQ(dialog.NotesPage()->List()->topLevelItemCount(), 0);
    // Two labels were removed and one question was asked for them.
    EXPECT_EQ(asked, (QStringList{"Confirm: Remove label?", "Delete: Delete the note?"}));
    EXPECT_EQ(dialog.NotesPage()->OnCommand(33020), true); // nothing selected: asks nothing
    EXPECT_EQ(asked.size(), 2);
    // False tells the caller that this page doesn't handle the command. The true above was
    // returned even though there was nothing to do.
    EXPECT_FALSE(dialog.NotesPage()->OnCommand(32776));
    dialog.reject();

    std::vector<TreeMarkRec> stored;
    // Read from the database, since the lists on the pages are empty by now.
    ASSERT_TRUE(db->ReadTreeMarks(pump, stored));
    EXPECT_EQ(stored.size(), 2u);
    std::vector<NoteRec> notes;
    ASSERT_TRUE(db->ReadTreeNotes(pump, notes));
    EXPECT_EQ(notes.size(), 1u);
}

// Adds a label and a note, confirms the notes and presses OK. Both lists must arrive in the
// database together with what was there before.
TEST_F(TreeDlgWidgetTest, NotesAndLabelsAddedOnThePagesAreWrittenOnOk)
{
    // The name comes in with a suggestion and goes out through the same reference. Returning true
    // means that the user accepted it.
    TreeDlgPrompts::SetAskName([](QWidget*, const QString& caption, const QString&, QString& name) {
        EXPECT_EQ(caption, "Add Label");
        EXPECT_EQ(name, "Label");
        name = "Shaft 2x";
        return true;
    });
    TreeDlgPrompts::SetEditNote([](QWidget*, NoteRec& note) {
        note.Text = "Checked the guard";
        return true;
    });
    CTreeDlg dialog(nullptr, db.get(), {pump});
    Show(dialog);
    dialog.Tabs()->SelectPage("Labels");
    // The list shows one group of labels at a time. The two from SetUp are in another group, so
    // after adding there is a single row.
    dialog.MarksPage()->GroupCombo()->setCurrentIndex(1);
    dialog.MarksPage()->OnAdd();
    EXPECT_EQ(dialog.MarksPage()->List()->RowCount(), 1);
    // The Notes tab isn't in front here: the page's command works without it.
    dialog.NotesPage()->OnAdd();
    EXPECT_EQ(dialog.NotesPage()->List()->topLevelItemCount(), 2);
    dialog.NotesPage()->List()->selectAll();
    // Confirms each selected note, the stored one and the new one.
    ASSERT_TRUE(dialog.NotesPage()->OnCommand(33048)); // Confirm
    for (const NoteRec& n : dialog.NotesPage()->Model().Notes())
        EXPECT_EQ(n.Confirm, 1);
    dialog.Tabs()->SelectPage("Labels");
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(dir) + "/treedlg_machine_gear_labels.png");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<TreeMarkRec> stored;
    ASSERT_TRUE(db->ReadTreeMarks(pump, stored));
    // The two labels of SetUp and the new one: OK also keeps the group that wasn't on view.
    ASSERT_EQ(stored.size(), 3u);
    std::vector<NoteRec> notes;
    ASSERT_TRUE(db->ReadTreeNotes(pump, notes));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].Confirm, 1);
}

// A point shows the machine's bands next to its own, but can change only its own. A band whose
// minimum is above its maximum holds OK back.
TEST_F(TreeDlgWidgetTest, BandsPageShowsInheritedBandsAndBlocksOkOnInvalidOnes)
{
    Messages messages;
    BandList machineBands;
    auto band = std::make_unique<BandXml>();
    band->guid = "g-1x";
    band->name = "1x";
    band->min = 0.8;
    band->max = 1.2;
    band->unit = 5;
    band->detectTp = 1;
    machineBands.push_back(std::move(band));
    pump->SetBands(machineBands);
    // The band is given to the machine, so the point can get it by inheritance alone.
    ASSERT_TRUE(pump->SaveToDb());
    TreeDlgPrompts::SetAskName([](QWidget*, const QString& caption, const QString&, QString& name) {
        EXPECT_EQ(caption, "Add Band");
        EXPECT_EQ(name, "Band");
        name = "Bearing tones";
        return true;
    });
    CTreeDlg dialog(nullptr, db.get(), {point});
    Show(dialog);
    dialog.Tabs()->SelectPage("Bands");
    TreeBands* bands = dialog.BandsPage();
    ASSERT_NE(bands, nullptr);
    ASSERT_EQ(bands->Grid()->RowCount(), 1);
    // The inherited band is listed, but it can't be deleted from here.
    EXPECT_FALSE(bands->DeleteButton()->isEnabled());
    bands->OnAdd();
    ASSERT_EQ(bands->Grid()->RowCount(), 2);
    EXPECT_EQ(bands->Model().Rows()[1].name, "Bearing tones");
    EXPECT_TRUE(bands->DeleteButton()->isEnabled()); // the new row is selected
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(dir) + "/treedlg_point3d_Bands_filled.png");

    // The cast is unchecked: cell 2 has to be the number cell with the minimum. The value is set
    // directly, without an editor, and OK must still see it.
    static_cast<CEditDblProperty*>(bands->Grid()->RowAt(1)->CellAt(2))->value = 500; // min above max
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.shown, QStringList{"Warning: Bearing tones - minimum is higher than maximum\n"});
    // 50 is below the new band's maximum where 500 was above it, so the same dialog can now be
    // accepted.
    static_cast<CEditDblProperty*>(bands->Grid()->RowAt(1)->CellAt(2))->value = 50;
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    BandList own;
    point->GetBands(own, true);
    // One band, not two: the inherited "1x" was shown but must not be copied to the point.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->name, "Bearing tones");
    EXPECT_EQ(own[0]->min, 50.0);
}
