/*
 * Makes databases in older formats, opens them through DB_SQLite and checks the upgrade that Open
 * then performs: the question asked, the backup beside the file, the converted rows and the
 * version numbers. Old files come from two builders. BuildOldDb sets a current database back with
 * SQL and keeps its writer connection open, so recent rows sit only in the log, while
 * MakeVersionFourFile writes the old tables themselves and leaves a closed file that can be
 * compared byte by byte. The tests share the path, the scripted prompts and the message sink of
 * the fixture, so loops over cases must clear the files and prompts themselves.
 */
#include "support/DbTestSupport.h"

#include "core/db/helpers/SecondProcess.h"

#include "db/TreeLoader.h"
#include "model/dbinterface/I_Db.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "common/Units.h"

#include <QDir>
#include <QFileInfo>

namespace {

using dbtest::Exec;
using dbtest::Query;

// Compared as a whole with the prompt text, so it must match the program's wording character for
// character.
const QString kQuestion = QStringLiteral("Database Plant is in version 1.x, will be convert to version 2.0. Do you "
                                         "want convert database? This action can not be undone.");

// A database as an older program left it: a machine with a wideband and a
// spectrum cell, an old band row of the machine, an old limit group of the
// wideband cell with its levels, a library picture, and the given version.
// The old rows are written by a connection that stays open, so in WAL mode
// they are still in the log when the database is opened for the upgrade.
class Upgrade : public dbtest::DbFolderTest
{
protected:
    // GoogleTest calls this after a fatal failure too, so the writer is closed even when a test
    // stopped halfway.
    void TearDown() override
    {
        CloseWriter();
        dbtest::DbFolderTest::TearDown();
    }

    // Saves the objects with the current code, then rewrites the version and adds the old rows by
    // SQL. It returns void because the ASSERT macros need that.
    void BuildOldDb(int version)
    {
        MakeCurrentDb(path);
        {
            DB_SQLite db(QStringLiteral("Plant"), &sink);
            db.SetDbFilePath(path);
            int code = 1;
            ASSERT_TRUE(db.Open(code, false, nullptr));
            auto* machine = new CBranch(&db, db.TreeRoot.Get(), kBranchMachine);
            machine->Name = QStringLiteral("Pump");
            db.TreeRoot->AddChild(machine);
            ASSERT_TRUE(machine->SaveToDb());
            machineId = machine->ID;
            // The first round stores its ID in widebandId, the second in spectrumId. IDs are read
            // after SaveToDb because the script below attaches old rows to the saved ones.
            for (int kind : {1, 7}) {
                CDataCell* cell = CreateDataCell(kind, &db, machine);
                ASSERT_NE(cell, nullptr);
                cell->Name = QStringLiteral("Cell %1").arg(kind);
                machine->AddChild(cell);
                ASSERT_TRUE(cell->SaveToDb());
                (kind == 1 ? widebandId : spectrumId) = cell->ID;
            }
            // In WAL mode SQLite moves the log into the main file when the last connection closes.
            // Closing here, before the writer opens, leaves only the writer's changes in the log.
            db.Close();
        }
        ASSERT_EQ(sqlite3_open16(path.utf16(), &writer), SQLITE_OK);
        // Hex digits, because the bytes go into the script as the blob literal X'%4'.
        const QString unit = QString::fromLatin1(UnitDesc(UR_MeterPerSec, UP_Milli).ToBytes().toHex());
        // Each arg call fills the lowest placeholder left: version, machine, wideband cell, unit.
        // The order of the calls therefore matters. The limit group gets the fixed ID 7 so that
        // both level rows can name it.
        const QString script =
            QStringLiteral(
                "UPDATE Tbl_Info SET Version = %1, PVX_Version = 10203;"
                "INSERT INTO Tbl_Images(Name, Type, SubType, Note) VALUES('Library', 2, 3, 'kept');"
                "INSERT INTO Tbl_CellBands(CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch) "
                "VALUES(%2, 'Old band', 1, 10.0, 100.0, 2, 1);"
                "INSERT INTO Tbl_LimitGroups(ID, DataCellId, Name, BandId, StateId, UnitId, L1Val, H1Val, "
                "LimitsValid, LimitGType, LimitDetectTp) VALUES(7, %3, 'Old limits', 0, 0, X'%4', 1.5, 4.5, X'0C', 1, 0);"
                "INSERT INTO Tbl_LimitLevels(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, "
                "H2ToH3, H3Up) VALUES(7, 1, 0, 0, 0, 1, 0, 0, 0), (7, 4, 1, 1, 1, 0, 1, 1, 1);")
                .arg(version)
                .arg(machineId)
                .arg(widebandId)
                .arg(unit);
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(writer, script.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
    }
    // Closing a null handle does nothing in SQLite, and the handle is reset here, so this may run
    // before any build and again in TearDown.
    void CloseWriter()
    {
        sqlite3_close(writer);
        writer = nullptr;
    }
    // Uses EXPECT because a function that returns a value cannot use ASSERT; the caller gets the
    // object even if Open failed. Callers that expect a refusal call Open themselves.
    std::unique_ptr<DB_SQLite> OpenDb(int& code)
    {
        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        db->SetDbFilePath(path);
        code = 1;
        EXPECT_TRUE(db->Open(code, false, nullptr));
        return db;
    }
    // One entry per result row, with columns joined by a bar. After an upgrade this gives
    // 10|20601, 0, 1, 1: new versions, old band table empty, band and limits now stored with the
    // tree row and the cell row. Before it, a version 1 file gives 1|10203, 1, 0, 0.
    QStringList Converted() const
    {
        return Query(path, QStringLiteral("SELECT Version, PVX_Version FROM Tbl_Info;"
                                          "SELECT count(*) FROM Tbl_CellBands;"
                                          "SELECT Bands LIKE '%Old band%' FROM Tbl_Tree WHERE ID = %1;"
                                          "SELECT Limits LIKE '%Old limits%' FROM Tbl_Cell WHERE ID = %2")
                                   .arg(machineId)
                                   .arg(widebandId));
    }

    // Null when no writer is open. While it is open, closing another connection is not the last
    // close, so the log stays.
    sqlite3* writer = nullptr;
    int machineId = -1;
    int widebandId = -1;
    int spectrumId = -1;
};

TEST_F(Upgrade, OldDatabaseIsBackedUpConsistentlyAndUpgraded)
{
    struct Case
    {
        int version;
        QString images; // the library picture afterwards: Type|SubType|Note
    };
    // The picture is inserted with Type 2 and SubType 3. Coming from version 1 it ends as 1 and 0;
    // coming from version 4 both values stay.
    const std::vector<Case> cases = {
        {1, "1|0|kept"}, // images retyped too
        {4, "2|3|kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The connection has to go before its file: Windows refuses to remove an open file, and
        // elsewhere the handle would stay on a deleted one.
        CloseWriter();
        QFile::remove(path);
        QFile::remove(path + ".bkp");
        // Fresh prompts for each round, since the count of questions below must be exactly one.
        prompts = dbtest::ScriptedPrompts();
        BuildOldDb(c.version);
        const QStringList before = dbtest::DumpTables(path);
        // The main file alone still lacks what the log holds: a plain file copy
        // would not be the old database.
        ASSERT_TRUE(QFile::copy(path, tmp.path() + "/plain.wqd"));
        EXPECT_NE(Query(tmp.path() + "/plain.wqd", "SELECT Version FROM Tbl_Info"),
                  QStringList{QString::number(c.version)});
        // QFile::copy does not overwrite, so a file left here would make the copy fail in the next
        // round.
        QFile::remove(tmp.path() + "/plain.wqd");

        int code = 0;
        auto db = OpenDb(code);
        EXPECT_EQ(code, 1);
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].text, kQuestion);
        EXPECT_EQ(db->Version, 10);
        EXPECT_EQ(db->PVX_Version, 20601);

        const QString backup = path + ".bkp";
        EXPECT_EQ(Query(backup, "PRAGMA integrity_check"), QStringList{"ok"});
        // Equality proves two things: the rows that were only in the log reached the backup, and
        // no converted row did.
        EXPECT_EQ(dbtest::DumpTables(backup), before);

        EXPECT_EQ(Converted(), (QStringList{"10|20601", "0", "1", "1"}));
        EXPECT_EQ(Query(path, "SELECT Type, SubType, Note FROM Tbl_Images WHERE Name = 'Library'"),
                  QStringList{c.images});
        ASSERT_TRUE(db->TreeRoot);
        CDataCell* cell = FindDataCellById(db->TreeRoot.Get(), widebandId);
        ASSERT_NE(cell, nullptr);
        const QString cellTable = db->GetStatTableName(cell);
        EXPECT_EQ(Query(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + cellTable + "'"),
                  QStringList{"1"});
        db.reset();

        // Upgraded once: the next open neither asks nor copies.
        QFile::remove(backup);
        db = OpenDb(code);
        // The prompts still hold the question of the first open, so a count of one means that none
        // was added.
        EXPECT_EQ(prompts.questions.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(backup));
    }
}

// A file in the version-4 format itself, written with SQL: the info table
// without route format, lock and info text, the tree and cell tables without
// the later columns, pictures without sub type, the old band and limit tables,
// and none of the tables that came later. Left in WAL mode and closed, as the
// older program left its files.
QString MakeVersionFourFile(const QString& path)
{
    // The encoding must be set before the first table, because it is fixed once the database is
    // created. WAL mode is stored in the file and applies to later connections too. Cell 5 hangs
    // under Pump (2), which hangs under Plant (1). The result is empty on success.
    return Exec(path, QStringLiteral(
        "PRAGMA encoding = 'UTF-16le'; PRAGMA journal_mode = WAL;"
        "CREATE TABLE Tbl_Info(ID INTEGER PRIMARY KEY ASC, Version INTEGER, PVX_Version INTEGER);"
        "INSERT INTO Tbl_Info(Version, PVX_Version) VALUES(4, 10203);"
        "CREATE TABLE Tbl_Tree(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, Type INTEGER,"
        " Speed_Hz REAL, Speed_Factor REAL, Tacho_Factor REAL, Stopped INTEGER, IcoId INTEGER, Modified DATETIME);"
        "INSERT INTO Tbl_Tree VALUES(1, 'Plant', -1, 0, 1, 25.0, 1.0, 1.0, 0, 0, NULL),"
        " (2, 'Pump', 1, 0, 3, 25.0, 1.0, 1.0, 0, 0, NULL);"
        "CREATE TABLE Tbl_Cell(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER,"
        " DataType INTEGER, SubType INTEGER, MeasConditions BLOB, Modified DATETIME, DbFlags INTEGER,"
        " LastMeasured DATETIME);"
        "INSERT INTO Tbl_Cell VALUES(5, 'Overall', 2, 0, 1, 0, X'01000000' || zeroblob(2048), NULL, 0, NULL);"
        "CREATE TABLE Tbl_Images(ID INTEGER PRIMARY KEY ASC, Name TEXT, Type INTEGER, Note TEXT, ImgHeader BLOB,"
        " ImgData BLOB);"
        "INSERT INTO Tbl_Images(Name, Type, Note) VALUES('Library', 2, 'kept');"
        "CREATE TABLE Tbl_CellBands(ID INTEGER PRIMARY KEY ASC, CellId INTEGER, Name TEXT, EvalType INTEGER,"
        " FMin REAL, FMax REAL, UnitType INTEGER, IsBranch INTEGER);"
        "CREATE TABLE Tbl_LimitGroups(ID INTEGER PRIMARY KEY ASC, Name TEXT, DataCellId INTEGER, BandId INTEGER,"
        " StateId INTEGER, ConversType INTEGER, UnitId BLOB, OneLastValId REAL, LastValCnt INTEGER,"
        " DetectType INTEGER, L3Val REAL, L2Val REAL, L1Val REAL, H1Val REAL, H2Val REAL, H3Val REAL,"
        " LimitsValid BLOB, ChangeType INTEGER, LimitGType INTEGER, LimitDetectTp INTEGER);"
        "CREATE TABLE Tbl_LimitLevels(ID INTEGER PRIMARY KEY ASC, LimitGroupId INTEGER, AlertType INTEGER,"
        " L3DownEnable INTEGER, L3ToL2 INTEGER, L2ToL1 INTEGER, L1ToH1 INTEGER, H1ToH2 INTEGER, H2ToH3 INTEGER,"
        " H3Up INTEGER);"));
}

// Reads the raw file without SQLite, so content still in a log is not seen. The marker for an
// unreadable file keeps it from passing as an empty one.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST_F(Upgrade, VersionFourFileIsCopiedBeforeAnythingChangesIt)
{
    struct Case
    {
        const char* name;
        bool backupPossible;
    };
    const std::vector<Case> cases = {{"backup made", true}, {"backup impossible", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        // The name may hold a folder or a file from an earlier round, and each call removes only
        // its own kind.
        QDir(path + ".bkp").removeRecursively();
        QFile::remove(path + ".bkp");
        prompts = dbtest::ScriptedPrompts();
        ASSERT_EQ(MakeVersionFourFile(path), QString());
        // Without a log the main file is the whole database, which makes the byte comparisons
        // below valid.
        ASSERT_FALSE(QFileInfo::exists(path + "-wal"));
        const QByteArray before = FileBytes(path);
        // A folder in the way of the copy makes it fail for every user.
        if (!c.backupPossible) {
            ASSERT_TRUE(QDir().mkpath(path + ".bkp"));
        }

        auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        db->SetDbFilePath(path);
        int code = 1;
        const bool opened = db->Open(code, false, nullptr);
        // The question comes in both cases, so it is asked even when the backup then fails.
        ASSERT_EQ(prompts.questions.size(), 1u);
        if (!c.backupPossible) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(code, 0);
            db.reset();
            EXPECT_TRUE(FileBytes(path) == before) << "the file changed";
            continue;
        }
        ASSERT_TRUE(opened) << sink.texts.join('|').toStdString();
        EXPECT_EQ(code, 1);
        EXPECT_EQ(db->Version, 10);
        EXPECT_EQ(db->Route_Format, 0);
        // The copy kept the connection's file locks: another program that opens
        // and closes the file meanwhile does not take it for its last user and
        // removes no log under the open connection.
        dbtest::HeldLock other;
        // On POSIX systems a process loses its locks on a file as soon as it closes any descriptor
        // of it, so a copy made through a second open and close would break this check.
        ASSERT_TRUE(other.Take(path));
        ASSERT_TRUE(other.Release());
        EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
        db.reset();

        // Comparing inside EXPECT_TRUE prints the message on failure instead of the bytes of both
        // files.
        EXPECT_TRUE(FileBytes(path + ".bkp") == before) << "the backup is not the file as it was";
        EXPECT_EQ(Query(path, "PRAGMA integrity_check"), QStringList{"ok"});
        EXPECT_EQ(Query(path, "SELECT Version, PVX_Version FROM Tbl_Info"), QStringList{"10|20601"});
        // Stages B to D ran, stage A did not: the version was read as 4.
        EXPECT_EQ(Query(path, "SELECT Type, Note FROM Tbl_Images WHERE Name = 'Library'"), QStringList{"2|kept"});
        EXPECT_EQ(Query(path, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Tbl_Cell_Stat_5'"),
                  QStringList{"1"});
        // The old cell table was created without this column, so a count of one shows that the
        // upgrade added it.
        EXPECT_EQ(Query(path, "SELECT count(*) FROM pragma_table_info('Tbl_Cell') WHERE name = 'Limits'"),
                  QStringList{"1"});
    }
}

// Backups of earlier upgrades stay as they are: the new one takes the next
// free name.
TEST_F(Upgrade, ABackupNeverReplacesAnEarlierOne)
{
    ASSERT_EQ(MakeVersionFourFile(path), QString());
    const QByteArray before = FileBytes(path);
    // The first backup has no number and the second has 2, so with both names taken the new one
    // must be .3.bkp.
    const std::pair<QString, QByteArray> earlier[] = {{path + ".bkp", "first backup"}, {path + ".2.bkp", "second"}};
    for (const auto& [file, bytes] : earlier) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
    db->SetDbFilePath(path);
    int code = 1;
    ASSERT_TRUE(db->Open(code, false, nullptr)) << sink.texts.join('|').toStdString();
    EXPECT_EQ(db->Version, 10);
    db.reset();
    for (const auto& [file, bytes] : earlier)
        EXPECT_EQ(FileBytes(file), bytes) << file.toStdString();
    EXPECT_TRUE(FileBytes(path + ".3.bkp") == before) << "the new backup is not the file as it was";
}

// Here the old rows are still in the log of an open writer, so the tables are compared and not the
// bytes. A folder under the backup name stops the upgrade, whereas a file there only moves the
// backup to the next name.
TEST_F(Upgrade, NoUpgradeWithoutBackup)
{
    BuildOldDb(4);
    const QStringList before = dbtest::DumpTables(path);
    ASSERT_TRUE(QDir().mkpath(path + ".bkp"));

    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
    db->SetDbFilePath(path);
    int code = 1;
    EXPECT_FALSE(db->Open(code, false, nullptr));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(dbtest::DumpTables(path), before);
    // Looks for leftovers of a half-made copy, that is, files with more text after .bkp in their
    // name. The blocking folder does not count, as only files are listed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter(".bkp."), QStringList());
}

TEST_F(Upgrade, FailedStepKeepsTheOldVersionSoTheNextOpenUpgradesAgain)
{
    BuildOldDb(1);
    // The trigger fires for each updated row, so it needs the library picture to exist. Version 1
    // is used because its upgrade retypes pictures and so runs into the refusal.
    ASSERT_EQ(Exec(path, "CREATE TRIGGER refuse BEFORE UPDATE ON Tbl_Images BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              QString());
    {
        int code = 0;
        auto db = OpenDb(code);
        // A failed step does not fail Open: the old database still opens and its tree is loaded.
        EXPECT_TRUE(db->TreeRoot);
    }
    EXPECT_EQ(Converted(), (QStringList{"1|10203", "1", "0", "0"}));

    ASSERT_EQ(Exec(path, "DROP TRIGGER refuse"), QString());
    int code = 0;
    auto db = OpenDb(code);
    EXPECT_EQ(code, 1);
    // One question for each open, as the prompts were not renewed in between.
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(Converted(), (QStringList{"10|20601", "0", "1", "1"}));
}

} // namespace
