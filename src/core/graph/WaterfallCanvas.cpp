/*
 * Draws a stack of spectra as an oblique waterfall and handles the mouse over it, with one core
 * shared by a canvas for sampled curves and one for order bars. DrawFrame lays out the plot, lets
 * BuildPanels give the spectra their panels, transforms and markers, and paints axes and spectra
 * into the frame layer. Compose copies that layer and adds the highlighted current spectrum and
 * the cursor; DrawExtraLayer adds the handle or zoom rectangle, titles and markers. m_spectra,
 * m_panels and m_markers share one index, 0 being the front, so many methods stop when spectra and
 * panels differ in number.
 */
#include "graph/WaterfallCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/Renderers.h"
#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWaterfallCanvasId = 3;

// Copies the frame layer into the given DC over the rectangle, so that the
// base's swap of the fresh image keeps what the worker drew in place.
void CopyLayer(QPainter* dc, const QImage& frame, const PixelRect& rect)
{
    const QPainter::CompositionMode mode = dc->compositionMode();
    // Source mode replaces the target's pixels, alpha included, instead of blending over what is
    // there. The painter belongs to the caller, so its former mode is put back afterwards.
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    // PixelRect includes its right and bottom edges, hence the + 1: left 0 and right 99 copy 100
    // columns.
    dc->drawImage(QPoint(rect.left, rect.top), frame,
                  QRect(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1));
    dc->setCompositionMode(mode);
}

} // namespace

// Core ---------------------------------------------------------------------------

CWaterfallCore::CWaterfallCore(IGraphDynamic* canvas, int ownerKind, bool markersTalkToOwner)
    : m_canvas(canvas), m_ownerKind(ownerKind), m_spectrum(markersTalkToOwner)
{
}

CWaterfallCore::~CWaterfallCore() = default;

CCursorDynamic* CWaterfallCore::Cursor() const { return static_cast<CCursorDynamic*>(m_canvas->m_dataObject); }

bool CWaterfallCore::GetAngleHandlePoint(QPoint& point)
{
    // The point is written even when the result is false; only the result tells whether there are
    // panels for the handle to belong to.
    point = m_end;
    return !m_panels.empty();
}

int CWaterfallCore::CurrentIndex() const
{
    // The first spectrum that reports itself current wins, and null entries are passed over. The
    // -1 for none must be tested before the result is used as an index.
    for (size_t i = 0; i < m_spectra.size(); ++i) {
        if (m_spectra[i] && m_spectra[i]->IsCurrentRecord())
            return int(i);
    }
    return -1;
}

bool CWaterfallCore::InDepthScale(double z) const
{
    if (!m_depthScale)
        return true;
    // The scale may run downwards, so its ends are sorted first, and both ends belong to it: with
    // min 10 and max 2, the depths 2 and 10 are inside and 1.9 is not.
    const double low = std::min(m_depthScale->min, m_depthScale->max);
    const double high = std::max(m_depthScale->min, m_depthScale->max);
    return z >= low && z <= high;
}

// Rebuilds the geometry that drawing and input share: the depth end, then one panel per spectrum
// with its two transforms and its marker. Transform pointers handed out earlier by FrontTransforms
// or PanelTransforms die here with the old panels, so callers must not keep them between passes.
bool CWaterfallCore::BuildPanels(const PixelRect& plot, double angle, double overlap, bool depthSpanRequired,
                                 int xKind, int yKind, const CScale& xs, const CScale& ys)
{
    m_plot = plot;
    const double zMin = m_depthScale ? m_depthScale->min : 0.0;
    const double zMax = m_depthScale ? m_depthScale->max : 0.0;
    const bool span = zMax - zMin != 0.0;
    // Without a depth span the depth axis can shrink to a point at the plot's bottom left corner.
    // The spectrum canvas asks for that; the order canvas passes false and keeps its slanted axis
    // even when the depths are all equal.
    m_end = span || !depthSpanRequired ? WaterfallGeometry::DepthEnd(plot, angle, overlap, int(m_spectra.size()))
                                       : QPoint(plot.left, plot.bottom);
    // Null spectra keep zMin as their depth, so z has one entry per spectrum and its indices still
    // match m_spectra.
    std::vector<double> z(m_spectra.size(), zMin);
    for (size_t i = 0; i < m_spectra.size(); ++i) {
        if (m_spectra[i])
            m_spectra[i]->GetZValue(z[i]);
    }
    const std::vector<WaterfallPanel> rects = WaterfallGeometry::Panels(plot, m_end, zMin, zMax, z);
    // Clearing before resizing destroys the old elements. A resize alone would keep them, and a
    // spectrum that gets no marker this time would still show its former one.
    m_panels.clear();
    m_panels.resize(rects.size());
    m_markers.clear();
    m_markers.resize(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        Panel& p = m_panels[i];
        p.rect = rects[i].rect;
        double step = 1.0;
        if (m_spectra[i])
            m_spectra[i]->GetStepX(step);
        MakeTransform(p.x, xKind, xs.min, xs.max, p.rect.left, p.rect.right, step);
        // Only a logarithmic axis needs its lowest value; the search copies the samples.
        const double lowestY = yKind == 2 ? SmallestPositiveY(m_spectra[i]) : 1.0;
        // Y runs from the panel's bottom to its top because pixel rows grow downwards: ys.min
        // lands on the bottom edge and larger values lie higher.
        MakeTransform(p.y, yKind, ys.min, ys.max, p.rect.bottom, p.rect.top, lowestY);
        // A spectrum outside the depth scale keeps its panel but shows no marker.
        if (m_spectra[i] && InDepthScale(z[i]))
            m_markers[i] = std::make_unique<CZAxeInfo>(QPoint(p.rect.right, p.rect.bottom),
                                                       m_spectrum ? m_canvas->GetOwner() : nullptr,
                                                       m_spectra[i]);
    }
    return true;
}

bool CWaterfallCore::CollectMovables(std::vector<IMovable*>* movables)
{
    IGraphWnd* owner = m_canvas->GetOwner();
    // Overlays belong to one kind of window. In any other window, and also without a current
    // spectrum, the caller's list stays as it was and the result is false.
    if (!movables || !owner || owner->GetGraphWndKind() != m_ownerKind)
        return false;
    const int current = CurrentIndex();
    if (current < 0)
        return false;
    // The handle is created once and kept, because its hot and selected states must last from the
    // press through the drag to the release, and each of those steps collects the list anew.
    if (!m_handle) {
        m_handle = std::make_unique<CMovableWfAnglOvrlp>();
        m_handle->m_canvas = this;
    }
    // The view is set again on each call, so the kept handle follows the owner when it shows
    // another view.
    m_handle->m_view = owner->GetGraphView();
    owner->GetCanvasItems(m_spectra[size_t(current)], movables);
    movables->push_back(m_handle.get());
    return true;
}

void CWaterfallCore::DrawPanelBands(QPainter* dc, size_t i, bool current, const QPolygon& curveArea)
{
    IGraphWnd* owner = m_canvas->GetOwner();
    if (!owner || owner->GetGraphWndKind() != m_ownerKind || i >= m_panels.size() || !m_spectra[i])
        return;
    const Panel& panel = m_panels[i];
    if (!panel.x || !panel.y)
        return;
    std::vector<IMovable*> items;
    owner->GetCanvasItems(m_spectra[i], &items);
    for (IMovable* m : items) {
        // A selected band is left out while the current spectrum is being highlighted. The kind
        // test must come before the cast below, which does no check of its own.
        if (!m || m->GetKind() != IMovable::kKindBand || (current && m->IsSelected()))
            continue;
        static_cast<CMovableBand*>(m)->DrawUnderCurve(dc, panel.x.get(), panel.y.get(), panel.rect, current,
                                                      curveArea);
    }
}

void CWaterfallCore::DrawPanelBandCaptions(QPainter* dc, size_t i)
{
    IGraphWnd* owner = m_canvas->GetOwner();
    const CAreaGraph& layout = m_canvas->m_layout;
    // Captions are left out when either axis strip has no size, on top of the conditions that
    // DrawPanelBands has.
    if (!owner || owner->GetGraphWndKind() != m_ownerKind || i >= m_panels.size() || !m_spectra[i] ||
        layout.xStrip.Height() <= 0 || layout.yStrip.Width() <= 0)
        return;
    const Panel& panel = m_panels[i];
    if (!panel.x || !panel.y)
        return;
    std::vector<IMovable*> items;
    owner->GetCanvasItems(m_spectra[i], &items);
    for (IMovable* m : items) {
        if (m && m->GetKind() == IMovable::kKindBand)
            static_cast<CMovableBand*>(m)->DrawCaption(dc, panel.x.get(), panel.y.get(), panel.rect);
    }
}

// Draws the cursor in two parts: a line through the values of the spectra at the cursor's X, from
// the front floor to the back floor, and the cursor itself on the current panel. The loop indexes
// m_panels by m_spectra, so both must have the same size; the Compose methods test that before
// they call.
void CWaterfallCore::DrawCursorAcross(QPainter* dc, IProviderLine* currentLine)
{
    CCursorDynamic* cursor = Cursor();
    if (!dc || !cursor || cursor->GetType() == kCursorNone || m_panels.empty() || m_spectra.empty())
        return;
    const CScale* xs = m_canvas->m_xScale;
    const double cx = cursor->GetX();
    const Panel& front = m_panels.front();
    const Panel& back = m_panels.back();
    // The connecting line needs two panels and a cursor inside the X scale, whichever way the
    // scale runs. The cursor on the current panel is drawn regardless of this test.
    if (xs && m_panels.size() >= 2 && cx >= std::min(xs->min, xs->max) && cx <= std::max(xs->min, xs->max) &&
        front.x && front.y && back.x && back.y) {
        std::vector<QPoint> polyline;
        // The line starts at value 0 on the front panel and ends at value 0 on the back one.
        // Spectra without a line or transforms are skipped, so their neighbours are joined
        // directly.
        polyline.emplace_back(int(front.x->ToPixel(cx)), int(front.y->ToPixel(0.0)));
        for (size_t i = 0; i < m_spectra.size(); ++i) {
            const Panel& p = m_panels[i];
            if (!m_spectra[i] || !p.x || !p.y)
                continue;
            const double v = m_spectra[i]->GetValueAtCursor(cursor);
            polyline.emplace_back(int(p.x->ToPixel(cx)), int(p.y->ToPixel(v)));
        }
        polyline.emplace_back(int(back.x->ToPixel(cx)), int(back.y->ToPixel(0.0)));
        const int fx = int(front.x->ToPixel(cx));
        const int bx = int(back.x->ToPixel(cx));
        // The clip is the slanted slice of the plot at the cursor's X, from the front panel's
        // height to the back panel's. With the cursor at pixel 100 in front and 160 at the back,
        // its vertical sides stand at 100 and 160, which cuts off values above the panels.
        const std::vector<QPoint> quad{QPoint(fx, front.rect.bottom), QPoint(fx, front.rect.top),
                                       QPoint(bx, back.rect.top), QPoint(bx, back.rect.bottom)};
        QPen pen(ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::cursor)));
        pen.setWidth(1);
        CClipRegion clip(dc, quad);
        dc->setPen(pen);
        dc->drawPolyline(polyline.data(), int(polyline.size()));
        clip.Restore();
    }
    const int current = CurrentIndex();
    if (current < 0 || !currentLine)
        return;
    const Panel& panel = m_panels[size_t(current)];
    if (!panel.x || !panel.y)
        return;
    CClipRegion clip(dc, panel.rect);
    cursor->Draw(dc, currentLine, panel.x.get(), panel.y.get(), panel.rect.Inclusive());
    clip.Restore();
}

bool CWaterfallCore::FrontLayout(CAreaGraph& layout) const
{
    if (m_panels.empty())
        return false;
    // The copy keeps the canvas's own layout untouched. Without panels the caller's layout is not
    // written, so the result must be tested before it is used.
    layout = m_canvas->m_layout;
    layout.plot = m_panels.front().rect;
    // The axis strips end where the front panel ends.
    layout.xStrip.right = layout.plot.right;
    layout.yStrip.top = layout.plot.top;
    return true;
}

// Draws either the hot angle handle or the zoom rectangle, never both. False means only that the
// pass was cancelled; having nothing to draw counts as success, so that DrawExtraLayer goes on to
// titles and markers.
bool CWaterfallCore::DrawHandleOrZoom(QPainter* dc)
{
    if (m_panels.empty() || m_panels.front().rect.right <= m_panels.front().rect.left)
        return true;
    std::vector<IMovable*> movables;
    CollectMovables(&movables);
    const CAreaGraph& layout = m_canvas->m_layout;
    if (!m_canvas->m_zoomRect.IsSet()) {
        CClipRegion clip(dc, layout.plot);
        for (IMovable* m : movables) {
            if (m_canvas->IsCancelled())
                return false;
            if (m && m->GetKind() == IMovable::kKindWaterfallAngle && m->IsHot())
                static_cast<CMovableWfAnglOvrlp*>(m)->Draw(dc, layout);
        }
        clip.Restore();
        return true;
    }
    const Panel& front = m_panels.front();
    CAreaGraph frontLayout;
    if (front.x && front.y && FrontLayout(frontLayout)) {
        CClipRegion clip(dc, front.rect);
        // The rectangle is drawn with the front panel's transforms and layout, the same ones
        // LeftRelease uses to turn it into new scale ends.
        m_canvas->m_zoomRect.Draw(dc, front.x.get(), front.y.get(), &frontLayout, nullptr);
        clip.Restore();
    }
    return true;
}

// Gives the box in which the titles are placed: the front panel, widened to the plot's right edge
// when the X title fits there without touching a panel. There must be at least one panel.
PixelRect CWaterfallCore::TitleBox(const QString& xTitle) const
{
    PixelRect box = m_panels.front().rect;
    // The frequency title goes to the plot's bottom right, in the corner of the
    // floor below the depth axis, when no spectrum's panel reaches it there;
    // else the front panel's corner is the only place near its axis.
    const PixelRect& plot = m_canvas->m_layout.plot;
    const auto scheme = GetGraphColorScheme();
    PixelRect size;
    if (xTitle.isEmpty() || plot.right <= box.right ||
        !MeasureTextRect(nullptr, &scheme->Font(SchemeEntry::axe), xTitle, size))
        return box;
    // The place the title would take at the right edge, 4 pixels above the plot's bottom. For a
    // plot ending at 500 and 300 and a text 60 by 14, it spans 440 to 500 across and 282 to 296
    // down.
    const PixelRect title{plot.right - size.Width(), plot.bottom - 4 - size.Height(), plot.right, plot.bottom - 4};
    const bool free = std::none_of(m_panels.begin(), m_panels.end(), [&](const Panel& panel) {
        const PixelRect& r = panel.rect;
        // Both rectangles include their edges, so sharing a single pixel column or row already
        // counts as an overlap: a panel ending at 440 blocks a title that starts at 440.
        return r.left <= title.right && title.left <= r.right && r.top <= title.bottom && title.top <= r.bottom;
    });
    if (free)
        box.right = plot.right;
    return box;
}

void CWaterfallCore::DrawDepthMarkers(QPainter* dc)
{
    // From back to front, so that where markers overlap the nearer one ends on top.
    for (auto it = m_markers.rbegin(); it != m_markers.rend(); ++it) {
        if (*it)
            (*it)->Draw(dc, true);
    }
}

// Paints the background, the ticks of both axes, the grid, the walls and the labels. The fill
// covers the whole rectangle and wipes earlier drawing, so this must run before the spectra. Ticks
// are computed from the front panel's transforms, where the labels stand; the grid functions also
// get m_end to carry the lines into the depth.
void CWaterfallCore::DrawWaterfallAxes(QPainter* dc, const PixelRect& rect, const CAreaGraph& layout,
                                       const CScale& xs, const CScale& ys, int grid, int xKind, int yKind)
{
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    if (m_panels.empty() || !m_panels.front().x || !m_panels.front().y)
        return;
    const Panel& front = m_panels.front();
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(xs.min, xs.max, 0.0, m.width(), m.height(), front.x.get());
    // The logarithmic tick makers need a logarithmic transform. They get one because DrawFrame
    // passes the same axis kinds here as to BuildPanels, where 2 selects it.
    if (xKind == 2)
        xt.MakeLogXTicks();
    else
        xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(ys.min, ys.max, 0.0, m.width(), m.height(), front.y.get());
    if (yKind == 2)
        yt.MakeLogYTicks();
    else
        yt.MakeYTicks();
    // The back wall and the floor span the whole plot: from the depth end up
    // to the plot's top and on to its right, where the back panel ends.
    const QPen& gridPen = scheme->Pen(SchemeEntry::grid);
    // Grid 2 draws the Y lines, 3 the X lines and 4 both; other values draw none.
    if (grid == 3 || grid == 4)
        DrawWaterfallGridX(dc, layout.plot, xt.labels, m_end, &gridPen);
    if (grid == 2 || grid == 4)
        DrawWaterfallGridY(dc, layout.plot, yt.labels, m_end, &gridPen);
    const QPen& axe = scheme->Pen(SchemeEntry::axe);
    DrawWaterfallCorner(dc, layout.plot, m_end, &axe);
    DrawAxisX(dc, front.rect, xt.labels, font, &axe, layout.area.left, layout.area.right, layout.xStrip.Height() > 0);
    DrawAxisY(dc, front.rect, yt.labels, font, &axe, layout.area.top, layout.area.bottom, layout.yStrip.Width() > 0);
}

bool CWaterfallCore::DrawExtraLayer(QPainter* dc)
{
    // A different number of panels and spectra means the list has changed since the last
    // BuildPanels, so a shared index would join a spectrum to the wrong panel.
    if (!dc || !m_canvas->m_xScale || !m_canvas->m_yScale || m_panels.size() != m_spectra.size())
        return false;
    m_canvas->CopyExtraIntoData(dc);
    if (!DrawHandleOrZoom(dc))
        return false;
    const int current = CurrentIndex();
    if (!m_panels.empty() && current >= 0) {
        IProviderLine* line = m_spectra[size_t(current)];
        QString name;
        QString info;
        QString legend;
        QString unit;
        QString xUnit;
        line->GetStackText(name);
        line->GetInfoText(info);
        line->GetLegendText(legend);
        line->GetUnitTextY(unit);
        line->GetUnitTextX(xUnit);
        // An empty text stays empty rather than becoming a pair of brackets: "Hz" gives "[Hz]", ""
        // gives "".
        const auto bracketed = [](const QString& text) {
            return text.isEmpty() ? text : QLatin1Char('[') + text + QLatin1Char(']');
        };
        QString extra;
        IGraphWnd* owner = m_canvas->GetOwner();
        if (m_spectrum && owner && owner->GetExtraTitle(extra))
            extra = bracketed(extra);
        // The info text stands in when the spectrum has no stack text. The X unit is given to
        // TitleBox in its bracketed form, so that the measured text is the one drawn.
        m_canvas->DrawTitlesInBox(dc, &m_canvas->m_layout, TitleBox(bracketed(xUnit)), bracketed(xUnit),
                                  bracketed(unit), name.isEmpty() ? info : name, legend, QString(), extra);
    }
    // The markers come last, so they lie over the titles and the handle.
    DrawDepthMarkers(dc);
    return true;
}

// Input --------------------------------------------------------------------------

bool CWaterfallCore::FrontTransforms(const ITransform** x, const ITransform** y) const
{
    // Either output may be null when the caller does not want it. On failure the wanted ones are
    // set to null, unlike in PanelTransforms, which leaves its outputs alone and needs all three.
    const bool ok = !m_panels.empty() && m_panels.front().x && m_panels.front().y;
    if (x)
        *x = ok ? m_panels.front().x.get() : nullptr;
    if (y)
        *y = ok ? m_panels.front().y.get() : nullptr;
    return ok;
}

bool CWaterfallCore::PanelTransforms(int index, const ITransform** x, const ITransform** y, QRect* rect) const
{
    if (index < 0 || size_t(index) >= m_panels.size() || !m_panels[size_t(index)].x || !m_panels[size_t(index)].y)
        return false;
    const Panel& p = m_panels[size_t(index)];
    *x = p.x.get();
    *y = p.y.get();
    *rect = p.rect.Inclusive();
    return true;
}

void CWaterfallCore::WheelZoom(unsigned, int delta, QPoint point)
{
    IGraphWnd* owner = m_canvas->GetOwner();
    // The worker is told to stop before the scales are changed, since a frame in progress reads
    // the same scales and rebuilds the panels whose transforms are used below.
    if (owner)
        owner->CancelWorker();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CScale* xs = m_canvas->m_xScale;
    CScale* ys = m_canvas->m_yScale;
    if (!FrontTransforms(&tx, &ty) || !xs || !ys)
        return;
    // Whole notches of 120 count a tenth each: 240 gives 0.2 and -120 gives -0.1. The integer
    // division drops the rest, so 60 gives 0.
    const double k = (delta / 120) * 0.1;
    const CAreaGraph& layout = m_canvas->m_layout;
    bool zoomX = false;
    bool zoomY = false;
    // Over the front panel both axes zoom, over a strip only its own. The panels further back do
    // not react, because the transforms used here are the front panel's.
    if (IsPointInRect(&m_panels.front().rect, &point))
        zoomX = zoomY = true;
    else if (IsPointInRect(&layout.xStrip, &point))
        zoomX = true;
    else if (IsPointInRect(&layout.yStrip, &point))
        zoomY = true;
    bool zoomed = false;
    if (zoomX)
        zoomed = ZoomScaleAbout(*xs, tx->ToValue(point.x()), k, true) || zoomed;
    // The zoom call stands before the ||, so Y is zoomed even when X has already changed; the
    // other order would skip the call.
    if (zoomY)
        zoomed = ZoomScaleAbout(*ys, ty->ToValue(point.y()), k, true) || zoomed;
    // New scales move everything in the frame, so the request is stage 4, the frame, and not just
    // the data layer above it.
    if (zoomed && owner)
        owner->RequestStage(4);
}

void CWaterfallCore::ClickMarker(CZAxeInfo* marker)
{
    const int before = CurrentIndex();
    marker->Click();
    // Compares the current index before and after the click, so a click on the marker of the
    // spectrum that is already current costs no rebuild.
    if (CurrentIndex() == before)
        return;
    IGraphWnd* owner = m_canvas->GetOwner();
    if (!owner)
        return;
    if (m_spectrum && GetUserSettings().AlignTime)
        owner->SendTimeToPage();
    // The rebuild makes the window take the new current record as its own.
    owner->Rebuild();
    owner->RequestStage(5);
}

// A press goes to the first taker in this order: a shown marker, the hot overlay, the cursor, the
// zoom rectangle. Ctrl skips overlay and cursor, so a zoom can be started while a cursor is on.
// Move and LeftRelease follow the same order and rely on the states set here.
void CWaterfallCore::LeftPress(unsigned flags, QPoint point)
{
    m_canvas->IGraph::OnLButtonDown(flags, point.x(), point.y());
    IGraphWnd* owner = m_canvas->GetOwner();
    for (const auto& marker : m_markers) {
        if (marker && marker->IsShown() && marker->IsNear(point)) {
            // The loop must end here: the click may rebuild the window, and with it the list of
            // markers being walked.
            ClickMarker(marker.get());
            return;
        }
    }
    std::vector<IMovable*> movables;
    CollectMovables(&movables);
    std::erase(movables, nullptr);
    IMovable* hot = IGraph::PickHotMovable(movables);
    const bool ctrl = (flags & kFlagCtrl) != 0;
    const int current = CurrentIndex();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    QRect rect;
    const bool panel = PanelTransforms(current, &tx, &ty, &rect);
    if (hot && !ctrl) {
        // A hot overlay takes the press even when the current spectrum has no usable panel;
        // neither the cursor nor a zoom gets it instead.
        if (!panel)
            return;
        hot->Select();
        // The handle measures its angle against the whole plot, not a panel.
        if (hot->GetKind() == IMovable::kKindWaterfallAngle)
            rect = m_canvas->m_layout.plot.Inclusive();
        hot->Press(tx, ty, rect, point);
        return;
    }
    if (hot)
        hot->SetHot(0); // Ctrl passes the overlay by: it neither follows nor commits
    CCursorDynamic* cursor = Cursor();
    if (cursor && cursor->GetType() != kCursorNone && !ctrl) {
        // Move drags only a cursor that is both hot and selected, and LeftRelease clears both. The
        // element is picked before the cursor moves, while the press point can still be compared
        // with the old position.
        cursor->SetHot(1);
        cursor->Select();
        if (panel) {
            IProviderLine* line = m_spectra[size_t(current)];
            cursor->PickElement(line, tx, ty, point);
            cursor->MoveTo(line, tx, ty, rect, point);
        }
        if (owner)
            owner->RequestStage(5);
        return;
    }
    const PixelRect& plot = m_canvas->m_layout.plot;
    // Inside the plot a zoom can start only on the front panel, whose transforms will convert it.
    // Outside the plot, as in the axis strips, it can start anywhere.
    if (IsPointInRect(&plot, &point) && (m_panels.empty() || !IsPointInRect(&m_panels.front().rect, &point)))
        return;
    CAreaGraph front;
    m_canvas->m_zoomRect.Start(point);
    // The end is set along with the start, so the rectangle is complete before the first move.
    // Without panels the limits come from the canvas's full layout.
    m_canvas->m_zoomRect.UpdateEnd(point, FrontLayout(front) ? &front : &m_canvas->m_layout);
}

// Shows the marker nearest to the pointer together with the first and last ones, or none when the
// nearest is too far away. All are hidden first, and whether one had been visible is remembered
// for the repaint test at the end.
void CWaterfallCore::HoverMarkers(QPoint point)
{
    bool shownBefore = false;
    for (const auto& marker : m_markers) {
        if (marker) {
            shownBefore = shownBefore || marker->IsShown();
            marker->Show(false);
        }
    }
    CZAxeInfo* nearest = nullptr;
    double best = 0.0;
    for (const auto& marker : m_markers) {
        if (!marker)
            continue;
        const QPoint d = marker->GetAnchor() - point;
        const double distance = std::hypot(double(d.x()), double(d.y()));
        // At equal distances the later marker, which lies further back, wins: with 5, 3 and 3 the
        // third is chosen.
        if (!nearest || distance <= best) {
            nearest = marker.get();
            best = distance;
        }
    }
    bool shownNow = false;
    if (nearest && nearest->IsNear(point)) {
        nearest->Show(true);
        // The ends of the depth axis name the range the pointer is in.
        for (const auto& marker : m_markers) {
            if (marker) {
                marker->Show(true);
                break;
            }
        }
        for (auto it = m_markers.rbegin(); it != m_markers.rend(); ++it) {
            if (*it) {
                (*it)->Show(true);
                break;
            }
        }
        shownNow = true;
    }
    // A marker that appears must be drawn as well as one that goes.
    if ((shownBefore || shownNow) && m_canvas->GetOwner())
        m_canvas->GetOwner()->RequestStage(6);
}

void CWaterfallCore::Move(unsigned flags, QPoint point)
{
    m_canvas->IGraph::OnMouseMove(flags, point.x(), point.y());
    const bool middle = (flags & kFlagMiddleButton) != 0;
    // A middle drag with Shift is left to the base call above; nothing here pans or hovers then.
    if (middle && (flags & kFlagShift) != 0)
        return;
    if (m_panels.size() != m_spectra.size())
        return;
    IGraphWnd* owner = m_canvas->GetOwner();
    const int current = CurrentIndex();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    QRect rect;
    const bool panel = PanelTransforms(current, &tx, &ty, &rect);
    if ((flags & kFlagLeftButton) != 0) {
        std::vector<IMovable*> movables;
        CollectMovables(&movables);
        std::erase(movables, nullptr);
        IMovable* hot = IGraph::PickHotMovable(movables);
        CCursorDynamic* cursor = Cursor();
        // Being selected means LeftPress took this overlay. One that is merely hot, as after a
        // press with Ctrl, falls through to the cursor or the zoom rectangle.
        if (hot && hot->IsSelected()) {
            if (hot->GetKind() == IMovable::kKindWaterfallAngle)
                rect = m_canvas->m_layout.plot.Inclusive();
            // The angle handle can be dragged without the current panel's transforms, since it is
            // measured against the plot; other overlays need them.
            if (panel || hot->GetKind() == IMovable::kKindWaterfallAngle)
                hot->Drag(tx, ty, rect, point);
            if (owner)
                owner->RequestStage(6);
        } else if (cursor && cursor->IsHot() && cursor->IsSelected()) {
            if (panel)
                cursor->MoveTo(m_spectra[size_t(current)], tx, ty, rect, point);
            // The cursor is drawn in Compose, so its move needs stage 5. Overlays and the zoom
            // rectangle are content with stage 6.
            if (owner)
                owner->RequestStage(5);
        } else if (m_canvas->m_zoomRect.IsSet()) {
            CAreaGraph front;
            m_canvas->m_zoomRect.UpdateEnd(point, FrontLayout(front) ? &front : &m_canvas->m_layout);
            if (owner)
                owner->RequestStage(6);
        }
        return;
    }
    if (middle) {
        if (owner)
            owner->CancelWorker();
        const ITransform* fx = nullptr;
        const ITransform* fy = nullptr;
        // The order of the tests matters: the transforms are fetched before the pan uses them, and
        // a frame is requested only when the pan reports a change.
        if (m_canvas->m_pan.active && FrontTransforms(&fx, &fy) &&
            m_canvas->m_pan.Move(&point, fx, fy, m_canvas->m_xScale, m_canvas->m_yScale) && owner)
            owner->RequestStage(4);
        return;
    }
    // No hover tracking while the worker is in a state above 1; drags and pans have been handled
    // before this point.
    if (owner && owner->GetWorkerState() > 1)
        return;
    if (panel) {
        std::vector<IMovable*> movables;
        CollectMovables(&movables);
        // Bands are taken out, so hovering does not make them hot here. Null entries go in the
        // same step, ahead of the tracking.
        std::erase_if(movables, [](IMovable* m) { return !m || m->GetKind() == IMovable::kKindBand; });
        bool found = false;
        bool changed = false;
        m_canvas->TrackMovables(movables, tx, ty, point, &found, &changed);
        if (changed && owner)
            owner->RequestStage(6);
    }
    HoverMarkers(point);
}

void CWaterfallCore::LeftRelease(unsigned flags, QPoint point)
{
    // A release whose press did not reach this canvas is ignored, so it can neither commit an
    // overlay nor apply a zoom.
    if (!m_canvas->HasPressTime())
        return;
    m_canvas->TakeClick();
    m_canvas->IGraph::OnLButtonUp(flags, point.x(), point.y());
    if (m_panels.size() != m_spectra.size())
        return;
    IGraphWnd* owner = m_canvas->GetOwner();
    ZoomRect& zoom = m_canvas->m_zoomRect;
    if (!zoom.IsSet()) {
        std::vector<IMovable*> movables;
        CollectMovables(&movables);
        std::erase(movables, nullptr);
        if (IMovable* hot = IGraph::PickHotMovable(movables)) {
            hot->SetHot(0);
            hot->Commit(nullptr);
            // A new angle or overlap moves the panels themselves, so the handle asks for the
            // frame, stage 4. Other overlays ask for stage 2.
            if (owner)
                owner->RequestStage(hot->GetKind() == IMovable::kKindWaterfallAngle ? 4 : 2);
            return;
        }
        CCursorDynamic* cursor = Cursor();
        if (cursor && cursor->IsHot() && cursor->IsSelected()) {
            cursor->SetHot(0);
            cursor->Deselect(0);
            cursor->m_element = -1;
            if (owner) {
                owner->UpdateCursorBar(cursor);
                owner->RequestStage(5);
            }
        }
        return;
    }
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CAreaGraph front;
    if (!zoom.HasEnd()) {
        zoom.endX = point.x();
        zoom.endY = point.y();
    }
    bool madeAuto = false;
    const double dx = double(zoom.endX) - double(zoom.startX);
    const double dy = double(zoom.endY) - double(zoom.startY);
    // FrontTransforms runs first and FrontLayout only if it succeeds; when ready is true, tx, ty
    // and front are all filled for Apply.
    const bool ready = FrontTransforms(&tx, &ty) && FrontLayout(front);
    // A rectangle too narrow inside the panel zooms nothing (Apply accepts it).
    const QPoint start(zoom.startX, zoom.startY);
    // The minimum applies in both directions, but only to a drag begun inside the front panel: 200
    // by 0 pixels is dropped there. From an axis strip the same drag goes on to Apply, since only
    // one direction matters to it.
    const bool tooSmall = ready && IsPointInRect(&front.plot, &start) &&
                          (std::abs(dx) <= ZoomRect::kMinDrag || std::abs(dy) <= ZoomRect::kMinDrag);
    const bool zoomed = ready && !tooSmall &&
                        zoom.Apply(tx, ty, &front, m_canvas->m_xScale, m_canvas->m_yScale, &madeAuto, true, false);
    // The rectangle is cleared whether or not it was applied. Even a rejected one needs the stage
    // 5 request below, or it would stay on the screen.
    zoom.Clear();
    if (owner)
        owner->RequestStage(zoomed ? 3 : 5);
}

void CWaterfallCore::MiddlePress(unsigned flags, QPoint point)
{
    m_canvas->IGraph::OnMButtonDown(flags, point.x(), point.y());
    // The pan gets the scales and the point of the press; Move carries on from them while m_pan is
    // active.
    m_canvas->m_pan.Begin(m_canvas->m_xScale, m_canvas->m_yScale, &point, &m_canvas->m_layout);
}

// Spectrum waterfall ---------------------------------------------------------------

CGraphSpecWaterfall::CGraphSpecWaterfall(IGraphWnd* owner, int)
    : TWaterfallCanvas(owner, kWaterfallCanvasId, kGraphWndSpec, true)
{
}

// Builds the whole picture in the frame layer and copies it to the given painter at the end.
// Cancellation is tested between the steps, and false then leaves the given painter without the
// unfinished picture.
bool CGraphSpecWaterfall::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (m_spectra.empty() || !m_xScale || !m_yScale) {
        // The data layer gets the text as well; otherwise it would go on showing the spectra of
        // the previous pass.
        PaintDataLayer([&rect](QPainter* data) {
            DrawNoDataText(data, rect);
            return true;
        });
        DrawNoDataText(dc, rect);
        return true;
    }
    m_layout.Layout(rect, dc, false, 1);
    // A scale whose ends coincide cannot be spread over pixels, so the frame fails before any
    // transform is made from it.
    if (!(m_xScale->max - m_xScale->min != 0.0) || !(m_yScale->max - m_yScale->min != 0.0))
        return false;
    m_flagA = GetViewSpecAxeTypeX(m_view);
    m_flagB = GetViewSpecAxeTypeY(m_view);
    // The axis kinds read just above go both here and to DrawWaterfallAxes, which keeps transforms
    // and ticks in agreement.
    BuildPanels(m_layout.plot, WaterfallGeometry::AngleOf(m_view), WaterfallGeometry::OverlapOf(m_view), true, m_flagA,
                m_flagB, *m_xScale, *m_yScale);
    if (IsCancelled())
        return false;
    const int grid = GetViewGrid(m_view);
    PaintFrameLayer([&](QPainter* frame) {
        DrawWaterfallAxes(frame, rect, m_layout, *m_xScale, *m_yScale, grid, m_flagA, m_flagB);
        return true;
    });
    ShowBusy(true);
    if (IsCancelled())
        return false;
    const bool spectra = DrawSpectra();
    if (!spectra || IsCancelled())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CopyLayer(dc, FrameLayer(), rect);
    return true;
}

bool CGraphSpecWaterfall::DrawSpectra()
{
    if (!m_xScale || !m_yScale || m_panels.size() != m_spectra.size())
        return false;
    CBusyTimerScope busy(this);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    const COLORREF bg = scheme->Color(SchemeEntry::grph_bg);
    const bool aa = GetUserSettings().AntiAliasing != 0;
    // From the back to the front: each curve area is filled with the background colour, so a
    // nearer spectrum hides what lies behind it. The other direction would let the far ones cover
    // the near.
    for (int i = int(m_spectra.size()) - 1; i >= 0; --i) {
        IProviderLine* line = m_spectra[size_t(i)];
        const Panel& panel = m_panels[size_t(i)];
        double z = 0.0;
        std::vector<float> samples;
        // The comma makes GetZValue fill z before InDepthScale tests it. Spectra outside the depth
        // scale are skipped here but keep their panels.
        if (line && (line->GetZValue(z), InDepthScale(z)) && line->GetValues(samples) && !samples.empty() &&
            panel.x && panel.y) {
            double step = 1.0;
            double first = 0.0;
            line->GetStepX(step);
            line->GetFirstX(first);
            const int count = int(samples.size());
            // Rounding down at the start and up at the end adds the samples just outside the
            // scale. For a scale from 10 to 20, first 0 and step 3, the range is 3 to 7, at X 9
            // and 21. A step of 0 takes the whole line.
            int from = step != 0.0 ? int(std::floor((m_xScale->min - first) / step)) : 0;
            const int to = step != 0.0 ? int(std::min<double>(count - 1, std::ceil((m_xScale->max - first) / step)))
                                       : count - 1;
            if (count < from)
                from = count - 1;
            from = std::max(from, 0);
            PaintFrameLayer([&](QPainter* frame) {
                CClipRegion clip(frame, panel.rect);
                // The outline is computed once and serves twice: it tells the bands which part the
                // curve hides, and without antialiasing it is also what gets stroked.
                const QPolygon area = CurveAreaPolygon(panel.x.get(), panel.y.get(), samples.data(), count, from, to,
                                                       i == 0, step, first);
                if (aa)
                    FillCurveAreaAA(frame, panel.x.get(), panel.y.get(), samples.data(), count, from, to, &pen, bg, bg,
                                    false, step, first);
                else
                    FillCurveArea(frame, panel.x.get(), panel.y.get(), samples.data(), count, from, to, &pen, bg, bg,
                                  false, i == 0, step, first);
                // The bands over the hidden area, then the curve again over them.
                DrawPanelBands(frame, size_t(i), false, area);
                if (aa)
                    StrokeCurveAA(frame, panel.x.get(), panel.y.get(), samples.data(), count, from, to, &pen, step,
                                  first);
                else
                    StrokeCurveArea(frame, area, &pen);
                clip.Restore();
                return true;
            });
        }
        // Tested after each spectrum, so a cancelled pass stops at the next one instead of drawing
        // the whole stack.
        if (IsCancelled())
            return false;
    }
    return true;
}

// Puts the current spectrum, in the second colour, and the cursor over a copy of the finished
// frame. The spectra behind need no redrawing when only the cursor moves. The lock keeps the frame
// layer from changing during the copy.
bool CGraphSpecWaterfall::Compose(QPainter* dc)
{
    if (!dc || !m_xScale || !m_yScale || m_panels.size() != m_spectra.size())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The right and bottom edges are inclusive, so the last column is the width less 1; CopyLayer
    // adds it back.
    CopyLayer(dc, FrameLayer(), PixelRect{0, 0, FrameLayer().width() - 1, FrameLayer().height() - 1});
    if (m_panels.empty() || m_panels.front().rect.right <= m_panels.front().rect.left)
        return true;
    const auto scheme = GetGraphColorScheme();
    const int current = CurrentIndex();
    IProviderLine* line = current >= 0 ? m_spectra[size_t(current)] : nullptr;
    if (line && m_panels[size_t(current)].x && m_panels[size_t(current)].y) {
        const Panel& panel = m_panels[size_t(current)];
        std::vector<float> samples;
        if (line->GetValues(samples) && !samples.empty()) {
            double step = 1.0;
            double first = 0.0;
            line->GetStepX(step);
            line->GetFirstX(first);
            const int count = int(samples.size());
            // The samples are known not to be empty, so count - 1 is at least 0 and the bounds
            // given to std::clamp are in order.
            const int from = std::clamp(int(std::floor((m_xScale->min - first) / step)), 0, count - 1);
            const int to = std::clamp(int(std::ceil((m_xScale->max - first) / step)), 0, count - 1);
            CClipRegion clip(dc, panel.rect);
            const COLORREF second = scheme->Color(SchemeEntry::signalSecond);
            FillCurveArea(dc, panel.x.get(), panel.y.get(), samples.data(), count, from, to,
                          &scheme->Pen(SchemeEntry::signalSecond), second, second, false, current == 0, step, first);
            // Outlines only: the highlighted spectrum keeps its own fill.
            DrawPanelBands(dc, size_t(current), true, QPolygon());
            DrawPanelBandCaptions(dc, size_t(current));
            clip.Restore();
        }
    }
    // Drawn after the panel's clip is restored, because the line runs across all panels, and last,
    // so that the highlight does not cover it. Without a current spectrum line is null and just
    // the connecting line is drawn.
    DrawCursorAcross(dc, line);
    return true;
}

// Order waterfall -------------------------------------------------------------------

CGraphOrdAWaterfall::CGraphOrdAWaterfall(IGraphWnd* owner, int)
    : TWaterfallCanvas(owner, kWaterfallCanvasId, kGraphWndOrdA, false)
{
}

bool CGraphOrdAWaterfall::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (m_spectra.empty()) {
        DrawNoDataText(dc, rect);
        return true;
    }
    if (!m_xScale || !m_yScale)
        return false;
    m_layout.Layout(rect, dc, false, 1);
    // Both axes have kind 1, here and in the call for the axes, so neither the search for the
    // lowest positive value nor the logarithmic ticks come into play.
    BuildPanels(m_layout.plot, WaterfallGeometry::AngleOf(m_view), WaterfallGeometry::OverlapOf(m_view), false, 1, 1,
                *m_xScale, *m_yScale);
    if (IsCancelled())
        return false;
    const int grid = GetViewGrid(m_view);
    PaintFrameLayer([&](QPainter* frame) {
        DrawWaterfallAxes(frame, rect, m_layout, *m_xScale, *m_yScale, grid, 1, 1);
        return true;
    });
    ShowBusy(false);
    if (IsCancelled() || !DrawSpectra())
        return false;
    // The worker drew into the frame layer itself; the base swaps the given
    // image in, so it must hold the same picture.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CopyLayer(dc, FrameLayer(), rect);
    return true;
}

bool CGraphOrdAWaterfall::DrawSpectra()
{
    if (m_panels.size() != m_spectra.size())
        return false;
    CBusyTimerScope busy(this);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    const COLORREF bg = scheme->Color(SchemeEntry::grph_bg);
    for (int i = int(m_spectra.size()) - 1; i >= 0; --i) {
        if (IsCancelled())
            return false;
        // The cast gives null for a null entry and for a line of another kind; both are skipped
        // without failing the frame.
        auto* line = dynamic_cast<IProviderOrdALine*>(m_spectra[size_t(i)]);
        const Panel& panel = m_panels[size_t(i)];
        double z = 0.0;
        std::vector<std::pair<float, float>> points;
        // As in the spectrum canvas, the comma reads the depth before it is tested. Whatever is
        // missing skips just this spectrum, and the loop goes on with the next.
        if (!line || (line->GetZValue(z), !InDepthScale(z)) || !line->GetOrderPoints(points) || points.empty() ||
            !panel.x || !panel.y)
            continue;
        std::vector<BarPoint> bars(points.size());
        for (size_t k = 0; k < points.size(); ++k)
            bars[k] = BarPoint{points[k].first, points[k].second};
        PaintFrameLayer([&](QPainter* frame) {
            CClipRegion clip(frame, panel.rect);
            // Bands first, bars over them. Bars have no curve area that could hide a band, so the
            // polygon is empty.
            DrawPanelBands(frame, size_t(i), false, QPolygon());
            DrawBars(frame, panel.x.get(), panel.y.get(), bars.data(), int(bars.size()), int(bars.size()) - 1, &pen,
                     bg, bg, false);
            clip.Restore();
            return true;
        });
    }
    // The loop tests for cancellation only before each spectrum, so this last test catches one
    // that came during the front spectrum.
    return !IsCancelled();
}

bool CGraphOrdAWaterfall::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    // Without scales nothing is drawn, yet this counts as success; a mismatch between panels and
    // spectra is reported as failure.
    if (!m_xScale || !m_yScale)
        return true;
    if (m_panels.size() != m_spectra.size())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CopyLayer(dc, FrameLayer(), PixelRect{0, 0, FrameLayer().width() - 1, FrameLayer().height() - 1});
    const int current = CurrentIndex();
    // Without a usable current spectrum the copied frame is the whole picture; the cursor is not
    // drawn either.
    if (current < 0 || !m_panels[size_t(current)].x || !m_panels[size_t(current)].y)
        return true;
    auto* line = dynamic_cast<IProviderOrdALine*>(m_spectra[size_t(current)]);
    std::vector<std::pair<float, float>> points;
    if (!line || !line->GetOrderPoints(points) || points.empty())
        return true;
    const Panel& panel = m_panels[size_t(current)];
    std::vector<BarPoint> bars(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        bars[k] = BarPoint{points[k].first, points[k].second};
    const auto scheme = GetGraphColorScheme();
    const COLORREF second = scheme->Color(SchemeEntry::signalSecond);
    {
        CClipRegion clip(dc, panel.rect);
        // Within the panel's clip the band outlines come first, then the highlighted bars, then
        // the captions, which therefore stay readable over the bars.
        DrawPanelBands(dc, size_t(current), true, QPolygon());
        DrawBars(dc, panel.x.get(), panel.y.get(), bars.data(), int(bars.size()), int(bars.size()) - 1,
                 &scheme->Pen(SchemeEntry::signalSecond), second, second, false);
        DrawPanelBandCaptions(dc, size_t(current));
        clip.Restore();
    }
    // The panel's clip has ended with the block above, so the connecting line can reach the other
    // panels.
    DrawCursorAcross(dc, line);
    return true;
}
