#pragma once

#include "pages/PageGeometry.h"
#include "pages/TabWnd.h"
#include "graph/IGraphWnd.h"

#include <QWidget>

#include <memory>

class CDataCell;
class GraphParams;
class I_Db;

// A graph window on a page as far as the page needs one: it owns its
// parameters, knows its kind and cells, describes itself as a graph item and
// draws a framed placeholder with its caption. The graph windows of each kind
// take its place as they come. To the database window and the plant tree it
// is an IGraphWnd: its cell, alarm level, time and reload.
class CPageGraphWnd : public QWidget, public ITabWnd, public IGraphWnd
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
    bool ContainsCell(const CDataCell* cell) const override;
    // The worst severity id of the window's cells (their evaluated state);
    // -1 without.
    bool GetAlarmLevel(int& level) const override;
    // Without records there is no current record time.
    bool GetTime(double& time) const;
    void SetTime(double) {}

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
    void SetStoreViewOnClose(bool store) { m_storeViewOnClose = store; }
    bool GetStoreViewOnClose() const { return m_storeViewOnClose; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CDataCell* FirstCell() const;
    void Paint(QPainter& painter, const QRect& r) const;

    PageGraphKind m_kind;
    std::unique_ptr<GraphParams> m_params;
    I_Db* m_db = nullptr;
    bool m_storeViewOnClose = true;
    int m_reloads = 0;
};
