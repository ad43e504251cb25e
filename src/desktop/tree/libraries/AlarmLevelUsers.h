#pragma once

#include <QString>

#include <vector>

class CDataCell;
class I_Db;
class I_DB_TreeItem;
class I_TreeItem;
struct SeverityRec;

// Who refers to a severity level. Limit packs name levels by ID, so these
// walk the packs of the cells, ignored packs included.

// Whether a pack of a cell in item's subtree names level. Every such pack is
// listed in text (may be null), once per pack: the cell's full path, a line
// feed, "Limits Pack - \"<name>\"" and two line feeds.
bool FindAlarmLevelUsers(I_DB_TreeItem* item, const SeverityRec* level, QString* text);

// The ID of the level of levels (ordered by Severity) that stands for rank
// severity: below the first the first, above the last the last, a gap the
// first; -1 for no list, an empty list or a rank of 0 or less.
int FindAlarmIdByLevel(const std::vector<SeverityRec>* levels, int severity);

// Whether any of items, or a cell below one of them, has a limit pack.
bool AnyItemHasLimitPacks(const std::vector<I_TreeItem*>* items);

// The levels of before whose rank differs in after (matched by ID).
std::vector<int> FindRankChangedIds(const std::vector<SeverityRec>& before, const std::vector<SeverityRec>& after);

// The cells to evaluate again after the ranks of changedIds changed: first
// the cells named by the old limit groups (limitGroupCellIds, in that order,
// those found in the tree), then every cell of root's subtree with a pack
// (ignored ones too) naming a changed level; each cell once.
std::vector<CDataCell*> CollectCellsForRankChange(I_DB_TreeItem* root, const std::vector<int>& changedIds,
                                                  const std::vector<int>& limitGroupCellIds);
