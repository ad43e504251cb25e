/*
 * Decides whether a route measurement may fill a data cell, driven by one table. The row for the
 * measurement type names the cell kind and the tests to run, and the first failed test refuses the
 * pair. Both public overloads check the level and then share MeasurementFitsCell, which also calls
 * the public channel test.
 */
#include "analyser/ZR8CellFit.h"

#include "common/Units.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/k6200/MeasItem.h"
#include "model/Branch.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/SensorRec.h"

namespace {

// Bits to be combined in a row. Units and NotUnits exclude each other: a row with both would
// refuse every cell.
enum Test : unsigned {
    Units = 0x1,     // the same quantity
    NotUnits = 0x2,  // must not be the same quantity
    Channels = 0x4,
    LowFreq = 0x8,
    Detector = 0x10,
};

struct FitRow
{
    uint32_t type;
    int kind;
    unsigned tests;
};

// One row for each type, as FindFit stops at the first match. Types without a row, such as 5 or 8,
// fit no cell.
constexpr FitRow kFits[] = {
    {1, DCK_Wideband, Units | Channels | LowFreq | Detector},
    {2, DCK_Time, Units | LowFreq | Channels},
    {3, DCK_Orbit, Units | Channels},
    {4, DCK_Spec, Units | Channels},
    {6, DCK_Speed, Units},
    {7, DCK_KRYL, NotUnits | Channels},
    {9, DCK_Order, Units | Channels},
    {10, DCK_APS, NotUnits | Channels},
    {12, DCK_EnvWideband, Units | Channels | Detector},
    {13, DCK_EnvSpec, Units | Channels},
    {14, DCK_EnvTime, Units | Channels},
    {15, DCK_DC, Units},
    {16, DCK_CL, Units | Channels},
    {24, DCK_PhaseShift, NotUnits | Channels},
};

const FitRow* FindFit(uint32_t type)
{
    for (const FitRow& row : kFits)
        if (row.type == type)
            return &row;
    return nullptr;
}

bool SameQuantity(CDataCell* cell, const k6200::MeasParams& params)
{
    UnitDesc definitionUnit;
    params.GetUnit(definitionUnit);
    UnitDesc cellUnit;
    cell->GetUnit(cellUnit);
    return AreUnitsCompatible(&definitionUnit, &cellUnit, false, false);
}

} // namespace

// Compares channel numbers only when both sides are known. If the definition holds channel 2 and
// the sensor found for the cell sits on channel 3, the answer is false.
bool MeasItemChannelsFitCell(CDataCell* cell, const k6200::MeasItem& definition)
{
    if (!cell)
        return true;
    CBranch* point = cell->GetMeasPointAbove();
    if (!point)
        return true;
    CBranch* owner = nullptr;
    TreeSensorRec first;
    if (!point->FindInheritedSensor(cell->GetChannel(0), owner, first) || !owner)
        return true;
    k6200::MeasParams params = definition.GetParams();
    const uint8_t* channel = params.GetChannelPtr();
    if (!channel)
        return true;
    // A single-channel cell is settled by its first channel; a second channel in the definition is
    // not looked at.
    if (!cell->IsTwoChannel())
        return int(*channel) == first.Channel;
    TreeSensorRec second;
    CBranch* secondOwner = nullptr;
    const uint8_t* secondChannel = params.GetSecondChannelPtr();
    // If the second side cannot be compared the pair passes, even when the first channels differ.
    if (!point->FindInheritedSensor(cell->GetChannel(1), secondOwner, second) || !secondOwner || !secondChannel)
        return true;
    return int(*channel) == first.Channel && int(*secondChannel) == second.Channel;
}

namespace {

bool MeasurementFitsCell(CDataCell* cell, const k6200::MeasItem& definition)
{
    // Has to come before the channel test, which accepts a null cell.
    if (!cell)
        return false;
    const k6200::MeasParams params = definition.GetParams();
    const FitRow* fit = FindFit(params.GetType());
    if (!fit || cell->GetKind() != fit->kind)
        return false;
    if ((fit->tests & Units) && !SameQuantity(cell, params))
        return false;
    if ((fit->tests & NotUnits) && SameQuantity(cell, params))
        return false;
    if ((fit->tests & Channels) && !MeasItemChannelsFitCell(cell, definition))
        return false;
    if (fit->tests & LowFreq) {
        // A negative offset means the type has no such field, and 0 is then compared. A cell
        // without a lower frequency never fits a row with this test.
        const int offset = params.FMinOffset();
        const float low = offset >= 0 ? params.PF32(offset) : 0.0f;
        // Exactly equal: both sides are the same float written by the analyser.
        if (!cell->HasFmin() || cell->GetFmin() != low)
            return false;
    }
    if (fit->tests & Detector) {
        // Envelope cells keep their detector as the envelope detector.
        const int setting = cell->HasDetectType()      ? cell->GetDetectType()
                            : cell->HasEnvDetectType() ? cell->GetEnvDetectType()
                                                       : 0;
        // The detector code is the value kind; the record's first word is its size.
        uint32_t code = 0;
        // The cell counts from 1, the analyser from 0: setting 3 fits code 2. The range test comes
        // first, so 0 cannot wrap round in the subtraction.
        if (!params.GetValueKind(code) || setting < 1 || setting > 6 || uint32_t(setting - 1) != code)
            return false;
    }
    return true;
}

} // namespace

bool MeasItemFitsCell(CDataCell* cell, const k6200::MeasItem& definition)
{
    return definition.GetLevel() == 3 && MeasurementFitsCell(cell, definition);
}

bool MeasItemFitsCell(CDataCell* cell, const CZR8RouteItem* node)
{
    return node && node->GetLevel() == 3 && MeasurementFitsCell(cell, node->Definition());
}
