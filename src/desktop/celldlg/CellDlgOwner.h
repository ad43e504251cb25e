#pragma once

class CDataCell;
struct UnitDesc;

// What the data-cell dialog asks of the database window that opened it. The
// window lives in a library above this one, so the dialog reaches its graph
// pages only through this face. The add-cell commands open the dialog without one.
class ICellDlgOwner
{
public:
    virtual ~ICellDlgOwner() = default;

    // The current display unit of the graph window showing cell, when the active
    // graph page holds exactly one such window; false otherwise.
    virtual bool GetShownCellDisplayUnit(const CDataCell* cell, UnitDesc& unit) const = 0;
    // The stored data of cell were rewritten: the graphs that show it reload.
    virtual void ReloadGraphsOfCell(CDataCell* cell) {}
};
