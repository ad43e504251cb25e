#pragma once

#include "graph/Canvas.h"
#include "graph/MouseProtocol.h"
#include "graph/Scale.h"

#include <memory>
#include <vector>

class GraphView;
class IDataProvider;
class IProviderLine;
struct UnitDesc;

// Whether a trend canvas draws one Y axis per scale group: there are trends and
// groups, no trend is selected, the trends do not all share one unit, and there are
// no more groups than maxCount.
bool UsesSeparateYAxes(const std::vector<UnitDesc>& trendUnits, int groupCount, int selectedTrend, int maxCount);

// The smallest positive value of the line's samples: the lowest value a
// logarithmic amplitude axis shows. The fallback without a line or without a
// positive sample.
double SmallestPositiveY(IProviderLine* line, double fallback = 1.0);

// Narrows (t > 0) or widens the span by the fraction t about v so that v keeps its
// place; a span of 0 is left alone.
// False when the scale has no span or t is 0. keepZeroMin: a minimum of exactly
// 0 stays (spectra and waterfalls start at 0 Hz).
bool ZoomScaleAbout(CScale& scale, double v, double t, bool keepZeroMin = false);

// The whole of from into to; false when either is missing.
inline bool CopyWholeScale(const CScale* from, CScale* to)
{
    if (!from || !to)
        return false;
    *to = *from;
    return true;
}

// A canvas of records: one X and one Y transform over the owner's two scales.
class IGraphDynamic : public IGraph
{
public:
    IGraphDynamic(IGraphWnd* owner, int canvasId);

    bool GetTransforms(const ITransform** x, const ITransform** y) override;
    // Each notch of 120 zooms by 10 % about the values under the point: in the plot
    // both axes, in an axis strip that axis; then stage 4.
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    bool GetXRange(CScale* scale) override;
    bool GetYRange(CScale* scale) override;
    bool PixelToValues(QPoint point, double* x, double* y) override;
    void* GetData() override { return m_dataObject; }

    // The inclusive samples a frame over [xMin, xMax] draws: from one before the
    // nearest sample of xMin (at least 0) to one after that of xMax (at most
    // count - 1). Without a positive step all samples.
    static void VisibleSampleRange(double xMin, double xMax, double step, int count, int& first, int& last);

    // Set by the owner (user-interface thread, worker idle).
    void* m_dataObject = nullptr;
    CScale* m_xScale = nullptr;
    CScale* m_yScale = nullptr;
    std::unique_ptr<ITransform> m_xTransform;
    std::unique_ptr<ITransform> m_yTransform;

protected:
    // Lays out the plot; false without scales or when one has no span.
    bool LayoutPlot(QPainter* dc, const PixelRect& rect);
    // LayoutPlot, then linear transforms over both scales.
    bool LayoutLinearPlot(QPainter* dc, const PixelRect& rect);
    // Background, grid (2 Y lines, 3 X lines, 4 both) and both axes, each with
    // linear or logarithmic ticks.
    void DrawPlotAxes(QPainter* dc, const PixelRect& rect, int grid, bool logX, bool logY);
    void DrawLinearAxes(QPainter* dc, const PixelRect& rect, int grid) { DrawPlotAxes(dc, rect, grid, false, false); }
    // The linear record frame once the kind has checked its inputs: layout, the
    // axes (left out, and the frame failed, without withAxes), then the kind's
    // curve; false when a step fails or the pass is cancelled.
    bool DrawLinearFrame(QPainter* dc, const PixelRect& rect, bool withAxes, int grid,
                         const std::function<bool()>& curve);

    // The record canvases' data layer: the frame, then inside the plot the line's
    // overlays, the zoom rectangle and the cursor, then the line's titles and, in
    // a stacked view, the current record's outline.
    bool ComposeRecordLayer(QPainter* dc, IProviderLine* line);
    // Steps of that layer inside the plot: before the zoom rectangle (labels, band
    // dimensions) and after it (the cursor; plot is inclusive).
    virtual void DrawLineOverlays(QPainter*, const std::vector<IMovable*>&, const ITransform*, const ITransform*,
                                  const PixelRect&)
    {
    }
    virtual void DrawLineCursor(QPainter*, const ITransform*, const ITransform*, const QRect&) {}
};

// The record canvases over their kind's base: mouse input goes to the record
// mouse protocol (the kind gives its rules) and the data layer is the record
// layer of the kind's line. A template because the kinds' bases differ.
template <class Base>
class TRecordCanvas : public Base
{
public:
    TRecordCanvas(IGraphWnd* owner, int canvasId, const MouseProtocolRules& rules)
        : Base(owner, canvasId), m_mouse(this, rules)
    {
    }

    bool DrawData(QPainter* dc, const PixelRect&) override { return this->ComposeRecordLayer(dc, RecordLine()); }
    bool RedrawData() override
    {
        return this->PaintDataLayer([this](QPainter* dc) { return this->ComposeRecordLayer(dc, RecordLine()); });
    }
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override { m_mouse.Wheel(flags, delta, QPoint(x, y)); }
    void OnLButtonDown(unsigned flags, int x, int y) override { m_mouse.LeftPress(flags, QPoint(x, y)); }
    void OnLButtonUp(unsigned flags, int x, int y) override { m_mouse.LeftRelease(flags, QPoint(x, y)); }
    // The pan start, so that a middle drag pans.
    void OnMButtonDown(unsigned flags, int x, int y) override { m_mouse.MiddlePress(flags, QPoint(x, y)); }
    void OnMButtonUp(unsigned flags, int x, int y) override { m_mouse.MiddleRelease(flags, QPoint(x, y)); }
    void OnMouseMove(unsigned flags, int x, int y) override { m_mouse.Move(flags, QPoint(x, y)); }

    CCanvasMouseProtocol& Mouse() { return m_mouse; }

protected:
    virtual IProviderLine* RecordLine() const = 0;

    CCanvasMouseProtocol m_mouse;
};

// The pixel boxes of the generated labels (bearing, tree and speed markers) that
// DrawRecordLabels draws, placed as it places them; what the frame must keep clear.
std::vector<PixelRect> GeneratedLabelBoxes(const std::vector<IMovable*>& movables, const ITransform* tx,
                                           const ITransform* ty, const PixelRect& plot, const CScale* xScale);

// The labels of a record line over the plot (the painter clipped to it): the
// generated ones placed first and left out near the X axis, then the free ones,
// the hot one last on top.
void DrawRecordLabels(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                      const ITransform* ty, const PixelRect& plot, const CScale* xScale);
// The titles of a record line at the canvas's axes: its name (or info text), its
// legend text and, when the user shows them, the record's note; units in brackets.
void DrawRecordLineTitles(IGraph* canvas, QPainter* dc, IProviderLine* line);
// The dimensions of the hot bands. The bands themselves stay in the frame under
// the curve; only their dimensions go on top.
void DrawHotBandDimensions(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                           const ITransform* ty, const PixelRect& plot);
// In the owner's stacked view, the outline that marks the current record's canvas.
void DrawCurrentRecordOutline(IGraph* canvas, QPainter* dc, IProviderLine* line);
// The labels as they stand (no generated placement), the hot one last on top;
// userOnly: only the user's own labels.
void DrawLabelsHotLast(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                       const ITransform* ty, const PixelRect& plot, bool userOnly);
// The overlays of a trend canvas in list order: every label (the hot one drawn
// again on top at the end), the hot limit as selected, and the legends.
void DrawTrendOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                       const ITransform* ty, const CAreaGraph& layout, const GraphView* view);

class IGraphSpec : public IGraphDynamic
{
public:
    using IGraphDynamic::IGraphDynamic;
    int32_t m_flagA = 1;
    int32_t m_flagB = 1;
};

class IGraphKRYL : public IGraphDynamic
{
public:
    using IGraphDynamic::IGraphDynamic;
};

// A canvas of static-value trends: one X (time) transform and one Y scale and
// transform per trend, in trend order.
class IGraphStatic : public IGraph
{
public:
    IGraphStatic(IGraphWnd* owner, int canvasId);

    // X and the selected trend's Y transform; true when the X transform exists.
    bool GetTransforms(const ITransform** x, const ITransform** y) override;
    // As the record canvas, on the selected trend's Y scale; the trend's scale group
    // (kept by the owner) takes the new Y range.
    void OnWheelZoom(unsigned flags, int delta, int x, int y) override;
    bool GetXRange(CScale* scale) override;
    bool GetYRange(CScale* scale) override;
    bool PixelToValues(QPoint point, double* x, double* y) override;
    void* GetData() override { return m_dataObject; }

    // The stored index when it is a trend, else the first current trend, else -1.
    int GetSelectedTrend();
    // Stores i clamped into the trends, only while trends and Y scales pair up.
    void SelectTrend(int i);
    // One transform per trend from its scale (null for a missing trend); false when
    // trends and scales do not pair up or a transform could not be made.
    bool BuildTrendTransforms(int axisType, double pixelFrom, double pixelTo);
    // UsesSeparateYAxes for these trends, the owner's groups, the stored selection
    // and the user's MultiAxeYMaxCount.
    bool UseMultipleYAxes();

    std::vector<IDataProvider*>* m_trends = nullptr;
    void* m_dataObject = nullptr;
    CScale* m_xScale = nullptr;
    std::vector<CScale*>* m_yScales = nullptr;
    std::unique_ptr<ITransform> m_xTransform;
    std::vector<std::unique_ptr<ITransform>> m_yTransforms;
    int m_selectedTrend = -1;
    int32_t m_flag = 1;

protected:
    // Whether trend i is its buffer's current trend; kinds that know answer.
    virtual bool IsTrendCurrent(int i);
    // The floor of a logarithmic axis of trend i (its unit's dB reference).
    virtual double GetTrendFloor(int i);
    // The unit of trend i's values; kinds that know answer (others: no unit).
    virtual bool GetTrendUnit(int i, UnitDesc& unit);

private:
    int TrendCount() const;
};
