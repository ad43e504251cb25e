#pragma once

#include <QString>

#include <cstdint>

#include <memory>
#include <vector>

class CDataCell;
class CRoute;
class I_Db;
class I_DB_TreeItem;
class RouteItem;

// What the routes pane's rules ask of its window: the rows of lines, and the
// boxes and the name dialog. Tests replace both. User-interface thread.
class IRouteListView
{
public:
    virtual ~IRouteListView() = default;
    // A route line as a collapsed top-level row, any other line under its
    // parent line (shown only where that is shown and expanded).
    virtual void ShowLine(RouteItem* line) = 0;
    // The line's row and its descendants' rows out of the display.
    virtual void HideLine(RouteItem* line) = 0;
    // The shown line's children rows shown under it.
    virtual void ExpandLine(RouteItem* line) {}
    virtual void SetRedraw(bool on) {}
    virtual void Repaint() {}
};

class IRouteListPrompts
{
public:
    virtual ~IRouteListPrompts() = default;
    // The route name dialog (new-route or rename texts) opened with name; false
    // on Cancel, else name is what the user entered.
    virtual bool AskRouteName(bool newRoute, QString& name) = 0;
    // A box with OK; warning: the warning icon, else the information icon.
    virtual void Message(const QString& text, const QString& caption, bool warning) = 0;
    // A Yes/No box with the warning icon (warning) or the question icon.
    virtual bool AskYesNo(const QString& text, const QString& caption, bool warning) = 0;
};

// The commands of the pane, for the window's enable test.
enum class RouteListCommand { New, Delete, DeleteItems, Rename };

// The rules of the routes pane without a window: its lines (one line per route,
// under it the plant-tree branches down to the route's cells), what the
// commands and the drops of plant-tree items do to them and to the routes.
// The lines are owned here; routes belong to the database, cells to its tree.
class CRouteListRules
{
public:
    CRouteListRules(I_Db* db, IRouteListView* view, IRouteListPrompts* prompts);
    ~CRouteListRules();
    CRouteListRules(const CRouteListRules&) = delete;
    CRouteListRules& operator=(const CRouteListRules&) = delete;

    I_Db* GetDb() const { return m_db; }
    void SetPrompts(IRouteListPrompts* prompts) { m_prompts = prompts; }
    const std::vector<std::unique_ptr<RouteItem>>& Lines() const { return m_lines; }

    // Every route of the database in list order, each with its cells in route
    // order. Existing lines go first.
    void Fill();
    // Takes the line over. A line without object (or with the plant root)
    // becomes a route line; a line whose route and object have a line already
    // is dropped; otherwise the lines of the object's plant parents down from
    // the route line are made as needed and a cell joins its route. False when
    // nothing was added (also for a cell that a full route cannot take).
    bool AddItem(std::unique_ptr<RouteItem> line);
    // A cell line under the route, as the database window asks for a new cell.
    bool AddRouteItem(CRoute* route, CDataCell* cell);
    // Every line of the item (an item about to be deleted from the plant tree)
    // goes at once, the item may be freed; the routes are left as they are,
    // and their lines wait to be made again by ShowStoredLines.
    void RemoveCellItems(const I_DB_TreeItem* item);
    // The lines under the routes RemoveCellItems took lines of, made again from
    // the routes' cells as the plant tree holds them now: an item whose
    // deletion the database refused is back in its routes. Called once the
    // deletion is over. False when no route was waiting.
    bool ShowStoredLines();

    RouteItem* FindLine(const CRoute* route, const I_DB_TreeItem* object) const;
    RouteItem* RouteLine(const CRoute* route) const;
    bool Contains(const RouteItem* line) const;

    static bool IsEnabled(RouteListCommand command, const std::vector<RouteItem*>& selected);
    // Any route line selected: the routes go, else the selected lines.
    bool DeleteKey(const std::vector<RouteItem*>& selected);

    bool NewRoute();
    bool RenameSelected(const std::vector<RouteItem*>& selected);
    bool DeleteSelected(const std::vector<RouteItem*>& selected);
    bool DeleteSelectedItems(const std::vector<RouteItem*>& selected);

    // Effect of plant-tree items over the pane: 0 refused (no items, or items of
    // another database), 1 copy over a line, 4 link over empty space.
    int DropEffect(const std::vector<I_DB_TreeItem*>& items, const RouteItem* overLine) const;
    // The drop: onto a line the cells join that line's route, onto empty space
    // (overLine null) a new route is made of them. True when a route changed.
    bool Drop(const std::vector<I_DB_TreeItem*>& items, RouteItem* overLine);

private:
    // A route's stored name and cells, before a command changed them.
    struct RouteState
    {
        explicit RouteState(CRoute* changed);
        CRoute* route;
        QString name;
        std::vector<int32_t> cells;
    };
    // Stores the changed routes in order. The first the database refuses and
    // those after it get back what they held (their lines made again), and
    // the user reads how far it got: the database's own box names why, a
    // box here only when it said nothing or some routes were stored. False
    // when any was not stored.
    bool StoreRoutes(const std::vector<RouteState>& before);
    void Restore(const RouteState& state);
    // The lines under the route's line made again from its cells; a line of
    // an object whose line was open before is opened again.
    void RemakeLines(CRoute* route);
    void NoteOpenLines(const RouteItem* line);
    // A name the database has no route of, asked until then; false on Cancel.
    bool AskFreeName(bool newRoute, QString& name);
    CRoute* CreateRoute(const QString& name);
    bool AddCells(CRoute* route, const std::vector<CDataCell*>& cells);
    // Children first, last child first; fromRoute: cells leave their route.
    void RemoveWithDescendants(RouteItem* line, bool fromRoute);

    I_Db* m_db;                       // not owned
    IRouteListView* m_view;           // not owned
    IRouteListPrompts* m_prompts;     // not owned
    std::vector<std::unique_ptr<RouteItem>> m_lines;
    std::vector<CRoute*> m_waiting; // routes whose lines RemoveCellItems took
    // Route and object of the open lines RemoveCellItems took; the objects are
    // only compared, never used: they may be freed.
    std::vector<std::pair<const CRoute*, const I_DB_TreeItem*>> m_openLines;
};
