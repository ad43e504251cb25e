#pragma once

#include <QTimer>
#include <QWidget>

class IGraph;

// The Qt cursor shape of a canvas pointer kind (a bitmap for our own pictures).
Qt::CursorShape CursorShapeOfKind(int kind);

// The window of one canvas: paints its data layer and forwards mouse, key, wheel,
// focus and size to it in client pixels. The canvas outlives the widget's events:
// the owner destroys the widget before the canvas, through DisposeCanvasView and
// DisposeCanvas, never with a plain delete.
class CCanvasWidget : public QWidget
{
public:
    explicit CCanvasWidget(IGraph* canvas, QWidget* parent = nullptr);
    ~CCanvasWidget() override;
    IGraph* GetCanvas() const { return m_canvas; }
    // True once its owner let it go while one of its handlers ran: hidden,
    // deleted when the event loop is back.
    bool IsRetired() const { return m_retired; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend void DisposeCanvasView(QWidget* view);
    friend void DisposeCanvas(IGraph* canvas);

    void ApplyCursor();

    IGraph* m_canvas;
    // A command run from one of this widget's handlers (its menu, a key) may
    // rebuild the window's canvases: the widget and its canvas then outlive
    // the handler and go with the next turn of the event loop.
    bool m_retired = false;
    bool m_ownsCanvas = false;
    // The canvas's busy timer, started and stopped from the worker through queued calls.
    QTimer m_busyTimer;
    int m_busyId = 0;
};

// Marks a widget as running one of its own event handlers while the scope
// lives, so that nothing destroys it under that handler. User-interface thread.
class WidgetHandlerScope
{
public:
    explicit WidgetHandlerScope(QWidget* widget);
    // Scopes nest on the stack: the innermost ends first.
    ~WidgetHandlerScope();
    WidgetHandlerScope(const WidgetHandlerScope&) = delete;
    WidgetHandlerScope& operator=(const WidgetHandlerScope&) = delete;

};

// True while a handler of the widget or of one of its descendants runs.
bool HandlerRunsWithin(const QWidget* widget);
// Deletes the widget now, or, while a handler of it or of a descendant runs,
// hides it and deletes it once the event loop is back.
void DisposeWidget(QWidget* widget);

// Destroys a canvas view now, or, when one of its own handlers is running,
// hides it and deletes it once the event loop is back. User-interface thread only.
void DisposeCanvasView(QWidget* view);
// Destroys a canvas now, or hands it to the retired view whose handler is
// running on it, which deletes it with itself. Call after DisposeCanvasView.
void DisposeCanvas(IGraph* canvas);
