/*
 * Tests the rules that link cells of the tree with measurements of the collector, in both
 * directions: cells dropped into a route, and one measurement dropped onto a cell. Each test
 * builds a small tree and its own collector, calls the free K8100 functions with them and checks
 * the links and names they leave behind. Asking whether a measurement fits a cell has an effect of
 * its own, as it gives the measurement the cell's name.
 */
#include "route_collector/K8100ContentRules.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlainDb : public I_Db
{
public:
    PlainDb() : I_Db(QStringLiteral("Plant"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Plain"); }
    QString GetConnectionText() const override { return QString(); }
};

// Root / machine "Pump" / point "DE" with a velocity RMS cell and a
// temperature cell, ids set as a loaded tree has them.
struct Plant
{
    Plant()
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        root->ID = 1;
        // Parents come first, since each item is built with a pointer to the one above it;
        // VelocityCell also needs point to be set.
        machine = Add(new CBranch(&db, root.get(), kBranchMachine), root.get(), "Pump", 2);
        point = Add(new CBranch(&db, machine, kBranchMeasPoint1D), machine, "DE", 3);
        vel = VelocityCell("Vel 1", 10);
        temp = Add(CreateDataCell(DCK_DC, &db, point), point, "Bearing temp", 11);
        temp->SetUnit(UnitDesc(UR_Celsius, UP_None));
    }
    // Returns the type it was given, so callers get a CBranch or CDataCell back without a cast.
    template <class T>
    T* Add(T* item, I_DB_TreeItem* parent, const char* name, int id)
    {
        item->Name = QString::fromLatin1(name);
        item->ID = id;
        parent->AddChild(item);
        return item;
    }
    // Velocity in mm/s with limits of 10 and 1000 and one detection type. Two cells made here
    // differ in name and id alone, which is why the second counts as the same measurement in a
    // route.
    CDataCell* VelocityCell(const char* name, int id)
    {
        CDataCell* cell = Add(CreateDataCell(DCK_Wideband, &db, point), point, name, id);
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        cell->SetFmin(10.0f);
        cell->SetBandFmax(1000.0f);
        cell->SetDetectType(1);
        return cell;
    }
    // Declared before root, so it outlives the branches, which were built with its address.
    PlainDb db;
    std::unique_ptr<CBranch> root;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell* vel = nullptr;
    CDataCell* temp = nullptr;
};

} // namespace

TEST(K8100Content, TreeCellsGoOnlyIntoRoutes)
{
    Plant plant;
    CK8100Instrument collector;
    CK8100Route route(&collector, QStringLiteral("R"));
    // Set before the drop, so that the check further down can show it unchanged.
    route.SetStatus(4);
    CK8100Analyser analyser(&collector, QStringLiteral("Off"));
    const std::vector<CDataCell*> cells{plant.vel, plant.temp};

    struct Case
    {
        const char* what;
        CInstrumentProject* project;
        std::vector<CDataCell*> cells;
        bool accepted;
    };
    const Case cases[] = {
        {"route", &route, cells, true},
        {"analyser project", &analyser, cells, false},
        {"no cells", &route, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K8100CanAcceptTreeCells(c.project, c.cells), c.accepted) << c.what;

    // The drop checks the project itself, so a caller that didn't ask first gets an empty result
    // and no links.
    EXPECT_TRUE(K8100DropTreeCells(&analyser, cells).empty());
    const std::vector<CK8100Meas*> added = K8100DropTreeCells(&route, cells);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(route.GetStatus(), 4); // a drop leaves the status
    ASSERT_EQ(route.Machines.size(), 1u);
    EXPECT_EQ(route.Machines[0]->LinkedBranchId, plant.machine->ID);
    EXPECT_EQ(route.Machines[0]->Name, QStringLiteral("Pump"));
    // The route's machine and point come from the branches above the cells. Points are keyed by
    // the branch id, here 3 for DE.
    ASSERT_EQ(route.Machines[0]->Points.count(plant.point->ID), 1u);
    // The results stand in the order of the cells passed in.
    EXPECT_EQ(added[0]->LinkedCellId, plant.vel->ID);
    EXPECT_EQ(added[0]->GetName(), QStringLiteral("Vel 1"));
    EXPECT_EQ(added[1]->LinkedCellId, plant.temp->ID);
    // The key is the hash of the name PlainDb gives its base class; the cast makes both sides
    // unsigned.
    EXPECT_EQ(uint32_t(added[0]->DbKey), HashText(QStringLiteral("Plant")));

    // A second cell of the same measurement takes the link over.
    CDataCell* second = plant.VelocityCell("Vel 2", 12);
    const std::vector<CK8100Meas*> again = K8100DropTreeCells(&route, {second});
    ASSERT_EQ(again.size(), 1u);
    // The same object comes back and its link moves from cell 10 to cell 12, so the route doesn't
    // grow.
    EXPECT_EQ(again[0], added[0]);
    EXPECT_EQ(added[0]->LinkedCellId, 12);

    // Rows: machine, point, the two measurements, none with values (grey).
    const std::vector<K8100ContentRow> rows = K8100ContentRows(&route);
    // Three cells were dropped, but Vel 2 reused a measurement, which leaves four rows and not
    // five.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].level, 0);
    EXPECT_EQ(rows[1].level, 1);
    EXPECT_EQ(rows[1].text, QStringLiteral("DE"));
    EXPECT_EQ(rows[2].level, 2);
    EXPECT_TRUE(rows[2].grey);
}

TEST(K8100Content, CellsOfAStoppedMachineOrKeptOutStayOut)
{
    Plant plant;
    CK8100Instrument collector;
    CK8100Route route(&collector, QStringLiteral("R"));
    // The value 2 keeps this one cell out, although its machine is running.
    plant.temp->ToRoute = 2;
    EXPECT_EQ(K8100DropTreeCells(&route, {plant.temp}).size(), 0u);
    // The velocity cell itself isn't changed: the state of the machine two levels above it is
    // enough to refuse it.
    plant.machine->Running = 0;
    EXPECT_EQ(K8100DropTreeCells(&route, {plant.vel}).size(), 0u);
    EXPECT_TRUE(route.Machines.empty()); // nothing left behind
}

TEST(K8100Content, OneMeasurementDropsOntoAMatchingCell)
{
    Plant plant;
    CK8100Instrument collector;
    CK8100Analyser analyser(&collector, QStringLiteral("Off"));
    CK8100MeasPoint* point = analyser.Machine.GetOrCreatePoint(0);
    // Type 0x01 gives the measurement that fits the velocity cell, while 0x04 below gives one of
    // another kind. The cast relies on this being a static measurement, which AddStaticValue
    // needs.
    auto* vel = static_cast<CK8100StatMeas*>(point->FindMeas(true, 0, 0, 0x01, 0));
    ASSERT_TRUE(vel);
    FILETIME t{};
    vel->AddStaticValue(t, 1.0);
    auto* temp = point->FindMeas(true, 0, 0, 0x04, 0);
    ASSERT_TRUE(temp);

    struct Case
    {
        const char* what;
        std::vector<I_TreeItem*> selected;
        CDataCell* cell;
        bool allowed;
    };
    // Each refused row breaks one condition: the kind of quantity, the number of items selected,
    // or the type of the item.
    const Case cases[] = {
        {"matching cell", {vel}, plant.vel, true},
        {"another kind", {vel}, plant.temp, false},
        {"two selected", {vel, temp}, plant.vel, false},
        {"a point", {point}, plant.vel, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K8100CanDropOnCell(c.selected, c.cell), c.allowed) << c.what;
    // The test ran the matching: the measurement took the cell's name.
    EXPECT_EQ(vel->GetName(), QStringLiteral("Vel 1"));
    // The drop refuses two items by itself and doesn't rely on the caller having asked
    // K8100CanDropOnCell.
    EXPECT_FALSE(K8100DropOnCell({vel, temp}, &plant.db, plant.vel));
}
