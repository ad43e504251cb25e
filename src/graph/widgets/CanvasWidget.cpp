/*
 * Turns Qt events into calls on the canvas and carries the canvas's requests back to the widget.
 * Mouse and wheel positions are rounded to whole pixels, and buttons and modifiers are packed into
 * one flag word. In the other direction the constructor installs callbacks that queue repaints and
 * busy-timer changes to the widget's thread, where each timer tick re-enters the canvas. Presses,
 * releases and moves end by asking the canvas which pointer to show.
 */
#include "graph/widgets/CanvasWidget.h"

#include "graph/Canvas.h"
#include "graph/widgets/CanvasCursors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Builds the flag word bit by bit: a left drag with Shift held gives kFlagLeftButton | kFlagShift.
// Other buttons and modifiers add nothing.
unsigned FlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kFlagLeftButton;
    if (buttons & Qt::RightButton)
        flags |= kFlagRightButton;
    if (buttons & Qt::MiddleButton)
        flags |= kFlagMiddleButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= kFlagShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kFlagCtrl;
    return flags;
}

} // namespace

Qt::CursorShape CursorShapeOfKind(int kind) { return CanvasCursorOfKind(kind).shape(); }

CCanvasWidget::CCanvasWidget(IGraph* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is down, and the pointer shape would
    // not follow a plain hover.
    setMouseTracking(true);
    // Qt no longer erases the background before a paint, so Paint has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The worker asks for repaints from its thread: queue them to this widget.
    QPointer<QWidget> self(this);
    m_canvas->SetInvalidate([self] {
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->update(); }, Qt::QueuedConnection);
    });
    QPointer<CCanvasWidget> host(this);
    // A QTimer may only be started and stopped in its own thread, hence the queued calls. The
    // guard is tested again when the call runs, because the widget may be gone by then.
    m_canvas->SetBusyTimerHooks(
        [host](int id, int ms) {
            QMetaObject::invokeMethod(
                host.data(),
                [host, id, ms] {
                    if (!host)
                        return;
                    // The id is stored before the start so that every tick passes the right one.
                    // There is one timer: a second start replaces both id and interval, and a stop
                    // ignores its id.
                    host->m_busyId = id;
                    host->m_busyTimer.start(ms);
                },
                Qt::QueuedConnection);
        },
        [host](int) {
            QMetaObject::invokeMethod(
                host.data(), [host] { if (host) host->m_busyTimer.stop(); }, Qt::QueuedConnection);
        });
    connect(&m_busyTimer, &QTimer::timeout, this, [this] { m_canvas->OnTimer(m_busyId); });
}


void CCanvasWidget::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    m_canvas->Paint(&dc);
}

void CCanvasWidget::resizeEvent(QResizeEvent*)
{
    m_canvas->Resize(width(), height());
}

void CCanvasWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const unsigned flags = FlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_canvas->OnLButtonDown(flags, p.x(), p.y());
    else if (event->button() == Qt::MiddleButton)
        m_canvas->OnMButtonDown(flags, p.x(), p.y());
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        setFocus(Qt::MouseFocusReason);
    ApplyCursor();
}

void CCanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // On a release Qt's buttons() no longer contains the button that went up, so a plain left
    // release arrives with no button flag.
    const unsigned flags = FlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_canvas->OnLButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::MiddleButton)
        m_canvas->OnMButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
    {
        setFocus(Qt::MouseFocusReason);
        m_canvas->OnRButtonUp(flags, p.x(), p.y());
    }
    ApplyCursor();
}

void CCanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Replaces Qt's default, which would treat the second press as an ordinary one; the canvas
    // gets OnLButtonDblClk instead of another OnLButtonDown.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_canvas->OnLButtonDblClk(FlagsOf(event->buttons(), event->modifiers()), p.x(), p.y());
    setFocus(Qt::MouseFocusReason);
}

void CCanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_canvas->OnMouseMove(FlagsOf(event->buttons(), event->modifiers()), p.x(), p.y());
    ApplyCursor();
}

void CCanvasWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The delta is in eighths of a degree, 120 for one notch of a common wheel, negative when
    // turned towards the user.
    m_canvas->OnWheel(FlagsOf(event->buttons(), event->modifiers()), event->angleDelta().y(), p.x(), p.y());
    event->accept();
}

void CCanvasWidget::keyPressEvent(QKeyEvent* event)
{
    m_canvas->OnKeyDown(event->key(), event->count(), FlagsOf(Qt::NoButton, event->modifiers()));
}

void CCanvasWidget::focusInEvent(QFocusEvent*)
{
    m_canvas->OnFocus(true);
}

void CCanvasWidget::focusOutEvent(QFocusEvent*)
{
    m_canvas->OnFocus(false);
}

void CCanvasWidget::ApplyCursor()
{
    setCursor(CanvasCursorOfKind(m_canvas->GetCursorKind()));
}
