#pragma once

#include "graph/CanvasKinds.h"
#include "graph/IGraphWnd.h"

#include <vector>

class CCursorDynamic;
class GraphView;
class IProviderTimeLine;

// The canvas of one time waveform: samples against the time in the record (the
// first sample at 0, both axes linear), with axes, grid, labels, the cursor and
// the titles. The kinds differ only in the window they ask for overlays.
//
// Frame and data layer are drawn on the owner's worker (stages 4 and 5); input and
// painting run on the user-interface thread. The owner sets the line, scales,
// cursor (the data object) and view between passes.
class CGraphTimeBase : public TRecordCanvas<IGraphDynamic>
{
public:
    CGraphTimeBase(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    // The kept axes or the axes part's background, else "No Data", fill it.
    bool FrameCoversLayer() const override { return true; }
    void ShowContextMenu(unsigned flags, int x, int y) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    // The inclusive sample indices a frame draws over the X range [xMin, xMax]:
    // one sample beyond each end, cut to the samples.
    static void VisibleSamples(double xMin, double xMax, double step, int count, int& first, int& last);

    CCursorDynamic* GetCursor() const;

    IProviderTimeLine* m_line = nullptr;
    GraphView* m_view = nullptr;

protected:
    // The window kind whose overlays this canvas shows.
    virtual int OverlayOwnerKind() const = 0;
    IProviderLine* RecordLine() const override;
    void DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                          const ITransform* ty, const PixelRect& plot) override;
    void DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot) override;

private:
    bool DrawWaveform(QPainter* dc);
};

// The canvas of the time-waveform window (one per line in its stacked view).
class CGraphTime : public CGraphTimeBase
{
public:
    using CGraphTimeBase::CGraphTimeBase;

protected:
    int OverlayOwnerKind() const override { return kGraphWndTime; }
};

// One of the orbit window's two channel canvases.
class CGraphOrbitTime : public CGraphTimeBase
{
public:
    using CGraphTimeBase::CGraphTimeBase;

protected:
    int OverlayOwnerKind() const override { return kGraphWndOrbit; }
};
