#pragma once

#include <vector>

class CBranch;
class I_DB_TreeItem;
class I_TreeItem;

// What storing a collector pane's items under a branch needs of the plant tree
// view that shows the branch. User-interface thread.
class IK8100TreeView
{
public:
    virtual ~IK8100TreeView();
    // A new item under a shown parent: its row, collapsed, when the parent row
    // is expanded (nothing for a hidden item or one shown already).
    virtual void ShowNewItem(I_DB_TreeItem* item) = 0;
    // Expands the target and scrolls its last child into view.
    virtual void ExpandTarget(I_DB_TreeItem* target) = 0;
    virtual void Repaint() = 0;
};

// Stores collector pane items (machines, points, measurements) under target
// in the target's database: a machine becomes a machine branch with one point
// branch per point and one data cell per measurement with values; a point
// becomes a point branch (the target itself when it is one, whose cells that
// match a measurement take its values); a measurement becomes a data cell.
// Runs in one transaction unless the caller holds one; view may be null.
// Returns 0 as the plant tree expects.
int K8100StoreItems(const std::vector<I_TreeItem*>& items, CBranch* target, IK8100TreeView* view);
