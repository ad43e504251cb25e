/*
 * Collects values per cell and appends them to the database cell by cell, in the order the cells
 * were first added.
 */
#include "online/StaticValueMap.h"

#include "model/dbinterface/I_Db.h"

void StaticValueMap::Add(CDataCell* cell, const StatValue& value)
{
    auto [it, added] = m_values.try_emplace(cell);
    // Only a cell new to the map joins the order list, so Save visits it once.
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
        int n = static_cast<int>(values.size());
        if (!db.AppendStatValues(cell, values.data(), n)) {
            // A failed cell does not stop the others; its values stay out of count and the result
            // becomes false.
            ok = false;
            continue;
        }
        count += n;
    }
    m_order.clear();
    return ok;
}
