// Quantities, units and band users of the graphs.
#include "graph/GraphUnits.h"

#include "graph/Cursors.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/LimitsPack.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The caller owns the returned cell. If the factory gives back null, the unit is skipped and null
// is passed on, so callers must check before use.
std::unique_ptr<CDataCell> MakeCell(FakeDb& db, int kind, const UnitDesc& unit, I_DB_TreeItem* parent = nullptr)
{
    std::unique_ptr<CDataCell> cell(CreateDataCell(kind, &db, parent));
    if (cell)
        cell->SetUnit(unit);
    return cell;
}

// Any of the three vibration units offers the same list, 4, 3, 2, whichever one the cell holds and
// whatever its prefix. Volt and ampere offer only one quantity each, and Celsius leaves the list
// empty.
TEST(FillCellQuantityList, FollowsTheQuantityOfTheCellsUnit)
{
    struct Case
    {
        UnitDesc unit;
        std::vector<int> quantities;
    };
    const Case cases[] = {
        {{UR_MeterPerSec, UP_Milli}, {4, 3, 2}},
        {{UR_G, UP_None}, {4, 3, 2}},
        {{UR_Meter, UP_Micro}, {4, 3, 2}},
        {{UR_Volt, UP_None}, {6}},
        {{UR_Ampere, UP_Milli}, {13}},
        {{UR_Celsius, UP_None}, {}},
    };
    FakeDb db;
    for (const Case& c : cases)
    {
        auto cell = MakeCell(db, DCK_Wideband, c.unit);
        ASSERT_TRUE(cell);
        std::vector<QuantityListEntry> list;
        FillCellQuantityList(cell.get(), list);
        std::vector<int> got;
        for (const auto& entry : list)
            got.push_back(entry.quantity);
        EXPECT_EQ(got, c.quantities) << c.unit.row;
        // Only the vibration lists have three entries. Checking the first and last text ties the
        // order of the names to the order of the codes.
        if (!list.empty() && list.size() == 3)
        {
            EXPECT_EQ(list[0].text, QStringLiteral("Acceleration"));
            EXPECT_EQ(list[2].text, QStringLiteral("Displacement"));
        }
    }
    std::vector<QuantityListEntry> list;
    // A null cell is accepted and adds no entries.
    FillCellQuantityList(nullptr, list);
    EXPECT_TRUE(list.empty());
}

TEST(FilterUnitsByQuantity, KeepsTheQuantityInTheUsersSystem)
{
    // The display units are shared by the whole process, so the test keeps a copy and puts it back
    // at the end. Otherwise later tests would run with the last case's system.
    const UserDisplayUnits saved = GetUserDisplayUnits();
    struct Case
    {
        int system;
        int quantity;
        std::vector<UnitDesc> units;
    };
    const Case cases[] = {
        {US_Metric, UQ_Velocity, {{UR_MeterPerSec, UP_Milli}}},
        {US_Imperial, UQ_Velocity, {{UR_InchPerSec, UP_None}}},
        {US_Both, UQ_Velocity, {{UR_MeterPerSec, UP_Milli}, {UR_InchPerSec, UP_None}}},
        // g belongs to both systems.
        {US_Imperial, UQ_Acceleration, {{UR_G, UP_None}}},
        {US_Metric, UQ_Angle, {}},
    };
    for (const Case& c : cases)
    {
        UserDisplayUnits units = saved;
        units.UnitsSystem = c.system;
        SetUserDisplayUnits(units);
        std::vector<UnitDesc> list{{UR_Volt, UP_None}}; // replaced, not appended to
        FilterUnitsByQuantity(c.quantity, list);
        // Stops on a wrong size, because the loop below indexes the expected units by the
        // positions of the result.
        ASSERT_EQ(list.size(), c.units.size()) << c.system << " " << c.quantity;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(list[i].IsEqual(c.units[i])) << c.system << " " << c.quantity << " " << i;
    }
    SetUserDisplayUnits(saved);
}

// Quantities with a user setting return that setting. Mass and angle have none and return the
// empty unit.
TEST(GetDefaultUnit, GivesTheUsersUnitOrNone)
{
    const UserDisplayUnits saved = GetUserDisplayUnits();
    UserDisplayUnits units = saved;
    units.Velocity = {UR_InchPerSec, UP_None};
    units.Speed = {UR_Hz, UP_None};
    SetUserDisplayUnits(units);
    struct Case
    {
        int quantity;
        UnitDesc unit;
    };
    const Case cases[] = {{UQ_Velocity, {UR_InchPerSec, UP_None}}, {UQ_Frequency, {UR_Hz, UP_None}},
                          {UQ_Temperature, units.Temperature}, {UQ_Current, units.Current},
                          {UQ_Mass, EmptyUnitDesc()}, {UQ_Angle, EmptyUnitDesc()}};
    for (const Case& c : cases)
        EXPECT_TRUE(GetDefaultUnit(c.quantity).IsEqual(c.unit)) << c.quantity;
    // An unknown quantity still returns a filled-in unit, with its size set, row 0 and no prefix.
    const UnitDesc none = GetDefaultUnit(99);
    EXPECT_EQ(none.size, 36);
    EXPECT_EQ(none.row, 0);
    EXPECT_EQ(none.prefix, UP_None);
    SetUserDisplayUnits(saved);
}

// Codes 2, 3 and 4 need the exact unit without a prefix. Anything else falls back to 1, the code
// for hertz: RPM with a kilo prefix gives 1 and not 2, and so does RPS.
TEST(GetFreqUnitType, MapsTheUsersFrequencyUnit)
{
    const UserDisplayUnits saved = GetUserDisplayUnits();
    struct Case
    {
        UnitDesc unit;
        int code;
    };
    const Case cases[] = {{{UR_Hz, UP_None}, 1}, {{UR_RPM, UP_None}, 2}, {{UR_CPS, UP_None}, 3},
                          {{UR_CPM, UP_None}, 4}, {{UR_Hz, UP_Kilo}, 1}, {{UR_RPM, UP_Kilo}, 1},
                          {{UR_RPS, UP_None}, 1}};
    for (const Case& c : cases)
    {
        UserDisplayUnits units = saved;
        units.Frequency = c.unit;
        SetUserDisplayUnits(units);
        EXPECT_EQ(GetFreqUnitType(), c.code) << c.unit.row << " " << c.unit.prefix;
    }
    SetUserDisplayUnits(saved);
}

// The span is taken as milliseconds: 20 gives 1000 / 20 = 50 Hz, and 50 x 60 = 3000 RPM. The sign
// is kept, so a cursor dragged backwards gives -50. A zero span or a target that isn't a frequency
// returns false.
TEST(PeriodToFrequency, TurnsTheSpanIntoAFrequency)
{
    struct Case
    {
        double span;
        UnitDesc target;
        bool ok;
        double value;
    };
    const Case cases[] = {{20.0, {UR_Hz, UP_None}, true, 50.0},     {20.0, {UR_RPM, UP_None}, true, 3000.0},
                          {-20.0, {UR_Hz, UP_None}, true, -50.0},   {0.0, {UR_Hz, UP_None}, false, 0.0},
                          {20.0, {UR_Volt, UP_None}, false, 0.0}};
    for (const Case& c : cases)
    {
        CCursorDynamic cursor;
        cursor.m_span = c.span;
        double value = 0.0;
        EXPECT_EQ(PeriodToFrequency(&cursor, value, c.target), c.ok) << c.span;
        EXPECT_NEAR(value, c.value, 1e-9) << c.span;
    }
    double value = 0.0;
    EXPECT_FALSE(PeriodToFrequency(nullptr, value, UnitDesc(UR_Hz, UP_None)));
}

// Reads the item's bands, appends one and stores the list again, so the bands that GetBands
// returned are kept. The list takes ownership of the new band.
void AddBand(I_DB_TreeItem& item, const QString& guid, int unit)
{
    BandList bands;
    item.GetBands(bands, true);
    auto band = std::make_unique<BandXml>();
    band->guid = guid;
    band->unit = unit;
    bands.push_back(std::move(band));
    item.SetBands(bands);
}

TEST(TreeItemBands, OwnAndInheritedBandsCount)
{
    // Declared before the tree so that it outlives the root, which holds a pointer to it.
    FakeDb db;
    CBranch root(&db, nullptr, 1);
    auto* machine = new CBranch(&db, &root, 2);
    root.AddChild(machine);
    CDataCell* spectrum = CreateDataCell(DCK_Spec, &db, machine);
    machine->AddChild(spectrum);
    CDataCell* wideband = CreateDataCell(DCK_Wideband, &db, machine);
    machine->AddChild(wideband);

    EXPECT_FALSE(spectrum->HasBands());
    EXPECT_FALSE(spectrum->HasOrderBands());
    // Bands are inherited downwards only: the spectrum below the machine now has bands, the root
    // above it doesn't. The steps build on each other, so their order matters.
    AddBand(*machine, QStringLiteral("hz"), 1);
    EXPECT_TRUE(spectrum->HasBands());
    EXPECT_TRUE(machine->HasBands());
    EXPECT_FALSE(root.HasBands());
    EXPECT_FALSE(spectrum->HasOrderBands());
    // Unit 5 marks an order band, while the inherited one with unit 1 doesn't count as such.
    AddBand(*spectrum, QStringLiteral("ord"), 5);
    EXPECT_TRUE(spectrum->HasOrderBands());
    // Orders only count on spectrum cells.
    AddBand(*wideband, QStringLiteral("ord2"), 5);
    EXPECT_FALSE(wideband->HasOrderBands());
    // The machine's own band has unit 1, and the order bands of its children aren't counted
    // upwards.
    EXPECT_FALSE(machine->HasOrderBands());
}

// Builds Plant, Pump and three spectrum cells. A and C have a limits pack that names band "b", B
// has one that names another band.
TEST(IsBandInUse, ReportsEveryCellWhosePacksUseTheBand)
{
    FakeDb db;
    CBranch root(&db, nullptr, 1);
    root.Name = QStringLiteral("Plant");
    auto* machine = new CBranch(&db, &root, 2);
    machine->Name = QStringLiteral("Pump");
    root.AddChild(machine);
    const char* names[] = {"A", "B", "C"};
    std::vector<CDataCell*> cells;
    for (const char* name : names)
    {
        CDataCell* cell = CreateDataCell(DCK_Spec, &db, machine);
        cell->Name = QString::fromLatin1(name);
        cell->Limits = std::make_unique<LimPackVect>();
        machine->AddChild(cell);
        cells.push_back(cell);
    }
    cells[0]->Limits->limVect.AddNew()->bandGuid = QStringLiteral("b");
    LimitsPack* ignored = cells[2]->Limits->limVect.AddNew();
    ignored->bandGuid = QStringLiteral("b");
    ignored->ignore = 1; // ignored packs still use the band
    cells[1]->Limits->limVect.AddNew()->bandGuid = QStringLiteral("other");

    QString report;
    EXPECT_TRUE(IsBandInUse(QStringLiteral("b"), &root, &report));
    // One line per cell in tree order, with the path from the root joined by backslashes and a
    // newline after each, the last included. B is missing because its pack names another band.
    EXPECT_EQ(report, QStringLiteral("Plant\\Pump\\A\nPlant\\Pump\\C\n"));
    report.clear();
    // The search covers the given item and what lies below it, so starting at B doesn't find the
    // packs of its siblings. The report stays empty when nothing is found.
    EXPECT_FALSE(IsBandInUse(QStringLiteral("b"), cells[1], &report));
    EXPECT_TRUE(report.isEmpty());
    // The report is optional; with null only the result is returned.
    EXPECT_TRUE(IsBandInUse(QStringLiteral("b"), cells[0], nullptr));
    EXPECT_FALSE(IsBandInUse(QString(), &root, &report));
    EXPECT_FALSE(IsBandInUse(QStringLiteral("b"), nullptr, &report));
    EXPECT_FALSE(IsBandInUse(QStringLiteral("none"), &root, &report));
}

} // namespace
