#pragma once

#include "app/DbWindow.h"
#include "dbwindow/DbWindowSync.h"
#include "dbwindow/TreeAlarms.h"
#include "graph/GraphPagePorts.h"
#include "tree/DbTreeHost.h"

#include <memory>

class CDBTree;
class DbCommandHost;
struct CollectionState;
class CGraphPane;
class CGraphTabCtrl;
class CLBDataList;
class CLBDataListView;
class COnlineWnd;
class CRouteWnd;
class CTreeSplit;
class CVSplitWnd;
class I_Db;

// The window of one open database: on the left the plant tree over the data
// list, on the right the graph pane (or, while the route tab is shown, the
// route pane), an upright bar between them. It keeps tree, list and graph
// pane in step through its CDbWindowSync. Closing it closes the database
// (the registry keeps the object).
class CDBChild : public IDbWindow,
                 public IDbTreeHost,
                 public IGraphDocument,
                 private IDbWindowTreePort,
                 private IDbWindowPagesPort
{
    Q_OBJECT
public:
    // Without a database the window makes no panes.
    explicit CDBChild(I_Db* db, QWidget* parent = nullptr);
    // Stores the upright bar's ratio (clamped) into TreeWndRelSize, deletes the
    // panes and closes the database; its tree is freed only when that worked.
    ~CDBChild() override;

    I_Db* GetDb() const override { return m_db; }
    CDBTree* GetTree() const { return m_tree; }
    CLBDataList* GetDataList() const { return m_list; }
    CLBDataListView* GetDataListView() const { return m_listView; }
    CGraphPane* GetGraphPane() const { return m_graphPane; }
    CTreeSplit* GetTreeSplit() const { return m_treeSplit; }
    CVSplitWnd* GetVSplit() const { return m_vsplit; }
    CRouteWnd* GetRouteWindow() const { return m_routePane; }
    COnlineWnd* GetOnlineWindow() const { return m_onlinePane; }
    CDbWindowSync& GetSync() { return *m_sync; }

    void ShowRouteWindow(bool show) override;
    bool IsRouteWindowShown() const override;
    void OnOpened() override;
    void RefreshOnlineData() override;
    // Whether the database is online or not: changed tree items read again,
    // every graph reloaded, the data list refreshed.
    void RefreshAll() override;
    void RebuildViews() override;
    void ShowSelectedCellInDataList() override;
    // After the settings dialog's OK: with a changed alarm evaluation every
    // cell's alarms again (with a progress popup), then the tree's states.
    void ApplyChangedSettings(bool alarmEvalChanged) override;
    bool OnCommand(int id) override;

    // A graph window's record time changed: the list row of that time
    // selected; its index, or a negative value when no row has it.
    int SelectDataListTime(TimeValue time);

    // IDbTreeHost
    void OnTreeSelectionChanged() override;
    bool ActivateGraphPage(int index) override;
    void FocusNextGraphItem() override;
    int GetGraphTabCount() const override;
    bool GetGraphTabAlarmColor(int index, int& colour) const override;
    void SetGraphTabAlarmIcon(int index, int colour) override;
    bool HasGraphTabs() const override;
    void SetGraphTabsRedraw(bool redraw) override;
    void ClearGeneratedPages() override;
    int GetNewPageTabIndex() const override;
    void EnsureGeneratedPage(const QString& name, int& position) override;
    IGraphWnd* AddGraphToPage(const QString& name, const std::vector<CDataCell*>& cells) override;
    void ReloadGraphWindows(const std::vector<IGraphWnd*>& windows) override;
    void TileGraphPage(const QString& name) override;
    void FinishGeneratedPages() override;
    void ShowInformation(const QString& caption, const QString& text) override;
    bool HasFastviewPage() const override;
    void EnsureFastviewPage() override;
    bool IsFastviewPageActive() const override;
    bool IsRouteCategoryActive() const override;
    void ClearFastviewPage() override;
    void ShowFastviewCells(const std::vector<CDataCell*>& cells) override;
    void ActivateFastviewPage() override;
    void CloseFastviewPage() override;
    bool StopAutoRefresh() override;
    void RestartAutoRefresh() override;
    bool HasNotesPage() const override;
    void FillNotesPage(const std::vector<FastView::NoteRow>& rows) override;
    void RefreshTemplatePages() override;
    IGraphWnd* GetActiveGraphWindow() const override;
    void SetGraphRibbonMenus(const std::vector<GraphRibbonEntry>& graphTypes,
                             const std::vector<GraphRibbonEntry>& cursors) override;
    bool OnTreeHostCommand(int id) override;
    bool AddMultiGraph(const std::vector<CDataCell*>& cells) override;
    void ExportStaticCell(CDataCell* cell, const UnitDesc& unit) override;
    bool IsCollectionServiceRunning() override;
    void AssignOnlineUnit() override;
    void AddCellsFromTemplate(int index) override;
    bool EditCells(const std::vector<CDataCell*>& cells) override;
    void CloseCellWindows(CDataCell* cell) override;
    void RemoveRouteCellItems(I_DB_TreeItem* item) override;
    // "Show Fastview" turned on (the page is made and filled) or off.
    void ShowPreview(bool on) override;
    // "Notes" turned on (the page is made, filled and shown) or off (closed).
    void ShowNotesPage(bool on) override;

    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;

    // IGraphDocument: what the graph windows of its pages ask of it.
    void ShowGraphInDataList(IGraphWnd* window) override;
    IGraphWnd* GetDataListGraph() override;
    void UnbindDataList() override;
    void SelectDataListRow(double time) override;
    void RefreshDataList() override;
    void FocusPlantTree() override;
    void RefreshGraphRibbonItems() override;
    void ActivateGraphRibbonCategory() override;
    void UpdateAlarmIcons() override;
    void RecalcTreeSeverity() override;

    // Poll time, service and lock flags, and the pending flags the collection
    // log's worker sets; null without a database.
    CollectionState* GetCollectionState();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // IDbWindowTreePort
    I_DB_TreeItem* GetFirstSelectedItem() override;
    void GetSelectedCells(std::vector<CDataCell*>& cells) override;
    // IDbWindowPagesPort
    IGraphWnd* GetActiveGraph() override;
    int GetPageCount() override;
    void ActivatePage(int index) override;

    void RebuildTreeRows();
    // The tree's alarms evaluated from its root; when a state changed, the tree
    // and the pages' alarm icons repainted. True then.
    bool EvaluateTreeAlarms();
    CGraphTabCtrl* Tabs() const;
    void OnActivated();

    I_Db* m_db = nullptr;
    QWidget* m_client = nullptr;
    CVSplitWnd* m_vsplit = nullptr;
    CDBTree* m_tree = nullptr;
    CLBDataList* m_list = nullptr;
    CLBDataListView* m_listView = nullptr;
    CTreeSplit* m_treeSplit = nullptr;
    CGraphPane* m_graphPane = nullptr;
    CRouteWnd* m_routePane = nullptr;
    COnlineWnd* m_onlinePane = nullptr;
    std::unique_ptr<CDbWindowSync> m_sync;
    // The command controllers and their view of this window.
    std::unique_ptr<DbCommandHost> m_commands;
    CTreeAlarms m_alarms;
};

// Lets the main frame make database windows of this class.
void RegisterDbWindow();
