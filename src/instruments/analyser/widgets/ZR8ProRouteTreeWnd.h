#pragma once

#include "app/controls/MyTree.h"
#include "instruments/analyser/ZR8RouteTreeView.h"

class CInstrumentProject;

// The content pane of an analyser project: its item tree, each measured
// measurement followed by its result. The rules of a row are those of
// ZR8RouteRows; the project owns the window. User-interface thread.
class CZR8ProRouteTreeWnd : public CMyTree, public IZR8RouteTreeView
{
    Q_OBJECT
public:
    CZR8ProRouteTreeWnd(CInstrumentProject* project, QWidget* parent);

    CInstrumentProject* GetProject() const { return m_project; }

    // IZR8RouteTreeView
    void ShowItem(I_TreeItem* item, bool keepExpanded) override;
    void ShowItemTree(I_TreeItem* item) override;

    void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const override;
    // The data-cell font's height for measurements, the tree font's otherwise.
    int GetRowHeight(I_TreeItem* item) const override;

private:
    CInstrumentProject* m_project; // not owned
};

// Makes the analyser projects create this window as their content (the program
// calls it once at start).
void RegisterZR8RouteTreeWindow();
