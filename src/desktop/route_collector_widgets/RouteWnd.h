#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class CDataCell;
class CRoute;
class CRouteList;
class I_Db;
class I_DB_TreeItem;

// The header strip of the routes pane: an icon and the pane's title.
class CRouteInfoWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CRouteInfoWnd(QWidget* parent = nullptr);
    const QString& GetText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QIcon m_icon;
};

// The routes pane of a database window, which the main frame puts in place
// of the graph pane while the route tab is shown: the header strip over the
// list of the database's stored routes. window: the database window that
// holds it (not owned).
class CRouteWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 80;

    CRouteWnd(I_Db* db, QWidget* window, QWidget* parent = nullptr);

    I_Db* GetDb() const { return m_db; }
    QWidget* GetDbWindow() const { return m_window; }
    CRouteInfoWnd* GetInfo() const { return m_info; }
    CRouteList* GetList() const { return m_list; }

    // A new cell that joined the route: its line under the route.
    void AddRouteItem(CRoute* route, CDataCell* cell);
    // Before a plant-tree item is deleted: the lines that show it go.
    void RemoveCellItems(const I_DB_TreeItem* item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    I_Db* m_db = nullptr;
    QWidget* m_window = nullptr;
    CRouteInfoWnd* m_info = nullptr;
    CRouteList* m_list = nullptr;
};
