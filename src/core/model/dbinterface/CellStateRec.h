#pragma once

#include <QString>

#include <cstdint>

// One row of Tbl_CellStates.
struct CellStateRec
{
    int32_t ID = 0;
    int32_t CellId = 0; // ID of the owning data cell
    double ValMin = 0.0;
    double ValMax = 0.0;
    QString Name;
};
