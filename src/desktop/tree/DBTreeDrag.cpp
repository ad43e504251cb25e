// The plant tree as a drop target: the effect while the cursor moves, the
// automatic scrolling and expanding, and what a drop of tree items or of
// instrument data does.
#include "tree/DBTree.h"

#include "tree/CopyMoveDlg.h"
#include "tree/TreeDragRules.h"

#include "app/controls/DragFormats.h"
#include "app/controls/InfoWindow.h"
#include "instruments/Instrument.h"
#include "analyser/ZR8RouteDropSource.h"
#include "route_collector/K8100ContentDropSource.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "settings/UserAccounts.h"

#include <QElapsedTimer>
#include <QScrollBar>

namespace {

// Answers the cursor while something is dragged over the tree, and carries out the drop. DragOver
// chooses its path by clipboard format, resolves the handles in the payload to objects and returns
// an effect code, 0 meaning refused. Drop keeps nothing from DragOver: it checks the right, finds
// the target and resolves the payload again, so a rule changed in one usually has to change in the
// other. For tree items the effect passed to Drop selects the work: 1 copies, 2 moves into the
// target, 8 and 16 insert beside it.
constexpr int kKeyShift = 4;
constexpr int kKeyControl = 8;

bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell;
}

bool IsFormat(std::uint16_t id, const char* name)
{
    // An id of 0 is turned away before the lookup, so it matches no format even if the registry
    // were to give 0 for a name.
    return id != 0 && id == DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(name));
}

std::int64_t SteadyMs()
{
    // Started by the first call, so the values count from then and only differences between two
    // readings mean anything.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// The dragged tree items of a "TreeLB" payload; false for a payload whose
// handles are not this program's.
bool ResolveTreeItems(const QByteArray& bytes, CDBTree*& source, std::vector<I_DB_TreeItem*>& items)
{
    // The list is copied out, so later changes to the dragging side's vector do not reach the
    // caller; the items themselves stay shared. The count in the payload must agree with the list:
    // 3 against a list of 2 is refused. On failure items is untouched, but source may already be
    // set.
    TreeLBPayload payload;
    if (!DecodePayload(bytes, payload))
        return false;
    source = DragHandles::Resolve<CDBTree>(payload.source);
    auto* list = DragHandles::Resolve<std::vector<I_DB_TreeItem*>>(payload.items);
    if (!source || !list || payload.count < 0 || size_t(payload.count) != list->size())
        return false;
    items = *list;
    return true;
}

template <class T>
T* ResolveSourceWindow(const QByteArray& bytes)
{
    // An undecodable payload and an unresolved handle both give null, so callers need a single
    // test.
    SourceWindowPayload payload;
    return DecodePayload(bytes, payload) ? DragHandles::Resolve<T>(payload.source) : nullptr;
}

bool AnyHasData(const std::vector<I_DB_TreeItem*>& items)
{
    for (I_DB_TreeItem* item : items) {
        if (item && item->HasData())
            return true;
    }
    return false;
}

} // namespace

void CDBTree::SetDragClock(std::function<std::int64_t()> clock)
{
    m_dragClock = std::move(clock);
}

std::int64_t CDBTree::DragNow() const
{
    // An empty m_dragClock falls back to the steady clock; setting an empty function therefore
    // restores normal timing.
    return m_dragClock ? m_dragClock() : SteadyMs();
}

void CDBTree::ResetDragHover()
{
    // Restarts the hover timing from the present moment, on the same clock that DragHover passes
    // to Step.
    m_hover.Reset(DragNow());
    m_dragHoverItem = nullptr;
}

int CDBTree::DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point)
{
    // Comes before the right is tested, so the frame is activated even by a drag that is then
    // refused.
    ActivateParentFrame();
    if (!HasWriteRight(RIGHT_TREE))
        return 0;
    int row = -1;
    auto* target = static_cast<I_DB_TreeItem*>(ItemFromPoint(point, &row));
    if (!target)
        return 0;

    if (IsFormat(formatId, kDragFormatTreeLB)) {
        CDBTree* source = nullptr;
        std::vector<I_DB_TreeItem*> items;
        if (!ResolveTreeItems(bytes, source, items))
            return 0;
        TreeDragFacts facts;
        facts.count = int(items.size());
        if (items.empty())
            return 0;
        facts.singleOverItself = items.size() == 1 && items.front() == target;
        facts.singleIsRoot = items.size() == 1 && !items.front()->GetParent();
        // Starts false for a target without a parent. Otherwise two items without parents would
        // compare equal, null to null, and pass as siblings.
        facts.sameParent = target->GetParent() != nullptr;
        facts.allCells = true;
        facts.sameDatabase = true;
        for (I_DB_TreeItem* item : items) {
            facts.sameParent = facts.sameParent && item->GetParent() == target->GetParent();
            facts.allCells = facts.allCells && IsCell(item);
            facts.sameDatabase = facts.sameDatabase && item->GetDb() == target->GetDb();
        }
        // Only dragged tree items scroll or expand the tree; the other formats never reach this
        // step. It also runs before the effect is known, so a target that refuses the items can
        // still open to reveal its children.
        DragHover(point, items.front(), target);
        if (row >= 0) {
            const QRect rect = Rows().RowRect(row, viewport()->width());
            // QRect::bottom() is the last pixel inside the rectangle, hence the 1: a row with top
            // 40 and height 20 has bottom() 59, and 60 is passed as its end. An empty rectangle
            // leaves no half to tell.
            facts.half = rect.isEmpty() ? 0 : RowHalf(point.y(), rect.top(), rect.bottom() + 1);
        }
        facts.targetIsCell = IsCell(target);
        facts.targetAccepts = target->CanAcceptItems(items);
        facts.ctrl = (keyState & kKeyControl) != 0;
        // Control wins over Shift: with both held keyState contains 12, ctrl becomes true and
        // shift false.
        facts.shift = !facts.ctrl && (keyState & kKeyShift) != 0;
        return TreeDragEffect(facts);
    }
    if (IsFormat(formatId, kDragFormatZR8Tree)) {
        auto* source = ResolveSourceWindow<IZR8RouteDropSource>(bytes);
        if (!source)
            return 0;
        if (IsBranch(target))
            return 1;
        // A branch takes the data without further question, while for a cell the source window
        // decides.
        return IsCell(target) && source->CanDropOnCell(this, static_cast<CDataCell*>(target)) ? 1 : 0;
    }
    if (IsFormat(formatId, kDragFormatK8100Tree)) {
        auto* source = ResolveSourceWindow<IK8100ContentDropSource>(bytes);
        if (!source)
            return 0;
        if (IsBranch(target))
            return 1;
        return IsCell(target) && source->CanDropOnCell(static_cast<CDataCell*>(target)) ? 1 : 0;
    }
    if (IsFormat(formatId, kDragFormatInstrProj)) {
        InstrProjPayload payload;
        // The project list is resolved here just to prove that its handle is valid; Drop resolves
        // it again to read it.
        if (!DecodePayload(bytes, payload) || !DragHandles::Resolve<std::vector<CInstrumentProject*>>(payload.projects))
            return 0;
        return IsBranch(target) ? 1 : 0;
    }
    return 0;
}

void CDBTree::DragHover(const QPoint& point, I_DB_TreeItem* firstDragged, I_DB_TreeItem* target)
{
    // The decision, with its timing, lies in m_hover; this method only carries it out. Each call
    // moves the top row by at most one, held between 0 and MaxTopRow, and the scroll bar is then
    // brought into line with the rows.
    const TreeDragHover::Action action =
        m_hover.Step(point, DragNow(), viewport()->height(), target, firstDragged);
    switch (action) {
    case TreeDragHover::ScrollUp:
        Rows().SetTopRow(std::max(Rows().TopRow() - 1, 0));
        SyncScrollFromRows();
        break;
    case TreeDragHover::ScrollDown:
        Rows().SetTopRow(std::min(Rows().TopRow() + 1, Rows().MaxTopRow()));
        SyncScrollFromRows();
        break;
    case TreeDragHover::Expand:
        if (target->HasChildren() && !target->IsExpanded())
            ExpandItem(target, true);
        // Recorded even when nothing was opened, because the target had no children or was already
        // expanded.
        m_dragHoverItem = target;
        break;
    case TreeDragHover::None:
        break;
    }
}

// Returns 0 for a refused, cancelled or failed drop. Otherwise the result depends on the path: 1
// for data dropped on a cell, or the number handed back by the method that stored, copied or moved
// the items.
int CDBTree::Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point)
{
    if (!HasWriteRight(RIGHT_TREE))
        return 0;
    auto* target = static_cast<I_DB_TreeItem*>(ItemFromPoint(point));
    if (!target)
        return 0;

    if (IsFormat(formatId, kDragFormatZR8Tree)) {
        auto* source = ResolveSourceWindow<IZR8RouteDropSource>(bytes);
        if (!source)
            return 0;
        if (IsCell(target)) {
            CInfoWindow info(QString(), QString(), true);
            return source->DropOnCell(static_cast<CDataCell*>(target), &info, 0.0, 100.0) ? 1 : 0;
        }
        return IsBranch(target) ? source->StoreIntoTree(this, static_cast<CBranch*>(target), false) : 0;
    }
    if (IsFormat(formatId, kDragFormatK8100Tree)) {
        auto* source = ResolveSourceWindow<IK8100ContentDropSource>(bytes);
        if (!source)
            return 0;
        if (IsBranch(target))
            return source->StoreIntoTree(this, static_cast<CBranch*>(target), false);
        return IsCell(target) && source->DropOnCell(this, static_cast<CDataCell*>(target)) ? 1 : 0;
    }
    if (IsFormat(formatId, kDragFormatInstrProj)) {
        InstrProjPayload payload;
        if (!DecodePayload(bytes, payload) || !IsBranch(target))
            return 0;
        auto* projects = DragHandles::Resolve<std::vector<CInstrumentProject*>>(payload.projects);
        if (!projects)
            return 0;
        int stored = 0;
        for (CInstrumentProject* project : *projects) {
            // Null entries are skipped, and the results of the others add up to the return value.
            if (project)
                stored += project->StoreIntoTree(this, static_cast<CBranch*>(target));
        }
        return stored;
    }
    if (!IsFormat(formatId, kDragFormatTreeLB))
        return 0;

    CDBTree* source = nullptr;
    std::vector<I_DB_TreeItem*> items;
    if (!ResolveTreeItems(bytes, source, items) || items.empty())
        return 0;
    // Only a single item offers its name to the prompt; several items pass an empty one.
    QString name = items.size() == 1 ? items.front()->GetName() : QString();
    bool withReadings = true;
    // Copying and moving into a target ask first, as does anything coming from another database.
    // Inserting beside a target within one database goes ahead without a prompt, with the readings
    // included.
    if (items.front()->GetDb() != GetDb() || effect == 1 || effect == 2) {
        CopyMoveRules rules(name, effect, false, AnyHasData(items));
        if (!TreeCopyPrompts::Ask(this, rules))
            return 0;
        name = rules.Name;
        effect = rules.Action;
        withReadings = rules.WithReadings;
    }
    // Worked out after the prompt, whose answer may have replaced the effect: a move changed to a
    // copy skips the lock test.
    const bool moves = effect == 2 || effect == 8 || effect == 16;
    if (moves && MoveRefusedByLock(items, target))
        return 0;
    switch (effect) {
    case 1:
        return PasteCopy(target, items, false, &withReadings, &name);
    case 2:
        return IsBranch(target) || IsCell(target) ? MoveItems(target, items, source) : 0;
    case 8:
    case 16:
        return IsBranch(target) || IsCell(target) ? InsertBeside(target, items, source, effect == 8) : 0;
    default:
        return 0;
    }
}
