#include "tree/TreeSelection.h"

#include "model/Branch.h"
#include "model/DataCell.h"

#include <unordered_set>

namespace {

// Bounds the walks over a damaged (cyclic) tree the way the model's searches do.
constexpr int kMaxPoints = 10000000;

bool IsPointBranch(const I_DB_TreeItem* item)
{
    if (!item || item->GetItemClass() != kItemClassBranch)
        return false;
    const int type = static_cast<const CBranch*>(item)->Type;
    return type >= kBranchMeasPoint1D && type <= kBranchMeasPoint3D;
}

// The walk both collectors share. Walks overlap only where one selected item
// lies in the subtree of another, so only the selected items (and what the
// list held before) are looked up in hash sets, never every item walked: a
// selected item below one whose walk ran already is skipped whole, and one met
// inside another's walk is listed there and skipped when its own turn comes.
// take(item) lists an item and says whether to descend into it.
template <class Take>
void WalkSelection(const std::vector<I_DB_TreeItem*>& selected,
                   const std::unordered_set<const I_DB_TreeItem*>& listedBefore, Take&& take)
{
    const std::unordered_set<const I_DB_TreeItem*> chosen(selected.begin(), selected.end());
    std::unordered_set<const I_DB_TreeItem*> walked;
    std::vector<I_DB_TreeItem*> stack;
    for (I_DB_TreeItem* item : selected) {
        if (!item || walked.count(item))
            continue;
        bool inside = false;
        for (const I_DB_TreeItem* up = item->GetParent(); up && !inside; up = up->GetParent())
            inside = walked.count(up) != 0;
        walked.insert(item);
        if (inside)
            continue;
        stack.assign(1, item);
        while (!stack.empty()) {
            I_DB_TreeItem* current = stack.back();
            stack.pop_back();
            if (current != item && chosen.count(current) && walked.count(current))
                continue; // its own walk listed it and its subtree
            const bool listed = !listedBefore.empty() && listedBefore.count(current);
            if (!take(current, listed))
                continue;
            const auto& children = current->GetChildren();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(*it);
        }
    }
}

} // namespace

namespace TreeSelection {

void CollectDataCells(const std::vector<I_DB_TreeItem*>& selected, std::vector<CDataCell*>& cells)
{
    const std::unordered_set<const I_DB_TreeItem*> before(cells.begin(), cells.end());
    WalkSelection(selected, before, [&](I_DB_TreeItem* current, bool listed) {
        if (current->GetItemClass() == kItemClassCell) {
            if (!listed)
                cells.push_back(static_cast<CDataCell*>(current));
            return false;
        }
        return current->GetItemClass() == kItemClassBranch;
    });
}

void CollectSubtrees(const std::vector<I_DB_TreeItem*>& selected, std::vector<I_DB_TreeItem*>& items)
{
    const std::unordered_set<const I_DB_TreeItem*> before(items.begin(), items.end());
    WalkSelection(selected, before, [&](I_DB_TreeItem* current, bool listed) {
        const int itemClass = current->GetItemClass();
        if (itemClass != kItemClassBranch && itemClass != kItemClassCell)
            return false;
        if (!listed)
            items.push_back(current);
        return itemClass == kItemClassBranch;
    });
}

CDataCell* FindNextMatchingCell(CDataCell* cell)
{
    if (!cell)
        return nullptr;
    std::vector<I_DB_TreeItem*> subtree;
    CBranch* point = cell->FindNextMeasPoint();
    for (int n = 0; point && n < kMaxPoints; ++n) {
        subtree.clear();
        point->CollectSubtree(subtree);
        for (I_DB_TreeItem* item : subtree) {
            if (item != cell && item->GetItemClass() == kItemClassCell &&
                cell->IsSameKindAndUnit(static_cast<CDataCell*>(item)))
                return static_cast<CDataCell*>(item);
        }
        point = point->FindNextMeasPoint();
    }
    return nullptr;
}

CDataCell* FindPrevMatchingCell(CDataCell* cell)
{
    if (!cell || !cell->GetParent())
        return nullptr;
    auto previousPoint = [](I_DB_TreeItem* from) -> CBranch* {
        I_DB_TreeItem* parent = from->GetParent();
        if (!parent)
            return nullptr;
        const int index = parent->IndexOfChild(from);
        if (index < 0)
            return nullptr;
        I_DB_TreeItem* found = I_DB_TreeItem::FindPrevious(parent, index - 1, kItemClassBranch, kBranchMeasPoint1D,
                                                           kBranchMeasPoint3D);
        return IsPointBranch(found) ? static_cast<CBranch*>(found) : nullptr;
    };
    std::vector<I_DB_TreeItem*> subtree;
    CBranch* point = previousPoint(cell);
    for (int n = 0; point && n < kMaxPoints; ++n) {
        subtree.clear();
        point->CollectSubtree(subtree);
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            I_DB_TreeItem* item = *it;
            if (item != cell && item->GetItemClass() == kItemClassCell &&
                cell->IsSameKindAndUnit(static_cast<CDataCell*>(item)))
                return static_cast<CDataCell*>(item);
        }
        point = previousPoint(point);
    }
    return nullptr;
}

} // namespace TreeSelection
