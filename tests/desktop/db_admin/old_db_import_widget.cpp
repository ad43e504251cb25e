/*
 * Runs an import from the open-database dialog through the real widgets, with file pickers,
 * database reader and window host replaced by test doubles. The fixture installs these through
 * static setters, so they are shared state that TearDown has to undo. One click on the import
 * button runs the whole import before it returns, so a timer started beforehand answers the modal
 * windows from inside their event loops. The results are then read from the registry, the dialog's
 * list, the new SQLite file and the collected log paths.
 */
#include "support/AccountsTestSupport.h"
#include "support/DbTestSupport.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "app/controls/ProgressDlg.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/ImportDbDlgs.h"
#include "db_admin/OpenDbDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using olddbtest::MakeFixture;

// Does nothing while PVX_RENDER_DIR is unset or empty. The result of the save is ignored, so an
// unwritable folder does not fail a test.
void Render(QWidget& widget, const QString& name)
{
    const QByteArray folder = qgetenv("PVX_RENDER_DIR");
    if (folder.isEmpty())
        return;
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class NoWindows : public IDbWindowHost
{
public:
    bool ActivateDbWindow(I_Db*) override { return false; }
    bool CreateDbWindow(I_Db*, bool) override { return true; }
    int GetMdiChildCount() override { return 0; }
};

class OldDbImportWidget : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the driver registration below already needs tmp.
        dbtest::DbFolderTest::SetUp();
        ASSERT_TRUE(olddbtest::RegisterDriver(tmp.path()));
        InitDbRegistry();
        GetDbBackendList();
        COpenDbDlg::SetWindowHost(&host);
        CProgress::SetRunner(&runner);
        SetConversionLogViewer([this](const QString& path) { shown << path; });
        // The paths picked in the source dialog arrive here in source, so the conversion reads the
        // very fixture files the test chose.
        SetOldDbReaderMaker([](const OldDbSource& source, IDbError* sink) -> std::unique_ptr<CPVX_DB> {
            return std::make_unique<olddbtest::OldDb>(source.databasePath, source.servicePath, sink);
        });
    }
    void TearDown() override
    {
        // The hooks are cleared while the fixture still exists: the log viewer captures this, and
        // host and runner are members handed over by address.
        SetOldDbReaderMaker({});
        SetConversionLogViewer({});
        COpenDbDlg::SetImportFileChooser({});
        CProgress::SetRunner(nullptr);
        COpenDbDlg::SetWindowHost(nullptr);
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }
    accountstest::ScopedAccountStore accounts;
    NoWindows host;
    ProgressDialogRunner runner;
    QStringList shown;
};

// The whole import as the user runs it: the button of the open-database
// dialog, the Access source dialog with its file pickers, the new database,
// the conversion under the progress dialog, the log and the list.
TEST_F(OldDbImportWidget, ImportFromTheOpenDatabaseDialog)
{
    const QString old = tmp.path() + "/Plant2011.mdb.db";
    const QString service = tmp.path() + "/pvx2010_srv_en.db";
    ASSERT_EQ(MakeFixture({"plant", old, service}), QString());
    QStringList picks{old, service};
    // Answers by call order: the first call gets the old database, the second the service file,
    // and later ones an empty string.
    COpenDbDlg::SetImportFileChooser([&picks](QWidget*, const QString&, const QString&, const QString&) {
        return picks.isEmpty() ? QString() : picks.takeFirst();
    });
    dbtest::OneAnswerDialogs newDb("Imported", tmp.path() + "/Imported.wqd");
    DB_SQLite::SetDialogs(&newDb);

    COpenDbDlg dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* importMdb = dialog.findChild<QPushButton*>("importMdb");
    auto* importSql = dialog.findChild<QPushButton*>("importSql");
    ASSERT_TRUE(importMdb && importSql);
    EXPECT_TRUE(importMdb->isEnabled());
    EXPECT_TRUE(importSql->isEnabled());

    // The modal windows are answered as they come up.
    bool sourceAnswered = false;
    bool progressSeen = false;
    QString stageShown;
    QTimer watcher;
    watcher.setInterval(5);
    // The lambda uses the test's locals by reference; they are declared before watcher and so
    // outlive it.
    QObject::connect(&watcher, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* source = qobject_cast<ImportDbDlg*>(modal); source && !sourceAnswered) {
            // Set before the clicks, so a further tick cannot answer the same dialog twice.
            sourceAnswered = true;
            QTest::mouseClick(source->findChild<QPushButton*>("browseDatabase"), Qt::LeftButton);
            QTest::mouseClick(source->findChild<QPushButton*>("browseService"), Qt::LeftButton);
            source->adjustSize();
            Render(*source, "import_mdb_chosen");
            source->accept();
        }
        if (auto* progress = qobject_cast<CProgressDlg*>(modal); progress && !progressSeen) {
            progressSeen = true;
            QPointer<CProgressDlg> guarded(progress);
            // With progress as context object the connection ends with the dialog. The slot runs
            // after this tick has returned, hence the QPointer held by value.
            QObject::connect(progress, &CProgressDlg::TextShown, progress, [&, guarded](const QString& text) {
                if (stageShown.isEmpty() && text.startsWith("Cell... 20/") && guarded) {
                    stageShown = text;
                    Render(*guarded, "import_progress");
                }
            });
        }
    });
    watcher.start();
    Render(dialog, "opendb_import_enabled");
    QTest::mouseClick(importMdb, Qt::LeftButton);
    watcher.stop();
    // newDb is local to this test, so its pointer must not stay registered.
    DB_SQLite::SetDialogs(nullptr);

    EXPECT_TRUE(sourceAnswered);
    EXPECT_TRUE(progressSeen);
    // The total of 43 counts progress steps, not the rows stored: Tbl_Cell ends with 38.
    EXPECT_EQ(stageShown, QStringLiteral("Cell... 20/43"));
    I_Db* imported = FindRegisteredDb("Imported");
    ASSERT_NE(imported, nullptr);
    EXPECT_FALSE(imported->IsOpen());
    auto* list = dialog.findChild<QTreeWidget*>("list");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Imported"));
    EXPECT_EQ(dbtest::Query(tmp.path() + "/Imported.wqd", "SELECT count(*) FROM Tbl_Cell"), QStringList{"38"});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("/convlog.txt"));
    Render(dialog, "opendb_after_import");
}

} // namespace
