// The tree clipboard's commands, the paste copy with its worker, the move of
// items within and between databases and the reorder among siblings.
#include "tree/DBTree.h"

#include "tree/CopyMoveDlg.h"
#include "tree/DbTreeHost.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeCommands.h"
#include "tree/TreeCopy.h"
#include "tree/TreeTexts.h"
#include "tree/itemdlg/TreeDlgPages.h"
#include "tree/libraries/AlarmLevelUsers.h"

#include "app/controls/InfoWindow.h"
#include "app/controls/OneValueDialogs.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "settings/StrBearings.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"

#include <QCoreApplication>
#include <QThread>

#include <unordered_set>
#include <utility>

namespace {

// Accepts null, which counts as no branch, so callers can pass a parent or root unchecked.
bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell;
}

// Gives null for a missing root or one that is not a branch; callers then skip the severity
// update.
CBranch* AsRootBranch(I_DB_TreeItem* root)
{
    return IsBranch(root) ? static_cast<CBranch*>(root) : nullptr;
}

// Rows of copies: shown at once on the user-interface thread, else by a
// queued call that Qt drops when the tree is gone.
class TreeRowsSink : public ITreeCopyRows
{
public:
    explicit TreeRowsSink(CDBTree* tree) : m_tree(tree) {}
    void CopyLinked(I_DB_TreeItem* item) override
    {
        // Copied into a local so that the queued lambda captures the tree and not this sink, which
        // lives on the stack of the copying method and may be gone when the call runs.
        CDBTree* tree = m_tree;
        if (QThread::currentThread() == tree->thread()) {
            tree->AddItem(item, false);
            return;
        }
        // The queued call holds a bare item pointer, so the item must still exist when the call is
        // delivered. PasteCopy therefore empties the queue before it frees dropped copies.
        QMetaObject::invokeMethod(tree, [tree, item] { tree->AddItem(item, false); }, Qt::QueuedConnection);
    }

private:
    CDBTree* m_tree;
};

// Keyboard copy: no nesting, and machines not together with measuring points
// or data cells.
bool KeyboardCopyAllowed(const std::vector<I_DB_TreeItem*>& items)
{
    if (items.empty())
        return false;
    // Nesting is found by removing nested items from a duplicate list and comparing sizes: a
    // branch selected with one of its own cells shrinks from 2 to 1 and is refused. An empty
    // selection is refused as well.
    std::vector<I_DB_TreeItem*> tops = items;
    RemoveNestedItems(tops);
    if (tops.size() != items.size())
        return false;
    bool machines = false;
    bool pointsOrCells = false;
    for (I_DB_TreeItem* item : items) {
        if (IsCell(item)) {
            pointsOrCells = true;
        } else if (IsBranch(item)) {
            const int type = static_cast<CBranch*>(item)->Type;
            machines = machines || type == kBranchMachine;
            // The range test relies on the measuring point types having consecutive values from 1D
            // to 3D.
            pointsOrCells = pointsOrCells || (type >= kBranchMeasPoint1D && type <= kBranchMeasPoint3D);
        }
    }
    return !(machines && pointsOrCells);
}

bool AnyHasData(const std::vector<I_DB_TreeItem*>& items)
{
    for (I_DB_TreeItem* item : items) {
        if (item && item->HasData())
            return true;
    }
    return false;
}

std::vector<I_TreeItem*> AsTreeItems(const std::vector<I_DB_TreeItem*>& items)
{
    // A vector of derived pointers does not convert to one of base pointers, so a new vector is
    // built with each pointer converted. The items themselves are shared.
    return std::vector<I_TreeItem*>(items.begin(), items.end());
}

// The sort ids a move gives the siblings of its item, each saved at once;
// PutBack gives them their old ones when the database refused the move.
class SortIdChanges
{
public:
    // False when the database refused the item's new id (kept in memory
    // until PutBack).
    bool Set(I_DB_TreeItem* item, int sortId)
    {
        // The old id is noted before the change and before the save, so that PutBack also restores
        // the item whose save was refused.
        m_old.emplace_back(item, item->GetSortId());
        item->SetSortId(sortId);
        return item->SaveToDb();
    }
    void PutBack() const
    {
        // Restores memory only; the stored ids go back with the caller's transaction.
        for (const auto& [item, sortId] : m_old)
            item->SetSortId(sortId);
    }

private:
    std::vector<std::pair<I_DB_TreeItem*, int>> m_old;
};

} // namespace

bool CDBTree::HasSelection() const
{
    return GetSelectedCount() > 0;
}

// Used both to enable the menu entry and as the guard of PasteClipboard. It needs a filled
// clipboard and exactly one selected branch that accepts all the clipboard's items.
bool CDBTree::CanPaste() const
{
    const TreeClipboard& clipboard = TreeClipboard::Instance();
    if (clipboard.IsEmpty() || GetSelectedCount() != 1)
        return false;
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    // Items are pasted into a branch only; a data cell takes nothing.
    return selected.size() == 1 && IsBranch(selected.front()) &&
           selected.front()->CanAcceptItems(clipboard.Items());
}

void CDBTree::CopySelection()
{
    if (!CheckRight(RIGHT_TREE))
        return;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (!KeyboardCopyAllowed(items)) {
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strTreeCopy.Msg_cmdUnaval);
        return;
    }
    // The tree is stored along with the items, so that a later paste can find out which tree they
    // came from.
    TreeClipboard::Instance().Set(items, this, TreeClipboard::Copy);
    viewport()->update();
}

void CDBTree::CutSelection()
{
    if (!CheckRight(RIGHT_TREE))
        return;
    // Cutting changes nothing yet, but the paste will take the items out of this database, so a
    // locked online database refuses already here. PasteClipboard checks again, since the lock can
    // change meanwhile and the target may be in another database.
    I_Db* db = GetDb();
    if (db && db->IsOnlineDb() && db->IsOnlineLocked()) {
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoDelTreeRunJX);
        return;
    }
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    TreeClipboard::Instance().Set(items, this, TreeClipboard::Cut);
    viewport()->update();
}

void CDBTree::PasteSelection()
{
    // The right is checked here; PasteClipboard does not check it.
    if (!CheckRight(RIGHT_TREE))
        return;
    PasteClipboard();
}

void CDBTree::PasteClipboard()
{
    if (!CanPaste())
        return;
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    I_DB_TreeItem* target = selected.front();
    if (!IsBranch(target))
        return;
    TreeClipboard& clipboard = TreeClipboard::Instance();
    // Taken as a copy of the list, because a move empties the clipboard while the items are still
    // being worked on.
    const std::vector<I_DB_TreeItem*> items = clipboard.Items();
    // After a copy the clipboard stays filled and can be pasted again. After a cut it is emptied,
    // since the items have been moved.
    if (clipboard.GetMode() == TreeClipboard::Copy) {
        PasteCopy(target, items, true);
    } else if (clipboard.GetMode() == TreeClipboard::Cut) {
        if (MoveRefusedByLock(items, target))
            return;
        // Null if the marking window is no tree; this tree then stands in as the source.
        auto* source = qobject_cast<CDBTree*>(clipboard.MarkingWindow());
        MoveItems(target, items, source ? source : this);
        TreeClipboard::Instance().Clear();
    }
}

// Checks the databases of the target and of all the items, since a move writes to both sides. The
// set makes each database count once, however many items it holds, and one locked online database
// is enough to refuse the whole move.
bool CDBTree::MoveRefusedByLock(const std::vector<I_DB_TreeItem*>& items, I_DB_TreeItem* target)
{
    std::unordered_set<I_Db*> dbs;
    if (target)
        dbs.insert(target->GetDb());
    for (I_DB_TreeItem* item : items)
        dbs.insert(item->GetDb());
    for (I_Db* db : dbs) {
        if (db && db->IsOnlineDb() && db->IsOnlineLocked()) {
            ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgNoDelTreeRunJX);
            return true;
        }
    }
    return false;
}

// Prepares everything that needs the user, lets CopyItemsWorker do the copying through RunTask,
// then brings the display up to date. The return value is 0 if the user cancelled or a copy
// failed.
int CDBTree::PasteCopy(I_DB_TreeItem* target, const std::vector<I_DB_TreeItem*>& items, bool pasteMode,
                       const bool* presetReadings, const QString* presetName)
{
    if (!target || items.empty())
        return 0;
    CopyTask task;
    // Both presets must be given to skip the dialog; with only one of them the user is asked.
    if (presetReadings && presetName) {
        task.withReadings = *presetReadings;
        task.name = *presetName;
    } else {
        // A name is proposed for a single item only, and the dialog is told whether there are
        // readings to take along.
        CopyMoveRules rules(items.size() == 1 ? items.front()->GetName() : QString(), 1, pasteMode,
                            AnyHasData(items));
        if (!TreeCopyPrompts::Ask(this, rules)) {
            setFocus();
            return 0;
        }
        task.withReadings = rules.WithReadings;
        task.name = rules.Name;
    }
    // Only the top-level copy of a single item takes the new name.
    if (items.size() > 1)
        task.name.clear();
    task.items = items;
    task.target = target;

    // The band-link question belongs to this thread: asked for every cell
    // that will need it before the worker starts.
    for (CDataCell* cell : TreeCopier::CellsAskingBandLink(items, target)) {
        task.bandLinkAnswers[cell] = TreeDlgPrompts::Ask(this, g_strCommon.Info,
                                                         g_strLimitsPack.Msg_CpyLimPckHasBndLink, true);
    }

    // True only when a host exists, which is why the restart further down uses the host without
    // testing it again.
    const bool refreshWasOn = m_host && m_host->StopAutoRefresh();
    // No painting while the worker changes the items the rows show.
    setUpdatesEnabled(false);
    // The function given to RunTask captures nothing; the tree and the task reach it through the
    // progress state. The task lies on this method's stack and is read right after the call, so
    // the worker must have finished by then.
    RunTask(
        [](ProgressState* state) -> std::uint32_t {
            auto* tree = static_cast<CDBTree*>(state->owner);
            auto* copyTask = reinterpret_cast<CopyTask*>(state->parameter);
            return tree->CopyItemsWorker(*copyTask, tree->GetInfoWnd());
        },
        this, g_strCommon.Copy, reinterpret_cast<quintptr>(&task));
    // The rows the worker queued are shown before the rolled-back copies go,
    // and the database's boxes from the worker before anything else is said.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    // Done here and not in the worker, because it removes rows, which belongs to the
    // user-interface thread.
    FreeDroppedCopies(task.dropped);
    setUpdatesEnabled(true);
    if (task.iconsChanged)
        UpdateItemHeights();
    if (task.reevaluated && m_host)
        m_host->ReloadAllGraphs();
    RefreshTabAlarmIcons();
    viewport()->update();
    if (refreshWasOn)
        m_host->RestartAutoRefresh();
    // The database said why it refused; of several items the user learns how
    // many copies it holds.
    if (task.refused && task.total > 1)
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          FormatPrintf(g_strTreeCopy.Msg_copiedOfFmt, {task.copied, task.total}));
    return task.result;
}

void CDBTree::FreeDroppedCopies(const std::vector<I_DB_TreeItem*>& dropped)
{
    if (dropped.empty())
        return;
    const std::unordered_set<const I_DB_TreeItem*> set(dropped.begin(), dropped.end());
    // All rows go in a pass of their own, while every copy still exists.
    for (I_DB_TreeItem* copy : dropped)
        RemoveItemRows(copy, false);
    for (I_DB_TreeItem* copy : dropped) {
        bool under = false;
        for (const I_DB_TreeItem* up = copy->GetParent(); up && !under; up = up->GetParent())
            under = set.count(up) != 0;
        if (!under)
            delete copy;
    }
}

// Works in two transactions: the first stores the copies, the second repairs icons and references
// and recomputes values. The outcome travels back in the task; the return value is 0 on every
// path.
std::uint32_t CDBTree::CopyItemsWorker(CopyTask& task, I_InfoWnd* progress)
{
    task.result = 1;
    std::vector<I_DB_TreeItem*> items = task.items;
    // A branch brings its contents along, so an item selected together with its own ancestor would
    // be copied twice.
    RemoveNestedItems(items);
    if (items.empty() || !task.target)
        return 0;
    // Each item gets an equal share of the progress: with four items the step is 25, and the third
    // runs from 50 to 75.
    const double step = 100.0 / double(items.size());
    double position = 0.0;
    I_Db* db = task.target->GetDb();
    I_Db* sourceDb = items.front()->GetDb();
    TreeRowsSink rows(this);
    TreeCopier copier(GetDb(), &rows);
    copier.BandLinkAnswers = task.bandLinkAnswers;
    {
        CDbTransaction tr(db);
        for (I_DB_TreeItem* item : items) {
            // The first item that fails ends the copying; those after it are not tried.
            if (task.result != 1)
                break;
            if (progress)
                progress->SetProgress(position);
            task.result = copier.CopyItemTo(task.target, item, task.map, progress, task.withReadings, task.name,
                                            position, position + step)
                              ? 1
                              : 0;
            position += step;
        }
        // Must come before the commit, which otherwise would keep the unfinished stage.
        if (copier.Failed())
            tr.SetFailed();
        tr.Commit();
        // The stage since the last commit went back; so do its copies.
        if (copier.Failed())
            task.dropped = CopiesNotStored(db, copier.StageItems());
    }
    if (!task.dropped.empty()) {
        // Taken out of the map first, so that the repair steps and the count below see only copies
        // that are really stored.
        DropCopiesFromMap(task.dropped, task.map);
        const std::unordered_set<const I_DB_TreeItem*> set(task.dropped.begin(), task.dropped.end());
        for (I_DB_TreeItem* copy : task.dropped) {
            I_DB_TreeItem* parent = copy->GetParent();
            // Only the topmost dropped copies are unlinked, from parents that stay. Those further
            // down remain attached to their dropped parents until PasteCopy frees them.
            if (parent && !set.count(parent))
                parent->RemoveChild(copy);
        }
    }
    task.total = int(items.size());
    task.refused = copier.Failed();
    task.copied = 0;
    // Counts the requested items, not everything in the map, which also holds what was copied
    // below them. Of three items with the last refused, the user reads 2 of 3.
    for (I_DB_TreeItem* item : items)
        task.copied += task.map.count(item) ? 1 : 0;

    // Nothing copied, nothing to repair: a database that refused the copies
    // is not asked again.
    if (task.map.empty()) {
        if (CBranch* root = AsRootBranch(m_root))
            root->RecalcSeverity();
        return 0;
    }
    CDbTransaction tr(db);
    task.iconsChanged = copier.TransferIcons(task.map, sourceDb, db);
    // Needs the finished map from source to copy, because a reference may point to an item that
    // was copied later than the one holding it.
    copier.FixCopiedReferences(task.map, task.target);
    const std::vector<I_TreeItem*> sources = AsTreeItems(items);
    // Recomputed only if readings came along into a different database and limit packs are
    // involved.
    if (task.withReadings && sourceDb != db && AnyItemHasLimitPacks(&sources)) {
        if (progress) {
            progress->SetCaption(g_strCommon.Evaluation);
            progress->SetProgress(0.0);
        }
        std::vector<I_DB_TreeItem*> copies;
        for (auto it = task.map.rbegin(); it != task.map.rend(); ++it)
            copies.push_back(it->second);
        RecomputeItems(copies, progress);
        task.reevaluated = true;
    }
    if (CBranch* root = AsRootBranch(m_root))
        root->RecalcSeverity();
    tr.Commit();
    return 0;
}

// Within one database the items are relinked and renumbered; between databases
// MoveBetweenDatabases copies them and deletes the originals. In the first case the result is 0 as
// soon as one item is refused, even though those moved before it stay moved.
int CDBTree::MoveItems(I_DB_TreeItem* target, std::vector<I_DB_TreeItem*> items, CDBTree* sourceTree)
{
    if (!target || items.empty())
        return 0;
    // The branch that receives the items: the target itself, or its parent if the target is a
    // cell.
    I_DB_TreeItem* b = IsBranch(target) ? target : target->GetParent();
    if (!b)
        return 0;
    if (b->GetDb() == items.front()->GetDb()) {
        RemoveNestedItems(items);
        // Left out are items without a parent, the target and the receiving branch themselves, and
        // items that contain the receiving branch, because moving one of those would hang a branch
        // below itself.
        std::erase_if(items, [&](I_DB_TreeItem* item) {
            return !item->GetParent() || item == b || item == target || b->IsSelfOrDescendantOf(item);
        });
        I_Db* db = b->GetDb();
        int moved = 0;
        bool refused = false;
        for (I_DB_TreeItem* item : items) {
            I_DB_TreeItem* p = item->GetParent();
            const bool wasExpanded = item->IsExpanded();
            // The item may have rows in both trees, so both are cleared.
            if (sourceTree)
                sourceTree->RemoveItemRows(item, false);
            RemoveItemRows(item, false);
            const int oldSortId = item->GetSortId();
            SortIdChanges siblings;
            // Unlinked before the numbering, so that the loops below run over its siblings only.
            p->RemoveChild(item);
            // One transaction per item: what the database refuses of it goes
            // back whole, in the file and in the tree.
            CDbTransaction tr(db);
            bool ok = true;
            if (p == target) {
                // Dropped onto its own parent: the first child, the others
                // keep their order behind it.
                for (I_DB_TreeItem* child : p->GetChildren())
                    ok = ok && siblings.Set(child, child->GetSortId() + 1);
                item->SetSortId(0);
            } else if (p == b) {
                // Beside the target cell among its siblings: right after it.
                const int k = target->GetSortId();
                // If the target has id 10 and is followed by 20 and 30, the item gets 11 and the
                // followers 12 and 13.
                item->SetSortId(k + 1);
                const auto& children = p->GetChildren();
                const int at = p->IndexOfChild(target);
                int next = k + 2;
                for (size_t i = size_t(at + 1); i < children.size() && ok; ++i)
                    ok = siblings.Set(children[i], next++);
            } else {
                // Under another branch (a sibling's too): its last child.
                item->SetSortId(b->GetMaxChildSortId() + 1000);
            }
            item->Parent = b;
            b->AddChild(item);
            // Saved only after parent and sort id are set, and only if every sibling was saved.
            ok = ok && item->SaveToDb();
            tr.Check(ok);
            // The commit comes first in the condition so that it also runs after a failure and
            // ends the transaction.
            if (!tr.Commit() || !ok) {
                // Undoes the steps in memory, with the old ids back in place before the item
                // rejoins its former parent. The break then leaves the remaining items where they
                // are.
                b->RemoveChild(item);
                siblings.PutBack();
                item->SetSortId(oldSortId);
                p->AddChild(item);
                ShowRowsAgain(item, wasExpanded, sourceTree);
                refused = true;
                break;
            }
            ++moved;
            // Rows are rebuilt at the new place in collapsed form, then opened if the item was
            // open before.
            ShowSubtreeCollapsed(item);
            if (wasExpanded)
                ExpandItem(item, false);
        }
        if (CBranch* root = AsRootBranch(m_root))
            root->RecalcSeverity();
        // A single refused item needs no count.
        if (refused && items.size() > 1)
            ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                              FormatPrintf(g_strTreeCopy.Msg_movedOfFmt, {moved, int(items.size())}));
        viewport()->update();
        return refused ? 0 : 1;
    }
    return MoveBetweenDatabases(target, b, items, sourceTree);
}

// Copies first, then deletes from the source only what arrived. The result tells whether the
// copying went through; originals that could not be deleted show up only in the final message.
int CDBTree::MoveBetweenDatabases(I_DB_TreeItem* target, I_DB_TreeItem* b, std::vector<I_DB_TreeItem*> items,
                                  CDBTree* sourceTree)
{
    I_Db* sourceDb = items.front()->GetDb();
    I_Db* db = b->GetDb();
    // The originals will be freed, so windows showing their cells are closed beforehand.
    if (sourceTree && sourceTree->GetHost()) {
        std::vector<CDataCell*> cells;
        CollectCellsOfItems(&items, &cells);
        for (CDataCell* cell : cells)
            sourceTree->GetHost()->CloseCellWindows(cell);
    }
    RemoveNestedItems(items);
    std::vector<LimitGroupRec> groups;
    if (sourceDb)
        sourceDb->ReadAllLimitGroups(groups);
    std::vector<I_DB_TreeItem*> deletable;
    QString refusal;
    // The originals are to be deleted, so the same reference check applies as for a plain
    // deletion. Items still referenced are reported and left out; the rest are moved.
    TreeCommands::CheckDeletable(items, groups, deletable, refusal);
    if (!refusal.isEmpty()) {
        while (refusal.endsWith(QLatin1Char(',')))
            refusal.chop(1);
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          g_strActReference.NoDeleteRef + QLatin1Char('\n') + refusal);
    }
    if (deletable.empty())
        return 0;

    // Opened before the copying starts and committed last, after the destination. A break between
    // the two commits leaves items in both databases instead of in neither.
    CDbTransaction sourceTr(sourceDb);
    CInfoWindow info(g_strCommon.Move, QString(), true);
    const double step = 100.0 / double(deletable.size());
    double position = 0.0;
    TreeRowsSink rows(this);
    TreeCopier copier(GetDb(), &rows);
    CopyMap map;
    bool result = true;
    std::vector<I_DB_TreeItem*> dropped;
    {
        CDbTransaction tr(db);
        for (I_DB_TreeItem* item : deletable) {
            if (!result)
                break;
            // A move always takes the readings along.
            result = copier.CopyItemTo(target, item, map, &info, true, QString(), position, position + step);
            position += step;
        }
        if (copier.Failed())
            tr.SetFailed();
        tr.Commit();
        if (copier.Failed())
            dropped = CopiesNotStored(db, copier.StageItems());
    }
    if (!dropped.empty()) {
        DropCopiesFromMap(dropped, map);
        const std::unordered_set<const I_DB_TreeItem*> set(dropped.begin(), dropped.end());
        for (I_DB_TreeItem* copy : dropped) {
            I_DB_TreeItem* parent = copy->GetParent();
            if (parent && !set.count(parent))
                parent->RemoveChild(copy);
        }
        // This method shows its own windows and runs on the user-interface thread, so the copies
        // can be freed at once and need not be handed back as in CopyItemsWorker.
        FreeDroppedCopies(dropped);
    }
    // Only what now exists in the destination leaves the source.
    std::vector<I_DB_TreeItem*> copied;
    for (I_DB_TreeItem* item : deletable) {
        // The dropped copies have left the map, so an item whose copy was rolled back is missing
        // here and its original stays.
        if (map.count(item))
            copied.push_back(item);
    }

    CDbTransaction tr(db);
    if (copier.TransferIcons(map, sourceDb, db))
        UpdateItemHeights();
    copier.FixCopiedReferences(map, b);
    // Must happen before the deletions, because the clipboard may still point at the originals.
    TreeClipboard::Instance().Clear();
    int moved = 0;
    for (I_DB_TreeItem* item : copied) {
        if (sourceTree)
            sourceTree->RemoveItemRows(item, false);
        // Fetched now, since a successful deletion frees the item.
        I_DB_TreeItem* parent = item->GetParent();
        bool ok = !IsBranch(item) || sourceDb->DeleteAllTreeMarks(item);
        ok = ok && item->DeleteFromDb(&info, 0.0, 100.0);
        // After a failure the item still exists; its row returns only if it is still linked to its
        // parent.
        if (!ok && sourceTree && parent && parent->IndexOfChild(item) >= 0)
            sourceTree->AddItem(item, true);
        moved += ok ? 1 : 0;
    }
    std::vector<I_DB_TreeItem*> copies;
    for (const auto& entry : map) {
        // The map also holds copies from deeper levels; only those directly under the receiving
        // branch are taken.
        if (entry.second->GetParent() == b)
            copies.push_back(entry.second);
    }
    const std::vector<I_TreeItem*> copyItems = AsTreeItems(copies);
    if (AnyItemHasLimitPacks(&copyItems)) {
        ReevaluateItems(&copies, nullptr);
        RefreshTabAlarmIcons();
    }
    if (CBranch* root = AsRootBranch(m_root))
        root->RecalcSeverity();
    if (sourceTree) {
        if (CBranch* root = AsRootBranch(sourceTree->GetRoot()))
            root->RecalcSeverity();
        sourceTree->viewport()->update();
    }
    viewport()->update();
    tr.Commit();
    sourceTr.Commit();
    if (moved < int(deletable.size()) && deletable.size() > 1)
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          FormatPrintf(g_strTreeCopy.Msg_movedOfFmt, {moved, int(deletable.size())}));
    return result ? 1 : 0;
}

int CDBTree::InsertBeside(I_DB_TreeItem* target, const std::vector<I_DB_TreeItem*>& items, CDBTree* sourceTree,
                          bool before)
{
    // Handles reordering within one database only; items from another one are not touched.
    if (!target || items.empty() || !sourceTree || !m_root || m_root->GetDb() != items.front()->GetDb())
        return 0;
    I_DB_TreeItem* s = target->GetParent();
    if (!IsBranch(s))
        return 0;
    std::vector<I_DB_TreeItem*> movable = items;
    // The target cannot be placed beside itself, and an item that contains the receiving branch
    // cannot be moved into it.
    std::erase_if(movable, [&](I_DB_TreeItem* item) { return item == target || s->IsSelfOrDescendantOf(item); });
    I_Db* db = s->GetDb();
    int moved = 0;
    bool refused = false;
    for (I_DB_TreeItem* item : movable) {
        // Read anew for each item, because the insertion before it may have shifted the target.
        // Placing X and then Y before a target with id 5 gives X 5, Y 6 and the target 7.
        const int k = target->GetSortId();
        const bool wasExpanded = item->IsExpanded();
        sourceTree->RemoveItemRows(item, false);
        RemoveItemRows(item, false);
        I_DB_TreeItem* parent = item->GetParent();
        const int oldSortId = item->GetSortId();
        if (parent)
            parent->RemoveChild(item);
        // One transaction per item, as in the move.
        CDbTransaction tr(db);
        bool ok = true;
        SortIdChanges siblings;
        const auto& children = s->GetChildren();
        const int at = s->IndexOfChild(target);
        // Starts at the target, or at the first child if the target is not found.
        for (size_t i = size_t(std::max(at, 0)); i < children.size() && ok; ++i) {
            I_DB_TreeItem* child = children[i];
            // Makes room by shifting ids up by one. With a target at 5 and followers at 6 and 9,
            // inserting before gives the item 5 and the others 6, 7 and 10; inserting after leaves
            // the target at 5, gives the item 6 and the followers 7 and 10.
            if (before ? child->GetSortId() >= k : child->GetSortId() > k)
                ok = siblings.Set(child, child->GetSortId() + 1);
        }
        item->SetSortId(before ? k : k + 1);
        item->Parent = s;
        s->AddChild(item);
        ok = ok && item->SaveToDb();
        tr.Check(ok);
        if (!tr.Commit() || !ok) {
            // The same undo as in MoveItems, except that an item without a former parent is not
            // linked anywhere.
            s->RemoveChild(item);
            siblings.PutBack();
            item->SetSortId(oldSortId);
            if (parent)
                parent->AddChild(item);
            ShowRowsAgain(item, wasExpanded, sourceTree);
            refused = true;
            break;
        }
        ++moved;
        ShowSubtreeCollapsed(item);
        if (wasExpanded)
            ExpandItem(item, false);
    }
    if (CBranch* root = AsRootBranch(m_root))
        root->RecalcSeverity();
    if (refused && movable.size() > 1)
        ShowDialogMessage(this, QMessageBox::Warning, g_strCommon.Warning,
                          FormatPrintf(g_strTreeCopy.Msg_movedOfFmt, {moved, int(movable.size())}));
    viewport()->update();
    return 0;
}

void CDBTree::ShowRowsAgain(I_DB_TreeItem* item, bool expanded, CDBTree* sourceTree)
{
    // The source tree is visited only if it differs from this one, so that rows are not added
    // twice; a null source is skipped.
    for (CDBTree* tree : {this, sourceTree != this ? sourceTree : nullptr}) {
        if (!tree)
            continue;
        tree->ShowSubtreeCollapsed(item);
        if (expanded)
            tree->ExpandItem(item, false);
        tree->viewport()->update();
    }
}
