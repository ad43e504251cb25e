/*
 * Finds the cells whose data time differs from the one last seen, evaluates each in its own
 * transaction and then brings the branch severities up to date. The map of seen times decides what
 * is evaluated; without an earlier Remember, the first EvaluateSubtree only records the cells.
 * Severities noted before the work are compared with those after it to tell whether the tree has
 * to be repainted.
 */
#include "dbwindow/TreeAlarms.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "tree/TreeRefresh.h"

#include <utility>
#include <vector>

namespace {

CBranch* AsBranch(I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(item) : nullptr;
}

} // namespace

void CTreeAlarms::Remember(I_DB_TreeItem* item)
{
    TreeRefresh::VisitSubtree(item, [this](I_DB_TreeItem* current) {
        if (current->GetItemClass() == kItemClassCell)
            DataChanged(*static_cast<CDataCell*>(current));
    });
}

bool CTreeAlarms::DataChanged(const CDataCell& cell)
{
    // try_emplace leaves an existing entry alone, so the older time is still there to compare. Any
    // difference counts as a change, an earlier time too.
    const auto [seen, added] = m_seen.try_emplace(cell.ID, cell.LastMeasured);
    if (added || CompareSystemTimes(seen->second, cell.LastMeasured) == 0)
        return false;
    seen->second = cell.LastMeasured;
    return true;
}

bool CTreeAlarms::EvaluateCell(CDataCell& cell)
{
    if (!dynamic_cast<CDataCellStatic*>(&cell) && !dynamic_cast<CDataCellSpecType*>(&cell))
        return false;
    I_Db* db = cell.GetDb();
    if (!db)
        return false;
    CDbTransaction transaction(db);
    if (transaction.IsFailed())
        return false;
    // Under the write lock: the row and the data as they are now, so that the
    // cell's save writes back no older row than the one stored.
    cell.ReloadIfChanged();
    const bool evaluated = cell.EvaluateAlarms(nullptr, 0.0, 100.0);
    // An evaluation counts only once its transaction is committed.
    return transaction.Commit() && evaluated;
}

bool CTreeAlarms::EvaluateSubtree(I_DB_TreeItem* item)
{
    if (!item)
        return false;
    // Noted before anything is evaluated, and for the branches above too, because the update at
    // the end reaches them as well.
    std::vector<std::pair<I_DB_TreeItem*, int>> states;
    for (I_DB_TreeItem* above = item->GetParent(); AsBranch(above); above = above->GetParent())
        states.emplace_back(above, above->GetSeverityId());
    std::vector<CDataCell*> changed;
    TreeRefresh::VisitSubtree(item, [&](I_DB_TreeItem* current) {
        const int itemClass = current->GetItemClass();
        if (itemClass != kItemClassBranch && itemClass != kItemClassCell)
            return;
        states.emplace_back(current, current->GetSeverityId());
        // DataChanged stores the new time during this walk, so a cell skipped below in view-only
        // mode is not reported again for the same data.
        if (itemClass == kItemClassCell && DataChanged(*static_cast<CDataCell*>(current)))
            changed.push_back(static_cast<CDataCell*>(current));
    });

    I_Db* db = item->GetDb();
    if (!changed.empty() && db && !db->IsViewOnly()) {
        for (CDataCell* cell : changed) {
            EvaluateCell(*cell);
            // The evaluation may have read a newer row.
            DataChanged(*cell);
        }
    }
    // The item's own branch comes first, since the branches above build on its severity.
    if (CBranch* branch = AsBranch(item))
        branch->RecalcSeverity();
    if (CBranch* parent = AsBranch(item->GetParent()))
        parent->UpdateSeverityUpwards();

    for (const auto& [current, before] : states) {
        if (current->GetSeverityId() != before)
            return true;
    }
    return false;
}
