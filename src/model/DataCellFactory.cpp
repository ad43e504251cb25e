#include "model/DataCellFactory.h"

#include "db/interface/CellItemRec.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"

namespace {

// Makes the cell of the kind's class from Args (db with parent, or db with row).
// Kinds whose class is not built yet make no cell.
template <class... Args>
CDataCell* MakeCell(int kind, Args&&... args)
{
    switch (kind) {
    case DCK_Wideband:
    case DCK_EnvWideband:
    case DCK_Manual:
    case DCK_DC:
    case DCK_SMAX:
    case DCK_Speed:
    case DCK_Spec:
    case DCK_EnvSpec:
    case DCK_Time:
    case DCK_EnvTime:
    case DCK_SpeedProc:
    case DCK_Orbit:
    case DCK_Order:
    case DCK_APS:
    case DCK_KRYL:
    case DCK_Record:
    case DCK_CL:
    case DCK_PhaseShift:
    case DCK_Img:
    case DCK_BinInput:
        break;
    default:
        break;
    }
    ((void)args, ...);
    return nullptr;
}

} // namespace

CDataCell* CreateDataCell(int kind, I_Db* db, I_DB_TreeItem* parent)
{
    return MakeCell(kind, db, parent);
}

CDataCell* CreateDataCellFromRow(I_Db* db, const CellItemRec& row)
{
    return MakeCell(row.DataType, db, row);
}
