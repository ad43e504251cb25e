#pragma once

#include <QStringList>

#include <unordered_map>
#include <vector>

class CBranch;
class CDataCell;
class CZR8RouteItem;
class I_DB_TreeItem;
class I_InfoWnd;

// The plant tree view that shows what a store creates; the window glue wraps
// the tree list. User-interface thread.
class IZR8PlantTreeView
{
public:
    virtual ~IZR8PlantTreeView() = default;
    // Shows the row of a new, collapsed item whose parent is expanded.
    virtual void InsertItem(I_DB_TreeItem* item) = 0;
    virtual void Invalidate() = 0;
};

// The values of one measured measurement (a level-3 node) into an existing
// cell, by the store operation of its type; records whose time the cell holds
// already are skipped. The cell's alarm state is evaluated again afterwards,
// also when nothing was stored. False for another node, a type without a store
// operation, a node whose project is not an analyser's, or a failed store.
// Warnings go to messages (may be null); progress may be null.
bool ZR8DropOnCell(CZR8RouteItem* node, CDataCell* cell, I_InfoWnd* progress, double startPercent,
                   double endPercent, QStringList* messages = nullptr);

// Writes analyser nodes into the plant tree below one branch: new branches for
// machines and places, new cells for measurements, each filled from its node.
// One object per store; the messages of the store operations are collected and
// not shown. User-interface thread.
class CZR8TreeStore
{
public:
    // view and progress may be null.
    CZR8TreeStore(CBranch* target, IZR8PlantTreeView* view, I_InfoWnd* progress);

    // The nodes in one transaction of the target's database: a single measuring
    // place dropped on a measuring point fills the point's fitting cells first;
    // otherwise each node not below an earlier one is stored with its subtree.
    // False without nodes or target.
    bool Store(const std::vector<CZR8RouteItem*>& nodes);
    // One node and its subtree, below the item made for its parent node (else
    // the target), progress from start to end. A branch or cell that cannot be
    // made or saved is taken out again, with its subtree.
    void StoreItem(CZR8RouteItem* node, double startPercent, double endPercent);

    // What each stored node became.
    I_DB_TreeItem* ItemOf(const CZR8RouteItem* node) const;
    const QStringList& Messages() const { return m_messages; }

private:
    bool StorePlace(CZR8RouteItem* place);
    I_DB_TreeItem* MakeCell(CZR8RouteItem* node, I_DB_TreeItem* parent, double startPercent, double endPercent);
    I_DB_TreeItem* MakeBranch(CZR8RouteItem* node, I_DB_TreeItem* parent);
    void Show(I_DB_TreeItem* item);

    CBranch* m_target;            // not owned
    IZR8PlantTreeView* m_view;    // not owned
    I_InfoWnd* m_progress;        // not owned
    std::unordered_map<const CZR8RouteItem*, I_DB_TreeItem*> m_items;
    QStringList m_messages;
};
