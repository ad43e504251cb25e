#pragma once

#include "common/Units.h"

#include <QString>

#include <vector>

class CCursorDynamic;
class CDataCell;
class I_DB_TreeItem;

// What a graph can show: the quantities a cell's values convert into, the units of
// a quantity in the user's unit system, the user's default units, the frequency
// axis code of the user's frequency unit, and who uses a band. Quantity kinds are
// those of the unit table (2 displacement, 3 velocity, 4 acceleration, 5
// temperature, 6 voltage, 7 frequency and speed, ..., 13 current). Frequency axis
// codes: 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders.

struct QuantityListEntry
{
    QString text;
    int quantity = 0;
};

// Appends the quantities the cell's values can be shown in: acceleration, velocity
// and displacement for any of the three; voltage; current; nothing else.
void FillCellQuantityList(const CDataCell* cell, std::vector<QuantityListEntry>& list);
// The predefined units of the quantity in display order, in the user's unit
// system (both when it is 2).
void FilterUnitsByQuantity(int quantity, std::vector<UnitDesc>& list);
// The user's display unit of the quantity; the empty descriptor for quantities
// without one.
UnitDesc GetDefaultUnit(int quantity);
// The user's frequency unit as an axis code; 1 for anything but Hz, RPM, CPS and
// CPM without prefix.
int GetFreqUnitType();
// The cursor's span taken as a period in ms, as a frequency in the target unit.
// False without a cursor, for a span of 0 or a target that is no frequency unit.
bool PeriodToFrequency(const CCursorDynamic* cursor, double& value, const UnitDesc& target);

// Whether limit packs of the cell (ignored ones too) evaluate the band. A user
// appends the cell's full path and a line feed to report when one is given.
bool IsBandUsedByCell(const QString& bandGuid, CDataCell* cell, QString* report);
// The same over a cell or every cell below a branch, all users reported.
bool IsBandInUse(const QString& bandGuid, I_DB_TreeItem* item, QString* report);
