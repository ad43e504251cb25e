/*
 * Writes the edits of the item properties pages into the selected branches and then into the
 * database. Run makes all its refusals first, so a refused OK changes nothing; then it fills the
 * branches, saves them, and only then writes what needs a branch id. It reports replaced bands
 * through bandsChanged but does not evaluate alarms itself; ReevaluateBandCells does that as a
 * separate call.
 */
#include "tree/itemdlg/TreeDlgOk.h"

#include "tree/itemdlg/BandRowModel.h"
#include "tree/itemdlg/TreeBearingsModel.h"
#include "tree/itemdlg/TreeDlgKinds.h"
#include "tree/itemdlg/TreeDlgTexts.h"
#include "tree/itemdlg/TreeGroupsModel.h"
#include "tree/itemdlg/TreeMarksModel.h"
#include "tree/itemdlg/TreeNotesModel.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/I_Db.h"

namespace TreeDlgOk {

namespace {

// A new branch's placements carry their row ids only once read back.
void StoreNewPlacements(CBranch* b)
{
    I_Db* db = b->GetDb();
    if (!db || b->ID < 1) {
        b->Sensors.Reset();
        return;
    }
    TreeSensorSet read;
    if (!db->ReadTreeSensors(b, read))
        read.Reset();
    if (db->SaveTreeSensors(b, read)) {
        b->Sensors.Assign(read);
        b->SensorsLoaded = 1;
    }
}

} // namespace

int ReevaluateBandCells(CBranch* branch, I_InfoWnd* progress)
{
    if (!branch)
        return 0;
    std::vector<CDataCell*> cells;
    branch->CollectCells(cells);
    if (cells.empty())
        return 0;
    // Progress is shared over all cells, skipped ones included. With 4 cells the step is 25, so
    // the cell at index 1 clears its alarms from 25 to 37.5 and evaluates from 37.5 to 50.
    const double step = 100.0 / double(cells.size());
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    int evaluated = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        // Only these two kinds go on, which the cast to CDataCellSpecType below depends on.
        if (cell->GetKind() != DCK_Spec && cell->GetKind() != DCK_EnvSpec)
            continue;
        std::vector<LimitsPack*> packs;
        GetLimitPacks(cell, packs, false);
        // A cell without limits keeps its alarm states, as the clearing comes after this check.
        if (packs.empty())
            continue;
        const double from = double(i) * step;
        cell->ClearAlarmStates(progress, from, from + step / 2);
        if (evaluator) {
            int alarmId = -1;
            QString bandGuid;
            evaluator->EvaluateDynamicCellAlarms(static_cast<CDataCellSpecType*>(cell), alarmId, bandGuid, progress,
                                                 from + step / 2, from + step, nullptr);
        }
        // Counts cells whose states were cleared, even when no evaluator is set.
        ++evaluated;
    }
    return evaluated;
}

Result Run(const std::vector<CBranch*>& selection, const Pages& pages, bool hasRight, bool* bandsChanged)
{
    // Set before the first return, so the caller can read it after a refusal too.
    if (bandsChanged)
        *bandsChanged = false;
    if (selection.empty() || !pages.kinds)
        return Result::Written;
    if (!hasRight)
        return Result::NoRight;
    if (IsBlankText(pages.name))
        return Result::BlankName;

    const TreeDlgKinds& kinds = *pages.kinds;
    const bool single = selection.size() == 1;
    const int kind = kinds.Kind();
    // With several branches a kind outside this range means that each keeps its own, so no kind is
    // set.
    const bool setsKind = single || (kind >= kBranchPlain && kind <= kBranchMeasPoint3D);
    // Without the tree right OK still works as long as no type would change; a single differing
    // branch refuses the whole run.
    if (setsKind && !pages.treeRight) {
        for (const CBranch* b : selection) {
            if (b->Type != kind)
                return Result::NoRight;
        }
    }
    // The default name stands for no change; any other name goes to every selected branch.
    if (pages.name != g_strTreeDlg.DefName) {
        for (CBranch* b : selection)
            b->Name = pages.name;
    }
    if (single) {
        selection.front()->Type = kind;
        if (kind == kBranchMachine)
            selection.front()->Running = kinds.Running().check == TreeDlgKinds::Checked ? 1 : 0;
    } else {
        if (kind >= kBranchPlain && kind <= kBranchMeasPoint3D) {
            for (CBranch* b : selection)
                b->Type = kind;
        }
        // An indeterminate box leaves each machine's own flag.
        if (kinds.Running().check != TreeDlgKinds::Indeterminate) {
            // Runs after the types are set, so the test sees the new type: a branch just turned
            // into a machine gets the flag as well.
            for (CBranch* b : selection) {
                if (b->Type == kBranchMachine)
                    b->Running = kinds.Running().check == TreeDlgKinds::Checked ? 1 : 0;
            }
        }
    }
    if (pages.speed)
        pages.speed->ApplyChanges();
    if (pages.bands && single) {
        bool changed = false;
        pages.bands->ApplyChanges(changed);
        if (bandsChanged)
            *bandsChanged = changed;
    }
    if (pages.groups)
        pages.groups->ApplyChanges();
    // A negative icon id leaves the icons of several branches alone, but is stored for a single
    // branch.
    if (kinds.IconId() >= 0 || single) {
        for (CBranch* b : selection)
            b->IcoId = kinds.IconId();
    }
    for (CBranch* b : selection) {
        // Read before the save, which may give the branch its id.
        const bool isNew = b->ID < 1;
        b->SaveToDb();
        if (isNew)
            StoreNewPlacements(b);
    }
    // Labels and notes name their branch by id: written once a new branch has one.
    if (single && selection.front()->ID > 0) {
        CBranch* b = selection.front();
        if (pages.marks)
            pages.marks->ApplyChanges();
        if (pages.notes && b->GetDb())
            b->GetDb()->SaveTreeNotes(b, pages.notes->Notes());
    }
    // After the saves, so that a new branch writes its bearings under its id.
    if (pages.bearings)
        pages.bearings->ApplyChanges();
    return Result::Written;
}

} // namespace TreeDlgOk
