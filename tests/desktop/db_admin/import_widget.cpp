/*
 * Runs the two import dialogs as real widgets, with the file pickers and the server listing
 * replaced by lambdas that hand out prepared answers and record how they were used. The dialogs
 * are shown, not executed, so the tests call accept directly and then read the result and the
 * getters. An accept that is refused opens a modal message box and blocks; a repeating timer
 * inside BoxOf closes it and keeps its text.
 */
#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db_admin/ImportDbDlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

void Render(QWidget& widget, const char* name)
{
    const QByteArray folder = qgetenv("PVX_RENDER_DIR");
    if (folder.isEmpty())
        return;
    widget.adjustSize();
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Answers the file pickers in turn, recording their titles, filters and start files.
struct Picks
{
    QStringList answers;
    QStringList asked;
    QStringList starts;
    // The lambda captures this, so a Picks must outlive the dialog it serves; declaring it before
    // the dialog ensures that.
    ImportFileChooser Chooser()
    {
        return [this](QWidget*, const QString& title, const QString& filter, const QString& start) {
            asked << title + " | " + filter;
            starts << start;
            // Running out of answers acts like a cancelled picker.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

// Runs action, closing the message box it opens with Return; the box's text.
QString BoxOf(const std::function<void()>& action)
{
    QString text;
    // action blocks while its box is open, so the timer has to be started before it; its ticks
    // then arrive in the box's own event loop. It repeats because the box may not be up at the
    // first tick, and it stops when it goes out of scope. If no box appears, the text stays empty.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->windowTitle() + ": " + box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    timer.start();
    action();
    return text;
}

TEST(ImportDialogsWidget, AccessDialogTakesPickedAndTypedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plant = dir.filePath("Plant.mdb"), srv = dir.filePath("pvx2010_srv_en.mdb");
    for (const QString& path : {plant, srv}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Picks picks;
    // The last answer is a cancel, used by the second click on browseService.
    picks.answers = {plant, srv, ""};
    ImportDbDlg dialog(picks.Chooser());
    dialog.show();
    auto* database = dialog.findChild<QLineEdit*>("database");
    auto* service = dialog.findChild<QLineEdit*>("service");

    // A typed path of no file is said; the dialog stays with the text.
    QTest::keyClicks(database, "/typed/Plant.mdb");
    EXPECT_EQ(BoxOf([&] { dialog.accept(); }), QStringLiteral("Error: Database File: the file does not exist: /typed/Plant.mdb"));
    EXPECT_TRUE(dialog.isVisible());
    // accept must not have set the result, or a caller would go on to import a missing file.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(database->text(), QStringLiteral("/typed/Plant.mdb"));

    QTest::mouseClick(dialog.findChild<QPushButton*>("browseDatabase"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("browseService"), Qt::LeftButton);
    EXPECT_EQ(database->text(), plant);
    EXPECT_EQ(service->text(), srv);
    Render(dialog, "import_mdb_dialog");
    // A cancelled service picker clears only the service file.
    QTest::mouseClick(dialog.findChild<QPushButton*>("browseService"), Qt::LeftButton);
    EXPECT_EQ(service->text(), QString());
    EXPECT_EQ(database->text(), plant);
    // One request per browse click. The start file is the text the field held at that moment, so
    // the third click starts from srv.
    EXPECT_EQ(picks.asked, (QStringList{"Database File | Access  database (*.mdb)",
                                        "Service Database File (pvx2010_srv_en) | Access (*.mdb)",
                                        "Service Database File (pvx2010_srv_en) | Access (*.mdb)"}));
    // The typed path is where the picker started.
    EXPECT_EQ(picks.starts, (QStringList{"/typed/Plant.mdb", "", srv}));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDatabasePath(), plant);
    EXPECT_EQ(dialog.GetServicePath(), QString());

    // Typed paths alone, as a user pastes them.
    ImportDbDlg typed(picks.Chooser());
    typed.show();
    // picks has no answers left, so these paths can come from the typed text alone.
    QTest::keyClicks(typed.findChild<QLineEdit*>("database"), plant);
    QTest::keyClicks(typed.findChild<QLineEdit*>("service"), srv);
    typed.accept();
    EXPECT_EQ(typed.result(), QDialog::Accepted);
    EXPECT_EQ(typed.GetDatabasePath(), plant);
    EXPECT_EQ(typed.GetServicePath(), srv);
}

TEST(ImportDialogsWidget, ServerDialogReadsItsFieldsOnOk)
{
    dbtest::RecordingSink sink;
    Picks picks;
    picks.answers = {"/old/srv.mdb"};
    int listed = 0;
    ImportDbDlg_SQL dialog(picks.Chooser(), [&listed](const QString&) {
        ++listed;
        return std::vector<QString>{"PLANTSRV\\SQLEXPRESS", "LAB"};
    });
    dialog.show();
    auto* server = dialog.findChild<QComboBox*>("server");
    auto* user = dialog.findChild<QLineEdit*>("user");
    auto* password = dialog.findChild<QLineEdit*>("password");
    dialog.FillServerList();
    dialog.FillServerList();
    // Two fills ask the lister once, and the box holds two entries, not four.
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(server->count(), 2);
    server->setEditText("PLANTSRV\\SQLEXPRESS");
    dialog.findChild<QComboBox*>("databaseName")->setEditText("PVX2011");
    QTest::keyClicks(user, "sa");
    // The password holds a semicolon and a closing brace; GetPassword must return it as typed,
    // without the doubling used in connection strings.
    QTest::keyClicks(password, "se;cret}");
    QTest::mouseClick(dialog.findChild<QPushButton*>("browseService"), Qt::LeftButton);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("service")->text(), QStringLiteral("/old/srv.mdb"));
    Render(dialog, "import_sql_dialog");

    auto* trusted = dialog.findChild<QCheckBox*>("trusted");
    trusted->setChecked(true);
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    // Clearing the box must hand the fields back; the user and password typed before are still
    // expected after accept.
    trusted->setChecked(false);
    EXPECT_TRUE(user->isEnabled());

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetServer(), QStringLiteral("PLANTSRV\\SQLEXPRESS"));
    EXPECT_EQ(dialog.GetDatabaseName(), QStringLiteral("PVX2011"));
    EXPECT_EQ(dialog.GetUser(), QStringLiteral("sa"));
    EXPECT_EQ(dialog.GetPassword(), QStringLiteral("se;cret}"));
    EXPECT_EQ(dialog.GetServicePath(), QStringLiteral("/old/srv.mdb"));
    EXPECT_FALSE(dialog.IsTrusted());
}

} // namespace
