#pragma once

#include <cstdint>

// One point of a time trend as the trend providers deliver it: the providers
// keep their points one after another, ascending by time, in their data block.
struct TrendPoint
{
    double time = 0.0;       // time value (ms since 2000-01-01 local), the x value
    double value = 0.0;      // amplitude in the provider's unit, or phase in degrees
    double spare = 0.0;      // always 0
    int32_t severityId = -1; // alarm severity id of the stored value; -1 none
    uint32_t colour = 0;     // COLORREF of that severity, else the graph background
};

// The point whose time lies nearest to x; on equal distances the first of them.
// points must be ascending by time (the providers' order); equal times are
// allowed. False (index -1) for no points.
bool FindNearestTrendPoint(const TrendPoint* points, int count, double x, int& index);
// The same by looking at every point; for unsorted arrays.
bool FindNearestTrendPointLinear(const TrendPoint* points, int count, double x, int& index);
