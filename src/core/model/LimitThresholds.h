#pragma once

#include <cstdint>
#include <vector>

// The threshold list of an alarm evaluation. It belongs to the model because the
// cells hold and pass it; the arithmetic that builds it is in the calculation library.

// Zone borders and the alarm-level ids of the zones between them:
// ids[0] below limits[0], ids[i + 1] from limits[i] upwards (a value equal to a
// border belongs to the zone above it). Valid only with exactly one id more than
// limits. Limits are in the unit and detector the list was built for.
struct LimitThresholds {
    std::vector<double> limits;
    std::vector<int32_t> ids;

    bool IsValid() const { return ids.size() == limits.size() + 1; }
    void Clear()
    {
        limits.clear();
        ids.clear();
    }
};
using ThresholdList = LimitThresholds;
