#pragma once

#include "app/ChildFrame.h"

class CDBTree;
class CGraphPane;
class I_Db;
class QSplitter;
class QStackedWidget;

// The window of one open database: the plant tree on the left, the graph pane
// (or, while the route tab is shown, the route pane) on the right. This is
// the window's first form; its commands, the data list and the online window
// come with its own part. Closing it closes the database (the registry keeps
// the object).
class CDBChild : public CChildFrame
{
    Q_OBJECT
public:
    explicit CDBChild(I_Db* db, QWidget* parent = nullptr);
    ~CDBChild() override;

    int GetWindowKind() const override { return MdiKindDatabase; }
    I_Db* GetDb() const { return m_db; }
    CDBTree* GetTree() const { return m_tree; }
    CGraphPane* GetGraphPane() const { return m_graphPane; }

    // Swaps the right pane: the route pane in place of the graph pane, or back.
    void ShowRouteWindow(bool show);
    bool IsRouteWindowShown() const;

private:
    I_Db* m_db = nullptr;
    QSplitter* m_split = nullptr;
    CDBTree* m_tree = nullptr;
    QStackedWidget* m_right = nullptr;
    CGraphPane* m_graphPane = nullptr;
    QWidget* m_routePane = nullptr;
};
