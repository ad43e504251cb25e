/*
 * Holds the rules and the work of the instrument commands without any widgets: the list and
 * content pane are reached through IInstrumentView, dialogs through IInstrumentPrompts. Run checks
 * IsEnabled and then dispatches, while the drop methods are separate ways in that add routes. The
 * instrument's project list holds raw pointers that the view's rows also use. Code that changes
 * the list therefore follows one order: delete the rows, change the projects, refill.
 */
#include "route_collector_widgets/InstrumentWndRules.h"

#include "instruments/Instrument.h"
#include "instruments/StrInstr.h"
#include "model/TreeItem.h"
#include "model/dbinterface/Route.h"
#include "platform/InfoWnd.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

IInstrumentPrompts::~IInstrumentPrompts() = default;
IInstrumentView::~IInstrumentView() = default;

namespace {

// Type 0 marks a route. The casts to CInstrumentRoute in this code rest on this test; a null
// project is no route.
bool IsRoute(const CInstrumentProject* project) { return project && project->GetType() == 0; }

// True for an empty list as well, which is why the callers also test that something is selected.
bool AllRoutes(const std::vector<CInstrumentProject*>& projects)
{
    return std::all_of(projects.begin(), projects.end(), IsRoute);
}

// An empty text counts as blank, because all_of is true for no characters.
bool IsBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    });
}

QString Fmt(const QString& format, const QString& value) { return FormatPrintf(format, {value}); }

} // namespace

CInstrumentCommands::CInstrumentCommands(CInstrument* instrument, IInstrumentView* view,
                                         IInstrumentPrompts* prompts, bool storeNeedsInstrument)
    : m_instrument(instrument), m_view(view), m_prompts(prompts), m_storeNeedsInstrument(storeNeedsInstrument)
{
}

// Null without an instrument; the result may also be null with one, so callers check it.
std::vector<CInstrumentProject*>* CInstrumentCommands::Projects() const
{
    return m_instrument ? m_instrument->GetProjects() : nullptr;
}

// Without an instrument every command is off, so the command methods reached through Run may use
// m_instrument unchecked.
bool CInstrumentCommands::IsEnabled(int commandId) const
{
    if (!m_instrument)
        return false;
    const std::vector<CInstrumentProject*> selected = m_view->SelectedProjects();
    switch (commandId) {
    case InstrumentCommand::Connect:
    case InstrumentCommand::Find:
    case InstrumentCommand::Import:
        return true;
    case InstrumentCommand::Disconnect:
    case InstrumentCommand::Receive:
        return m_instrument->IsReady();
    case InstrumentCommand::Send:
        return !selected.empty() && AllRoutes(selected) && m_instrument->IsReady();
    case InstrumentCommand::Store:
        // One route with data is enough: with three routes selected and one holding data, Store is
        // enabled and tries all three. The instrument need not be ready when storing works from
        // data already downloaded.
        return (!m_storeNeedsInstrument || m_instrument->IsReady()) && !selected.empty() && AllRoutes(selected)
               && std::any_of(selected.begin(), selected.end(),
                              [](CInstrumentProject* p) { return p->HasData(); });
    case InstrumentCommand::Delete:
        return !selected.empty();
    case InstrumentCommand::Export:
        return !selected.empty() && AllRoutes(selected);
    default:
        return false;
    }
}

bool CInstrumentCommands::Run(int commandId)
{
    // The rule is checked again here because a button's state can be up to one timer interval old.
    if (!IsEnabled(commandId))
        return false;
    switch (commandId) {
    case InstrumentCommand::Connect: Connect(); break;
    case InstrumentCommand::Disconnect: Disconnect(); break;
    case InstrumentCommand::Find: Find(); break;
    case InstrumentCommand::Receive:
        m_view->ShowEmptyPane();
        Receive();
        break;
    case InstrumentCommand::Send: Send(); break;
    case InstrumentCommand::Store: Store(); break;
    case InstrumentCommand::Delete: Delete(); break;
    case InstrumentCommand::Import: Import(); break;
    case InstrumentCommand::Export: Export(); break;
    default: return false;
    }
    return true;
}

void CInstrumentCommands::Connect()
{
    if (m_instrument->Connect()) {
        // Some instruments deliver their content right after connecting; for the others the user
        // starts Receive.
        if (m_instrument->ReceiveAfterConnect())
            Receive();
    } else {
        m_prompts->ShowError(g_strCommon.Error, Fmt(g_strInstr.FailedToConnectFmt, m_instrument->GetName()));
    }
}

void CInstrumentCommands::Disconnect() { m_instrument->Disconnect(); }

void CInstrumentCommands::Find()
{
    // Nothing found leaves the list and the pane as they were.
    if (!m_instrument->Find())
        return;
    m_view->ShowEmptyPane();
    Receive();
}

// Shared by Connect, Find and the Receive command. Rows and pane are cleared before the instrument
// may change its projects, and Refill also runs after a failure so that the list shows whatever
// the instrument then holds.
void CInstrumentCommands::Receive()
{
    m_view->DeleteRows();
    m_view->ShowEmptyPane();
    if (!m_instrument->Receive()) {
        m_prompts->ShowError(g_strCommon.Error, Fmt(g_strInstr.FailedToConnectFmt, m_instrument->GetName()));
        // A failed transfer ends the connection, so the user has to connect again before another
        // try.
        m_instrument->Disconnect();
    }
    m_view->Refill();
}

// Works in two ways. A single-route instrument takes exactly one route, after a warning that its
// memory will be erased; other instruments take the whole selection with a progress window.
// Results are collected by name and reported after the loop, so one failing route does not stop
// the rest.
void CInstrumentCommands::Send()
{
    const std::vector<CInstrumentProject*> selected = m_view->SelectedProjects();
    const bool single = m_instrument->IsSingleRoute();
    if (single) {
        if (selected.size() != 1 || !IsRoute(selected.front())) {
            m_prompts->ShowError(g_strCommon.Error, g_strInstr.ErrorSingleRouteOnly);
            return;
        }
        auto* route = static_cast<CInstrumentRoute*>(selected.front());
        // The route is checked before the question, so the user is not asked to erase the memory
        // for a route that cannot be sent.
        if (!route->CheckBeforeSend()
            || !m_prompts->AskYesNo(g_strCommon.Confirm, g_strInstr.InstrumentMemoryDeleteWarning))
            return;
    }

    std::unique_ptr<I_InfoWnd> info;
    if (!single)
        info = m_prompts->CreateInfoWindow(m_instrument->GetName());
    QString sent, failed;
    const int n = static_cast<int>(selected.size());
    for (int i = 0; i < n; ++i) {
        m_prompts->Sleep(200);
        // The bar covers 25 to 100 percent: with three routes it shows 25, 50 and 75 as each one
        // starts.
        if (info)
            info->SetProgress(75.0 * i / n + 25.0);
        CInstrumentProject* project = selected[static_cast<size_t>(i)];
        if (!IsRoute(project))
            continue;
        auto* route = static_cast<CInstrumentRoute*>(project);
        // In single mode this check was already made above, before the warning.
        if (!single && !route->CheckBeforeSend())
            continue;
        if (info)
            info->SetText(g_strInstr.SendingRoute + route->GetName());
        // A refusal skips just this route, which then appears in neither the sent nor the failed
        // list.
        if (m_instrument->RouteExists(route)
            && !m_prompts->AskYesNo(g_strCommon.Confirm, Fmt(g_strInstr.RouteOverwriteFmt, route->GetName())))
            continue;
        // Old problems and messages are cleared per route, so that the failure text below holds
        // only what this transfer reported.
        route->ClearProblems();
        m_instrument->ClearMessages();
        if (m_instrument->SendRoute(route)) {
            sent += QStringLiteral("\n") + route->GetName();
            continue;
        }
        failed += QStringLiteral("\n") + route->GetName();
        QStringList problems;
        route->GetProblems(problems);
        const QString messages = m_instrument->JoinMessages();
        // Problems A and B without instrument messages give the line "name(A, B)"; with neither,
        // the name stands alone.
        if (!problems.isEmpty() || !messages.isEmpty())
            failed += QStringLiteral("(") + messages + problems.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    // The progress window closes before the result boxes open.
    info.reset();

    if (!sent.isEmpty())
        m_prompts->ShowInfo(g_strCommon.Info, single ? g_strInstr.RouteSent : g_strInstr.RoutesSent + sent);
    if (!failed.isEmpty()) {
        m_prompts->ShowError(g_strCommon.Error,
                             single ? g_strInstr.RouteStoreFailed : g_strInstr.RoutesStoreFailed + failed);
        // One failed route is enough to disconnect, even when others were sent.
        m_instrument->Disconnect();
    }
    // The routes are the same objects as before, so the rows need only a repaint, not a refill.
    m_view->Repaint();
}

void CInstrumentCommands::Store()
{
    std::vector<CInstrumentRoute*> routes;
    for (CInstrumentProject* project : m_view->SelectedProjects())
        if (IsRoute(project))
            routes.push_back(static_cast<CInstrumentRoute*>(project));
    // Run's rule already demands routes; this covers a selection without any when Store is called
    // directly.
    if (routes.empty()) {
        m_prompts->ShowInfo(g_strCommon.Info, g_strInstr.SelectRoutesToStore);
        return;
    }

    std::unique_ptr<I_InfoWnd> info = m_prompts->CreateInfoWindow(QString());
    QString stored = g_strInstr.RoutesStored;
    QString failed = g_strInstr.RoutesStoreFailed;
    bool anyStored = false, anyFailed = false;
    const int n = static_cast<int>(routes.size());
    for (int i = 0; i < n; ++i) {
        CInstrumentRoute* route = routes[static_cast<size_t>(i)];
        // Each route gets an equal slice of the progress bar: with four routes the second runs
        // from 25 to 50.
        if (route->StoreToTree(info.get(), i * 100.0 / n, (i + 1) * 100.0 / n)) {
            stored += QStringLiteral("\n") + route->GetName();
            anyStored = true;
            continue;
        }
        anyFailed = true;
        failed += QStringLiteral("\n") + route->GetName();
        QStringList problems;
        if (route->GetProblems(problems) && !problems.isEmpty())
            failed += QStringLiteral("(") + problems.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    info.reset();
    // The windows show the new data behind the message.
    if (anyStored) {
        // Also done when some routes failed, since the others are already in the tree.
        m_view->TakeInStoredData();
        m_prompts->ShowInfo(g_strCommon.Info, n == 1 ? g_strInstr.RouteStored : stored);
    }
    if (anyFailed)
        m_prompts->ShowError(g_strCommon.Error, failed);
}

void CInstrumentCommands::Delete()
{
    if (!m_prompts->AskYesNo(g_strCommon.Confirm, g_strInstr.DeleteConfirm))
        return;
    // The selection is copied here because it comes from the rows, which are deleted before the
    // projects are removed.
    const std::vector<CInstrumentProject*> selected = m_view->SelectedProjects();
    m_view->ShowEmptyPane();
    m_view->DeleteRows();
    for (CInstrumentProject* project : selected)
        m_instrument->RemoveProject(project);
    m_view->Refill();
}

// Deletes the given projects for good, as the list's pointers own them. Pointers not found in the
// list are skipped and not deleted. The method ends with a refill, so a caller that goes on
// changing the list must delete the rows again.
void CInstrumentCommands::RemoveFromList(const std::vector<CInstrumentProject*>& projects)
{
    std::vector<CInstrumentProject*>* list = Projects();
    if (!list || projects.empty())
        return;
    m_view->DeleteRows();
    for (CInstrumentProject* project : projects) {
        const auto it = std::find(list->begin(), list->end(), project);
        if (it == list->end())
            continue;
        // Has to happen while the project still exists, because the pane shows its content.
        if (m_view->IsContentShown(project))
            m_view->ShowEmptyPane();
        list->erase(it);
        delete project;
    }
    m_view->Refill();
}

void CInstrumentCommands::Import()
{
    m_view->ShowEmptyPane();
    m_instrument->ClearMessages();
    // An import replaces projects: no row may point at one meanwhile.
    m_view->DeleteRows();
    const bool imported = m_instrument->ImportPackage();
    // Runs on failure too, as the rows are gone either way.
    m_view->Refill();
    if (imported)
        return;
    // The package's problems are in the instrument's message list.
    const QString messages = m_instrument->JoinMessages();
    if (!messages.isEmpty())
        m_prompts->ShowError(g_strCommon.Error, messages);
}

void CInstrumentCommands::Export()
{
    const std::vector<CInstrumentProject*> selected = m_view->SelectedProjects();
    if (selected.empty())
        return;
    m_instrument->ClearMessages();
    if (m_instrument->ExportPackage(selected))
        return;
    // A failure without any message stays silent.
    const QString messages = m_instrument->JoinMessages();
    if (!messages.isEmpty())
        m_prompts->ShowError(g_strCommon.Error, messages);
}

// Reference mode 0 tells the dialog to hide its reference group; a stored SendRef of 3 thus
// becomes 0 for an instrument without reference values. The instrument must not be null, which
// both drop methods check first.
void CInstrumentCommands::DefaultRouteParams(int& expireMode, int& referenceMode) const
{
    const cUserGlobalSettings& settings = GetUserSettings();
    expireMode = settings.SendExp;
    referenceMode = m_instrument->UsesReferenceValues() ? settings.SendRef : 0;
}

// False only when the user cancels. With the question switched off, the stored defaults are used
// and the answer is true.
bool CInstrumentCommands::AskRouteParams(int& expireMode, int& referenceMode)
{
    DefaultRouteParams(expireMode, referenceMode);
    if (GetUserSettings().AskRouteRefExp == 0)
        return true;
    return m_prompts->EditRouteParams(expireMode, referenceMode);
}

// Takes ownership of the route: it goes into the instrument's list, or is deleted when there is no
// list.
void CInstrumentCommands::AppendRoute(CInstrumentProject* route)
{
    if (std::vector<CInstrumentProject*>* list = Projects())
        list->push_back(route);
    else
        delete route;
}

// Makes one new route out of dropped tree items. All questions come before the first change, so
// cancelling the name or the parameters returns false with the list untouched.
bool CInstrumentCommands::DropTreeItems(const std::vector<I_DB_TreeItem*>& items)
{
    if (!m_instrument || items.empty() || !items.front())
        return false;
    int expireMode = 1, referenceMode = 0;
    DefaultRouteParams(expireMode, referenceMode);
    // The first item's name is the proposal; after a rejected entry the box opens again with what
    // was typed.
    QString name = items.front()->GetName();
    for (;;) {
        if (!m_prompts->AskForString(g_strInstr.EnterRouteName, 50, name))
            return false;
        if (IsBlank(name))
            continue;
        // A name must be unique among the projects. Blank input just asks again, a taken name is
        // reported first, and cancelling is the way out of the loop.
        if (m_instrument->FindProject(name)) {
            m_prompts->ShowError(g_strCommon.Error, g_strInstr.RouteNameExists);
            continue;
        }
        break;
    }
    if (GetUserSettings().AskRouteRefExp != 0 && !m_prompts->EditRouteParams(expireMode, referenceMode))
        return false;
    m_view->DeleteRows();
    if (CInstrumentRoute* route = m_instrument->CreateRoute(name, expireMode, referenceMode)) {
        route->AddTreeItems(items);
        AppendRoute(route);
    }
    m_view->Refill();
    return true;
}

// Adds dropped stored routes in two passes: routes with new names go in at once, and those whose
// name is taken wait until the end for an overwrite question each. One set of parameters serves
// the whole drop, and cancelling that dialog changes nothing.
bool CInstrumentCommands::DropStoredRoutes(const std::vector<const CRoute*>& routes)
{
    if (!m_instrument)
        return false;
    int expireMode = 1, referenceMode = 0;
    if (!AskRouteParams(expireMode, referenceMode))
        return false;

    // Only routes count as a clash here; another kind of project with the same name does not.
    auto findExisting = [this](const QString& name) -> CInstrumentProject* {
        if (std::vector<CInstrumentProject*>* list = Projects())
            for (CInstrumentProject* project : *list)
                if (IsRoute(project) && project->GetName() == name)
                    return project;
        return nullptr;
    };
    auto addRoute = [this, expireMode, referenceMode](const CRoute& stored) {
        if (CInstrumentRoute* route = m_instrument->CreateRoute(stored.GetName(), expireMode, referenceMode)) {
            route->AddStoredRoute(stored);
            AppendRoute(route);
        }
    };

    m_view->DeleteRows();
    std::vector<std::pair<CInstrumentProject*, const CRoute*>> existing;
    for (const CRoute* stored : routes) {
        if (!stored)
            continue;
        if (CInstrumentProject* project = findExisting(stored->GetName()))
            existing.emplace_back(project, stored);
        else
            addRoute(*stored);
    }
    for (const auto& [project, stored] : existing) {
        // Declining keeps the existing route and goes on with the next one.
        if (!m_prompts->AskYesNo(g_strCommon.Title, Fmt(g_strInstr.RouteOverwriteFmt, stored->GetName())))
            continue;
        RemoveFromList({project});
        // RemoveFromList has just refilled the rows, so they must go again before the list grows.
        m_view->DeleteRows();
        addRoute(*stored);
    }
    m_view->Refill();
    return true;
}
