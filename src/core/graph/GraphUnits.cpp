/*
 * Works out which quantities and units a graph can offer, turns a cursor span into a frequency and
 * finds the cells that use a band. The unit functions start from a cell's unit or the user's
 * settings and hold no state of their own. The band search goes from a tree item down to its cells
 * and collects their paths in one report.
 */
#include "graph/GraphUnits.h"

#include "graph/Cursors.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "settings/StrCommon.h"

void FillCellQuantityList(const CDataCell* cell, std::vector<QuantityListEntry>& list)
{
    if (!cell)
        return;
    UnitDesc unit;
    cell->GetUnit(unit);
    switch (unit.GetQuantity())
    {
    // Any of these three offers all three, in the same order whichever the cell holds; entries are
    // added behind those already in the list.
    case UQ_Displacement:
    case UQ_Velocity:
    case UQ_Acceleration:
        list.push_back({g_strCommon.Acc, UQ_Acceleration});
        list.push_back({g_strCommon.Vel, UQ_Velocity});
        list.push_back({g_strCommon.Disp, UQ_Displacement});
        break;
    case UQ_Voltage:
        list.push_back({g_strCommon.Volt, UQ_Voltage});
        break;
    case UQ_Current:
        list.push_back({g_strCommon.Curr, UQ_Current});
        break;
    default:
        break;
    }
}

void FilterUnitsByQuantity(int quantity, std::vector<UnitDesc>& list)
{
    GetAllUnitDescs(list);
    const int system = GetUserUnitsSystem();
    // Runs backwards so that an erase moves only entries already checked; testing before the
    // decrement ends the unsigned index at 0.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i].GetQuantity() != quantity || !list[i].IsInSystem(system))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

UnitDesc GetDefaultUnit(int quantity)
{
    UnitDesc unit;
    switch (quantity)
    {
    case UQ_Displacement: GetUserDisplacementUnit(unit); break;
    case UQ_Velocity: GetUserVelocityUnit(unit); break;
    case UQ_Acceleration: GetUserAccelerationUnit(unit); break;
    case UQ_Temperature: GetUserTemperatureUnit(unit); break;
    case UQ_Voltage: GetUserVoltageUnit(unit); break;
    case UQ_Frequency: GetDefaultSpeedUnit(unit); break;
    case UQ_Pressure: GetUserPressureUnit(unit); break;
    case UQ_Power: GetUserPowerUnit(unit); break;
    case UQ_Current: GetUserCurrentUnit(unit); break;
    default: return EmptyUnitDesc();
    }
    return unit;
}

int GetFreqUnitType()
{
    const UnitDesc frequency = GetUserDisplayUnits().Frequency;
    // A prefixed unit counts as Hz whatever its row, so the row is looked at only without a
    // prefix.
    if (frequency.prefix != UP_None)
        return FAM_Hz;
    switch (frequency.row)
    {
    case UR_RPM: return FAM_RPM;
    case UR_CPM: return FAM_CPM;
    case UR_CPS: return FAM_CPS;
    default: return FAM_Hz;
    }
}

bool PeriodToFrequency(const CCursorDynamic* cursor, double& value, const UnitDesc& target)
{
    if (!cursor || cursor->m_span == 0.0)
        return false;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), target, factor, offset))
        return false;
    // A span of 20 ms is 50 Hz, or 3000 for a target in RPM. On failure value is not touched.
    value = 1000.0 / cursor->m_span * factor + offset;
    return true;
}

bool IsBandUsedByCell(const QString& bandGuid, CDataCell* cell, QString* report)
{
    if (!cell)
        return false;
    std::vector<LimitsPack*> packs;
    GetLimitPacksOfBand(cell, bandGuid, packs, true);
    if (packs.empty())
        return false;
    // Written only after a pack was found, so the report lists users alone.
    if (report)
        *report += cell->GetPath(true) + QLatin1Char('\n');
    return true;
}

bool IsBandInUse(const QString& bandGuid, I_DB_TreeItem* item, QString* report)
{
    if (bandGuid.isEmpty() || !item)
        return false;
    // The class check is what makes the downcast valid; items that are neither cell nor branch use
    // no band.
    if (item->GetItemClass() == kItemClassCell)
        return IsBandUsedByCell(bandGuid, static_cast<CDataCell*>(item), report);
    if (item->GetItemClass() != kItemClassBranch)
        return false;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    bool used = false;
    // The call stands left of || so that it runs for every cell; the other way round, the report
    // would stop at the first user.
    for (CDataCell* cell : cells)
        used = IsBandUsedByCell(bandGuid, cell, report) || used;
    return used;
}
