/*
 * Checks how a plant database keeps its online state: view-only flag and intervals, online flag,
 * lock text, the units and the names built from the database name. The fixture tests write through
 * one DB_SQLite object and look at the row through a separate raw connection, or plant a row there
 * and ask the object. Where an answer could come from an object's memory, a newly opened object on
 * the same file is asked instead.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "model/dbinterface/XmlDbInfoParams.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;
using RawFile = dbtest::RawTextFile;

class OnlineDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("online.wqd"));
        auto maker = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(maker->CreateDbFile(path));
        // Names the base class's Close, so an override in DB_SQLite would not run here. The
        // creating object lets go of the file before db and raw open it.
        maker->CSqliteDb::Close();
        db = Reopen();
        ASSERT_TRUE(db);
        raw = std::make_unique<RawFile>(path);
    }
    void TearDown() override
    {
        raw.reset();
        db.reset();
    }
    // A new object on the same file, as a second program would have.
    std::unique_ptr<DB_SQLite> Reopen()
    {
        return dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
    }
    static QString UnitText(const QString& guid, const QString& name)
    {
        // The two-argument arg() fills both places in one pass. Nothing is escaped, so a name with
        // < or & would break the XML; quotes as in Pump 'A' are fine there and test the SQL side.
        return QStringLiteral("<OnlineStruct><GUID>%1</GUID>\n<Name>%2</Name>\n<NetId>10.0.0.7</NetId>\n"
                              "<Type>1</Type>\n</OnlineStruct>\n")
            .arg(guid, name);
    }

    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<RawFile> raw;
};

TEST_F(OnlineDb, NewDatabaseHasDefaultStatusAndIsNeverViewOnlyWithoutUnits)
{
    int view = 9, stat = 9, dyn = 9;
    ASSERT_TRUE(db->ReadOnlineStatus(view, stat, dyn));
    EXPECT_EQ(view, 0);
    EXPECT_EQ(stat, 60);
    EXPECT_EQ(dyn, 3600);
    ASSERT_TRUE(db->GetIntervals(stat, dyn));
    EXPECT_EQ(stat, 60);
    EXPECT_EQ(dyn, 3600);
    // The flag is accepted without any unit, but IsViewOnly still says no; with a unit stored, a
    // set flag reads true.
    ASSERT_TRUE(db->SetViewOnly(1));
    EXPECT_FALSE(db->IsViewOnly());
}

// Each step writes through the interface; the row on the file and what the
// interface reads back are checked after it. The single status row is reused.
TEST_F(OnlineDb, StatusWritesKeepOneRowAndTheOtherValues)
{
    struct Step
    {
        const char* what;
        int viewOnly; // -1: set the intervals instead
        int stat, dyn;
        int storedView, storedStat, storedDyn;
        // Differs from the stored pair where an interval is below 1: 0 and -5 on the file read as
        // 60 and 3600.
        int readStat, readDyn;
    };
    // The steps share one database and build on each other: the second expects 120 and 7200 from
    // the first, and the last still finds 0 and -5 from the fourth, so SetViewOnly must not write
    // the defaults over them.
    const std::vector<Step> steps = {
        {"first intervals insert the row", -1, 120, 7200, 0, 120, 7200, 120, 7200},
        {"view-only keeps the intervals", 1, 0, 0, 1, 120, 7200, 120, 7200},
        {"intervals keep the view-only flag", -1, 30, 600, 1, 30, 600, 30, 600},
        {"intervals below 1 are stored but read as defaults", -1, 0, -5, 1, 0, -5, 60, 3600},
        {"view-only cleared", 0, 0, 0, 0, 0, -5, 60, 3600},
    };
    const TimeValue before = GetNowTimeValue();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.viewOnly < 0)
            ASSERT_TRUE(db->SetIntervals(s.stat, s.dyn));
        else
            ASSERT_TRUE(db->SetViewOnly(s.viewOnly));
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_OnlineStatus")), 1);
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT ViewOnly FROM Tbl_OnlineStatus")), s.storedView);
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT StatInterval FROM Tbl_OnlineStatus")), s.storedStat);
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT DynInterval FROM Tbl_OnlineStatus")), s.storedDyn);
        // Times count in milliseconds, so ChangeTime may lie at most one second before the start
        // of the steps.
        EXPECT_GE(raw->Real(QStringLiteral("SELECT ChangeTime FROM Tbl_OnlineStatus")), before - 1000.0);
        int stat = 0, dyn = 0;
        ASSERT_TRUE(db->GetIntervals(stat, dyn));
        EXPECT_EQ(stat, s.readStat);
        EXPECT_EQ(dyn, s.readDyn);
    }
}

TEST_F(OnlineDb, SettingTheOnlineFlagKeepsTheStoredInfoValues)
{
    XmlDbInfoParams stored;
    stored.Translate = 1;
    // Planted after db was opened, so SetOnlineDb has to fetch Translate from the file; writing
    // just its own flag would lose it.
    ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Info(Version, XmlInfo) VALUES(10, '%1')").arg(stored.ToText())));

    ASSERT_TRUE(db->SetOnlineDb(1));
    XmlDbInfoParams written;
    ASSERT_TRUE(written.FromText(raw->Text(QStringLiteral("SELECT XmlInfo FROM Tbl_Info"))));
    EXPECT_EQ(written.IsOnlineDb, 1);
    EXPECT_EQ(written.Translate, 1);

    auto other = Reopen();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->IsOnlineDb(), 1);
    ASSERT_TRUE(other->SetOnlineDb(0));
    EXPECT_EQ(Reopen()->IsOnlineDb(), 0);
    // db itself last wrote 1, but the file holds 0 from the other object, so this call must not
    // stop at a remembered value.
    ASSERT_TRUE(db->SetDebugDbFlag());
    EXPECT_EQ(Reopen()->IsOnlineDb(), 1);
}

TEST_F(OnlineDb, WithoutInfoRowTheFlagReadsZeroAndIsWrittenAsNewRow)
{
    EXPECT_EQ(db->IsOnlineDb(), 0);
    EXPECT_FALSE(db->InfoRecord);
    ASSERT_TRUE(db->SetOnlineDb(1));
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info")), 1);
    EXPECT_EQ(Reopen()->IsOnlineDb(), 1);
}

TEST_F(OnlineDb, LockTextDecidesTheLock)
{
    // No Tbl_Info row: the lock cannot be read nor written.
    EXPECT_TRUE(db->IsOnlineLocked());
    EXPECT_FALSE(db->SetOnlineLock(QStringLiteral("HOST")));
    ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Info(Version) VALUES(10)")));

    // Only an empty text means unlocked. It is not trimmed, so a single blank already locks; the
    // last text tests a non-ASCII letter and quotes.
    const struct
    {
        QString lock;
        bool locked;
    } cases[] = {{QString(), false}, {QStringLiteral(" "), true}, {QStringLiteral("PC-ÖST 'x'"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock.toStdString());
        ASSERT_TRUE(db->SetOnlineLock(c.lock));
        EXPECT_EQ(raw->Text(QStringLiteral("SELECT ifnull(OnlineLock, '') FROM Tbl_Info")), c.lock);
        EXPECT_EQ(db->IsOnlineLocked(), c.locked);
    }
}

TEST_F(OnlineDb, UnitsAreStoredLoadedAndNamedByGuid)
{
    // Ids 0 and -1 both mean a new unit: the save inserts a row and puts its id into the variable.
    // Saving again with that id replaces the text, so the count stays 2.
    int first = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(first, UnitText(QStringLiteral("{G-1}"), QStringLiteral("Pump 'A'"))));
    EXPECT_EQ(first, raw->Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_OnlineUnits")));
    int second = -1;
    ASSERT_TRUE(db->SaveOnlineUnit(second, UnitText(QStringLiteral("{G-2}"), QStringLiteral("Fan"))));
    EXPECT_GT(second, first);
    ASSERT_TRUE(db->SaveOnlineUnit(first, UnitText(QStringLiteral("{G-1}"), QStringLiteral("Pump 'B'"))));
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_OnlineUnits")), 2);

    std::vector<std::pair<int, QString>> rows;
    ASSERT_TRUE(db->ReadOnlineUnits(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, first);
    EXPECT_EQ(rows[0].second, UnitText(QStringLiteral("{G-1}"), QStringLiteral("Pump 'B'")));
    EXPECT_EQ(rows[1].first, second);

    auto other = Reopen();
    OnlineUnitList* list = other->GetOnlineUnits();
    ASSERT_TRUE(list);
    EXPECT_EQ(other->GetOnlineUnits(), list);
    std::vector<IOnlineUnit*> units;
    other->CopyOnlineUnits(units);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->Id, first);
    EXPECT_EQ(units[0]->GetName(), QStringLiteral("Pump 'B'"));
    EXPECT_EQ(units[1]->GetGuid(), QStringLiteral("{G-2}"));
    QString name;
    EXPECT_TRUE(other->GetOnlineUnitName(QStringLiteral("{G-2}"), name));
    EXPECT_EQ(name, QStringLiteral("Fan"));
    EXPECT_FALSE(other->GetOnlineUnitName(QStringLiteral("{g-2}"), name));

    list->Entries[0].Deleted = 1;
    // The vector still holds two pointers and comes back with one, so the copy replaces its
    // content. An entry marked Deleted is skipped.
    other->CopyOnlineUnits(units);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetGuid(), QStringLiteral("{G-2}"));

    EXPECT_FALSE(db->DeleteOnlineUnit(0));
    ASSERT_TRUE(db->DeleteOnlineUnit(first));
    ASSERT_TRUE(db->ReadOnlineUnits(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, second);
}

TEST_F(OnlineDb, ARowWithoutParametersFailsTheLoadButKeepsTheUnitsBeforeIt)
{
    int id = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(id, UnitText(QStringLiteral("{G-1}"), QStringLiteral("One"))));
    // Back to 0 to insert a second row; with the id from the first save it would overwrite unit
    // One.
    id = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(id, QString()));
    OnlineUnitList list(db.get());
    // Load reports the failure but keeps what it read before the row with the empty text.
    EXPECT_FALSE(list.Load());
    std::vector<IOnlineUnit*> units;
    list.GetUnits(units);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetName(), QStringLiteral("One"));
}

TEST_F(OnlineDb, ViewOnlyOfADatabaseWithUnitsIsReadAtMostEvery10Seconds)
{
    int id = 0;
    ASSERT_TRUE(db->SaveOnlineUnit(id, UnitText(QStringLiteral("{G-1}"), QStringLiteral("One"))));
    // Creates the status row, without which the UPDATE statements below would change nothing.
    ASSERT_TRUE(db->SetIntervals(60, 3600));
    ASSERT_TRUE(raw->Exec(QStringLiteral("UPDATE Tbl_OnlineStatus SET ViewOnly = 1")));
    EXPECT_TRUE(db->IsViewOnly());
    ASSERT_TRUE(raw->Exec(QStringLiteral("UPDATE Tbl_OnlineStatus SET ViewOnly = 0")));
    EXPECT_TRUE(db->IsViewOnly());
    // The last UPDATE went past db, which still answered from its earlier read. Moving that read
    // back by 10001 ms, just over 10 seconds, makes the next call fetch the 0 from the file
    // without waiting.
    db->StatusReadTime -= 10001.0;
    EXPECT_FALSE(db->IsViewOnly());
}

TEST(OnlineNames, ServiceAndPipeNamesFollowTheDatabaseName)
{
    // The name is appended unchanged, blanks and umlaut included, and an empty name leaves just
    // the prefix. Objects without a file or sink are enough for this.
    const struct
    {
        QString db, service, pipe;
    } cases[] = {
        {QStringLiteral("Plant"), QStringLiteral("VelkoJX_Plant"), QStringLiteral("\\\\.\\pipe\\Plant")},
        {QStringLiteral("Line 2 Öl"), QStringLiteral("VelkoJX_Line 2 Öl"), QStringLiteral("\\\\.\\pipe\\Line 2 Öl")},
        {QString(), QStringLiteral("VelkoJX_"), QStringLiteral("\\\\.\\pipe\\")},
    };
    for (const auto& c : cases) {
        DB_SQLite db(c.db, nullptr);
        QString service, pipe;
        db.GetCollectorServiceName(service);
        db.GetCollectorPipeName(pipe);
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(pipe, c.pipe);
    }
}

} // namespace
