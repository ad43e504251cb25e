#include "dbwindow/DBChild.h"

#include "graph_windows/ExportDataDlg.h"
#include "model/DataCellStatic.h"
#include "tree/TreeCommands.h"

#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/RibbonLayout.h"
#include "app/controls/InfoWindow.h"
#include "dbwindow/DbCommandHost.h"
#include "dbwindow/LBDataList.h"
#include "dbwindow/LBDataListView.h"
#include "dbwindow/SplitWnd.h"
#include "dbwindow/TreeSplit.h"
#include "celldlg/CellImageRows.h"
#include "route_collector_widgets/RouteWnd.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "online_widgets/OnlineWnd.h"
#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/NoteTab.h"
#include "pages/PageGraphWnd.h"
#include "pages/PageTexts.h"
#include "pages/Tab.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"
#include "tree/FastView.h"
#include "tree/ImageDialogs.h"
#include "settings/StrBearings.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QResizeEvent>

#include <functional>

namespace {

// The client area of the window: the upright bar lays the panes out over it.
class DbClientArea : public QWidget
{
public:
    explicit DbClientArea(QWidget* parent) : QWidget(parent) {}
    std::function<void(int, int)> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize(event->size().width(), event->size().height());
    }
};

} // namespace

CDBChild::CDBChild(I_Db* db, QWidget* parent) : IDbWindow(parent), m_db(db)
{
    auto* client = new DbClientArea(this);
    m_client = client;
    setWidget(m_client);
    if (!db)
        return;
    setWindowTitle(db->GetName());

    m_graphPane = new CGraphPane(db, m_client);
    m_graphPane->setObjectName(QStringLiteral("graphPane"));
    // The route and online panes are made here and shown by others.
    m_routePane = new CRouteWnd(db, this, m_client);
    m_routePane->hide();
    m_onlinePane = new COnlineWnd(db, m_client);
    IDbTreeHost* host = this;
    I_DB_TreeItem* root = db->TreeRoot ? db->TreeRoot.Get() : nullptr;
    m_tree = new CDBTree(root, host, nullptr);
    m_list = new CLBDataList(this);
    m_listView = new CLBDataListView(m_list, nullptr);
    m_treeSplit = new CTreeSplit(m_tree, m_listView, m_client);
    m_vsplit = new CVSplitWnd(double(GetUserSettings().TreeWndRelSize), m_treeSplit, m_graphPane, m_client);
    IDbWindowTreePort* treePort = this;
    IDbWindowPagesPort* pagesPort = this;
    m_sync = std::make_unique<CDbWindowSync>(treePort, m_list, pagesPort);
    client->onResize = [this](int width, int height) { m_vsplit->RecalcLayout(width, height); };
    CGraphTabCtrl* tabs = m_graphPane->GetTabCtrl();
    tabs->onFastviewActivated = [this]() { m_tree->UpdateFastview(true); };
    tabs->matchTemplateCell = [this](GraphParams* params, int entry, CDataCell*& cell) {
        return m_tree->MatchTemplateCell(params, entry, cell);
    };
    m_commands = std::make_unique<DbCommandHost>(*this);
    // The states the tree was read with hold for the data stored so far.
    m_alarms.Remember(root);

    connect(this, &QMdiSubWindow::aboutToActivate, this, &CDBChild::OnActivated);
}

CDBChild::~CDBChild()
{
    m_commands.reset();
    if (m_vsplit) {
        GetUserSettings().TreeWndRelSize = float(ClampStoredSplitRatio(m_vsplit->GetRatio()));
        // The list may still be bound to a graph of the pane that goes first.
        m_list->SetBoundGraph(nullptr);
    }
    // The tree rows and the list's rows point into the loaded tree: they go
    // before the tree does.
    delete m_listView;
    m_listView = nullptr;
    delete m_list;
    m_list = nullptr;
    delete m_tree;
    m_tree = nullptr;
    // The graph windows of the pane save as they go and may still ask for the
    // list and the tree: both answer as missing from here on.
    delete m_vsplit;
    delete m_routePane;
    delete m_graphPane;
    delete m_treeSplit;
    delete m_onlinePane;
    m_sync.reset();
    if (m_db && m_db->Close())
        m_db->FreeTree();
}

void CDBChild::OnActivated()
{
    // The ribbon follows the active database: its measurement templates, and
    // the online tab only for an online database.
    if (!m_db || !theMainFrame)
        return;
    theMainFrame->UpdateTemplatesMenu(m_db);
    theMainFrame->ShowOnlineCategory(GetUserSettings().DisplayOnlineTab && m_db->IsOnlineDb());
}

void CDBChild::ShowRouteWindow(bool show)
{
    if (!m_vsplit)
        return;
    QWidget* in = show ? m_routePane : static_cast<QWidget*>(m_graphPane);
    QWidget* out = show ? static_cast<QWidget*>(m_graphPane) : m_routePane;
    out->hide();
    m_vsplit->SetSecondPane(in);
    in->show();
    m_vsplit->UpdateLayout();
    if (!show && m_tree && GetUserSettings().PreviewTab) {
        // The preview follows a selection changed on the Route tab; one that
        // still shows the selection keeps its windows as the user left them.
        m_tree->UpdateFastview(false);
        // New preview windows replace those the list was bound to.
        OnTreeSelectionChanged();
    }
}

bool CDBChild::IsRouteWindowShown() const
{
    return m_vsplit && m_vsplit->GetSecondPane() == m_routePane;
}

void CDBChild::OnOpened()
{
    // The strip's start-up pages: the notes and fast-view pages as set.
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->ShowStartPages(GetUserSettings().PreviewTab == 1, GetUserSettings().NotesTab == 1);
    if (m_tree) {
        m_tree->SelectFirstRow();
        if (GetUserSettings().PreviewTab)
            m_tree->UpdateFastview(true);
        m_tree->setFocus();
    }
}

void CDBChild::RefreshOnlineData()
{
    if (!m_graphPane)
        return;
    // Only windows whose graphs took new data look at the tree: re-reading the
    // changed rows keeps the expanded rows and the selection, a reload would not.
    if (!m_graphPane->RefreshOnlineGraphs())
        return;
    if (m_tree && m_tree->RefreshChangedItems(nullptr))
        m_tree->viewport()->update();
    EvaluateTreeAlarms();
    if (m_list)
        m_list->Refresh();
}

void CDBChild::RefreshAll()
{
    if (!m_graphPane)
        return;
    // The tree first: the graphs' workers then read cells already re-read
    // instead of cells being re-read under them.
    if (m_tree && m_tree->RefreshChangedItems(nullptr))
        m_tree->viewport()->update();
    // The alarms before the graphs, so that these show the new data's levels.
    EvaluateTreeAlarms();
    m_graphPane->ReloadAllGraphs();
    if (m_list)
        m_list->Refresh();
}

bool CDBChild::EvaluateTreeAlarms()
{
    I_DB_TreeItem* root = m_tree ? m_tree->GetRoot() : nullptr;
    if (!root || !m_alarms.EvaluateSubtree(root))
        return false;
    m_tree->RefreshTabAlarmIcons();
    m_tree->viewport()->update();
    return true;
}

void CDBChild::RebuildViews()
{
    RebuildTreeRows();
    if (m_vsplit)
        m_vsplit->UpdateLayout();
}

void CDBChild::RebuildTreeRows()
{
    if (m_tree)
        m_tree->Reload();
}

void CDBChild::ShowSelectedCellInDataList()
{
    if (m_sync)
        m_sync->ShowSelectedCellInDataList();
}

void CDBChild::ApplyChangedSettings(bool alarmEvalChanged)
{
    I_DB_TreeItem* root = m_tree ? m_tree->GetRoot() : nullptr;
    auto* branch = root && root->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(root) : nullptr;
    if (branch && alarmEvalChanged) {
        CInfoWindow popup(g_strCommon.Evaluation, QStringLiteral("0%"), true);
        popup.show();
        branch->ReevaluateAlarms(0.0, 100.0, &popup);
        branch->RecalcSeverity();
        m_tree->RefreshTabAlarmIcons();
        m_tree->viewport()->update();
    }
    // Units, labels and scales of the open graphs come from the settings:
    // every graph of every page, the preview's too, loads again.
    if (m_graphPane)
        m_graphPane->ReloadAllGraphs();
    // The cells with new data and every branch.
    EvaluateTreeAlarms();
    // Its titles and numbers are in the units of the settings too.
    if (m_list)
        m_list->Refresh();
}

bool CDBChild::OnCommand(int id)
{
    if (!m_db)
        return false;
    // An entry of the graph drop-downs goes to the active graph's own command
    // handler; what it does not take gets the ordinary handling.
    if (m_sync->RouteGraphCommand(unsigned(id)))
        return true;
    if (id == RibbonCmd::TreeClose) {
        close();
        return true;
    }
    return m_commands->OnCommand(id);
}

bool CDBChild::OnUpdateCommand(int id, bool& enabled, bool& checked)
{
    if (!m_commands)
        return false;
    if (id == RibbonCmd::TreeClose) {
        enabled = true;
        checked = false;
        return true;
    }
    return m_commands->OnUpdate(id, enabled, checked);
}

void CDBChild::ShowGraphInDataList(IGraphWnd* window)
{
    if (m_list)
        m_list->ShowGraph(window, false);
}

IGraphWnd* CDBChild::GetDataListGraph() { return m_list ? m_list->GetBoundGraph() : nullptr; }

void CDBChild::UnbindDataList()
{
    if (m_sync)
        m_sync->OnGraphDestroyed(GetDataListGraph());
}

void CDBChild::SelectDataListRow(double time) { SelectDataListTime(time); }

void CDBChild::RefreshDataList()
{
    if (m_list)
        m_list->Refresh();
}

void CDBChild::FocusPlantTree()
{
    if (m_tree)
        m_tree->setFocus(Qt::OtherFocusReason);
}

void CDBChild::RefreshGraphRibbonItems()
{
    if (m_tree)
        m_tree->UpdateGraphRibbonMenus();
}

void CDBChild::ActivateGraphRibbonCategory()
{
    CMyMFCRibbonBar* ribbon = theMainFrame ? theMainFrame->GetRibbon() : nullptr;
    if (!ribbon)
        return;
    const int active = ribbon->GetActiveTab();
    if (active != CMainFrame::TabGraph && active != CMainFrame::TabRoute)
        ribbon->SetActiveCategory(CMainFrame::TabGraph);
}

void CDBChild::UpdateAlarmIcons()
{
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->UpdateAlarmIcons();
}

void CDBChild::RecalcTreeSeverity()
{
    I_DB_TreeItem* root = m_tree ? m_tree->GetRoot() : nullptr;
    if (!root || root->GetItemClass() != kItemClassBranch)
        return;
    static_cast<CBranch*>(root)->RecalcSeverity();
    m_tree->viewport()->update();
}

CollectionState* CDBChild::GetCollectionState() { return m_commands ? &m_commands->State() : nullptr; }

int CDBChild::SelectDataListTime(TimeValue time)
{
    return m_sync ? m_sync->SelectDataListTime(time) : -1;
}

void CDBChild::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (m_sync && m_sync->OnKey(event->key(), ctrl))
        setFocus();
    IDbWindow::keyPressEvent(event);
}

void CDBChild::OnTreeSelectionChanged()
{
    if (m_sync)
        m_sync->OnTreeSelectionChanged();
}

bool CDBChild::ActivateGraphPage(int index)
{
    return m_sync && m_sync->ActivatePage(index);
}

void CDBChild::FocusNextGraphItem()
{
    if (m_graphPane)
        m_graphPane->FocusNextGraphWindow();
}

int CDBChild::GetGraphTabCount() const
{
    return m_graphPane ? m_graphPane->GetTabCount() : 0;
}

bool CDBChild::GetGraphTabAlarmColor(int index, int& colour) const
{
    return m_graphPane && m_graphPane->GetTabAlarmColor(index, colour);
}

void CDBChild::SetGraphTabAlarmIcon(int index, int colour)
{
    if (m_graphPane)
        m_graphPane->SetTabAlarmIcon(index, colour);
}

I_DB_TreeItem* CDBChild::GetFirstSelectedItem()
{
    if (!m_tree)
        return nullptr;
    std::vector<I_DB_TreeItem*> items;
    m_tree->GetSelectedDbItems(items);
    return items.empty() ? nullptr : items.front();
}

void CDBChild::GetSelectedCells(std::vector<CDataCell*>& cells)
{
    cells.clear();
    if (m_tree)
        m_tree->GetSelectedDataCells(cells);
}

IGraphWnd* CDBChild::GetActiveGraph()
{
    return m_graphPane ? m_graphPane->GetActiveGraph() : nullptr;
}

int CDBChild::GetPageCount()
{
    return m_graphPane ? m_graphPane->GetTabCount() : 0;
}

void CDBChild::ActivatePage(int index)
{
    if (m_graphPane)
        m_graphPane->ActivateTab(index);
}

CGraphTabCtrl* CDBChild::Tabs() const { return m_graphPane ? m_graphPane->GetTabCtrl() : nullptr; }

bool CDBChild::HasGraphTabs() const { return Tabs() != nullptr; }

void CDBChild::SetGraphTabsRedraw(bool redraw)
{
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->SetRedraw(redraw);
}

void CDBChild::ClearGeneratedPages()
{
    CGraphTabCtrl* tabs = Tabs();
    if (!tabs)
        return;
    tabs->ClearGeneratedPages();
    if (CTab* fastview = tabs->GetFastviewPage())
        fastview->ClearPage();
}

int CDBChild::GetNewPageTabIndex() const { return Tabs() ? Tabs()->GetNewPageTabIndex() : -1; }

void CDBChild::EnsureGeneratedPage(const QString& name, int& position)
{
    CGraphTabCtrl* tabs = Tabs();
    if (!tabs || tabs->FindTabByName(name))
        return;
    tabs->CreateGeneratedPage(name, position);
    ++position;
}

IGraphWnd* CDBChild::AddGraphToPage(const QString& name, const std::vector<CDataCell*>& cells)
{
    CTab* page = Tabs() ? Tabs()->FindTabByName(name) : nullptr;
    if (!page || cells.empty())
        return nullptr;
    const QRect client(QPoint(0, 0), page->GetClientSize());
    CPageGraphWnd* window = nullptr;
    if (cells.size() >= 2)
        page->AddGraphForCells(cells, &window, client);
    else
        page->AddGraphForCell(cells.front(), &window, client);
    return window;
}

bool CDBChild::AddMultiGraph(const std::vector<CDataCell*>& cells)
{
    CGraphTabCtrl* tabs = Tabs();
    if (!tabs || cells.empty())
        return false;
    CTab* page = tabs->GetActivePage();
    if (!page || !page->IsGraphPage()) {
        page = tabs->GetFastviewPage();
        if (!page)
            return false;
        page->RemoveAllItems();
    }
    const QRect client(QPoint(0, 0), page->GetClientSize());
    CPageGraphWnd* window = nullptr;
    page->AddGraphForCells(cells, &window, client);
    if (window)
        window->RestartLoad();
    return window != nullptr;
}

bool CDBChild::IsCollectionServiceRunning()
{
    return m_commands && m_commands->CollectionServiceRunning();
}

void CDBChild::AssignOnlineUnit()
{
    if (m_commands)
        m_commands->AssignOnlineUnit();
}

void CDBChild::ReloadGraphWindows(const std::vector<IGraphWnd*>& windows)
{
    // A fresh load with the automatic scales kept: ReloadGraph(false) would
    // cancel the first pass and freeze the scales at their defaults.
    for (IGraphWnd* window : windows) {
        if (window)
            window->RestartLoad();
    }
}

void CDBChild::TileGraphPage(const QString& name)
{
    if (CTab* page = Tabs() ? Tabs()->FindTabByName(name) : nullptr)
        page->TileItems();
}

void CDBChild::FinishGeneratedPages()
{
    CGraphTabCtrl* tabs = Tabs();
    if (!tabs)
        return;
    tabs->CloseEmptyGeneratedPages();
    CTab* active = tabs->GetActivePage();
    if (!active || !active->IsGenerated())
        tabs->ActivateFirstGeneratedPage();
    tabs->UpdateAlarmIcons();
    if (!tabs->GetActivePage())
        tabs->SetActivePage(tabs->GetPage(0));
    tabs->SetRedraw(true);
    if (CTab* shown = tabs->GetActivePage())
        shown->ReloadGraphs(true);
}

void CDBChild::ShowInformation(const QString& caption, const QString& text)
{
    // Not a nested event loop: the box lives on its own until it is closed.
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool CDBChild::HasFastviewPage() const { return Tabs() && Tabs()->GetFastviewPage(); }

void CDBChild::EnsureFastviewPage()
{
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->EnsureFastviewPage(g_strTab.FastView);
}

bool CDBChild::IsFastviewPageActive() const
{
    return Tabs() && Tabs()->GetFastviewPage() && Tabs()->GetActivePage() == Tabs()->GetFastviewPage();
}

bool CDBChild::IsRouteCategoryActive() const
{
    // The route pane in the graphs' place, not the ribbon's tab: the frame
    // swaps the panes while the tab is still changing, and the preview must
    // follow the tree as soon as the graphs are back.
    return IsRouteWindowShown();
}

void CDBChild::ClearFastviewPage()
{
    if (CTab* fastview = Tabs() ? Tabs()->GetFastviewPage() : nullptr)
        fastview->ClearPage();
}

void CDBChild::ShowFastviewCells(const std::vector<CDataCell*>& cells)
{
    CGraphTabCtrl* tabs = Tabs();
    CTab* fastview = tabs ? tabs->GetFastviewPage() : nullptr;
    if (!fastview)
        return;
    std::vector<CPageGraphWnd*> windows;
    fastview->ShowCellsOneGraphEach(cells, windows);
    ReloadGraphWindows(std::vector<IGraphWnd*>(windows.begin(), windows.end()));
}

void CDBChild::ActivateFastviewPage()
{
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->SetActivePage(tabs->GetFastviewPage());
}

void CDBChild::CloseFastviewPage()
{
    CGraphTabCtrl* tabs = Tabs();
    CTab* fastview = tabs ? tabs->GetFastviewPage() : nullptr;
    if (!fastview)
        return;
    CTab* active = tabs->GetActivePage();
    tabs->CloseTab(fastview);
    if (active == fastview)
        tabs->ActivateTab(0);
    else
        tabs->SetActivePage(active);
}

bool CDBChild::StopAutoRefresh() { return theMainFrame && theMainFrame->StopAutoRefreshTimer(); }

void CDBChild::RestartAutoRefresh()
{
    if (theMainFrame)
        theMainFrame->StartAutoRefreshTimer(true);
}

void CDBChild::ShowNotesPage(bool on)
{
    CGraphTabCtrl* tabs = Tabs();
    if (!tabs)
        return;
    if (!on) {
        if (CNoteTab* notes = tabs->GetNotesPage())
            tabs->CloseTab(notes);
        return;
    }
    tabs->ShowNotesPage();
    if (m_tree)
        m_tree->RefreshNotesPage();
}

bool CDBChild::HasNotesPage() const { return Tabs() && Tabs()->GetNotesPage(); }

void CDBChild::FillNotesPage(const std::vector<FastView::NoteRow>& rows)
{
    CNoteTab* page = Tabs() ? Tabs()->GetNotesPage() : nullptr;
    if (!page)
        return;
    std::vector<NoteRec> notes;
    notes.reserve(rows.size());
    for (const FastView::NoteRow& row : rows) {
        notes.push_back(row.note);
        notes.back().Owner = row.branch;
    }
    page->FillList(notes);
}

void CDBChild::RefreshTemplatePages()
{
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->RefreshTemplatePages();
}

IGraphWnd* CDBChild::GetActiveGraphWindow() const { return m_graphPane ? m_graphPane->GetActiveGraph() : nullptr; }

bool CDBChild::OnTreeHostCommand(int id)
{
    return m_commands && m_commands->OnCommand(id);
}

void CDBChild::ExportStaticCell(CDataCell* cell, const UnitDesc& unit)
{
    if (auto* values = dynamic_cast<CDataCellStatic*>(cell))
        RunExportDialog(m_tree, values, unit);
}

void CDBChild::AddCellsFromTemplate(int index)
{
    if (m_commands)
        m_commands->OnCommand(DbCmd::FirstTemplate + index);
}

bool CDBChild::EditCells(const std::vector<CDataCell*>&)
{
    // The selection the tree asks about is the one the window's dialog opens for.
    return m_commands && m_commands->TreeEditProperties();
}

void CDBChild::CloseCellWindows(CDataCell* cell)
{
    // The cell is about to be deleted: its windows store no view as they close.
    if (CGraphTabCtrl* tabs = Tabs())
        tabs->RemoveGraphsOfCellAllPages(cell);
}

void CDBChild::RemoveRouteCellItems(I_DB_TreeItem* item)
{
    if (m_routePane)
        m_routePane->RemoveCellItems(item);
}

void CDBChild::SetGraphRibbonMenus(const std::vector<GraphRibbonEntry>& graphTypes,
                                   const std::vector<GraphRibbonEntry>& cursors)
{
    CMyMFCRibbonBar* ribbon = theMainFrame ? theMainFrame->GetRibbon() : nullptr;
    if (!ribbon)
        return;
    const auto toItems = [](const std::vector<GraphRibbonEntry>& entries) {
        std::vector<std::tuple<int, QString, int>> items;
        for (const GraphRibbonEntry& entry : entries)
            items.emplace_back(entry.commandId, entry.text, entry.image);
        return items;
    };
    ribbon->SetSubItems(RibbonRole::GraphType, toItems(graphTypes));
    ribbon->SetSubItems(RibbonRole::CursorType, toItems(cursors));
}

void CDBChild::ShowPreview(bool on)
{
    if (!m_tree)
        return;
    if (on)
        m_tree->UpdateFastview(true);
    else
        m_tree->CloseFastview();
}

void RegisterDbWindow()
{
    SetDbWindowMaker([](I_Db* db) -> IDbWindow* { return new CDBChild(db); });
    // Image cells turn picture files into stored PNG data through the capped reader.
    CellImageRows::InstallFileEncoder();
    // Image items of graph pages choose their picture in the picture library.
    SetPageImagePicker([](QWidget* parent, I_Db* db, int selectedId, int& chosenId) {
        CDBTree* tree = nullptr;
        for (QWidget* w = parent; w; w = w->parentWidget()) {
            if (auto* child = qobject_cast<CDBChild*>(w)) {
                tree = child->GetTree();
                break;
            }
        }
        int id = selectedId;
        ImageListDlg dialog(parent, db, g_strIconsDld.SelectImage, &id, tree);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosenId = id;
        return true;
    });
}
