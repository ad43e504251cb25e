/*
 * Saves, rereads, stamps and deletes branches and cells through a DB_SQLite connection and checks
 * the result on the file itself, largely through a second connection, raw. That second view tells
 * committed data from what db still holds back in a transaction, where cell stamps and per-cell
 * tables are kept and written later. Items are made in memory with AddBranch and AddCell and get
 * their IDs when saved, parents before children. Route_Format 1, the fixture's setting, keeps the
 * cells' data rows in shared tables; tests of the older layout set 0 before saving a cell.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/StatValue.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/Labels.h"
#include "common/TimeValue.h"
#include "platform/InfoWnd.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using dbtest::RecordingSink;
using dbtest::RawFile;

// Records the texts that come with a percentage, in call order; the percentage itself is dropped
// because the texts already show it.
class RecordingInfoWnd : public I_InfoWnd
{
public:
    void SetText(const QString&) override {}
    void SetProgress(double) override {}
    void SetTextAndProgress(const QString& text, double) override { texts << text; }
    void SetCaption(const QString&) override {}
    QStringList texts;
};

// A cell whose kind is chosen by the test; static, dynamic, record and image
// follow from the kind id as in the real kinds.
class KindCell : public CDataCell
{
public:
    KindCell(I_Db* db, I_DB_TreeItem* parent, int kind) : CDataCell(db, parent), m_kind(kind) {}
    int GetKind() const override { return m_kind; }

private:
    int m_kind;
};

class TreeStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.wqd"));
        db = std::make_unique<DB_SQLite>(QStringLiteral("plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        raw = std::make_unique<RawFile>(path);
    }
    void TearDown() override
    {
        raw.reset();
        // googletest runs TearDown even when an ASSERT in SetUp has ended it early, so db may not
        // exist yet. The tree is freed while db is still there, because its items were built with
        // a pointer to db.
        if (db) {
            db->FreeTree();
            db->Close();
        }
    }

    // With a null parent the branch belongs to no one until SaveToDb makes it db's TreeRoot.
    // Nothing is written here, so the ID stays unset until the test saves the branch.
    CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        if (parent)
            parent->AddChild(branch);
        return branch;
    }
    // The parent takes over the cell and must not be null; tests that need a cell without a parent
    // build it on the stack.
    KindCell* AddCell(I_DB_TreeItem* parent, int kind, const QString& name)
    {
        auto* cell = new KindCell(db.get(), parent, kind);
        cell->Name = name;
        parent->AddChild(cell);
        return cell;
    }
    // A saved branch "Plant" with two saved cells under it: a static one and a
    // dynamic one.
    std::pair<KindCell*, KindCell*> SavedCellPair()
    {
        // The root is saved first because each cell's row stores its ID.
        CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
        EXPECT_TRUE(root->SaveToDb());
        KindCell* a = AddCell(root, DCK_Wideband, QStringLiteral("A"));
        KindCell* b = AddCell(root, DCK_Spec, QStringLiteral("B"));
        EXPECT_TRUE(a->SaveToDb());
        EXPECT_TRUE(b->SaveToDb());
        return {a, b};
    }

    // Declared first and so destroyed last, after both connections to the file in it.
    QTemporaryDir dir;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::unique_ptr<RawFile> raw;
};

TEST_F(TreeStore, EmptyTreeReadsAsNoRows)
{
    // The arguments start as nonsense, so a call that left them untouched would fail the checks.
    // The pointer is not a real array: the read must overwrite it without freeing or following it.
    TreeItemRec* rows = reinterpret_cast<TreeItemRec*>(1);
    int count = 7;
    EXPECT_TRUE(db->ReadBranches(rows, count, nullptr, 0, 20));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rows, nullptr);
    CellItemRec* cells = reinterpret_cast<CellItemRec*>(1);
    EXPECT_TRUE(db->ReadCells(cells, count, nullptr, 40, 60));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cells, nullptr);
}

// A small plant with cells of the four storage families is saved, read back
// row by row and then deleted branch by branch, with every hanging row checked
// on the file itself.
TEST_F(TreeStore, SaveReloadAndDeleteWithCascades)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    EXPECT_EQ(db->TreeRoot.Get(), root);
    // A name with a quote and an SQL statement in it has to arrive as plain data; the row counts
    // below would fail if Tbl_Cell were dropped.
    CBranch* machine = AddBranch(root, kBranchMachine, QStringLiteral("Pump 'A'; DROP TABLE Tbl_Cell;--"));
    machine->Speed_Hz = 24.5;
    // Stored the other way round: Running 0 becomes Stopped 1 in the row.
    machine->Running = 0;
    auto* band = new BandXml;
    band->guid = QStringLiteral("{band-1}");
    band->name = QStringLiteral("1x");
    machine->Bands->BandVect.Add(band);
    ASSERT_TRUE(machine->SaveToDb());

    std::vector<CBranch*> points;
    std::vector<KindCell*> cells;
    // Two kinds per point, picked by p * 2 + c: P0 has a static and a dynamic cell, P1 a record
    // and an image, P2 again a static and a dynamic one. Cell C21 is therefore cells[5].
    const int kinds[] = {DCK_Wideband, DCK_Spec, DCK_Record, DCK_Img, DCK_Wideband, DCK_Time};
    for (int p = 0; p < 3; ++p) {
        CBranch* point = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("P%1").arg(p));
        ASSERT_TRUE(point->SaveToDb());
        points.push_back(point);
        for (int c = 0; c < 2; ++c) {
            KindCell* cell = AddCell(point, kinds[p * 2 + c], QStringLiteral("C%1%2").arg(p).arg(c));
            ASSERT_TRUE(cell->SaveToDb());
            cells.push_back(cell);
        }
    }
    // One root, one machine and three points make 5; three points with two cells each make 6.
    EXPECT_EQ(raw->Count("Tbl_Tree"), 5);
    EXPECT_EQ(raw->Count("Tbl_Cell"), 6);
    // New ids are those of the rows just inserted.
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = 'P2'")), points[2]->ID);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT ID FROM Tbl_Cell WHERE Name = 'C21'")), cells[5]->ID);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT Parent FROM Tbl_Cell WHERE ID = %1").arg(cells[5]->ID)), points[2]->ID);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT DataType FROM Tbl_Cell WHERE ID = %1").arg(cells[2]->ID)), DCK_Record);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT Stopped FROM Tbl_Tree WHERE ID = %1").arg(machine->ID)), 1);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT Parent FROM Tbl_Tree WHERE ID = %1").arg(root->ID)), 0);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT length(MeasConditions) FROM Tbl_Cell WHERE ID = %1").arg(cells[0]->ID)),
              2052);
    // An unset last-measured time is stored as time value 0 and kept in memory.
    EXPECT_EQ(raw->Real(QStringLiteral("SELECT LastMeasured FROM Tbl_Cell WHERE ID = %1").arg(cells[0]->ID)), 0.0);

    // Saving again updates the same row.
    machine->Name = QStringLiteral("Pump B");
    ASSERT_TRUE(machine->SaveToDb());
    EXPECT_EQ(raw->Count("Tbl_Tree"), 5);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE Name = 'Pump B'")), 1);
    // The quoted name comes back, this time through the update of an existing row.
    machine->Name = QStringLiteral("Pump 'A'; DROP TABLE Tbl_Cell;--");
    ASSERT_TRUE(machine->SaveToDb());

    // Read back as the tree loader gets the rows.
    TreeItemRec* branchRows = nullptr;
    int branchCount = 0;
    // The reader allocates the rows as an array and leaves it to the caller to delete.
    ASSERT_TRUE(db->ReadBranches(branchRows, branchCount, nullptr, 0, 20));
    ASSERT_EQ(branchCount, 5);
    EXPECT_EQ(branchRows[0].ID, root->ID);
    EXPECT_EQ(branchRows[1].Name, machine->Name);
    EXPECT_EQ(branchRows[1].Parent, root->ID);
    EXPECT_EQ(branchRows[1].Speed_Hz, 24.5);
    EXPECT_EQ(branchRows[1].Stopped, 1);
    EXPECT_TRUE(branchRows[1].Bands.contains(QStringLiteral("{band-1}")));
    delete[] branchRows;
    CellItemRec* cellRows = nullptr;
    int cellCount = 0;
    ASSERT_TRUE(db->ReadCells(cellRows, cellCount, nullptr, 40, 60));
    ASSERT_EQ(cellCount, 6);
    // The rows come grouped by Parent, the order that the tree loader's AttachCells works from.
    for (int i = 1; i < cellCount; ++i)
        EXPECT_LE(cellRows[i - 1].Parent, cellRows[i].Parent);
    EXPECT_EQ(cellRows[0].DataType, DCK_Wideband);
    EXPECT_EQ(cellRows[0].Name, QStringLiteral("C00"));
    EXPECT_EQ(cellRows[0].Modified.year, SystemTimeToTimestamp(cells[0]->Modified).year);
    delete[] cellRows;

    // Rows that hang on the items, and the same kinds of rows of a stranger (id 9999).
    const QString trees = QStringLiteral("%1,%2,%3,%4").arg(machine->ID).arg(points[0]->ID).arg(points[1]->ID).arg(points[2]->ID);
    for (int id : {machine->ID, points[0]->ID, points[1]->ID, points[2]->ID, 9999}) {
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Tree_Sensors(TreeId) VALUES(%1)").arg(id)));
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_TreeNotes(TreeId) VALUES(%1)").arg(id)));
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Tree_Bearings(TreeId) VALUES(%1)").arg(id)));
        // In this table CellId holds a branch's ID when IsBranch is 1, because cells and branches
        // number their rows separately.
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_CellBands(CellId, IsBranch) VALUES(%1, 1)").arg(id)));
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_TreeMarks(TreeId) VALUES(%1)").arg(id)));
    }
    for (KindCell* cell : cells) {
        // Each cell gets a row in all four data tables, whatever its family. With the row for 9999
        // that makes 7 per table, so the counts after the deletion show which table was touched
        // and which was left alone.
        const int id = cell->ID;
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Cell_Stats(CellId) VALUES(%1)").arg(id)));
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Cell_Dyns(CellId) VALUES(%1)").arg(id)));
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Records(CellId) VALUES(%1)").arg(id)));
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Cell_Bin(CellId) VALUES(%1)").arg(id)));
    }
    for (const char* table : {"Tbl_Cell_Stats", "Tbl_Cell_Dyns", "Tbl_Records", "Tbl_Cell_Bin"})
        ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO %1(CellId) VALUES(9999)").arg(table)));

    // Copied beforehand, as trees was for the branches: the items leave the tree with the deletion
    // and may not be used after it.
    std::vector<int> cellIds;
    for (KindCell* cell : cells)
        cellIds.push_back(cell->ID);
    // The range 0 to 60 gives each of the three points 20 and each of its two cells 10. P0 thus
    // reports 10 and 20 for its cells and 20 once more for itself, and the same pattern repeats up
    // to 60.
    RecordingInfoWnd progress;
    // The root cannot be deleted this way; the call fails and the branches under it stay for the
    // next step.
    EXPECT_FALSE(db->DeleteTreeItem(root, &progress, 0, 100));
    ASSERT_TRUE(machine->DeleteFromDb(&progress, 0, 60));
    EXPECT_EQ(root->GetChildCount(), 0u);
    // Thirds at the machine, sixths inside each point.
    EXPECT_EQ(progress.texts, QStringList({"10.0%", "20.0%", "20.0%", "30.0%", "40.0%", "40.0%", "50.0%", "60.0%",
                                           "60.0%"}));

    EXPECT_EQ(raw->Count("Tbl_Tree"), 1);
    EXPECT_EQ(raw->Count("Tbl_Cell"), 0);
    EXPECT_EQ(raw->Count("Tbl_Tree_Sensors", "TreeId IN (" + trees + ")"), 0);
    EXPECT_EQ(raw->Count("Tbl_TreeNotes", "TreeId IN (" + trees + ")"), 0);
    EXPECT_EQ(raw->Count("Tbl_Tree_Bearings", "TreeId IN (" + trees + ")"), 0);
    EXPECT_EQ(raw->Count("Tbl_CellBands", "CellId IN (" + trees + ")"), 0);
    EXPECT_EQ(raw->Count("Tbl_TreeMarks", "TreeId IN (" + trees + ")"), 0);
    // The stranger's rows stay.
    EXPECT_EQ(raw->Count("Tbl_TreeMarks"), 1);
    for (const char* table : {"Tbl_Tree_Sensors", "Tbl_TreeNotes", "Tbl_Tree_Bearings", "Tbl_CellBands"})
        EXPECT_EQ(raw->Count(table, QString::fromLatin1(strcmp(table, "Tbl_CellBands") == 0 ? "CellId" : "TreeId") +
                                        " = 9999"),
                  1)
            << table;
    // Each cell's data went from the table of its family only: static cells
    // (two wideband) from Tbl_Cell_Stats, dynamic ones (spectrum, time) from
    // Tbl_Cell_Dyns, the record cell from Tbl_Records, the image cell from Tbl_Cell_Bin.
    EXPECT_EQ(raw->Count("Tbl_Cell_Stats"), 7 - 2);
    // Seven rows less the two of the spectrum and time cells; the other five are those of the
    // cells of other families and of 9999.
    EXPECT_EQ(raw->Count("Tbl_Cell_Dyns"), 7 - 2);
    EXPECT_EQ(raw->Count("Tbl_Records"), 7 - 1);
    EXPECT_EQ(raw->Count("Tbl_Cell_Bin"), 7 - 1);
    EXPECT_EQ(raw->Count("Tbl_Cell_Stats", QStringLiteral("CellId = %1").arg(cellIds[0])), 0);
    EXPECT_EQ(raw->Count("Tbl_Cell_Dyns", QStringLiteral("CellId = %1").arg(cellIds[1])), 0);
    EXPECT_EQ(raw->Count("Tbl_Records", QStringLiteral("CellId = %1").arg(cellIds[2])), 0);
    EXPECT_EQ(raw->Count("Tbl_Cell_Bin", QStringLiteral("CellId = %1").arg(cellIds[3])), 0);
}

// SQLite hands a deleted item's id to the next new item: notes, marks and old
// band rows must go with the item, or the newcomer would inherit them. A delete
// of those rows that fails rolls the whole deletion back.
TEST_F(TreeStore, DeletedItemsTakeTheirNotesMarksAndOldBands)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    CBranch* machine = AddBranch(root, kBranchMachine, QStringLiteral("Fan"));
    ASSERT_TRUE(machine->SaveToDb());
    KindCell* cell = AddCell(machine, DCK_Wideband, QStringLiteral("Vel"));
    ASSERT_TRUE(cell->SaveToDb());
    KindCell* kept = AddCell(machine, DCK_Wideband, QStringLiteral("Kept"));
    ASSERT_TRUE(kept->SaveToDb());
    // The IDs are kept apart from the items, because cell may not be used after DeleteCell while
    // its number is still searched for.
    const int machineId = machine->ID;
    const int cellId = cell->ID;
    const int keptId = kept->ID;

    struct Rows
    {
        QString table;
        QString column; // the item's id
        int isBranch;   // Tbl_CellBands only; -1 for the other tables
    };
    const std::vector<Rows> cellRows = {
        {QStringLiteral("Tbl_CellNotes"), QStringLiteral("CellId"), -1},
        {QStringLiteral("Tbl_GraphMarks"), QStringLiteral("IDDataCell"), -1},
        {QStringLiteral("Tbl_CellBands"), QStringLiteral("CellId"), 0},
    };
    const std::vector<Rows> branchRows = {
        {QStringLiteral("Tbl_TreeNotes"), QStringLiteral("TreeId"), -1},
        {QStringLiteral("Tbl_TreeMarks"), QStringLiteral("TreeId"), -1},
        {QStringLiteral("Tbl_CellBands"), QStringLiteral("CellId"), 1},
    };
    // A negative isBranch leaves the IsBranch column out of the statement. The two-argument arg
    // fills %1 and %2 in one pass, and the calls after it fill the lowest number left.
    auto insert = [&](const std::vector<Rows>& rows, int id) {
        for (const Rows& r : rows) {
            const QString sql = r.isBranch < 0
                ? QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(r.table, r.column).arg(id)
                : QStringLiteral("INSERT INTO %1(%2, IsBranch) VALUES(%3, %4)").arg(r.table, r.column).arg(id).arg(r.isBranch);
            ASSERT_TRUE(raw->Exec(sql)) << sql.toStdString();
        }
    };
    auto count = [&](const Rows& r, int id) {
        QString where = QStringLiteral("%1 = %2").arg(r.column).arg(id);
        if (r.isBranch >= 0)
            where += QStringLiteral(" AND IsBranch = %1").arg(r.isBranch);
        return raw->Count(r.table, where);
    };
    // The cell kept is the neighbour whose rows must survive, and the branch rows filed under
    // cellId further down show that the deletion checks IsBranch as well as the number: (cellId,
    // 0) goes, (cellId, 1) stays.
    insert(cellRows, cellId);
    insert(cellRows, keptId);
    insert(branchRows, machineId);
    // The same ids of the other item class are not touched.
    insert(branchRows, cellId);

    ASSERT_TRUE(db->DeleteCell(cell));
    for (const Rows& r : cellRows) {
        EXPECT_EQ(count(r, cellId), 0) << r.table.toStdString();
        EXPECT_EQ(count(r, keptId), 1) << r.table.toStdString();
    }
    for (const Rows& r : branchRows)
        EXPECT_EQ(count(r, cellId), 1) << r.table.toStdString();

    // A failing delete of the item's rows (the table is gone) rolls back the
    // whole deletion, the rows of the children deleted before it included.
    ASSERT_TRUE(raw->Exec(QStringLiteral("DROP TABLE Tbl_TreeMarks")));
    EXPECT_FALSE(machine->DeleteFromDb(nullptr, 0, 100));
    // The failure must also close the transaction, or later writes would join one that nobody
    // commits.
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(raw->Count("Tbl_Tree", QStringLiteral("ID = %1").arg(machineId)), 1);
    EXPECT_EQ(raw->Count("Tbl_Cell", QStringLiteral("ID = %1").arg(keptId)), 1);
    EXPECT_EQ(count(branchRows[0], machineId), 1);
}

TEST_F(TreeStore, InsertRules)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());

    // db refuses a second root and does not take it over, so the test owns it.
    auto second = std::make_unique<CBranch>(db.get(), nullptr, kBranchPlain);
    EXPECT_FALSE(second->SaveToDb());
    EXPECT_TRUE(sink.Saw(QStringLiteral("Tree already has a root")));
    EXPECT_EQ(second->ID, -1);
    EXPECT_EQ(raw->Count("Tbl_Tree"), 1);

    KindCell orphan(db.get(), nullptr, DCK_Wideband);
    // A cell without a parent is refused before a row is written, and its ID keeps -1, the mark of
    // an item without a row.
    EXPECT_FALSE(db->SaveCellRow(&orphan));
    EXPECT_EQ(orphan.ID, -1);
    EXPECT_EQ(raw->Count("Tbl_Cell"), 0);

    KindCell* cell = AddCell(root, DCK_Manual, QStringLiteral("Manual"));
    // An all-zero time is no date, so saving replaces it in memory as well, and the cell then
    // shows January 2000.
    cell->LastMeasured = SYSTEMTIME{};
    ASSERT_TRUE(cell->SaveToDb());
    EXPECT_EQ(cell->LastMeasured.wYear, 2000);
    EXPECT_EQ(cell->LastMeasured.wMonth, 1);
    const int id = cell->ID;
    cell->DbFlags = 1;
    ASSERT_TRUE(cell->SaveToDb());
    EXPECT_EQ(cell->ID, id);
    EXPECT_EQ(raw->Count("Tbl_Cell"), 1);
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT DbFlags FROM Tbl_Cell WHERE ID = %1").arg(id)), 1);

    // A failed insert leaves the item as it was and says so.
    ASSERT_TRUE(raw->Exec(QStringLiteral("DROP TABLE Tbl_Cell")));
    KindCell* lost = AddCell(root, DCK_Manual, QStringLiteral("Lost"));
    EXPECT_FALSE(lost->SaveToDb());
    EXPECT_EQ(lost->ID, -1);
    EXPECT_TRUE(sink.Saw(QStringLiteral("Failed to insert cell!")));
}

TEST_F(TreeStore, RereadAndModifiedStamps)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    KindCell* cell = AddCell(root, DCK_Wideband, QStringLiteral("Cell"));
    ASSERT_TRUE(cell->SaveToDb());

    SYSTEMTIME set{};
    set.wYear = 2014;
    set.wMonth = 3;
    set.wDay = 7;
    // The day of the week is set but does not survive the storing; it reads back as 0, while the
    // milliseconds are kept.
    set.wDayOfWeek = 5;
    set.wHour = 14;
    set.wMinute = 5;
    set.wSecond = 9;
    set.wMilliseconds = 42;
    ASSERT_TRUE(db->SetCellModified(cell, set));
    SYSTEMTIME got{};
    ASSERT_TRUE(db->GetCellModified(cell, got));
    EXPECT_EQ(got.wYear, 2014);
    EXPECT_EQ(got.wDay, 7);
    EXPECT_EQ(got.wSecond, 9);
    EXPECT_EQ(got.wMilliseconds, 42);
    EXPECT_EQ(got.wDayOfWeek, 0);

    // Changed behind db's back, so ReadCell and RereadTreeItem must fetch the row and copy it into
    // the same objects.
    ASSERT_TRUE(raw->Exec(QStringLiteral("UPDATE Tbl_Cell SET Name = 'Renamed', Interval = 4 WHERE ID = %1").arg(cell->ID)));
    ASSERT_TRUE(db->ReadCell(cell));
    EXPECT_EQ(cell->Name, QStringLiteral("Renamed"));
    EXPECT_EQ(cell->Interval, 4);
    ASSERT_TRUE(raw->Exec(QStringLiteral("UPDATE Tbl_Tree SET Name = 'Site' WHERE ID = %1").arg(root->ID)));
    ASSERT_TRUE(db->RereadTreeItem(root));
    EXPECT_EQ(root->Name, QStringLiteral("Site"));
    DbTimestamp stamp;
    EXPECT_TRUE(db->GetTreeItemModified(root, stamp));
    EXPECT_GE(stamp.year, 2000);

    KindCell ghost(db.get(), root, DCK_Wideband);
    // An ID with no row behind it: both reads have to fail instead of leaving the ghost looking
    // loaded.
    ghost.ID = 4711;
    EXPECT_FALSE(db->ReadCell(&ghost));
    EXPECT_FALSE(db->GetCellModified(&ghost, got));
}

// Stamps in these tests differ in year and second alone, and StampOf returns just that pair; the
// casts fit the int arguments to the narrower members of SYSTEMTIME.
SYSTEMTIME StampAt(int year, int second)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<decltype(t.wYear)>(year);
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 14;
    t.wMinute = 5;
    t.wSecond = static_cast<decltype(t.wSecond)>(second);
    return t;
}

// The year and second of the cell's stamp as this connection reads it.
std::pair<int, int> StampOf(DB_SQLite& db, CDataCell* cell)
{
    SYSTEMTIME got{};
    // A failed read gives a pair that none of the stamps used here can equal.
    if (!db.GetCellModified(cell, got))
        return {-1, -1};
    return {got.wYear, got.wSecond};
}

// Inside a transaction a cell's stamp is written once, before the commit: other
// connections see the last one with the commit, this one sees it at once.
TEST_F(TreeStore, CellStampsOfATransactionReachOthersWithItsCommit)
{
    const auto [a, b] = SavedCellPair();
    // Reads through raw, which sees committed data alone, so an unchanged value here means that
    // the stamp is still held back by db.
    const auto othersSee = [&](CDataCell* cell) {
        return raw->Real(QStringLiteral("SELECT Modified FROM Tbl_Cell WHERE ID = %1").arg(cell->ID));
    };
    const double aBefore = othersSee(a);
    const double bBefore = othersSee(b);

    ASSERT_TRUE(db->BeginTransaction());
    // a is stamped twice with b in between: the later 2016 must win for a without disturbing b,
    // and db itself must answer with the pending values.
    ASSERT_TRUE(db->SetCellModified(a, StampAt(2014, 1)));
    ASSERT_TRUE(db->SetCellModified(b, StampAt(2015, 2)));
    ASSERT_TRUE(db->SetCellModified(a, StampAt(2016, 3)));
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2016, 3));
    EXPECT_EQ(StampOf(*db, b), std::make_pair(2015, 2));
    EXPECT_EQ(othersSee(a), aBefore);
    EXPECT_EQ(othersSee(b), bBefore);
    ASSERT_TRUE(db->CommitTransaction());

    EXPECT_NE(othersSee(a), aBefore);
    EXPECT_NE(othersSee(b), bBefore);
    // Read from the file again: a connection of its own.
    DB_SQLite other(QStringLiteral("plant"), &sink);
    ASSERT_TRUE(other.CSqliteDb::Open(path, -1));
    EXPECT_EQ(StampOf(other, a), std::make_pair(2016, 3));
    EXPECT_EQ(StampOf(other, b), std::make_pair(2015, 2));

    // Outside a transaction the stamp is written at once.
    ASSERT_TRUE(db->SetCellModified(b, StampAt(2017, 4)));
    EXPECT_EQ(StampOf(other, b), std::make_pair(2017, 4));
    other.Close();
}

// Inside a transaction that holds the write lock a stamp read once is known
// until the transaction ends: a statement of this connection on the cell rows,
// and another connection's change after the commit, are still seen.
TEST_F(TreeStore, KnownCellStampsFollowEveryChange)
{
    const auto [a, b] = SavedCellPair();
    ASSERT_TRUE(db->SetCellModified(a, StampAt(2010, 1)));
    ASSERT_TRUE(db->SetCellModified(b, StampAt(2011, 2)));
    // Copies b's stamp to a's row in plain SQL, past SetCellModified, so db returns the new value
    // only if it forgets what it knew about a.
    const QString copyB = QStringLiteral("UPDATE Tbl_Cell SET Modified = (SELECT Modified FROM Tbl_Cell WHERE ID = %1) "
                                         "WHERE ID = %2")
                              .arg(b->ID)
                              .arg(a->ID);

    ASSERT_TRUE(db->BeginTransaction());
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2010, 1));
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2010, 1));
    ASSERT_TRUE(db->Execute(copyB));
    // Still 2010 here would mean that the remembered stamp survived a statement on the cell rows.
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2011, 2));
    ASSERT_TRUE(db->CommitTransaction());

    ASSERT_TRUE(db->BeginTransaction());
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2011, 2));
    ASSERT_TRUE(db->CommitTransaction());
    // No transaction is open, so b's stamp is in the file at once and raw copies 2012, not 2011.
    // What db knew about a ended with the commit, so it must read that change.
    ASSERT_TRUE(db->SetCellModified(b, StampAt(2012, 3)));
    ASSERT_TRUE(raw->Exec(copyB));
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2012, 3));
    ASSERT_TRUE(db->BeginTransaction());
    EXPECT_EQ(StampOf(*db, a), std::make_pair(2012, 3));
    ASSERT_TRUE(db->RollbackTransaction());
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('|').toStdString();
}

TEST_F(TreeStore, CellStampsOfARolledBackTransactionAreNotWrittenLater)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    KindCell* cell = AddCell(root, DCK_Wideband, QStringLiteral("Cell"));
    ASSERT_TRUE(cell->SaveToDb());
    ASSERT_TRUE(db->SetCellModified(cell, StampAt(2013, 5)));

    ASSERT_TRUE(db->BeginTransaction());
    // Held back, not yet written; the rollback must drop it together with the transaction.
    ASSERT_TRUE(db->SetCellModified(cell, StampAt(2014, 6)));
    ASSERT_TRUE(db->RollbackTransaction());
    EXPECT_EQ(StampOf(*db, cell), std::make_pair(2013, 5));
    // A later transaction, with a statement that names the cell table, and its commit.
    ASSERT_TRUE(db->BeginTransaction());
    // A statement that names Tbl_Cell makes db write the stamps it holds. Had the 2014 stamp
    // outlived the rollback, this statement or the commit after it would put it into the row.
    ASSERT_TRUE(db->Execute(QStringLiteral("UPDATE Tbl_Cell SET Interval = 3 WHERE ID = %1").arg(cell->ID)));
    ASSERT_TRUE(db->CommitTransaction());
    EXPECT_EQ(StampOf(*db, cell), std::make_pair(2013, 5));
    EXPECT_EQ(raw->Int(QStringLiteral("SELECT Interval FROM Tbl_Cell WHERE ID = %1").arg(cell->ID)), 3);
}

// A statement that reads or writes the cell rows runs after the kept stamps are
// written, whatever case it spells the table in; a whole row written after a
// stamp keeps its own.
TEST_F(TreeStore, StatementsOnTheCellTableFollowTheKeptStamps)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    KindCell* cell = AddCell(root, DCK_Wideband, QStringLiteral("Cell"));
    ASSERT_TRUE(cell->SaveToDb());
    const std::int32_t id = cell->ID;
    struct Case
    {
        const char* reader;
    };
    // SQLite ignores the case of table names, and one spelling is quoted as well, so spotting the
    // table by an exact match would miss two of the three.
    for (const Case& c : {Case{"SELECT Modified FROM tbl_cell WHERE ID = ?"},
                          Case{"SELECT Modified FROM \"TBL_CELL\" WHERE ID = ?"},
                          Case{"SELECT Modified FROM Tbl_Cell WHERE ID = ?"}}) {
        SCOPED_TRACE(c.reader);
        ASSERT_TRUE(db->BeginTransaction());
        ASSERT_TRUE(db->SetCellModified(cell, StampAt(2014, 7)));
        DbTimestamp stamp;
        ASSERT_TRUE(db->SelectOne(QString::fromLatin1(c.reader), {stamp}, {id}));
        EXPECT_EQ(stamp.year, 2014);
        EXPECT_EQ(stamp.second, 7);
        // Rolled back so that the next spelling starts without the stamp in the row; a committed
        // one would let it pass without being tested.
        ASSERT_TRUE(db->RollbackTransaction());
    }

    // Stamp, then the whole row: the row's own stamp (now) stays.
    ASSERT_TRUE(db->BeginTransaction());
    // If this stamp were held until the commit, it would overwrite the newer time that SaveCellRow
    // writes. The check for 2024 or later takes the machine's clock to be right.
    ASSERT_TRUE(db->SetCellModified(cell, StampAt(2014, 8)));
    ASSERT_TRUE(db->SaveCellRow(cell));
    ASSERT_TRUE(db->CommitTransaction());
    EXPECT_GE(StampOf(*db, cell).first, 2024);
    // The whole row, then a stamp: the stamp stays.
    ASSERT_TRUE(db->BeginTransaction());
    ASSERT_TRUE(db->SaveCellRow(cell));
    ASSERT_TRUE(db->SetCellModified(cell, StampAt(2014, 9)));
    ASSERT_TRUE(db->CommitTransaction());
    EXPECT_EQ(StampOf(*db, cell), std::make_pair(2014, 9));
}

// Older files keep one data table per cell.
TEST_F(TreeStore, PerCellTablesOfTheOlderFormat)
{
    // Set before the first cell is saved, since a cell's table is made along with its row.
    db->Route_Format = 0;
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    KindCell* stat = AddCell(root, DCK_Wideband, QStringLiteral("S"));
    KindCell* dyn = AddCell(root, DCK_Spec, QStringLiteral("D"));
    ASSERT_TRUE(stat->SaveToDb());
    ASSERT_TRUE(dyn->SaveToDb());
    // The names contain the ID, so they can be put together only after saving.
    const QString statTable = QStringLiteral("Tbl_Cell_Stat_%1").arg(stat->ID);
    const QString dynTable = QStringLiteral("Tbl_Cell_Dyn_%1").arg(dyn->ID);
    EXPECT_EQ(db->GetStatTableName(stat), statTable);
    EXPECT_EQ(db->GetDynTableName(dyn), dynTable);
    EXPECT_TRUE(db->TableExists(statTable));
    EXPECT_TRUE(db->TableExists(dynTable));
    EXPECT_FALSE(db->TableExists(QStringLiteral("Tbl_Cell_Dyn_%1").arg(stat->ID)));

    const int statId = stat->ID;
    ASSERT_TRUE(db->DeleteCell(stat));
    EXPECT_FALSE(db->TableExists(statTable));
    EXPECT_EQ(raw->Count("Tbl_Cell", QStringLiteral("ID = %1").arg(statId)), 0);

    // A cell whose table is gone can still be deleted.
    ASSERT_TRUE(raw->Exec("DROP TABLE " + dynTable));
    ASSERT_TRUE(db->DeleteCell(dyn));
    EXPECT_EQ(raw->Count("Tbl_Cell"), 0);
    EXPECT_EQ(root->GetChildCount(), 0u);
}

// Inside a transaction the cells' own tables are made together later; the file
// must end up as if every cell had been made on its own, and a table must be
// there as soon as anything else runs.
TEST_F(TreeStore, CellTablesMadeInOneTransactionMatchCellsMadeOneByOne)
{
    // Two of the kinds occur twice, so a batch has to make several tables of one layout.
    const int kinds[] = {DCK_Wideband, DCK_Spec, DCK_Img, DCK_SpeedProc, DCK_Spec, DCK_Wideband};
    // The reference: the same cells saved one at a time in a second file, with the same format as
    // db.
    const QString otherPath = dir.filePath(QStringLiteral("one-by-one.wqd"));
    DB_SQLite other(QStringLiteral("other"), &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(other, otherPath));
    db->Route_Format = 0;
    other.Route_Format = 0;

    auto makeRoot = [](DB_SQLite& target) {
        auto* root = new CBranch(&target, nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        EXPECT_TRUE(root->SaveToDb());
        return root;
    };
    auto makeCell = [](DB_SQLite& target, CBranch* root, int kind, int n) {
        auto* cell = new KindCell(&target, root, kind);
        cell->Name = QStringLiteral("Cell %1").arg(n);
        // Rising SortIds keep the children in the order they were made, which GetChild(n) below
        // relies on.
        cell->SortId = 1000 * (n + 1);
        root->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb()) << n;
        return cell;
    };

    CBranch* oneByOneRoot = makeRoot(other);
    for (int n = 0; n < int(std::size(kinds)); ++n)
        makeCell(other, oneByOneRoot, kinds[n], n);

    CBranch* root = makeRoot(*db);
    std::vector<KindCell*> batch;
    std::vector<StatValue> values(3);
    for (int v = 0; v < 3; ++v) {
        values[size_t(v)].SetTimeValue(1.0e9 + 3600000.0 * v);
        values[size_t(v)].Value = 2.5 + v;
    }
    {
        CDbTransaction scope(db.get());
        for (int n = 0; n < int(std::size(kinds)); ++n)
            batch.push_back(makeCell(*db, root, kinds[n], n));
        // The first cell's values go in before the transaction ends.
        int count = 3;
        // Storing values needs batch[0]'s own table, so db has to make that table, which it has
        // put off, although the transaction is still open.
        ASSERT_TRUE(db->SaveStatValues(batch[0], values.data(), count, nullptr, 0.0, 100.0));
        // Two more cells after that early creation check that tables put off afterwards are made
        // by the end of the commit as well.
        for (int n = 4; n < 6; ++n)
            batch.push_back(makeCell(*db, root, kinds[n], 10 + n));
        ASSERT_TRUE(scope.Commit());
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();

    dbtest::RawTextFile mine(path);
    dbtest::RawTextFile theirs(otherPath);
    const QString master = QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'");
    for (int n = 0; n < int(std::size(kinds)); ++n) {
        const int id = batch[size_t(n)]->ID;
        const int theirId = static_cast<CDataCell*>(oneByOneRoot->GetChild(unsigned(n)))->ID;
        for (const char* prefix : {"Tbl_Cell_Stat_", "Tbl_Cell_Dyn_"}) {
            const QString table = QString::fromLatin1(prefix);
            // The statement is compared from the first bracket on, since the part before it holds
            // the table name and with it an ID that may differ between the files. A table present
            // in one file and lacking in the other shows up as well.
            const QString a = mine.Text(master.arg(table + QString::number(id)));
            const QString b = theirs.Text(master.arg(table + QString::number(theirId)));
            EXPECT_EQ(a.section(QLatin1Char('('), 1), b.section(QLatin1Char('('), 1)) << n << " " << prefix;
        }
        const QString row = QStringLiteral("SELECT Name||'|'||Parent||'|'||DataType||'|'||SortId||'|'||"
                                           "hex(MeasConditions)||'|'||XmlParams||'|'||DbFlags FROM Tbl_Cell "
                                           "WHERE ID=%1");
        // The first cell's values moved its newest time and data flag.
        if (n != 0) {
            EXPECT_EQ(mine.Text(row.arg(id)), theirs.Text(row.arg(theirId))) << n;
        }
    }
    const QString cellTables =
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name GLOB 'Tbl_Cell_*_[0-9]*'");
    // Makes sure that the comparisons above found tables at all and did not just match empty
    // texts.
    EXPECT_GE(theirs.Int(cellTables), 4);
    EXPECT_EQ(mine.Int(cellTables), theirs.Int(cellTables) + 2) << "the two later cells have tables, too";

    StatValue* read = nullptr;
    int readCount = 0;
    ASSERT_TRUE(db->ReadAllStatValues(batch[0], read, readCount, nullptr, 0.0, 100.0));
    EXPECT_EQ(readCount, 3);
    if (read && readCount == 3) {
        EXPECT_DOUBLE_EQ(read[2].Value, 4.5);
    }
    delete[] read;
    other.FreeTree();
    other.Close();
}

// Cells of a transaction that is rolled back leave neither rows nor tables, and
// the next cell gets its table as before.
TEST_F(TreeStore, RolledBackCellsLeaveNoTables)
{
    db->Route_Format = 0;
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    std::vector<int> ids;
    {
        CDbTransaction scope(db.get());
        for (int kind : {DCK_Wideband, DCK_Spec}) {
            // SaveToDb succeeds and gives an ID although the row is not final; after the rollback
            // the objects remain under root without rows in the file.
            KindCell* cell = AddCell(root, kind, QStringLiteral("Gone"));
            ASSERT_TRUE(cell->SaveToDb());
            ids.push_back(cell->ID);
        }
        // Marks the transaction as failed, so the scope rolls it back when it ends at the next
        // brace.
        db->SetTransactionFailed(true);
    }
    EXPECT_EQ(raw->Count("Tbl_Cell"), 0);
    EXPECT_EQ(raw->Count("sqlite_master", "name GLOB 'Tbl_Cell_Stat_[0-9]*' OR name GLOB 'Tbl_Cell_Dyn_[0-9]*'"), 0);

    KindCell* kept = AddCell(root, DCK_Wideband, QStringLiteral("Kept"));
    // SQLite may give this cell the ID of a vanished one, so leftovers among the tables still to
    // be made could clash with its table or keep it from being made.
    ASSERT_TRUE(kept->SaveToDb());
    EXPECT_TRUE(db->TableExists(QStringLiteral("Tbl_Cell_Stat_%1").arg(kept->ID)));
}

TEST_F(TreeStore, LabelsOfDynamicRecords)
{
    CBranch* root = AddBranch(nullptr, kBranchPlain, QStringLiteral("Plant"));
    ASSERT_TRUE(root->SaveToDb());
    KindCell* cell = AddCell(root, DCK_Spec, QStringLiteral("D"));
    ASSERT_TRUE(cell->SaveToDb());
    // The record is put in by hand with ID 5, so 6 is known to be missing.
    ASSERT_TRUE(raw->Exec(QStringLiteral("INSERT INTO Tbl_Cell_Dyns(ID, CellId) VALUES(5, %1)").arg(cell->ID)));

    Labels labels;
    Label* label = labels.vLabels.AddNew();
    label->value = 1.5;
    // Labels belong to an existing record; saving for a missing one fails and does not create it,
    // as the next check shows.
    EXPECT_FALSE(db->SaveDynRecordLabels(cell, 6, labels));
    EXPECT_FALSE(db->DynRecordExists(cell, 6));
    EXPECT_FALSE(db->DynRecordExists(cell, 0));
    EXPECT_TRUE(db->DynRecordExists(cell, 5));
    Labels untouched;
    untouched.vLabels.AddNew()->value = 7.0;
    // Reading is more lenient than saving: for a missing record it returns true and leaves the
    // caller's list as it was, so one label remains.
    EXPECT_TRUE(db->ReadDynRecordLabels(cell, 6, untouched));
    EXPECT_EQ(untouched.vLabels.GetCount(), 1);

    ASSERT_TRUE(db->SaveDynRecordLabels(cell, 5, labels));
    Labels read;
    ASSERT_TRUE(db->ReadDynRecordLabels(cell, 5, read));
    ASSERT_EQ(read.vLabels.GetCount(), 1);
    EXPECT_EQ(read.vLabels.GetAt(0)->value, 1.5);
}

} // namespace
