/*
 * Writes the edited severity levels to the database in one transaction, then brings the alarm
 * states up to date in a second one. A failure in the first puts back both the caller's list and
 * the cached levels and reports it. The second runs only when ranks changed and cells are
 * affected.
 */
#include "tree/libraries/TreeAlertsStore.h"

#include "tree/libraries/AlarmLevelUsers.h"
#include "tree/libraries/TreeAlertsList.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "platform/InfoWnd.h"
#include "settings/StrCommon.h"
#include "tree/libraries/StrAlertsDlg.h"

namespace TreeAlertsStore {

namespace {

// The stored levels after a failed transaction are those of the file again.
void Restore(I_Db* db, CTreeAlertsList& list, const CTreeAlertsList& before)
{
    // The copy also brings back the ids to delete, so another OK tries the same work again.
    list = before;
    db->Severities.clear();
    db->ReadSeverities();
}

} // namespace

Outcome Store(I_Db* db, CTreeAlertsList& list, bool hasWriteRight, const Hooks& hooks)
{
    Outcome outcome;
    if (!db)
        return outcome;
    if (!hasWriteRight) {
        if (hooks.message)
            hooks.message(g_strCommon.Warning, g_strCommon.msgNoPremision);
        return outcome;
    }
    const CTreeAlertsList before = list;
    std::vector<SeverityRec> old;
    std::vector<SeverityRec> levels;
    {
        CDbTransaction transaction(db);
        bool ok = true;
        // Check stands before && ok, so each deletion is tried even after one has failed.
        for (int id : list.DeletedIds())
            ok = transaction.Check(db->DeleteSeverity(id)) && ok;
        list.Renumber();
        // The cache as it is now: the deleted levels are gone from it already.
        old = db->Severities;
        levels = list.Levels();
        if (ok)
            ok = transaction.Check(db->SaveSeverities(levels));
        if (ok)
            ok = transaction.Check(db->ReadSeverities());
        // A failed step and a failed commit both end in Restore.
        if (!transaction.Commit() || !ok) {
            Restore(db, list, before);
            if (hooks.message)
                hooks.message(g_strCommon.Error, g_strAlertsDlg.Msg_SaveFailed);
            outcome.result = Result::Failed;
            return outcome;
        }
    }
    // The fresh list has no ids to delete, so a later Store would not delete them twice.
    list = CTreeAlertsList(levels);
    outcome.result = Result::Stored;

    const std::vector<int> changed = FindRankChangedIds(old, levels);
    outcome.ranksChanged = !changed.empty();
    // No rank changed, as after a new name or colour, so the alarm states stay valid.
    if (!outcome.ranksChanged)
        return outcome;
    std::vector<LimitGroupRec> groups;
    std::vector<int> groupCells;
    if (db->ReadAllLimitGroups(groups)) {
        for (const LimitGroupRec& group : groups)
            groupCells.push_back(group.DataCellId);
    }
    CBranch* root = db->TreeRoot.Get();
    const std::vector<CDataCell*> cells = CollectCellsForRankChange(root, changed, groupCells);
    outcome.evaluatedCells = int(cells.size());
    if (cells.empty())
        return outcome;
    std::unique_ptr<I_InfoWnd> progress = hooks.openProgress ? hooks.openProgress() : nullptr;
    // Each cell gets an equal share, one third for clearing and two for evaluating. With four
    // cells, the second clears from 25 to 33.3 and evaluates up to 50. The return above keeps the
    // divisor from being zero.
    const double step = 100.0 / double(cells.size());
    {
        CDbTransaction transaction(db);
        for (size_t j = 0; j < cells.size(); ++j) {
            const double from = double(j) * step;
            cells[j]->ClearAlarmStates(progress.get(), from, from + step / 3.0);
            cells[j]->EvaluateAlarms(progress.get(), from + step / 3.0, from + step);
        }
        transaction.Commit();
    }
    // Once for the whole tree, after every cell has its new state.
    root->RecalcSeverity();
    return outcome;
}

} // namespace TreeAlertsStore
