/*
 * Drives the set-up of a new SQLite database from DB_SQLite and checks both what it writes and
 * what it leaves behind when it fails. The fixture hooks up a dialogs object that answers with one
 * name and one path, and CreateNew turns that answer into a bare file. A test then prepares the
 * icon folder or the file itself before it hands the object to SetUpNewDatabase. Results are read
 * by SQL from the file at that path and from the registry, not through the object under test.
 */
#include "support/DbTestSupport.h"

#include "model/dbinterface/I_Db.h"
#include "model/CellMeasDef.h"
#include "common/Units.h"

#include <QByteArray>
#include <QFileInfo>

namespace {

using dbtest::Query;

class NewDb : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        dialogs = std::make_unique<dbtest::OneAnswerDialogs>(QStringLiteral("Plant"), path);
        DB_SQLite::SetDialogs(dialogs.get());
    }
    // A new file as the New command makes it: created, closed, not set up.
    I_Db* CreateNew()
    {
        // The EXPECT inside this helper does not end the test, so callers must assert the result
        // themselves before they use it.
        I_Db* db = prototype.CreateNewDatabase(nullptr);
        EXPECT_NE(db, nullptr);
        return db;
    }
    // Upper case because hex() in SQLite returns upper-case digits and the results are compared as
    // text.
    static QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

    // SetDialogs gets a raw pointer, so this member keeps ownership. It is declared before
    // prototype and therefore destroyed after it.
    std::unique_ptr<dbtest::OneAnswerDialogs> dialogs;
    DB_SQLite prototype{QString(), &sink};
};

TEST_F(NewDb, SetUpWritesTheDefaultContentAndRegistersTheClosedDatabase)
{
    // The three file names lead to different SubType values in the Tbl_Images check below: 1, 2
    // and 0.
    ASSERT_TRUE(dbtest::WritePng(program + "/icons/Pump_48_S.png", Qt::red, 4));
    ASSERT_TRUE(dbtest::WritePng(program + "/icons/Sensor01_32_S.png", Qt::green, 4));
    ASSERT_TRUE(dbtest::WritePng(program + "/icons/Valve.png", Qt::blue, 3));
    // A folder whose name ends in .png: it must not become a fourth image row.
    ASSERT_TRUE(QDir().mkpath(program + "/icons/Folder.png"));
    I_Db* created = CreateNew();
    ASSERT_NE(created, nullptr);

    I_Db* db = prototype.SetUpNewDatabase(created);
    // Set-up hands back the same object it was given. It is registered but closed again, with no
    // tree loaded.
    ASSERT_EQ(db, created);
    EXPECT_EQ(FindRegisteredDb(QStringLiteral("Plant")), db);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(db->TreeRoot);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(prompts.windowCaptions, QStringList{"Opening"});

    EXPECT_EQ(Query(path, "SELECT Version, PVX_Version FROM Tbl_Info"), QStringList{"10|20601"});
    const QStringList root = Query(path, "SELECT ID, Name, Parent, Type FROM Tbl_Tree");
    ASSERT_EQ(root.size(), 1);
    // The id of the root is taken from the row instead of being assumed. With a row such as
    // 1|Plant|0|1, field 0 is the id and the rest is compared as one text.
    const QString rootId = root[0].section('|', 0, 0);
    EXPECT_EQ(root[0].section('|', 1), QStringLiteral("Plant|0|1"));
    EXPECT_EQ(Query(path, "SELECT count(*) FROM Tbl_Cell"), QStringList{"0"});

    // Placements 2 and 3 in micrometres, the others in g; no offset, no angle.
    const QString micro = Hex(UnitDesc(UR_Meter, UP_Micro).ToBytes());
    const QString g = Hex(UnitDesc(UR_G, UP_None).ToBytes());
    const QStringList expectedSensors = {
        "1|0|0|0|1.0|1|" + g, "2|0|0|0|1.0|1|" + micro, "3|1|0|0|1.0|1|" + micro,
        "4|0|0|0|1.0|1|" + g, "5|1|0|0|1.0|1|" + g,     "6|2|0|0|1.0|1|" + g,
    };
    // Q and Angle are matched in the WHERE clause against the largest double. A row with another
    // value drops out of the result, and the list comparison then fails.
    EXPECT_EQ(Query(path, "SELECT TreePos, Channel, SensorId, Type, K, Powering, hex(Unit) FROM Tbl_Tree_Sensors "
                          "WHERE TreeId = " + rootId + " AND Q = 1.7976931348623157e308 "
                          "AND Angle = 1.7976931348623157e308 ORDER BY TreePos"),
              expectedSensors);

    QStringList expectedSubTypes;
    // Presets are stored in the order 2 to 15 and then 1, and ORDER BY ID makes that insert order
    // visible.
    for (int preset : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}) {
        CellMeasDef def;
        QString name;
        ASSERT_TRUE(GetCellMeasDefPreset(preset, def, name));
        expectedSubTypes << name + '|' + Hex(def.ToBytes());
    }
    // The expected list comes from the preset function itself, so these two literal names pin down
    // which presets stand at the ends.
    EXPECT_EQ(expectedSubTypes.first().section('|', 0, 0), QStringLiteral("ISO RMS"));
    EXPECT_EQ(expectedSubTypes.last().section('|', 0, 0), QStringLiteral("Speed"));
    EXPECT_EQ(Query(path, "SELECT Name, hex(Data) FROM Tbl_SubTypes ORDER BY ID"), expectedSubTypes);

    EXPECT_EQ(Query(path, "SELECT Name, Color, Severity FROM Tbl_Severity ORDER BY ID"),
              (QStringList{"Ok|39168|1", "Warning|61695|2", "Alert|39423|3", "Danger|255|4"}));

    // A NULL note is read as empty text here, so the check does not tell the two apart.
    EXPECT_EQ(Query(path, "SELECT Name, Type, SubType, ifnull(Note, '') FROM Tbl_Images ORDER BY Name"),
              (QStringList{"Pump_48_S|1|1|", "Sensor01_32_S|1|2|", "Valve|1|0|"}));
    const QStringList valve = Query(path, "SELECT hex(ImgData) FROM Tbl_Images WHERE Name = 'Valve'");
    ASSERT_EQ(valve.size(), 1);
    // The blob is decoded as a picture, so size and colour are compared rather than the bytes of
    // the PNG file.
    const QImage picture = QImage::fromData(QByteArray::fromHex(valve[0].toLatin1()), "PNG");
    ASSERT_EQ(picture.size(), QSize(3, 3));
    EXPECT_EQ(QColor(picture.pixel(1, 1)), QColor(Qt::blue));

    // The registry finds it again at the next start.
    DB_SQLite reread(QStringLiteral("Plant"), &sink);
    QString type;
    QString file;
    reread.ReadIniString(QStringLiteral("Type"), QString(), type);
    reread.ReadIniString(QStringLiteral("DbFile"), QString(), file);
    EXPECT_EQ(type, QStringLiteral("SQLite"));
    EXPECT_EQ(file, path);
}

TEST_F(NewDb, RootThatCannotBeSavedFailsAndRegistersNothing)
{
    I_Db* created = CreateNew();
    ASSERT_NE(created, nullptr);
    const QString prepared = dbtest::Exec(path, "PRAGMA encoding = 'UTF-16le';"
                "CREATE TABLE Tbl_Tree(ID INTEGER PRIMARY KEY ASC, Name TEXT);"
                "CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_EQ(prepared, QString());

    EXPECT_EQ(prototype.SetUpNewDatabase(created), nullptr);
    EXPECT_TRUE(GetRegisteredDbs().empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Fail to initilize database"));
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(prompts.messages[0].icon, IDbOpenPrompts::Icon::Warning);
    // The file the set-up made goes with it: nothing of the database is left.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(suffix))) << suffix;
    DB_SQLite reread(QStringLiteral("Plant"), &sink);
    QString type;
    // The default comes back, which shows that no Type entry was written for this name.
    reread.ReadIniString(QStringLiteral("Type"), QStringLiteral("none"), type);
    EXPECT_EQ(type, QStringLiteral("none"));
}

} // namespace
