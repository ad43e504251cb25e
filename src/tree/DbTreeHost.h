#pragma once

class CDataCell;

// What the plant tree needs of the database window that holds it. The window
// lives in a library above the tree, so the tree reaches the data list, the
// graph pane and its tab strip only through this interface. All calls come on
// the user-interface thread. A tree without host (tests) simply skips them.
class IDbTreeHost
{
public:
    virtual ~IDbTreeHost() = default;

    // The tree's selection changed (click, keys, Tab, GoToItem): the window
    // brings the data list, the graph pages and the graph ribbon menus into step.
    virtual void OnTreeSelectionChanged() = 0;

    // The tree took the keyboard focus while the setting "AutoSwitchRibbTab" is
    // on: the ribbon shows its "Tree" category unless "Tree" or "Route" is shown.
    virtual void OnTreeFocused() {}

    // Ctrl+1 .. Ctrl+9: activate the graph page with this tab index (0-based);
    // false when there is no such tab.
    virtual bool ActivateGraphPage(int index) = 0;

    // Space: the keyboard focus moves to the next window of the active graph
    // page after the one that has it, or to its first window.
    virtual void FocusNextGraphItem() = 0;

    // Graph page tabs for the alarm icons, in strip order.
    virtual int GetGraphTabCount() const = 0;
    // False when the tab's window is not a graph page (new-page tab and the
    // like); otherwise colour is the COLORREF of the worst alarm level shown on
    // the page, or a value above 0xFFFFFF when there is none.
    virtual bool GetGraphTabAlarmColor(int index, int& colour) const = 0;
    // Draws a disc of the colour as the tab's icon; above 0xFFFFFF removes it.
    virtual void SetGraphTabAlarmIcon(int index, int colour) = 0;

    // A cell's data was re-read from the database: graph windows showing it
    // may reload.
    virtual void OnCellReread(CDataCell* cell) {}
};
