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

// One snapshot per cell, in the cells' order (null cells are passed over).
class CellSnapshots
{
public:
    explicit CellSnapshots(const std::vector<CDataCell*>& cells);
    void RestoreAll() const;

private:
    std::vector<std::pair<CDataCell*, CellSnapshot>> m_cells;
};
