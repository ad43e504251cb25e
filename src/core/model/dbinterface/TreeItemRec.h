#pragma once

#include "common/TimeValue.h"

#include <QString>

#include <cstdint>

// One Tbl_Tree row, fields in the column order of the table.
struct TreeItemRec
{
    int32_t ID = 0;
    QString Name;
    int32_t Parent = 0;
    int32_t SortId = 0;
    int32_t Type = 0;
    double Speed_Hz = 0.0;
    double Speed_Factor = 0.0;
    double Tacho_Factor = 0.0;
    int32_t Stopped = 0;
    int32_t IcoId = 0;
    QString Labels;
    QString Bands;
    QString IgnrInhBands;
    QString Groups;
    QString XmlParams;
    DbTimestamp Modified;
};
