#pragma once

// A stored value at a time and a generator that hands fixed values to its value
// lines, for the speed-domain line tests.
#include "lines/NTrendGen.h"
#include "lines/NTrendProvider.h"
#include "common/TimeValue.h"
#include "common/Units.h"

#include <atomic>
#include <vector>

inline StatValue At(double timeMs, double a, double b, double speedHz = 10.0, double dcA = 0.0, double dcB = 0.0)
{
    StatValue v;
    v.Time = int64_t(FileTimeToTicks(TimeValueToFileTime(timeMs)));
    v.Value = a;
    v.Value2 = b;
    v.SpeedHz = speedHz;
    v.DcA = dcA;
    v.DcB = dcB;
    return v;
}

// Hands its values to every value line on each load.
class FakeGen : public INTrendGen
{
public:
    bool GetAmplitudeUnit(UnitDesc& unit, bool) override
    {
        unit = amplitudeUnit;
        return true;
    }
    bool GetSpeedUnit(UnitDesc& unit, bool) override
    {
        unit = UnitDesc(UR_Hz, UP_None);
        return true;
    }
    int GetPhaseType(bool) override { return phaseType; }
    int GetDetectorType(bool) override { return 1; }
    bool Load(int) override
    {
        ++loads;
        for (CNTrendProvider* line : lines)
            line->Fill(values);
        return true;
    }

    std::vector<StatValue> values;
    std::vector<CNTrendProvider*> lines;
    UnitDesc amplitudeUnit{UR_MeterPerSec, UP_Milli};
    int phaseType = 1;
    std::atomic<int> loads{0};
};
