#pragma once

#include <QWidget>

class CDataCell;
class CGraphTabCtrl;
class I_Db;
class IGraphWnd;

// The graph pane of a database window: the tab strip of graph pages with the
// page area above it (CGraphTabCtrl).
class CGraphPane : public QWidget
{
    Q_OBJECT
public:
    explicit CGraphPane(I_Db* db, QWidget* parent = nullptr);

    I_Db* GetDb() const { return m_db; }
    CGraphTabCtrl* GetTabCtrl() const { return m_tabs; }
    int GetTabCount() const;
    // Index of the active tab, -1 none.
    int GetActiveTab() const;
    // Indexes outside the strip are ignored.
    void ActivateTab(int index);
    // The active graph window of the active page; null while no graph page
    // holds a window.
    IGraphWnd* GetActiveGraph() const;
    // The keyboard focus to the next window of the active page; false when
    // the page has none.
    bool FocusNextGraphWindow();
    // The worst alarm colour (COLORREF) shown on a graph page; false for a
    // tab that is no graph page, such as "+".
    bool GetTabAlarmColor(int index, int& colour) const;
    // A disc of the colour as the tab's icon; a value above 0xFFFFFF removes it.
    void SetTabAlarmIcon(int index, int colour);
    // Asks every graph of every page to take in newly stored data (each
    // reloads when a cell it shows changed since its load); true when one did.
    bool RefreshOnlineGraphs();

    // For the database window, the main frame and the plant tree: every
    // page's graphs reloaded with a full rescale (all, or those showing the
    // cell), closed when they show the cell (keeping their views), or their
    // views reset to the defaults and reloaded (answers 1).
    void ReloadAllGraphs();
    void ReloadGraphsOfCell(const CDataCell* cell);
    void CloseGraphsOfCell(const CDataCell* cell);
    int ResetAllGraphViews();
    // The graph windows of the active page that show the cell store their
    // view; true at the first that stored it.
    bool StoreGraphViewOfCell(const CDataCell* cell);

private:
    I_Db* m_db = nullptr;
    CGraphTabCtrl* m_tabs = nullptr;
};
