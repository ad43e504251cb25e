#include "support/DbTestSupport.h"

#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/ODBCEnum.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImportDbDlgRules, OnlyPickedFilesCountAndOkNeedsTheDatabase)
{
    struct Case
    {
        const char* name;
        QStringList databasePicks; // "" cancels the picker
        QStringList servicePicks;
        bool ok;
        const char* database;
        const char* service;
    };
    const Case cases[] = {
        {"nothing chosen", {}, {}, false, "", ""},
        {"both chosen", {"/old/plant.mdb"}, {"/old/srv.mdb"}, true, "/old/plant.mdb", "/old/srv.mdb"},
        {"service only", {}, {"/old/srv.mdb"}, false, "", "/old/srv.mdb"},
        {"database picker cancelled later", {"/old/plant.mdb", ""}, {}, false, "", ""},
        {"service picker cancelled keeps the database", {"/old/plant.mdb"}, {"/old/srv.mdb", ""}, true,
         "/old/plant.mdb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDbDlgModel model;
        for (const QString& pick : c.databasePicks)
            model.OnDatabaseBrowsed(pick);
        for (const QString& pick : c.servicePicks)
            model.OnServiceBrowsed(pick);
        EXPECT_EQ(model.Accept(), c.ok);
        EXPECT_EQ(model.GetDatabasePath(), QString::fromUtf8(c.database));
        EXPECT_EQ(model.GetServicePath(), QString::fromUtf8(c.service));
    }
}

TEST(ImportDbDlgRules, ConnectionStringQuotesEveryValue)
{
    struct Case
    {
        const char* server;
        const char* user;
        const char* password;
        bool trusted;
        const char* expected;
    };
    const Case cases[] = {
        {"srv\\SQL", "sa", "secret", false, "Driver={SQL Server Native Client 10.0};Server={srv\\SQL};Uid={sa};Pwd={secret};"},
        {"srv;Database=master", "a}b", "p;w}d", false,
         "Driver={SQL Server Native Client 10.0};Server={srv;Database=master};Uid={a}}b};Pwd={p;w}}d};"},
        {"srv", "sa", "secret", true,
         "Driver={SQL Server Native Client 10.0};Server={srv};Trusted_Connection=Yes;MARS_Connection=Yes;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ImportDbDlgSqlModel model;
        model.ReadFields("SQL Server Native Client 10.0", c.server, "Old", c.user, c.password, "/srv.mdb");
        model.SetTrusted(c.trusted);
        EXPECT_EQ(model.ConnectionString(), QString::fromUtf8(c.expected));
        EXPECT_EQ(model.AreCredentialsEnabled(), !c.trusted);
    }
}

TEST(ImportDbDlgRules, ServerListAsksTheDriverOnce)
{
    ImportDbDlgSqlModel model;
    model.ReadFields("Driver A", "", "", "", "", "");
    QStringList asked;
    auto lister = [&asked](const QString& driver) {
        asked << driver;
        return std::vector<QString>{"beta", "alpha"};
    };
    EXPECT_EQ(model.OnServerListOpened(lister), (QStringList{"beta", "alpha"}));
    EXPECT_EQ(model.OnServerListOpened(lister), (QStringList{"beta", "alpha"}));
    EXPECT_EQ(asked, QStringList{"Driver A"});
}

// The server's database list read through the SQLite driver: sys.Databases is
// an attached file, the connection string the model asked for is kept.
class SqliteEnum : public ODBCEnum
{
public:
    SqliteEnum(IDbError* sink, QString file, QString sysFile)
        : ODBCEnum(sink), m_file(std::move(file)), m_sysFile(std::move(sysFile))
    {
    }
    bool Connect(const QString& connectionString, void* parent, int isolation) override
    {
        asked << connectionString;
        if (m_file.isEmpty())
            return ODBCEnum::Connect(QStringLiteral("Driver={No Such Driver};"), parent, isolation);
        if (!ODBCEnum::Connect(QStringLiteral("Driver={SQLite3};Database=%1;").arg(m_file),
                               parent, isolation))
            return false;
        return m_sysFile.isEmpty() || Execute(QStringLiteral("ATTACH DATABASE '%1' AS sys;").arg(m_sysFile));
    }
    QStringList asked;

private:
    QString m_file;
    QString m_sysFile;
};

TEST(ImportDbDlgRules, DatabaseListIsReadAgainWithoutRepeats)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString main = dir.filePath("main.db");
    const QString sys = dir.filePath("sys.db");
    const QString emptySys = dir.filePath("empty.db");
    ASSERT_EQ(dbtest::Exec(main, "CREATE TABLE t(x);"), QString());
    ASSERT_EQ(dbtest::Exec(sys, "CREATE TABLE Databases(name TEXT); INSERT INTO Databases VALUES "
                                "('master'), ('tempdb'), ('Plant 2011');"),
              QString());
    ASSERT_EQ(dbtest::Exec(emptySys, "CREATE TABLE Databases(name TEXT);"), QString());
    dbtest::RecordingSink sink;

    ImportDbDlgSqlModel model;
    model.ReadFields("SQLite3", "local", "", "sa", "pw", "");
    SqliteEnum good(&sink, main, sys);
    EXPECT_EQ(model.OnDatabaseListOpened(good), ImportDbDlgSqlModel::ListResult::Ok);
    EXPECT_EQ(model.OnDatabaseListOpened(good), ImportDbDlgSqlModel::ListResult::Ok);
    EXPECT_EQ(model.GetDatabases(), (QStringList{"master", "tempdb", "Plant 2011"}));
    EXPECT_EQ(good.asked.size(), 2);
    EXPECT_EQ(good.asked[0], QStringLiteral("Driver={SQLite3};Server={local};Uid={sa};Pwd={pw};"));
    EXPECT_FALSE(good.IsConnected());

    // Failures keep the list; no password in what the sink was told.
    SqliteEnum noSys(&sink, main, QString());
    EXPECT_EQ(model.OnDatabaseListOpened(noSys), ImportDbDlgSqlModel::ListResult::ReadFailed);
    SqliteEnum noServer(&sink, QString(), QString());
    EXPECT_EQ(model.OnDatabaseListOpened(noServer), ImportDbDlgSqlModel::ListResult::ConnectFailed);
    EXPECT_EQ(model.GetDatabases().size(), 3);
    EXPECT_FALSE(sink.Saw("pw}"));

    SqliteEnum empty(&sink, main, emptySys);
    EXPECT_EQ(model.OnDatabaseListOpened(empty), ImportDbDlgSqlModel::ListResult::Ok);
    EXPECT_TRUE(model.GetDatabases().isEmpty());
}

} // namespace
