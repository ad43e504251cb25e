#pragma once

#include <QWidget>

class I_Db;

// The routes pane of a database window, which the main frame puts in place
// of the graph pane while the route tab is shown. window: the database
// window that holds it (not owned).
class CRouteWnd : public QWidget
{
    Q_OBJECT
public:
    CRouteWnd(I_Db* db, QWidget* window, QWidget* parent = nullptr);

    I_Db* GetDb() const { return m_db; }
    QWidget* GetDbWindow() const { return m_window; }

private:
    I_Db* m_db = nullptr;
    QWidget* m_window = nullptr;
};
