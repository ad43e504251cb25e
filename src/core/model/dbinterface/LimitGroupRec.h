#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>

// Bits of LimitGroupRec::LimitsValid.
enum LimitValidBits : uint8_t {
    LV_H3 = 0x01,
    LV_H2 = 0x02,
    LV_H1 = 0x04,
    LV_L1 = 0x08,
    LV_L2 = 0x10,
    LV_L3 = 0x20,
};

// One row of the old limit table Tbl_LimitGroups.
struct LimitGroupRec
{
    int32_t ID = 0; // 0 or less while never saved
    int32_t DataCellId = 0;
    QString Name;
    int32_t BandId = 0;  // Tbl_CellBands row
    int32_t StateId = 0; // Tbl_CellStates row
    UnitDesc UnitId;     // unit of the six limits, a 36-byte blob
    double OneLastValId = 0.0;
    int32_t LastValCnt = 0;
    int32_t DetectType = 0;
    double L3Val = 0.0;
    double L2Val = 0.0;
    double L1Val = 0.0;
    double H1Val = 0.0;
    double H2Val = 0.0;
    double H3Val = 0.0;
    uint8_t LimitsValid = 0; // LimitValidBits, stored as a 1-byte blob
    int32_t ChangeType = 0;
    int32_t LimitGType = 0;
    int32_t LimitDetectTp = 0;
};
