#pragma once

#include "model/TreeItem.h"

#include <vector>

class CDataCell;

namespace TreeRefresh {

// Calls visit for item and then for every item below it, each before its
// children (which are read after visit, so a reload in visit counts), in the
// tree's order.
template <class Visit>
void VisitSubtree(I_DB_TreeItem* item, Visit visit)
{
    std::vector<I_DB_TreeItem*> stack{item};
    while (!stack.empty()) {
        I_DB_TreeItem* current = stack.back();
        stack.pop_back();
        if (!current)
            continue;
        visit(current);
        const auto& children = current->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// Re-reads every branch and cell of item's subtree whose row another
// connection changed: a branch when its stored Modified differs from its own,
// a cell when they differ by more than 1 ms (the cell then drops its cached
// data and the branch states above it are updated). Children are visited
// whether or not their branch changed; a row whose stamp cannot be read counts
// as unchanged. The stamps come from one read per table; a back end without
// that read is asked item by item, with the same result. True when at least
// one item was re-read; the re-read cells are appended to rereadCells.
bool RefreshChangedItems(I_DB_TreeItem* item, std::vector<CDataCell*>* rereadCells = nullptr);

} // namespace TreeRefresh
