// Faults and races on the real server that the file back end cannot show.
#include "core/db_server/ServerTestDb.h"

#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/StatValue.h"
#include "common/TimeValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using dbtest::PlantDb;
using dbtest::PlantDbFactory;
using dbtest::RecordingSink;

// Fixture for tests against a real MySQL server. Make builds a plant database in one of two
// layouts: route format 0 gives each cell its own table (Tbl_Cell_Stat_5, Tbl_Cell_Dyn_6), route
// format 1 keeps the rows of the cells together in Tbl_Cell_Stats and Tbl_Cell_Dyns under a
// CellId. A test stores data through plant.db, disturbs the tables with raw SQL behind the back
// end's back, calls the back end again, and then checks the returned result, the objects in memory
// and the rows on the server.
class ServerFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
        SetServerKeyFolder(dir.path());
        // A setting outside the fixture, put to a known value so that a test does not depend on
        // what ran before it.
        DynCompress = false;
    }
    void TearDown() override
    {
        // The database is dropped while the key folder and the test folders are still set. The
        // folder on disk goes later, when dir is destroyed.
        PlantDbFactory::Drop(plant);
        SetServerKeyFolder(QString());
        dbtest::ClearTestFolders();
    }
    // Returns void because a fatal assertion leaves its function with a plain return.
    void Make(int routeFormat) { ASSERT_TRUE(factory.MakeMySql(plant, routeFormat)); }
    // Text that is not a whole number becomes 0 here, so an expected count above 0 also shows that
    // the query gave an answer.
    int Count(const QString& sql) { return plant.rawValue(sql).toInt(); }

    // Stores n records of 8 equal lines at 1 s, 2 s, 3 s and so on, and returns their ids in that
    // order, so ids[i] belongs to the record at i + 1 seconds. The level marks who wrote a record,
    // for tests that read it back.
    std::vector<int> StoreSpectra(CDataCell* cell, int n, float level)
    {
        // The number of lines has to match h.DataLength below, since SaveSpectrumRecord gets a
        // bare pointer.
        std::vector<ValueItem> lines(8, ValueItem{level, 0});
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            DynRecordHeader h;
            h.DataLength = 8;
            // An id of 0 asks for a new record. The call writes the id the server gave back into
            // it.
            int id = 0;
            // Time values count milliseconds from the start of 2000: i = 1 gives 2000.0, which the
            // server shows as 2000-01-01 00:00:02.000.
            EXPECT_TRUE(plant.db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(1000.0 * (i + 1)), h, lines.data()));
            ids.push_back(id);
        }
        return ids;
    }

    // Stores n values, each equal to its index, one second apart from 1 s on. A small series ends
    // up in one block row: 12 values make one row in Tbl_Cell_Stats after a conversion.
    bool StoreValues(CDataCell* cell, int n)
    {
        std::vector<StatValue> values(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            values[std::size_t(i)].Time = std::int64_t(FileTimeToTicks(TimeValueToFileTime(1000.0 * (i + 1))));
            values[std::size_t(i)].Value = i;
        }
        return plant.db->SaveStatValues(cell, values.data(), n, nullptr, 0, 100);
    }

    // The order of these members matters: they are destroyed from the last to the first, so plant
    // and factory go before the sink they report to, and the folder goes last.
    QTemporaryDir dir;
    RecordingSink sink;
    PlantDbFactory factory{&sink};
    PlantDb plant;
};

// A batch delete is all or nothing. The MS SQL class splits the same 250 ids into statements of 1,
// 100, 100 and 49; with that split, index 120 falls into the third one, after 101 records are
// already deleted, and those have to come back.
TEST_F(ServerFaults, ABatchDeleteWithAFailingStatementKeepsEveryRecord)
{
    Make(1);
    CDataCell* cell = plant.AddCell(7, QStringLiteral("Spectrum"));
    ASSERT_TRUE(cell);
    const std::vector<int> ids = StoreSpectra(cell, 250, 1.0f);
    // A row elsewhere that points at the record at index 120 keeps it from going.
    ASSERT_TRUE(plant.raw(QStringLiteral("CREATE TABLE Blocker (DynId INT, FOREIGN KEY (DynId) REFERENCES "
                                         "Tbl_Cell_Dyns(ID)) ENGINE=InnoDB; INSERT INTO Blocker VALUES(%1);")
                              .arg(ids[120])));
    EXPECT_FALSE(plant.db->DeleteDynRecordsByIds(cell, ids.data(), 250, nullptr, 0, 100));
    int count = 0;
    ASSERT_TRUE(plant.db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 250);
    // The failed call has to end its own transaction, or whatever the connection does next would
    // become part of it.
    EXPECT_FALSE(plant.db->IsInTransaction());

    // Without the blocker the same call takes them all, and the cell has no newest time left.
    ASSERT_TRUE(plant.raw(QStringLiteral("DROP TABLE Blocker;")));
    EXPECT_TRUE(plant.db->DeleteDynRecordsByIds(cell, ids.data(), 250, nullptr, 0, 100));
    ASSERT_TRUE(plant.db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 0);
    // A year of 0 is how the cell object shows that it has no newest time. The check is on the
    // object in memory, not on its row.
    EXPECT_EQ(cell->LastMeasured.wYear, 0);
}

// Deleting a tree item touches its row, its notes and the child list of its parent. When the row
// is held, the other two must stay as they were.
TEST_F(ServerFaults, ATreeItemWhoseRowCannotGoStaysWithItsNotes)
{
    Make(1);
    CBranch* branch = plant.AddBranch(plant.machine, QStringLiteral("Held"));
    ASSERT_TRUE(branch);
    // Copied so that the queries below do not need the branch object after the delete call.
    const int id = branch->ID;
    // The note id 0 makes this an insert. The note is there to show whether the failed delete took
    // dependent rows with it.
    ASSERT_TRUE(plant.db->SaveTreeNote(branch, 0, DbTimestamp{2024, 1, 1, 0, 0, 0, 0}, DbTimestamp(),
                                       QStringLiteral("note"), 0, false));
    ASSERT_TRUE(plant.raw(QStringLiteral("CREATE TABLE Blocker (TreeId INT, FOREIGN KEY (TreeId) REFERENCES "
                                         "Tbl_Tree(ID)) ENGINE=InnoDB; INSERT INTO Blocker VALUES(%1);")
                              .arg(id)));
    EXPECT_FALSE(plant.db->DeleteTreeItem(branch, nullptr, 0, 100));
    ASSERT_EQ(plant.machine->GetChildCount(), 1u);
    // Compares pointers: the parent must still hold the same object, not one that was read again.
    EXPECT_EQ(plant.machine->GetChild(0), branch);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE ID = %1;").arg(id)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_TreeNotes WHERE TreeId = %1;").arg(id)), 1);
}

// Ids have to come from the connection that did the insert. Taking the highest id in the table
// instead would now and then hand one thread the record of the other.
TEST_F(ServerFaults, TwoConnectionsInsertingAtOnceGetTheirOwnIds)
{
    Make(1);
    CDataCell* cell = plant.AddCell(7, QStringLiteral("Shared"));
    ASSERT_TRUE(cell);
    // The second connection, as the collection service would hold it, with a cell of the same id.
    DB_MySql other(QStringLiteral("other"), &sink);
    other.Server = dbtest::TestServerName();
    other.User = QString::fromLatin1(dbtest::kTestUser);
    other.Password = QString::fromLatin1(dbtest::kTestPassword);
    ASSERT_TRUE(other.ConnectToServer(nullptr));
    // Connecting does not choose this plant's database, so the second connection is switched to it
    // by hand.
    ASSERT_TRUE(other.Execute(QStringLiteral("USE %1;").arg(other.QuoteDatabaseName(plant.serverName))));
    // Has to agree with the layout chosen in Make, because it decides which tables the second
    // connection writes to.
    other.Route_Format = 1;
    // Each thread works on its own cell object, so the two meet in the server's tables and not in
    // one CDataCell. The equal id sends their rows to the same cell.
    std::unique_ptr<CDataCell> twin(CreateDataCell(7, &other, nullptr));
    twin->ID = cell->ID;

    // Runs in a thread and makes no assertion itself. A failed save leaves its id out, which the
    // size checks after the joins then notice.
    auto store = [](I_Db* db, CDataCell* target, float level, std::vector<int>* ids) {
        std::vector<ValueItem> lines(8, ValueItem{level, 0});
        for (int i = 0; i < 60; ++i) {
            DynRecordHeader h;
            h.DataLength = 8;
            int id = 0;
            if (db->SaveSpectrumRecord(target, id, TimeValueToFileTime(1000.0 * (i + 1)), h, lines.data()))
                ids->push_back(id);
        }
    };
    std::vector<int> mine, theirs;
    std::thread a(store, plant.db.get(), cell, 1.0f, &mine);
    std::thread b(store, &other, twin.get(), 2.0f, &theirs);
    // Both threads are joined before the first fatal assertion. Leaving the test with a running
    // std::thread object would end the whole program.
    a.join();
    b.join();
    ASSERT_EQ(mine.size(), 60u);
    ASSERT_EQ(theirs.size(), 60u);
    // Every id names the record its own connection wrote.
    for (const auto& [ids, level] : {std::make_pair(&mine, 1.0f), std::make_pair(&theirs, 2.0f)}) {
        // Both sets are read over the first connection. The level tells the writers apart, 1 for
        // plant.db and 2 for the other, so a swapped id shows up as the wrong level.
        for (int id : *ids) {
            FILETIME t;
            DynRecordHeader h;
            ValueItem* lines = nullptr;
            ASSERT_TRUE(plant.db->ReadSpectrumRecord(cell, id, t, h, lines)) << id;
            EXPECT_EQ(lines[0].Value, level) << id;
            // ReadSpectrumRecord hands over an array that its caller frees with delete[].
            delete[] lines;
        }
    }
    other.Close();
}

// A conversion that fails for one cell must not leave the plant half moved: the format stays 0,
// the shared table stays empty and the old tables still answer.
TEST_F(ServerFaults, ConversionWithAFailingCopyLeavesTheOldTablesInUse)
{
    Make(0);
    CDataCell* good = plant.AddCell(1, QStringLiteral("Good"));
    CDataCell* broken = plant.AddCell(1, QStringLiteral("Broken"));
    ASSERT_TRUE(good && broken);
    ASSERT_TRUE(StoreValues(good, 30));
    ASSERT_TRUE(StoreValues(broken, 30));
    // The copy needs the Flags column, so this one cell cannot be moved while the other one can.
    ASSERT_TRUE(plant.raw(QStringLiteral("ALTER TABLE Tbl_Cell_Stat_%1 DROP COLUMN Flags;").arg(broken->ID)));
    // The form of the conversion that returns success is called on the concrete class. The static
    // cast relies on Make having built a DB_MySql.
    auto* server = static_cast<DB_MySql*>(plant.db.get());
    EXPECT_FALSE(server->ConvertToRouteFormat(nullptr, 0, 100));
    EXPECT_TRUE(sink.Saw(QStringLiteral("could not be moved")));
    EXPECT_EQ(plant.db->Route_Format, 0);
    // IFNULL turns a database that never stored a format into 0, so the check refuses just a
    // stored 1.
    EXPECT_NE(plant.rawValue(QStringLiteral("SELECT IFNULL(Route_Format, 0) FROM Tbl_Info;")), QStringLiteral("1"));
    // Rows of the good cell that were copied before the failure have to be taken out again as
    // well.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Stats;")), 0);
    StatValue* values = nullptr;
    int count = 0;
    ASSERT_TRUE(plant.db->ReadAllStatValues(good, values, count, nullptr, 0, 100));
    EXPECT_EQ(count, 30);
    delete[] values;
}

TEST_F(ServerFaults, ConversionCopiesTheRowsOfAStaleNoDataCell)
{
    Make(0);
    CDataCell* stale = plant.AddCell(1, QStringLiteral("Stale"));
    CDataCell* empty = plant.AddCell(1, QStringLiteral("Empty"));
    CDataCell* spectra = plant.AddCell(7, QStringLiteral("Spectra"));
    ASSERT_TRUE(stale && empty && spectra);
    ASSERT_TRUE(StoreValues(stale, 12));
    StoreSpectra(spectra, 3, 4.0f);
    // The has-data bit says nothing is stored, but the table holds a block.
    stale->DbFlags &= ~kCellFlagHasData;
    // The cleared bit is written to the cell's row too, so memory and database agree on the wrong
    // statement.
    ASSERT_TRUE(plant.db->SaveCellRow(stale));

    // This form gives no result, so success is read from Route_Format and from Tbl_Info.
    plant.db->ConvertToRouteFormat();
    EXPECT_EQ(plant.db->Route_Format, 1);
    EXPECT_EQ(plant.rawValue(QStringLiteral("SELECT Route_Format FROM Tbl_Info;")), QStringLiteral("1"));
    // The 12 values lie in one block, hence one row, whereas each of the three spectra is a row of
    // its own.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(stale->ID)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(spectra->ID)), 3);
    for (CDataCell* cell : {stale, empty, spectra}) {
        // The %1 in the name is filled with the cell id first, and the finished name then goes
        // into the query. The old table must be gone for the cell without data as well.
        const QString old = cell->IsStatic() ? QStringLiteral("Tbl_Cell_Stat_%1") : QStringLiteral("Tbl_Cell_Dyn_%1");
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                                       "AND table_name = '%1';")
                            .arg(old.arg(cell->ID))),
                  0);
    }
    StatValue* values = nullptr;
    int count = 0;
    // With the format now 1, this read goes to the shared table, so it shows that the moved block
    // can still be unpacked.
    ASSERT_TRUE(plant.db->ReadAllStatValues(stale, values, count, nullptr, 0, 100));
    EXPECT_EQ(count, 12);
    delete[] values;
    int records = 0;
    ASSERT_TRUE(plant.db->CountDynRecords(spectra, records));
    EXPECT_EQ(records, 3);
}

// Both cells' own tables number their records from 1: the second cell's
// records get new ids in the shared table, and its graph marks follow them.
TEST_F(ServerFaults, ConversionMovesGraphMarksWithTheirRecords)
{
    Make(0);
    CDataCell* first = plant.AddCell(7, QStringLiteral("First"));
    CDataCell* second = plant.AddCell(7, QStringLiteral("Second"));
    ASSERT_TRUE(first && second);
    const std::vector<int> a = StoreSpectra(first, 3, 1.0f);
    const std::vector<int> b = StoreSpectra(second, 2, 2.0f);
    // The test rests on this: id 2 exists in both tables, so a mark that kept its number could end
    // up on the record of the wrong cell.
    ASSERT_EQ(a, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(b, (std::vector<int>{1, 2}));
    // A zoom spectrum's first line rides along.
    ASSERT_TRUE(plant.raw(QStringLiteral("UPDATE Tbl_Cell_Dyn_%1 SET FirstLineFreq = 812.5 WHERE ID = 2;").arg(second->ID)));
    // Both marks name record 2 and differ just in IDDataCell. The shared table can hold id 2 once,
    // so at least one mark has to be rewritten.
    ASSERT_TRUE(plant.raw(QStringLiteral("INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, Text) VALUES "
                                         "(0, 2, %1, 'on first'), (0, 2, %2, 'on second');")
                              .arg(first->ID)
                              .arg(second->ID)));

    ASSERT_TRUE(static_cast<DB_MySql*>(plant.db.get())->ConvertToRouteFormat(nullptr, 0, 100));
    ASSERT_EQ(plant.db->Route_Format, 1);
    // The record the mark names is still the one stored at 2 s, in its own cell.
    for (CDataCell* cell : {first, second}) {
        const QString mark =
            plant.rawValue(QStringLiteral("SELECT IDData FROM Tbl_GraphMarks WHERE IDDataCell = %1;").arg(cell->ID));
        // Cell id and time together identify the record: the second one stored in each cell lies
        // at 2 s, whatever its new id is.
        EXPECT_EQ(plant.rawValue(QStringLiteral("SELECT CONCAT(CellId, ' ', Time) FROM Tbl_Cell_Dyns WHERE ID = %1;")
                                     .arg(mark)),
                  QStringLiteral("%1 2000-01-01 00:00:02.000").arg(cell->ID))
            << cell->Name.toStdString();
    }
    // Looked up by cell and time because the id has changed. 812.5 is exact in binary, so its text
    // comes back unchanged.
    EXPECT_EQ(plant.rawValue(QStringLiteral("SELECT FirstLineFreq FROM Tbl_Cell_Dyns WHERE CellId = %1 AND "
                                            "Time = '2000-01-01 00:00:02';")
                                 .arg(second->ID)),
              QStringLiteral("812.5"));
    // Three records and two records, with none lost and none copied twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell_Dyns;")), 5);
}

// A server database the previous program made keeps its dynamic tables
// without the first-line column: their records read 0 Hz there, and the
// records of tables that have the column keep theirs.
TEST_F(ServerFaults, ATableWithoutTheFirstLineColumnReadsZero)
{
    Make(0);
    CDataCell* old = plant.AddCell(7, QStringLiteral("Old"));
    ASSERT_TRUE(old);
    ASSERT_TRUE(plant.raw(QStringLiteral("ALTER TABLE Tbl_Cell_Dyn_%1 DROP COLUMN FirstLineFreq;").arg(old->ID)));
    std::vector<ValueItem> lines(8, ValueItem{1.0f, 0});
    DynRecordHeader h;
    h.DataLength = 8;
    // A value other than 0 is offered, so the 0 read back shows that it had no column to go to
    // while the save still succeeded.
    h.FirstLineFreq = 400.0f;
    int id = 0;
    ASSERT_TRUE(plant.db->SaveSpectrumRecord(old, id, TimeValueToFileTime(1000.0), h, lines.data()))
        << sink.texts.join(QLatin1Char('\n')).toStdString();
    FILETIME t;
    DynRecordHeader back;
    ValueItem* read = nullptr;
    ASSERT_TRUE(plant.db->ReadSpectrumRecord(old, id, t, back, read));
    delete[] read;
    EXPECT_EQ(back.FirstLineFreq, 0.0f);
    // The rest of the header still arrives in the right fields although one column is left out.
    EXPECT_EQ(back.DataLength, 8);
}

// Rules in which the server back ends differ from the file back end.
TEST_F(ServerFaults, ServerRulesOfNotesAndLevels)
{
    Make(1);
    CDataCell* cell = plant.AddCell(1, QStringLiteral("Cell"));
    ASSERT_TRUE(cell);
    // An update of a note that is gone is not taken for done.
    EXPECT_FALSE(plant.db->SaveCellNote(cell, 4711, DbTimestamp{2024, 1, 1, 0, 0, 0, 0}, QStringLiteral("x")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellNotes;")), 0);

    // The severity gets a fixed id, so that a level with alert type 11 has a partner and one with
    // 99 has none.
    ASSERT_TRUE(plant.raw(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Severity, Color) VALUES(11, 'High', 5, 0);")));
    LimitGroupRec group;
    group.DataCellId = cell->ID;
    ASSERT_TRUE(plant.db->SaveLimitGroup(group));
    struct Row
    {
        int alert;
    };
    // Each pass inserts a level and then updates it with a wrong group argument. H3Up = 1 marks
    // the rows that the update reached.
    for (const Row& row : {Row{11}, Row{99}}) {
        LimitLevelRec level;
        level.ID = -1;
        level.AlertType = row.alert;
        ASSERT_TRUE(plant.db->SaveLimitLevel(level, group.ID));
        // An update writes the record's own group, whatever group is passed.
        level.LimitGroupId = group.ID;
        level.H3Up = 1;
        ASSERT_TRUE(plant.db->SaveLimitLevel(level, group.ID + 500));
    }
    // Both updates have to be found in the real group. Had the passed group been written, the rows
    // would be under group.ID + 500.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitLevels WHERE LimitGroupId = %1 AND H3Up = 1;").arg(group.ID)), 2);
    // The cell's groups go with the levels that have a severity; the other level stays.
    EXPECT_TRUE(plant.db->DeleteCellLimitGroups(cell));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Tbl_LimitGroups;")), 0);
    EXPECT_EQ(plant.rawValue(QStringLiteral("SELECT AlertType FROM Tbl_LimitLevels;")), QStringLiteral("99"));
}

// A row whose Size claims more than its Data holds hands out only the stored bytes.
TEST_F(ServerFaults, AStoredSizeBeyondTheDataCopiesOnlyTheStoredBytes)
{
    Make(1);
    CDataCell* cell = plant.AddCell(7, QStringLiteral("Spectrum"));
    ASSERT_TRUE(cell);
    const unsigned char bytes[5] = {1, 2, 3, 4, 5};
    DynRecordHeader h;
    int id = 0;
    ASSERT_TRUE(plant.db->SaveDynRecord(cell, id, TimeValueToFileTime(1000.0), h, bytes, 5, 0));
    // A read that trusted this Size would copy far beyond the 5 bytes that are stored.
    ASSERT_TRUE(plant.raw(QStringLiteral("UPDATE Tbl_Cell_Dyns SET Size = 1000000 WHERE ID = %1;").arg(id)));
    FILETIME t;
    unsigned char* data = nullptr;
    int length = 0, form = 0;
    ASSERT_TRUE(plant.db->ReadDynRecord(cell, id, t, h, data, length, form));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::memcmp(data, bytes, 5), 0);
    // Record and block data are released with std::free, but the array from ListStatBlocks below
    // with delete[].
    std::free(data);

    CDataCell* values = plant.AddCell(1, QStringLiteral("Values"));
    StatBlockInfo block;
    block.Size = 5;
    block.Count = 1;
    ASSERT_TRUE(plant.db->StoreStatBlock(values, block, bytes));
    ASSERT_TRUE(plant.raw(QStringLiteral("UPDATE Tbl_Cell_Stats SET Size = 900 WHERE CellId = %1;").arg(values->ID)));
    StatBlockInfo* blocks = nullptr;
    int count = 0;
    ASSERT_TRUE(plant.db->ListStatBlocks(values, blocks, count));
    ASSERT_EQ(count, 1);
    // A copy, because the array is freed before the block is read. ReadStatBlock then puts the
    // real length, 5, in place of the 900 from the row.
    StatBlockInfo read = blocks[0];
    delete[] blocks;
    ASSERT_TRUE(plant.db->ReadStatBlock(values, read, data));
    EXPECT_EQ(read.Size, 5);
    EXPECT_EQ(std::memcmp(data, bytes, 5), 0);
    std::free(data);
}

} // namespace
