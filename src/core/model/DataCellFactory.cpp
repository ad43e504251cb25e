#include "model/DataCellFactory.h"

#include "model/dbinterface/CellItemRec.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellRecord.h"
#include "model/DataCellStatic.h"

namespace {

// Makes the cell of the kind's class from Args (db with parent, or db with row).
template <class... Args>
CDataCell* MakeCell(int kind, Args&&... args)
{
    switch (kind) {
    case DCK_Wideband: return new CDataCellWideband(args...);
    case DCK_EnvWideband: return new CDataCellEnvWideband(args...);
    case DCK_Manual: return new CDataCellManual(args...);
    case DCK_DC: return new CDataCellDC(args...);
    case DCK_SMAX: return new CDataCellSMAX(args...);
    case DCK_Speed: return new CDataCellSpeed(args...);
    case DCK_Spec: return new CDataCellSpec(args...);
    case DCK_EnvSpec: return new CDataCellEnvSpec(args...);
    case DCK_Time: return new CDataCellTime(args...);
    case DCK_EnvTime: return new CDataCellEnvTime(args...);
    case DCK_Orbit: return new CDataCellOrbit(args...);
    case DCK_Order: return new CDataCellOrder(args...);
    case DCK_APS: return new CDataCellAPS(args...);
    case DCK_KRYL: return new CDataCellKRYL(args...);
    case DCK_Record: return new CDataCellRecord(args...);
    case DCK_CL: return new CDataCellCL(args...);
    case DCK_PhaseShift: return new CDataCellPhaseShift(args...);
    case DCK_Img: return new CDataCellImg(args...);
    default: return nullptr;
    }
}

} // namespace

CDataCell* CreateDataCell(int kind, I_Db* db, I_DB_TreeItem* parent)
{
    return MakeCell(kind, db, parent);
}

CDataCell* CreateDataCellFromRow(I_Db* db, const CellItemRec& row)
{
    // Speed processing and binary inputs are only ever read from rows (units and
    // collectors make them), so they have no new-cell constructor.
    if (row.DataType == DCK_SpeedProc)
        return new CDataCellSpeedProc(db, row);
    if (row.DataType == DCK_BinInput)
        return new CDataCellBinInput(db, row);
    return MakeCell(row.DataType, db, row);
}
