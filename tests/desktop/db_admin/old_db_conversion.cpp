/*
 * Converts prepared old-format databases into new SQLite ones and checks what arrives. MakeFixture
 * writes the old file and its service file, NewTarget makes and registers an empty database
 * through canned dialog answers, and an OldDb reader converts one into the other. For the content
 * tests the target is then closed and opened again on a connection of its own, so they see what
 * was stored, not what the converter still had in memory. Other tests make a table refuse rows, go
 * without a service file, or compare two ways of sorting the source rows.
 */
#include "support/DbTestSupport.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "common/DataPaths.h"
#include "db/DbRegistry.h"
#include "db/DbSqlite.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/OldDbFormat.h"
#include "model/DataCellDynamic.h"
#include "model/BandXml.h"
#include "model/BearingLibrary.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "model/dbinterface/TreeMarkRec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using olddbtest::MakeFixture;
using olddbtest::OldDb;

// The mark for a missing number is the largest double; it is not the result of a calculation, so
// the tests compare it exactly.
constexpr double kNoValue = std::numeric_limits<double>::max();

// Depth-first search that returns the first item of that name, a parent before its children. It
// relies on names being unique in the fixture; a null item gives null, so an empty tree does too.
I_DB_TreeItem* FindItem(I_DB_TreeItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->Name == name)
        return item;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        if (I_DB_TreeItem* found = FindItem(child, name))
            return found;
    }
    return nullptr;
}

// Shared ground for the conversion tests: a registered driver for the old files, the backend
// registry, the three file paths, and a viewer that records which log files would be shown.
class OldDbConversion : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the driver and the paths below use its tmp folder.
        dbtest::DbFolderTest::SetUp();
        ASSERT_TRUE(olddbtest::RegisterDriver(tmp.path()));
        InitDbRegistry();
        GetDbBackendList();
        old = tmp.path() + "/old.db";
        service = tmp.path() + "/service.db";
        target = tmp.path() + "/Imported.wqd";
        // The viewer captures this, so TearDown has to clear it before the fixture goes away.
        SetConversionLogViewer([this](const QString& path) { shown << path; });
    }
    void TearDown() override
    {
        SetConversionLogViewer({});
        // The check connection holds the target file open, so it is closed before the base class
        // is torn down; the registry goes last, after the databases.
        converted.reset();
        dbtest::DbFolderTest::TearDown();
        FreeDbRegistry();
    }

    // A new, set-up and registered SQLite database, as the import command makes it.
    I_Db* NewTarget()
    {
        // The answers name the database and its file. They live on the stack while SetDialogs is
        // given their bare address, so the pointer is reset before this function returns.
        dbtest::OneAnswerDialogs dialogs("Imported", target);
        DB_SQLite::SetDialogs(&dialogs);
        I_Db* sqlite = FindDbBackendByType("SQLite");
        // A null from one step skips the rest, so the caller gets null if the backend, the new
        // file or the set-up failed.
        I_Db* made = sqlite ? sqlite->CreateNewDatabase(nullptr) : nullptr;
        I_Db* db = made ? sqlite->SetUpNewDatabase(made) : nullptr;
        DB_SQLite::SetDialogs(nullptr);
        return db;
    }

    // Converts the plant fixture and opens the result on its own connection.
    void ConvertPlant(const QString& servicePath)
    {
        // MakeFixture returns an error text, so an empty string means success.
        ASSERT_EQ(MakeFixture({"plant", old, service}), QString());
        I_Db* db = NewTarget();
        ASSERT_NE(db, nullptr);
        OldDb reader(old, servicePath, &sink);
        ASSERT_TRUE(reader.Convert(db)) << reader.GetFailureText().toStdString();
        // A copy of the log, for the tests that look up single lines after this helper has
        // returned.
        log = GetConversionLog();
        // The converting connection gives up the file and its tree before a second one opens it,
        // so the checks cannot be answered from memory that was not written.
        db->Close();
        db->FreeTree();
        converted = dbtest::OpenDbFile("Check", target, &sink);
        ASSERT_NE(converted, nullptr);
    }

    template <class T = I_DB_TreeItem>
    T* Item(const QString& name)
    {
        // A missing name and an item of another class both give null.
        return dynamic_cast<T*>(FindItem(converted->TreeRoot.Get(), name));
    }
    // Reads the values of one cell into a vector. A missing cell, a failed read and a cell without
    // values all give an empty vector, which is why the tests assert the size before they index
    // it.
    std::vector<StatValue> Values(const QString& cellName)
    {
        auto* cell = Item<CDataCell>(cellName);
        StatValue* values = nullptr;
        int count = 0;
        std::vector<StatValue> out;
        if (cell && converted->ReadAllStatValues(cell, values, count, nullptr, 0, 100) && values)
            out.assign(values, values + count);
        // The array comes from the read call and is left to the caller; deleting null is allowed,
        // so a failed read needs no branch of its own.
        delete[] values;
        return out;
    }
    // Works like Values, for the list of a cell's dynamic records.
    std::vector<DynRecordEntry> Records(CDataCell* cell)
    {
        DynRecordEntry* entries = nullptr;
        int count = 0;
        std::vector<DynRecordEntry> out;
        if (cell && converted->ListDynRecords(cell, entries, count, nullptr, 0, 100) && entries)
            out.assign(entries, entries + count);
        delete[] entries;
        return out;
    }
    // Asks the file directly, past the model classes. A row comes back as one string with its
    // columns joined by a bar.
    QStringList Sql(const QString& sql) { return dbtest::Query(target, sql); }

    dbtest::RecordingSink sink;
    QString old, service, target;
    QStringList shown;
    QStringList log;
    std::unique_ptr<DB_SQLite> converted;
};

// Checks the tree half of a conversion in stages: structure, speeds, sensors, bearings, pictures,
// marks and groups, partly by SQL on the file and partly through the loaded tree.
TEST_F(OldDbConversion, PlantTreeWithSensorsBearingsPicturesMarksAndGroups)
{
    ConvertPlant(service);
    // Rows under a missing parent are dropped with their subtree and cells.
    EXPECT_EQ(Sql("SELECT t.Name, p.Name, t.Type, t.SortId FROM Tbl_Tree t LEFT JOIN Tbl_Tree p ON p.ID = t.Parent "
                  "WHERE t.Parent <> 0 ORDER BY t.Name"),
              (QStringList{"Both|Pump|2|70", "Folder|Plant A|3|80", "Gear|Plant A|2|90", "Gear point|Gear|3|100",
                           "Inner|Motor DE|3|40", "Motor DE|Pump|3|30", "Motor DE_ch2|Pump|3|31",
                           "Motor DE_ch3|Pump|3|32", "No sensor|Plant A|3|110", "Plant A|Imported|1|10",
                           "Pump|Plant A|2|20"}));
    // The root takes the name of the new database, and the old top-level items hang below it.
    EXPECT_EQ(converted->TreeRoot->Name, QStringLiteral("Imported"));
    EXPECT_EQ(Item("Plant A")->Parent, converted->TreeRoot.Get());
    EXPECT_EQ(Item("Pump")->Parent, Item("Plant A"));

    // Speeds: 1500 rpm is 25 Hz, 0 rpm no speed, Mode 0x100 a speed factor.
    EXPECT_DOUBLE_EQ(Item<CBranch>("Pump")->Speed_Hz, 25.0);
    // Zero must turn into the missing mark and not into 0 Hz, which would read as a known speed.
    EXPECT_EQ(Item<CBranch>("Motor DE")->Speed_Hz, kNoValue);
    EXPECT_DOUBLE_EQ(Item<CBranch>("Both")->Speed_Factor, 3.0);
    EXPECT_DOUBLE_EQ(Item<CBranch>("Gear")->Speed_Hz, 10.0);

    // Sensors in the old unit coding: own, inherited from the nearest row with
    // its own, none found (defaults), and the channel copies.
    struct SensorCase
    {
        const char* branch;
        // Counted from 0, while the branch names count from 1: Motor DE_ch2 has channel 1.
        int channel;
        double k;
        UnitDesc unit;
        int powering;
        // kSensorIdUser for a sensor taken from the old data, 0 where none was found and the
        // defaults apply.
        int sensorId;
    };
    // Inner expects the 100.5 of Motor DE, its parent, while No sensor finds nothing on the way up
    // and falls to K = 100 in g.
    const SensorCase sensors[] = {
        {"Motor DE", 0, 100.5, UnitDesc(UR_G, UP_None), 1, kSensorIdUser},
        {"Inner", 0, 100.5, UnitDesc(UR_G, UP_None), 1, kSensorIdUser},
        {"Gear point", 0, 4.0, UnitDesc(UR_MeterPerSec, UP_None), 0, kSensorIdUser},
        {"Motor DE_ch2", 1, 100.5, UnitDesc(UR_G, UP_None), 1, kSensorIdUser},
        {"Motor DE_ch3", 2, 100.5, UnitDesc(UR_G, UP_None), 1, kSensorIdUser},
        {"No sensor", 0, 100.0, UnitDesc(UR_G, UP_None), 1, 0},
    };
    for (const SensorCase& c : sensors) {
        SCOPED_TRACE(c.branch);
        auto* branch = Item<CBranch>(c.branch);
        ASSERT_NE(branch, nullptr);
        TreeSensorSet set;
        ASSERT_TRUE(branch->GetSensors(set, true));
        // Positions in the set count from 1.
        const TreeSensorRec& first = *set.GetPos(1);
        EXPECT_EQ(first.Channel, c.channel);
        EXPECT_DOUBLE_EQ(first.Sensor.K, c.k);
        EXPECT_TRUE(first.Sensor.Unit.IsEqual(c.unit));
        EXPECT_EQ(first.Sensor.Powering, c.powering);
        EXPECT_EQ(first.SensorId, c.sensorId);
    }

    // Bearings found in the service database, factors computed, the unknown
    // name skipped; the library file gained the found one.
    EXPECT_EQ(Sql("SELECT b.Name, b.NB, b.Ver, b.Fixed, round(b.FTF, 4) FROM Tbl_Tree_Bearings b "
                  "JOIN Tbl_Tree t ON t.ID = b.TreeId WHERE t.Name = 'Pump'"),
              QStringList{"6205|9.0|0|0|0.6017"});
    // Read back from disk, not from memory; exactly one record shows that the unknown name left no
    // trace in the library either.
    std::vector<BearingLibraryRecord> library;
    ASSERT_EQ(LoadBearingLibrary(library, GetBearingLibraryPath()), BLC_Ok);
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(BearingFromRecord(library[0]).Name, QStringLiteral("6205"));

    // Pictures: the left half of the type picture, stored once for the two
    // rows of that id; one without file header; a broken one gives no icon.
    EXPECT_EQ(Sql("SELECT Name, Type, SubType FROM Tbl_Images WHERE Name LIKE '% pic' ORDER BY ID"),
              (QStringList{"Pump pic|1|0", "Folder pic|1|0"}));
    // Both rows must refer to one stored image, so their IcoId values are compared, not just the
    // pictures behind them.
    const int pumpIcon = Item("Pump")->IcoId;
    EXPECT_EQ(Item("Plant A")->IcoId, pumpIcon);
    QImage* icon = nullptr;
    ASSERT_TRUE(converted->ReadImageData(pumpIcon, icon));
    // The image belongs to the caller; the unique_ptr takes it at once so that a failed ASSERT
    // below does not leak it.
    std::unique_ptr<QImage> owned(icon);
    ASSERT_EQ(icon->size(), QSize(2, 2));
    // Bottom-up rows: the lower row starts with palette entry 0 (red), the upper with 1 (blue).
    EXPECT_EQ(icon->pixelColor(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(icon->pixelColor(0, 0), QColor(0, 0, 255));
    QImage* folderIcon = nullptr;
    ASSERT_TRUE(converted->ReadImageData(Item("Folder")->IcoId, folderIcon));
    std::unique_ptr<QImage> ownedFolder(folderIcon);
    EXPECT_EQ(folderIcon->size(), QSize(1, 1));
    EXPECT_EQ(folderIcon->pixelColor(0, 0), QColor(0, 255, 0));
    // -1 stands for no icon; a picture that cannot be read must cost the item its icon and nothing
    // else.
    EXPECT_EQ(Item("Gear")->IcoId, -1);

    // Machine parameters as tree marks: the two-stage gearbox and the ratio 12;
    // a ratio of 0 gives none.
    EXPECT_EQ(Sql("SELECT t.Name, m.Name, round(m.Value, 4), m.IdGroup FROM Tbl_TreeMarks m "
                  "JOIN Tbl_Tree t ON t.ID = m.TreeId ORDER BY m.ID"),
              (QStringList{"Pump|1|1.0|1", "Pump|GMF1|20.0|1", "Pump|SPD1|0.5|1", "Pump|GMF2|5.0|1",
                           "Pump|SPD2|0.1667|1", "Gear|1|1.0|2", "Gear|x|12.0|2"}));

    // The row with two channel branches of its own: one group on the machine.
    auto* pump = Item<CBranch>("Pump");
    // Groups and the counts below are asserted before use, because the lines that follow reach
    // through pointers into both vectors.
    ASSERT_TRUE(pump->Groups);
    ASSERT_EQ(pump->Groups->GroupVect.GetCount(), 1);
    const GroupXml* group = pump->Groups->GroupVect.GetAt(0);
    EXPECT_EQ(group->GroupName, QStringLiteral("Motor DE"));
    ASSERT_EQ(group->MPoints.GetCount(), 3);
    // iVal holds the tree ID of a measuring point. The new database hands out these IDs, so the
    // test looks them up by name instead of writing numbers; the points come in channel order.
    EXPECT_EQ(group->MPoints.GetAt(0)->iVal, Item("Motor DE")->ID);
    EXPECT_EQ(group->MPoints.GetAt(1)->iVal, Item("Motor DE_ch2")->ID);
    EXPECT_EQ(group->MPoints.GetAt(2)->iVal, Item("Motor DE_ch3")->ID);

    // A log line starts with the item's path below the root, joined by backslashes, followed by a
    // dash and the reason. The whole log is printed if the line is missing.
    EXPECT_TRUE(log.contains("Plant A\\Folder - Async Elm Machine type  not implemented")) << log.join('\n').toStdString();
}

// One row per old cell code: the kind it becomes and what its definition holds.
TEST_F(OldDbConversion, EveryOldCellCodeToItsKindAndDefinition)
{
    ConvertPlant(service);
    using Check = std::function<void(const CellMeasDef&)>;
    // One expected cell: it is found by name, then checked for kind, parent, preset and, where
    // check is set, for the fields of its definition.
    struct Case
    {
        const char* name;
        int kind;
        // GetCellMeasDefPreset turns the number into the preset's name; 0 expects the cell to have
        // no named sub type.
        int preset; // sub type, 0 none
        Check check;
        // Rows that leave this out expect the cell under Motor DE.
        const char* parent = "Motor DE";
    };
    const UnitDesc mmps(UR_MeterPerSec, UP_Milli), g(UR_G, UP_None), ms2(UR_MeterPerSec2, UP_None);
    // ReadMeasBlock has to be asked for the block that belongs to the row's kind: MeasWideband for
    // DCK_Wideband, MeasSpec for DCK_Spec and so on. The lambdas capture the units above by
    // reference, so the table must not outlive them.
    const Case cases[] = {
        {"K6001 ST2", DCK_Wideband, 6,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasWideband>(d);
             EXPECT_EQ(b.detector, 2);
             EXPECT_EQ(b.freqMin, 10.0f);
             EXPECT_EQ(b.freqMax, 1000.0f);
             EXPECT_TRUE(b.unit.IsEqual(mmps));
             EXPECT_EQ(b.averages, 1);
             EXPECT_EQ(b.duration, 1.0f);
         }},
        {"K6001 ST5", DCK_Wideband, 3,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasWideband>(d);
             EXPECT_EQ(b.detector, 1);
             EXPECT_EQ(b.freqMin, 5000.0f);
             EXPECT_TRUE(b.unit.IsEqual(g));
         }},
        {"K6001 ST9", DCK_Wideband, 5,
         [&](const CellMeasDef& d) { EXPECT_TRUE(ReadMeasBlock<MeasWideband>(d).unit.IsEqual(ms2)); }},
        {"K6001 ST13", DCK_EnvWideband, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasEnvWideband>(d);
             EXPECT_EQ(b.envFilterLow, 5000.0f);
             EXPECT_EQ(b.envFilterHigh, 16000.0f);
         }},
        {"K6001 ST26", DCK_Spec, 14,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasSpec>(d);
             EXPECT_EQ(b.lines, 800);
             EXPECT_EQ(b.averages, 4);
             EXPECT_EQ(b.window, 2);
             EXPECT_EQ(b.freqRange, 800.0f);
         }},
        {"K6001 ST29", DCK_EnvSpec, 0, [&](const CellMeasDef& d) { EXPECT_EQ(ReadMeasBlock<MeasEnvSpec>(d).lines, 1600); }},
        {"K6001 ST30", DCK_Time, 10,
         [&](const CellMeasDef& d) { EXPECT_FLOAT_EQ(ReadMeasBlock<MeasTime>(d).duration, 1.6f); }},
        // No upper frequency: the envelope's upper edge gives the duration.
        {"K6001 ST33", DCK_EnvTime, 0,
         [&](const CellMeasDef& d) { EXPECT_FLOAT_EQ(ReadMeasBlock<MeasEnvTime>(d).duration, 0.1f); }},
        {"K6100 speed", DCK_Speed, 1,
         [&](const CellMeasDef& d) { EXPECT_TRUE(ReadMeasBlock<MeasSpeed>(d).unit.IsEqual(UnitDesc(UR_Hz, UP_None))); }},
        {"K6100 wideband", DCK_Wideband, 6,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasWideband>(d);
             EXPECT_EQ(b.detector, 2);
             EXPECT_EQ(b.freqMin, 10.0f);
             EXPECT_EQ(b.freqMax, 1000.0f);
             EXPECT_EQ(b.averages, 3);
             EXPECT_EQ(b.duration, 1.0f);
             EXPECT_TRUE(b.unit.IsEqual(mmps));
         }},
        {"K6100 envelope", DCK_EnvWideband, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasEnvWideband>(d);
             EXPECT_EQ(b.envFilterLow, 100.0f);
             EXPECT_EQ(b.envFilterHigh, 200.0f);
             EXPECT_EQ(b.duration, 0.5f);
         }},
        {"K6100 spectrum", DCK_Spec, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasSpec>(d);
             EXPECT_EQ(b.freqRange, 1600.0f);
             EXPECT_EQ(b.freqMin, 1.0f);
             EXPECT_EQ(b.lines, 800);
         }},
        {"K6100 envelope spectrum", DCK_EnvSpec, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasEnvSpec>(d);
             EXPECT_EQ(b.freqRange, 5000.0f);
             EXPECT_EQ(b.envFilterLow, 500.0f);
             EXPECT_EQ(b.envFilterHigh, 3200.0f);
             EXPECT_EQ(b.lines, 1600);
         }},
        {"K6100 kryl", DCK_KRYL, 0, [&](const CellMeasDef& d) { EXPECT_EQ(ReadMeasBlock<MeasKRYL>(d).duration, 1.0f); }},
        {"K6100 orbit", DCK_Orbit, 0, {}},
        {"K6100 time", DCK_Time, 0, {}},
        {"K6100 aps", DCK_APS, 0, {}},
        {"K6200 wideband", DCK_Wideband, 6,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasWideband>(d);
             EXPECT_EQ(b.duration, 0.5f);
             EXPECT_EQ(b.detector, 2);
             EXPECT_EQ(b.averages, 2);
             // The cell sits under Motor DE_ch2, whose sensor already carries channel 1, so the
             // definition itself says 0.
             EXPECT_EQ(b.channel, 0);
             EXPECT_TRUE(b.unit.IsEqual(mmps));
         },
         "Motor DE_ch2"},
        {"K6200 time", DCK_Time, 10,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasTime>(d);
             EXPECT_EQ(b.freqMax, 2000.0f);
             // The number of samples over the sampling frequency: 1024 / 8192 gives 0.125 s.
             EXPECT_FLOAT_EQ(b.duration, 1024.0f / 8192.0f);
             // Unit row 0: the unit of the cell header.
             EXPECT_TRUE(b.unit.IsEqual(UnitDesc(UR_MeterPerSec, UP_None)));
         },
         "Motor DE_ch2"},
        {"K6200 orbit", DCK_Orbit, 0,
         [&](const CellMeasDef& d) { EXPECT_FLOAT_EQ(ReadMeasBlock<MeasOrbit>(d).duration, 0.5f); }},
        {"K6200 spectrum", DCK_Spec, 14,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasSpec>(d);
             EXPECT_EQ(b.lines, 1600);
             EXPECT_EQ(b.window, 3);
             EXPECT_EQ(b.overlap, 50.0f);
             EXPECT_EQ(b.freqMin, 2.0f);
         }},
        {"K6200 speed", DCK_Speed, 1, {}},
        // A sampling frequency of 0 keeps the kind's default duration.
        {"K6200 kryl", DCK_KRYL, 0,
         [&](const CellMeasDef& d) {
             // The expected default is taken from a fresh cell, so the test follows the class if
             // that default changes.
             CDataCellKRYL fresh(nullptr, static_cast<I_DB_TreeItem*>(nullptr));
             EXPECT_EQ(ReadMeasBlock<MeasKRYL>(d).duration, fresh.GetLength());
             // Dividing by a frequency of 0 would give infinity or NaN, which this rules out.
             EXPECT_TRUE(std::isfinite(ReadMeasBlock<MeasKRYL>(d).duration));
         }},
        {"K6200 order", DCK_Order, 0, [&](const CellMeasDef& d) { EXPECT_EQ(ReadMeasBlock<MeasOrder>(d).orders, 1); }},
        {"K6200 aps", DCK_APS, 0, {}},
        {"K6200 envelope", DCK_EnvWideband, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasEnvWideband>(d);
             EXPECT_EQ(b.duration, 1.0f);
             EXPECT_EQ(b.detector, 5);
         }},
        {"K6200 envelope spectrum", DCK_EnvSpec, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasEnvSpec>(d);
             EXPECT_EQ(b.freqRange, 1000.0f);
             EXPECT_EQ(b.lines, 400);
             EXPECT_EQ(b.window, 4);
         },
         "Motor DE_ch3"},
        {"K6200 envtime", DCK_EnvTime, 0,
         [&](const CellMeasDef& d) { EXPECT_EQ(ReadMeasBlock<MeasEnvTime>(d).duration, 0.5f); }},
        {"K6200 dc", DCK_DC, 0,
         [&](const CellMeasDef& d) {
             const auto b = ReadMeasBlock<MeasDC>(d);
             EXPECT_TRUE(b.unit.IsEqual(UnitDesc(UR_Volt, UP_None)));
             EXPECT_EQ(b.averages, 2);
         }},
        {"K6200 cl", DCK_CL, 0,
         [&](const CellMeasDef& d) { EXPECT_TRUE(ReadMeasBlock<MeasCL>(d).unit.IsEqual(UnitDesc(UR_Meter, UP_Micro))); }},
        {"K8100 speed", DCK_Speed, 0, {}},
        {"K8100 values", DCK_Wideband, 0,
         [&](const CellMeasDef& d) {
             EXPECT_TRUE(ReadMeasBlock<MeasWideband>(d).unit.IsEqual(UnitDesc(UR_MeterPerSec, UP_Kilo)));
         }},
        {"K8100 spectrum", DCK_Spec, 0, {}},
        {"K8100 order", DCK_Order, 0, {}},
        {"K8100 cl", DCK_CL, 0, {}},
        {"K8100 phase", DCK_PhaseShift, 0, {}},
        // A plain folder holding a cell becomes a measuring point.
        {"In folder", DCK_Wideband, 0, {}, "Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* cell = Item<CDataCell>(c.name);
        // Stops at the first missing cell, since the lines below dereference it.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetKind(), c.kind);
        EXPECT_EQ(cell->Parent->Name, QString::fromUtf8(c.parent));
        QString presetName;
        if (c.preset > 0) {
            // preset receives the definition too, but the comparison below needs just the name.
            CellMeasDef preset;
            ASSERT_TRUE(GetCellMeasDefPreset(c.preset, preset, presetName));
        }
        // Sub types are compared by name, because the cell holds a number that means something in
        // its own database. A cell without one gives an empty string, which matches the untouched
        // presetName when preset is 0.
        const SubTypeRec* subType = converted->FindSubType(cell->SubType);
        EXPECT_EQ(subType ? subType->Name : QString(), presetName);
        CellMeasDef def;
        // The definition comes from the reopened database, so it has been written and read back
        // once.
        ASSERT_TRUE(cell->GetMeasConditions(def));
        EXPECT_EQ(def.kind, c.kind);
        // Calling an empty std::function throws, so rows with {} stop at the checks above.
        if (c.check)
            c.check(def);
    }
    // Skipped rows: unknown codes, the cell under the dropped branch and the
    // logged detection.
    for (const char* name : {"K6001 ST40", "K6100 bad detect", "K6200 type 8", "K8100 type 3", "In orphan"})
        EXPECT_EQ(Item(name), nullptr) << name;
    EXPECT_EQ(Item<CBranch>("Folder")->Type, kBranchMeasPoint1D);
    EXPECT_TRUE(log.contains("Plant A\\Pump\\Motor DE\\K6100 bad detect - Unknown detect type ZR7"))
        << log.join('\n').toStdString();
    // Counts all stored cells: the rows above plus Table values, which the test of static values
    // looks at. A cell stored beyond those fails here even if no test knows its name.
    EXPECT_EQ(Sql("SELECT count(*) FROM Tbl_Cell"), QStringList{QString::number(std::size(cases) + 1)});
}

// Checks the numbers of a conversion: static values with their scaling, then time, pair and
// spectrum records, then bands and limits. Arrays handed out by the read calls are wrapped in
// smart pointers at once, and lengths are mostly asserted before an element is read.
TEST_F(OldDbConversion, StaticValuesRecordsBandsAndLimits)
{
    ConvertPlant(service);
    // The parts are put together by SystemTimeToFileTime and turned into ticks, the unit that
    // StatValue::Time holds. The 600 ms make sure that fractions of a second survive the
    // conversion.
    FILETIME expected;
    SYSTEMTIME st;
    st.wYear = 2021;
    st.wMonth = 1;
    st.wDay = 2;
    st.wHour = 3;
    st.wMinute = 4;
    st.wSecond = 5;
    st.wMilliseconds = 600;
    ASSERT_TRUE(SystemTimeToFileTime(st, expected));
    const int64_t t0 = int64_t(FileTimeToTicks(expected));

    // 2.5 with prefix code 6 (factor 1e-3), gain 1, offset 0; the instrument id of the K8100.
    std::vector<StatValue> values = Values("K8100 values");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].Time, t0);
    EXPECT_DOUBLE_EQ(values[0].Value, 0.0025);
    EXPECT_DOUBLE_EQ(values[1].Value, 0.005);
    // A value without a speed carries the missing mark, not 0.
    EXPECT_EQ(values[0].SpeedHz, kNoValue);
    EXPECT_EQ(values[0].Mark, 1);
    // Gain 2 and offset 1 with the milli factor.
    values = Values("In folder");
    ASSERT_EQ(values.size(), 1u);
    // The order of the steps matters: 3.0 is scaled to 3000, gain 2 makes 6000, and the offset 1
    // is added last, unscaled, for 6001.
    EXPECT_DOUBLE_EQ(values[0].Value, 3.0 * 1e3 * 2.0 + 1.0);
    // Values kept in StaticTable replace the cell's own Data.
    values = Values("Table values");
    ASSERT_EQ(values.size(), 2u);
    // Multiplying back by 1e-3 gives 1 and 2, so the stored values are 1000 and 2000.
    EXPECT_DOUBLE_EQ(values[0].Value * 1e-3, 1.0);
    EXPECT_DOUBLE_EQ(values[1].Value * 1e-3, 2.0);
    // Centre line: the gaps, v as value 3 (0 for the largest float).
    values = Values("K6200 cl");
    ASSERT_EQ(values.size(), 2u);
    // The two gaps are stored scaled by a million in DcA and DcB, while Value stays 0 for this
    // cell.
    EXPECT_DOUBLE_EQ(values[0].DcA, 1.0 * 1e6);
    EXPECT_DOUBLE_EQ(values[0].DcB, 2.0 * 1e6);
    EXPECT_DOUBLE_EQ(values[0].SpeedHz, 3.0);
    // Here the largest float turns into 0, whereas the APS cell read next turns a 0 into the
    // missing mark; the rule depends on the cell, so the two must not be merged.
    EXPECT_EQ(values[1].SpeedHz, 0.0);
    EXPECT_EQ(values[0].Value, 0.0);
    // APS of DataType 14: value 3 of 0 is no value, no instrument id.
    values = Values("K6200 aps");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0].Value, 1.5);
    EXPECT_DOUBLE_EQ(values[0].Value2, 2.5);
    EXPECT_EQ(values[0].SpeedHz, kNoValue);
    EXPECT_EQ(values[0].Mark, 0);
    // The value writer marks every value of an APS cell as a phasor.
    EXPECT_EQ(values[0].Flags, StatValue::kFlagPhasor);
    // APS from a record: three values 1 s apart, phasors, the largest-float
    // phase gives no value.
    values = Values("K6100 aps");
    ASSERT_EQ(values.size(), 3u);
    // A tick is 100 ns long, so 10000000 of them make the step of 1 s.
    EXPECT_EQ(values[1].Time - values[0].Time, 10000000);
    EXPECT_EQ(values[2].Time - values[1].Time, 10000000);
    // Value and Value2 are the two components of a phasor: a length of 2 at a quarter turn gives 0
    // and 2. The tolerance allows for rounding in sine and cosine.
    EXPECT_NEAR(values[0].Value, 0.0, 1e-6);
    EXPECT_NEAR(values[0].Value2, 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(values[0].SpeedHz, 25.0);
    EXPECT_EQ(values[0].Flags, StatValue::kFlagPhasor);
    EXPECT_EQ(values[0].Mark, 3);
    // Without a phase neither component can be worked out, so both are missing, though the entry
    // and its time stay in the list.
    EXPECT_EQ(values[1].Value, kNoValue);
    EXPECT_EQ(values[1].Value2, kNoValue);
    EXPECT_EQ(values[1].SpeedHz, 0.0);

    // Time waveform: the first record converted, the orbit record stops the cell.
    auto* time = Item<CDataCell>("K6100 time");
    std::vector<DynRecordEntry> records = Records(time);
    ASSERT_EQ(records.size(), 1u);
    FILETIME when;
    DynRecordHeader header;
    ValueItem* samples = nullptr;
    ASSERT_TRUE(converted->ReadTimeRecord(time, records[0].Id, when, header, samples));
    // The array form of unique_ptr is needed here, because the samples are an array and must be
    // released with delete[].
    std::unique_ptr<ValueItem[]> ownedSamples(samples);
    EXPECT_EQ(header.DataLength, 3);
    EXPECT_DOUBLE_EQ(header.DataStep, 0.5);
    EXPECT_EQ(header.Avg, 4);
    EXPECT_DOUBLE_EQ(header.Speed_Hz, 25.0);
    EXPECT_EQ(header.Instrument, 3);
    EXPECT_EQ(samples[1].Value, -2000.0f);
    // Both times are compared as text down to the millisecond, which leaves finer ticks out of the
    // check.
    EXPECT_EQ(FormatFileTimeMs(when), FormatFileTimeMs(TimestampToFileTime({2021, 3, 4, 5, 6, 7, 0})));
    EXPECT_TRUE(log.contains("Plant A\\Pump\\Motor DE\\K6100 time - Orbit or KRYL in TimeDataCell"));

    // KRYL: (min, max) of each sample pair, half the items, twice the step.
    auto* kryl = Item<CDataCell>("K6100 kryl");
    records = Records(kryl);
    ASSERT_EQ(records.size(), 1u);
    PairItem* pairs = nullptr;
    ASSERT_TRUE(converted->ReadOrbitRecord(kryl, records[0].Id, when, header, pairs));
    std::unique_ptr<PairItem[]> ownedPairs(pairs);
    // Four samples make two pairs, here (1, 3) and (2, 5); doubling the step keeps the length of
    // time that the record covers.
    ASSERT_EQ(header.DataLength, 2);
    EXPECT_DOUBLE_EQ(header.DataStep, 2.0);
    EXPECT_EQ(pairs[0].Value1, 1.0f);
    EXPECT_EQ(pairs[0].Value2, 3.0f);
    EXPECT_EQ(pairs[1].Value1, 2.0f);
    EXPECT_EQ(pairs[1].Value2, 5.0f);
    // A quarter of a second, counted in billionths: the time of a record keeps its fraction.
    EXPECT_EQ(records[0].Time.fraction, 250000000u);

    // Spectra: the complex record with phase, the sparse one; zeros and
    // complex-and-sparse records are not stored.
    auto* spectrum = Item<CDataCell>("K8100 spectrum");
    records = Records(spectrum);
    ASSERT_EQ(records.size(), 2u);
    PairItem* lines = nullptr;
    // The Ex call gives pairs of amplitude and phase; the plain ReadSpectrumRecord further down
    // gives amplitudes alone.
    ASSERT_TRUE(converted->ReadSpectrumRecordEx(spectrum, records[0].Id, when, header, lines));
    std::unique_ptr<PairItem[]> ownedLines(lines);
    ASSERT_EQ(header.DataLength, 2);
    // Amplitudes are divided by the square root of 2, which turns a peak into an effective value:
    // 1 becomes about 0.707 and 5 about 3.536.
    EXPECT_FLOAT_EQ(lines[0].Value1, float(1.0 / std::sqrt(2.0)));
    // The phase is in degrees and counted upward from 0, so a quarter turn back reads 270 and not
    // -90.
    EXPECT_FLOAT_EQ(lines[0].Value2, 270.0f);
    EXPECT_FLOAT_EQ(lines[1].Value1, float(5.0 / std::sqrt(2.0)));
    EXPECT_EQ(header.FFTWindow, 3);
    EXPECT_DOUBLE_EQ(header.DataStep, 2.5);
    EXPECT_DOUBLE_EQ(header.Speed_Hz, 10.0);
    ValueItem* sparse = nullptr;
    ASSERT_TRUE(converted->ReadSpectrumRecord(spectrum, records[1].Id, when, header, sparse));
    std::unique_ptr<ValueItem[]> ownedSparse(sparse);
    ASSERT_EQ(header.DataLength, 8);
    EXPECT_EQ(header.FFTWindow, 4);
    EXPECT_EQ(sparse[0].Value, 0.0f);
    EXPECT_FLOAT_EQ(sparse[2].Value, float(4.0 / std::sqrt(2.0)));

    // Orders listed by their time, not their id.
    auto* order = Item<CDataCell>("K8100 order");
    records = Records(order);
    ASSERT_EQ(records.size(), 2u);
    // The lengths 2 and 1 tell the two records apart, which is how the test sees their order.
    EXPECT_EQ(records[0].Header.DataLength, 2);
    EXPECT_EQ(records[1].Header.DataLength, 1);

    // Bands and their limit packs: orders, all four limits; the second
    // evaluation with H1 only and the negated pair.
    BandList bands;
    spectrum->GetBands(bands, true);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0]->name, QStringLiteral("1x RV"));
    EXPECT_EQ(bands[0]->unit, 5);
    EXPECT_EQ(bands[0]->detectTp, 1);
    EXPECT_EQ(bands[0]->min, 10.0);
    EXPECT_EQ(bands[1]->detectTp, 7);
    EXPECT_EQ(bands[1]->unit, 1);
    // The packs stay with the cell; nothing here deletes them.
    LimPackVect* packs = spectrum->GetLimits();
    ASSERT_NE(packs, nullptr);
    ASSERT_EQ(packs->limVect.GetCount(), 2);
    const LimitsPack* first = packs->limVect.GetAt(0);
    // A pack is tied to its band by guid, not by position or name.
    EXPECT_EQ(first->bandGuid, bands[0]->guid);
    EXPECT_TRUE(first->unit.IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    // Gathered into lists so that a mismatch prints all the numbers in one message.
    QList<double> limits;
    QList<int> alarms;
    for (int i = 0; i < first->limits.GetCount(); ++i)
        limits << first->limits.GetAt(i)->dVal;
    for (int i = 0; i < first->alarmId.GetCount(); ++i)
        alarms << first->alarmId.GetAt(i)->iVal;
    EXPECT_EQ(limits, (QList<double>{10e3, 5e3, 12e3, 16e3}));
    // There is one alarm more than there are limits, because n limits cut the range into n + 1
    // zones: five for the four limits here, two for the single limit of the second pack.
    EXPECT_EQ(alarms, (QList<int>{4, 2, 1, 2, 4}));
    const LimitsPack* second = packs->limVect.GetAt(1);
    EXPECT_EQ(second->detectTp, 2);
    ASSERT_EQ(second->limits.GetCount(), 1);
    EXPECT_DOUBLE_EQ(second->limits.GetAt(0)->dVal, -5e3);
    EXPECT_EQ(second->alarmId.GetCount(), 2);

    // Static limits: flags 0x1F give an absolute and a relative pack, equal limits.
    LimPackVect* cellPacks = Item<CDataCell>("K8100 values")->GetLimits();
    ASSERT_EQ(cellPacks->limVect.GetCount(), 2);
    const LimitsPack* abs = cellPacks->limVect.GetAt(0);
    const LimitsPack* rel = cellPacks->limVect.GetAt(1);
    EXPECT_EQ(abs->name, QStringLiteral("PVX_ABS"));
    EXPECT_EQ(rel->name, QStringLiteral("PVX_REL"));
    // The two packs hold equal limits, so they need guids of their own to be told apart.
    EXPECT_NE(abs->guid, rel->guid);
    ASSERT_EQ(abs->limits.GetCount(), 4);
    const double cellLimits[] = {-0.01, -0.005, 0.01, 0.02};
    for (int i = 0; i < 4; ++i) {
        // These limits are on the same scale as the cell's values, the first of which is 0.0025,
        // so the two can be compared directly.
        EXPECT_DOUBLE_EQ(abs->limits.GetAt(i)->dVal, cellLimits[i]);
        EXPECT_DOUBLE_EQ(rel->limits.GetAt(i)->dVal, cellLimits[i]);
    }
}

// A store the new database refuses stops the import: the reason on screen and
// in the log, the new database gone, the user's bearing library unchanged.
TEST_F(OldDbConversion, RefusedStoreStopsTheImportAndLeavesNothing)
{
    // The old files are made once and serve all the cases; the target is made anew for each.
    ASSERT_EQ(MakeFixture({"plant", old, service}), QString());
    // A bearing of the user's own gives the library file some content that a stopped import could
    // spoil.
    BearingRec own;
    own.Name = QStringLiteral("User 6310");
    ASSERT_EQ(SaveBearingLibrary({BearingToRecord(own)}, GetBearingLibraryPath()), BLC_Ok);
    QFile libraryFile(GetBearingLibraryPath());
    ASSERT_TRUE(libraryFile.open(QIODevice::ReadOnly));
    // Kept as raw bytes, so that a rewrite with the same bearings in another layout would show as
    // well.
    const QByteArray library = libraryFile.readAll();
    libraryFile.close();
    struct Case
    {
        const char* table; // SQLite refuses every new row of it
        const char* text;  // the text on screen starts so
    };
    // One table per row, from the tree through pictures, marks and cells to values and records.
    // The last two texts stop at Plant A\, so the first refused cell may be any one below it.
    const Case cases[] = {
        {"Tbl_Tree", "Cannot store Plant A"},
        {"Tbl_Images", "Cannot store the picture of Plant A"},
        {"Tbl_TreeMarks", "Cannot store the machine parameters of Plant A\\Pump"},
        {"Tbl_Cell", "Cannot store Plant A\\Pump\\Motor DE\\K6001 ST2"},
        {"Tbl_Cell_Stats", "Cannot store the values of Plant A\\"},
        {"Tbl_Cell_Dyns", "Cannot store a record of Plant A\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Clears away a target that an earlier case left behind, so the next database starts from
        // no file.
        QFile::remove(target);
        I_Db* db = NewTarget();
        ASSERT_NE(db, nullptr);
        // The trigger can be added once the set-up has made the tables. RAISE(ABORT) fails the
        // insert and undoes that statement, while the other tables go on accepting rows, so the
        // conversion gets as far as the stage under test.
        ASSERT_EQ(dbtest::Exec(target, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                                      "SELECT RAISE(ABORT, 'no room for %1'); END;")
                                           .arg(QLatin1String(c.table))),
                  QString());
        // Messages and shown paths of earlier cases are dropped, so the checks below see this
        // conversion alone.
        prompts.messages.clear();
        shown.clear();
        OldDb reader(old, service, &sink);
        EXPECT_FALSE(reader.Convert(db));
        // Tells the caller that the file is gone. The I_Db object still exists, and its tree is
        // freed at the end of the case.
        EXPECT_TRUE(reader.IsTargetDeleted());
        const QString text = reader.GetFailureText();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text))) << text.toStdString();
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_TRUE(prompts.messages.back().text.startsWith(text)) << prompts.messages.back().text.toStdString();
        ASSERT_FALSE(GetConversionLog().isEmpty());
        // The log takes the first line of the text and no more; section with 0, 0 cuts at the line
        // break.
        EXPECT_EQ(GetConversionLog().back(), text.section(QLatin1Char('\n'), 0, 0));
        EXPECT_EQ(shown.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(target));
        ASSERT_TRUE(libraryFile.open(QIODevice::ReadOnly));
        // The service database supplies a bearing that this library lacks, so equal bytes show
        // that it was not added by an import that failed later on.
        EXPECT_EQ(libraryFile.readAll(), library);
        libraryFile.close();
        db->FreeTree();
    }
}

// Two imports run in one process: the first has nothing to report and must leave no log, the
// second cannot open its service file and must write one.
TEST_F(OldDbConversion, LogFileAndImportsInARow)
{
    // Without a service database nothing needs a log: none is written or shown.
    ASSERT_EQ(MakeFixture({"treeonly", old}), QString());
    I_Db* db = NewTarget();
    ASSERT_NE(db, nullptr);
    // Earlier imports of this process may have left a log.
    QFile::remove(GetTempFolder() + "convlog.txt");
    // An empty service path means that none was asked for, which is not worth a log line; a path
    // that cannot be opened is, as the second import shows.
    OldDb quiet(old, QString(), &sink);
    ASSERT_TRUE(quiet.Convert(db));
    EXPECT_TRUE(GetConversionLog().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(GetTempFolder() + "convlog.txt"));
    // The cell stages found no rows: the tree only.
    EXPECT_EQ(dbtest::Query(target, "SELECT count(*) FROM Tbl_Cell"), QStringList{"0"});
    EXPECT_EQ(dbtest::Query(target, "SELECT count(*) FROM Tbl_Tree"), QStringList{"10"});
    db->Close();

    // A service file that cannot be opened is a log line; the conversion goes on.
    target = tmp.path() + "/Second.wqd";
    // NewTarget has the name Imported built in, so its steps are repeated here under a second name
    // and file.
    dbtest::OneAnswerDialogs dialogs("Second", target);
    DB_SQLite::SetDialogs(&dialogs);
    I_Db* sqlite = FindDbBackendByType("SQLite");
    I_Db* second = sqlite->SetUpNewDatabase(sqlite->CreateNewDatabase(nullptr));
    DB_SQLite::SetDialogs(nullptr);
    ASSERT_NE(second, nullptr);
    OldDb noService(old, tmp.path() + "/missing/service.db", &sink);
    ASSERT_TRUE(noService.Convert(second));
    ASSERT_FALSE(GetConversionLog().isEmpty());
    EXPECT_EQ(GetConversionLog().front(), QStringLiteral("Cannot connect service database"));
    // The failure is logged once, not again for each row that would have looked something up
    // there.
    EXPECT_EQ(GetConversionLog().count("Cannot connect service database"), 1);
    ASSERT_EQ(shown.size(), 1);
    QFile file(shown[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("CONVERION LOG\r\nCannot connect service database\r\n")) << text.toStdString();
    // One line end for the heading plus one for each log entry.
    EXPECT_EQ(text.count("\r\n"), GetConversionLog().size() + 1);
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    // cleanPath drops the closing slash of the temporary folder, which absolutePath does not give.
    EXPECT_EQ(QFileInfo(shown[0]).absolutePath(), QDir::cleanPath(GetTempFolder()));
    // Group and others get no read right. The mask leaves the owner's bits out of the comparison.
    EXPECT_EQ(QFile::permissions(shown[0]) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    second->Close();
}

// The reader can sort the rows itself or leave that to ORDER BY, and both ways must give the same
// rows in the same order.
TEST_F(OldDbConversion, ReaderSortingGivesTheRowsOfOrderBy)
{
    ASSERT_EQ(MakeFixture({"plant", old, service}), QString());
    // Rows stored out of order, so that an unsorted read would differ.
    ASSERT_EQ(dbtest::Exec(old, "CREATE TABLE t AS SELECT * FROM TreeTable ORDER BY Name DESC;"
                                "DROP TABLE TreeTable; ALTER TABLE t RENAME TO TreeTable;"
                                "CREATE TABLE c AS SELECT * FROM TreeBase ORDER BY Name;"
                                "DROP TABLE TreeBase; ALTER TABLE c RENAME TO TreeBase;"),
              QString());
    // The last argument picks the way: true sorts in the reader, false in the query.
    OldDb sorting(old, QString(), &sink, true);
    OldDb ordered(old, QString(), &sink, false);
    // Connected by hand, because no Convert runs here.
    ASSERT_TRUE(sorting.Connect(sorting.GetConnectionString(), nullptr, 1));
    ASSERT_TRUE(ordered.Connect(ordered.GetConnectionString(), nullptr, 1));
    std::vector<olddb::TreeRow> a, b;
    bool countRead = false;
    ASSERT_TRUE(olddb::ReadTreeRows(sorting, a, countRead));
    ASSERT_TRUE(olddb::ReadTreeRows(ordered, b, countRead));
    // A known count, so that two reads that are equally short cannot pass.
    ASSERT_EQ(a.size(), 11u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Ident must run from 1 to 11 without a gap, which proves the order itself and not just
        // that both readers agree.
        EXPECT_EQ(a[i].Ident, int32_t(i + 1));
        EXPECT_EQ(a[i].Ident, b[i].Ident);
        EXPECT_EQ(a[i].Name, b[i].Name);
        // The size is given, so zero bytes inside the sensor block do not end the comparison
        // early.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(a[i].Sensor), olddb::kTreeSensorSize),
                  QByteArray(reinterpret_cast<const char*>(b[i].Sensor), olddb::kTreeSensorSize));
        EXPECT_EQ(a[i].BearName[1], b[i].BearName[1]);
    }
    std::vector<olddb::CellRow> c, d;
    ASSERT_TRUE(olddb::ReadCellRows(sorting, c, countRead));
    ASSERT_TRUE(olddb::ReadCellRows(ordered, d, countRead));
    // Asserted first because the loop indexes both vectors.
    ASSERT_EQ(c.size(), d.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        // The cells now lie in the file by name, so ids that count up from 1 show that the sort
        // took place.
        EXPECT_EQ(c[i].Ident, int32_t(i + 1));
        EXPECT_EQ(c[i].Ident, d[i].Ident);
        EXPECT_EQ(c[i].Name, d[i].Name);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(c[i].Cond), olddb::kCellConditionsSize),
                  QByteArray(reinterpret_cast<const char*>(d[i].Cond), olddb::kCellConditionsSize));
    }
}

} // namespace
