#pragma once

#include "common/TimeValue.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The Modified column of every row of one table by row id, as one read of the
// table gives them (the refresh of a whole tree compares these instead of
// asking for each item's row). Add the rows, then Finish before Find.
class StampTable
{
public:
    void Clear()
    {
        m_rows.clear();
        m_slots.clear();
    }
    void Add(std::int32_t id, const DbTimestamp& stamp) { m_rows.emplace_back(id, stamp); }
    // Sorts the rows by id and, when the ids lie close together (they are row
    // ids), indexes them directly so that a look-up is one step.
    void Finish()
    {
        const auto byId = [](const Row& a, const Row& b) { return a.first < b.first; };
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), byId))
            std::sort(m_rows.begin(), m_rows.end(), byId);
        m_slots.clear();
        if (m_rows.empty())
            return;
        m_first = m_rows.front().first;
        const std::int64_t span = std::int64_t(m_rows.back().first) - m_first + 1;
        if (span > 4 * std::int64_t(m_rows.size()) + 1024)
            return;
        m_slots.assign(size_t(span), -1);
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_slots[size_t(m_rows[i].first - m_first)] = std::int32_t(i);
    }
    // Null when the table has no row of that id.
    const DbTimestamp* Find(std::int32_t id) const
    {
        if (!m_slots.empty()) {
            const std::int64_t slot = std::int64_t(id) - m_first;
            if (slot < 0 || slot >= std::int64_t(m_slots.size()) || m_slots[size_t(slot)] < 0)
                return nullptr;
            return &m_rows[size_t(m_slots[size_t(slot)])].second;
        }
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                                         [](const Row& row, std::int32_t key) { return row.first < key; });
        return it != m_rows.end() && it->first == id ? &it->second : nullptr;
    }
    size_t Size() const { return m_rows.size(); }

private:
    using Row = std::pair<std::int32_t, DbTimestamp>;
    std::vector<Row> m_rows;
    std::vector<std::int32_t> m_slots; // id - m_first -> row index, -1 none
    std::int32_t m_first = 0;
};

struct ModifiedStamps
{
    StampTable Branches; // Tbl_Tree
    StampTable Cells;    // Tbl_Cell
};
