#pragma once

#include "app/controls/MyTree.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8RouteDropSource.h"
#include "analyser/ZR8RouteTreeView.h"

#include <vector>

class CInstrumentProject;
class CZR8RouteItem;

// The content pane of an analyser project: its item tree, each measured
// measurement followed by its result. The rules of a row are those of
// ZR8RouteRows, the stores into the plant tree those of CZR8TreeStore. Its
// "ZR8Tree" drags let the plant tree store the selection; plant-tree items
// dropped on a route's pane join the route, and the Delete key takes nodes off
// it. The project owns the window. User-interface thread.
class CZR8ProRouteTreeWnd : public CMyTree,
                            public IZR8RouteTreeView,
                            public IZR8RouteDropSource,
                            public CZR8InstrumentRoute::INodeView
{
    Q_OBJECT
public:
    CZR8ProRouteTreeWnd(CInstrumentProject* project, QWidget* parent);

    CInstrumentProject* GetProject() const { return m_project; }
    // The selected nodes in row order.
    std::vector<CZR8RouteItem*> SelectedNodes() const;

    // IZR8RouteTreeView
    void ShowItem(I_TreeItem* item, bool keepExpanded) override;
    void ShowItemTree(I_TreeItem* item) override;
    // CZR8InstrumentRoute::INodeView: a node the route building made.
    void ShowNode(CZR8RouteItem* node) override;

    // IZR8RouteDropSource: exactly one selected measurement that fits the cell.
    bool CanDropOnCell(QObject* plantTree, CDataCell* cell) override;
    // The single selected measurement into the cell.
    bool DropOnCell(CDataCell* cell, I_InfoWnd* progress, double fromPercent, double toPercent) override;
    // The selected nodes (all: every row's node) below branch, the new items
    // shown in plantTree (a tree list; may be null). 1 when stored.
    int StoreIntoTree(QObject* plantTree, CBranch* branch, bool all) override;

    // Takes the selected nodes (each with its subtree) off a route; nothing
    // for other projects.
    void DeleteSelectedItems();

    // Plant-tree items ("TreeLB") holding a data cell are taken by a route only.
    int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point) override;
    int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) override;

    void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const override;
    // The data-cell font's height for measurements, the tree font's otherwise.
    int GetRowHeight(I_TreeItem* item) const override;
    void DeleteSelection() override { DeleteSelectedItems(); }
    // A "ZR8Tree" drag of the selection, offering copy, move and link.
    void BeginDrag() override;

private:
    CInstrumentRoute* Route() const;

    CInstrumentProject* m_project; // not owned
};

// Makes the analyser projects create this window as their content (the program
// calls it once at start).
void RegisterZR8RouteTreeWindow();
