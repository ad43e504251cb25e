/*
 * Flattens a collector project into display rows and handles drops in both directions: plant-tree
 * cells into a route, and one selected measurement into a cell. K8100DropTreeCells runs its own
 * acceptance check, whereas K8100DropOnCell leaves the code match to an earlier
 * K8100CanDropOnCell.
 */
#include "route_collector/K8100ContentRules.h"

#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>

std::vector<CK8100Machine*> K8100ProjectMachines(CInstrumentProject* project)
{
    // The pointers stay owned by the project. A null project fails both casts and gives an empty
    // list.
    std::vector<CK8100Machine*> machines;
    if (auto* route = dynamic_cast<CK8100Route*>(project)) {
        for (const auto& m : route->Machines)
            machines.push_back(m.get());
    } else if (auto* analyser = dynamic_cast<CK8100Analyser*>(project)) {
        machines.push_back(&analyser->Machine);
    }
    return machines;
}

std::vector<K8100ContentRow> K8100ContentRows(CInstrumentProject* project)
{
    std::vector<K8100ContentRow> rows;
    for (CK8100Machine* machine : K8100ProjectMachines(project)) {
        // A hidden machine takes its points and measurements out of the list with it. A visible
        // one with one point and two measurements gives four rows, at levels 0, 1, 2 and 2.
        if (!machine->IsVisible())
            continue;
        rows.push_back({machine, 0, machine->GetName(), false});
        for (const auto& [key, point] : machine->Points) {
            rows.push_back({point.get(), 1, point->GetName(), false});
            for (const auto& meas : point->Assigned)
                rows.push_back({meas.get(), 2, meas->GetName(), !meas->HasValues()});
        }
    }
    return rows;
}

bool K8100CanAcceptTreeCells(CInstrumentProject* project, const std::vector<CDataCell*>& cells)
{
    return project && project->GetType() == 0 && dynamic_cast<CK8100Route*>(project) && !cells.empty();
}

std::vector<CK8100Meas*> K8100DropTreeCells(CInstrumentProject* project, const std::vector<CDataCell*>& cells)
{
    std::vector<CK8100Meas*> added;
    if (!K8100CanAcceptTreeCells(project, cells))
        return added;
    // The check above has already proved this type with a dynamic_cast.
    auto* route = static_cast<CK8100Route*>(project);
    for (CDataCell* cell : cells) {
        int position = 0;
        // The route's own filters first (taken into routes, due), then the match.
        route->LastTaken = nullptr;
        // LastTaken was cleared for this cell, so a measurement left from the previous one is not
        // counted again. Two cells that lead to the same measurement list it once.
        if (route->AddTreeItem(cell, &position) && route->LastTaken &&
            std::find(added.begin(), added.end(), route->LastTaken) == added.end())
            added.push_back(route->LastTaken);
    }
    return added;
}

namespace {

CK8100Meas* SelectedMeas(const std::vector<I_TreeItem*>& selected)
{
    if (selected.size() != 1 || !selected[0] || selected[0]->GetNodeType() != 2)
        return nullptr;
    return dynamic_cast<CK8100Meas*>(selected[0]);
}

} // namespace

bool K8100CanDropOnCell(const std::vector<I_TreeItem*>& selected, CDataCell* cell)
{
    CK8100Meas* meas = SelectedMeas(selected);
    if (!meas || !cell || !meas->GetPoint())
        return false;
    // Codes are compared, not pointers, so another measurement object with the same code passes as
    // well.
    CK8100Meas* found = meas->GetPoint()->MatchCellToMeas(cell);
    return found && found->GetCode() == meas->GetCode();
}

bool K8100DropOnCell(const std::vector<I_TreeItem*>& selected, I_Db* db, CDataCell* cell)
{
    CK8100Meas* meas = SelectedMeas(selected);
    if (!meas || !db || !cell)
        return false;
    // The flag belongs to the shared database object, so its former value is put back after the
    // store.
    const bool skipEqualTimes = db->StoreFlag;
    db->StoreFlag = true;
    const bool stored = meas->StoreValues(db, cell);
    db->StoreFlag = skipEqualTimes;
    return stored;
}
