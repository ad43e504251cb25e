/*
 * Builds the panes of an orbit window and fills them in the worker stages: Load takes lines and
 * orbit from the buffer, Compute reads their labels, CalcScales fits the scales and ties data,
 * scales and cursor to the canvases, and RenderFrames and RenderData draw them. GetViewType
 * decides in these steps which of probe A, probe B and the orbit take part. The canvases hold
 * plain pointers to scales and cursor in this window and to lines from the buffer, so they have to
 * be destroyed before the buffer. A resize cancels the running work, moves the panes and requests
 * the drawing again.
 */
#include "graph_windows/GraphWndOrbit.h"
#include "graph_windows/OrbitCanvasFace.h"

#include "lines/CanvasLines.h"
#include "lines/OrbitRec.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/PolarCanvas.h"
#include "graph/TimeCanvas.h"
#include "graph_widgets/CanvasWidget.h"
#include "graph_windows/OrbitWndRules.h"
#include "graph_windows/TimeWndRules.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <functional>
#include <vector>

namespace {

// PixelRect's right and bottom lie one past the last pixel, so the width is a plain difference:
// left 10 and right 110 give a QRect 100 wide.
QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Adds the width instead of using QRect::right(), which is left + width - 1. A rectangle at 10
// with width 100 gets right 110, not 109, and ToQRect turns it back unchanged.
PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

} // namespace

GraphWnd_Orbit::GraphWnd_Orbit(GraphParams* params, I_Db* db, QWidget* parent, bool ownsParams)
    : CGraphWnd(params, db, parent, ownsParams)
{
    if (params && db) {
        m_buffer = std::make_unique<CBuffer_Orbit>(db, params, GetCancelFlag());
        // All five start with a non-empty range, so there is something valid to hold until
        // CalcScales fits them to a line.
        for (CScale* scale : {&m_timeX, &m_yA, &m_yB, &m_orbX, &m_orbY})
            *scale = CScale(-1.0, 1.0, 1);
        m_cursor.SetX(0.0, 0);
    }
    m_cursor.m_owner = this;
}

GraphWnd_Orbit::~GraphWnd_Orbit()
{
    // The order matters: the worker uses canvases and lines, so it stops first. The canvases point
    // to lines got from the buffer, so they go before it.
    StopWorker();
    DestroyCanvases();
    m_buffer.reset();
}

int GraphWnd_Orbit::GetViewType() const
{
    return m_buffer ? OrbitViewType(GetParams()->ViewParams.ViewType, GetUserSettings().OrbitViewType) : 0;
}

bool GraphWnd_Orbit::IsCancelled() const { return GetCancelFlag()->load() != 0; }

bool GraphWnd_Orbit::ContainsCell(const CDataCell* cell) const { return BufferContainsCell(m_buffer.get(), cell); }

bool GraphWnd_Orbit::GetAlarmLevel(int& level) const { return BufferAlarmLevel(m_buffer.get(), level); }

CDataCell* GraphWnd_Orbit::GetCurrentCell() { return BufferCurrentCell(m_buffer.get()); }

IGraph* GraphWnd_Orbit::GetActiveCanvas()
{
    if (!m_buffer)
        return nullptr;
    // The first line that is the current record wins, tested in the order A, B, orbit. OnGraphKey
    // falls back on this when a key arrives without a canvas, and has to cope with null when no
    // line matches.
    if (m_lineA && m_lineA->IsCurrentRecord())
        return m_canvasA;
    if (m_lineB && m_lineB->IsCurrentRecord())
        return m_canvasB;
    if (m_orbit && m_orbit->IsCurrentRecord())
        return m_polar;
    return nullptr;
}

QRect GraphWnd_Orbit::GetCanvasGeometry(IGraph* canvas) const
{
    // A null canvas would match a canvas member that is null in the current view and so pick its
    // widget. That is why the canvas itself is tested again before the geometry is read.
    QWidget* view = canvas == m_polar ? m_viewPolar : canvas == m_canvasA ? m_viewA : canvas == m_canvasB ? m_viewB
                                                                                                          : nullptr;
    return canvas && view ? view->geometry() : QRect();
}

IProviderTimeLine* GraphWnd_Orbit::TimeLineOf(IGraph* canvas) const
{
    // Tested first, because null would otherwise equal m_canvasA or m_canvasB in a view that does
    // not have them.
    if (!canvas)
        return nullptr;
    if (canvas == m_canvasA)
        return m_lineA;
    if (canvas == m_canvasB)
        return m_lineB;
    return nullptr;
}

// Canvases

void GraphWnd_Orbit::DestroyCanvases()
{
    // The context may still hold a canvas that is about to go, so it is emptied before anything is
    // disposed.
    Context().Clear();
    // The widgets go before the canvases they show. The loop runs over the addresses of the
    // members, so that each member is nulled and not just a copy of it.
    for (QWidget** view : {&m_viewPolar, &m_viewA, &m_viewB}) {
        DisposeCanvasView(*view);
        *view = nullptr;
    }
    DisposeCanvas(m_polar);
    m_polar = nullptr;
    DisposeCanvas(m_canvasA);
    m_canvasA = nullptr;
    DisposeCanvas(m_canvasB);
    m_canvasB = nullptr;
}

QWidget* GraphWnd_Orbit::AddCanvas(IGraph* canvas, const PixelRect& pane)
{
    QWidget* view = ShowCanvasWidget(canvas, ToQRect(pane));
    return view;
}

bool GraphWnd_Orbit::CreateCanvases()
{
    // Starts from nothing each time, so a change of view cannot leave canvases of the former one.
    // The new canvases have no line or scale yet; CalcScales ties them.
    DestroyCanvases();
    if (!m_buffer)
        return false;
    const PixelRect area = ToPixelRect(GetCanvasArea());
    switch (GetViewType()) {
    case kOrbitViewSignalA:
        m_canvasA = new CGraphOrbitTime(this, kOrbitSignalA);
        m_viewA = AddCanvas(m_canvasA, area);
        return true;
    case kOrbitViewSignalB:
        m_canvasB = new CGraphOrbitTime(this, kOrbitSignalB);
        m_viewB = AddCanvas(m_canvasB, area);
        return true;
    case kOrbitViewOrbit:
        m_polar = new CGraphPolar(this, 1);
        m_viewPolar = AddCanvas(m_polar, area);
        return true;
    case kOrbitViewOrbitAB: {
        // An empty area yields no panes: the canvases come with the first size.
        std::vector<PixelRect> panes;
        if (!OrbitThreePanes(area, panes))
            panes.assign(3, PixelRect{0, 0, 0, 0});
        // The panes come in the order A, B, orbit. LayoutCanvases and DrawTo rely on the same
        // order.
        m_canvasA = new CGraphOrbitTime(this, kOrbitSignalA);
        m_viewA = AddCanvas(m_canvasA, panes[0]);
        m_canvasB = new CGraphOrbitTime(this, kOrbitSignalB);
        m_viewB = AddCanvas(m_canvasB, panes[1]);
        m_polar = new CGraphPolar(this, 1);
        m_viewPolar = AddCanvas(m_polar, panes[2]);
        return true;
    }
    default:
        return true;
    }
}

void GraphWnd_Orbit::LayoutCanvases()
{
    if (!m_buffer)
        return;
    const QRect area = GetCanvasArea();
    const int view = GetViewType();
    if (view == kOrbitViewOrbitAB) {
        std::vector<PixelRect> panes;
        // Without panes, as with an empty area, the widgets keep the geometry they have.
        if (!OrbitThreePanes(ToPixelRect(area), panes))
            return;
        if (m_viewA)
            m_viewA->setGeometry(ToQRect(panes[0]));
        if (m_viewB)
            m_viewB->setGeometry(ToQRect(panes[1]));
        if (m_viewPolar)
            m_viewPolar->setGeometry(ToQRect(panes[2]));
        return;
    }
    // The other views have at most one canvas, so whichever widget exists takes the whole area.
    for (QWidget* v : {m_viewA, m_viewB, m_viewPolar}) {
        if (v)
            v->setGeometry(area);
    }
}

void GraphWnd_Orbit::OnSize()
{
    if (!m_buffer)
        return;
    // Work for the old size is cancelled before the widgets move; a disabled window is laid out
    // but requests no drawing.
    Cancel();
    LayoutCanvases();
    if (IsEnabled())
        Request(4);
}

void GraphWnd_Orbit::FocusFirstCanvas()
{
    // Only a window that holds the focus passes it on: a preview filled from
    // the tree leaves it in the tree.
    if (!HasFocusInside())
        return;
    // The orbit comes first, so in view 5 it gets the keys; the single views have just one widget
    // to choose.
    for (QWidget* v : {m_viewPolar, m_viewA, m_viewB}) {
        if (v) {
            v->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Worker stages

void GraphWnd_Orbit::Update(int now)
{
    const std::pair<IGraph*, QWidget*> canvases[] = {{m_polar, m_viewPolar}, {m_canvasA, m_viewA}, {m_canvasB, m_viewB}};
    for (const auto& [canvas, view] : canvases) {
        if (!canvas)
            continue;
        // A nonzero now paints at once, before the call returns. Otherwise, or when the canvas has
        // no widget, it is just marked for a later paint.
        if (now && view)
            view->repaint();
        else
            canvas->Invalidate();
    }
}

bool GraphWnd_Orbit::Load()
{
    // Cleared before any return, so that a failed or empty load leaves no pointer to a line of the
    // previous record.
    m_lineA = nullptr;
    m_lineB = nullptr;
    m_orbit = nullptr;
    if (!m_buffer)
        return false;
    // No records is not a failure: the lines stay null and the binding step marks the canvas as
    // empty.
    if (!m_buffer->HasRecords())
        return true;
    // Gives the line when there is exactly one and it is a time line, else null.
    auto one = [](std::vector<IProviderLine*>& lines) {
        return lines.size() == 1 ? dynamic_cast<IProviderTimeLine*>(lines.front()) : nullptr;
    };
    std::vector<IProviderLine*> a;
    std::vector<IProviderLine*> b;
    std::vector<IProviderOrbit*> orbits;
    switch (GetViewType()) {
    case kOrbitViewSignalA:
        if (!m_buffer->GetSignalALine(a) || a.size() != 1)
            return false;
        m_lineA = one(a);
        return m_lineA != nullptr;
    case kOrbitViewSignalB:
        if (!m_buffer->GetSignalBLine(b) || b.size() != 1)
            return false;
        m_lineB = one(b);
        return m_lineB != nullptr;
    case kOrbitViewOrbit:
        if (!m_buffer->GetOrbitProvider(orbits) || orbits.size() != 1)
            return false;
        m_orbit = orbits.front();
        break;
    case kOrbitViewOrbitAB:
        // Here just a failed call ends the load. A wrong number of lines leaves a null pointer and
        // still returns true; CalcScales then fails, because there are records but no line. The
        // single views report that case here already.
        if (!m_buffer->GetOrbitProvider(orbits) || !m_buffer->GetSignalALine(a) || !m_buffer->GetSignalBLine(b))
            return false;
        m_orbit = orbits.size() == 1 ? orbits.front() : nullptr;
        m_lineA = one(a);
        m_lineB = one(b);
        break;
    default:
        return true;
    }
    // The face wraps one orbit for the polar canvas, so it is kept while the orbit is the same and
    // replaced when it changes.
    if (!m_face || m_face->Orbit() != m_orbit)
        m_face = m_orbit ? std::make_unique<COrbitCanvasFace>(m_orbit) : nullptr;
    return true;
}

bool GraphWnd_Orbit::Compute()
{
    switch (GetViewType()) {
    case kOrbitViewSignalA:
        // A missing line counts as success, so that an empty window goes on to CalcScales, which
        // shows it as empty.
        return !m_lineA || m_lineA->LoadLabels();
    case kOrbitViewSignalB:
        return !m_lineB || m_lineB->LoadLabels();
    case kOrbitViewOrbit:
        return !m_orbit || m_orbit->RebuildLabels();
    case kOrbitViewOrbitAB:
        if (!m_lineA || !m_lineB || !m_orbit)
            return true;
        // Read here once: the canvases draw the lines side by side. A failed
        // read is met again, as before, where a canvas asks for them.
        m_buffer->LoadCurrentLines();
        return m_lineA->LoadLabels() && m_lineB->LoadLabels() && m_orbit->RebuildLabels();
    default:
        return true;
    }
}

bool GraphWnd_Orbit::GetFixedYScale(CScale& scale)
{
    double v = 0.0;
    // With a fixed range end of 5 the scale becomes -5 to 5. On false the scale is untouched and
    // the caller fits it to the data.
    if (!FixedRangeEnd(m_buffer.get(), v))
        return false;
    scale.min = -v;
    scale.max = v;
    return true;
}

// Two answers come back: the return value says whether the canvas was bound, result whether the
// stage may go on. Without line and records it returns false with result true, since an empty
// canvas is a valid picture; without a line though records exist, both are false.
bool GraphWnd_Orbit::BindTimeCanvas(CGraphOrbitTime* canvas, IProviderTimeLine* line, CScale& yScale,
                                    bool hasRecords, bool& result)
{
    if (!canvas) {
        result = false;
        return false;
    }
    if (!line) {
        canvas->SetEmpty(!hasRecords);
        result = !hasRecords;
        return false;
    }
    canvas->SetCancelFlag(GetCancelFlag());
    // The time range is shared, so the first line to get here fits it and clears the flag. In view
    // 5 that is line A, and line B and the orbit then use the same range.
    if (m_timeX.isAuto) {
        line->GetRangeX(m_timeX);
        m_timeX.isAuto = 0;
    }
    // A fixed range is taken as it is; just a range read from the data is widened. Clearing the
    // flag keeps the range through later stages until someone sets it again.
    if (yScale.isAuto) {
        if (!GetFixedYScale(yScale)) {
            line->GetRangeY(yScale);
            yScale.ExpandSymmetric(0.0, 0.1);
        }
        yScale.isAuto = 0;
    }
    canvas->m_line = line;
    // The canvas points to the window's own scales, so a changed range reaches it without a new
    // binding.
    canvas->m_xScale = &m_timeX;
    canvas->m_yScale = &yScale;
    canvas->m_view = GetGraphView();
    canvas->m_dataObject = static_cast<CCursorDynamic*>(&m_cursor);
    canvas->SetEmpty(false);
    result = true;
    return true;
}

bool GraphWnd_Orbit::BindPolarCanvas(bool hasRecords, bool& result)
{
    if (!m_polar) {
        result = false;
        return false;
    }
    if (!m_orbit || !m_face) {
        m_polar->SetEmpty(!hasRecords);
        result = !hasRecords;
        return false;
    }
    // One flagged axis refits both, since X and Y must keep the same span or the orbit would be
    // drawn distorted.
    if (m_orbX.isAuto || m_orbY.isAuto) {
        if (GetFixedYScale(m_orbX)) {
            m_orbY.min = m_orbX.min;
            m_orbY.max = m_orbX.max;
        } else {
            m_orbit->GetRangeX(m_orbX);
            m_orbit->GetRangeY(m_orbY);
            EqualCentredOrbitScales(m_orbX, m_orbY);
        }
        m_orbX.isAuto = 0;
        m_orbY.isAuto = 0;
    }
    // Already fitted by line A in view 5; in view 4 the orbit itself supplies the time range.
    if (m_timeX.isAuto) {
        m_orbit->GetTimeRange(m_timeX);
        m_timeX.isAuto = 0;
    }
    m_polar->SetCancelFlag(GetCancelFlag());
    // m_face keeps the ownership; the canvas borrows the pointer, so the face must live as long as
    // it is bound.
    m_polar->m_line = m_face.get();
    m_polar->m_xScale = &m_orbX;
    m_polar->m_yScale = &m_orbY;
    m_polar->m_range = &m_timeX;
    m_polar->m_view = GetGraphView();
    m_polar->m_cursor = &m_cursor;
    m_polar->SetEmpty(false);
    result = true;
    return true;
}

bool GraphWnd_Orbit::CalcScales()
{
    if (IsCancelled() || !m_buffer)
        return false;
    const bool hasRecords = m_buffer->HasRecords();
    bool result = true;
    switch (GetViewType()) {
    case kOrbitViewSignalA:
        BindTimeCanvas(m_canvasA, m_lineA, m_yA, hasRecords, result);
        break;
    case kOrbitViewSignalB:
        BindTimeCanvas(m_canvasB, m_lineB, m_yB, hasRecords, result);
        break;
    case kOrbitViewOrbit:
        BindPolarCanvas(hasRecords, result);
        break;
    case kOrbitViewOrbitAB:
        // Stops at the first canvas that cannot be bound and keeps the result it gave, so a later
        // binding cannot overwrite a failure.
        if (!BindTimeCanvas(m_canvasA, m_lineA, m_yA, hasRecords, result))
            break;
        if (!BindTimeCanvas(m_canvasB, m_lineB, m_yB, hasRecords, result))
            break;
        if (IsCancelled())
            return false;
        if (!m_polar || !m_canvasA || !m_canvasB)
            return false;
        BindPolarCanvas(hasRecords, result);
        break;
    default:
        return true;
    }
    // A cancel during the binding also ends the stage, even if all canvases were bound.
    return result && !IsCancelled();
}

bool GraphWnd_Orbit::RenderFrames()
{
    switch (GetViewType()) {
    case kOrbitViewSignalA:
        return m_canvasA && m_canvasA->RenderFrame();
    case kOrbitViewSignalB:
        return m_canvasB && m_canvasB->RenderFrame();
    case kOrbitViewOrbit:
        return m_polar && m_polar->RenderFrame();
    case kOrbitViewOrbitAB: {
        // The largest first: it is drawn on this thread.
        std::vector<std::function<bool()>> frames;
        for (IGraph* canvas : {static_cast<IGraph*>(m_polar), static_cast<IGraph*>(m_canvasA),
                               static_cast<IGraph*>(m_canvasB)}) {
            if (canvas)
                frames.emplace_back([canvas] { return canvas->RenderFrame(); });
        }
        return m_sideBySide.Run(frames);
    }
    default:
        return false;
    }
}

bool GraphWnd_Orbit::RenderData()
{
    if (IsCancelled())
        return false;
    std::vector<std::function<bool()>> layers;
    for (IGraph* canvas :
         {static_cast<IGraph*>(m_polar), static_cast<IGraph*>(m_canvasA), static_cast<IGraph*>(m_canvasB)}) {
        // The canvas is captured by value, because the loop variable is gone by the time the
        // layers run.
        if (canvas)
            layers.emplace_back([this, canvas] {
                // Asked again for each layer, so a cancel skips the layers not yet begun. The
                // layers themselves report true; the outcome is read from the cancel flag at the
                // end.
                if (!IsCancelled())
                    canvas->RedrawData();
                return true;
            });
    }
    m_sideBySide.Run(layers);
    return !IsCancelled();
}

// Picture

bool GraphWnd_Orbit::DrawTo(QPainter* painter, const QRect& target, QString* caption)
{
    if (caption)
        *caption = GetCaption();
    if (!m_buffer || !painter)
        return false;
    QImage picture = NewClientPicture();
    {
        // The inner braces end this painter before the picture is drawn on the target.
        QPainter dc(&picture);
        const int bar = GetCursorBar().IsCreated() ? GetCursorBar().GetHeight() : 0;
        // The graph starts below the cursor bar: with a bar of 24 and a picture of 800 by 600 the
        // area runs from 24 to 600. Without a bar it starts at 0 and paintBar does nothing.
        const PixelRect area{0, bar, picture.width(), picture.height()};
        auto paintBar = [&] {
            if (bar > 0)
                GetCursorBar().Paint(&dc, QRect(0, 0, picture.width(), bar));
        };
        const int view = GetViewType();
        IGraph* single = view == kOrbitViewSignalA ? static_cast<IGraph*>(m_canvasA)
                         : view == kOrbitViewSignalB ? static_cast<IGraph*>(m_canvasB)
                         : view == kOrbitViewOrbit   ? static_cast<IGraph*>(m_polar)
                                                     : nullptr;
        // Null in view 5, in a view without canvases and when the canvas was not created; view 5
        // is drawn just when all three canvases exist.
        if (single) {
            paintBar();
            single->RenderTo(&dc, area);
        } else if (view == kOrbitViewOrbitAB && m_canvasA && m_canvasB && m_polar) {
            paintBar();
            std::vector<PixelRect> panes;
            if (OrbitThreePanes(area, panes)) {
                m_canvasA->RenderTo(&dc, panes[0]);
                m_canvasB->RenderTo(&dc, panes[1]);
                m_polar->RenderTo(&dc, panes[2]);
            }
        }
    }
    painter->drawImage(target, picture);
    // The window's own canvases were drawn with the picture's area, so their drawing for the
    // screen is requested again.
    if (IsEnabled())
        Request(4);
    return false;
}
