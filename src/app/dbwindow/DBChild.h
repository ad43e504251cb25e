#pragma once

#include "app/DbWindow.h"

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
class CDBChild : public IDbWindow
{
    Q_OBJECT
public:
    explicit CDBChild(I_Db* db, QWidget* parent = nullptr);
    ~CDBChild() override;

    I_Db* GetDb() const override { return m_db; }
    CDBTree* GetTree() const { return m_tree; }
    CGraphPane* GetGraphPane() const { return m_graphPane; }

    void ShowRouteWindow(bool show) override;
    bool IsRouteWindowShown() const override;
    void OnOpened() override;
    void RefreshOnlineData() override;

private:
    I_Db* m_db = nullptr;
    QSplitter* m_split = nullptr;
    CDBTree* m_tree = nullptr;
    QStackedWidget* m_right = nullptr;
    CGraphPane* m_graphPane = nullptr;
    QWidget* m_routePane = nullptr;
};

// Lets the main frame make database windows of this class.
void RegisterDbWindow();
