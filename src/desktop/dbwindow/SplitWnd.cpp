/*
 * Divides the parent's area between two panes and a bar, and turns a drag of the bar into a new
 * ratio. The ratio is the layout state: a move during a drag rewrites it from the pointer's place
 * in the parent, and RecalcLayout derives all three rectangles from it again. A left press starts
 * the drag, moves without one are ignored, and the left release ends it.
 */
#include "dbwindow/SplitWnd.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"

#include <QMouseEvent>
#include <QPainter>

CSplitWnd::CSplitWnd(SplitOrientation orientation, double ratio, QWidget* first, QWidget* second,
                     QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_ratio(ratio), m_first(first), m_second(second)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(orientation == SplitOrientation::Upright ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void CSplitWnd::RecalcLayout(int width, int height)
{
    const SplitRects rects = GetSplitRects(m_orientation, m_ratio, width, height);
    // Panes follow the bar at once while it is dragged, so each is repainted now.
    auto place = [](QWidget* window, const SplitRect& rect) {
        window->setGeometry(rect.ToQRect());
        window->update();
    };
    if (m_first)
        place(m_first, rects.first);
    place(this, rects.bar);
    if (m_second)
        place(m_second, rects.second);
}

void CSplitWnd::UpdateLayout()
{
    // Pane and bar geometry is in the parent's coordinates, so without a parent there is nothing
    // to lay out.
    if (QWidget* parent = parentWidget())
        RecalcLayout(parent->width(), parent->height());
}

void CSplitWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The grab keeps the moves and the release coming when the pointer outruns the thin bar; the
    // release handler must give it back.
    grabMouse();
    m_dragging = 1;
}

void CSplitWnd::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (!m_dragging || !parent)
        return;
    // Global coordinates, because the bar moves under the pointer during the drag and its local
    // ones shift with it.
    const QPoint screen = mapToGlobal(event->position().toPoint());
    const QRect parentRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    // Outside the parent the bar stays where it was last inside.
    if (!parentRect.contains(screen))
        return;
    m_ratio = SplitRatioFromPoint(m_orientation, screen, parentRect);
    RecalcLayout(parent->width(), parent->height());
}

void CSplitWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QWidget::mouseReleaseEvent(event);
    releaseMouse();
    m_dragging = 0;
}

void CSplitWnd::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends the double click in place of the second press, so no drag starts here and the
    // release that follows goes to the base class.
    UpdateLayout();
}

void CSplitWnd::paintEvent(QPaintEvent*)
{
    // The colour of the graph pages' background.
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)));
}
