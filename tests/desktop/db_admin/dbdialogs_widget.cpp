/*
 * Drives database dialogs with real key presses and clicks, then reads the outcome back once they
 * have closed. exec blocks in its own event loop, so a test queues a zero-delay timer first; its
 * lambda runs inside that loop, works the widgets and calls accept, which lets exec return. Many
 * widgets are found by type and position, so adding or reordering children in a dialog shifts the
 * indexes used here.
 */
#include "DbDialogTest.h"
#include "support/DbTestSupport.h"

#include "db_admin/DbAdminTexts.h"
#include "db_admin/DbDialogs.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Saves a picture of the dialog when PVX_RENDER_DIR names a folder.
void Render(QWidget& widget, const char* name)
{
    const QByteArray folder = qgetenv("PVX_RENDER_DIR");
    // An unset variable and an empty one both give an empty array, so a normal run writes no
    // picture.
    if (folder.isEmpty())
        return;
    widget.adjustSize();
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

template <class T>
T* Child(QWidget& parent, int index = 0)
{
    // The search goes through the whole subtree in object tree order, so index 1 is the second T
    // at any depth; an index past the end gives null.
    const QList<T*> all = parent.findChildren<T*>();
    return index < all.size() ? all[index] : nullptr;
}

// The dialogs here start without the database folder made.
class DbDialogWidgets : public dbdialogtest::Folders
{
protected:
    DbDialogWidgets() : Folders(false) {}
};

TEST_F(DbDialogWidgets, NewSQLiteTypingANameFollowsIntoThePathAndOkCloses)
{
    CNewDbSQLiteDlg dialog;
    QTimer::singleShot(0, &dialog, [&] {
        QLineEdit* name = Child<QLineEdit>(dialog, 0);
        ASSERT_TRUE(name);
        // With the proposed name selected, the first key replaces it, so the path ends in Plant1
        // alone.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Plant1"));
        Render(dialog, "new_sqlite_dialog");
        EXPECT_EQ(Child<QLineEdit>(dialog, 1)->text(), GetDbFolder() + QStringLiteral("/Plant1.wqd"));
        EXPECT_FALSE(Child<QLineEdit>(dialog, 1)->isEnabled());
        QTest::mouseClick(Child<QRadioButton>(dialog, 1), Qt::LeftButton);
        EXPECT_TRUE(Child<QLineEdit>(dialog, 1)->isEnabled());
        dialog.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetName(), QStringLiteral("Plant1"));
    EXPECT_TRUE(dialog.GetPath().endsWith(QStringLiteral("/Plant1.wqd")));
}

TEST_F(DbDialogWidgets, AddSQLiteEndsWithZeroWhenNoFileIsChosen)
{
    // No timer is queued here: an empty pick has to make exec return 0 by itself, without waiting
    // for a user.
    AddDbSQLiteDlg cancelled([](QWidget*, const QString&) { return QString(); });
    EXPECT_EQ(cancelled.exec(), 0);

    AddDbSQLiteDlg dialog([](QWidget*, const QString&) { return QStringLiteral("/data/Plant.wqd"); });
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(Child<QLineEdit>(dialog, 0)->text(), QStringLiteral("Plant"));
        Render(dialog, "add_sqlite_dialog");
        dialog.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetPath(), QStringLiteral("/data/Plant.wqd"));
}

TEST_F(DbDialogWidgets, ServerDialogTrustedDisablesCredentials)
{
    CNewDbMsSqlDlg dialog(QStringLiteral("MySQL ODBC 5.3 Unicode Driver"), QStringLiteral("Online [MySQL]"), true);
    QTimer::singleShot(0, &dialog, [&] {
        auto* user = dialog.findChild<QLineEdit*>(QStringLiteral("user"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("database")), QStringLiteral("Plant"));
        QTest::keyClicks(Child<QComboBox>(dialog)->lineEdit(), QStringLiteral("db.example:3307"));
        QTest::keyClicks(user, QStringLiteral("user"));
        QTest::keyClicks(password, QStringLiteral("secret"));
        Render(dialog, "server_dialog");
        auto* trusted = dialog.findChild<QCheckBox*>(QStringLiteral("trusted"));
        // mouseClick aims at the widget's centre by default, which can lie beyond the label; x = 6
        // at half height hits the indicator.
        QTest::mouseClick(trusted, Qt::LeftButton, {}, QPoint(6, trusted->height() / 2));
        EXPECT_FALSE(user->isEnabled());
        EXPECT_FALSE(password->isEnabled());
        dialog.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().database, QStringLiteral("Plant"));
    EXPECT_EQ(dialog.Model().server, QStringLiteral("db.example:3307"));
    EXPECT_TRUE(dialog.Model().trusted);
    EXPECT_TRUE(dialog.Model().online);
}

TEST_F(DbDialogWidgets, VacuumModeShowsTheCurrentModeAndChangesIt)
{
    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("V"), &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath(QStringLiteral("v.wqd"))));
    // The starting mode is read from the database, not assumed; its number doubles as the index of
    // the radio button, so button 2 must end as mode 2.
    const int start = db.GetAutoVacuum();
    VacuumModeDlg dialog(&db);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(Child<QRadioButton>(dialog, start)->isChecked());
        Render(dialog, "vacuum_mode_dialog");
        QTest::mouseClick(Child<QRadioButton>(dialog, 2), Qt::LeftButton);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(db.GetAutoVacuum(), 2);

    // Built on a null database, the dialog must offer no choice.
    VacuumModeDlg none(nullptr);
    EXPECT_FALSE(Child<QRadioButton>(none, 0)->isEnabled());
}

} // namespace
