/*
 * Turns a canvas's mouse events into overlay drags, cursor moves, rubber-band zooms, pans and
 * wheel zooms. Each handler rereads the line and cursor, changes the canvas state and returns
 * Effects, which name the focus and capture changes and the drawing stage asked of the owner. A
 * left press starts an overlay drag, a cursor drag or a zoom rectangle, Move continues it and
 * LeftRelease finishes it; m_pressTime links the press to its release. Panning runs in the same
 * way from MiddlePress through Move to MiddleRelease.
 */
#include "graph/MouseProtocol.h"

#include "calc/ProviderLine.h"
#include "graph/CanvasKinds.h"
#include "graph/Cursors.h"
#include "graph/IGraphWnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

bool InRect(const PixelRect& rect, QPoint point) { return IsPointInRect(&rect, &point); }

} // namespace

CCanvasMouseProtocol::CCanvasMouseProtocol(IGraphDynamic* canvas, MouseProtocolRules rules)
    : m_canvas(canvas), m_rules(rules)
{
}

double CCanvasMouseProtocol::Now() const
{
    // A supplied clock must count in milliseconds and stay above 0 as well, because LeftRelease
    // takes a press time that is not positive for no press at all.
    if (m_clock)
        return m_clock();
    // Milliseconds since the clock's epoch, offset so that a press is never at 0.
    using namespace std::chrono;
    return 1.0 + static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::vector<IMovable*> CCanvasMouseProtocol::CollectMovables()
{
    std::vector<IMovable*> movables;
    m_canvas->GetMovables(&movables);
    // Nulls are dropped here, so the handlers can use each entry without a test.
    movables.erase(std::remove(movables.begin(), movables.end(), nullptr), movables.end());
    return movables;
}

// Must run first in each handler: the line or cursor may have been exchanged since the last event,
// and the kept pointers would then be stale.
void CCanvasMouseProtocol::Refresh()
{
    m_line = m_lineSource ? m_lineSource() : nullptr;
    m_cursor = m_cursorSource ? m_cursorSource() : nullptr;
}

void CCanvasMouseProtocol::Request(Effects& effects, int stage)
{
    effects.stage = stage;
    // Stage 1 or lower is only noted in the effects; the owner is asked from stage 2 up.
    if (stage > 1 && m_canvas->GetOwner())
        m_canvas->GetOwner()->RequestStage(stage);
}

CCanvasMouseProtocol::Effects CCanvasMouseProtocol::LeftPress(unsigned flags, QPoint point)
{
    Refresh();
    Effects effects;
    IGraphWnd* owner = m_canvas->GetOwner();
    // Taken before any early return, so the matching release is recognised even when the canvas
    // has no transforms yet.
    m_pressTime = Now();
    if (owner)
        owner->OnCanvasMouseDown(flags, point.x(), point.y());
    if (m_canvas->GetCursorKind() == kCursorOpenHand)
        m_canvas->SetCursorKind(kCursorClosedHand);
    effects.focus = true;
    effects.capture = true;

    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!m_canvas->GetTransforms(&tx, &ty))
        return effects;
    bool redraw = false;
    // In a stacked view a press anywhere on the canvas first makes this line the current one. The
    // press then goes on as usual, so the same gesture can also start a drag.
    if (owner && owner->IsStackedView() && m_line)
    {
        m_line->MakeCurrent();
        owner->RefreshCursorBar(0);
        owner->OnScalesReady();
        owner->SyncDataList(flags, point);
        redraw = true;
    }
    const CAreaGraph& layout = m_canvas->m_layout;
    const bool ctrl = (flags & kFlagCtrl) != 0;
    if (InRect(layout.plot, point))
    {
        const std::vector<IMovable*> movables = CollectMovables();
        IMovable* hot = IGraph::PickHotMovable(movables);
        const QRect plot = layout.plot.Inclusive();
        // Order of claims inside the plot: a hot overlay, then a visible cursor, then the zoom
        // rectangle. Ctrl skips the first two and always starts a zoom.
        if (hot && !ctrl)
        {
            hot->Select();
            hot->Press(tx, ty, plot, point);
        }
        else if (hot)
        {
            // Ctrl passes the overlay by: it must not follow the zoom drag nor
            // commit at the release.
            hot->SetHot(0);
            m_canvas->m_zoomRect.Start(point);
            m_canvas->m_zoomRect.UpdateEnd(point, &layout);
            redraw = true;
        }
        else if (m_cursor && m_cursor->GetType() != kCursorNone && !ctrl)
        {
            m_cursor->SetHot(1);
            m_cursor->Select();
            if (m_line)
                m_cursor->PickElement(m_line, tx, ty, point);
            else
                m_cursor->m_element = -1;
            // The element is settled before the move: either picked near the point or set to -1
            // when there is no line to pick from.
            m_cursor->MoveTo(m_line, tx, ty, plot, point);
            redraw = true;
        }
        else
        {
            // No redraw is asked for yet, as the rectangle has no extent; Move requests one when
            // it grows.
            m_canvas->m_zoomRect.Start(point);
            m_canvas->m_zoomRect.UpdateEnd(point, &layout);
        }
    }
    else
    {
        // A press outside the plot, for instance on an axis strip, also starts a zoom. Its end is
        // the raw point, set without going through UpdateEnd and the layout.
        m_canvas->m_zoomRect.Start(point);
        m_canvas->m_zoomRect.endX = point.x();
        m_canvas->m_zoomRect.endY = point.y();
    }
    if (redraw)
        Request(effects, 5);
    return effects;
}

CCanvasMouseProtocol::Effects CCanvasMouseProtocol::Move(unsigned flags, QPoint point)
{
    Refresh();
    Effects effects;
    IGraphWnd* owner = m_canvas->GetOwner();
    // Hover and drags never race with a pass that draws the overlays.
    if (owner && owner->GetWorkerState() > 1)
    {
        effects.ignored = true;
        return effects;
    }
    if (owner)
        owner->OnCanvasMouseMove(flags, point.x(), point.y());
    const bool middle = (flags & kFlagMiddleButton) != 0;
    if (middle && (flags & kFlagShift) != 0)
        return effects; // the owner moves its window
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!m_canvas->GetTransforms(&tx, &ty))
        return effects;
    const CAreaGraph& layout = m_canvas->m_layout;
    const QRect plot = layout.plot.Inclusive();
    // Follows the same order of claims as LeftPress. The left button is tested before the middle
    // one, so with both held the left drag goes on and the pan waits.
    if ((flags & kFlagLeftButton) != 0)
    {
        const std::vector<IMovable*> movables = CollectMovables();
        if (IMovable* hot = IGraph::PickHotMovable(movables))
        {
            hot->Drag(tx, ty, plot, point);
            // The cursor must be both hot and selected, the state LeftPress gives it; a cursor
            // that is merely hot does not follow the drag.
            Request(effects, 5);
        }
        else if (m_cursor && m_cursor->IsHot() && m_cursor->IsSelected())
        {
            m_cursor->MoveTo(m_line, tx, ty, plot, point);
            Request(effects, 5);
        }
        else if (m_canvas->m_zoomRect.IsSet())
        {
            m_canvas->m_zoomRect.UpdateEnd(point, &layout);
            Request(effects, 5);
        }
        return effects;
    }
    if (middle)
    {
        // Without a preceding MiddlePress the pan is not active and the move does nothing. Stage 4
        // is requested only when the pan reports a change.
        if (m_canvas->m_pan.active &&
            m_canvas->m_pan.Move(&point, tx, ty, m_canvas->m_xScale, m_canvas->m_yScale))
            Request(effects, 4);
        return effects;
    }
    std::vector<IMovable*> movables = CollectMovables();
    bool changed = false;
    // Under this rule bands do not react to hovering while a band cursor is shown or the view is
    // stacked. Hot bands are cooled first, with changed noting the redraw, and only then are all
    // bands removed, so TrackMovables cannot heat them again.
    if (m_rules.bandsIgnoreHoverWhenBusy &&
        ((m_cursor && m_cursor->GetType() == kCursorBand) || (owner && owner->IsStackedView())))
    {
        for (IMovable* m : movables)
        {
            if (m->GetKind() == IMovable::kKindBand && m->IsHot())
            {
                m->SetHot(0);
                changed = true;
            }
        }
        std::erase_if(movables, [](IMovable* m) { return m->GetKind() == IMovable::kKindBand; });
    }
    bool found = false;
    bool hotChanged = false;
    m_canvas->TrackMovables(movables, tx, ty, point, &found, &hotChanged);
    if (changed || hotChanged)
        Request(effects, 5);
    return effects;
}

CCanvasMouseProtocol::Effects CCanvasMouseProtocol::LeftRelease(unsigned, QPoint point)
{
    Refresh();
    Effects effects;
    // A release without a press, or a second one after the same press, is ignored: the press time
    // is reset to -1 below.
    if (!(m_pressTime > 0.0))
    {
        effects.ignored = true;
        return effects;
    }
    effects.releaseCapture = true;
    if (m_canvas->GetCursorKind() == kCursorClosedHand)
        m_canvas->SetCursorKind(kCursorOpenHand);
    // Must be worked out before the press time is reset. A press held for exactly kClickMs still
    // counts as a click.
    const bool click = Now() - m_pressTime <= IGraph::kClickMs;
    m_pressTime = -1.0;
    IGraphWnd* owner = m_canvas->GetOwner();
    effects.focus = true;

    // A cursor drag ends here, before the worker is cancelled and before overlays and zoom are
    // looked at.
    if (m_cursor && m_cursor->IsHot())
    {
        m_cursor->SetHot(0);
        m_cursor->Deselect(0);
        m_cursor->m_element = -1;
        if (owner)
            owner->UpdateCursorBar(m_cursor);
        // The owner may have stopped the press's pass before it drew the cursor
        // (a tap releases in the same turn of the event loop): draw it again where
        // the bar now says it is.
        Request(effects, 5);
        return effects;
    }
    // Running drawing is cancelled before overlays are changed or committed below.
    if (owner)
        owner->CancelWorker();
    effects.cancelled = true;
    const std::vector<IMovable*> movables = CollectMovables();
    bool anyHot = false;
    // Goes through all hot overlays, not just the one PickHotMovable would choose. A click only
    // deselects; a longer press cools the overlay and then commits its new place.
    for (IMovable* m : movables)
    {
        if (!m->IsHot())
            continue;
        anyHot = true;
        if (click)
        {
            m->Deselect(0);
        }
        else
        {
            m->SetHot(0);
            m->Commit(m_rules.commitWithCanvas ? m_canvas : nullptr);
        }
    }
    if (anyHot)
    {
        // A commit asks for stage 2, a mere click for stage 5.
        Request(effects, click ? 5 : 2);
        return effects;
    }
    ZoomRect& zoom = m_canvas->m_zoomRect;
    if (!zoom.IsSet())
        return effects;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    m_canvas->GetTransforms(&tx, &ty);
    const CAreaGraph& layout = m_canvas->m_layout;
    // Without an end recorded during the drag, the release point closes the rectangle.
    if (!zoom.HasEnd())
    {
        zoom.endX = point.x();
        zoom.endY = point.y();
    }
    const double dx = double(zoom.endX) - double(zoom.startX);
    const double dy = double(zoom.endY) - double(zoom.startY);
    // Inside the plot both sides must exceed kMinDrag, outside only the length counts. With a
    // minimum below 100, a drag of dx = 100 and dy = 0 therefore zooms from an axis strip but is
    // too small in the plot.
    const bool tooShort = static_cast<long long>(std::sqrt(dx * dx + dy * dy)) <= ZoomRect::kMinDrag;
    const bool inPlot = InRect(layout.plot, QPoint(zoom.startX, zoom.startY));
    const bool tooSmall = inPlot && (std::abs(dx) <= ZoomRect::kMinDrag || std::abs(dy) <= ZoomRect::kMinDrag);
    bool madeAuto = false;
    // The short-circuit keeps Apply from running on a drag that is too small, so the scales stay
    // as they are and stage 5 only redraws without the rectangle.
    if (tooShort || tooSmall ||
        !zoom.Apply(tx, ty, &layout, m_canvas->m_xScale, m_canvas->m_yScale, &madeAuto, false, true))
        Request(effects, 5);
    else
        Request(effects, madeAuto ? 3 : 4);
    // Cleared in either case, otherwise the next left drag or release would still find a rectangle
    // set.
    zoom.Clear();
    return effects;
}

CCanvasMouseProtocol::Effects CCanvasMouseProtocol::MiddlePress(unsigned flags, QPoint point)
{
    Refresh();
    Effects effects;
    if (IGraphWnd* owner = m_canvas->GetOwner())
        owner->OnCanvasMouseDown(flags, point.x(), point.y());
    effects.focus = true;
    effects.capture = true;
    m_canvas->m_pan.Begin(m_canvas->m_xScale, m_canvas->m_yScale, &point, &m_canvas->m_layout);
    return effects;
}

CCanvasMouseProtocol::Effects CCanvasMouseProtocol::MiddleRelease(unsigned, QPoint)
{
    Refresh();
    Effects effects;
    effects.releaseCapture = true;
    // No stage is requested, since each Move that panned has already asked for its own.
    m_canvas->m_pan.End();
    return effects;
}

CCanvasMouseProtocol::Effects CCanvasMouseProtocol::Wheel(unsigned, int delta, QPoint point)
{
    Refresh();
    Effects effects;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CScale* xs = m_canvas->m_xScale;
    CScale* ys = m_canvas->m_yScale;
    if (!m_canvas->GetTransforms(&tx, &ty) || !xs || !ys)
        return effects;
    // Integer division counts whole steps of 120: a delta of 240 gives 0.2, one of -120 gives
    // -0.1.
    const double k = (delta / 120) * 0.1;
    // The values under the pointer are read before any scale changes; they are the points the zoom
    // is centred on.
    const double x = tx->ToValue(point.x());
    const double y = ty->ToValue(point.y());
    const CAreaGraph& layout = m_canvas->m_layout;
    bool zoomX = false;
    bool zoomY = false;
    // The plot zooms both axes, a strip only its own; elsewhere the wheel changes nothing and no
    // stage is requested.
    if (InRect(layout.plot, point))
        zoomX = zoomY = true;
    else if (InRect(layout.xStrip, point))
        zoomX = true;
    else if (InRect(layout.yStrip, point))
        zoomY = true;
    bool zoomed = false;
    if (zoomX)
        zoomed = ZoomScaleAbout(*xs, x, k, m_rules.wheelKeepsZeroMin) || zoomed;
    // The call stands to the left of the ||, so y is zoomed even when x already was.
    if (zoomY)
        zoomed = ZoomScaleAbout(*ys, y, k, m_rules.wheelKeepsZeroMin) || zoomed;
    if (zoomed)
        Request(effects, 4);
    return effects;
}
