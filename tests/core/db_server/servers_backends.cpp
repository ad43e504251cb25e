/*
 * Checks the server back ends at three levels: texts and names on objects that never connect,
 * whole round trips against a live MariaDB, and MS SQL statements that a subclass records instead
 * of sending. The fixtures stack: one points the settings and key folders at a temporary
 * directory, the next adds the live server and a scripted dialog. A live test creates its database
 * through that dialog, runs CreateTables before it uses the tables, and then looks at the outcome
 * through the shared server helper rather than through the back end under test. The dialog pointer
 * is static state, so it has to be set and cleared around each test.
 */
#include "core/db_server/MariaDbServer.h"
#include "support/DbTestSupport.h"

#include "db/DbSchema.h"
#include "db_server/DbMsSql.h"
#include "db_server/ServerPassword.h"
#include "model/dbinterface/DbColumnDef.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

using dbtest::RecordingSink;
using dbtest::SharedMariaDb;

// Answers the server dialog with fixed values.
class FixedDialog : public IServerDbDialog
{
public:
    // Returns 1 for a confirmed dialog and 2 for a cancelled one. The request is recorded before
    // the cancel check, so a test can see what was asked even then, while out stays untouched on
    // cancel.
    int RunServerDbDialog(const QString& driver, const QString& display, bool newDatabase,
                          ServerDbDialogValues& out) override
    {
        seenDriver = driver;
        seenNew = newDatabase;
        if (!confirm)
            return 2;
        out = values;
        return 1;
    }
    ServerDbDialogValues values;
    bool confirm = true;
    QString seenDriver;
    bool seenNew = false;
};

// Streamed into assertions, so that a failure prints what the back end reported.
QString Joined(const RecordingSink& sink) { return sink.texts.join(QStringLiteral("\n")); }

class ServerFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but gtest still calls TearDown, which
        // therefore has to cope with a half-finished setup.
        ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
        SetServerKeyFolder(dir.path());
    }
    void TearDown() override
    {
        // Runs while dir still exists. The folder is removed when the fixture object is destroyed,
        // and a key folder left set would point later tests at a missing directory.
        SetServerKeyFolder(QString());
        dbtest::ClearTestFolders();
    }
    // gtest builds a new fixture object for each test, so settings, key file and recorded messages
    // start empty each time.
    QTemporaryDir dir;
    RecordingSink sink;
};

TEST(ServerIdentity, TypeNamesDisplayNamesCommandsAndRouteFormat)
{
    DB_MsSql_2008 a(QString(), nullptr);
    DB_MsSql_2012 b(QString(), nullptr);
    DB_MySql c(QString(), nullptr);
    struct Row
    {
        // DB_MsSql_2012 and DB_MySql convert to this base pointer, so one loop can drive the three
        // classes through their overrides.
        DB_MsSql_2008* db;
        const char* type;
        const char* display;
        int command;
        int routeFormat;
    };
    const Row rows[] = {
        {&a, "Sql Server Native Client 10.0", "Online [MS SQL Server 2008]", 32794, 1},
        {&b, "Sql Server Native Client 11.0", "Online [MS SQL Server 2012/14]", 33511, 1},
        {&c, "MySQL ODBC 5.3 Unicode Driver", "Online [MySQL]", 33858, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.db->GetTypeName(), QString::fromLatin1(r.type));
        EXPECT_EQ(r.db->GetDisplayName(), QString::fromLatin1(r.display));
        EXPECT_EQ(r.db->GetNewCommandId(), r.command);
        EXPECT_EQ(r.db->GetNewDbRouteFormat(), r.routeFormat);
        EXPECT_FALSE(r.db->IsFileBased());
        EXPECT_EQ(r.db->OpenFileAsNew(QStringLiteral("x"), QStringLiteral("/tmp/x.wqd")), nullptr);
        // CreateInstance hands ownership to the caller. Comparing type names catches a derived
        // class that forgets its own override and would produce an object of its parent's type.
        std::unique_ptr<I_Db> made(r.db->CreateInstance(QStringLiteral("n"), nullptr));
        EXPECT_EQ(made->GetTypeName(), r.db->GetTypeName());
        EXPECT_FALSE(made->IsOpen());
    }
}

TEST(ServerIdentity, ConnectionTextsAndStrings)
{
    DB_MsSql_2012 db(QStringLiteral("Plant"), nullptr);
    db.Server = QStringLiteral("srv");
    // The semicolon and the closing brace are special in ODBC connection strings. A value holding
    // one is wrapped in braces and its closing braces are doubled: u;1 becomes {u;1} and p}w
    // becomes {p}}w}, while srv stays bare.
    db.User = QStringLiteral("u;1");
    db.Password = QStringLiteral("p}w");
    EXPECT_EQ(db.GetConnectionText(), QStringLiteral("srv, Plant, u;1"));
    EXPECT_EQ(db.BuildConnectionString(),
              QStringLiteral("Driver={Sql Server Native Client 11.0};Server=srv;Uid={u;1};Pwd={p}}w};MARS_Connection=Yes;"));
    // User and Password are still filled in, yet a trusted connection leaves both out of the
    // string and shows -- in place of the user.
    db.Trusted = true;
    EXPECT_EQ(db.GetConnectionText(), QStringLiteral("srv, Plant, --"));
    EXPECT_EQ(db.BuildConnectionString(),
              QStringLiteral("Driver={Sql Server Native Client 11.0};Server=srv;Trusted_Connection=Yes;MARS_Connection=Yes;"));

    DB_MySql my(QStringLiteral("P"), nullptr);
    // The port travels inside the server field and is split off at the colon: db.example:3307
    // gives Server=db.example and Port=3307.
    my.Server = QStringLiteral("db.example:3307");
    my.User = QStringLiteral("u");
    my.Password = QStringLiteral("p");
    EXPECT_EQ(my.BuildConnectionString(),
              QStringLiteral("Driver={MySQL ODBC 5.3 Unicode Driver};Server=db.example;Port=3307;Uid=u;Pwd=p;Option=2;"));
}

TEST(ServerIdentity, DatabaseNamesAreCheckedAndQuoted)
{
    DB_MsSql_2008 ms(QString(), nullptr);
    DB_MySql my(QString(), nullptr);
    struct Row
    {
        QString name;
        bool valid;
        const char* ms;
        const char* my;
    };
    // Doubling applies to the back end's own closing delimiter and nothing else. For a]b`c MS SQL
    // doubles the bracket and keeps the backtick, giving [a]]b`c], and MySQL does the reverse,
    // giving `a]b``c`. Empty names, a name of 65 characters and names with a line break are
    // refused.
    const Row rows[] = {
        {QStringLiteral("Plant 1"), true, "[Plant 1]", "`Plant 1`"},
        {QStringLiteral("a]b`c"), true, "[a]]b`c]", "`a]b``c`"},
        {QString(), false, "", ""},
        {QString(65, QLatin1Char('x')), false, "", ""},
        {QStringLiteral("bad\nname"), false, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DB_MsSql_2008::IsValidDatabaseName(r.name), r.valid) << r.name.toStdString();
        // Quoting is compared for valid names only; the empty texts in the refused rows are just
        // fillers.
        if (r.valid) {
            EXPECT_EQ(ms.QuoteDatabaseName(r.name), QString::fromLatin1(r.ms));
            EXPECT_EQ(my.QuoteDatabaseName(r.name), QString::fromLatin1(r.my));
        }
    }
}

TEST_F(ServerFolders, SettingsKeysInOrderAndBothPasswordForms)
{
    DB_MySql db(QStringLiteral("Line 3"), &sink);
    db.Server = QStringLiteral("srv");
    db.User = QStringLiteral("user");
    db.Password = QStringLiteral("se;cr}et");
    ASSERT_TRUE(db.SaveSettings());
    const QString ini = GetDataFolder() + QStringLiteral("/db.ini");
    // The list comparison covers the order as well as the names. Passsword, with its three s, is
    // the key as it stands in the settings file, so respelling it would make saved passwords
    // unreadable.
    EXPECT_EQ(platform::ProfileSectionKeys(ini, QStringLiteral("Line 3")),
              (QStringList{"Type", "Dbase", "User", "Server", "Passsword", "Trusted"}));
    const QString stored = platform::ReadProfileString(ini, QStringLiteral("Line 3"), QStringLiteral("Passsword"),
                                                       QString(), 4096);
    EXPECT_FALSE(stored.contains(QStringLiteral("se;cr}et")));
    EXPECT_FALSE(stored.isEmpty());
    struct stat info {};
    // Saving a password has to leave the key file in the folder given to SetServerKeyFolder.
    ASSERT_EQ(::stat(QFile::encodeName(dir.path() + QStringLiteral("/server.key")).constData(), &info), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A fresh object that knows just its name, which is also the section name in the file. The
    // other fields must come from LoadSettings, and the password must survive its ; and }
    // unchanged.
    DB_MySql back(QStringLiteral("Line 3"), &sink);
    ASSERT_TRUE(back.LoadSettings());
    EXPECT_EQ(back.Password, QStringLiteral("se;cr}et"));
    EXPECT_EQ(back.Server, QStringLiteral("srv"));
    EXPECT_FALSE(back.Trusted);

    // The older form: read once, then written in the new form.
    platform::WriteProfileString(ini, QStringLiteral("Line 3"), QStringLiteral("Passsword"),
                                 LegacyPasswordSubstitution(QStringLiteral("Abc-09z")));
    ASSERT_TRUE(back.LoadSettings());
    EXPECT_EQ(back.Password, QStringLiteral("Abc-09z"));
    ASSERT_TRUE(back.SaveSettings());
    const QString rewritten = platform::ReadProfileString(ini, QStringLiteral("Line 3"), QStringLiteral("Passsword"),
                                                          QString(), 4096);
    // Two checks are needed: the new form must still yield the same password, and the stored text
    // must no longer equal the older form.
    EXPECT_EQ(UnprotectServerPassword(rewritten), QStringLiteral("Abc-09z"));
    EXPECT_NE(rewritten, LegacyPasswordSubstitution(QStringLiteral("Abc-09z")));
}

TEST(ServerPasswords, LegacySubstitutionIsItsOwnInverse)
{
    struct Row
    {
        const char* plain;
        const char* stored;
    };
    // Letters move 13 places within their case and a digit d becomes 9-d, so a gives n, X gives K
    // and 0129 gives 9870. Other characters stay. Both steps undo themselves, which is why one
    // function serves for both directions.
    const Row rows[] = {{"abc", "nop"}, {"XYZ", "KLM"}, {"0129", "9870"}, {"a-b_c!", "n-o_p!"}, {"", ""}};
    for (const Row& r : rows) {
        EXPECT_EQ(LegacyPasswordSubstitution(QString::fromLatin1(r.plain)), QString::fromLatin1(r.stored));
        EXPECT_EQ(LegacyPasswordSubstitution(QString::fromLatin1(r.stored)), QString::fromLatin1(r.plain));
    }
}

// A back end on the test server, with the server's port in its server field.
std::unique_ptr<DB_MySql> TestDb(const QString& name, IDbError* sink)
{
    // Fills in the login but does not connect. The connection string names no database either, so
    // callers run ConnectToServer and then a USE statement before they touch tables.
    auto db = std::make_unique<DB_MySql>(name, sink);
    db->Server = dbtest::TestServerName();
    db->User = QString::fromLatin1(dbtest::kTestUser);
    db->Password = QString::fromLatin1(dbtest::kTestPassword);
    return db;
}

class MySqlBackend : public ServerFolders
{
protected:
    void SetUp() override
    {
        // The folders come first, as the back ends made in the tests read and write there.
        ServerFolders::SetUp();
        ASSERT_TRUE(SharedMariaDb().Ok()) << SharedMariaDb().Error().toStdString();
        // The counter is raised before use, giving Plant 1, Plant 2 and so on. A database left
        // behind by a failed test therefore does not clash with the next one, and the blank in the
        // name makes each statement depend on correct quoting.
        dialog.values.database = QStringLiteral("Plant %1").arg(++s_counter);
        dialog.values.server = dbtest::TestServerName();
        dialog.values.user = QString::fromLatin1(dbtest::kTestUser);
        dialog.values.password = QString::fromLatin1(dbtest::kTestPassword);
        dialog.values.online = true;
        // The setter is static on the MS SQL class, and DB_MySql uses the same dialog. The pointer
        // refers to a member of this fixture.
        DB_MsSql_2008::SetDialog(&dialog);
    }
    void TearDown() override
    {
        // Cleared before the fixture, and the dialog inside it, are destroyed; otherwise the
        // static pointer would dangle.
        DB_MsSql_2008::SetDialog(nullptr);
        ServerFolders::TearDown();
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed
    // statement the test goes on with whatever text was returned.
    QString Query(const QString& sql)
    {
        QString out;
        EXPECT_TRUE(SharedMariaDb().Sql(sql, &out)) << sql.toStdString();
        return out;
    }
    // Static, because a plain member would start again at zero with each new fixture object.
    static inline int s_counter = 0;
    FixedDialog dialog;
};

TEST_F(MySqlBackend, CreateOpenCloseAndDropANameWithABlank)
{
    // The prototype has no name of its own and serves as a factory; the created database takes its
    // name from the dialog.
    DB_MySql prototype(QString(), &sink);
    EXPECT_TRUE(prototype.Exists());
    std::unique_ptr<I_Db> db(prototype.CreateNewDatabase(nullptr));
    ASSERT_TRUE(db) << Joined(sink).toStdString();
    EXPECT_TRUE(dialog.seenNew);
    EXPECT_EQ(db->NewDbOnline, 1);
    EXPECT_TRUE(db->IsOpen());
    const QString name = dialog.values.database;
    EXPECT_EQ(Query(QStringLiteral("SHOW DATABASES LIKE '%1';").arg(name)), name);
    QString zone;
    EXPECT_EQ(static_cast<DB_MySql*>(db.get())->SelectRow(QStringLiteral("SELECT @@session.time_zone;"),
                                                          {{&zone, sizeof(QString), BindType::Text}}),
              1);
    // The session must run in UTC whatever zone the server itself uses, so that stored times do
    // not depend on the machine.
    EXPECT_EQ(zone, QStringLiteral("+00:00"));

    // The table check of opening: all tables with their columns and indexes.
    ASSERT_TRUE(db->CreateTables()) << Joined(sink).toStdString();
    ASSERT_TRUE(db->WriteVersion(10, 20105));
    const QString tables = Query(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='%1';").arg(name));
    EXPECT_EQ(tables.toInt(), int(GetDbSchema().size()));
    EXPECT_EQ(Query(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE table_schema='%1' AND "
                                   "table_name='Tbl_Info' AND column_name='XmlInfo';")
                        .arg(name)),
              QStringLiteral("longtext"));
    // The statistics table holds one row per indexed column, hence DISTINCT. QString::arg leaves
    // %% as it is, and in LIKE two percent signs match the same as one.
    const QString indexes = Query(QStringLiteral("SELECT COUNT(DISTINCT index_name) FROM information_schema.statistics "
                                                 "WHERE table_schema='%1' AND index_name LIKE 'IX_%%';")
                                      .arg(name));
    EXPECT_GT(indexes.toInt(), 0);
    int version = 0, pvx = 0, route = -1;
    ASSERT_TRUE(db->ReadVersion(version, pvx, route));
    EXPECT_EQ(version, 10);

    // A second check on a new connection changes nothing.
    const QString before = Query(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema='%1';").arg(name));
    ASSERT_TRUE(db->Close());
    EXPECT_FALSE(db->IsOpen());
    auto again = TestDb(name, &sink);
    ASSERT_TRUE(again->ConnectToServer(nullptr));
    // ConnectToServer selects no database, so CreateTables would otherwise have no schema to work
    // in.
    ASSERT_TRUE(again->Execute(QStringLiteral("USE %1;").arg(again->QuoteDatabaseName(name))));
    ASSERT_TRUE(again->CreateTables()) << Joined(sink).toStdString();
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema='%1';").arg(name)),
              before);

    // Deleting a database that is not open connects first.
    ASSERT_TRUE(db->DeleteDatabase(nullptr)) << Joined(sink).toStdString();
    EXPECT_TRUE(Query(QStringLiteral("SHOW DATABASES LIKE '%1';").arg(name)).isEmpty());
}

TEST_F(MySqlBackend, OlderTablesGetTheirMissingColumns)
{
    DB_MySql prototype(QString(), &sink);
    std::unique_ptr<I_Db> db(prototype.CreateNewDatabase(nullptr));
    ASSERT_TRUE(db) << Joined(sink).toStdString();
    const QString name = dialog.values.database;
    // Tbl_Info as an older version left it: no route format, lock or information text.
    ASSERT_TRUE(SharedMariaDb().Sql(QStringLiteral("CREATE TABLE `%1`.Tbl_Info (ID INT NOT NULL AUTO_INCREMENT PRIMARY "
                                                   "KEY, Version INT, PVX_Version INT); INSERT INTO `%1`.Tbl_Info(Version, "
                                                   "PVX_Version) VALUES(4, 10203);")
                                        .arg(name)));
    // The three missing columns are appended behind the existing ones, so the column order checked
    // below is old columns first, then the new.
    ASSERT_TRUE(db->CreateTables()) << Joined(sink).toStdString();
    EXPECT_EQ(Query(QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY ordinal_position) FROM "
                                   "information_schema.columns WHERE table_schema='%1' AND table_name='Tbl_Info';")
                        .arg(name)),
              QStringLiteral("ID,Version,PVX_Version,Route_Format,OnlineLock,XmlInfo"));
    int version = 0, pvx = 0, route = -1;
    ASSERT_TRUE(db->ReadVersion(version, pvx, route));
    // The old row must survive the upgrade. Version 4 also shows that CreateTables does not write
    // a version; that is left to WriteVersion.
    EXPECT_EQ(version, 4);
    EXPECT_EQ(pvx, 10203);
    db->DeleteDatabase(nullptr);
}

// A server whose sql_mode holds ONLY_FULL_GROUP_BY (MySQL's default): the
// information text of the Tbl_Info row is read all the same.
TEST_F(MySqlBackend, InfoTextIsReadUnderOnlyFullGroupBy)
{
    const QString mode = Query(QStringLiteral("SELECT @@GLOBAL.sql_mode;"));
    // A session copies the global mode when it connects, so this has to happen before
    // CreateNewDatabase opens the back end's connection.
    ASSERT_TRUE(SharedMariaDb().Sql(QStringLiteral("SET GLOBAL sql_mode='ONLY_FULL_GROUP_BY';")));
    // A failing ASSERT returns from the test at once. The destructor still runs then and puts the
    // old mode back, so later tests do not inherit this one.
    struct Restore
    {
        QString mode;
        ~Restore() { SharedMariaDb().Sql(QStringLiteral("SET GLOBAL sql_mode='%1';").arg(mode)); }
    } restore{mode};
    DB_MySql prototype(QString(), &sink);
    std::unique_ptr<I_Db> db(prototype.CreateNewDatabase(nullptr));
    ASSERT_TRUE(db) << Joined(sink).toStdString();
    ASSERT_TRUE(db->CreateTables()) << Joined(sink).toStdString();
    ASSERT_TRUE(db->WriteVersion(10, 20105));
    ASSERT_TRUE(db->WriteXmlInfo(QStringLiteral("<info IsOnlineDb=\"1\"/>")));
    EXPECT_EQ(Query(QStringLiteral("SELECT @@SESSION.sql_mode;")), QStringLiteral("ONLY_FULL_GROUP_BY"));
    QString xml;
    ASSERT_TRUE(db->ReadXmlInfo(xml)) << Joined(sink).toStdString();
    EXPECT_EQ(xml, QStringLiteral("<info IsOnlineDb=\"1\"/>"));
    db->DeleteDatabase(nullptr);
}

TEST_F(MySqlBackend, CancelledOrRefusedDialogsMakeNothing)
{
    DB_MySql prototype(QString(), &sink);
    dialog.confirm = false;
    EXPECT_EQ(prototype.CreateNewDatabase(nullptr), nullptr);
    EXPECT_EQ(prototype.AddExistingViaDialog(), nullptr);
    // Cancelling is not an error: both calls return null and nothing is reported.
    EXPECT_TRUE(sink.texts.isEmpty());

    dialog.confirm = true;
    // The hex escape ends at the n, which is no hex digit, so the text holds the control character
    // 1 followed by name.
    dialog.values.database = QStringLiteral("bad\x01name");
    EXPECT_EQ(prototype.CreateNewDatabase(nullptr), nullptr);
    EXPECT_TRUE(sink.Saw(QStringLiteral("Failed to create database")));

    dialog.values.database = QStringLiteral("existing");
    // Adding builds the object without connecting, which is why a name that was never created on
    // the server is accepted here.
    std::unique_ptr<I_Db> added(prototype.AddExistingViaDialog());
    ASSERT_TRUE(added);
    EXPECT_FALSE(dialog.seenNew);
    // The dialog still answers online, but that choice counts for new databases; an added one
    // keeps 0.
    EXPECT_EQ(added->NewDbOnline, 0);
    EXPECT_FALSE(added->IsOpen());
}

TEST_F(MySqlBackend, InfoAndOnlineTables)
{
    DB_MySql prototype(QString(), &sink);
    std::unique_ptr<I_Db> db(prototype.CreateNewDatabase(nullptr));
    ASSERT_TRUE(db) << Joined(sink).toStdString();
    ASSERT_TRUE(db->CreateTables()) << Joined(sink).toStdString();
    const QString name = dialog.values.database;

    // The online lock needs a row.
    EXPECT_FALSE(db->WriteOnlineLock(QStringLiteral("pc")));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Row count in TBL_INFO is zero")));

    ASSERT_TRUE(db->WriteVersion(10, 20105));
    // The quotes inside the value would end the SQL text early if it were not escaped or bound.
    ASSERT_TRUE(db->WriteOnlineLock(QStringLiteral("PC-1 'quoted'")));
    ASSERT_TRUE(db->WriteXmlInfo(QStringLiteral("<x a=\"1\"/>")));
    QString lock, xml;
    ASSERT_TRUE(db->ReadOnlineLock(lock));
    EXPECT_EQ(lock, QStringLiteral("PC-1 'quoted'"));
    ASSERT_TRUE(db->ReadXmlInfo(xml));
    EXPECT_EQ(xml, QStringLiteral("<x a=\"1\"/>"));

    // Two rows: the version goes into the newest, whose lock and text stay.
    ASSERT_TRUE(SharedMariaDb().Sql(QStringLiteral("INSERT INTO `%1`.Tbl_Info(Version, OnlineLock) VALUES(3, 'new');").arg(name)));
    ASSERT_TRUE(db->WriteVersion(10, 20106));
    EXPECT_EQ(Query(QStringLiteral("SELECT CONCAT(Version, ',', PVX_Version, ',', OnlineLock) FROM `%1`.Tbl_Info ORDER BY "
                                   "ID DESC LIMIT 1;")
                        .arg(name)),
              QStringLiteral("10,20106,new"));
    // The newest row has no information text. The read fails rather than falling back to the older
    // row, which does have one.
    EXPECT_FALSE(db->ReadXmlInfo(xml));

    // New tables keep times past January 2038; a table an older version made
    // with TIMESTAMP(3) keeps working.
    EXPECT_EQ(Query(QStringLiteral("SELECT DATA_TYPE FROM information_schema.columns WHERE table_schema='%1' AND "
                                   "table_name='Tbl_Cell_Dyns' AND column_name='Time';")
                        .arg(name)),
              QStringLiteral("datetime"));
    ASSERT_TRUE(SharedMariaDb().Sql(
        QStringLiteral("ALTER TABLE `%1`.Tbl_OnlineStatus MODIFY ChangeTime TIMESTAMP(3) NOT NULL DEFAULT 0;").arg(name)));
    int viewOnly = -1, stat = -1, dyn = -1;
    // Nothing has been written yet, and the read still succeeds with 0, 60 and 3600.
    ASSERT_TRUE(db->ReadOnlineStatus(viewOnly, stat, dyn));
    EXPECT_EQ(std::make_tuple(viewOnly, stat, dyn), std::make_tuple(0, 60, 3600));
    ASSERT_TRUE(db->WriteOnlineStatus(1, 30, 600));
    // The second write replaces the first; the count below must stay at one row.
    ASSERT_TRUE(db->WriteOnlineStatus(1, 31, 601));
    ASSERT_TRUE(db->ReadOnlineStatus(viewOnly, stat, dyn));
    EXPECT_EQ(std::make_tuple(viewOnly, stat, dyn), std::make_tuple(1, 31, 601));
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM `%1`.Tbl_OnlineStatus;").arg(name)), QStringLiteral("1"));

    int id = 0;
    // An id of 0 asks for a new row, and the call stores the new key in id. Any later save with
    // that id updates the same row.
    ASSERT_TRUE(db->SaveOnlineUnit(id, QStringLiteral("unit=1")));
    EXPECT_GT(id, 0);
    // MySQL by default counts changed rows, not matched ones, so an update with equal values could
    // be mistaken for a missing row.
    ASSERT_TRUE(db->SaveOnlineUnit(id, QStringLiteral("unit=1"))); // unchanged values still count as done
    // No unit has this id. Such a save must fail and must not quietly insert a row.
    int missing = id + 100;
    EXPECT_FALSE(db->SaveOnlineUnit(missing, QStringLiteral("x")));
    std::vector<std::pair<int, QString>> units;
    ASSERT_TRUE(db->ReadOnlineUnits(units));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0], std::make_pair(id, QStringLiteral("unit=1")));
    EXPECT_FALSE(db->DeleteOnlineUnit(0));
    EXPECT_TRUE(db->DeleteOnlineUnit(id));
    // The vector still holds the unit from the earlier read, so this also checks that reading
    // clears old entries.
    ASSERT_TRUE(db->ReadOnlineUnits(units));
    EXPECT_TRUE(units.empty());
    db->DeleteDatabase(nullptr);
}

// A plant with an online unit, as the commands' enable rules ask it whether it is
// view-only (every quarter second).
class PlantWithAUnit : public DB_MySql
{
public:
    using DB_MySql::DB_MySql;
    // Hands out a pointer to the member below, so callers must not delete it or keep it longer
    // than the plant.
    void CopyOnlineUnits(std::vector<IOnlineUnit*>& units) override { units = {&unit}; }
    // The inherited constructors still run this initializer, so the unit refers back to its own
    // plant.
    IOnlineUnit unit{this, QString()};
};

TEST_F(MySqlBackend, LostConnectionCountsAsViewOnlyWithoutAskingTheServerEachTime)
{
    DB_MySql prototype(QString(), &sink);
    std::unique_ptr<I_Db> made(prototype.CreateNewDatabase(nullptr));
    ASSERT_TRUE(made) << Joined(sink).toStdString();
    ASSERT_TRUE(made->CreateTables()) << Joined(sink).toStdString();
    // From here on just the database and its tables are needed; the test opens them through its
    // own class.
    made.reset();
    PlantWithAUnit db(dialog.values.database, &sink);
    db.Server = dbtest::TestServerName();
    db.User = QString::fromLatin1(dbtest::kTestUser);
    db.Password = QString::fromLatin1(dbtest::kTestPassword);
    int code = 0;
    ASSERT_TRUE(db.Open(code, false, nullptr)) << Joined(sink).toStdString();
    EXPECT_FALSE(db.IsViewOnly());
    qint32 id = 0;
    // A connection can name its own id, and KILL is then sent through the shared helper, so the
    // back end learns nothing of the loss until its next statement.
    ASSERT_EQ(db.SelectRow(QStringLiteral("SELECT CONNECTION_ID();"), {{&id, sizeof id, BindType::Integer}}), 1);
    ASSERT_TRUE(SharedMariaDb().Sql(QStringLiteral("KILL %1;").arg(id)));
    sink.texts.clear();
    // The status is read again after ten seconds: the lost connection shows then.
    db.StatusReadTime = -1e12;
    EXPECT_TRUE(db.IsViewOnly());
    ASSERT_EQ(sink.texts.size(), 1) << Joined(sink).toStdString();
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("Database lost connection"))) << Joined(sink).toStdString();
    EXPECT_FALSE(db.IsOpen());
    // Later updates, each in a turn of its own: view-only, nothing more said.
    for (int turn = 0; turn < 3; ++turn) {
        // Delivers whatever was posted during the previous turn, so a delayed second message would
        // show up in the count below.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(db.IsViewOnly());
    }
    EXPECT_EQ(sink.texts.size(), 1) << Joined(sink).toStdString();
    // Reopened, it asks the server again.
    ASSERT_TRUE(db.Close());
    ASSERT_TRUE(db.Open(code, false, nullptr)) << Joined(sink).toStdString();
    // Expires the status once more, so that the answer comes from the new connection and not from
    // a remembered value.
    db.StatusReadTime = -1e12;
    EXPECT_FALSE(db.IsViewOnly());
}

TEST_F(MySqlBackend, FailedScopeRollsBackAndConcurrentInsertsGetTheirOwnIds)
{
    DB_MySql prototype(QString(), &sink);
    std::unique_ptr<I_Db> db(prototype.CreateNewDatabase(nullptr));
    ASSERT_TRUE(db) << Joined(sink).toStdString();
    ASSERT_TRUE(db->CreateTables()) << Joined(sink).toStdString();
    const QString name = dialog.values.database;
    {
        CDbTransaction scope(db.get());
        int id = 0;
        ASSERT_TRUE(db->SaveOnlineUnit(id, QStringLiteral("kept?")));
        // The insert itself succeeded; marking the scope failed makes its destructor roll back at
        // the closing brace. The count is then read from outside this connection, where the row
        // must not appear.
        scope.SetFailed();
    }
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM `%1`.Tbl_OnlineUnits;").arg(name)), QStringLiteral("0"));

    auto second = TestDb(name, &sink);
    auto first = TestDb(name, &sink);
    ASSERT_TRUE(first->ConnectToServer(nullptr) && first->Execute(QStringLiteral("USE `%1`;").arg(name)));
    ASSERT_TRUE(second->ConnectToServer(nullptr) && second->Execute(QStringLiteral("USE `%1`;").arg(name)));
    // One list per thread, and each thread has its own back end and connection. The lists need no
    // lock because they are read after both joins.
    std::vector<int> idsA, idsB;
    auto insert = [](DB_MySql* target, std::vector<int>* ids) {
        for (int i = 0; i < 50; ++i) {
            int id = 0;
            // A failed save is simply left out, so the size checks after the joins are what reveal
            // it.
            if (target->SaveOnlineUnit(id, QStringLiteral("p")))
                ids->push_back(id);
        }
    };
    std::thread a(insert, first.get(), &idsA);
    std::thread b(insert, second.get(), &idsB);
    a.join();
    b.join();
    ASSERT_EQ(idsA.size(), 50u);
    ASSERT_EQ(idsB.size(), 50u);
    std::vector<int> all = idsA;
    all.insert(all.end(), idsB.begin(), idsB.end());
    // std::unique finds neighbouring duplicates only, so the 100 ids are sorted first. It returns
    // end() when no id was handed out twice.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    db->DeleteDatabase(nullptr);
}

// Records what a back end sends, for the servers that cannot run here.
class RecordingMsSql : public DB_MsSql_2008
{
public:
    using DB_MsSql_2008::DB_MsSql_2008;
    // Keeps the statement and reports success, so the calling methods carry on as if a server had
    // accepted it.
    bool Execute(const QString& sql) override
    {
        sent << sql;
        return true;
    }
    QStringList sent;
};

TEST(MsSqlStatements, TypeMapTablesAndIndexGuard)
{
    RecordingMsSql db(QStringLiteral("P"), nullptr);
    struct Row
    {
        int code;
        const char* ms;
        const char* my;
    };
    DB_MySql my(QString(), nullptr);
    // For MySQL the key type already includes PRIMARY KEY. An unknown code such as 9 gives an
    // empty text in both back ends.
    const Row rows[] = {{DBC_Key, "INT IDENTITY(1,1)", "INT NOT NULL AUTO_INCREMENT PRIMARY KEY"},
                        {DBC_Text, "VARCHAR(MAX)", "LONGTEXT"},
                        {DBC_Int, "INT", "INT"},
                        {DBC_Real, "FLOAT(53)", "DOUBLE"},
                        {DBC_DateTime, "DATETIME", "DATETIME(3) NOT NULL DEFAULT '0000-00-00 00:00:00.000'"},
                        {DBC_Blob, "VARBINARY(MAX)", "LONGBLOB"},
                        {9, "", ""}};
    for (const Row& r : rows) {
        EXPECT_EQ(db.GetSqlTypeName(r.code), QString::fromLatin1(r.ms));
        EXPECT_EQ(my.GetSqlTypeName(r.code), QString::fromLatin1(r.my));
    }
    EXPECT_EQ(db.GetQualifiedTableName(QStringLiteral("Tbl_Tree")), QStringLiteral("[dbo].Tbl_Tree"));
    EXPECT_EQ(my.GetQualifiedTableName(QStringLiteral("Tbl_Tree")), QStringLiteral("Tbl_Tree"));

    // The last value marks the columns that go into the index: ID has 0 and is left out, CellId
    // and Time have 1, which gives (CellId,Time).
    const DbColumnDef columns[] = {{QStringLiteral("ID"), DBC_Key, 0},
                                   {QStringLiteral("CellId"), DBC_Int, 1},
                                   {QStringLiteral("Time"), DBC_DateTime, 1}};
    ASSERT_TRUE(db.CreateOrUpgradeTable(QStringLiteral("[dbo].Tbl_X"), columns, 3, true));
    ASSERT_TRUE(db.CreateIndex(QStringLiteral("[dbo].Tbl_X"), columns, 3));
    const DbColumnDef unindexed[] = {{QStringLiteral("ID"), DBC_Key, 0}};
    // With no marked column there is nothing to index: the call succeeds without sending a
    // statement, so three calls leave two texts.
    ASSERT_TRUE(db.CreateIndex(QStringLiteral("[dbo].Tbl_Y"), unindexed, 1));
    ASSERT_EQ(db.sent.size(), 2);
    EXPECT_EQ(db.sent[0], QStringLiteral("CREATE TABLE [dbo].Tbl_X (ID INT IDENTITY(1,1), CellId INT, Time DATETIME);"));
    // The index name is IX_ plus the table name without its schema, so [dbo].Tbl_X gives IX_Tbl_X.
    // The guard lets the statement be repeated. The comparison is exact, tabs and double blanks
    // included.
    EXPECT_EQ(db.sent[1], QStringLiteral("IF NOT EXISTS (SELECT *  FROM sys.indexes  WHERE name='IX_Tbl_X' \t\t\t\tAND "
                                         "object_id = OBJECT_ID('[dbo].Tbl_X'))\t\t\tbegin\t\t\t\tCREATE INDEX IX_Tbl_X ON "
                                         "[dbo].Tbl_X(CellId,Time);\t\t\tend"));
}

} // namespace

namespace {

TEST(ServerRegistry, BackendsAreOfferedWhenTheirDriverIsInstalled)
{
    ASSERT_TRUE(SharedMariaDb().Ok()) << SharedMariaDb().Error().toStdString();
    RegisterServerBackends();
    RegisterServerBackends(); // once only
    InitDbRegistry(std::make_unique<RecordingSink>());
    // The count depends on the ODBC drivers installed on the machine, so adding an MS SQL driver
    // there changes the result.
    ASSERT_EQ(GetDbBackendList(), 2); // SQLite and MySQL: no MS SQL driver here
    EXPECT_EQ(GetDbBackends()[1]->GetTypeName(), QStringLiteral("MySQL ODBC 5.3 Unicode Driver"));
    EXPECT_NE(FindDbBackendByCommand(33858), nullptr);
    // 32794 is the command of the 2008 back end, which is not offered here, so the lookup gives
    // null.
    EXPECT_EQ(FindDbBackendByCommand(32794), nullptr);
    // Empties the shared registry again so that later tests in this process do not find these back
    // ends.
    FreeDbRegistry();
}

} // namespace
