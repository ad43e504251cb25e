#pragma once

// Speed-domain lines with values a test sets, for the rules of the centre-line
// and phase-shift windows.
#include "lines/NTrendProvider.h"
#include "common/Units.h"

#include <memory>
#include <vector>

namespace speedfakes {

// A value line over (time, value) pairs in a unit of the test's choice.
class ValueLine : public CNTrendProvider
{
public:
    explicit ValueLine(UnitDesc unit, std::vector<std::pair<double, double>> points = {})
        : CNTrendProvider(nullptr), m_unit(unit)
    {
        Set(points);
    }
    void Set(const std::vector<std::pair<double, double>>& values)
    {
        std::vector<NTrendPoint> points;
        for (const auto& [t, y] : values)
            points.push_back({t, y, t, 0.0});
        Publish(std::move(points));
    }
    bool Fill(const std::vector<StatValue>&) override { return true; }
    bool Validate() override { return true; }
    UnitDesc GetUnit() override { return m_unit; }

private:
    UnitDesc m_unit;
};

// Two value lines and their pair (x from the first, y from the second).
struct PairOfLines
{
    PairOfLines(UnitDesc unit, const std::vector<std::pair<double, double>>& a,
                const std::vector<std::pair<double, double>>& b)
        : first(std::make_unique<ValueLine>(unit, a)), second(std::make_unique<ValueLine>(unit, b)),
          pair(std::make_unique<CNTrendProvider_Combined>(nullptr, first.get(), second.get()))
    {
    }
    std::unique_ptr<ValueLine> first;
    std::unique_ptr<ValueLine> second;
    std::unique_ptr<CNTrendProvider_Combined> pair;
};

inline UnitDesc Microns() { return UnitDesc(UR_Meter, UP_Micro); }
inline UnitDesc Millivolts() { return UnitDesc(UR_Volt, UP_Milli); }

} // namespace speedfakes
