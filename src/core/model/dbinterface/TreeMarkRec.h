#pragma once

#include "common/Units.h"

#include <QString>

#include <cstdint>

// One row of Tbl_TreeMarks; the owning item is an argument of every operation.
struct TreeMarkRec
{
    int32_t ID = 0; // below 1 for a mark never saved
    QString Name;
    double Value = 0.0;
    UnitDesc Unit; // stored as its 36-byte blob
    int32_t IdGroup = 0;
};
