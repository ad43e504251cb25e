#pragma once

#include "graph/CanvasKinds.h"
#include "graph/MovableOverlays.h"
#include "graph/OrdACanvas.h"
#include "graph/WaterfallGeometry.h"

#include <QPoint>

#include <memory>
#include <vector>

class CCursorDynamic;
class GraphView;
class IProviderLine;
class ITransform;

// Many spectra of one cell, each in its own panel shifted back along an oblique
// depth axis, drawn back to front with the background fill hiding what lies
// behind. The owner fills the spectra (front first), the depth scale, the
// scales, the cursor and the view between passes.
//
// The worker draws each spectrum straight into the frame layer under the
// canvas lock while the busy timer runs; each tick on the user-interface
// thread copies what is drawn so far (IGraph::ShowBusy). Stage 4 draws the
// frame, stage 5 the composition (highlight and cursor of the current
// spectrum), stage 6 the extra layer (titles, zoom rectangle).
class CWaterfallCore : public IWaterfallHandleSource
{
public:
    struct Panel
    {
        PixelRect rect;
        std::unique_ptr<ITransform> x;
        std::unique_ptr<ITransform> y;
    };

    std::vector<IProviderLine*> m_spectra; // not owned; null entries are skipped
    CScale* m_depthScale = nullptr;        // not owned

    bool GetAngleHandlePoint(QPoint& point) override;
    const std::vector<Panel>& GetPanels() const { return m_panels; }
    QPoint GetDepthEnd() const { return m_end; }
    // Index of the first spectrum from the front that is the current record; -1.
    int CurrentIndex() const;
    bool InDepthScale(double z) const;

protected:
    bool BuildPanels(const PixelRect& plot, double angle, double overlap, bool depthSpanRequired, int xKind,
                     int yKind, const CScale& xs, const CScale& ys);
    void DrawWaterfallAxes(QPainter* dc, const PixelRect& rect, const CAreaGraph& layout, const CScale& xs,
                           const CScale& ys, int grid, int xKind, int yKind);

    std::vector<Panel> m_panels;
    QPoint m_end;
    PixelRect m_plot;
};

// The spectrum waterfall.
class CGraphSpecWaterfall : public IGraphSpec, public CWaterfallCore
{
public:
    CGraphSpecWaterfall(IGraphWnd* owner, int unused = 0);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    bool DrawExtra(QPainter* dc, const PixelRect& rect) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    CCursorDynamic* GetCursor() const;
    GraphView* m_view = nullptr;

private:
    bool DrawSpectra();
    bool Compose(QPainter* dc);
};

// The order waterfall: order spectra as bars.
class CGraphOrdAWaterfall : public IGraphOrdA, public CWaterfallCore
{
public:
    CGraphOrdAWaterfall(IGraphWnd* owner, int unused = 0);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;
    bool DrawData(QPainter* dc, const PixelRect& rect) override;
    bool RedrawData() override;
    bool DrawExtra(QPainter* dc, const PixelRect& rect) override;
    bool GetMovables(std::vector<IMovable*>* movables) override;

    CCursorDynamic* GetCursor() const;
    GraphView* m_view = nullptr; // grid mode and angles only

private:
    bool DrawSpectra();
    bool Compose(QPainter* dc);
};
