#pragma once

#include <QString>

#include <cstdint>

// One row of the old band table Tbl_CellBands.
struct CellBandRec
{
    int32_t ID = 0;
    int32_t CellId = 0; // a Tbl_Tree row when IsBranch is 1, a Tbl_Cell row when 0
    QString Name;
    int32_t EvalType = 0;
    double FMin = 0.0;
    double FMax = 0.0;
    int32_t UnitType = 0; // frequency unit code
    int32_t IsBranch = 0;
};
