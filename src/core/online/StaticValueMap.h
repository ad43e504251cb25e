#pragma once

#include "model/dbinterface/StatValue.h"

#include <map>
#include <vector>

class CDataCell;
class I_Db;

// Static values of one queue block, collected per data cell and stored together.
class StaticValueMap
{
public:
    // Arrays grow geometrically; the order of the values is kept.
    void Add(CDataCell* cell, const StatValue& value);
    // Appends every cell's values to its stored ones; count receives how many
    // were stored. False when the map was empty or any write failed.
    bool Save(I_Db& db, int& count);
    void Clear() { m_values.clear(); }
    bool IsEmpty() const { return m_values.empty(); }

private:
    std::map<CDataCell*, std::vector<StatValue>> m_values;
    std::vector<CDataCell*> m_order; // cells in the order first seen
};
