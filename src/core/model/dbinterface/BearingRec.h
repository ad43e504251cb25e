#pragma once

#include <QString>

#include <cstdint>

// One rolling bearing, of the catalogue (Tbl_Bearings) or of a branch
// (Tbl_Tree_Bearings). The defect factors are multiples of the shaft speed.
struct BearingRec
{
    int32_t ID = 0;     // 0 or less: not stored
    int32_t TreeId = 0; // ID of the branch holding it; not used in the catalogue
    QString Name;
    double NB = 0.0; // number of rolling elements
    double BD = 0.0; // rolling-element diameter
    double PD = 0.0; // pitch diameter
    double CA = 0.0; // contact angle, degrees
    double FTF = 0.0;
    double BSF = 0.0;
    double BPFO = 0.0;
    double BPFI = 0.0;
    int32_t Ver = 0;   // not 0: the four factors are given directly
    int32_t Fixed = 0; // not 0: the outer race is the fixed one
};
