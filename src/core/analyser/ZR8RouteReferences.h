#pragma once

#include <QString>

class CDataCell;
class CZR8RouteItem;

// Reference files of a route: for each measurement whose data cell holds data,
// the last stored value or spectrum, so the analyser can compare a new reading
// with it. Written into the route folder's "Ref" folder. User-interface thread
// (or the package export's worker while the window waits).

// The reference files of the node's subtree; option 1 writes none. False at the
// first writer that failed (files written before stay).
bool WriteRouteReferences(CZR8RouteItem* node, int referenceOption, const QString& routeFolder);
// The data cell of a measurement node: its plant-tree item, else the cell of its
// tree id in the registered database of its name hash; null otherwise.
CDataCell* GetReferenceCell(const CZR8RouteItem* node);
// The last stored static value, in the definition's unit.
bool WriteValueReference(CZR8RouteItem* node, CDataCell* cell, const QString& path);
// The last stored spectrum, as stored.
bool WriteSpectrumReference(CZR8RouteItem* node, CDataCell* cell, const QString& path);
