#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>

// One catalogue sensor, a row of Tbl_Sensors (field names are the column names).
// The defaults describe a 100 mV/g ICP accelerometer.
struct SensorRec
{
    SensorRec() { SetDefaults(); }

    void SetDefaults()
    {
        ID = 0;
        Name.clear();
        Type = 0;
        K = 100.0;
        Q = 0.0;
        Powering = 1;
        Unit = UnitDesc(UR_G, UP_None);
    }

    int32_t ID = 0;   // 0 or less: not stored yet
    QString Name;
    int32_t Type = 0; // output: 0 voltage, 1 current
    double K = 100.0; // output per unit of Unit, mV (voltage) or mA (current)
    double Q = 0.0;   // output offset in the unit of K; 0 and the largest double: none
    int32_t Powering = 1; // 1: ICP-powered
    UnitDesc Unit{UR_G, UP_None};

    // The library list's one-line summary, such as "100 mV/g ICP" or
    // "8 mA/mm/s - 4 mA": sensitivity and offset with 10 significant digits in
    // the output unit of Type; an offset of 0 or none is left out.
    static QString FormatDescription(const SensorRec& sensor);
    // "mV" for voltage output, "mA" for current output.
    static UnitDesc OutputUnit(int type);
};
