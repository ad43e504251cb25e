/*
 * Runs a route through its whole life against a real database file: the fixture builds a small
 * tree with six cells, writes a route script to a temporary folder, lets a Python script play the
 * analyser, reads the folder back and stores it. The steps depend on each other, so the script
 * must be sent before it is measured and measured before ReadRoute is called. Folder and database
 * live as long as one test, while each ReadRoute gives a new route object, so a test can store
 * twice or spoil one route and start again. Results are checked in the database and in the route's
 * own messages.
 */
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteStore.h"
#include "analyser/k6200/Stream.h"

#include "TransferSupport.h"
#include "ZR8TestSupport.h"

#include "calc/CellAlarmEvaluation.h"
#include "db/DbRegistry.h"
#include "model/SensorRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/RecordRow.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace {

// A route over a folder of its own in place of the disc's route folder.
class FolderRoute : public CZR8InstrumentRoute
{
public:
    FolderRoute(CZR8ProInstrument* instrument, const QString& kindFolder, const QString& name)
        : CZR8InstrumentRoute(instrument, name, false), KindFolder(kindFolder)
    {
    }
    bool GetKindFolder(QString& path) override
    {
        // An empty KindFolder plays the folder that cannot be found: status 3, false, and path
        // left as it was. The refused-store test clears the field to get here.
        if (KindFolder.isEmpty()) {
            SetStatus(3);
            return false;
        }
        path = KindFolder;
        return true;
    }
    bool GetProjectFolder(QString& path) override
    {
        // Goes through the override above, so a missing kind folder fails here too. With a kind
        // folder ending in /ZR8route and the name walk the path ends in /ZR8route/walk, the same
        // folder that RouteStore::Folder() gives.
        if (!GetKindFolder(path))
            return false;
        path += QLatin1Char('/') + GetName();
        return true;
    }
    // Public so that a test can clear it after the script has been read, which makes only the
    // later store fail.
    QString KindFolder;
};

// One definition of the sent script.
struct Sent
{
    // Numbers start at 1 in Route(); parent holds the number of another row, with 0 for the top
    // item.
    uint32_t number;
    uint32_t level;
    uint32_t parent;
    uint32_t type; // measurements only
    // The ID of a branch for levels 0 to 2 and of a data cell for level 3.
    int treeId;
    QString name;
};

// Fixture shared by the tests that store. GoogleTest makes a new object for each test, so no test
// sees the folder or the pointers of another.
class RouteStore : public TransferDb
{
protected:
    void SetUp() override
    {
        TransferDb::SetUp();
        // A fatal failure in the base SetUp only leaves that function. Without this check the
        // lines below would go on with a database that may not be open.
        if (HasFatalFailure())
            return;
        RegisterCellAlarmEvaluator();
        // The script names its database only by a hash, so the store has to find it among the
        // registered ones. Without this the store ends with "database Id not found".
        RegisterDb(db.get());
        root = db->TreeRoot.Get();
        machine = Branch(root, kBranchMachine, QStringLiteral("M1"));
        point = Branch(machine, kBranchMeasPoint2D, QStringLiteral("P1"));
        manual = Cell(point, DCK_Manual, QStringLiteral("manual"));
        spectrum = Cell(point, DCK_Spec, QStringLiteral("spec"));
        time = Cell(point, DCK_Time, QStringLiteral("time"));
        orbit = Cell(point, DCK_Orbit, QStringLiteral("orbit"));
        record = Cell(point, DCK_Record, QStringLiteral("record"));
        centre = Cell(point, DCK_CL, QStringLiteral("centre"));
        kind = discDir.path() + QStringLiteral("/ZR8route");
    }
    void TearDown() override
    {
        // Done before the base teardown, while db still holds the pointer that was registered.
        UnregisterDb(db.get());
        TransferDb::TearDown();
    }
    CBranch* Branch(CBranch* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        // EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(db->SaveTreeItem(branch));
        return branch;
    }
    CDataCell* Cell(CBranch* parent, int cellKind, const QString& name)
    {
        CDataCell* cell = CreateDataCell(cellKind, db.get(), parent);
        cell->Name = name;
        // The same unit that Send() writes into the measurement parameters, so cell and
        // measurement agree.
        cell->SetUnit(UnitDesc(UR_G, UP_None));
        parent->AddChild(cell);
        EXPECT_TRUE(db->SaveCellRow(cell));
        return cell;
    }

    // The route as sent: its script written, then measured by the script.
    std::vector<Sent> Route() const
    {
        // Parents stand before their children: item 5 has parent 3, which is P1, whose parent 2 is
        // M1. The tests rely on the order, since progress and messages follow it. Item 9 carries
        // an ID that belongs to no cell, to draw the warning for "gone".
        return {
            {1, 0, 0, 0, root->ID, QStringLiteral("route")},
            {2, 1, 1, 0, machine->ID, QStringLiteral("M1")},
            {3, 2, 2, 0, point->ID, QStringLiteral("P1")},
            {4, 3, 3, 1, manual->ID, QStringLiteral("manual")},
            {5, 3, 3, 4, spectrum->ID, QStringLiteral("spec")},
            {6, 3, 3, 2, time->ID, QStringLiteral("time")},
            {7, 3, 3, 3, orbit->ID, QStringLiteral("orbit")},
            {8, 3, 3, 25, record->ID, QStringLiteral("record")},
            {9, 3, 3, 1, 999999, QStringLiteral("gone")},
            {10, 3, 3, 16, centre->ID, QStringLiteral("centre")},
        };
    }
    QString Folder() const { return kind + QStringLiteral("/walk"); }
    // The script as the desktop writes it: no item holds data yet.
    void Send()
    {
        // An ASSERT here leaves only Send(), so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QDir().mkpath(Folder()));
        k6200::StreamFile file;
        ASSERT_TRUE(file.OpenWrite(Folder() + QStringLiteral("/script")));
        uint8_t head[8] = {5, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_TRUE(file.Write(head, 8));
        for (const Sent& s : Route()) {
            k6200::MeasItem item;
            item.InitLevel(s.level);
            item.SetItemNumber(s.number);
            item.SetParentNumber(int32_t(s.parent));
            // The refused-store test replaces this hash with that of another name, so that no
            // registered database matches.
            item.SetDbId(GetDbNameHash(db.get()));
            item.SetTreeItemId(s.treeId);
            item.SetName(s.name);
            // Only level 3 items are measurements; the type 0 in the rows above them is never
            // written.
            if (s.level == 3) {
                k6200::MeasParams params;
                params.SetType(s.type);
                params.SetUnit(UnitDesc(UR_G, UP_None));
                // The pointer can be null, so the second channel is set only where the parameters
                // have one. For the orbit this goes with the placements on channels 0 and 1 that
                // are checked after the store.
                if (uint8_t* second = params.GetSecondChannelPtr())
                    *second = 1;
                item.SetParams(params);
            }
            ASSERT_TRUE(item.Write(file));
        }
        // The file has to be closed before the Python process opens it.
        ASSERT_TRUE(file.Close());
    }
    void SendAndMeasure()
    {
        // Stops here if Send() failed; otherwise a half-written script would be measured and the
        // failure would show up far from its cause.
        ASSERT_NO_FATAL_FAILURE(Send());
        QProcess process;
        process.start(QStringLiteral("python3"),
                      {QStringLiteral(PVX_TRANSFER_FIXTURES "/analyser_side.py"), QStringLiteral("measure"), Folder()});
        // False after 60 seconds and also when python3 cannot be started. Exit code and output are
        // read only once the process has ended.
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        measured = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }
    std::unique_ptr<FolderRoute> ReadRoute()
    {
        // Built from the files each time, so nothing a former route object kept in memory can hide
        // a fault in reading.
        auto route = std::make_unique<FolderRoute>(&instrument, kind, QStringLiteral("walk"));
        EXPECT_TRUE(route->ReadFolder());
        // Checked between the two reads, so it is the status that comes from the folder and not
        // from the script.
        EXPECT_EQ(route->GetStatus(), 2);
        EXPECT_TRUE(route->ReadScript());
        return route;
    }
    int Notes(CBranch* branch)
    {
        std::vector<NoteRec> notes;
        EXPECT_TRUE(db->ReadTreeNotes(branch, notes));
        return int(notes.size());
    }
    std::vector<RecordRow> Records()
    {
        std::vector<RecordRow> rows;
        EXPECT_TRUE(db->ReadRecordList(record, rows));
        return rows;
    }

    // Deletes itself with its contents when the fixture object goes, including the oversized
    // record file.
    QTemporaryDir discDir;
    QString kind;
    CZR8ProInstrument instrument;
    QJsonObject measured;
    // Plain pointers into the tree, set in SetUp. The nodes were handed to their parents by
    // AddChild and are not deleted here.
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell *manual = nullptr, *spectrum = nullptr, *time = nullptr, *orbit = nullptr, *record = nullptr,
              *centre = nullptr;
};

// Stores the same folder twice and expects the same counts after both passes. The second pass is
// what proves that results, records and notes already stored are not added again.
TEST_F(RouteStore, MeasuredRouteReachesItsCellsOnce)
{
    SendAndMeasure();
    // A record folder with a part too large to be read into memory.
    const QString big = Folder() + QStringLiteral("/records/Records_00008/2016_05_04_00_00_00_000");
    ASSERT_TRUE(QDir().mkpath(big));
    // All four parts exist, so the size of the data part is the only reason to skip this record.
    // The folder number 00008 is the number of the record item in Route().
    for (const char* part : {"header", "data", "tail", "preview"}) {
        QFile f(big + QLatin1Char('/') + QLatin1String(part));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (QLatin1String(part) == QLatin1String("data")) {
            // One byte over the limit is the smallest size that must be refused. resize() makes
            // the file that long without the test holding the content in memory.
            ASSERT_TRUE(f.resize(kMaxRecordPartBytes + 1));
        }
    }
    // A value the evaluation would not give, so that the -1 expected at the end shows that the
    // store changed it. Only the first pass shows this, as the second starts from -1.
    manual->SeverityId = 7;

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first store" : "stored again");
        auto route = ReadRoute();
        RecordingInfo info;
        // The last two arguments are the progress range that is shared out among the items: 100
        // over ten items gives 10 each.
        ASSERT_TRUE(route->StoreToDatabase(&info, 0.0, 100.0));
        // Root, machine and point items name branches: each is a cell not found.
        const QStringList expected = {
            QStringLiteral("Store route warning - data cell %1 - route not found)").arg(root->ID),
            QStringLiteral("Store route warning - data cell %1 - route\\M1 not found)").arg(machine->ID),
            QStringLiteral("Store route warning - data cell %1 - route\\M1\\P1 not found)").arg(point->ID),
            QStringLiteral("Store records warning - data cell %1 - Plant\\M1\\P1\\record record "
                           "2016_05_04_00_00_00_000 skipped: data larger than 500000000 bytes")
                .arg(record->ID),
            QStringLiteral("Store route warning - data cell 999999 - route\\M1\\P1\\gone not found)"),
        };
        // The whole list is compared, so order counts and an extra message fails the test. A cell
        // that is not found is named by its path in the route, as in route\M1\P1\gone, a cell that
        // is found by its path in the database, as in Plant\M1\P1\record. The record warning comes
        // before the one for "gone" because item 8 is stored before item 9.
        EXPECT_EQ(route->GetStoreMessages(), expected);
        // Ten items in steps of 10: the first measurement is the fourth item.
        ASSERT_FALSE(info.texts.isEmpty());
        // Three items lie before this one, so the text shows 3 x 10 = 30.0%.
        EXPECT_EQ(info.texts[0], QStringLiteral("30.0% - Plant\\M1\\P1\\manual"));

        EXPECT_EQ(Stored("stat", manual).size(), 2);
        EXPECT_EQ(Stored("stat", manual)[0].toObject()[QStringLiteral("v")].toArray()[0].toDouble(), 5.0);
        EXPECT_EQ(Stored("dyn", spectrum).size(), 2);
        EXPECT_EQ(Stored("dyn", time).size(), 1);
        EXPECT_EQ(Stored("dyn", orbit).size(), 1);
        // Not taken by the route store: only a drop stores centre lines.
        EXPECT_EQ(Stored("stat", centre).size(), 0);

        const std::vector<RecordRow> rows = Records();
        // The oversized folder adds no row: one skipped record does not stop the others of the
        // same cell.
        ASSERT_EQ(rows.size(), 2u);
        SYSTEMTIME first;
        ASSERT_TRUE(ParseRecordFolderTime(QStringLiteral("2016_05_03_10_20_30_500"), first));
        // The time of a stored record comes from the name of its folder, down to the milliseconds.
        EXPECT_EQ(CompareTimestamps(rows[0].Time, SystemTimeToTimestamp(first)), 0);
        EXPECT_EQ(rows[0].Instrument, 2);
        // Reads the database file directly, apart from the code under test. The expected length is
        // 8 characters for "data of " and 23 for the folder name, so 31 bytes, and both records
        // have to match it.
        dbtest::RawFile raw(path);
        EXPECT_EQ(raw.Count(QStringLiteral("Tbl_Records"),
                            QStringLiteral("CellId = %1 AND length(Data) = %2")
                                .arg(record->ID)
                                .arg(QByteArray("data of 2016_05_03_10_20_30_500").size())),
                  2);

        // One note for each branch, also after the second pass.
        EXPECT_EQ(Notes(root), 1);
        EXPECT_EQ(Notes(machine), 1);
        EXPECT_EQ(Notes(point), 1);

        // The pair placements of the two-channel point came from the orbit record.
        TreeSensorSet sensors;
        // Read back from the database, so the placements must have been saved and not only set in
        // memory.
        ASSERT_TRUE(db->ReadTreeSensors(point, sensors));
        const struct
        {
            int pos, channel;
            double angle;
        } placements[] = {{2, 0, 10.0}, {3, 1, 100.0}};
        for (const auto& p : placements) {
            const TreeSensorRec* s = sensors.GetPos(p.pos);
            EXPECT_EQ(s->SensorId, kSensorIdUser) << p.pos;
            EXPECT_EQ(s->Channel, p.channel) << p.pos;
            EXPECT_DOUBLE_EQ(s->Angle, p.angle) << p.pos;
            EXPECT_DOUBLE_EQ(s->Sensor.K, 100.0) << p.pos;
        }
        // Evaluated again: no limits, no alarm.
        EXPECT_EQ(manual->SeverityId, -1);
    }
}

// Position 2 already has a sensor here. Its angle must stay 33 instead of becoming 10, and
// position 3 must stay empty: the pair is filled as a whole or not at all. The orbit itself is
// stored all the same.
TEST_F(RouteStore, OrbitLeavesPlacementsThatHaveASensor)
{
    TreeSensorSet sensors;
    ASSERT_TRUE(point->GetSensors(sensors, true));
    sensors.GetPos(2)->SensorId = kSensorIdUser;
    sensors.GetPos(2)->Angle = 33.0;
    ASSERT_TRUE(db->SaveTreeSensors(point, sensors));
    // Database and branch in memory get the same sensors, so the outcome does not hang on which of
    // them the store looks at.
    point->Sensors.Assign(sensors);
    SendAndMeasure();
    auto route = ReadRoute();
    ASSERT_TRUE(route->StoreToDatabase(nullptr, 0.0, 100.0));
    TreeSensorSet after;
    ASSERT_TRUE(db->ReadTreeSensors(point, after));
    EXPECT_DOUBLE_EQ(after.GetPos(2)->Angle, 33.0);
    EXPECT_EQ(after.GetPos(3)->SensorId, 0);
    EXPECT_EQ(Stored("dyn", orbit).size(), 1);
}

// The cases share one database and one folder. That works only because a refused store leaves
// nothing behind, which the counts at the end of each round check.
TEST_F(RouteStore, RefusedStoresSayWhyAndStoreNothing)
{
    SendAndMeasure();
    struct Case
    {
        const char* what;
        // Run after the route has been read without error, so that the store is the step that
        // fails.
        std::function<void(FolderRoute&)> spoil;
        QString message;
    } cases[] = {
        {"no root", [](FolderRoute& r) { r.ClearItemTree(); }, QStringLiteral("root not found")},
        {"database renamed",
         [](FolderRoute& r) { r.GetRootItem()->Definition().SetDbId(GetDbNameHash(QStringLiteral("Plant 2"))); },
         QStringLiteral("database Id:%1 not found").arg(GetDbNameHash(QStringLiteral("Plant 2")))},
        {"no route folder", [](FolderRoute& r) { r.KindFolder.clear(); }, QStringLiteral("routepath not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto route = ReadRoute();
        c.spoil(*route);
        EXPECT_FALSE(route->StoreToDatabase(nullptr, 0.0, 100.0));
        // Exactly one message: the store stops at the first reason and adds no warnings for single
        // items.
        EXPECT_EQ(route->GetStoreMessages(), QStringList{c.message});
        EXPECT_EQ(Stored("stat", manual).size(), 0);
        EXPECT_EQ(Stored("dyn", spectrum).size(), 0);
        EXPECT_EQ(Notes(machine), 0);
    }
}

TEST_F(RouteStore, UnmeasuredRouteIsNotReportedStored)
{
    ASSERT_NO_FATAL_FAILURE(Send());
    const struct {
        const char* what;
        bool notice; // a notice typed on the analyser for the machine
        bool stored;
    } rows[] = {
        {"nothing measured, nothing typed", false, false},
        {"only a notice typed", true, true},
    };
    // The order of the rows matters. The notice file stays in the folder once written, so the row
    // without it has to come first.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.notice) {
            QString text = QStringLiteral("2024/05/06 08:00:00\r\nBearing noise\r\n");
            // UTF-16 text with a little-endian byte order mark. The length 2 is given for the
            // mark, and each QChar adds two bytes, hence size() * 2. The 00002 in the file name is
            // the number of the machine item, which is why the note is expected at machine.
            QByteArray bytes("\xFF\xFE", 2);
            bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            ASSERT_TRUE(zr8test::WriteFile(Folder(), QStringLiteral("notices/Notices_00002.txt"), bytes));
        }
        // Made without ReadRoute(), which expects the status of a measured folder.
        auto route = std::make_unique<FolderRoute>(&instrument, kind, QStringLiteral("walk"));
        ASSERT_TRUE(route->ReadScript());
        EXPECT_EQ(route->StoreToDatabase(nullptr, 0.0, 100.0), row.stored);
        ASSERT_FALSE(route->GetStoreMessages().isEmpty());
        // A notice alone counts as something stored, but even then the list is not empty, so the
        // last message is compared and not the number of messages.
        EXPECT_EQ(route->GetStoreMessages().last() == QStringLiteral("no measured data - nothing stored"), !row.stored);
        // What the framework shows on failure: the route's problems.
        QStringList problems;
        ASSERT_TRUE(route->GetProblems(problems));
        EXPECT_EQ(problems.contains(QStringLiteral("no measured data - nothing stored")), !row.stored);
        EXPECT_EQ(Stored("stat", manual).size(), 0);
        EXPECT_EQ(Stored("dyn", spectrum).size(), 0);
        EXPECT_TRUE(Records().empty());
        EXPECT_EQ(Notes(machine), row.notice ? 1 : 0);
    }
}

// The separators may differ, but exactly one stands between two numbers, so the doubled underscore
// fails. Text after the seventh number is ignored, six numbers are too few, and month 13 is
// refused. Leading zeros are decimal: 007 gives 7 ms.
TEST(RecordFolderNames, SevenNumbersWithSeparators)
{
    struct Case
    {
        const char* name;
        bool ok;
        int year, month, day, hour, minute, second, ms;
    } cases[] = {
        {"2016_05_03_10_20_30_500", true, 2016, 5, 3, 10, 20, 30, 500},
        {"2016-05-03 10.20.30,007", true, 2016, 5, 3, 10, 20, 30, 7},
        {"2016_05_03_10_20_30_500_extra", true, 2016, 5, 3, 10, 20, 30, 500},
        {"2016_05_03_10_20_30", false, 0, 0, 0, 0, 0, 0, 0},
        {"2016__05_03_10_20_30_500", false, 0, 0, 0, 0, 0, 0, 0},
        {"2016_13_03_10_20_30_500", false, 0, 0, 0, 0, 0, 0, 0},
        {"record", false, 0, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SYSTEMTIME t;
        ASSERT_EQ(ParseRecordFolderTime(QLatin1String(c.name), t), c.ok);
        // The fields of t are looked at only after a successful parse; callers should not count on
        // them otherwise.
        if (!c.ok)
            continue;
        EXPECT_EQ(t.wYear, c.year);
        EXPECT_EQ(t.wMonth, c.month);
        EXPECT_EQ(t.wDay, c.day);
        EXPECT_EQ(t.wHour, c.hour);
        EXPECT_EQ(t.wMinute, c.minute);
        EXPECT_EQ(t.wSecond, c.second);
        EXPECT_EQ(t.wMilliseconds, c.ms);
    }
}

} // namespace
