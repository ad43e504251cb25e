/*
 * Exercises the SQLite back end as a whole: opening and closing, creating and extending tables,
 * the rows of Tbl_Info, transactions, settings, the dialogs and shrinking the file. Each test
 * starts with a path in a temporary folder and no file there; it either calls NewOpenDb or
 * prepares the file itself. Results are checked through Query, which works on the path and so sees
 * committed data only. Messages land in a shared sink, which some tests clear midway so that a
 * later check sees new messages only. Dialog answers come from a script installed for the test and
 * removed in TearDown.
 */
#include "support/DbTestSupport.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StrDb.h"
#include "model/dbinterface/DbTransaction.h"
#include "common/DataPaths.h"
#include "platform/InfoWnd.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <ostream>

namespace {

using dbtest::Query;
using dbtest::RecordingSink;

// Answers both dialogs from one queue, in the order they are shown. A result of 1 accepts the name
// and path, and 2 cancels.
class ScriptedDialogs : public ISqliteDbDialogs
{
public:
    struct Answer
    {
        int result;
        QString name;
        QString path;
    };
    int RunNewDbSQLiteDlg(QString& name, QString& path) override { return Next(name, path); }
    int RunAddDbSQLiteDlg(QString& name, QString& path) override { return Next(name, path); }

    std::deque<Answer> answers; // an exhausted script cancels
    // Counts calls that found the script exhausted too, so a dialog shown once too often is
    // noticed.
    int shown = 0;

private:
    // Hands out the next answer and removes it. With an empty script it returns 2 and leaves name
    // and path as the caller passed them.
    int Next(QString& name, QString& path)
    {
        ++shown;
        if (answers.empty())
            return 2;
        Answer a = answers.front();
        answers.pop_front();
        name = a.name;
        path = a.path;
        return a.result;
    }
};

// Keeps the texts shown, in order, and drops the progress numbers and captions.
class RecordingInfoWnd : public I_InfoWnd
{
public:
    void SetText(const QString& text) override { texts << text; }
    void SetProgress(double) override {}
    void SetTextAndProgress(const QString& text, double) override { texts << text; }
    void SetCaption(const QString&) override {}
    QStringList texts;
};

class DbSqliteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
    }

    void TearDown() override
    {
        // The dialogs pointer is static and the scripted dialogs live on a test's stack, so it is
        // cleared before the next test could reach a destroyed object.
        DB_SQLite::SetDialogs(nullptr);
        dbtest::ClearTestFolders();
    }

    // A new file with all tables, left open.
    std::unique_ptr<DB_SQLite> NewOpenDb()
    {
        // The tables exist but Tbl_Info has no row yet; a test that needs a version row writes it
        // with WriteVersion.
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        EXPECT_TRUE(dbtest::CreateAndOpen(*db, path));
        return db;
    }

    // Gives one text per row, with the columns joined by a bar and NULL spelled out, as in
    // 1|10|20513|0|NULL|NULL.
    QStringList Info() const
    {
        return Query(path, QStringLiteral("SELECT ID, Version, PVX_Version, Route_Format, OnlineLock, XmlInfo "
                                          "FROM Tbl_Info ORDER BY ID"));
    }

    QTemporaryDir tmp;
    QString path;
    RecordingSink sink;
};

TEST_F(DbSqliteTest, FixedValuesOfTheBackEnd)
{
    DB_SQLite proto(QString(), &sink);
    EXPECT_EQ(proto.GetTypeName(), QStringLiteral("SQLite"));
    EXPECT_EQ(proto.GetDisplayName(), QStringLiteral("SQLite"));
    EXPECT_EQ(proto.GetNewCommandId(), 32792);
    EXPECT_TRUE(proto.IsFileBased());
    EXPECT_FALSE(proto.IsOpen());
    EXPECT_FALSE(proto.Exists());

    // CreateInstance returns an object the caller owns and passes it the name and the sink given
    // here.
    std::unique_ptr<I_Db> made(proto.CreateInstance(QStringLiteral("Other"), &sink));
    ASSERT_NE(dynamic_cast<DB_SQLite*>(made.get()), nullptr);
    EXPECT_EQ(made->GetName(), QStringLiteral("Other"));
    EXPECT_EQ(made->ErrorSink, &sink);

    // No file is at the path yet, so there is nothing to open and the result is null. The next
    // line makes an empty file, which is enough, since the new object only records the path and
    // stays closed.
    EXPECT_EQ(proto.OpenFileAsNew(QStringLiteral("X"), path), nullptr);
    QFile(path).open(QIODevice::WriteOnly);
    std::unique_ptr<I_Db> asNew(proto.OpenFileAsNew(QStringLiteral("X"), path));
    ASSERT_NE(asNew, nullptr);
    EXPECT_EQ(asNew->GetConnectionText(), path);
    EXPECT_TRUE(asNew->Exists());
    EXPECT_FALSE(asNew->IsOpen());
}

TEST_F(DbSqliteTest, OpenAndClose)
{
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    db.SetDbFilePath(path);
    int code = 0;
    EXPECT_FALSE(db.Open(code, false, nullptr));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(sink.Saw(QStringLiteral("File does not exist")));
    // SQLite by default creates a missing file when it opens one, so this shows that a failed Open
    // leaves nothing behind.
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(db.CreateDbFile(path));
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    // Reset so that the 6 below must come from this call. A code other than zero does not mean
    // failure: Open returns true with it.
    code = 0;
    ASSERT_TRUE(db.Open(code, false, nullptr));
    EXPECT_EQ(code, 6); // opened, but the new file has no tree rows yet
    EXPECT_TRUE(db.IsOpen());
    ASSERT_TRUE(db.WriteVersion(10, 20513));

    // Already open: true at once, nothing read again.
    db.Version = 7;
    EXPECT_TRUE(db.Open(code, false, nullptr));
    EXPECT_EQ(db.Version, 7);

    EXPECT_TRUE(db.Close());
    // Closing a closed database also counts as success.
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    // A value the file does not hold, so the 10 expected below must have been read from the row
    // during Open.
    db.Version = -1;
    RecordingInfoWnd progress;
    ASSERT_TRUE(db.Open(code, false, &progress));
    EXPECT_EQ(db.Version, 10);
    EXPECT_EQ(db.PVX_Version, 20513);
    EXPECT_EQ(db.Route_Format, 0);
}

// The version row says 11, above the 10 that opens in the other tests. Open has to read the row to
// find this out, so it has the file open by then and must close it again before it fails with code
// 5.
TEST_F(DbSqliteTest, OpenRefusesANewerFormatAndClosesAgain)
{
    {
        // The scope ends the first connection before the file is opened again.
        auto db = NewOpenDb();
        ASSERT_TRUE(db->WriteVersion(11, 30000));
    }
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    db.SetDbFilePath(path);
    int code = 0;
    EXPECT_FALSE(db.Open(code, false, nullptr));
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(DbSqliteTest, OpenAddsTheMissingColumnsOfAnOlderCellTable)
{
    // Leaves an empty file, which SQLite takes as an empty database; the statements below then
    // create an old cell table with three columns in it.
    QFile(path).open(QIODevice::WriteOnly);
    Query(path, QStringLiteral("CREATE TABLE Tbl_Cell(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER);"
                               "INSERT INTO Tbl_Cell(Name, Parent) VALUES('Pump', 3)"));
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    db.SetDbFilePath(path);
    int code = 0;
    ASSERT_TRUE(db.Open(code, false, nullptr));
    const QStringList columns = Query(path, QStringLiteral("SELECT name FROM pragma_table_info('Tbl_Cell')"));
    // The 3 old columns plus 19 added ones. SQLite appends added columns at the end, so the old
    // three keep their places and SortId comes fourth.
    ASSERT_EQ(columns.size(), 22);
    EXPECT_EQ(columns.mid(0, 4), (QStringList{"ID", "Name", "Parent", "SortId"}));
    EXPECT_EQ(columns.mid(20), (QStringList{"XmlParams", "Ref"}));
    // The row stored before the upgrade keeps its values and reads NULL in the added columns.
    EXPECT_EQ(Query(path, QStringLiteral("SELECT Name, Parent, XmlParams, Ref FROM Tbl_Cell")),
              QStringList{QStringLiteral("Pump|3|NULL|NULL")});
}

TEST_F(DbSqliteTest, ExtendsATableByTheMissingColumnsOnly)
{
    struct Case
    {
        const char* existing; // CREATE TABLE column list
        QStringList expectedColumns;
    };
    const std::vector<Case> cases = {
        {"ID INTEGER PRIMARY KEY ASC, Name TEXT", {"ID", "Name", "Color", "Severity"}},
        // Names differing only in letter case are the same column to SQLite.
        {"id INTEGER PRIMARY KEY ASC, NAME TEXT, color INTEGER", {"id", "NAME", "color", "Severity"}},
        {"ID INTEGER PRIMARY KEY ASC, Name TEXT, Color INTEGER, Severity INTEGER",
         {"ID", "Name", "Color", "Severity"}},
    };
    auto db = NewOpenDb();
    // Supplies the wanted columns: its first four are ID, Name, Color and Severity.
    const DbTableSchema* severity = FindDbTableSchema(QStringLiteral("Tbl_Severity"));
    ASSERT_NE(severity, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString table = QStringLiteral("Tbl_Case%1").arg(i);
        Query(path, QStringLiteral("CREATE TABLE %1(%2)").arg(table, QString::fromLatin1(cases[i].existing)));
        // The last argument is true for a table that already exists and false for one to be
        // created. In the second case only Severity is added, and id, NAME and color keep their
        // spelling.
        EXPECT_TRUE(db->CreateOrUpgradeTable(table, severity->columns.data(), 4, true)) << i;
        EXPECT_EQ(Query(path, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)),
                  cases[i].expectedColumns)
            << i;
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
}

TEST_F(DbSqliteTest, AFailedAlterStopsBeforeTheLaterColumns)
{
    auto db = NewOpenDb();
    Query(path, QStringLiteral("CREATE TABLE Tbl_X(Name TEXT)"));
    // A key column cannot be added to an existing table.
    const std::vector<DbColumnDef> columns = {{"Name", DBC_Text, 0}, {"ID", DBC_Key, 0}, {"Later", DBC_Int, 0}};
    // Columns are handled in order: Name is there already, adding ID fails, and Later is not
    // reached, so the table ends as it began.
    EXPECT_FALSE(db->CreateOrUpgradeTable(QStringLiteral("Tbl_X"), columns.data(), 3, true));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Dbase Err Alter Table")));
    EXPECT_EQ(Query(path, QStringLiteral("SELECT name FROM pragma_table_info('Tbl_X')")), QStringList{"Name"});

    sink.texts.clear();
    // Column type 9 is not a known one. It is reported, yet the table is still created and the
    // call returns true, while a column count of 0 makes the creation fail.
    const std::vector<DbColumnDef> bad = {{"A", DBC_Text, 0}, {"B", 9, 0}};
    EXPECT_TRUE(db->CreateOrUpgradeTable(QStringLiteral("Tbl_Y"), bad.data(), 2, false));
    EXPECT_TRUE(sink.Saw(QStringLiteral("unknown ColType : 9")));
    EXPECT_FALSE(db->CreateOrUpgradeTable(QStringLiteral("Tbl_Z"), bad.data(), 0, false));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Failed to create table!")));
}

TEST_F(DbSqliteTest, IndexOverTheFlaggedColumnsOnly)
{
    auto db = NewOpenDb();
    // The third member marks a column for the index. ID and B carry it, so the index covers (ID,B)
    // in this order and leaves out A.
    const std::vector<DbColumnDef> columns = {{"ID", DBC_Key, 1}, {"A", DBC_Text, 0}, {"B", DBC_Int, 1}};
    ASSERT_TRUE(db->CreateOrUpgradeTable(QStringLiteral("Tbl_X"), columns.data(), 3, false));
    ASSERT_TRUE(db->CreateIndex(QStringLiteral("Tbl_X"), columns.data(), 3));
    // Repeating the call succeeds and adds nothing: the query below finds a single index.
    ASSERT_TRUE(db->CreateIndex(QStringLiteral("Tbl_X"), columns.data(), 3));
    EXPECT_EQ(Query(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name='Tbl_X' AND type='index'")),
              QStringList{"CREATE INDEX idx_Tbl_X ON Tbl_X(ID,B)"});

    const std::vector<DbColumnDef> unflagged = {{"ID", DBC_Key, 0}};
    ASSERT_TRUE(db->CreateOrUpgradeTable(QStringLiteral("Tbl_Y"), unflagged.data(), 1, false));
    // Without a marked column, or with a count of 0, there is nothing to index; that is a success
    // and creates no index.
    EXPECT_TRUE(db->CreateIndex(QStringLiteral("Tbl_Y"), unflagged.data(), 1));
    EXPECT_TRUE(db->CreateIndex(QStringLiteral("Tbl_Y"), columns.data(), 0));
    EXPECT_TRUE(Query(path, QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name='Tbl_Y' AND "
                                           "type='index'"))
                    .isEmpty());
}

TEST_F(DbSqliteTest, VersionRowOfANewDatabase)
{
    auto db = NewOpenDb();
    int version = 0, pvx = 0, route = 0;
    // An empty Tbl_Info makes the read return false without a message, as the empty sink at the
    // end shows.
    EXPECT_FALSE(db->ReadVersion(version, pvx, route));
    ASSERT_TRUE(db->WriteVersion(10, 20513));
    EXPECT_EQ(Info(), QStringList{"1|10|20513|0|NULL|NULL"});
    // The first write inserted row 1; this one updates it, so the table still has one row and only
    // the second number changes.
    ASSERT_TRUE(db->WriteVersion(10, 20600));
    EXPECT_EQ(Info(), QStringList{"1|10|20600|0|NULL|NULL"});
    ASSERT_TRUE(db->ReadVersion(version, pvx, route));
    EXPECT_EQ(std::make_tuple(version, pvx, route), std::make_tuple(10, 20600, 0));
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(DbSqliteTest, WritingTheVersionOverSeveralRowsKeepsTheNewestRow)
{
    auto db = NewOpenDb();
    Query(path, QStringLiteral("INSERT INTO Tbl_Info VALUES(1, 8, 100, 0, 'old', 'a');"
                               "INSERT INTO Tbl_Info VALUES(2, 9, 200, 0, NULL, 'b');"
                               "INSERT INTO Tbl_Info VALUES(5, 9, 300, 1, 'HOST', 'IsOnlineDb=1')"));
    // Of the rows 1, 2 and 5 only the one with the highest ID stays. It takes the new version
    // numbers and keeps its own route format, lock and info text.
    ASSERT_TRUE(db->WriteVersion(10, 20513));
    EXPECT_EQ(Info(), QStringList{"5|10|20513|1|HOST|IsOnlineDb=1"});
}

TEST_F(DbSqliteTest, OnlineLockIsStoredAsTyped)
{
    auto db = NewOpenDb();
    QString lock;
    EXPECT_FALSE(db->ReadOnlineLock(lock));
    // The lock needs a row to be written into: with none it fails and reports it. WriteXmlInfo
    // differs here, as it inserts the row itself.
    EXPECT_FALSE(db->WriteOnlineLock(QStringLiteral("PC1")));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Row count in TBL_INFO is zero")));

    ASSERT_TRUE(db->WriteVersion(10, 20513));
    // The quotes, the semicolon and the comment marks would break a statement the text was pasted
    // into, and the last character lies outside Latin-1. All of it must come back unchanged.
    const QString typed = QStringLiteral("O'Neil\"; DROP TABLE Tbl_Info; -- %s \u010C");
    ASSERT_TRUE(db->WriteOnlineLock(typed));
    ASSERT_TRUE(db->ReadOnlineLock(lock));
    EXPECT_EQ(lock, typed);
    ASSERT_TRUE(db->WriteOnlineLock(QString()));
    ASSERT_TRUE(db->ReadOnlineLock(lock));
    EXPECT_TRUE(lock.isEmpty());

    sink.texts.clear();
    // With two rows the write reports the surplus but still succeeds, and it goes to the row with
    // the highest ID alone.
    Query(path, QStringLiteral("INSERT INTO Tbl_Info(ID, Version) VALUES(9, 10)"));
    ASSERT_TRUE(db->WriteOnlineLock(QStringLiteral("PC2")));
    EXPECT_TRUE(sink.Saw(QStringLiteral("Too much row in TBL_INFO")));
    EXPECT_EQ(Query(path, QStringLiteral("SELECT ID FROM Tbl_Info WHERE OnlineLock='PC2'")), QStringList{"9"});
}

TEST_F(DbSqliteTest, InfoText)
{
    auto db = NewOpenDb();
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(db->ReadXmlInfo(text));
    // Inserts the missing row with just this text, so its version columns stay NULL.
    ASSERT_TRUE(db->WriteXmlInfo(QStringLiteral("IsOnlineDb=1")));
    EXPECT_EQ(Info(), QStringList{"1|NULL|NULL|NULL|NULL|IsOnlineDb=1"});
    ASSERT_TRUE(db->ReadXmlInfo(text));
    EXPECT_EQ(text, QStringLiteral("IsOnlineDb=1"));
    ASSERT_TRUE(db->WriteXmlInfo(QStringLiteral("Translate=1")));
    ASSERT_TRUE(db->ReadXmlInfo(text));
    EXPECT_EQ(text, QStringLiteral("Translate=1"));

    // Row 4 is now the newest and has no info text. The read looks at that row alone, so it
    // returns false and leaves text as it was, although row 1 holds a value; the write below
    // likewise changes row 4 only.
    Query(path, QStringLiteral("INSERT INTO Tbl_Info(ID) VALUES(4)"));
    text = QStringLiteral("unchanged");
    EXPECT_FALSE(db->ReadXmlInfo(text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_TRUE(sink.texts.isEmpty());
    ASSERT_TRUE(db->WriteXmlInfo(QStringLiteral("last")));
    EXPECT_EQ(Query(path, QStringLiteral("SELECT ID, XmlInfo FROM Tbl_Info ORDER BY ID")),
              (QStringList{"1|Translate=1", "4|last"}));
}

TEST_F(DbSqliteTest, Transactions)
{
    DB_SQLite closed(QStringLiteral("C"), &sink);
    // Without an open connection neither begin nor commit succeeds, and no transaction is
    // reported.
    EXPECT_FALSE(closed.BeginTransaction());
    EXPECT_FALSE(closed.CommitTransaction());
    EXPECT_FALSE(closed.IsInTransaction());

    auto db = NewOpenDb();
    EXPECT_FALSE(db->CommitTransaction());
    ASSERT_TRUE(db->BeginTransaction());
    EXPECT_TRUE(db->IsInTransaction());
    // Transactions do not nest: a second begin is refused and the first one stays open, so the
    // write below still belongs to it.
    EXPECT_FALSE(db->BeginTransaction());
    ASSERT_TRUE(db->WriteVersion(10, 1));
    // Query has its own connection, so the new row is not visible to it before the commit.
    EXPECT_TRUE(Query(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Info")) == QStringList{"0"});
    ASSERT_TRUE(db->CommitTransaction());
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(Query(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_Info")), QStringList{"1"});

    // A scope that saw a failed write rolls its transaction back.
    {
        // The constructor begins the transaction and the destructor ends it. The write itself
        // succeeds here; SetFailed alone turns the end into a rollback.
        CDbTransaction scope(db.get());
        ASSERT_TRUE(db->IsInTransaction());
        ASSERT_TRUE(db->WriteXmlInfo(QStringLiteral("half")));
        scope.SetFailed();
    }
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_FALSE(db->IsTransactionFailed());
    // The row from the committed transaction is still there, without the text written in the scope
    // that was rolled back.
    EXPECT_EQ(Query(path, QStringLiteral("SELECT XmlInfo FROM Tbl_Info")), QStringList{"NULL"});
    EXPECT_FALSE(db->RollbackTransaction());
}

TEST_F(DbSqliteTest, SettingsInDbIni)
{
    DB_SQLite db(QStringLiteral("Plant A"), &sink);
    db.SetDbFilePath(path);
    // A leftover key in the section. It must be gone after SaveSettings, which leaves exactly the
    // three keys listed below.
    platform::WriteProfileString(GetDbIniPath(), QStringLiteral("Plant A"), QStringLiteral("Old"), QStringLiteral("x"));
    ASSERT_TRUE(db.SaveSettings());
    EXPECT_EQ(platform::ProfileSectionKeys(GetDbIniPath(), QStringLiteral("Plant A")),
              (QStringList{"Type", "Dbase", "DbFile"}));
    EXPECT_EQ(ReadIniString(QStringLiteral("Plant A"), QStringLiteral("Type"), GetDbIniPath()), QStringLiteral("SQLite"));

    DB_SQLite loaded(QStringLiteral("Plant A"), &sink);
    ASSERT_TRUE(loaded.LoadSettings());
    EXPECT_EQ(loaded.GetName(), QStringLiteral("Plant A"));
    EXPECT_EQ(loaded.GetConnectionText(), path);

    // The section holds a path and no name. Loading puts the database folder in place of
    // %DB_FOLDER%, turns the backslash into a slash, and replaces the name given to the
    // constructor with an empty one.
    platform::WriteProfileString(GetDbIniPath(), QStringLiteral("Sample"), QStringLiteral("DbFile"),
                                 QStringLiteral("%DB_FOLDER%\\Sample.wqd"));
    DB_SQLite sample(QStringLiteral("Sample"), &sink);
    ASSERT_TRUE(sample.LoadSettings());
    EXPECT_EQ(sample.GetName(), QString());
    EXPECT_EQ(sample.GetConnectionText(), GetDbFolder() + QStringLiteral("/Sample.wqd"));
}

TEST_F(DbSqliteTest, NewDatabaseDialogAsksAgainUntilAFileIsMade)
{
    QFile(path).open(QIODevice::WriteOnly);
    const QString folder = tmp.path() + QStringLiteral("/folder.wqd");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fresh = tmp.path() + QStringLiteral("/New.wqd");
    ScriptedDialogs dialogs;
    // The first path is an existing file and the second an existing folder. Both are reported and
    // the dialog is shown again, until the third path can be created.
    dialogs.answers = {{1, "A", path}, {1, "B", folder}, {1, "New", fresh}};
    DB_SQLite::SetDialogs(&dialogs);
    DB_SQLite proto(QString(), &sink);

    std::unique_ptr<I_Db> made(proto.CreateNewDatabase(nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dialogs.shown, 3);
    EXPECT_EQ(made->GetName(), QStringLiteral("New"));
    EXPECT_EQ(made->GetConnectionText(), fresh);
    // The new file exists on disk, but the object handed back is closed and the caller has to open
    // it.
    EXPECT_FALSE(made->IsOpen());
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    // One text for the path that cannot be made: the back end's word with the
    // file's reason under it.
    ASSERT_EQ(sink.texts.size(), 2) << sink.texts.join('\n').toStdString();
    EXPECT_TRUE(sink.texts[0].contains(g_strDb.FileAlreadyExists));
    EXPECT_TRUE(sink.texts[1].endsWith(g_strDb.CannotCreate + QStringLiteral("\n\nFile exists already")))
        << sink.texts[1].toStdString();

    // A cancelled dialog returns null, and the path that came with the answer is ignored: no file
    // is made there.
    dialogs.answers = {{2, "C", tmp.path() + QStringLiteral("/C.wqd")}};
    EXPECT_EQ(proto.CreateNewDatabase(nullptr), nullptr);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/C.wqd")));
}

TEST_F(DbSqliteTest, AddExistingDatabaseDialog)
{
    ScriptedDialogs dialogs;
    DB_SQLite::SetDialogs(&dialogs);
    DB_SQLite proto(QString(), &sink);
    dialogs.answers = {{1, "Missing", path}};
    EXPECT_EQ(proto.AddExistingViaDialog(), nullptr);
    EXPECT_TRUE(sink.Saw(g_strDb.FileDoesNotExists));

    // An empty file is enough, because adding a database only checks that the file exists and does
    // not open it.
    QFile(path).open(QIODevice::WriteOnly);
    dialogs.answers = {{1, "Plant", path}};
    std::unique_ptr<I_Db> added(proto.AddExistingViaDialog());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), QStringLiteral("Plant"));
    EXPECT_EQ(added->GetConnectionText(), path);
    EXPECT_FALSE(added->IsOpen());
    EXPECT_EQ(proto.AddExistingViaDialog(), nullptr); // cancelled
}

TEST_F(DbSqliteTest, AutoVacuumModes)
{
    struct Case
    {
        int from;
        int to;
        bool result;
        int after;
    };
    // The cases form a chain: each starts in the mode the one before left, so their order matters.
    // The modes are SQLite's own, 0 for none, 1 for full and 2 for incremental. The values 3 and
    // -1 are refused and leave mode 0 in place.
    const std::vector<Case> cases = {
        {0, 2, true, 2}, {2, 1, true, 1}, {1, 1, true, 1}, {1, 0, true, 0}, {0, 3, false, 0}, {0, -1, false, 0},
    };
    auto db = NewOpenDb();
    ASSERT_EQ(db->GetAutoVacuum(), 0);
    for (const Case& c : cases) {
        ASSERT_EQ(db->GetAutoVacuum(), c.from);
        EXPECT_EQ(db->SetAutoVacuum(c.to), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(db->GetAutoVacuum(), c.after) << c.from << "->" << c.to;
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
    DB_SQLite closed(QStringLiteral("C"), nullptr);
    // 255 stands for no answer, as it cannot be mistaken for one of the three modes.
    EXPECT_EQ(closed.GetAutoVacuum(), 255);
    EXPECT_FALSE(closed.SetAutoVacuum(1));
}

TEST_F(DbSqliteTest, ShrinkReleasesTheFreePages)
{
    auto db = NewOpenDb();
    ASSERT_TRUE(db->Execute(QStringLiteral("CREATE TABLE Filler(Data BLOB)")));
    // One transaction around the inserts spares a commit for each of the 1500 rows.
    ASSERT_TRUE(db->BeginTransaction());
    const QByteArray block(4000, 'x');
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(db->ExecuteBound(QStringLiteral("INSERT INTO Filler VALUES(?)"),
                                     {SqlBind::Blob(block.constData(), block.size())}));
    ASSERT_TRUE(db->CommitTransaction());
    // Auto-vacuum is off in a new file, so the emptied pages go to the free list and the file
    // keeps its size until Compress.
    ASSERT_TRUE(db->Execute(QStringLiteral("DELETE FROM Filler")));
    ASSERT_TRUE(db->Close());
    int code = 0;
    ASSERT_TRUE(db->Open(code, false, nullptr));

    quint64 before = 0;
    ASSERT_TRUE(db->GetFileSize(before));
    EXPECT_EQ(before, static_cast<quint64>(QFileInfo(path).size()));
    double mb = 0.0;
    ASSERT_TRUE(db->GetFileSizeMB(mb));
    EXPECT_DOUBLE_EQ(mb, before / 1048576.0);

    const int freePages = Query(path, QStringLiteral("PRAGMA freelist_count")).value(0).toInt();
    const int pageSize = Query(path, QStringLiteral("PRAGMA page_size")).value(0).toInt();
    // With SQLite's default page of 4096 bytes a row of 4000 bytes nearly fills a page, so about
    // 1500 pages become free; 1400 leaves some room.
    ASSERT_GT(freePages, 1400);
    double releasable = 0.0;
    ASSERT_TRUE(db->GetReleasableMB(releasable));
    // Free pages times page size, in units of 1048576 bytes: 1500 pages of 4096 bytes would give
    // about 5.86.
    EXPECT_DOUBLE_EQ(releasable, double(freePages) * pageSize / 1048576.0);

    RecordingInfoWnd progress;
    ASSERT_TRUE(db->Compress(&progress));
    // The only progress texts allowed are one to three dots; the loop also accepts no text at all.
    for (const QString& text : progress.texts)
        EXPECT_TRUE(text == "." || text == ".." || text == "...") << text.toStdString();
    ASSERT_TRUE(db->GetReleasableMB(releasable));
    EXPECT_EQ(releasable, 0.0);
    ASSERT_TRUE(db->Close());
    quint64 after = 0;
    // The size is available while the database is closed, so it is taken after Close.
    ASSERT_TRUE(db->GetFileSize(after));
    EXPECT_LT(after * 10, before);
}

TEST_F(DbSqliteTest, DeleteDatabaseClosesAndRemovesTheFile)
{
    auto db = NewOpenDb();
    ASSERT_TRUE(db->DeleteDatabase(nullptr));
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
    // The file is gone by now, so a second delete has nothing to remove and returns false.
    EXPECT_FALSE(db->DeleteDatabase(nullptr));
}

} // namespace
