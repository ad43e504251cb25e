/*
 * Connects a canvas to Qt: events go to the canvas as flags and client pixels, and its repaint and
 * busy timer requests come back as queued calls. A canvas call may run a command that disposes of
 * this very view, so the handlers that call into it put their widget on a stack of busy widgets.
 * The dispose functions consult that stack: a busy view is retired and deleted later, and its
 * canvas is handed to it. Handlers that go on after the canvas call check for retirement first.
 */
#include "graph_widgets/CanvasWidget.h"

#include "graph/Canvas.h"
#include "graph/IGraphWnd.h"
#include "graph_widgets/CanvasCursors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <vector>

namespace {

// The widgets whose handlers are on the stack, innermost last (user-interface
// thread). Guarded: a widget deleted under a handler by other code reads as null.
std::vector<QPointer<QWidget>>& BusyWidgets()
{
    // A stack, because a handler that runs a nested event loop can have other handlers run inside
    // it.
    static std::vector<QPointer<QWidget>> widgets;
    return widgets;
}

// Other buttons and modifiers, such as Alt, are dropped.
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

WidgetHandlerScope::WidgetHandlerScope(QWidget* widget)
{
    BusyWidgets().push_back(widget);
}

WidgetHandlerScope::~WidgetHandlerScope()
{
    // Scopes live on the stack, so the innermost is the last one.
    if (!BusyWidgets().empty())
        BusyWidgets().pop_back();
}

bool HandlerRunsWithin(const QWidget* widget)
{
    if (!widget)
        return false;
    // The whole stack is searched, as the outer handlers have yet to return too. Descendants count
    // because deleting a widget deletes its children under their running handlers.
    for (const QPointer<QWidget>& busy : BusyWidgets()) {
        if (busy && (busy == widget || widget->isAncestorOf(busy)))
            return true;
    }
    return false;
}

void DisposeWidget(QWidget* widget)
{
    if (!widget)
        return;
    if (HandlerRunsWithin(widget)) {
        // deleteLater leaves the object in place until the handler has returned; hiding it makes
        // it vanish for the user at once.
        widget->hide();
        widget->deleteLater();
        return;
    }
    delete widget;
}

void DisposeCanvasView(QWidget* view)
{
    // A null view or a widget of another class gives null here and goes to the plain delete, which
    // does nothing for null.
    auto* canvasView = dynamic_cast<CCanvasWidget*>(view);
    if (canvasView && HandlerRunsWithin(canvasView)) {
        // The handler still on the stack reads this flag after its canvas call and leaves. The
        // timer is stopped so that it no longer ticks into the canvas.
        canvasView->m_retired = true;
        canvasView->m_busyTimer.stop();
        canvasView->hide();
        canvasView->deleteLater();
        return;
    }
    delete view;
}

void DisposeCanvas(IGraph* canvas)
{
    if (!canvas)
        return;
    // Only a view already retired takes the canvas over, which is why the view has to be disposed
    // of first. If no such view is busy, the canvas is deleted at once.
    for (const QPointer<QWidget>& busy : BusyWidgets()) {
        auto* view = dynamic_cast<CCanvasWidget*>(busy.data());
        if (view && view->m_retired && view->m_canvas == canvas) {
            view->m_ownsCanvas = true;
            return;
        }
    }
    delete canvas;
}

// Kinds 2 to 5 have pictures of their own and give Qt::BitmapCursor, 6 gives the cross and the
// others the arrow.
Qt::CursorShape CursorShapeOfKind(int kind) { return CanvasCursorOfKind(kind).shape(); }

CCanvasWidget::CCanvasWidget(IGraph* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The worker asks for repaints from its thread: queue them to this widget.
    QPointer<QWidget> self(this);
    // The pointer is checked again when the queued call runs, as the widget may have gone in the
    // meantime.
    m_canvas->SetInvalidate([self] {
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->update(); }, Qt::QueuedConnection);
    });
    QPointer<CCanvasWidget> host(this);
    // A QTimer may only be started and stopped in its own thread, hence the queued calls. The id
    // is kept because OnTimer wants it back with each tick.
    m_canvas->SetBusyTimerHooks(
        [host](int id, int ms) {
            QMetaObject::invokeMethod(
                host.data(),
                [host, id, ms] {
                    if (!host)
                        return;
                    host->m_busyId = id;
                    host->m_busyTimer.start(ms);
                },
                Qt::QueuedConnection);
        },
        [host](int) {
            QMetaObject::invokeMethod(
                host.data(), [host] { if (host) host->m_busyTimer.stop(); }, Qt::QueuedConnection);
        });
    connect(&m_busyTimer, &QTimer::timeout, this, [this] {
        // A tick counts as a handler as well, so a disposal from within OnTimer is put off like
        // one from a mouse event.
        WidgetHandlerScope scope(this);
        m_canvas->OnTimer(m_busyId);
    });
}

CCanvasWidget::~CCanvasWidget()
{
    // Set only by DisposeCanvas for a retired view; otherwise the canvas stays with its owner.
    if (m_ownsCanvas)
        delete m_canvas;
}


void CCanvasWidget::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    m_canvas->Paint(&dc);
}

void CCanvasWidget::resizeEvent(QResizeEvent*)
{
    const QSize before = m_canvas->GetClientSize();
    if (before == size())
        return; // the layers already fit: a new set would only say "Loading.."
    // A widget sized while hidden hears of its size only as it is shown, after its
    // window's pass drew the old layers, or none for a canvas made while hidden (a
    // reload of a page not shown): nothing would draw the new layers.
    IGraphWnd* owner = !isVisible() ? m_canvas->GetOwner() : nullptr;
    // The owner is null for a visible widget, which only resizes its canvas here: no worker is
    // cancelled and no stage requested.
    if (owner)
        owner->CancelWorker();
    m_canvas->Resize(width(), height());
    if (!owner)
        return;
    // A canvas that had a size, say 800 x 600 before 1000 x 600, asks at once; an empty former
    // size means this is its first.
    if (!before.isEmpty()) {
        owner->RequestStage(4);
        return;
    }
    // A first size: a window that makes its canvases asks for its pass right
    // after, which this request then joins; one whose pass is over draws again.
    QPointer<CCanvasWidget> self(this);
    // Queued so that the code now making the canvases finishes first. By then the view may be
    // deleted or retired, so both are checked and the owner is looked up anew.
    QMetaObject::invokeMethod(
        this,
        [self] {
            IGraphWnd* window = self && !self->m_retired ? self->m_canvas->GetOwner() : nullptr;
            if (window)
                window->RequestStage(4);
        },
        Qt::QueuedConnection);
}

void CCanvasWidget::mousePressEvent(QMouseEvent* event)
{
    WidgetHandlerScope scope(this);
    const QPoint p = event->position().toPoint();
    const unsigned flags = FlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_canvas->OnLButtonDown(flags, p.x(), p.y());
    else if (event->button() == Qt::MiddleButton)
        m_canvas->OnMButtonDown(flags, p.x(), p.y());
    // The canvas call may have retired this widget. Its deletion waits for the event loop, so the
    // flag can still be read, but focus and cursor are left alone.
    if (m_retired)
        return;
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        setFocus(Qt::MouseFocusReason);
    ApplyCursor();
}

void CCanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    WidgetHandlerScope scope(this);
    const QPoint p = event->position().toPoint();
    // On a release buttons() no longer contains the button let go, so the flags show only those
    // still held.
    const unsigned flags = FlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_canvas->OnLButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::MiddleButton)
        m_canvas->OnMButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
    {
        // Before the call, so that the canvas handles the right click with the focus already here;
        // the left and middle buttons take it on the press.
        setFocus(Qt::MouseFocusReason);
        m_canvas->OnRButtonUp(flags, p.x(), p.y());
    }
    if (m_retired)
        return;
    ApplyCursor();
}

void CCanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    WidgetHandlerScope scope(this);
    const QPoint p = event->position().toPoint();
    m_canvas->OnLButtonDblClk(FlagsOf(event->buttons(), event->modifiers()), p.x(), p.y());
    if (m_retired)
        return;
    setFocus(Qt::MouseFocusReason);
}

void CCanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    WidgetHandlerScope scope(this);
    const QPoint p = event->position().toPoint();
    m_canvas->OnMouseMove(FlagsOf(event->buttons(), event->modifiers()), p.x(), p.y());
    if (m_retired)
        return;
    // The pointer kind can depend on what lies under the mouse, so it is asked for after the
    // canvas has handled the move.
    ApplyCursor();
}

void CCanvasWidget::wheelEvent(QWheelEvent* event)
{
    WidgetHandlerScope scope(this);
    const QPoint p = event->position().toPoint();
    // A usual wheel notch gives an angleDelta of 120, positive when turned away from the user; a
    // purely sideways scroll gives 0.
    m_canvas->OnWheel(FlagsOf(event->buttons(), event->modifiers()), event->angleDelta().y(), p.x(), p.y());
    event->accept();
}

void CCanvasWidget::keyPressEvent(QKeyEvent* event)
{
    WidgetHandlerScope scope(this);
    // The base class is not called, so the key does not travel on to the parent.
    m_canvas->OnKeyDown(event->key(), event->count(), FlagsOf(Qt::NoButton, event->modifiers()));
}

void CCanvasWidget::focusInEvent(QFocusEvent*)
{
    WidgetHandlerScope scope(this);
    m_canvas->OnFocus(true);
}

void CCanvasWidget::focusOutEvent(QFocusEvent*)
{
    WidgetHandlerScope scope(this);
    m_canvas->OnFocus(false);
}

void CCanvasWidget::ApplyCursor()
{
    setCursor(CanvasCursorOfKind(m_canvas->GetCursorKind()));
}
