/*
 * Collects cells and subtrees from a tree selection and finds the neighbouring cell of the same
 * kind and unit. The collectors share the PreOrder walk, append to the caller's vector and skip
 * what it already holds. The two searches go from measuring point to measuring point and return
 * null when no point is left.
 */
#include "tree/TreeSelection.h"

#include "model/Branch.h"
#include "model/DataCell.h"

#include <unordered_set>

namespace {

// Bounds the walks over a damaged (cyclic) tree the way the model's searches do.
constexpr int kMaxPoints = 10000000;

// Visits an item before its children; visit returns whether to go on into them. Null items are
// skipped.
template <class Visit>
void PreOrder(I_DB_TreeItem* item, Visit&& visit)
{
    // An explicit stack: deep trees must not exhaust the thread's stack.
    std::vector<I_DB_TreeItem*> stack{item};
    while (!stack.empty()) {
        I_DB_TreeItem* current = stack.back();
        stack.pop_back();
        if (!current)
            continue;
        if (!visit(current))
            continue;
        const auto& children = current->GetChildren();
        // Pushed in reverse because the stack hands out the last one first: for children A and B,
        // B is pushed before A, so A and all below it come before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// Relies on the point types 1D to 3D being consecutive values.
bool IsPointBranch(const I_DB_TreeItem* item)
{
    if (!item || item->GetItemClass() != kItemClassBranch)
        return false;
    const int type = static_cast<const CBranch*>(item)->Type;
    return type >= kBranchMeasPoint1D && type <= kBranchMeasPoint3D;
}

} // namespace

namespace TreeSelection {

void CollectDataCells(const std::vector<I_DB_TreeItem*>& selected, std::vector<CDataCell*>& cells)
{
    std::unordered_set<const I_DB_TreeItem*> listed(cells.begin(), cells.end());
    for (I_DB_TreeItem* item : selected) {
        PreOrder(item, [&](I_DB_TreeItem* current) {
            if (current->GetItemClass() == kItemClassCell) {
                // A cell selected together with its branch is met twice but added once, at its
                // first place.
                if (listed.insert(current).second)
                    cells.push_back(static_cast<CDataCell*>(current));
                return false;
            }
            // Items that are neither cell nor branch are passed over with everything below them.
            return current->GetItemClass() == kItemClassBranch;
        });
    }
}

void CollectSubtrees(const std::vector<I_DB_TreeItem*>& selected, std::vector<I_DB_TreeItem*>& items)
{
    // Branches the caller passes in are not entered again, so their subtrees must already be in
    // items.
    std::unordered_set<const I_DB_TreeItem*> listed(items.begin(), items.end());
    for (I_DB_TreeItem* item : selected) {
        PreOrder(item, [&](I_DB_TreeItem* current) {
            const int itemClass = current->GetItemClass();
            if (itemClass != kItemClassBranch && itemClass != kItemClassCell)
                return false;
            // A branch listed already (selected together with an ancestor) has
            // its subtree listed as well.
            if (!listed.insert(current).second)
                return false;
            items.push_back(current);
            return itemClass == kItemClassBranch;
        });
    }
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
        // The first match in subtree order wins; the starting cell itself never counts.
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
        // For a first child index - 1 is -1, so there is no earlier sibling to start from.
        I_DB_TreeItem* found = I_DB_TreeItem::FindPrevious(parent, index - 1, kItemClassBranch, kBranchMeasPoint1D,
                                                           kBranchMeasPoint3D);
        // The type is checked again before the downcast; anything but a point branch ends the
        // search.
        return IsPointBranch(found) ? static_cast<CBranch*>(found) : nullptr;
    };
    std::vector<I_DB_TreeItem*> subtree;
    CBranch* point = previousPoint(cell);
    for (int n = 0; point && n < kMaxPoints; ++n) {
        subtree.clear();
        point->CollectSubtree(subtree);
        // Read backwards so that the nearest earlier cell wins: if a point holds matches a and
        // then b, b is returned.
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
