#pragma once

#include <QTimer>
#include <QWidget>

class IGraph;

// The Qt cursor shape of a canvas pointer kind (a bitmap for our own pictures).
Qt::CursorShape CursorShapeOfKind(int kind);

// The window of one canvas: paints its data layer and forwards mouse, key, wheel,
// focus and size to it in client pixels. The canvas outlives the widget's events:
// the owner destroys the widget before the canvas.
class CCanvasWidget : public QWidget
{
public:
    explicit CCanvasWidget(IGraph* canvas, QWidget* parent = nullptr);
    IGraph* GetCanvas() const { return m_canvas; }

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
    void ApplyCursor();

    IGraph* m_canvas;
    // The canvas's busy timer, started and stopped from the worker through queued calls.
    QTimer m_busyTimer;
    int m_busyId = 0;
};
