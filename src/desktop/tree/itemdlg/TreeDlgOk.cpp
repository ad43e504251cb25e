#include "tree/itemdlg/TreeDlgOk.h"

#include "tree/itemdlg/BandRowModel.h"
#include "tree/itemdlg/TreeBearingsModel.h"
#include "tree/itemdlg/TreeDlgKinds.h"
#include "tree/itemdlg/TreeDlgTexts.h"
#include "tree/itemdlg/TreeGroupsModel.h"
#include "tree/itemdlg/TreeMarksModel.h"
#include "tree/itemdlg/TreeNotesModel.h"
#include "tree/itemdlg/TreeSensorsModel.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>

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

// The pages whose placements a branch of that type has: a point its own
// group, any other branch all three.
std::vector<int> GroupsOfType(int type)
{
    if (type >= kBranchMeasPoint1D && type <= kBranchMeasPoint3D)
        return {type - kBranchMeasPoint1D + 1};
    return {1, 2, 3};
}

void StoreGroup(TreeSensorsModel* page, TreeSensorSet& set)
{
    if (!page)
        return;
    const int first = page->PositionOf(0);
    page->StorePlacements(set.GetPos(first), page->Columns() > 1 ? set.GetPos(first + 1) : nullptr,
                          page->Columns() > 2 ? set.GetPos(first + 2) : nullptr);
}

void KeepPlacements(CBranch* b, const TreeSensorSet& set)
{
    I_Db* db = b->GetDb();
    if (b->ID < 1) {
        b->Sensors.Assign(set);
        b->SensorsLoaded = 1;
        return;
    }
    TreeSensorSet written;
    written.Assign(set);
    if (db && db->SaveTreeSensors(b, written)) {
        b->Sensors.Assign(written);
        b->SensorsLoaded = 1;
    }
}

void ApplySensorsToOne(CBranch* b, const Pages& pages, int kind)
{
    if (!pages.placements)
        return;
    TreeSensorSet& edited = *pages.placements;
    for (int group : GroupsOfType(kind))
        StoreGroup(pages.sensorPages[size_t(group - 1)], edited);
    if (kind >= kBranchMeasPoint1D && kind <= kBranchMeasPoint3D) {
        if (TreeSensorsModel* page = pages.sensorPages[size_t(kind - kBranchMeasPoint1D)]) {
            QString guid;
            if (page->GetOnlineInstrument(guid))
                b->SetOnlineInstrumentGuid(guid);
            int flag = 0;
            if (page->GetEnableInOnline(flag))
                b->SetEnableInOnline(flag);
        }
    }
    KeepPlacements(b, edited);
}

void ApplySensorsToSelection(const std::vector<CBranch*>& selection, const Pages& pages)
{
    if (std::all_of(pages.sensorPages.begin(), pages.sensorPages.end(), [](const auto* p) { return !p; }))
        return;
    for (CBranch* b : selection) {
        TreeSensorSet own;
        if (b->SensorsLoaded)
            own.Assign(b->Sensors);
        else if (!b->GetDb() || !b->GetDb()->ReadTreeSensors(b, own))
            own.Reset();
        TreeSensorSet edited;
        edited.SetUndefined();
        const std::vector<int> groups = GroupsOfType(b->Type);
        for (int group : groups)
            StoreGroup(pages.sensorPages[size_t(group - 1)], edited);
        for (int group : groups) {
            const TreeSensorsModel* page = pages.sensorPages[size_t(group - 1)];
            if (!page)
                continue;
            for (int c = 0; c < page->Columns(); ++c) {
                const int pos = page->PositionOf(c);
                const TreeSensorRec* e = edited.GetPos(pos);
                TreeSensorRec* t = own.GetPos(pos);
                if (e->SensorId == kSensorIdIgnore)
                    continue;
                const int id = t->ID;
                const int treePos = t->TreePos;
                const QString posText = t->Pos;
                t->Assign(*e);
                t->ID = id;
                t->TreePos = treePos;
                t->Pos = posText;
            }
        }
        KeepPlacements(b, own);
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
    const double step = 100.0 / double(cells.size());
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    int evaluated = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        if (cell->GetKind() != DCK_Spec && cell->GetKind() != DCK_EnvSpec)
            continue;
        std::vector<LimitsPack*> packs;
        GetLimitPacks(cell, packs, false);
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
        ++evaluated;
    }
    return evaluated;
}

Result Run(const std::vector<CBranch*>& selection, const Pages& pages, bool hasRight, bool* bandsChanged)
{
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
    const bool setsKind = single || (kind >= kBranchPlain && kind <= kBranchMeasPoint3D);
    if (setsKind && !pages.treeRight) {
        for (const CBranch* b : selection) {
            if (b->Type != kind)
                return Result::NoRight;
        }
    }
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
            for (CBranch* b : selection) {
                if (b->Type == kBranchMachine)
                    b->Running = kinds.Running().check == TreeDlgKinds::Checked ? 1 : 0;
            }
        }
    }
    if (single)
        ApplySensorsToOne(selection.front(), pages, kind);
    else
        ApplySensorsToSelection(selection, pages);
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
    if (kinds.IconId() >= 0 || single) {
        for (CBranch* b : selection)
            b->IcoId = kinds.IconId();
    }
    const bool pointKind = kind >= kBranchMeasPoint1D && kind <= kBranchMeasPoint3D;
    TreeSensorsModel* kindPage = pointKind ? pages.sensorPages[size_t(kind - kBranchMeasPoint1D)] : nullptr;
    for (CBranch* b : selection) {
        const bool isNew = b->ID < 1;
        QString guid;
        if (!single && kindPage && kindPage->GetOnlineInstrument(guid))
            b->SetOnlineInstrumentGuid(guid);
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
