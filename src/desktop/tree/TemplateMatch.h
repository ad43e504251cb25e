#pragma once

#include <vector>

class CDataCell;
class GraphParams;
class I_DB_TreeItem;

// Which selected cell a window of a template page shows: the page's saved
// graph parameters describe each of their cells by kind, name and
// measurement parameters, and the tree's selection is searched for one that
// fits. Free of widgets; the tree and its tests call it.
namespace TemplateMatch {

// The cells a template entry may take, for the selected rows in row order:
// every selected cell and every cell below every selected measuring point;
// machines and folders give none. No cell twice.
std::vector<CDataCell*> Candidates(const std::vector<I_DB_TreeItem*>& selected);

// Whether cell fits entry index of params: the kind must equal dataType and
// the entry exist; then either the entry's cell name and the unit quantity
// match, or the kind's parameters do (a template value that is the no-value
// marker, or 0 for detect, is not compared). A parameter the cell's kind
// lacks fits only a template value of 0, which is what a window of such a
// cell stores for it.
bool CellMatchesTemplate(const GraphParams& params, int index, const CDataCell* cell);

// The first candidate that fits, or null.
CDataCell* FindMatchingCell(const std::vector<CDataCell*>& candidates, const GraphParams& params, int index);

} // namespace TemplateMatch
