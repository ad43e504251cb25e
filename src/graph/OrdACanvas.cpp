/*
 * Draws one line's order points as bars and forwards mouse input to the shared protocol. DrawFrame
 * lays out the plot, then draws axes and clipped bars; Compose later paints that frame layer and
 * adds labels, zoom rectangle, cursor and titles. RedrawData and DrawData both lead to Compose,
 * which depends on the transforms and layout left by the frame pass.
 */
#include "graph/OrdACanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableLabel.h"
#include "graph/Renderers.h"
#include "graph/SpecCanvas.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sets one rule and leaves the others at their defaults, unlike the KRYL canvas, which sets three.
MouseProtocolRules OrderRules()
{
    MouseProtocolRules rules;
    rules.commitWithCanvas = true;
    return rules;
}

} // namespace

// The functions read the line and the cursor at each call, so a later exchange by the owner needs
// no new registration.
CGraphOrdA::CGraphOrdA(IGraphWnd* owner, int canvasId) : IGraphOrdA(owner, canvasId), m_mouse(this, OrderRules())
{
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); }, [this] { return GetCursor(); });
}

CCursorDynamic* CGraphOrdA::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

int CGraphOrdA::GetGridMode() const { return GetViewGrid(m_view); }

// Limits the full width to 10 to 30 pixels, then halves it in whole numbers: 17.4 gives 17 and so
// 8, 4 gives 5, 45 gives 15. The limits are applied before the conversion to int, so a huge width
// cannot overflow.
int CGraphOrdA::BarHalfWidth(double pixelsOfFifthOrder)
{
    const double rounded = RoundHalfAway(pixelsOfFifthOrder);
    const int width = rounded > 30.0 ? 30 : rounded < 10.0 ? 10 : int(rounded);
    return width / 2;
}

// Unlike the KRYL canvas, this one asks the owner whatever its window kind. False also covers an
// empty list.
bool CGraphOrdA::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

bool CGraphOrdA::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    // A frame without a line counts as complete once the message is drawn, so the result is true.
    if (!m_line) {
        DrawNoDataText(dc, rect);
        return true;
    }
    if (IsCancelled())
        return false;
    if (!LayoutLinearPlot(dc, rect))
        return false;
    if (IsCancelled())
        return false;
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    const bool bars = DrawOrderBars(dc);
    // A cancel during the bars also makes the frame invalid, hence the last test.
    return axes && bars && !IsCancelled();
}

bool CGraphOrdA::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    DrawLinearAxes(dc, rect, GetGridMode());
    return true;
}

bool CGraphOrdA::DrawOrderBars(QPainter* dc)
{
    std::vector<std::pair<float, float>> points;
    // No points is not an error: the frame then shows the axes alone.
    if (!m_line->GetOrderPoints(points) || points.empty())
        return true;
    std::vector<BarPoint> bars(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        bars[i] = BarPoint{points[i].first, points[i].second};
    const auto scheme = GetGraphColorScheme();
    CClipRegion clip(dc, m_layout.plot);
    const COLORREF colour = scheme->Color(SchemeEntry::signal);
    // The list is not empty here, so the size minus one is at least 0.
    DrawBars(dc, m_xTransform.get(), m_yTransform.get(), bars.data(), int(bars.size()), int(bars.size()) - 1,
             &scheme->Pen(SchemeEntry::signal), colour, colour, false);
    clip.Restore();
    return true;
}

bool CGraphOrdA::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphOrdA::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphOrdA::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    // Before the first layout there is nothing to place overlays against; this counts as success.
    if (!m_xTransform || !m_yTransform)
        return true;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The frame layer goes first, since whatever is drawn before it would be covered.
    DrawFrameLayer(dc);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        CClipRegion clip(dc, plot);
        // The hot label is held back and drawn after the others, so that neighbours do not cover
        // it.
        IMovable* hot = nullptr;
        for (IMovable* m : movables) {
            // The kind test is what permits the cast to CMovableLabel below; overlays of other
            // kinds are not drawn by this canvas.
            if (!m || m->GetKind() != IMovable::kKindLabel)
                continue;
            if (m->IsHot())
                hot = m;
            else
                static_cast<CMovableLabel*>(m)->Draw(dc, tx, ty, plot);
        }
        if (hot)
            static_cast<CMovableLabel*>(hot)->Draw(dc, tx, ty, plot);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        // Drawn last inside the clip, so the cursor lies over labels and zoom rectangle.
        CCursorDynamic* cursor = GetCursor();
        if (cursor && cursor->GetType() != kCursorNone)
            cursor->Draw(dc, m_line, tx, ty, plot.Inclusive());
        clip.Restore();
    }
    DrawLineTitles(dc);
    DrawCurrentRecordOutline(this, dc, m_line);
    return true;
}

// Called after the clip is restored, because titles may stand outside the plot. Compose tests only
// the transforms, so the line can be null here.
void CGraphOrdA::DrawLineTitles(QPainter* dc)
{
    if (!m_line)
        return;
    QString name;
    QString second;
    QString scaleText;
    QString unit;
    QString note;
    m_line->GetStackText(name);
    m_line->GetInfoText(second);
    m_line->GetLegendText(scaleText);
    m_line->GetUnitTextY(unit);
    // Brackets are added only around a real unit: "Hz" becomes "[Hz]", while an empty unit stays
    // empty and leaves no bare pair.
    if (!unit.isEmpty())
        unit = QLatin1Char('[') + unit + QLatin1Char(']');
    // Without this setting the note stays empty and is still passed on.
    if (GetUserSettings().DispInDynConfirmTxt)
        m_line->GetConfirmText(note);
    QString xUnit;
    m_line->GetUnitTextX(xUnit);
    if (!xUnit.isEmpty())
        xUnit = QLatin1Char('[') + xUnit + QLatin1Char(']');
    // The stack text is the main title; the info text stands in when it is empty.
    DrawTitles(dc, &m_layout, xUnit, unit, name.isEmpty() ? second : name, scaleText, note);
}

void CGraphOrdA::OnLButtonDown(unsigned flags, int x, int y) { m_mouse.LeftPress(flags, QPoint(x, y)); }

void CGraphOrdA::OnLButtonUp(unsigned flags, int x, int y) { m_mouse.LeftRelease(flags, QPoint(x, y)); }

void CGraphOrdA::OnMButtonDown(unsigned flags, int x, int y) { m_mouse.MiddlePress(flags, QPoint(x, y)); }

void CGraphOrdA::OnMButtonUp(unsigned flags, int x, int y) { m_mouse.MiddleRelease(flags, QPoint(x, y)); }

void CGraphOrdA::OnMouseMove(unsigned flags, int x, int y) { m_mouse.Move(flags, QPoint(x, y)); }

void CGraphOrdA::OnWheelZoom(unsigned flags, int delta, int x, int y) { m_mouse.Wheel(flags, delta, QPoint(x, y)); }
