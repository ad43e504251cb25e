/*
 * Carries the edits from the dialog's pages into the branches and then into the database. Run
 * checks rights and name, takes a snapshot of each branch, applies the pages in memory and saves
 * the rows one by one. Placements of already stored branches wait in a list until every row has
 * been accepted, and the data that hangs on a branch id follows last. When a row is refused, the
 * snapshots bring the unsaved branches back to their former values. ReevaluateBandCells is a
 * separate step for the caller after a change of bands.
 */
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
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace TreeDlgOk {

namespace {

// A new branch's placements carry their row ids only once read back.
void StoreNewPlacements(CBranch* b)
{
    // Without a database or a row id there is nothing to read back, so the branch's set is
    // emptied. Otherwise the branch takes the read set only if saving it succeeded.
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
    // Groups count from 1 while the page array counts from 0, hence the group - 1 at the callers.
    // A 2D type gives group 2 and so page index 1.
    if (type >= kBranchMeasPoint1D && type <= kBranchMeasPoint3D)
        return {type - kBranchMeasPoint1D + 1};
    return {1, 2, 3};
}

// Hands the page up to three neighbouring positions of the set, starting at its first column's,
// and null for columns it does not have. A missing page leaves the set untouched.
void StoreGroup(TreeSensorsModel* page, TreeSensorSet& set)
{
    if (!page)
        return;
    const int first = page->PositionOf(0);
    page->StorePlacements(set.GetPos(first), page->Columns() > 1 ? set.GetPos(first + 1) : nullptr,
                          page->Columns() > 2 ? set.GetPos(first + 2) : nullptr);
}

// Placements of stored branches, written once their rows were: a database
// that refuses the row then hears of the placements neither.
using PendingPlacements = std::vector<std::pair<CBranch*, TreeSensorSet>>;

// A branch without a row yet takes the set in memory at once, so that it is in place when SaveToDb
// runs. A stored branch keeps its old set until WritePlacements.
void KeepPlacements(CBranch* b, const TreeSensorSet& set, PendingPlacements& pending)
{
    if (b->ID < 1) {
        b->Sensors.Assign(set);
        b->SensorsLoaded = 1;
        return;
    }
    pending.emplace_back(b, set);
}

// Saves a copy and gives it to the branch only on success, so a refused save leaves the branch
// with the placements it had.
void WritePlacements(CBranch* b, const TreeSensorSet& set)
{
    I_Db* db = b->GetDb();
    TreeSensorSet written;
    written.Assign(set);
    if (db && db->SaveTreeSensors(b, written)) {
        b->Sensors.Assign(written);
        b->SensorsLoaded = 1;
    }
}

// What the pages change on a branch before its row is saved, kept to be put
// back when the save fails: the branch then shows what the database holds.
class StoredBranch
{
public:
    // Has to be built before the first page writes to the branch. Bands, groups and parameters are
    // cloned rather than pointed to, because the pages may change those objects in place.
    explicit StoredBranch(CBranch* b)
        : m_branch(b)
        , m_name(b->Name)
        , m_type(b->Type)
        , m_running(b->Running)
        , m_icoId(b->IcoId)
        , m_speedHz(b->Speed_Hz)
        , m_speedFactor(b->Speed_Factor)
        , m_tachoFactor(b->Tacho_Factor)
        , m_bands(b->CloneBands())
        , m_ignored(b->IgnrInhBands)
        , m_sensors(b->Sensors)
        , m_sensorsLoaded(b->SensorsLoaded)
    {
        // A branch without groups leaves m_groups null, which tells PutBack to remove groups
        // created in the meantime.
        if (b->Groups) {
            m_groups = std::make_unique<GroupsXml>();
            b->Groups->CopyTo(m_groups.get());
        }
        if (b->Params) {
            m_params = std::make_unique<XmlTreeParams>();
            b->Params->CopyTo(m_params.get());
        }
    }

    // Changes memory only and writes nothing to the database. Groups are built anew from the
    // snapshot, while parameters are copied into the object the branch already has.
    void PutBack() const
    {
        CBranch* b = m_branch;
        b->Name = m_name;
        b->Type = m_type;
        b->Running = m_running;
        b->IcoId = m_icoId;
        b->Speed_Hz = m_speedHz;
        b->Speed_Factor = m_speedFactor;
        b->Tacho_Factor = m_tachoFactor;
        b->SetBandsXml(m_bands.get());
        b->IgnrInhBands = m_ignored;
        b->Sensors = m_sensors;
        b->SensorsLoaded = m_sensorsLoaded;
        if (m_groups) {
            b->Groups = std::make_unique<GroupsXml>();
            m_groups->CopyTo(b->Groups.get());
        } else {
            b->Groups.reset();
        }
        if (m_params && b->Params)
            m_params->CopyTo(b->Params.get());
    }

private:
    CBranch* m_branch;
    QString m_name;
    int32_t m_type;
    int32_t m_running;
    int32_t m_icoId;
    double m_speedHz;
    double m_speedFactor;
    double m_tachoFactor;
    std::unique_ptr<BandsXml> m_bands;
    QString m_ignored;
    TreeSensorSet m_sensors;
    int32_t m_sensorsLoaded;
    std::unique_ptr<GroupsXml> m_groups;
    std::unique_ptr<XmlTreeParams> m_params;
};

// Fetches only the pages that fit the new kind: a 2D point takes group 2, a folder or machine all
// three. The result goes into the dialog's own set first and from there to the branch.
void ApplySensorsToOne(CBranch* b, const Pages& pages, int kind, PendingPlacements& pending)
{
    if (!pages.placements)
        return;
    TreeSensorSet& edited = *pages.placements;
    for (int group : GroupsOfType(kind))
        StoreGroup(pages.sensorPages[size_t(group - 1)], edited);
    if (kind >= kBranchMeasPoint1D && kind <= kBranchMeasPoint3D) {
        if (TreeSensorsModel* page = pages.sensorPages[size_t(kind - kBranchMeasPoint1D)]) {
            // Each getter answers false when it has nothing to set, and the branch then keeps its
            // present value.
            QString guid;
            if (page->GetOnlineInstrument(guid))
                b->SetOnlineInstrumentGuid(guid);
            int flag = 0;
            if (page->GetEnableInOnline(flag))
                b->SetEnableInOnline(flag);
        }
    }
    KeepPlacements(b, edited, pending);
}

// Merges the pages into each branch's own placements instead of replacing them, so that values
// left open in the dialog survive per branch. The groups depend on b->Type, which Run has already
// set to the new kind by then.
void ApplySensorsToSelection(const std::vector<CBranch*>& selection, const Pages& pages, PendingPlacements& pending)
{
    if (std::all_of(pages.sensorPages.begin(), pages.sensorPages.end(), [](const auto* p) { return !p; }))
        return;
    for (CBranch* b : selection) {
        // The base is the loaded set, else the one read from the database, else an empty one.
        TreeSensorSet own;
        if (b->SensorsLoaded)
            own.Assign(b->Sensors);
        else if (!b->GetDb() || !b->GetDb()->ReadTreeSensors(b, own))
            own.Reset();
        // Made afresh for every branch and marked undefined first, so positions that no page fills
        // do not pass as edits.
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
                // An ignored position means the dialog holds no common value for it, so the
                // branch's own record stays.
                if (e->SensorId == kSensorIdIgnore)
                    continue;
                // Assign overwrites the whole record, so the row id and the position within the
                // tree are saved and put back. Without that, several branches would end up
                // pointing to the same row.
                const int id = t->ID;
                const int treePos = t->TreePos;
                const QString posText = t->Pos;
                t->Assign(*e);
                t->ID = id;
                t->TreePos = treePos;
                t->Pos = posText;
            }
        }
        KeepPlacements(b, own, pending);
    }
}

} // namespace

// Each cell owns an equal slice of the progress, halved between clearing and evaluating. With 4
// cells the step is 25, so the third clears from 50 to 62.5 and evaluates from 62.5 to 75. Skipped
// cells leave their slice unreported. Without an evaluator the states are still cleared and the
// cell still counts.
int ReevaluateBandCells(CBranch* branch, I_InfoWnd* progress)
{
    if (!branch)
        return 0;
    std::vector<CDataCell*> cells;
    branch->CollectCells(cells);
    if (cells.empty())
        return 0;
    // The empty case has returned above, so the division has a count of at least 1.
    const double step = 100.0 / double(cells.size());
    ICellAlarmEvaluator* evaluator = GetCellAlarmEvaluator();
    int evaluated = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        // This test also makes the static_cast further down valid, as other kinds of cell never
        // reach it.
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

// The order of the steps matters: refusals that write nothing come first, then the snapshots, then
// changes in memory, then the rows, and last whatever needs a row id. An empty selection counts as
// Written, since there is nothing to store.
Result Run(const std::vector<CBranch*>& selection, const Pages& pages, bool hasRight, bool* bandsChanged,
           int* stored)
{
    // Cleared before the first return, so the caller finds defined values after every result.
    if (bandsChanged)
        *bandsChanged = false;
    if (stored)
        *stored = 0;
    if (selection.empty() || !pages.kinds)
        return Result::Written;
    if (!hasRight)
        return Result::NoRight;
    if (IsBlankText(pages.name))
        return Result::BlankName;

    const TreeDlgKinds& kinds = *pages.kinds;
    const bool single = selection.size() == 1;
    const int kind = kinds.Kind();
    // For several branches a mixed kind lies outside this range, so each keeps its own type and no
    // tree right is needed.
    const bool setsKind = single || (kind >= kBranchPlain && kind <= kBranchMeasPoint3D);
    if (setsKind && !pages.treeRight) {
        // The tree right is asked for only if some type really changes; saving a machine as a
        // machine passes without it.
        for (const CBranch* b : selection) {
            if (b->Type != kind)
                return Result::NoRight;
        }
    }
    std::vector<std::unique_ptr<StoredBranch>> before;
    before.reserve(selection.size());
    for (CBranch* b : selection)
        before.push_back(std::make_unique<StoredBranch>(b));
    // DefName stands for a name left alone, so each branch keeps its own.
    if (pages.name != g_strTreeDlg.DefName) {
        for (CBranch* b : selection)
            b->Name = pages.name;
    }
    if (single) {
        selection.front()->Type = kind;
        if (kind == kBranchMachine)
            selection.front()->Running = kinds.Running().check == TreeDlgKinds::Checked ? 1 : 0;
    } else {
        // Types are set before the Running loop below, which tests b->Type and so also reaches
        // branches that have just become machines.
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
    PendingPlacements placements;
    if (single)
        ApplySensorsToOne(selection.front(), pages, kind, placements);
    else
        ApplySensorsToSelection(selection, pages, placements);
    if (pages.speed)
        pages.speed->ApplyChanges();
    // Kept local until all rows are stored, so a refused save does not make the caller evaluate
    // cells for bands that were put back.
    bool changedBands = false;
    if (pages.bands && single)
        pages.bands->ApplyChanges(changedBands);
    if (pages.groups)
        pages.groups->ApplyChanges();
    // With several branches -1 means differing icons and leaves each its own; a single branch
    // takes the value even when it is negative.
    if (kinds.IconId() >= 0 || single) {
        for (CBranch* b : selection)
            b->IcoId = kinds.IconId();
    }
    const bool pointKind = kind >= kBranchMeasPoint1D && kind <= kBranchMeasPoint3D;
    TreeSensorsModel* kindPage = pointKind ? pages.sensorPages[size_t(kind - kBranchMeasPoint1D)] : nullptr;
    for (size_t i = 0; i < selection.size(); ++i) {
        CBranch* b = selection[i];
        // Read before SaveToDb, because a new branch has its id afterwards and could no longer be
        // told from a stored one.
        const bool isNew = b->ID < 1;
        QString guid;
        // For one branch ApplySensorsToOne has already done this.
        if (!single && kindPage && kindPage->GetOnlineInstrument(guid))
            b->SetOnlineInstrumentGuid(guid);
        // If the second of three branches is refused, i is 1: branches 1 and 2 are put back,
        // stored becomes 1, and the first keeps its new values because its row is written.
        if (!b->SaveToDb()) {
            // The sink said why; the first refusal ends the writes, so it says
            // it once. This branch and those after it keep what is stored.
            // The placements, marks, notes and bearings are not asked for
            // either: they keep what is stored too.
            for (size_t j = i; j < selection.size(); ++j)
                before[j]->PutBack();
            if (stored)
                *stored = int(i);
            return Result::NotStored;
        }
        if (isNew)
            StoreNewPlacements(b);
    }
    // Reached only when every row was accepted.
    for (const auto& [placed, set] : placements)
        WritePlacements(placed, set);
    if (stored)
        *stored = int(selection.size());
    if (bandsChanged)
        *bandsChanged = changedBands;
    // Labels and notes name their branch by id: written once a new branch has one.
    // Refused, they keep the dialog open as a refused row does (the row
    // itself is stored; a second OK writes it again).
    if (single && selection.front()->ID > 0) {
        // Marks go before notes, and a refusal of either returns before the bearings are applied.
        CBranch* b = selection.front();
        if (pages.marks && !pages.marks->ApplyChanges())
            return Result::NotStored;
        if (pages.notes && b->GetDb() && !b->GetDb()->SaveTreeNotes(b, pages.notes->Notes()))
            return Result::NotStored;
    }
    // After the saves, so that a new branch writes its bearings under its id.
    if (pages.bearings)
        pages.bearings->ApplyChanges();
    return Result::Written;
}

} // namespace TreeDlgOk
