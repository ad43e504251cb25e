/*
 * Checks the rules that decide whether a measurement definition from the analyser fits a data cell
 * of the plant tree. Each case builds a definition with Measurement and a cell with Fixture::Cell,
 * whose defaults agree on lower frequency and detector, then varies one property and compares the
 * verdict. The first two tests cover the full match by type, unit, lower frequency, detector and
 * channel; the last covers the channel comparison alone. The channel numbers hang together: the
 * fixture's sensors put placement 1 on input channel 2 and placement 2 on channel 3.
 */
#include "analyser/ZR8CellFit.h"
#include "analyser/k6200/MeasItem.h"
#include "model/DataCell.h"
#include "support/FakeDb.h"

#include "RouteTestPlant.h"

#include <gtest/gtest.h>

using routetest::Plant;

namespace {

UnitDesc Unit(const char* symbol)
{
    UnitDesc unit;
    // Symbols are given as UTF-8 bytes, so "\xC2\xB5m" is the micrometre. An unknown symbol fails
    // the test here, before it can show up as a puzzling mismatch.
    EXPECT_TRUE(FindUnitDescBySymbol(QString::fromUtf8(symbol), unit)) << symbol;
    return unit;
}

// A measurement (level 3) of the type, unit, first channel, lower frequency and
// detector code (the last two only where the type has them).
k6200::MeasItem Measurement(uint32_t type, const char* unit, int channel = 0, float low = 10.0f, int detector = 0)
{
    k6200::MeasParams params;
    params.SetType(type);
    if (unit)
        params.SetUnit(Unit(unit));
    // A null pointer means that these parameters have no channel field; otherwise the channel is
    // written in place. The type has to be set before this point because it decides which fields
    // exist.
    if (uint8_t* ch = params.GetChannelPtr())
        *ch = uint8_t(channel);
    if (uint8_t* second = params.GetSecondChannelPtr())
        *second = uint8_t(channel + 1); // placement 2 of the fixture
    // A negative offset marks a type without a lower frequency.
    if (params.FMinOffset() >= 0)
        params.SetPF32(params.FMinOffset(), low);
    if (type == 1 || type == 12)
        params.SetP32(4, uint32_t(detector));
    k6200::MeasItem item;
    item.SetLevel(3);
    item.SetParams(params);
    return item;
}

// Member order matters: plant keeps a reference to db, so db must be constructed first and
// destroyed last.
struct Fixture
{
    FakeDb db;
    Plant<FakeDb> plant{db};
    Fixture()
    {
        Plant<FakeDb>::Sensor(plant.p1, 1, 2, 100); // placement 1 on input channel 2
        Plant<FakeDb>::Sensor(plant.p1, 2, 3, 100);
    }
    CDataCell* Cell(int kind, const char* unit, float low = 10.0f, int detect = 1, int id = 50)
    {
        CDataCell* cell = plant.Cell(plant.p1, kind, "C", id);
        // The first argument is the sensor placement and the second the channel slot. Slot 0 uses
        // placement 1, and a two-channel cell also gets placement 2 in slot 1, so its expected
        // inputs are 2 and 3.
        cell->SetChannel(1, 0);
        if (cell->IsTwoChannel())
            cell->SetChannel(2, 1);
        if (unit)
            cell->SetUnit(Unit(unit));
        // Lower frequency and detector are set only on kinds that have them, so one helper serves
        // every row of the tables.
        if (cell->HasFmin())
            cell->SetFmin(low);
        if (cell->HasDetectType())
            cell->SetDetectType(detect);
        if (cell->HasEnvDetectType())
            cell->SetEnvDetectType(detect);
        return cell;
    }
};

} // namespace

// Walks the type-to-kind table with everything but type and unit held equal. Most kinds need the
// same quantity on both sides, but KRYL and APS turn the rule round: mm/s against mm/s is refused,
// while mm/s against micrometres fits.
TEST(MeasItemFitsCell, EachTypeAgainstItsKind)
{
    Fixture f;
    const struct {
        const char* what;
        uint32_t type;
        int kind;
        const char* defUnit;
        const char* cellUnit;
        bool fits;
    } rows[] = {
        {"wideband", 1, DCK_Wideband, "mm/s", "mm/s", true},
        {"wideband, other quantity", 1, DCK_Wideband, "mm/s", "m/s^2", false},
        {"wideband on a spectrum cell", 1, DCK_Spec, "mm/s", "mm/s", false},
        {"time", 2, DCK_Time, "mm/s", "mm/s", true},
        {"orbit", 3, DCK_Orbit, "\xC2\xB5m", "\xC2\xB5m", true},
        {"spectrum", 4, DCK_Spec, "mm/s", "mm/s", true},
        {"spectrum, other quantity", 4, DCK_Spec, "mm/s", "\xC2\xB5m", false},
        {"speed", 6, DCK_Speed, "RPM", "RPM", true},
        {"KRYL, U must fail: same quantity", 7, DCK_KRYL, "mm/s", "mm/s", false},
        {"KRYL, U must fail: other quantity", 7, DCK_KRYL, "mm/s", "\xC2\xB5m", true},
        {"order", 9, DCK_Order, "mm/s", "mm/s", true},
        {"APS, U must fail: same quantity", 10, DCK_APS, "mm/s", "mm/s", false},
        {"APS, U must fail: other quantity", 10, DCK_APS, "mm/s", "\xC2\xB5m", true},
        {"envelope wideband", 12, DCK_EnvWideband, "m/s^2", "m/s^2", true},
        {"envelope spectrum", 13, DCK_EnvSpec, "m/s^2", "m/s^2", true},
        {"envelope time", 14, DCK_EnvTime, "m/s^2", "m/s^2", true},
        {"DC", 15, DCK_DC, "V", "V", true},
        {"centre line", 16, DCK_CL, "\xC2\xB5m", "\xC2\xB5m", true},
        // Its definition carries no unit, so U fails whatever the cell's unit.
        {"phase shift, U must fail: no unit to compare", 24, DCK_PhaseShift, "mm/s", "mm/s", true},
        {"phase shift, U must fail: other quantity", 24, DCK_PhaseShift, "mm/s", "\xC2\xB5m", true},
        {"type 5 never fits", 5, DCK_Spec, "mm/s", "mm/s", false},
        {"type 17 never fits", 17, DCK_SMAX, "mm/s", "mm/s", false},
        {"type 25 never fits", 25, DCK_Record, nullptr, nullptr, false},
    };
    // Every cell goes under the same point, so each gets its own ID.
    int id = 100;
    for (const auto& row : rows) {
        CDataCell* cell = f.Cell(row.kind, row.cellUnit, 10.0f, 1, id++);
        // Channel 2 is the input of placement 1, and detector code 0 matches the cell's setting 1,
        // so neither can cause a refusal here.
        const k6200::MeasItem def = Measurement(row.type, row.defUnit, 2, 10.0f, 0);
        EXPECT_EQ(MeasItemFitsCell(cell, def), row.fits) << row.what;
    }
    k6200::MeasItem place = Measurement(1, "mm/s", 2);
    // Apart from the level this equals the first row, which fits, so the level alone causes the
    // refusal.
    place.SetLevel(2);
    EXPECT_FALSE(MeasItemFitsCell(f.Cell(DCK_Wideband, "mm/s", 10.0f, 1, 200), place)) << "only measurements";
    EXPECT_FALSE(MeasItemFitsCell(nullptr, Measurement(1, "mm/s", 2)));
    // The cast selects the overload that takes a route item; a bare nullptr would not name the
    // type.
    EXPECT_FALSE(MeasItemFitsCell(f.Cell(DCK_Wideband, "mm/s", 10.0f, 1, 201), static_cast<const CZR8RouteItem*>(nullptr)));
}

// The definition's detector code is the cell's setting minus one, so setting 3 pairs with code 2.
// Settings 0 and 7 are refused even though the definition carries the code that subtraction would
// give: 0 - 1 masked to 16 bits is 65535, and 7 - 1 is 6.
TEST(MeasItemFitsCell, LowerFrequencyDetectorAndChannel)
{
    Fixture f;
    const struct {
        const char* what;
        float cellLow;
        int cellDetect;
        float defLow;
        int defDetector;
        int defChannel;
        bool fits;
    } rows[] = {
        {"all equal", 10.0f, 1, 10.0f, 0, 2, true},
        {"detector 3 is code 2", 10.0f, 3, 10.0f, 2, 2, true},
        {"detector off by one", 10.0f, 3, 10.0f, 3, 2, false},
        {"detector setting 0 never fits", 10.0f, 0, 10.0f, -1 & 0xFFFF, 2, false},
        {"detector setting 7 never fits", 10.0f, 7, 10.0f, 6, 2, false},
        {"lower frequency differs", 10.0f, 1, 10.5f, 0, 2, false},
        {"other channel", 10.0f, 1, 10.0f, 0, 3, false},
    };
    int id = 300;
    for (const auto& row : rows) {
        CDataCell* cell = f.Cell(DCK_Wideband, "mm/s", row.cellLow, row.cellDetect, id++);
        EXPECT_EQ(MeasItemFitsCell(cell, Measurement(1, "mm/s", row.defChannel, row.defLow, row.defDetector)),
                  row.fits)
            << row.what;
    }
}

TEST(MeasItemChannelsFitCell, PlacementsAgainstTheDefinition)
{
    Fixture f;
    CDataCell* single = f.Cell(DCK_Spec, "mm/s", 10.0f, 1, 400);
    EXPECT_TRUE(MeasItemChannelsFitCell(single, Measurement(4, "mm/s", 2)));
    EXPECT_FALSE(MeasItemChannelsFitCell(single, Measurement(4, "mm/s", 1)));
    // A missing cell passes here, whereas MeasItemFitsCell refuses it.
    EXPECT_TRUE(MeasItemChannelsFitCell(nullptr, Measurement(4, "mm/s", 1))) << "no cell";

    // A placement without a sensor anywhere above: nothing to compare.
    single->SetChannel(5, 0);
    // The same definition was refused above; only the cell's placement has changed.
    EXPECT_TRUE(MeasItemChannelsFitCell(single, Measurement(4, "mm/s", 1)));
    // A manual value has no channel.
    k6200::MeasItem manual = Measurement(1, "mm/s", 0);
    k6200::MeasParams manualParams = manual.GetParams();
    manualParams.SetSubType(k6200::kSubTypeManual);
    manual.SetParams(manualParams);
    // Makes sure the manual subtype really removes the channel field, since otherwise the next
    // check would not test that case.
    ASSERT_EQ(manual.GetParams().GetChannelPtr(), nullptr);
    EXPECT_TRUE(MeasItemChannelsFitCell(f.Cell(DCK_Spec, "mm/s", 10.0f, 1, 401), manual));

    // Two channels: both must agree when both sides have the second.
    CDataCell* orbit = f.Cell(DCK_Orbit, "\xC2\xB5m", 10.0f, 1, 402);
    ASSERT_TRUE(orbit->IsTwoChannel());
    k6200::MeasItem def = Measurement(3, "\xC2\xB5m", 2);
    k6200::MeasParams params = def.GetParams();
    ASSERT_NE(params.GetSecondChannelPtr(), nullptr);
    *params.GetSecondChannelPtr() = 3;
    def.SetParams(params);
    EXPECT_TRUE(MeasItemChannelsFitCell(orbit, def));
    *params.GetSecondChannelPtr() = 1;
    // The changed parameters must be set on the definition again before it is compared.
    def.SetParams(params);
    EXPECT_FALSE(MeasItemChannelsFitCell(orbit, def));
    orbit->SetChannel(6, 1); // no sensor in placement 6: the second is missing
    // The definition still asks for second channel 1, which was just refused; with no sensor to
    // compare it against, only the first channel counts.
    EXPECT_TRUE(MeasItemChannelsFitCell(orbit, def));

    // A cell outside any measuring point fits.
    CDataCell* loose = f.plant.Cell(f.plant.folder, DCK_Spec, "L", 403);
    // The folder hangs directly under the machine, so no sensor applies and even channel 7, which
    // the fixture never assigns, is accepted.
    EXPECT_TRUE(MeasItemChannelsFitCell(loose, Measurement(4, "mm/s", 7)));
}
