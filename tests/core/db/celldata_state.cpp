#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/StatValue.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// What storing a cell's first values writes into its row: the has-data flag,
// the last measurement and the modification time, and nothing else of the row,
// in both table layouts.

namespace {

using dbtest::RawTextFile;
using dbtest::RecordingSink;

enum class Store { StaticValues, Spectrum, Waveform };

struct Case
{
    Store store;
    int routeFormat;
    const char* name;
};

const Case kCases[] = {
    {Store::StaticValues, 0, "static values, a table per cell"},
    {Store::StaticValues, 1, "static values, shared tables"},
    {Store::Spectrum, 0, "spectrum, a table per cell"},
    {Store::Spectrum, 1, "spectrum, shared tables"},
    {Store::Waveform, 0, "waveform, a table per cell"},
    {Store::Waveform, 1, "waveform, shared tables"},
};

// Milliseconds since 2000: three days and a bit, and a minute later.
constexpr TimeValue kFirst = 3.0 * 86400000.0 + 1234.0;
constexpr TimeValue kSecond = kFirst + 60000.0;

// One database file with a root and one cell of the case's kind.
class Plant
{
public:
    explicit Plant(const Case& c) : m_case(c)
    {
        EXPECT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("plant.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("plant"), &sink);
        EXPECT_TRUE(dbtest::CreateAndOpen(*db, m_path));
        db->Route_Format = c.routeFormat;
        DynCompress = true;
        auto* root = new CBranch(db.get(), nullptr, 1);
        root->Name = QStringLiteral("Plant");
        EXPECT_TRUE(root->SaveToDb());
        switch (c.store) {
        case Store::StaticValues: cell = dbtest::AddSavedCell<CDataCellWideband>(db.get(), root, QStringLiteral("Vel")); break;
        case Store::Spectrum: cell = dbtest::AddSavedCell<CDataCellSpec>(db.get(), root, QStringLiteral("Velocity spectrum")); break;
        case Store::Waveform: cell = dbtest::AddSavedCell<CDataCellTime>(db.get(), root, QStringLiteral("Wave")); break;
        }
        raw = std::make_unique<RawTextFile>(m_path);
    }
    ~Plant()
    {
        raw.reset();
        db->FreeTree();
        db->Close();
    }

    // Stores values measured at time into the open transaction.
    bool StoreValues(TimeValue time)
    {
        if (m_case.store == Store::StaticValues) {
            StatValue v;
            v.SetTimeValue(time);
            v.Value = 2.5;
            int count = 1;
            return db->AppendStatValues(cell, &v, count);
        }
        std::vector<ValueItem> items(64);
        for (size_t i = 0; i < items.size(); ++i)
            items[i].Value = float(i % 7) - 2.0f;
        DynRecordHeader header;
        header.DataLength = int(items.size());
        header.DataStep = 0.5;
        int id = 0;
        return m_case.store == Store::Spectrum
                   ? db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(time), header, items.data())
                   : db->SaveTimeRecord(cell, id, TimeValueToFileTime(time), header, items.data());
    }

    // The same in a transaction of its own, as the collection service stores.
    bool StoreAt(TimeValue time)
    {
        if (!db->BeginTransaction())
            return false;
        const bool stored = StoreValues(time);
        return db->CommitTransaction() && stored;
    }

    QString Column(const char* column) const
    {
        return raw->Text(QStringLiteral("SELECT quote(%1) FROM Tbl_Cell WHERE ID = %2").arg(QLatin1String(column)).arg(cell->ID));
    }

    // Every column of the row but its id and modification time, as stored
    // (quote keeps the type: 2 and 2.0 differ).
    QString RowWithoutStamp() const
    {
        static const char* const kColumns[] = {"Name",     "Parent",        "DataType",  "SortId",      "SubType",
                                               "MeasConditions", "DbFlags", "LastMeasured", "IntervalType",
                                               "Interval", "ToRoute",       "RouteEntry", "MaxSeverityId",
                                               "GraphView", "Labels",       "Bands",     "Limits",      "IgnrInhBands",
                                               "XmlParams"};
        QStringList parts;
        for (const char* column : kColumns)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(column), Column(column));
        return parts.join(QLatin1Char('|'));
    }

    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<RawTextFile> raw;
    CDataCell* cell = nullptr; // owned by db's tree

private:
    const Case m_case;
    QTemporaryDir m_dir;
    QString m_path;
};

// The desktop renamed the cell and set a flag of its own while the service
// held the cell in memory: the service's first values set the has-data flag
// and the last measurement, and leave the name and the other flag as the
// desktop wrote them. Other connections see the change only with the commit.
TEST(CellDataState, FirstValuesKeepAnotherProgramsEditOfTheRow)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Plant plant(c);
        const QString stampBefore = plant.Column("Modified");
        ASSERT_TRUE(plant.raw->Exec(QStringLiteral("UPDATE Tbl_Cell SET Name = 'Edited', DbFlags = DbFlags | 4 "
                                                   "WHERE ID = %1")
                                        .arg(plant.cell->ID)));
        ASSERT_TRUE(plant.db->BeginTransaction());
        ASSERT_TRUE(plant.StoreValues(kFirst));
        EXPECT_EQ(plant.raw->Int(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1").arg(plant.cell->ID)), 4);
        // A statement of this connection on the cell rows finds the state written.
        std::int32_t flags = 0;
        const std::int32_t id = plant.cell->ID;
        ASSERT_TRUE(plant.db->SelectOne(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = ?;"), {flags}, {id}));
        EXPECT_EQ(flags, 4 | kCellFlagHasData);
        ASSERT_TRUE(plant.db->CommitTransaction());

        EXPECT_EQ(plant.Column("Name"), QStringLiteral("'Edited'"));
        EXPECT_EQ(plant.raw->Int(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1").arg(plant.cell->ID)),
                  4 | kCellFlagHasData);
        EXPECT_NEAR(plant.raw->Real(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = %1").arg(plant.cell->ID)),
                    kFirst, 1e-7);
        EXPECT_NE(plant.Column("Modified"), stampBefore);
        EXPECT_TRUE(plant.cell->DbFlags & kCellFlagHasData);
        EXPECT_TRUE(plant.sink.texts.isEmpty()) << plant.sink.texts.join('|').toStdString();
    }
}

// Where the row in memory is the stored one, the first values (and a later
// append of static values, which writes the row each time) store exactly the
// columns that saving the whole row would.
TEST(CellDataState, StoresTheColumnsTheWholeRowWould)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Plant plant(c);
        const std::vector<TimeValue> times =
            c.store == Store::StaticValues ? std::vector<TimeValue>{kFirst, kSecond} : std::vector<TimeValue>{kFirst};
        for (const TimeValue time : times) {
            ASSERT_TRUE(plant.StoreAt(time));
            const QString stored = plant.RowWithoutStamp();
            EXPECT_TRUE(stored.contains(QStringLiteral("DbFlags=%1|").arg(kCellFlagHasData))) << stored.toStdString();
            ASSERT_TRUE(plant.cell->SaveToDb());
            EXPECT_EQ(plant.RowWithoutStamp(), stored);
        }
        EXPECT_NEAR(plant.raw->Real(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = %1").arg(plant.cell->ID)),
                    times.back(), 1e-7);
        EXPECT_TRUE(plant.sink.texts.isEmpty()) << plant.sink.texts.join('|').toStdString();
    }
}

// The first values of a cell change its row once: the data state and the
// modification stamp of the store go into one update.
TEST(CellDataState, FirstValuesUpdateTheRowOnce)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Plant plant(c);
        ASSERT_TRUE(plant.raw->Exec(QStringLiteral(
            "CREATE TABLE Updates(n INTEGER); INSERT INTO Updates VALUES(0); "
            "CREATE TRIGGER CountUpdates AFTER UPDATE ON Tbl_Cell BEGIN UPDATE Updates SET n = n + 1; END;")));
        ASSERT_TRUE(plant.StoreAt(kFirst));
        EXPECT_EQ(plant.raw->Int(QStringLiteral("SELECT n FROM Updates")), 1);
        EXPECT_EQ(plant.raw->Int(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1").arg(plant.cell->ID)),
                  kCellFlagHasData);
        SYSTEMTIME stamp{};
        ASSERT_TRUE(plant.db->GetCellModified(plant.cell, stamp));
        EXPECT_EQ(CompareSystemTimes(stamp, plant.cell->GetModified()), 0);
        EXPECT_TRUE(plant.sink.texts.isEmpty()) << plant.sink.texts.join('|').toStdString();
    }
}

// A data state the row refuses fails the store's commit: the values are not
// committed without it, the failure is reported, and the rollback leaves the
// row and the value tables as they were.
TEST(CellDataState, ARefusedDataStateFailsTheCommit)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Plant plant(c);
        ASSERT_TRUE(plant.raw->Exec(QStringLiteral(
            "CREATE TRIGGER Refuse BEFORE UPDATE OF DbFlags ON Tbl_Cell BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
        ASSERT_TRUE(plant.db->BeginTransaction());
        ASSERT_TRUE(plant.StoreValues(kFirst));
        EXPECT_FALSE(plant.db->CommitTransaction());
        EXPECT_TRUE(plant.sink.Saw(QStringLiteral("Error while saving data cell!")));
        ASSERT_TRUE(plant.db->IsInTransaction());
        ASSERT_TRUE(plant.db->RollbackTransaction());

        EXPECT_EQ(plant.raw->Int(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1").arg(plant.cell->ID)), 0);
        int stored = -1;
        if (c.store == Store::StaticValues) {
            StatBlockInfo* blocks = nullptr;
            ASSERT_TRUE(plant.db->ListStatBlocks(plant.cell, blocks, stored));
            delete[] blocks;
        } else {
            ASSERT_TRUE(plant.db->CountDynRecords(plant.cell, stored));
        }
        EXPECT_EQ(stored, 0);
        // The next transaction commits again.
        ASSERT_TRUE(plant.raw->Exec(QStringLiteral("DROP TRIGGER Refuse;")));
        plant.sink.texts.clear();
        EXPECT_TRUE(plant.StoreAt(kSecond));
        EXPECT_TRUE(plant.sink.texts.isEmpty()) << plant.sink.texts.join('|').toStdString();
    }
}

} // namespace
