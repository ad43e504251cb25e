#pragma once

#include "model/dbinterface/SubTypeRec.h"
#include "common/TimeValue.h"

#include <QString>

#include <cstdint>

// One Tbl_Cell row in the readers' column order (DataType before SortId; Ref is
// not read).
struct CellItemRec
{
    int32_t ID = 0;
    QString Name;
    int32_t Parent = 0;
    int32_t DataType = 0; // kind id 1 to 20
    int32_t SortId = 0;
    int32_t SubType = 0;
    MeasConditionsBlock MeasConditions{};
    DbTimestamp Modified;
    int32_t DbFlags = 0;
    DbTimestamp LastMeasured;
    int32_t IntervalType = 0;
    int32_t Interval = 0;
    int32_t ToRoute = 0;
    int32_t RouteEntry = 0;
    int32_t MaxSeverityId = 0;
    QString GraphView;
    QString Labels;
    QString Bands;
    QString Limits;
    QString IgnrInhBands;
    QString XmlParams;
};
