/*
 * Runs the model behind the open-database dialog against a registry whose one entry is a database
 * on a server. The fixture creates that database, releases it from its holder and registers it,
 * and each test then fills an OpenDbDlgModel over the registry. Results are compared on three
 * sides: the model's rows, the registry, and the server's own list of databases.
 */
#include "core/db_server/ServerTestDb.h"

#include "db/DbRegistry.h"
#include "db_admin/OpenDbDlg.h"
#include "db_admin/OpenDbDlgModel.h"

#include <gtest/gtest.h>

namespace {

class FakeUi : public IOpenDbDlgUi
{
public:
    int ChooseBackend(const std::vector<I_Db*>&) override { return 0; }
    bool ExploreFolder(const QString&) override { return true; }
    void DatabaseListChanged() override {}
    bool RunImportSource(bool) override { return false; }
    bool RunConversion(bool, I_Db*) override { return true; }
    bool HasDbReadRight() override { return true; }
    bool HasDbWriteRight() override { return true; }
};

// A plant database on the private MariaDB server in the list beside an SQLite file.
class OpenDbDialogOnServer : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        // The registry has to be initialised before RegisterDb further down, and the base set-up
        // runs ahead of both.
        dbtest::DbFolderTest::SetUp();
        InitDbRegistry();
        GetDbBackendList();
        ASSERT_TRUE(factory.MakeMySql(plant, 1));
        plant.db->FreeTree();
        // The name is kept apart from plant because TearDown needs it after the database object
        // has left the fixture.
        serverName = plant.serverName;
        // After release() plant no longer deletes the object; server is a plain pointer that the
        // tests use while the entry is registered.
        server = plant.db.release();
        server->WriteIniString(QStringLiteral("Type"), server->GetTypeName());
        RegisterDb(server);
    }
    void TearDown() override
    {
        // IF EXISTS lets the clean-up succeed when the test has already dropped the database
        // through Delete.
        dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(serverName));
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }
    bool ServerHas(const QString& name)
    {
        QString out;
        dbtest::SharedMariaDb().Sql(QStringLiteral("SHOW DATABASES;"), &out);
        // Whole lines are compared, so a longer name that merely contains this one does not count
        // as a match.
        return out.split(QLatin1Char('\n')).contains(name);
    }

    dbtest::PlantDbFactory factory{&sink};
    dbtest::PlantDb plant;
    I_Db* server = nullptr;
    QString serverName;
    FakeUi ui;
};

TEST_F(OpenDbDialogOnServer, RowShowsNoSizeAndNoShrink)
{
    OpenDbDlgModel model(ui);
    model.Fill();
    ASSERT_EQ(model.GetRows().size(), 1u);
    EXPECT_EQ(model.GetRows()[0].size, QStringLiteral("---"));
    EXPECT_EQ(model.GetRows()[0].driver, server->GetTypeName());
    // For a server row the status line carries the connection text, where a file row shows its
    // path.
    EXPECT_EQ(model.GetStatusText(), server->GetConnectionText());
    EXPECT_TRUE(model.IsSetAsDefaultEnabled());
    EXPECT_FALSE(model.IsShrinkEnabled());
    EXPECT_FALSE(model.CanOpenFolder(0));
}

TEST_F(OpenDbDialogOnServer, RemoveKeepsAndDeleteDropsTheServerDatabase)
{
    struct Case
    {
        bool remove;
        bool staysOnServer;
    };
    // The first pass uses the database from SetUp. Remove empties the registry, so the second pass
    // enters the block below and registers a new database for Delete.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.remove ? "remove" : "delete");
        if (GetRegisteredDbs().empty()) {
            ASSERT_TRUE(factory.MakeMySql(plant, 1));
            plant.db->FreeTree();
            // The removed database is still on the server under the old name. It is dropped before
            // serverName is overwritten, because TearDown knows just the latest name. The new
            // database must bear another name, or this statement would drop it and the ServerHas
            // check below would fail.
            dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(serverName));
            serverName = plant.serverName;
            server = plant.db.release();
            RegisterDb(server);
        }
        ASSERT_TRUE(ServerHas(serverName));
        OpenDbDlgModel model(ui);
        model.Fill();
        model.SetSelection({0});
        if (c.remove)
            model.Remove();
        else
            model.Delete();
        EXPECT_TRUE(model.GetRows().empty());
        EXPECT_TRUE(GetRegisteredDbs().empty());
        EXPECT_EQ(ServerHas(serverName), c.staysOnServer);
        EXPECT_TRUE(prompts.messages.empty());
    }
}

} // namespace
