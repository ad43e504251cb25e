#pragma once

#include "graph/CanvasKinds.h"
#include "graph/MovableOverlays.h"
#include "graph/OrdACanvas.h"
#include "graph/WaterfallGeometry.h"
#include "graph/ZoomPan.h"

#include <QPoint>
#include <QPolygon>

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

    // canvas: the waterfall itself; ownerKind: the window kind whose overlays it
    // shows (kGraphWndSpec or kGraphWndOrdA); spectrum: the spectrum waterfall,
    // whose depth markers also tell the owner and whose titles take the owner's
    // extra title.
    CWaterfallCore(IGraphDynamic* canvas, int ownerKind, bool spectrum);
    ~CWaterfallCore() override;

    std::vector<IProviderLine*> m_spectra; // not owned; null entries are skipped
    CScale* m_depthScale = nullptr;        // not owned
    GraphView* m_view = nullptr;           // not owned: grid, axis kinds (spectra), angle, overlap

    bool GetAngleHandlePoint(QPoint& point) override;
    const std::vector<Panel>& GetPanels() const { return m_panels; }
    QPoint GetDepthEnd() const { return m_end; }
    // One per spectrum, null for a spectrum that is skipped (no line, outside
    // the depth scale).
    const std::vector<std::unique_ptr<CZAxeInfo>>& GetDepthMarkers() const { return m_markers; }
    CMovableWfAnglOvrlp* GetAngleHandle() const { return m_handle.get(); }
    // Index of the first spectrum from the front that is the current record; -1.
    int CurrentIndex() const;
    bool InDepthScale(double z) const;

protected:
    bool BuildPanels(const PixelRect& plot, double angle, double overlap, bool depthSpanRequired, int xKind,
                     int yKind, const CScale& xs, const CScale& ys);
    void DrawWaterfallAxes(QPainter* dc, const PixelRect& rect, const CAreaGraph& layout, const CScale& xs,
                           const CScale& ys, int grid, int xKind, int yKind);
    // The overlays of the current spectrum's line, then the angle handle (made on
    // first use); nothing for another owner kind or without a current spectrum.
    bool CollectMovables(std::vector<IMovable*>* movables);
    // The band overlays of spectrum i inside its panel, filled only inside
    // curveArea (the area its spectrum hides anyway; empty: outlines alone) so
    // that no band hides the spectra behind: one-pixel pen in the frame, the
    // two-pixel pen for the current one's unselected bands.
    void DrawPanelBands(QPainter* dc, size_t i, bool current, const QPolygon& curveArea);
    void DrawPanelBandCaptions(QPainter* dc, size_t i);
    // The cursor through every spectrum at its x, then the cursor itself in the
    // current panel.
    void DrawCursorAcross(QPainter* dc, IProviderLine* currentLine);
    // The extra layer over the composition: hot handle or zoom rectangle, then the
    // depth markers back to front. Titles come between, from the kind.
    bool DrawHandleOrZoom(QPainter* dc);
    void DrawDepthMarkers(QPainter* dc);
    // The box the titles are placed against: the front panel, reaching to the
    // plot's right when the frequency title fits there below every panel.
    PixelRect TitleBox(const QString& xTitle) const;
    // Stage 6: the composition copied into the data layer, then the extra drawing.
    bool DrawExtraLayer(QPainter* dc);
    // The front panel as a layout for the zoom rectangle; false without panels.
    bool FrontLayout(CAreaGraph& layout) const;

public:
    // Input (user-interface thread); the canvases forward their mouse to these.
    void WheelZoom(unsigned flags, int delta, QPoint point);
    void LeftPress(unsigned flags, QPoint point);
    void Move(unsigned flags, QPoint point);
    void LeftRelease(unsigned flags, QPoint point);
    void MiddlePress(unsigned flags, QPoint point);
    // The front panel's transforms; false without them.
    bool FrontTransforms(const ITransform** x, const ITransform** y) const;

protected:
    IGraphDynamic* m_canvas;
    int m_ownerKind;
    bool m_spectrum;
    std::vector<Panel> m_panels;
    std::vector<std::unique_ptr<CZAxeInfo>> m_markers;
    std::unique_ptr<CMovableWfAnglOvrlp> m_handle;
    QPoint m_end;
    PixelRect m_plot;

private:
    CCursorDynamic* Cursor() const;
    bool PanelTransforms(int index, const ITransform** x, const ITransform** y, QRect* rect) const;
    void ClickMarker(CZAxeInfo* marker);
    void HoverMarkers(QPoint point);
};

// What both waterfalls share on top of the canvas kind they build on: the
// overlays, transforms and input of the core, the composition into the extra
// layer at stage 5 and the extra drawing at stage 6.
template <class KindBase>
class TWaterfallCanvas : public KindBase, public CWaterfallCore
{
public:
    TWaterfallCanvas(IGraphWnd* owner, int canvasId, int ownerKind, bool spectrum)
        : KindBase(owner, canvasId), CWaterfallCore(this, ownerKind, spectrum)
    {
    }

    bool GetMovables(std::vector<IMovable*>* movables) override { return CollectMovables(movables); }
    bool GetTransforms(const ITransform** x, const ITransform** y) override { return FrontTransforms(x, y); }
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override { WheelZoom(flags, delta, QPoint(x, y)); }
    void OnLButtonDown(unsigned flags, int x, int y) override { LeftPress(flags, QPoint(x, y)); }
    void OnLButtonUp(unsigned flags, int x, int y) override { LeftRelease(flags, QPoint(x, y)); }
    void OnMButtonDown(unsigned flags, int x, int y) override { MiddlePress(flags, QPoint(x, y)); }
    void OnMouseMove(unsigned flags, int x, int y) override { Move(flags, QPoint(x, y)); }

    // Stage 5 fills the composition layer; the data layer shown is that plus the
    // extra drawing, so it is brought up to date at once.
    bool RedrawData() override
    {
        if (!this->PaintExtraLayer([this](QPainter* dc) { return Compose(dc); }))
            return false;
        return RedrawExtra();
    }
    bool DrawData(QPainter* dc, const PixelRect&) override { return Compose(dc); }
    bool DrawExtra(QPainter* dc, const PixelRect&) override { return DrawExtraLayer(dc); }
    // Stage 6 alone: the extra drawing over the composition, into the data layer.
    bool RedrawExtra()
    {
        return this->PaintDataLayer([this](QPainter* dc) { return this->DrawExtra(dc, PixelRect{}); });
    }

    CCursorDynamic* GetCursor() const { return static_cast<CCursorDynamic*>(this->m_dataObject); }

protected:
    // The frame layer, the current spectrum's highlight, bands and the cursor.
    virtual bool Compose(QPainter* dc) = 0;
};

// The spectrum waterfall.
class CGraphSpecWaterfall : public TWaterfallCanvas<IGraphSpec>
{
public:
    CGraphSpecWaterfall(IGraphWnd* owner, int unused = 0);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;

protected:
    bool Compose(QPainter* dc) override;

private:
    bool DrawSpectra();
};

// The order waterfall: order spectra as bars.
class CGraphOrdAWaterfall : public TWaterfallCanvas<IGraphOrdA>
{
public:
    CGraphOrdAWaterfall(IGraphWnd* owner, int unused = 0);

    bool DrawFrame(QPainter* dc, const PixelRect& rect) override;

protected:
    bool Compose(QPainter* dc) override;

private:
    bool DrawSpectra();
};
