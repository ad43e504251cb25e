/*
 * Turns a tree selection into the cell list of the preview page and the rows of the notes page.
 * Both note functions walk the tree into lists of branches and pass them one by one to a
 * NoteCollector, which reads each branch through the caller's function and gathers the rows. They
 * differ in the branches they visit and in whether repeated notes are dropped. Nothing is kept
 * between calls, so the result depends on the selection, the tree and the reader alone.
 */
#include "tree/FastView.h"

#include "model/Branch.h"
#include "model/DataCell.h"

#include <set>
#include <unordered_set>
#include <utility>

namespace FastView {

namespace {

bool IsMeasPoint(const I_DB_TreeItem* item)
{
    // The class test must come first, since the static cast is valid for branches only.
    return item->GetItemClass() == kItemClassBranch && static_cast<const CBranch*>(item)->IsMeasPoint();
}

// The branches of a subtree in pre-order, the item first.
void CollectBranches(CBranch* branch, std::vector<CBranch*>& out)
{
    std::vector<CBranch*> stack{branch};
    while (!stack.empty()) {
        CBranch* current = stack.back();
        stack.pop_back();
        out.push_back(current);
        const auto& children = current->GetChildren();
        // Children are pushed in reverse because the stack returns the last one first: for
        // children B and C, C goes in before B, so B and its whole subtree come out ahead of C.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if ((*it)->GetItemClass() == kItemClassBranch)
                stack.push_back(static_cast<CBranch*>(*it));
        }
    }
}

// The ancestors of an item from the root down to its parent.
std::vector<CBranch*> Ancestors(const I_DB_TreeItem* item)
{
    std::vector<CBranch*> chain;
    for (I_DB_TreeItem* parent = item->GetParent(); parent; parent = parent->GetParent()) {
        if (parent->GetItemClass() == kItemClassBranch)
            chain.push_back(static_cast<CBranch*>(parent));
    }
    // The climb collects the parent first; reading the chain backwards puts the root first. The
    // item itself is not included.
    return {chain.rbegin(), chain.rend()};
}

// Appends the notes of the branches, optionally skipping notes already there.
class NoteCollector
{
public:
    NoteCollector(const ReadNotesFn& read, bool skipDuplicates) : m_read(read), m_skipDuplicates(skipDuplicates) {}

    void Add(CBranch* branch)
    {
        std::vector<NoteRec> notes;
        if (m_read)
            m_read(branch, notes);
        for (NoteRec& note : notes) {
            // A branch reached twice is read again, but its notes are already in the set and add
            // no rows. This happens for the shared ancestors of two selected siblings.
            if (m_skipDuplicates && !m_seen.insert({note.ID, note.OwnerId}).second)
                continue;
            rows.push_back({std::move(note), branch});
        }
    }

    std::vector<NoteRow> rows;

private:
    // Held by reference, so the reader must outlive the collector.
    const ReadNotesFn& m_read;
    bool m_skipDuplicates;
    std::set<std::pair<int, int>> m_seen;
};

} // namespace

std::vector<CDataCell*> CollectCells(const std::vector<I_DB_TreeItem*>& selected)
{
    std::vector<CDataCell*> cells;
    std::unordered_set<const CDataCell*> taken;
    auto take = [&](CDataCell* cell) {
        // The limit is tested per cell because one measuring point can cross it: with 18 cells
        // taken, a point with 5 new visible cells adds 2.
        if (cell->IsVisible() && int(cells.size()) < kMaxCells && taken.insert(cell).second)
            cells.push_back(cell);
    };
    for (I_DB_TreeItem* item : selected) {
        if (int(cells.size()) >= kMaxCells)
            break;
        if (!item)
            continue;
        if (item->GetItemClass() == kItemClassCell) {
            take(static_cast<CDataCell*>(item));
        } else if (IsMeasPoint(item)) {
            std::vector<CDataCell*> below;
            item->CollectCells(below);
            for (CDataCell* cell : below)
                take(cell);
        }
    }
    return cells;
}

std::vector<NoteRow> CollectSelectionNotes(const std::vector<I_DB_TreeItem*>& selected, const ReadNotesFn& read)
{
    NoteCollector notes(read, true);
    for (I_DB_TreeItem* item : selected) {
        if (!item)
            continue;
        if (item->GetItemClass() == kItemClassBranch) {
            for (CBranch* ancestor : Ancestors(item))
                notes.Add(ancestor);
            std::vector<CBranch*> subtree;
            CollectBranches(static_cast<CBranch*>(item), subtree);
            for (CBranch* branch : subtree)
                notes.Add(branch);
        } else if (item->GetItemClass() == kItemClassCell) {
            // A cell whose parent is not a branch has no notes to show and is skipped.
            I_DB_TreeItem* parent = item->GetParent();
            if (!parent || parent->GetItemClass() != kItemClassBranch)
                continue;
            for (CBranch* ancestor : Ancestors(parent))
                notes.Add(ancestor);
            notes.Add(static_cast<CBranch*>(parent));
        }
    }
    // The rows are a member, not a local variable, so without the move they would be copied.
    return std::move(notes.rows);
}

std::vector<NoteRow> CollectBranchNotes(const std::vector<I_DB_TreeItem*>& selected, const ReadNotesFn& read)
{
    // Without the duplicate check, selecting a branch and its child lists the child's notes twice.
    NoteCollector notes(read, false);
    for (I_DB_TreeItem* item : selected) {
        if (!item || item->GetItemClass() != kItemClassBranch)
            continue;
        std::vector<CBranch*> subtree;
        CollectBranches(static_cast<CBranch*>(item), subtree);
        for (CBranch* branch : subtree)
            notes.Add(branch);
    }
    return std::move(notes.rows);
}

} // namespace FastView
