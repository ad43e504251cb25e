/*
 * Connects one database window to its command controllers by implementing the interfaces through
 * which they reach it. A command id enters at OnCommand and is offered to the controllers in turn;
 * the one that knows it calls back into the overrides for the selection, the dialogs and the work
 * on tree, pages and graphs. OnUpdate takes the same path to find out whether a command is enabled
 * or checked. The controllers live inside the object they call back into, so the order of the
 * members matters.
 */
#pragma once

#include "dbwindow/DbCommands.h"
#include "dbwindow/DbGraphCommands.h"
#include "dbwindow/DbNavCommands.h"
#include "dbwindow/DbPageCommands.h"

#include "pages/reports/BasicReport.h"

#include <memory>

class CDBChild;
class CTab;

namespace platform {
class ServiceManager;
}

// The database window's side of its command controllers: the boxes and
// dialogs as widgets, the tree and the graph pane as they stand. Operations
// whose targets (tree-item dialogs, page storage, reports, routes, online
// units, the service layer) are built elsewhere answer "not done" here.
class DbCommandHost final : public IDbCommandHost, public IDbNavHost, public IDbPageHost, public IGraphCommandPort
{
public:
    // The window is kept by reference, so it must outlive this host.
    explicit DbCommandHost(CDBChild& window);
    // Declared here because platform::ServiceManager is only forward declared: the unique_ptr to
    // it can be destroyed only where the full type is known.
    ~DbCommandHost();

    // The controllers in turn; false when none knows the id.
    bool OnUpdate(int id, bool& enabled, bool& checked);
    // True means the id was recognised, not that anything was done: DbCommands also answers true
    // when the user lacks the right.
    bool OnCommand(int id);
    CollectionState& State() { return m_state; }

    // Shared by the three host faces.
    I_Db* CommandDb() override;
    bool HasTree() override;
    // DbCommands passes a fresh vector and takes one left empty to mean that nothing is selected.
    void SelectedItems(std::vector<I_DB_TreeItem*>& items) override;
    void ShowWarning(const QString& text, const QString& caption) override;
    void ShowInfo(const QString& text, const QString& caption) override;
    void SetWaitCursor(bool on) override;
    void TreeFocus() override;
    void TreeRepaint() override;

    // IDbCommandHost
    I_DB_TreeItem* CurrentItem() override;
    void TreeAddBranch() override;
    // Expects the checks to be done: DbCommands tests the tree right first and, for a cut, the
    // online lock as well.
    void TreeMarkSelection(bool cut) override;
    bool TreeCanPaste() override;
    void TreePaste() override;
    // For the tree's developer commands.
    bool CollectionServiceRunning();
    // Goes straight to the navigation controller, without passing through the id dispatch.
    void AssignOnlineUnit() { m_nav.AssignOnlineUnit(); }
    void TreeDeleteSelection() override;
    bool TreeEditProperties() override;
    // Receives a cell that is already saved and that the caller has just released from its
    // unique_ptr. The caller still reads the cell after this call, so it must stay alive.
    void TreeLinkNewCell(CDataCell* cell) override;
    void TreeIconsChanged() override;
    void TreeApplyFilter() override;
    bool TreeFilterActive() override;
    void TreeExpandAll() override;
    void TreeCollapseAll() override;
    void RepaintWindow() override;
    // The cells remain the caller's. On false it deletes them all, so no pointer to them may be
    // kept.
    bool RunNewCellsDialog(const std::vector<CDataCell*>& cells) override;
    bool RunLibraryDialog(DbLibraryDialog dialog) override;
    void RouteListAddCell(CRoute* route, CDataCell* cell) override;
    void PagesReloadAllGraphs() override;
    void PagesUseGlobalViews() override;

    // IDbNavHost
    bool HasActivePage() override;
    void SelectedSubtrees(std::vector<I_DB_TreeItem*>& items) override;
    void ShowError(const QString& text, const QString& caption) override;
    bool AskOkCancel(const QString& text, const QString& caption) override;
    bool AskDateTime(const QString& title, TimeValue& time) override;
    bool AskDateRange(const QString& title, TimeValueRange& range) override;
    bool AskChoice(const QString& title, const QString& label, const std::vector<std::pair<QString, int>>& choices,
                   QString& text, int& value) override;
    // There is no progress window here, so code using the result has to cope with null.
    I_InfoWnd* Progress() override { return nullptr; }
    bool ActiveGraphRecordTime(TimeValue& time) override;
    void FocusActiveGraph() override;
    void TreeGoTo(I_DB_TreeItem* item) override;
    void RecalcTabIcons() override;
    void ReloadActivePageGraphs() override;
    bool RouteListCan(RouteListOp op) override;
    void RouteListDo(RouteListOp op) override;
    bool IsServiceRunning(const QString& serviceName) override;
    QString ComputerName() override;
    TimeValue Now() override;
    bool RunCollectionLog(int mode, const QString& title) override;
    bool RunOnlineUnitsDialog() override;
    bool RunCompress(const QString& title) override;
    void CloseWindow() override;

    // IDbPageHost
    ActivePageFacts ActivePage() override;
    void ActivatePage(int index) override;
    void DoPageOp(PageOp op) override;
    void AddPageBox(PageBox box, int x, int y, int w, int h) override;
    void PageWindowSize(int& w, int& h) override;
    void RunStoredPagesDialog(int mode) override;
    std::unique_ptr<Protocol> SerializeActivePage(bool) override;
    int ProtocolPageCount(const Protocol& protocol) override;
    void RenameSinglePage(Protocol& protocol, const QString& name) override;
    bool AskText(const QString& title, int maxLength, QString& text) override;
    YesNoCancel AskYesNoCancel(const QString& text) override;
    bool ActivateReportPage() override;
    bool AskReportSpan() override;
    QString BuildReport(ReportKind kind, bool compact) override;
    void AppendReport(const QString& html) override;
    bool ReportPageBusy() override;
    void SelectedCells(std::vector<CDataCell*>& cells) override;
    bool CanShowTogether(const std::vector<CDataCell*>& cells) override;
    bool MultiGraphTarget(bool& quickView) override;
    void ClearQuickView() override;
    void AddGraphWindow(const std::vector<CDataCell*>& cells) override;
    void PrepareSelectionPages() override;
    void CloseGeneratedPages() override;

    // IGraphCommandPort
    ActiveGraphFacts ActiveGraph() override;
    void ApplyToActiveGraph(GraphOp op, int value) override;

private:
    // Use this instead of m_services, which is null until the first call.
    platform::ServiceManager& Services();
    // The page a multigraph goes to: the active graph page, else the fast view.
    CTab* MultiGraphPage(bool& quickView);

    CDBChild& m_window;
    CollectionState m_state;
    std::unique_ptr<platform::ServiceManager> m_services; // made on first use
    ReportTimeSpan m_reportSpan; // of the basic report being built
    // The controllers come after the window, the state and the services because members are built
    // in this order and destroyed in reverse: what they may use exists before them and outlives
    // them.
    DbCommands m_edit;
    DbNavCommands m_nav;
    DbPageCommands m_pages;
    DbGraphCommands m_graphs;
};
