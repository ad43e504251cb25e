/*
 * Keeps the lines, the routes' cells and the stored routes in step. Lines enter through AddItem,
 * which builds missing parents, and leave through RemoveWithDescendants, or many at once in Fill
 * and DeleteSelected. Commands that change a route copy its state first, change it and then call
 * StoreRoutes; a refusal goes through Restore and RemakeLines. An item deleted from the plant tree
 * takes two steps: RemoveCellItems drops its lines and notes the routes and open lines, and
 * ShowStoredLines later makes the lines again. The view hides a line before the line is freed.
 */
#include "route_collector_widgets/RouteListRules.h"

#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/StrRoute.h"
#include "app/DbErrorBox.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Route.h"
#include "settings/StrCommon.h"

#include <algorithm>

namespace {

// AddCells passes over a cell whose ToRoute has this value, without a message.
constexpr int kRouteTransferOff = 2;

// Null and repeated routes are left out and the order of first appearance is kept, so several
// selected lines of one route lead to one change and one save.
void AddDistinct(std::vector<CRoute*>& routes, CRoute* route)
{
    if (route && std::find(routes.begin(), routes.end(), route) == routes.end())
        routes.push_back(route);
}

// Said when the database refused a route without a word of its own.
QString RouteNotStoredText(const QString& name)
{
    return QStringLiteral("The route \"%1\" was not stored: the database did not take the change. "
                          "The list shows the route as it is stored.")
        .arg(name);
}

} // namespace

// Copies the name and the cell ids, so it must be made before the command touches the route;
// Restore writes these copies back.
CRouteListRules::RouteState::RouteState(CRoute* changed)
    : route(changed), name(changed->GetName()), cells(changed->CellIds)
{
}

CRouteListRules::CRouteListRules(I_Db* db, IRouteListView* view, IRouteListPrompts* prompts)
    : m_db(db), m_view(view), m_prompts(prompts)
{
}

CRouteListRules::~CRouteListRules() = default;

void CRouteListRules::Fill()
{
    m_view->SetRedraw(false);
    // Hiding a route line takes its descendants' rows along, so the route lines are enough. The
    // lines are freed only afterwards, as the view still works with them here.
    for (const auto& line : m_lines)
        if (line->IsRouteLine())
            m_view->HideLine(line.get());
    m_lines.clear();
    if (m_db) {
        for (const auto& owned : m_db->Routes) {
            CRoute* route = owned.Get();
            if (!route)
                continue;
            AddItem(std::make_unique<RouteItem>(route, nullptr));
            for (CDataCell* cell : route->GetCells())
                AddItem(std::make_unique<RouteItem>(route, cell));
        }
    }
    m_view->SetRedraw(true);
}

// Works upwards by recursion. For a cell C in branch B under the plant root, with no lines yet, C
// asks for B's line and B for the route line; the root, having no parent, becomes that route line,
// then B and C are attached in turn.
bool CRouteListRules::AddItem(std::unique_ptr<RouteItem> owned)
{
    RouteItem* line = owned.get();
    if (!line || !line->Route)
        return false;
    CRoute* route = line->Route;
    if (!line->Object || !line->Object->GetParent()) {
        // One route line per route: the chains below it hang from that one.
        if (RouteLine(route))
            return false;
        line->Object = nullptr;
        line->SetLevel(0);
        m_lines.push_back(std::move(owned));
        m_view->ShowLine(line);
        return true;
    }
    if (FindLine(route, line->Object))
        return false;
    auto* cell = line->IsCellLine() ? static_cast<CDataCell*>(line->Object) : nullptr;
    // A cell the route already holds passes even when the route is full, which Fill and
    // RemakeLines rely on. The test comes before any parent is made, so a refused cell leaves no
    // empty branch lines behind.
    if (cell && !route->ContainsCell(cell) && route->IsFull())
        return false;

    I_DB_TreeItem* plantParent = line->Object->GetParent();
    // An object directly under the plant root hangs from the route line; the root gets no line of
    // its own.
    RouteItem* parentLine = plantParent->GetParent() ? FindLine(route, plantParent) : RouteLine(route);
    if (!parentLine) {
        auto made = std::make_unique<RouteItem>(route, plantParent);
        RouteItem* madeLine = made.get();
        if (!AddItem(std::move(made)))
            return false;
        parentLine = madeLine;
    }
    // The line is linked before it is shown, because the view places its row under the parent
    // line. The parent was stored earlier, so parents stand before their children in m_lines, an
    // order RemakeLines depends on.
    parentLine->AttachChild(line);
    m_lines.push_back(std::move(owned));
    if (cell)
        route->AddCell(cell);
    m_view->ShowLine(line);
    return true;
}

bool CRouteListRules::AddRouteItem(CRoute* route, CDataCell* cell)
{
    return cell && AddItem(std::make_unique<RouteItem>(route, cell));
}

void CRouteListRules::RemoveCellItems(const I_DB_TreeItem* item)
{
    // Route lines have a null Object, so a null item would match them all and remove every route
    // from the pane.
    if (!item)
        return;
    // A deleted branch takes the lines below its own with it; their objects
    // are going too.
    for (;;) {
        // One item can have a line in several routes, so the search starts afresh after each
        // removal, which also invalidates the iterator. A cell in two routes takes two rounds and
        // leaves both routes waiting.
        const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                     [item](const std::unique_ptr<RouteItem>& line) { return line->Object == item; });
        if (it == m_lines.end())
            return;
        RouteItem* line = it->get();
        AddDistinct(m_waiting, line->Route);
        // The open lines are noted while the subtree still exists; false in the removal below
        // leaves the cells in their route.
        NoteOpenLines(line);
        m_view->HideLine(line);
        if (line->ParentLine)
            line->ParentLine->RemoveChild(line);
        RemoveWithDescendants(line, false);
    }
}

bool CRouteListRules::ShowStoredLines()
{
    std::vector<CRoute*> waiting;
    // The waiting list is emptied first, so a removal made during the work is collected for a
    // later call. The pointers taken are only compared until the database's own list yields the
    // same route.
    waiting.swap(m_waiting);
    if (waiting.empty() || !m_db)
        return false;
    m_view->SetRedraw(false);
    // A route deleted meanwhile has gone from the database's list.
    for (const auto& owned : m_db->Routes)
        if (CRoute* route = owned.Get(); route && std::find(waiting.begin(), waiting.end(), route) != waiting.end())
            RemakeLines(route);
    m_view->SetRedraw(true);
    m_view->Repaint();
    return true;
}

// A null object finds the route line, which is how RouteLine uses it.
RouteItem* CRouteListRules::FindLine(const CRoute* route, const I_DB_TreeItem* object) const
{
    for (const auto& line : m_lines)
        if (line->Route == route && line->Object == object)
            return line.get();
    return nullptr;
}

RouteItem* CRouteListRules::RouteLine(const CRoute* route) const { return FindLine(route, nullptr); }

// Compares addresses without reading the line, so it can be asked about a pointer whose line has
// already been freed.
bool CRouteListRules::Contains(const RouteItem* line) const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [line](const std::unique_ptr<RouteItem>& owned) { return owned.get() == line; });
}

// With a route line and a cell line selected together, neither Delete nor DeleteItems is enabled,
// though DeleteKey still acts on such a selection.
bool CRouteListRules::IsEnabled(RouteListCommand command, const std::vector<RouteItem*>& selected)
{
    const auto isRoute = [](const RouteItem* line) { return line && line->IsRouteLine(); };
    switch (command) {
    case RouteListCommand::New: return true;
    case RouteListCommand::Delete:
        return !selected.empty() && std::all_of(selected.begin(), selected.end(), isRoute);
    case RouteListCommand::DeleteItems:
        return !selected.empty() && std::none_of(selected.begin(), selected.end(), isRoute);
    case RouteListCommand::Rename: return selected.size() == 1 && isRoute(selected.front());
    }
    return false;
}

bool CRouteListRules::DeleteKey(const std::vector<RouteItem*>& selected)
{
    const bool anyRoute = std::any_of(selected.begin(), selected.end(),
                                      [](const RouteItem* line) { return line && line->IsRouteLine(); });
    return anyRoute ? DeleteSelected(selected) : DeleteSelectedItems(selected);
}

bool CRouteListRules::AskFreeName(bool newRoute, QString& name)
{
    // The rejected name stays in name, so the dialog opens again with what the user typed. Without
    // a database the first name entered is accepted.
    for (;;) {
        if (!m_prompts->AskRouteName(newRoute, name))
            return false;
        // Exact comparison, and a rename to the route's own name counts too.
        if (!m_db || !m_db->RouteNameExists(name))
            return true;
        m_prompts->Message(g_strRoute.RouteNameExists, g_strCommon.Error, true);
    }
}

CRoute* CRouteListRules::CreateRoute(const QString& name)
{
    // Until SaveRoute succeeds the route belongs to this function, which deletes it on failure;
    // afterwards the database's list holds it.
    CRoute* route = CRoute::CreateNew(name, m_db);
    // The database's list takes the route only once it is stored; one that
    // could not be stored gets no line.
    const int errorsBefore = CountShownDbErrors();
    if (!m_db || !m_db->SaveRoute(route)) {
        // A higher count means that the database has shown its own error, and a second box would
        // only repeat it.
        if (CountShownDbErrors() == errorsBefore)
            m_prompts->Message(RouteNotStoredText(name), g_strCommon.Error, true);
        delete route;
        return nullptr;
    }
    return route;
}

bool CRouteListRules::NewRoute()
{
    QString name;
    if (!AskFreeName(true, name))
        return false;
    CRoute* route = CreateRoute(name);
    return route && AddItem(std::make_unique<RouteItem>(route, nullptr));
}

bool CRouteListRules::RenameSelected(const std::vector<RouteItem*>& selected)
{
    if (!IsEnabled(RouteListCommand::Rename, selected) || !selected.front()->Route)
        return false;
    CRoute* route = selected.front()->Route;
    QString name = route->GetName();
    if (!AskFreeName(false, name))
        return false;
    // Taken before SetName, so a refused rename gets the old name back while the message still
    // quotes the new one.
    const std::vector<RouteState> before{RouteState(route)};
    route->SetName(name);
    const bool stored = StoreRoutes(before);
    m_view->Repaint();
    return stored;
}

bool CRouteListRules::DeleteSelected(const std::vector<RouteItem*>& selected)
{
    std::vector<CRoute*> routes;
    // Takes the route of each selected line, whether route line or not; the question below names
    // every route that would go.
    for (const RouteItem* line : selected)
        if (line && Contains(line))
            AddDistinct(routes, line->Route);
    if (routes.empty())
        return false;
    QString text = g_strRoute.ConfirmDeleteRoutes + QLatin1Char('\n');
    for (const CRoute* route : routes)
        text += route->GetName() + QLatin1Char('\n');
    if (!m_prompts->AskYesNo(text, g_strCommon.Confirm, true))
        return false;
    bool deleted = false;
    for (CRoute* route : routes) {
        RouteItem* routeLine = RouteLine(route);
        // A route whose row stays keeps its lines.
        if (!m_db->DeleteRoute(route))
            continue;
        // The Route pointers are cleared before the view is called, since hiding rows may lead to
        // drawing code that reads them. The null then marks the lines to erase, and the whole
        // chain goes together without unlinking.
        deleted = true;
        // The route object is gone: no line may reach it any more.
        for (const auto& line : m_lines)
            if (line->Route == route)
                line->Route = nullptr;
        if (routeLine)
            m_view->HideLine(routeLine);
        m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                     [](const std::unique_ptr<RouteItem>& line) { return !line->Route; }),
                      m_lines.end());
    }
    return deleted;
}

bool CRouteListRules::DeleteSelectedItems(const std::vector<RouteItem*>& selected)
{
    if (selected.empty())
        return false;
    QString text = g_strRoute.ConfirmDeleteItems + QLatin1Char('\n');
    for (const RouteItem* line : selected)
        if (line)
            text += QLatin1Char('\n') + line->GetFullPath();
    if (!m_prompts->AskYesNo(text, g_strCommon.Confirm, true))
        return false;
    std::vector<CRoute*> changed;
    for (const RouteItem* line : selected)
        if (line && Contains(line) && !line->IsRouteLine())
            AddDistinct(changed, line->Route);
    // All states are copied before the first cell leaves its route; otherwise Restore would bring
    // back a route that is already shortened.
    std::vector<RouteState> before;
    for (CRoute* route : changed)
        before.emplace_back(route);
    // A selected line may already have gone with a selected parent. Contains therefore comes
    // before any read of the line: if branch B is removed first and takes cell C along, C is
    // skipped on its turn.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        RouteItem* line = *it;
        if (!line || !Contains(line) || line->IsRouteLine())
            continue;
        m_view->HideLine(line);
        if (line->ParentLine)
            line->ParentLine->RemoveChild(line);
        RemoveWithDescendants(line, true);
    }
    return !changed.empty() && StoreRoutes(before);
}

void CRouteListRules::RemoveWithDescendants(RouteItem* line, bool fromRoute)
{
    // A copy, because each child takes itself out of line->Children while the loop runs.
    const std::vector<RouteItem*> children = line->Children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        RemoveWithDescendants(*it, fromRoute);
    // Has to come before the erase below, which frees the line and with it the way to its object
    // and route.
    if (fromRoute && line->IsCellLine() && line->Route)
        line->Route->RemoveCell(static_cast<CDataCell*>(line->Object));
    if (line->ParentLine)
        line->ParentLine->RemoveChild(line);
    m_lines.erase(std::find_if(m_lines.begin(), m_lines.end(),
                               [line](const std::unique_ptr<RouteItem>& owned) { return owned.get() == line; }));
}

// A single null item or item of another database refuses the whole drag.
int CRouteListRules::DropEffect(const std::vector<I_DB_TreeItem*>& items, const RouteItem* overLine) const
{
    if (items.empty())
        return 0;
    for (const I_DB_TreeItem* item : items)
        if (!item || item->GetDb() != m_db)
            return 0;
    return overLine ? 1 : 4;
}

bool CRouteListRules::AddCells(CRoute* route, const std::vector<CDataCell*>& cells)
{
    bool full = false;
    for (CDataCell* cell : cells) {
        if (cell->ToRoute == kRouteTransferOff || FindLine(route, cell))
            continue;
        // The loop goes on after a refusal, so there is one message at the end. If a route has
        // room for two and three new cells are dropped, two join, the third sets full and the box
        // appears once.
        if (!AddItem(std::make_unique<RouteItem>(route, cell)) && route->IsFull())
            full = true;
    }
    if (full)
        m_prompts->Message(CRoute::FullRouteText(), g_strCommon.Error, true);
    return !full;
}

bool CRouteListRules::Drop(const std::vector<I_DB_TreeItem*>& items, RouteItem* overLine)
{
    if (DropEffect(items, overLine) == 0)
        return false;
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items)
        item->CollectCells(cells);
    if (cells.empty()) {
        m_prompts->Message(g_strRoute.NoDataCells, g_strCommon.Error, true);
        return false;
    }
    if (overLine) {
        CRoute* route = overLine->Route;
        if (!route)
            return false;
        // Only when each cell has a line is the drop turned down. If some are missing the user is
        // asked, and AddCells passes over those already shown.
        const bool allThere =
            std::all_of(cells.begin(), cells.end(), [&](const CDataCell* cell) { return FindLine(route, cell); });
        if (allThere) {
            m_prompts->Message(FormatPrintf(g_strRoute.DataCellsAlreadyInRoute, {int(cells.size())}),
                               g_strCommon.Info, false);
            return false;
        }
        if (!m_prompts->AskYesNo(FormatPrintf(g_strRoute.AddItemQuestion, {route->GetName()}), g_strCommon.Confirm,
                                 false))
            return false;
        const std::vector<RouteState> before{RouteState(route)};
        // The result is not needed: the cells that fitted are stored even when the route filled
        // up.
        AddCells(route, cells);
        return StoreRoutes(before);
    }
    QString name = items.front() ? items.front()->GetName() : g_strCommon.Route;
    if (!AskFreeName(true, name))
        return false;
    // The route is stored empty first and its state copied after that. If storing the cells is
    // then refused, the route stays in the list without cells.
    CRoute* route = CreateRoute(name);
    if (!route)
        return false;
    AddItem(std::make_unique<RouteItem>(route, nullptr));
    const std::vector<RouteState> before{RouteState(route)};
    AddCells(route, cells);
    return StoreRoutes(before);
}

// Stops at the first refusal. With routes A, B and C and B refused, stored is 1, B and C are
// restored, and the message says 1 of 3 were stored and that B and those after it were not. With C
// refused, stored + 1 equals 3 and only C is named.
bool CRouteListRules::StoreRoutes(const std::vector<RouteState>& before)
{
    const int errorsBefore = CountShownDbErrors();
    size_t stored = 0;
    while (stored < before.size() && m_db && m_db->SaveRoute(before[stored].route))
        ++stored;
    if (stored == before.size())
        return true;
    // The name it was to be stored under; then the refused route and the ones
    // not tried get back what is stored.
    const QString refused = before[stored].route->GetName();
    for (size_t i = stored; i < before.size(); ++i)
        Restore(before[i]);
    m_view->Repaint();
    if (stored > 0) {
        const QString notStored = stored + 1 < before.size()
                                      ? QStringLiteral("the route \"%1\" and those after it were not").arg(refused)
                                      : QStringLiteral("the route \"%1\" was not").arg(refused);
        // The text holding the route name goes in last, so a percent sign with a digit in that
        // name is not taken for a placeholder by a later arg call.
        m_prompts->Message(QStringLiteral("%1 of %2 routes were stored; %3: the database did not take the change. "
                                          "The list shows the routes as they are stored.")
                               .arg(stored)
                               .arg(before.size())
                               .arg(notStored),
                           g_strCommon.Error, true);
    } else if (CountShownDbErrors() == errorsBefore) {
        m_prompts->Message(RouteNotStoredText(refused), g_strCommon.Error, true);
    }
    return false;
}

void CRouteListRules::Restore(const RouteState& state)
{
    CRoute* route = state.route;
    route->SetName(state.name);
    // The cells are put back before RemakeLines, which builds the lines from the route.
    route->CellIds = state.cells;
    RemakeLines(route);
}

void CRouteListRules::RemakeLines(CRoute* route)
{
    RouteItem* routeLine = RouteLine(route);
    if (!routeLine)
        return;
    // The route's line stays where it is; the lines under it are made again.
    const std::vector<RouteItem*> children = routeLine->Children;
    // The open lines are noted here too, adding to those RemoveCellItems noted earlier. The loop
    // runs over a copy, as each removal shortens the route line's Children.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        NoteOpenLines(*it);
        m_view->HideLine(*it);
        RemoveWithDescendants(*it, false);
    }
    for (CDataCell* cell : route->GetCells())
        AddItem(std::make_unique<RouteItem>(route, cell));
    // Parents come before their children in the list: each opens under an open one.
    for (const auto& line : m_lines) {
        // The remade lines are new objects, so an earlier open one is recognised by its route and
        // object.
        const auto open = std::find(m_openLines.begin(), m_openLines.end(),
                                    std::make_pair(static_cast<const CRoute*>(route),
                                                   static_cast<const I_DB_TreeItem*>(line->Object)));
        if (line->Route == route && line->Object && open != m_openLines.end())
            m_view->ExpandLine(line.get());
    }
    // Only this route's notes are dropped; other waiting routes still need theirs.
    std::erase_if(m_openLines, [route](const auto& open) { return open.first == route; });
}

// The route line is never noted, having no object; it is not remade and keeps its own state.
void CRouteListRules::NoteOpenLines(const RouteItem* line)
{
    if (line->IsExpanded() && line->Object)
        m_openLines.emplace_back(line->Route, line->Object);
    for (const RouteItem* child : line->Children)
        NoteOpenLines(child);
}
