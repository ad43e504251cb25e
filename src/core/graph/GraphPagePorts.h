#pragma once

class IGraphWnd;
class QWidget;

// What a graph window asks of the page it lies on. The window finds it among
// its ancestor widgets; the page side implements it (the graph windows build
// below the pages and never include them). A window without one does
// nothing that needs a page. User-interface thread only.
class IGraphPage
{
public:
    virtual ~IGraphPage() = default;

    // SetTime on every graph window of the page but the sender; false without
    // a sender.
    virtual bool BroadcastTime(double time, IGraphWnd* sender) = 0;
    // ReceiveCursor (x, sender) on every graph window of the page but the
    // sender; false without a sender.
    virtual bool BroadcastCursor(double x, IGraphWnd* sender) = 0;
    // The focus to the window after this one in the page's list, wrapping to
    // the first (to the first when the window is not in the list).
    virtual void FocusNextWindow(IGraphWnd* window) = 0;
    // The window leaves the page's list (nothing when it is not there).
    virtual void RemoveWindow(IGraphWnd* window) = 0;
    // The page's stacking moves: 0 to the end of the list (top of the stack),
    // 1 to the front, 2 one place earlier, 3 one place later (appended when
    // last or next to last). The page restacks afterwards, also when the
    // window is not in its list.
    virtual void ChangeZOrder(IGraphWnd* window, int mode) = 0;
    // Every window of the list raised in list order (the last ends on top).
    virtual void BringItemsToTop() = 0;
    // Keeps the window's place as fractions of the page.
    virtual void StoreRelativeRect(IGraphWnd* window) = 0;
    // The page's worst alarm colour recomputed and its tab icon redrawn.
    virtual void UpdateAlarmIcon() = 0;
    // The widget the page places for the window (the window or its holder);
    // moves, sizes and stacking apply to it.
    virtual QWidget* GetPlacedWidget(IGraphWnd* window) = 0;
};

// What a graph window asks of the database document that holds its page: the
// data list, the plant tree and the ribbon. Found among the window's
// ancestors, implemented by the database window. User-interface thread only.
class IGraphDocument
{
public:
    virtual ~IGraphDocument() = default;

    // The data list bound to the window and showing its current cell.
    virtual void ShowGraphInDataList(IGraphWnd* window) = 0;
    // The graph the data list is bound to, or null.
    virtual IGraphWnd* GetDataListGraph() = 0;
    // Clears the list's binding and shows no cell.
    virtual void UnbindDataList() = 0;
    // The data-list row of that record time selected.
    virtual void SelectDataListRow(double time) = 0;
    // Reloads the data list from its bound graph or cell.
    virtual void RefreshDataList() = 0;
    virtual void FocusPlantTree() = 0;
    // The ribbon's graph-dependent items refreshed (a graph got the focus).
    virtual void RefreshGraphRibbonItems() = 0;
    // The ribbon's "Graph" category activated unless "Graph" or "Route" is
    // the active one.
    virtual void ActivateGraphRibbonCategory() = 0;
    // Every tab's alarm icon recomputed and redrawn.
    virtual void UpdateAlarmIcons() = 0;
    // Alarm states re-aggregated from the tree root and the tree repainted.
    virtual void RecalcTreeSeverity() = 0;
};
