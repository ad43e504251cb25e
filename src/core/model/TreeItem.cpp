/*
 * Implements the plant tree of branches and cells: walking, searching, comparing, saving and
 * converting old bands. A parent owns its children and AddChild keeps them in ascending sort id,
 * which is the order the searches follow. SaveWithRelatives stores an item with everything above
 * and below it in one transaction. Band conversion has to run before limit conversion, since it
 * fills the map from old band ids to new guids that the cells are then given. The bands in force
 * for an item are gathered by recursion from the item up to the root.
 */
#include "model/TreeItem.h"

#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/NoteRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DbTransaction.h"
#include "common/DataPaths.h"

#include <algorithm>
#include <unordered_set>
#include <iterator>

namespace {

// Search depth guard: the walks below climb parents, which a broken tree
// could turn into a loop.
constexpr int kMaxDepth = 100000;

// The item class decides the static_casts to CBranch and CDataCell in this code, so a type that is
// not one of them must not return its class id. Null is neither.
bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell;
}

// The value the tree-order search compares: branch type or cell kind.
int SearchValue(const I_DB_TreeItem* item)
{
    if (IsBranch(item))
        return static_cast<const CBranch*>(item)->Type;
    if (IsCell(item))
        return static_cast<const CDataCell*>(item)->GetKind();
    return 0;
}

bool InRange(const I_DB_TreeItem* item, int low, int high)
{
    const int value = SearchValue(item);
    return low <= value && value <= high;
}

// Depth first: a child that matches wins over the items below it. A negative start begins at the
// first child, and a start at or past the count searches nothing.
I_DB_TreeItem* SearchDown(I_DB_TreeItem* container, int start, int itemClass, int low, int high)
{
    const int count = int(container->GetChildCount());
    for (int i = std::max(start, 0); i < count; ++i) {
        I_DB_TreeItem* child = container->GetChild(unsigned(i));
        if (!child || child->GetItemClass() != itemClass)
            continue;
        if (InRange(child, low, high))
            return child;
        if (IsBranch(child)) {
            if (I_DB_TreeItem* found = SearchDown(child, 0, itemClass, low, high))
                return found;
        }
    }
    return nullptr;
}

I_DB_TreeItem* SearchUp(I_DB_TreeItem* container, int start, int itemClass, int low, int high)
{
    const int count = int(container->GetChildCount());
    // A start of -1, which comes up when the branch just searched was the first child, skips the
    // loop and returns null, so SearchOutward goes on to the next ancestor.
    for (int i = std::min(start, count - 1); i >= 0; --i) {
        I_DB_TreeItem* child = container->GetChild(unsigned(i));
        if (!child || child->GetItemClass() != itemClass)
            continue;
        if (InRange(child, low, high))
            return child;
        if (IsBranch(child)) {
            if (I_DB_TreeItem* found = SearchUp(child, int(child->GetChildCount()) - 1, itemClass, low, high))
                return found;
        }
    }
    return nullptr;
}

// Searches container from startIndex on, then each ancestor from the
// neighbour of the branch just searched, until the root.
I_DB_TreeItem* SearchOutward(I_DB_TreeItem* container, int startIndex, int itemClass, int low, int high,
                             bool forward)
{
    if (high < 0)
        high = low;
    for (int depth = 0; container && depth < kMaxDepth; ++depth) {
        I_DB_TreeItem* found = forward ? SearchDown(container, startIndex, itemClass, low, high)
                                       : SearchUp(container, startIndex, itemClass, low, high);
        if (found)
            return found;
        I_DB_TreeItem* parent = container->GetParent();
        if (!parent)
            return nullptr;
        const int index = parent->IndexOfChild(container);
        if (index < 0)
            return nullptr;
        container = parent;
        // The branch just searched is left out: if it was child 2, the search goes on at 3 forward
        // or at 1 backward. Ancestors themselves are not tested, only their children.
        startIndex = forward ? index + 1 : index - 1;
    }
    return nullptr;
}

// Chain from the root down to item.
std::vector<const I_DB_TreeItem*> RootChain(const I_DB_TreeItem* item)
{
    std::vector<const I_DB_TreeItem*> chain;
    for (const I_DB_TreeItem* p = item; p && chain.size() < size_t(kMaxDepth); p = p->GetParent())
        chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

} // namespace

// I_TreeItem: stubs for nodes that are not plant-tree items.

I_TreeItem::~I_TreeItem() = default;
QString I_TreeItem::GetName() const { return QString(); }
int I_TreeItem::GetLevel() const { return 0; }
void I_TreeItem::SetLevel(int) {}
I_TreeItem* I_TreeItem::GetParent() const { return nullptr; }
unsigned I_TreeItem::GetChildCount() const { return 0; }
I_TreeItem* I_TreeItem::GetChild(unsigned) const { return nullptr; }
void I_TreeItem::SetChild(unsigned, I_TreeItem*) {}
bool I_TreeItem::RemoveChild(I_TreeItem*) { return false; }
int I_TreeItem::GetSortId() const { return 0; }
void I_TreeItem::SetSortId(int) {}
bool I_TreeItem::HasChildren() const { return false; }
bool I_TreeItem::IsExpanded() const { return false; }
void I_TreeItem::SetExpanded(bool) {}
bool I_TreeItem::IsVisible() const { return true; }
void I_TreeItem::SetVisible(bool) {}
int I_TreeItem::GetNodeType() const { return 0; }

// With the names Plant, Pump and Motor the result is Plant\Pump\Motor, or Pump\Motor without the
// root. An empty name adds no separator, and the root itself gives an empty path when includeRoot
// is false.
QString I_TreeItem::GetPath(bool includeRoot) const
{
    std::vector<const I_TreeItem*> chain;
    for (const I_TreeItem* p = this; p && chain.size() < size_t(kMaxDepth); p = p->GetParent())
        chain.push_back(p);
    std::reverse(chain.begin(), chain.end());

    QString path;
    const size_t first = includeRoot ? 0 : 1;
    for (size_t i = first; i < chain.size(); ++i) {
        const QString part = chain[i]->GetName();
        path += part;
        if (i + 1 < chain.size() && !part.isEmpty())
            path += QLatin1Char('\\');
    }
    return path;
}

// Null counts as above everything, so the answer is true. An item is not under itself.
bool I_TreeItem::IsUnder(const I_TreeItem* ancestor) const
{
    if (!ancestor)
        return true;
    int depth = 0;
    for (const I_TreeItem* p = GetParent(); p && depth < kMaxDepth; p = p->GetParent(), ++depth)
        if (p == ancestor)
            return true;
    return false;
}

// Sort ids act as decimal digits, the item's own being the lowest: 3 under 2 under 1 gives 3 + 20
// + 100 = 123. Ids above 9 run into the next digit, so 12 under 1 and 2 under 2 both give 22. The
// sort id of root is left out; with null the climb takes in the topmost item.
int32_t I_TreeItem::GetNestedIndex(const I_TreeItem* root) const
{
    // Unsigned arithmetic: deep trees wrap as 32-bit integers do, without overflow.
    uint32_t index = uint32_t(GetSortId());
    uint32_t scale = 1;
    int depth = 0;
    for (const I_TreeItem* p = GetParent(); p && p != root && depth < kMaxDepth; p = p->GetParent(), ++depth) {
        scale *= 10u;
        index += uint32_t(p->GetSortId()) * scale;
    }
    return int32_t(index);
}

QString I_TreeItem::GetPathFrom(const I_TreeItem* ancestor) const
{
    QString path = GetName();
    int depth = 0;
    for (const I_TreeItem* p = GetParent(); p && p != ancestor && depth < kMaxDepth; p = p->GetParent(), ++depth)
        path = p->GetName() + QLatin1Char('\\') + path;
    return path;
}

// Compares the places of the two linked items, 1 meaning that this one comes later. The first step
// at which the root chains part decides by sort id, so what lies under a branch with id 2 comes
// before what lies under its sibling with id 5. out is left alone when the result is false.
bool I_TreeItem::CompareTreeItemOrder(const I_TreeItem* other, int& out) const
{
    if (!other || !LinkedItem || !other->LinkedItem)
        return false;
    const auto a = RootChain(LinkedItem);
    const auto b = RootChain(other->LinkedItem);
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const int sa = a[i]->GetSortId();
        const int sb = b[i]->GetSortId();
        out = sa > sb ? 1 : (sa < sb ? -1 : 0);
        return true;
    }
    // No difference so far means that one chain begins with the other: the ancestor comes first,
    // and the same item gives 0.
    out = a.size() == b.size() ? 0 : (a.size() > b.size() ? 1 : -1);
    return true;
}

// I_DB_TreeItem.

I_DB_TreeItem::I_DB_TreeItem(I_Db* db) : Db(db) {}

// Deleting a node deletes the whole subtree. An item that is to live on must be taken out with
// RemoveChild first.
I_DB_TreeItem::~I_DB_TreeItem()
{
    for (I_DB_TreeItem* child : m_children)
        delete child;
    m_children.clear();
}

QString I_DB_TreeItem::GetName() const { return Name; }
// Only swaps the pointer: the entry it replaces is not deleted, and Parent and Level of the new
// one are not set. Null, a foreign node type or an index past the end changes nothing.
void I_DB_TreeItem::SetChild(unsigned index, I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    if (index < m_children.size() && dbItem)
        m_children[index] = dbItem;
}

// The item is not deleted, so from here on the caller has to see to its lifetime.
bool I_DB_TreeItem::RemoveChild(I_TreeItem* item)
{
    auto it = std::find(m_children.begin(), m_children.end(), item);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

int I_DB_TreeItem::GetNodeType() const { return 0; }

int I_DB_TreeItem::GetItemClass() const { return kItemClassNone; }
bool I_DB_TreeItem::DeleteFromDb(I_InfoWnd*, double, double) { return false; }
bool I_DB_TreeItem::HasData() { return false; }
bool I_DB_TreeItem::SaveToDb() { return false; }

int I_DB_TreeItem::GetSeverityId() const
{
    return SeverityId > 10000 ? -1 : SeverityId;
}

int I_DB_TreeItem::SetSeverityId(int severityId)
{
    SeverityId = severityId > 10000 ? -1 : severityId;
    return SeverityId;
}

bool I_DB_TreeItem::QueryConfirmTime(TimeValue&) const { return false; }

// time is both input and result, so the caller has to set it first. It is only moved later, and
// true means that at least one note did so.
bool I_DB_TreeItem::GetInheritedConfirmTime(TimeValue& time)
{
    if (!Db)
        return false;
    if (IsBranch(this)) {
        bool raised = false;
        std::vector<NoteRec> notes;
        if (Db->ReadTreeNotes(this, notes)) {
            for (const NoteRec& note : notes) {
                if (note.Type != 2)
                    continue;
                const TimeValue confirmed = FileTimeToTimeValue(note.ConfirmTime);
                if (confirmed > time) {
                    time = confirmed;
                    raised = true;
                }
            }
        }
        if (!Parent)
            return raised;
        // Called before the or, since a short circuit would miss later confirmations further up
        // once a note here had raised the time.
        const bool above = Parent->GetInheritedConfirmTime(time);
        return above || raised;
    }
    if (IsCell(this))
        return Parent ? Parent->GetInheritedConfirmTime(time) : false;
    return false;
}

int I_DB_TreeItem::GetReservedValue() const { return 0; }
void I_DB_TreeItem::GetBands(BandList&, bool) const {}
std::unique_ptr<BandsXml> I_DB_TreeItem::CloneBands() const { return nullptr; }
void I_DB_TreeItem::SetBands(const BandList&) {}
void I_DB_TreeItem::SetBandsXml(const BandsXml*) {}
QString I_DB_TreeItem::GetIgnoredInheritedBands() const { return QString(); }
void I_DB_TreeItem::SetIgnoredInheritedBands(const QString&) {}

// Takes ownership. An item goes behind those with an equal sort id: adding 3 to 1, 3, 5 puts it
// between 3 and 5. Level is set for the item alone, not for what is already below it.
void I_DB_TreeItem::AddChild(I_DB_TreeItem* item)
{
    if (!item)
        return;
    item->Parent = this;
    item->Level = Level + 1;
    const int s = item->GetSortId();
    if (m_children.empty()) {
        m_children.push_back(item);
        return;
    }
    if (m_children.back()->GetSortId() < s) {
        m_children.push_back(item);
        return;
    }
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [s](const I_DB_TreeItem* child) { return child->GetSortId() > s; });
    m_children.insert(it, item);
}

bool I_DB_TreeItem::IsSelfOrDescendantOf(const I_DB_TreeItem* other) const
{
    if (!other)
        return false;
    int depth = 0;
    for (const I_DB_TreeItem* p = this; p && depth < kMaxDepth; p = p->GetParent(), ++depth) {
        if (p == other)
            return true;
    }
    return false;
}

I_DB_TreeItem* I_DB_TreeItem::GetRoot()
{
    I_DB_TreeItem* item = this;
    for (int depth = 0; item->GetParent() && depth < kMaxDepth; ++depth)
        item = item->GetParent();
    return item;
}

// The flag lets the first child set the maximum even when its id is negative. Without children the
// result is 0, the same as for a highest id of 0.
int I_DB_TreeItem::GetMaxChildSortId() const
{
    int maxId = 0;
    bool any = false;
    for (const I_DB_TreeItem* child : m_children) {
        const int s = child->GetSortId();
        if (!any || s > maxId)
            maxId = s;
        any = true;
    }
    return maxId;
}

int I_DB_TreeItem::IndexOfChild(const I_DB_TreeItem* item) const
{
    auto it = std::find(m_children.begin(), m_children.end(), item);
    return it == m_children.end() ? -1 : int(it - m_children.begin());
}

bool I_DB_TreeItem::CanPlaceUnder(const I_DB_TreeItem* item, const I_DB_TreeItem* target)
{
    if (!item)
        return true;
    const bool targetIsBranch = IsBranch(target);
    if (IsBranch(item) && (targetIsBranch || IsCell(target))) {
        if (!targetIsBranch)
            return false;
        const auto* branch = static_cast<const CBranch*>(item);
        const int targetType = static_cast<const CBranch*>(target)->Type;
        // A machine takes any branch except another machine. A measuring point takes neither a
        // machine nor another measuring point, and the remaining branch types take every branch.
        if (targetType == kBranchMachine)
            return branch->Type != kBranchMachine;
        if (targetType >= kBranchMeasPoint1D && targetType <= kBranchMeasPoint3D)
            return branch->Type != kBranchMachine && !branch->IsMeasPoint();
        return true;
    }
    if (IsCell(item) && targetIsBranch) {
        const int targetType = static_cast<const CBranch*>(target)->Type;
        if (targetType >= kBranchMeasPoint1D && targetType <= kBranchMeasPoint3D)
            return true;
        if (targetType == kBranchMachine) {
            auto* cell = const_cast<CDataCell*>(static_cast<const CDataCell*>(item));
            return cell->IsSpeed() || cell->IsDC();
        }
        return false;
    }
    for (const I_DB_TreeItem* child : item->GetChildren()) {
        if (!CanPlaceUnder(child, target))
            return false;
    }
    return true;
}

// All or nothing: one bad item refuses the whole list. An item that is this one or lies above it
// would become its own descendant. Null has to be caught here, because CanPlaceUnder accepts it.
// An empty list passes.
bool I_DB_TreeItem::CanAcceptItems(const std::vector<I_DB_TreeItem*>& items) const
{
    for (const I_DB_TreeItem* item : items) {
        if (!item || IsSelfOrDescendantOf(item))
            return false;
    }
    for (const I_DB_TreeItem* item : items) {
        if (!CanPlaceUnder(item, this))
            return false;
    }
    return true;
}

void I_DB_TreeItem::CollectCells(std::vector<CDataCell*>& cells)
{
    // A tree holds each cell once, so only cells listed before the call can
    // repeat: one look-up each instead of a search of the growing list.
    const std::unordered_set<const I_DB_TreeItem*> listed(cells.begin(), cells.end());
    // The lambda receives itself as a parameter, since it cannot name itself. Recursion ends at a
    // cell, so nothing below a cell is collected.
    auto walk = [&](auto& self, I_DB_TreeItem* item) -> void {
        if (IsCell(item)) {
            if (!listed.count(item))
                cells.push_back(static_cast<CDataCell*>(item));
            return;
        }
        for (I_DB_TreeItem* child : item->m_children)
            self(self, child);
    };
    walk(walk, this);
}

// Parents come before their children. An item that is neither branch nor cell is not listed,
// though the branches and cells below it are, so a caller that needs it has to add it, as
// SaveWithRelatives does.
void I_DB_TreeItem::CollectSubtree(std::vector<I_DB_TreeItem*>& items)
{
    if (IsBranch(this)) {
        items.push_back(this);
    } else if (IsCell(this)) {
        if (std::find(items.begin(), items.end(), this) == items.end())
            items.push_back(this);
        return;
    }
    for (I_DB_TreeItem* child : m_children)
        child->CollectSubtree(items);
}

I_DB_TreeItem* I_DB_TreeItem::FindNext(I_DB_TreeItem* container, int startIndex, int itemClass, int lowValue,
                                       int highValue)
{
    return SearchOutward(container, startIndex, itemClass, lowValue, highValue, true);
}

I_DB_TreeItem* I_DB_TreeItem::FindPrevious(I_DB_TreeItem* container, int startIndex, int itemClass,
                                           int lowValue, int highValue)
{
    return SearchOutward(container, startIndex, itemClass, lowValue, highValue, false);
}

// From a branch the search starts at its own children and then moves outward; from another item it
// starts behind that item in its parent. The item itself is not a result.
CBranch* I_DB_TreeItem::FindNextMachine()
{
    I_DB_TreeItem* found = nullptr;
    if (IsBranch(this)) {
        found = FindNext(this, 0, kItemClassBranch, kBranchMachine);
    } else if (Parent) {
        const int index = Parent->IndexOfChild(this);
        if (index >= 0)
            found = FindNext(Parent, index + 1, kItemClassBranch, kBranchMachine);
    }
    return static_cast<CBranch*>(found);
}

CBranch* I_DB_TreeItem::FindNextMeasPoint()
{
    I_DB_TreeItem* found = nullptr;
    if (IsBranch(this)) {
        found = FindNext(this, 0, kItemClassBranch, kBranchMeasPoint1D, kBranchMeasPoint3D);
    } else if (Parent) {
        const int index = Parent->IndexOfChild(this);
        if (index >= 0)
            found = FindNext(Parent, index + 1, kItemClassBranch, kBranchMeasPoint1D, kBranchMeasPoint3D);
    }
    return static_cast<CBranch*>(found);
}

// Starts at the sibling before the item, so points inside the item itself are not considered.
CBranch* I_DB_TreeItem::FindPreviousMeasPoint()
{
    if (!Parent)
        return nullptr;
    const int index = Parent->IndexOfChild(this);
    if (index < 0)
        return nullptr;
    return static_cast<CBranch*>(
        FindPrevious(Parent, index - 1, kItemClassBranch, kBranchMeasPoint1D, kBranchMeasPoint3D));
}

CBranch* I_DB_TreeItem::FindNextMachineWithData()
{
    I_DB_TreeItem* from = this;
    // Steps from machine to machine, each time starting inside the one just found, which also
    // reaches machines nested in it. The step limit ends the loop on a broken tree.
    for (int step = 0; step < 1000000; ++step) {
        CBranch* machine = from->FindNextMachine();
        if (!machine || machine == this)
            return nullptr;
        if (machine->HasCellWithDataInFilter())
            return machine;
        from = machine;
    }
    return nullptr;
}

CBranch* I_DB_TreeItem::GetMeasPointAbove() const
{
    int depth = 0;
    for (I_DB_TreeItem* p = Parent; p && depth < kMaxDepth; p = p->GetParent(), ++depth) {
        if (IsBranch(p) && static_cast<CBranch*>(p)->IsMeasPoint())
            return static_cast<CBranch*>(p);
    }
    return nullptr;
}

bool I_DB_TreeItem::HasSensorAbove(int n) const
{
    int depth = 0;
    for (I_DB_TreeItem* p = Parent; p && depth < kMaxDepth; p = p->GetParent(), ++depth) {
        if (!IsBranch(p))
            continue;
        auto* branch = static_cast<CBranch*>(p);
        if (!branch->SensorsLoaded) {
            // Read into a local set first, so a failed read leaves the branch's placements as they
            // were. Such a failure ends the climb with false, even if a branch further up has a
            // sensor.
            TreeSensorSet read;
            if (!branch->Db || !branch->Db->ReadTreeSensors(branch, read))
                return false;
            branch->Sensors.Assign(read);
        }
        const TreeSensorRec* placement = branch->Sensors.GetPos(n);
        if (placement && (placement->SensorId > 0 || placement->SensorId == kSensorIdUser))
            return true;
    }
    return false;
}

bool I_DB_TreeItem::SaveDescendants()
{
    bool ok = true;
    for (I_DB_TreeItem* child : m_children) {
        // The save stands left of the and, here and in the two methods below, so that one failure
        // does not stop the remaining items from being saved.
        ok = child->SaveToDb() && ok;
        ok = child->SaveDescendants() && ok;
    }
    return ok;
}

bool I_DB_TreeItem::SaveAncestors()
{
    bool ok = true;
    int depth = 0;
    for (I_DB_TreeItem* p = Parent; p && depth < kMaxDepth; p = p->GetParent(), ++depth)
        ok = p->SaveToDb() && ok;
    return ok;
}

bool I_DB_TreeItem::SaveWithRelatives()
{
    if (!Db)
        return false;

    // Ids that a rolled-back insert would leave pointing at rows that no
    // longer exist are put back to what they were (only when the failure mark
    // took, that is when the transaction will be rolled back).
    std::vector<std::pair<I_DB_TreeItem*, int32_t>> ids;
    // Ids are noted before the first save, because saving a new item can give it one.
    for (I_DB_TreeItem* p = Parent; p && ids.size() < size_t(kMaxDepth); p = p->GetParent())
        ids.emplace_back(p, p->ID);
    std::vector<I_DB_TreeItem*> subtree;
    CollectSubtree(subtree);
    if (!IsBranch(this) && !IsCell(this))
        subtree.push_back(this);
    for (I_DB_TreeItem* item : subtree)
        ids.emplace_back(item, item->ID);

    CDbTransaction transaction(Db);
    bool ok = true;
    if (Parent) {
        ok = Parent->SaveToDb() && ok;
        // Begins at the grandparent, as the line above has saved the parent.
        ok = Parent->SaveAncestors() && ok;
    }
    ok = SaveDescendants() && ok;
    ok = SaveToDb() && ok;
    if (!ok) {
        transaction.SetFailed();
        if (transaction.IsFailed()) {
            for (const auto& [item, id] : ids)
                item->ID = id;
        }
    }
    return ok;
}

// Turns the item's old band rows into new bands, saves the item and then deletes the rows. map
// receives the guid given to each old id, for the limit conversion. An item without rows succeeds
// without being saved.
bool I_DB_TreeItem::ConvertOldBands(OldBandIdMap* map)
{
    if (!map || !Db)
        return false;
    std::vector<CellBandRec> rows;
    if (!Db->ReadCellBands(ID, IsBranch(this) ? 1 : 0, rows))
        return false;
    if (rows.empty())
        return true;

    // Two separate clones: one is kept untouched to put back after a failed save, the other is
    // extended. The new bands are thus added to those the item already has.
    std::unique_ptr<BandsXml> previous = CloneBands();
    std::unique_ptr<BandsXml> bands = CloneBands();
    if (!bands)
        bands = std::make_unique<BandsXml>();
    std::vector<int32_t> added;
    for (const CellBandRec& row : rows) {
        auto* band = new BandXml();
        band->guid = CreateGuidString();
        band->name = row.Name;
        band->min = row.FMin;
        band->max = row.FMax;
        // Renumbers the units; values outside 1 to 4 become 2. UnitType 4 becomes 5, the unit
        // HasOrderBands looks for.
        switch (row.UnitType) {
        case 1: band->unit = 1; break;
        case 2: band->unit = 4; break;
        case 3: band->unit = 3; break;
        case 4: band->unit = 5; break;
        default: band->unit = 2; break;
        }
        band->detectTp = (row.EvalType >= 3 && row.EvalType <= 5) ? 7 : 1;
        band->ignore = 0;
        // Only ids new to the map are noted, so that undoing does not remove entries made by items
        // converted earlier.
        if (!map->count(row.ID))
            added.push_back(row.ID);
        (*map)[row.ID] = band->guid;
        bands->BandVect.Add(band);
    }
    SetBandsXml(bands.get());

    if (!SaveToDb()) {
        // The old rows stay; so do the bands in memory and the map as they were.
        SetBandsXml(previous.get());
        for (int32_t id : added)
            map->erase(id);
        return false;
    }
    // Comes last, since a failed save has to leave the old rows in place.
    Db->DeleteCellBands(this);
    return true;
}

bool I_DB_TreeItem::ConvertOldBandsAndLimits()
{
    if (!Db)
        return false;
    OldBandIdMap map;
    // Bands of the whole subtree are converted before the first limit, because the cells are
    // handed the finished map. This item goes first on its own, as CollectSubtree lists it only if
    // it is a branch or a cell; the loop then skips it so that it is not converted twice.
    bool ok = ConvertOldBands(&map);
    std::vector<I_DB_TreeItem*> items;
    CollectSubtree(items);
    for (I_DB_TreeItem* item : items) {
        if (item != this)
            ok = item->ConvertOldBands(&map) && ok;
    }
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    for (CDataCell* cell : cells)
        ok = cell->ImportOldLimitPacks(&map) && ok;
    return ok;
}

int FilterDbTreeItems(const std::vector<I_TreeItem*>* nodes, std::vector<I_DB_TreeItem*>* out)
{
    if (!nodes || !out)
        return 0;
    for (I_TreeItem* node : *nodes) {
        if (auto* item = dynamic_cast<I_DB_TreeItem*>(node))
            out->push_back(item);
    }
    return int(nodes->size());
}

// Overlapping items, such as a branch and a cell below it, add each cell once, since CollectCells
// skips what out already holds.
void CollectCellsOfItems(const std::vector<I_DB_TreeItem*>* items, std::vector<CDataCell*>* out)
{
    if (!items || !out)
        return;
    for (I_DB_TreeItem* item : *items) {
        if (item)
            item->CollectCells(*out);
    }
}

namespace {

// Removes, from the last entry to the first, the non-null entries that the
// filter text names by guid and that keep matches.
template <class Keep>
void RemoveIgnored(BandList& out, const QString& ignored, Keep keep)
{
    if (ignored.isEmpty())
        return;
    // erase returns the entry behind the removed one, so the decrement at the top lands on the one
    // before it, and none is missed or tested twice.
    for (auto it = out.end(); it != out.begin();) {
        --it;
        const BandXml* band = it->get();
        if (band && !keep(*band) && ignored.contains(band->guid))
            it = out.erase(it);
    }
}

void InsertFront(BandList& out, BandList& bands)
{
    out.insert(out.begin(), std::make_move_iterator(bands.begin()), std::make_move_iterator(bands.end()));
}

} // namespace

// Only cells are compared, so a branch with the same ID is passed over. The start item is not
// tested itself.
CDataCell* FindDataCellById(I_DB_TreeItem* item, int id)
{
    if (!item)
        return nullptr;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        const int itemClass = child->GetItemClass();
        if (itemClass == kItemClassCell) {
            if (child->ID == id)
                return static_cast<CDataCell*>(child);
        } else if (itemClass == kItemClassBranch) {
            if (CDataCell* found = FindDataCellById(child, id))
                return found;
        }
    }
    return nullptr;
}

bool I_DB_TreeItem::HasBands()
{
    BandList bands;
    CollectEffectiveBands(this, bands, 1, 0);
    return !bands.empty();
}

bool I_DB_TreeItem::HasOrderBands()
{
    if (!dynamic_cast<CDataCellSpecType*>(this))
        return false;
    BandList bands;
    CollectEffectiveBands(this, bands, 1, 0);
    return std::any_of(bands.begin(), bands.end(), [](const auto& band) { return band && band->unit == 5; });
}

// Puts the bands of upper branches first: for a cell C in branch B in branch A the list grows from
// C to B, C and then to A, B, C. Ancestors are visited with own 0 and nested 1, which tells them
// from the start item.
int CollectEffectiveBands(I_DB_TreeItem* item, BandList& out, int own, int nested)
{
    if (!item)
        return 0;
    const int itemClass = item->GetItemClass();
    if (itemClass != kItemClassBranch && itemClass != kItemClassCell)
        return 0;

    BandList bands;
    if (itemClass == kItemClassBranch)
        item->GetBands(bands, own != 0);
    else
        item->GetBands(bands, own != 0 && nested != 0);
    InsertFront(out, bands);

    int result = 1;
    if (item->Parent)
        result = CollectEffectiveBands(item->Parent, out, 0, 1);

    // Done after the recursion, as bands inherited from above are in out only now. A branch's own
    // bands, known by branchId, stay even if the text names them.
    if (itemClass == kItemClassBranch) {
        if (own == 0) {
            const int32_t id = item->ID;
            RemoveIgnored(out, item->GetIgnoredInheritedBands(),
                          [id](const BandXml& band) { return band.branchId == id; });
        }
    } else if (nested == 0) {
        // For the cell the gathering started from, bands with a branchId of 0 or less stay.
        RemoveIgnored(out, item->GetIgnoredInheritedBands(), [](const BandXml& band) { return band.branchId <= 0; });
    }
    return result;
}

// A plain QString copy shares its characters with the source; building it from pointer and length
// allocates new ones. Null stays null instead of becoming an empty text.
QString OwnCopy(const QString& text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}
