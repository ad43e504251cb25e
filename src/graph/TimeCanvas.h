#pragma once

#include "graph/CanvasKinds.h"
#include "graph/IGraphWnd.h"
#include "graph/MouseProtocol.h"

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
class CGraphTimeBase : public IGraphDynamic
{
public:
    CGraphTimeBase(IGraphWnd* owner, int canvasId);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    void ShowContextMenu(unsigned flags, int x, int y) override;
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    void OnLButtonDown(unsigned flags, int x, int y) override;
    void OnLButtonUp(unsigned flags, int x, int y) override;
    void OnMButtonDown(unsigned flags, int x, int y) override;
    void OnMButtonUp(unsigned flags, int x, int y) override;
    void OnMouseMove(unsigned flags, int x, int y) override;

    // The inclusive sample indices a frame draws over the X range [xMin, xMax]:
    // one sample beyond each end, cut to the samples.
    static void VisibleSamples(double xMin, double xMax, double step, int count, int& first, int& last);

    CCursorDynamic* GetCursor() const;
    CCanvasMouseProtocol& Mouse() { return m_mouse; }

    IProviderTimeLine* m_line = nullptr;
    GraphView* m_view = nullptr;

protected:
    // The window kind whose overlays this canvas shows.
    virtual int OverlayOwnerKind() const = 0;

private:
    bool DrawAxes(QPainter* dc, const PixelRect& rect);
    bool DrawWaveform(QPainter* dc);
    bool Compose(QPainter* dc);

    CCanvasMouseProtocol m_mouse;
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
