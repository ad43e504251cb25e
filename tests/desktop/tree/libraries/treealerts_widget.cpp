// The severity-level dialog and its add/edit dialog as windows, with pictures
// of both for a look.

#include "tree/libraries/TreeAlertsDlg.h"

#include "tree/libraries/StrAlertsDlg.h"

#include "desktop/tree/PlantFixture.h"

#include "app/controls/OneValueDialogs.h"
#include "graph/DrawPrimitives.h"
#include "graph_widgets/ColorButtonPicker.h"
#include "model/LimitsPack.h"
#include "settings/StrCommon.h"
#include "support/AccountsTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <deque>

namespace {

// Empty when the variable is not set, which means that no pictures are wanted.
QString RenderDir()
{
    return QString::fromLocal8Bit(qgetenv("PVX_RENDER_DIR"));
}

class AlertsDlgWidget : public PlantFixture
{
protected:
    void SetUp() override
    {
        // The base fixture provides the db in which the four default levels are then created.
        PlantFixture::SetUp();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        });
        // Each add/edit dialog takes the next scripted name and colour; an
        // empty script cancels it.
        CTreeAlertsDlg::SetAddDialogRunner([this](CTreeAlertAdd& dialog) {
            // Records the name that each dialog showed when it opened, before the script replaces
            // it.
            opened << dialog.NameEdit()->text();
            if (names.empty()) {
                dialog.reject();
                return;
            }
            dialog.NameEdit()->setText(names.front());
            names.pop_front();
            // The colour is stored as a COLORREF with red in the lowest byte, so 10, 20, 30
            // becomes 0x1E140A, or 1971210 in the file.
            dialog.ColorButton()->SetColor(QColor(10, 20, 30));
            dialog.accept();
        });
    }
    void TearDown() override
    {
        // The runner and the message hook capture this and would outlive the fixture if they were
        // not reset.
        CTreeAlertsDlg::SetAddDialogRunner({});
        SetDialogMessageHook({});
        PlantFixture::TearDown();
    }
    // Same order as the flags of the list's button states: Add, Edit, Delete, Up, Down.
    std::vector<bool> Buttons(const CTreeAlertsDlg& dlg) const
    {
        return {dlg.AddButton()->isEnabled(), dlg.EditButton()->isEnabled(), dlg.DeleteButton()->isEnabled(),
                dlg.UpButton()->isEnabled(), dlg.DownButton()->isEnabled()};
    }
    // Replaces the selection instead of adding to it. The rows must exist, because topLevelItem
    // returns null for any other index.
    void Select(CTreeAlertsDlg& dlg, std::vector<int> rows)
    {
        dlg.ListCtrl()->clearSelection();
        for (int row : rows)
            dlg.ListCtrl()->topLevelItem(row)->setSelected(true);
    }
    // Joins the rank column and the name column, for example "2 Warning".
    QStringList Names(const CTreeAlertsDlg& dlg) const
    {
        QStringList out;
        for (int i = 0; i < dlg.ListCtrl()->topLevelItemCount(); ++i)
            out << dlg.ListCtrl()->topLevelItem(i)->text(0) + " " + dlg.ListCtrl()->topLevelItem(i)->text(1);
        return out;
    }
    QStringList FileLevels() const
    {
        return dbtest::Query(path, "SELECT Name, Severity, Color FROM Tbl_Severity ORDER BY Severity");
    }

    // As a member it is in place before SetUp runs and lasts for the whole test. In its default
    // mode the dialog may write.
    accountstest::ScopedAccountStore accounts;
    QStringList messages;
    QStringList opened;
    std::deque<QString> names;
};

} // namespace

TEST_F(AlertsDlgWidget, ButtonsFollowTheSelectionAfterOpening)
{
    CTreeAlertsDlg dlg(nullptr, db.get());
    EXPECT_EQ(Names(dlg), (QStringList{"1 Ok", "2 Warning", "3 Alert", "4 Danger"}));
    EXPECT_EQ(dlg.SelectedRows(), (std::vector<int>{0}));
    // Only Add, although row 0 is selected; selecting it again enables Edit.
    EXPECT_EQ(Buttons(dlg), (std::vector<bool>{true, false, false, false, false}));
    Select(dlg, {0});
    EXPECT_EQ(Buttons(dlg), (std::vector<bool>{true, true, false, false, false}));
    // The first selected row decides: row 1 of 4 allows Delete and Down but not Up, even though
    // the last row is selected too.
    Select(dlg, {1, 3});
    EXPECT_EQ(Buttons(dlg), (std::vector<bool>{true, true, true, false, true}));
    Select(dlg, {3});
    EXPECT_EQ(Buttons(dlg), (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(AlertsDlgWidget, AddEditMoveAndOk)
{
    CTreeAlertsDlg dlg(nullptr, db.get());
    // The add below inserts after this row, so the new level becomes row 2 and is selected.
    Select(dlg, {1});
    names = {QString(33, 'N')};
    dlg.OnAdd();
    // A name of 33 characters is stored as its first 32 after the warning.
    EXPECT_EQ(messages, QStringList{g_strCommon.Warning + ": " +
                                    FormatPrintf(g_strAlertsDlg.nameMaxLenErrText, {32})});
    EXPECT_EQ(dlg.SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(dlg.List().Levels()[2].Name, QString(32, 'N'));
    EXPECT_EQ(dlg.List().Levels()[2].Color, 0x1E140A);

    names = {"Caution"};
    // Works on row 2, which the add left selected.
    dlg.OnEdit();
    // The edit dialog opened with the shortened name, not with the 33 characters typed before.
    EXPECT_EQ(opened.back(), QString(32, 'N'));
    EXPECT_EQ(dlg.List().Levels()[2].Name, "Caution");

    // A cancelled add changes nothing and selects the row it was opened on.
    Select(dlg, {4});
    // Both scripted names have been used by now, so the runner rejects this dialog.
    dlg.OnAdd();
    EXPECT_EQ(dlg.List().Count(), 5);
    EXPECT_EQ(dlg.SelectedRows(), (std::vector<int>{4}));

    Select(dlg, {2});
    dlg.OnUp();
    // The first column is renumbered after the move, so the ranks still run from 1 to 5.
    EXPECT_EQ(Names(dlg), (QStringList{"1 Ok", "2 Caution", "3 Warning", "4 Alert", "5 Danger"}));
    EXPECT_EQ(dlg.SelectedRows(), (std::vector<int>{1}));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Colours are read as decimal numbers: 39168 is 0x009900, a green, and 255 is pure red, as red
    // is the lowest byte.
    EXPECT_EQ(FileLevels(), (QStringList{"Ok|1|39168", "Caution|2|1971210", "Warning|3|61695", "Alert|4|39423",
                                         "Danger|5|255"}));
}

TEST_F(AlertsDlgWidget, EmptyNameKeepsTheAddDialogOpen)
{
    CTreeAlertsList list(db->Severities);
    // Built directly and not through the list dialog, so the scripted runner does not fill in a
    // name and the field is still empty at OK.
    CTreeAlertAdd add(nullptr, &list, 3, false);
    add.accept();
    EXPECT_EQ(messages, QStringList{g_strCommon.Warning + ": " + g_strAlertsDlg.nameErrText});
    // Still the initial result, so the dialog was not finished, and the list below has gained no
    // level.
    EXPECT_EQ(add.result(), 0);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(ColorToRef(add.ColorButton()->GetColor()), COLORREF(CTreeAlertsList::kNewLevelColor));
}

TEST_F(AlertsDlgWidget, CancelAfterMovesLeavesTheFileAlone)
{
    const QStringList before = FileLevels();
    CTreeAlertsDlg dlg(nullptr, db.get());
    Select(dlg, {3});
    dlg.OnUp();
    Select(dlg, {0, 1, 2, 3});
    dlg.OnDelete();
    // The first level cannot be deleted, so one row is left of the four. The other three go
    // because no pack uses them.
    EXPECT_EQ(dlg.List().Count(), 1);
    dlg.reject();
    EXPECT_EQ(FileLevels(), before);
}

TEST_F(AlertsDlgWidget, OkWithoutTheRightWritesNothingAndStays)
{
    // A second account store with accounts switched on takes the write right away for the length
    // of this test.
    accountstest::ScopedAccountStore locked(accountstest::ScopedAccountStore::Mode::AccountsOn);
    const QStringList before = FileLevels();
    CTreeAlertsDlg dlg(nullptr, db.get());
    Select(dlg, {2});
    // Gives the dialog a pending change, so that the unchanged file proves the refusal.
    dlg.OnDelete();
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(FileLevels(), before);
    EXPECT_EQ(messages, QStringList{g_strCommon.Warning + ": " + g_strCommon.msgNoPremision});
    // Cleared so that the next check sees just the message of the call below.
    messages.clear();
    // The entry function refuses as well, with the same warning and a false result.
    EXPECT_FALSE(RunTreeAlertsDialog(nullptr, db.get()));
    EXPECT_EQ(messages, QStringList{g_strCommon.Warning + ": " + g_strCommon.msgNoPremision});
}

TEST_F(AlertsDlgWidget, Pictures)
{
    const QString folder = RenderDir();
    // Without a folder the test returns early and counts as passed.
    if (folder.isEmpty())
        return;
    CTreeAlertsDlg dlg(nullptr, db.get());
    names = {"Critical"};
    dlg.OnAdd();
    dlg.show();
    Select(dlg, {2});
    // The events must be handled before grab(), so that the picture shows the window laid out with
    // its new selection.
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(folder + "/alerts_dialog.png"));
    // Opened on row 2 for editing, so the picture shows a filled name field.
    CTreeAlertAdd add(&dlg, &dlg.List(), 2, true);
    add.show();
    QApplication::processEvents();
    EXPECT_TRUE(add.grab().save(folder + "/alerts_add_edit.png"));
}
