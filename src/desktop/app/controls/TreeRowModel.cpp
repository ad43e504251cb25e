#include "app/controls/TreeRowModel.h"

#include "model/TreeItem.h"
#include "model/TreeWalk.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

// The large lists of row models gone or replaced, kept for the next model of
// this thread: a tree of a hundred thousand rows built again (a reload, another
// tree window, a second expansion) writes into memory the process holds, where
// fresh memory costs a fault per page that the system first clears. One list of
// each kind, the largest seen, is kept.
struct SpareLists
{
    std::vector<I_TreeItem*> rows;
    std::vector<int> heights;
    std::vector<char> selection;
    std::unique_ptr<std::uint32_t[]> slots;
    size_t slotCount = 0;

    ~SpareLists();
};

// Set once the thread's lists were destroyed: a model destroyed later keeps nothing.
thread_local bool t_spareListsGone = false;

SpareLists::~SpareLists()
{
    t_spareListsGone = true;
}

SpareLists* Spares()
{
    thread_local SpareLists spares;
    return t_spareListsGone ? nullptr : &spares;
}

// Lists beyond this many entries are given back instead of kept.
constexpr size_t kKeepAtMost = size_t(1) << 22;

// list's memory, emptied, becomes the spare one when it is the larger.
template <class T>
void KeepSpare(std::vector<T>& list, std::vector<T> SpareLists::*kind)
{
    SpareLists* spares = Spares();
    if (!spares)
        return;
    std::vector<T>& spare = spares->*kind;
    if (list.capacity() > spare.capacity() && list.capacity() <= kKeepAtMost) {
        list.clear();
        spare.swap(list);
    }
}

// The spare list of a kind, empty, with whatever room it has.
template <class T>
std::vector<T> TakeSpare(std::vector<T> SpareLists::*kind)
{
    std::vector<T> list;
    if (SpareLists* spares = Spares())
        list.swap(spares->*kind);
    list.clear();
    return list;
}

// Inserts count entries at position at of list, insert(target, position)
// writing them; when the list has no room, the whole is written into the spare
// list (if that has the room) and the old one is kept in its place.
template <class T, class Insert>
void InsertWithSpare(std::vector<T>& list, size_t at, size_t count, Insert insert, std::vector<T> SpareLists::*kind)
{
    const size_t size = list.size() + count;
    const auto split = static_cast<std::ptrdiff_t>(at);
    if (size <= list.capacity() || !Spares() || (Spares()->*kind).capacity() < size) {
        insert(list, list.begin() + split);
        return;
    }
    std::vector<T> whole = TakeSpare(kind);
    whole.insert(whole.end(), list.begin(), list.begin() + split);
    insert(whole, whole.end());
    whole.insert(whole.end(), list.begin() + split, list.end());
    list.swap(whole);
    KeepSpare(whole, kind);
}

} // namespace

// Item -> row. An open-addressing table with linear probing whose slots hold only
// row + 1 (0: empty); a slot's item is the row's item, so the table is a third of
// a table of pointers and rows: lookups happen for every painted row and every
// placement, and a whole-tree expansion fills it for a hundred thousand rows at
// random places, where its size decides the cost. The rows change first and the
// table follows through the calls below, each told how the rows moved.
class TreeRowModel::RowMap
{
public:
    explicit RowMap(const std::vector<I_TreeItem*>& rows) : m_rows(rows) {}
    ~RowMap() { KeepSlots(); }

    int Find(const I_TreeItem* item) const
    {
        if (m_count == 0 || !item)
            return -1;
        for (size_t i = Slot(item);; i = (i + 1) & m_mask) {
            const std::uint32_t v = m_slots[i];
            if (v == 0)
                return -1;
            if (m_rows[v - 1] == item)
                return static_cast<int>(v - 1);
        }
    }

    // Room for count entries; the rows must agree with the table.
    void Reserve(size_t count)
    {
        if (!m_slots || count * 2 > m_mask + 1)
            Grow(count * 2);
    }

    // rows[first, first + count) were inserted: later entries move up by count and
    // the new rows are entered.
    // The table was reserved for them before the rows changed.
    void Inserted(size_t first, size_t count)
    {
        const size_t rows = m_rows.size();
        const size_t moved = rows - first - count;
        if (moved * 8 > m_mask + 1) {
            ShiftAll(first, static_cast<std::int64_t>(count));
        } else {
            // From the end: a row's old value is never one already rewritten.
            for (size_t r = rows; r-- > first + count;)
                Rewrite(m_rows[r], r - count, r);
        }
        for (size_t r = first; r < first + count; ++r) {
            if (r + kAhead < first + count)
                Prefetch(m_rows[r + kAhead]);
            Add(m_rows[r], r);
        }
    }

    // Before rows[first, first + count) are removed; the rows still agree.
    void Removing(size_t first, size_t count)
    {
        if (count * 2 > m_count) {
            m_removeLater = true;
            return;
        }
        for (size_t r = first; r < first + count; ++r)
            Erase(m_rows[r], r);
    }

    // After they were removed: later entries move down by count.
    void Removed(size_t first, size_t count)
    {
        if (m_removeLater) {
            // Most rows went: entering the rest again is cheaper than erasing.
            m_removeLater = false;
            Clear();
            Reserve(m_rows.size());
            for (size_t r = 0; r < m_rows.size(); ++r) {
                if (r + kAhead < m_rows.size())
                    Prefetch(m_rows[r + kAhead]);
                Add(m_rows[r], r);
            }
            return;
        }
        const size_t moved = m_rows.size() - first;
        if (moved * 8 > m_mask + 1) {
            ShiftAll(first + count, -static_cast<std::int64_t>(count));
        } else {
            // From the start: a row's old value is never one already rewritten.
            for (size_t r = first; r < m_rows.size(); ++r)
                Rewrite(m_rows[r], r + count, r);
        }
    }

    void Clear()
    {
        if (m_slots && m_count > 0)
            std::fill(m_slots.get(), m_slots.get() + m_mask + 1, 0u);
        m_count = 0;
    }

private:
    static constexpr size_t kAhead = 16;

    size_t Slot(const I_TreeItem* item) const
    {
        auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
        v ^= v >> 29;
        v *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v >> 20) & m_mask;
    }

    // The slot an item's search starts at, asked for some rows ahead of a run of
    // Adds so the misses of a long run overlap.
    void Prefetch(const I_TreeItem* item) const { __builtin_prefetch(&m_slots[Slot(item)], 1); }

    // An item not in the table yet.
    void Add(const I_TreeItem* item, size_t row)
    {
        size_t i = Slot(item);
        while (m_slots[i] != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = static_cast<std::uint32_t>(row + 1);
        ++m_count;
    }

    // The entry of item, found by its old row (values are unique), gets row.
    void Rewrite(const I_TreeItem* item, size_t oldRow, size_t row)
    {
        for (size_t i = Slot(item); m_slots[i] != 0; i = (i + 1) & m_mask) {
            if (m_slots[i] == oldRow + 1) {
                m_slots[i] = static_cast<std::uint32_t>(row + 1);
                return;
            }
        }
    }

    // Every entry of a row from first on moves by delta, in one pass over the table.
    void ShiftAll(size_t first, std::int64_t delta)
    {
        for (size_t i = 0; i <= m_mask; ++i) {
            const std::uint32_t v = m_slots[i];
            if (v != 0 && v - 1 >= first)
                m_slots[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(v) + delta);
        }
    }

    // The rows must still agree: the entries after the hole are placed by their items.
    void Erase(const I_TreeItem* item, size_t row)
    {
        if (m_count == 0)
            return;
        size_t i = Slot(item);
        while (m_slots[i] != row + 1) {
            if (m_slots[i] == 0)
                return;
            i = (i + 1) & m_mask;
        }
        // Backward-shift deletion keeps every probe chain unbroken.
        size_t hole = i;
        for (size_t j = (i + 1) & m_mask; m_slots[j] != 0; j = (j + 1) & m_mask) {
            const size_t home = Slot(m_rows[m_slots[j] - 1]);
            const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = 0;
        --m_count;
    }

    void Grow(size_t minimum)
    {
        size_t capacity = 64;
        while (capacity < minimum)
            capacity *= 2;
        std::unique_ptr<std::uint32_t[]> slots;
        SpareLists* spares = Spares();
        if (spares && spares->slotCount == capacity) {
            slots = std::move(spares->slots);
            spares->slotCount = 0;
            std::fill(slots.get(), slots.get() + capacity, 0u);
        } else {
            slots.reset(new std::uint32_t[capacity]());
        }
        const size_t oldCapacity = m_slots ? m_mask + 1 : 0;
        std::swap(m_slots, slots);
        m_mask = capacity - 1;
        m_count = 0;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (slots[i] != 0)
                Add(m_rows[slots[i] - 1], slots[i] - 1);
        KeepSlots(std::move(slots), oldCapacity);
    }

    void KeepSlots()
    {
        const size_t capacity = m_slots ? m_mask + 1 : 0;
        KeepSlots(std::move(m_slots), capacity);
        m_mask = 0;
        m_count = 0;
    }

    // A table of the size a large tree needs is kept for the next one.
    static void KeepSlots(std::unique_ptr<std::uint32_t[]> slots, size_t capacity)
    {
        SpareLists* spares = Spares();
        if (spares && slots && capacity > spares->slotCount && capacity <= kKeepAtMost) {
            spares->slots = std::move(slots);
            spares->slotCount = capacity;
        }
    }

    const std::vector<I_TreeItem*>& m_rows;
    std::unique_ptr<std::uint32_t[]> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    bool m_removeLater = false;
};

namespace {

// The children of an item in row order: by sort id, equal ids in child order (a
// new item goes after siblings with an equal sort id).
std::vector<I_TreeItem*> ChildrenInRowOrder(const I_TreeItem* item)
{
    std::vector<I_TreeItem*> children;
    const unsigned count = item->GetChildCount();
    children.reserve(count);
    bool sorted = true;
    for (unsigned i = 0; i < count; ++i) {
        I_TreeItem* child = item->GetChild(i);
        if (!child)
            continue;
        if (!children.empty() && children.back()->GetSortId() > child->GetSortId())
            sorted = false;
        children.push_back(child);
    }
    if (!sorted)
        std::stable_sort(children.begin(), children.end(),
                         [](I_TreeItem* a, I_TreeItem* b) { return a->GetSortId() < b->GetSortId(); });
    return children;
}

// Asks for the lines of an item's children that hold their tree state (the
// first 128 bytes, which may span three lines): the items of a large tree lie
// scattered in memory, and asked for together their waits overlap instead of
// queueing one by one.
void PrefetchChildren(const I_DB_TreeItem* item)
{
    item->PrefetchChildrenState();
}

// How many children ahead of the walk their children are asked for (items
// other than plant items, which VisitChildrenAhead walks).
constexpr size_t kPrefetchAhead = 2;

void PrefetchChildren(const I_TreeItem* item)
{
    const unsigned count = item->GetChildCount();
    for (unsigned i = 0; i < count; ++i) {
        if (const I_TreeItem* child = item->GetChild(i)) {
            const char* bytes = reinterpret_cast<const char*>(child);
            __builtin_prefetch(bytes);
            __builtin_prefetch(bytes + 64);
            __builtin_prefetch(bytes + 127);
        }
    }
}

// How many rows are measured together: few enough that their items are still
// in the cache from placing them, enough to spread the owner's per-run checks.
constexpr size_t kMeasureRun = 32;

// The rows a whole-subtree expansion places, in row order, after the rows above
// the subtree, and their kept heights when the owner keeps them, measured in
// runs soon after the items were visited (measured: the rows that have theirs).
struct PlacedRows
{
    std::vector<I_TreeItem*> rows;
    std::vector<int> heights;
    const TreeRowModel::RowHeightsFunction* measure = nullptr;
    size_t measured = 0;
    // The row count at which the next run is measured (never without measure).
    size_t measureAt = SIZE_MAX;

    void StartMeasuring(const TreeRowModel::RowHeightsFunction* function, size_t from)
    {
        measure = function;
        measured = from;
        measureAt = from + kMeasureRun;
    }
    void Add(I_TreeItem* item)
    {
        rows.push_back(item);
        if (rows.size() >= measureAt)
            MeasureRest();
    }
    void MeasureRest()
    {
        if (!measure || measured == rows.size())
            return;
        heights.resize(rows.size());
        (*measure)(rows.data() + measured, heights.data() + measured, rows.size() - measured);
        measured = rows.size();
        measureAt = measured + kMeasureRun;
    }
};

// Expanding every item of a subtree one by one, in one walk: an item with children
// that is collapsed opens, and its visible children are closed as their rows are
// placed; then the same for every descendant, hidden ones included. The rows of
// the shown items (below a shown item) are appended in row order: by sort id,
// equal ids in child order. A state that is already right is not written again,
// so the items' memory stays clean. The memory of the children ahead is asked
// for before a child's subtree is walked, so it has arrived by the time the
// walk gets there.
//
// Plant items (Item = I_DB_TreeItem) are read in place: their members need no
// call, their children list is walked as it stands when it is in order (it is
// kept so; else a sorted copy is walked) and a child without children is not
// entered. Other items have their children read once into scratch, a stack
// shared by the levels of the walk.
template <class Item>
void ExpandAllWalk(Item* item, bool shown, int level, PlacedRows& placed, std::vector<Item*>& scratch)
{
    constexpr bool kPlant = std::is_same_v<Item, I_DB_TreeItem>;
    const size_t base = scratch.size();
    // Plant items: the children in row order, which stay where they are while
    // the subtrees below are walked (scratch may move).
    Item* const* children = nullptr;
    std::vector<Item*> sortedCopy;
    size_t count = 0;
    if constexpr (kPlant) {
        const std::vector<I_DB_TreeItem*>& list = item->GetChildren();
        children = list.data();
        count = list.size();
        bool sorted = true;
        for (size_t i = 1; i < count && sorted; ++i)
            sorted = children[i]->SortId >= children[i - 1]->SortId;
        if (!sorted) {
            sortedCopy = list;
            std::stable_sort(sortedCopy.begin(), sortedCopy.end(),
                             [](Item* a, Item* b) { return a->SortId < b->SortId; });
            children = sortedCopy.data();
        }
    } else {
        const unsigned n = item->GetChildCount();
        int previous = 0;
        bool sorted = true;
        for (unsigned i = 0; i < n; ++i) {
            Item* child = item->GetChild(i);
            if (!child)
                continue;
            const int sortId = child->GetSortId();
            if (i > 0 && sortId < previous)
                sorted = false;
            previous = sortId;
            scratch.push_back(child);
        }
        count = scratch.size() - base;
        if (!sorted)
            std::stable_sort(scratch.begin() + static_cast<std::ptrdiff_t>(base), scratch.end(),
                             [](Item* a, Item* b) { return a->GetSortId() < b->GetSortId(); });
    }
    auto childAt = [&](size_t k) {
        if constexpr (kPlant)
            return children[k];
        else
            return scratch[base + k];
    };
    const bool opens = item->HasChildren() && !item->IsExpanded();
    if (opens)
        item->SetExpanded(true);
    auto place = [&](Item* child) {
        const bool visible = child->IsVisible();
        if (opens && visible && child->IsExpanded())
            child->SetExpanded(false);
        const bool childShown = shown && visible;
        if (childShown) {
            if (child->GetLevel() != level)
                child->SetLevel(level);
            placed.Add(child);
        }
        if (!kPlant || child->HasChildren())
            ExpandAllWalk(child, childShown, level + 1, placed, scratch);
    };
    if constexpr (kPlant) {
        VisitChildrenAhead(children, count, place);
    } else {
        for (size_t k = 0; k < kPrefetchAhead && k < count; ++k)
            PrefetchChildren(childAt(k));
        for (size_t k = 0; k < count; ++k) {
            if (k + kPrefetchAhead < count)
                PrefetchChildren(childAt(k + kPrefetchAhead));
            place(childAt(k));
        }
    }
    scratch.resize(base);
}

} // namespace

TreeRowModel::TreeRowModel() : m_map(std::make_unique<RowMap>(m_rows)) {}

TreeRowModel::~TreeRowModel()
{
    KeepSpare(m_rows, &SpareLists::rows);
    KeepSpare(m_heights, &SpareLists::heights);
    KeepSpare(m_selected, &SpareLists::selection);
}

I_TreeItem* TreeRowModel::GetItemAt(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)] : nullptr;
}

int TreeRowModel::FindItemIndex(const I_TreeItem* item) const
{
    return m_map->Find(item);
}

I_TreeItem* TreeRowModel::GetCaretItem() const
{
    return GetItemAt(m_caretRow);
}

bool TreeRowModel::IsInSubtree(const I_TreeItem* row, const I_TreeItem* item)
{
    for (const I_TreeItem* p = row->GetParent(); p; p = p->GetParent())
        if (p == item)
            return true;
    return false;
}

void TreeRowModel::StateChanged()
{
    if (m_listener)
        m_listener->StateChanged();
}

void TreeRowModel::InsertBlock(int first, const std::vector<I_TreeItem*>& items, const std::vector<char>* selection,
                               std::vector<int>* heights)
{
    if (items.empty())
        return;
    // Stale heights are all measured again when next asked for.
    std::vector<int> measured;
    if (m_rowHeights && (!heights || heights->size() != items.size() || m_heightsStale)) {
        measured.resize(items.size());
        if (!m_heightsStale)
            MeasureRows(items.data(), measured.data(), items.size());
        heights = &measured;
    }
    BeginInsert(static_cast<size_t>(first), items.size());
    m_rows.insert(m_rows.begin() + first, items.begin(), items.end());
    if (m_rowHeights) {
        if (m_heights.empty() && first == 0 && heights->size() == m_rows.size())
            m_heights.swap(*heights);
        else
            m_heights.insert(m_heights.begin() + first, heights->begin(), heights->end());
    }
    EndInsert(static_cast<size_t>(first), items.size(), selection);
}

void TreeRowModel::SwapInBlock(size_t first, size_t count, std::vector<I_TreeItem*>& rows, std::vector<int>* heights,
                               const std::vector<char>* selection)
{
    BeginInsert(first, count);
    m_rows.swap(rows);
    KeepSpare(rows, &SpareLists::rows);
    if (m_rowHeights) {
        if (heights) {
            m_heights.swap(*heights);
            KeepSpare(*heights, &SpareLists::heights);
        } else {
            m_heights.insert(m_heights.begin() + static_cast<std::ptrdiff_t>(first), count, 0);
        }
    }
    EndInsert(first, count, selection);
}

void TreeRowModel::BeginInsert(size_t first, size_t count)
{
    if (m_listener)
        m_listener->RowsAboutToBeInserted(static_cast<int>(first), static_cast<int>(count));
    m_map->Reserve(m_rows.size() + count);
}

void TreeRowModel::EndInsert(size_t first, size_t count, const std::vector<char>* selection)
{
    InsertWithSpare(
        m_selected, first, count,
        [&](std::vector<char>& list, std::vector<char>::iterator at) {
            if (selection)
                list.insert(at, selection->begin(), selection->end());
            else
                list.insert(at, count, 0);
        },
        &SpareLists::selection);
    m_map->Inserted(first, count);
    if (m_listener)
        m_listener->RowsInserted();
}

void TreeRowModel::RemoveBlock(int first, int count)
{
    if (count <= 0)
        return;
    if (m_listener)
        m_listener->RowsAboutToBeRemoved(first, count);
    m_map->Removing(static_cast<size_t>(first), static_cast<size_t>(count));
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    m_selected.erase(m_selected.begin() + first, m_selected.begin() + first + count);
    if (m_rowHeights)
        m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + count);
    m_map->Removed(static_cast<size_t>(first), static_cast<size_t>(count));
    if (m_topRow > std::max(RowCount() - 1, 0))
        m_topRow = std::max(RowCount() - 1, 0);
    if (m_listener)
        m_listener->RowsRemoved();
}

void TreeRowModel::SetRowHeightsFunction(RowHeightsFunction heights)
{
    m_rowHeights = std::move(heights);
    if (m_rowHeights) {
        m_heights.assign(m_rows.size(), 0);
        m_heightsStale = !m_rows.empty();
    } else {
        m_heights.clear();
        m_heights.shrink_to_fit();
        m_heightsStale = false;
    }
}

void TreeRowModel::MeasureRows(I_TreeItem* const* items, int* heights, size_t count) const
{
    for (size_t done = 0; done < count; done += kMeasureRun)
        m_rowHeights(items + done, heights + done, std::min(kMeasureRun, count - done));
}

void TreeRowModel::EnsureRowHeights() const
{
    if (!m_heightsStale)
        return;
    m_heightsStale = false;
    m_heights.resize(m_rows.size());
    MeasureRows(m_rows.data(), m_heights.data(), m_rows.size());
}

bool TreeRowModel::RowHeightsUniform() const
{
    if (m_rows.empty())
        return false;
    if (!m_rowHeights) {
        const int height = RowHeight(0);
        for (int r = 1; r < RowCount(); ++r)
            if (RowHeight(r) != height)
                return false;
        return true;
    }
    EnsureRowHeights();
    return std::all_of(m_heights.begin(), m_heights.end(), [&](int h) { return h == m_heights.front(); });
}

int TreeRowModel::EndOfSubtree(int row) const
{
    const I_TreeItem* item = m_rows[static_cast<size_t>(row)];
    int end = row + 1;
    while (end < RowCount() && IsInSubtree(m_rows[static_cast<size_t>(end)], item))
        ++end;
    return end;
}

int TreeRowModel::InsertItem(I_TreeItem* item, bool keepExpanded)
{
    if (!item || !item->IsVisible())
        return -1;
    if (!keepExpanded)
        item->SetExpanded(false);
    if (IsShown(item))
        return -1;
    int row = RowCount();
    int level = 0;
    if (I_TreeItem* parent = item->GetParent()) {
        const int parentRow = FindItemIndex(parent);
        if (parentRow < 0)
            return -1;
        level = parent->GetLevel() + 1;
        const int sortId = item->GetSortId();
        for (row = parentRow + 1; row < RowCount(); ++row) {
            const I_TreeItem* other = m_rows[static_cast<size_t>(row)];
            if (other->GetParent() == parent) {
                if (other->GetSortId() > sortId)
                    break;
            } else if (!IsInSubtree(other, parent)) {
                break;
            }
        }
    }
    item->SetLevel(level);
    InsertBlock(row, {item}, nullptr);
    return row;
}

int TreeRowModel::AddItem(I_TreeItem* item, bool keepExpanded)
{
    if (!item)
        return 0;
    if (!keepExpanded)
        item->SetExpanded(false);
    I_TreeItem* parent = item->GetParent();
    if (!parent || parent->IsExpanded())
        InsertItem(item, true);
    return 1;
}

int TreeRowModel::AddItemTree(I_TreeItem* item)
{
    if (!item)
        return 0;
    if (item->IsVisible()) {
        item->SetExpanded(false);
        I_TreeItem* parent = item->GetParent();
        if (!parent || parent->IsExpanded())
            InsertItem(item, true);
    }
    const unsigned count = item->GetChildCount();
    for (unsigned i = 0; i < count; ++i)
        AddItemTree(item->GetChild(i));
    return 1;
}

int TreeRowModel::RemoveItemRows(I_TreeItem* item, bool keepOwnRow)
{
    const int row = FindItemIndex(item);
    if (row < 0)
        return 0;
    const int end = EndOfSubtree(row);
    const int first = keepOwnRow ? row + 1 : row;
    RemoveBlock(first, end - first);
    return 1;
}

void TreeRowModel::RemoveAllRows()
{
    RemoveBlock(0, RowCount());
    m_map->Clear();
    m_topRow = 0;
}

bool TreeRowModel::ReplaceRows(const std::vector<I_TreeItem*>& rows)
{
    if (rows == m_rows)
        return false;
    std::vector<char> selection(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int old = FindItemIndex(rows[i]);
        if (old >= 0)
            selection[i] = m_selected[static_cast<size_t>(old)];
    }
    const I_TreeItem* caret = GetCaretItem();
    const I_TreeItem* top = GetItemAt(m_topRow);
    RemoveBlock(0, RowCount());
    m_map->Clear();
    InsertBlock(0, rows, &selection);
    const int caretRow = caret ? FindItemIndex(caret) : -1;
    m_caretRow = caretRow >= 0 ? caretRow : 0;
    const int topRow = top ? FindItemIndex(top) : -1;
    m_topRow = topRow >= 0 ? topRow : std::min(m_topRow, std::max(RowCount() - 1, 0));
    StateChanged();
    return true;
}

int TreeRowModel::ExpandItem(I_TreeItem* item, bool scroll)
{
    if (!item || !item->HasChildren() || item->IsExpanded())
        return 0;
    item->SetExpanded(true);
    const int row = FindItemIndex(item);
    std::vector<I_TreeItem*> block;
    for (I_TreeItem* child : ChildrenInRowOrder(item)) {
        if (!child->IsVisible())
            continue;
        child->SetExpanded(false);
        if (row >= 0 && !IsShown(child)) {
            child->SetLevel(item->GetLevel() + 1);
            block.push_back(child);
        }
    }
    // A collapsed item has no descendant rows, so its children go right below it.
    if (row >= 0)
        InsertBlock(row + 1, block, nullptr);
    if (scroll)
        EnsureChildrenVisible(item);
    return 1;
}

void TreeRowModel::ExpandAll(I_TreeItem* item)
{
    if (!item)
        return;
    const int row = FindItemIndex(item);
    PlacedRows placed;
    // Every descendant of a plant item is one.
    auto* plant = dynamic_cast<I_DB_TreeItem*>(item);
    std::vector<I_TreeItem*> scratch;
    std::vector<I_DB_TreeItem*> plantScratch;
    auto walk = [&](bool shown, int level) {
        if (plant)
            ExpandAllWalk(plant, shown, level, placed, plantScratch);
        else
            ExpandAllWalk(item, shown, level, placed, scratch);
    };
    if (row < 0) {
        walk(false, 0);
        return;
    }
    // Replace the rows below the item by its whole shown subtree in one step; rows
    // that were shown before keep their selection. The new list is built whole
    // (the rows above, the subtree's rows as the walk places them, the rows
    // below) and takes the place of the old one, with its heights: a hundred
    // thousand rows are written once, into memory that stays in use.
    const int end = EndOfSubtree(row);
    const size_t first = static_cast<size_t>(row) + 1;
    std::vector<const I_TreeItem*> selectedBefore;
    for (size_t i = first; i < static_cast<size_t>(end); ++i)
        if (m_selected[i])
            selectedBefore.push_back(m_rows[i]);
    placed.rows = TakeSpare(&SpareLists::rows);
    placed.rows.reserve(m_rows.size());
    placed.rows.assign(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(first));
    if (plant)
        PrefetchChildren(plant);
    else
        PrefetchChildren(item);
    const bool measured = m_rowHeights && !m_heightsStale;
    if (measured) {
        placed.heights = TakeSpare(&SpareLists::heights);
        placed.heights.reserve(m_heights.size());
        placed.heights.assign(m_heights.begin(), m_heights.begin() + static_cast<std::ptrdiff_t>(first));
        placed.StartMeasuring(&m_rowHeights, first);
    }
    walk(true, item->GetLevel() + 1);
    placed.MeasureRest();
    const size_t count = placed.rows.size() - first;
    RemoveBlock(row + 1, end - row - 1);
    if (count == 0) {
        KeepSpare(placed.rows, &SpareLists::rows);
        KeepSpare(placed.heights, &SpareLists::heights);
        return;
    }
    placed.rows.insert(placed.rows.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(first), m_rows.end());
    if (measured)
        placed.heights.insert(placed.heights.end(), m_heights.begin() + static_cast<std::ptrdiff_t>(first),
                              m_heights.end());
    std::vector<char> selection;
    if (!selectedBefore.empty()) {
        std::sort(selectedBefore.begin(), selectedBefore.end());
        selection.resize(count);
        for (size_t i = 0; i < count; ++i)
            selection[i] = std::binary_search(selectedBefore.begin(), selectedBefore.end(), placed.rows[first + i]);
    }
    SwapInBlock(first, count, placed.rows, measured ? &placed.heights : nullptr,
                selectedBefore.empty() ? nullptr : &selection);
}

int TreeRowModel::CollapseItem(I_TreeItem* item)
{
    if (!item || !item->HasChildren() || !item->IsExpanded())
        return 0;
    item->SetExpanded(false);
    const int row = FindItemIndex(item);
    if (row >= 0) {
        const int end = EndOfSubtree(row);
        RemoveBlock(row + 1, end - row - 1);
    }
    return 1;
}

void TreeRowModel::CollapseAll(I_TreeItem* item)
{
    if (!item)
        return;
    CollapseItem(item);
    const unsigned count = item->GetChildCount();
    for (unsigned i = 0; i < count; ++i)
        CollapseAll(item->GetChild(i));
}

void TreeRowModel::ToggleItem(I_TreeItem* item)
{
    if (!item || !item->HasChildren())
        return;
    if (item->IsExpanded())
        CollapseItem(item);
    else
        ExpandItem(item, true);
}

void TreeRowModel::ToggleRow(int row)
{
    ToggleItem(GetItemAt(row));
}

bool TreeRowModel::AreChildBranchesExpanded(const I_TreeItem* item)
{
    if (!item)
        return true;
    const unsigned count = item->GetChildCount();
    for (unsigned i = 0; i < count; ++i) {
        const I_TreeItem* child = item->GetChild(i);
        if (child && child->HasChildren() && !child->IsExpanded())
            return false;
    }
    return true;
}

int TreeRowModel::RowHeight(int row) const
{
    if (m_rowHeights) {
        if (row >= 0 && row < RowCount()) {
            EnsureRowHeights();
            return m_heights[static_cast<size_t>(row)];
        }
        I_TreeItem* none = nullptr;
        int height = 0;
        m_rowHeights(&none, &height, 1);
        return height;
    }
    I_TreeItem* item = GetItemAt(row);
    return m_rowHeight ? m_rowHeight(item) : 16;
}

QRect TreeRowModel::RowRect(int row, int width) const
{
    if (row < m_topRow || row >= RowCount())
        return QRect();
    int y = 0;
    for (int r = m_topRow; r < row; ++r)
        y += RowHeight(r);
    return QRect(0, y, width, RowHeight(row));
}

void TreeRowModel::SetTopRow(int row)
{
    const int top = std::clamp(row, 0, MaxTopRow());
    if (top != m_topRow) {
        m_topRow = top;
        StateChanged();
    }
}

int TreeRowModel::MaxTopRow() const
{
    int used = 0;
    int top = RowCount();
    while (top > 0 && used + RowHeight(top - 1) <= m_clientHeight) {
        used += RowHeight(top - 1);
        --top;
    }
    return std::min(top, std::max(RowCount() - 1, 0));
}

void TreeRowModel::EnsureRowVisible(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    if (row < m_topRow) {
        SetTopRow(row);
        return;
    }
    int top = m_topRow;
    auto bottomOf = [&](int t) {
        int y = 0;
        for (int r = t; r <= row; ++r)
            y += RowHeight(r);
        return y;
    };
    while (top < row && bottomOf(top) > m_clientHeight)
        ++top;
    SetTopRow(top);
}

void TreeRowModel::EnsureChildrenVisible(I_TreeItem* item)
{
    const int itemRow = FindItemIndex(item);
    if (itemRow < 0)
        return;
    int lastChildRow = -1;
    for (unsigned i = item->GetChildCount(); i-- > 0;) {
        lastChildRow = FindItemIndex(item->GetChild(i));
        if (lastChildRow >= 0)
            break;
    }
    if (lastChildRow < 0)
        return;
    const QRect last = RowRect(lastChildRow, 1);
    if (lastChildRow >= m_topRow && last.y() + last.height() <= m_clientHeight)
        return;
    int span = 0;
    for (int r = itemRow; r <= lastChildRow; ++r)
        span += RowHeight(r);
    if (span > m_clientHeight) {
        SetTopRow(itemRow);
        return;
    }
    int top = m_topRow;
    auto bottomOf = [&](int t) {
        int y = 0;
        for (int r = t; r <= lastChildRow; ++r)
            y += RowHeight(r);
        return y;
    };
    while (top < lastChildRow && bottomOf(top) > m_clientHeight)
        ++top;
    SetTopRow(top);
}

I_TreeItem* TreeRowModel::ItemFromPoint(int x, int y, int* rowOut) const
{
    int top = 0;
    for (int r = m_topRow; r < RowCount() && top <= m_clientHeight; ++r) {
        const int h = RowHeight(r);
        if (x >= 0 && y >= top && y < top + h) {
            if (rowOut)
                *rowOut = r;
            return m_rows[static_cast<size_t>(r)];
        }
        top += h;
    }
    if (rowOut)
        *rowOut = -1;
    return nullptr;
}

int TreeRowModel::SelectItem(I_TreeItem* item)
{
    const int row = FindItemIndex(item);
    if (row < 0)
        return 0;
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selected[static_cast<size_t>(row)] = 1;
    m_caretRow = row;
    StateChanged();
    return 1;
}

bool TreeRowModel::IsItemSelected(const I_TreeItem* item) const
{
    return IsRowSelected(FindItemIndex(item));
}

bool TreeRowModel::IsRowSelected(int row) const
{
    return row >= 0 && row < RowCount() && m_selected[static_cast<size_t>(row)];
}

void TreeRowModel::SetRowSelected(int row, bool selected)
{
    if (row >= 0 && row < RowCount()) {
        m_selected[static_cast<size_t>(row)] = selected ? 1 : 0;
        StateChanged();
    }
}

void TreeRowModel::ClearSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    StateChanged();
}

void TreeRowModel::SelectRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    for (int r = first; r <= last; ++r)
        m_selected[static_cast<size_t>(r)] = 1;
    StateChanged();
}

void TreeRowModel::SelectAll()
{
    std::fill(m_selected.begin(), m_selected.end(), 1);
    StateChanged();
}

int TreeRowModel::GetSelectedCount() const
{
    return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), 1));
}

void TreeRowModel::GetSelectedIndexes(std::vector<int>& rows) const
{
    for (int r = 0; r < RowCount(); ++r)
        if (m_selected[static_cast<size_t>(r)])
            rows.push_back(r);
}

void TreeRowModel::GetSelectedItems(std::vector<I_TreeItem*>& items) const
{
    items.clear();
    for (int r = 0; r < RowCount(); ++r)
        if (m_selected[static_cast<size_t>(r)])
            items.push_back(m_rows[static_cast<size_t>(r)]);
}

bool TreeRowModel::HasLaterSibling(int row) const
{
    const I_TreeItem* item = m_rows[static_cast<size_t>(row)];
    if (const I_TreeItem* parent = item->GetParent()) {
        // The first row after the item's subtree is a sibling exactly when a later
        // sibling is shown; looking at the parent's children keeps this per row cheap.
        for (unsigned i = parent->GetChildCount(); i-- > 0;) {
            const I_TreeItem* child = parent->GetChild(i);
            if (child == item)
                return false;
            const int r = FindItemIndex(child);
            if (r > row)
                return true;
        }
        return false;
    }
    // Top-level items: a later one exists when the last row belongs to another one.
    const I_TreeItem* top = m_rows.back();
    while (top->GetParent())
        top = top->GetParent();
    return top != item && FindItemIndex(top) > row;
}

TreeRowDecoration TreeRowModel::Decorate(int row, const QRect& rect) const
{
    TreeRowDecoration d;
    I_TreeItem* item = GetItemAt(row);
    if (!item)
        return d;
    const int level = item->GetLevel();
    d.indent = level * kLevelIndent;
    d.content = rect.adjusted(d.indent + 2, 0, 0, 0);
    const int x = rect.left() + d.indent - 10;
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    const int middle = (top + bottom) / 2;
    if (row > 0) {
        d.lines.emplace_back(x, top, x, middle);
        d.lines.emplace_back(x, middle, rect.left() + d.indent, middle);
        const I_TreeItem* next = GetItemAt(row + 1);
        if (next && next->GetParent() == item->GetParent())
            d.lines.emplace_back(x, middle, x, bottom);
        if (HasLaterSibling(row))
            d.lines.emplace_back(x, top, x, bottom);
        const I_TreeItem* ancestor = item->GetParent();
        for (int k = 1; ancestor && k <= level; ++k, ancestor = ancestor->GetParent()) {
            const int ancestorRow = FindItemIndex(ancestor);
            if (ancestorRow >= 0 && HasLaterSibling(ancestorRow)) {
                const int column = x - kLevelIndent * k;
                d.lines.emplace_back(column, top, column, bottom);
            }
        }
    }
    if (item->HasChildren()) {
        d.hasExpander = true;
        d.expanderBox = QRect(QPoint(x - 4, middle - 4), QPoint(x + 4, middle + 4));
        d.signs.emplace_back(x - 2, middle, x + 3, middle);
        if (!item->IsExpanded())
            d.signs.emplace_back(x, middle - 2, x, middle + 3);
        d.shadow.emplace_back(x - 2, middle + 5, x + 5, middle + 5);
        d.shadow.emplace_back(x + 5, middle + 5, x + 5, middle - 2);
    }
    return d;
}

