/*
 * Checks the cells' store, copy and delete calls from both ends: what the calls hand back and what
 * a second connection finds in the tables. The fixture gives each test a new file in a temporary
 * folder, an open database, a saved root branch and the route format that keeps values in shared
 * tables, where rows are told apart by CellId. A test adds cells under the root, works through the
 * cell methods and then counts or reads rows through raw. Messages from the database gather in one
 * sink, which the tests require to be empty at their end.
 */
#include "support/DbTestSupport.h"

#include "db/DbSchema.h"
#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "model/BandXml.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

// The cells' own storage operations on a real database file: what a static
// and a dynamic cell store comes back, is copied into another cell and goes
// again when the cell's data are deleted.

namespace {

using dbtest::RawFile;
using dbtest::RawTextFile;
using dbtest::RecordingSink;

StatValue ValueAt(TimeValue time, double value)
{
    StatValue v;
    v.SetTimeValue(time);
    v.Value = value;
    return v;
}

class CellStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        // Format 1 selects the shared tables, so the tests can count a cell's rows in
        // Tbl_Cell_Stats and Tbl_Cell_Dyns by its CellId.
        db->Route_Format = 1;
        // DynCompress belongs to neither the fixture nor db, so a value set by one test would
        // carry over to the next; it is set afresh here.
        DynCompress = false;
        raw = std::make_unique<RawFile>(path);
        root = new CBranch(db.get(), nullptr, 1);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(root->SaveToDb());
    }

    // Both connections are closed before the test folders are cleared and before the temporary
    // directory goes with the fixture object. Releasing db also frees the tree, so root must not
    // be used after it.
    void TearDown() override
    {
        raw.reset();
        db.reset();
        dbtest::ClearTestFolders();
    }

    template <class Cell>
    Cell* AddCell(const QString& name)
    {
        return dbtest::AddSavedCell<Cell>(db.get(), root, name);
    }

    QTemporaryDir tmp;
    QString path;
    // Passed to db by address, so it is declared ahead of db and outlives it.
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    // A connection of its own to the same file, so it sees what db has committed and not what db
    // merely holds in memory.
    std::unique_ptr<RawFile> raw;
    CBranch* root = nullptr; // owned by db
};

// Copies the values into a vector and frees the array the cell allocated, which passes to the
// caller and needs delete[]. A null array becomes an empty vector. The check is an EXPECT because
// an ASSERT cannot be used in a function that returns a value.
std::vector<StatValue> ReadValues(CDataCellStatic& cell)
{
    StatValue* values = nullptr;
    int count = 0;
    EXPECT_TRUE(cell.ReadStatValues(values, count));
    std::unique_ptr<StatValue[]> owned(values);
    return values ? std::vector<StatValue>(values, values + count) : std::vector<StatValue>();
}

TEST_F(CellStore, StaticCellStoresCopiesAndDeletesItsValues)
{
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Vel"));
    auto* target = AddCell<CDataCellWideband>(QStringLiteral("Copy"));
    // Out of order and twice in one millisecond: stored sorted, the first of the two kept.
    std::vector<StatValue> values = {ValueAt(3000.0, 3.0), ValueAt(1000.0, 1.0), ValueAt(2000.0, 2.0),
                                     ValueAt(2000.4, 9.0)};
    // Marks the value at 3000 ms, which is first in the input but must come back last, so the
    // other fields are seen to move with their value.
    values[0].DcA = 0.5;
    // The count goes in as 4 and comes back as 3: 2000.0 and 2000.4 fall into the same millisecond
    // and only the 2000.0 entry is stored.
    int count = int(values.size());
    ASSERT_TRUE(cell->StoreStatValues(values.data(), count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(cell->DbFlags & kCellFlagHasData);
    // A lower bound only, as the test does not fix how the three values are divided among rows.
    EXPECT_GE(raw->Count(QStringLiteral("Tbl_Cell_Stats"), QStringLiteral("CellId = %1").arg(cell->ID)), 1);

    const std::vector<StatValue> back = ReadValues(*cell);
    ASSERT_EQ(back.size(), 3u);
    const double expected[] = {1.0, 2.0, 3.0};
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].Value, expected[i]) << i;
    EXPECT_EQ(back[2].DcA, 0.5);
    EXPECT_EQ(back[2].GetTimeValue(), 3000.0);

    // Set before the copy, so that the target's severity can only be 3 because CopyDataTo carried
    // it over along with the values.
    cell->SetSeverityId(3);
    ASSERT_TRUE(cell->CopyDataTo(target, nullptr, 0, 100));
    const std::vector<StatValue> copied = ReadValues(*target);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[1].Value, 2.0);
    EXPECT_TRUE(target->DbFlags & kCellFlagHasData);
    EXPECT_EQ(target->GetSeverityId(), 3);

    ASSERT_TRUE(cell->DeleteAllData());
    EXPECT_TRUE(ReadValues(*cell).empty());
    EXPECT_EQ(raw->Count(QStringLiteral("Tbl_Cell_Stats"), QStringLiteral("CellId = %1").arg(cell->ID)), 0);
    EXPECT_FALSE(cell->DbFlags & kCellFlagHasData);
    // Source and target share one table, so deleting the source's data has to leave the rows with
    // the target's CellId alone.
    EXPECT_EQ(ReadValues(*target).size(), 3u);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// Reads one spectrum record and takes ownership of the line array. The number of lines comes from
// header.DataLength, which the same call fills in, so the header is of use to the caller
// afterwards as well.
std::vector<ValueItem> ReadLines(I_Db& db, CDataCell* cell, int recordId, DynRecordHeader& header)
{
    FILETIME time;
    ValueItem* lines = nullptr;
    EXPECT_TRUE(db.ReadSpectrumRecord(cell, recordId, time, header, lines));
    std::unique_ptr<ValueItem[]> owned(lines);
    return lines ? std::vector<ValueItem>(lines, lines + header.DataLength) : std::vector<ValueItem>();
}

TEST_F(CellStore, DynamicCellStoresCopiesAndDeletesItsRecords)
{
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* target = AddCell<CDataCellSpec>(QStringLiteral("Copy"));
    // The first member of a pair comes back as the line's Value and the third as its Status, which
    // is why the statuses 0, 1 and 2 differ.
    const std::vector<PairItem> lines = {{1.5f, 30.0f, 0}, {2.5f, 60.0f, 1}, {0.25f, 90.0f, 2}};
    int first = 0;
    int second = 0;
    // The record id is an output: it starts at 0 and holds the new record's id after the call.
    // Both records get the same lines and differ in time and speed, 24.0 against 25.0.
    ASSERT_TRUE(cell->StoreSpectrumAmplitudes(&first, 3, 0, lines.data(), 0.0f, 0, TimeValueToFileTime(1000.0),
                                              0.5, 24.0));
    ASSERT_TRUE(cell->StoreSpectrumAmplitudes(&second, 3, 0, lines.data(), 0.0f, 0, TimeValueToFileTime(2000.0),
                                              0.5, 25.0));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_TRUE(cell->DbFlags & kCellFlagHasData);
    EXPECT_EQ(raw->Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(cell->ID)), 2);
    EXPECT_TRUE(cell->HasRecordAtTime(TimeValueToFileTime(2000.0)));

    DynRecordHeader header;
    // With equal lines in both records, the speed of 25.0 is what shows that the second record was
    // read and not the first.
    const std::vector<ValueItem> stored = ReadLines(*db, cell, second, header);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].Value, 2.5f);
    EXPECT_EQ(stored[2].Status, 2);
    EXPECT_EQ(header.Speed_Hz, 25.0);

    ASSERT_TRUE(cell->CopyDataTo(target, nullptr, 0, 100));
    DynRecordEntry* entries = nullptr;
    int count = 0;
    ASSERT_TRUE(target->GetRecordHeaders(entries, count, nullptr, 0, 100));
    // The entry array also passes to the caller and is freed here with delete[].
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(TimestampToTimeValue(entries[0].Time), 1000.0);
    EXPECT_EQ(TimestampToTimeValue(entries[1].Time), 2000.0);
    const std::vector<ValueItem> copied = ReadLines(*db, target, entries[1].Id, header);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[0].Value, 1.5f);
    EXPECT_EQ(header.Speed_Hz, 25.0);
    EXPECT_TRUE(target->DbFlags & kCellFlagHasData);

    ASSERT_TRUE(cell->DeleteAllData());
    EXPECT_EQ(raw->Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(cell->ID)), 0);
    EXPECT_FALSE(cell->DbFlags & kCellFlagHasData);
    // count still holds 2 from the target's headers, so the 0 expected next has to come from this
    // call.
    ASSERT_TRUE(cell->GetDataCount(count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(raw->Count(QStringLiteral("Tbl_Cell_Dyns"), QStringLiteral("CellId = %1").arg(target->ID)), 2);
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// A cell keeps its default records unmade until they are used; what it saves
// and reads back must be the same as if they had been made at once.
TEST_F(CellStore, DefaultRecordsSurviveSavesAndReadsUnchanged)
{
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("W"));
    const int id = cell->ID;
    RawTextFile text(path);
    // Reads one column of the cell's row as it is stored, past the cell object. Comparing with
    // QString() accepts an empty text as well as a null one, since Qt treats the two as equal.
    auto column = [&](const char* name) {
        return text.Text(QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID = %2").arg(QLatin1String(name)).arg(id));
    };
    struct Column
    {
        const char* name;
        QString defaults;
    };
    // The view has its own save (SaveGraphView); a new cell's row has none.
    EXPECT_EQ(column("GraphView"), QString());
    // The expected texts come from freshly constructed records, so the test holds no copy of the
    // format. The order matters: the later loop over the first three entries leaves out XmlParams,
    // which has been changed by then.
    const std::vector<Column> columns = {{"Labels", Labels().ToText()},
                                         {"Bands", BandsXml().ToText()},
                                         {"Limits", LimPackVect().ToText()},
                                         {"XmlParams", XmlCellParams().ToText()}};
    for (const Column& c : columns)
        EXPECT_EQ(column(c.name), c.defaults) << c.name;

    // Read back with nothing used: nothing is made, the defaults are read.
    ASSERT_TRUE(db->ReadCell(cell));
    EXPECT_TRUE(cell->View.IsPending() && cell->Params.IsPending() && cell->Limits.IsPending());
    EXPECT_EQ(cell->GetConfirmDtTm(), 0.0);
    EXPECT_EQ(cell->GetEnableInOnline(), 1);

    // First use through an operation and through the record, saved.
    ASSERT_TRUE(cell->SetConfirmDtTm(5000.0));
    cell->GetGraphView()->Grid = 3;
    ASSERT_TRUE(cell->SaveToDb());
    ASSERT_TRUE(cell->SaveGraphView());
    // Fresh records with just the one field changed, so a difference in any other field of the
    // saved text would show.
    XmlCellParams params;
    params.ConfirmDtTm = 5000.0;
    GraphView view;
    view.Grid = 3;
    EXPECT_EQ(column("XmlParams"), params.ToText());
    EXPECT_EQ(column("GraphView"), view.ToText());
    // Labels, bands and limits were never used.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(column(columns[i].name), columns[i].defaults) << columns[i].name;

    // The whole tree read again, as on opening a current file (no upgrade
    // stage to change the cells).
    ASSERT_TRUE(raw->Exec(QStringLiteral("DELETE FROM Tbl_Info; INSERT INTO Tbl_Info(Version, PVX_Version, "
                                         "Route_Format) VALUES(%1, 20601, 1);")
                              .arg(kCurrentDbVersion)));
    // A second database object builds its own tree from the file, so nothing can be served from
    // the cells in memory. It reports to the same sink, so its messages count too.
    DB_SQLite reader(QStringLiteral("Plant"), &sink);
    reader.SetDbFilePath(path);
    int code = 0;
    ASSERT_TRUE(reader.Open(code, false, nullptr));
    CDataCell* loaded = FindDataCellById(reader.TreeRoot.Get(), id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetConfirmDtTm(), 5000.0);
    EXPECT_EQ(loaded->GetConfirmDtTmBckp(), 0.0);
    EXPECT_EQ(loaded->GetGraphView()->Grid, 3);
    // Must be asked before GetLabels, because that first use makes the record and ends the pending
    // state.
    EXPECT_TRUE(loaded->UserLabels.IsPending());
    EXPECT_EQ(loaded->GetLabels()->ToText(), Labels().ToText());
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
