#pragma once

#include <cstdint>

// One row of the old limit table Tbl_LimitLevels: the zones between the limits of
// a group in which its alert applies (non-zero: applies).
struct LimitLevelRec
{
    int32_t ID = 0; // negative while never saved
    int32_t LimitGroupId = 0;
    int32_t AlertType = 0; // Tbl_Severity row
    int32_t L3DownEnable = 0;
    int32_t L3ToL2 = 0;
    int32_t L2ToL1 = 0;
    int32_t L1ToH1 = 0;
    int32_t H1ToH2 = 0;
    int32_t H2ToH3 = 0;
    int32_t H3Up = 0;
};
