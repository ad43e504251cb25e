#pragma once

#include "model/CellMeasDef.h"
#include "model/dbinterface/CellItemRec.h"

#include <vector>

class CDataCell;

// A cell's fields as its row stores them, taken before a dialog writes into the
// cell, so that a change the database did not take can be taken back: the
// cell then shows again what the database holds. Stored data are not part of
// it (their writes roll back with the dialog's transaction).
class CellSnapshot
{
public:
    explicit CellSnapshot(const CDataCell& cell);
    void RestoreTo(CDataCell& cell) const;

private:
    CellItemRec m_row;
    CellMeasDef m_conditions;
};

class I_DB_TreeItem;

// One snapshot per cell, in the cells' order (null cells are passed over),
// and the alarm states of their ancestors, which an evaluation passes up.
// Restoring also drops the cells' data caches: the alarm states of their
// stored data are read again as the database holds them.
class CellSnapshots
{
public:
    explicit CellSnapshots(const std::vector<CDataCell*>& cells);
    void RestoreAll() const;

private:
    std::vector<std::pair<CDataCell*, CellSnapshot>> m_cells;
    std::vector<std::pair<I_DB_TreeItem*, int>> m_ancestors; // item, severity id
};
