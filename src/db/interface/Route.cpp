/*
 * Builds a CRoute from a stored row and writes it back, holding the cell count within
 * RouteRow::kMaxCells both ways.
 */
#include "db/interface/Route.h"

#include "db/interface/RouteRow.h"

#include <algorithm>

CRoute::CRoute(I_Db* db, const RouteRow& row) : ID(row.ID), Name(row.Name), Guid(row.Guid), m_db(db)
{
    // A CellCount of -3 gives no cells, 40000 gives the first 32768.
    const int count = std::clamp<int>(row.CellCount, 0, RouteRow::kMaxCells);
    CellIds.assign(row.CellList.begin(), row.CellList.begin() + count);
}

CRoute::~CRoute() = default;

bool CRoute::SaveToRow(RouteRow& row) const
{
    // Tested before the first assignment, so a refused route leaves the row untouched.
    if (CellIds.size() > size_t(RouteRow::kMaxCells))
        return false;
    row.ID = ID;
    row.Name = Name;
    row.Guid = Guid;
    row.CellCount = int32_t(CellIds.size());
    std::copy(CellIds.begin(), CellIds.end(), row.CellList.begin());
    return true;
}
