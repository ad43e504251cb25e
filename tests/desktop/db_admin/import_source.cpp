/*
 * Checks the rules behind the two import dialogs without opening a window: the models take picks,
 * typed texts and field values, and answer with paths, refusals, connection strings and lists. The
 * path and quoting rules are tables of cases, run against a fresh model per case so that no state
 * carries over. For the database list, a subclass of ODBCEnum swaps the server for SQLite files,
 * which lets one model meet success, a failed read and a failed connection in turn.
 */
#include "support/DbTestSupport.h"

#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/ODBCEnum.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImportDbDlgRules, PickedOrTypedFilesCountAndOkNeedsAnExistingDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"plant.mdb", "srv.mdb"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // plant and srv exist as empty files, since the rules look at existence and kind, not content;
    // gone is a path that was not created.
    const QString plant = dir.filePath("plant.mdb"), srv = dir.filePath("srv.mdb"), gone = dir.filePath("gone.mdb");
    struct Case
    {
        const char* name;
        QStringList databasePicks; // "" cancels the picker
        QStringList servicePicks;
        QStringList typed;         // database and service field texts read at OK, if given
        QString refusal;           // empty: OK closes the dialog
        QString database;
        QString service;
    };
    const Case cases[] = {
        {"nothing chosen", {}, {}, {}, "Database File: no file is given.", "", ""},
        {"both chosen", {plant}, {srv}, {}, "", plant, srv},
        {"service only", {}, {srv}, {}, "Database File: no file is given.", "", srv},
        {"database picker cancelled later", {plant, ""}, {}, {}, "Database File: no file is given.", "", ""},
        {"service picker cancelled keeps the database", {plant}, {srv, ""}, {}, "", plant, ""},
        {"typed paths count", {}, {}, {" " + plant + " ", srv}, "", plant, srv},
        {"a typed path replaces the picked one", {plant}, {}, {srv, ""}, "", srv, ""},
        {"fields emptied after a pick", {plant}, {}, {"", ""}, "Database File: no file is given.", "", ""},
        {"a missing database", {}, {}, {gone, srv}, "Database File: the file does not exist: " + gone, gone, srv},
        {"a folder", {}, {}, {dir.path(), ""}, "Database File: this is no file: " + dir.path(), dir.path(), ""},
        {"a missing service file", {}, {}, {plant, gone},
         "Service Database File (pvx2010_srv_en): the file does not exist: " + gone, plant, gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDbDlgModel model;
        // Picks are replayed in order, so {plant, ""} first sets the database and then clears it,
        // which ends in the refusal for no file.
        for (const QString& pick : c.databasePicks)
            model.OnDatabaseBrowsed(pick);
        for (const QString& pick : c.servicePicks)
            model.OnServiceBrowsed(pick);
        // An empty list means the fields are not read and the picks stand. {"", ""} has two
        // entries, so it reaches the model and wipes what was picked.
        if (!c.typed.isEmpty())
            model.OnFieldsRead(c.typed[0], c.typed[1]);
        EXPECT_EQ(model.Refusal(), c.refusal);
        // Accept must be true exactly when Refusal is empty; the paths stay readable after a
        // refusal, as the rows with gone expect.
        EXPECT_EQ(model.Accept(), c.refusal.isEmpty());
        EXPECT_EQ(model.GetDatabasePath(), c.database);
        EXPECT_EQ(model.GetServicePath(), c.service);
    }
}

// Values go inside braces with a closing brace doubled, so a}b becomes {a}}b}, and the semicolon
// in srv;Database=master stays part of the server value instead of starting a new key.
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
        // The user and password were already read at this point, yet a trusted connection string
        // must leave them out.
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
    // The lister notes the driver on every call, so one entry after two openings shows that the
    // second was answered from the kept list, still in the lister's own order.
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
        // Noted before any attempt, so a failed connection leaves its string here too.
        asked << connectionString;
        // An empty file stands for a server out of reach; an empty m_sysFile connects, but leaves
        // sys.Databases missing so that the read fails.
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
    // The second opening connects again, as the two strings in asked show, and must replace the
    // three names, not append to them.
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
    // pw} is how the password would look inside a quoted connection string, so a logged string
    // would be caught.
    EXPECT_FALSE(sink.Saw("pw}"));

    SqliteEnum empty(&sink, main, emptySys);
    // An empty result that was read without error counts as Ok and does clear the list, unlike the
    // two failures above.
    EXPECT_EQ(model.OnDatabaseListOpened(empty), ImportDbDlgSqlModel::ListResult::Ok);
    EXPECT_TRUE(model.GetDatabases().isEmpty());
}

} // namespace
