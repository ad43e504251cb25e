#pragma once

#include <QWidget>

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
    // Asks every graph of every page to take in newly stored data; true when
    // one did. Without pages nothing is shown, so nothing changes.
    bool RefreshOnlineGraphs();

private:
    I_Db* m_db = nullptr;
    CGraphTabCtrl* m_tabs = nullptr;
};
