#pragma once

#include <QString>

#include <vector>

class CDataCell;
class I_DB_TreeItem;
class IGraphWnd;
struct UnitDesc;
struct GraphRibbonEntry;
namespace FastView {
struct NoteRow;
}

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

    // Graph pages of the selection (the tab strip of the graph pane). The
    // tree decides which cells go where; the window makes pages and windows.
    // A host without a strip answers false and does nothing.
    virtual bool HasGraphTabs() const { return false; }
    // The strip stops (false) or resumes repainting.
    virtual void SetGraphTabsRedraw(bool) {}
    // Every window of every generated page destroyed, last page first, and
    // those of the fast-view page.
    virtual void ClearGeneratedPages() {}
    // The index of the "+" tab, -1 without one.
    virtual int GetNewPageTabIndex() const { return -1; }
    // The page of exactly this name; when there is none a generated page of
    // the name is made at position, which then advances by one.
    virtual void EnsureGeneratedPage(const QString&, int&) {}
    // One graph window for the cells on the page of that name filling its
    // client area (a single cell: that cell's window); null when none is made.
    virtual IGraphWnd* AddGraphToPage(const QString&, const std::vector<CDataCell*>&) { return nullptr; }
    // The windows load their data and draw.
    virtual void ReloadGraphWindows(const std::vector<IGraphWnd*>&) {}
    virtual void TileGraphPage(const QString&) {}
    // The end of an item summary: generated pages without windows closed; the
    // first generated page activated unless a generated page is active; every
    // tab's alarm icon; the first tab when none is active; the strip repainted;
    // the active page's graphs reloaded with a full rescale.
    virtual void FinishGeneratedPages() {}
    // An information box.
    virtual void ShowInformation(const QString&, const QString&) {}

    // The fast-view page "Preview": made (and activated) when missing.
    virtual bool HasFastviewPage() const { return false; }
    virtual void EnsureFastviewPage() {}
    virtual bool IsFastviewPageActive() const { return false; }
    // The main frame shows its "Route" ribbon category.
    virtual bool IsRouteCategoryActive() const { return false; }
    virtual void ClearFastviewPage() {}
    // One window per cell laid out over the fast-view page, loaded and drawn;
    // with "AlignTime" the page's times follow its active window; the page's
    // alarm icon.
    virtual void ShowFastviewCells(const std::vector<CDataCell*>&) {}
    virtual void ActivateFastviewPage() {}
    // Closes the fast-view page; the first tab becomes active when it was the
    // active one, else the active page stays.
    virtual void CloseFastviewPage() {}
    // The main frame's automatic refresh: stopped (true when it ran) and
    // started again, around the record loading of the fast view.
    virtual bool StopAutoRefresh() { return false; }
    virtual void RestartAutoRefresh() {}

    // The notes page (setting "NotesTab").
    virtual bool HasNotesPage() const { return false; }
    virtual void FillNotesPage(const std::vector<FastView::NoteRow>&) {}
    // Template pages rebuilt for a new selection.
    virtual void RefreshTemplatePages() {}
    // The active graph window of the active page, or null.
    virtual IGraphWnd* GetActiveGraphWindow() const { return nullptr; }
    // The ribbon's "Graph Type" and cursor "Type" drop-downs replaced
    // (entries {text, command id, image}).
    virtual void SetGraphRibbonMenus(const std::vector<GraphRibbonEntry>&, const std::vector<GraphRibbonEntry>&) {}

    // Tree commands the window carries out (Add Branch, the add-cell kinds, Copy,
    // Cut, Paste, Use Globals as Default, and menu commands the tree does not
    // handle itself); false when it does not.
    virtual bool OnTreeHostCommand(int) { return false; }
    // New cells of the reading template at that list index under every selected
    // branch, then their dialog.
    virtual void AddCellsFromTemplate(int) {}
    // The data-cell dialog for these cells; true on OK.
    virtual bool EditCells(const std::vector<CDataCell*>&) { return false; }
    // Every graph of every page reads its data again; the data list follows.
    virtual void ReloadAllGraphs() {}
    // Before a cell is deleted: every page closes the windows showing it.
    virtual void CloseCellWindows(CDataCell*) {}
    // Before an item is deleted: the route list drops the entries showing it.
    virtual void RemoveRouteCellItems(I_DB_TreeItem*) {}
    // One graph window for the cells over the whole active graph page, else
    // over the fast-view page (emptied first), its loading restarted; false
    // when there is neither.
    virtual bool AddMultiGraph(const std::vector<CDataCell*>&) { return false; }
    // The export dialog of a static cell's values in the display unit.
    virtual void ExportStaticCell(CDataCell*, const UnitDesc&) {}
    // The collection service of the database runs.
    virtual bool IsCollectionServiceRunning() { return false; }
    // "#Assign online unit": the window's own command.
    virtual void AssignOnlineUnit() {}
};
