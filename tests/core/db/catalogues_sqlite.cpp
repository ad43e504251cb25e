/*
 * Tests how DB_SQLite stores sensors, bearings and the sensor placements of branches, using a real
 * database file in a temporary directory. The fixture reaches that file in two ways: db makes the
 * calls under test, while raw reads and changes rows directly, which shows whether an answer came
 * from the table or from memory. Several tests end by requiring that the sink has received no
 * messages. Others close the connection midway to see calls fail. Batch reads sit between a begin
 * and an end call, and nested pairs have to balance.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/Branch.h"
#include "model/SensorRec.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;
using dbtest::RawFile;

class Catalogues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        // Opened after CreateAndOpen, because only then does the file exist with its tables.
        raw = std::make_unique<RawFile>(path);
    }
    void TearDown() override
    {
        // The direct access to the file goes first. The tree is freed before Close, while the db
        // its branches were given still exists. Close also has to cope with tests that have
        // already shut the connection.
        raw.reset();
        db->FreeTree();
        db->Close();
    }

    // A branch that stands for a Tbl_Tree row of that id; not linked into a tree.
    std::unique_ptr<CBranch> Branch(int id)
    {
        auto branch = std::make_unique<CBranch>(db.get(), nullptr, kBranchMeasPoint3D);
        branch->ID = id;
        return branch;
    }

    // Leaves ID at its default, so the first SaveSensor inserts a row and writes the new id back
    // into the record.
    static SensorRec Sensor(const QString& name, double k, const UnitDesc& unit)
    {
        SensorRec s;
        s.Name = name;
        s.Type = 1;
        s.K = k;
        s.Q = 4.0;
        s.Powering = 0;
        s.Unit = unit;
        return s;
    }

    static BearingRec Bearing(const QString& name, double nb, int ver, int fixed)
    {
        BearingRec b;
        b.Name = name;
        b.NB = nb;
        b.BD = 7.9;
        b.PD = 38.5;
        b.CA = 15.0;
        b.FTF = 0.4;
        b.BSF = 2.3;
        b.BPFO = 3.6;
        b.BPFI = 5.4;
        b.Ver = ver;
        b.Fixed = fixed;
        return b;
    }

    // Compares doubles exactly, which works because SQLite stores REAL as an 8-byte float and
    // gives back the same value. The unit is compared by its bytes, which covers the text padding
    // and the code page.
    static void ExpectSameSensor(const SensorRec& a, const SensorRec& b)
    {
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Type, b.Type);
        EXPECT_EQ(a.K, b.K);
        EXPECT_EQ(a.Q, b.Q);
        EXPECT_EQ(a.Powering, b.Powering);
        EXPECT_EQ(a.Unit.ToBytes(), b.Unit.ToBytes());
    }

    // Members are destroyed in reverse order, so db goes before the sink whose address it holds,
    // and the directory is removed last.
    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<RawFile> raw;
};

TEST_F(Catalogues, SensorsAreSavedCachedReadBackAndDeleted)
{
    UnitDesc user;
    // A user unit spelled like a predefined one: it must come back as a user unit and not as the
    // mm/s row, which the byte comparison would show.
    user.SetUserUnit(QByteArray("mm/s"), 0);
    // The quotes and the SQL in the name must end up as plain text in the row; the counts and
    // reads further down would fail otherwise.
    std::vector<SensorRec> saved = {Sensor(QStringLiteral("Acc 'A'; DROP TABLE Tbl_Sensors;--"), 100.0, UnitDesc(UR_G, UP_None)),
                                    Sensor(QStringLiteral("Proximity"), 7.87, UnitDesc(UR_Meter, UP_Micro)),
                                    Sensor(QStringLiteral("Velocity"), 4.0, user)};
    // Iterates by reference, so the new ids stay in saved for the update, reload and delete steps
    // below.
    for (SensorRec& s : saved) {
        ASSERT_TRUE(db->SaveSensor(s));
        ASSERT_GT(s.ID, 0);
        // Findable under the new id without reading the catalogue again.
        const SensorRec* cached = db->FindSensor(s.ID);
        ASSERT_NE(cached, nullptr);
        ExpectSameSensor(*cached, s);
        // The id handed back is the one in the table, not just a number given out by the cache.
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_Sensors")), s.ID);
    }
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT length(Unit) FROM Tbl_Sensors WHERE ID = %1").arg(saved[0].ID)), 36);

    // An update goes to the row and to the cached record.
    saved[1].K = 8.0;
    saved[1].Name = QStringLiteral("Proximity 2");
    ASSERT_TRUE(db->SaveSensor(saved[1]));
    EXPECT_EQ(db->FindSensor(saved[1].ID)->K, 8.0);
    EXPECT_EQ(raw->Count("Tbl_Sensors"), 3);

    // With the cache emptied, the records compared below can only come from the table. They are
    // expected in the order they were saved.
    db->SensorCache.clear();
    ASSERT_TRUE(db->ReadSensors());
    ASSERT_EQ(db->SensorCache.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        ExpectSameSensor(db->SensorCache[i], saved[i]);

    // A sensor the cache does not hold is deleted all the same.
    SensorRec uncached = Sensor(QStringLiteral("Loose"), 1.0, UnitDesc(UR_G, UP_None));
    // SaveSensorRow writes the row but does not touch the cache, which gives a stored sensor that
    // FindSensor does not know.
    ASSERT_TRUE(db->SaveSensorRow(uncached));
    EXPECT_EQ(db->FindSensor(uncached.ID), nullptr);
    EXPECT_TRUE(db->DeleteSensor(&uncached.ID));
    EXPECT_EQ(raw->Count("Tbl_Sensors", QStringLiteral("ID = %1").arg(uncached.ID)), 0);

    const int zero = 0;
    // An id of zero and a null pointer are refused, and the count after them shows that no row was
    // lost.
    EXPECT_FALSE(db->DeleteSensor(&zero));
    EXPECT_FALSE(db->DeleteSensor(nullptr));
    EXPECT_EQ(raw->Count("Tbl_Sensors"), 3);

    ASSERT_TRUE(db->DeleteSensor(&saved[0].ID));
    EXPECT_EQ(db->FindSensor(saved[0].ID), nullptr);
    ASSERT_EQ(db->SensorCache.size(), 2u);
    // The record after the deleted one moves up to index 0, so positions in SensorCache do not
    // last across a delete.
    EXPECT_EQ(db->SensorCache[0].ID, saved[1].ID);
    EXPECT_EQ(raw->Count("Tbl_Sensors"), 2);

    ASSERT_TRUE(raw->Exec(QStringLiteral("DELETE FROM Tbl_Sensors")));
    // The cache still holds two records here. Reading an empty table succeeds and clears them,
    // unlike ReadBearings, which keeps its cache in that case.
    EXPECT_TRUE(db->ReadSensors());
    EXPECT_TRUE(db->SensorCache.empty());
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(Catalogues, FailedSensorWritesLeaveTheCacheAsItWas)
{
    SensorRec s = Sensor(QStringLiteral("Acc"), 100.0, UnitDesc(UR_G, UP_None));
    ASSERT_TRUE(db->SaveSensor(s));
    // The qualified call closes just the connection and leaves the catalogue in memory, so the
    // cache can still be examined while every statement fails.
    db->CSqliteDb::Close();

    SensorRec changed = s;
    changed.K = 50.0;
    EXPECT_FALSE(db->SaveSensor(changed));
    // The record has an id, so this was an update. The cached K is still 100, which means the
    // cache may change only after the row has been written.
    EXPECT_EQ(db->FindSensor(s.ID)->K, 100.0);
    // Has no id yet and so covers the insert; the size check below shows that it was not cached.
    SensorRec fresh = Sensor(QStringLiteral("New"), 1.0, UnitDesc(UR_G, UP_None));
    EXPECT_FALSE(db->SaveSensor(fresh));
    EXPECT_FALSE(db->DeleteSensor(&s.ID));
    EXPECT_EQ(db->SensorCache.size(), 1u);
    EXPECT_FALSE(db->ReadSensors());
}

TEST_F(Catalogues, DeletingACatalogueSensorUnlinksItsPlacements)
{
    SensorRec s = Sensor(QStringLiteral("Acc"), 100.0, UnitDesc(UR_G, UP_None));
    ASSERT_TRUE(db->SaveSensor(s));
    // Two branches place the same sensor, so the delete has to unlink more than one row.
    for (int treeId : {11, 12}) {
        auto branch = Branch(treeId);
        TreeSensorSet set;
        set.GetPos(1)->SensorId = s.ID;
        // A placement keeps its own copy of the sensor's data beside the link, and that copy is
        // what must outlive the catalogue entry.
        set.GetPos(1)->Sensor = s;
        ASSERT_TRUE(db->SaveTreeSensors(branch.get(), set));
    }
    ASSERT_EQ(raw->Count("Tbl_Tree_Sensors", QStringLiteral("SensorId = %1").arg(s.ID)), 2);

    ASSERT_TRUE(db->DeleteSensor(&s.ID));
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors", QStringLiteral("SensorId = %1").arg(s.ID)), 0);
    // Only the link is cleared; K, Q and the unit remain, so the placements stay usable. The
    // filter on position and K is needed because each branch also stores five other placements.
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors", QStringLiteral("TreePos = 1 AND SensorId = 0 AND K = 100 AND Q = 4 "
                                                             "AND length(Unit) = 36")),
              2);
}

TEST_F(Catalogues, BearingCatalogue)
{
    db->BearingCache = {Bearing(QStringLiteral("kept"), 1.0, 0, 0)};
    // An empty table leaves the cache as it was.
    EXPECT_TRUE(db->ReadBearings());
    ASSERT_EQ(db->BearingCache.size(), 1u);
    // An empty table does not count as loaded, so the flag stays 0 until a read has found rows.
    EXPECT_EQ(db->BearingCacheLoaded, 0);

    std::vector<BearingRec> saved = {Bearing(QStringLiteral("6205 'C3'"), 9.0, 0, 1),
                                     Bearing(QStringLiteral("22310"), 13.0, 1, 0)};
    for (BearingRec& b : saved) {
        ASSERT_TRUE(db->SaveBearing(b));
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT MAX(ID) FROM Tbl_Bearings")), b.ID);
    }
    saved[0].BPFO = 3.58;
    // The record now has an id, so the save updates its row and the count stays at two.
    ASSERT_TRUE(db->SaveBearing(saved[0]));
    EXPECT_EQ(raw->Count("Tbl_Bearings"), 2);
    // The catalogue does not keep the fixed flag.
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT IFNULL(Fixed, 0) FROM Tbl_Bearings WHERE ID = %1").arg(saved[0].ID)), 0);

    ASSERT_TRUE(db->ReadBearings());
    EXPECT_EQ(db->BearingCacheLoaded, 1);
    // This read found rows and replaced the cache, so the "kept" record is gone.
    ASSERT_EQ(db->BearingCache.size(), 2u);
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const BearingRec& b = db->BearingCache[i];
        EXPECT_EQ(b.ID, saved[i].ID);
        EXPECT_EQ(b.Name, saved[i].Name);
        EXPECT_EQ(b.NB, saved[i].NB);
        EXPECT_EQ(b.BPFO, saved[i].BPFO);
        EXPECT_EQ(b.BPFI, saved[i].BPFI);
        EXPECT_EQ(b.Ver, saved[i].Ver);
        EXPECT_EQ(b.Fixed, 0);
    }

    const int missing = 999;
    // Deleting an id that is not there succeeds, since the row is absent afterwards either way. A
    // null pointer is still a failure.
    EXPECT_TRUE(db->DeleteBearing(&missing));
    EXPECT_TRUE(db->DeleteBearing(&saved[0].ID));
    EXPECT_EQ(raw->Count("Tbl_Bearings"), 1);
    EXPECT_FALSE(db->DeleteBearing(nullptr));

    // A delete whose row count cannot be read is not reported as done.
    db->CSqliteDb::Close();
    EXPECT_FALSE(db->DeleteBearing(&saved[1].ID));
    EXPECT_FALSE(db->DeleteTreeBearing(nullptr, &saved[1].ID));
}

TEST_F(Catalogues, BranchBearingsAreWrittenReadAndMoved)
{
    auto pump = Branch(21);
    auto fan = Branch(22);
    // Saved with B before A, so that id order and name order differ and the read below shows which
    // one applies.
    std::vector<BearingRec> list = {Bearing(QStringLiteral("B"), 9.0, 0, 1), Bearing(QStringLiteral("A"), 8.0, 1, 0)};
    std::vector<BearingRec> read = {Bearing(QStringLiteral("untouched"), 1.0, 0, 0)};
    // No rows: an empty list, so inherited lists still merge past this branch.
    EXPECT_TRUE(db->ReadTreeBearings(pump.get(), read));
    EXPECT_TRUE(read.empty());

    std::vector<BearingRec> none;
    // Having nothing to save is a success, not an error.
    EXPECT_TRUE(db->SaveTreeBearings(pump.get(), none));
    // The save writes the new ids and the branch's id back into the records of the list.
    ASSERT_TRUE(db->SaveTreeBearings(pump.get(), list));
    EXPECT_LT(list[0].ID, list[1].ID);
    EXPECT_EQ(list[0].TreeId, 21);
    EXPECT_EQ(list[1].TreeId, 21);

    ASSERT_TRUE(db->ReadTreeBearings(pump.get(), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Name, QStringLiteral("A")); // name order
    EXPECT_EQ(read[0].ID, list[1].ID);
    EXPECT_EQ(read[0].Ver, 1);
    // Branch bearings keep the fixed flag, which the catalogue drops.
    EXPECT_EQ(read[1].Fixed, 1);
    EXPECT_EQ(read[1].TreeId, 21);
    EXPECT_EQ(read[1].BSF, 2.3);

    // Saving an existing row through another branch moves it there.
    std::vector<BearingRec> moved = {read[1]};
    moved[0].NB = 10.0;
    // The record still carries its id, so the existing row is updated with the new NB and branch
    // id 22. The count stays at two because nothing is copied.
    ASSERT_TRUE(db->SaveTreeBearings(fan.get(), moved));
    EXPECT_EQ(raw->Count("Tbl_Tree_Bearings"), 2);
    ASSERT_TRUE(db->ReadTreeBearings(fan.get(), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].NB, 10.0);
    EXPECT_EQ(read[0].TreeId, 22);

    const int missing = 999;
    EXPECT_TRUE(db->DeleteTreeBearing(fan.get(), &missing));
    EXPECT_TRUE(db->DeleteTreeBearing(fan.get(), &read[0].ID));
    EXPECT_TRUE(db->ReadTreeBearings(fan.get(), read));
    EXPECT_TRUE(read.empty());
    // The row left is "A", which still belongs to the first branch.
    EXPECT_EQ(raw->Count("Tbl_Tree_Bearings"), 1);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

// The placements of a branch without rows are inserted by position; a branch
// with rows gets them updated by placement id and never gains rows.
TEST_F(Catalogues, BranchPlacementsAreInsertedThenUpdated)
{
    auto branch = Branch(31);
    TreeSensorSet set;
    // Positions count from 1 to kCount, not from 0, and each gets different values so that a
    // mix-up between rows would show.
    for (int n = 1; n <= TreeSensorSet::kCount; ++n) {
        TreeSensorRec* p = set.GetPos(n);
        p->TreePos = 0; // the position number is written, not this field
        p->Channel = n - 1;
        p->Sensor.K = 10.0 * n;
        p->Pos = QStringLiteral("pos '%1'").arg(n);
        p->Angle = 45.0 * n;
    }
    set.GetPos(2)->Sensor.Unit = UnitDesc(UR_Meter, UP_Micro);
    // Cleared so that the value 1 checked later must have been set by the save.
    branch->SensorsLoaded = 0;
    ASSERT_TRUE(db->SaveTreeSensors(branch.get(), set));
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors", "TreeId = 31"), 6);
    for (int n = 1; n <= TreeSensorSet::kCount; ++n) {
        const TreeSensorRec* p = set.GetPos(n);
        EXPECT_EQ(raw->Int(QStringLiteral("SELECT TreePos FROM Tbl_Tree_Sensors WHERE ID = %1").arg(p->ID)), n);
        // Ids rise with the position, so the rows were inserted in position order.
        if (n > 1) {
            EXPECT_GT(p->ID, set.GetPos(n - 1)->ID);
        }
        // The save also refreshes the branch's own set. Without the new ids there, a later save
        // from that set could not find its rows.
        EXPECT_EQ(branch->Sensors.GetPos(n)->ID, p->ID);
    }
    EXPECT_EQ(branch->SensorsLoaded, 1);

    TreeSensorSet read;
    ASSERT_TRUE(db->ReadTreeSensors(branch.get(), read));
    for (int n = 1; n <= TreeSensorSet::kCount; ++n) {
        const TreeSensorRec* p = read.GetPos(n);
        EXPECT_EQ(p->ID, set.GetPos(n)->ID);
        EXPECT_EQ(p->TreePos, n);
        EXPECT_EQ(p->Channel, n - 1);
        EXPECT_EQ(p->Sensor.K, 10.0 * n);
        EXPECT_EQ(p->Pos, QStringLiteral("pos '%1'").arg(n));
        EXPECT_EQ(p->Angle, 45.0 * n);
        // No sensor from the catalogue was linked, so the record inside the placement has its
        // numbers but no name and no id.
        EXPECT_EQ(p->Sensor.Name, QString());
        EXPECT_EQ(p->Sensor.ID, 0);
    }
    EXPECT_TRUE(read.GetPos(2)->Sensor.Unit.IsEqual(UnitDesc(UR_Meter, UP_Micro)));

    // Update path: rows change by id; the placement marked "ignore" and the
    // one without a row change nothing.
    read.GetPos(3)->Sensor.K = 99.0;
    // The user marker is no obstacle to saving: K and the marker itself both reach the row.
    read.GetPos(3)->SensorId = kSensorIdUser;
    read.GetPos(4)->SensorId = kSensorIdIgnore;
    read.GetPos(4)->Sensor.K = 77.0;
    // An id of 0 means there is no row to update, and this path does not insert one. Position 5
    // keeps 10 * 5 = 50, just as the ignored position 4 keeps 40.
    read.GetPos(5)->ID = 0;
    read.GetPos(5)->Sensor.K = 66.0;
    ASSERT_TRUE(db->SaveTreeSensors(branch.get(), read));
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors"), 6);
    EXPECT_EQ(raw->Real(QStringLiteral("SELECT K FROM Tbl_Tree_Sensors WHERE TreePos = 3")), 99.0);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT SensorId FROM Tbl_Tree_Sensors WHERE TreePos = 3")), kSensorIdUser);
    EXPECT_EQ(raw->Real(QStringLiteral("SELECT K FROM Tbl_Tree_Sensors WHERE TreePos = 4")), 40.0);
    EXPECT_EQ(raw->Real(QStringLiteral("SELECT K FROM Tbl_Tree_Sensors WHERE TreePos = 5")), 50.0);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(Catalogues, PlacementEdgeCases)
{
    // An undefined set writes nothing.
    auto empty = Branch(41);
    TreeSensorSet undefined;
    undefined.SetUndefined();
    EXPECT_TRUE(db->SaveTreeSensors(empty.get(), undefined));
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors"), 0);

    // Without rows the read fails and leaves the reset placements.
    TreeSensorSet read;
    // Differs from the default on purpose: the read has to reset the set even though it finds
    // nothing and returns false.
    read.GetPos(1)->Sensor.K = 5.0;
    EXPECT_FALSE(db->ReadTreeSensors(empty.get(), read));
    EXPECT_EQ(read.GetPos(1)->Sensor.K, TreeSensorSet().GetPos(1)->Sensor.K);

    // Only some positions stored: a save updates them and adds none; rows with
    // a position outside 1..6 are skipped, of two rows the later one wins.
    ASSERT_TRUE(raw->Exec(QStringLiteral(
        "INSERT INTO Tbl_Tree_Sensors(ID, TreePos, TreeId, Channel, SensorId, K) VALUES"
        "(100, 2, 42, 1, 0, 1.0), (101, 7, 42, 0, 0, 2.0), (102, 2, 42, 3, 0, 3.0), (103, 6, 42, 2, 0, 4.0)")));
    auto partial = Branch(42);
    ASSERT_TRUE(db->ReadTreeSensors(partial.get(), read));
    // Rows 100 and 102 both claim position 2, and the later one is taken.
    EXPECT_EQ(read.GetPos(2)->ID, 102);
    EXPECT_EQ(read.GetPos(2)->Channel, 3);
    EXPECT_EQ(read.GetPos(6)->ID, 103);
    EXPECT_EQ(read.GetPos(1)->ID, 0);
    // All six positions get the value, but only 2 and 6 carry an id, from rows 102 and 103. That
    // gives two rows with K = 20; row 100 is not touched although it shares position 2.
    for (int n = 1; n <= TreeSensorSet::kCount; ++n)
        read.GetPos(n)->Sensor.K = 20.0;
    ASSERT_TRUE(db->SaveTreeSensors(partial.get(), read));
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors"), 4);
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors", "K = 20"), 2);

    // A branch that is not stored owns no rows.
    auto unsaved = Branch(-1);
    TreeSensorSet set;
    // Neither the id -1 nor a null branch can own rows, so both saves fail and the count stays at
    // four.
    EXPECT_FALSE(db->SaveTreeSensors(unsaved.get(), set));
    EXPECT_FALSE(db->SaveTreeSensors(nullptr, set));
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors"), 4);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

// A batch's read rows answer while another call holds the connection (set-up
// builds beside a worker that compiles): the read does not wait for it.
TEST_F(Catalogues, ABatchsReadRowsAnswerWhileTheConnectionIsBusy)
{
    ASSERT_TRUE(raw->Exec(QStringLiteral(
        "INSERT INTO Tbl_Tree_Sensors(ID, TreePos, TreeId, Channel, SensorId, K) VALUES(100, 2, 42, 1, 0, 1.5)")));
    auto b42 = Branch(42);
    auto b43 = Branch(43);
    db->BeginTreeSensorBatch();
    // Reads the table now instead of at the first lookup, so that the read inside the callback
    // needs no connection.
    db->LoadTreeSensorBatch();
    std::int32_t one = 0;
    bool answered = false;
    std::future<bool> read; // ends after the lock is free again, also when the read waits
    // The row's callback runs under the connection's lock.
    ASSERT_TRUE(db->SelectEach(QStringLiteral("SELECT 1;"), {one}, [&] {
        // The async policy forces a second thread. A deferred task would run only when asked for
        // and would not be ready in time.
        read = std::async(std::launch::async, [&] {
            TreeSensorSet found;
            TreeSensorSet none;
            // Branch 43 has no rows, and the batch must be able to say that too without going back
            // to the connection.
            return db->ReadTreeSensors(b42.get(), found) && found.GetPos(2)->Sensor.K == 1.5 &&
                   !db->ReadTreeSensors(b43.get(), none);
        });
        // A read that needed the lock could not finish while this callback holds it. The time
        // limit then leaves answered false instead of hanging, and get() is reached only once the
        // result is ready.
        answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready && read.get();
    }));
    db->EndTreeSensorBatch();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

// Within a batch every branch's placements come from one read of the table,
// as each branch's own read finds them; a save through the database is seen at
// once, a row another program adds only after the batch.
TEST_F(Catalogues, ABatchReadsEveryBranchsPlacementsOnce)
{
    ASSERT_TRUE(raw->Exec(QStringLiteral(
        "INSERT INTO Tbl_Tree_Sensors(ID, TreePos, TreeId, Channel, SensorId, K) VALUES"
        "(100, 2, 42, 1, 0, 1.0), (101, 7, 42, 0, 0, 2.0), (102, 2, 42, 3, 0, 3.0), (103, 6, 42, 2, 0, 4.0),"
        "(200, 1, 43, 5, 0, 8.0)")));
    auto b42 = Branch(42);
    auto b43 = Branch(43);
    auto b44 = Branch(44);
    struct Expected
    {
        CBranch* branch;
        bool found;
        int pos;
        int id;
        int channel;
        double k;
    };
    // Branch 42 covers a doubled position and one outside 1..6, branch 43 a single row. Branch 44
    // has no rows, so its expected values are those of a fresh set.
    const Expected cases[] = {
        {b42.get(), true, 2, 102, 3, 3.0},
        {b42.get(), true, 6, 103, 2, 4.0},
        {b43.get(), true, 1, 200, 5, 8.0},
        {b44.get(), false, 1, 0, TreeSensorSet().GetPos(1)->Channel, TreeSensorSet().GetPos(1)->Sensor.K},
    };
    // The same expectations serve for reads outside and inside a batch, so rows from the batch
    // must be sorted out by the same rules as a branch's own read.
    const auto check = [&](const char* when) {
        for (const Expected& c : cases) {
            TreeSensorSet read;
            read.GetPos(c.pos)->Sensor.K = -1.0; // a read resets the set first
            EXPECT_EQ(db->ReadTreeSensors(c.branch, read), c.found) << when << " " << c.branch->ID;
            EXPECT_EQ(read.GetPos(c.pos)->ID, c.id) << when << " " << c.branch->ID;
            EXPECT_EQ(read.GetPos(c.pos)->Channel, c.channel) << when << " " << c.branch->ID;
            EXPECT_EQ(read.GetPos(c.pos)->Sensor.K, c.k) << when << " " << c.branch->ID;
        }
    };
    check("alone");
    db->BeginTreeSensorBatch();
    // Repeated on purpose: the first pass may fill the batch's rows, the second has to answer from
    // them.
    check("first read of the batch");
    check("from the batch");

    ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Tree_Sensors(ID, TreePos, TreeId, Channel, SensorId, K) "
                                         "VALUES(300, 3, 44, 1, 0, 9.0)")));
    TreeSensorSet read;
    // Row 300 is in the file, but the batch answers from what it has already read.
    EXPECT_FALSE(db->ReadTreeSensors(b44.get(), read));
    // A save through the database ends the batch's read.
    TreeSensorSet changed;
    ASSERT_TRUE(db->ReadTreeSensors(b43.get(), changed));
    changed.GetPos(1)->Sensor.K = 11.0;
    ASSERT_TRUE(db->SaveTreeSensors(b43.get(), changed));
    ASSERT_TRUE(db->ReadTreeSensors(b43.get(), read));
    EXPECT_EQ(read.GetPos(1)->Sensor.K, 11.0);
    // The save threw away the batch's rows, so the table was read again, and that also brings in
    // row 300, added from outside.
    ASSERT_TRUE(db->ReadTreeSensors(b44.get(), read));
    EXPECT_EQ(read.GetPos(3)->ID, 300);

    // Nested batches end with the outer one.
    db->BeginTreeSensorBatch();
    db->EndTreeSensorBatch();
    ASSERT_TRUE(raw->Exec(QStringLiteral("UPDATE Tbl_Tree_Sensors SET K = 12.0 WHERE ID = 300")));
    ASSERT_TRUE(db->ReadTreeSensors(b44.get(), read));
    // Still the old 9.0: the inner end must not drop the rows while the outer batch is open.
    EXPECT_EQ(read.GetPos(3)->Sensor.K, 9.0);
    db->EndTreeSensorBatch();
    // With the outer batch ended, the read goes to the table and finds 12.0.
    ASSERT_TRUE(db->ReadTreeSensors(b44.get(), read));
    EXPECT_EQ(read.GetPos(3)->Sensor.K, 12.0);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

// Saving a new branch writes its six placements; a reload reads them back.
TEST_F(Catalogues, NewBranchStoresItsPlacements)
{
    auto root = std::make_unique<CBranch>(db.get(), nullptr, kBranchPlain);
    root->Name = QStringLiteral("Plant");
    root->Sensors.GetPos(4)->Channel = 2;
    root->Sensors.GetPos(4)->Sensor.K = 12.5;
    ASSERT_TRUE(root->SaveToDb());
    // Released only after the save has succeeded; up to then the unique_ptr has to free the
    // branch. From here on FreeTree in TearDown does that.
    CBranch* stored = root.release(); // the database's tree owns it now
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors", QStringLiteral("TreeId = %1").arg(stored->ID)), 6);

    // Wipes the values in memory, so the ones checked below must have come from the table.
    stored->Sensors.Reset();
    TreeSensorSet reloaded;
    ASSERT_TRUE(stored->GetSensors(reloaded, true));
    EXPECT_EQ(reloaded.GetPos(4)->Channel, 2);
    EXPECT_EQ(reloaded.GetPos(4)->Sensor.K, 12.5);
    // This test sets no unit, so µm is what position 2 has by default, and it has to survive
    // storing and reading.
    EXPECT_TRUE(reloaded.GetPos(2)->Sensor.Unit.IsEqual(UnitDesc(UR_Meter, UP_Micro)));
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

} // namespace
