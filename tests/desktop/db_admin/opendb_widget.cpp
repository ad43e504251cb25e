/*
 * Drives the real open-database dialog through its widgets, found by object name, with SQLite
 * files in a temporary folder as its list. The fixture sets up the registry and a window host that
 * the dialog class shares statically, and AddDb supplies both the file and its registered object.
 * The test then selects rows and sends key presses, checking the list, the registry and the files
 * on disk after them.
 */
#include "support/AccountsTestSupport.h"
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/OpenDbDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Saves a picture of the dialog when PVX_RENDER_DIR names a folder.
void Render(QWidget& widget, const char* name)
{
    // An unset variable and an empty one both give an empty array, so ordinary runs write no
    // picture.
    const QByteArray folder = qgetenv("PVX_RENDER_DIR");
    if (folder.isEmpty())
        return;
    // The size is settled first, because grab() pictures the widget at its current size.
    widget.adjustSize();
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Stands in for the main frame: no window is ever found open, creating one succeeds, and the child
// count stays at zero.
class NoWindows : public IDbWindowHost
{
public:
    bool ActivateDbWindow(I_Db*) override { return false; }
    bool CreateDbWindow(I_Db*, bool) override { return true; }
    int GetMdiChildCount() override { return 0; }
};

class OpenDbDlgWidget : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        InitDbRegistry();
        GetDbBackendList();
        COpenDbDlg::SetWindowHost(&host);
    }
    void TearDown() override
    {
        // The static host pointer is cleared while the host member still exists, so it does not
        // outlive the fixture.
        COpenDbDlg::SetWindowHost(nullptr);
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }
    // Creates a real database file named after the entry, then registers an object pointing at it.
    // The caller gets a plain pointer for use while the entry stays registered.
    DB_SQLite* AddDb(const QString& name)
    {
        const QString file = tmp.path() + "/" + name + ".wqd";
        MakeCurrentDb(file, name);
        auto* db = new DB_SQLite(name, GetDbErrorSink());
        db->SetDbFilePath(file);
        db->WriteIniString(QStringLiteral("Type"), QStringLiteral("SQLite"));
        RegisterDb(db);
        return db;
    }
    accountstest::ScopedAccountStore accounts;
    NoWindows host;
};

TEST_F(OpenDbDlgWidget, ListShowsTheRegistryAndKeysRemoveOrDelete)
{
    AddDb("Compressor station");
    DB_SQLite* pumps = AddDb("Pumps");
    DB_SQLite* fans = AddDb("Cooling fans");
    {
        // Appends 3 * 1048576 = 3145728 zero bytes, so that row 2 must show 3 in its size column.
        // The inner block closes the file, and so flushes it, before the dialog looks at it.
        QFile file(fans->GetDbFilePath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(3 * 1048576, '\0'));
    }
    // The default is chosen before the dialog is built; its row must then carry the star, the red
    // name and the initial selection.
    SetDefaultDb(pumps);

    COpenDbDlg dialog;
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>("list");
    ASSERT_TRUE(list);
    // Rows follow the order of registration: 0 is Compressor station, 1 is Pumps, 2 is Cooling
    // fans.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("*"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Pumps"));
    EXPECT_EQ(list->topLevelItem(1)->foreground(1).color(), QColor(255, 0, 0));
    EXPECT_EQ(list->topLevelItem(0)->foreground(1).color(), QColor(0, 0, 0));
    EXPECT_EQ(list->topLevelItem(2)->text(3), QStringLiteral("3"));
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_EQ(dialog.findChild<QLabel*>("status")->text(), pumps->GetDbFilePath());
    Render(dialog, "open_db_dialog");

    // Two rows: no default, no shrink, no status.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(dialog.findChild<QPushButton*>("setDefault")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("shrink")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>("status")->text(), QString());

    // Delete only takes the row out of the list; Shift+Delete deletes the file.
    const QString pumpsFile = pumps->GetDbFilePath();
    const QString fansFile = fans->GetDbFilePath();
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(FindRegisteredDb("Pumps"));
    EXPECT_TRUE(QFileInfo::exists(pumpsFile));

    list->clearSelection();
    // With Pumps gone, Cooling fans has moved up from row 2 to row 1.
    list->topLevelItem(1)->setSelected(true);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_FALSE(FindRegisteredDb("Cooling fans"));
    EXPECT_FALSE(QFileInfo::exists(fansFile));
    // Each of the two key presses asks one question, including the plain Delete that leaves the
    // file alone.
    EXPECT_EQ(prompts.questions.size(), 2u);
}

} // namespace
