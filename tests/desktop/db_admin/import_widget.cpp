#include "support/DbTestSupport.h"

#include "db/DbRegistry.h"
#include "db_admin/ImportDbDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void Render(QWidget& widget, const char* name)
{
    const QByteArray folder = qgetenv("PVX_RENDER_DIR");
    if (folder.isEmpty())
        return;
    widget.adjustSize();
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Answers the file pickers in turn, recording their titles and filters.
struct Picks
{
    QStringList answers;
    QStringList asked;
    ImportFileChooser Chooser()
    {
        return [this](QWidget*, const QString& title, const QString& filter, const QString&) {
            asked << title + " | " + filter;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

TEST(ImportDialogsWidget, AccessDialogTakesOnlyPickedFiles)
{
    Picks picks;
    picks.answers = {"/old/Plant.mdb", "/old/pvx2010_srv_en.mdb", ""};
    ImportDbDlg dialog(picks.Chooser());
    dialog.show();
    auto* database = dialog.findChild<QLineEdit*>("database");
    auto* service = dialog.findChild<QLineEdit*>("service");

    // Typed text does not count: OK closes as cancelled.
    QTest::keyClicks(database, "/typed/Plant.mdb");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    QTest::mouseClick(dialog.findChild<QPushButton*>("browseDatabase"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("browseService"), Qt::LeftButton);
    EXPECT_EQ(database->text(), QStringLiteral("/old/Plant.mdb"));
    EXPECT_EQ(service->text(), QStringLiteral("/old/pvx2010_srv_en.mdb"));
    Render(dialog, "import_mdb_dialog");
    // A cancelled service picker clears only the service file.
    QTest::mouseClick(dialog.findChild<QPushButton*>("browseService"), Qt::LeftButton);
    EXPECT_EQ(service->text(), QString());
    EXPECT_EQ(database->text(), QStringLiteral("/old/Plant.mdb"));
    EXPECT_EQ(picks.asked, (QStringList{"Database File | Access  database (*.mdb)",
                                        "Service Database File (pvx2010_srv_en) | Access (*.mdb)",
                                        "Service Database File (pvx2010_srv_en) | Access (*.mdb)"}));
    dialog.show();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetDatabasePath(), QStringLiteral("/old/Plant.mdb"));
    EXPECT_EQ(dialog.GetServicePath(), QString());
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
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(server->count(), 2);
    server->setEditText("PLANTSRV\\SQLEXPRESS");
    dialog.findChild<QComboBox*>("databaseName")->setEditText("PVX2011");
    QTest::keyClicks(user, "sa");
    QTest::keyClicks(password, "se;cret}");
    QTest::mouseClick(dialog.findChild<QPushButton*>("browseService"), Qt::LeftButton);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("service")->text(), QStringLiteral("/old/srv.mdb"));
    Render(dialog, "import_sql_dialog");

    auto* trusted = dialog.findChild<QCheckBox*>("trusted");
    trusted->setChecked(true);
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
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
