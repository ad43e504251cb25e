#pragma once

#include "pages/PageGeometry.h"
#include "pages/TabWnd.h"
#include "graph/GraphPagePorts.h"
#include "graph_windows/GraphWnd.h"
#include "graph/IGraphWnd.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CDataCell;
class GraphParams;
class I_Db;

// A graph window on a page as far as the page needs one: it owns its
// parameters, knows its kind and cells and describes itself as a graph item.
// For the kinds that have a graph window it holds that window, filling it,
// and passes the page's and the document's calls on to it; to the window it is
// the page (IGraphPage). The other kinds draw a framed placeholder with their
// caption. To the database window and the plant tree it is an IGraphWnd: its
// cell, alarm level, time and reload (GetGraph gives the window itself).
class CPageGraphWnd : public QWidget, public ITabWnd, public IGraphWnd, public IGraphPage
{
    Q_OBJECT
public:
    // Takes ownership of params.
    CPageGraphWnd(PageGraphKind kind, GraphParams* params, I_Db* db, QWidget* page);
    ~CPageGraphWnd() override;

    bool IsGraphWnd() const override { return true; }
    ProtocolItem* MakeProtocolItem() const override;
    bool DrawTo(QPainter* painter, const QRect& target, const QRect& sheet, QString* title, int refresh) override;
    QWidget* GetWindow() override { return this; }

    PageGraphKind GetKind() const { return m_kind; }
    GraphParams* GetGraphParams() const { return m_params.get(); }
    QString GetCaption() const;
    // The client area (below the title bar) in this window's coordinates.
    QRect GetClientArea() const;
    // The held window's first load; nothing for the placeholder kinds.
    void RestartLoad() override;
    // The held window lays its canvases out again (a request for stage 4).
    void RequestLayout();
    bool ContainsCell(const CDataCell* cell) const override;
    // The worst severity id of the window's cells (their evaluated state);
    // -1 without.
    bool GetAlarmLevel(int& level) const override;
    // Without records (or a window) there is no current record time.
    bool GetTime(double& time) const;
    void SetTime(double time);
    // The graph window held, or null for the placeholder kinds.
    CGraphWnd* GetGraphWindow() const { return m_graph.data(); }
    // The graph window, or this placeholder.
    IGraphWnd* GetGraph();

    // IGraphWnd: the first cell of the window found in the database's tree.
    CDataCell* GetCurrentCell() override;
    bool GetCurrentRecordTime(double& time) override { return GetTime(time); }
    void GoToRecordTime(double time) override { SetTime(time); }
    void ReloadGraph(bool fullRescale) override;
    UnitDesc GetDisplayUnit() const override;
    // Until the windows of each kind give their own: the ribbon's default
    // graph types and every cursor type.
    void GetGraphTypeList(std::vector<GraphRibbonEntry>& entries) override;
    void GetCursorTypeList(std::vector<GraphRibbonEntry>& entries) override;
    // Times the window was asked to reload (tests and the page's checks).
    int GetReloadCount() const { return m_reloads; }
    // Set at construction: the window stores its view settings as it closes.
    void SetStoreViewOnClose(bool store);
    bool GetStoreViewOnClose() const { return m_storeViewOnClose; }

    // IGraphPage: the held window's page calls, on this page item.
    bool BroadcastTime(double time, IGraphWnd* sender) override;
    bool BroadcastCursor(double x, IGraphWnd* sender) override;
    void FocusNextWindow(IGraphWnd* window) override;
    void RemoveWindow(IGraphWnd* window) override;
    void ChangeZOrder(IGraphWnd* window, int mode) override;
    void BringItemsToTop() override;
    using ITabWnd::StoreRelativeRect;
    void StoreRelativeRect(IGraphWnd* window) override;
    void UpdateAlarmIcon() override;
    QWidget* GetPlacedWidget(IGraphWnd* window) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CDataCell* FirstCell() const;
    void Paint(QPainter& painter, const QRect& r) const;

    PageGraphKind m_kind;
    std::unique_ptr<GraphParams> m_params;
    I_Db* m_db = nullptr;
    bool m_storeViewOnClose = true;
    int m_reloads = 0;
    QPointer<CGraphWnd> m_graph;
    bool m_closing = false;
};
