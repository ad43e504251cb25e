#pragma once

#include "graph/CanvasKinds.h"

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
class CGraphKRYL : public TRecordCanvas<IGraphKRYL>
{
public:
    explicit CGraphKRYL(IGraphWnd* owner, int canvasId = 1);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    // The overlays of this canvas's line, kept by a KRYL window only.
    bool GetMovables(std::vector<IMovable*>* movables) override;

    // The inclusive samples whose bars a frame over [xMin, xMax] draws: from one
    // before the nearest sample of xMin (at least 0) to one after that of xMax
    // (at most count - 1). Without a positive step all samples.
    static void BarRange(double xMin, double xMax, double step, int count, int& first, int& last);

    CCursorKRYL* GetCursor() const;

    IProviderKRYLLine* m_line = nullptr;
    GraphView* m_view = nullptr;

protected:
    IProviderLine* RecordLine() const override;
    void DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                          const ITransform* ty, const PixelRect& plot) override;
    void DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot) override;

private:
    bool DrawBars(QPainter* dc);
};
