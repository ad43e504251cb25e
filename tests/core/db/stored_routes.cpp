/*
 * Checks that a route, an ordered list of cell ids, survives saving and loading through a real
 * database file, and that its in-memory list operations keep their rules. SetUp stores a small
 * tree; the tests build routes from its cells, store them with SaveRoute, and call Reopen where
 * the loaded result matters. Reopen destroys the database object that the cells and routes were
 * made for, so ids and guids needed afterwards are copied into locals first. A route that is never
 * saved stays with the test, which holds it in a unique_ptr.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A plant of one machine with a measuring point of three cells and a cell
// straight under the machine, on a real file.
class StoredRoutes : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: path and sink, used from here on, come from it.
        dbtest::DbFolderTest::SetUp();
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->TreeRoot);
        CBranch* root = db->TreeRoot.Get();
        machine = new CBranch(db.get(), root, kBranchMachine);
        machine->Name = QStringLiteral("Pump");
        root->AddChild(machine);
        // Each node is linked to its parent and saved before its own children are made, so a
        // parent is stored ahead of what hangs under it.
        ASSERT_TRUE(machine->SaveToDb());
        point = new CBranch(db.get(), machine, kBranchMeasPoint1D);
        point->Name = QStringLiteral("DE");
        machine->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        for (int i = 0; i < 3; ++i)
            cells.push_back(NewCell(point, i));
        // Its parent is the machine, so no measuring point lies above it; CellListOperations
        // depends on that.
        loose = NewCell(machine, 9);
    }
    void TearDown() override
    {
        // The database object goes before the base fixture tears down, so it no longer holds the
        // file by then.
        db.reset();
        dbtest::DbFolderTest::TearDown();
    }
    CDataCell* NewCell(CBranch* parent, int n)
    {
        CDataCell* cell = CreateDataCell(DCK_Wideband, db.get(), parent);
        cell->Name = QStringLiteral("cell %1").arg(n);
        parent->AddChild(cell);
        // EXPECT and not ASSERT: a fatal gtest assertion can only stand in a function returning
        // void.
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }
    // Leaves db null and hands the newly loaded database to the caller. The old object is
    // destroyed before the file is opened again, so what the new one knows comes from the file.
    // The fixture's branch and cell pointers are not to be used after this call.
    std::unique_ptr<DB_SQLite> Reopen()
    {
        db.reset();
        return dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
    }

    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    std::vector<CDataCell*> cells;
    CDataCell* loose = nullptr;
};

TEST_F(StoredRoutes, LoadingDropsCellsNoLongerInTheTreeAndRewritesTheRow)
{
    CRoute* route = CRoute::CreateNew(QStringLiteral("Morning"), db.get());
    EXPECT_EQ(route->ID, -1);
    // Lower-case hex with hyphens, no braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))
                    .match(route->GetGuid())
                    .hasMatch())
        << route->GetGuid().toStdString();
    // The cell to be deleted sits in the middle: ids of cells 0, 2, 1 must load as 0, 1, which
    // shows that the gap closes and the order stays.
    for (CDataCell* cell : {cells[0], cells[2], cells[1]})
        ASSERT_TRUE(route->AddCell(cell));
    ASSERT_TRUE(db->SaveRoute(route));
    const QString guid = route->GetGuid();
    const int32_t kept0 = cells[0]->ID, gone = cells[2]->ID, kept1 = cells[1]->ID;
    // The test does not save the route again after this, so dropping the id is left to the
    // loading.
    ASSERT_TRUE(point->RemoveChild(cells[2]));
    ASSERT_TRUE(db->DeleteCell(cells[2]));

    auto reopened = Reopen();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->Routes.size(), 1u);
    CRoute* loaded = reopened->Routes[0].Get();
    EXPECT_EQ(loaded->CellIds, (std::vector<int32_t>{kept0, kept1}));
    const std::vector<CDataCell*> resolved = loaded->GetCells();
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0]->ID, kept0);
    EXPECT_EQ(resolved[1]->ID, kept1);
    EXPECT_EQ(loaded->GetGuid(), guid);
    EXPECT_NE(gone, kept0);
    // The file lost the id as well: count 2 and exactly two little-endian ids.
    const QStringList row =
        dbtest::Query(path, QStringLiteral("SELECT CellCount, length(CellList), Guid FROM Tbl_Routes"));
    // The columns are joined by bars: 2 cells, 2 * 4 = 8 bytes, and the guid from before.
    EXPECT_EQ(row, QStringList{QStringLiteral("2|8|%1").arg(guid)});
}

TEST_F(StoredRoutes, RenamedRouteIsStoredUnderItsNewNameAndKeepsItsGuid)
{
    CRoute* route = CRoute::CreateNew(QStringLiteral("Old"), db.get());
    ASSERT_TRUE(route->AddCell(cells[1]));
    ASSERT_TRUE(db->SaveRoute(route));
    const QString guid = route->GetGuid();
    route->SetName(QStringLiteral("New name"));
    // The route has its ID from the first save, so this one updates its row and the list stays at
    // one entry.
    ASSERT_TRUE(db->SaveRoute(route));
    EXPECT_EQ(db->Routes.size(), 1u);
    EXPECT_EQ(route->GetIndex(), 0);

    auto reopened = Reopen();
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->Routes.size(), 1u);
    EXPECT_EQ(reopened->Routes[0]->GetName(), QStringLiteral("New name"));
    EXPECT_EQ(reopened->Routes[0]->GetGuid(), guid);
    EXPECT_EQ(reopened->Routes[0]->GetCells().size(), 1u);
    EXPECT_TRUE(sink.texts.isEmpty());
}

TEST_F(StoredRoutes, CellListOperations)
{
    // Never saved, so the unique_ptr is its only owner; it is gone before TearDown destroys the
    // database it points to.
    std::unique_ptr<CRoute> route(CRoute::CreateNew(QStringLiteral("R"), db.get()));
    EXPECT_FALSE(route->HasCellUnder(point));
    ASSERT_TRUE(route->AddCell(cells[1]));
    ASSERT_TRUE(route->AddCell(loose));
    // A cell already listed and a null pointer are both refused, and the list checked below is
    // unchanged by either.
    EXPECT_FALSE(route->AddCell(cells[1]));
    EXPECT_FALSE(route->AddCell(nullptr));
    EXPECT_EQ(route->GetCells(), (std::vector<CDataCell*>{cells[1], loose}));
    EXPECT_TRUE(route->ContainsCell(loose));
    EXPECT_FALSE(route->ContainsCell(cells[0]));
    EXPECT_TRUE(route->HasCellUnder(point));
    // The machine is no measuring point: the loose cell has none above it.
    EXPECT_FALSE(route->HasCellUnder(machine));
    EXPECT_FALSE(route->RemoveCell(cells[0]));
    EXPECT_TRUE(route->RemoveCell(cells[1]));
    // With cells[1] gone only the loose cell is left, so the point has no cell in the route any
    // more.
    EXPECT_FALSE(route->HasCellUnder(point));
    EXPECT_EQ(route->GetCells(), std::vector<CDataCell*>{loose});
}

// A row holds 32,768 ids: the route refuses the next cell with a message and
// stays as it was.
TEST_F(StoredRoutes, FullRouteRefusesAnotherCell)
{
    std::unique_ptr<CRoute> route(CRoute::CreateNew(QStringLiteral("Full"), db.get()));
    // Filled directly, since AddCell refuses a repeated cell. This makes 32767 entries, leaving
    // room for one, and the id is meant to differ from those of the cells added next.
    route->CellIds.assign(CRoute::kMaxCells - 1, 1000000);
    QString problem;
    ASSERT_TRUE(route->AddCell(cells[0], &problem));
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_TRUE(route->IsFull());
    EXPECT_FALSE(route->AddCell(cells[1], &problem));
    EXPECT_EQ(problem, QStringLiteral("A route holds at most 32768 cells"));
    EXPECT_EQ(route->CellIds.size(), size_t(CRoute::kMaxCells));
    EXPECT_EQ(route->CellIds.back(), cells[0]->ID);
}

} // namespace
