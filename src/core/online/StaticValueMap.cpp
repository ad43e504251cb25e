#include "online/StaticValueMap.h"

#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/LimitThresholds.h"
#include "model/dbinterface/I_Db.h"
#include "online/CellSeverity.h"

#include <cfloat>
#include <cmath>

namespace {

// Gives each value the id of its alarm level and returns the most severe
// record met, starting from the cell's current one (ties keep the earlier).
SeverityRec EvaluateValues(I_Db& db, CDataCell& cell, std::vector<StatValue>& values)
{
    SeverityRec worst = CurrentSeverity(db, cell);
    LimitThresholds thresholds;
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    if (!evaluator || !GetAlarmThresholds(&cell, thresholds) || thresholds.limits.empty())
        return worst;
    for (StatValue& v : values) {
        // A value the unit could not measure is no alarm.
        if (v.Value >= DBL_MAX || v.Value2 >= DBL_MAX)
            continue;
        const double magnitude = v.Value2 != 0.0 ? std::sqrt(v.Value * v.Value + v.Value2 * v.Value2) : v.Value;
        int32_t id = -1;
        SeverityRec rec;
        if (!evaluator->FindLimitLevel(&thresholds, id, magnitude) || !db.GetSeverity(id, rec))
            continue;
        v.AlarmId = id;
        if (rec.Severity > worst.Severity)
            worst = rec;
    }
    return worst;
}

} // namespace

void StaticValueMap::Add(CDataCell* cell, const StatValue& value)
{
    auto [it, added] = m_values.try_emplace(cell);
    if (added)
        m_order.push_back(cell);
    it->second.push_back(value);
}

bool StaticValueMap::Save(I_Db& db, int& count)
{
    if (m_values.empty()) {
        m_order.clear();
        return false;
    }
    bool ok = true;
    for (CDataCell* cell : m_order) {
        std::vector<StatValue>& values = m_values[cell];
        ReloadCellIfChanged(db, *cell);
        const SeverityRec worst = EvaluateValues(db, *cell, values);
        if (!RaiseCellSeverity(db, *cell, worst))
            ok = false;
        int n = static_cast<int>(values.size());
        if (!db.AppendStatValues(cell, values.data(), n)) {
            ok = false;
            continue;
        }
        count += n;
    }
    m_order.clear();
    return ok;
}
