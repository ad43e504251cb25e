/*
 * Draws the canvas of one time waveform, again as a frame pass and an overlay pass. DrawFrame lays
 * out a linear plot, then paints the axes and the clipped curve, polling for cancellation in
 * between. Compose starts from the frame layer and adds labels, zoom rectangle, cursor and titles
 * with the helpers of the spectrum canvas. Mouse events go to the protocol object, and derived
 * classes merely name the window kind whose overlays are shown.
 */
#include "graph/TimeCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Renderers.h"
#include "graph/SpecCanvas.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

MouseProtocolRules WaveformRules()
{
    MouseProtocolRules rules;
    rules.wheelKeepsZeroMin = false;
    rules.bandsIgnoreHoverWhenBusy = false;
    rules.commitWithCanvas = false;
    return rules;
}

} // namespace

CGraphTimeBase::CGraphTimeBase(IGraphWnd* owner, int canvasId)
    : IGraphDynamic(owner, canvasId), m_mouse(this, WaveformRules())
{
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); }, [this] { return GetCursor(); });
}

CCursorDynamic* CGraphTimeBase::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

bool CGraphTimeBase::GetMovables(std::vector<IMovable*>* movables)
{
    // In a window of another kind the list is left as it is, so Compose draws no labels there and
    // the context menu gets no items from this canvas.
    if (!movables || !m_owner || m_owner->GetGraphWndKind() != OverlayOwnerKind())
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

// Being static, this works from the numbers alone, without a canvas or a line.
void CGraphTimeBase::VisibleSamples(double xMin, double xMax, double step, int count, int& first, int& last)
{
    VisibleSampleRange(xMin, xMax, step, count, first, last);
}

bool CGraphTimeBase::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    // Missing scales are treated like a missing line: the text is drawn and the frame counts as
    // finished.
    if (!m_xScale || !m_yScale || !m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    // This has to succeed before the next steps, because the curve is clipped to m_layout.plot and
    // mapped through the canvas's transforms.
    if (!LayoutLinearPlot(dc, rect))
        return false;
    if (IsCancelled())
        return false;
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    const bool curve = DrawWaveform(dc);
    // The last check covers a cancellation that arrives while the curve is being drawn, so such a
    // frame isn't reported as finished.
    return axes && curve && !IsCancelled();
}

bool CGraphTimeBase::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    DrawLinearAxes(dc, rect, GetViewGrid(m_view));
    return true;
}

bool CGraphTimeBase::DrawWaveform(QPainter* dc)
{
    std::vector<float> samples;
    // No samples is not a failure; the frame then consists of the axes.
    if (!m_line->GetSamples(samples) || samples.empty())
        return true;
    double step = 1.0;
    m_line->GetStepX(step);
    const int count = static_cast<int>(samples.size());
    int first = 0;
    int last = count - 1;
    if (m_xScale)
        VisibleSamples(m_xScale->min, m_xScale->max, step, count, first, last);
    const auto scheme = GetGraphColorScheme();
    CClipRegion clip(dc, m_layout.plot);
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    // The first sample lies at 0, so both variants can use the plain X transform and DrawCurve
    // gets an offset of 0. The spectrum canvas needs a shifted transform at this point.
    if (GetUserSettings().AntiAliasing)
        DrawCurveAA(dc, m_xTransform.get(), m_yTransform.get(), samples.data(), count, &pen, first, last, step);
    else
        DrawCurve(dc, m_xTransform.get(), m_yTransform.get(), samples.data(), count, &pen, first, last, step, 0.0);
    clip.Restore();
    return true;
}

bool CGraphTimeBase::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphTimeBase::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphTimeBase::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    // Before the first successful layout there is nothing to map with, so the pass ends without
    // drawing but reports success.
    if (!m_xTransform || !m_yTransform)
        return true;
    // Held to the end of the method, so that the copied frame and the overlays drawn over it
    // belong together.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        CClipRegion clip(dc, plot);
        DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        CCursorDynamic* cursor = GetCursor();
        if (cursor && cursor->GetType() != kCursorNone)
            cursor->Draw(dc, m_line, tx, ty, plot.Inclusive());
        // The clip ends here because the titles and the record outline lie outside the plot.
        clip.Restore();
    }
    DrawRecordLineTitles(this, dc, m_line);
    DrawCurrentRecordOutline(this, dc, m_line);
    return true;
}

// As on the spectrum canvas, the handlers forward to the protocol; the differences between the two
// come from the rules given to the constructor.
void CGraphTimeBase::OnLButtonDown(unsigned flags, int x, int y) { m_mouse.LeftPress(flags, QPoint(x, y)); }
void CGraphTimeBase::OnLButtonUp(unsigned flags, int x, int y) { m_mouse.LeftRelease(flags, QPoint(x, y)); }
void CGraphTimeBase::OnMButtonDown(unsigned flags, int x, int y) { m_mouse.MiddlePress(flags, QPoint(x, y)); }
void CGraphTimeBase::OnMButtonUp(unsigned flags, int x, int y) { m_mouse.MiddleRelease(flags, QPoint(x, y)); }
void CGraphTimeBase::OnMouseMove(unsigned flags, int x, int y) { m_mouse.Move(flags, QPoint(x, y)); }
void CGraphTimeBase::OnWheelZoom(unsigned flags, int delta, int x, int y)
{
    m_mouse.Wheel(flags, delta, QPoint(x, y));
}

void CGraphTimeBase::ShowContextMenu(unsigned flags, int x, int y)
{
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    if (m_owner)
        m_owner->OpenContextMenu(flags, x, y, this, hot);
}
