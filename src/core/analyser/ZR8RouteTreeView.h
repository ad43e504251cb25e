#pragma once

#include <functional>

class QObject;
class I_TreeItem;
class CInstrumentProject;

// The content window of an analyser project (its route tree window) is a widget;
// the core creates it through the factory the program registers and fills it
// through this view. Without a factory a project has no window and shows nothing.
// User-interface thread.
class IZR8RouteTreeView
{
public:
    virtual ~IZR8RouteTreeView() = default;
    // Shows the item's row (keepExpanded: its shown children stay).
    virtual void ShowItem(I_TreeItem* item, bool keepExpanded) = 0;
    // Shows the item and, where expanded, its subtree.
    virtual void ShowItemTree(I_TreeItem* item) = 0;
};

// Creates the window for project as a child of parent and gives its view.
using ZR8RouteTreeWndFactory =
    std::function<QObject*(CInstrumentProject* project, QObject* parent, IZR8RouteTreeView*& view)>;
void RegisterZR8RouteTreeWnd(ZR8RouteTreeWndFactory factory);
// The registered factory's window, or null (view null) without one.
QObject* CreateZR8RouteTreeWnd(CInstrumentProject* project, QObject* parent, IZR8RouteTreeView*& view);
