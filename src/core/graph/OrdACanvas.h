#pragma once

#include "graph/CanvasKinds.h"

#include <vector>

class CCursorDynamic;
class GraphView;
class IProviderOrdALine;

// The canvases of order analyses (the single order spectrum and its waterfall).
class IGraphOrdA : public IGraphDynamic
{
public:
    using IGraphDynamic::IGraphDynamic;
};

// One order spectrum: the amplitude of each order as a bar over a linear order
// axis, with axes, grid, labels, the cursor and the titles, and the record
// canvases' mouse protocol. The owner sets the line, the scales, the cursor and
// the view between passes of its worker; frame and data layer are drawn on the
// worker, input and painting run on the user-interface thread.
class CGraphOrdA : public TRecordCanvas<IGraphOrdA>
{
public:
    CGraphOrdA(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    int GetGridMode() const;
    CCursorDynamic* GetCursor() const;
    // The owner binds the line and the view between passes (worker idle).
    void SetLine(IProviderOrdALine* line, GraphView* view)
    {
        m_line = line;
        m_view = view;
    }

    // Half the bar width in pixels for a pixel width of 0.2 orders: that width
    // clamped into 10..30, halved.
    static int BarHalfWidth(double pixelsOfFifthOrder);

    IProviderOrdALine* m_line = nullptr;
    GraphView* m_view = nullptr;

protected:
    IProviderLine* RecordLine() const override;
    // The labels as they stand (no generated placement), the hot one on top.
    void DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                          const ITransform* ty, const PixelRect& plot) override;
    void DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot) override;

private:
    bool DrawOrderBars(QPainter* dc);
};
