#pragma once

#include <QString>

#include <vector>

class CDataCell;
class CInstrumentProject;
class CK8100Machine;
class CK8100Meas;
class I_Db;
class I_TreeItem;

// What the content pane of a collector project shows and accepts, without a
// window: machines as top-level rows, points below them, assigned measurements
// below the points.
struct K8100ContentRow
{
    I_TreeItem* item = nullptr;
    int level = 0;     // 0 machine, 1 point, 2 measurement
    QString text;      // the item's name
    bool grey = false; // a measurement without values
};

// The machines of a route or the analyser project; none for other projects.
std::vector<CK8100Machine*> K8100ProjectMachines(CInstrumentProject* project);
// Every row in display order (as if every row were expanded).
std::vector<K8100ContentRow> K8100ContentRows(CInstrumentProject* project);

// Plant-tree items may be dropped on a route's pane only, and only when they
// hold a data cell.
bool K8100CanAcceptTreeCells(CInstrumentProject* project, const std::vector<CDataCell*>& cells);
// Each cell taken into the route in order; the measurements added. The route's
// status stays as it was.
std::vector<CK8100Meas*> K8100DropTreeCells(CInstrumentProject* project, const std::vector<CDataCell*>& cells);

// One selected measurement may go onto a data cell that matches its code (the
// match assigns the point's measurement and names it after the cell).
bool K8100CanDropOnCell(const std::vector<I_TreeItem*>& selected, CDataCell* cell);
// Stores the selected measurement's values into the cell of db.
bool K8100DropOnCell(const std::vector<I_TreeItem*>& selected, I_Db* db, CDataCell* cell);
