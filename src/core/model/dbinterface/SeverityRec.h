#pragma once

#include <QString>

#include <cstdint>

// One alarm severity, a row of Tbl_Severity. Tree items, cells, stored values,
// limit packs and limit levels refer to it by ID.
struct SeverityRec
{
    int32_t ID = 0; // below 1 while never saved
    QString Name;
    int32_t Color = 0;    // RGB
    int32_t Severity = 0; // higher is more severe
};
