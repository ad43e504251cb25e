/*
 * Builds measuring routes from the cells of a planted tree and checks the nodes, numbers, messages
 * and lookup maps that come out. AddCellToRoute makes the missing ancestors of a cell (root,
 * machine, place) and hands out item numbers in sequence, so the expected numbers follow from the
 * order of the Add calls. BranchNodes, CellNodes and GroupNodes point into the same tree, and the
 * checks compare them with the nodes reachable from the root. Some tests start instead from a tree
 * put together by hand, or drive removal and the cached HasData answer.
 */
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "db/DbRegistry.h"
#include "support/FakeDb.h"

#include "RouteTestPlant.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using routetest::Plant;

namespace {

// Members are declared in the order they depend on each other: the plant takes the database, the
// route comes from the instrument. Destruction runs backwards, so the route's nodes go before the
// tree cells they link to.
struct Route
{
    Route() : plant(db), route(static_cast<CZR8InstrumentRoute*>(instrument.NewRoute(QStringLiteral("Round"))))
    {
        Plant<FakeDb>::Sensor(plant.p1, 1, 0, 100);
    }
    // Keeps the result in added, which the next call overwrites, so a test checks it before adding
    // again. The node starts as null and is expected to be null still after a refusal.
    CZR8RouteItem* Add(CDataCell* cell)
    {
        CZR8RouteItem* node = nullptr;
        added = route->AddCellToRoute(cell, node);
        return node;
    }
    // The id becomes the node's tree item id and its key in CellNodes; the sort id becomes its
    // position code, which orders siblings.
    CDataCell* Wideband(I_DB_TreeItem* parent, const char* name, int id, int sortId = 1)
    {
        return plant.Cell(parent, DCK_Wideband, name, id, sortId);
    }

    FakeDb db;
    Plant<FakeDb> plant;
    CZR8ProInstrument instrument;
    std::unique_ptr<CZR8InstrumentRoute> route;
    bool added = false;
};

// Every node of the tree, and whether each map entry names one of them.
void Collect(CZR8RouteItem* node, std::set<const CZR8RouteItem*>& nodes)
{
    nodes.insert(node);
    for (CZR8RouteItem* child : node->Children())
        Collect(child, nodes);
}

// Compares addresses without following them, so an entry for a deleted node is reported and not
// read. Without a root the set stays empty, and an entry left in one of the maps then fails.
void ExpectMapsInTree(const CZR8InstrumentRoute& route)
{
    std::set<const CZR8RouteItem*> nodes;
    if (route.GetRootItem())
        Collect(route.GetRootItem(), nodes);
    for (const auto& [id, node] : route.BranchNodes)
        EXPECT_TRUE(nodes.count(node)) << "branch " << id;
    for (const auto& [id, node] : route.CellNodes)
        EXPECT_TRUE(nodes.count(node)) << "cell " << id;
    for (const auto& [key, node] : route.GroupNodes)
        EXPECT_TRUE(nodes.count(node)) << "group " << key.second;
}

} // namespace

// Velocity is added first and takes 3, after root 0, machine 1 and place 2. The second cell finds
// these nodes in place and takes just the next number, 4.
TEST(RouteBuilding, TwoCellsOfOnePointGiveRootMachinePlaceAndTwoMeasurements)
{
    Route t;
    CDataCell* a = t.Wideband(t.plant.p1, "Velocity", 20, 2);
    CDataCell* b = t.Wideband(t.plant.p1, "Acceleration", 21, 1);
    CZR8RouteItem* na = t.Add(a);
    ASSERT_TRUE(t.added) << t.route->BuildMessages().join("|").toStdString();
    CZR8RouteItem* nb = t.Add(b);
    ASSERT_TRUE(t.added);
    ASSERT_TRUE(na && nb);

    CZR8RouteItem* root = t.route->GetRootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1u);
    CZR8RouteItem* machine = root->GetChild(0);
    ASSERT_EQ(machine->GetChildCount(), 1u);
    CZR8RouteItem* place = machine->GetChild(0);
    const int32_t hash = GetDbNameHash(&t.db);
    // The root has the number 0 and also names 0 as its parent, just like the machine below it, so
    // the level has to tell them apart. Tree ids and position codes come from the database.
    const struct {
        CZR8RouteItem* node;
        uint32_t number;
        int32_t parent;
        int level;
        int role;
        const char* name;
        int32_t treeId;
        int32_t position;
        I_DB_TreeItem* linked;
    } rows[] = {
        {root, 0, 0, 0, kZR8RoleRoot, "Round", 0, 0, t.plant.root.get()},
        {machine, 1, 0, 1, kZR8RoleMachine, "Pump", 2, 1, t.plant.pump},
        {place, 2, 1, 2, kZR8RolePoint, "P1", 3, 2, t.plant.p1},
        {na, 3, 2, 3, kZR8RoleMeasurement, "Velocity", 20, 2, a},
        {nb, 4, 2, 3, kZR8RoleMeasurement, "Acceleration", 21, 1, b},
    };
    for (const auto& row : rows) {
        const k6200::MeasItem& def = row.node->Definition();
        EXPECT_EQ(def.GetItemNumber(), row.number) << row.name;
        EXPECT_EQ(def.GetParentNumber(), row.parent) << row.name;
        EXPECT_EQ(int(def.GetLevel()), row.level) << row.name;
        EXPECT_EQ(row.node->GetLevel(), row.level) << row.name;
        EXPECT_EQ(row.node->GetRole(), row.role) << row.name;
        EXPECT_EQ(row.node->GetName(), QString(row.name));
        EXPECT_EQ(def.GetTreeItemId(), row.treeId) << row.name;
        EXPECT_EQ(def.GetPositionCode(), row.position) << row.name;
        EXPECT_EQ(def.GetDbId(), hash) << row.name;
        EXPECT_EQ(def.GetRecordSize(), 1504u) << row.name;
        EXPECT_EQ(row.node->LinkedItem, row.linked) << row.name;
    }
    // Children in order of position code: the acceleration (sort id 1) first.
    EXPECT_EQ(place->GetChild(0), nb);
    EXPECT_EQ(place->GetChild(1), na);
    EXPECT_EQ(na->Definition().GetSetup().U8(4), 1);
    EXPECT_EQ(t.route->NextItemNumber, 5);
    EXPECT_TRUE(root->IsExpanded());
    EXPECT_TRUE(t.route->BuildMessages().isEmpty());
}

// A duplicate is refused silently. The other refusals add one message each, and the one for the
// speed-processing cell is empty, so the number of messages is checked as well as the text.
TEST(RouteBuilding, RefusedCellsAndTheirMessages)
{
    Route t;
    CDataCell* onRoute = t.Wideband(t.plant.p1, "Velocity", 20);
    t.Add(onRoute);
    ASSERT_TRUE(t.added);
    const struct {
        const char* what;
        CDataCell* cell;
        const char* message; // null: no message
    } rows[] = {
        {"a cell already on the route", onRoute, nullptr},
        {"no machine above", t.Wideband(t.plant.loose, "Spare", 30), "Site\\Store\\Spare - machine not found"},
        {"a stopped machine", t.Wideband(t.plant.fanPoint, "Bearing", 31),
         "Site\\Fan\\F1\\Bearing - Site\\Fan - machine not running"},
        {"a kind the analyser does not measure", t.plant.Cell(t.plant.p1, DCK_SpeedProc, "Process", 32), ""},
    };
    for (const auto& row : rows) {
        const qsizetype before = t.route->BuildMessages().size();
        CZR8RouteItem* node = t.Add(row.cell);
        EXPECT_FALSE(t.added) << row.what;
        EXPECT_EQ(node, nullptr) << row.what;
        const QStringList& messages = t.route->BuildMessages();
        if (!row.message) {
            EXPECT_EQ(messages.size(), before) << row.what;
        } else {
            ASSERT_EQ(messages.size(), before + 1) << row.what;
            EXPECT_EQ(messages.last(), QString(row.message)) << row.what;
        }
    }
    // The refused speed-processing cell took an item number; nothing was rolled back.
    EXPECT_EQ(t.route->NextItemNumber, 5);
    // Root, Pump, P1 and Velocity hold 0 to 3, and 4 stays a gap, so NextItemNumber is no count of
    // the nodes.
    EXPECT_EQ(t.route->CellNodes.size(), 1u);
    ExpectMapsInTree(*t.route);
}

// Where a cell hangs decides its place. Temperature directly under the pump and Pressure in a
// folder both go to PROC. Axial and Radial, on two points, share the place G and carry the point's
// name in front, as in Q1/Axial.
TEST(RouteBuilding, CellsWithoutPointShareTheProcessPlaceAndGroupsTheirPlace)
{
    Route t;
    Plant<FakeDb>::Sensor(t.plant.q1, 1, 0, 100);
    Plant<FakeDb>::Sensor(t.plant.q2, 1, 0, 100);
    CZR8RouteItem* point = t.Add(t.Wideband(t.plant.p1, "Velocity", 20));
    CZR8RouteItem* direct = t.Add(t.Wideband(t.plant.pump, "Temperature", 21, 9));
    ASSERT_TRUE(t.added) << t.route->BuildMessages().join("|").toStdString();
    CZR8RouteItem* nested = t.Add(t.Wideband(t.plant.folder, "Pressure", 22, 3));
    ASSERT_TRUE(t.added);
    CZR8RouteItem* inQ1 = t.Add(t.Wideband(t.plant.q1, "Axial", 23));
    ASSERT_TRUE(t.added);
    CZR8RouteItem* inQ2 = t.Add(t.Wideband(t.plant.q2, "Radial", 24));
    ASSERT_TRUE(t.added);

    CZR8RouteItem* machine = t.route->GetRootItem()->GetChild(0);
    ASSERT_EQ(machine->GetChildCount(), 3u);
    // Order of position code: the group place (-1000), "PROC" (-1), then P1.
    const struct {
        const char* name;
        int role;
        // The shared places have negative codes, which sort them before the points, and the tree
        // id 0, since they stand for no single point.
        int32_t position;
        int32_t treeId;
        std::vector<CZR8RouteItem*> children;
        std::vector<const char*> childNames;
    } rows[] = {
        {"G", kZR8RolePointGroup, -1000, 0, {inQ1, inQ2}, {"Q1/Axial", "Q2/Radial"}},
        {"PROC", kZR8RoleProcess, -1, 0, {nested, direct}, {"Pressure", "Temperature"}},
        {"P1", kZR8RolePoint, 2, 3, {point}, {"Velocity"}},
    };
    // Children are compared by index, so their order counts: Pressure with sort id 3 must precede
    // Temperature with 9, although it was added later.
    for (unsigned i = 0; i < 3; ++i) {
        const auto& row = rows[i];
        CZR8RouteItem* place = machine->GetChild(i);
        EXPECT_EQ(place->GetName(), QString(row.name));
        EXPECT_EQ(place->GetRole(), row.role) << row.name;
        EXPECT_EQ(place->GetSortId(), row.position) << row.name;
        EXPECT_EQ(place->Definition().GetTreeItemId(), row.treeId) << row.name;
        ASSERT_EQ(place->GetChildCount(), row.children.size()) << row.name;
        for (unsigned c = 0; c < row.children.size(); ++c) {
            EXPECT_EQ(place->GetChild(c), row.children[c]) << row.name;
            EXPECT_EQ(place->GetChild(c)->GetName(), QString(row.childNames[c])) << row.name;
        }
    }
    // A cell without point is numbered by its own sort id.
    EXPECT_EQ(direct->GetSortId(), 9);
    EXPECT_EQ(t.route->GroupNodes.size(), 1u);
    // The group is registered, its points are not.
    EXPECT_FALSE(t.route->BranchNodes.count(t.plant.q1->ID));
    ExpectMapsInTree(*t.route);
}

// The third argument of Sensor is the row of the place where the factor turns up again: placement
// 4 fills row 1 with 50, placement 5 row 2 with 25, placement 6 row 3 with 10. Row 0 is filled by
// none of them and keeps its default.
TEST(RouteBuilding, PlacesTakeTheSensorsOfTheirPoint)
{
    Route t;
    Plant<FakeDb>::Sensor(t.plant.p3, 4, 1, 50);
    Plant<FakeDb>::Sensor(t.plant.p3, 6, 3, 10);
    // Placement 5 has no sensor on the point: the one above (the machine) applies.
    Plant<FakeDb>::Sensor(t.plant.pump, 5, 2, 25);
    t.plant.p3->Sensors.GetPos(5)->SensorId = 0;
    CDataCell* cell = t.plant.Cell(t.plant.p3, DCK_Wideband, "X", 40);
    cell->SetChannel(4, 0); // the sensor in placement 4
    t.Add(cell);
    ASSERT_TRUE(t.added) << t.route->BuildMessages().join("|").toStdString();
    const k6200::MeasPlace defaults;
    const k6200::MeasPlace place = t.route->BranchNodes.at(t.plant.p3->ID)->Definition().GetPlace();
    const struct {
        int row;
        float k; // 0: the default row
    } rows[] = {{0, 0}, {1, 50}, {2, 25}, {3, 10}};
    for (const auto& row : rows) {
        const int s = k6200::MeasPlace::SensorOffset(row.row);
        if (row.k == 0)
            EXPECT_EQ(place.F32(s + 9), defaults.F32(s + 9)) << row.row;
        else
            EXPECT_EQ(place.F32(s + 9), row.k) << row.row;
    }
}

// Removing the place of P1 takes its two measurements along, and their map entries must go too. A
// leftover entry for cell 20 would make the later Add refuse the cell as already on the route.
TEST(RouteBuilding, RemovedAndClearedNodesLeaveNoMapEntries)
{
    Route t;
    CDataCell* a = t.Wideband(t.plant.p1, "Velocity", 20);
    CDataCell* b = t.Wideband(t.plant.p1, "Acceleration", 21);
    t.Add(a);
    t.Add(b);
    t.Add(t.Wideband(t.plant.pump, "Temperature", 22));
    CZR8RouteItem* place = t.route->BranchNodes.at(t.plant.p1->ID);
    EXPECT_TRUE(t.route->RemoveRouteItem(place));
    EXPECT_FALSE(t.route->BranchNodes.count(t.plant.p1->ID));
    EXPECT_FALSE(t.route->CellNodes.count(20));
    EXPECT_FALSE(t.route->CellNodes.count(21));
    EXPECT_TRUE(t.route->CellNodes.count(22));
    ExpectMapsInTree(*t.route);
    // The cell can go on the route again, under a new place.
    t.Add(a);
    EXPECT_TRUE(t.added);
    ExpectMapsInTree(*t.route);

    // The root has no parent: emptied, not deleted.
    CZR8RouteItem* root = t.route->GetRootItem();
    // The call reports success for the root as well, yet the root stays at the same address, so
    // pointers to it remain valid. ClearItemTree below is what drops it.
    EXPECT_TRUE(t.route->RemoveRouteItem(root));
    EXPECT_EQ(t.route->GetRootItem(), root);
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_TRUE(t.route->CellNodes.empty());

    t.Add(b);
    t.route->ClearItemTree();
    EXPECT_EQ(t.route->GetRootItem(), nullptr);
    EXPECT_TRUE(t.route->BranchNodes.empty() && t.route->CellNodes.empty() && t.route->GroupNodes.empty());
}

// Nodes made this way have no role, so ContinueFromTree has to work out the lookup maps and the
// next number from the definitions. It must run before the first Add; otherwise Velocity would not
// be known as present and new cells could get numbers already in use.
TEST(RouteBuilding, ReadRouteExtendedByTwoCells)
{
    Route t;
    // The tree as a route folder gives it back: role 0, numbers from the file.
    auto node = [&](CZR8RouteItem* parent, uint32_t number, int level, int32_t treeId, int32_t code,
                    const char* name) {
        k6200::MeasItem def;
        def.SetItemNumber(number);
        def.SetParentNumber(parent ? int32_t(parent->GetItemNumber()) : -1);
        def.SetTreeItemId(treeId);
        def.SetPositionCode(code);
        def.SetName(QString::fromLatin1(name));
        def.InitLevel(uint32_t(level));
        auto* n = new CZR8RouteItem(def, parent, t.route.get(), kZR8RoleNone);
        if (parent)
            parent->AppendChild(n);
        return n;
    };
    CZR8RouteItem* root = node(nullptr, 0, 0, 0, 0, "Round");
    CZR8RouteItem* machine = node(root, 1, 1, 2, 1, "Pump");
    CZR8RouteItem* proc = node(machine, 2, 2, 0, -1, "PROC");
    CZR8RouteItem* p1 = node(machine, 3, 2, 3, 2, "P1");
    // The numbers are out of order: Velocity has 7, the node made last has 4. Going on from the
    // highest gives 8, whereas counting the six nodes would give 6 and collide with 7 one cell
    // later.
    node(p1, 7, 3, 20, 1, "Velocity");
    node(proc, 4, 3, 22, 9, "Temperature");
    t.route->SetRootItem(root);
    t.route->SetStatus(4);
    t.route->ContinueFromTree();
    EXPECT_EQ(t.route->NextItemNumber, 8);

    // One cell of the read point and one directly under the read machine.
    CZR8RouteItem* again = t.Add(t.Wideband(t.plant.p1, "Velocity", 20));
    EXPECT_FALSE(t.added);
    EXPECT_EQ(again, nullptr);
    CZR8RouteItem* first = t.Add(t.Wideband(t.plant.p1, "Envelope", 25, 2));
    ASSERT_TRUE(t.added) << t.route->BuildMessages().join("|").toStdString();
    // Flow lies in a folder below the pump and so belongs to PROC, which the read tree holds
    // without role or tree id.
    CZR8RouteItem* second = t.Add(t.Wideband(t.plant.folder, "Flow", 26, 4));
    ASSERT_TRUE(t.added);
    EXPECT_EQ(first->GetParent(), p1);
    EXPECT_EQ(second->GetParent(), proc);
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(machine->GetChildCount(), 2u);
    std::set<const CZR8RouteItem*> nodes;
    Collect(root, nodes);
    std::set<uint32_t> numbers;
    for (const CZR8RouteItem* n : nodes)
        EXPECT_TRUE(numbers.insert(n->GetItemNumber()).second) << n->GetItemNumber();
    // The refused duplicate used up no number, so the first new cell gets 8.
    EXPECT_EQ(first->GetItemNumber(), 8u);
    EXPECT_EQ(second->GetItemNumber(), 9u);
    EXPECT_EQ(first->Definition().GetParentNumber(), 3);
    ExpectMapsInTree(*t.route);
}

// HasData of a branch asks its children and remembers the answer if it is true; a false one is
// worked out again. In the flags, 1 means state known and 2 measured, so 1 is no data and 3 is
// data.
TEST(RouteBuilding, DataAnswerIsCachedOnceKnown)
{
    Route t;
    auto measured = [&](CZR8RouteItem* parent, uint32_t number, uint8_t flags) {
        k6200::MeasItem def;
        def.SetItemNumber(number);
        def.InitLevel(3);
        k6200::MeasSetup setup = def.GetSetup();
        setup.SetU8(k6200::MeasSetup::kState + 4, flags);
        def.SetSetup(setup);
        auto* n = new CZR8RouteItem(def, parent, t.route.get(), kZR8RoleNone);
        parent->AddChild(n);
        return n;
    };
    k6200::MeasItem level;
    level.InitLevel(1);
    auto* machine = new CZR8RouteItem(level, nullptr, t.route.get(), kZR8RoleNone);
    t.route->SetRootItem(machine);
    level.InitLevel(2);
    auto* place = new CZR8RouteItem(level, machine, t.route.get(), kZR8RoleNone);
    machine->AddChild(place);
    // With status 1 the flags would be ignored, as the end of the test shows, so another status is
    // set before asking.
    t.route->SetStatus(5);

    CZR8RouteItem* none = measured(place, 1, 1); // state known, no data
    EXPECT_FALSE(machine->HasData());
    CZR8RouteItem* some = measured(place, 2, 3);
    // Not cached while false: the new measurement counts at once.
    EXPECT_TRUE(machine->HasData());
    // Cached once true, also when the measurement leaves.
    place->RemoveChild(some);
    EXPECT_TRUE(machine->HasData());
    // A child added to the place clears only the place's cache.
    measured(place, 4, 1);
    EXPECT_TRUE(machine->HasData());
    // One added to the machine clears its own.
    level.InitLevel(2);
    machine->AddChild(new CZR8RouteItem(level, machine, t.route.get(), kZR8RoleNone));
    // The place had lost its cached answer when measurement 4 was added, so the machine now finds
    // no data below it. Had the place kept its answer, the machine would be true again.
    EXPECT_FALSE(machine->HasData());
    EXPECT_FALSE(none->HasData());

    // A route made on the desktop has nothing measured, whatever its flags say.
    t.route->SetStatus(1);
    CZR8RouteItem* fresh = measured(place, 3, 3);
    EXPECT_FALSE(fresh->HasData());
}

// BranchNodes is keyed by database id, while item numbers are a count of their own, so equal
// values must not be mixed up. If the root were taken for branch 2, the place of P1 would hang
// directly under it and Pump would be missing.
TEST(RouteBuilding, RootIsNotTakenForTheBranchOfItsNumber)
{
    Route t;
    // Numbering that goes on from an earlier tree gives the root the number 2,
    // the database id of the machine.
    t.route->NextItemNumber = 2;
    CZR8RouteItem* node = t.Add(t.Wideband(t.plant.p1, "Velocity", 20));
    ASSERT_TRUE(t.added);
    CZR8RouteItem* root = t.route->GetRootItem();
    EXPECT_EQ(root->GetItemNumber(), 2u);
    ASSERT_EQ(root->GetChildCount(), 1u);
    CZR8RouteItem* machine = root->GetChild(0);
    EXPECT_EQ(machine->GetName(), QStringLiteral("Pump"));
    EXPECT_EQ(t.route->BranchNodes.at(t.plant.pump->ID), machine);
    EXPECT_EQ(node->GetParent()->GetParent(), machine);
}
