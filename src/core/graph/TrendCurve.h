#pragma once

#include "calc/TrendPoint.h"
#include "common/Units.h"

#include <QString>

#include <vector>

struct ValueZone;

// What the trend canvas reads of one time trend. The trend providers implement it;
// the canvas finds it on the owner's lines by a cross-cast.
class ITrendCurve
{
public:
    virtual ~ITrendCurve() = default;
    // A copy of the points, ascending by time; false without points.
    virtual bool GetPoints(std::vector<TrendPoint>& points) = 0;
    virtual UnitDesc GetUnit() = 0;
    virtual QString GetName() = 0;
    // The unit symbol of the values (with its prefix).
    virtual QString GetValueUnitText() = 0;
    // The alarm confirmation time (time value); false without one.
    virtual bool GetConfirmTime(double& time) = 0;
    // Whether the line is its buffer's selected one.
    virtual bool IsCurrent() = 0;
    // Makes it its buffer's selected line (a press in the stacked view).
    virtual void SetCurrent() = 0;
    // How many trends its buffer holds; 0 without a buffer.
    virtual int GetBufferTrendCount() { return 0; }
    // The alarm zones of the cell's limits in the trend's unit, low to high; false
    // for trends without limits.
    virtual bool GetLimitZones(std::vector<ValueZone>& zones)
    {
        (void)zones;
        return false;
    }
};
