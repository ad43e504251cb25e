#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>

// One recording of a record cell (Tbl_Records); its four parts travel as files.
struct RecordRow
{
    int32_t ID = 0; // 0 or less: not yet stored
    DbTimestamp Time;
    QString Note;
    int32_t Instrument = 0;
};
