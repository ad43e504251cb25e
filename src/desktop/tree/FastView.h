#pragma once

#include "model/dbinterface/NoteRec.h"

#include <functional>
#include <vector>

class CBranch;
class CDataCell;
class I_DB_TreeItem;

// The fast view's rules, free of widgets: which cells of the tree's
// selection the "Preview" page shows, and the notes the notes page gets.
namespace FastView {

// The page shows at most this many cells.
inline constexpr int kMaxCells = 20;

// The cells for the selected rows in row order: a visible cell itself, a
// measuring point every visible cell of its subtree (pre-order); machines,
// folders and other branches nothing. No cell twice; the first 20 only.
std::vector<CDataCell*> CollectCells(const std::vector<I_DB_TreeItem*>& selected);

// One row of the notes page: a tree note and the branch it belongs to.
struct NoteRow
{
    NoteRec note;
    CBranch* branch = nullptr;
};

// Appends the stored notes of one branch (the database's Tbl_TreeNotes rows).
using ReadNotesFn = std::function<void(CBranch* branch, std::vector<NoteRec>& notes)>;

// The notes for the fast view, for the selected items in row order: a branch
// gives its ancestors' notes (root first), its own, then those of every
// branch below it (pre-order); a cell the notes of its branch's ancestors and
// of its branch. A note already listed for the same branch (note id and tree
// id) is not added again.
std::vector<NoteRow> CollectSelectionNotes(const std::vector<I_DB_TreeItem*>& selected, const ReadNotesFn& read);

// The notes for a refresh of the notes page: every selected branch's own
// notes and those of every branch below it (pre-order), without a duplicate
// check; cells give nothing.
std::vector<NoteRow> CollectBranchNotes(const std::vector<I_DB_TreeItem*>& selected, const ReadNotesFn& read);

} // namespace FastView
