/*
 * Keeps a route as an ordered list of cell ids and turns the ids into cells on demand. GetCells
 * and DropMissingCells build a fresh id map from the plant tree on every call, so a deleted cell
 * simply no longer resolves. AddCell and RemoveCell change only the list in memory; of the methods
 * here, only DropMissingCells calls I_Db::SaveRoute itself.
 */
#include "model/dbinterface/Route.h"

#include "common/DataPaths.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RouteRow.h"
#include "model/dbinterface/StrRouteName.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <unordered_map>

namespace {

// Id -> cell of the whole tree, so a long route resolves in one walk.
std::unordered_map<int32_t, CDataCell*> CellsById(I_Db* db)
{
    std::unordered_map<int32_t, CDataCell*> byId;
    // Without a database or tree the map is empty, so GetCells returns nothing although CellIds
    // still holds its ids.
    if (!db || !db->TreeRoot)
        return byId;
    std::vector<CDataCell*> cells;
    db->TreeRoot->CollectCells(cells);
    byId.reserve(cells.size());
    for (CDataCell* cell : cells)
        byId.emplace(cell->ID, cell);
    return byId;
}

} // namespace

CRoute::CRoute(I_Db* db, const RouteRow& row) : ID(row.ID), Name(row.Name), Guid(row.Guid), m_db(db)
{
    // Keeps the end iterator below inside the list: a CellCount of 5 with 3 ids takes 3, a count
    // of -2 takes none.
    const auto count = std::clamp<std::ptrdiff_t>(row.CellCount, 0, std::ptrdiff_t(row.CellList.size()));
    CellIds.assign(row.CellList.begin(), row.CellList.begin() + count);
}

CRoute::~CRoute() = default;

CRoute* CRoute::CreateNew(const QString& name, I_Db* db)
{
    RouteRow row;
    row.ID = -1;
    row.Name = name;
    row.Guid = CreateGuidString();
    return new CRoute(db, row);
}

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

bool CRoute::DropMissingCells()
{
    // CellsById would give an empty map here, and every id would then count as missing.
    if (!m_db || !m_db->TreeRoot)
        return true;
    const auto byId = CellsById(m_db);
    const size_t before = CellIds.size();
    CellIds.erase(std::remove_if(CellIds.begin(), CellIds.end(),
                                 [&byId](int32_t id) { return byId.find(id) == byId.end(); }),
                  CellIds.end());
    // An unchanged size means that nothing was dropped, so the save is skipped.
    if (CellIds.size() == before)
        return true;
    return m_db->SaveRoute(this);
}

std::vector<CDataCell*> CRoute::GetCells() const
{
    std::vector<CDataCell*> cells;
    const auto byId = CellsById(m_db);
    cells.reserve(CellIds.size());
    for (int32_t id : CellIds) {
        const auto it = byId.find(id);
        if (it != byId.end())
            cells.push_back(it->second);
    }
    return cells;
}

bool CRoute::AddCell(CDataCell* cell, QString* problem)
{
    // Tested before IsFull, so a null or repeated cell leaves problem untouched even when the
    // route is full.
    if (!cell || ContainsCell(cell))
        return false;
    if (IsFull()) {
        if (problem)
            *problem = FullRouteText();
        return false;
    }
    CellIds.push_back(cell->ID);
    return true;
}

bool CRoute::RemoveCell(const CDataCell* cell)
{
    if (!cell)
        return false;
    const auto it = std::find(CellIds.begin(), CellIds.end(), cell->ID);
    if (it == CellIds.end())
        return false;
    CellIds.erase(it);
    return true;
}

bool CRoute::ContainsCell(const CDataCell* cell) const
{
    return cell && std::find(CellIds.begin(), CellIds.end(), cell->ID) != CellIds.end();
}

bool CRoute::HasCellUnder(const CBranch* branch) const
{
    if (!branch || CellIds.empty())
        return false;
    // Only the nearest measuring point is compared, so a branch above that point gives false.
    for (CDataCell* cell : GetCells())
        if (cell->GetMeasPointAbove() == branch)
            return true;
    return false;
}

QString CRoute::FullRouteText()
{
    return FormatPrintf(g_strRouteName.RouteFullFmt, {kMaxCells});
}
