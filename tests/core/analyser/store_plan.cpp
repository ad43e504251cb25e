/*
 * Checks the decisions made before analyser measurements are stored, without writing results
 * anywhere. One table fixes which operation and which new cell belong to each measurement type,
 * one test reduces a selection of route items to the nodes to start from, and one pairs the
 * measurements of a place with existing cells. The route items come from the Tree helper, the
 * cells from a plant in a fake database.
 */
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8StorePlan.h"
#include "analyser/k6200/MeasItem.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "support/FakeDb.h"

#include "RouteTestPlant.h"

#include <gtest/gtest.h>

#include <memory>

using routetest::Plant;

namespace {

k6200::MeasItem Definition(uint32_t type, int level, const char* unit = "mm/s", int channel = 0)
{
    k6200::MeasParams params;
    params.SetType(type);
    UnitDesc u;
    // A symbol that is not found leaves the unit of the parameters at its default instead of
    // failing the test.
    if (FindUnitDescBySymbol(QString::fromUtf8(unit), u))
        params.SetUnit(u);
    // Null for parameters without a channel, which are then left as they are.
    if (uint8_t* ch = params.GetChannelPtr())
        *ch = uint8_t(channel);
    k6200::MeasItem item;
    item.SetLevel(uint32_t(level));
    item.SetParams(params);
    return item;
}

// root - machine - place with measurements of the given types.
struct Tree
{
    std::unique_ptr<CZR8RouteItem> root;
    CZR8RouteItem* machine = nullptr;
    CZR8RouteItem* place = nullptr;
    std::vector<CZR8RouteItem*> measurements;

    explicit Tree(std::initializer_list<uint32_t> types)
    {
        // root is the only owner held here. The other members are plain pointers to items handed
        // to their parents by AppendChild, so they must not be used after the Tree is gone.
        root = std::make_unique<CZR8RouteItem>(Definition(1, 0), nullptr, nullptr, kZR8RoleRoot);
        machine = new CZR8RouteItem(Definition(1, 1), root.get(), nullptr, kZR8RoleMachine);
        root->AppendChild(machine);
        place = new CZR8RouteItem(Definition(1, 2), machine, nullptr, kZR8RolePoint);
        machine->AppendChild(place);
        for (uint32_t type : types) {
            // Type 6 gets RPM so that it agrees in unit with the speed cell of the matching test;
            // the other types use mm/s.
            auto* m = new CZR8RouteItem(Definition(type, 3, type == 6 ? "RPM" : "mm/s", 2), place, nullptr,
                                        kZR8RoleMeasurement);
            place->AppendChild(m);
            // Same order as the types given, so measurements[i] belongs to the i-th type.
            measurements.push_back(m);
        }
    }
};

} // namespace

TEST(AnalyserStorePlan, OperationsAndNewCellsPerType)
{
    // The operation for a drop and the one for filling a new cell differ for types 17 and 25: a
    // drop does nothing, while a new cell is filled. Kind 0 means that no cell is made and goes
    // with None in both columns. For type 1 the subtype 1000 changes the kind of the cell but not
    // the operation.
    const struct {
        uint32_t type;
        uint32_t subType;
        ZR8StoreOp drop;
        int newKind;
        ZR8StoreOp fill;
    } rows[] = {
        {1, 0, ZR8StoreOp::Static, DCK_Wideband, ZR8StoreOp::Static},
        {1, 1000, ZR8StoreOp::Static, DCK_Manual, ZR8StoreOp::Static},
        {2, 0, ZR8StoreOp::Time, DCK_Time, ZR8StoreOp::Time},
        {3, 0, ZR8StoreOp::Orbit, DCK_Orbit, ZR8StoreOp::Orbit},
        {4, 0, ZR8StoreOp::Spectrum, DCK_Spec, ZR8StoreOp::Spectrum},
        {5, 0, ZR8StoreOp::None, 0, ZR8StoreOp::None},
        {6, 0, ZR8StoreOp::Speed, DCK_Speed, ZR8StoreOp::Speed},
        {7, 0, ZR8StoreOp::Kryl, DCK_KRYL, ZR8StoreOp::Kryl},
        {8, 0, ZR8StoreOp::None, 0, ZR8StoreOp::None},
        {9, 0, ZR8StoreOp::OrderAnalysis, DCK_Order, ZR8StoreOp::OrderAnalysis},
        {10, 0, ZR8StoreOp::AmplitudePhase, DCK_APS, ZR8StoreOp::AmplitudePhase},
        {11, 0, ZR8StoreOp::None, 0, ZR8StoreOp::None},
        {12, 0, ZR8StoreOp::Static, DCK_EnvWideband, ZR8StoreOp::Static},
        {13, 0, ZR8StoreOp::Spectrum, DCK_EnvSpec, ZR8StoreOp::Spectrum},
        {14, 0, ZR8StoreOp::Time, DCK_EnvTime, ZR8StoreOp::Time},
        {15, 0, ZR8StoreOp::Static, DCK_DC, ZR8StoreOp::Static},
        {16, 0, ZR8StoreOp::CenterLine, DCK_CL, ZR8StoreOp::CenterLine},
        {17, 0, ZR8StoreOp::None, DCK_SMAX, ZR8StoreOp::Static},
        {18, 0, ZR8StoreOp::None, 0, ZR8StoreOp::None},
        {23, 0, ZR8StoreOp::None, 0, ZR8StoreOp::None},
        {24, 0, ZR8StoreOp::PhaseShift, DCK_PhaseShift, ZR8StoreOp::PhaseShift},
        {25, 0, ZR8StoreOp::None, DCK_Record, ZR8StoreOp::Records},
        {26, 0, ZR8StoreOp::None, 0, ZR8StoreOp::None},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ZR8DropStoreOp(row.type), row.drop) << row.type;
        const auto [kind, fill] = ZR8NewCellFor(row.type, row.subType);
        EXPECT_EQ(kind, row.newKind) << row.type << "/" << row.subType;
        EXPECT_EQ(fill, row.fill) << row.type << "/" << row.subType;
    }
    EXPECT_EQ(ZR8NextSortId(1000), 1100);
}

// A node is left out if one of its ancestors is already in the list before it. The ancestor need
// not be the direct parent: with root in front, both measurements go although their place is not
// in the selection. A machine that follows its place does not remove it, so the order of the
// selection matters.
TEST(AnalyserStorePlan, SubtreeStoredOnceFromItsTop)
{
    Tree t({1, 4});
    CZR8RouteItem* a = t.measurements[0];
    CZR8RouteItem* b = t.measurements[1];
    const struct {
        const char* what;
        std::vector<CZR8RouteItem*> nodes;
        std::vector<CZR8RouteItem*> kept;
    } rows[] = {
        {"machine and its place", {t.machine, t.place}, {t.machine}},
        {"place then machine: the machine stays, the place too", {t.place, t.machine}, {t.place, t.machine}},
        {"two measurements", {a, b}, {a, b}},
        {"root and everything", {t.root.get(), t.machine, a, b}, {t.root.get()}},
        {"nothing", {}, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ZR8TopNodes(row.nodes), row.kept) << row.what;
}

TEST(AnalyserStorePlan, PlaceFillsEachCellOnce)
{
    FakeDb db;
    Plant<FakeDb> plant(db);
    Plant<FakeDb>::Sensor(plant.p1, 1, 2, 100);
    // Gives every cell the same channel setting, so that kind and unit are what tells the cells
    // apart.
    auto cell = [&](int kind, const char* unit, int id) {
        CDataCell* c = plant.Cell(plant.p1, kind, "C", id);
        c->SetChannel(1, 0);
        UnitDesc u;
        FindUnitDescBySymbol(QString::fromUtf8(unit), u);
        c->SetUnit(u);
        return c;
    };
    CDataCell* spectrum = cell(DCK_Spec, "mm/s", 20);
    CDataCell* speed = cell(DCK_Speed, "RPM", 21);
    CDataCell* otherSpectrum = cell(DCK_Spec, "mm/s", 22);

    // Two spectra, a speed, a second speed, a type without a cell.
    Tree t({4, 6, 4, 6, 4, 5});
    // Goes through the measurements in order, each taking the first free cell that suits it. Types
    // 4, 6, 4 take cells 20, 21 and 22. The second 6 and the third 4 find their cells taken, and
    // type 5 has no operation to store it, so these three are put aside in the same order.
    const ZR8PlaceMatch match = ZR8MatchPlace(t.place, {spectrum, speed, otherSpectrum});
    ASSERT_EQ(match.filled.size(), 3u);
    EXPECT_EQ(match.filled[0], std::make_pair(t.measurements[0], spectrum));
    EXPECT_EQ(match.filled[1], std::make_pair(t.measurements[1], speed));
    EXPECT_EQ(match.filled[2], std::make_pair(t.measurements[2], otherSpectrum));
    EXPECT_EQ(match.aside, (std::vector<CZR8RouteItem*>{t.measurements[3], t.measurements[4], t.measurements[5]}))
        << "each cell takes one measurement; the rest get new cells";

    // A missing place gives an empty match.
    EXPECT_TRUE(ZR8MatchPlace(nullptr, {spectrum}).filled.empty());
    const ZR8PlaceMatch none = ZR8MatchPlace(t.place, {});
    // Without cells all six are put aside, including type 5, for which no new cell can be made.
    // Whoever creates cells from this list has to expect such items.
    EXPECT_EQ(none.aside.size(), t.measurements.size());
}
