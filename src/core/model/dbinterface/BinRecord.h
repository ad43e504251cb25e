#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>

// One binary record of a cell (Tbl_Cell_Bin).
struct BinRecord
{
    int32_t Id = 0; // 0 or less: not yet stored
    DbTimestamp DateTime;
    unsigned char* Data = nullptr; // owned by the caller
    int32_t DataLength = 0;
    QString XmlInfo;
};
