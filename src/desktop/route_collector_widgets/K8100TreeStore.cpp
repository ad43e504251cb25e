/*
 * Stores collector items under a plant-tree branch, with a small adapter through which the store
 * can show, expand and repaint rows in the tree widget.
 */
#include "route_collector_widgets/K8100TreeStore.h"

#include "app/controls/MyTree.h"
#include "route_collector/K8100ContentStore.h"
#include "model/Branch.h"

namespace {

class CTreeView : public IK8100TreeView
{
public:
    explicit CTreeView(CMyTree* tree) : m_tree(tree) {}
    void ShowNewItem(I_DB_TreeItem* item) override { m_tree->InsertItem(item, false); }
    void ExpandTarget(I_DB_TreeItem* target) override { m_tree->ExpandItem(target, true); }
    void Repaint() override { m_tree->viewport()->update(); }

private:
    CMyTree* m_tree;
};

} // namespace

int StoreK8100ItemsInTree(CInstrumentProject*, const std::vector<I_TreeItem*>& items, QObject* plantTree,
                          CBranch* branch)
{
    auto* tree = qobject_cast<CMyTree*>(plantTree);
    // Any other object, or null, still gets the items stored; only the display calls drop out.
    if (!tree)
        return K8100StoreItems(items, branch, nullptr);
    // The adapter lives on the stack, for this one call.
    CTreeView view(tree);
    return K8100StoreItems(items, branch, &view);
}
