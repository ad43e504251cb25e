/*
 * Gives a page's child window its border, its mouse and keyboard handling and its popup menu. A
 * left press decides between moving and resizing, each mouse move applies the step since the last
 * cursor position, and the release stores the new place relative to the page. Menu picks, double
 * clicks and Enter lead to hooks such as Edit and OnItemCommand, which the kinds override.
 * Painting runs from border to clipped content to focus frame. Most restacking and the list of
 * windows belong to the page, which the item reaches through GetPage or its parent.
 */
#include "pages/TabFrameWnd.h"

#include "pages/Tab.h"
#include "settings/StrDataType.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CTabFrameWnd::CTabFrameWnd(CTab* page, const QRect& rect) : QWidget(page)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // Delivers mouse moves with no button down, so the cursor shape can follow the border under a
    // hovering mouse.
    setMouseTracking(true);
    // Set before the geometry, so a taller rectangle is already cut to kMaxHeight when it is
    // applied.
    setMaximumSize(QWIDGETSIZE_MAX, kMaxHeight);
    setGeometry(rect);
    show();
    // Must follow setGeometry, because it records the place the item has now.
    StoreRelativeRect();
    raise();
    // CursorAt reads the elapsed time, which is undefined for a timer that was never started.
    m_menuTick.start();
}

// During the page's own destruction the parent is no longer a CTab to Qt, so the cast gives null.
// After the Close command this is the second RemoveWindow for the same item, so that method has to
// accept a window that has already left the list.
CTabFrameWnd::~CTabFrameWnd()
{
    // A page that is itself being destroyed has let its windows go already.
    if (CTab* page = qobject_cast<CTab*>(parentWidget()))
        page->RemoveWindow(this);
}

// Draws the content without border or focus frame. A null painter skips the drawing, so the call
// can also serve just to request a repaint.
bool CTabFrameWnd::DrawTo(QPainter* painter, const QRect& target, const QRect&, QString*, int refresh)
{
    if (painter)
        Draw(*painter, target, true);
    if (refresh)
        update();
    return true;
}

void CTabFrameWnd::Draw(QPainter&, const QRect&, bool) {}

// An item of 100 by 80 pixels has a client area of 92 by 72 at (4, 4).
QRect CTabFrameWnd::ClientRect() const { return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder); }

// The order of the tests matters: a running move wins over the position, and corners come before
// sides because a corner also has the bit of each side. For kHandDelayMs after a right press the
// client area shows the arrow instead of the hand.
Qt::CursorShape CTabFrameWnd::CursorAt(QPoint pos) const
{
    if (m_moving)
        return Qt::OpenHandCursor;
    if (ClientRect().contains(pos))
        return m_menuTick.elapsed() > kHandDelayMs ? Qt::OpenHandCursor : Qt::ArrowCursor;
    const int edges = EdgesAt(pos);
    if ((edges & (Left | Top)) == (Left | Top) || (edges & (Right | Bottom)) == (Right | Bottom))
        return Qt::SizeFDiagCursor;
    if ((edges & (Right | Top)) == (Right | Top) || (edges & (Left | Bottom)) == (Left | Bottom))
        return Qt::SizeBDiagCursor;
    if (edges & (Left | Right))
        return Qt::SizeHorCursor;
    if (edges & (Top | Bottom))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

// Returns a set of Edge bits. At a width of 100, x = 97 gives Right, since 97 >= 96; the point (2,
// 2) gives Left | Top, which is 3.
int CTabFrameWnd::EdgesAt(QPoint pos) const
{
    int edges = None;
    if (pos.x() < kBorder)
        edges |= Left;
    if (pos.x() >= width() - kBorder)
        edges |= Right;
    if (pos.y() < kBorder)
        edges |= Top;
    if (pos.y() >= height() - kBorder)
        edges |= Bottom;
    return edges;
}

void CTabFrameWnd::AddEntry(QMenu& menu, const QString& text, unsigned id, bool checked, bool checkable)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setCheckable(checkable);
    action->setChecked(checked);
}

void CTabFrameWnd::BuildMenu(QMenu& menu)
{
    AddMenuItems(menu);
    QMenu* position = menu.addMenu(g_strPageItems.Position);
    AddEntry(*position, g_strPageItems.MoveToBack, kCmdMoveToBack);
    AddEntry(*position, g_strPageItems.MoveToFront, kCmdMoveToFront);
    AddEntry(*position, g_strPageItems.MoveBackward, kCmdMoveBackward);
    AddEntry(*position, g_strPageItems.MoveForward, kCmdMoveForward);
}

void CTabFrameWnd::ShowMenu(QPoint globalPos)
{
    QMenu menu(this);
    BuildMenu(menu);
    // Blocks until the menu closes and gives null when it is dismissed. Edit has id 0, so a pick
    // is recognised by its data being valid and not by the value.
    QAction* chosen = menu.exec(globalPos);
    if (chosen && chosen->data().isValid())
        OnCommand(chosen->data().toUInt());
}

void CTabFrameWnd::OnCommand(unsigned id)
{
    CTab* page = GetPage();
    switch (id) {
    case kCmdEdit:
        if (Edit())
            update();
        return;
    case kCmdClose:
        // Out of the list first, so a save or print started now no longer has it.
        if (page)
            page->RemoveWindow(this);
        // Queued, so the close runs from the event loop after this handler and its callers have
        // returned. The item is deleted by closing and must not be used after that.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    case kCmdMoveToBack:
        if (page)
            page->ChangeZOrder(this, 1);
        return;
    case kCmdMoveToFront:
        ChangeZOrder(0);
        return;
    case kCmdMoveBackward:
        if (page)
            page->ChangeZOrder(this, 2);
        return;
    case kCmdMoveForward:
        if (page)
            page->ChangeZOrder(this, 3);
        return;
    default:
        // The range reserved for the kinds; the item is redrawn only when the kind reports that it
        // handled the command.
        if (id >= 2 && id <= 9 && OnItemCommand(id))
            update();
        return;
    }
}

void CTabFrameWnd::paintEvent(QPaintEvent*)
{
    // Runs once, at the first real paint. The constructor could not do this, because a virtual
    // call there does not reach the kind's override.
    if (!m_painted) {
        OnFirstPaint();
        m_painted = true;
    }
    QPainter painter(this);
    // The sizing border, then the content in the client area.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1));
    painter.save();
    // Keeps the content off the border. The clip is lifted again before the focus frame, which
    // lies in the border: three outlines at 0, 1 and 2 pixels of its 4.
    painter.setClipRect(ClientRect());
    Draw(painter, ClientRect(), false);
    painter.restore();
    if (HasFocus()) {
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i)
            painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
    }
}

void CTabFrameWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // Ends a running drag before the menu opens. Moves also arrive with no button down, so a flag
    // left set would make the item follow the cursor afterwards.
    if (event->button() == Qt::RightButton) {
        m_moving = false;
        m_resizeEdges = None;
        m_menuTick.restart();
        ShowMenu(global);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    repaint();
    setFocus(Qt::MouseFocusReason);
    if (ClientRect().contains(event->position().toPoint()))
        m_moving = true;
    else
        m_resizeEdges = EdgesAt(event->position().toPoint());
    m_last = global;
}

void CTabFrameWnd::mouseMoveEvent(QMouseEvent* event)
{
    // Global coordinates, because the item moves under the cursor and its own coordinates would
    // shift with it.
    const QPoint global = event->globalPosition().toPoint();
    const int dx = global.x() - m_last.x();
    const int dy = global.y() - m_last.y();
    setCursor(CursorAt(event->position().toPoint()));
    if (dx == 0 && dy == 0)
        return;
    m_last = global;
    CTab* page = GetPage();
    if (!page)
        return;
    if (m_moving) {
        const QRect moved = ClampDrag(geometry(), dx, dy, page->GetClientSize());
        move(moved.topLeft());
        update();
    } else if (m_resizeEdges != None) {
        QRect r = geometry();
        // Comes to 12. With the right edge at 200 the left edge stops at 188, so the dragged edge
        // cannot pass the opposite one and some client area remains.
        const int minimum = 2 * kBorder + 4;
        if (m_resizeEdges & Left)
            r.setLeft(std::min(r.left() + dx, r.right() - minimum));
        if (m_resizeEdges & Right)
            r.setRight(std::max(r.right() + dx, r.left() + minimum));
        if (m_resizeEdges & Top)
            r.setTop(std::min(r.top() + dy, r.bottom() - minimum));
        if (m_resizeEdges & Bottom)
            r.setBottom(std::max(r.bottom() + dy, r.top() + minimum));
        if (r.height() > kMaxHeight)
            r.setHeight(kMaxHeight);
        setGeometry(r);
    }
}

void CTabFrameWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The place is stored once at the end of a drag, not at each step, and not after a release
    // that ended neither a move nor a resize.
    if (m_moving || m_resizeEdges != None)
        StoreRelativeRect();
    m_moving = false;
    m_resizeEdges = None;
}

void CTabFrameWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && Edit())
        update();
}

// Caught here because QWidget::event uses Tab for its own focus change before keyPressEvent would
// see it. Shift+Tab arrives as Key_Backtab and stays with Qt.
bool CTabFrameWnd::event(QEvent* event)
{
    // Tab walks the page's windows instead of the widget focus chain.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        if (CTab* page = GetPage())
            page->FocusNextWindow();
        return true;
    }
    return QWidget::event(event);
}

void CTabFrameWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (Edit())
            update();
        // Takes the focus back after the dialog that Edit may have opened.
        setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CTabFrameWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CTabFrameWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
