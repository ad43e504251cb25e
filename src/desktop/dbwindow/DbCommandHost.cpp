/*
 * Carries out the commands of a database window. A command id is offered to four controllers in
 * turn, and these call back into this object for whatever touches the tree, the graph pages, the
 * route list, services or dialogs. Tree and panes are looked up through the window at the moment
 * of use instead of being stored, and can be null, because a window without a database makes no
 * panes. What does persist between calls is the collection state, the report span chosen last and
 * the service manager, which is created on first use.
 */
#include "dbwindow/DbCommandHost.h"

#include "app/controls/OneValueDialogs.h"
#include "dbwindow/ActiveGraphBridge.h"
#include "dbwindow/DBChild.h"
#include "celldlg/CellDlgOwner.h"
#include "celldlg/DataCellDlg.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Protocol.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/Tab.h"
#include "pages/TreeProtocolDlg.h"
#include "pages/reports/AlarmReport.h"
#include "pages/reports/HTMLTab.h"
#include "pages/reports/ReportTimeSelectDlg.h"
#include "pages/reports/StructureReport.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphWnd.h"
#include "graph_windows/GraphWndStatic.h"
#include "route_collector_widgets/RouteList.h"
#include "route_collector_widgets/RouteWnd.h"
#include "online/CollectorService.h"
#include "online_widgets/JXLogDlg.h"
#include "online_widgets/OnlineInstrumentsDlg.h"
#include "platform/ServiceManager.h"
#include "platform/SystemInfo.h"
#include "settings/StrBearings.h"
#include "settings/UserGlobalSettings.h"
#include "tree/BearingDialogs.h"
#include "tree/DBTree.h"
#include "tree/TreeCommands.h"
#include "tree/ImageDialogs.h"
#include "tree/TreeClipboard.h"
#include "tree/libraries/TreeFilterDlg.h"
#include "tree/TreeFilter.h"
#include "tree/libraries/SensorDlg.h"
#include "tree/libraries/TreeAlertsDlg.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>

namespace {

// The data-cell dialog asks the window's active graph for the unit it shows a cell in.
class GraphPaneCellOwner : public ICellDlgOwner
{
public:
    explicit GraphPaneCellOwner(CGraphPane* pane) : m_pane(pane) {}
    // Succeeds only if the active graph is showing this very cell and has a static display unit to
    // give; a graph of another cell says nothing about it.
    bool GetShownCellDisplayUnit(const CDataCell* cell, UnitDesc& unit) const override
    {
        IGraphWnd* graph = m_pane ? m_pane->GetActiveGraph() : nullptr;
        return graph && graph->GetCurrentCell() == cell && graph->GetStaticDisplayUnit(unit);
    }
    // Works page by page: one graph of the cell is enough to have its page reloaded, whether or
    // not that page is in front.
    void ReloadGraphsOfCell(CDataCell* cell) override
    {
        CGraphTabCtrl* tabs = m_pane ? m_pane->GetTabCtrl() : nullptr;
        for (int i = 0; tabs && i < tabs->GetTabCount(); ++i) {
            if (CTab* page = tabs->GetPage(i); page && page->FindGraphOfCell(cell))
                page->ReloadGraphs(false);
        }
    }

private:
    // Borrowed from the window and possibly null, so both methods test it.
    CGraphPane* m_pane;
};

} // namespace

// m_nav also receives m_state, the same object in which the collection log's callback raises its
// pending flags.
DbCommandHost::DbCommandHost(CDBChild& window)
    : m_window(window), m_edit(*this), m_nav(*this, m_state), m_pages(*this), m_graphs(*this)
{
}

bool DbCommandHost::OnUpdate(int id, bool& enabled, bool& checked)
{
    // The first controller that returns true ends the chain. The order is the same as in
    // OnCommand, so an id known to two controllers gets its state from the one that also runs it.
    return m_edit.OnUpdate(id, enabled, checked) || m_nav.OnUpdate(id, enabled, checked)
           || m_pages.OnUpdate(id, enabled, checked) || m_graphs.OnUpdate(id, enabled, checked);
}

bool DbCommandHost::OnCommand(int id)
{
    return m_edit.OnCommand(id) || m_nav.OnCommand(id) || m_pages.OnCommand(id) || m_graphs.OnCommand(id);
}

I_Db* DbCommandHost::CommandDb() { return m_window.GetDb(); }

bool DbCommandHost::HasTree() { return m_window.GetTree() != nullptr; }

void DbCommandHost::SelectedItems(std::vector<I_DB_TreeItem*>& items)
{
    // Cleared before the tree is tested, so a window without a tree yields an empty list and not
    // the caller's old contents.
    items.clear();
    if (CDBTree* tree = m_window.GetTree())
        tree->GetSelectedDbItems(items);
}

void DbCommandHost::ShowWarning(const QString& text, const QString& caption)
{
    // Qt takes the caption before the text, the reverse of this interface; the other message
    // helpers swap them in the same way.
    QMessageBox::warning(&m_window, caption, text);
}

void DbCommandHost::ShowInfo(const QString& text, const QString& caption)
{
    QMessageBox::information(&m_window, caption, text);
}

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor stays.
void DbCommandHost::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void DbCommandHost::TreeFocus()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->setFocus();
}

void DbCommandHost::TreeRepaint()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->viewport()->update();
}

I_DB_TreeItem* DbCommandHost::CurrentItem()
{
    CDBTree* tree = m_window.GetTree();
    // The tree shows plant-tree items only.
    return tree ? static_cast<I_DB_TreeItem*>(tree->GetCaretItem()) : nullptr;
}

void DbCommandHost::TreeMarkSelection(bool cut)
{
    std::vector<I_DB_TreeItem*> items;
    SelectedItems(items);
    TreeClipboard::Instance().Set(items, m_window.GetTree(), cut ? TreeClipboard::Cut : TreeClipboard::Copy);
    TreeRepaint();
}

// Takes over a cell that already knows its parent but is not yet linked below it. The caller must
// not touch the cell afterwards, as one without a parent is deleted here.
void DbCommandHost::TreeLinkNewCell(CDataCell* cell)
{
    I_DB_TreeItem* parent = cell->GetParent();
    if (!parent) {
        delete cell;
        return;
    }
    CDBTree* tree = m_window.GetTree();
    if (!tree) {
        // Without a tree there is no row to make, so the cell is linked in the model alone.
        parent->AddChild(cell);
        return;
    }
    // Links the cell and gives it its row, also under a parent that is already open.
    tree->ShowNewItem(cell);
    tree->GoToItem(cell);
    tree->setFocus();
}

// The result differs by dialog: bearings and sensors report true however they are closed, icons
// only when accepted, alerts whatever their own function returns. An unknown dialog gives false.
bool DbCommandHost::RunLibraryDialog(DbLibraryDialog dialog)
{
    switch (dialog) {
    case DbLibraryDialog::Bearings: {
        BearingUserDlg dlg(&m_window);
        dlg.exec();
        // Takes one override cursor off Qt's stack after the dialog; with an empty stack the call
        // has no effect.
        QApplication::restoreOverrideCursor();
        return true;
    }
    case DbLibraryDialog::Icons: {
        int id = 0;
        ImagesDlg dlg(&m_window, m_window.GetDb(), m_window.GetTree(), &id, true, g_strIconsDld.WndCpt_default);
        return dlg.exec() == QDialog::Accepted;
    }
    case DbLibraryDialog::Alerts:
        return RunTreeAlertsDialog(&m_window, m_window.GetDb());
    case DbLibraryDialog::Sensors: {
        CSensorDlg dlg(m_window.GetDb(), &m_window);
        dlg.exec();
        return true;
    }
    default:
        return false;
    }
}

void DbCommandHost::TreeIconsChanged()
{
    if (CDBTree* tree = m_window.GetTree()) {
        // The cache is dropped first, so that the row heights and the repaint work from the
        // changed icons and not from the cached ones.
        tree->FreeIconCache();
        tree->UpdateItemHeights(nullptr);
        TreeRepaint();
    }
}

void DbCommandHost::TreeApplyFilter()
{
    CDBTree* tree = m_window.GetTree();
    if (!tree || !tree->GetFilter())
        return;
    std::vector<I_DB_TreeItem*> items;
    SelectedItems(items);
    // The scope has to be set before the dialog is built on the tree. With several items selected
    // the first one counts; with none the scope is null.
    tree->GetFilter()->SetScopeItem(items.empty() ? nullptr : items.front());
    TreeFilterDlg dialog(tree, &m_window);
    dialog.exec();
    tree->setFocus();
}

bool DbCommandHost::TreeCanPaste()
{
    CDBTree* tree = m_window.GetTree();
    return tree && tree->CanPaste();
}

void DbCommandHost::TreePaste()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->PasteClipboard();
}

// The service name is read from the database on each call, so the answer belongs to this window's
// database; without one it is false.
bool DbCommandHost::CollectionServiceRunning()
{
    I_Db* db = CommandDb();
    if (!db)
        return false;
    QString name;
    db->GetCollectorServiceName(name);
    return IsServiceRunning(name);
}

bool DbCommandHost::TreeFilterActive()
{
    CDBTree* tree = m_window.GetTree();
    return tree && tree->GetFilter() && tree->GetFilter()->IsActive();
}

void DbCommandHost::TreeExpandAll()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->ExpandAll(tree->GetRoot());
}

void DbCommandHost::TreeCollapseAll()
{
    CDBTree* tree = m_window.GetTree();
    if (!tree || !tree->GetRoot())
        return;
    tree->CollapseAll(tree->GetRoot());
    // The first level stays in view.
    tree->ExpandItem(tree->GetRoot(), false);
}

void DbCommandHost::RepaintWindow() { m_window.update(); }

bool DbCommandHost::HasActivePage()
{
    CGraphPane* pane = m_window.GetGraphPane();
    // A negative tab index means that no page is active.
    return pane && pane->GetActiveTab() >= 0;
}

void DbCommandHost::SelectedSubtrees(std::vector<I_DB_TreeItem*>& items)
{
    items.clear();
    if (CDBTree* tree = m_window.GetTree())
        tree->GetSelectionSubtrees(items);
}

void DbCommandHost::ShowError(const QString& text, const QString& caption)
{
    QMessageBox::critical(&m_window, caption, text);
}

bool DbCommandHost::AskOkCancel(const QString& text, const QString& caption)
{
    // Only the OK button counts as consent; closing the box gives false like Cancel.
    return QMessageBox::question(&m_window, caption, text, QMessageBox::Ok | QMessageBox::Cancel)
           == QMessageBox::Ok;
}

// Offers the names in a fixed list with the first one preselected. The outputs are written only on
// success, so a cancelled dialog leaves the caller's values alone.
bool DbCommandHost::AskChoice(const QString& title, const QString& label,
                              const std::vector<std::pair<QString, int>>& choices, QString& text, int& value)
{
    QStringList names;
    for (const auto& choice : choices)
        names << choice.first;
    bool ok = false;
    const QString chosen = QInputDialog::getItem(&m_window, title, label, names, 0, false, &ok);
    if (!ok)
        return false;
    // The dialog returns a text, which is mapped back to its position. If two choices share a
    // name, the first one's value is returned, so names should differ.
    const int index = int(names.indexOf(chosen));
    if (index < 0)
        return false;
    text = chosen;
    value = choices[size_t(index)].second;
    return true;
}

bool DbCommandHost::ActiveGraphRecordTime(TimeValue& time)
{
    CGraphPane* pane = m_window.GetGraphPane();
    IGraphWnd* graph = pane ? pane->GetActiveGraph() : nullptr;
    // Read into a local first, so the caller's time stays unchanged when there is no graph or the
    // graph has no current record.
    double t = 0.0;
    if (!graph || !graph->GetCurrentRecordTime(t))
        return false;
    time = t;
    return true;
}

void DbCommandHost::FocusActiveGraph()
{
    CGraphPane* pane = m_window.GetGraphPane();
    if (pane)
        pane->setFocus();
}

void DbCommandHost::TreeGoTo(I_DB_TreeItem* item)
{
    if (CDBTree* tree = m_window.GetTree())
        tree->GoToItem(item);
}

void DbCommandHost::RecalcTabIcons()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->RefreshTabAlarmIcons();
}

QString DbCommandHost::ComputerName() { return platform::ComputerName(); }

// Defaulted here and not in the class, at a point where the headers of the member types are
// included.
DbCommandHost::~DbCommandHost() = default;

// Creates the manager on the first request and hands out the same one afterwards. The reference is
// valid only as long as this object lives.
platform::ServiceManager& DbCommandHost::Services()
{
    if (!m_services)
        m_services = CreateCollectorServiceManager();
    return *m_services;
}

namespace {

RouteListCommand ToRouteCommand(RouteListOp op)
{
    switch (op) {
    case RouteListOp::New: return RouteListCommand::New;
    case RouteListOp::Delete: return RouteListCommand::Delete;
    case RouteListOp::DeleteItems: return RouteListCommand::DeleteItems;
    case RouteListOp::Rename: return RouteListCommand::Rename;
    }
    // Reached only by a value outside the four operations above.
    return RouteListCommand::New;
}

} // namespace

void DbCommandHost::RouteListAddCell(CRoute* route, CDataCell* cell)
{
    if (CRouteWnd* pane = m_window.GetRouteWindow())
        pane->AddRouteItem(route, cell);
}

// Asks the list about the same mapped command that RouteListDo runs, so enabling and running stay
// in step. Without a route pane nothing is enabled.
bool DbCommandHost::RouteListCan(RouteListOp op)
{
    CRouteWnd* pane = m_window.GetRouteWindow();
    return pane && pane->GetList()->IsEnabled(ToRouteCommand(op));
}

void DbCommandHost::RouteListDo(RouteListOp op)
{
    if (CRouteWnd* pane = m_window.GetRouteWindow())
        pane->GetList()->Run(ToRouteCommand(op));
}

bool DbCommandHost::IsServiceRunning(const QString& serviceName) { return Services().IsServiceRunning(serviceName); }

// Blocks until the log dialog is closed and then returns true, whatever happened in it; results
// arrive through the pending flags.
bool DbCommandHost::RunCollectionLog(int mode, const QString& title)
{
    // The callback gets a pointer to the member state, which outlives the modal dialog. As it runs
    // on a worker thread it only raises flags and touches no widget.
    CollectionState* state = &m_state;
    // Set from the log's worker thread; the poll clears them.
    JXLogDlg dialog(&m_window, CommandDb(), title, mode, Services(), [state](int which) {
        // 1 reports a start; any other number is taken as a stop.
        if (which == 1)
            state->startPending = 1;
        else
            state->stopPending = 1;
    });
    dialog.exec();
    return true;
}

bool DbCommandHost::RunOnlineUnitsDialog()
{
    COnlineInstrumentsDlg dialog(CommandDb(), &m_window);
    return dialog.exec() == QDialog::Accepted;
}

TimeValue DbCommandHost::Now() { return GetNowTimeValue(); }

bool DbCommandHost::RunCompress(const QString&)
{
    I_Db* db = CommandDb();
    if (!db)
        return false;
    // The compression runs in this thread and blocks the window, hence the wait cursor, which is
    // taken off again before the result is returned.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = db->Compress(nullptr);
    QApplication::restoreOverrideCursor();
    return done;
}

void DbCommandHost::CloseWindow() { m_window.close(); }

// Gathers what the controllers need to know about the page in front. Without a pane the facts keep
// their defaults; count and index are filled from the pane even when no page object is active,
// while kind, format and name need one.
ActivePageFacts DbCommandHost::ActivePage()
{
    ActivePageFacts page;
    CGraphPane* pane = m_window.GetGraphPane();
    if (!pane)
        return page;
    page.count = pane->GetTabCount();
    page.index = pane->GetActiveTab();
    page.exists = page.index >= 0;
    CGraphTabCtrl* tabs = pane->GetTabCtrl();
    if (CTab* active = tabs ? tabs->GetActivePage() : nullptr) {
        const PageStrip::Kind kind = tabs->KindOf(active);
        page.isPlusTab = kind == PageStrip::Kind::Plus;
        page.isQuickView = kind == PageStrip::Kind::FastView;
        page.isReport = active->IsReportPage();
        page.isNotes = active->IsNotesPage();
        page.pageFormat = active->GetPageFormat();
        page.name = active->GetName();
    }
    return page;
}

void DbCommandHost::PagesUseGlobalViews()
{
    if (CGraphPane* pane = m_window.GetGraphPane())
        pane->ResetAllGraphViews();
}

void DbCommandHost::DoPageOp(PageOp op)
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    if (!tabs)
        return;
    // May be null. The first switch holds the operations that go to the tab control and can do
    // without a page; those in the second act on the page itself and are skipped when there is
    // none.
    CTab* active = tabs->GetActivePage();
    switch (op) {
    case PageOp::New:
        // New pages take the first free default name; nobody is asked.
        tabs->AddNewTab(false, 0);
        return;
    case PageOp::Print:
        tabs->PrintActiveTab();
        return;
    case PageOp::Rename:
        tabs->RenameActivePage();
        return;
    default:
        break;
    }
    if (!active)
        return;
    switch (op) {
    case PageOp::Close:
        tabs->CloseTab(active);
        break;
    case PageOp::Expand:
        active->AddSheet();
        break;
    case PageOp::Cascade:
        active->CascadeItems();
        break;
    case PageOp::Tile:
        active->TileItems();
        break;
    case PageOp::TileHorizontal:
        active->TileRows();
        break;
    case PageOp::TileVertical:
        active->TileColumns();
        break;
    default:
        break;
    }
}

bool DbCommandHost::ActivateReportPage()
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* strip = pane ? pane->GetTabCtrl() : nullptr;
    if (!strip)
        return false;
    HTMLTab* page = strip->GetReportTab();
    strip->SetActivePage(page);
    return page != nullptr;
}

bool DbCommandHost::ReportPageBusy()
{
    CGraphPane* pane = m_window.GetGraphPane();
    HTMLTab* page = pane && pane->GetTabCtrl() ? pane->GetTabCtrl()->FindReportTab() : nullptr;
    // No report page counts as not busy.
    return page && page->IsBusy();
}

bool DbCommandHost::AskReportSpan()
{
    ReportTimeSelectDlg dialog(&m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Kept for a later BuildReport of the basic kind, so the question has to come before the
    // build. Cancelling leaves the span chosen earlier in place.
    m_reportSpan = dialog.Span();
    return true;
}

// Builds the report from the current tree selection. For the alarm and basic kinds an empty string
// tells the caller that nothing was found; the structure report is returned as built and ignores
// compact.
QString DbCommandHost::BuildReport(ReportKind kind, bool compact)
{
    std::vector<I_DB_TreeItem*> items;
    SelectedItems(items);
    QString html;
    switch (kind) {
    case ReportKind::Structure: {
        CStructureReport report;
        report.SetItems(items);
        report.BuildHtml(html);
        return html;
    }
    case ReportKind::Alarm: {
        CAlarmReport report;
        report.SetItems(items);
        // The builders return how much they found. Zero discards the text, so that a report
        // without content is not handed on.
        const int found = compact ? report.BuildHtmlGrouped(html) : report.BuildHtml(html);
        return found ? html : QString();
    }
    case ReportKind::Basic: {
        CBasicReport report(m_reportSpan);
        report.SetItems(items);
        const int found = compact ? report.BuildHtmlGrouped(html) : report.BuildHtml(html);
        return found ? html : QString();
    }
    }
    return QString();
}

void DbCommandHost::AppendReport(const QString& html)
{
    // Looks only for a page that is already there; with none the text is dropped, so the report
    // page has to exist before this call.
    CGraphPane* pane = m_window.GetGraphPane();
    if (HTMLTab* page = pane && pane->GetTabCtrl() ? pane->GetTabCtrl()->FindReportTab() : nullptr)
        page->AppendReport(&html);
}

void DbCommandHost::ActivatePage(int index)
{
    if (CGraphPane* pane = m_window.GetGraphPane())
        pane->ActivateTab(index);
}

void DbCommandHost::PageWindowSize(int& w, int& h)
{
    CGraphPane* pane = m_window.GetGraphPane();
    // Both outputs are written in every case, so without a pane the caller gets 0 by 0 and not its
    // old numbers.
    w = pane ? pane->width() : 0;
    h = pane ? pane->height() : 0;
}

// Returns the active page as a record owned by the caller, or null when there is nothing to store.
std::unique_ptr<Protocol> DbCommandHost::SerializeActivePage(bool asTemplate)
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    if (!tabs)
        return nullptr;
    Protocol* built = nullptr;
    tabs->BuildProtocol(&built, asTemplate);
    // The tab control hands the record over as a raw pointer; it is wrapped at once so that the
    // early return below frees it.
    std::unique_ptr<Protocol> protocol(built);
    // A special page makes a record without pages: nothing to store.
    if (!protocol || protocol->Tabs.GetCount() == 0)
        return nullptr;
    return protocol;
}

int DbCommandHost::ProtocolPageCount(const Protocol& protocol) { return protocol.Tabs.GetCount(); }

void DbCommandHost::RenameSinglePage(Protocol& protocol, const QString& name)
{
    // Renames the first page only, so it suits records made from one page; an empty record is left
    // as it is.
    if (ProtocolTab* tab = protocol.GetFirstTab())
        tab->Name = name;
}

bool DbCommandHost::AskText(const QString& title, int maxLength, QString& text)
{
    QInputDialog dialog(&m_window);
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    // The preset is cut to the limit as well: with a limit of 20, a name of 25 characters appears
    // with its first 20.
    dialog.setTextValue(text.left(maxLength));
    // QInputDialog has no length setting of its own, so the limit goes to the line edit inside it.
    // Should none be found, the cut after the dialog still keeps the result within the limit.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue().left(maxLength);
    return true;
}

void DbCommandHost::RunStoredPagesDialog(int mode)
{
    CGraphPane* pane = m_window.GetGraphPane();
    // The dialog runs its own event loop, during which the tab control could be destroyed.
    // QPointer then turns null and the callback does nothing, where a plain pointer would dangle.
    QPointer<CGraphTabCtrl> tabs = pane ? pane->GetTabCtrl() : nullptr;
    TreeProtocolDlg dialog(CommandDb(), mode, [tabs](const Protocol* record) {
        if (tabs)
            tabs->OpenProtocol(record);
    }, &m_window);
    dialog.exec();
}

YesNoCancel DbCommandHost::AskYesNoCancel(const QString& text)
{
    const auto answer = QMessageBox::question(&m_window, QString(), text,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return YesNoCancel::Yes;
    // Anything other than Yes or No ends up as Cancel, including closing the box.
    return answer == QMessageBox::No ? YesNoCancel::No : YesNoCancel::Cancel;
}

void DbCommandHost::SelectedCells(std::vector<CDataCell*>& cells)
{
    cells.clear();
    if (CDBTree* tree = m_window.GetTree())
        tree->GetSelectedDataCells(cells);
}

ActiveGraphFacts DbCommandHost::ActiveGraph()
{
    CGraphPane* pane = m_window.GetGraphPane();
    // A missing graph is passed on as null, so ReadActiveGraphFacts alone decides which facts
    // stand for "no graph".
    return ReadActiveGraphFacts(pane ? pane->GetActiveGraph() : nullptr);
}

void DbCommandHost::ApplyToActiveGraph(GraphOp op, int value)
{
    CGraphPane* pane = m_window.GetGraphPane();
    IGraphWnd* graph = pane ? pane->GetActiveGraph() : nullptr;
    if (!graph)
        return;
    // Operations common to the graph windows are handled there and end here; only those tied to
    // one window class go on to the switch below.
    if (ForwardGraphOp(*graph, op, value)) {
        if (op == GraphOp::AutoScale)
            if (auto* widget = dynamic_cast<QWidget*>(graph))
                widget->setFocus();
        return;
    }
    switch (op) {
    case GraphOp::TrendLimitView:
        // The limit view exists only in the static trend window; for other kinds the cast gives
        // null and the command has no effect.
        if (auto* trend = dynamic_cast<GraphWnd_Static*>(graph))
            trend->SetLimitView(value);
        break;
    case GraphOp::MinMax:
        if (auto* window = dynamic_cast<CGraphWnd*>(graph)) {
            // Shown and maximised: back to its place; otherwise maximised.
            const bool restore = window->isVisible() && !window->isMinimized() && window->IsMaximised();
            if (!window->isVisible())
                window->show();
            if (restore || !window->IsMaximised())
                window->ToggleMaximised();
        }
        break;
    // SendCursor: the window kinds send their own cursor position as it moves
    // while the lock is on; no kind tells it from outside yet.
    default:
        break;
    }
}

void DbCommandHost::PrepareSelectionPages()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->PrepareTabs();
}

void DbCommandHost::CloseGeneratedPages()
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    if (!tabs)
        return;
    // The order matters: the generated pages are emptied first, because the second call closes
    // only empty ones.
    tabs->ClearGeneratedPages();
    tabs->CloseEmptyGeneratedPages();
}

void DbCommandHost::TreeAddBranch()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->AddBranch();
}

void DbCommandHost::TreeDeleteSelection()
{
    if (CDBTree* tree = m_window.GetTree())
        tree->DeleteSelection();
}

// Chooses the dialog by the kind of the selected items. The result is true only when a dialog was
// accepted; an empty or mixed selection opens none and gives false.
bool DbCommandHost::TreeEditProperties()
{
    std::vector<I_DB_TreeItem*> items;
    SelectedItems(items);
    // Branches: the tree's own properties dialog.
    if (!items.empty() && std::all_of(items.begin(), items.end(), [](I_DB_TreeItem* item) {
            return item->GetItemClass() == kItemClassBranch;
        })) {
        CDBTree* tree = m_window.GetTree();
        return tree && tree->EditProperties();
    }
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items)
        if (item->GetItemClass() == kItemClassCell)
            cells.push_back(static_cast<CDataCell*>(item));
    // Branches have their own dialog; a selection of cells opens the cells' one.
    if (cells.empty() || cells.size() != items.size())
        return false;
    // Declared before the dialog, so it is destroyed after it; the dialog holds a pointer to it
    // while it runs.
    GraphPaneCellOwner owner(m_window.GetGraphPane());
    CDataCellDlg dlg(&m_window, cells, &owner);
    return dlg.exec() == QDialog::Accepted;
}

bool DbCommandHost::RunNewCellsDialog(const std::vector<CDataCell*>& cells)
{
    // No owner is passed, so this dialog has no graph to ask for a display unit and none to
    // reload.
    CDataCellDlg dlg(&m_window, cells, nullptr);
    return dlg.exec() == QDialog::Accepted;
}

void DbCommandHost::PagesReloadAllGraphs()
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    if (!tabs)
        return;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        if (CTab* page = tabs->GetPage(i))
            page->ReloadGraphs(false);
}

void DbCommandHost::ReloadActivePageGraphs()
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    if (CTab* page = tabs ? tabs->GetActivePage() : nullptr)
        page->ReloadGraphs(false);
}

void DbCommandHost::AddPageBox(PageBox box, int x, int y, int w, int h)
{
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    CTab* page = tabs ? tabs->GetActivePage() : nullptr;
    if (!page)
        return;
    // The last two numbers are width and height, not the opposite corner.
    const QRect rect(x, y, w, h);
    switch (box) {
    case PageBox::Text: page->AddTextItem(nullptr, rect); break;
    case PageBox::Time: page->AddTimeItem(nullptr, rect); break;
    case PageBox::Image: page->AddImageItem(nullptr, rect); break;
    }
}

// Answers for the current tree selection, whatever cells the caller passes in, so the two must
// belong together.
bool DbCommandHost::CanShowTogether(const std::vector<CDataCell*>&)
{
    // The tree's own rule works on the selected items themselves.
    std::vector<I_DB_TreeItem*> items;
    SelectedItems(items);
    return TreeCommands::CanMakeMultiGraph(items);
}

// Chooses the page that takes a multi-graph: the active page, or the fast view page when none is
// active. The check, the clearing and the adding below all come through here, so they agree on the
// page as long as the active one does not change in between.
CTab* DbCommandHost::MultiGraphPage(bool& quickView)
{
    // Set before any return, so the caller reads false whenever no page is found.
    quickView = false;
    CGraphPane* pane = m_window.GetGraphPane();
    CGraphTabCtrl* tabs = pane ? pane->GetTabCtrl() : nullptr;
    if (!tabs)
        return nullptr;
    CTab* page = tabs->GetActivePage();
    if (!page)
        page = tabs->GetFastviewPage();
    if (!page)
        return nullptr;
    const PageStrip::Kind kind = tabs->KindOf(page);
    // The "+" tab, the report and the notes page hold no graph windows.
    if (kind == PageStrip::Kind::Plus || page->IsReportPage() || page->IsNotesPage())
        return nullptr;
    quickView = kind == PageStrip::Kind::FastView;
    return page;
}

bool DbCommandHost::MultiGraphTarget(bool& quickView) { return MultiGraphPage(quickView) != nullptr; }

void DbCommandHost::ClearQuickView()
{
    bool quickView = false;
    CTab* page = MultiGraphPage(quickView);
    // Only the quick view is emptied for a new graph; an ordinary page keeps its windows.
    if (page && quickView)
        page->RemoveAllItems();
}

void DbCommandHost::AddGraphWindow(const std::vector<CDataCell*>& cells)
{
    bool quickView = false;
    // The new window gets the whole page rectangle and joins what is already there, so a quick
    // view that should show just this graph is cleared beforehand.
    if (CTab* page = MultiGraphPage(quickView))
        page->AddGraphForCells(cells, nullptr, page->GetPageRect());
}

bool DbCommandHost::AskDateTime(const QString& title, TimeValue& time)
{
    // The dialog starts from the caller's time, which is replaced only when it is accepted.
    OneParamDateTime dialog(title, &m_window, time);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    time = dialog.value;
    return true;
}

bool DbCommandHost::AskDateRange(const QString& title, TimeValueRange& range)
{
    DateIntervalDlg dialog(title, &m_window, range.From, range.To);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both ends are taken over together after acceptance, so a cancelled dialog leaves the range
    // whole.
    range.From = dialog.from;
    range.To = dialog.to;
    return true;
}
