#pragma once

class CDataCell;
class CZR8RouteItem;

namespace k6200 {
class MeasItem;
}

// Whether a measurement of an analyser route (a level-3 node) may fill an
// existing data cell: the cell kind its measurement type asks for, and the unit,
// channel, lower-frequency and detector tests of that type. Another type never
// fits. Null arguments never fit.
bool MeasItemFitsCell(CDataCell* cell, const CZR8RouteItem* node);
bool MeasItemFitsCell(CDataCell* cell, const k6200::MeasItem& definition);

// The channels of the definition against the placements the cell uses on its
// measuring point (or the nearest branch above). Whatever cannot be compared
// (no cell, point, placement or channel in the definition) fits.
bool MeasItemChannelsFitCell(CDataCell* cell, const k6200::MeasItem& definition);
