#include "app/controls/TreeRowModel.h"

#include "model/TreeItem.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Item -> row. An open-addressing table with linear probing: lookups happen for
// every painted row and every placement, and a whole-tree expansion refills it for
// tens of thousands of rows, where a node-based map spends most time allocating.
class TreeRowModel::RowMap
{
public:
    int Find(const I_TreeItem* item) const
    {
        if (m_count == 0 || !item)
            return -1;
        for (size_t i = Slot(item);; i = (i + 1) & m_mask) {
            if (!m_keys[i])
                return -1;
            if (m_keys[i] == item)
                return m_values[i];
        }
    }

    void Set(const I_TreeItem* item, int row)
    {
        if (!m_keys || (m_count + 1) * 2 > m_mask + 1)
            Grow((m_count + 1) * 2);
        for (size_t i = Slot(item);; i = (i + 1) & m_mask) {
            if (!m_keys[i]) {
                m_keys[i] = item;
                m_values[i] = row;
                ++m_count;
                return;
            }
            if (m_keys[i] == item) {
                m_values[i] = row;
                return;
            }
        }
    }

    void Erase(const I_TreeItem* item)
    {
        if (m_count == 0)
            return;
        size_t i = Slot(item);
        while (m_keys[i] != item) {
            if (!m_keys[i])
                return;
            i = (i + 1) & m_mask;
        }
        // Backward-shift deletion keeps every probe chain unbroken.
        size_t hole = i;
        for (size_t j = (i + 1) & m_mask; m_keys[j]; j = (j + 1) & m_mask) {
            const size_t home = Slot(m_keys[j]);
            const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                m_keys[hole] = m_keys[j];
                m_values[hole] = m_values[j];
                hole = j;
            }
        }
        m_keys[hole] = nullptr;
        --m_count;
    }

    // The slot an item's search starts at is asked for ahead of a run of Sets.
    void Prefetch(const I_TreeItem* item) const
    {
        if (m_mask == 0)
            return;
        const size_t i = Slot(item);
        __builtin_prefetch(&m_keys[i], 1);
        __builtin_prefetch(&m_values[i], 1);
    }

    void Clear()
    {
        if (m_keys)
            std::fill(m_keys.get(), m_keys.get() + m_mask + 1, nullptr);
        m_count = 0;
    }

    void Reserve(size_t count)
    {
        if (!m_keys || count * 2 > m_mask + 1)
            Grow(count * 2);
    }

private:
    size_t Slot(const I_TreeItem* item) const
    {
        auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
        v ^= v >> 29;
        v *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v >> 20) & m_mask;
    }

    void Grow(size_t minimum)
    {
        size_t capacity = 64;
        while (capacity < minimum)
            capacity *= 2;
        // A large zeroed block comes from the system already zero, so the keys
        // are not written twice; a value is read only where its key is set.
        Keys keys(static_cast<const I_TreeItem**>(std::calloc(capacity, sizeof(const I_TreeItem*))));
        if (!keys)
            throw std::bad_alloc();
        std::unique_ptr<int[]> values(new int[capacity]);
        const size_t oldCapacity = m_keys ? m_mask + 1 : 0;
        std::swap(m_keys, keys);
        std::swap(m_values, values);
        m_mask = capacity - 1;
        m_count = 0;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (keys[i])
                Set(keys[i], values[i]);
    }

    struct FreeKeys
    {
        void operator()(const I_TreeItem** keys) const { std::free(keys); }
    };
    using Keys = std::unique_ptr<const I_TreeItem*[], FreeKeys>;

    Keys m_keys;
    std::unique_ptr<int[]> m_values;
    size_t m_mask = 0;
    size_t m_count = 0;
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

// Calls f for each child in row order: by sort id, equal ids in child order.
// Children are kept sorted as a rule, so the copy is made only when they are not.
// Before a child's subtree is walked, the children of the next one are asked
// for, so they have arrived by the time the walk gets there.
template <class F>
void ForEachChildInRowOrder(const I_TreeItem* item, F&& f)
{
    const unsigned count = item->GetChildCount();
    int previous = 0;
    bool sorted = true;
    for (unsigned i = 0; i < count && sorted; ++i) {
        const I_TreeItem* child = item->GetChild(i);
        if (!child)
            continue;
        if (i > 0 && child->GetSortId() < previous)
            sorted = false;
        previous = child->GetSortId();
    }
    auto walk = [&f](unsigned n, auto&& at) {
        if (n > 0) {
            if (const I_TreeItem* first = at(0))
                PrefetchChildren(first);
        }
        for (unsigned i = 0; i < n; ++i) {
            I_TreeItem* child = at(i);
            if (!child)
                continue;
            if (i + 1 < n) {
                if (const I_TreeItem* next = at(i + 1))
                    PrefetchChildren(next);
            }
            f(child);
        }
    };
    if (sorted) {
        walk(count, [item](unsigned i) { return item->GetChild(i); });
        return;
    }
    const std::vector<I_TreeItem*> children = ChildrenInRowOrder(item);
    walk(static_cast<unsigned>(children.size()), [&children](unsigned i) { return children[i]; });
}

// How many rows are measured together: few enough that their items are still
// in the cache from placing them, enough to spread the owner's per-run checks.
constexpr size_t kMeasureRun = 32;

// The rows a whole-subtree expansion places, in row order, and their kept heights
// when the owner keeps them, measured in runs soon after the items were visited.
struct PlacedRows
{
    std::vector<I_TreeItem*> rows;
    std::vector<int> heights;
    const TreeRowModel::RowHeightsFunction* measure = nullptr;
    size_t measured = 0;

    void Add(I_TreeItem* item)
    {
        rows.push_back(item);
        if (measure && rows.size() - measured >= kMeasureRun)
            MeasureRest();
    }
    void MeasureRest()
    {
        if (!measure || measured == rows.size())
            return;
        heights.resize(rows.size());
        (*measure)(rows.data() + measured, heights.data() + measured, rows.size() - measured);
        measured = rows.size();
    }
};

// Expanding every item of a subtree one by one, in one walk: an item with children
// that is collapsed opens, and its visible children are first closed as their rows
// are placed; then the same for every descendant, hidden ones included. The rows of
// the shown items (below a shown item) are appended in row order. A state that is
// already right is not written again, so the items' memory stays clean.
void ExpandAllWalk(I_TreeItem* item, bool shown, int level, PlacedRows& placed)
{
    const unsigned count = item->GetChildCount();
    if (item->HasChildren() && !item->IsExpanded()) {
        item->SetExpanded(true);
        for (unsigned i = 0; i < count; ++i) {
            I_TreeItem* child = item->GetChild(i);
            if (child && child->IsVisible() && child->IsExpanded())
                child->SetExpanded(false);
        }
    }
    ForEachChildInRowOrder(item, [&](I_TreeItem* child) {
        const bool childShown = shown && child->IsVisible();
        if (childShown) {
            if (child->GetLevel() != level)
                child->SetLevel(level);
            placed.Add(child);
        }
        ExpandAllWalk(child, childShown, level + 1, placed);
    });
}

} // namespace

TreeRowModel::TreeRowModel() : m_map(std::make_unique<RowMap>()) {}

TreeRowModel::~TreeRowModel() = default;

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

void TreeRowModel::MapFrom(int first)
{
    // The slots of the items lie anywhere in the table; asking for them some rows
    // ahead lets the misses of a long run overlap.
    constexpr int kAhead = 16;
    const int count = RowCount();
    for (int i = std::max(first, 0); i < count; ++i) {
        if (i + kAhead < count)
            m_map->Prefetch(m_rows[static_cast<size_t>(i + kAhead)]);
        m_map->Set(m_rows[static_cast<size_t>(i)], i);
    }
}

void TreeRowModel::InsertBlock(int first, const std::vector<I_TreeItem*>& items, const std::vector<char>* selection,
                               std::vector<int>* heights)
{
    if (items.empty())
        return;
    const int count = static_cast<int>(items.size());
    // Stale heights are all measured again when next asked for.
    std::vector<int> measured;
    if (m_rowHeights && (!heights || heights->size() != items.size() || m_heightsStale)) {
        measured.resize(items.size());
        if (!m_heightsStale)
            MeasureRows(items.data(), measured.data(), items.size());
        heights = &measured;
    }
    if (m_listener)
        m_listener->RowsAboutToBeInserted(first, count);
    m_rows.insert(m_rows.begin() + first, items.begin(), items.end());
    if (selection)
        m_selected.insert(m_selected.begin() + first, selection->begin(), selection->end());
    else
        m_selected.insert(m_selected.begin() + first, items.size(), 0);
    if (m_rowHeights) {
        if (m_heights.empty() && first == 0 && heights->size() == m_rows.size())
            m_heights.swap(*heights);
        else
            m_heights.insert(m_heights.begin() + first, heights->begin(), heights->end());
    }
    m_map->Reserve(m_rows.size());
    MapFrom(first);
    if (m_listener)
        m_listener->RowsInserted();
}

void TreeRowModel::RemoveBlock(int first, int count)
{
    if (count <= 0)
        return;
    if (m_listener)
        m_listener->RowsAboutToBeRemoved(first, count);
    for (int i = first; i < first + count; ++i)
        m_map->Erase(m_rows[static_cast<size_t>(i)]);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    m_selected.erase(m_selected.begin() + first, m_selected.begin() + first + count);
    if (m_rowHeights)
        m_heights.erase(m_heights.begin() + first, m_heights.begin() + first + count);
    MapFrom(first);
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
    if (row < 0) {
        ExpandAllWalk(item, false, 0, placed);
        return;
    }
    // Replace the rows below the item by its whole shown subtree in one step; rows
    // that were shown before keep their selection.
    const int end = EndOfSubtree(row);
    std::vector<const I_TreeItem*> selectedBefore;
    for (int i = row + 1; i < end; ++i)
        if (m_selected[static_cast<size_t>(i)])
            selectedBefore.push_back(m_rows[static_cast<size_t>(i)]);
    placed.rows.reserve(static_cast<size_t>(end - row));
    PrefetchChildren(item);
    if (m_rowHeights && !m_heightsStale)
        placed.measure = &m_rowHeights;
    ExpandAllWalk(item, true, item->GetLevel() + 1, placed);
    placed.MeasureRest();
    std::vector<int>* heights = m_rowHeights ? &placed.heights : nullptr;
    RemoveBlock(row + 1, end - row - 1);
    if (selectedBefore.empty()) {
        InsertBlock(row + 1, placed.rows, nullptr, heights);
        return;
    }
    std::sort(selectedBefore.begin(), selectedBefore.end());
    std::vector<char> selection(placed.rows.size(), 0);
    for (size_t i = 0; i < placed.rows.size(); ++i)
        selection[i] = std::binary_search(selectedBefore.begin(), selectedBefore.end(), placed.rows[i]) ? 1 : 0;
    InsertBlock(row + 1, placed.rows, &selection, heights);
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

