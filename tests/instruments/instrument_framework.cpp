/*
 * Checks the instrument base classes on small plant trees: which cells a route is offered, which
 * parameters a created route carries and how plant items are numbered. RecordingRoute notes what
 * AddTreeItems hands to it, and Model lets the base's CreateRoute produce such a route. Each test
 * builds its own objects, so the tests can run in any order.
 */
#include "instruments/Instrument.h"
#include "model/DataCellFactory.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the cells it is offered.
class RecordingRoute : public CInstrumentRoute
{
public:
    RecordingRoute() : CInstrumentRoute(nullptr, QStringLiteral("R")) {}
    // Accepts every cell and moves the position on by one, so offered holds the cells in the order
    // of the calls.
    bool CreateInstrumentItem(CDataCell* cell, int* position) override
    {
        offered.push_back(cell);
        ++*position;
        return true;
    }
    void OnItemsAdded() override { ++added; }
    std::vector<CDataCell*> offered;
    int added = 0;
};

// Supplies the route object; the parameters are left to CreateRoute in the base.
class Model : public CInstrument
{
public:
    CInstrumentRoute* NewRoute(const QString&) override { return new RecordingRoute; }
};

} // namespace

TEST(InstrumentFramework, TreeItemsGiveTheirCellsOnceInTreeOrder)
{
    // Declared before the root, so the database outlives the tree that points to it.
    FakeDb db;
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
    // This cell is missing from the expected lists below: with ToRoute at 2 it is not offered.
    off->ToRoute = 2;
    machine->AddChild(off);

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
    // For {b, machine}, b comes first as an item of its own; the machine then adds only a, as b is
    // already taken. The status is 1 once a cell was added, which is also how often OnItemsAdded
    // must have run.
    for (const auto& row : rows) {
        RecordingRoute route;
        route.AddTreeItems(row.items);
        EXPECT_EQ(route.offered, row.offered) << row.what;
        EXPECT_EQ(route.GetStatus(), row.status) << row.what;
        EXPECT_EQ(route.added, row.status) << row.what;
    }
}

TEST(InstrumentFramework, CreatedRouteCarriesItsParameters)
{
    Model model;
    // 2 and 1 are the reverse of a new route's 1 and 2, so defaults left in place would be
    // noticed.
    std::unique_ptr<CInstrumentRoute> route(model.CreateRoute(QStringLiteral("R"), 2, 1));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->ExpireMode, 2);
    EXPECT_EQ(route->ReferenceMode, 1);
    CInstrument base;
    // The base class makes no route, and CreateRoute has to pass the null on.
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
    // Each level down multiplies by ten and adds its sort id, leaving out the given root: 4 below
    // the point, 7 * 10 + 4 = 74 below the machine, 3 * 100 + 74 = 374 below the root.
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
    // The full result, 22000000000, wraps to 525163520. The expected value is computed unsigned
    // because signed overflow is undefined.
    EXPECT_EQ(cell->GetNestedIndex(machine), int32_t(uint32_t(2000000000u) * 10u + 2000000000u));
}
