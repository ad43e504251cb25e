#pragma once

#include "common/TimeValue.h"

#include <cstdint>

// Description of one stored block of static values.
struct StatBlockInfo
{
    int32_t Id = 0;
    DbTimestamp TimeFrom; // first value
    DbTimestamp TimeTo;   // last value
    int32_t Size = 0;     // bytes of the stored data
    int32_t Count = 0;    // values, 1 to 10000
    int32_t CRC = 0;      // checksum of the Count x 64 value bytes, as signed 32 bits
    int32_t Flags = 0;    // 0 raw values, 1 measurement blob
};
