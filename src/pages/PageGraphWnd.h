#pragma once

#include "pages/PageGeometry.h"
#include "pages/TabWnd.h"

#include <QWidget>

#include <memory>

class CDataCell;
class GraphParams;
class I_Db;

// A graph window on a page as far as the page needs one: it owns its
// parameters, knows its kind and cells, describes itself as a graph item and
// draws a framed placeholder with its caption. The graph windows of each kind
// take its place as they come.
class CPageGraphWnd : public QWidget, public ITabWnd
{
    Q_OBJECT
public:
    // Takes ownership of params.
    CPageGraphWnd(GraphWndKind kind, GraphParams* params, I_Db* db, QWidget* page);
    ~CPageGraphWnd() override;

    bool IsGraphWnd() const override { return true; }
    ProtocolItem* MakeProtocolItem() const override;
    bool DrawTo(QPainter* painter, const QRect& target, const QRect& sheet, QString* title, int refresh) override;
    QWidget* GetWindow() override { return this; }

    GraphWndKind GetKind() const { return m_kind; }
    GraphParams* GetGraphParams() const { return m_params.get(); }
    QString GetCaption() const;
    bool ContainsCell(const CDataCell* cell) const;
    // The worst severity id of the window's data; -1 without.
    bool GetAlarmLevel(int& level) const;
    // Without records there is no current record time.
    bool GetTime(double& time) const;
    void SetTime(double) {}
    // Set at construction: the window stores its view settings as it closes.
    void SetStoreViewOnClose(bool store) { m_storeViewOnClose = store; }
    bool GetStoreViewOnClose() const { return m_storeViewOnClose; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Paint(QPainter& painter, const QRect& r) const;

    GraphWndKind m_kind;
    std::unique_ptr<GraphParams> m_params;
    I_Db* m_db = nullptr;
    bool m_storeViewOnClose = true;
};
