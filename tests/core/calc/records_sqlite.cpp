/*
 * Checks that a record's speed and a cell's graph view really reach a SQLite file, and that a
 * refused right or a missing branch keeps them out. The fixture saves a small tree with two
 * spectrum records, and the tests write through a buffer or a record. They then read the file back
 * by other connections, so a value held in memory can't pass for a stored one. The right check and
 * the warning function are global hooks, set for each test and removed after it.
 */
#include "RecordTestKinds.h"
#include "support/DbTestSupport.h"

#include "calc/DataRights.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "settings/UserAccounts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace rectest;

constexpr double kNoValue = std::numeric_limits<double>::max();

// Global because the two check functions below are plain functions and can't reach the fixture;
// SetUp empties it.
std::vector<int> g_askedRights;

// Notes the id before refusing, so a test can tell a refused request from one that was never made.
bool Refuse(RightRequest request)
{
    g_askedRights.push_back(request.id);
    return false;
}

bool Grant(RightRequest request)
{
    g_askedRights.push_back(request.id);
    return true;
}

// A new SQLite file with a root, a measuring point and one spectrum cell with
// two stored records; a buffer over the cell.
class StoredRecords : public testing::Test
{
protected:
    // Saves from the root down, so that the point, the cell and the records are written under
    // parents that are already stored.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        ASSERT_TRUE(db->SaveTreeItem(root));
        point = new CBranch(db.get(), root, kBranchMeasPoint1D);
        root->AddChild(point);
        point->Tacho_Factor = 2.0;
        ASSERT_TRUE(point->SaveToDb());
        cell = dbtest::AddSavedCell<CDataCellSpec>(db.get(), point, QStringLiteral("Spectrum"));
        for (int i = 0; i < 2; ++i) {
            // The header announces 16 lines and the writer gets just a pointer, so the array must
            // hold that many.
            std::vector<ValueItem> lines(16, ValueItem{0.5f, 0});
            DynRecordHeader header;
            header.DataLength = 16;
            header.DataStep = 1.0;
            header.Speed_Hz = 12.0;
            header.DC_A = 1.5f;
            header.DC_B = -2.5f;
            header.Instrument = 7;
            int id = 0;
            ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(1000.0 * (i + 1)), header, lines.data()));
            ids.push_back(id);
            // The spectrum writer clears the DC values; they are set afterwards.
            ASSERT_TRUE(cell->SetRecordSpeedParams(id, DynRecordSpeedParams{12.0, 1.5f, -2.5f, 7}));
        }
        params.Cells.AddNew()->DataCellId = cell->ID;
        // Emptied after the tree and records are saved, so the list holds requests made by the
        // test itself.
        g_askedRights.clear();
        SetWriteRightCheck(&Grant);
        // The function keeps a pointer to this fixture, so TearDown has to take it away before the
        // fixture is destroyed.
        SetRightWarningFunction([this](const QString& text, const QString& caption) {
            warnings << caption + QStringLiteral(": ") + text;
        });
    }
    void TearDown() override
    {
        SetWriteRightCheck(nullptr);
        SetRightWarningFunction(nullptr);
        // The database is closed before the folders are cleared and before the temporary
        // directory, destroyed later with the fixture, removes the file.
        db.reset();
        dbtest::ClearTestFolders();
    }

    // Opens the file on its own, past the cell's cached headers.
    double StoredSpeed(int id) const
    {
        return dbtest::RawFile(path).Real(QStringLiteral("SELECT Speed_Hz FROM Tbl_Cell_Dyns WHERE ID = %1").arg(id));
    }
    QString StoredView() const
    {
        return dbtest::RawTextFile(path).Text(QStringLiteral("SELECT GraphView FROM Tbl_Cell WHERE ID = %1").arg(cell->ID));
    }

    QTemporaryDir tmp;
    QString path;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* point = nullptr;
    CDataCellSpec* cell = nullptr;
    std::vector<int> ids;
    GraphParams params;
    QStringList warnings;
};

// The caller gives the machine's speed and the file keeps it divided by the factor, the reverse of
// reading: 50 / 2 = 25. A negative speed is stored as the no-value marker, and the marker itself
// is not divided.
TEST_F(StoredRecords, SetRecordSpeedStoresThroughTheTachoFactor)
{
    struct Row
    {
        double tacho;
        double speed;
        double stored;
    };
    const Row rows[] = {
        {2.0, 50.0, 25.0},
        {0.0, 50.0, 50.0}, // factor 0 divides by 1
        {4.0, 0.0, 0.0},
        {2.0, -1.0, kNoValue},
        {2.0, kNoValue, kNoValue},
    };
    for (const Row& row : rows) {
        point->Tacho_Factor = row.tacho;
        TestBuffer buffer(db.get(), &params, nullptr);
        TestRec* record = buffer.GetCurrentRecord();
        ASSERT_NE(record, nullptr);
        // The id is taken from the record, as the test doesn't fix which of the two is current.
        // The other one must keep its 12 through all rows.
        const int id = record->Header.Id;
        ASSERT_TRUE(SetRecordSpeed(record, row.speed)) << row.tacho << " " << row.speed;
        EXPECT_EQ(StoredSpeed(id), row.stored) << row.tacho << " " << row.speed;
        // The new speed has to show in three places: the file, the record in hand and the cell's
        // cached headers. Otherwise a later reload would bring back the old speed.
        EXPECT_EQ(record->Header.Header.Speed_Hz, row.stored);
        DynRecordHeader cached;
        ASSERT_TRUE(cell->GetRecordInfo(id, cached));
        EXPECT_EQ(cached.Speed_Hz, row.stored);
        // The fields stored with the speed keep their values, as a second
        // connection reads them.
        auto reader = dbtest::OpenDbFile(QStringLiteral("Reader"), path, &sink);
        ASSERT_NE(reader, nullptr);
        reader->Route_Format = 1;
        DynRecordEntry* entries = nullptr;
        int count = 0;
        ASSERT_TRUE(reader->ListDynRecords(cell, entries, count, nullptr, 0.0, 100.0));
        // The listing hands over an array that the caller must free; it is taken over before the
        // count is checked, because a failed check leaves the test.
        std::unique_ptr<DynRecordEntry[]> owned(entries);
        ASSERT_EQ(count, 2);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(entries[i].Header.Speed_Hz, entries[i].Id == id ? row.stored : 12.0);
            EXPECT_EQ(entries[i].Header.DC_A, 1.5f);
            EXPECT_EQ(entries[i].Header.DC_B, -2.5f);
            EXPECT_EQ(entries[i].Header.Instrument, 7);
        }
    }
    EXPECT_TRUE(warnings.isEmpty());
    ASSERT_FALSE(g_askedRights.empty());
    EXPECT_EQ(g_askedRights.front(), RIGHT_DATA.id);
}

// Saving writes the view as text to the cell's row and also updates the view held by the cell. It
// needs exactly one cell in the graph: with two it returns false, and the stored type stays 3
// although the parameters say 5.
TEST_F(StoredRecords, SaveViewToCellWritesTheGraphsView)
{
    params.ViewParams.ViewType = 3;
    params.ViewParams.Grid = 2;
    params.ViewParams.WaterfallAngle = 45.0;
    TestBuffer buffer(db.get(), &params, nullptr);
    ASSERT_TRUE(buffer.SaveViewToCell());
    GraphView stored;
    ASSERT_TRUE(stored.FromText(StoredView()));
    EXPECT_EQ(stored.ViewType, 3);
    EXPECT_EQ(stored.Grid, 2);
    EXPECT_EQ(stored.WaterfallAngle, 45.0);
    EXPECT_EQ(cell->View->ViewType, 3);

    // Two cells: nothing to store into.
    auto* second = dbtest::AddSavedCell<CDataCellSpec>(db.get(), point, QStringLiteral("Second"));
    params.Cells.AddNew()->DataCellId = second->ID;
    TestBuffer two(db.get(), &params, nullptr);
    params.ViewParams.ViewType = 5;
    EXPECT_FALSE(two.SaveViewToCell());
    ASSERT_TRUE(stored.FromText(StoredView()));
    EXPECT_EQ(stored.ViewType, 3);
}

// Both writes must stop before touching the file, the record or the cell's view. The list of asked
// rights also shows that reading the record asks for none: there are two entries, one per write,
// and two warnings to match.
TEST_F(StoredRecords, RefusedRightWritesNothingAndWarns)
{
    SetWriteRightCheck(&Refuse);
    const QString viewBefore = StoredView();
    TestBuffer buffer(db.get(), &params, nullptr);
    TestRec* record = buffer.GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    params.ViewParams.ViewType = 4;
    EXPECT_FALSE(SetRecordSpeed(record, 50.0));
    EXPECT_FALSE(buffer.SaveViewToCell());
    EXPECT_EQ(StoredSpeed(record->Header.Id), 12.0);
    EXPECT_EQ(record->Header.Header.Speed_Hz, 12.0);
    EXPECT_EQ(StoredView(), viewBefore);
    EXPECT_NE(cell->View->ViewType, 4);
    EXPECT_EQ(g_askedRights, (std::vector<int>{RIGHT_DATA.id, RIGHT_DATA.id}));
    const QString warning = QStringLiteral("Warning: Access denied! Insufficient access rights.");
    EXPECT_EQ(warnings, (QStringList{warning, warning}));
}

// The loose cell has the id of the stored one and the record that of a real row, so the missing
// branch is what stops the write. A null record is refused in the same way.
TEST_F(StoredRecords, SpeedOfARecordWithoutBranchIsNotStored)
{
    CDataCellSpec loose(db.get(), nullptr);
    loose.ID = cell->ID;
    DynRecordEntry entry;
    entry.Id = ids[0];
    CDynRec record(entry, &loose);
    EXPECT_FALSE(SetRecordSpeed(&record, 30.0));
    EXPECT_FALSE(SetRecordSpeed(nullptr, 30.0));
    EXPECT_EQ(StoredSpeed(ids[0]), 12.0);
}

} // namespace
