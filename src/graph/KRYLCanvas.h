#pragma once

#include "graph/CanvasKinds.h"
#include "graph/MouseProtocol.h"

#include <vector>

class CCursorKRYL;
class GraphView;
class IProviderKRYLLine;

// The canvas of one KRYL record: for every sample a vertical bar from the first
// channel's value to the second's, over linear axes with grid, labels, hot
// bands, the KRYL cursor and the titles. The record canvases' mouse protocol,
// with its middle-button pan; a dragged overlay commits with this canvas.
//
// Frame and data layer are drawn on the owner's worker (stages 4 and 5); input
// and painting run on the user-interface thread. The owner sets the line,
// scales, cursor (the data object) and view between passes.
class CGraphKRYL : public IGraphKRYL
{
public:
    explicit CGraphKRYL(IGraphWnd* owner, int canvasId = 1);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    // The overlays of this canvas's line, kept by a KRYL window only.
    bool GetMovables(std::vector<IMovable*>* movables) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    // The inclusive samples whose bars a frame over [xMin, xMax] draws: from one
    // before the nearest sample of xMin (at least 0) to one after that of xMax
    // (at most count - 1). Without a positive step all samples.
    static void BarRange(double xMin, double xMax, double step, int count, int& first, int& last);

    CCursorKRYL* GetCursor() const;
    CCanvasMouseProtocol& Mouse() { return m_mouse; }

    IProviderKRYLLine* m_line = nullptr;
    GraphView* m_view = nullptr;

private:
    bool DrawAxes(QPainter* dc, const PixelRect& rect);
    bool DrawBars(QPainter* dc);
    bool Compose(QPainter* dc);

    CCanvasMouseProtocol m_mouse;
};
