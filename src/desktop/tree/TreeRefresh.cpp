/*
 * Walks a subtree once and lets each branch and cell compare its own Modified stamp with the
 * stored one, reading itself again on a difference. The stored stamps are fetched before the walk
 * where the back end can do so.
 */
#include "tree/TreeRefresh.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/ModifiedStamps.h"

namespace TreeRefresh {

bool RefreshChangedItems(I_DB_TreeItem* item, std::vector<CDataCell*>* rereadCells)
{
    if (!item)
        return false;
    I_Db* db = item->GetDb();
    ModifiedStamps stamps;
    // Without a database, or when this read fails, bulk stays false and each item is asked singly.
    const bool bulk = db && db->ReadModifiedStamps(stamps);

    bool any = false;
    VisitSubtree(item, [&](I_DB_TreeItem* current) {
        const int itemClass = current->GetItemClass();
        if (itemClass == kItemClassBranch) {
            auto* branch = static_cast<CBranch*>(current);
            bool changed = false;
            if (!bulk) {
                changed = branch->ReloadIfChanged();
            } else if (const DbTimestamp* stored = stamps.Branches.Find(branch->ID)) {
                // A branch missing from the stamps is left as it is.
                changed = branch->ReloadIfChanged(*stored);
            }
            any = changed || any;
        } else if (itemClass == kItemClassCell) {
            auto* cell = static_cast<CDataCell*>(current);
            bool changed = false;
            if (!bulk) {
                changed = cell->ReloadIfChanged();
            } else if (const DbTimestamp* stored = stamps.Cells.Find(cell->ID)) {
                changed = cell->ReloadIfChanged(TimestampToSystemTime(*stored));
            } else {
                // Its own stamp: unchanged, but stamped with the refresh tick as
                // the read of a single cell does.
                changed = cell->ReloadIfChanged(cell->Modified);
            }
            if (changed) {
                // Only cells are listed; a re-read branch shows in the return value alone.
                any = true;
                if (rereadCells)
                    rereadCells->push_back(cell);
            }
        }
    });
    return any;
}

} // namespace TreeRefresh
