/*
 * Draws one time waveform with its axes and ties the mouse handling to its line and cursor.
 * DrawFrame shows the no-data text until the line and both scales are set; after that it hands the
 * base a linear frame to draw, with DrawWaveform as the callback for the curve. The overrides at
 * the end supply the base with the line, the labels and the cursor. Line and cursor belong to the
 * owner and may change between passes, so they are read at the time of use.
 */
#include "graph/TimeCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Renderers.h"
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
    : TRecordCanvas(owner, canvasId, WaveformRules())
{
    // The lambdas read the members when called, so a line or cursor set after construction is
    // found; m_line is still null here.
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); }, [this] { return GetCursor(); });
}

CCursorDynamic* CGraphTimeBase::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

bool CGraphTimeBase::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner || m_owner->GetGraphWndKind() != OverlayOwnerKind())
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    // Entries the caller left in the list count too, since only the final size is tested.
    return !movables->empty();
}

void CGraphTimeBase::VisibleSamples(double xMin, double xMax, double step, int count, int& first, int& last)
{
    VisibleSampleRange(xMin, xMax, step, count, first, last);
}

bool CGraphTimeBase::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!m_xScale || !m_yScale || !m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    return DrawLinearFrame(dc, rect, true, GetViewGrid(m_view), [this, dc] { return DrawWaveform(dc); });
}

bool CGraphTimeBase::DrawWaveform(QPainter* dc)
{
    std::vector<float> samples;
    // A line without samples reports success with no curve, so the axes are still shown.
    if (!m_line->GetSamples(samples) || samples.empty())
        return true;
    double step = 1.0;
    m_line->GetStepX(step);
    const int count = static_cast<int>(samples.size());
    int first = 0;
    int last = count - 1;
    // The inclusive range starts as the whole line and is narrowed to the X scale plus one sample
    // at each end, so the curve runs on to the plot's edges.
    if (m_xScale)
        VisibleSamples(m_xScale->min, m_xScale->max, step, count, first, last);
    const auto scheme = GetGraphColorScheme();
    CClipRegion clip(dc, m_layout.plot);
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    if (GetUserSettings().AntiAliasing)
        DrawCurveAA(dc, m_xTransform.get(), m_yTransform.get(), samples.data(), count, &pen, first, last, step);
    else
        DrawCurve(dc, m_xTransform.get(), m_yTransform.get(), samples.data(), count, &pen, first, last, step, 0.0);
    clip.Restore();
    return true;
}

IProviderLine* CGraphTimeBase::RecordLine() const { return m_line; }

void CGraphTimeBase::DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                                      const ITransform* ty, const PixelRect& plot)
{
    DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
}

void CGraphTimeBase::DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot)
{
    CCursorDynamic* cursor = GetCursor();
    if (cursor && cursor->GetType() != kCursorNone)
        cursor->Draw(dc, m_line, tx, ty, plot);
}

void CGraphTimeBase::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
