#pragma once

#include "app/controls/MyTree.h"
#include "route_collector_widgets/RouteListRules.h"

#include <QIcon>

#include <memory>

class CRouteWnd;
class I_Db;

// The list of the routes pane: the lines of CRouteListRules as rows of the
// tree list, the route boxes and dialogs, drops of plant-tree items of its own
// database and drags of a route out of it. User-interface thread.
class CRouteList : public CMyTree, private IRouteListView, private IRouteListPrompts
{
    Q_OBJECT
public:
    CRouteList(I_Db* db, CRouteWnd* owner, QWidget* parent = nullptr);
    ~CRouteList() override;

    CRouteListRules& Rules() { return m_rules; }
    I_Db* GetDb() const { return m_rules.GetDb(); }
    // Tests answer the boxes and the name dialog themselves (null: the real ones).
    void SetPrompts(IRouteListPrompts* prompts);

    // Registers the list for plant-tree drops (once) and fills it.
    void Init();
    std::vector<RouteItem*> SelectedLines() const;
    bool IsEnabled(RouteListCommand command) const;
    bool Run(RouteListCommand command);

    void AddItem(CRoute* route, CDataCell* cell) { m_rules.AddRouteItem(route, cell); }
    // The item's lines go before the plant tree deletes it; once the deletion
    // is over (no box of it open any more) the routes' lines show what the
    // tree holds then, an item the database kept among them.
    void RemoveCellItems(const I_DB_TreeItem* item);

    // IDragTarget
    int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point) override;
    int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) override;

    // CMyTree
    void DeleteSelection() override;
    void AfterLButtonDown(Qt::KeyboardModifiers keys, int x, int y) override;
    void DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const override;
    int GetRowHeight(I_TreeItem* item) const override;
    QBrush GetRowBrush(I_TreeItem* item) const override;
    void BeginDrag() override;

    // The "Route" payload of the line's route; the handle stays registered
    // while routes lives (the drag's length).
    static QByteArray RoutePayloadFor(std::vector<CRoute*>& routes, std::uint32_t& handle);

private:
    // IRouteListView
    void ShowLine(RouteItem* line) override;
    void HideLine(RouteItem* line) override;
    void ExpandLine(RouteItem* line) override;
    void SetRedraw(bool on) override;
    void Repaint() override;
    // IRouteListPrompts
    bool AskRouteName(bool newRoute, QString& name) override;
    void Message(const QString& text, const QString& caption, bool warning) override;
    bool AskYesNo(const QString& text, const QString& caption, bool warning) override;

    bool ResolveTreeItems(const QByteArray& bytes, std::vector<I_DB_TreeItem*>& items) const;
    void ShowStoredLinesLater(int delayMs);

    CRouteListRules m_rules;
    CRouteWnd* m_owner; // not owned
    QIcon m_routeIcon;
    RouteItem* m_pressLine = nullptr;
    bool m_dropRegistered = false;
    bool m_linesPending = false;
};
