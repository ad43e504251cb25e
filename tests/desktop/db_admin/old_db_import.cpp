#include "support/DbTestSupport.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/DbAdminTexts.h"
#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/OpenDbDlgModel.h"
#include "model/dbinterface/I_Db.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using olddbtest::MakeFixture;

// The import command's windows: the source dialog answered at once, the
// conversion run on the SQLite stand-in of the old database.
class ImportUi : public IOpenDbDlgUi
{
public:
    int ChooseBackend(const std::vector<I_Db*>&) override { return 0; }
    bool ExploreFolder(const QString&) override { return true; }
    void DatabaseListChanged() override { ++listChanges; }
    bool RunImportSource(bool) override { return true; }
    bool HasDbWriteRight() override { return true; }
    bool RunConversion(bool sql, I_Db* target) override
    {
        // The server reader itself, over a driver this system does not have.
        OldDbSource source;
        source.sql = true;
        source.driver = "SQL Server Native Client 11.0";
        source.server = "srv";
        source.database = "PVX2011";
        source.user = "sa";
        source.password = "s3cret;Pwd=x";
        std::unique_ptr<CPVX_DB> reader = sql ? CreateOldDbReader(source, GetDbErrorSink())
                                              : std::make_unique<olddbtest::OldDb>(oldPath, servicePath, GetDbErrorSink());
        converted = reader->Convert(target);
        return !reader->IsTargetDeleted();
    }

    QString oldPath;
    QString servicePath;
    bool converted = false;
    int listChanges = 0;
};

class OldDbImport : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        ASSERT_TRUE(olddbtest::RegisterDriver(tmp.path()));
        InitDbRegistry();
        GetDbBackendList();
        SetConversionLogViewer([this](const QString& path) { shown << path; });
    }
    void TearDown() override
    {
        SetConversionLogViewer({});
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }
    QStringList shown;
};

TEST_F(OldDbImport, ImportsIntoARegisteredDatabase)
{
    const QString old = tmp.path() + "/old.db";
    ASSERT_EQ(MakeFixture({"plant", old, tmp.path() + "/service.db"}), QString());
    const QString file = tmp.path() + "/Imported.wqd";
    dbtest::OneAnswerDialogs dialogs("Imported", file);
    DB_SQLite::SetDialogs(&dialogs);
    ImportUi ui;
    ui.oldPath = old;
    ui.servicePath = tmp.path() + "/service.db";
    OpenDbDlgModel model(ui);
    model.Fill();
    model.Import(false);
    EXPECT_TRUE(ui.converted);
    I_Db* db = FindRegisteredDb("Imported");
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->IsOpen());
    ASSERT_EQ(model.GetRows().size(), 1u);
    EXPECT_EQ(dbtest::Query(file, "SELECT count(*) FROM Tbl_Cell WHERE Name LIKE 'K6%'"), QStringList{"30"});
    // The plant's log (machine type, detection, time cell) is shown once.
    EXPECT_EQ(shown.size(), 1);
}

// Every failure end leaves no database file and no registration behind, and
// the user is told why.
TEST_F(OldDbImport, FailureEndsRemoveTheTarget)
{
    struct Case
    {
        const char* name;
        const char* fixture; // null: the old file cannot be reached
        const char* text;
        const char* reason; // the driver's words below the text; null: none
        bool server = false;
    };
    const Case cases[] = {
        {"no tree table", "notree", "Cannot read tree.. Not a PVX database?", "no such table: TreeTable"},
        {"empty tree", "emptytree", "Cannot read tree.. Not a PVX database?", nullptr},
        {"no cell table", "nocells", "Cannot read Data Cells.. ", "no such table: TreeBase"},
        {"connection fails", nullptr, "Cannot connect database file", "The Access file does not exist: "},
        {"server connection fails", nullptr, "Cannot connect database file",
         "Can't open lib 'SQL Server Native Client 11.0'", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Import%1").arg(++n);
        const QString file = tmp.path() + "/" + name + ".wqd";
        ImportUi ui;
        ui.oldPath = c.fixture ? tmp.path() + "/" + c.fixture + ".db" : tmp.path() + "/missing/old.db";
        if (c.fixture) {
            ASSERT_EQ(MakeFixture({c.fixture, ui.oldPath}), QString());
        }
        dbtest::OneAnswerDialogs dialogs(name, file);
        DB_SQLite::SetDialogs(&dialogs);
        prompts.messages.clear();
        OpenDbDlgModel model(ui);
        model.Fill();
        model.Import(c.server);
        DB_SQLite::SetDialogs(nullptr);

        EXPECT_FALSE(ui.converted);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(FindRegisteredDb(name), nullptr);
        EXPECT_TRUE(GetRegisteredDbs().empty());
        EXPECT_TRUE(model.GetRows().empty());
        EXPECT_EQ(ui.listChanges, 1);
        DB_SQLite probe(name, nullptr);
        QString type;
        probe.ReadIniString("Type", "none", type);
        EXPECT_EQ(type, QStringLiteral("none"));
        ASSERT_EQ(prompts.messages.size(), 2u);
        // The reason, in the driver's words without codes and stamps, on screen too.
        const QString shownText = prompts.messages[1].text;
        EXPECT_TRUE(shownText.startsWith(QString::fromUtf8(c.text) + QLatin1Char('\n'))) << shownText.toStdString();
        EXPECT_TRUE(shownText.endsWith(QLatin1Char('\n') + g_strOpenDbDlg.ImportTargetDeleted)) << shownText.toStdString();
        if (c.reason)
            EXPECT_TRUE(shownText.contains(QString::fromUtf8(c.reason))) << shownText.toStdString();
        else
            EXPECT_EQ(shownText, QString::fromUtf8(c.text) + QLatin1Char('\n') + g_strOpenDbDlg.ImportTargetDeleted);
        EXPECT_FALSE(shownText.contains(QStringLiteral("Status :"))) << shownText.toStdString();
        EXPECT_FALSE(shownText.contains(QStringLiteral("DBase"))) << shownText.toStdString();
        // Its text ends the log, so the log says why the import stopped.
        ASSERT_FALSE(GetConversionLog().isEmpty());
        EXPECT_EQ(GetConversionLog().back(), QString::fromUtf8(c.text));
        EXPECT_EQ(GetConversionLog().filter(QStringLiteral("\n")), QStringList());
        EXPECT_EQ(prompts.messages[1].caption, QString());
        if (!c.fixture) {
            // The driver's reasons go with it; no password reaches the log.
            ASSERT_FALSE(GetConversionLog().isEmpty());
            EXPECT_EQ(GetConversionLog().back(), QStringLiteral("Cannot connect database file"));
            EXPECT_FALSE(GetConversionLog().join('\n').contains("s3cret"));
            EXPECT_EQ(shown.size(), 1);
        } else if (QByteArray(c.fixture) == "emptytree") {
            // Nothing failed on the way there: the log holds the text alone.
            EXPECT_EQ(GetConversionLog(), QStringList{QString::fromUtf8(c.text)});
            EXPECT_EQ(shown.size(), 1);
        }
        shown.clear();
    }
}

} // namespace
