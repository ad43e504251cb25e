#pragma once

#include "model/TreeItem.h"

#include <cstdint>
#include <map>

class CBranch;
class CDataCell;
class I_Db;
class I_InfoWnd;
struct CellItemRec;
struct TreeItemRec;

// Row ID -> branch built from that row (not owned), shared by the two loaders of
// one load. After BuildBranchTree it holds exactly the branches of the new tree.
using TreeIdMap = std::map<int32_t, I_DB_TreeItem*>;

// Builds a branch from every row and links it under its parent; the first row is
// the root and becomes db's TreeRoot. Rows come ordered by ID (ReadBranches).
// A branch whose parent row is missing, or whose parent is itself or one of its
// own descendants, is not linked; such branches (with whatever was linked below
// them) are destroyed before this returns. False only for 0 rows, after the
// message "Failed to read tree!". Progress runs from..to percent, once per row.
bool BuildBranchTree(I_Db& db, const TreeItemRec* rows, int count, TreeIdMap& map, I_InfoWnd* progress,
                     double from, double to);
// Builds the data cells and links each under its branch of map. Cells whose
// branch is missing and cells of an unknown kind are not built; their rows stay.
// Rows come ordered by Parent (ReadCells), so a run of cells of one branch needs
// one lookup. Always true.
bool AttachCells(I_Db& db, const CellItemRec* rows, int count, TreeIdMap& map, I_InfoWnd* progress,
                 double from, double to);

// Reads the cell rows one at a time (I_Db::ReadCellsEach), builds each cell at
// once and then links the cells under their branches of map in the order of
// Parent, SortId, ID, as AttachCells does from the rows of ReadCells: the same
// cells in the same places, without holding every row at once. On a failed read
// no cell is linked and false is returned. Progress runs from..to percent.
bool LoadCells(I_Db& db, TreeIdMap& map, I_InfoWnd* progress, double from, double to);

// The branch of db's loaded tree with that ID (the root included), or null.
CBranch* FindBranch(I_Db& db, int id);
// Depth-first in child order among item's descendants (item itself excluded).
CBranch* FindBranchById(I_DB_TreeItem* item, int id);

