/*
 * Copies a route from its database row and back, keeping the cell ids in order.
 */
#include "model/dbinterface/Route.h"

#include "model/dbinterface/RouteRow.h"

#include <algorithm>
#include <cstddef>
#include <limits>

CRoute::CRoute(I_Db* db, const RouteRow& row) : ID(row.ID), Name(row.Name), Guid(row.Guid), m_db(db)
{
    // Keeps begin() + count inside the list: a CellCount of 5 over 3 ids gives 3, and -1 gives 0.
    const auto count = std::clamp<std::ptrdiff_t>(row.CellCount, 0, std::ptrdiff_t(row.CellList.size()));
    CellIds.assign(row.CellList.begin(), row.CellList.begin() + count);
}

CRoute::~CRoute() = default;

bool CRoute::SaveToRow(RouteRow& row) const
{
    if (CellIds.size() > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    row.ID = ID;
    row.Name = Name;
    row.Guid = Guid;
    row.CellCount = int32_t(CellIds.size());
    row.CellList = CellIds;
    return true;
}
