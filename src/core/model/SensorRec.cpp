/*
 * Keeps the six sensor placements of a branch and turns a sensor's sensitivity into text. Callers
 * number the placements from 1, while the array behind them counts from 0. A new set runs Reset
 * and so has its numbers and channels filled in, whereas SetUndefined leaves both at 0.
 */
#include "model/SensorRec.h"

#include "common/NumberText.h"

#include <cmath>

namespace {

// Default input channel of placements 1 to 6.
constexpr int32_t kDefaultChannel[TreeSensorSet::kCount] = {0, 0, 1, 0, 1, 2};

}  // namespace

TreeSensorRec::TreeSensorRec()
{
    Sensor.SetDefaults();
}

void TreeSensorRec::Assign(const TreeSensorRec& other)
{
    *this = other;
}

void TreeSensorRec::Clear()
{
    ID = 0;
    TreePos = 0;
    Channel = 0;
    SensorId = 0;
    Sensor.SetDefaults();
    Angle = std::numeric_limits<double>::max();
    Pos.clear();
}

TreeSensorSet::TreeSensorSet()
{
    Reset();
}

void TreeSensorSet::Reset()
{
    for (int i = 0; i < kCount; ++i) {
        TreeSensorRec& rec = m_pos[i];
        rec.Clear();
        // Clear has just set TreePos and Channel to 0, so both are filled in after it. Index 3
        // gets TreePos 4 and channel 0.
        rec.TreePos = i + 1;
        rec.Channel = kDefaultChannel[i];
    }
}

void TreeSensorSet::SetUndefined()
{
    for (TreeSensorRec& rec : m_pos) {
        rec.Clear();
        rec.SensorId = kSensorIdIgnore;
    }
}

TreeSensorRec* TreeSensorSet::GetPos(int n)
{
    if (n < 1 || n > kCount)
        return nullptr;
    return &m_pos[n - 1];
}

const TreeSensorRec* TreeSensorSet::GetPos(int n) const
{
    if (n < 1 || n > kCount)
        return nullptr;
    return &m_pos[n - 1];
}

void TreeSensorSet::Assign(const TreeSensorSet& other)
{
    for (int i = 0; i < kCount; ++i)
        m_pos[i].Assign(other.m_pos[i]);
}

UnitDesc SensorRec::OutputUnit(int type)
{
    return type == 1 ? UnitDesc(UR_Ampere, UP_Milli) : UnitDesc(UR_Volt, UP_Milli);
}

QString SensorRec::FormatDescription(const SensorRec& sensor)
{
    const QString out = GetUnitText(OutputUnit(sensor.Type));
    QString text = FormatNumber(sensor.K, 10) + QLatin1Char(' ') + out + QLatin1Char('/') + GetUnitText(sensor.Unit);
    // The largest double and 0 both mean no offset. The sign is written separately, so the digits
    // come from the absolute value: Q = -5 adds " - 5" and the output unit.
    const bool noOffset = sensor.Q == std::numeric_limits<double>::max() || sensor.Q == 0.0;
    if (!noOffset) {
        text += sensor.Q > 0 ? QStringLiteral(" + ") : QStringLiteral(" - ");
        text += FormatNumber(std::fabs(sensor.Q), 10) + QLatin1Char(' ') + out;
    }
    if (sensor.Powering == 1)
        text += QStringLiteral(" ICP");
    return text;
}
