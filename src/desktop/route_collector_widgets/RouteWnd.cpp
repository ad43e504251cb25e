#include "route_collector_widgets/RouteWnd.h"

#include "graph/ColorScheme.h"
#include "route_collector_widgets/RouteList.h"
#include "route_collector_widgets/StrRoute.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kInfoIconSize = 32;

} // namespace

CRouteInfoWnd::CRouteInfoWnd(QWidget* parent)
    : QWidget(parent), m_text(g_strRoute.RouteList),
      m_icon(QIcon::fromTheme(QStringLiteral("format-list-ordered")))
{
}

void CRouteInfoWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    painter.drawLine(0, area.height() - 1, area.width() - 1, area.height() - 1);
    const int iconTop = (area.height() - kInfoIconSize) / 2;
    m_icon.paint(&painter, QRect(10, iconTop, kInfoIconSize, kInfoIconSize));
    const QFont font = GetGraphColorScheme()->Font(SchemeEntry::treeBranch);
    painter.setFont(font);
    const int textLeft = 10 + kInfoIconSize + 20;
    // The text's top a little above the middle: about centred.
    const int textTop = area.height() / 2 - 5;
    painter.drawText(QPoint(textLeft, textTop + QFontMetrics(font).ascent()), m_text);
}

CRouteWnd::CRouteWnd(I_Db* db, QWidget* window, QWidget* parent) : QWidget(parent), m_db(db), m_window(window)
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    m_info = new CRouteInfoWnd(this);
    m_list = new CRouteList(db, this, this);
    m_list->Init();
}

void CRouteWnd::AddRouteItem(CRoute* route, CDataCell* cell) { m_list->AddItem(route, cell); }

void CRouteWnd::RemoveCellItems(const I_DB_TreeItem* item) { m_list->RemoveCellItems(item); }

void CRouteWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int header = std::min(kHeaderHeight, height());
    m_info->setGeometry(0, 0, width(), header);
    m_list->setGeometry(0, header, width(), height() - header);
}
