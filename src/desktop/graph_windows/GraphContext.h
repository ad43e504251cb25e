#pragma once

#include <QPoint>

class IGraph;
class IMovable;

// The point, canvas and overlay that a context menu, a double click or a key
// handler stores for the command that follows it. A weak reference: the window
// clears it whenever it rebuilds its canvases or overlays, so a command never
// reaches a canvas or overlay that is gone. User-interface thread only.
class CGraphContext
{
public:
    void Set(QPoint point, IGraph* canvas, IMovable* overlay)
    {
        m_point = point;
        m_canvas = canvas;
        m_overlay = overlay;
    }
    // A key handler works on its canvas while it runs.
    void SetCanvas(IGraph* canvas) { m_canvas = canvas; }
    // Canvases or overlays rebuilt: nothing is referenced any more.
    void Clear() { Set(QPoint(), nullptr, nullptr); }
    // The overlays alone rebuilt (labels reloaded): the canvas stays.
    void ClearOverlay() { m_overlay = nullptr; }

    QPoint Point() const { return m_point; }
    IGraph* Canvas() const { return m_canvas; }
    IMovable* Overlay() const { return m_overlay; }

private:
    QPoint m_point;
    IGraph* m_canvas = nullptr;
    IMovable* m_overlay = nullptr;
};
