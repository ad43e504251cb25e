/*
 * Checks the route and instrument classes with in-memory plants on a FakeDb. Most tests build a
 * small tree, feed it to a recording route as tree items, a stored route or a single cell, and
 * then compare the cells offered, in order, with the route's status. The others check plain
 * results: nested indexes, joined messages, record sums, the walk to ancestors and the hand-over
 * from a project to its content window.
 */
#include "instruments/Instrument.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "common/TimeValue.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

namespace {

// Records the cells it is offered.
class RecordingRoute : public CInstrumentRoute
{
public:
    RecordingRoute() : CInstrumentRoute(nullptr, QStringLiteral("R")) {}
    bool CreateInstrumentItem(CDataCell* cell, int* position) override
    {
        // Only the pointer is kept, so the plant must outlive the comparison with this list.
        offered.push_back(cell);
        // Each accepted cell takes one position, and returning true reports it as added.
        ++*position;
        return true;
    }
    // Counted so that the tests can tell one closing call for a whole batch from one call per cell
    // or none.
    void OnItemsAdded() override { ++added; }
    std::vector<CDataCell*> offered;
    int added = 0;
};

// A plain CInstrument returns null from CreateRoute, as the parameter test shows; supplying
// NewRoute is what makes a route come back.
class Model : public CInstrument
{
public:
    CInstrumentRoute* NewRoute(const QString&) override { return new RecordingRoute; }
};

} // namespace

TEST(InstrumentFramework, TreeItemsGiveTheirCellsOnceInTreeOrder)
{
    FakeDb db;
    // Declared after db, so the tree is destroyed before the database it points to.
    CBranch root(&db, nullptr, kBranchPlain);
    auto* machine = new CBranch(&db, &root, kBranchMachine);
    root.AddChild(machine);
    auto* empty = new CBranch(&db, &root, kBranchPlain);
    empty->SortId = 5;
    root.AddChild(empty);
    CDataCell* a = CreateDataCell(DCK_Wideband, &db, machine);
    machine->AddChild(a);
    CDataCell* b = CreateDataCell(DCK_Spec, &db, machine);
    machine->AddChild(b);
    CDataCell* off = CreateDataCell(DCK_Wideband, &db, machine);
    // With ToRoute at 2 the cell is skipped when its machine is added, so no expected list
    // contains it.
    off->ToRoute = 2;
    machine->AddChild(off);

    // In the second row b comes first because it is listed first; the machine then contributes
    // only a, since b was already offered.
    const struct {
        const char* what;
        std::vector<I_DB_TreeItem*> items;
        std::vector<CDataCell*> offered;
        int status;
    } rows[] = {
        {"a branch without cells", {empty}, {}, 0},
        {"a cell and its machine", {b, machine}, {b, a}, 1},
        {"nothing", {}, {}, 0},
    };
    for (const auto& row : rows) {
        RecordingRoute route;
        route.AddTreeItems(row.items);
        EXPECT_EQ(route.offered, row.offered) << row.what;
        EXPECT_EQ(route.GetStatus(), row.status) << row.what;
        // The status doubles as the expected number of closing calls: 1 once a cell was offered, 0
        // when none was.
        EXPECT_EQ(route.added, row.status) << row.what;
    }
}

TEST(InstrumentFramework, CreatedRouteCarriesItsParameters)
{
    Model model;
    // The arguments 2 and 1 are the reverse of the defaults 1 and 2 checked at the end, so a
    // parameter that was not carried over would show.
    std::unique_ptr<CInstrumentRoute> route(model.CreateRoute(QStringLiteral("R"), 2, 1));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->ExpireMode, 2);
    EXPECT_EQ(route->ReferenceMode, 1);
    CInstrument base;
    EXPECT_EQ(base.CreateRoute(QStringLiteral("R"), 1, 2), nullptr);
    RecordingRoute fresh;
    EXPECT_EQ(fresh.ExpireMode, 1);
    EXPECT_EQ(fresh.ReferenceMode, 2);
}

TEST(InstrumentFramework, NestedIndexOfPlantItems)
{
    FakeDb db;
    CBranch root(&db, nullptr, kBranchPlain);
    auto* machine = new CBranch(&db, &root, kBranchMachine);
    machine->SortId = 3;
    root.AddChild(machine);
    auto* point = new CBranch(&db, machine, kBranchMeasPoint1D);
    point->SortId = 7;
    machine->AddChild(point);
    CDataCell* cell = CreateDataCell(DCK_Wideband, &db, point);
    cell->SortId = 4;
    point->AddChild(cell);
    // Sort ids are joined as decimal digits below the given item, which itself does not count:
    // under the machine, point 7 and cell 4 give 7 * 10 + 4 = 74; under the root, machine 3 makes
    // it 374.
    const struct {
        const I_TreeItem* item;
        const I_TreeItem* root;
        int32_t index;
    } rows[] = {
        {cell, point, 4},
        {cell, machine, 74},
        {cell, &root, 374},
        // Not under the given item: numbered up to the top (the root's sort id 0).
        {cell, nullptr, 374},
        {&root, nullptr, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.item->GetNestedIndex(row.root), row.index);
    // Deep trees wrap as 32-bit numbers.
    cell->SortId = 2000000000;
    point->SortId = 2000000000;
    // The expected value is computed unsigned because signed overflow is undefined: 22000000000
    // modulo 2^32 leaves 525163520.
    EXPECT_EQ(cell->GetNestedIndex(machine), int32_t(uint32_t(2000000000u) * 10u + 2000000000u));
}

namespace {

// A plant of one machine with cells a, b, c, owned by the fake database.
struct SmallPlant
{
    SmallPlant()
    {
        root = new CBranch(&db, nullptr, kBranchPlain);
        db.TreeRoot.Reset(root);
        machine = new CBranch(&db, root, kBranchMachine);
        root->AddChild(machine);
        for (int i = 0; i < 3; ++i) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, &db, machine);
            // The ids become 10, 11 and 12, so cells[i] has id 10 + i, which the stored-route rows
            // rely on.
            cell->ID = 10 + i;
            cell->SortId = i + 1;
            machine->AddChild(cell);
            cells.push_back(cell);
        }
    }
    // The ids need not belong to existing cells. The route is built on the address of db, so it
    // must not outlive the plant.
    CRoute StoredRoute(const std::vector<int32_t>& ids)
    {
        RouteRow row;
        row.ID = 4;
        row.Name = QStringLiteral("stored");
        row.CellList = ids;
        row.CellCount = int32_t(ids.size());
        return CRoute(&db, row);
    }
    FakeDb db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    std::vector<CDataCell*> cells;
};

// Being both a QObject and a CStoreableContent lets it be set as a content window and still
// receive the store call.
class StoringWindow : public QObject, public CStoreableContent
{
public:
    int StoreIntoTree(QObject* tree, CBranch* branch, bool all) override
    {
        seenTree = tree;
        seenBranch = branch;
        seenAll = all;
        // An arbitrary non-zero count, so the test can tell a passed-on result from the 0 given
        // without a usable window.
        return 7;
    }
    QObject* seenTree = nullptr;
    CBranch* seenBranch = nullptr;
    bool seenAll = false;
};

} // namespace

TEST(InstrumentFramework, StoredRouteGivesItsCellsInRouteOrder)
{
    SmallPlant plant;
    const struct {
        const char* what;
        std::vector<int32_t> ids;
        std::vector<CDataCell*> offered;
    } rows[] = {
        {"route order, not tree order", {12, 10}, {plant.cells[2], plant.cells[0]}},
        {"an id without a cell is left out", {11, 99}, {plant.cells[1]}},
        {"no cells still marks the route built", {}, {}},
    };
    for (const auto& row : rows) {
        const CRoute stored = plant.StoredRoute(row.ids);
        RecordingRoute route;
        route.AddStoredRoute(stored);
        EXPECT_EQ(route.offered, row.offered) << row.what;
        // Unlike AddTreeItems with nothing to add, an empty stored route still ends with status 1
        // and one closing call.
        EXPECT_EQ(route.GetStatus(), 1) << row.what;
        EXPECT_EQ(route.added, 1) << row.what;
    }
}

TEST(InstrumentFramework, CellFilterOfRouteSettingAndExpireMode)
{
    SmallPlant plant;
    CDataCell* cell = plant.cells[0];
    const TimeValue now = GetNowTimeValue();
    // One day in milliseconds, the unit in which time values are subtracted below.
    constexpr double kDay = 86400000.0;
    // Interval types 1, 2 and 3 count days, weeks and months. One week is not over after 6 days,
    // while a month of 30 days is over after 31. Expire mode 1 ignores the interval, but ToRoute 2
    // excludes the cell even then.
    const struct {
        const char* what;
        int toRoute, expireMode, intervalType, interval;
        double measuredDaysAgo;
        bool offered;
    } rows[] = {
        {"off", 2, 1, 1, 0, 0.0, false},
        {"all cells", 1, 1, 1, 5, 0.0, true},
        {"interval 0 is always due", 1, 2, 1, 0, 0.0, true},
        {"measured a day ago, due every 5 days", 1, 2, 1, 5, 1.0, false},
        {"measured 6 days ago, due every 5 days", 1, 2, 1, 5, 6.0, true},
        {"weeks", 1, 2, 2, 1, 6.0, false},
        {"months of 30 days", 1, 2, 3, 1, 31.0, true},
        {"any other mode acts as due-only", 1, 7, 1, 5, 1.0, false},
        {"unknown interval unit is never due", 1, 2, 9, 1, 400.0, false},
    };
    for (const auto& row : rows) {
        cell->ToRoute = row.toRoute;
        cell->IntervalType = row.intervalType;
        cell->Interval = row.interval;
        cell->LastMeasured = TimeValueToSystemTime(now - row.measuredDaysAgo * kDay);
        // A new route for each row keeps a cell offered earlier from being taken for a duplicate.
        RecordingRoute route;
        route.ExpireMode = row.expireMode;
        int position = 0;
        EXPECT_EQ(route.AddTreeItem(cell, &position), row.offered) << row.what;
        EXPECT_EQ(route.offered.size(), row.offered ? 1u : 0u) << row.what;
    }
}

TEST(InstrumentFramework, MessagesAreJoinedWithSemicolonsAndCut)
{
    CInstrument model;
    EXPECT_EQ(model.JoinMessages(), QString());
    model.AddMessage(QStringLiteral("cell %s has no unit"), {QStringLiteral("A")});
    model.AddMessage(QStringLiteral("%d skipped"), {3});
    // Every message ends with a semicolon, the last one included.
    EXPECT_EQ(model.JoinMessages(), QStringLiteral("cell A has no unit;3 skipped;"));
    model.ClearMessages();
    model.AddMessage(QString(600, QLatin1Char('x')));
    // The limit applies to the joined text: 600 characters and their semicolon are cut to 512.
    EXPECT_EQ(model.JoinMessages().size(), 512);
}

TEST(InstrumentFramework, RecordSumOfCollectorRecords)
{
    unsigned char record[32] = {};
    EXPECT_TRUE(CheckRecordSum(record));
    // Byte 31 holds the sum of the 31 bytes before it, so raising any one of them alone must break
    // the match.
    for (int i = 0; i < 31; ++i) {
        record[i] = 1;
        EXPECT_FALSE(CheckRecordSum(record)) << i;
        // Put back to 0 so that the next pass again differs in a single byte.
        record[i] = 0;
    }
    // The sum wraps at 256.
    record[0] = 200;
    record[1] = 100;
    // 200 + 100 = 300, and 300 - 256 = 44.
    record[31] = 44;
    EXPECT_TRUE(CheckRecordSum(record));
}

TEST(InstrumentFramework, IsUnderWalksFromTheParent)
{
    SmallPlant plant;
    CDataCell* cell = plant.cells[0];
    EXPECT_TRUE(cell->IsUnder(plant.machine));
    EXPECT_TRUE(cell->IsUnder(plant.root));
    // The walk starts at the parent, so an item is not under itself.
    EXPECT_FALSE(cell->IsUnder(cell));
    EXPECT_FALSE(cell->IsUnder(plant.cells[1]));
    EXPECT_FALSE(plant.root->IsUnder(plant.machine));
    // A null ancestor stands for the top, and every item counts as under it.
    EXPECT_TRUE(cell->IsUnder(nullptr));
}

TEST(InstrumentFramework, ProjectStoresThroughItsContentWindow)
{
    SmallPlant plant;
    CInstrumentProject project(nullptr, QStringLiteral("P"));
    QObject tree;
    EXPECT_EQ(project.StoreIntoTree(&tree, plant.machine), 0);
    project.SetContentWindow(new QObject);
    // A window that is not a CStoreableContent gives 0, just like no window at all.
    EXPECT_EQ(project.StoreIntoTree(&tree, plant.machine), 0);
    auto* window = new StoringWindow;
    project.SetContentWindow(window);
    EXPECT_EQ(project.StoreIntoTree(&tree, plant.machine), 7);
    EXPECT_EQ(window->seenTree, &tree);
    EXPECT_EQ(window->seenBranch, plant.machine);
    // The project was called without this argument; the member starts as false, so true can only
    // have come from the call.
    EXPECT_TRUE(window->seenAll);
}
