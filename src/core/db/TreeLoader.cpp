#include "db/TreeLoader.h"

#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "platform/InfoWnd.h"

#include <algorithm>
#include <vector>

namespace {

// Puts the tree's branches into map and sets every level from the root down
// (a branch may have been linked before its own parent was).
void IndexTree(CBranch* root, TreeIdMap& map)
{
    map.clear();
    root->Level = 0;
    std::vector<I_DB_TreeItem*> pending{root};
    while (!pending.empty()) {
        I_DB_TreeItem* item = pending.back();
        pending.pop_back();
        map[item->ID] = item;
        for (I_DB_TreeItem* child : item->GetChildren()) {
            child->Level = item->Level + 1;
            if (child->GetItemClass() == kItemClassBranch)
                pending.push_back(child);
        }
    }
}

// The item a cell row names as its parent: the one the previous row named
// (rows come grouped by parent) or else the one in map, kept in remembered;
// null when map has none.
I_DB_TreeItem* ParentOfRow(const CellItemRec& row, const TreeIdMap& map, I_DB_TreeItem*& remembered)
{
    if (remembered && remembered->ID == row.Parent)
        return remembered;
    const auto found = map.find(row.Parent);
    if (found == map.end())
        return nullptr;
    remembered = found->second;
    return remembered;
}

} // namespace

bool BuildBranchTree(I_Db& db, const TreeItemRec* rows, int count, TreeIdMap& map, I_InfoWnd* progress,
                     double from, double to)
{
    if (count <= 0 || !rows) {
        if (db.ErrorSink)
            db.ErrorSink->ShowError(QStringLiteral("Failed to read tree!"));
        return false;
    }
    map.clear();
    auto* root = new CBranch(&db, rows[0]);
    db.TreeRoot.Reset(root);
    map[root->ID] = root;

    std::vector<CBranch*> built(static_cast<size_t>(count), nullptr);
    built[0] = root;
    for (int i = 1; i < count; ++i) {
        built[i] = new CBranch(&db, rows[i]);
        map[built[i]->ID] = built[i];
    }

    const double step = (to - from) / count;
    double position = from;
    for (int i = 1; i < count; ++i) {
        position += step;
        if (progress)
            progress->SetProgress(position);
        const auto parent = map.find(rows[i].Parent);
        if (parent == map.end() || map.find(rows[i].ID) == map.end())
            continue;
        CBranch* branch = built[i];
        // A parent that is the branch itself or lies below it would close a
        // cycle, and the whole loop would be cut off from the root anyway.
        if (parent->second->IsSelfOrDescendantOf(branch))
            continue;
        branch->Parent = parent->second;
        parent->second->AddChild(branch);
    }

    // Branches left without a parent are no part of the tree and nothing else
    // owns them; each goes with the branches linked below it.
    // Found before any is freed: freeing one frees the branches below it.
    std::vector<CBranch*> unlinked;
    for (int i = 1; i < count; ++i) {
        if (!built[i]->Parent)
            unlinked.push_back(built[i]);
    }
    for (CBranch* branch : unlinked)
        delete branch;
    IndexTree(root, map);
    return true;
}

bool AttachCells(I_Db& db, const CellItemRec* rows, int count, TreeIdMap& map, I_InfoWnd* progress,
                 double from, double to)
{
    if (count <= 0 || !rows)
        return true;
    const double step = (to - from) / count;
    double position = from;
    I_DB_TreeItem* remembered = nullptr;
    for (int i = 0; i < count; ++i) {
        const CellItemRec& row = rows[i];
        position += step;
        if (progress)
            progress->SetProgress(position);
        I_DB_TreeItem* parent = ParentOfRow(row, map, remembered);
        if (!parent)
            continue;
        if (row.DataType < DCK_Wideband || row.DataType > DCK_BinInput)
            continue;
        CDataCell* cell = CreateDataCellFromRow(&db, row);
        if (!cell)
            continue;
        cell->Parent = parent;
        parent->AddChild(cell);
    }
    return true;
}

bool LoadCells(I_Db& db, TreeIdMap& map, I_InfoWnd* progress, double from, double to)
{
    struct Built
    {
        std::int32_t parentId;
        std::int32_t sortId;
        std::int32_t id;
        I_DB_TreeItem* parent;
        CDataCell* cell;
    };
    std::vector<Built> built;
    I_DB_TreeItem* remembered = nullptr;
    const double middle = from + (to - from) * 0.9;
    const bool read = db.ReadCellsEach(
        [&](const CellItemRec& row) {
            I_DB_TreeItem* parent = ParentOfRow(row, map, remembered);
            if (!parent)
                return true;
            if (row.DataType < DCK_Wideband || row.DataType > DCK_BinInput)
                return true;
            if (CDataCell* cell = CreateDataCellFromRow(&db, row))
                built.push_back({row.Parent, row.SortId, row.ID, parent, cell});
            return true;
        },
        progress, from, middle);
    if (!read) {
        for (const Built& b : built)
            delete b.cell;
        return false;
    }
    std::sort(built.begin(), built.end(), [](const Built& a, const Built& b) {
        if (a.parentId != b.parentId)
            return a.parentId < b.parentId;
        if (a.sortId != b.sortId)
            return a.sortId < b.sortId;
        return a.id < b.id;
    });
    for (const Built& b : built) {
        b.cell->Parent = b.parent;
        b.parent->AddChild(b.cell);
    }
    if (progress)
        progress->SetProgress(to);
    return true;
}

CBranch* FindBranch(I_Db& db, int id)
{
    CBranch* root = db.TreeRoot.Get();
    if (!root)
        return nullptr;
    if (root->ID == id)
        return root;
    return FindBranchById(root, id);
}

CBranch* FindBranchById(I_DB_TreeItem* item, int id)
{
    if (!item)
        return nullptr;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        if (child->GetItemClass() != kItemClassBranch)
            continue;
        if (child->ID == id)
            return static_cast<CBranch*>(child);
        if (CBranch* found = FindBranchById(child, id))
            return found;
    }
    return nullptr;
}

