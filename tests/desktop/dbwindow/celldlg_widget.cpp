// The database window opens the data-cell dialog for the tree's Properties command
// and for new cells, on the generated sample database.

#include "SampleDbKit.h"
#include "support/DbTestSupport.h"

#include "dbwindow/DBChild.h"
#include "dbwindow/DbCommands.h"
#include "app/controls/MyTabCtrl.h"
#include "celldlg/DataCellDlg.h"
#include "model/DataCell.h"
#include "settings/EnumTexts.h"
#include "support/AccountsTestSupport.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace {

using dbwindowtest::FindItem;

// What the modal dialog showed when it came up; the dialog is then cancelled.
struct SeenDialog
{
    // Stays false when no data-cell dialog came up, so the tests assert it before they trust the
    // other fields.
    bool shown = false;
    QString caption;
    QString name;
    QStringList pages;
    // Starts true, so a closed template list can only be reported by the dialog itself.
    bool comboEnabled = true;
};

// Must be called before the command that opens the dialog, because that command does not return
// until the dialog closes. The zero timer fires inside the dialog's own event loop. seen is
// captured by reference and has to outlive the timer; picture is copied.
void CatchDialog(SeenDialog& seen, const QString& picture)
{
    QTimer::singleShot(0, [&seen, picture] {
        auto* dlg = qobject_cast<CDataCellDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        seen.shown = true;
        seen.caption = dlg->windowTitle();
        seen.name = dlg->GetCells().empty() ? QString() : dlg->GetCells().front()->Name;
        seen.comboEnabled = dlg->TemplateCombo()->isEnabled();
        for (int i = 0; i < dlg->GetTabCtrl()->TabBar()->count(); ++i)
            seen.pages << dlg->GetTabCtrl()->TabBar()->tabText(i);
        // Taken before reject, while the dialog is still on screen.
        if (!picture.isEmpty())
            dlg->grab().save(picture);
        // Ends the modal loop, which lets the OnCommand call that opened the dialog return to the
        // test.
        dlg->reject();
    });
}

class SampleCellDialog : public dbwindowtest::SampleDbTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(dbwindowtest::SampleDbTest::SetUp());
    }
    // Gives an empty path when the environment variable is unset or empty, and CatchDialog then
    // saves no picture.
    QString Picture(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
        return dir.isEmpty() ? QString() : dir + "/" + name;
    }

    accountstest::ScopedAccountStore accounts;
};

TEST_F(SampleCellDialog, PropertiesOfAStoredSpectrumOpenTheCellDialog)
{
    CDBChild window(db.get());
    window.resize(1200, 800);
    window.show();
    window.OnOpened();
    I_DB_TreeItem* cell = FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE", "Velocity spectrum"});
    ASSERT_NE(cell, nullptr);
    window.GetTree()->GoToItem(cell);
    QCoreApplication::processEvents();

    SeenDialog seen;
    // Armed only after processEvents above; otherwise the timer could fire there, before any
    // dialog exists.
    CatchDialog(seen, Picture("celldlg_sample_spectrum.png"));
    EXPECT_TRUE(window.OnCommand(DbCmd::Properties));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, GetDataTypeName(DCK_Spec) + " Data Cell");
    EXPECT_EQ(seen.name, "Velocity spectrum");
    EXPECT_FALSE(seen.pages.isEmpty());
    // Stored spectra: the template list stays closed.
    EXPECT_FALSE(seen.comboEnabled);
    // The dialog was cancelled, so the stored cell must still carry its old name.
    EXPECT_EQ(cell->GetName(), "Velocity spectrum");
}

TEST_F(SampleCellDialog, AddingACellShowsTheDialogAndCancelAddsNothing)
{
    CDBChild window(db.get());
    window.resize(1200, 800);
    window.show();
    window.OnOpened();
    I_DB_TreeItem* point = FindItem(db->TreeRoot.Get(), {"North Plant", "Pump P-101", "Motor DE"});
    ASSERT_NE(point, nullptr);
    window.GetTree()->GoToItem(point);
    QCoreApplication::processEvents();
    const size_t before = point->GetChildren().size();

    // The command id is looked up by the kind of cell it makes, so the test does not depend on the
    // number; 0 means that no entry matched.
    int command = 0;
    for (const auto& [id, text] : DbCommands::FillAddCellCommandList())
        if (DbCommands::KindOfAddCellCommand(id) == DCK_Wideband)
            command = id;
    ASSERT_NE(command, 0);
    SeenDialog seen;
    CatchDialog(seen, QString());
    window.OnCommand(command);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, GetDataTypeName(DCK_Wideband) + " Data Cell");
    EXPECT_TRUE(seen.comboEnabled);
    // Cancelling must not leave behind the new cell that the dialog was showing.
    EXPECT_EQ(point->GetChildren().size(), before);
}

} // namespace
