#pragma once

#include <vector>

class CDataCell;
class I_DB_TreeItem;

// What the commands of the plant tree work on, from the selected rows in row
// order. Both keep that order and never list an item twice; a hash set of what
// is listed already keeps them linear in the items collected, so selecting the
// root of a very large tree costs one walk of it.
namespace TreeSelection {

// Each selected cell, and every cell below each selected branch (pre-order).
// Cells already in cells are not added again.
void CollectDataCells(const std::vector<I_DB_TreeItem*>& selected, std::vector<CDataCell*>& cells);

// Each selected cell; each selected branch with every branch and cell of its
// subtree (pre-order). Items already in items are not added again.
void CollectSubtrees(const std::vector<I_DB_TreeItem*>& selected, std::vector<I_DB_TreeItem*>& items);

// The first cell of the same kind and unit as cell in the measuring points
// after (before) the cell's own, in tree order; null at the end (start) of
// the tree or for a null cell.
CDataCell* FindNextMatchingCell(CDataCell* cell);
CDataCell* FindPrevMatchingCell(CDataCell* cell);

} // namespace TreeSelection
