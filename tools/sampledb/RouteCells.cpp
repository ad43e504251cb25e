/*
 * Stores two routes: it finds the plants among the root's direct children, collects their cells of
 * the wanted kinds and saves each list as a route. Both plants are looked up before anything is
 * stored, so a missing plant leaves no route behind. The second route is tried only after the
 * first has succeeded.
 */
#include "RouteCells.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/Route.h"

#include <vector>

namespace {

CBranch* ChildNamed(CBranch* parent, const char* name)
{
    // The class test is what makes the static_cast valid; the first child that matches wins.
    for (I_DB_TreeItem* child : parent->GetChildren())
        if (child->GetItemClass() == kItemClassBranch && child->Name == QLatin1String(name))
            return static_cast<CBranch*>(child);
    return nullptr;
}

// The plant's static cells of those kinds, in tree order.
std::vector<CDataCell*> StaticCells(CBranch* plant, std::initializer_list<int> kinds)
{
    std::vector<CDataCell*> all, picked;
    plant->CollectCells(all);
    for (CDataCell* cell : all)
        for (int kind : kinds)
            if (cell->GetKind() == kind)
                picked.push_back(cell);
    return picked;
}

bool StoreRoute(DB_SQLite& db, const char* name, const std::vector<CDataCell*>& cells)
{
    CRoute* route = CRoute::CreateNew(QString::fromLatin1(name), &db);
    for (CDataCell* cell : cells)
        route->AddCell(cell);
    // An empty cell list fails before the database is asked to save; the route is deleted here on
    // failure alone.
    if (cells.empty() || !db.SaveRoute(route)) {
        delete route;
        return false;
    }
    return true;
}

} // namespace

bool AddSampleRoutes(DB_SQLite& db, CBranch* root)
{
    CBranch* north = ChildNamed(root, "North Plant");
    CBranch* south = ChildNamed(root, "South Plant");
    if (!north || !south)
        return false;
    return StoreRoute(db, "North Plant weekly", StaticCells(north, {DCK_Wideband, DCK_EnvWideband})) &&
           StoreRoute(db, "South Plant monthly", StaticCells(south, {DCK_Wideband}));
}
